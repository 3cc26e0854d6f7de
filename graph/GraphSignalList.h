#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graph/clsGraphDescriptor.h"

// What the "Graph Type" dialog offers and decides, without the window.

// One entry of the dialog's list: its text and the view it stands for.
struct SignalEntry {
  std::string Label;
  int32_t View = 0;
};

// The views a measurement-type mask allows, in the dialog's order; mask 0 offers every view. The
// diagnostic views come first and only with debugMode on.
std::vector<SignalEntry> FillSignalList(int32_t mask, bool debugMode);

// One call of the dialog: a working copy of the caller's descriptor, the list and its selection.
// Selecting an entry gives the copy that view's defaults; the caller's descriptor changes only in
// Finish after a confirmation.
class GraphTypeChoice {
 public:
  // A new working copy of gd, the list for mask, and the entry of the copy's view selected (which
  // applies that view's defaults to the copy); nothing selected when the view is not listed.
  void Begin(const clsGraphDescriptor& gd, int32_t mask, bool debugMode);
  // The user's or the code's change of the selection to the 0-based entry (-1 none): a listed
  // entry gives the copy its view's defaults, and the selection follows the copy's view again.
  void Select(int32_t index);
  // Confirmed: the selected entry's view (if any) into the copy, gd made equal to it, True.
  // Otherwise gd stays and the result is False.
  bool Finish(bool accepted, clsGraphDescriptor& gd);

  const std::vector<SignalEntry>& Entries() const { return m_entries; }
  // 0-based, -1 when nothing is selected.
  int32_t Selected() const { return m_selected; }
  const clsGraphDescriptor* WorkingCopy() const { return m_copy.get(); }

 private:
  // The first entry showing the copy's view, or -1; the selection is left alone when none does.
  int32_t FindCurrentSignal() const;

  clsGraphDescriptor::Ptr m_copy;
  std::vector<SignalEntry> m_entries;
  int32_t m_selected = -1;
};
