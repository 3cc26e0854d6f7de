#pragma once

#include <array>
#include <cstdint>
#include <memory>

// The colours of a chart: a plot scheme for background, texts, grid, borders and ticks and a
// trace scheme for the traces, each a built-in set or a custom one. Colours are 0x00BBGGRR;
// a value with the high byte 0x80 names a system colour of the display (0x80000000 + index).
//
// Plot schemes: 0 Default (system colours), 1 White, 2 Black, 3 Blue, 4 Monochrome, 5 Custom.
// Trace schemes: 0 Auto (chosen by the plot scheme), 1 Dark, 2 Light, 3 Monochrome, 4 Custom.
class clsVNAColorScheme {
 public:
  // Plot element ids.
  static constexpr int32_t PC_Background = 0x10000000;
  static constexpr int32_t PC_Foreground = 0x10000001;
  static constexpr int32_t PC_AxisValue = 0x10000002;
  static constexpr int32_t PC_AxisTitle = 0x10000003;
  static constexpr int32_t PC_Legend = 0x10000004;
  static constexpr int32_t PC_SubGridlines = 0x10000005;
  static constexpr int32_t PC_Gridlines = 0x10000006;
  static constexpr int32_t PC_MainGridlines = 0x10000007;
  static constexpr int32_t PC_GraphBorder = 0x10000008;
  static constexpr int32_t PC_ChartBorder = 0x10000009;
  static constexpr int32_t PC_MajorTick = 0x1000000A;
  static constexpr int32_t PC_MinorTick = 0x1000000B;
  static constexpr int32_t NrPlotColors = 12;

  // Plot scheme 0 and trace scheme 0; the custom plot colours from the system colours of now,
  // the custom trace colours from the Light set.
  clsVNAColorScheme();

  // Copies both scheme numbers and all custom colours.
  void CopyFrom(const clsVNAColorScheme& val);
  std::shared_ptr<clsVNAColorScheme> GetCopy() const;

  int32_t NrTraceColors() const { return 10; }
  int32_t PlotColorScheme() const { return m_plotScheme; }
  void SetPlotColorScheme(int32_t val) { m_plotScheme = val; }
  int32_t TraceColorScheme() const { return m_traceScheme; }
  void SetTraceColorScheme(int32_t val) { m_traceScheme = val; }

  int32_t PlotBackColor() const { return PlotColor(PC_Background); }
  int32_t PlotForeColor() const { return PlotColor(PC_Foreground); }
  // The colour of element pc in the present plot scheme; a pc that is no element id is returned
  // as it is (a plain colour); a scheme number outside 0..5 gives black.
  int32_t PlotColor(int32_t pc) const;
  // The custom colour of one element; other numbers read 0 and are not stored.
  int32_t CustomPlotColor(int32_t pc) const;
  void SetCustomPlotColor(int32_t pc, int32_t val);

  // Trace colour index (taken modulo 10) in the present trace scheme; a negative index gives black
  // in the built-in sets and Subscript out of range in the custom set.
  int32_t GetTraceColor(int32_t index) const;
  int32_t CustomTraceColor(int32_t index) const;
  void SetCustomTraceColor(int32_t index, int32_t color);

  // The custom plot colours become those of plot scheme val (5 keeps them).
  void SetCustomPlotColors(int32_t val);
  // The custom trace colours become those of trace scheme val (0: the automatic choice).
  void SetCustomTraceColors(int32_t val);

 private:
  int32_t PlotColorOf(int32_t scheme, int32_t pc) const;
  int32_t TraceColorOf(int32_t scheme, int32_t index) const;
  int32_t AutoTraceScheme() const;

  int32_t m_plotScheme = 0;
  int32_t m_traceScheme = 0;
  std::array<int32_t, NrPlotColors> m_customPlot{};
  std::array<int32_t, 10> m_customTrace{};
};

// Translates a colour value: a system colour (0x80000000 + index) to the display's colour of
// that index, a palette value (high byte 1 or 2) and a plain colour to their 24 bits. Returns
// false for any other value.
bool TranslateColor(int32_t color, int32_t& rgb);
