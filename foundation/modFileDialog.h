#pragma once

#include <cstdint>
#include <string>

#include "platform/Collection.h"

class clsOptions;

// The open and save dialogs of the program: one call fills in the defaults, starts in the folder
// of a proposed file, returns every chosen full name and has the on-screen keyboard show its alpha
// keyboard for as long as the dialog is open.

// Flags of the common dialog.
namespace FileDialogFlags {
constexpr int32_t OverwritePrompt = 0x2;
constexpr int32_t HideReadOnly = 0x4;
constexpr int32_t AllowMultiSelect = 0x200;
constexpr int32_t FileMustExist = 0x1000;
constexpr int32_t Explorer = 0x80000;
}  // namespace FileDialogFlags

// The caller's common dialog: the properties are set before ShowOpen or ShowSave, which show the
// dialog modally. Afterwards FileName holds the choice: one full name, or for several files the
// folder followed by each name, all separated by NUL characters. With CancelError set, cancelling
// raises an error; a dialog that cannot be shown raises one too.
class ICommonDialog {
 public:
  virtual ~ICommonDialog() = default;

  std::string FileName;
  std::string DialogTitle;
  // Descriptions and patterns separated by "|": "Text files (*.txt)|*.txt|All files  (*.*)|*.*".
  std::string Filter;
  // 1-based.
  int16_t FilterIndex = 0;
  std::string DefaultExt;
  std::string InitDir;
  int32_t Flags = 0;
  // Characters the result may take.
  int32_t MaxFileSize = 260;
  bool CancelError = false;

  virtual void ShowOpen() = 0;
  virtual void ShowSave() = 0;
};

namespace modFileDialog {
constexpr const char* DefaultTitle = "Open File(s)";
constexpr const char* DefaultFilter = "Text files (*.txt)|*.txt|All files  (*.*)|*.*";
constexpr const char* DefaultExtension = "*.txt";
constexpr int32_t MultiSelectMaxFileSize = 32000;
}  // namespace modFileDialog

// Shows Dlg as an open (OpenDialog) or save dialog and returns the full names chosen, in the
// dialog's order; empty when the user cancelled or the dialog failed, in which case the process's
// current folder is restored. FileName proposes folder and name (may be empty); empty texts and
// FilterIndex 0 take the defaults above. While the dialog is open the options' keyboard screen
// state is 3 (alpha keyboard), afterwards 0; the keyboard's failures are ignored. Options may be
// none. A failure while the dialog's properties are prepared reaches the caller.
Collection<std::string> ShowFileDialog(ICommonDialog& Dlg, clsOptions* Options, std::string FileName,
                                       const std::string& Title, const std::string& Filter, int16_t FilterIndex,
                                       const std::string& DefaultExt, bool MultiSelect, bool OpenDialog);

// Splits a dialog's result into full names (see ICommonDialog::FileName) into files, which is
// emptied first; nothing happens when files is none. The folder gets a "/" unless it ends in one.
void SplitFileDialogResult(const std::string& result, Collection<std::string>* files);
