/*
 * Models one calibration-kit element (open, short, load or through) and stores it as a
 * "VNACalElement" text block. CalculateResponse turns the element's parameters into a coefficient
 * per frequency. GetInterpolation returns a copy whose data is that response, or the element's
 * stored clsIQData interpolated, at the requested frequencies. CopyFrom and GetCopy give copies
 * with their own data. SaveToFile and ReadFromFile use the same keys, and reading fills a scratch
 * element that replaces this one only at the block's end line.
 */
#include "calibration/clsVNACalElement.h"

#include "calibration/BlockKeys.h"
#include "foundation/clsFile.h"
#include "foundation/modHelpers.h"
#include "foundation/modVNAFuncs.h"
#include "platform/Numeric.h"

namespace {

constexpr const char* kTag = "VNACalElement";
constexpr const char* kSource = "VNA Cal Element";
constexpr const char* kDataName = "CalData";
// 2·pi as the program's complex arithmetic takes it.
constexpr double kTwoPi = 6.28318530717958;

// The text between the first and the second blank: the value of a numeric key.
std::string NumberText(std::string_view line) {
  // Returns empty when the line has fewer than two words.
  const std::vector<std::string> w = modVNAFuncs::Words(line);
  return w.size() > 1 ? w[1] : std::string();
}

int32_t IntValue(std::string_view line) { return CLng(StrToDbl(NumberText(line))); }
double RealValue(std::string_view line) { return StrToDbl(NumberText(line)); }

bool Inside(double f, double fMin, double fMax) {
  // A limit of 0 or below means no limit on that side.
  if (fMin > 0 && f < fMin) return false;
  if (fMax > 0 && f > fMax) return false;
  return true;
}

}  // namespace

// Assigning a default-constructed element returns every field, Data and Zo included, to its
// default.
void clsVNACalElement::InitElement() { *this = clsVNACalElement(); }

// ---------------------------------------------------------------- response

clsIQData::Ptr clsVNACalElement::CalculateResponse(double FStart, double FStop, int32_t FSteps,
                                                   const std::optional<DoubleArray>& ValueList) const {
  auto r = std::make_shared<clsIQData>();
  // Given frequencies take priority. Otherwise FSteps + 1 points span FStart to FStop, and a zero
  // end or a negative step count gives no result.
  if (ValueList) {
    r->SetSize(static_cast<int32_t>(ValueList->size()));
    r->SetFValues(*ValueList);
  } else {
    if (FStart == 0 || FStop == 0 || FSteps < 0) return nullptr;
    r->SetSize(AddI32(FSteps, 1));
    r->CreateFData(FStart, FStop);
  }
  // The model is defined in a 50 ohm system; the element's own Zo is what it was stored with.
  const clsIQ zo(50, 0);
  auto gamma = [&](const clsIQ& z) { return z.Subtract(zo).Divide(z.Add(zo)); };

  double t = 0;
  const int32_t n = r->Size();
  switch (ElementType) {
    case CalElementType::Open:
      for (int32_t k = 0; k < n; ++k) {
        const double f = r->FValue(k);
        // Capacitance in farads comes from a polynomial in f, with Term0 in fF and Term1 to Term3
        // scaled by 1e-27, 1e-36 and 1e-45. Term0 = 50 alone at 1 GHz gives 50 fF, ωC ≈ 3.14e-4
        // and Z ≈ -j3183 ohm. That is a reflection of magnitude 1 at about -1.8°.
        const double c = Term0 * 1e-15 + Term1 * 1e-27 * f + Term2 * 1e-36 * f * f + Term3 * 1e-45 * f * f * f;
        const double wc = kTwoPi * f * c;
        // No capacitance, or a point at 0 Hz, is the open itself.
        if (c == 0 || wc == 0)
          r->SetValue(k, clsIQ(1, 0));
        else
          r->SetValue(k, gamma(clsIQ(0, -1 / wc)));
      }
      // Reflective elements see their delay twice, out and back, while the through sees it once.
      t = 2 * DelayPs / 1e12;
      break;
    case CalElementType::Short:
      for (int32_t k = 0; k < n; ++k) {
        const double f = r->FValue(k);
        // Inductance in henries works the same way, with Term0 in pH, and Z = jωL. At 0 Hz gamma
        // of 0 ohm is still -1, so only L = 0 needs the direct value.
        const double l = Term0 * 1e-12 + Term1 * 1e-24 * f + Term2 * 1e-33 * f * f + Term3 * 1e-42 * f * f * f;
        if (l == 0)
          r->SetValue(k, clsIQ(-1, 0));
        else
          r->SetValue(k, gamma(clsIQ(0, kTwoPi * f * l)));
      }
      t = 2 * DelayPs / 1e12;
      break;
    case CalElementType::Load: {
      // A load is flat over frequency: Zr = 50 with Zi = 0 gives 0, and Zr = 100 gives 1/3.
      const clsIQ g = gamma(clsIQ(Zr, Zi));
      for (int32_t k = 0; k < n; ++k) r->SetValue(k, g);
      t = 2 * DelayPs / 1e12;
      break;
    }
    case CalElementType::Through:
      for (int32_t k = 0; k < n; ++k) r->SetValue(k, clsIQ(1, 0));
      t = DelayPs / 1e12;
      break;
    default:
      break;
  }
  // Other element types get no delay and no values set here. The delay multiplies each point by
  // e^(-j2πft), so DelayPs = 10 on an open gives t = 20 ps and -7.2° at 1 GHz.
  if (t != 0) {
    for (int32_t k = 0; k < n; ++k) {
      clsIQ delay;
      delay.AssignPolar(1, -kTwoPi * r->FValue(k) * t);
      r->SetValue(k, r->Value(k).Multiply(delay));
    }
  }
  return r;
}

