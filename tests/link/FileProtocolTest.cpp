/*
 * Tests clsFileProtocolAscii against a simulated instrument file store over LinkFixture's link:
 * listing, reading, writing, deleting and formatting remote files; how replies end; remote and
 * local failures; refused names; a port lost mid-transfer; and corrupted bytes on the line. The
 * fixture records the ErrorMessage, OperationDone, FileFound and ResetStates events. A 100 ms loop
 * timer calls proto->Timer, which every timeout relies on. Each operation goes through Run, which
 * clears the records, starts it, pumps until OperationState is back to 0, then lets 300 ms more
 * pass so late replies do not reach the next operation.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "link/clsFileProtocolAscii.h"
#include "foundation/clsFile.h"
#include "platform/Error.h"
#include "tests/link/LinkFixture.h"
#include "tests/support/TempDir.h"
#include "tools/vnasim/SimFileStore.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Proto = clsFileProtocolAscii;

// The five strings of one FileFound event, compared whole.
struct Entry {
  std::string name, size, date, time, attributes;
  bool operator==(const Entry&) const = default;
};

Bytes ReadAll(const std::string& path) {
  std::string s = TempDir::Read(path);
  return Bytes(s.begin(), s.end());
}

std::string Str(const Bytes& b) { return std::string(b.begin(), b.end()); }

class FileProtocolTest : public LinkFixture {
 protected:
  // Store files are added before the protocol exists. The subscriptions are held in members, so
  // they stay live until TearDown. SetUp does not connect the link; tests call Open or
  // ConnectLink, and the last test relies on that.
  void SetUp() override {
    LinkFixture::SetUp();
    store.AddDefaultFiles();
    proto = std::make_unique<Proto>(transport);
    e1 = proto->ErrorMessage.Subscribe([this](const std::string& m) { errors.push_back(m); });
    e2 = proto->OperationDone.Subscribe([this](int32_t s) { done.push_back(s); });
    e3 = proto->FileFound.Subscribe([this](const std::string& n, const std::string& s, const std::string& d,
                                           const std::string& t, const std::string& a) {
      found.push_back({n, s, d, t, a});
    });
    e4 = proto->ResetStates.Subscribe([this] { ++resets; });
    timer = loop.StartTimer(100, [this] { proto->Timer(100); });
  }
  void TearDown() override {
    // The timer is stopped before the protocol is destroyed, so its callback never reaches a reset
    // pointer.
    loop.StopTimer(timer);
    proto.reset();
    LinkFixture::TearDown();
  }

  // Connects the link, opens the file system with 300, and pumps until it is connected and idle.
  bool Open() {
    if (!ConnectLink()) return false;
    proto->OpenConnection(300);
    return Pump([&] { return proto->FileSysConnected() && proto->OperationState() == 0; });
  }
  // Starts an operation and pumps until it has ended, one way or the other.
  void Run(const std::function<void()>& start) {
    errors.clear();
    done.clear();
    found.clear();
    resets = 0;
    start();
    ASSERT_TRUE(Pump([&] { return proto->OperationState() == 0; }, 30000));
    // Let what is still on its way (a closing reply) arrive before the next operation.
    RunFake(300);
  }
  // True when no error was raised and exactly one OperationDone arrived, carrying state.
  bool Succeeded(int32_t state) const { return errors.empty() && done == std::vector<int32_t>{state}; }
  // The folder holds exactly these names (no partial or temporary file).
  std::set<std::string> Names() const {
    std::set<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path())) out.insert(e.path().filename());
    return out;
  }

  // Built with the same 300 that Open passes to OpenConnection.
  SimFileStore store{instrument, 300};
  TempDir dir;
  std::unique_ptr<Proto> proto;
  std::vector<std::string> errors;
  std::vector<int32_t> done;
  std::vector<Entry> found;
  int resets = 0;
  IEventLoop::TimerId timer = 0;
  Event<const std::string&>::Subscription e1;
  Event<int32_t>::Subscription e2;
  Event<const std::string&, const std::string&, const std::string&, const std::string&, const std::string&>::Subscription e3;
  Event<>::Subscription e4;
};

TEST_F(FileProtocolTest, ListReadWriteAndDeleteRoundTrip) {
  ASSERT_TRUE(Open());
  EXPECT_EQ(proto->FileSysVersion(), 5);
  // 32768 is 8000 in hex, the argument of every "FREAD 8000" counted below.
  EXPECT_EQ(proto->RemoteReadSize(), 32768);
  EXPECT_EQ(proto->RemoteWriteSize(), 8176);

  Run([&] { proto->StartDir(); });
  ASSERT_TRUE(Succeeded(Proto::OpDir));
  // 2024-03-15 12:30:42 in the FAT layouts: (44 << 9 | 3 << 5 | 15), (12 << 11 | 30 << 5 | 21).
  const std::vector<Entry> listing = {{"APP000.VFW", "11170", "586F", "63D5", "20"},
                                      {"EMPTY.DAT", "0", "586F", "63D5", "20"},
                                      {"GENPWR.CAL", "8000", "586F", "63D5", "20"},
                                      {"PCALA1.CAL", "3E8", "586F", "63D5", "20"},
                                      {"README.TXT", "4E", "586F", "63D5", "20"}};
  // Sizes are hex: 11170 is 70000, 8000 is 32768, 3E8 is 1000 and 4E is 78. The free space is 4
  // MiB less their sum.
  EXPECT_EQ(found, listing);
  EXPECT_EQ(proto->FreeSpace(), 4 * 1024 * 1024 - (70000 + 32768 + 1000 + 78));

  // Every file read back byte for byte, among them an empty one and one of exactly one read.
  for (const Entry& e : listing) {
    SCOPED_TRACE(e.name);
    const int32_t size = static_cast<int32_t>(std::stol(e.size, nullptr, 16));
    const size_t commandsBefore = store.Commands.size();
    Run([&] { proto->StartReadFile(dir.File(e.name), e.name, size, false); });
    ASSERT_TRUE(Succeeded(Proto::OpReadFile)) << (errors.empty() ? "" : errors[0]);
    EXPECT_EQ(ReadAll(dir.File(e.name)), store.Content(e.name));
    const int reads = static_cast<int>(std::count_if(store.Commands.begin() + static_cast<long>(commandsBefore),
                                                     store.Commands.end(),
                                                     [](const std::string& c) { return c == "FREAD 8000"; }));
    // 70000 takes 2 + 1 = 3 reads. 32768 takes 1 + 1 = 2, because a full piece does not show the
    // end. 0, 78 and 1000 each take 1.
    EXPECT_EQ(reads, size / 32768 + 1) << "a file of whole reads needs one more, empty read";
  }
  Run([&] { proto->StartReadData("PCALA1.CAL", 1000); });
  ASSERT_TRUE(Succeeded(Proto::OpReadData));
  EXPECT_EQ(proto->ReadData(), store.Content("PCALA1.CAL"));

  // Writing: a local file of exactly two write chunks and one of several, and a memory block.
  const Bytes two = SimPattern(2 * 8176, 11), many = SimPattern(20000, 12);
  dir.Write("two.bin", Str(two));
  dir.Write("many.bin", Str(many));
  Run([&] { proto->StartWriteFile(dir.File("two.bin"), "TWO.BIN", false); });
  ASSERT_TRUE(Succeeded(Proto::OpWriteFile));
  EXPECT_EQ(store.Content("TWO.BIN"), two);
  Run([&] { proto->StartWriteFile(dir.File("many.bin"), "APP000.VFW", true); });
  ASSERT_TRUE(Succeeded(Proto::OpWriteFile));
  EXPECT_EQ(store.Content("APP000.VFW"), many);
  const Bytes ff(300, 0xFF);
  Run([&] { proto->StartWriteData("FF.BIN", ff, 300, false); });
  ASSERT_TRUE(Succeeded(Proto::OpWriteData));
  EXPECT_EQ(store.Content("FF.BIN"), ff);
  // The data goes as two hex digits per byte. The sum is 300 × 0xFF = 76500 = 0x12AD4, kept to 16
  // bits as 2AD4. It is the second-to-last recorded command.
  EXPECT_EQ(store.Commands[store.Commands.size() - 2], "FWRITE " + std::string(600, 'F') + " 2AD4");
  Run([&] { proto->StartWriteData("LF.BIN", Bytes{0x0A}, 1, false); });
  // One line-feed byte: data 0A and sum 000A, so a byte that ends lines in the text protocol is
  // sent as hex.
  EXPECT_EQ(store.Commands[store.Commands.size() - 2], "FWRITE 0A 000A");

  Run([&] { proto->StartDeleteFile("TWO.BIN"); });
  ASSERT_TRUE(Succeeded(Proto::OpDeleteFile));
  EXPECT_FALSE(store.Has("TWO.BIN"));
  Run([&] { proto->StartFormat(Proto::FormatParameter); });
  EXPECT_TRUE(errors.empty());
  EXPECT_TRUE(store.Files.empty());
  Run([&] { proto->StartDir(); });
  EXPECT_TRUE(found.empty());
  EXPECT_TRUE(done.empty()) << "an empty listing ends without OperationDone";
}

TEST_F(FileProtocolTest, RepliesEndAtALineThatIsExactlyOk) {
  // The names are chosen to look like the end of a reply or an error. The listing still holds all
  // four: only a line that is exactly OK ends a reply, and a file named OK is just an entry.
  store.Files.clear();
  store.Put("LOOKUP.CAL", Bytes(10, 1));
  store.Put("ERRORS.LOG", Bytes(20, 2));
  store.Put("OK", Bytes(30, 3));
  store.Put("ERROR.LOG", Bytes(5, 4));
  ASSERT_TRUE(Open());
  const std::vector<Entry> want = {{"ERROR.LOG", "5", "586F", "63D5", "20"},
                                   {"ERRORS.LOG", "14", "586F", "63D5", "20"},
                                   {"LOOKUP.CAL", "A", "586F", "63D5", "20"},
                                   {"OK", "1E", "586F", "63D5", "20"}};
  Run([&] { proto->StartDir(); });
  EXPECT_EQ(found, want);
  EXPECT_TRUE(Succeeded(Proto::OpDir));

  // The same reply line by line, each line its own message; and entries without a time.
  store.LinePerMessage = true;
  Run([&] { proto->StartDir(); });
  EXPECT_EQ(found, want);
  store.FourFieldEntries = true;
  Run([&] { proto->StartDir(); });
  ASSERT_EQ(found.size(), 4u);
  // A four-field entry gets the time "0000". The size of ERRORS.LOG is 14 hex, i.e. 20 bytes.
  EXPECT_EQ(found[1], (Entry{"ERRORS.LOG", "14", "586F", "0000", "20"}));

  // Text that comes while nothing runs is dropped.
  proto->Socket()->AsciiPacket(300, "FDIR\r\nX.BIN 1 2 3 4\r\nOK");
  EXPECT_EQ(found.size(), 4u);
}

TEST_F(FileProtocolTest, RemoteFailuresAreReportedAndEndTheOperation) {
  ASSERT_TRUE(Open());
  Run([&] { proto->StartReadFile(dir.File("x"), "NOSUCH.BIN", 10, true); });
  // A remote error raises ErrorMessage instead of OperationDone, and resets the states once.
  EXPECT_EQ(errors, (std::vector<std::string>{"Remote Error in \r\n\r\nFOPEN: \r\n\r\nERROR 2 FILE NOT FOUND"}));
  EXPECT_TRUE(done.empty());
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(proto->OperationCommand(), "ERROR");

  // A local file that is there and may not be replaced: refused, the remote file closed again.
  dir.Write("README.TXT", "mine");
  // The last argument false forbids replacing the local file. The read is refused, the local file
  // is left as it was, and the remote file is closed again.
  Run([&] { proto->StartReadFile(dir.File("README.TXT"), "README.TXT", 78, false); });
  EXPECT_EQ(errors, (std::vector<std::string>{"File already exists"}));
  EXPECT_EQ(TempDir::Read(dir.File("README.TXT")), "mine");
  EXPECT_FALSE(store.FileOpen());

  // 100 bytes of room against a 500-byte upload.
  store.Capacity = (70000 + 32768 + 1000 + 78) + 100;  // room for 100 more bytes
  dir.Write("big.bin", Str(SimPattern(500, 3)));
  Run([&] { proto->StartWriteFile(dir.File("big.bin"), "BIG.BIN", true); });
  EXPECT_EQ(errors, (std::vector<std::string>{"Remote Error: \r\n\r\nRemote disk full"}));
  EXPECT_TRUE(done.empty());
  EXPECT_FALSE(store.FileOpen());

  // With no answer, the operation ends on the timer after 5000 ms.
  store.Silent = true;
  Run([&] { proto->StartDeleteFile("README.TXT"); });
  EXPECT_EQ(errors, (std::vector<std::string>{"Timeout 5000 ms"}));
  EXPECT_EQ(resets, 1);
}

TEST_F(FileProtocolTest, AnInstrumentBelowVersionFiveIsRefused) {
  store.Version = 4;
  ASSERT_TRUE(ConnectLink());
  proto->OpenConnection(300);
  // A refused version is shown in a message box, and the link stays unconnected and idle.
  ASSERT_TRUE(Pump([&] { return !hooks.boxes.empty(); }));
  EXPECT_EQ(proto->FileSysVersion(), 4);
  EXPECT_FALSE(proto->FileSysConnected());
  EXPECT_EQ(proto->OperationState(), 0);
  EXPECT_NE(hooks.boxes[0].prompt.find("Invalid Remote Protocol: 4"), std::string::npos);
}

TEST_F(FileProtocolTest, BadRemoteNamesAreRefusedBeforeAnythingIsSent) {
  ASSERT_TRUE(Open());
  const size_t sent = store.Commands.size();
  std::vector<std::string> commands;
  auto sub = proto->OperationCommandEvent.Subscribe([&](const std::string& c) { commands.push_back(c); });
  // Spaces, line breaks, a tab, path separators, a drive colon, an empty name, "..", non-ASCII, a
  // wildcard and an embedded NUL.
  const std::vector<std::string> names = {"A B.CAL", "X.CAL\r\nFFORMAT 56", "X\tY", "../PASSWD", "DIR/FILE", "C:X", "",
                                 "..", "\xC3\x84.CAL", "A*.CAL", std::string("A\0B", 3)};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_THROW(proto->StartDeleteFile(name), Error);
    EXPECT_THROW(proto->StartReadData(name, 10), Error);
    EXPECT_THROW(proto->StartReadFile(dir.File("x"), name, 10, true), Error);
    EXPECT_THROW(proto->StartWriteData(name, Bytes{1}, 1, true), Error);
    EXPECT_THROW(proto->StartWriteFile(dir.File("x"), name, true), Error);
  }
  // Each Start throws before OperationCommandEvent fires, before anything is sent, and before a
  // local file is made.
  EXPECT_TRUE(commands.empty());
  EXPECT_EQ(proto->OperationState(), 0);
  RunFake(200);
  EXPECT_EQ(store.Commands.size(), sent);
  EXPECT_TRUE(Names().empty());
  EXPECT_TRUE(Proto::IsValidRemoteName("GENPWR.CAL"));
  // Letters, digits, a dot and the marks _ - ( ) ~ { } are allowed.
  EXPECT_TRUE(Proto::IsValidRemoteName("A_1-(2)~{3}.X"));
}

TEST_F(FileProtocolTest, AShorterFileThanAnnouncedIsAShortRead) {
  ASSERT_TRUE(Open());
  Run([&] { proto->StartReadFile(dir.File("PCALA1.CAL"), "PCALA1.CAL", 2000, true); });
  // 2000 bytes announced, 1000 held: the read fails, and no local file is left.
  EXPECT_EQ(errors, (std::vector<std::string>{"Short read: 1000 of 2000 bytes"}));
  EXPECT_TRUE(done.empty());
  EXPECT_TRUE(Names().empty());
  Run([&] { proto->StartReadData("PCALA1.CAL", 2000); });
  EXPECT_EQ(errors, (std::vector<std::string>{"Short read: 1000 of 2000 bytes"}));
  EXPECT_TRUE(done.empty());
  // ReadData keeps the 1000 bytes that did arrive, without padding.
  EXPECT_EQ(proto->ReadData(), store.Content("PCALA1.CAL")) << "no zeros added";
}

TEST_F(FileProtocolTest, AFailedLocalWriteEndsTheTransferAsAFailure) {
  ASSERT_TRUE(Open());
  // Files of this process may grow to 40000 bytes: the 70000-byte download fails half-way.
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  // SIGXFSZ is ignored, so a write past the limit fails with an error instead of ending the
  // process. Both are restored right after Run, before any check can stop the test.
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 40000;
  setrlimit(RLIMIT_FSIZE, &small);
  Run([&] { proto->StartReadFile(dir.File("APP000.VFW"), "APP000.VFW", 70000, true); });
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);

  EXPECT_TRUE(done.empty());
  EXPECT_EQ(resets, 1);
  ASSERT_EQ(hooks.boxes.size(), 1u);
  EXPECT_NE(hooks.boxes[0].prompt.find("clsFile.FWrite"), std::string::npos);
  EXPECT_FALSE(store.FileOpen()) << "the remote file is closed";
  // The local failure still closes the remote file: FCLOSE is the last command.
  EXPECT_EQ(store.Commands.back(), "FCLOSE");
  EXPECT_TRUE(Names().empty()) << "no partial local file";
}

// A local disk that takes nothing more, whether the write says so or comes back short: the
// download ends there, said once, without a partial file.
TEST_F(FileProtocolTest, ALocalDiskFullEndsTheDownload) {
  ASSERT_TRUE(Open());
  const std::vector<std::function<int32_t(clsFile&, int32_t, const uint8_t*)>> fullDisks = {
      [](clsFile&, int32_t, const uint8_t*) -> int32_t { throw Error::System(ENOSPC, "clsFile.FWrite"); },
      [](clsFile& f, int32_t n, const uint8_t* b) { return f.FWrite(n / 2, b); },
  };
  for (size_t k = 0; k < fullDisks.size(); ++k) {
    SCOPED_TRACE(k);
    proto->WriteLocal = fullDisks[k];
    store.Commands.clear();
    const std::string local = dir.File("full" + std::to_string(k) + ".bin");
    Run([&] { proto->StartReadFile(local, "APP000.VFW", 70000, true); });
    EXPECT_EQ(errors, std::vector<std::string>{"Local disk full"});
    EXPECT_TRUE(done.empty());
    EXPECT_EQ(resets, 1);
    EXPECT_TRUE(hooks.boxes.empty()) << "a full disk is said as such, not as a failed write";
    EXPECT_FALSE(store.FileOpen()) << "the remote file is closed";
    // Only the first piece was asked for.
    EXPECT_EQ(std::count_if(store.Commands.begin(), store.Commands.end(),
                            [](const std::string& c) { return c.rfind("FREAD", 0) == 0; }),
              1);
    EXPECT_FALSE(std::filesystem::exists(local));
  }
}

// Replies written by hand, the instrument's own server silent: a bad sum, a write of no bytes,
// and text that arrives while nothing runs.
TEST_F(FileProtocolTest, HandWrittenRepliesOfBadSumsNoBytesWrittenAndIdleText) {
  ASSERT_TRUE(Open());
  store.Silent = true;
  auto answer = [&](const std::string& text) {
    instrument.SendAscii(300, text);
    RunFake(100);
  };
  // Idle: dropped, and no part of it lingers for the next reply.
  answer("FREAD\r\n0102 0003");
  EXPECT_EQ(proto->OperationState(), 0);
  EXPECT_TRUE(errors.empty());

  // A download whose piece does not add up to its sum: said, nothing more asked, the timeout ends it.
  const std::string local = dir.File("sum.bin");
  errors.clear();
  proto->StartReadFile(local, "X.BIN", 2, true);
  RunFake(100);
  answer("FOPEN\r\nOK");
  const size_t asked = store.Commands.size();
  // Bytes 01 and 02 add up to 0003, so a sum of 0004 is a checksum error. The piece is neither
  // stored nor asked for again.
  answer("FREAD\r\n0102 0004\r\nOK");
  EXPECT_EQ(errors, std::vector<std::string>{"Checksum error"});
  RunFake(1000);
  EXPECT_EQ(store.Commands.size(), asked) << "nothing more is asked";
  ASSERT_TRUE(Pump([&] { return proto->OperationState() == 0; }, 20000));
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[1].rfind("Timeout ", 0), 0u);
  EXPECT_FALSE(std::filesystem::exists(local));

  // An upload whose piece the instrument takes none of.
  errors.clear();
  done.clear();
  const Bytes data = SimPattern(100, 3);
  proto->StartWriteData("Y.BIN", data, 100, true);
  RunFake(100);
  answer("FOPEN\r\nOK");
  ASSERT_EQ(store.Commands.back().rfind("FWRITE ", 0), 0u);
  // A count of 0 bytes written is taken as a full remote disk, and the file is closed.
  answer("FWRITE\r\n0\r\nOK");
  EXPECT_EQ(errors, std::vector<std::string>{"Remote Error: \r\n\r\nRemote disk full"});
  EXPECT_EQ(proto->OperationState(), 0);
  EXPECT_TRUE(done.empty());
  EXPECT_EQ(store.Commands.back(), "FCLOSE") << "the remote file is closed";
}

TEST_F(FileProtocolTest, APortVanishingMidTransferEndsItClearly) {
  ASSERT_TRUE(Open());
  bool vanished = false;
  // At the first progress report, the simulated port vanishes mid-download.
  auto sub = proto->BytesDone.Subscribe([&](int32_t bytesDone, int32_t) {
    if (bytesDone > 0 && !vanished) {
      vanished = true;
      sim.Vanish();
    }
  });
  Run([&] { proto->StartReadFile(dir.File("APP000.VFW"), "APP000.VFW", 70000, true); });
  EXPECT_TRUE(vanished);
  EXPECT_EQ(errors, (std::vector<std::string>{"Connection lost"}));
  EXPECT_TRUE(done.empty());
  // The transport falls back to Idle and records one port error, EIO. The file system is
  // disconnected, and no partial file is left.
  EXPECT_EQ(transport->State(), clsTransport::LinkState::Idle);
  ASSERT_EQ(portErrors.size(), 1u);
  EXPECT_EQ(portErrors[0].number, EIO);
  EXPECT_FALSE(proto->FileSysConnected());
  EXPECT_EQ(proto->RemoteConnected(), 0);
  EXPECT_TRUE(Names().empty());
}

TEST_F(FileProtocolTest, CorruptedBytesAreRejectedAndTransfersCompleteOrFailClearly) {
  // Small frames, so that some replies get through whole.
  instrument.Options.ChannelFirst = 64;
  instrument.Options.ChannelSecond = 64;
  store.Put("SMALL.BIN", SimPattern(300, 21));
  ASSERT_TRUE(Open());
  ASSERT_EQ(proto->RemoteReadSize(), 128);
  instrument.RecordSent = true;
  std::vector<Bytes> delivered;
  // Every packet the transport delivers is recorded, so it can be matched against what the
  // instrument really sent.
  auto a = transport->AsciiPacket.Subscribe([&](int32_t, int32_t, int32_t, int32_t, const std::string& t) {
    delivered.push_back(Bytes(t.begin(), t.end()));
  });
  auto d = transport->DataPacket.Subscribe(
      [&](int32_t, int32_t, int32_t, int32_t, const Bytes& p, int32_t) { delivered.push_back(p); });
  // The simulated line now drops and alters bytes, as DroppedBytes and FlippedBytes count.
  sim.SetFaults(FaultSettings{7, 0.005, 0.005, 0});

  int completed = 0, failed = 0;
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const std::string local = dir.File("small" + std::to_string(i));
    const size_t boxes = hooks.boxes.size();
    Run([&] { proto->StartReadFile(local, "SMALL.BIN", 300, true); });
    // Each download either completes with exact contents or fails with an error or a box and no
    // local file.
    if (done == std::vector<int32_t>{Proto::OpReadFile}) {
      ++completed;
      EXPECT_EQ(ReadAll(local), store.Content("SMALL.BIN"));
    } else {
      ++failed;
      EXPECT_TRUE(!errors.empty() || hooks.boxes.size() > boxes) << "a failure is said";
      EXPECT_FALSE(std::filesystem::exists(local));
    }
  }
  EXPECT_EQ(completed + failed, 6);
  EXPECT_GT(sim.DroppedBytes() + sim.FlippedBytes(), 0u);
  EXPECT_GT(DebugLinesWith(">>> Data lost: "), 0);
  for (const Bytes& p : delivered) EXPECT_TRUE(instrument.SentPayloads.count(p)) << "a corrupt frame got through";

  // Once the line is clean again the link carries a whole transfer.
  sim.SetFaults(FaultSettings{});
  // With faults off, 6 s are given for the link to settle and reconnect before a clean transfer.
  RunFake(6000);
  EXPECT_TRUE(transport->Connected());
  Run([&] { proto->StartReadData("SMALL.BIN", 300); });
  ASSERT_TRUE(Succeeded(Proto::OpReadData));
  EXPECT_EQ(proto->ReadData(), store.Content("SMALL.BIN"));
}

}  // namespace

namespace {

TEST_F(FileProtocolTest, AStartWithoutAChannelFailsToTheCallerAndTimesOut) {
  // SetUp never connected the link, so the start throws ObjectNotSet.
  try {
    proto->StartDir();
    FAIL() << "no channel";
  } catch (const Error& e) {
    EXPECT_EQ(e.Number, RtErr::ObjectNotSet);
  }
  // The state is already OpDir when the throw comes, so the timer still ends the operation with
  // the usual timeout.
  EXPECT_EQ(proto->OperationState(), Proto::OpDir);
  RunFake(5100);
  EXPECT_EQ(errors, (std::vector<std::string>{"Timeout 5000 ms"}));
  EXPECT_EQ(proto->OperationState(), 0);
}

}  // namespace
