// Binding the transform library at run time from a folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "fft/Dafrel.h"
#include "fft/DafrelLoader.h"
#include "platform/Error.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// The library as built, beside this test program.
const std::string kLibrary = DAFREL_LIBRARY;

class Loader : public ::testing::Test {
 protected:
  void TearDown() override { Dafrel::SetLibraryFolder(""); }

  // Copies the built library into dir: a separate file gives a fresh instance with its own state.
  static void Install(const std::string& dir) {
    fs::copy_file(kLibrary, dir + "/libDafrel.so", fs::copy_options::overwrite_existing);
  }
};

template <typename Fn>
Error Raised(Fn fn) {
  try {
    fn();
  } catch (const Error& e) {
    return e;
  }
  ADD_FAILURE() << "no error raised";
  return Error(0, "", "");
}

TEST_F(Loader, MissingLibraryIsAClearErrorAndIsTriedAgain) {
  TempDir dir;
  Dafrel::SetLibraryFolder(dir.Path());
  // A library in the current folder must not be taken in its place.
  const fs::path cwd = fs::current_path();
  fs::current_path(fs::path(kLibrary).parent_path());
  const Error e = Raised([] { Dafrel::FFTInit(8); });
  fs::current_path(cwd);
  EXPECT_EQ(e.Number, RtErr::FileNotFound);
  EXPECT_EQ(e.Source, "Dafrel");
  EXPECT_NE(e.Description.find("libDafrel.so"), std::string::npos) << e.Description;
  EXPECT_NE(e.Description.find(dir.Path()), std::string::npos) << e.Description;

  Install(dir.Path());
  EXPECT_EQ(Dafrel::FFTInit(8), 4);
}

TEST_F(Loader, FileThatIsNoLibraryIsAClearError) {
  TempDir dir;
  dir.Write("libDafrel.so", "not a library");
  Dafrel::SetLibraryFolder(dir.Path());
  const Error e = Raised([] { Dafrel::FFTInit(8); });
  EXPECT_EQ(e.Number, 48);
  EXPECT_EQ(e.Source, "Dafrel");
  EXPECT_NE(e.Description.find(dir.Path()), std::string::npos) << e.Description;
}

TEST_F(Loader, MissingEntryPointIsAClearError) {
  Dafrel::SetLibraryFolder(DAFREL_STUB_FOLDER);
  EXPECT_EQ(Dafrel::FFTInit(8), -8);  // the stub's own answer: bound from that folder
  std::vector<double> re(8), im(8);
  const Error e = Raised([&] { Dafrel::FFT2Time(8, re.data(), im.data()); });
  EXPECT_EQ(e.Number, 453);
  EXPECT_EQ(e.Source, "Dafrel");
  EXPECT_NE(e.Description.find("FFT2Time"), std::string::npos) << e.Description;
  EXPECT_NE(e.Description.find(DAFREL_STUB_FOLDER), std::string::npos) << e.Description;
}

TEST_F(Loader, FreshLibraryBeforeAnyInit) {
  TempDir dir;
  Install(dir.Path());
  Dafrel::SetLibraryFolder(dir.Path());
  // Initialised in the library linked here: the copy's state is its own.
  ASSERT_EQ(FFTInit(16), 8);
  std::vector<double> re(16, 1.0), im(16, 2.0);
  EXPECT_EQ(Dafrel::FFT2Time(16, re.data(), im.data()), 16);
  EXPECT_EQ(Dafrel::FFT2Time(0, re.data(), im.data()), 0);
  EXPECT_EQ(re, std::vector<double>(16, 1.0));
  EXPECT_EQ(im, std::vector<double>(16, 2.0));
  EXPECT_EQ(Dafrel::FFTInit(16), 8);
  EXPECT_EQ(Dafrel::FFT2Time(16, re.data(), im.data()), 1);
}

