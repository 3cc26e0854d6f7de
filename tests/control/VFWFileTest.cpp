/*
 * Checks how the firmware-image header reader turns an 80-byte big-endian header into its fields,
 * either from a file on disk or from bytes handed in. The Header helper writes each field at its
 * byte offset, so a test can change one field of the application image and see what the reader
 * keeps, clears or formats. Together the tests cover type names, description text, sign extension
 * of 16-bit words, version padding, and short, missing or unnamed files.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "control/clsVFWFile.h"
#include "foundation/clsFile.h"
#include "tests/support/TempDir.h"

namespace {

// An 80-byte header built by hand, field by field, big-endian.
struct Header {
  // Starts all zero, so a bare Header has an empty description and type word 0.
  std::vector<uint8_t> b = std::vector<uint8_t>(80, 0);
  Header& Text(const std::string& s) {
    // Copies at most 32 characters and adds no terminator; shorter text relies on the zero fill
    // after it.
    for (size_t i = 0; i < s.size() && i < 32; ++i) b[i] = static_cast<uint8_t>(s[i]);
    return *this;
  }
  Header& W16(size_t at, uint16_t v) {
    b[at] = v >> 8;
    b[at + 1] = v & 0xFF;
    return *this;
  }
  // Writes the high 16 bits first, so 0x00012345 lands as 00 01 23 45.
  Header& W32(size_t at, uint32_t v) {
    W16(at, v >> 16);
    return W16(at + 2, v & 0xFFFF);
  }
  std::string Bytes() const { return std::string(b.begin(), b.end()); }
};

// Offsets used by the tests: type word 48, version major, minor and build at 52, 53 and 54, image
// offset 56, size 60, checksum 64, device type 68, hardware range 70 and 72, encryption 74.
Header AppImage() {
  Header h;
  h.Text("Main application").W16(48, 2).W16(50, 0xABCD);
  h.b[52] = 1;
  h.b[53] = 5;
  h.W16(54, 12).W32(56, 80).W32(60, 0x00012345).W32(64, 0xDEADBEEF);
  h.W16(68, 0x21).W16(70, 0x0100).W16(72, 0x01FF).W16(74, 3);
  return h;
}

TEST(VFWFile, ReadsEveryFieldOfAnApplicationHeader) {
  TempDir dir;
  std::string image = AppImage().Bytes() + std::string(100, '\x5A');
  clsVFWFile f;
  f.SetFileName(dir.Write("APP.VFW", image));
  ASSERT_TRUE(f.ReadDiskHeader());
  EXPECT_FALSE(f.File().IsOpen());
  EXPECT_EQ(f.Description, "Main application");
  EXPECT_EQ(f.ImageType, 2);
  EXPECT_EQ(f.ImageTypeString(), "App");
  // Major 1, minor 5 and build 12 print as 1.05.012, the minor padded to two digits and the build
  // to three.
  EXPECT_EQ(f.ImageVersionString(), "1.05.012");
  EXPECT_EQ(f.imageOffset, 80);
  EXPECT_EQ(f.ImageSize, 0x12345);
  // The checksum is held as a signed 32-bit value, so 0xDEADBEEF is compared through the same
  // cast.
  EXPECT_EQ(f.ImageChecksum, static_cast<int32_t>(0xDEADBEEFu));
  EXPECT_EQ(f.DeviceType, 0x21);
  EXPECT_EQ(f.MinHardwareVersion, 0x100);
  EXPECT_EQ(f.MaxHardwareVersion, 0x1FF);
  EXPECT_EQ(f.EncryptionType, 3);
  EXPECT_TRUE(f.WriteFile.empty());
}

TEST(VFWFile, TypeNamesAndOutOfRangeTypes) {
  const std::vector<std::pair<uint16_t, std::string>> cases = {
      {0, "None"}, {1, "Boot"}, {2, "App"}, {3, "Control"}, {4, "Control"},
      {5, "Control"}, {6, "CPLD"}, {7, "None"}, {0xFFFF, "None"}, {0x8000, "None"}};
  for (const auto& [word, name] : cases) {
    clsVFWFile f;
    f.ImageVersionMajor = 9;  // kept when the type is not an image type
    Header h = AppImage();
    h.W16(48, word);
    f.ImportHeader(h.b);
    EXPECT_EQ(f.ImageTypeString(), name) << word;
    // Type 0 and any word above 6, including 0x8000 and 0xFFFF, leave the header unread: type and
    // device go to 0 and the description is empty, while the major set beforehand survives.
    if (word == 0 || word > 6) {
      EXPECT_EQ(f.ImageType, 0) << word;
      EXPECT_EQ(f.Description, "") << word;
      EXPECT_EQ(f.ImageVersionMajor, 9) << word;
      EXPECT_EQ(f.DeviceType, 0) << word;
    } else {
      EXPECT_EQ(f.ImageVersionMajor, 1) << word;
    }
  }
  clsVFWFile held;
  // A type set directly outside 0 to 6, not through a header, names itself Unknown rather than
  // None.
  held.ImageType = 42;
  EXPECT_EQ(held.ImageTypeString(), "Unknown");
}

TEST(VFWFile, DescriptionEdgesAndLatin1) {
  clsVFWFile full;
  Header h = AppImage();
  // With all 32 text bytes filled and no NUL among them, the description still stops at 32
  // characters.
  for (int i = 0; i < 32; ++i) h.b[i] = 'A' + (i % 26);
  full.ImportHeader(h.b);
  EXPECT_EQ(full.Description.size(), 32u);
  EXPECT_EQ(full.Description.substr(26), "ABCDEF");

  clsVFWFile empty;
  h.b[0] = 0;
  empty.ImportHeader(h.b);
  EXPECT_EQ(empty.Description, "");

  clsVFWFile latin;
  Header l = AppImage();
  l.b[0] = 0xB5;  // micro sign in Latin-1
  l.b[1] = 'A';
  l.b[2] = 0;
  latin.ImportHeader(l.b);
  // The Latin-1 byte comes out as UTF-8, so 0xB5 becomes the two bytes C2 B5.
  EXPECT_EQ(latin.Description, "\xC2\xB5" "A");
}

TEST(VFWFile, SignedFieldsAndVersionPadding) {
  Header h = AppImage();
  h.b[53] = 123;
  // Words at 54, 70 and 72 are read as signed 16-bit, so 0xFFFF is -1 and 0x8000 is -32768; a
  // build of -1 pads to -001 and a minor of 123 shows in full.
  h.W16(54, 0xFFFF).W16(70, 0xFFFF).W16(72, 0x8000);
  clsVFWFile f;
  f.ImportHeader(h.b);
  EXPECT_EQ(f.ImageVersionBuild, -1);
  EXPECT_EQ(f.ImageVersionString(), "1.123.-001");
  EXPECT_EQ(f.MinHardwareVersion, -1);
  EXPECT_EQ(f.MaxHardwareVersion, -32768);

  clsVFWFile g;
  Header k = AppImage();
  k.b[53] = 123;
  g.ImportHeader(k.b);
  EXPECT_EQ(g.ImageVersionString(), "1.123.012");
}

TEST(VFWFile, ShortMissingAndUnnamedFiles) {
  TempDir dir;
  clsVFWFile shortFile;
  shortFile.SetFileName(dir.Write("SHORT.CAL", AppImage().Bytes().substr(0, 79)));
  // A 79-byte file still counts as read, but no header is imported, so the type stays 0 and the
  // file is closed again.
  EXPECT_TRUE(shortFile.ReadDiskHeader());
  EXPECT_EQ(shortFile.ImageType, 0);
  EXPECT_EQ(shortFile.ImageTypeString(), "None");
  EXPECT_FALSE(shortFile.File().IsOpen());

  clsVFWFile missing;
  missing.SetFileName(dir.File("GONE.VFW"));
  EXPECT_FALSE(missing.ReadDiskHeader());
  EXPECT_FALSE(missing.File().IsOpen());

  clsVFWFile unnamed;
  unnamed.ImageType = 2;
  // With no file name the read fails and the type set earlier survives.
  EXPECT_FALSE(unnamed.ReadDiskHeader());
  EXPECT_EQ(unnamed.ImageType, 2);

  // Any extension counts once the type word is an image type.
  clsVFWFile txt;
  txt.SetFileName(dir.Write("BOOT.TXT", Header().W16(48, 1).Bytes()));
  EXPECT_TRUE(txt.ReadDiskHeader());
  EXPECT_EQ(txt.ImageTypeString(), "Boot");
}

TEST(VFWFile, FewerThanEightyBytesChangeNothing) {
  clsVFWFile f;
  f.ImageType = 3;
  f.Description = "kept";
  std::vector<uint8_t> data = AppImage().b;
  data.resize(79);
  // Fields set beforehand survive a 79-byte buffer untouched.
  f.ImportHeader(data);
  EXPECT_EQ(f.ImageType, 3);
  EXPECT_EQ(f.Description, "kept");
}

}  // namespace
