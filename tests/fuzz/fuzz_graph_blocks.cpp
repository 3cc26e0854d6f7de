// Feeds arbitrary bytes to the readers of the "GraphDescriptor" (with its "Axis" blocks),
// "DisplayChannel" and "PlotDescriptor" blocks. Only Error may escape; a failed read must leave the
// object as it was; a block that reads must write out, read back and write out again the same text.
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "foundation/clsFile.h"
#include "graph/clsDisplayChannel.h"
#include "graph/clsGraphDescriptor.h"
#include "platform/Error.h"
#include "plot/clsPlotDescriptor.h"
#include "tests/fuzz/FuzzFiles.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

using fuzzfiles::ReadFile;
using fuzzfiles::WriteFile;

template <class T>
void Check(const std::string& in, const std::string& out, T& obj, const std::function<std::unique_ptr<T>()>& make) {
  const std::string before = WriteFile(out, [&](clsFile& f) { obj.SaveToFile(f, "Fuzz", 4); });
  try {
    ReadFile(in, [&](clsFile& f) { obj.ReadFromFile(f); });
  } catch (const Error&) {
    if (WriteFile(out, [&](clsFile& f) { obj.SaveToFile(f, "Fuzz", 4); }) != before) std::abort();
    return;
  }
  try {
    const std::string first = WriteFile(out, [&](clsFile& f) { obj.SaveToFile(f, "Fuzz", 4); });
    std::unique_ptr<T> back = make();
    ReadFile(out, [&](clsFile& f) {
      f.ReadLine();  // the opening line, as the enclosing reader consumes it
      back->ReadFromFile(f);
    });
    const std::string second = WriteFile(out, [&](clsFile& f) { back->SaveToFile(f, "Fuzz", 4); });
    if (first != second) std::abort();
  } catch (const Error&) {
    std::abort();
  }
}

void Descriptor(const std::string& in, const std::string& out) {
  clsGraphDescriptor d;
  d.SetDefaults(0, 37);
  d.SetGraphRaw(true);
  d.Axis1->FixWidth = -3;
  Check<clsGraphDescriptor>(in, out, d, [] { return std::make_unique<clsGraphDescriptor>(); });
}

void Channel(const std::string& in, const std::string& out) {
  clsDisplayChannel dc;
  dc.SetKey("KFUZZ");
  dc.SetParamIndex(2);
  dc.SetPlotDescriptor(std::make_shared<clsPlotDescriptor>());
  dc.SetMatchCircuit(std::make_shared<clsMatchCircuit>());
  auto plots = std::make_shared<clsDisplayChannel::PlotCollection>();
  plots->Add(std::make_shared<clsPlot>(), "P0");
  dc.SetPlots(plots);
  Check<clsDisplayChannel>(in, out, dc, [] { return std::make_unique<clsDisplayChannel>(); });
}

void Plot(const std::string& in, const std::string& out) {
  clsPlotDescriptor pd;
  pd.Version = 3;
  pd.Phi = 0.25;
  Check<clsPlotDescriptor>(in, out, pd, [] { return std::make_unique<clsPlotDescriptor>(); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInputFile in(data, size, "graph");
  FuzzInputFile out(nullptr, 0, "graph-out");
  if (in.Path().empty() || out.Path().empty()) return 0;
  Descriptor(in.Path(), out.Path());
  Channel(in.Path(), out.Path());
  Plot(in.Path(), out.Path());
  return 0;
}
