// Saves under hostile conditions: a writer killed at random points, a full disk and a read-only
// folder. Each file must be the old version or the new one, whole; the user hears of a failure once.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <fcntl.h>
#include <functional>
#include <spawn.h>
#include <filesystem>
#include <random>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "data/clsTouchStone.h"
#include "foundation/AppFolders.h"
#include "foundation/clsFile.h"
#include "foundation/clsOptions.h"
#include "foundation/modMain.h"
#include "foundation/modSettings.h"
#include "platform/Error.h"
#include "platform/FileReplace.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/FakeHooks.h"
#include "tests/support/FakeServices.h"
#include "tests/support/TempDir.h"

extern char** environ;

namespace {

constexpr int kBigKeys = 300;
constexpr int kDataLines = 2000;
constexpr int kPoints = 400;
constexpr const char* kChildVariable = "TORVAN_SAVE_WRITER_FOLDER";
constexpr int kProgressFd = 3;  // the writer's progress bytes

std::string Padded(int version, int key) {
  return "v" + std::to_string(version) + "-" + std::to_string(key) + "-" + std::string(60, 'x');
}

std::string DataFileText(int version) {
  std::string text;
  for (int i = 0; i < kDataLines; ++i) text += "version " + std::to_string(version) + " line " + std::to_string(i) + "\r\n";
  return text;
}

void SaveVersion(const std::string& folder, int version, int progress) {
  auto tick = [&] {
    const char c = 1;
    if (::write(progress, &c, 1) != 1) _exit(3);
  };
  // The settings: the options and a large section of the program's own, one save.
  {
    IniSaveGroup group;
    clsOptions options;
    options.GetSettings("Torvan", "Options");
    options.CustomScreenWidth = version;
    options.MarkerTransparency = version % 256;
    options.SaveSettings("Torvan", "Options");
    for (int k = 0; k < kBigKeys; ++k) SaveIniSetting("", "Big", "Key" + std::to_string(k), Padded(version, k));
  }
  tick();
  {
    clsFile f;
    f.SetFileName(folder + "/Torvan.sst");
    f.FOpen(GENERIC_WRITE, CREATE_ALWAYS);
    f.AppendChunk(DataFileText(version));
    f.FClose();
  }
  tick();
  {
    clsTouchStone t;
    t.Ask = [](const std::string&, int32_t, const std::string&) { return MsgBox::ResultYes; };
    t.DateTime = 46000;
    auto set = std::make_shared<clsIQData>();
    set->SetName("S11");
    std::vector<double> f;
    std::vector<clsIQ> v;
    for (int i = 0; i < kPoints; ++i) {
      f.push_back(1e6 * (i + 1));
      v.emplace_back(version, -version);
    }
    set->SetFValues(f);
    set->SetValues(v);
    t.IQData->Add(set);
    t.SaveToTouchstone2(folder + "/dut.s1p");
  }
  tick();
}

// The writer: saves version after version until it is killed, one progress byte per file saved.
class WriterEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    const char* folder = std::getenv(kChildVariable);
    if (!folder) return;
    SetAppLocation(folder, "Torvan");
    IniFileName = std::string(folder) + "/Torvan.ini";
    const int first = std::atoi(std::getenv("TORVAN_SAVE_WRITER_FIRST"));
    for (int version = first;; ++version) SaveVersion(folder, version, kProgressFd);
  }
};
[[maybe_unused]] auto* const g_writer = ::testing::AddGlobalTestEnvironment(new WriterEnvironment);

struct Writer {
  pid_t pid = 0;
  int progress = -1;

  Writer(const std::string& folder, int first) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    // Above the descriptor it goes to, so the move cannot clash with the pipe's own numbers.
    const int writeEnd = fcntl(fds[1], F_DUPFD_CLOEXEC, 10);
    close(fds[1]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, writeEnd, kProgressFd);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.push_back(std::string(kChildVariable) + "=" + folder);
    env.push_back("TORVAN_SAVE_WRITER_FIRST=" + std::to_string(first));
    env.push_back("ASAN_OPTIONS=detect_leaks=0");
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    // Any test to run makes the environment start, and the writer never returns from it.
    std::string filter = "--gtest_filter=KilledSaves.*";
    char* argv[] = {self.data(), filter.data(), nullptr};
    if (posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, envp.data()) != 0) pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    close(writeEnd);
    progress = fds[0];
  }
  ~Writer() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (progress >= 0) close(progress);
  }
  // Blocks until n more files were saved; false when the writer ended instead.
  bool AwaitSaves(int n) {
    for (char c; n > 0; --n)
      if (read(progress, &c, 1) != 1) return false;
    return true;
  }
  void Kill() {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = 0;
  }
};

