/*
 * Prepares the caller's common dialog from a proposed file name and the defaults, shows it while
 * the on-screen keyboard shows its alpha layout, and splits its NUL-separated result into full
 * names. The keyboard is set through clsOptions, and its errors are logged rather than passed on.
 */
#include "foundation/modFileDialog.h"

#include <filesystem>
#include <system_error>

#include "foundation/AppServices.h"
#include "foundation/clsFile.h"
#include "foundation/clsOptions.h"
#include "foundation/modMain.h"
#include "platform/Error.h"

namespace {

// The keyboard follows the dialog where it can; a keyboard that fails is no reason to fail the dialog.
void SetKeyboard(clsOptions* options, int32_t state) {
  if (!options) return;
  try {
    options->SetUkvScreenState(state);
  } catch (const Error& e) {
    LogErrorReport(e.Number, e.Description, e.Source);
  }
}

}  // namespace

void SplitFileDialogResult(const std::string& result, Collection<std::string>* files) {
  if (!files) return;
  files->Clear();
  // Without a NUL the result is one full name; otherwise the first part is the folder and each
  // later part a file name, so "/d\0a\0b" gives "/d/a" and "/d/b".
  const size_t nul = result.find('\0');
  if (nul == std::string::npos) {
    files->Add(result);
    return;
  }
  std::string folder = result.substr(0, nul);
  if (folder.empty() || (folder.back() != '/' && folder.back() != '\\')) folder += '/';
  size_t start = nul + 1;
  for (size_t next = result.find('\0', start); next != std::string::npos; next = result.find('\0', start)) {
    files->Add(folder + result.substr(start, next - start));
    start = next + 1;
  }
  // The text after the last NUL is added only when it is non-empty, so a trailing NUL adds no
  // empty name.
  if (start < result.size()) files->Add(folder + result.substr(start));
}

Collection<std::string> ShowFileDialog(ICommonDialog& Dlg, clsOptions* Options, std::string FileName,
                                       const std::string& Title, const std::string& Filter, int16_t FilterIndex,
                                       const std::string& DefaultExt, bool MultiSelect, bool OpenDialog) {
  using namespace FileDialogFlags;
  Collection<std::string> files;
  clsFile proposed;
  proposed.SetFileName(FileName);
  Dlg.FileName = proposed.FileTitle();
  Dlg.InitDir = proposed.FilePath();
  Dlg.DialogTitle = Title.empty() ? modFileDialog::DefaultTitle : Title;
  Dlg.Filter = Filter.empty() ? modFileDialog::DefaultFilter : Filter;
  // FilterIndex is 1-based, so 0 selects the first filter.
  Dlg.FilterIndex = FilterIndex == 0 ? int16_t{1} : FilterIndex;
  Dlg.DefaultExt = DefaultExt.empty() ? modFileDialog::DefaultExtension : DefaultExt;
  Dlg.Flags = Explorer | HideReadOnly;
  if (MultiSelect) {
    Dlg.Flags |= AllowMultiSelect;
    Dlg.MaxFileSize = modFileDialog::MultiSelectMaxFileSize;
  }
  // An open dialog requires the file to exist; a save dialog asks before overwriting.
  Dlg.Flags |= OpenDialog ? FileMustExist : OverwritePrompt;
  // This makes a cancel throw, and the catch below turns that into an empty result.
  Dlg.CancelError = true;

  std::error_code ec;
  // The current folder is saved before the dialog so it can be restored after a cancel or failure;
  // if reading it fails, the path stays empty and nothing is restored.
  const std::filesystem::path folder = std::filesystem::current_path(ec);
  SetKeyboard(Options, SS_Alpha);
  try {
    if (OpenDialog) Dlg.ShowOpen();
    else Dlg.ShowSave();
    // An empty FileName after the dialog leaves files empty.
    if (!Dlg.FileName.empty()) SplitFileDialogResult(Dlg.FileName, &files);
    // Also after a dialog that ended without a name: the keyboard never outlives the dialog.
    SetKeyboard(Options, SS_None);
  } catch (const std::exception&) {
    // Cancelled or failed: nothing chosen, and the dialog leaves no trace.
    SetKeyboard(Options, SS_None);
    files.Clear();
    if (!folder.empty()) std::filesystem::current_path(folder, ec);
  }
  return files;
}
