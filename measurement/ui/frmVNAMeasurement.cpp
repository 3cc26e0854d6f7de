/*
 * Builds the measurement dialog's controls once, places them in twips, and passes every click to
 * clsMeasureSetupDialogLogic, then redraws from that logic's state. GetSetup drives a session:
 * Load builds controls and icons, Begin seeds the logic with the setup and port mask, exec runs
 * modally, End yields the result, and Unload saves the placement. The logic replies through two
 * events: HideRequest hides the dialog, which ends exec, and Refresh redraws. Debug mode decides
 * whether the dual-kit box and step list show and whether the logic gets the list.
 */
#include "measurement/ui/frmVNAMeasurement.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QTreeWidget>

#include "foundation/modMain.h"
#include "foundation/ui/QtFormKit.h"
#include "foundation/ui/QtFormPlacement.h"
#include "foundation/ui/QtListView.h"
#include "measurement/ui/MeasurePictures.h"
#include "measurement/ui/uctVNAMeasurement.h"
#include "platform/Error.h"

namespace {
// Design sizes in twips.
constexpr double kFrameLeft = 120, kFrameTop = 60, kFrameWidth = 9255, kFrameHeight = 8535;
// Pitch 2280 against a square of 2175 leaves 105 twips between picture buttons.
constexpr double kGridLeft = 180, kGridTop = 300, kPitch = 2280, kSquare = 2175, kShortHeight = 315;
constexpr double kListTop = kFrameTop + kFrameHeight + 60, kListHeight = 2415;
constexpr double kClientWidth = kFrameLeft + kFrameWidth + 120;
// Where each picture button sits: column and row of the grid, row 3 the short buttons.
struct Place {
  int column, row;
};
// Indexed by picture number. Row-3 entries get the short height, and the Custom button ignores its
// entry for a fixed position.
constexpr Place kPlaces[clsMeasureSetupDialogLogic::kPictures] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1},
                                                                  {1, 1}, {2, 1}, {3, 1}, {0, 2}, {1, 2},
                                                                  {2, 2}, {2, 3}, {3, 3}, {3, 2}, {0, 3}};

// Turns the exception in flight into an error report whose source names the handler, so no
// exception escapes a Qt slot.
void ReportCurrent(const char* handler) {
  const Error e = CurrentError(std::string("frmVNAMeasurement.") + handler);
  ShowErrorReport(e.Number, e.Description, e.Source);
}
}  // namespace

frmVNAMeasurement::frmVNAMeasurement(QWidget* parent) : QDialog(parent) {
  setObjectName("frmVNAMeasurement");
  setWindowTitle("VNA Measurement");
  // The logic never closes the dialog itself; it asks, and the hide ends exec inside GetSetup.
  m_hide = m_logic.HideRequest.Subscribe([this] { hide(); });
  m_refresh = m_logic.Refresh.Subscribe([this] { ShowState(); });
}

frmVNAMeasurement::~frmVNAMeasurement() = default;

