#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "foundation/AppFolders.h"
#include "foundation/clsFile.h"
#include "foundation/clsOptions.h"
#include "foundation/modMain.h"
#include "foundation/modSettings.h"
#include "platform/Error.h"
#include "platform/FileReplace.h"
#include "platform/PrivateProfile.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/FakeHooks.h"
#include "tests/support/FakeServices.h"
#include "tests/support/ScopedOptions.h"
#include "tests/support/TempDir.h"

namespace {

// Regular files of this process may not grow beyond bytes while it lives (a full disk in small);
// writes past the limit fail with EFBIG instead of raising SIGXFSZ.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &m_old);
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lim = m_old;
    lim.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lim);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &m_old);
    std::signal(SIGXFSZ, m_oldHandler);
  }

 private:
  rlimit m_old{};
  void (*m_oldHandler)(int) = nullptr;
};

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  for (auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

bool DescriptorOpen(int fd) { return fcntl(fd, F_GETFD) != -1; }

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(FailedSave, AWriteErrorNeverReplacesTheOldFile) {
  TempDir dir;
  const std::string old(20000, 'o');
  const std::string path = dir.Write("kits.vcm", old);
  FileSizeLimit limit(45056);

  // The append buffer's writes fail; the caller catches the error and carries on to the close.
  {
    clsFile f;
    f.SetFileName(path);
    f.FOpen(GENERIC_WRITE, CREATE_ALWAYS);
    const int fd = f.FHandle();
    int failures = 0;
    for (int i = 0; i < 10; ++i) {
      if (ErrorOf([&] { f.AppendChunk(std::string(10001, 'n')); }) == EFBIG) ++failures;
    }
    EXPECT_GE(failures, 6);
    std::string src, text;
    EXPECT_EQ(ErrorOf([&] { f.FClose(); }, &src, &text), EFBIG);
    EXPECT_EQ(src, "clsFile.FClose");
    EXPECT_TRUE(Contains(text, path)) << text;
    EXPECT_FALSE(f.IsOpen());
    EXPECT_FALSE(DescriptorOpen(fd));
    EXPECT_EQ(ErrorOf([&] { f.FClose(); }), 0);  // closed: nothing more
  }
  EXPECT_EQ(TempDir::Read(path), old);
  EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"kits.vcm"});

  // A raw write that fails, an object that then just ends: the same.
  int fd = -1;
  {
    clsFile f;
    f.SetFileName(path);
    f.FOpen(GENERIC_WRITE, CREATE_ALWAYS);
    fd = f.FHandle();
    std::vector<uint8_t> bytes(50000, 'w');
    EXPECT_EQ(ErrorOf([&] { f.FWrite(50000, bytes); }), EFBIG);
    EXPECT_EQ(ErrorOf([&] { f.FWrite(10, bytes); }), EFBIG);  // failed: no more writing
  }
  EXPECT_FALSE(DescriptorOpen(fd));
  EXPECT_EQ(TempDir::Read(path), old);
  EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"kits.vcm"});

  // The write that fails inside the close itself.
  {
    clsFile f;
    f.SetFileName(path);
    f.FOpen(GENERIC_WRITE, CREATE_ALWAYS);
    f.AppendChunk(std::string(9000, 'a'));
    std::vector<uint8_t> bytes(40000, 'w');
    f.FWrite(40000, bytes);
    fd = f.FHandle();
    EXPECT_EQ(ErrorOf([&] { f.FClose(); }), EFBIG);
    EXPECT_FALSE(DescriptorOpen(fd));
  }
  EXPECT_EQ(TempDir::Read(path), old);
  EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"kits.vcm"});

  // A file written in place keeps what reached it, but its close also says it failed and closes.
  {
    clsFile f;
    f.SetFileName(dir.File("log.txt"));
    f.FOpen(GENERIC_WRITE, OPEN_ALWAYS);
    fd = f.FHandle();
    EXPECT_EQ(ErrorOf([&] { f.AppendChunk(std::string(50000, 'x')); }), EFBIG);
    EXPECT_EQ(ErrorOf([&] { f.FClose(); }), EFBIG);
    EXPECT_FALSE(DescriptorOpen(fd));
  }
}

