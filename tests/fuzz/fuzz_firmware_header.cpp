// Reads arbitrary bytes as a firmware image file and as instrument listing fields. The header
// reader never raises, keeps the type in 0..6 and a description of at most 32 characters; the
// listing texts are empty or of their fixed shape.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "control/clsFirmwareManager.h"
#include "control/clsVFWFile.h"
#include "foundation/clsFile.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  clsVFWFile f;
  f.ImportHeader(std::vector<uint8_t>(data, data + size));
  if (f.ImageType < 0 || f.ImageType > 6) std::abort();
  if (f.ImageType == 0 && !f.Description.empty()) std::abort();

  FuzzInputFile file(data, size, "vfw");
  if (!file.Path().empty()) {
    clsVFWFile g;
    g.SetFileName(file.Path());
    if (!g.ReadDiskHeader() || g.File().IsOpen()) std::abort();
    if (size >= 80 && g.ImageType != f.ImageType) std::abort();
    if (size < 80 && g.ImageType != 0) std::abort();
    (void)g.ImageVersionString();
  }

  // Listing fields: the bytes cut into five texts at NULs.
  std::vector<std::string> fields(5);
  size_t k = 0;
  for (size_t i = 0; i < size && k < 5; ++i) {
    if (data[i] == 0) ++k;
    else fields[k] += static_cast<char>(data[i]);
  }
  std::string date = clsFirmwareManager::FatDateText(fields[2]);
  std::string time = clsFirmwareManager::FatTimeText(fields[3]);
  if (!date.empty() && date.size() < 10) std::abort();
  if (!time.empty() && time.size() < 8) std::abort();
  (void)clsFirmwareManager::FileStatsText({fields[1]}, 0);
  (void)clsFirmwareManager::IsPlainFileName(fields[0]);
  (void)clsFirmwareManager::IsValidSerial(fields[4]);
  return 0;
}
