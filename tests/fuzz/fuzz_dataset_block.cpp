// Feeds arbitrary bytes to the reader of the "VNADataSet" block. Only Error may escape; a failed
// read must leave the data set as it was and not left updating; what this program saves must
// read back and save as the same text.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "foundation/clsFile.h"
#include "measurement/clsVNADataSet.h"
#include "platform/Error.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

void ReadFile(const std::string& path, const std::function<void(clsFile&)>& read) {
  clsFile f;
  f.SetFileName(path);
  f.FOpen(GENERIC_READ, OPEN_EXISTING);
  read(f);
}

std::string WriteFile(const std::string& path, const clsVNADataSet& ds) {
  {
    clsFile f;
    f.SetFileName(path);
    f.FOpen(GENERIC_WRITE, CREATE_ALWAYS);
    ds.SaveToFile(f, "Fuzz", 6);
    f.FClose();
  }
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void DataSet(const std::string& in, const std::string& out) {
  clsVNADataSet ds;
  const clsVNACalSet::Ptr mine = ds.AddCalSet("P1-P1");
  mine->MeasurePort = 1;
  mine->GeneratorPort = 1;
  mine->MeasurementType = 1;
  ds.IsPortCal = true;
  ds.SetupCalSets();
  try {
    ReadFile(in, [&](clsFile& f) { ds.ReadFromFile(f); });
  } catch (const Error&) {
    if (ds.CalSets().Count() != 1 || ds.CalSet(1) != mine || ds.CalS11() != mine || !ds.IsPortCal) std::abort();
    // Not left updating: the set's arrivals reach the listeners again.
    ds.IsPortCal = false;
    int said = 0;
    auto sub = ds.DataChannelAction.Subscribe([&](const std::string&, int32_t, const std::any&) { ++said; });
    mine->SetReturnData(nullptr);
    if (said != 1) std::abort();
    return;
  }
  if (ds.IsPortCal) std::abort();
  try {
    // A block read from outside may still gain defaults on its first way through this program
    // (an older block is renormalised, a current one has its sink standards' impedance filled
    // in); from the first save on, what is written reads back to the same text.
    WriteFile(out, ds);
    clsVNADataSet once;
    ReadFile(out, [&](clsFile& f) { once.ReadFromFile(f); });
    const std::string first = WriteFile(out, once);
    clsVNADataSet back;
    ReadFile(out, [&](clsFile& f) { back.ReadFromFile(f); });
    const std::string second = WriteFile(out, back);
    if (first != second) std::abort();
  } catch (const Error&) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInputFile in(data, size, "dataset");
  FuzzInputFile out(nullptr, 0, "dataset-out");
  if (!in.Path().empty() && !out.Path().empty()) DataSet(in.Path(), out.Path());
  return 0;
}
