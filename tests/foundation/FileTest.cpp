/*
 * Tests clsFile and the path helpers against the real file system and real processes. It covers
 * splitting and joining paths of both platforms, and line reading over every line-end mix,
 * including across 64 KiB read blocks, checked against a plain model. It also covers buffered
 * appends, a save that replaces the old file only on close, and error numbers and sources. Raw
 * reads and writes, time stamps, starting programs with and without the desktop handler, and
 * reaping ended children are tested too. Every test works in its own TempDir.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string_view>

#include "foundation/clsFile.h"
#include "foundation/modWindows.h"
#include "platform/Error.h"
#include "platform/StartedProgram.h"
#include "tests/support/TempDir.h"
#include "tests/support/ErrorOf.h"

namespace {

// Waits for the end of the program the file object started last (a bound only against a hang).
std::shared_ptr<StartedProgram> AwaitEnd(const clsFile& f) {
  // Find returns null when no started program matches the id, so callers check the result.
  auto program = StartedProgram::Find(f.TaskId());
  if (program) { EXPECT_TRUE(program->WaitEnd(std::chrono::seconds(60))); }
  return program;
}

// Each line is paired with EndOfFile as read right after it, so tests can see exactly which line
// ended the file.
std::vector<std::pair<std::string, bool>> ReadAll(const std::string& path) {
  clsFile f;
  f.SetFileName(path);
  f.FOpen(GENERIC_READ, OPEN_EXISTING);
  std::vector<std::pair<std::string, bool>> lines;
  // The guard bounds the loop, so a reader that never reports the end fails the test instead of
  // hanging it.
  for (int guard = 0; guard < 1000000; ++guard) {
    std::string l = f.ReadLine();
    lines.push_back({l, f.EndOfFile()});
    if (f.EndOfFile()) break;
  }
  return lines;
}

using Lines = std::vector<std::pair<std::string, bool>>;

// A drive letter or a UNC server counts as the drive, but a colon inside a POSIX folder does not.
// A dot in a folder name never starts an extension. Each row must also rebuild its path exactly
// through JoinPath.
TEST(SplitPath, SplitsNamesOfBothPlatforms) {
  struct Case { const char* path; const char* drive; const char* folder; const char* base; const char* ext; } cases[] = {
      {"C:\\data\\run.vns", "C:", "\\data\\", "run", "vns"},
      {"\\\\srv\\share\\a.b.txt", "\\\\srv", "\\share\\", "a.b", "txt"},
      {"notes", "", "", "notes", ""},
      {"/home/u/Torvan.ini", "", "/home/u/", "Torvan", "ini"},
      {"/home/a:b/x.s2p", "", "/home/a:b/", "x", "s2p"},
      {"/opt/v1.2/Torvan", "", "/opt/v1.2/", "Torvan", ""},
      {"\\\\srv", "\\\\srv", "", "", ""},
      {"rel/dir\\mixed.cal", "", "rel/dir\\", "mixed", "cal"},
  };
  for (auto c : cases) {
    std::string d, f, b, e;
    EXPECT_TRUE(modWindows::SplitPath(c.path, d, f, b, e));
    EXPECT_EQ(d, c.drive) << c.path;
    EXPECT_EQ(f, c.folder) << c.path;
    EXPECT_EQ(b, c.base) << c.path;
    EXPECT_EQ(e, c.ext) << c.path;
    EXPECT_EQ(modWindows::JoinPath(d, f, b, e), c.path);
  }
}

TEST(FileNames, PartsRebuildTheFullName) {
  clsFile f;
  // A Windows-style folder gets a backslash appended, while the POSIX folder below gets a slash.
  f.SetFilePath("C:\\x");
  f.SetFileTitle("y.txt");
  EXPECT_EQ(f.FilePath(), "C:\\x\\");
  EXPECT_EQ(f.FileName(), "C:\\x\\y.txt");
  f.SetFilePath("/tmp/data");
  f.SetFileBase("Torvan Default");
  f.SetFileExtension("");
  EXPECT_EQ(f.FileName(), "/tmp/data/Torvan Default");
  EXPECT_EQ(f.FileTitle(), "Torvan Default");
  f.SetFileName("/a/b.c.d");
  EXPECT_EQ(f.FileBase(), "b.c");
  EXPECT_EQ(f.FileExtension(), "d");
  // FilterName replaces characters that cannot appear in a file name with hyphens. In the second
  // call all eight of them, including the dot, are replaced.
  EXPECT_EQ(clsFile::FilterName("S11: a/b"), "S11- a-b");
  EXPECT_EQ(clsFile::FilterName("x*?<>|\"\\.y"), "x--------y");
}

TEST(ReadLine, HandlesEveryLineEndMix) {
  TempDir dir;
  // Once a CR appears later in the file, LFs before it no longer end lines and are dropped. That
  // is how a\nb\r\nc reads as ab then c.
  struct Case { const char* name; std::string bytes; Lines expected; } cases[] = {
      {"crlf", "a\r\nb\r\n", {{"a", false}, {"b", false}, {"", true}}},
      {"lf only", "a\nb", {{"a", false}, {"b", true}}},
      {"lf before a later cr", "a\nb\r\nc", {{"ab", false}, {"c", true}}},
      {"cr only", "a\rb\r", {{"a", false}, {"b", false}, {"", true}}},
      {"no line end", "abc", {{"abc", true}}},
      {"empty", "", {{"", true}}},
      {"blank lines", "\r\n\r\nx", {{"", false}, {"", false}, {"x", true}}},
      {"lf lines then cr", "a\nb\nc\rd", {{"abc", false}, {"d", true}}},
  };
  for (auto& c : cases) EXPECT_EQ(ReadAll(dir.Write(c.name, c.bytes)), c.expected) << c.name;
}

// The CR sits at byte at-1 and the LF at byte at, so the pair either fits inside the first
// 65,536-byte block or is split across it.
TEST(ReadLine, LineEndsAcrossTheReadBlockBorder) {
  TempDir dir;
  for (size_t at : {65534u, 65535u, 65536u, 65537u}) {
    // A CR LF pair placed so that it straddles (or touches) the 64 KiB border.
    std::string first(at - 1, 'x');
    // The 70,000-byte line is longer than one block, so it must be joined across two reads.
    std::string bytes = first + "\r\n" + "second\r\n" + std::string(70000, 'y') + "\r\nlast";
    Lines lines = ReadAll(dir.Write("b" + std::to_string(at), bytes));
    ASSERT_EQ(lines.size(), 4u) << at;
    EXPECT_EQ(lines[0].first, first);
    EXPECT_EQ(lines[1].first, "second");
    EXPECT_EQ(lines[2].first, std::string(70000, 'y'));
    EXPECT_EQ(lines[3], (std::pair<std::string, bool>{"last", true}));
  }
  // An LF-only file whose lines cross the border.
  std::string lf;
  // The LF-only file ends with an LF, so a final empty line carries the end flag.
  for (int i = 0; i < 20000; ++i) lf += "line" + std::to_string(i) + "\n";
  Lines lines = ReadAll(dir.Write("lf", lf));
  ASSERT_EQ(lines.size(), 20001u);
  EXPECT_EQ(lines[19999].first, "line19999");
  EXPECT_EQ(lines[20000], (std::pair<std::string, bool>{"", true}));
}

// The line rule written out plainly over 65,536-byte blocks: a CR anywhere further on in the block
// ends the line and LFs before it are dropped; without a CR so far in the file an LF ends it;
// otherwise the rest of the block is taken without LFs and the next block read.
Lines ModelLines(const std::string& bytes) {
  // pos is an offset within the current block. crSeen stays set for the rest of the file once any
  // CR is found.
  constexpr size_t block = 65536;
  Lines lines;
  size_t blockStart = 0, pos = 0;
  bool crSeen = false;
  std::string line;
  auto noLf = [](std::string_view t) {
    std::string out;
    for (char c : t)
      if (c != '\n') out += c;
    return out;
  };
  // An empty file gives one empty line already at the end, matching the empty-file case above.
  if (bytes.empty()) return {{"", true}};
  for (;;) {
    // substr(blockStart, block) clips the view to the current block, so a CR in the next block is
    // not seen yet.
    const std::string_view rest = std::string_view(bytes).substr(blockStart, block).substr(pos);
    const size_t cr = rest.find('\r');
    const size_t lf = rest.find('\n');
    if (cr != std::string_view::npos) {
      crSeen = true;
      lines.push_back({line + noLf(rest.substr(0, cr)), false});
      line.clear();
      pos += cr + 1;
    } else if (!crSeen && lf != std::string_view::npos) {
      lines.push_back({line + std::string(rest.substr(0, lf)), false});
      line.clear();
      pos += lf + 1;
    } else {
      line += noLf(rest);
      // A line that runs past the block keeps its partial text and continues in the next block.
      blockStart += block;
      pos = 0;
      // Only the final line carries the end flag.
      if (blockStart >= bytes.size()) {
        lines.push_back({line, true});
        return lines;
      }
    }
  }
}

TEST(ReadLine, SameLinesAsTheRuleForEveryMixOfLineEnds) {
  TempDir dir;
  // The fixed seed makes the random files the same on every run.
  std::mt19937 rng(5);
  const char* const ends[] = {"\r\n", "\n", "\r", "\n\r"};
  // endMask bits pick which entries of ends may be used: bit 0 CR LF, bit 1 LF, bit 2 CR, bit 3 LF
  // CR. ending says whether the last line gets a line end too.
  struct Case { const char* name; int lines; size_t longest; int endMask; bool ending; } cases[] = {
      {"crlf", 30000, 40, 1, true},        {"lf", 30000, 40, 2, true},           {"cr", 30000, 40, 4, false},
      {"mixed", 30000, 40, 15, true},      {"lf then crlf", 20000, 40, 2, true}, {"long lines", 12, 200000, 3, false},
      {"one line", 1, 150000, 1, false},   {"short line", 1, 10, 1, false},
  };
  for (const Case& c : cases) {
    std::string bytes;
    std::uniform_int_distribution<size_t> length(0, c.longest);
    std::uniform_int_distribution<int> end(0, 3);
    for (int i = 0; i < c.lines; ++i) {
      bytes += std::string(length(rng), static_cast<char>('a' + i % 26));
      int e;
      // Drawn ends are rejected until one allowed by the mask comes up.
      do e = end(rng); while ((c.endMask & (1 << e)) == 0);
      if (i + 1 < c.lines || c.ending) bytes += ends[e];
    }
    // A CR LF after many LF lines makes every earlier LF line merge, which the model must
    // reproduce.
    if (std::string(c.name) == "lf then crlf") bytes += "tail\r\nlast";
    EXPECT_EQ(ReadAll(dir.Write(c.name, bytes)), ModelLines(bytes)) << c.name;
  }
}

// Reads past the end keep returning an empty line with the end flag, never an error.
TEST(ReadLine, KeepsReportingTheEndOfAnEmptyFile) {
  TempDir dir;
  clsFile f;
  f.SetFileName(dir.Write("e", ""));
  f.FOpen(GENERIC_READ, OPEN_EXISTING);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(f.ReadLine(), "");
    EXPECT_TRUE(f.EndOfFile());
  }
}

TEST(ReadLine, TakesLatin1BytesAsCharacters) {
  TempDir dir;
  // A lone byte above 0x7F comes back re-encoded as two bytes, while a sequence that is already
  // valid two-byte text is kept as it is.
  Lines lines = ReadAll(dir.Write("l1", "10 \xB5" "A\r\n\xC2\xB5V"));
  EXPECT_EQ(lines[0].first, "10 \xC2\xB5" "A");
  EXPECT_EQ(lines[1].first, "\xC2\xB5V");
}

TEST(AppendChunk, BuffersUntilCloseFlushOrTenThousandCharacters) {
  TempDir dir;
  std::string path = dir.File("out.txt");
  clsFile f;
  f.SetFileName(path);
  f.FOpen(GENERIC_WRITE, OPEN_ALWAYS);
  // Appends stay in memory until FFlush or FClose.
  f.AppendChunk("hello\r\n");
  EXPECT_EQ(TempDir::Read(path), "");
  f.FFlush();
  EXPECT_EQ(TempDir::Read(path), "hello\r\n");
  // A chunk over 10,000 characters is written at once, giving 7 plus 10001 bytes on disk; the
  // later tail lands at offset 10008 on close.
  f.AppendChunk(std::string(10001, 'z'));
  EXPECT_EQ(TempDir::Read(path).size(), 7u + 10001u);
  f.AppendChunk("tail");
  f.FClose();
  EXPECT_EQ(TempDir::Read(path).substr(10008), "tail");
}

TEST(AppendChunk, GoesToTheEndOfAnExistingFile) {
  TempDir dir;
  std::string path = dir.Write("x", "start\r\n");
  clsFile f;
  f.SetFileName(path);
  // Opening an existing file for writing does not truncate it, and appends go after its last byte.
  f.FOpen(GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
  f.AppendChunk("more\r\n");
  f.FClose();
  EXPECT_EQ(TempDir::Read(path), "start\r\nmore\r\n");
}

// CREATE_ALWAYS writes to a separate file, and the old one stays readable until FClose replaces
// it. FDiscard, or leaving scope through an exception without FClose, keeps the old file.
TEST(SafeSave, PreviousFileSurvivesUntilTheNewOneIsComplete) {
  TempDir dir;
  std::string path = dir.Write("kits.vcm", "old content");
  chmod(path.c_str(), 0640);
  {
    clsFile f;
    f.SetFileName(path);
    f.FOpen(GENERIC_WRITE, CREATE_ALWAYS);
    f.AppendChunk(std::string(20000, 'n'));  // past the buffer: some bytes are on disk already
    EXPECT_EQ(TempDir::Read(path), "old content");
    f.FDiscard();
  }
  EXPECT_EQ(TempDir::Read(path), "old content");
  try {
    clsFile f;
    f.SetFileName(path);
    f.FOpen(GENERIC_WRITE, CREATE_ALWAYS);
    f.AppendChunk("half");
    throw std::runtime_error("writer failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(TempDir::Read(path), "old content");
  {
    clsFile f;
    f.SetFileName(path);
    f.FOpen(GENERIC_WRITE, CREATE_ALWAYS);
    f.AppendChunk("new");
    f.FClose();
  }
  EXPECT_EQ(TempDir::Read(path), "new");
  struct stat st{};
  stat(path.c_str(), &st);
  // The replacement keeps the old file's permission bits.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // No temporary file is left behind.
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.Path())) (void)e, ++files;
  EXPECT_EQ(files, 1);
}

TEST(FileObject, ErrorsCarryNumberAndSource) {
  TempDir dir;
  clsFile f;
  std::string src;
  // Reading, seeking or writing a chunk through an object that is not open raises ObjectErrorBase
  // plus 203, with the method as source.
  EXPECT_EQ(ErrorOf([&] { f.ReadLine(); }, &src), ObjectErrorBase + 203);
  EXPECT_EQ(src, "clsFile.ReadLine");
  uint8_t b[4];
  EXPECT_EQ(ErrorOf([&] { f.FRead(4, b); }, &src), ObjectErrorBase + 203);
  EXPECT_EQ(src, "clsFile.FRead");
  EXPECT_EQ(ErrorOf([&] { f.FSeek(0, 0); }, &src), ObjectErrorBase + 203);
  EXPECT_EQ(src, "clsFile.FSeek");
  EXPECT_EQ(ErrorOf([&] { f.FFlush(); }), 0);  // not open: nothing to do
  {
    clsFile closed;
    // The chunk is over 10,000 characters, so it is written at once and the error names PutChunk
    // rather than AppendChunk.
    EXPECT_EQ(ErrorOf([&] { closed.AppendChunk(std::string(10001, 'x')); }, &src), ObjectErrorBase + 203);
    EXPECT_EQ(src, "clsFile.PutChunk");
  }
  f.SetFileName(dir.File("missing"));
  // System errors keep their errno value as the number. A failed open leaves the object closed
  // with handle -1.
  EXPECT_EQ(ErrorOf([&] { f.FOpen(GENERIC_READ, OPEN_EXISTING); }, &src), ENOENT);
  EXPECT_EQ(src, "clsFile.FOpen");
  EXPECT_FALSE(f.IsOpen());
  EXPECT_EQ(f.FHandle(), -1);
  f.SetFileName(dir.Write("present", "abc"));
  f.FOpen(GENERIC_READ, OPEN_EXISTING);
  EXPECT_EQ(f.AccessMode(), GENERIC_READ);
  // Opening an already open object raises ObjectErrorBase plus 202, and FClose resets the access
  // mode to 0.
  EXPECT_EQ(ErrorOf([&] { f.FOpen(GENERIC_READ, OPEN_EXISTING); }, &src), ObjectErrorBase + 202);
  EXPECT_EQ(src, "clsFile.FOpen");
  f.FClose();
  EXPECT_EQ(f.AccessMode(), 0u);
  f.SetFileName(dir.Path());
  EXPECT_FALSE(f.FileExists());  // a folder is no file
}

TEST(FileObject, RawBytesSeekAndChunks) {
  TempDir dir;
  clsFile f;
  f.SetFileName(dir.File("raw.bin"));
  f.FOpen(GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
  std::vector<uint8_t> data{0, 1, 2, 0xFF, 0x80, 5};
  // FWrite returns the count written, and FSeek returns the new position.
  EXPECT_EQ(f.FWrite(6, data), 6);
  EXPECT_EQ(f.FileSize(), 6);
  EXPECT_EQ(f.FSeek(FILE_BEGIN, 2), 2);
  std::vector<uint8_t> back(10);
  // Only the 4 bytes from position 2 to the end are there, so FRead returns 4 and back holds 2,
  // FF, 80, 5.
  EXPECT_EQ(f.FRead(10, back), 4);
  EXPECT_EQ(back[1], 0xFF);
  // GetChunk takes a zero-based position and a length, and it is clipped at the end of the file,
  // so asking for 100 bytes at 5 gives one byte.
  EXPECT_EQ(f.GetChunk(3, 2), "\xFF\x80");
  EXPECT_EQ(f.GetChunk(5, 100), "\x05");
  f.FClose();
  f.SetFileName(dir.File("raw.bin"));
  EXPECT_EQ(f.FileSize(), 6);  // opened for the call, closed again
  EXPECT_FALSE(f.IsOpen());
}

TEST(FileObject, DeleteAndTimeStamps) {
  TempDir dir;
  clsFile f;
  f.SetFileName(dir.File("gone"));
  EXPECT_EQ(ErrorOf([&] { f.FDelete(); }), 0);  // missing file: nothing happens
  f.SetFileName(dir.Write("stamp", "x"));
  std::string src;
  // A zero date is refused with ObjectErrorBase plus 200, and setting a stamp while the file is
  // open raises plus 201.
  EXPECT_EQ(ErrorOf([&] { f.SetTimeStamp(0); }, &src), ObjectErrorBase + 200);
  EXPECT_EQ(src, "clsFile.SetTimeStamp");
  const DateValue when = 45000.5;  // 2023-03-15 12:00 local
  f.SetTimeStamp(when);
  DateValue c = 0, a = 0, w = 0;
  f.GetTimeStamp(&c, &a, &w);
  // The access and write stamps must read back within 1e-6 of the date value set.
  EXPECT_NEAR(a, when, 1e-6);
  EXPECT_NEAR(w, when, 1e-6);
  f.FOpen(GENERIC_READ, OPEN_EXISTING);
  EXPECT_EQ(ErrorOf([&] { f.SetTimeStamp(when); }), ObjectErrorBase + 201);
  f.FClose();
  f.FDelete();
  EXPECT_FALSE(f.FileExists());
}

TEST(FileObject, StartsProgramsWithoutAShell) {
  TempDir dir;
  // The script writes its first two arguments, joined by a bar, into out.txt in its working
  // folder.
  std::string script = dir.Write("tool.sh", "#!/bin/sh\necho \"$1|$2\" > \"$PWD/out.txt\"\n");
  chmod(script.c_str(), 0755);
  clsFile f;
  f.SetFileName(script);
  // The parameter text is not interpreted by a shell: ; and $ stay literal.
  f.FOpenApplication(0, "\"a b\" ;$HOME");
  EXPECT_GT(f.TaskId(), 0);
  ASSERT_TRUE(AwaitEnd(f));
  // The quotes group a b into one argument, and ;$HOME reaches the script unexpanded.
  EXPECT_EQ(TempDir::Read(dir.File("out.txt")), "a b|;$HOME\n");
  clsFile missing;
  missing.SetFileName(dir.File("nothing-here"));
  // A missing program raises ENOENT. WaitForInputIdle is then false, since nothing was started.
  EXPECT_EQ(ErrorOf([&] { missing.FOpenApplication(0); }), ENOENT);
  EXPECT_FALSE(missing.WaitForInputIdle(10));
  EXPECT_EQ(f.hWnd(), 0);
  EXPECT_EQ(f.TempPath().back(), '/');
}

TEST(FileObject, OpensDocumentsWithTheDesktopHandlerAndNamesWhatCannotStart) {
  TempDir dir;
  // A stand-in for the desktop's handler that records its arguments and refuses extra ones.
  std::string handler = dir.Write("bin/xdg-open",
                                  "#!/bin/sh\nprintf '%s|' \"$@\" > \"" + dir.File("args") +
                                      "\"\n[ $# -eq 1 ] || exit 1\n");
  chmod(handler.c_str(), 0755);
  const char* oldPath = getenv("PATH");
  std::string saved = oldPath ? oldPath : "";
  // The bin folder goes first in PATH, so the recording handler is found before any real one.
  setenv("PATH", (dir.File("bin") + ":" + saved).c_str(), 1);
  clsFile f;
  f.SetFileName(dir.Write("report one.pdf", "%PDF"));
  f.FOpenFileApplication(0, "", "--page 2");
  auto started = AwaitEnd(f);
  ASSERT_TRUE(started);
  const int status = started->Status();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // Only the document path reaches the handler, as one argument despite its space. The third
  // argument is not passed on, and the handler's exit status of 0 confirms there was no extra one.
  EXPECT_EQ(TempDir::Read(dir.File("args")), dir.File("report one.pdf") + "|");
  setenv("PATH", saved.c_str(), 1);

  // A program that is not there: the error names it and says why.
  std::string text;
  // The second argument names the program to use. A missing one raises ObjectErrorBase plus 204,
  // and the text holds the fixed message, CR LF, the path and the system reason.
  EXPECT_EQ(ErrorOf([&] { f.FOpenFileApplication(0, dir.File("no-viewer")); }, nullptr, &text), ObjectErrorBase + 204);
  EXPECT_EQ(text, "Kan applicatie niet openen.\r\n" + dir.File("no-viewer") + ": No such file or directory");
  clsFile missing;
  missing.SetFileName(dir.File("nothing-here"));
  // FOpenApplication keeps the errno number, and its text has only the path and the reason.
  EXPECT_EQ(ErrorOf([&] { missing.FOpenApplication(0); }, nullptr, &text), ENOENT);
  EXPECT_EQ(text, dir.File("nothing-here") + ": No such file or directory");
}

// Every started program must be reaped once it ends, and its exit status must stay readable
// through StartedProgram.
TEST(FileObject, StartedProgramsAreReapedWhenTheyEnd) {
  TempDir dir;
  std::string quick = dir.Write("quick.sh", "#!/bin/sh\nexit 3\n");
  std::string slow = dir.Write("slow.sh", "#!/bin/sh\nexec sleep 600\n");
  chmod(quick.c_str(), 0755);
  chmod(slow.c_str(), 0755);
  // Programs that end while nobody asks about them: none stays behind as a zombie.
  std::vector<pid_t> ended;
  for (int i = 0; i < 5; ++i) {
    clsFile f;
    f.SetFileName(quick);
    f.FOpenApplication(0);
    auto program = AwaitEnd(f);
    ASSERT_TRUE(program);
    EXPECT_TRUE(WIFEXITED(program->Status()) && WEXITSTATUS(program->Status()) == 3);
    EXPECT_FALSE(f.WaitForInputIdle(50));  // it ended without waiting for input
    ended.push_back(f.TaskId());
  }
  for (pid_t pid : ended) {
    int status = 0;
    // Reaped already: no child of that number is left to wait for.
    EXPECT_EQ(waitpid(pid, &status, WNOHANG), -1) << pid;
    EXPECT_EQ(errno, ECHILD);
  }
  // A program that runs on: the file object still sees it running, and its end is seen too.
  clsFile f;
  f.SetFileName(slow);
  f.FOpenApplication(0);
  // A program still running makes WaitForInputIdle true.
  EXPECT_TRUE(f.WaitForInputIdle(20));
  // The script uses exec, so SIGTERM reaches sleep directly, and the status must show termination
  // by that signal.
  ASSERT_EQ(kill(f.TaskId(), SIGTERM), 0);
  auto program = AwaitEnd(f);
  ASSERT_TRUE(program);
  EXPECT_TRUE(WIFSIGNALED(program->Status()) && WTERMSIG(program->Status()) == SIGTERM);
  EXPECT_FALSE(f.WaitForInputIdle(20));
}

}  // namespace
