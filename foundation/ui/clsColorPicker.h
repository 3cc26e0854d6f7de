#pragma once

#include <array>
#include <cstdint>

class QWidget;

// The colour dialog with 16 remembered custom colours (all black at first). Colours are 0xBBGGRR.
class clsColorPicker {
 public:
  int32_t NrCustomColors() const { return 16; }
  // Index 0..15; others raise Subscript out of range.
  int32_t CustomColor(int32_t index) const;
  void SetCustomColor(int32_t index, int32_t color);

  // Runs the colour dialog, owned by parent, starting on initColor (a system colour value is
  // translated; 0 is black). Returns the chosen colour, or -1 when the user cancelled. The custom
  // colours the user set in the dialog stay for the next call. The dialog always shows its full
  // form, so fullOpen changes nothing.
  int32_t ShowColorDialog(QWidget* parent = nullptr, bool fullOpen = false, int32_t initColor = 0);

 private:
  std::array<int32_t, 16> m_custom{};
};
