// Feeds arbitrary bytes as an "__IQData_" block to the complex array's reader, the way an
// enclosing reader does (its opening line consumed first). Only Error may escape; a failed read
// must leave the object as it was, and a block that reads must write and read back the same.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "data/clsIQData.h"
#include "foundation/clsFile.h"
#include "foundation/modVNAFuncs.h"
#include "platform/Error.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

bool SameValues(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k)
    if (!(a[k] == b[k] || (std::isnan(a[k]) && std::isnan(b[k])))) return false;
  return true;
}

bool Same(const clsIQData& a, const clsIQData& b) {
  return a.Name() == b.Name() && SameValues(a.IValues(), b.IValues()) && SameValues(a.QValues(), b.QValues()) &&
         SameValues(a.FValues(), b.FValues()) && a.NonEvenSpacing == b.NonEvenSpacing &&
         a.InterpolateAmpPhase == b.InterpolateAmpPhase;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInputFile input(data, size, "iq");
  const std::string& path = input.Path();
  if (path.empty()) return 0;
  clsIQData d;
  d.SetIValues({1, 2});
  d.SetQValues({3, 4});
  d.SetFValues({5});
  d.SetName("Before");
  d.InterpolateAmpPhase = true;
  const clsIQData before = *d.GetCopy();
  bool read = false;
  try {
    clsFile f;
    f.SetFileName(path);
    f.FOpen(GENERIC_READ, OPEN_EXISTING);
    const std::string opening = f.ReadLine();
    d.ReadFromFile(f, modVNAFuncs::RestOfLine(opening));
    read = true;
  } catch (const Error&) {
  }
  if (!read) {
    if (!Same(d, before)) std::abort();
    return 0;
  }
  const std::string out = path + ".out";
  try {
    clsFile w;
    w.SetFileName(out);
    w.FOpen(GENERIC_WRITE, CREATE_ALWAYS);
    d.SaveToFile(w, d.Name());
    w.FClose();
    clsFile r;
    r.SetFileName(out);
    r.FOpen(GENERIC_READ, OPEN_EXISTING);
    const std::string opening = r.ReadLine();
    clsIQData back;
    back.SetFValues(d.FValues());
    back.InterpolateAmpPhase = d.InterpolateAmpPhase;
    back.ReadFromFile(r, modVNAFuncs::RestOfLine(opening));
    if (!Same(back, d)) std::abort();
  } catch (const Error&) {
    std::abort();
  }
  unlink(out.c_str());
  return 0;
}
