/*
 * Checks PropertyBag. A write equal to its default is left out or removes the key, and reading a
 * missing key gives the default. Keys ignore letter case. Stored values convert to the requested
 * type, or raise TypeMismatch or Overflow when they cannot. Stored objects come back as the same
 * pointer.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/PropertyBag.h"
#include "tests/support/ErrorOf.h"

namespace {

TEST(PropertyBag, DefaultsAreOmittedAndMissingKeysReadAsDefaults) {
  PropertyBag bag;
  bag.WriteProperty("Min", int32_t{0}, int32_t{0});
  // 20 differs from its default 100 and is kept, as is "Zoom". Min and ShowValues equal their
  // defaults and are not stored, so two keys remain.
  bag.WriteProperty("Max", int32_t{20}, int32_t{100});
  bag.WriteProperty("ShowValues", false, false);
  bag.WriteProperty("Caption", std::string("Zoom"), std::string());
  EXPECT_EQ(bag.Count(), 2);
  EXPECT_FALSE(bag.Contains("Min"));
  EXPECT_EQ(bag.ReadProperty("min", int32_t{7}), 7);
  EXPECT_EQ(bag.ReadProperty("MAX", int32_t{100}), 20);  // keys ignore letter case
  EXPECT_EQ(bag.ReadProperty("Caption", std::string()), "Zoom");

  // Writing the default again takes the key out.
  bag.WriteProperty("Max", int32_t{100}, int32_t{100});
  EXPECT_FALSE(bag.Contains("Max"));
  EXPECT_EQ(bag.Keys(), std::vector<std::string>{"Caption"});
}

TEST(PropertyBag, NumbersBooleansAndNumericTextsConvert) {
  PropertyBag bag;
  bag.Set("B", true);
  bag.Set("L", int32_t{-5});
  bag.Set("D", 2.5);
  bag.Set("S", std::string("12"));
  bag.Set("T", std::string("True"));
  // A stored true converts to -1, and any nonzero number converts to true.
  EXPECT_EQ(bag.ReadProperty("B", int32_t{0}), -1);  // True is -1 as a number
  EXPECT_TRUE(bag.ReadProperty("L", false));
  // 2.5 rounds half to even, so it becomes 2.
  EXPECT_EQ(bag.ReadProperty("D", int32_t{0}), 2);  // half to even
  EXPECT_EQ(bag.ReadProperty("S", int32_t{0}), 12);
  EXPECT_TRUE(bag.ReadProperty("T", false));
  EXPECT_FLOAT_EQ(bag.ReadProperty("L", 0.0f), -5.0f);
  EXPECT_EQ(bag.ReadProperty("L", std::string()), "-5");
  EXPECT_EQ(bag.ReadProperty("B", std::string()), "True");
}

TEST(PropertyBag, WrongTypesRaiseTypeMismatchAndRangeOverflow) {
  PropertyBag bag;
  bag.Set("S", std::string("abc"));
  bag.Set("Big", 3e9);
  bag.Set("Pic", std::any(std::make_shared<int>(4)));
  std::string source;
  // The error names the read as its source.
  EXPECT_EQ(ErrorOf([&] { (void)bag.ReadProperty("S", int32_t{0}); }, &source), RtErr::TypeMismatch);
  EXPECT_EQ(source, "PropertyBag.ReadProperty");
  EXPECT_EQ(ErrorOf([&] { (void)bag.ReadProperty("S", false); }), RtErr::TypeMismatch);
  // An object never converts to a number, and text never converts to an object.
  EXPECT_EQ(ErrorOf([&] { (void)bag.ReadProperty("Pic", int32_t{0}); }), RtErr::TypeMismatch);
  EXPECT_EQ(ErrorOf([&] { (void)bag.ReadProperty("S", std::shared_ptr<int>()); }), RtErr::TypeMismatch);
  // An object of a different pointer type also mismatches.
  EXPECT_EQ(ErrorOf([&] { (void)bag.ReadProperty("Pic", std::shared_ptr<double>()); }), RtErr::TypeMismatch);
  // 3e9 is outside the 32-bit range and so outside the 16-bit one as well.
  EXPECT_EQ(ErrorOf([&] { (void)bag.ReadProperty("Big", int32_t{0}); }), RtErr::Overflow);
  EXPECT_EQ(ErrorOf([&] { (void)bag.ReadProperty("Big", int16_t{0}); }), RtErr::Overflow);
}

TEST(PropertyBag, ObjectsComeBackAsTheSameObject) {
  PropertyBag bag;
  auto picture = std::make_shared<int>(42);
  bag.WriteProperty("Picture", picture, std::shared_ptr<int>());
  // The stored shared pointer itself comes back, not a new object.
  EXPECT_EQ(bag.ReadProperty("Picture", std::shared_ptr<int>()), picture);
  // A null pointer equals the default, so the key goes away and reading gives null.
  bag.WriteProperty("Picture", std::shared_ptr<int>(), std::shared_ptr<int>());
  EXPECT_FALSE(bag.Contains("Picture"));
  EXPECT_EQ(bag.ReadProperty("Picture", std::shared_ptr<int>()), nullptr);
}

}  // namespace
