// The Touchstone read dialog: the file chosen, the read, the data set picked.
#include <deque>

#include <gtest/gtest.h>

#include "data/clsTouchStone.h"
#include "foundation/modFileDialog.h"
#include "sessions/ui/frmReadTouchstone.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempDir.h"

namespace {

// Each ShowOpen records its title and filter and answers with the next queued file name, or an
// empty name once the queue is used up; ShowSave does the same.
struct Dialog : ICommonDialog {
  std::deque<std::string> answers;
  std::vector<std::string> titles, filters;
  void ShowOpen() override {
    titles.push_back(DialogTitle);
    filters.push_back(Filter);
    FileName = answers.empty() ? std::string() : answers.front();
    if (!answers.empty()) answers.pop_front();
  }
  void ShowSave() override { ShowOpen(); }
};

// Touchstone header: frequencies in GHz, S-parameters as real/imaginary pairs, 50 ohm reference;
// two frequency rows of four pairs each.
const char* kTwoPort =
    "# GHZ S RI R 50\r\n1 0.1 0 0.9 0 0.8 0 0.2 0\r\n2 0.1 0 0.9 0 0.8 0 0.2 0\r\n";

TEST(ReadTouchstone, CancelReadAndPick) {
  QtTestApp();
  TempDir tmp;
  const std::string file = tmp.Write("dut.s2p", kTwoPort);
  Dialog dialog;
  frmReadTouchstone dlg(nullptr, &dialog);
  std::vector<std::string> offered;
  dlg.PickDataSet = [&](const std::string&, const std::vector<std::string>& names) -> int16_t {
    offered = names;
    return 2;
  };
  clsTouchStone tt;
  // With no queued answer the file name is empty, which counts as cancel and returns 0.
  EXPECT_EQ(dlg.GetTouchstone("Import from Touchstone", tt), 0);
  EXPECT_EQ(dialog.titles.back(), "Import from Touchstone");
  EXPECT_EQ(dialog.filters.back(), frmReadTouchstone::kFilter);

  dialog.answers = {file};
  // A file read returns 1; without the pick flag the data set picker is not called.
  EXPECT_EQ(dlg.GetTouchstone("Import from Touchstone", tt), 1);
  ASSERT_TRUE(tt.IQData);
  EXPECT_EQ(tt.IQData->Count(), 4);
  EXPECT_EQ(tt.FileName, file);
  EXPECT_TRUE(offered.empty());

  dialog.answers = {file};
  clsTouchStone picked;
  // With the pick flag set, the picker is offered the four S-parameter names and its answer, 2, is
  // returned.
  EXPECT_EQ(dlg.GetTouchstone("Pick", picked, true), 2);
  EXPECT_EQ(offered, (std::vector<std::string>{"S11", "S21", "S12", "S22"}));

  // A file that does not read raises the reader's error.
  dialog.answers = {tmp.Write("bad.s1p", "# GHZ S RI R 50\r\n1 x y\r\n")};
  clsTouchStone bad;
  EXPECT_NE(ErrorOf([&] { dlg.GetTouchstone("Import from Touchstone", bad); }), 0);
}

}  // namespace
