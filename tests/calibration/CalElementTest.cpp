// Calibration standards: ideal and modelled responses against transmission-line formulas of the
// test's own, band limits, S-parameter data, copies and the "VNACalElement" block.
#include <gtest/gtest.h>

#include <complex>
#include <numbers>
#include <string>
#include <vector>

#include "calibration/clsVNACalElement.h"
#include "tests/calibration/TaggedText.h"

namespace {

using C = std::complex<double>;
using V = std::vector<double>;
constexpr double kPi = std::numbers::pi;

// Reflection of an impedance in a 50 ohm system.
C Gamma(C z) { return (z - 50.0) / (z + 50.0); }

// What a standard gives at f: the terminating reflection (or the through's 1) behind a lossless
// offset line of one-way delay tau, passed twice by a reflection.
C Reference(const clsVNACalElement& e, double f) {
  // Angular frequency in rad/s; at 1 GHz w is about 6.283e9.
  const double w = 2 * kPi * f;
  // DelayPs is in picoseconds, so 50 gives tau = 5e-11 s.
  const double tau = e.DelayPs * 1e-12;
  C g;
  // A reflection crosses the offset line out and back, so its phase turns by twice the one-way
  // delay; only the through sets this to 1.
  double trips = 2;
  switch (e.ElementType) {
    case 1: {
      // Capacitance in farads from a cubic in f: Term0 counts femtofarads and each higher term is
      // scaled 1e-12 smaller per power of f, so Term1 = 210 at 1 GHz adds 210e-27 * 1e9 = 2.1e-16
      // F.
      const double c = e.Term0 * 1e-15 + e.Term1 * 1e-27 * f + e.Term2 * 1e-36 * f * f + e.Term3 * 1e-45 * f * f * f;
      // With no capacitance the open is ideal and Gamma is 1, which also keeps 1/(jwc) from
      // dividing by zero.
      g = c == 0 ? C(1) : Gamma(1.0 / C(0, w * c));
      break;
    }
    case 2: {
      // Inductance in henries from a cubic in f with Term0 in picohenries, so Term0 = 2.08 gives
      // 2.08e-12 H, about j0.0131 ohm at 1 GHz.
      const double l = e.Term0 * 1e-12 + e.Term1 * 1e-24 * f + e.Term2 * 1e-33 * f * f + e.Term3 * 1e-42 * f * f * f;
      // Zero inductance gives Gamma(0) = -1, the ideal short, so no special case is needed.
      g = Gamma(C(0, w * l));
      break;
    }
    // The load's impedance is Zr + jZi; 50 + j0 gives 0, and the 75 - j20 load below gives (25 -
    // j20) / (125 - j20).
    case 3: g = Gamma(C(e.Zr, e.Zi)); break;
    case 4:
      g = 1;
      trips = 1;
      break;
    // Types outside 1 to 4 have no reference here; the cases below pass none.
    default: return 0;
  }
  // Delay turns the phase by -w * trips * tau; for the 88 ps through at 1 GHz that is
  // -2*pi*1e9*88e-12 = -0.553 rad, about -31.7 degrees.
  return g * std::exp(C(0, -w * trips * tau));
}

// Builds a standard from its type, the four polynomial terms and the delay; every other field
// keeps the value a new clsVNACalElement has.
clsVNACalElement Standard(int32_t type, double t0, double t1, double t2, double t3, double delayPs = 0) {
  clsVNACalElement e;
  e.ElementType = type;
  e.Term0 = t0;
  e.Term1 = t1;
  e.Term2 = t2;
  e.Term3 = t3;
  e.DelayPs = delayPs;
  return e;
}

// Phase of an IQ value in degrees via std::arg, so within -180 to 180.
double PhaseDeg(const clsIQ& v) { return std::arg(C(v.IVal, v.QVal)) * 180 / kPi; }

// Elements with only their type set must give their ideal value at every point of an even grid.
TEST(CalElement, IdealStandardsOnAnEvenGrid) {
  struct Case {
    int32_t type;
    clsIQ value;
  };
  // Type 0 and the load as constructed give 0, the open and through 1, the short -1.
  const Case cases[] = {{0, clsIQ(0, 0)}, {1, clsIQ(1, 0)}, {2, clsIQ(-1, 0)}, {3, clsIQ(0, 0)}, {4, clsIQ(1, 0)}};
  for (const Case& c : cases) {
    clsVNACalElement e;
    e.ElementType = c.type;
    // Ten intervals from 1 MHz to 1 GHz give 11 points spaced (1e9 - 1e6) / 10 = 99.9e6 Hz apart.
    const clsVNACalElement::Ptr r = e.GetInterpolation(1e6, 1e9, 10);
    ASSERT_TRUE(r) << c.type;
    // The result holds data (definition 1) while its source stays a model (definition 0), so
    // interpolation returns a new element and leaves the source as it was.
    EXPECT_EQ(r->ElementDefinition, 1);
    EXPECT_EQ(e.ElementDefinition, 0);
    ASSERT_TRUE(r->Data);
    ASSERT_EQ(r->Data->Size(), 11);
    ASSERT_EQ(r->Data->FSize(), 11);
    EXPECT_EQ(r->Data->FValue(0), 1e6);
    // Point 5 is 1e6 + 5 * 99.9e6 = 500.5e6 Hz; the 1e-3 Hz tolerance allows for rounding in the
    // steps.
    EXPECT_NEAR(r->Data->FValue(5), 1e6 + 5 * 99.9e6, 1e-3);
    EXPECT_NEAR(r->Data->FValue(10), 1e9, 1e-3);
    for (int32_t k = 0; k < 11; ++k) EXPECT_TRUE(r->Data->Value(k).IsEqual(c.value)) << c.type << " point " << k;
  }
}

// Each modelled standard must match Reference to 1e-9 at every grid frequency: capacitance and
// inductance cubics, offset delay, a complex load and a delayed through.
TEST(CalElement, ModelledStandardsFollowTheLineModel) {
  clsVNACalElement load;
  // Built by hand because Standard sets no Zr or Zi.
  load.ElementType = 3;
  load.Zr = 75;
  load.Zi = -20;
  load.DelayPs = 31.5;
  const struct {
    const char* name;
    clsVNACalElement e;
  } cases[] = {
      {"open, cubic capacitance", Standard(1, 9.5, 210, -15, 1.2)},
      {"open, capacitance and delay", Standard(1, 49.43, -310.13, 23.17, -0.16, 29.24)},
      {"short, cubic inductance", Standard(2, 2.08, -140, 20, -3)},
      {"short, inductance and delay", Standard(2, 0.5, 0, 0, 0, 31.8)},
      {"short, delay only", Standard(2, 0, 0, 0, 0, 16.9)},
      {"load with reactance and delay", load},
      {"through with delay", Standard(4, 0, 0, 0, 0, 88)},
  };
  const V grid = {1e5, 3.3e8, 1e9, 2.45e9, 6e9};
  for (const auto& c : cases) {
    // With start, stop and count all 0 the explicit grid is used as given, and its frequencies
    // must come back unchanged.
    const clsVNACalElement::Ptr r = c.e.GetInterpolation(0, 0, 0, grid);
    ASSERT_TRUE(r) << c.name;
    ASSERT_EQ(r->Data->Size(), 5);
    for (int32_t k = 0; k < 5; ++k) {
      const C want = Reference(c.e, grid[static_cast<size_t>(k)]);
      const clsIQ got = r->Data->Value(k);
      EXPECT_EQ(r->Data->FValue(k), grid[static_cast<size_t>(k)]);
      EXPECT_NEAR(got.IVal, want.real(), 1e-9) << c.name << " at " << grid[static_cast<size_t>(k)];
      EXPECT_NEAR(got.QVal, want.imag(), 1e-9) << c.name << " at " << grid[static_cast<size_t>(k)];
    }
  }
}

TEST(CalElement, OpenPhaseAndOffsetDelayAtOneGigahertz) {
  // 10 fF: Z = -j15915.49 ohm, |G| = 1 at -0.36 degrees; 50 ps offset adds -36 degrees both ways.
  clsVNACalElement open = Standard(1, 10, 0, 0, 0);
  const clsIQ g = open.GetInterpolation(0, 0, 0, V{1e9})->Data->Value(0);
  // A pure reactance reflects fully, so the magnitude stays 1.
  EXPECT_NEAR(g.Amp(), 1, 1e-12);
  EXPECT_NEAR(PhaseDeg(g), -0.36, 0.0005);
  // The same element gains an offset line; the next call builds its result from the changed field.
  open.DelayPs = 50;
  // -0.36 from the capacitance plus -36 from the delay.
  EXPECT_NEAR(PhaseDeg(open.GetInterpolation(0, 0, 0, V{1e9})->Data->Value(0)), -36.36, 0.0005);
  const clsVNACalElement through = Standard(4, 0, 0, 0, 0, 50);
  // The through crosses the 50 ps line once: 2*pi*1e9*50e-12 = 0.1*pi rad, so -18 degrees.
  EXPECT_NEAR(PhaseDeg(through.GetInterpolation(0, 0, 0, V{1e9})->Data->Value(0)), -18, 1e-9);
}

// A Zo set on an element changes none of its modelled values but is carried into the result.
TEST(CalElement, StoredReferenceImpedanceIsKeptAndNotUsedByTheModel) {
  clsVNACalElement plain = Standard(2, 1.5, 0, 0, 0, 20);
  clsVNACalElement withZo = plain;
  withZo.Zo = clsIQ(75, 0);
  // Four intervals from 1 MHz to 3 GHz, so five points, compared pairwise below.
  const clsVNACalElement::Ptr a = plain.GetInterpolation(1e6, 3e9, 4);
  const clsVNACalElement::Ptr b = withZo.GetInterpolation(1e6, 3e9, 4);
  for (int32_t k = 0; k < 5; ++k) EXPECT_TRUE(a->Data->Value(k).IsEqual(b->Data->Value(k)));
  // Zo is present only when set, and each result mirrors its source.
  ASSERT_TRUE(withZo.Zo);
  EXPECT_TRUE(withZo.Zo->IsEqual(clsIQ(75, 0)));
  ASSERT_TRUE(b->Zo);
  EXPECT_TRUE(b->Zo->IsEqual(clsIQ(75, 0)));
  EXPECT_FALSE(plain.Zo);
  EXPECT_FALSE(a->Zo);
}

// Requests are refused when the sweep leaves the FMin to FMax band, when the grid cannot be built,
// or when the definition gives nothing to resample.
TEST(CalElement, BandLimitsAndImpossibleGrids) {
  clsVNACalElement e;
  e.ElementType = 1;
  e.FMin = 1e6;
  e.FMax = 6e9;
  // Both band edges are included.
  EXPECT_TRUE(e.GetInterpolation(1e6, 6e9, 10));
  EXPECT_FALSE(e.GetInterpolation(5e5, 1e9, 10));
  EXPECT_FALSE(e.GetInterpolation(1e6, 7e9, 10));
  // On an explicit grid one point outside the band is enough to refuse it.
  EXPECT_FALSE(e.GetInterpolation(0, 0, 0, V{1e6, 7e9}));
  EXPECT_FALSE(e.GetInterpolation(0, 0, 0, V{9e5}));
  EXPECT_TRUE(e.GetInterpolation(0, 0, 0, V{1e6, 6e9}));
  // A start of 0 is not tested against the band, but the even model grid needs one.
  EXPECT_FALSE(e.GetInterpolation(0, 1e9, 10));
  // A negative point count is refused.
  EXPECT_FALSE(e.GetInterpolation(1e6, 1e9, -1));
  // Data definition without data, and an unknown definition.
  e.ElementDefinition = 1;
  // Definition 1 means tabulated data, so with no Data there is nothing to return.
  EXPECT_FALSE(e.GetInterpolation(1e6, 1e9, 10));
  e.ElementDefinition = 2;
  EXPECT_FALSE(e.GetInterpolation(1e6, 1e9, 10));
}

TEST(CalElement, SParameterDataAreResampledOntoTheGrid) {
  clsVNACalElement e;
  e.ElementType = 1;
  e.ElementDefinition = 1;
  e.Data = std::make_shared<clsIQData>();
  e.Data->SetValues({clsIQ(1, 0), clsIQ(0, 1), clsIQ(-1, 0)});
  e.Data->SetFValues({1e6, 2e6, 3e6});
  // Points every 0.5 MHz, so 1.5 MHz lies halfway between (1, 0) and (0, 1) and gives (0.5, 0.5).
  const clsVNACalElement::Ptr r = e.GetInterpolation(1e6, 3e6, 4);
  ASSERT_TRUE(r);
  ASSERT_EQ(r->Data->Size(), 5);
  const clsIQ want[] = {clsIQ(1, 0), clsIQ(0.5, 0.5), clsIQ(0, 1), clsIQ(-0.5, 0.5), clsIQ(-1, 0)};
  for (int32_t k = 0; k < 5; ++k) {
    EXPECT_NEAR(r->Data->Value(k).IVal, want[k].IVal, 1e-12) << k;
    EXPECT_NEAR(r->Data->Value(k).QVal, want[k].QVal, 1e-12) << k;
  }
  // The result gets its own data object.
  EXPECT_NE(r->Data, e.Data);
  // Data without frequencies cannot be resampled.
  e.Data->SetFValues({});
  EXPECT_FALSE(e.GetInterpolation(1e6, 3e6, 4));
}

// GetCopy copies every field, with Data and Zo as new objects, and CopyFrom(nullptr) resets the
// element.
TEST(CalElement, CopiesAreDeepAndNoneResets) {
  clsVNACalElement e = Standard(3, 1, 2, 3, 4, 5);
  e.Name = "F-Load";
  e.Priority = -3;
  e.Zo = clsIQ(50, 1);
  e.Data = std::make_shared<clsIQData>();
  e.Data->SetValues({clsIQ(0.1, 0.2)});
  const clsVNACalElement::Ptr c = e.GetCopy();
  EXPECT_EQ(c->Name, "F-Load");
  EXPECT_EQ(c->Priority, -3);
  EXPECT_EQ(c->Term3, 4);
  ASSERT_TRUE(c->Data);
  EXPECT_NE(c->Data, e.Data);
  // Writes into the copy's Data and Zo must not reach the original, as the next two checks
  // confirm.
  c->Data->SetValue(0, clsIQ(9, 9));
  c->Zo->IVal = 99;
  EXPECT_TRUE(e.Data->Value(0).IsEqual(clsIQ(0.1, 0.2)));
  EXPECT_EQ(e.Zo->IVal, 50);
  // A null source resets the element; the checks below give the values it takes, with Data and Zo
  // left empty.
  c->CopyFrom(nullptr);
  EXPECT_EQ(c->Name, "");
  EXPECT_EQ(c->ElementType, 0);
  EXPECT_EQ(c->Conductance, 2.2);
  EXPECT_EQ(c->Zr, 50);
  EXPECT_EQ(c->PortConnector1, "Generic");
  EXPECT_FALSE(c->Data);
  EXPECT_FALSE(c->Zo);
}

// Writes an element to text through SaveToFile, or reads it back through ReadFromFile, via
// TaggedText; Read returns the block's name.
class CalElementBlock : public ::testing::Test {
 protected:
  std::string Save(const clsVNACalElement& e, const std::string& name, int32_t options = 4) {
    return file.Write([&](clsFile& f) { e.SaveToFile(f, name, options); });
  }
  // With skipFirst the read starts after the block's opening line, so the element never sees its
  // name.
  std::string Read(const std::string& text, clsVNACalElement& e, bool skipFirst = false) {
    return file.Read(text, [&](clsFile& f) { return e.ReadFromFile(f); }, skipFirst);
  }
  TaggedText file;
};

// Every field is written in a fixed order with CRLF line ends and reads back to the same value.
TEST_F(CalElementBlock, WritesEveryFieldAndReadsItBack) {
  clsVNACalElement e = Standard(1, 49.43, -310.13, 23.17, -0.16, 29.24);
  e.Name = "F-Open";
  e.Label = "F-O";
  e.Key = "Open";
  e.Serial = "SN 0042";
  e.CalKitName = "SMA kit";
  e.CalKitLabel = "SMA";
  e.PortGender1 = 1;
  e.PortGender2 = 2;
  e.PortConnector1 = "SMA";
  e.PortConnector2 = "N";
  e.FMin = 1e6;
  e.FMax = 6e9;
  e.Conductance = 1.5;
  e.Zr = 49.5;
  e.Zi = -0.25;
  e.Zo = clsIQ(50, -1);
  e.TouchstoneFile = "/kits/Zr 50 open.s1p";
  e.Priority = 7;
  const std::string text = Save(e, "F-Open");
  // Frequencies are written in full (1e6 as 1000000), the serial under SerialNr and the definition
  // under Definition; Priority has no line.
  EXPECT_EQ(text,
            "<VNACalElement F-Open\r\nFileVersion 1.1\r\nElementLabel F-O\r\nKey Open\r\nSerialNr SN 0042\r\n"
            "CalKitName SMA kit\r\nCalKitLabel SMA\r\nElementType 1\r\nPortGender1 1\r\nPortGender2 2\r\n"
            "PortConnector1 SMA\r\nPortConnector2 N\r\nFMin 1000000\r\nFMax 6000000000\r\nDefinition 0\r\n"
            "DelayPs 29.24\r\nConductance 1.5\r\nZr 49.5\r\nZi -0.25\r\nTerm0 49.43\r\nTerm1 -310.13\r\n"
            "Term2 23.17\r\nTerm3 -0.16\r\nZoRe 50\r\nZoIm -1\r\nTouchStoneFile /kits/Zr 50 open.s1p\r\n"
            "!VNACalElement\r\n");

  clsVNACalElement back;
  // Set before the read so the check below shows a read resets Priority to 0 although no line
  // carries it.
  back.Priority = 3;
  EXPECT_EQ(Read(text, back), "F-Open");
  EXPECT_EQ(back.Name, "F-Open");
  EXPECT_EQ(back.Label, "F-O");
  EXPECT_EQ(back.Key, "Open");
  EXPECT_EQ(back.Serial, "SN 0042");
  EXPECT_EQ(back.CalKitName, "SMA kit");
  EXPECT_EQ(back.CalKitLabel, "SMA");
  EXPECT_EQ(back.ElementType, 1);
  EXPECT_EQ(back.PortGender1, 1);
  EXPECT_EQ(back.PortGender2, 2);
  EXPECT_EQ(back.PortConnector1, "SMA");
  EXPECT_EQ(back.PortConnector2, "N");
  EXPECT_EQ(back.FMin, 1e6);
  EXPECT_EQ(back.FMax, 6e9);
  EXPECT_EQ(back.ElementDefinition, 0);
  EXPECT_EQ(back.DelayPs, 29.24);
  EXPECT_EQ(back.Conductance, 1.5);
  EXPECT_EQ(back.Zr, 49.5);
  EXPECT_EQ(back.Zi, -0.25);
  EXPECT_EQ(back.Term0, 49.43);
  EXPECT_EQ(back.Term1, -310.13);
  EXPECT_EQ(back.Term2, 23.17);
  EXPECT_EQ(back.Term3, -0.16);
  ASSERT_TRUE(back.Zo);
  EXPECT_TRUE(back.Zo->IsEqual(clsIQ(50, -1)));
  EXPECT_EQ(back.TouchstoneFile, "/kits/Zr 50 open.s1p");
  EXPECT_EQ(back.Priority, 0);  // never saved
  // A model-defined element writes no data block, so none is read.
  EXPECT_FALSE(back.Data);
}

// Zero Zi, no Zo and no Touchstone path leave their lines out, and a data-defined element writes a
// nested IQData block named CalData right after Term3.
TEST_F(CalElementBlock, OptionalLinesAndNestedData) {
  clsVNACalElement e;
  e.ElementType = 2;
  e.ElementDefinition = 1;
  e.Data = std::make_shared<clsIQData>();
  e.Data->SetValues({clsIQ(-1, 0), clsIQ(-0.5, 0.25)});
  e.Data->SetFValues({1e6, 2e6});
  const std::string text = Save(e, "Short");
  EXPECT_EQ(text.find("Zi "), std::string::npos);
  EXPECT_EQ(text.find("ZoRe"), std::string::npos);
  EXPECT_EQ(text.find("TouchStoneFile"), std::string::npos);
  EXPECT_NE(text.find("Term3 0\r\n<__IQData_ CalData\r\n"), std::string::npos);

  clsVNACalElement back;
  // Read past the opening line; the nested block is still found.
  Read(text, back, true);
  EXPECT_EQ(back.Zi, 0);
  EXPECT_FALSE(back.Zo);
  EXPECT_EQ(back.TouchstoneFile, "");
  EXPECT_EQ(back.ElementDefinition, 1);
  ASSERT_TRUE(back.Data);
  EXPECT_EQ(back.Data->FValues(), (V{1e6, 2e6}));
  EXPECT_TRUE(back.Data->Value(1).IsEqual(clsIQ(-0.5, 0.25)));
}

// An older serial key, no Key line, and nested blocks that are not this element's data.
TEST_F(CalElementBlock, OlderKeysMissingKeyAndForeignBlocks) {
  clsVNACalElement e;
  // The unknown block is skipped whole, so its ElementType 9 does not apply, and an IQData block
  // named Other is not taken as data.
  Read("<VNACalElement M-Load\r\nSerial 77\r\nElementType 3\r\n<Unknown x\r\nElementType 9\r\n!Unknown\r\n"
       "<__IQData_ Other\r\nData 1\r\n1 2\r\n!__IQData_\r\n!VNACalElement\r\n",
       e);
  EXPECT_EQ(e.Serial, "77");
  // With no Key line, Key comes from the block's name.
  EXPECT_EQ(e.Key, "M-Load");
  EXPECT_EQ(e.ElementType, 3);
  EXPECT_FALSE(e.Data);
  // Read after its opening line: no name to take the key from.
  clsVNACalElement f;
  // Without the opening line there is no name, so the read returns empty and Key stays empty.
  EXPECT_EQ(Read("<VNACalElement M-Load\r\nElementType 3\r\n!VNACalElement\r\n", f, true), "");
  EXPECT_EQ(f.Key, "");
}

// Each bad text must raise the listed error and leave the element's fields as they were.
TEST_F(CalElementBlock, FailedReadsLeaveTheElementAsItWas) {
  const struct {
    const char* name;
    std::string text;
    int32_t number;
    const char* source;
    const char* message;
  } cases[] = {
      {"later version", "<VNACalElement X\r\nElementType 2\r\nFileVersion 1.2\r\n!VNACalElement\r\n", ObjectErrorBase,
       "VNA Cal Element", "This file version 1.2 requires a later software version."},
      {"cut short", "<VNACalElement X\r\nElementType 2\r\nFMin 5\r\n", ObjectErrorBase, "VNA Cal Element",
       "Unexpected End of File"},
      {"cut inside its data", "<VNACalElement X\r\n<__IQData_ CalData\r\nData 2\r\n1 2\r\n", ObjectErrorBase,
       "IQData", "Unexpected End of File"},
      {"no number", "<VNACalElement X\r\nFMax six\r\n!VNACalElement\r\n", 13, nullptr, nullptr},
      {"empty number", "<VNACalElement X\r\nElementType \r\n!VNACalElement\r\n", 13, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    clsVNACalElement e = Standard(1, 3, 0, 0, 0);
    e.Name = "kept";
    // CaughtError runs the read and returns the error it raised.
    const Error err = CaughtError([&] { Read(c.text, e); });
    EXPECT_EQ(err.Number, c.number) << c.name;
    if (c.source) {
      EXPECT_EQ(err.Source, c.source) << c.name;
    }
    if (c.message) {
      EXPECT_EQ(err.Description, c.message) << c.name;
    }
    EXPECT_EQ(e.Name, "kept") << c.name;
    EXPECT_EQ(e.ElementType, 1) << c.name;
    EXPECT_EQ(e.Term0, 3) << c.name;
    // In the cut-short case FMin 5 was already read, yet FMin stays 0, so a failed read applies
    // none of the lines it parsed.
    EXPECT_EQ(e.FMin, 0) << c.name;
  }
  // A version line without a version, and the version this program writes, read quietly.
  clsVNACalElement e;
  // An empty FileVersion line and version 1.1 both pass without error.
  Read("<VNACalElement X\r\nFileVersion \r\nFileVersion 1.1\r\nElementType 4\r\n!VNACalElement\r\n", e);
  EXPECT_EQ(e.ElementType, 4);
}

// Text values that begin like other keys stay in their own field and set no other.
TEST_F(CalElementBlock, TextValuesHoldingOtherKeysReadAsTheirOwnLine) {
  clsVNACalElement e;
  e.Name = "Open Key 1";
  e.CalKitName = "Key Kit";
  e.Serial = "Zr 5";
  e.TouchstoneFile = "C:\\Kits\\FMin 1e6.s1p";
  clsVNACalElement back;
  Read(Save(e, e.Name), back);
  EXPECT_EQ(back.Name, "Open Key 1");
  EXPECT_EQ(back.Key, "Open Key 1");
  EXPECT_EQ(back.CalKitName, "Key Kit");
  EXPECT_EQ(back.Serial, "Zr 5");
  // Zr keeps 50 and FMin 0, so the serial and path values set nothing else.
  EXPECT_EQ(back.Zr, 50);
  EXPECT_EQ(back.FMin, 0);
  EXPECT_EQ(back.TouchstoneFile, "C:\\Kits\\FMin 1e6.s1p");
}

}  // namespace
