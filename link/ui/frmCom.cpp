/*
 * Shows a modal list of the attached instruments and hands back the COM port the user confirms.
 * SelectComport drives the whole run: Load builds the controls once, the lister's result fills
 * m_choice, the combo box mirrors m_choice's entries, exec blocks, and m_choice turns the
 * confirmation flag and the selected row into the port. OK, Cancel, Escape and the title-bar close
 * only hide the dialog, which ends exec. Unload then saves the settings and takes the form out of
 * the loaded-forms list.
 */
#include "link/ui/frmCom.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "foundation/modMain.h"
#include "foundation/modSettings.h"
#include "foundation/ui/QtFormKit.h"
#include "foundation/ui/QtFormPlacement.h"
#include "platform/Error.h"

frmCom::frmCom(PortLister lister, QWidget* parent) : QDialog(parent), m_lister(std::move(lister)) {
  setObjectName("frmCom");
  setWindowTitle("Comport");
}

// Deregisters the dialog even when it is destroyed without Unload, so the loaded-forms list never
// keeps a deleted form.
frmCom::~frmCom() { RemoveLoadedForm(this); }

void frmCom::BuildControls() {
  // The controls already exist, so a second Load after Unload reuses them instead of creating
  // duplicates.
  if (cmbComport) return;
  setFont(FormFont(9));
  SetFixedClientTwips(this, 6360, 1260);
  picIcon = new QLabel(this);
  picIcon->setObjectName("picIcon");
  PlaceTwips(picIcon, 120, 240, 480, 480);
  picIcon->setPixmap(style()->standardIcon(QStyle::SP_DriveNetIcon).pixmap(TwipsToPx(480, this)));
  Frame1 = new QGroupBox("Com port", this);
  Frame1->setObjectName("Frame1");
  PlaceTwips(Frame1, 720, 120, 4260, 855);
  cmbComport = new QComboBox(Frame1);
  cmbComport->setObjectName("cmbComport");
  PlaceTwips(cmbComport, 120, 360, 4020, 315);
  cmdOk = new QPushButton("&Ok", this);
  cmdOk->setObjectName("cmdOk");
  PlaceTwips(cmdOk, 5160, 180, 1095, 375);
  cmdOk->setDefault(true);
  cmdCancel = new QPushButton("&Cancel", this);
  cmdCancel->setObjectName("cmdCancel");
  PlaceTwips(cmdCancel, 5160, 660, 1095, 375);
  connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
  connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
  CentreOn(this, parentWidget());
}

void frmCom::Load() {
  // Load is idempotent: a second call neither rebuilds nor adds the form to the loaded-forms list
  // twice.
  if (m_loaded) return;
  BuildControls();
  LoadFormPlacement(this, true);
  m_loaded = true;
  AddLoadedForm(this);
}

void frmCom::Unload() {
  if (!m_loaded) return;
  // The port the dialog was opened with is what gets saved, not the choice just made.
  SaveIniSetting(kAppTitle, "Comport", "PortNumber", m_choice.OpenedWith());
  SaveFormPlacement(this);
  m_loaded = false;
  RemoveLoadedForm(this);
  hide();
}

bool frmCom::SelectComport(int32_t& PortNumber) {
  bool result = false;
  try {
    // Load comes first because cmbComport only exists after BuildControls.
    Load();
    const std::vector<std::string> ids = VnaProductIds(DebugModeOn());
    // With no lister, Fill gets no enumeration, and the list holds only what m_choice makes of
    // PortNumber.
    m_choice.Fill(m_lister ? m_lister(ids) : nullptr, PortNumber);
    cmbComport->clear();
    for (const std::string& entry : m_choice.Entries()) cmbComport->addItem(QString::fromStdString(entry));
    cmbComport->setCurrentIndex(m_choice.Preselected());
    // Reset before each show, so an OK from an earlier run cannot count as a confirmation now.
    m_confirmed = false;
    // Blocks until cmdOk_Click or cmdCancel_Click hides the dialog.
    exec();
    result = m_choice.Choose(m_confirmed, cmbComport->currentIndex(), PortNumber);
  } catch (const Error& e) {
    ShowErrorReport(e.Number, e.Description, e.Source);
    result = false;
  } catch (const std::exception& e) {
    ShowErrorReport(ObjectErrorBase, e.what(), "frmCom.SelectComport");
    result = false;
  }
  // Reached after success and after either caught failure, so settings are saved and the form is
  // unloaded in every case.
  Unload();
  return result;
}

void frmCom::cmdOk_Click() {
  m_confirmed = true;
  hide();
}

void frmCom::cmdCancel_Click() { hide(); }

// Escape goes through Cancel, so it clears no flags and only hides.
void frmCom::reject() { cmdCancel_Click(); }

void frmCom::closeEvent(QCloseEvent* event) {
  // Closed from its title bar: as Cancel; the dialog stays loaded until SelectComport ends.
  event->ignore();
  cmdCancel_Click();
}
