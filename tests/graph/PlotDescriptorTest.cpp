// The plot descriptor a display channel nests: its block's exact text, a round trip, the chart's
// UpdateMe before saving and copying, Update after reading, and a bad value that changes nothing.
#include <gtest/gtest.h>

#include "plot/clsPlotDescriptor.h"
#include "tests/graph/GraphTestSupport.h"
#include "tests/support/ErrorOf.h"

TEST(PlotDescriptor, BlockTextRoundTripAndTheChartsEvents) {
  GraphBlockFiles files;
  clsPlotDescriptor pd;
  int updateMe = 0;
  // A bound chart stores its state when asked.
  auto chart = pd.UpdateMe.Subscribe([&] {
    ++updateMe;
    pd.Version = 1;
    pd.ShowRLCircles = true;
    pd.HZoomValue = 0.5;
    pd.Theta = -1.25;
  });
  const std::string text = files.Write([&](clsFile& f) { pd.SaveToFile(f, "Chan", 4); });
  EXPECT_EQ(updateMe, 1);
  EXPECT_EQ(text, Lines({"<PlotDescriptor Chan", "Version 1", "ShowSWRCircles False", "ShowRLCircles True",
                         "ShowAdmittance False", "ShowLines False", "ShowTicks False", "ShowLabels False",
                         "VZoomValue 0", "VScrollValue 0", "HZoomValue 0.5", "HScrollValue 0", "Phi 0",
                         "Theta -1.25", "Psi 0", "!PlotDescriptor"}));
  clsPlotDescriptor back;
  int updates = 0;
  auto backChart = back.Update.Subscribe([&] { ++updates; });
  EXPECT_EQ(files.Read(text, [&](clsFile& f) { return back.ReadFromFile(f); }, false), "Chan");
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(back.Version, 1);
  EXPECT_TRUE(back.ShowRLCircles);
  EXPECT_EQ(back.HZoomValue, 0.5);
  EXPECT_EQ(back.Theta, -1.25);
  clsPlotDescriptor copy;
  copy.CopyFrom(pd);
  EXPECT_EQ(updateMe, 2);
  EXPECT_EQ(copy.Theta, -1.25);
  EXPECT_EQ(updates, 1);
}

TEST(PlotDescriptor, ABadValueChangesNothingAndRaisesNoUpdate) {
  GraphBlockFiles files;
  clsPlotDescriptor pd;
  pd.Psi = 2;
  int updates = 0;
  auto chart = pd.Update.Subscribe([&] { ++updates; });
  std::string description;
  EXPECT_EQ(ErrorOf([&] { files.Read(Lines({"Psi 3", "Phi x", "!PlotDescriptor"}), [&](clsFile& f) { return pd.ReadFromFile(f); }, false); },
                    nullptr, &description),
            RtErr::TypeMismatch);
  EXPECT_NE(description.find("Phi x"), std::string::npos);
  EXPECT_EQ(pd.Psi, 2);
  EXPECT_EQ(updates, 0);
  // Lines it does not know and nested blocks are passed over.
  files.Read(Lines({"<Other 1", "Psi 9", "!Other", "Stray", "Psi 4", "!PlotDescriptor"}), [&](clsFile& f) { return pd.ReadFromFile(f); }, false);
  EXPECT_EQ(pd.Psi, 4);
  EXPECT_EQ(updates, 1);
}
