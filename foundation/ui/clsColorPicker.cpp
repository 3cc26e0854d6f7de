/*
 * Keeps sixteen custom colours for each picker and lends them to the colour dialog's single shared
 * table for the length of one dialog call, copying them back afterwards. Out-of-range indices
 * raise the program's subscript error.
 */
#include "foundation/ui/clsColorPicker.h"

#include <QColorDialog>

#include "foundation/clsVNAColorScheme.h"
#include "foundation/ui/QtColors.h"
#include "platform/Error.h"

namespace {
void CheckIndex(int32_t index) {
  // The error names CustomColor for the setter as well.
  if (index < 0 || index > 15) throw Error::Runtime(RtErr::SubscriptOutOfRange, "clsColorPicker.CustomColor");
}
}  // namespace

int32_t clsColorPicker::CustomColor(int32_t index) const {
  CheckIndex(index);
  return m_custom[static_cast<size_t>(index)];
}

void clsColorPicker::SetCustomColor(int32_t index, int32_t color) {
  CheckIndex(index);
  m_custom[static_cast<size_t>(index)] = color;
}

int32_t clsColorPicker::ShowColorDialog(QWidget* parent, bool, int32_t initColor) {
  int32_t initial = 0;
  // An initColor of 0 stays black; a nonzero value that TranslateColor refuses becomes -1.
  if (initColor != 0 && !TranslateColor(initColor, initial)) initial = -1;
  // Qt keeps one set of custom colours for all its dialogs: lend it ours for this call.
  for (int i = 0; i < 16; ++i) QColorDialog::setCustomColor(i, ToQColor(m_custom[static_cast<size_t>(i)]));
  QColorDialog dialog(ToQColor(initial), parent);
  const bool chosen = dialog.exec() == QDialog::Accepted;
  // Copied back whether the user accepted or cancelled, so custom colours changed before a cancel
  // are kept too.
  for (int i = 0; i < 16; ++i) m_custom[static_cast<size_t>(i)] = FromQColor(QColorDialog::customColor(i));
  return chosen ? FromQColor(dialog.selectedColor()) : -1;
}