void frmVNAMeasurement::BuildControls() {
  // fraMeasurement doubles as the built marker, so a second call does nothing.
  if (fraMeasurement) return;
  setFont(FormFont(8));
  fraMeasurement = new QGroupBox("Select Measurement", this);
  fraMeasurement->setObjectName("fraMeasurement");
  PlaceTwips(fraMeasurement, kFrameLeft, kFrameTop, kFrameWidth, kFrameHeight);
  pclPictures = MeasurePictures::DrawSheet();
  // The chosen configuration stands out from the others.
  fraMeasurement->setStyleSheet(
      "QToolButton { background: white; border: 1px solid #a0a4aa; border-radius: 3px; }"
      "QToolButton:hover { border: 1px solid #5b8fd6; }"
      "QToolButton:checked { background: #dceaff; border: 3px solid #2a6fc9; }");
  // Button ids equal picture indices, and the group's default exclusivity keeps at most one
  // picture checked.
  m_pictures = new QButtonGroup(this);
  for (int i = 0; i < clsMeasureSetupDialogLogic::kPictures; ++i) {
    auto* b = new QToolButton(fraMeasurement);
    b->setObjectName(QString("optPortConfig_%1").arg(i));
    b->setCheckable(true);
    b->setAutoRaise(false);
    const Place at = kPlaces[i];
    // Rows 0 to 2 are full squares; for example, column 2, row 1 sits at (180 + 4560, 300 + 2280)
    // = (4740, 2580) twips.
    if (at.row < 3) {
      PlaceTwips(b, kGridLeft + at.column * kPitch, kGridTop + at.row * kPitch, kSquare, kSquare);
    } else if (i == clsMeasureSetupDialogLogic::kCustom) {
      PlaceTwips(b, 2760, kGridTop + 3 * kPitch, 1095, kShortHeight);
      b->setText("Custom");
    } else {
      PlaceTwips(b, kGridLeft + at.column * kPitch, kGridTop + 3 * kPitch, kSquare, kShortHeight);
    }
    // The filter catches double clicks, for which QToolButton has no signal.
    b->installEventFilter(this);
    m_pictures->addButton(b, i);
    optPortConfig[static_cast<size_t>(i)] = b;
    connect(b, &QToolButton::clicked, this, [this, i] { optPortConfig_Click(i); });
  }
  // The two no-EUT configurations are short buttons, too low for their pictures: a caption says
  // what they measure.
  optPortConfig[11]->setText("GEN to P1 and P2");
  optPortConfig[11]->setToolTip("No EUT: the generator transmits, P1 and P2 receive");
  optPortConfig[12]->setText("Signal on P1 and P2");
  optPortConfig[12]->setToolTip("No EUT: P1 and P2 receive incoming signals");
  // The control row starts 90 twips below the short buttons.
  const double rowTop = kGridTop + 3 * kPitch + kShortHeight + 90;
  uctVNAMeasurement1 = new uctVNAMeasurement(fraMeasurement);
  uctVNAMeasurement1->SetLogic(&m_logic.Control());
  PlaceTwips(uctVNAMeasurement1, kGridLeft, rowTop, 6360, kFrameHeight - rowTop - 60);
  const double right = kGridLeft + 3 * kPitch + 120;
  chkDualCalkit = new QCheckBox("Dual Calkit", fraMeasurement);
  chkDualCalkit->setObjectName("chkDualCalkit");
  PlaceTwips(chkDualCalkit, right, rowTop, 1935, 255);
  cmdOk = new QPushButton("OK", fraMeasurement);
  cmdOk->setObjectName("cmdOk");
  PlaceTwips(cmdOk, right, rowTop + 285, 1935, 315);
  cmdOk->setDefault(true);
  cmdOk->setAutoDefault(true);
  cmdCancel = new QPushButton("Cancel", fraMeasurement);
  cmdCancel->setObjectName("cmdCancel");
  PlaceTwips(cmdCancel, right, rowTop + 645, 1935, 315);
  cmdCancel->setAutoDefault(false);
  lvwList = new QTreeWidget(this);
  lvwList->setObjectName("lvwList");
  lvwList->setRootIsDecorated(false);
  PlaceTwips(lvwList, kFrameLeft, kListTop, kFrameWidth, kListHeight);
  // Handed to the logic only in debug mode, by Load.
  m_list = std::make_unique<QtListView>(lvwList);
  connect(cmdOk, &QPushButton::clicked, this, [this] { m_logic.OkClick(); });
  connect(cmdCancel, &QPushButton::clicked, this, [this] { m_logic.CancelClick(); });
  connect(chkDualCalkit, &QCheckBox::clicked, this, [this] { chkDualCalkit_Click(); });
}

void frmVNAMeasurement::Load() {
  if (m_loaded) return;
  BuildControls();
  LoadFormPlacement(this, true);
  for (int i = 0; i < clsMeasureSetupDialogLogic::kPictures; ++i) {
    // Custom, 11 and 12 are short text buttons, too low for an icon.
    if (i == clsMeasureSetupDialogLogic::kCustom || i == 11 || i == 12) continue;
    const QImage cell = MeasurePictures::Cell(pclPictures, i);
    optPortConfig[static_cast<size_t>(i)]->setIcon(QPixmap::fromImage(cell));
    optPortConfig[static_cast<size_t>(i)]->setIconSize(cell.size());
  }
  const bool debug = DebugModeOn();
  chkDualCalkit->setVisible(debug);
  lvwList->setVisible(debug);
  m_logic.List = debug ? m_list.get() : nullptr;
  // Without the list the client area ends 60 twips below the frame.
  SetFixedClientTwips(this, kClientWidth, (debug ? kListTop + kListHeight : kFrameTop + kFrameHeight) + 60);
  m_loaded = true;
}

