/*
 * Tests the static text helpers of clsFirmwareManager and its upload list without any link.
 * Instrument builds a fixed clsVNASystem whose values are traced into the expected info rows.
 * Image builds an 80-byte header with the type big-endian in bytes 48-49, followed by seven
 * payload bytes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/clsFirmwareManager.h"
#include "instrument/clsVNASystem.h"
#include "tests/support/TempDir.h"

namespace {

using M = clsFirmwareManager;
using Rows = std::vector<M::InfoRow>;

std::string Image(uint16_t type, const std::string& text = "img") {
  std::string b(80, '\0');
  b.replace(0, text.size(), text);
  b[48] = static_cast<char>(type >> 8);
  b[49] = static_cast<char>(type & 0xFF);
  b[52] = 1;
  b[53] = 2;
  b[55] = 3;
  b[70] = '\x01';
  b[72] = '\xFF';
  b[73] = '\xFF';
  return b + "payload";
}

clsVNASystem Instrument() {
  clsVNASystem s;
  s.Vendor = "Dovex";
  s.Product = "Zarit";
  s.DeviceType = 33;
  s.Serial = "Z1";
  s.HardwareVersion = 0x0102;
  s.FwMajor = 1;
  s.FwMinor = 8;
  s.FwBuild = 0;
  s.CpldMajor = 2;
  s.CpldMinor = 1;
  s.CpldBuild = 7;
  s.FwMinHostMajor = 1;
  s.FwMinHostMinor = 5;
  s.HwoPORT_A = 5;
  s.HwoBIAS_A = 1;
  s.SetCpuSerial(0, 0x12AB);
  s.SetCpuSerial(1, 0);
  // The all-ones word is passed as a negative int32 and must still print as FFFFFFFF in the device
  // ID.
  s.SetCpuSerial(2, static_cast<int32_t>(0xFFFFFFFFu));
  s.SetCpuSerial(3, 0x1);
  return s;
}

TEST(FirmwareManager, DeviceRowsNotConnectedNormalAndBootloader) {
  // With the first flag set and no instrument, a single Not connected row appears; with it clear,
  // there are no rows at all.
  M::DeviceInfo none = M::BuildDeviceInfo(true, false, nullptr);
  EXPECT_EQ(none.Caption, "VNA Info");
  EXPECT_EQ(none.Rows, (Rows{{"VNA", "Not connected"}}));
  EXPECT_TRUE(M::BuildDeviceInfo(false, false, nullptr).Rows.empty());

  clsVNASystem s = Instrument();
  M::DeviceInfo normal = M::BuildDeviceInfo(true, true, &s);
  EXPECT_EQ(normal.Caption, "VNA Info");
  // Versions print the major, a two-digit minor and a three-digit build, so FwMinor 8 gives
  // 1.08.000. Hardware 0x0102 prints as hex 102, and HwoPORT_A 5 prints as 1 x 3.
  EXPECT_EQ(normal.Rows, (Rows{{"Vendor", "Dovex"},
                               {"Product", "Zarit"},
                               {"Device type", "VNA"},
                               {"Serial number", "Z1"},
                               {"Hardware version", "102"},
                               {"Firmware version", "1.08.000"},
                               {"CPLD version", "2.01.007"},
                               {"Min host version", "1.05"},
                               {"Ports", "1 x 3"},
                               {"Bias option", "Installed"},
                               {"Device ID", "000012AB-00000000-FFFFFFFF-00000001"}}));

  // A major with 128 added marks the bootloader. The caption gains (bootloader), the row becomes
  // Bootloader version 2.03.045 from 130 - 128 = 2, and the CPLD, Ports and Bias rows are left
  // out.
  s.FwMajor = 128 + 2;
  s.FwMinor = 3;
  s.FwBuild = 45;
  s.DeviceType = 49;
  M::DeviceInfo boot = M::BuildDeviceInfo(true, true, &s);
  EXPECT_EQ(boot.Caption, "VNA Info (bootloader)");
  EXPECT_EQ(boot.Rows, (Rows{{"Vendor", "Dovex"},
                             {"Product", "Zarit"},
                             {"Device type", "Quv"},
                             {"Serial number", "Z1"},
                             {"Hardware version", "102"},
                             {"Bootloader version", "2.03.045"},
                             {"Min host version", "1.05"},
                             {"Device ID", "000012AB-00000000-FFFFFFFF-00000001"}}));

  s.DeviceType = 0x2F;
  // An unknown device type prints as a question mark followed by its hex value.
  EXPECT_EQ(M::BuildDeviceInfo(true, true, &s).Rows[2].Value, "?2F");
}

TEST(FirmwareManager, PortsAndEnabling) {
  // Each of the three low bits shows its port number or x. 5 has bits 0 and 2 set, giving 1 x 3;
  // in 15, the extra bit 3 changes nothing.
  EXPECT_EQ(M::PortsText(5), "1 x 3");
  EXPECT_EQ(M::PortsText(0), "x x x");
  EXPECT_EQ(M::PortsText(7 + 8), "1 2 3");
  // Without a connection everything is disabled, whatever the second flag is; when connected, the
  // last two entries follow the second flag.
  EXPECT_EQ(M::BuildEnabling(false, true), M::Enabling{});
  EXPECT_EQ(M::BuildEnabling(true, false), (M::Enabling{true, true, true, false, false}));
  EXPECT_EQ(M::BuildEnabling(true, true), (M::Enabling{true, true, true, true, true}));
}

TEST(FirmwareManager, ListingTexts) {
  // FAT date 0x4A21: year 0x4A21>>9 = 37 gives 2017, month (>>5)&15 = 1 and day &31 = 1. For the
  // time, 0x6000>>11 gives 12 hours.
  EXPECT_EQ(M::FatDateText("4A21"), "2017/01/01");
  EXPECT_EQ(M::FatTimeText("6000"), "12:00:00");
  // 2023-12-31 23:59:58 worked out by hand: (43<<9)|(12<<5)|31, (23<<11)|(59<<5)|29.
  EXPECT_EQ(M::FatDateText("579F"), "2023/12/31");
  EXPECT_EQ(M::FatTimeText("BF7D"), "23:59:58");
  // Empty, non-hex, negative or space-led text yields an empty string rather than a date.
  for (const char* bad : {"", "xyz", "12G", "-1", " 1"}) {
    EXPECT_EQ(M::FatDateText(bad), "") << bad;
    EXPECT_EQ(M::FatTimeText(bad), "") << bad;
  }
  // Sizes are hex: 3E8 + 7D0 + 5DC = 1000 + 2000 + 1500 = 4500. An unparsable size still counts as
  // a file but adds no bytes.
  EXPECT_EQ(M::FileStatsText({"3E8", "7D0", "5DC"}, 100000), "3 Files; 4,500 Bytes\r\n100,000 bytes free");
  EXPECT_EQ(M::FileStatsText({"3E8", "zz"}, 0), "2 Files; 1,000 Bytes\r\n0 bytes free");
  EXPECT_EQ(M::Grouped(999), "999");
  EXPECT_EQ(M::Grouped(1234567890), "1,234,567,890");
  // Extensions match regardless of case.
  EXPECT_EQ(M::IconFor("vfw"), "Image");
  EXPECT_EQ(M::IconFor("CAL"), "Properties");
  EXPECT_EQ(M::IconFor("TXT"), "DOCUMENT");
  EXPECT_EQ(M::IconFor(""), "DOCUMENT");
}

TEST(FirmwareManager, PlainNamesAndSerials) {
  // Names made only of dots are rejected just as . and .., and any separator, NUL, tab or DEL
  // rejects a name. Non-ASCII bytes are allowed.
  for (const char* ok : {"VF001.VFW", "a b.cal", "x..y", "...", "\xC2\xB5.TXT"}) EXPECT_TRUE(M::IsPlainFileName(ok)) << ok;
  for (const std::string& bad : std::vector<std::string>{"", ".", "..", "../x", "a/b", "a\\b", std::string("a\0b", 3), "a\tb", "a\x7F"})
    EXPECT_FALSE(M::IsPlainFileName(bad)) << bad;
  // A serial may hold at most 32 characters, no control characters, and only characters that fit
  // Latin-1.
  EXPECT_TRUE(M::IsValidSerial("Z1-0042"));
  EXPECT_TRUE(M::IsValidSerial(std::string(32, 'A')));
  EXPECT_TRUE(M::IsValidSerial("\xC3\xA9t\xC3\xA9"));  // é is Latin-1
  EXPECT_FALSE(M::IsValidSerial(std::string(33, 'A')));
  EXPECT_FALSE(M::IsValidSerial("A\tB"));
  EXPECT_FALSE(M::IsValidSerial("\xE2\x82\xAC"));  // the euro sign is not Latin-1
}

TEST(FirmwareManager, UploadNamesAcrossTwoAdds) {
  TempDir dir;
  std::string boot = dir.Write("boot.vfw", Image(1));
  std::string app2 = dir.Write("app2.vfw", Image(2, "Application"));
  std::string app4 = dir.Write("app4.vfw", Image(4));
  std::string cal = dir.Write("PORT1.CAL", std::string(200, 'c'));
  std::string shortFile = dir.Write("short.txt", "tiny");
  M m;
  // Six paths go in and five are listed, because the missing gone.vfw is dropped. Type 1 images
  // are named VB and other images VF, each series numbered in order, while non-image files keep
  // their own names.
  EXPECT_EQ(m.AddFiles({boot, app2, app4, cal, dir.File("gone.vfw"), shortFile}), 5);
  std::vector<std::string> names;
  for (const auto& r : m.UploadRows()) names.push_back(r.File->WriteFile);
  EXPECT_EQ(names, (std::vector<std::string>{"VB001.VFW", "VF001.VFW", "VF002.VFW", "PORT1.CAL", "short.txt"}));

  const auto& a = m.UploadRows()[1];
  EXPECT_TRUE(a.Checked);
  // The size column is the 80-byte header plus seven payload bytes, and the header's leading text
  // appears as the Application column.
  EXPECT_EQ(a.Columns(), (std::vector<std::string>{"app2.vfw", std::to_string(80 + 7), "App", "1.02.003",
                                                   "Application", "100", "FFFFFFFF", "VF001.VFW"}));
  // A file too short for a header leaves every header-derived column empty.
  EXPECT_EQ(m.UploadRows()[4].Columns(),
            (std::vector<std::string>{"short.txt", "4", "", "", "", "", "", "short.txt"}));

  std::string app5 = dir.Write("later.vfw", Image(2));
  // Numbering continues across adds, so the new image gets VF003.VFW, and the return value counts
  // only that one new row.
  EXPECT_EQ(m.AddFiles({app5, boot}), 1);  // a name already listed is not added twice
  names.clear();
  for (const auto& r : m.UploadRows()) names.push_back(r.File->WriteFile);
  EXPECT_EQ(names, (std::vector<std::string>{"VB001.VFW", "VF001.VFW", "VF002.VFW", "PORT1.CAL", "short.txt",
                                             "VF003.VFW"}));
  m.ClearUpload();
  EXPECT_TRUE(m.UploadRows().empty());
}

}  // namespace
