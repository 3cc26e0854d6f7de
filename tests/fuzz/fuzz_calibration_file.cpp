// Feeds arbitrary bytes to the reader of the instrument's binary calibration files. Only Error may
// escape; a refused image leaves the object as it was; an accepted image dumps, writes back the
// same bytes (single-precision NaNs aside, which the platform may quieten) and reads back the same.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "calibration/clsVNACalData.h"
#include "platform/Error.h"

namespace {

bool NanWord(const std::vector<uint8_t>& b, size_t at) {
  float f;
  std::memcpy(&f, b.data() + at, sizeof f);
  return std::isnan(f);
}

// Equal, or differing only in 4-byte body words that are NaN in both.
bool SameImage(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k) {
    if (a[k] == b[k]) continue;
    const size_t word = k - k % 4;
    if (word < 12 || word + 4 > a.size() || !NanWord(a, word) || !NanWord(b, word)) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> image(data, data + size);

  // An object that already holds a table, to see that a refusal keeps it.
  clsVNACalData d;
  d.SetFormat(1);
  auto bin = std::make_shared<clsVNACalBin>();
  bin->BinStart = 10;
  bin->BinEnd = 20;
  bin->SetValue(-3);
  d.CalBins->Add(bin);
  const std::vector<uint8_t> before = d.GetData();
  const std::string beforeText = d.GetText();

  try {
    d.PutData(image);
  } catch (const Error&) {
    if (d.GetText() != beforeText || d.GetData() != before || d.CalBins->Count() != 1 || d.VNAData) std::abort();
    return 0;
  }

  try {
    (void)d.GetText();
    (void)d.Bin(static_cast<int32_t>(size) * 1000 - 5);
    const std::vector<uint8_t> written = d.GetData();
    const bool signedLayout = size >= 4 && image[2] == 0x78 && image[3] == 0x56;
    if (signedLayout && !SameImage(image, written)) std::abort();
    clsVNACalData back;
    back.PutData(written);
    if (back.GetData() != written || back.GetText() != d.GetText()) std::abort();
  } catch (const Error&) {
    std::abort();
  }
  return 0;
}
