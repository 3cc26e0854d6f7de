#include "calibration/clsVNACalibration.h"

#include "calibration/MeasurementType.h"
#include "platform/Error.h"
#include "platform/Numeric.h"

double DeglitchFactor = 0;

namespace {

constexpr const char* kSource = "clsVNACalibration";
constexpr int32_t kOneTerms = VNAMeasType::OpenShortLoad;

using P = clsIQData::Ptr;

// Point-by-point operations in the order the model is written; each gives a new array.
P Add(const P& a, const P& b) { return a->Add(*b); }
P Sub(const P& a, const P& b) { return a->Subtract(*b); }
P Mul(const P& a, const P& b) { return a->Multiply(*b); }
P Div(const P& a, const P& b) { return a->Divide(*b); }

P CopyOf(const P& p) { return p ? p->GetCopy() : nullptr; }

// A term the model needs but that is missing is the caller's "object not set".
const clsIQData& Need(const P& p) {
  if (!p) throw Error::Runtime(RtErr::ObjectNotSet, kSource);
  return *p;
}

}  // namespace

// ---------------------------------------------------------------- kit corrections

void clsVNACalibration::StoreCalKitCorrection(clsVNAData& Data, clsIQData::Ptr NewIQ) const {
  if (!(Data.NormState & VNANorm::KitCorrected)) Data.SetSxx(Data.RIQData());
  Data.SetRIQData(std::move(NewIQ));
  Data.NormState |= VNANorm::KitCorrected;
}

void clsVNACalibration::RestorePreCalKit(clsVNAData& Data) const {
  if (!(Data.NormState & VNANorm::KitCorrected)) return;
  Data.SetRIQData(Data.Sxx());
  Data.SetSxx(nullptr);
  Data.NormState &= ~VNANorm::KitCorrected;
}

clsIQData::Ptr clsVNACalibration::KitResponse(const char* key) const {
  if (!CalKit) return nullptr;
  const clsVNACalElement::Ptr e = CalKit->Element(key);
  return e ? e->Data : nullptr;
}

// ---------------------------------------------------------------- one-port terms

void clsVNACalibration::CalibrateSxx(std::optional<clsIQ> zo, clsVNAData* MOData, clsVNAData* MSData,
                                     clsVNAData* MLData) {
  if (!zo || !MOData || !MSData || !MLData) return;
  Zo = zo;
  FData = MOData->FData();
  P AO, AS, AL;
  if (CalKit) {
    AO = KitResponse("Open");
    AS = KitResponse("Short");
    AL = KitResponse("Load");
    // Solving always starts from the raw readings, so solving twice gives the same terms.
    RestorePreCalKit(*MOData);
    RestorePreCalKit(*MSData);
    RestorePreCalKit(*MLData);
  }
  SolveSxxTerms(MOData->RIQData(), MSData->RIQData(), MLData->RIQData(), AO, AS, AL);
  if ((CalibrationType & kOneTerms) != kOneTerms) return;
  // Each standard with a kit response becomes the reading an ideal standard would give.
  if (AO) StoreCalKitCorrection(*MOData, DenormalizeSxx(AO->One().get()));
  if (AS) StoreCalKitCorrection(*MSData, DenormalizeSxx(AS->One()->Neg().get()));
  if (AL) StoreCalKitCorrection(*MLData, DenormalizeSxx(AL->Zero().get()));
}

void clsVNACalibration::SolveSxxTerms(const P& MO, const P& MS, const P& ML, P AO, P AS, P AL) {
  if (!MO || !MS || !ML) return;
  if (!AO) AO = MO->One();
  if (!AS) AS = MS->One()->Neg();
  if (!AL) AL = ML->Zero();
  // The solution of Ai·Mi·Bb + Mi·Bc - Ba = Ai for the three standards.
  const P dSO = Sub(MS, MO), dOL = Sub(MO, ML), dLS = Sub(ML, MS);
  const P D = Add(Add(Mul(Mul(dSO, ML), AL), Mul(Mul(dOL, MS), AS)), Mul(Mul(dLS, MO), AO));
  const P nA = Add(Add(Mul(Mul(Mul(dLS, MO), AS), AL), Mul(Mul(Mul(dOL, MS), AO), AL)), Mul(Mul(Mul(dSO, ML), AO), AS));
  const P nB = Add(Add(Mul(dSO, AL), Mul(dOL, AS)), Mul(dLS, AO));
  const P nC = Add(Add(Mul(Mul(dLS, AS), AL), Mul(Mul(dOL, AO), AL)), Mul(Mul(dSO, AO), AS));
  P ba = Div(nA, D), bb = Div(nB, D), bc = Div(nC, D);
  P ss = Div(bb->Neg(), bc);
  for (const P& t : {ba, bb, bc, ss}) t->RemoveSpikes(DeglitchFactor);
  Ba = std::move(ba);
  Bb = std::move(bb);
  Bc = std::move(bc);
  SS = std::move(ss);
  CalibrationType |= kOneTerms;
}

// ---------------------------------------------------------------- transmission terms

void clsVNACalibration::CalibrateSxy(clsVNAData* MTData, clsVNAData* MIData) {
  if (!MTData) return;
  FData = MTData->FData();
  P AT;
  if (CalKit) {
    AT = KitResponse("Through");
    RestorePreCalKit(*MTData);
  }
  SetThroughTerms(MTData->RIQData(), AT, MIData ? MIData->RIQData() : nullptr);
  if (AT) StoreCalKitCorrection(*MTData, DenormalizeSxy(*AT->One()));
}

