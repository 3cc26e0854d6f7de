// Feeds arbitrary bytes to the readers of the "<Plot", "<Marker" and "<Line" blocks. Only Error may
// escape; a failed read must leave the object as it was; a block that reads must write out, read
// back and write out again the same text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "foundation/clsFile.h"
#include "platform/Error.h"
#include "plot/clsPlot.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::string s;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) s.append(buf, n);
    std::fclose(f);
  }
  return s;
}

void ReadFile(const std::string& path, const std::function<void(clsFile&)>& read) {
  clsFile f;
  f.SetFileName(path);
  f.FOpen(GENERIC_READ, OPEN_EXISTING);
  read(f);
}

std::string WriteFile(const std::string& path, const std::function<void(clsFile&)>& save) {
  {
    clsFile f;
    f.SetFileName(path);
    f.FOpen(GENERIC_WRITE, CREATE_ALWAYS);
    save(f);
    f.FClose();
  }
  return ReadAll(path);
}

// A block reader of type T: read must change nothing when it raises, and what it read must write
// out the same after a second read.
template <class T>
void Check(const std::string& in, const std::string& out, T& obj, const std::function<bool(const T&)>& same) {
  const std::string before = WriteFile(out, [&](clsFile& f) { obj.SaveToFile(f, "Fuzz", 4); });
  try {
    ReadFile(in, [&](clsFile& f) { obj.ReadFromFile(f); });
  } catch (const Error&) {
    if (WriteFile(out, [&](clsFile& f) { obj.SaveToFile(f, "Fuzz", 4); }) != before || !same(obj)) std::abort();
    return;
  }
  try {
    const std::string first = WriteFile(out, [&](clsFile& f) { obj.SaveToFile(f, "Fuzz", 4); });
    T back;
    ReadFile(out, [&](clsFile& f) { back.ReadFromFile(f); });
    const std::string second = WriteFile(out, [&](clsFile& f) { back.SaveToFile(f, "Fuzz", 4); });
    if (first != second) std::abort();
  } catch (const Error&) {
    std::abort();
  }
}

void Plot(const std::string& in, const std::string& out) {
  clsPlot p;
  p.Index = 7;
  p.Key = "Before Key";
  p.Visible = false;
  p.Parametric = false;
  p.TextHeight = 10;
  p.AddLine(0, 0, 1, 1);
  clsLine seg;
  seg.P2 = 5;
  seg.Label = "L";
  const clsPlotMarker::Ptr marker = p.AddMarker(5, 1, 1, 5, &seg, 0x123456, true);
  Check<clsPlot>(in, out, p, [&](const clsPlot& q) {
    return q.LineCount() == 1 && q.Markers().Count() == 1 && q.Markers().Item(1) == marker &&
           marker->Transparant && marker->Index == 1;
  });
}

void Marker(const std::string& in, const std::string& out) {
  // Not transparent: a block without its "Transparant" line keeps the flag, and a second read of
  // the written block would clear it.
  clsPlotMarker m;
  m.PVal = 1;
  m.LineSeg = std::make_shared<clsLine>();
  m.LineSeg->Width = 3;
  const clsLine::Ptr seg = m.LineSeg;
  Check<clsPlotMarker>(in, out, m, [&](const clsPlotMarker& q) { return q.LineSeg == seg && q.PVal == 1; });
}

void Line(const std::string& in, const std::string& out) {
  clsLine l;
  l.X1 = 0.1f;
  l.Width = 2;
  l.Label = "Before";
  Check<clsLine>(in, out, l, [](const clsLine&) { return true; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInputFile in(data, size, "plot");
  FuzzInputFile out(nullptr, 0, "plot-out");
  if (in.Path().empty() || out.Path().empty()) return 0;
  Plot(in.Path(), out.Path());
  Marker(in.Path(), out.Path());
  Line(in.Path(), out.Path());
  return 0;
}
