/*
 * A modal dialog for choosing one graph's view. Its controls are built on the first Load and kept
 * while the form is unloaded and loaded again. GetGraphDescriptor loads the form, starts m_choice
 * on the caller's descriptor, fills the list from it and runs exec. OK and Cancel record
 * m_accepted and hide the dialog, which ends exec; m_choice.Finish then decides what reaches the
 * descriptor. List selection goes to m_choice through lstCalSignal_Click, and ShowSelection copies
 * m_choice's row back while signals are blocked, so the update does not trigger itself.
 */
#include "graph/ui/frmGraphDescriptor.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

#include "foundation/clsOptions.h"
#include "foundation/modMain.h"
#include "foundation/ui/QtFormKit.h"
#include "foundation/ui/QtFormPlacement.h"
#include "platform/Error.h"

namespace {

// Runs a handler; an error is shown with the common report and ends only that handler.
template <class Fn>
void Reported(const char* source, Fn fn) {
  try {
    fn();
  } catch (const Error& e) {
    // The error's own source wins when it has one; otherwise the handler's name is reported.
    ShowErrorReport(e.Number, e.Description, e.Source.empty() ? source : e.Source);
  } catch (const std::exception& e) {
    ShowErrorReport(RtErr::InvalidCall, e.what(), source);
  }
}

}  // namespace

frmGraphDescriptor::frmGraphDescriptor(QWidget* parent) : QDialog(parent) {
  setObjectName("frmGraphDescriptor");
  setWindowTitle("Graph Type");
}

frmGraphDescriptor::~frmGraphDescriptor() { RemoveLoadedForm(this); }

void frmGraphDescriptor::BuildControls() {
  // Controls are built only once: a later Load, after an Unload, finds lstCalSignal set and reuses
  // the existing widgets.
  if (lstCalSignal) return;
  setFont(FormFont(9));
  // All placement is in twips, and the client area is a fixed 4440 x 4800 twips.
  SetFixedClientTwips(this, 4440, 4800);
  Picture2 = new QWidget(this);
  Picture2->setObjectName("Picture2");
  PlaceTwips(Picture2, 0, 0, 3120, 4800);
  fraGraphType = new QGroupBox("View signal", Picture2);
  fraGraphType->setObjectName("fraGraphType");
  PlaceTwips(fraGraphType, 120, 150, 2880, 4530);
  Label3 = new QLabel("Signal:", fraGraphType);
  Label3->setObjectName("Label3");
  PlaceTwips(Label3, 150, 360, 2580, 255);
  lstCalSignal = new QListWidget(fraGraphType);
  lstCalSignal->setObjectName("lstCalSignal");
  lstCalSignal->setSelectionMode(QAbstractItemView::SingleSelection);
  PlaceTwips(lstCalSignal, 150, 660, 2580, 3720);
  Picture4 = new QWidget(this);
  Picture4->setObjectName("Picture4");
  PlaceTwips(Picture4, 3120, 0, 1320, 4800);
  cmdOk = new QPushButton("Ok", Picture4);
  cmdOk->setObjectName("cmdOk");
  cmdOk->setDefault(true);
  PlaceTwips(cmdOk, 60, 240, 1140, 375);
  cmdCancel = new QPushButton("Cancel", Picture4);
  cmdCancel->setObjectName("cmdCancel");
  PlaceTwips(cmdCancel, 60, 720, 1140, 375);
  // The selection, not the current row: the list moves its current row to the first entry when it
  // gets the focus with none, and that is no choice of the user's.
  connect(lstCalSignal, &QListWidget::itemSelectionChanged, this, [this] {
    const QList<QListWidgetItem*> picked = lstCalSignal->selectedItems();
    lstCalSignal_Click(picked.isEmpty() ? -1 : lstCalSignal->row(picked.front()));
  });
  connect(lstCalSignal, &QListWidget::itemDoubleClicked, this, [this] { lstCalSignal_DblClick(); });
  connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
  connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

void frmGraphDescriptor::Load() {
  if (m_loaded) return;
  Reported("frmGraphDescriptor.Form_Load", [this] {
    BuildControls();
    LoadFormPlacement(this, true);
  });
  m_loaded = true;
  // Registers the form as loaded; Unload and the destructor both take it off that list again.
  AddLoadedForm(this);
}

void frmGraphDescriptor::Unload() {
  if (!m_loaded) return;
  SaveFormPlacement(this);
  m_loaded = false;
  RemoveLoadedForm(this);
  hide();
}

bool frmGraphDescriptor::GetGraphDescriptor(clsGraphDescriptor& GD, int32_t MeasurementType) {
  try {
    Load();
    // Begin must come before FillList, because the list's entries and its selected row come from
    // m_choice.
    m_choice.Begin(GD, MeasurementType, DebugModeOn());
    FillList();
    // Reset before every run, so a close through the title bar or Escape reports not accepted.
    m_accepted = false;
    lstCalSignal->setFocus();
    // Blocks until the dialog is hidden: hiding a QDialog ends the event loop that exec is
    // running.
    exec();
    return m_choice.Finish(m_accepted, GD);
  } catch (const Error& e) {
    ShowErrorReport(e.Number, e.Description, e.Source.empty() ? "frmGraphDescriptor.GetGraphDescriptor" : e.Source);
  } catch (const std::exception& e) {
    ShowErrorReport(RtErr::InvalidCall, e.what(), "frmGraphDescriptor.GetGraphDescriptor");
  }
  return false;
}

void frmGraphDescriptor::FillList() {
  // Blocks selection signals while the list is cleared and refilled; otherwise each change would
  // reach lstCalSignal_Click as a user choice.
  const QSignalBlocker quiet(lstCalSignal);
  lstCalSignal->clear();
  for (const SignalEntry& e : m_choice.Entries()) {
    auto* item = new QListWidgetItem(QString::fromStdString(e.Label), lstCalSignal);
    // Each item carries its view number as user data next to its label.
    item->setData(Qt::UserRole, e.View);
  }
  ShowSelection();
}

void frmGraphDescriptor::ShowSelection() {
  const QSignalBlocker quiet(lstCalSignal);
  const int row = m_choice.Selected();
  if (row < 0) {
    lstCalSignal->clearSelection();
    return;
  }
  // In single-selection mode, setting the current row also selects it; this happens while signals
  // are still blocked.
  lstCalSignal->setCurrentRow(row);
  lstCalSignal->scrollToItem(lstCalSignal->item(row), QAbstractItemView::PositionAtCenter);
}

void frmGraphDescriptor::lstCalSignal_Click(int row) {
  Reported("frmGraphDescriptor.lstCalSignal_Click", [&] {
    // An entry cannot be unselected: a cleared selection shows the choice's again.
    if (row >= 0) m_choice.Select(row);
    ShowSelection();
  });
}

void frmGraphDescriptor::lstCalSignal_DblClick() {
  // A double click confirms only when the choice holds a selection.
  if (m_choice.Selected() >= 0) cmdOk_Click();
}

void frmGraphDescriptor::cmdOk_Click() {
  m_accepted = true;
  hide();
}

void frmGraphDescriptor::cmdCancel_Click() {
  m_accepted = false;
  hide();
}

// Escape routes through Cancel, so the dialog hides with m_accepted false instead of taking
// QDialog's default path.
void frmGraphDescriptor::reject() { cmdCancel_Click(); }

void frmGraphDescriptor::closeEvent(QCloseEvent* event) {
  m_accepted = false;
  // Closing unloads the form and saves its placement; the next GetGraphDescriptor loads it again
  // and reuses the existing controls.
  Unload();
  event->accept();
}
