// Feeds arbitrary bytes to the Touchstone reader. The first line of the input is the file's
// extension ("s1p", "s3p", "hp1", ...), the rest its content. Only Error may escape; a failed read
// must leave the object as it was, and data that read must write and read back the same.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "data/clsTouchStone.h"
#include "foundation/AppHooks.h"
#include "foundation/modHelpers.h"
#include "platform/Error.h"

namespace {

bool Same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

bool SameValues(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k)
    if (!Same(a[k], b[k])) return false;
  return true;
}

bool SameSets(const clsTouchStone& a, const clsTouchStone& b) {
  if (a.IQData->Count() != b.IQData->Count()) return false;
  for (int32_t k = 1; k <= a.IQData->Count(); ++k) {
    const clsIQData& x = *a.IQData->Item(k);
    const clsIQData& y = *b.IQData->Item(k);
    if (x.Name() != y.Name() || !SameValues(x.IValues(), y.IValues()) || !SameValues(x.QValues(), y.QValues()) ||
        !SameValues(x.FValues(), y.FValues()))
      return false;
  }
  return true;
}

bool Unchanged(const clsTouchStone& t) {
  return t.FileName == "before" && t.Name == "name" && t.Comment == "comment" && t.OffsetMin == 1 &&
         t.PathType == 7 && t.ParameterFormat == "DB" && t.IQData->Count() == 1 &&
         t.IQData->Item(1)->Name() == "S11" && t.Zo->IVal == 75;
}

bool PlainExtension(const std::string& e) {
  if (e.empty() || e.size() > 8) return false;
  for (char c : e)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

// The port count the reader takes from an extension, as a multi-line file needs it back.
bool MultiLine(const std::string& e) {
  if (e.size() < 3 || (e.front() != 's' && e.front() != 'S') || (e.back() != 'p' && e.back() != 'P')) return false;
  int n = 0;
  for (size_t k = 1; k + 1 < e.size(); ++k) {
    if (e[k] < '0' || e[k] > '9') return false;
    n = n * 10 + (e[k] - '0');
    if (n > 99) return false;
  }
  return n >= 3;
}

// The value the reader takes from a header line: all after the first colon of the line with its
// outer blanks trimmed and inner runs of blanks made one.
std::string HeaderValue(const std::string& line) {
  const std::string plain = CollapseUnquotedSpaces(TrimSpaces(line));
  return plain.substr(plain.find(':') + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t nl = input.find('\n');
  if (nl == std::string::npos) return 0;
  const std::string ext = input.substr(0, nl);
  if (!PlainExtension(ext)) return 0;

  char folder[] = "/tmp/torvan-fuzz-ts-XXXXXX";
  if (!mkdtemp(folder)) return 0;
  const std::string dir = folder;
  {
    std::ofstream(dir + "/f." + ext, std::ios::binary) << input.substr(nl + 1);
  }

  clsTouchStone t;
  t.FileName = "before";
  t.Name = "name";
  t.Comment = "comment";
  t.OffsetMin = 1;
  t.PathType = 7;
  t.ParameterFormat = "DB";
  t.Zo = clsIQ(75, 0);
  auto s = std::make_shared<clsIQData>();
  s->SetName("S11");
  t.IQData->Add(s, "S11");
  bool read = false;
  try {
    t.ReadTouchTone(dir, "f." + ext);
    read = true;
  } catch (const Error&) {
  }
  if (!read) {
    std::filesystem::remove_all(dir);
    if (!Unchanged(t)) std::abort();
    return 0;
  }

  // Written back as plain S-parameters in Hz, they must read the same.
  const std::string outExt = MultiLine(ext) ? ext : "s1p";
  clsTouchStone w = t;
  w.ParameterFormat = "RI";
  w.ParameterUnit = "HZ";
  w.ParameterType = "S";
  w.ZoFile = clsIQ(50, 0);
  w.Ask = [](const std::string&, int32_t, const std::string&) { return MsgBox::ResultYes; };
  w.IQData = std::make_shared<clsTouchStone::DataSets>();
  for (const clsIQData::Ptr& set : *t.IQData) w.IQData->Add(set->GetCopy());
  if (w.IQData->Count() > 0) {
    try {
      w.SaveToTouchstone2(dir + "/back." + outExt);
      clsTouchStone b;
      b.ReadTouchTone(dir, "back." + outExt);
      if (!SameSets(t, b)) std::abort();
      // Header texts come back as the reader takes the written line; quotes change which blanks
      // collapse, so texts holding one are not compared.
      if (!t.Name.empty() && t.Name.find('"') == std::string::npos) {
        std::string name = HeaderValue("! Name        :\t" + t.Name);
        name.erase(std::remove(name.begin(), name.end(), '\t'), name.end());
        if (b.Name != name) std::abort();
      }
      if (t.Comment.find('"') == std::string::npos &&
          b.Comment != (t.Comment.empty() ? "back" : HeaderValue("! Measurement : " + t.Comment)))
        std::abort();
      if (!Same(b.OffsetMin, t.OffsetMin) || !Same(b.OffsetMax, t.OffsetMax) || b.PathType != t.PathType ||
          b.AntSwitch != t.AntSwitch)
        std::abort();
    } catch (const Error&) {
      std::abort();
    }
  }
  std::filesystem::remove_all(dir);
  return 0;
}
