/*
 * Runs a QFileDialog set up from the common dialog's public fields and writes the outcome back
 * into them. FileName always receives the result, and FilterIndex is updated when a listed filter
 * was chosen. NameFilters converts the filter text into Qt's form. A multiple selection is packed
 * into one NUL-separated string.
 */
#include "foundation/ui/QtCommonDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>

#include "platform/Error.h"

namespace {

constexpr int32_t kCancelSelected = 32755;

QString Suffix(const std::string& defaultExt) {
  QString s = QString::fromStdString(defaultExt);
  if (s.startsWith("*.")) s.remove(0, 2);
  else if (s.startsWith('.')) s.remove(0, 1);
  // "*.txt" and ".txt" both give "txt". "*.*" leaves "*", and any wildcard means no default
  // suffix.
  return s.contains('*') || s.contains('?') ? QString() : s;
}

}  // namespace

QStringList QtCommonDialog::NameFilters(const std::string& filter) {
  const QStringList parts = QString::fromStdString(filter).split('|');
  QStringList filters;
  // Parts come in pairs of description and patterns; a trailing description without patterns is
  // dropped. "Text (*.txt)|*.txt;*.log|All|*.*" gives "Text (*.txt *.log)" and "All (*)".
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns;
    for (QString p : parts[i + 1].split(';', Qt::SkipEmptyParts)) {
      p = p.trimmed();
      patterns << (p == "*.*" ? QString("*") : p);
    }
    // Qt takes the patterns from the last parentheses of the description: put the real ones there.
    QString description = parts[i];
    description.remove(QRegularExpression("\\s*\\([^()]*\\)\\s*$"));
    filters << QString("%1 (%2)").arg(description.isEmpty() ? patterns.join(' ') : description, patterns.join(' '));
  }
  return filters;
}

void QtCommonDialog::Show(bool save) {
  QFileDialog dialog(m_owner, QString::fromStdString(DialogTitle));
  dialog.setObjectName("dlgFile");
  const QStringList filters = NameFilters(Filter);
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    // FilterIndex counts from 1; a value out of range keeps the dialog's first filter.
    if (FilterIndex >= 1 && FilterIndex <= filters.size()) dialog.selectNameFilter(filters[FilterIndex - 1]);
  }
  if (!InitDir.empty()) dialog.setDirectory(QString::fromStdString(InitDir));
  dialog.setDefaultSuffix(Suffix(DefaultExt));
  if (save) {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Overwrite confirmation is switched off unless OverwritePrompt is set.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, (Flags & FileDialogFlags::OverwritePrompt) == 0);
  } else {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // AllowMultiSelect takes precedence over FileMustExist.
    if (Flags & FileDialogFlags::AllowMultiSelect) dialog.setFileMode(QFileDialog::ExistingFiles);
    else if (Flags & FileDialogFlags::FileMustExist) dialog.setFileMode(QFileDialog::ExistingFile);
    else dialog.setFileMode(QFileDialog::AnyFile);
  }
  if (!FileName.empty()) dialog.selectFile(QString::fromStdString(FileName));

  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    // FileName is emptied before the error is raised, so a caller that catches it also sees no
    // name.
    FileName.clear();
    if (CancelError) throw Error(kCancelSelected, "CommonDialog", "Cancel was selected.");
    return;
  }
  const QStringList files = dialog.selectedFiles();
  const int chosen = static_cast<int>(filters.indexOf(dialog.selectedNameFilter()));
  // With no filters, or a selected filter not in the list, indexOf gives -1 and FilterIndex stays
  // as it was.
  if (chosen >= 0) FilterIndex = static_cast<int16_t>(chosen + 1);
  if (files.size() == 1) {
    FileName = QDir::toNativeSeparators(files.front()).toStdString();
    return;
  }
  // Several files: the folder, then each name, separated by NUL characters.
  std::string result = QDir::toNativeSeparators(QFileInfo(files.front()).absolutePath()).toStdString();
  for (const QString& f : files) {
    result += '\0';
    result += QFileInfo(f).fileName().toStdString();
  }
  FileName = result;
}
