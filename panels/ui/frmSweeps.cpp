/*
 * Wraps SweepManagerLogic in a modal dialog. The buttons call into the logic, and the logic's
 * Changed event runs Sync, which redraws the list, selection and button states from it. GetSweep
 * brackets exec with the logic's Begin and End, and Load and Unload restore and save the window
 * placement around it.
 */
#include "panels/ui/frmSweeps.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>

#include "foundation/ui/QtFormKit.h"
#include "foundation/ui/QtFormPlacement.h"
#include "panels/ui/uctVNASweep.h"

// uctSweep is declared before m_logic, so its nullptr default is set first; BuildEditor's
// assignment then stands while m_logic is built over the editor.
frmSweeps::frmSweeps(QWidget* parent) : QDialog(parent), m_logic(*BuildEditor()) {
  setObjectName("frmSweeps");
  setWindowTitle("Sweep Manager");
  BuildControls();
  m_logic.Changed.Connect([this] { Sync(); });
  // Edits in the sweep editor reach the logic through EditorDirtyChange.
  uctSweep->DirtyChange.Connect([this](bool d) { m_logic.EditorDirtyChange(d); });
}

frmSweeps::~frmSweeps() { RemoveLoadedForm(this); }

uctVNASweep* frmSweeps::BuildEditor() {
  uctSweep = new uctVNASweep(this);
  uctSweep->setObjectName("uctSweep");
  return uctSweep;
}

void frmSweeps::BuildControls() {
  setFont(FormFont(8));
  SetFixedClientTwips(this, 15300, 9000);
  fraSweeps = new QGroupBox("Sweeps", this);
  fraSweeps->setObjectName("fraSweeps");
  PlaceTwips(fraSweeps, 120, 60, 2700, 5580);
  lstSweeps = new QListWidget(fraSweeps);
  lstSweeps->setObjectName("lstSweeps");
  PlaceTwips(lstSweeps, 120, 300, 2460, 5160);
  // All four sweep buttons share one width and height and stack down the left side, each placed
  // 480 twips below the last.
  auto button = [this](const char* caption, const char* name, double top) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(name);
    PlaceTwips(b, 240, top, 2460, 420);
    return b;
  };
  cmdAddSweep = button("New", "cmdAddSweep", 5820);
  cmdSaveSweep = button("Save", "cmdSaveSweep", 6300);
  cmdSaveSweepAs = button("Save As", "cmdSaveSweepAs", 6780);
  cmdRemoveSweep = button("Delete", "cmdRemoveSweep", 7260);
  cmdOk = new QPushButton("Select", this);
  cmdOk->setObjectName("cmdOk");
  cmdOk->setDefault(true);
  PlaceTwips(cmdOk, 12720, 8460, 1185, 420);
  cmdCancel = new QPushButton("Close", this);
  cmdCancel->setObjectName("cmdCancel");
  PlaceTwips(cmdCancel, 13995, 8460, 1185, 420);
  PlaceTwips(uctSweep, 2940, 0, 12300, 8400);
  connect(lstSweeps, &QListWidget::currentRowChanged, this, [this](int row) { lstSweeps_Click(row); });
  connect(lstSweeps, &QListWidget::itemDoubleClicked, this, [this] { cmdOk_Click(); });
  connect(cmdAddSweep, &QPushButton::clicked, this, [this] { m_logic.New(); });
  connect(cmdSaveSweep, &QPushButton::clicked, this, [this] { m_logic.Save(); });
  connect(cmdSaveSweepAs, &QPushButton::clicked, this, [this] { m_logic.SaveAs(); });
  connect(cmdRemoveSweep, &QPushButton::clicked, this, [this] { m_logic.Delete(); });
  connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
  connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
  // This first Sync fills the list and button states before the dialog is ever shown.
  Sync();
}

void frmSweeps::Load() {
  if (m_loaded) return;
  // Placement is restored only on the first Load; later calls return early until Unload.
  LoadFormPlacement(this, true);
  m_loaded = true;
  AddLoadedForm(this);
}

void frmSweeps::Unload() {
  if (!m_loaded) return;
  SaveFormPlacement(this);
  hide();
  m_loaded = false;
  RemoveLoadedForm(this);
}

std::string frmSweeps::GetSweep(const std::shared_ptr<clsVNASweepManager>& VNASweepManager,
                                const std::string& SweepName) {
  Load();
  // Begin must come before exec so the list and editor show this set and SweepName when the dialog
  // appears.
  m_logic.Begin(VNASweepManager, SweepName);
  exec();
  // Close asked its question before the form hid, so the unload always goes ahead.
  const std::string result = m_logic.End();
  // Unload saves the placement and clears m_loaded, so the next GetSweep restores it again.
  Unload();
  return result;
}

void frmSweeps::Sync() {
  // m_syncing keeps clear and setCurrentRow from feeding currentRowChanged back into ListClick.
  m_syncing = true;
  const auto& names = m_logic.Names();
  // The list is rebuilt only when the names differ. The same three names in the same order keep
  // their items, and only the current row moves.
  bool same = lstSweeps->count() == static_cast<int>(names.size());
  for (int i = 0; same && i < lstSweeps->count(); ++i)
    same = lstSweeps->item(i)->text().toStdString() == names[static_cast<size_t>(i)];
  if (!same) {
    lstSweeps->clear();
    for (const std::string& n : names) lstSweeps->addItem(QString::fromStdString(n));
  }
  lstSweeps->setCurrentRow(m_logic.ListIndex());
  cmdSaveSweep->setEnabled(m_logic.SaveEnabled());
  cmdSaveSweepAs->setEnabled(m_logic.SaveAsEnabled());
  cmdRemoveSweep->setEnabled(m_logic.DeleteEnabled());
  m_syncing = false;
}

void frmSweeps::lstSweeps_Click(int row) {
  if (m_syncing) return;
  m_logic.ListClick(row);
}

void frmSweeps::cmdOk_Click() {
  // Select decides whether the dialog may close; a false result keeps it open.
  if (m_logic.Select()) hide();
}

void frmSweeps::cmdCancel_Click() {
  if (m_logic.Close()) hide();
}

// Once Select or Close has hidden the dialog, a close event is accepted without asking again.
void frmSweeps::closeEvent(QCloseEvent* event) {
  // The title bar's close acts as Close: Cancel in the save question keeps the dialog open.
  // Asked here once: the dialog's own close handling would run Close a second time.
  if (isVisible() && !m_logic.Close()) event->ignore();
  else event->accept();
}
