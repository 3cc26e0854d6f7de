/*
 * Asks for a Touchstone file, reads it into the caller's object and, when asked, lets the user
 * pick a data set. When no dialog is passed in, the constructor makes and owns a Qt one.
 */
#include "sessions/ui/frmReadTouchstone.h"

#include <QInputDialog>
#include <QStringList>

#include "data/clsTouchStone.h"
#include "foundation/modFileDialog.h"
#include "foundation/modMain.h"
#include "foundation/ui/QtCommonDialog.h"

frmReadTouchstone::frmReadTouchstone(QWidget* owner, ICommonDialog* dialog) : m_owner(owner), m_dialog(dialog) {
  if (!m_dialog) {
    m_ownDialog = std::make_unique<QtCommonDialog>(owner);
    m_dialog = m_ownDialog.get();
  }
  PickDataSet = [this](const std::string& prompt, const std::vector<std::string>& names) -> int16_t {
    QStringList items;
    for (const std::string& n : names) items << QString::fromStdString(n);
    bool ok = false;
    const QString chosen = QInputDialog::getItem(m_owner, QString::fromStdString(prompt), "Data set:", items, 0,
                                                 false, &ok);
    // indexOf finds the first match, so same-named data sets all give the first one's number.
    return ok ? static_cast<int16_t>(items.indexOf(chosen) + 1) : int16_t{0};
  };
}

frmReadTouchstone::~frmReadTouchstone() = default;

int16_t frmReadTouchstone::GetTouchstone(const std::string& Prompt, clsTouchStone& TTData, bool PickDataset,
                                         bool /*ShowExtraFields*/) {
  const Collection<std::string> files =
      ShowFileDialog(*m_dialog, AppOptions.get(), FileName, Prompt, kFilter, 1, "*.s2p", false, true);
  if (files.Empty()) return 0;
  TTData.ReadTouchTone("", files.Item(1));
  // Stored only after the read returns, so a read that raises keeps the previous start name.
  FileName = files.Item(1);
  if (!TTData.IQData || TTData.IQData->Empty()) return 0;
  if (!PickDataset) return 1;
  std::vector<std::string> names;
  // A null data set gets an empty name so positions stay matched to the 1-based result.
  for (const clsIQData::Ptr& d : *TTData.IQData) names.push_back(d ? d->Name() : std::string());
  return PickDataSet ? PickDataSet(Prompt, names) : int16_t{1};
}
