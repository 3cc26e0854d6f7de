/*
 * Checks three helpers: the button, caption, answer and icon layout that MsgBoxButtonsFor derives
 * from a message box style value; ShowFileDialog, driven through FakeDialog, which records how the
 * dialog was set up and answers through a callback; and the ViewText routines that turn file bytes
 * into text and lay out the viewer window. The file dialog tests also follow the on-screen
 * keyboard that the touch screen option creates through FakeServices, and check that cancelling or
 * a failing keyboard leaves the current folder and the keyboard state as they were.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/AppHooks.h"
#include "foundation/MsgBoxButtons.h"
#include "foundation/ViewText.h"
#include "foundation/clsOptions.h"
#include "foundation/modFileDialog.h"
#include "platform/Error.h"
#include "tests/support/FakeHooks.h"
#include "tests/support/FakeServices.h"
#include "tests/support/ScopedOptions.h"
#include "tests/support/TempDir.h"

namespace {

// One expected layout: the style value, the captions of the visible buttons in order, the cancel
// button's index and the answer each visible button gives.
struct GroupCase {
  int32_t buttons;
  std::vector<std::string> captions;  // of the visible buttons
  int16_t cancel;
  std::vector<int32_t> results;
};

TEST(MsgBoxButtons, GroupsCaptionsCancelButtonAndAnswers) {
  const GroupCase cases[] = {
      {0, {"&Ok"}, 0, {1}},
      {1, {"&Ok", "&Cancel"}, 1, {1, 2}},
      {2, {"&Abort", "&Retry", "&Ignore"}, 2, {3, 4, 5}},
      {3, {"&Yes", "&No", "&Cancel"}, 2, {6, 7, 2}},
      {4, {"&Yes", "&No"}, 1, {6, 7}},
      {5, {"&Retry", "&Cancel"}, 1, {4, 2}},
      {6, {"Button 0"}, 0, {0}},
      {15, {"Button 0"}, 0, {0}},
      {4 + 256, {"&Yes", "&No"}, 1, {6, 7}},  // the default-button bits are ignored
  };
  for (const GroupCase& c : cases) {
    MsgBoxButtons b = MsgBoxButtonsFor(c.buttons);
    std::vector<std::string> shown;
    std::vector<int32_t> results;
    for (int16_t i = 0; i < 3; ++i) {
      if (!b.Visible[static_cast<size_t>(i)]) continue;
      shown.push_back(b.Captions[static_cast<size_t>(i)]);
      results.push_back(b.ResultOf(i));
    }
    EXPECT_EQ(shown, c.captions) << c.buttons;
    EXPECT_EQ(b.CancelIndex, c.cancel) << c.buttons;
    EXPECT_EQ(results, c.results) << c.buttons;
    // An index past the three buttons answers 0.
    EXPECT_EQ(b.ResultOf(3), 0);
  }
  // Closing a Yes/No box from its title bar answers No.
  MsgBoxButtons yesNo = MsgBoxButtonsFor(MsgBox::YesNo);
  // The title bar close acts as the cancel button, which for Yes/No is the No button.
  EXPECT_EQ(yesNo.ResultOf(yesNo.CancelIndex), MsgBox::ResultNo);
}

TEST(MsgBoxButtons, IconFromBitsFourToSeven) {
  const std::pair<int32_t, const char*> cases[] = {
      {0, ""},        {16, "Critical"}, {32, "Question"}, {48, "Exclamation"}, {64, "Information"},
      {80, ""},       {240, ""},        {4 + 32, "Question"}, {256 + 16, "Critical"},
  };
  for (const auto& [buttons, key] : cases) EXPECT_EQ(MsgBoxButtonsFor(buttons).IconKey, key) << buttons;
}

// A common dialog that records how it was set up and answers as the test says.
struct FakeDialog : ICommonDialog {
  // Called from inside ShowOpen or ShowSave, so it sees the dialog's settings while it is shown
  // and sets FileName as the user's choice.
  std::function<void(FakeDialog&)> answer;
  std::vector<std::string> shown;
  void ShowOpen() override { Show("open"); }
  void ShowSave() override { Show("save"); }
  void Show(const std::string& kind) {
    shown.push_back(kind);
    if (answer) answer(*this);
  }
};

std::vector<std::string> Items(const Collection<std::string>& c) {
  std::vector<std::string> v;
  for (const std::string& s : c) v.push_back(s);
  return v;
}

class FileDialog : public ::testing::Test {
 protected:
  // The dialog code may change the current folder, so each test starts and ends in the same one.
  void SetUp() override { folder = std::filesystem::current_path(); }
  void TearDown() override { std::filesystem::current_path(folder); }
  Collection<std::string> Show(const std::string& name, bool multi, bool open, clsOptions* options = nullptr) {
    // Empty title, filter and default extension and filter index 0, so ShowFileDialog's own
    // defaults apply.
    return ShowFileDialog(dlg, options, name, "", "", 0, "", multi, open);
  }
  std::filesystem::path folder;
  FakeDialog dlg;
  FakeHooks hooks;
};

TEST_F(FileDialog, DefaultsOfAnOpenDialog) {
  dlg.answer = [](FakeDialog& d) { d.FileName = "/data/a.txt"; };
  Collection<std::string> files = Show("", false, true);
  EXPECT_EQ(dlg.shown, std::vector<std::string>{"open"});
  EXPECT_EQ(dlg.DialogTitle, "Open File(s)");
  EXPECT_EQ(dlg.Filter, "Text files (*.txt)|*.txt|All files  (*.*)|*.*");
  EXPECT_EQ(dlg.FilterIndex, 1);
  EXPECT_EQ(dlg.DefaultExt, "*.txt");
  EXPECT_EQ(dlg.Flags, 0x81004);
  EXPECT_TRUE(dlg.CancelError);
  EXPECT_EQ(Items(files), std::vector<std::string>{"/data/a.txt"});
}

TEST_F(FileDialog, SaveDialogStartsAtTheProposedFile) {
  TempDir dir;
  std::string initDir, title;
  // InitDir and FileName are captured while the dialog is shown, before the answer overwrites
  // FileName.
  dlg.answer = [&](FakeDialog& d) {
    initDir = d.InitDir;
    title = d.FileName;
    d.FileName = dir.File("other.s2p");
  };
  Collection<std::string> files = ShowFileDialog(dlg, nullptr, dir.File("run.s2p"), "Export", "Touchstone|*.s2p", 2,
                                                 "s2p", true, false);
  EXPECT_EQ(dlg.shown, std::vector<std::string>{"save"});
  // The proposed path is split: its folder, with a trailing slash, goes to InitDir and only the
  // file name to FileName.
  EXPECT_EQ(initDir, dir.Path() + "/");
  EXPECT_EQ(title, "run.s2p");
  EXPECT_EQ(dlg.DialogTitle, "Export");
  EXPECT_EQ(dlg.Filter, "Touchstone|*.s2p");
  EXPECT_EQ(dlg.FilterIndex, 2);
  EXPECT_EQ(dlg.DefaultExt, "s2p");
  EXPECT_EQ(dlg.Flags, 0x80206);
  EXPECT_EQ(dlg.MaxFileSize, 32000);
  EXPECT_EQ(Items(files), std::vector<std::string>{dir.File("other.s2p")});
}

TEST_F(FileDialog, SeveralFilesAreSplitIntoFullNames) {
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {std::string("/\0a.s1p\0b.s1p\0c", 15), {"/a.s1p", "/b.s1p", "/c"}},
      {std::string("/data\0x.txt\0y.txt\0", 18), {"/data/x.txt", "/data/y.txt"}},
      {"/data/one.txt", {"/data/one.txt"}},
  };
  for (const auto& c : cases) {
    const std::string& result = c.first;
    const std::vector<std::string>& names = c.second;
    dlg.answer = [&result](FakeDialog& d) { d.FileName = result; };
    EXPECT_EQ(Items(Show("", true, true)), names) << names.front();
    EXPECT_EQ(dlg.Flags, 0x81204);
  }
  // A null collection makes the split do nothing.
  SplitFileDialogResult("x", nullptr);  // no collection: nothing happens
}

TEST_F(FileDialog, KeyboardShowsWhileTheDialogIsOpenAndCancelLeavesNoTrace) {
  FakeServices services;
  ScopedOptions options;
  options->TouchScreen = true;
  options->Update();
  // Turning on TouchScreen and calling Update creates the keyboard through FakeServices, which
  // keeps only a weak reference to it.
  auto keyboard = services.lastKeyboard.lock();
  ASSERT_TRUE(keyboard);
  keyboard->state = SS_Helper;

  int32_t during = -1;
  dlg.answer = [&](FakeDialog& d) {
    during = keyboard->state;
    d.FileName = "/x/y.txt";
  };
  EXPECT_EQ(Show("", false, true, AppOptions.get()).Count(), 1);
  // The keyboard is in SS_Alpha only while the dialog is open and is back to SS_None afterwards,
  // whatever state it had before.
  EXPECT_EQ(during, SS_Alpha);
  EXPECT_EQ(keyboard->state, SS_None);

  TempDir elsewhere;
  keyboard->state = SS_Helper;
  dlg.answer = [&](FakeDialog&) {
    std::filesystem::current_path(elsewhere.Path());
    // Cancel arrives as an Error from the dialog; ShowFileDialog must turn it into an empty
    // collection and restore the folder that the dialog changed.
    throw Error(32755, "CommonDialog", "Cancel was selected.");
  };
  EXPECT_EQ(Show("/x/y.txt", false, false, AppOptions.get()).Count(), 0);
  EXPECT_EQ(keyboard->state, SS_None);
  EXPECT_EQ(std::filesystem::current_path(), folder);

  // Ended without a name and without an error: nothing chosen, and the keyboard goes all the same.
  dlg.answer = [](FakeDialog& d) { d.FileName.clear(); };
  EXPECT_EQ(Show("", false, true, AppOptions.get()).Count(), 0);
  EXPECT_EQ(keyboard->state, SS_None);
}

// A keyboard server that has gone away after it was created.
struct BrokenKeyboardServices : FakeServices {
  struct Broken : IKeyboardServer {
    int32_t ScreenState() const override { return 0; }
    void SetScreenState(int32_t v) override {
      // Only the switch to SS_None succeeds, so showing the keyboard fails while hiding it works.
      if (v != SS_None) throw Error::Object(1111, "clsUkv.ScreenState", "The keyboard is gone");
    }
  };
  std::shared_ptr<IKeyboardServer> CreateKeyboardServer() override { return std::make_shared<Broken>(); }
};

TEST_F(FileDialog, AFailingKeyboardDoesNotStopTheDialog) {
  BrokenKeyboardServices services;
  ScopedOptions options;
  options->TouchScreen = true;
  options->Update();
  dlg.answer = [](FakeDialog& d) { d.FileName = "/x/y.txt"; };
  EXPECT_EQ(Items(Show("", false, true, AppOptions.get())), std::vector<std::string>{"/x/y.txt"});
  // The keyboard error is swallowed: no message box is shown and the file is still returned.
  EXPECT_TRUE(hooks.boxes.empty());
}

TEST(ViewText, BytesBecomeText) {
  std::string text = "unchanged";
  // Empty input returns false and leaves the text as it was.
  EXPECT_FALSE(BytesToViewText({}, text));
  EXPECT_EQ(text, "unchanged");
  const std::string file = "line 1\r\nline 2\r\n\xB5V";
  EXPECT_TRUE(BytesToViewText(std::vector<uint8_t>(file.begin(), file.end()), text));
  // The lone byte B5 is not valid UTF-8, so it is read as the micro sign and written as C2 B5; the
  // ASCII bytes pass through.
  EXPECT_EQ(text, "line 1\r\nline 2\r\n\xC2\xB5V");  // the lone byte B5 is the micro sign
}

TEST(ViewText, LayoutKeepsSixtyTwipsMargins) {
  // Arguments are window width, height, control strip height and close button width, in twips.
  std::optional<ViewTextLayout> l = LayoutViewText(8310, 6930, 495, 1335);
  ASSERT_TRUE(l);
  EXPECT_DOUBLE_EQ(l->Text.Left, 60);
  EXPECT_DOUBLE_EQ(l->Text.Top, 60);
  // The text width is the window width less two margins of 60: 8310 - 120 = 8190.
  EXPECT_DOUBLE_EQ(l->Text.Width, 8190);
  // Three margins are taken from the height: above the text, between the text and the controls,
  // and below the controls.
  EXPECT_DOUBLE_EQ(l->Text.Height, 6930 - 495 - 180);
  EXPECT_DOUBLE_EQ(l->Controls.Top, 6930 - 495 - 60);
  EXPECT_DOUBLE_EQ(l->Controls.Width, 8190);
  EXPECT_DOUBLE_EQ(l->Controls.Height, 495);
  EXPECT_DOUBLE_EQ(l->CloseLeft, 8190 - 1335 - 60);
  // Too narrow or too short a window gives no layout, as when it is minimised.
  EXPECT_FALSE(LayoutViewText(100, 6930, 495, 1335));  // minimised
  EXPECT_FALSE(LayoutViewText(8310, 600, 495, 1335));
}

}  // namespace
