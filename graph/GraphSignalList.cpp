/*
 * Builds the Graph Type dialog's list from the fixed kOffers table and keeps the dialog's
 * selection and working copy. FillSignalList walks kOffers in order, dropping diagnostic entries
 * when debugMode is off and entries whose rule the mask fails. GraphTypeChoice::Begin fills its
 * list from it, and Select works only on its own copy until Finish copies that copy back into the
 * caller's descriptor.
 */
#include "graph/GraphSignalList.h"

#include <array>

#include "graph/GraphViews.h"

namespace {

// How an entry's condition reads the mask: always, any of the bits, or all of them.
enum class Need { Always, Any, All };

struct Offer {
  int32_t View;
  bool Diagnostic;
  Need Rule;
  int32_t Bits;
};

// The bits 16, 32 and 64 together, which are the masks of views 3, 4 and 5 in GraphViews.
constexpr int32_t kOpenShortLoad = 112;

// clang-format off
constexpr std::array<Offer, 35> kOffers = {{
  {21, true,  Need::Always, 0},
  {1,  true,  Need::Always, 0},
  {2,  true,  Need::Always, 0},
  {22, true,  Need::Any,    0x20080},
  {20, true,  Need::Any,    0x480},
  {17, true,  Need::All,    kOpenShortLoad},
  {18, true,  Need::All,    kOpenShortLoad},
  {19, true,  Need::All,    kOpenShortLoad},
  {25, true,  Need::All,    kOpenShortLoad},
  {26, true,  Need::All,    kOpenShortLoad},
  {27, true,  Need::All,    kOpenShortLoad},
  {29, true,  Need::Any,    1},
  {28, true,  Need::Any,    2},
  // Offered on the sink-impedance bit, not on the through-path bit of the view's own mask.
  {30, true,  Need::Any,    8},
  {32, true,  Need::Any,    1},
  {33, true,  Need::Any,    1},
  {34, true,  Need::Any,    1},
  {35, true,  Need::Any,    2},
  {36, true,  Need::Any,    2},
  {3,  false, Need::Any,    16},
  {4,  false, Need::Any,    32},
  {5,  false, Need::Any,    64},
  {8,  false, Need::Any,    4},
  {6,  false, Need::Any,    128},
  {7,  false, Need::Any,    8},
  {23, false, Need::All,    kOpenShortLoad},
  {11, false, Need::Any,    1},
  {24, false, Need::Any,    1},
  {12, false, Need::Any,    1},
  {13, false, Need::Any,    1},
  {14, false, Need::Any,    1},
  {9,  false, Need::Any,    2},
  {37, false, Need::Any,    2},
  {10, false, Need::Any,    2},
  {31, false, Need::Any,    0x1000000},
}};
// clang-format on

bool Allows(const Offer& o, int32_t mask) {
  // Example for Need::All with kOpenShortLoad: mask 0x70 passes, but mask 0x30 fails since 0x30 &
  // 112 = 0x30, not 112.
  if (mask == 0) return true;
  switch (o.Rule) {
    case Need::Always: return true;
    case Need::Any: return (mask & o.Bits) != 0;
    case Need::All: return (mask & o.Bits) == o.Bits;
  }
  return false;
}

}  // namespace

std::vector<SignalEntry> FillSignalList(int32_t mask, bool debugMode) {
  std::vector<SignalEntry> list;
  for (const Offer& o : kOffers) {
    // Example: with debugMode off and mask 2 the list is Gain, Gain Linear and Gain Polar (views
    // 9, 37, 10).
    if (o.Diagnostic && !debugMode) continue;
    if (!Allows(o, mask)) continue;
    // Every view in kOffers has a labelled row in GraphViews, so Find's result and its Label are
    // used unchecked.
    list.push_back({GraphViews::Find(o.View)->Label, o.View});
  }
  return list;
}

void GraphTypeChoice::Begin(const clsGraphDescriptor& gd, int32_t mask, bool debugMode) {
  // A fresh copy is made on each call, so defaults applied during an earlier call never carry
  // over.
  m_copy = std::make_shared<clsGraphDescriptor>();
  m_copy->CopyFrom(gd);
  m_entries = FillSignalList(mask, debugMode);
  m_selected = -1;
  const int32_t current = FindCurrentSignal();
  if (current >= 0) Select(current);
}

void GraphTypeChoice::Select(int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(m_entries.size())) {
    m_selected = -1;
    return;
  }
  m_selected = index;
  // SetDefaults acts on the working copy, never on the caller's descriptor.
  m_copy->SetDefaults(0, m_entries[static_cast<size_t>(index)].View);
  const int32_t current = FindCurrentSignal();
  // When the copy's view is not listed, the selection stays at index.
  if (current >= 0) m_selected = current;
}

bool GraphTypeChoice::Finish(bool accepted, clsGraphDescriptor& gd) {
  // !m_copy covers a Finish called before any Begin.
  if (!accepted || !m_copy) return false;
  if (m_selected >= 0) m_copy->SetGraphSignal(m_entries[static_cast<size_t>(m_selected)].View);
  gd.CopyFrom(*m_copy);
  return true;
}

int32_t GraphTypeChoice::FindCurrentSignal() const {
  for (size_t i = 0; i < m_entries.size(); ++i)
    if (m_entries[i].View == m_copy->GraphSignal()) return static_cast<int32_t>(i);
  return -1;
}
