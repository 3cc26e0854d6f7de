/*
 * Holds the fixed description of every graph view, one row per view number. As the column heading
 * names them, a row gives the label offered in lists, the graph title, a data type, the chart
 * kind, mode, axes, a measurement-type mask, the first axis's title and unit, its scale limits and
 * steps, automatic scaling and zoom. Find maps a view number to its row, and DefaultView picks the
 * view that a data type starts with. Rows 0, 15 and 16 have no label, and kOffers in
 * GraphSignalList lists none of them.
 */
#include "graph/GraphViews.h"

#include <array>
#include <cstddef>

namespace GraphViews {
namespace {

// The chart kinds used in the table's chart column.
constexpr int32_t Rect = 1, Smith = 2, Polar = 3;

// clang-format off
constexpr std::array<View, kViewCount> kViews = {{
  // label                    title                  type chart mode axes mask       axis 1 title unit    min   max   major minor auto  zoom
  {nullptr,                   "",                    0, Rect,  1, 3, 0,         "IVal",     "",    -2,   2,    0.2,  0.1,  true,  0},
  {"DetCal Offset",           "Cal Offset",          1, Rect,  3, 3, 256,       "Amp",      "dB",  -60,  0,    6,    12,   false, 2},
  {"DetCal Amp",              "Cal Amplitude",       1, Rect,  3, 3, 512,       "Amp",      "dB",  -40,  0,    4,    8,    false, 2},
  {"Cal Open",                "Cal Open",            1, Rect,  3, 3, 16,        "Amp",      "dB",  -50,  10,   6,    12,   false, 2},
  {"Cal Short",               "Cal Short",           1, Rect,  3, 3, 32,        "Amp",      "dB",  -50,  10,   6,    12,   false, 2},
  {"Cal Load",                "Cal Load",            1, Rect,  3, 3, 64,        "Amp",      "dB",  -50,  10,   6,    12,   false, 2},
  {"Cal Through",             "Cal Through",         1, Rect,  3, 3, 128,       "Amp",      "dB",  -50,  10,   6,    12,   false, 2},
  {"Cal Sink Impedance",      "Cal Sink",            1, Smith, 2, 1, 8,         "Z",        "Ohm", 0,    200,  10,   20,   true,  0},
  {"Cal Isolation",           "Cal Isolation",       1, Rect,  3, 3, 4,         "Amp",      "dB",  -50,  10,   6,    12,   false, 2},
  {"Gain",                    "Gain",                3, Rect,  3, 3, 2,         "Gain",     "dB",  -50,  10,   6,    12,   false, 2},
  {"Gain Polar",              "Gain",                3, Polar, 3, 3, 2,         "Gain",     "dB",  -50,  10,   6,    12,   false, 2, 24, 72},
  {"Return Loss",             "Return Loss",         2, Rect,  2, 3, 1,         "RL",       "dB",  -30,  0,    3,    6,    true,  0},
  {"SWR",                     "SWR",                 2, Rect,  2, 1, 1,         "SWR",      "",    1,    5,    8,    32,   true,  0},
  {"Impedance",               "Impedance",           2, Rect,  2, 3, 1,         "|Z|",      "Ohm", 0,    200,  10,   20,   true,  1},
  {"Impedance Smith",         "Impedance",           2, Smith, 2, 1, 1,         "Z",        "Ohm", 0,    200,  10,   20,   true,  0},
  {nullptr,                   "Admittance",          2, Rect,  2, 3, 1,         "|Y|",      "S",   0,    200,  10,   20,   true,  1},
  {nullptr,                   "Admittance",          2, Smith, 2, 1, 1,         "|Y|",      "S",   0,    200,  10,   20,   true,  0},
  {"Cal Isrc",                "Isrc",                2, Rect,  2, 3, 112,       "I",        "A",   0,    0.2,  10,   20,   true,  1},
  {"Cal Source Match",        "Source Match",        2, Rect,  3, 3, 112,       "|Z|",      "dB",  -50,  0,    10,   20,   false, 1},
  {"Cal Load Match",          "Load Match",          3, Rect,  2, 3, 112,       "|Z|",      "Ohm", -50,  0,    10,   20,   true,  1},
  {"DetCal IQ",               "Cal IQ",              1, Rect,  3, 3, 1024,      "Amp",      "dB",  -50,  10,   6,    12,   false, 2},
  {"DetCal Deep Isolation",   "Cal Deep Isolation",  1, Rect,  3, 3, 0x10000,   "Amp",      "dB",  -60,  0,    6,    12,   false, 2},
  {"DetCal IQ Isolation",     "Cal IQ Isolation",    1, Rect,  3, 3, 0x20000,   "Amp",      "dB",  -50,  10,   6,    12,   false, 2},
  {"Cal Source Impedance",    "Cal Source",          1, Smith, 2, 1, 112,       "Z",        "Ohm", 0,    200,  10,   20,   true,  0},
  {"Forward Loss",            "Forward Loss",        2, Rect,  2, 1, 1,         "FL",       "dB",  0,    3,    6,    30,   true,  0},
  {"Cal Directivity",         "Directivity",         2, Rect,  3, 3, 112,       "Dir",      "dB",  -50,  0,    10,   20,   false, 1},
  {"Cal Reflection",          "Reflection Tracking", 2, Rect,  3, 3, 112,       "Ref",      "dB",  -50,  0,    10,   20,   false, 1},
  {"Cal BC",                  "Bridge C",            2, Rect,  3, 3, 112,       "Bridge C", "dB",  -50,  0,    10,   20,   false, 1},
  {"Through Data",            "Through Data",        3, Rect,  3, 3, 2,         "P",        "dB",  -50,  10,   6,    12,   true,  1},
  {"Return Data",             "Return Data",         2, Rect,  3, 3, 1,         "P",        "dB",  -50,  10,   6,    12,   true,  1},
  {"Cal Through Path",        "Cal Through Path",    1, Rect,  3, 3, 0x800000,  "Amp",      "dB",  -50,  10,   6,    12,   false, 2},
  {"Level",                   "Level",               4, Rect,  3, 3, 0x1000000, "Level",    "dB",  -50,  10,   6,    12,   false, 2},
  {"TDR Return Loss",         "Return Loss",         2, Rect,  2, 3, 1,         "RL",       "dB",  -30,  0,    3,    6,    true,  0},
  {"TDR Impedance",           "Impedance",           2, Rect,  2, 3, 1,         "|Z|",      "Ohm", 0,    200,  10,   20,   true,  1},
  {"TDR Impedance Smith",     "Impedance",           2, Smith, 2, 1, 1,         "Z",        "Ohm", 0,    200,  10,   20,   true,  0},
  {"TDR Gain",                "Gain",                3, Rect,  3, 3, 2,         "Gain",     "dB",  -50,  10,   6,    12,   false, 2},
  {"TDR Cal Through",         "Cal Through TDR",     1, Rect,  3, 3, 128,       "Amp",      "dB",  -50,  10,   6,    12,   false, 2},
  {"Gain Linear",             "Gain",                3, Rect,  2, 3, 2,         "Gain",     "*",   0,    10,   10,   20,   true,  1},
}};
// clang-format on

}  // namespace

const View* Find(int32_t view) {
  // Both ends are checked, so a negative number or one past the table gives null instead of a read
  // outside it.
  if (view < 0 || view >= kViewCount) return nullptr;
  // A pointer into the constant table; it stays valid for the program's whole run and the caller
  // does not own it.
  return &kViews[static_cast<std::size_t>(view)];
}

// Each default is a row whose type column equals dataType: 1 gives view 3 (Cal Open), 2 gives 11
// (Return Loss), 3 gives 9 (Gain) and 4 gives 31 (Level).
int32_t DefaultView(int32_t dataType) {
  switch (dataType) {
    // Type 0 gives view 0, the unlabelled row whose type is 0.
    case 0: return 0;
    case 1: return 3;
    case 2: return 11;
    case 3: return 9;
    case 4: return 31;
    // Any other type gives -1, which Find turns into null.
    default: return -1;
  }
}

}  // namespace GraphViews
