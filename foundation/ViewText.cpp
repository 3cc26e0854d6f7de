/*
 * Turns a file's bytes into viewer text, refusing empty data, and works out the text area, button
 * strip and Close button position from the window's inner size in twips.
 */
#include "foundation/ViewText.h"

#include <string_view>

#include "platform/Text.h"

bool BytesToViewText(const std::vector<uint8_t>& data, std::string& text) {
  if (data.empty()) return false;
  text = BytesToText(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
  return true;
}

std::optional<ViewTextLayout> LayoutViewText(double innerWidth, double innerHeight, double stripHeight,
                                             double closeWidth) {
  ViewTextLayout l;
  // For example, inner 6000 by 4000, strip 400 and Close 1200 give text {60, 60, 5880, 3420},
  // strip top 3540 and CloseLeft 4620.
  l.Text = {60, 60, innerWidth - 120, innerHeight - stripHeight - 180};
  l.Controls = {60, innerHeight - stripHeight - 60, innerWidth - 120, stripHeight};
  l.CloseLeft = l.Controls.Width - closeWidth - 60;
  if (l.Text.Width < 0 || l.Text.Height < 0 || l.CloseLeft < 0) return std::nullopt;
  return l;
}
