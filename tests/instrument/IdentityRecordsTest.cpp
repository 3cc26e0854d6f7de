/*
 * Checks how clsVNASystem converts its identity fields to and from the big-endian records the
 * instrument exchanges. The tests cover five record kinds, short and oversized payloads, 32-byte
 * text fields, firmware comparison, Clear, and the IO expander packets sent through SendPacket.
 * Records() is the shared table. Each RecordCase pairs a Put/Get member with the offsets of its
 * 32-bit fields, and the Field lambdas let one loop set or read any field by index. In the
 * end-to-end test, simrecords encoders play the instrument.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "instrument/clsVNASystem.h"
#include "platform/Error.h"
#include "tools/simrecords/SimRecords.h"

using Bytes = std::vector<uint8_t>;

namespace {

// Writes value big-endian at offset of a hand-made record image.
void Be32(Bytes& image, size_t offset, uint32_t value) {
  // k = 0 writes the top byte, so 0x12345678 lands as 12 34 56 78.
  for (int k = 0; k < 4; ++k) image[offset + k] = static_cast<uint8_t>(value >> (24 - 8 * k));
}

// One 32-bit field of a record: its byte offset and how to set and read it on a clsVNASystem.
struct Field {
  size_t offset;
  std::function<void(clsVNASystem&, int32_t)> set;
  std::function<int32_t(const clsVNASystem&)> get;
};
// Binds a public member by name.
#define FIELD(off, name) \
  Field { off, [](clsVNASystem& s, int32_t v) { s.name = v; }, [](const clsVNASystem& s) { return s.name; } }
// Binds one of the four CPU serial words, which are reached only through their index accessors.
#define SERIAL(off, index)                                                      \
  Field {                                                                       \
    off, [](clsVNASystem& s, int32_t v) { s.SetCpuSerial(index, v); },          \
        [](const clsVNASystem& s) { return s.CpuSerial(index); }                \
  }

struct RecordCase {
  const char* name;
  int32_t size;
  // `put` parses a record into the object, and `get` fills a buffer with the record built from it.
  void (clsVNASystem::*put)(const Bytes&);
  void (clsVNASystem::*get)(Bytes&) const;
  std::vector<Field> fields;
};

const std::vector<RecordCase>& Records() {
  // Offset 0 of every record holds its size. The hardware configuration keeps three 32-byte texts
  // at 16, 48 and 80, with HwoFLASH_A right behind them at 112. The USB record keeps its texts
  // between 16 and 112.
  static const std::vector<RecordCase> cases = {
      {"device information", 36, &clsVNASystem::PutDeviceInfo, &clsVNASystem::GetDeviceInfo,
       {FIELD(4, CpuId), FIELD(8, CpuClock), FIELD(12, PartId), FIELD(16, BootVersion), SERIAL(20, 0),
        SERIAL(24, 1), SERIAL(28, 2), SERIAL(32, 3)}},
      {"hardware configuration", 148, &clsVNASystem::PutHardwareConfig, &clsVNASystem::GetHardwareConfig,
       {FIELD(4, HardwareVersion), FIELD(8, MinFirmwareVersion), FIELD(12, DeviceType), FIELD(112, HwoFLASH_A)}},
      {"USB configuration", 112, &clsVNASystem::PutUsbConfig, &clsVNASystem::GetUsbConfig,
       {FIELD(4, UsbVendorID), FIELD(8, UsbProductID), FIELD(12, UsbDeviceID)}},
      {"instrument options", 64, &clsVNASystem::PutVnaConfig, &clsVNASystem::GetVnaConfig,
       {FIELD(4, HwoCPLD_A), FIELD(8, HwoPORT_A), FIELD(12, HwoVCO_A), FIELD(16, HwoBIAS_A), FIELD(20, HwoBIAS_B),
        FIELD(24, HwoGEN_A), FIELD(28, HwoDET_A), FIELD(32, CpldVersion), FIELD(36, HwoSrate)}},
      {"firmware version", 24, &clsVNASystem::PutFirmwareVersion, &clsVNASystem::GetFirmwareVersion,
       {FIELD(4, FwMajor), FIELD(8, FwMinor), FIELD(12, FwBuild), FIELD(16, FwMinHostMajor),
        FIELD(20, FwMinHostMinor)}},
  };
  return cases;
}

// A distinct value for every field, negative ones included.
int32_t ValueFor(size_t k) { return static_cast<int32_t>(0x81020304u + 0x01010101u * static_cast<uint32_t>(k)); }

TEST(IdentityRecords, EveryNumberLiesAtItsOffsetBothWays) {
  for (const RecordCase& c : Records()) {
    SCOPED_TRACE(c.name);
    // Every byte not written below stays 0, so Get must write zeros for the parts of a record the
    // table does not name.
    Bytes image(static_cast<size_t>(c.size), 0);
    Be32(image, 0, static_cast<uint32_t>(c.size));
    clsVNASystem source;
    // With all texts empty, the blanks added below are the only text content expected.
    source.Vendor = source.Product = source.Serial = "";
    for (size_t k = 0; k < c.fields.size(); ++k) {
      c.fields[k].set(source, ValueFor(k));
      Be32(image, c.fields[k].offset, static_cast<uint32_t>(ValueFor(k)));
    }
    // Empty texts are written as 32 blanks.
    if (c.size == 148 || c.size == 112)
      for (size_t o = 16; o < 112; ++o) image[o] = 0x20;

    // The two stray bytes must be gone afterwards, so Get replaces the buffer's content rather
    // than appending to it.
    Bytes written = {9, 9};
    (source.*c.get)(written);
    EXPECT_EQ(written, image);

    // The size field is not examined and bytes past the record are ignored.
    Be32(image, 0, 99);
    // Five extra bytes past the record must not disturb parsing.
    image.resize(image.size() + 5, 0x55);
    clsVNASystem read;
    (read.*c.put)(image);
    for (size_t k = 0; k < c.fields.size(); ++k) EXPECT_EQ(c.fields[k].get(read), ValueFor(k)) << k;
  }
}

TEST(IdentityRecords, APayloadWithoutItsSizeFieldRaisesAndChangesNothing) {
  for (const RecordCase& c : Records()) {
    SCOPED_TRACE(c.name);
    clsVNASystem s;
    // A marker value in every field, so any change made by a failing Put would be seen.
    for (size_t k = 0; k < c.fields.size(); ++k) c.fields[k].set(s, 7);
    s.Vendor = s.UsbSerial = "kept";
    // 0, 1 and 3 bytes are all shorter than the 4-byte size field.
    for (size_t n : {size_t{0}, size_t{1}, size_t{3}}) {
      try {
        (s.*c.put)(Bytes(n, 0xFF));
        ADD_FAILURE() << n << " bytes accepted";
      } catch (const Error& e) {
        EXPECT_EQ(e.Number, RtErr::SubscriptOutOfRange);
      }
    }
    for (const Field& f : c.fields) EXPECT_EQ(f.get(s), 7);
    EXPECT_EQ(s.Vendor, "kept");
    EXPECT_EQ(s.UsbSerial, "kept");
  }
}

// Older firmware sends shorter records: what the payload holds is read, every field past its end
// reads as zero, a field cut in the middle takes its bytes present as its high bytes.
TEST(IdentityRecords, AShortPayloadReadsAsZerosPastItsEnd) {
  for (const RecordCase& c : Records()) {
    // 4 bytes hold only the size field. 12 ends just before the field at offset 12, and 14 splits
    // it. With c.size − 1, the last field loses its lowest byte.
    for (size_t n : {size_t{4}, size_t{12}, size_t{14}, static_cast<size_t>(c.size - 1)}) {
      SCOPED_TRACE(std::string(c.name) + " cut to " + std::to_string(n));
      Bytes full(static_cast<size_t>(c.size), 0);
      for (size_t k = 0; k < c.fields.size(); ++k) Be32(full, c.fields[k].offset, static_cast<uint32_t>(ValueFor(k)));
      clsVNASystem s;
      for (size_t k = 0; k < c.fields.size(); ++k) c.fields[k].set(s, 7);
      s.Vendor = s.UsbVendor = "kept";
      (s.*c.put)(Bytes(full.begin(), full.begin() + static_cast<long>(n)));
      for (size_t k = 0; k < c.fields.size(); ++k) {
        const size_t off = c.fields[k].offset;
        // The expected value keeps only the bytes below n in their big-endian places. In every
        // record, field index 2 sits at offset 12 with value 0x83040506, so a cut at 14 gives
        // 0x83040000.
        uint32_t want = 0;
        for (size_t b = 0; b < 4; ++b)
          if (off + b < n) want |= static_cast<uint32_t>(full[off + b]) << (24 - 8 * b);
        EXPECT_EQ(c.fields[k].get(s), static_cast<int32_t>(want)) << "field at " << off;
      }
      // A text field past the end is empty.
      if (c.size == 148 && n <= 16) { EXPECT_EQ(s.Vendor, ""); }
      if (c.size == 112 && n <= 16) { EXPECT_EQ(s.UsbVendor, ""); }
    }
  }
}

TEST(IdentityRecords, TextFieldsEndAtTheirZeroOrRunAllThirtyTwoBytes) {
  Bytes image(148, 0);
  const char vendor[] = "ABCD";
  for (int k = 0; k < 4; ++k) image[16 + k] = static_cast<uint8_t>(vendor[k]);
  for (int k = 5; k < 32; ++k) image[16 + k] = static_cast<uint8_t>('a' + k % 26);  // after the 0: never read
  for (int k = 0; k < 32; ++k) image[80 + k] = static_cast<uint8_t>('0' + k % 10);  // no terminator
  image[112] = 0x7F;  // the next field starts right behind the serial
  // Reading converts text from Latin-1 to UTF-8, so 0xC9 becomes C3 89.
  image[48] = 0xC9;   // Latin-1 É, then a 0
  clsVNASystem s;
  s.PutHardwareConfig(image);
  EXPECT_EQ(s.Vendor, "ABCD");
  EXPECT_EQ(s.Product, "\xC3\x89");
  // A serial with no 0 takes all 32 bytes, and the byte at 112 does not leak into it.
  EXPECT_EQ(s.Serial, "01234567890123456789012345678901");
  EXPECT_EQ(s.HwoFLASH_A, 0x7F000000);

  s.Product = "VNA";
  // On writing, texts longer than 32 bytes are cut, and shorter ones are padded with blanks
  // (0x20), not zeros.
  s.Serial = std::string(40, 'Z');
  Bytes written;
  s.GetHardwareConfig(written);
  ASSERT_EQ(written.size(), 148u);
  Bytes product = {0x56, 0x4E, 0x41};
  product.resize(32, 0x20);
  EXPECT_EQ(Bytes(written.begin() + 48, written.begin() + 80), product);
  EXPECT_EQ(Bytes(written.begin() + 80, written.begin() + 112), Bytes(32, 'Z'));
  EXPECT_EQ(Bytes(written.begin() + 116, written.end()), Bytes(32, 0));
  // Read back, the blank padding stays part of the text.
  clsVNASystem back;
  back.PutHardwareConfig(written);
  // Reading does not trim, so the blanks come back as part of the text.
  EXPECT_EQ(back.Product, "VNA" + std::string(29, ' '));
  EXPECT_EQ(back.Serial, std::string(32, 'Z'));
}

TEST(IdentityRecords, ProgramReadsWhatTheInstrumentSends) {
  simrecords::HardwareConfig hw;
  hw.hardwareVersion = 3;
  hw.minFirmwareVersion = 0x00010000;
  hw.deviceType = 33;
  hw.vendor = "Torvan Instruments";
  hw.product = "Zarit \xB5VNA";  // Latin-1 micro sign
  hw.serial = std::string(32, 'S');
  hw.flashOption = 0xFFFFFFFF;
  simrecords::UsbConfig usb{0xFFFF, 0x0021, 0x0100, "V", "", "SN0001"};
  simrecords::DeviceInfo dev{0xCAFE, 120000000, 7, 0x80000000u, {1, 2, 0xFFFFFFFE, 4}};
  simrecords::Options opt{1, 7, 2, 1, 0, 3, 4, 0x81, 0x02, 0x0105, 0x12};
  simrecords::FirmwareVersion fw{129, 0, 250, 1, 2};

  clsVNASystem s;
  s.PutHardwareConfig(simrecords::Encode(hw));
  s.PutUsbConfig(simrecords::Encode(usb));
  s.PutDeviceInfo(simrecords::Encode(dev));
  s.PutVnaConfig(simrecords::Encode(opt));
  s.PutFirmwareVersion(simrecords::Encode(fw));

  EXPECT_EQ(s.HardwareVersion, 3);
  EXPECT_EQ(s.MinFirmwareVersion, 0x00010000);
  EXPECT_EQ(s.DeviceType, 33);
  EXPECT_EQ(s.Vendor, "Torvan Instruments");
  // The Latin-1 micro sign 0xB5 arrives as UTF-8 C2 B5.
  EXPECT_EQ(s.Product, "Zarit \xC2\xB5VNA");
  EXPECT_EQ(s.Serial, std::string(32, 'S'));
  // Words are read as signed, so 0xFFFFFFFF reads as −1 and 0x80000000 reads as INT32_MIN.
  EXPECT_EQ(s.HwoFLASH_A, -1);
  EXPECT_EQ(s.UsbVendorID, 0xFFFF);
  EXPECT_EQ(s.UsbProductID, 0x21);
  EXPECT_EQ(s.UsbDeviceID, 0x100);
  EXPECT_EQ(s.UsbVendor, "V");
  EXPECT_EQ(s.UsbProduct, "");
  EXPECT_EQ(s.UsbSerial, "SN0001");
  EXPECT_EQ(s.CpuId, 0xCAFE);
  EXPECT_EQ(s.CpuClock, 120000000);
  EXPECT_EQ(s.BootVersion, INT32_MIN);
  EXPECT_EQ(s.CpuSerial(2), -2);
  EXPECT_EQ(s.CpuSerial(3), 4);
  EXPECT_EQ(s.HwoPORT_A, 7);
  EXPECT_EQ(s.HwoDET_A, 4);
  EXPECT_EQ(s.HwoSrate, 0x12);  // behind the CPLD version
  // The CPLD word packs major in the top byte, minor in the next, and build in the low 16 bits:
  // 0x81, 0x02 and 0x0105 give 129, 2 and 261.
  EXPECT_EQ(s.CpldVersion, static_cast<int32_t>(0x81020105u));
  EXPECT_EQ(s.CpldMajor, 129);
  EXPECT_EQ(s.CpldMinor, 2);
  EXPECT_EQ(s.CpldBuild, 261);
  EXPECT_EQ(s.FwMajor, 129);
  EXPECT_TRUE(s.IsBootloader());
  EXPECT_EQ(s.FwMinHostMinor, 2);
  // Valid CPU serial indices are 0 to 3.
  EXPECT_THROW(s.CpuSerial(4), Error);
  EXPECT_THROW(s.SetCpuSerial(-1, 0), Error);
}

TEST(IdentityRecords, FirmwareComparesPartByPart) {
  clsVNASystem s;
  s.FwMajor = 129;  // a bootloader compares by its version number, major 1
  s.FwMinor = 0;
  s.FwBuild = 250;
  struct Case {
    const char* text;
    int32_t result;
  } cases[] = {{"1.00.283", -1}, {"1", 0}, {"0.9", 1}, {"", 0}, {"1.x.5", 0}, {"1.0.250.7", 0},
               {"1.0.249", 1}, {"2.x", -1}, {"1.00.250", 0}};
  for (const Case& c : cases) EXPECT_EQ(s.CompareFirmware(c.text), c.result) << c.text;
  // With major 1 the object is no longer a bootloader, and the same version still compares equal.
  s.FwMajor = 1;
  EXPECT_FALSE(s.IsBootloader());
  EXPECT_EQ(s.CompareFirmware("1.0.250"), 0);
}

TEST(IdentityRecords, ClearLeavesTheUsbTextsAtZero) {
  clsVNASystem s;
  EXPECT_EQ(s.UsbSerial, "");
  s.Serial = "X";
  s.ComportNumber = 5;
  s.SetCpuSerial(1, 9);
  s.CpldMinor = 3;
  int sent = 0;
  s.SendPacket.Connect([&](int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, const Bytes&) { ++sent; });
  s.Clear();
  EXPECT_EQ(s.Serial, "");
  // Clear sets the USB texts to "0", while the other texts become empty.
  EXPECT_EQ(s.UsbVendor, "0");
  EXPECT_EQ(s.UsbProduct, "0");
  EXPECT_EQ(s.UsbSerial, "0");
  EXPECT_EQ(s.ComportNumber, 0);
  EXPECT_EQ(s.CpuSerial(1), 0);
  EXPECT_EQ(s.CpldMinor, 0);
  // This uninstall sends one packet although nothing was installed, so the count of 1 proves the
  // listener outlived Clear.
  s.UninstallPCA9554();
  EXPECT_EQ(sent, 1);  // who listens survives the clear
}

TEST(IdentityRecords, TheIOExpanderSpeaksThroughSendPacket) {
  struct Sent {
    int32_t command, action, channel, param1, param2, length;
  };
  std::vector<Sent> sent;
  std::vector<std::pair<int32_t, int32_t>> status;
  clsVNASystem s;
  s.SendPacket.Connect([&](int32_t c, int32_t a, int32_t ch, int32_t p1, int32_t p2, int32_t len, const Bytes& d) {
    EXPECT_TRUE(d.empty());
    sent.push_back({c, a, ch, p1, p2, len});
  });
  s.PCA9554Status.Connect([&](int32_t h, int32_t v) { status.emplace_back(h, v); });
  auto last = [&] { return sent.back(); };

  s.WritePCA9554(5);
  // Writes are dropped until an expander is installed.
  EXPECT_TRUE(sent.empty());  // nothing installed yet

  // Install sends two packets. The first is command 0x14 action 4 with param1 1. The second is
  // action 3 on the given channel, with the third argument in param1 and the second in param2.
  s.InstallPCA9554(2, 0x40, 0xF0);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].command, 0x14);
  EXPECT_EQ(sent[0].action, 4);
  EXPECT_EQ(sent[0].param1, 1);
  EXPECT_EQ(last().action, 3);
  EXPECT_EQ(last().channel, 2);
  EXPECT_EQ(last().param1, 0xF0);
  EXPECT_EQ(last().param2, 0x40);

  // Access replies are reported only when their action has bit 0 set. The report is (0, param2).
  s.HandleAccessPCA9554(0x15, 2, 0, 0, 0x33, 0, {});  // no bit 0: ignored
  EXPECT_TRUE(status.empty());
  s.HandleAccessPCA9554(0x15, 3, 0, 0, 0x33, 0, {});
  // An install reply reports (its param1, last value) and writes that value again as command 0x15
  // action 3.
  s.HandleInstallPCA9554(0x14, 3, 0, 17, 0, 0, {});
  EXPECT_EQ(status, (std::vector<std::pair<int32_t, int32_t>>{{0, 0x33}, {17, 0x33}}));
  // The install reply writes the last known value again.
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(last().command, 0x15);
  EXPECT_EQ(last().action, 3);
  EXPECT_EQ(last().param1, 17);
  EXPECT_EQ(last().param2, 0x33);
  s.WritePCA9554(0x44);
  EXPECT_EQ(last().param2, 0x44);
  EXPECT_EQ(status.size(), 2u);  // writing reports nothing by itself

  s.UninstallPCA9554();
  s.WritePCA9554(1);
  // Five packets: two from install, the rewrite, the write of 0x44 and the uninstall.
  EXPECT_EQ(sent.size(), 5u);  // the uninstall, and no write after it
}

}  // namespace