// The version a settings file holds throughout, or -1 when its keys are a mix or incomplete.
int SettingsVersion() {
  IniSaveGroup oneReading;  // the file read once for all its keys
  const int version = std::atoi(GetIniSetting("", "Options", "CustomScreenWidth", "-1").c_str());
  if (GetIniSetting("", "Options", "MarkerTransparency") != std::to_string(version % 256)) return -1;
  for (int k = 0; k < kBigKeys; ++k)
    if (GetIniSetting("", "Big", "Key" + std::to_string(k)) != Padded(version, k)) return -1;
  return version;
}

int DataFileVersion(const std::string& path) {
  const std::string text = TempDir::Read(path);
  const int version = std::atoi(text.c_str() + std::string("version ").size());
  return text == DataFileText(version) ? version : -1;
}

int TouchstoneVersion(const std::string& folder) {
  clsTouchStone t;
  try {
    t.ReadTouchTone(folder, "dut.s1p");
  } catch (const Error&) {
    return -1;
  }
  if (t.IQData->Count() != 1) return -1;
  const clsIQData& set = *t.IQData->Item(1);
  if (set.Size() != kPoints) return -1;
  const double version = set.Value(0).IVal;
  for (int i = 0; i < kPoints; ++i)
    if (set.Value(i).IVal != version || set.Value(i).QVal != -version || set.FValue(i) != 1e6 * (i + 1)) return -1;
  return static_cast<int>(version);
}

std::vector<std::string> Leftovers(const std::string& folder) {
  std::vector<std::string> found;
  for (auto& e : std::filesystem::directory_iterator(folder)) {
    std::string name = e.path().filename().string();
    if (FileReplace::IsTemporaryName(name)) found.push_back(name);
  }
  return found;
}

TEST(KilledSaves, EveryFileIsTheOldOrTheNewVersionWhole) {
  TempDir dir;
  std::mt19937 rng(20261215);
  constexpr int kRounds = 30;
  int killedWithLeftovers = 0;
  int first = 1;
  int before[3] = {-1, -1, -1};  // settings, data file, Touchstone file
  for (int round = 0; round < kRounds; ++round) {
    {
      Writer writer(dir.Path(), first);
      ASSERT_GT(writer.pid, 0);
      // Let it save a random number of files, then kill it somewhere inside the next one.
      ASSERT_TRUE(writer.AwaitSaves(1 + static_cast<int>(rng() % 6))) << "round " << round;
      for (unsigned spin = rng() % 3000; spin > 0; --spin) sched_yield();
      writer.Kill();
    }
    IniFileName = dir.File("Torvan.ini");
    // Each file holds one whole version, the one it had before the round or a later one.
    const int now[3] = {SettingsVersion(), DataFileVersion(dir.File("Torvan.sst")), TouchstoneVersion(dir.Path())};
    const char* what[3] = {"the settings are a mix of versions", "the data file is cut or mixed",
                           "the Touchstone file is cut"};
    const bool exists[3] = {true, std::filesystem::exists(dir.File("Torvan.sst")),
                            std::filesystem::exists(dir.File("dut.s1p"))};
    for (int i = 0; i < 3; ++i) {
      if (!exists[i] && before[i] < 0) continue;  // the first writer died before its first one
      EXPECT_GE(now[i], std::max(before[i], 1)) << "round " << round << ": " << what[i];
      before[i] = std::max(before[i], now[i]);
    }
    // The next start removes what the killed save left.
    if (!Leftovers(dir.Path()).empty()) ++killedWithLeftovers;
    {
      ResetProgramState();
      SetAppLocation(dir.Path(), "Torvan");
      FakeHooks hooks;
      FakeServices services;
      SetCommandLine("");
      Main();
      EXPECT_TRUE(hooks.boxes.empty()) << (hooks.boxes.empty() ? "" : hooks.boxes[0].prompt);
      EXPECT_EQ(Leftovers(dir.Path()), std::vector<std::string>{}) << "round " << round;
      AppOptions.reset();  // no save at this end: the next writer starts from what was there
      EndApplication();
      ResetProgramState();
      SetAppLocation("", "");
    }
    first = std::max({before[0], before[1], before[2]}) + 1;
  }
  IniFileName.clear();
  // How many kills landed between a temporary file's creation and its rename.
  RecordProperty("KillsThatLeftATemporaryFile", killedWithLeftovers);
}