clsVNACalElement::Ptr clsVNACalElement::GetInterpolation(double FStart, double FStop, int32_t FSteps,
                                                         const std::optional<DoubleArray>& ValueList) const {
  // An FStart or FStop of 0 skips its check. Either end outside FMin..FMax, or any listed
  // frequency outside, gives no result rather than an extrapolation.
  if (FMin > 0 && ((FStart > 0 && FStart < FMin) || (FStop > 0 && FStop < FMin))) return nullptr;
  if (FMax > 0 && ((FStart > 0 && FStart > FMax) || (FStop > 0 && FStop > FMax))) return nullptr;
  if (ValueList)
    for (double v : *ValueList)
      if (!Inside(v, FMin, FMax)) return nullptr;

  clsIQData::Ptr r;
  // Definition 0 computes the model and 1 interpolates the stored data. Any other value gives no
  // result.
  if (ElementDefinition == 0) {
    r = CalculateResponse(FStart, FStop, FSteps, ValueList);
  } else if (ElementDefinition == 1) {
    if (!Data) return nullptr;
    r = Data->GetInterpolation(FStart, FStop, static_cast<double>(FSteps), ValueList);
  }
  if (!r) return nullptr;
  // The copy is data-defined, with Definition 1 and the response as its Data. This element is left
  // unchanged.
  Ptr c = GetCopy();
  c->ElementDefinition = 1;
  c->Data = r;
  return c;
}

// ---------------------------------------------------------------- copies

void clsVNACalElement::CopyFrom(const clsVNACalElement* Val) {
  if (!Val) {
    InitElement();
    return;
  }
  // The data copy is taken first because the assignment alone would leave both elements sharing
  // one clsIQData.
  clsIQData::Ptr data = Val->Data ? Val->Data->GetCopy() : nullptr;
  *this = *Val;
  Data = data;
}

clsVNACalElement::Ptr clsVNACalElement::GetCopy() const {
  auto c = std::make_shared<clsVNACalElement>();
  c->CopyFrom(this);
  return c;
}

// ---------------------------------------------------------------- the "VNACalElement" block

void clsVNACalElement::SaveToFile(clsFile& File, std::string_view name, int32_t SaveOptions) const {
  using namespace modVNAFuncs;
  WriteBlockStart(File, kTag, name);
  WriteVersion(File);
  WriteText(File, "ElementLabel", Label);
  WriteText(File, "Key", Key);
  WriteText(File, "SerialNr", Serial);
  WriteText(File, "CalKitName", CalKitName);
  WriteText(File, "CalKitLabel", CalKitLabel);
  WriteInt(File, "ElementType", ElementType);
  WriteInt(File, "PortGender1", PortGender1);
  WriteInt(File, "PortGender2", PortGender2);
  WriteText(File, "PortConnector1", PortConnector1);
  WriteText(File, "PortConnector2", PortConnector2);
  WriteReal(File, "FMin", FMin);
  WriteReal(File, "FMax", FMax);
  WriteInt(File, "Definition", ElementDefinition);
  WriteReal(File, "DelayPs", DelayPs);
  WriteReal(File, "Conductance", Conductance);
  WriteReal(File, "Zr", Zr);
  // Zi, Zo and the Touchstone file name are written only when set. When they are absent,
  // ReadFromFile leaves them at their defaults.
  if (Zi != 0) WriteReal(File, "Zi", Zi);
  WriteReal(File, "Term0", Term0);
  WriteReal(File, "Term1", Term1);
  WriteReal(File, "Term2", Term2);
  WriteReal(File, "Term3", Term3);
  if (Zo) {
    WriteReal(File, "ZoRe", Zo->IVal);
    WriteReal(File, "ZoIm", Zo->QVal);
  }
  if (!TouchstoneFile.empty()) WriteText(File, "TouchStoneFile", TouchstoneFile);
  // The data goes out as a nested block named CalData, the only nested name ReadFromFile keeps.
  if (Data) Data->SaveToFile(File, kDataName, SaveOptions);
  WriteBlockEnd(File, kTag);
}