TEST(FailedSave, FileErrorsNameTheFile) {
  TempDir dir;
  clsFile f;
  f.SetFileName(dir.File("missing.vcm"));
  std::string src, text;
  EXPECT_EQ(ErrorOf([&] { f.FOpen(GENERIC_READ, OPEN_EXISTING); }, &src, &text), ENOENT);
  EXPECT_EQ(src, "clsFile.FOpen");
  EXPECT_EQ(text, dir.File("missing.vcm") + ": No such file or directory");
  f.SetFileName(dir.File("no/such/folder/new.vcm"));
  EXPECT_EQ(ErrorOf([&] { f.FOpen(GENERIC_WRITE, CREATE_ALWAYS); }, &src, &text), ENOENT);
  EXPECT_EQ(text, dir.File("no/such/folder/new.vcm") + ": No such file or directory");
  f.SetFileName(dir.Path());
  EXPECT_EQ(ErrorOf([&] { f.FOpen(GENERIC_WRITE, CREATE_ALWAYS); }, &src, &text), EISDIR);
  EXPECT_TRUE(Contains(text, dir.Path())) << text;

  // Reading fails on a file open for writing only: line reading and byte reading name it too.
  const std::string data = dir.Write("data.vsi", "line 1\r\nline 2\r\n");
  f.SetFileName(data);
  f.FOpen(GENERIC_WRITE, OPEN_EXISTING);
  EXPECT_EQ(ErrorOf([&] { f.ReadLine(); }, &src, &text), EBADF);
  EXPECT_EQ(src, "clsFile.ReadLine");
  EXPECT_EQ(text, data + ": Bad file descriptor");
  uint8_t byte = 0;
  EXPECT_EQ(ErrorOf([&] { f.FRead(1, &byte); }, &src, &text), EBADF);
  EXPECT_EQ(text, data + ": Bad file descriptor");
  EXPECT_EQ(ErrorOf([&] { f.FSeek(FILE_BEGIN, -1); }, &src, &text), EINVAL);
  EXPECT_EQ(src, "clsFile.FSeek");
  EXPECT_EQ(text, data + ": Invalid argument");
  f.FClose();
  EXPECT_EQ(TempDir::Read(data), "line 1\r\nline 2\r\n");
}

TEST(LinkedFiles, ASaveReplacesTheTargetAndKeepsTheLink) {
  TempDir dir;
  std::filesystem::create_directories(dir.File("real"));
  const std::string target = dir.Write("real/kits.vcm", "old kits");
  chmod(target.c_str(), 0640);
  // An absolute link, and a relative one through a second link.
  symlink(target.c_str(), dir.File("Torvan.vcm").c_str());
  symlink("real/kits.vcm", dir.File("rel.vcm").c_str());
  symlink("rel.vcm", dir.File("chain.vcm").c_str());
  symlink("real/settings.ini", dir.File("Torvan.ini").c_str());  // dangling: the target is made
  int n = 0;
  for (const char* name : {"Torvan.vcm", "chain.vcm"}) {
    clsFile f;
    f.SetFileName(dir.File(name));
    f.FOpen(GENERIC_WRITE, CREATE_ALWAYS);
    f.AppendChunk("new kits " + std::to_string(++n));
    f.FClose();
    struct stat st{};
    ASSERT_EQ(lstat(dir.File(name).c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << name;
    EXPECT_EQ(TempDir::Read(target), "new kits " + std::to_string(n)) << name;
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
  }
  EXPECT_TRUE(WritePrivateProfileString("Options", "Karnaval", "True", dir.File("Torvan.ini")));
  struct stat st{};
  ASSERT_EQ(lstat(dir.File("Torvan.ini").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(TempDir::Read(dir.File("real/settings.ini")), "[Options]\nKarnaval=True\n");
  EXPECT_EQ(Entries(dir.File("real")), (std::vector<std::string>{"kits.vcm", "settings.ini"}));
}

TEST(Leftovers, OnlyAbandonedTemporaryFilesOfOurOwnNamingGo) {
  TempDir dir;
  const std::string path = dir.Write("Torvan.vcm", "kits");
  dir.Write(".Torvan.vcm.tmp0123ABCD", std::string(5000, 'k'));  // a killed save
  dir.Write(".Torvan.ini.tmp89ABCDEF", "[Options]\n");           // another file's killed save
  dir.Write(".Torvan.vcm.tmp0123abcd", "not ours (lower case)");
  dir.Write(".Torvan.vcm.backup", "the user's own");
  dir.Write("Torvan.vcm.tmp01234567", "no leading dot: not ours");
  // A save in progress in another instance holds its lock.
  const std::string busy = dir.Write(".Torvan.vcm.tmpFEDCBA98", "being written");
  int held = open(busy.c_str(), O_RDONLY);
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);

  {
    clsFile f;
    f.SetFileName(path);
    f.FOpen(GENERIC_WRITE, CREATE_ALWAYS);
    f.AppendChunk("new kits");
    f.FClose();
  }
  EXPECT_EQ(Entries(dir.Path()),
            (std::vector<std::string>{".Torvan.ini.tmp89ABCDEF", ".Torvan.vcm.backup", ".Torvan.vcm.tmp0123abcd",
                                      ".Torvan.vcm.tmpFEDCBA98", "Torvan.vcm", "Torvan.vcm.tmp01234567"}));
  // The settings writer clears its own file's leftovers the same way.
  EXPECT_TRUE(WritePrivateProfileString("Options", "A", "1", dir.File("Torvan.ini")));
  EXPECT_FALSE(std::filesystem::exists(dir.File(".Torvan.ini.tmp89ABCDEF")));
  // The folder-wide sweep of the start-up spares the one still held.
  dir.Write(".Torvan.sst.tmp00000000", "killed");
  EXPECT_EQ(FileReplace::RemoveLeftoversIn(dir.Path()), 1);
  EXPECT_TRUE(std::filesystem::exists(busy));
  close(held);
  EXPECT_EQ(FileReplace::RemoveLeftoversIn(dir.Path()), 1);
  EXPECT_FALSE(std::filesystem::exists(busy));
}

// Counts the files renamed into a folder (each one a replacement of a file there).
class RenameCounter {
 public:
  explicit RenameCounter(const std::string& folder) : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    inotify_add_watch(m_fd, folder.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE);
  }
  ~RenameCounter() { close(m_fd); }
  // Renames since the last call (all events are queued by the time the writing call returned).
  int Take() {
    int renames = 0;
    alignas(inotify_event) char buf[8192];
    for (;;) {
      ssize_t n = read(m_fd, buf, sizeof buf);
      if (n <= 0) break;
      for (char* p = buf; p < buf + n;) {
        auto* e = reinterpret_cast<inotify_event*>(p);
        if (e->mask & IN_MOVED_TO) ++renames;
        p += sizeof(inotify_event) + e->len;
      }
    }
    return renames;
  }

 private:
  int m_fd;
};

class SettingsSaves : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    SetAppLocation(dir.Path(), "Torvan");
    IniFileName = dir.File("Torvan.ini");
  }
  void TearDown() override {
    AppOptions.reset();
    ResetProgramState();
    SetAppLocation("", "");
  }
  TempDir dir;
  FakeHooks hooks;
  FakeServices services;
};

