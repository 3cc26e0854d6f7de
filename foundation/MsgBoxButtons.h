#pragma once

#include <array>
#include <cstdint>
#include <string>

// What the program's own message box shows and answers for a style word (the platform's message
// box constants of AppHooks.h): the low four bits pick the button group, bits 4 to 7 the icon;
// every other bit is ignored, and button 0 is always the default button.
struct MsgBoxButtons {
  // Captions of the three buttons ("&" marks the access key); only Visible ones show.
  std::array<std::string, 3> Captions{"Button 0", "Button 1", "Button 2"};
  std::array<bool, 3> Visible{true, false, false};
  // The button that Esc and the title bar's close stand for.
  int16_t CancelIndex = 0;
  // The answer of each button (MsgBox::Result...); 0 for a group that is none of the six known.
  std::array<int32_t, 3> Results{0, 0, 0};
  // "Critical", "Question", "Exclamation", "Information", or empty for no icon.
  std::string IconKey;

  // The answer of the pressed button (0 for an index out of 0..2).
  int32_t ResultOf(int16_t pressed) const;
};

MsgBoxButtons MsgBoxButtonsFor(int32_t buttons);