// Checks of a child process, said on its standard error; the child ends with their verdict.
struct ChildChecks {
  int failures = 0;
  void operator()(bool ok, const std::string& what) {
    if (ok) return;
    std::fprintf(stderr, "FAILED: %s\n", what.c_str());
    ++failures;
  }
};

enum class Disk { Full, ReadOnly };
constexpr int kCannotArrange = 77;

// Makes folder a 64 KiB file system of this process's own (read-only once the old files are in,
// for Disk::ReadOnly). Where no file system can be mounted, a full disk becomes a limit of 64 KiB
// on the size of every file, and a read-only folder plain permissions (which root passes by).
// limited: the file-size limit is in force. False when it cannot be arranged.
bool PrepareDisk(const std::string& folder, Disk disk, bool& mounted) {
  const bool root = geteuid() == 0;
  // TORVAN_TEST_NO_MOUNT takes the way of a system without mounts also where they work.
  mounted = !std::getenv("TORVAN_TEST_NO_MOUNT") && unshare(CLONE_NEWNS | (root ? 0 : CLONE_NEWUSER)) == 0 &&
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
            mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") == 0;
  return mounted || disk == Disk::Full || !root;
}

void MakeReadOnly(const std::string& folder, bool mounted) {
  if (mounted) mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, "size=64k");
  else chmod(folder.c_str(), 0555);
}

void LimitFileSize() {
  rlimit lim{};
  getrlimit(RLIMIT_FSIZE, &lim);
  lim.rlim_cur = 64 * 1024;
  std::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead
  setrlimit(RLIMIT_FSIZE, &lim);
}

void WriteFile(const std::string& path, const std::string& bytes) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) _exit(4);
  close(fd);
}

