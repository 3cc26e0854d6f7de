/*
 * Turns the contents of a list-view control into text for the clipboard. ListViewToText first maps
 * each shown position to a column index. It then measures each column's widest header or cleaned
 * cell in UTF-8 characters, and writes the header, an optional dashed rule and one line per item.
 * The helpers in the anonymous namespace do the counting, cleaning and padding. The busy cursor is
 * switched on for the run and set back to its earlier state at the end.
 */
#include "foundation/modListView.h"

#include <vector>

#include "foundation/AppHooks.h"
#include "foundation/modHelpers.h"

namespace {

// Length in characters of UTF-8 text.
size_t CharCount(const std::string& s) {
  // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so each code point counts
  // once: "é" is two bytes but gives 1.
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

std::string CleanCell(const std::string& text) {
  // LF becomes "| " before CR is dropped, so a CR LF pair gives "| " once and a lone CR
  // disappears: "ab\r\ncd" becomes "ab| cd".
  return ReplaceText(ReplaceText(ReplaceText(text, "\n", "| "), "\r", ""), "\t", " ");
}

std::string Blanks(size_t n) { return std::string(n, ' '); }

}  // namespace

std::string ListViewToText(const IListView& lv, bool tabSeparated) {
  const int32_t columns = lv.ColumnCount();
  if (columns <= 0) return {};
  IAppHooks* hooks = AppHooks();
  // The state found on entry is kept so an outer busy period is not ended here; with no hooks the
  // cursor is left alone.
  const bool wasBusy = hooks && hooks->BusyCursor();
  if (hooks) hooks->SetBusyCursor(true);

  // order[p - 1] = index of the column shown at position p.
  std::vector<int32_t> order(static_cast<size_t>(columns), 0);
  // For each position p, the first column that reports p wins; a column reporting a position
  // outside 1..columns matches no p.
  for (int32_t p = 1; p <= columns; ++p)
    for (int32_t c = 1; c <= columns; ++c)
      if (lv.ColumnPosition(c) == p) {
        order[static_cast<size_t>(p - 1)] = c;
        break;
      }
  // A column whose position is out of step still shows, in index order.
  for (int32_t p = 1; p <= columns; ++p)
    if (order[static_cast<size_t>(p - 1)] == 0) order[static_cast<size_t>(p - 1)] = p;

  // Indexed by column number with slot 0 unused, so width[c] and align[c] follow the control's
  // 1-based numbering.
  std::vector<size_t> width(static_cast<size_t>(columns) + 1, 0);
  std::vector<int32_t> align(static_cast<size_t>(columns) + 1, 0);
  for (int32_t c = 1; c <= columns; ++c) {
    // Widths start at the header's length, so a column with short cells still fits its title.
    width[static_cast<size_t>(c)] = CharCount(lv.ColumnText(c));
    align[static_cast<size_t>(c)] = lv.ColumnAlignment(c);
  }
  const int32_t items = lv.ItemCount();
  for (int32_t i = 1; i <= items; ++i)
    for (int32_t c : order) {
      // Measured after cleaning because the cleaned text is what gets written; "ab\r\ncd" counts
      // as 6.
      size_t len = CharCount(CleanCell(lv.CellText(i, c)));
      if (len > width[static_cast<size_t>(c)]) width[static_cast<size_t>(c)] = len;
    }

  std::string text;
  for (size_t p = 0; p < order.size(); ++p) {
    int32_t c = order[p];
    std::string head = lv.ColumnText(c);
    if (tabSeparated) {
      if (p) text += '\t';
      text += head;
    } else {
      if (p) text += ' ';
      // Pads to the column width: a header "Freq" in a 9-wide column gets 5 blanks.
      text += head + Blanks(width[static_cast<size_t>(c)] - CharCount(head));
    }
  }
  text += "\r\n";
  if (!tabSeparated) {
    for (size_t p = 0; p < order.size(); ++p) {
      if (p) text += ' ';
      text += std::string(width[static_cast<size_t>(order[p])], '-');
    }
    text += "\r\n";
  }
  for (int32_t i = 1; i <= items; ++i) {
    for (size_t p = 0; p < order.size(); ++p) {
      int32_t c = order[p];
      std::string cell = CleanCell(lv.CellText(i, c));
      if (tabSeparated) {
        if (p) text += '\t';
        text += cell;
        continue;
      }
      if (p) text += ' ';
      size_t pad = width[static_cast<size_t>(c)] - CharCount(cell);
      switch (align[static_cast<size_t>(c)]) {
        case 1: text += Blanks(pad) + cell; break;
        // Width 7 and cell "abc" give pad 4: two blanks before and two after; a pad of 3 gives two
        // before and one after.
        case 2: text += Blanks((pad + 1) / 2) + cell + Blanks(pad / 2); break;  // the odd blank goes before
        default: text += cell + Blanks(pad); break;
      }
    }
    text += "\r\n";
  }
  // Puts back the cursor state found on entry.
  if (hooks) hooks->SetBusyCursor(wasBusy);
  return text;
}
