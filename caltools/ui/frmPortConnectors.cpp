/*
 * Shows the "Select Port Connectors" dialog: three port frames, each with a connector list, a
 * gender list and a grid of kit and element labels, one row for each standard. Every decision
 * lives in m_choice. Each user action writes the list row back into m_choice, calls its handler
 * and then calls Refresh, which copies m_choice into every control. m_refreshing makes the list
 * handlers ignore the row changes that Refresh itself causes. GetPortConnectors calls
 * m_choice.Begin before the dialog runs and m_choice.End after it, including when an error was
 * reported.
 */
#include "caltools/ui/frmPortConnectors.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "caltools/ui/frmCalKits.h"
#include "foundation/modMain.h"
#include "foundation/ui/QtFormKit.h"
#include "foundation/ui/QtFormPlacement.h"
#include "platform/Error.h"

namespace {

// Column widths of a port frame in twips: row captions, kit names, element names.
constexpr double kCaptionWidth = 900, kKitWidth = 1400, kElementWidth = 1400;

// Takes the current error, with its source set to "frmPortConnectors." plus the handler name, and
// shows it as an error report. Each catch-all handler in this file calls it.
void Report(const char* handler) {
  const Error e = CurrentError(std::string("frmPortConnectors.") + handler);
  ShowErrorReport(e.Number, e.Description, e.Source);
}

QLabel* Label(QWidget* parent, const QString& name, const QString& text) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(name);
  return l;
}

// Shows the entries and the selection of a list without raising its click.
void ShowList(QListWidget* list, const std::vector<std::string>& entries, int32_t selected) {
  const QSignalBlocker block(list);
  // The list is rebuilt only when its entries differ in count or text. A refresh after each click
  // therefore leaves an unchanged list as it is and only moves the selection.
  bool same = list->count() == static_cast<int>(entries.size());
  for (int i = 0; same && i < list->count(); ++i)
    same = list->item(i)->text() == QString::fromStdString(entries[static_cast<size_t>(i)]);
  if (!same) {
    list->clear();
    for (const std::string& e : entries) list->addItem(QString::fromStdString(e));
  }
  // An index out of range, such as -1 for no choice, leaves the list with no current row and
  // nothing selected.
  if (selected >= 0 && selected < list->count()) {
    list->setCurrentRow(selected);
  } else {
    list->setCurrentRow(-1);
    list->clearSelection();
  }
}

}  // namespace

