// Feeds arbitrary bytes to the readers of the "VNACalSet" and "DetectorCalibration" blocks. Only
// Error may escape; a failed read must leave the object as it was; a block that reads must write
// out, read back and write out again the same text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <unistd.h>

#include "calibration/clsVNACalSet.h"
#include "foundation/clsFile.h"
#include "platform/Error.h"

namespace {

// Makes an empty file with a unique name by letting mkstemp fill in the XXXXXX, then closes it so
// only the path is kept; an empty string means no file was made and the caller skips the input.
std::string TempName(const char* stem) {
  char path[64];
  std::snprintf(path, sizeof path, "/tmp/torvan-fuzz-%s-XXXXXX", stem);
  const int fd = mkstemp(path);
  if (fd < 0) return {};
  close(fd);
  return path;
}

bool WriteBytes(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  // With size zero fwrite is not called, so an empty input still counts as written and leaves an
  // empty file.
  const bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
  // The close result is checked too, since buffered data may only fail to reach the file when it
  // is flushed at close.
  return std::fclose(f) == 0 && ok;
}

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

// The inner scope closes the file before ReadAll reopens it, so the returned text holds everything
// the save wrote.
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

clsVNAData::Ptr Trace(double v) {
  auto t = std::make_shared<clsVNAData>();
  t->SetFData({1e6, 2e6});
  t->SetIRData({v, v});
  t->SetQRData({0, 0});
  t->NormState = 1;
  return t;
}

void CalSet(const std::string& in, const std::string& out) {
  clsVNACalSet set;
  set.Key = "Before";
  set.MeasurePort = 2;
  set.DeembedAmp = 0.5;
  const clsVNAData::Ptr open = Trace(1);
  set.SetCalOpen(open);
  // The pointers are kept so the catch below can check by identity that a refused block neither
  // replaced these objects nor left return data or updating set.
  const clsVNACalibration::Ptr calibration = set.Calibration;
  const clsVNADetectorCalibration::Ptr detector = set.DetCal;
  try {
    ReadFile(in, [&](clsFile& f) { set.ReadFromFile(f); });
  } catch (const Error&) {
    if (set.Key != "Before" || set.MeasurePort != 2 || set.DeembedAmp != 0.5 || set.CalOpen() != open ||
        set.Calibration != calibration || set.DetCal != detector || set.ReturnData() || set.Updating())
      std::abort();
    return;
  }
  if (set.Updating()) std::abort();
  try {
    // Both saves pass the same name and number, so any difference between first and second comes
    // from what was read.
    const std::string first = WriteFile(out, [&](clsFile& f) { set.SaveToFile(f, "Fuzz", 6); });
    clsVNACalSet back;
    ReadFile(out, [&](clsFile& f) { back.ReadFromFile(f); });
    const std::string second = WriteFile(out, [&](clsFile& f) { back.SaveToFile(f, "Fuzz", 6); });
    if (first != second) std::abort();
  } catch (const Error&) {
    std::abort();
  }
}

void DetectorCalibration(const std::string& in, const std::string& out) {
  clsVNADetectorCalibration d;
  const clsVNAData::Ptr offset = Trace(0.1);
  d.OffsetData = offset;
  try {
    ReadFile(in, [&](clsFile& f) { d.ReadFromFile(f); });
  } catch (const Error&) {
    // A refused block must keep the offset trace it had and must not leave amplitude tables
    // behind.
    if (d.OffsetData != offset || d.AmpRefData || d.AmpCalData) std::abort();
    return;
  }
  try {
    const std::string first = WriteFile(out, [&](clsFile& f) { d.SaveToFile(f, "Fuzz", 0); });
    clsVNADetectorCalibration back;
    ReadFile(out, [&](clsFile& f) { back.ReadFromFile(f); });
    const std::string second = WriteFile(out, [&](clsFile& f) { back.SaveToFile(f, "Fuzz", 0); });
    if (first != second) std::abort();
  } catch (const Error&) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string in = TempName("calset"), out = TempName("calset-out");
  if (!in.empty() && !out.empty() && WriteBytes(in, data, size)) {
    CalSet(in, out);
    DetectorCalibration(in, out);
  }
  // Both files are removed even when writing the input failed, so runs don't leave files in /tmp.
  if (!in.empty()) unlink(in.c_str());
  if (!out.empty()) unlink(out.c_str());
  return 0;
}
