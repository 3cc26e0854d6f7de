/*
 * Resolves plot and trace colours from two fixed tables, a custom set of each kind and the scheme
 * numbers held in the object. Plot element ids are offsets from PC_Background into the table rows.
 * Plot scheme 0 reads system colours through TranslateColor, 4 reuses the White column and 5 the
 * custom array. Trace scheme 0 is resolved through the plot scheme, and the two SetCustom...Colors
 * methods fill the custom arrays from any other scheme.
 */
#include "foundation/clsVNAColorScheme.h"

#include "foundation/AppHooks.h"
#include "platform/Error.h"

namespace {

// Puts the high byte 0x80 on a system-colour index, the form TranslateColor turns into the
// display's colour.
constexpr int32_t Sys(int index) { return static_cast<int32_t>(0x80000000u | static_cast<uint32_t>(index)); }

// Rows: element; columns: plot schemes 0 Default, 1 White, 2 Black, 3 Blue (4 Monochrome uses White).
constexpr int32_t kPlot[12][4] = {
    {Sys(15), 0xFFFFFF, 0x000000, 0xFFFAEC},  // background
    {Sys(8), 0x000000, 0xFFFFFF, 0x000000},   // foreground
    {Sys(8), 0x202020, 0xFF8080, 0x202020},   // axis values
    {Sys(8), 0x202020, 0xFFFFFF, 0x202020},   // axis titles
    {Sys(8), 0x000000, 0xFFFFFF, 0x000000},   // legend
    {0xD0D8D8, 0xF0F0F0, 0x202020, 0xFFE8E8}, // sub grid lines
    {Sys(12), 0xD0D0D0, 0x404040, 0xD0D0D0},  // grid lines
    {Sys(6), 0x808080, 0x808080, 0x808080},   // main grid lines
    {Sys(6), 0x606060, 0xFFFFFF, 0x606060},   // graph border
    {Sys(6), 0x606060, 0xFFFFFF, 0x606060},   // chart border
    {Sys(6), 0x808080, 0x808080, 0x808080},   // major ticks
    {Sys(6), 0xD0D0D0, 0x505050, 0xD0D0D0},   // minor ticks
};

// Columns: trace schemes 1 Dark, 2 Light, 3 Monochrome.
constexpr int32_t kTrace[10][3] = {
    {0xD05050, 0xFFA0A0, 0x000000}, {0x00B0B0, 0x00FFFF, 0x404040}, {0xB0B000, 0xFFFF00, 0x808080},
    {0x0000B0, 0x0000FF, 0xA0A0A0}, {0xB000B0, 0xFF00FF, 0xC0C0C0}, {0x00B000, 0x00FF00, 0xE0E0E0},
    {0xB0B0B0, 0xFFFFFF, 0x404040}, {0x005050, 0x009F9F, 0x808080}, {0x505000, 0x9F9F00, 0xA0A0A0},
    {0x000000, 0x9F009F, 0xC0C0C0},
};

bool IsElement(int32_t pc) {
  return pc >= clsVNAColorScheme::PC_Background && pc <= clsVNAColorScheme::PC_MinorTick;
}

// The trace scheme used for trace scheme 0: plot schemes 0, 2, 3 and 5 give 2, scheme 1 gives 1,
// scheme 4 gives 3, and any other gives 0, which TraceColorOf turns into black.
int32_t AutoFor(int32_t plotScheme) {
  switch (plotScheme) {
    case 0:
    case 2:
    case 3:
    case 5: return 2;
    case 1: return 1;
    case 4: return 3;
    default: return 0;
  }
}

}  // namespace

bool TranslateColor(int32_t color, int32_t& rgb) {
  uint32_t u = static_cast<uint32_t>(color);
  switch (u >> 24) {
    case 0x00:
    case 0x01:
    case 0x02: rgb = static_cast<int32_t>(u & 0xFFFFFF); return true;
    case 0x80: {
      int index = static_cast<int>(u & 0xFFFFFF);
      // Indices above 30 are rejected; without an AppHooks instance the built-in defaults answer,
      // and only the low 24 bits are kept.
      if (index > 30) return false;
      IAppHooks* h = AppHooks();
      rgb = (h ? h->SysColor(index) : IAppHooks::DefaultSysColor(index)) & 0xFFFFFF;
      return true;
    }
    default: return false;
  }
}

clsVNAColorScheme::clsVNAColorScheme() {
  SetCustomPlotColors(0);
  // Passing 2 names the Light set directly instead of going through the automatic choice, which
  // with plot scheme 0 would also give 2.
  SetCustomTraceColors(2);
}

