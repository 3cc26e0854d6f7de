/*
 * Runs a modal key pad that edits a whole number in txtValue. Every digit and edit button reads
 * the field's text and selection into an EntryText, lets the NumericKeys member m_keys change it,
 * writes it back and returns the focus to the field, so the rules for digits, sign, limits and
 * acceptance all live in m_keys. GetLong must call m_keys.Begin before asking it which limits and
 * keys to show. It then waits in exec() until OK, once m_keys accepts the text, or Cancel hides
 * the window.
 */
#include "foundation/ui/frmNumericKeyboard.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "foundation/ui/QtFormKit.h"
#include "foundation/ui/QtFormPlacement.h"
#include "platform/Error.h"

namespace {
// The client size and the key height are in twips, as are all placements here.
constexpr double kClientWidth = 4830;
constexpr double kClientHeight = 3855;
constexpr double kKeyHeight = 495;
}  // namespace

frmNumericKeyboard::frmNumericKeyboard(QWidget* parent) : QDialog(parent) { setObjectName("frmNumericKeyboard"); }

frmNumericKeyboard::~frmNumericKeyboard() { RemoveLoadedForm(this); }

QPushButton* frmNumericKeyboard::NewKey(const QString& caption, double left, double top, double width) {
  auto* key = new QPushButton(caption, this);
  // The keys never take the focus: it stays in the text field with its selection.
  key->setFocusPolicy(Qt::NoFocus);
  // Not auto-default, so cmdOk stays the only button that Enter presses.
  key->setAutoDefault(false);
  PlaceTwips(key, left, top, width, kKeyHeight);
  FitCaption(key);
  return key;
}

void frmNumericKeyboard::BuildControls() {
  if (txtValue) return;
  setFont(FormFont(9));
  SetFixedClientTwips(this, kClientWidth, kClientHeight);

  Frame1 = new QGroupBox(this);
  PlaceTwips(Frame1, 840, 0, 3135, 615);
  // Each label sits in the frame on the text field's line (top 210, height 285), so the row reads
  // min <= value <= max from left to right.
  auto label = [this](const QString& caption, double left, double width, Qt::Alignment align) {
    auto* l = new QLabel(caption, Frame1);
    l->setAlignment(align | Qt::AlignVCenter);
    l->setIndent(TwipsToPx(45, l));  // a little air between a limit and its sign
    PlaceTwips(l, left, 210, width, 285);
    return l;
  };
  lblMinValue = label("", 120, 735, Qt::AlignRight);
  lblLessThan = label("<=", 840, 360, Qt::AlignHCenter);
  txtValue = new QLineEdit(Frame1);
  txtValue->setObjectName("txtValue");
  PlaceTwips(txtValue, 1200, 210, 735, 285);
  lblGreaterThan = label("<=", 1920, 360, Qt::AlignHCenter);
  lblMaxValue = label("", 2280, 735, Qt::AlignLeft);

  const QFont padFont = FormFont(9.75, true);
  const double columns[3] = {240, 1080, 1920};
  const double rows[3] = {720, 1320, 1920};
  // Digits 1 to 9 fill a 3 by 3 grid with 7 8 9 on top. Digit 1 gets column (0 % 3) = 240 and row
  // rows[2 - 0] = 1920, the lowest row, and digit 7 gets column 240 and row rows[2 - 2] = 720.
  for (int digit = 1; digit <= 9; ++digit)
    cmdKey[static_cast<size_t>(digit)] =
        NewKey(QString::number(digit), columns[(digit - 1) % 3], rows[2 - (digit - 1) / 3]);
  cmdKey[NumericKeys::SignKey] = NewKey("+/-", 240, 2520);
  cmdKey[0] = NewKey("0", 1080, 2520);
  cmdKey[NumericKeys::DecimalKey] = NewKey(",", 1920, 2520);
  // Every index below KeyCount must have been filled above. The caption is fitted again because
  // the pad font replaces the one NewKey fitted it to.
  for (int i = 0; i < NumericKeys::KeyCount; ++i) {
    QPushButton* key = cmdKey[static_cast<size_t>(i)];
    key->setObjectName(QString("cmdKey%1").arg(i));
    key->setFont(padFont);
    FitCaption(key);
    connect(key, &QPushButton::clicked, this, [this, i] { cmdKey_Click(i); });
  }

  cmdHome = NewKey("Home", 3000, 720);
  cmdEnd = NewKey("End", 3840, 720);
  cmdBack = NewKey("Back", 3000, 1320);
  cmdDelete = NewKey("Delete", 3840, 1320);
  cmdLeft = NewKey("Left", 3000, 1920);
  cmdRight = NewKey("Right", 3840, 1920);
  cmdSelectAll = NewKey("Select all", 3000, 2520);
  cmdErase = NewKey("Erase", 3840, 2520);
  cmdOk = NewKey("&Ok", 960, 3240, 1335);
  cmdCancel = NewKey("&Cancel", 2520, 3240, 1335);
  // Enter in the text field presses OK.
  cmdOk->setDefault(true);

  connect(cmdHome, &QPushButton::clicked, this, [this] { cmdHome_Click(); });
  connect(cmdEnd, &QPushButton::clicked, this, [this] { cmdEnd_Click(); });
  connect(cmdBack, &QPushButton::clicked, this, [this] { cmdBack_Click(); });
  connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDelete_Click(); });
  connect(cmdLeft, &QPushButton::clicked, this, [this] { cmdLeft_Click(); });
  connect(cmdRight, &QPushButton::clicked, this, [this] { cmdRight_Click(); });
  connect(cmdSelectAll, &QPushButton::clicked, this, [this] { cmdSelectAll_Click(); });
  connect(cmdErase, &QPushButton::clicked, this, [this] { cmdErase_Click(); });
  connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
  connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