frmPortConnectors::frmPortConnectors(QWidget* parent) : QDialog(parent) {
  setObjectName("frmPortConnectors");
  setWindowTitle("Select Port Connectors");
  setFont(FormFont(8.25));
  auto* top = new QVBoxLayout(this);
  top->setContentsMargins(8, 8, 8, 8);
  top->setSpacing(8);
  auto* ports = new QHBoxLayout;
  ports->setSpacing(8);
  // Builds one frame per port, kPorts in all, and places them left to right in that order.
  for (int i = 0; i < PortConnectorChoice::kPorts; ++i) {
    BuildPort(i);
    ports->addWidget(fraPort[static_cast<size_t>(i)]);
  }
  top->addLayout(ports);
  auto* buttons = new QHBoxLayout;
  cmdCalKits = new QPushButton("Cal Kits", this);
  cmdCalKits->setObjectName("cmdCalKits");
  cmdCalKits->setToolTip("Set up Calibration Kits");
  cmdCalKits->setAutoDefault(false);
  cmdOk = new QPushButton("Ok", this);
  cmdOk->setObjectName("cmdOk");
  cmdOk->setDefault(true);
  cmdCancel = new QPushButton("Cancel", this);
  cmdCancel->setObjectName("cmdCancel");
  cmdCancel->setAutoDefault(false);
  for (QPushButton* b : {cmdCalKits, cmdOk, cmdCancel}) b->setMinimumWidth(TwipsToPx(1215, this));
  buttons->addWidget(cmdCalKits);
  buttons->addStretch();
  buttons->addWidget(cmdOk);
  buttons->addWidget(cmdCancel);
  top->addLayout(buttons);
  // The window takes the size its layout asks for and the user cannot resize it.
  top->setSizeConstraint(QLayout::SetFixedSize);

  connect(cmdCalKits, &QPushButton::clicked, this, [this] { cmdCalKits_Click(); });
  connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
  connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

// Removes the window from the loaded list even when Unload was never called, for example for a
// stack instance.
frmPortConnectors::~frmPortConnectors() { RemoveLoadedForm(this); }

// Object names carry the zero-based index and captions show the one-based port number. Index 0
// gives "fraPort_0" with the title "Port 1".
void frmPortConnectors::BuildPort(int Index) {
  const size_t i = static_cast<size_t>(Index);
  const QString n = QString::number(Index);
  const QString port = QString::number(Index + 1);
  auto* frame = new QGroupBox("Port " + port, this);
  frame->setObjectName("fraPort_" + n);
  frame->setToolTip("Connector settings at the Calibration point for Port " + port);
  fraPort[i] = frame;
  auto* g = new QGridLayout(frame);
  g->setHorizontalSpacing(6);
  g->setVerticalSpacing(3);
  lblPortConnector[i] = Label(frame, "lblPortConnector_" + n, "Connector:");
  lblPortGender[i] = Label(frame, "lblPortGender_" + n, "Gender:");
  lstPortConnector[i] = new QListWidget(frame);
  lstPortConnector[i]->setObjectName("lstPortConnector_" + n);
  lstPortGender[i] = new QListWidget(frame);
  lstPortGender[i]->setObjectName("lstPortGender_" + n);
  // The gender list is filled once here. Later refreshes pass the same kGenders entries, so
  // ShowList only sets the selection.
  for (const char* gender : PortConnectorChoice::kGenders) lstPortGender[i]->addItem(gender);
  // The lists take the columns' widths, not their own wide default.
  for (QListWidget* l : {lstPortConnector[i], lstPortGender[i]}) {
    l->setFixedHeight(TwipsToPx(1335, this));
    l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  }
  // Grid rows: 0 for the list captions, 1 for the two lists, 2 as a spacer, 3 for the CalKit and
  // Element headings, 4 to 7 for one standard each, and 8 as a stretch row that takes any spare
  // height.
  g->addWidget(lblPortConnector[i], 0, 0, 1, 2);
  g->addWidget(lblPortGender[i], 0, 2);
  g->addWidget(lstPortConnector[i], 1, 0, 1, 2);
  g->addWidget(lstPortGender[i], 1, 2);
  g->setRowMinimumHeight(2, TwipsToPx(60, this));
  lblPortCalKit[i] = Label(frame, "lblPortCalKit_" + n, "CalKit:");
  lblPortCalElement[i] = Label(frame, "lblPortCalElement_" + n, "Element:");
  g->addWidget(lblPortCalKit[i], 3, 1);
  g->addWidget(lblPortCalElement[i], 3, 2);
  const char* rows[] = {"Open", "Short", "Load", "Through"};
  // These hold pointers to the member arrays, so a single loop can fill the Open, Short, Load and
  // Through labels at this port's index.
  std::array<std::array<QLabel*, 3>*, 4> captions{&lblCalOpen, &lblCalShort, &lblCalLoad, &lblCalThrough};
  std::array<std::array<QLabel*, 3>*, 4> kits{&lblCalKitOpen, &lblCalKitShort, &lblCalKitLoad, &lblCalKitThrough};
  std::array<std::array<QLabel*, 3>*, 4> elements{&lblCalElementOpen, &lblCalElementShort, &lblCalElementLoad,
                                                  &lblCalElementThrough};
  // s follows the PortStandard order, which matches rows[]. For example, s = 1 on port 0 creates
  // "lblCalShort_0" in grid row 5.
  for (int s = 0; s < PortStandard::Count; ++s) {
    const QString r = rows[s];
    (*captions[static_cast<size_t>(s)])[i] = Label(frame, "lblCal" + r + "_" + n, r);
    (*kits[static_cast<size_t>(s)])[i] = Label(frame, "lblCalKit" + r + "_" + n, "");
    (*elements[static_cast<size_t>(s)])[i] = Label(frame, "lblCalElement" + r + "_" + n, "");
    g->addWidget((*captions[static_cast<size_t>(s)])[i], 4 + s, 0);
    g->addWidget((*kits[static_cast<size_t>(s)])[i], 4 + s, 1);
    g->addWidget((*elements[static_cast<size_t>(s)])[i], 4 + s, 2);
    // Hidden labels keep their row's height.
    g->setRowMinimumHeight(4 + s, fontMetrics().height() + 2);
  }
  g->setColumnMinimumWidth(0, TwipsToPx(kCaptionWidth, this));
  g->setColumnMinimumWidth(1, TwipsToPx(kKitWidth, this));
  g->setColumnMinimumWidth(2, TwipsToPx(kElementWidth, this));
  g->setRowStretch(8, 1);
  // currentRowChanged also fires when the code changes the row. Those calls arrive while
  // m_refreshing is set and are dropped by the handlers.
  connect(lstPortConnector[i], &QListWidget::currentRowChanged, this, [this, Index] { lstPortConnector_Click(Index); });
  connect(lstPortGender[i], &QListWidget::currentRowChanged, this, [this, Index] { lstPortGender_Click(Index); });
}

// at() throws std::out_of_range when S is outside 0..3 or Index is outside 0..2.
QLabel* frmPortConnectors::KitLabel(int Index, int S) const {
  const std::array<const std::array<QLabel*, 3>*, 4> kits{&lblCalKitOpen, &lblCalKitShort, &lblCalKitLoad,
                                                          &lblCalKitThrough};
  return (*kits.at(static_cast<size_t>(S))).at(static_cast<size_t>(Index));
}

QLabel* frmPortConnectors::ElementLabel(int Index, int S) const {
  const std::array<const std::array<QLabel*, 3>*, 4> elements{&lblCalElementOpen, &lblCalElementShort,
                                                              &lblCalElementLoad, &lblCalElementThrough};
  return (*elements.at(static_cast<size_t>(S))).at(static_cast<size_t>(Index));
}

// A second call does nothing. The first call restores the saved placement and registers the window
// as loaded.
void frmPortConnectors::Load() {
  if (m_loaded) return;
  LoadFormPlacement(this, true);
  m_loaded = true;
  AddLoadedForm(this);
}

// The placement is saved before the window is hidden and taken off the loaded list.
void frmPortConnectors::Unload() {
  if (!m_loaded) return;
  SaveFormPlacement(this);
  m_loaded = false;
  RemoveLoadedForm(this);
  hide();
}

bool frmPortConnectors::GetPortConnectors(const clsVNAMeasurement::Ptr& Measurement,
                                          const clsVNACalKitManager::Ptr& CalKitManager) {
  if (!Measurement || !CalKitManager) return false;
  bool accepted = false;
  try {
    Load();
    // m_choice is set up before the first Refresh, so the lists open on the measurement's current
    // set-up.
    m_choice.Begin(Measurement, CalKitManager);
    Refresh();
    setModal(true);
    // exec blocks until the window is hidden by Ok, Cancel, Escape or the close box. Only then is
    // Accepted read.
    exec();
    accepted = m_choice.Accepted;
  } catch (...) {
    Report("GetPortConnectors");
    hide();
  }
  // Runs on both the normal path and the error path, so m_choice is released either way.
  m_choice.End();
  return accepted;
}

void frmPortConnectors::Refresh() {
  m_refreshing = true;
  for (int i = 0; i < PortConnectorChoice::kPorts; ++i) {
    const size_t x = static_cast<size_t>(i);
    const PortConnectorPort& p = m_choice.Ports[x];
    ShowList(lstPortConnector[x], p.Connectors, p.ConnectorIndex);
    ShowList(lstPortGender[x], {PortConnectorChoice::kGenders.begin(), PortConnectorChoice::kGenders.end()},
             p.GenderIndex);
    // A disabled port greys out its whole frame, including both lists and the headings.
    for (QWidget* w :
         std::initializer_list<QWidget*>{fraPort[x], lblPortConnector[x], lblPortGender[x], lstPortConnector[x],
                                         lstPortGender[x], lblPortCalKit[x], lblPortCalElement[x]})
      w->setEnabled(p.Enabled);
    for (int s = 0; s < PortStandard::Count; ++s) {
      const size_t y = static_cast<size_t>(s);
      QLabel* kit = KitLabel(i, s);
      QLabel* element = ElementLabel(i, s);
      kit->setText(QString::fromStdString(p.KitLabel[y]));
      element->setText(QString::fromStdString(p.ElementLabel[y]));
      // Labels for standards the port does not need are hidden. The minimum row heights set in
      // BuildPort keep the grid from collapsing.
      kit->setVisible(p.Visible[y]);
      element->setVisible(p.Visible[y]);
    }
  }
  m_refreshing = false;
}

// Copies the clicked row into the port, lets m_choice work out the kits and elements again, then
// shows the result.
void frmPortConnectors::lstPortConnector_Click(int Index) {
  if (m_refreshing) return;
  m_choice.Ports.at(static_cast<size_t>(Index)).ConnectorIndex =
      lstPortConnector[static_cast<size_t>(Index)]->currentRow();
  m_choice.ListClick("lstPortConnector_Click");
  Refresh();
}

void frmPortConnectors::lstPortGender_Click(int Index) {
  if (m_refreshing) return;
  m_choice.Ports.at(static_cast<size_t>(Index)).GenderIndex = lstPortGender[static_cast<size_t>(Index)]->currentRow();
  m_choice.ListClick("lstPortGender_Click");
  Refresh();
}

void frmPortConnectors::cmdCalKits_Click() {
  try {
    // The editor works on a copy and hands it back to the manager; the lists stay as they are.
    frmCalKits kits(this);
    const bool edited = kits.EditCalKits(m_choice.CalKitManager(), false);
    kits.Unload();
    // The choice is told about edited kits only when the editor reports a change. Refresh still
    // runs after an error.
    if (edited) m_choice.CalKitsEdited();
  } catch (...) {
    Report("cmdCalKits_Click");
  }
  Refresh();
}

void frmPortConnectors::cmdOk_Click() {
  // OkClick decides whether the dialog may close. When it may not, the dialog stays open with the
  // refreshed state.
  const bool close = m_choice.OkClick();
  Refresh();
  if (close) hide();
}

void frmPortConnectors::cmdCancel_Click() { hide(); }

// Escape goes through Cancel, which only hides the window. exec returns and Accepted keeps
// whatever m_choice holds.
void frmPortConnectors::reject() { cmdCancel_Click(); }

void frmPortConnectors::closeEvent(QCloseEvent* event) {
  // The close box ends the modal display like Cancel and unloads the window.
  Unload();
  QDialog::closeEvent(event);
}
