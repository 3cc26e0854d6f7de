#pragma once

#include <QPointer>
#include <QStringList>

#include "foundation/modFileDialog.h"

class QWidget;

// The common dialog on Qt: ShowOpen and ShowSave run the platform's file dialog, owned by the
// given window. The filter's patterns are separated by ";" as the platform writes them; "*.*"
// means every file. DefaultExt may be written "*.txt", ".txt" or "txt". Cancelling raises error
// 32755 "Cancel was selected." (source "CommonDialog") when CancelError is set, else it empties
// FileName.
class QtCommonDialog : public ICommonDialog {
 public:
  explicit QtCommonDialog(QWidget* owner = nullptr) : m_owner(owner) {}

  void ShowOpen() override { Show(false); }
  void ShowSave() override { Show(true); }

  // The filter as the platform's dialog lists it: each description with its patterns in
  // parentheses at the end ("All files  (*)").
  static QStringList NameFilters(const std::string& filter);

 private:
  void Show(bool save);

  QPointer<QWidget> m_owner;
};