void frmNumericKeyboard::Load() {
  if (m_loaded) return;
  BuildControls();
  // The window is centred on its owner before the stored placement is applied.
  CentreOn(this, parentWidget());
  LoadFormPlacement(this, true);
  m_loaded = true;
  AddLoadedForm(this);
}

void frmNumericKeyboard::Unload() {
  if (!m_loaded) return;
  // The placement is saved on every unload, so the next Load puts the window back there.
  SaveFormPlacement(this);
  m_loaded = false;
  RemoveLoadedForm(this);
  hide();
}

std::string frmNumericKeyboard::GetLong(const std::string& Caption, std::string Val, int32_t MinValue,
                                        int32_t MaxValue) {
  Load();
  setWindowTitle(QString::fromStdString(Caption));
  txtValue->setText(QString::fromStdString(Val));
  txtValue->selectAll();
  // Begin comes before the queries below, which ask m_keys about this call's limits and keys.
  m_keys.Begin(MinValue, MaxValue);
  lblMinValue->setText(QString::number(MinValue));
  lblMinValue->setVisible(m_keys.ShowMinValue());
  lblLessThan->setVisible(m_keys.ShowMinValue());
  lblMaxValue->setText(QString::number(MaxValue));
  lblMaxValue->setVisible(m_keys.ShowMaxValue());
  lblGreaterThan->setVisible(m_keys.ShowMaxValue());
  cmdKey[NumericKeys::SignKey]->setEnabled(m_keys.SignEnabled());
  // The decimal key stays disabled because only whole numbers are asked for.
  cmdKey[NumericKeys::DecimalKey]->setEnabled(false);
  exec();
  // A cancel skips the Unload below, so the window stays loaded and hidden while the error goes to
  // the caller.
  if (!m_keys.Accepted) throw Error::Object(0, "frmNumericKeyboard", "Canceled");
  // The result is taken from m_keys before Unload hides and deregisters the window.
  std::string result = m_keys.Result();
  Unload();
  return result;
}

void frmNumericKeyboard::cmdKey_Click(int Index) {
  EntryText field = ReadEntryText(txtValue);
  m_keys.PressKey(field, Index);
  WriteEntryText(txtValue, field);
  txtValue->setFocus();
}

void frmNumericKeyboard::Edit(EditKey key) {
  EntryText field = ReadEntryText(txtValue);
  m_keys.PressEdit(field, key);
  WriteEntryText(txtValue, field);
  txtValue->setFocus();
}

void frmNumericKeyboard::cmdOk_Click() {
  // Only an accepted entry hides the window and ends exec(); a refused one keeps the pad open with
  // the focus back in the field.
  if (m_keys.PressOk(ReadEntryText(txtValue))) hide();
  else txtValue->setFocus();
}

void frmNumericKeyboard::cmdCancel_Click() {
  // m_keys is told of the cancel before hide() ends exec() and GetLong checks Accepted.
  m_keys.PressCancel();
  hide();
}

void frmNumericKeyboard::reject() { cmdCancel_Click(); }

void frmNumericKeyboard::closeEvent(QCloseEvent* event) {
  // Closed by the user (the program itself hides or unloads it): unloaded, and the call ends as
  // cancelled.
  Unload();
  event->accept();
}

void frmNumericKeyboard::changeEvent(QEvent* event) {
  // Regaining activation puts the focus back into the field, since the keys never take it.
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && txtValue) txtValue->setFocus();
  QDialog::changeEvent(event);
}
