// Touchstone text through the reader into a measurement built from its data. The first line of
// the input is the file's extension ("s1p", "s2p", ...), the rest its content. Only Error may
// escape; an import either refuses and leaves the measurement as it was, or gives one trace
// setup that holds the file's data on a sweep that covers its frequencies.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "data/clsTouchStone.h"
#include "measurement/clsVNAMeasurement.h"
#include "platform/Error.h"

namespace {

bool PlainExtension(const std::string& e) {
  if (e.empty() || e.size() > 8) return false;
  for (char c : e)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

SweepPtr FrequencySweep() {
  auto p = std::make_shared<clsVNASweepParameter>();
  p->Name = "VNA_FREQUENCY";
  p->ParameterType = 0x101;
  p->Handle = 1;
  p->MinValue = 1000;
  p->MaxValue = 100000000;
  p->SetStartValue(100000);
  p->SetStopValue(200000);
  p->SetSteps(10);
  auto s = std::make_shared<clsVNASweep>();
  s->Name = "S";
  s->AddChildParameter(p);
  return s;
}

// The stored values of a set equal the file's set, point for point.
bool Holds(const clsVNAData::Ptr& d, const clsIQData::Ptr& v, const clsIQData& file) {
  if (!d || !v || !d->RIQData()) return false;
  if (d->FData() != file.FValues()) return false;
  const auto same = [](const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size()) return false;
    for (size_t k = 0; k < a.size(); ++k)
      if (!(a[k] == b[k] || (std::isnan(a[k]) && std::isnan(b[k])))) return false;
    return true;
  };
  return same(v->IValues(), file.IValues()) && same(v->QValues(), file.QValues());
}

void Check(const clsTouchStone& t) {
  clsVNAMeasurement m;
  m.MeasureSetup()->SetTestCase(13);
  const SweepPtr before = FrequencySweep();
  m.AssignSweep(before);
  m.SetDirty(true);
  const SweepPtr sweep = FrequencySweep();
  std::string why;
  bool done = false;
  try {
    done = m.CreateFromTouchTone(&t, sweep, &why);
  } catch (const Error&) {
    // Raised errors are allowed; nothing more to check of a half-done import.
    return;
  }
  const clsVNASweepParameter& sp = *sweep->SweepParam();
  if (!done) {
    if (why.empty() || m.Sweep() != before || !m.Dirty() || m.MeasureSetups().Count() != 1 ||
        m.MeasureSetup()->TestCase() != 13 || sp.StartValue() != 100000 || sp.StopValue() != 200000 ||
        sp.Steps() != 10 || sp.MaxValue != 100000000)
      std::abort();
    return;
  }
  const int32_t count = t.IQData->Count();
  if (count != 1 && count != 4) std::abort();
  const std::vector<double> f = t.IQData->Item(1)->FValues();
  if (m.Dirty() || m.Sweep() != sweep || m.MeasureSetups().Count() != 1) std::abort();
  if (m.MeasureSetup()->TestCase() != (count == 4 ? 3 : 0)) std::abort();
  if (sp.Steps() + 1 != static_cast<int64_t>(f.size()) || sp.MinValue != 0 || sp.MaxValue != 0x7FFFFFFF) std::abort();
  if (sp.StartValue() < 0 || sp.StartValue() > sp.StopValue()) std::abort();
  if (std::abs(sp.StartValue() * 10.0 - f.front()) > 5 || std::abs(sp.StopValue() * 10.0 - f.back()) > 5) std::abort();
  for (size_t k = 1; k < f.size(); ++k)
    if (!(f[k] > f[k - 1])) std::abort();
  const clsVNADataSet::Ptr ds = m.MeasureSetups().Item(1)->DataSet();
  const clsVNACalSet::Ptr s11 = ds->CalS11();
  if (!s11 || !Holds(s11->ReturnData(), s11->ReturnData() ? s11->ReturnData()->Sxx() : nullptr, *t.IQData->Item(1)))
    std::abort();
  if (count == 4) {
    const clsVNACalSet::Ptr s21 = ds->CalS21(), s12 = ds->CalS12(), s22 = ds->CalS22();
    if (!s21 || !s12 || !s22) std::abort();
    if (!Holds(s21->ThroughData(), s21->ThroughData() ? s21->ThroughData()->Sxy() : nullptr, *t.IQData->Item(2)) ||
        !Holds(s12->ThroughData(), s12->ThroughData() ? s12->ThroughData()->Sxy() : nullptr, *t.IQData->Item(3)) ||
        !Holds(s22->ReturnData(), s22->ReturnData() ? s22->ReturnData()->Sxx() : nullptr, *t.IQData->Item(4)))
      std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t nl = input.find('\n');
  if (nl == std::string::npos) return 0;
  const std::string ext = input.substr(0, nl);
  if (!PlainExtension(ext)) return 0;

  char folder[] = "/tmp/torvan-fuzz-tsi-XXXXXX";
  if (!mkdtemp(folder)) return 0;
  const std::string dir = folder;
  {
    std::ofstream(dir + "/f." + ext, std::ios::binary) << input.substr(nl + 1);
  }
  clsTouchStone t;
  bool read = false;
  try {
    t.ReadTouchTone(dir, "f." + ext);
    read = true;
  } catch (const Error&) {
  }
  std::filesystem::remove_all(dir);
  if (read) Check(t);
  return 0;
}