void clsVNAColorScheme::CopyFrom(const clsVNAColorScheme& val) {
  m_plotScheme = val.m_plotScheme;
  m_traceScheme = val.m_traceScheme;
  m_customPlot = val.m_customPlot;
  m_customTrace = val.m_customTrace;
}

std::shared_ptr<clsVNAColorScheme> clsVNAColorScheme::GetCopy() const {
  // The new object's constructor fills in defaults first; CopyFrom then overwrites every member.
  auto copy = std::make_shared<clsVNAColorScheme>();
  copy->CopyFrom(*this);
  return copy;
}

int32_t clsVNAColorScheme::PlotColorOf(int32_t scheme, int32_t pc) const {
  // The scheme is checked before the element test, so a scheme outside 0..5 gives black even for a
  // plain colour value.
  if (scheme < 0 || scheme > 5) return 0;
  if (!IsElement(pc)) return pc;
  const int e = pc - PC_Background;
  switch (scheme) {
    case 0: {
      int32_t rgb = 0;
      // A system colour that TranslateColor rejects becomes black.
      return TranslateColor(kPlot[e][0], rgb) ? rgb : 0;
    }
    case 4: return kPlot[e][1];
    // Custom colours are returned as stored, without translation.
    case 5: return m_customPlot[static_cast<size_t>(e)];
    // Schemes 1 to 3 use their number as the column; for example PC_Gridlines in scheme 2 is row
    // 6, column 2, giving 0x404040.
    default: return kPlot[e][scheme];
  }
}

int32_t clsVNAColorScheme::PlotColor(int32_t pc) const { return PlotColorOf(m_plotScheme, pc); }

int32_t clsVNAColorScheme::CustomPlotColor(int32_t pc) const {
  return IsElement(pc) ? m_customPlot[static_cast<size_t>(pc - PC_Background)] : 0;
}

void clsVNAColorScheme::SetCustomPlotColor(int32_t pc, int32_t val) {
  if (IsElement(pc)) m_customPlot[static_cast<size_t>(pc - PC_Background)] = val;
}

int32_t clsVNAColorScheme::AutoTraceScheme() const { return AutoFor(m_plotScheme); }

// The custom set is handled before the sign test, so a negative index there throws from
// CustomTraceColor instead of giving black. For example, index 13 in scheme 1 reads row 3, giving
// 0x0000B0.
int32_t clsVNAColorScheme::TraceColorOf(int32_t scheme, int32_t index) const {
  const int32_t i = index % 10;  // keeps the sign of index, as the original's Mod did
  if (scheme == 4) return CustomTraceColor(index);
  if (scheme < 1 || scheme > 3 || i < 0) return 0;
  return kTrace[i][scheme - 1];
}

int32_t clsVNAColorScheme::GetTraceColor(int32_t index) const {
  // For example, plot scheme 1 with trace scheme 0 reads the Dark column.
  return TraceColorOf(m_traceScheme == 0 ? AutoTraceScheme() : m_traceScheme, index);
}

int32_t clsVNAColorScheme::CustomTraceColor(int32_t index) const {
  const int32_t i = index % 10;
  // Because % keeps the sign, -1 gives -1 rather than 9; this check keeps the array access in
  // range.
  if (i < 0) throw Error::Runtime(RtErr::SubscriptOutOfRange, "clsVNAColorScheme.CustomTraceColor");
  return m_customTrace[static_cast<size_t>(i)];
}

void clsVNAColorScheme::SetCustomTraceColor(int32_t index, int32_t color) {
  const int32_t i = index % 10;
  if (i < 0) throw Error::Runtime(RtErr::SubscriptOutOfRange, "clsVNAColorScheme.CustomTraceColor");
  m_customTrace[static_cast<size_t>(i)] = color;
}

void clsVNAColorScheme::SetCustomPlotColors(int32_t val) {
  // Scheme 5 would copy the custom colours onto themselves. Scheme 0 stores the system colours
  // translated at the time of the call, and numbers outside 0..5 store black.
  if (val == 5) return;
  for (int e = 0; e < NrPlotColors; ++e) m_customPlot[static_cast<size_t>(e)] = PlotColorOf(val, PC_Background + e);
}

void clsVNAColorScheme::SetCustomTraceColors(int32_t val) {
  // Trace scheme 4 is the custom set itself and is left as it is; numbers outside 1..4 fill the
  // set with black.
  const int32_t scheme = val == 0 ? AutoTraceScheme() : val;
  if (scheme == 4) return;
  for (int32_t i = 0; i < 10; ++i) m_customTrace[static_cast<size_t>(i)] = TraceColorOf(scheme, i);
}
