// Feeds arbitrary bytes to the reader of the "VNAMeasurement" block with its master setup, the
// instrument settings, the sweep and the trace setups. Only Error may escape; a failed read must
// leave the measurement as it was; what this program saves must read back and save as the same
// text.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "foundation/clsFile.h"
#include "measurement/clsVNAMeasurement.h"
#include "platform/Error.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

// Errors from opening or reading reach the caller's try block unchanged.
void ReadFile(const std::string& path, const std::function<void(clsFile&)>& read) {
  clsFile f;
  f.SetFileName(path);
  f.FOpen(GENERIC_READ, OPEN_EXISTING);
  read(f);
}

// The inner block closes the file before the whole of it is read back as raw bytes, so the
// returned string is exactly the text the save wrote.
std::string WriteFile(const std::string& path, clsVNAMeasurement& m) {
  {
    clsFile f;
    f.SetFileName(path);
    f.FOpen(GENERIC_WRITE, CREATE_ALWAYS);
    m.SaveToFile(f, "Fuzz", 6);
    f.FClose();
  }
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Builds a one-parameter sweep stepping 100000 to 200000 in 10 steps, with both ends below the
// parameter's maximum.
SweepPtr StartSweep() {
  auto s = std::make_shared<clsVNASweep>();
  s->Name = "Start";
  auto f = std::make_shared<clsVNASweepParameter>();
  f->Name = "VNA_FREQUENCY";
  f->ParameterType = 0x101;
  f->Handle = 1;
  f->MaxValue = 100000000;
  f->SetStartValue(100000);
  f->SetStopValue(200000);
  f->SetSteps(10);
  s->AddChildParameter(f);
  return s;
}

// The sweep, master setup, first setup and trace count are taken before the read, so that after a
// failure the checks can tell whether any of them was replaced.
void Measurement(const std::string& in, const std::string& out) {
  clsVNAMeasurement m;
  m.MeasureSetup()->SetTestCase(2);
  m.AssignSweep(StartSweep());
  m.SetUseCalibration(true);
  const auto sweep = m.Sweep();
  const auto master = m.MeasureSetup();
  const auto first = m.MeasureSetups().Item(1);
  const int16_t traces = m.NrTraces();
  int said = 0;
  // Counts SettingsChanged notices while the subscription is held in sub; a failed read must raise
  // none.
  auto sub = m.SettingsChanged.Subscribe([&] { ++said; });
  try {
    ReadFile(in, [&](clsFile& f) { m.ReadFromFile(f); });
  } catch (const Error&) {
    // Objects are compared by identity, so a failed read may not swap them for new ones, and
    // exactly one setup must remain.
    if (m.Sweep() != sweep || m.MeasureSetup() != master || m.MeasureSetups().Count() != 1 ||
        m.MeasureSetups().Item(1) != first || m.NrTraces() != traces || !m.UseCalibration() ||
        m.MeasureSetup()->TestCase() != 2 || said != 0)
      std::abort();
    return;
  }
  try {
    // This first writing is not compared: its reading into once settles the text, and from then on
    // a save and a read back must reproduce it exactly.
    WriteFile(out, m);
    clsVNAMeasurement once;
    ReadFile(out, [&](clsFile& f) { once.ReadFromFile(f); });
    const std::string first = WriteFile(out, once);
    clsVNAMeasurement back;
    ReadFile(out, [&](clsFile& f) { back.ReadFromFile(f); });
    const std::string second = WriteFile(out, back);
    if (first != second) std::abort();
  } catch (const Error&) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInputFile in(data, size, "measurement");
  // The output file lies in the memory folder.
  FuzzInputFile out(nullptr, 0, "measurement-out", FuzzInputFile::MemoryFolder());
  if (!in.Path().empty() && !out.Path().empty()) Measurement(in.Path(), out.Path());
  return 0;
}