TEST_F(SettingsSaves, SavingTheOptionsIsOneChangeOfTheFile) {
  dir.Write("Torvan.ini", "[Other]\nKeep=1\n[Options]\nMarkerTransparency=80\n");
  clsOptions o;
  o.GetSettings("Torvan", "Options");
  o.MarkerTransparency = 81;
  o.CustomScreenHeight = 600;
  RenameCounter renames(dir.Path());
  o.SaveSettings("Torvan", "Options");
  EXPECT_EQ(renames.Take(), 1);
  EXPECT_EQ(GetIniSetting("", "Options", "MarkerTransparency"), "81");
  EXPECT_EQ(GetIniSetting("", "Options", "CustomScreenHeight"), "600");
  EXPECT_EQ(GetIniSetting("", "Other", "Keep"), "1");

  // A group of saves: the file keeps its old content until the group ends, reads see the new.
  const std::string before = TempDir::Read(IniFileName);
  {
    IniSaveGroup group;
    SaveIniSetting("", "frmMain", "Left", 100);
    {
      IniSaveGroup inner;  // joins the outer one
      SaveIniSetting("", "frmMain", "Top", 200);
    }
    EXPECT_EQ(GetIniSetting("", "frmMain", "Left"), "100");
    EXPECT_EQ(GetIniSetting("", "frmMain", "Top"), "200");
    EXPECT_EQ(TempDir::Read(IniFileName), before);
    EXPECT_EQ(renames.Take(), 0);
  }
  EXPECT_EQ(renames.Take(), 1);
  EXPECT_EQ(GetIniSetting("", "frmMain", "Top"), "200");

  // The program's end: what the windows and the options save is one change.
  AppOptions = std::make_shared<clsOptions>();
  AppOptions->GetSettings("Torvan", "Options");
  services.main.Load();
  renames.Take();
  EndApplication();
  EXPECT_EQ(renames.Take(), 1);
}

TEST_F(SettingsSaves, SettingsThatCannotBeSavedAreSaidOnce) {
  ScopedOptions options(true);  // debug mode: the log shows
  // The settings file's folder is gone: every save fails.
  IniFileName = dir.File("gone/Torvan.ini");
  SaveIniSetting("", "Options", "A", 1);
  {
    IniSaveGroup group;
    SaveIniSetting("", "Options", "B", 2);
  }
  ASSERT_EQ(hooks.boxes.size(), 1u);
  const std::string& box = hooks.boxes[0].prompt;
  EXPECT_TRUE(Contains(box, "modSettings.SaveIniSetting")) << box;
  EXPECT_TRUE(Contains(box, dir.File("gone/Torvan.ini") + ": No such file or directory")) << box;
  EXPECT_EQ(hooks.boxes[0].buttons, MsgBox::Critical);
  EXPECT_EQ(hooks.debugLines.size(), 2u);  // logged every time
  // A new run tells again.
  ResetSettingsReports();
  SaveIniSetting("", "Options", "C", 3);
  EXPECT_EQ(hooks.boxes.size(), 2u);
}

}  // namespace