void frmVNAMeasurement::Unload() {
  if (!m_loaded) return;
  SaveFormPlacement(this);
  // The logic is ended and its list pointer dropped before the form hides.
  m_logic.End();
  m_logic.List = nullptr;
  m_loaded = false;
  hide();
}

// Load, Begin, exec and End run in that order. On any exception the error is reported, End still
// runs and no setup is returned; Unload runs either way.
clsVNAMeasureSetup::Ptr frmVNAMeasurement::GetSetup(const clsVNAMeasureSetup& Setup, int32_t PortConfig) {
  clsVNAMeasureSetup::Ptr result;
  try {
    Load();
    m_logic.Begin(Setup, PortConfig, DebugModeOn());
    ShowState();
    m_showing = true;
    exec();
    m_showing = false;
    result = m_logic.End();
  } catch (...) {
    m_showing = false;
    ReportCurrent("GetSetup");
    m_logic.End();
    result = nullptr;
  }
  Unload();
  return result;
}

// Pushes the logic's state into the controls; the blockers keep the group and check box from
// signalling while that happens.
void frmVNAMeasurement::ShowState() {
  if (!fraMeasurement) return;
  const auto& visible = m_logic.Visible();
  for (int i = 0; i < clsMeasureSetupDialogLogic::kPictures; ++i)
    optPortConfig[static_cast<size_t>(i)]->setVisible(visible[static_cast<size_t>(i)]);
  {
    const QSignalBlocker block(m_pictures);
    const int selected = m_logic.SelectedPicture();
    if (selected >= 0) {
      optPortConfig[static_cast<size_t>(selected)]->setChecked(true);
    } else if (QAbstractButton* b = m_pictures->checkedButton()) {
      // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted for a
      // moment when the logic selects no picture (-1).
      m_pictures->setExclusive(false);
      b->setChecked(false);
      m_pictures->setExclusive(true);
    }
  }
  {
    const QSignalBlocker block(chkDualCalkit);
    chkDualCalkit->setChecked(m_logic.DualCalkitChecked());
  }
  uctVNAMeasurement1->ShowSelection();
}

void frmVNAMeasurement::optPortConfig_Click(int index) {
  try {
    m_logic.PictureClick(index);
  } catch (...) {
    ReportCurrent("optPortConfig_Click");
  }
  // Redraws even after a failed click, so the buttons match the logic again.
  ShowState();
}

void frmVNAMeasurement::optPortConfig_DblClick(int index) {
  try {
    m_logic.PictureDoubleClick(index);
  } catch (...) {
    ReportCurrent("optPortConfig_DblClick");
  }
  ShowState();
}

void frmVNAMeasurement::chkDualCalkit_Click() { m_logic.DualCalkitClick(chkDualCalkit->isChecked()); }

// Escape is routed to CancelClick rather than closing directly; the hide comes from the logic's
// HideRequest.
void frmVNAMeasurement::reject() { m_logic.CancelClick(); }

void frmVNAMeasurement::closeEvent(QCloseEvent* event) {
  // The title bar's close acts as Cancel; GetSetup unloads.
  m_logic.CancelClick();
  event->accept();
}

void frmVNAMeasurement::resizeEvent(QResizeEvent* event) {
  // Keeps the list hidden outside debug mode whatever resize does.
  if (lvwList) lvwList->setVisible(DebugModeOn());
  QDialog::resizeEvent(event);
}

bool frmVNAMeasurement::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonDblClick) {
    // A double click on a picture is consumed here, so the button does not also handle it; all
    // other events pass on.
    for (int i = 0; i < clsMeasureSetupDialogLogic::kPictures; ++i)
      if (watched == optPortConfig[static_cast<size_t>(i)]) {
        optPortConfig_DblClick(i);
        return true;
      }
  }
  return QDialog::eventFilter(watched, event);
}