std::string clsVNACalElement::ReadFromFile(clsFile& File) {
  // Keys numbers the prefixes in the order given to BlockKeys::Match below, and the switch relies
  // on that order. A new key goes in at the same place in both.
  enum Keys {
    kOpen, kVersion, kLabel, kKey, kSerialNr, kSerial, kKitName, kKitLabel, kType, kGender1, kGender2,
    kConnector1, kConnector2, kFMin, kFMax, kZoRe, kZoIm, kDefinition, kDelay, kConductance, kZr, kZi,
    kTerm0, kTerm1, kTerm2, kTerm3, kTouchstone, kIQData, kEnd
  };
  // Fields are read into e, so an error or end of file mid-block leaves this element unchanged.
  clsVNACalElement e;
  std::string blockName;
  for (;;) {
    if (File.EndOfFile()) throw modVNAFuncs::UnexpectedEndOfFile(kSource);
    const std::string line = File.ReadLine();
    const std::string text = modVNAFuncs::RestOfLine(line);
    switch (BlockKeys::Match(line, {"VNACalElement ", "FileVersion ", "ElementLabel ", "Key ", "SerialNr ",
                                    "Serial ", "CalKitName ", "CalKitLabel ", "ElementType ", "PortGender1 ",
                                    "PortGender2 ", "PortConnector1 ", "PortConnector2 ", "FMin ", "FMax ",
                                    "ZoRe ", "ZoIm ", "Definition ", "DelayPs ", "Conductance ", "Zr ", "Zi ",
                                    "Term0 ", "Term1 ", "Term2 ", "Term3 ", "TouchStoneFile ", "__IQData_ ",
                                    "!VNACalElement"})) {
      case kOpen:
        e.Name = text;
        blockName = text;
        break;
      case kVersion:
        // A FileVersion line without a number is ignored. Otherwise the version is kept and
        // checked.
        if (!NumberText(line).empty()) {
          e.m_fileVersion = NumberText(line);
          modVNAFuncs::CheckFileVersion(line, kSource);
        }
        break;
      case kLabel: e.Label = text; break;
      case kKey: e.Key = text; break;
      // SerialNr and Serial both set Serial.
      case kSerialNr:
      case kSerial: e.Serial = text; break;
      case kKitName: e.CalKitName = text; break;
      case kKitLabel: e.CalKitLabel = text; break;
      case kType: e.ElementType = IntValue(line); break;
      case kGender1: e.PortGender1 = IntValue(line); break;
      case kGender2: e.PortGender2 = IntValue(line); break;
      case kConnector1: e.PortConnector1 = text; break;
      case kConnector2: e.PortConnector2 = text; break;
      case kFMin: e.FMin = RealValue(line); break;
      case kFMax: e.FMax = RealValue(line); break;
      case kZoRe: {
        const double v = RealValue(line);
        // Zo comes into being when either part is read, and the part not read stays 0.
        if (!e.Zo) e.Zo = clsIQ(0, 0);
        e.Zo->IVal = v;
        break;
      }
      case kZoIm: {
        const double v = RealValue(line);
        if (!e.Zo) e.Zo = clsIQ(0, 0);
        e.Zo->QVal = v;
        break;
      }
      case kDefinition: e.ElementDefinition = IntValue(line); break;
      case kDelay: e.DelayPs = RealValue(line); break;
      case kConductance: e.Conductance = RealValue(line); break;
      case kZr: e.Zr = RealValue(line); break;
      case kZi: e.Zi = RealValue(line); break;
      case kTerm0: e.Term0 = RealValue(line); break;
      case kTerm1: e.Term1 = RealValue(line); break;
      case kTerm2: e.Term2 = RealValue(line); break;
      case kTerm3: e.Term3 = RealValue(line); break;
      case kTouchstone: e.TouchstoneFile = text; break;
      case kIQData: {
        auto d = std::make_shared<clsIQData>();
        // The nested block is read in full whatever its name, so its lines are consumed. Only a
        // block named CalData becomes the element's data.
        d->ReadFromFile(File, text);
        if (text == kDataName) e.Data = d;
        break;
      }
      case kEnd:
        // An element without a Key takes its block name.
        if (e.Key.empty()) e.Key = e.Name;
        *this = std::move(e);
        return blockName;
      default:
        modVNAFuncs::SkipFileBlock(File, line);
        break;
    }
  }
}
