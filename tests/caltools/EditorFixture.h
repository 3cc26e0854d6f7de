/*
 * Fakes for the file dialog and the calibration kit editor's prompts answer from queues of
 * prepared replies and record what they were asked, so a test can script the user's answers and
 * then check the questions. EditorTest builds the editor on these fakes and points the settings
 * file at a temporary folder for the life of one test. The members are built in declaration order:
 * the loop before its scope, and the dialog and prompts before the editor that takes them. Open
 * creates the kit set on first use and starts editing it, and Boxes drains the message boxes the
 * hooks have collected.
 */
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "caltools/CalKitEditor.h"
#include "foundation/modFileDialog.h"
#include "foundation/modMain.h"
#include "foundation/modSettings.h"
#include "platform/EventLoop.h"
#include "tests/support/FakeHooks.h"
#include "tests/support/TempDir.h"

// A file dialog that answers from a queue ("" cancels) and records what it was asked.
struct FakeFileDialog : ICommonDialog {
  // The dialog's properties as they were when it was shown, taken before the answer overwrites
  // FileName.
  struct Shown {
    std::string kind, fileName, title, filter, defaultExt;
    bool multi;
  };
  std::deque<std::string> answers;
  std::vector<Shown> shown;
  void ShowOpen() override { Show("open"); }
  void ShowSave() override { Show("save"); }
  void Show(const std::string& kind) {
    // Recorded first, so fileName is the name the editor proposed rather than the scripted answer.
    shown.push_back({kind, FileName, DialogTitle, Filter, DefaultExt, (Flags & FileDialogFlags::AllowMultiSelect) != 0});
    // With the queue empty the answer is "", which the editor sees as a cancel.
    FileName = answers.empty() ? std::string() : answers.front();
    if (!answers.empty()) answers.pop_front();
  }
};

// Input boxes, the Touchstone dialog and the folder chooser answered from queues.
struct FakePrompts : ICalKitPrompts {
  struct Asked {
    std::string prompt, title, defaultText;
  };
  std::deque<std::string> inputs;
  std::vector<Asked> inputBoxes;
  // Files the Touchstone dialog "chooses" and reads; "" cancels.
  std::deque<std::string> touchstones;
  std::vector<std::string> touchstonePrompts;
  std::deque<std::string> folders;
  std::vector<Asked> folderAsks;

  std::string InputBox(const std::string& prompt, const std::string& title, const std::string& def) override {
    inputBoxes.push_back({prompt, title, def});
    if (inputs.empty()) return {};
    std::string a = inputs.front();
    inputs.pop_front();
    return a;
  }
  // Returns 1 after reading the next queued file into tt, and 0 for a cancel. An empty entry is
  // consumed, while an empty queue stays empty. Example: for prompt "P" with pick set, "P|pick" is
  // recorded.
  int16_t GetTouchstone(const std::string& prompt, clsTouchStone& tt, bool pick, bool extra) override {
    touchstonePrompts.push_back(prompt + (pick ? "|pick" : "") + (extra ? "|extra" : ""));
    if (touchstones.empty() || touchstones.front().empty()) {
      if (!touchstones.empty()) touchstones.pop_front();
      return 0;
    }
    const std::string file = touchstones.front();
    touchstones.pop_front();
    tt.ReadTouchTone("", file);
    return 1;
  }
  std::string ChooseFolder(const std::string& initial, const std::string& title) override {
    // Reuses Asked with no prompt; the initial folder goes into defaultText.
    folderAsks.push_back({"", title, initial});
    if (folders.empty()) return {};
    std::string a = folders.front();
    folders.pop_front();
    return a;
  }
};

// An editor on a fresh kit set (the default "Generic" kit), settings in a temporary folder.
class EditorTest : public ::testing::Test {
 protected:
  EditorTest() : scope(loop) {
    // Restored by the destructor, so later tests see the program's own settings file.
    previousIni = IniFileName;
    IniFileName = tmp.File("Torvan.ini");
    editor.SetDecimalSeparator(".");
    editor.DebugModeOverride = false;
  }
  ~EditorTest() override { IniFileName = previousIni; }

  void Open(bool nonModal = false) {
    // The set is created only once, so a second Open edits the same kits. A test may also assign
    // set before calling Open.
    if (!set) set = std::make_shared<clsVNACalKitManager>();
    editor.BeginEdit(set, nonModal);
  }
  // The prompts shown since the last call, and forget them.
  std::vector<std::string> Boxes() {
    std::vector<std::string> v;
    for (const auto& b : hooks.boxes) v.push_back(b.prompt);
    hooks.boxes.clear();
    return v;
  }
  // Replaces any answers still queued instead of appending to them.
  void Answer(std::initializer_list<int32_t> a) { hooks.answers.assign(a.begin(), a.end()); }
  std::vector<std::string> KitNames() const {
    std::vector<std::string> v;
    // Needs a set, so Open (or an assigned set) must come first.
    for (const auto& k : set->CalKits()) v.push_back(k->Name());
    return v;
  }

  PlainEventLoop loop;
  ScopedEventLoop scope;
  TempDir tmp;
  std::string previousIni;
  FakeHooks hooks;
  FakeFileDialog dialog;
  FakePrompts prompts;
  CalKitEditor editor{dialog, prompts};
  std::shared_ptr<clsVNACalKitManager> set;
};

// A one-port Touchstone file of three points, GHz, real and imaginary.
inline std::string OnePort(double base = 0.9) {
  // Example: with base 0.9 the points at 1, 2 and 3 GHz are 0.8-0.05j, 0.7-0.1j and 0.6-0.15j,
  // each written with six decimals.
  std::string s = "! test\r\n# GHZ S RI R 50\r\n";
  for (int i = 1; i <= 3; ++i)
    s += std::to_string(i) + " " + std::to_string(base - 0.1 * i) + " " + std::to_string(-0.05 * i) + "\r\n";
  return s;
}
inline std::string TwoPort() {
  std::string s = "# GHZ S RI R 50\r\n";
  for (int i = 1; i <= 3; ++i)
    s += std::to_string(i) + " 0.01 0 0.9" + std::to_string(i) + " -0.1 0.9" + std::to_string(i) +
         " -0.1 0.02 0\r\n";
  return s;
}
