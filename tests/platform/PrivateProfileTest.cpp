/*
 * Checks the settings-file reader and writer against temporary files. The tests cover how keys,
 * sections, quotes and defaults are read, and how results are cut to a buffer size counted in
 * characters. They also cover how writes change lines in place while keeping other lines, line
 * ends, file mode and links. Finally, a PrivateProfileEdit gathers several changes, answers reads
 * from them and writes the file once on Commit.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "platform/PrivateProfile.h"
#include "tests/support/TempDir.h"

namespace {

// Reads one value, with a 4096 buffer unless told otherwise, and returns it so tests can compare
// strings directly.
std::string Get(const std::string& file, const char* section, const char* key, const char* def = "",
                int32_t size = 4096) {
  std::string out;
  GetPrivateProfileString(section, key, def, out, size, file);
  return out;
}

TEST(PrivateProfile, ReadsWithTheFormatsRules) {
  TempDir dir;
  std::string f = dir.Write("a.ini",
                            "; comment\r\n"
                            "[Options]\r\n"
                            "  Karnaval = True  \r\n"
                            "Quoted=\"  spaced  \"\r\n"
                            "Single='x'\r\n"
                            "Lonely=\"\r\n"
                            "Empty=\r\n"
                            "NoEquals\r\n"
                            "karnaval=second\r\n"
                            "[Other]\r\n"
                            "Key=other\r\n"
                            "[OPTIONS]\r\n"
                            "Late=not seen\r\n"
                            "Latin=\xE9t\xE9\n");
  // Lines starting with ';' are skipped and blanks around key and value are dropped; the later
  // "karnaval" line is never reached.
  EXPECT_EQ(Get(f, "options", "KARNAVAL"), "True");  // first match, case and blanks ignored
  // A matching pair of double quotes is removed, but the blanks inside are kept; single quotes are
  // handled the same way.
  EXPECT_EQ(Get(f, "Options", "Quoted"), "  spaced  ");
  EXPECT_EQ(Get(f, "Options", "Single"), "x");
  // A lone quote with no partner stays as it is.
  EXPECT_EQ(Get(f, "Options", "Lonely"), "\"");
  // An empty value is still a value, so the default is not used. A line without '=' is no key, so
  // there the default is used.
  EXPECT_EQ(Get(f, "Options", "Empty", "dflt"), "");
  EXPECT_EQ(Get(f, "Options", "NoEquals", "dflt"), "dflt");
  EXPECT_EQ(Get(f, "Other", "Key"), "other");
  EXPECT_EQ(Get(f, "Options", "Late", "d"), "d");  // a second section of the same name is not read
  // Latin sits in the second OPTIONS section, which is never read.
  EXPECT_EQ(Get(f, "OPTIONS", "Latin", "d"), "d");
  EXPECT_EQ(Get(f, "Missing", "Key", "1000  "), "1000");  // default without trailing blanks
  EXPECT_EQ(Get(dir.File("none.ini"), "Options", "Key", "x"), "x");
}

TEST(PrivateProfile, CutsAtTheBufferSize) {
  TempDir dir;
  std::string f = dir.Write("a.ini", "[S]\nLong=" + std::string(5000, 'v') + "\nUtf=\xC3\xA9\xC3\xA9\xC3\xA9\nBytes=\xE9\n");
  // The buffer size includes room for a terminator, so 4095 yields 4094 characters. Size 3 keeps
  // two whole multibyte characters rather than cutting one apart.
  EXPECT_EQ(Get(f, "S", "Long", "", 4095).size(), 4094u);
  EXPECT_EQ(Get(f, "S", "Utf", "", 3), "\xC3\xA9\xC3\xA9");  // two whole characters
  EXPECT_EQ(Get(f, "S", "Bytes"), "\xC3\xA9");              // Latin-1 byte read as its character
  // Size 1 leaves room for the terminator only.
  EXPECT_EQ(Get(f, "S", "Long", "", 1), "");
  std::string out = "old";
  // The return value counts characters, so three two-byte characters return 3.
  EXPECT_EQ(GetPrivateProfileString("S", "Utf", "", out, 4096, f), 3);  // characters, not bytes
  EXPECT_EQ(GetPrivateProfileString("S", "Long", "", out, 4095, f), 4094);
  // Size 0 returns 0 and clears the output.
  EXPECT_EQ(GetPrivateProfileString("S", "Long", "", out, 0, f), 0);
  EXPECT_EQ(out, "");
}

TEST(PrivateProfile, WritesInPlaceAndKeepsEveryOtherLine) {
  TempDir dir;
  std::string f = dir.Write("a.ini",
                            "; keep me\r\n"
                            "[Options]\r\n"
                            "Karnaval=True\r\n"
                            "ColorScheme = 2\r\n"
                            "\r\n"
                            "[Comport]\r\n"
                            "PortNumber=3\r\n");
  // Section and key match ignoring case. The line is rewritten with the caller's spelling of the
  // key and no blanks around '='.
  ASSERT_TRUE(WritePrivateProfileString("options", "COLORSCHEME", "4", f));
  // A new key goes after the section's last key, ahead of the blank line that closes the section.
  ASSERT_TRUE(WritePrivateProfileString("Options", "New", "n", f));
  ASSERT_TRUE(WritePrivateProfileString("Comport", "Other", "o", f));
  // A new section goes at the end, after an added blank line, using the file's CRLF line ends.
  ASSERT_TRUE(WritePrivateProfileString("frmMain", "Left", "100", f));
  EXPECT_EQ(TempDir::Read(f),
            "; keep me\r\n"
            "[Options]\r\n"
            "Karnaval=True\r\n"
            "COLORSCHEME=4\r\n"
            "New=n\r\n"
            "\r\n"
            "[Comport]\r\n"
            "PortNumber=3\r\n"
            "Other=o\r\n"
            "\r\n"
            "[frmMain]\r\n"
            "Left=100\r\n");
  EXPECT_EQ(Get(f, "Options", "ColorScheme"), "4");
  // No temporary file is left behind.
  int files = 0;
  // The update must replace the file without leaving any other file beside it.
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.Path())) ++files;
  EXPECT_EQ(files, 1);
}

TEST(PrivateProfile, CreatesAFileKeepsItsModeAndFailsWithoutHarm) {
  TempDir dir;
  std::string f = dir.File("new.ini");
  ASSERT_TRUE(WritePrivateProfileString("S", "K", "v", f));
  ASSERT_TRUE(WritePrivateProfileString("S", "K2", "w", f));
  // A newly created file uses plain "\n" line ends and no blank line before its first section.
  EXPECT_EQ(TempDir::Read(f), "[S]\nK=v\nK2=w\n");
  ::chmod(f.c_str(), 0640);
  ASSERT_TRUE(WritePrivateProfileString("S", "K", "x", f));
  struct stat st{};
  ASSERT_EQ(::stat(f.c_str(), &st), 0);
  // Rewriting the file keeps its permission bits.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // A settings file that is a link stays a link to the same file.
  std::string link = dir.File("link.ini");
  std::filesystem::create_symlink(f, link);
  // Writing through a link updates the target and keeps the link.
  ASSERT_TRUE(WritePrivateProfileString("S", "K", "y", link));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(Get(f, "S", "K"), "y");
  // A folder that does not exist, or a folder in place of the file: false, nothing changed.
  EXPECT_FALSE(WritePrivateProfileString("S", "K", "v", dir.File("nofolder/x.ini")));
  std::filesystem::create_directory(dir.File("dir.ini"));
  EXPECT_FALSE(WritePrivateProfileString("S", "K", "v", dir.File("dir.ini")));
  // An empty key is refused too; none of these failures alter the file.
  EXPECT_FALSE(WritePrivateProfileString("S", "", "v", f));
  EXPECT_EQ(TempDir::Read(f), "[S]\nK=y\nK2=w\n");
}

TEST(PrivateProfile, AGroupOfChangesSeesItsValuesAndWritesTheFileOnce) {
  TempDir dir;
  // A byte order mark, a line longer than a write buffer, a last line without its end.
  const std::string longValue(5000, 'v'), longerValue(9000, 'w');
  // The file starts with a byte order mark, L's line is longer than one write buffer, and y=2 has
  // no line end.
  std::string f = dir.Write("g.ini", "\xEF\xBB\xBF[A]\nx=1\nL=" + longValue + "\n[B]\ny=2");
  {
    PrivateProfileEdit edit(f);
    ASSERT_TRUE(edit.Set("A", "x", "10"));
    ASSERT_TRUE(edit.Set("b", "z", "3"));
    ASSERT_TRUE(edit.Set("C", "k", longerValue));
    // Setting the same key in another case replaces the pending value and the key's spelling, so
    // the file ends up with X=11.
    ASSERT_TRUE(edit.Set("A", "X", "11"));
    std::string out;
    EXPECT_EQ(edit.Get("a", "x", "", out, 100), 2);
    EXPECT_EQ(out, "11");
    // Reads see pending changes and follow the same buffer rule, so 4096 gives 4095 characters.
    EXPECT_EQ(edit.Get("C", "k", "", out, 4096), 4095);
    EXPECT_EQ(out, std::string(4095, 'w'));
    // Trailing blanks of the default are trimmed, so "d  " returns "d" with length 1.
    EXPECT_EQ(edit.Get("B", "none", "d  ", out, 100), 1);
    EXPECT_EQ(out, "d");
    // Past the 3-byte mark, the file still begins with the untouched section.
    EXPECT_EQ(TempDir::Read(f).substr(3, 4), "[A]\n");  // nothing written yet
    ASSERT_TRUE(edit.Commit());
    EXPECT_TRUE(edit.Commit());  // unchanged: nothing more to do
  }
  // The written file drops the mark, keeps the long line whole, ends y's line before adding z, and
  // adds section C after a blank line.
  EXPECT_EQ(TempDir::Read(f), "[A]\nX=11\nL=" + longValue + "\n[B]\ny=2\nz=3\n\n[C]\nk=" + longerValue + "\n");
  // The next edit starts from the file alone, not from what an earlier one held.
  PrivateProfileEdit again(f);
  std::string out;
  EXPECT_EQ(again.Get("B", "z", "", out, 10), 1);
  EXPECT_EQ(out, "3");
  EXPECT_FALSE(again.Changed());
  // A missing file reads as empty, so the default comes back with its length.
  PrivateProfileEdit missing(dir.File("none.ini"));
  EXPECT_EQ(missing.Get("A", "x", "def", out, 10), 3);
  EXPECT_EQ(out, "def");
}

}  // namespace
