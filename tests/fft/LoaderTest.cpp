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
// code. A fresh copy bound with it set must give the bits of the library linked here.
TEST_F(Loader, BaselineCodeGivesTheSameBits) {
  TempDir dir;
  Install(dir.Path());
  Dafrel::SetLibraryFolder(dir.Path());
  setenv("DAFREL_NO_AVX2", "1", 1);
  ASSERT_EQ(Dafrel::FFTInit(8), 4);
  unsetenv("DAFREL_NO_AVX2");
  std::mt19937 gen(9);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (int32_t n : {4, 8, 16, 64, 4096, 32768}) {
    std::vector<double> re(static_cast<size_t>(n)), im(static_cast<size_t>(n));
    for (size_t k = 0; k < re.size(); ++k) {
      re[k] = u(gen);
      im[k] = u(gen);
    }
    for (int sign : {+1, -1}) {
      std::vector<double> re2 = re, im2 = im;
      ASSERT_EQ(Dafrel::FFTInit(n), n / 2);
      ASSERT_EQ(FFTInit(n), n / 2);
      ASSERT_EQ(sign > 0 ? Dafrel::FFT2Freq(n, re.data(), im.data()) : Dafrel::FFT2Time(n, re.data(), im.data()), 1);
      ASSERT_EQ(sign > 0 ? FFT2Freq(n, re2.data(), im2.data()) : FFT2Time(n, re2.data(), im2.data()), 1);
      EXPECT_EQ(std::memcmp(re.data(), re2.data(), re.size() * sizeof(double)), 0) << "N = " << n << ", sign " << sign;
      EXPECT_EQ(std::memcmp(im.data(), im2.data(), im.size() * sizeof(double)), 0) << "N = " << n << ", sign " << sign;
    }
  }
}

}  // namespace
