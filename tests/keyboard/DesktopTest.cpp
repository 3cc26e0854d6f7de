/*
 * Checks how key notation text parses into KeyStroke values and that NoDesktop drops input with
 * one warning. It also checks how AlphaKeyboard acts on a FakeDesktop: in free typing each press
 * becomes a key string sent to the desktop, and in entry mode presses edit its own Field and send
 * nothing. The last test pins the heights of both layouts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keyboard/AlphaKeyboard.h"
#include "keyboard/Desktop.h"
#include "FakeDesktop.h"

using namespace Kibrun;

namespace {

// Builds an expected stroke: a named key fills Name and leaves Character empty, and a plain
// character does the reverse; Count defaults to 1.
KeyStroke Key(std::string name, std::string ch, bool shift = false, bool ctrl = false, bool alt = false, int n = 1) {
  KeyStroke k;
  k.Name = std::move(name);
  k.Character = std::move(ch);
  k.Shift = shift;
  k.Control = ctrl;
  k.Alt = alt;
  k.Count = n;
  return k;
}

}  // namespace

TEST(KeyNotation, Table) {
  using V = std::vector<KeyStroke>;
  struct Row {
    std::string keys;
    V strokes;
  };
  // A leading +, ^ or % marks Shift, Control or Alt for the next stroke or a bracketed group.
  // Braces quote a special character or name a key with an optional count, and a bare ~ is ENTER.
  const std::vector<Row> rows = {
      {"a", {Key("", "a")}},
      {"+A", {Key("", "A", true)}},
      {"+{(}", {Key("", "(", true)}},
      {"+&", {Key("", "&", true)}},
      {"^%{LEFT}", {Key("LEFT", "", false, true, true)}},
      {"{HOME}+{END}", {Key("HOME", ""), Key("END", "", true)}},
      {"{HOME}+{END}{DEL}", {Key("HOME", ""), Key("END", "", true), Key("DEL", "")}},
      {"{}}{{}{+}{~}", {Key("", "}"), Key("", "{"), Key("", "+"), Key("", "~")}},
      {"~", {Key("ENTER", "")}},
      {"{left 3}", {Key("LEFT", "", false, false, false, 3)}},
      {"+(ab)c", {Key("", "a", true), Key("", "b", true), Key("", "c")}},
      {"+^% ", {Key("", " ", true, true, true)}},
      {"\xC3\xA4x", {Key("", "\xC3\xA4"), Key("", "x")}},  // one character of two bytes
      {"a{BS", {Key("", "a")}},                             // an unclosed brace ends the text
  };
  for (const Row& r : rows) EXPECT_EQ(ParseKeys(r.keys), r.strokes) << r.keys;
}

TEST(NoDesktopTest, DropsKeysAndClicksAndSaysSoOnce) {
  NoDesktop d;
  EXPECT_FALSE(d.CanSend());
  testing::internal::CaptureStderr();
  d.SendKeys("a", true);
  d.PostMouse(1, {{WM_LBUTTONDOWN, MK_LBUTTON, 0}});
  d.SendKeys("b", false);
  const std::string log = testing::internal::GetCapturedStderr();
  // Equal first and last positions, together with the next check, mean the X11 warning appears
  // exactly once.
  EXPECT_EQ(log.find("X11"), log.rfind("X11")) << log;
  EXPECT_NE(log.find("X11"), std::string::npos) << log;
  EXPECT_EQ(d.ForegroundWindow(), 0u);
}

// Free typing on the fake desktop: what each key sends and what stays latched.
TEST(AlphaKeyboardTest, FreeTypingSendsKeyStringsAndReleasesLatchesAfterCharacters) {
  FakeDesktop desktop;
  AlphaKeyboard kb(desktop);
  int pending = 0;
  kb.PendingMessages = [&] { ++pending; };
  constexpr int kA = 26, k7 = 7, k9 = 9;

  kb.Keys.SetShift(true);
  kb.PressLetter(kA);
  EXPECT_FALSE(kb.Keys.Shift());
  EXPECT_FALSE(kb.Keys.UpperCase()) << "faces back to lower case";
  kb.Keys.SetShift(true);
  kb.PressSymbol(k9);
  kb.Keys.SetShift(true);
  kb.PressSymbol(k7);
  kb.Keys.SetControl(true);
  kb.Keys.SetAlt(true);
  kb.PressEdit(EditKey::Left);
  EXPECT_TRUE(kb.Keys.Control());
  EXPECT_TRUE(kb.Keys.Alt());
  kb.PressEdit(EditKey::Left);  // still latched: the same again
  kb.ReleaseModifiers();
  kb.PressEdit(EditKey::SelectAll);
  kb.Keys.SetCapsLock(true);
  kb.PressLetter(kA);
  EXPECT_TRUE(kb.Keys.CapsLock()) << "Caps Lock stays after a key";
  kb.PressSpace();
  EXPECT_EQ(kb.PressEnter(), AlphaKeyboard::Outcome::None);
  kb.Keys.SetShift(true);
  EXPECT_EQ(kb.PressEscape(), AlphaKeyboard::Outcome::None);
  EXPECT_TRUE(kb.Keys.Shift()) << "Esc is an editing key: the latch stays";
  kb.PressLetter(37);  // no key there: nothing

  // Character and space presses send with wait, editing keys, Enter and Escape without; Shift
  // clears after a character, while Control and Alt stay latched until ReleaseModifiers.
  const std::vector<std::string> expected = {"+A wait",    "+{(} wait", "+& wait", "^%{LEFT}", "^%{LEFT}",
                                             "{HOME}+{END}", "A wait",  "  wait",  "{ENTER}",  "+{ESC}"};
  EXPECT_EQ(desktop.sent, expected);
  EXPECT_EQ(pending, static_cast<int>(expected.size())) << "pending messages run before every send";
}

TEST(AlphaKeyboardTest, EntryModeEditsTheFieldAndSendsNothing) {
  FakeDesktop desktop;
  AlphaKeyboard kb(desktop);
  kb.SetEntryMode(true);
  kb.Field.Text = "abc";
  kb.Field.SelectAll();
  kb.PressEdit(EditKey::Back);  // a selection made whole is removed
  EXPECT_EQ(kb.Field.Text, "");
  kb.PressEdit(EditKey::Back);  // caret at 0: nothing
  kb.PressEdit(EditKey::Left);
  EXPECT_EQ(kb.Field.SelStart, 0);
  kb.Keys.SetShift(true);
  kb.PressSymbol(9);
  kb.Keys.SetShift(true);
  kb.PressLetter(26);
  kb.Keys.SetShift(true);
  kb.PressSymbol(7);
  // Each Shift latch lasts one key, so the three presses give the parenthesis, capital A and
  // ampersand.
  EXPECT_EQ(kb.Field.Text, "(A&");
  EXPECT_EQ(kb.PressEnter(), AlphaKeyboard::Outcome::Ok);
  EXPECT_TRUE(kb.Keys.Accepted);
  EXPECT_EQ(kb.PressEscape(), AlphaKeyboard::Outcome::Cancel);
  EXPECT_FALSE(kb.Keys.Accepted);
  EXPECT_TRUE(desktop.sent.empty());
}

TEST(AlphaKeyboardTest, HeightsOfBothModes) {
  // Entry mode adds the 735 prompt band and 60 more margin to the 2715 key area, and its keys
  // start 735 plus 60 lower.
  EXPECT_EQ(KeyboardClientHeight(true), 735 + 2715 + 180);
  EXPECT_EQ(KeyboardClientHeight(false), 2715 + 120);
  EXPECT_EQ(KeysTop(true), 60 + 735 + 60);
  EXPECT_EQ(KeysTop(false), 60);
}