// Runs body in a forked child and returns its exit code.
int InChild(const std::function<int()>& body) {
  fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The settings and a data file saved where they cannot be: both old files stay whole, the errors
// name the file and the system's reason, the user is told once.
int SaveWhereItCannotGo(const std::string& folder, Disk disk) {
  bool mounted = false;
  if (!PrepareDisk(folder, disk, mounted)) return kCannotArrange;
  const std::string oldIni = "[Options]\nMarkerTransparency=80\n", oldData(20000, 'o');
  WriteFile(folder + "/Torvan.ini", oldIni);
  WriteFile(folder + "/Torvan.vcm", oldData);
  std::string reason;
  int expected = 0;
  if (disk == Disk::ReadOnly) {
    MakeReadOnly(folder, mounted);
    expected = mounted ? EROFS : EACCES;
  } else if (!mounted) {
    LimitFileSize();
    expected = EFBIG;
  } else {
    expected = ENOSPC;
  }
  reason = Error::System(expected, "").Description;
  ChildChecks check;
  SetAppLocation(folder, "Torvan");
  IniFileName = folder + "/Torvan.ini";
  FakeHooks hooks;
  for (int round = 0; round < 2; ++round) {
    IniSaveGroup group;
    for (int k = 0; k < 1500; ++k) SaveIniSetting("", "Big", "Key" + std::to_string(k), std::string(60, 'n'));
  }
  check(TempDir::Read(IniFileName) == oldIni, "the settings file changed");
  SaveIniSetting("", "Options", "MarkerTransparency", 81);  // may fit, or fail untold
  check(hooks.boxes.size() == 1, "told " + std::to_string(hooks.boxes.size()) + " times");
  if (!hooks.boxes.empty()) {
    const std::string& box = hooks.boxes[0].prompt;
    check(box.find(IniFileName + ": " + reason) != std::string::npos, "the report lacks file or reason: " + box);
  }
  // A data file: a write (or the open) fails, the caller carries on, the close says so too.
  clsFile f;
  f.SetFileName(folder + "/Torvan.vcm");
  std::string text;
  int err = ErrorOf([&] { f.FOpen(GENERIC_WRITE, CREATE_ALWAYS); }, nullptr, &text);
  if (err == 0) {
    for (int i = 0; i < 12; ++i) (void)ErrorOf([&] { f.AppendChunk(std::string(10001, 'n')); });
    err = ErrorOf([&] { f.FClose(); }, nullptr, &text);
  }
  check(err == expected, "the save raised " + std::to_string(err) + " " + text);
  check(text == folder + "/Torvan.vcm: " + reason, "the error does not name the file: " + text);
  check(!f.IsOpen(), "the file stays open");
  check(TempDir::Read(folder + "/Torvan.vcm") == oldData, "the data file changed");
  check(Leftovers(folder).empty(), "a temporary file was left");
  std::fprintf(stderr, "%s\n", mounted ? "on a 64 KiB file system" : "with a file-size limit or permissions");
  return check.failures == 0 ? 0 : 1;
}

TEST(HostileDisk, AFullDiskKeepsTheOldFilesAndSaysSoOnce) {
  TempDir dir;
  std::filesystem::create_directories(dir.File("data"));
  EXPECT_EQ(InChild([&] { return SaveWhereItCannotGo(dir.File("data"), Disk::Full); }), 0);
}

TEST(HostileDisk, AReadOnlyFolderKeepsTheOldFilesAndSaysSoOnce) {
  TempDir dir;
  std::filesystem::create_directories(dir.File("data"));
  const int rc = InChild([&] { return SaveWhereItCannotGo(dir.File("data"), Disk::ReadOnly); });
  chmod(dir.File("data").c_str(), 0755);
  if (rc == kCannotArrange) GTEST_SKIP() << "no read-only folder can be arranged here (root, no mount)";
  EXPECT_EQ(rc, 0);
}

// What a file of each kind gives back for a value that is no finite number.
double ThroughSettings(double v) {
  SaveIniSetting("", "Values", "V", v);
  return SettingToDbl(GetIniSetting("", "Values", "V"));
}
double ThroughSettingsAsSingle(double v) {
  SaveIniSetting("", "Values", "F", static_cast<float>(v));
  return SettingToSng(GetIniSetting("", "Values", "F"));
}
double ThroughTaggedText(double v, const std::string& folder) {
  clsIQData d;
  d.SetFValues({1e6, 2e6});
  d.SetValues({clsIQ(v, 1), clsIQ(2, v)});
  {
    clsFile f;
    f.SetFileName(folder + "/set.txt");
    f.FOpen(GENERIC_WRITE, CREATE_ALWAYS);
    d.SaveToFile(f, "Values");
    f.FClose();
  }
  clsFile f;
  f.SetFileName(folder + "/set.txt");
  f.FOpen(GENERIC_READ, OPEN_EXISTING);
  const std::string opening = f.ReadLine();
  clsIQData back;
  back.ReadFromFile(f, opening.substr(opening.find(' ') + 1));
  if (back.Size() != 2 || back.Value(0).QVal != 1 || back.Value(1).IVal != 2) return 0;
  const double a = back.Value(0).IVal, b = back.Value(1).QVal;
  return (std::isnan(a) && std::isnan(b)) || a == b ? a : 0;
}
double ThroughTouchstone(double v, const std::string& folder) {
  clsTouchStone t;
  t.Ask = [](const std::string&, int32_t, const std::string&) { return MsgBox::ResultYes; };
  auto set = std::make_shared<clsIQData>();
  set->SetName("S11");
  set->SetFValues({1e6, 2e6});
  set->SetValues({clsIQ(v, 0.5), clsIQ(0.25, v)});
  t.IQData->Add(set);
  t.SaveToTouchstone2(folder + "/v.s1p");
  clsTouchStone back;
  back.ReadTouchTone(folder, "v.s1p");
  const clsIQData& r = *back.IQData->Item(1);
  if (r.Size() != 2 || r.Value(0).QVal != 0.5 || r.Value(1).IVal != 0.25) return 0;
  const double a = r.Value(0).IVal, b = r.Value(1).QVal;
  return (std::isnan(a) && std::isnan(b)) || a == b ? a : 0;
}

TEST(NonFiniteValues, ReadBackAsTheSameValuesFromEveryKindOfFile) {
  TempDir dir;
  IniFileName = dir.File("Torvan.ini");
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  struct Kind {
    const char* name;
    std::function<double(double)> roundTrip;
  } kinds[] = {
      {"settings", ThroughSettings},
      {"settings, single precision", ThroughSettingsAsSingle},
      {"tagged text", [&](double v) { return ThroughTaggedText(v, dir.Path()); }},
      {"Touchstone", [&](double v) { return ThroughTouchstone(v, dir.Path()); }},
  };
  for (const Kind& k : kinds) {
    for (double v : {inf, -inf, nan, -1.5e-300}) {
      double back = 0;
      const Error e = CaughtError([&] { back = k.roundTrip(v); });
      EXPECT_EQ(e.Number, 0) << k.name << " " << v << ": " << e.Description;
      if (std::isnan(v)) {
        EXPECT_TRUE(std::isnan(back)) << k.name;
      } else if (std::isinf(v) || std::string(k.name) != "settings, single precision") {
        EXPECT_EQ(back, v) << k.name;  // a tiny double is no single-precision value
      }
    }
  }
  IniFileName.clear();
}

}  // namespace
