#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/PropertyBag.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/FakeHooks.h"
#include "widgets/TvpCore.h"

namespace {

using List = std::vector<double>;

// One field of a DataType at its limits, showing the value.
TvpCore Field(int32_t dataType, const char* sep = ".") {
  TvpCore f;
  f.Locale.decimalSeparator = sep;
  f.InitProperties();
  f.SetDataType(dataType);
  return f;
}

// Typed text committed in the value box; returns whether the validation was cancelled.
bool Type(TvpCore& f, const std::string& text) {
  f.BoxText = text;
  return f.CommitText();
}

double Number(const TvpValue& v) {
  if (const auto* i = std::get_if<int32_t>(&v)) return *i;
  return std::get<double>(v);
}

struct TypeCase {
  int32_t dataType;
  double hostValue;       // set by the host
  double storedValue;     // after coercion and limits
  const char* shown;      // the box text, "." locale
  const char* typed;      // typed back
  double typedStored;     // stored after typing
};

TEST(TvpCore, DataTypeTable) {
  const TypeCase cases[] = {
      {1, -1, -1, "FFFF", "10", 10},
      {1, 10, 10, "000A", "-1", -1},
      {1, 65535, -1, "FFFF", "-32768", -32768},  // sign-extended from 16 bits
      {2, 0, 0, "0000 0000", "291", 291},
      {2, 291, 291, "0000 0123", "-2", -2},
      {2, 16777215, -1, "00FF FFFF", "8388607", 8388607},
      {3, 1.5, 1.5, "1.5", "-7", -7},
      {4, 50, 50, "50", "-99.5", -99.5},
      {4, 200, 100, "100", "0", 0},  // beyond Max: Max
      {5, -30, -30, "-30", "-0.25", -0.25},
      {6, 5000, 5000, "5000", "10000", 10000},
      {6, 40000, 0, "0", "1", 1},  // -25536 after the extension, then Min
      {7, 240000000, 240000000, "2400", "2400", 240000000},
      {7, 1e11, 1e10, "100000", "0.01", 1000},
      {8, -3500, -3500, "-3.5", "-3.5", -3500},
      {8, 200000, 100000, "100", "0.001", 1},
      {9, -25000, -25000, "-25", "12.5", 12500},
      {42, 123.25, 123.25, "123.25", "-1e3", -1000},  // another type: limits unchanged
  };
  for (const TypeCase& c : cases) {
    SCOPED_TRACE("DataType " + std::to_string(c.dataType) + " host " + std::to_string(c.hostValue));
    TvpCore f = Field(c.dataType);
    f.SetValue(c.hostValue);
    EXPECT_DOUBLE_EQ(Number(f.Value()), c.storedValue);
    EXPECT_EQ(f.BoxText, c.shown);
    EXPECT_FALSE(Type(f, c.typed));
    EXPECT_DOUBLE_EQ(Number(f.Value()), c.typedStored);
    // A displayed text typed back gives the same value, also where "," separates decimals.
    for (const char* sep : {".", ","}) {
      TvpCore g = Field(c.dataType, sep);
      g.SetValue(c.hostValue);
      const std::string shown = g.BoxText;
      g.SetValue(0.0);
      if (c.dataType == 1 || c.dataType == 2) continue;  // hexadecimal texts are not typed back
      EXPECT_FALSE(Type(g, shown)) << shown;
      EXPECT_DOUBLE_EQ(Number(g.Value()), c.storedValue) << shown;
    }
  }
}

TEST(TvpCore, CommaLocaleShowsAndReadsComma) {
  TvpCore f = Field(8, ",");
  f.SetValue(-3500.0);
  EXPECT_EQ(f.BoxText, "-3,5");
  EXPECT_FALSE(Type(f, "2,25"));
  EXPECT_DOUBLE_EQ(Number(f.Value()), 2250);
  FakeHooks hooks;
  EXPECT_TRUE(Type(f, "2.25"));  // no decimal point in this locale
  EXPECT_EQ(hooks.beeps, 1);
}

TEST(TvpCore, DataTypeZeroIsTheCheckBox) {
  TvpCore f = Field(0);
  f.SetValue(1.0);
  EXPECT_TRUE(f.Checked);
  EXPECT_EQ(f.FormatValue(2.6), "1");
  EXPECT_EQ(f.FormatValue(0.4), "0");
  std::vector<int> events;
  f.ValueChange.Connect([&](TvpValue& old, bool&) { events.push_back(static_cast<int>(Number(old))); });
  f.CheckClick(false);
  EXPECT_EQ(std::get<int32_t>(f.Value()), 0);
  EXPECT_EQ(events, std::vector<int>{1});
  f.CheckClick(false);  // unchanged: no event
  EXPECT_EQ(events.size(), 1u);
  // A cancelled click sets the box back.
  f.ValueChange.Connect([](TvpValue&, bool& cancel) { cancel = true; });
  f.CheckClick(true);
  EXPECT_EQ(std::get<int32_t>(f.Value()), 0);
  EXPECT_FALSE(f.Checked);
}

TEST(TvpCore, InvalidTextKeepsTheValue) {
  FakeHooks hooks;
  const char* invalid[] = {"", "abc", "FFFF", "1;", "40000", "-40000", "1;;2"};
  for (const char* text : invalid) {
    SCOPED_TRACE(text);
    TvpCore f = Field(1);
    f.AllowList = true;
    f.SetValue(5.0);
    int events = 0;
    f.ValueChange.Connect([&](TvpValue&, bool&) { ++events; });
    const int beeps = hooks.beeps;
    EXPECT_TRUE(Type(f, text));
    EXPECT_EQ(f.BoxBackColor, 0x8080FF);
    EXPECT_EQ(hooks.beeps, beeps + 1);
    EXPECT_DOUBLE_EQ(Number(f.Value()), 5);
    EXPECT_EQ(events, 0);
    f.KeyTyped();  // the next keystroke restores the background
    EXPECT_EQ(f.BoxBackColor, TvpCore::WindowBackground);
  }
}

TEST(TvpCore, ListsAndTheirFlags) {
  FakeHooks hooks;
  TvpCore f = Field(3);
  EXPECT_TRUE(Type(f, "1;2"));  // lists not allowed: a beep, no colour change
  EXPECT_EQ(hooks.beeps, 1);
  EXPECT_EQ(f.BoxBackColor, TvpCore::WindowBackground);

  f.AllowList = true;
  EXPECT_FALSE(Type(f, "1 ; 2 ; 3"));
  EXPECT_EQ(std::get<List>(f.Value()), (List{1, 2, 3}));
  EXPECT_TRUE(f.IsList);
  EXPECT_FALSE(f.OldIsList);
  EXPECT_EQ(f.FormatValue(f.Value()), "1; 2; 3");
  EXPECT_TRUE(Type(f, "1;"));
  EXPECT_EQ(std::get<List>(f.Value()), (List{1, 2, 3}));
  EXPECT_FALSE(Type(f, "5"));
  EXPECT_FALSE(f.IsList);
  EXPECT_TRUE(f.OldIsList);
  // The host's lists are limited element by element.
  f.SetValue(List{1e12, -5});
  EXPECT_EQ(std::get<List>(f.Value()), (List{2147483647.0, -5}));
}

TEST(TvpCore, EventsOfTypedAndHostValues) {
  TvpCore f = Field(3);
  f.SetValue(7.0);
  int events = 0;
  bool cancel = false;
  f.ValueChange.Connect([&](TvpValue&, bool& c) {
    ++events;
    c = cancel;
  });
  EXPECT_FALSE(Type(f, "7"));  // the current value typed again: nothing
  EXPECT_EQ(events, 0);
  f.SetValue(7.0);  // a host set raises all the same
  EXPECT_EQ(events, 1);
  cancel = true;
  f.SetValue(8.0);  // Cancel ignored for host sets
  EXPECT_DOUBLE_EQ(Number(f.Value()), 8);
  EXPECT_TRUE(Type(f, "9"));  // cancelled: old value shown again, focus kept
  EXPECT_DOUBLE_EQ(Number(f.Value()), 8);
  EXPECT_EQ(f.BoxText, "8");
  EXPECT_EQ(events, 3);
  // The ValueText setter puts the kept text back when cancelled.
  f.BoxText = "8 ";
  f.SetValueText("10");
  EXPECT_EQ(f.BoxText, "8 ");
  cancel = false;
  f.SetValueText("11");
  EXPECT_EQ(f.BoxText, "11");
  EXPECT_DOUBLE_EQ(Number(f.Value()), 11);
}

TEST(TvpCore, HostValuesAreLimited) {
  TvpCore f = Field(1);
  f.SetValue(std::nan(""));
  EXPECT_DOUBLE_EQ(Number(f.Value()), -32768);
  // Beyond the 32-bit range the rounding is limited first: 0x7FFFFFFF has bit 15 set.
  f.SetValue(1e12);
  EXPECT_DOUBLE_EQ(Number(f.Value()), -1);
  f.SetValue(-1e12);  // 0x80000000: bit 15 clear, below Min
  EXPECT_DOUBLE_EQ(Number(f.Value()), -32768);
  // Typed numbers are never clamped: outside the limits they are refused.
  FakeHooks hooks;
  EXPECT_TRUE(Type(f, "32768"));
}

TEST(TvpCore, ParameterStringAndDefault) {
  TvpCore f = Field(3);
  f.ParameterID = 26;
  f.SetValue(1.5);
  EXPECT_EQ(f.GetParameterString(), "001A = 1.5;");
  f.SetValue(List{1, 2});
  EXPECT_EQ(f.GetParameterString(), "001A = 1; 2;");
  TvpCore comma = Field(3, ",");
  comma.ParameterID = 26;
  comma.SetValue(1.5);
  EXPECT_EQ(comma.GetParameterString(), "001A = 1,5;");

  EXPECT_TRUE(f.IsDefault());  // no default value
  f.DefaultValue = List{1, 2};
  EXPECT_TRUE(f.IsDefault());
  f.UpdateStyle();
  EXPECT_EQ(f.TextColor, 0);
  f.DefaultValue = List{1, 3};
  EXPECT_FALSE(f.IsDefault());
  f.UpdateStyle();
  EXPECT_EQ(f.TextColor, 255);
  f.DefaultValue = 2.0;
  EXPECT_FALSE(f.IsDefault());
}

TEST(TvpCore, LayoutBothAnchors) {
  TvpCore f = Field(3);
  f.ValueWidth = 600;
  // Anchored right: unit at 3000 - 30 - 300, box left of it, caption in what remains.
  TvpLayout r = f.LayoutField(3000, 345, 0, 285, 300, 195);
  EXPECT_FLOAT_EQ(r.boxTop, 30);
  EXPECT_FLOAT_EQ(r.labelTop, 30 + 45);
  EXPECT_TRUE(r.unitVisible);
  EXPECT_FLOAT_EQ(r.unitLeft, 2670);
  EXPECT_FLOAT_EQ(r.boxLeft, 2640 - 600);
  EXPECT_TRUE(r.captionVisible);
  EXPECT_FLOAT_EQ(r.captionWidth, 2040 - 60);
  EXPECT_FLOAT_EQ(r.captionLeft, 30);
  EXPECT_TRUE(r.captionRightJustified);
  // Anchored left: unit, value, caption.
  f.Align = 1;
  TvpLayout l = f.LayoutField(3000, 345, 0, 285, 300, 195);
  EXPECT_FLOAT_EQ(l.unitLeft, 30);
  EXPECT_FLOAT_EQ(l.boxLeft, 360);
  EXPECT_FLOAT_EQ(l.captionLeft, 990);
  EXPECT_FLOAT_EQ(l.captionWidth, 3000 - 990 - 30);
  EXPECT_TRUE(l.checkBoxAtRight);
  // A caption of 5 twips or less is hidden: 30 + 300 + 30 + 600 + 30 + 5 + 30.
  l = f.LayoutField(1025, 345, 0, 285, 300, 195);
  EXPECT_FALSE(l.captionVisible);
  l = f.LayoutField(1026, 345, 0, 285, 300, 195);
  EXPECT_TRUE(l.captionVisible);
  // Too low for the box: the field grows.
  l = f.LayoutField(3000, 100, 30, 285, 300, 195);
  EXPECT_TRUE(l.resizeHeight);
  EXPECT_FLOAT_EQ(l.outerHeight, 30 + 285 + 60);
  f.ShowOptions = 0;
  l = f.LayoutField(3000, 345, 0, 285, 300, 195);
  EXPECT_FALSE(l.unitVisible);
  EXPECT_FALSE(l.captionVisible);
  EXPECT_FLOAT_EQ(l.boxLeft, 30);
}

TEST(TvpCore, StoredSettings) {
  PropertyBag bag;
  bag.Set("DataType", int32_t{8});
  bag.Set("Min", -5000.0);
  bag.Set("Caption", std::string("Level"));
  bag.Set("Locked", true);
  TvpCore f;
  f.ReadProperties(bag);
  EXPECT_EQ(f.DataType(), 8);
  EXPECT_DOUBLE_EQ(f.Min, -5000);
  EXPECT_DOUBLE_EQ(f.Max, -32768);  // the omission default, as stored settings read it
  EXPECT_EQ(f.Caption, "Level");
  EXPECT_EQ(f.TextBackColor, TvpCore::ButtonFace);  // a field stored as locked keeps the grey
  EXPECT_EQ(f.UnitText(), "dB");

  PropertyBag out;
  f.WriteProperties(out);
  EXPECT_EQ(out.Keys(), (std::vector<std::string>{"DataType", "Min", "Caption", "Locked"}));
  f.AllowList = true;
  f.Enabled = false;
  f.ParameterID = 3;
  PropertyBag all;
  f.WriteProperties(all);
  EXPECT_EQ(all.Keys(), (std::vector<std::string>{"ParameterID", "DataType", "Min", "Caption", "Locked",
                                                  "AllowList", "Enabled"}));

  // A value of the wrong type raises 13; the keys before it are kept.
  PropertyBag bad;
  bad.Set("ParameterID", int32_t{9});
  bad.Set("ValueWidth", std::string("wide"));
  TvpCore g;
  EXPECT_EQ(ErrorOf([&] { g.ReadProperties(bad); }), 13);
  EXPECT_EQ(g.ParameterID, 9);
}

TEST(TvpCore, LockedAtRunTimeLastsUntilTheNextDisplay) {
  TvpCore f = Field(3);
  f.SetLocked(true);
  EXPECT_EQ(f.BoxBackColor, TvpCore::ButtonFace);
  f.SetValue(2.0);
  EXPECT_EQ(f.BoxBackColor, TvpCore::WindowBackground);
}

}  // namespace