void clsVNACalibration::SetThroughTerms(const P& MT, const P& AT, const P& MI) {
  // The leakage is part of every reading, the through's too: it comes off before the tracking
  // is formed, so that correcting the through itself gives the kit's through back.
  // Both branches give a new array, never the measured trace's own.
  const P path = MT && MI ? Sub(MT, MI) : CopyOf(MT);
  Through = AT ? Need(path).Divide(*AT) : path;
  Isolation = CopyOf(MI);
  CalibrationType |= VNAMeasType::Through;
}

// ---------------------------------------------------------------- corrections

void clsVNACalibration::Normalize(clsVNAData* Data, int32_t CType) const {
  if (!Data) return;
  if (CType == 1 && (CalibrationType & kOneTerms) == kOneTerms)
    NormalizeSxx(*Data);
  else if (CType == 2 && (CalibrationType & VNAMeasType::Through))
    NormalizeSxy(*Data);
}

void clsVNACalibration::NormalizeSxx(clsVNAData& Data) const {
  // Everything is computed before the trace is touched, so a failure leaves it as it was.
  const P M = Data.RIQData();
  const clsIQData& m = Need(M);
  const P bcM = Need(Bc).Multiply(m);
  const P num = Need(Ba).Subtract(*bcM);
  const P den = Sub(Need(Bb).Multiply(m), m.One());
  P A = Div(num, den);
  A->RemoveSpikes(DeglitchFactor);
  Data.SetZo(Zo);
  Data.SetSxx(std::move(A));
}

void clsVNACalibration::NormalizeSxy(clsVNAData& Data) const {
  const clsIQData& m = Need(Data.RIQData());
  const clsIQData& t = Need(Through);
  const P S = Isolation ? m.Subtract(*Isolation)->Divide(t) : m.Divide(t);
  Data.SetSxy(S);
}

clsIQData::Ptr clsVNACalibration::DenormalizeSxx(const clsIQData* Data) const {
  if (!Data || (CalibrationType & kOneTerms) != kOneTerms) return nullptr;
  const P num = Need(Ba).Add(*Data);
  const P den = Data->Multiply(Need(Bb))->Add(Need(Bc));
  return Div(num, den);
}

clsIQData::Ptr clsVNACalibration::DenormalizeSxy(const clsIQData& Data) const {
  if (!(CalibrationType & VNAMeasType::Through)) return nullptr;
  P r = Data.Multiply(Need(Through));
  if (Isolation) r = r->Add(*Isolation);
  return r;
}

// ---------------------------------------------------------------- copies and resampling

std::string clsVNACalibration::CalibrationTypeString() const {
  std::string t;
  auto label = [&t](const char* l) { t = t.empty() ? std::string(l) : t + "." + l; };
  if (CalibrationType & kOneTerms) label("OSL");
  if (CalibrationType & VNAMeasType::Through) label("T");
  if (CalibrationType & VNAMeasType::Isolation) label("I");
  if (CalibrationType & VNAMeasType::SinkImpedance) label("CSI");
  return t;
}

void clsVNACalibration::CopyFrom(const clsVNACalibration* Val) {
  if (!Val) return;
  CalibrationType = Val->CalibrationType;
  if (Val->Zo) Zo = Val->Zo;
  if (Val->CalKit) CalKit = Val->CalKit->GetCopy();
  FData = Val->FData;
  auto take = [](P& mine, const P& theirs) {
    if (theirs) mine = theirs->GetCopy();
  };
  take(Through, Val->Through);
  take(Isolation, Val->Isolation);
  take(SS, Val->SS);
  take(Ba, Val->Ba);
  take(Bb, Val->Bb);
  take(Bc, Val->Bc);
}

clsVNACalibration::Ptr clsVNACalibration::GetInterpolation(double FStart, double FStop, double FSteps,
                                                           const std::optional<DoubleArray>& ValueList) const {
  auto r = std::make_shared<clsVNACalibration>();
  r->CalibrationType = CalibrationType;
  r->Zo = Zo;
  if (FData.empty()) return nullptr;
  const int32_t n = CLng(FSteps);
  if (ValueList) {
    // The terms then sit on the listed frequencies; a later resampling needs to know them.
    r->FData = *ValueList;
  } else {
    const double step = FSteps > 0 ? (FStop - FStart) / FSteps : 0.0;
    double x = FStart;
    for (int64_t k = 0; k <= n; ++k) {
      r->FData.push_back(x);
      x += step;
    }
  }
  // Terms solved on a listed sweep are not evenly spaced: their positions are searched.
  clsIQData indexer;
  indexer.NonEvenSpacing = !clsIQData::EvenlySpaced(FData);
  double startIndex = 0, stopIndex = 0;
  int32_t indexSteps = 0;
  std::optional<DoubleArray> indexList;
  if (!indexer.BuildInterpolationIndex(startIndex, stopIndex, indexSteps, indexList, FStart, FStop, FSteps, FData,
                                       ValueList))
    return nullptr;
  auto resample = [&](const P& p) -> P {
    if (!p) return nullptr;
    int32_t steps = n;
    return p->GetInterpolationByIndex(startIndex, stopIndex, steps, indexList);
  };
  r->SS = resample(SS);
  r->Ba = resample(Ba);
  r->Bb = resample(Bb);
  r->Bc = resample(Bc);
  r->Through = resample(Through);
  r->Isolation = resample(Isolation);
  return r;
}