TEST_F(Loader, TransformsFromTheProgramFolderEqualDirectCalls) {
  std::mt19937 gen(5);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (int32_t n : {16, 4096}) {
    std::vector<double> re(static_cast<size_t>(n)), im(static_cast<size_t>(n));
    for (size_t k = 0; k < re.size(); ++k) {
      re[k] = u(gen);
      im[k] = u(gen);
    }
    std::vector<double> re2 = re, im2 = im;
    ASSERT_EQ(Dafrel::FFTInit(n), n / 2);
    ASSERT_EQ(Dafrel::FFT2Freq(n, re.data(), im.data()), 1);
    ASSERT_EQ(Dafrel::FFT2Time(n, re.data(), im.data()), 1);
    ASSERT_EQ(FFTInit(n), n / 2);
    ASSERT_EQ(FFT2Freq(n, re2.data(), im2.data()), 1);
    ASSERT_EQ(FFT2Time(n, re2.data(), im2.data()), 1);
    EXPECT_EQ(std::memcmp(re.data(), re2.data(), re.size() * sizeof(double)), 0) << "N = " << n;
    EXPECT_EQ(std::memcmp(im.data(), im2.data(), im.size() * sizeof(double)), 0) << "N = " << n;
  }
}

// The library picks its vector code for the processor once; DAFREL_NO_AVX2 keeps the baseline
// code, DAFREL_NO_AVX512 the 256-bit code. A fresh copy bound with either set must give the bits of
// the library linked here, for arrays on and off a 64-byte boundary and on both of its paths
// (ordinary magnitudes, and values so small that the halvings must be made stage by stage).
TEST_F(Loader, OtherVectorCodeGivesTheSameBits) {
  for (const char* variable : {"DAFREL_NO_AVX2", "DAFREL_NO_AVX512"}) {
    TempDir dir;
    Install(dir.Path());
    Dafrel::SetLibraryFolder(dir.Path());
    setenv(variable, "1", 1);
    ASSERT_EQ(Dafrel::FFTInit(8), 4);
    unsetenv(variable);
    std::mt19937 gen(9);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int32_t n : {4, 8, 16, 64, 4096, 32768}) {
      for (double scale : {1.0, 1e-310}) {
        std::vector<double> re(static_cast<size_t>(n)), im(static_cast<size_t>(n));
        for (size_t k = 0; k < re.size(); ++k) {
          re[k] = u(gen) * scale;
          im[k] = u(gen) * scale;
        }
        for (size_t offset : {0, 8, 24}) {
          // Both arrays in one block, offset bytes past a 64-byte boundary.
          const size_t bytes = re.size() * sizeof(double);
          std::vector<double> block(2 * re.size() + 16);
          char* base = reinterpret_cast<char*>(block.data());
          base += (64 - reinterpret_cast<uintptr_t>(base) % 64) % 64 + offset;
          auto* pr = reinterpret_cast<double*>(base);
          auto* pi = reinterpret_cast<double*>(base + bytes);
          for (int sign : {+1, -1}) {
            std::memcpy(pr, re.data(), bytes);
            std::memcpy(pi, im.data(), bytes);
            std::vector<double> re2 = re, im2 = im;
            ASSERT_EQ(Dafrel::FFTInit(n), n / 2);
            ASSERT_EQ(FFTInit(n), n / 2);
            ASSERT_EQ(sign > 0 ? Dafrel::FFT2Freq(n, pr, pi) : Dafrel::FFT2Time(n, pr, pi), 1);
            ASSERT_EQ(sign > 0 ? FFT2Freq(n, re2.data(), im2.data()) : FFT2Time(n, re2.data(), im2.data()), 1);
            const std::string what = std::string(variable) + ", N = " + std::to_string(n) + ", scale " +
                                     std::to_string(scale) + ", offset " + std::to_string(offset) + ", sign " +
                                     std::to_string(sign);
            EXPECT_EQ(std::memcmp(pr, re2.data(), bytes), 0) << what;
            EXPECT_EQ(std::memcmp(pi, im2.data(), bytes), 0) << what;
          }
        }
      }
    }
  }
}

}  // namespace
