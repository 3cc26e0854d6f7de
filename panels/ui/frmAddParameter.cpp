/*
 * Runs a modal picker over a parameter collection. GetNewParameter loads the form once, points
 * m_params at the caller's collection, fills the tree from AddParameter::Rows and runs exec. It
 * returns the clicked row's parameter only when Ok or a double click ended the dialog. Each row
 * keeps an index into m_rowParams, so sorting the tree never breaks the link between a row and its
 * parameter. Unload drops the rows, the collection pointer and the choice.
 */
#include "panels/ui/frmAddParameter.h"

#include <QEvent>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>

#include "foundation/modMain.h"
#include "foundation/ui/QtFormKit.h"
#include "panels/AddParameterRules.h"

namespace {
// The item data role for a row's index into m_rowParams; the header's column keys use plain
// UserRole.
constexpr int kParamRole = Qt::UserRole + 1;
}

frmAddParameter::frmAddParameter(QWidget* parent) : QDialog(parent) {
  setObjectName("frmAddParameter");
  setWindowTitle("Add Sweep Parameter");
}

frmAddParameter::~frmAddParameter() { RemoveLoadedForm(this); }

void frmAddParameter::BuildControls() {
  // The controls are built once, and a later call finds the tree and returns.
  if (lvwParams) return;
  setFont(FormFont(9));
  SetFixedClientTwips(this, 5400, 4200);
  lvwParams = new QTreeWidget(this);
  lvwParams->setObjectName("lvwParams");
  lvwParams->setRootIsDecorated(false);
  lvwParams->setUniformRowHeights(true);
  lvwParams->setAllColumnsShowFocus(true);
  lvwParams->setHeaderLabels({"Parameter", "Type"});
  // Keys stored under UserRole let FillList find a column by key rather than by its visible text.
  lvwParams->headerItem()->setData(0, Qt::UserRole, "Parameter");
  lvwParams->headerItem()->setData(1, Qt::UserRole, "Type");
  lvwParams->setColumnWidth(0, TwipsToPx(1800, this));
  lvwParams->setColumnWidth(1, TwipsToPx(1100, this));
  PlaceTwips(lvwParams, 120, 120, 3975, 3960);
  // Double clicks are caught on the viewport through eventFilter.
  lvwParams->viewport()->installEventFilter(this);
  cmdOk = new QPushButton("Ok", this);
  cmdOk->setObjectName("cmdOk");
  cmdOk->setDefault(true);
  PlaceTwips(cmdOk, 4215, 120, 1065, 375);
  cmdCancel = new QPushButton("Cancel", this);
  cmdCancel->setObjectName("cmdCancel");
  PlaceTwips(cmdCancel, 4215, 600, 1065, 375);
  connect(lvwParams, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { lvwParams_ItemClick(item); });
  connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
  connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

void frmAddParameter::Load() {
  if (m_loaded) return;
  BuildControls();
  m_loaded = true;
  AddLoadedForm(this);
}

void frmAddParameter::Unload() {
  if (!m_loaded) return;
  m_loaded = false;
  RemoveLoadedForm(this);
  hide();
  m_params = nullptr;
  m_rowParams.clear();
  m_selected.reset();
}

SweepParameterPtr frmAddParameter::GetNewParameter(const std::string& Prompt,
                                                   const Collection<SweepParameterPtr>& Params) {
  Load();
  m_params = &Params;
  m_selected.reset();
  setWindowTitle(QString::fromStdString(Prompt));
  FillList();
  m_accepted = false;
  // exec returns when a click handler hides the dialog; m_accepted tells Ok or a double click
  // apart from Cancel.
  exec();
  // Ok without a clicked row leaves m_selected empty, so the result is null, as after Cancel.
  SweepParameterPtr chosen = m_accepted ? m_selected : nullptr;
  m_params = nullptr;
  return chosen;
}

void frmAddParameter::FillList() {
  const bool debug = DebugModeOn();
  lvwParams->setSortingEnabled(false);
  // Items and m_rowParams are emptied together, so the indexes stored in new rows start again at
  // 0.
  lvwParams->clear();
  m_rowParams.clear();
  if (debug) {
    // The diagnostic columns are added once and then kept.
    for (const char* key : {"Primary", "Handle"}) {
      bool present = false;
      for (int c = 0; c < lvwParams->columnCount(); ++c)
        present = present || lvwParams->headerItem()->data(c, Qt::UserRole).toString() == key;
      if (present) continue;
      const int c = lvwParams->columnCount();
      lvwParams->setColumnCount(c + 1);
      lvwParams->headerItem()->setText(c, key);
      lvwParams->headerItem()->setData(c, Qt::UserRole, key);
      lvwParams->setColumnWidth(c, TwipsToPx(800, this));
    }
  }
  // With no collection the list stays empty, but any debug columns are already in place.
  if (!m_params) return;
  for (const AddParameter::Row& r : AddParameter::Rows(*m_params, debug)) {
    auto* item = new QTreeWidgetItem(lvwParams);
    item->setText(0, QString::fromStdString(r.parameter));
    item->setText(1, QString::fromStdString(r.type));
    if (debug) {
      item->setText(2, QString::fromStdString(r.primary));
      item->setText(3, QString::fromStdString(r.handle));
    }
    // The index travels with the row: the third row added keeps index 2 wherever sorting moves it.
    item->setData(0, kParamRole, static_cast<int>(m_rowParams.size()));
    m_rowParams.push_back(r.par);
  }
  if (debug) {
    // Sorted by "Primary" alone, so rows of equal text keep the collection's order.
    lvwParams->header()->setSortIndicator(2, Qt::AscendingOrder);
    lvwParams->setSortingEnabled(true);
  }
  // Nothing is preselected, so the user must click a row before Ok returns a parameter.
  lvwParams->setCurrentItem(nullptr);
  lvwParams->clearSelection();
}

SweepParameterPtr frmAddParameter::RowParameter(int row) const {
  const QTreeWidgetItem* item = lvwParams ? lvwParams->topLevelItem(row) : nullptr;
  if (!item) return nullptr;
  const int i = item->data(0, kParamRole).toInt();
  // A stored index outside m_rowParams gives null rather than reading past the vector.
  return i >= 0 && i < static_cast<int>(m_rowParams.size()) ? m_rowParams[static_cast<size_t>(i)] : nullptr;
}

bool frmAddParameter::eventFilter(QObject* watched, QEvent* event) {
  if (lvwParams && watched == lvwParams->viewport() && event->type() == QEvent::MouseButtonDblClick) {
    lvwParams_DblClick();
    // Returning false lets the viewport go on with its own double-click handling after the choice
    // is taken.
    return false;
  }
  return QDialog::eventFilter(watched, event);
}

void frmAddParameter::lvwParams_ItemClick(QTreeWidgetItem* item) {
  if (!item) return;
  const int i = item->data(0, kParamRole).toInt();
  if (i >= 0 && i < static_cast<int>(m_rowParams.size())) m_selected = m_rowParams[static_cast<size_t>(i)];
}

void frmAddParameter::lvwParams_DblClick() {
  // A double click before any row was clicked leaves the dialog open.
  if (!m_selected) return;
  m_accepted = true;
  hide();
}

void frmAddParameter::cmdOk_Click() {
  m_accepted = true;
  hide();
}

void frmAddParameter::cmdCancel_Click() { hide(); }
