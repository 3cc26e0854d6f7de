/*
 * Builds the idle-sampling panel in twip coordinates and ties it to a command object.
 * ReadProperties stores the command and subscribes to its Connect and IdleSample events, so it
 * must run before the panel can send or show anything. Apply gathers every box and the interval
 * field into one request; a failed send or a dropped link unticks "Sampling on". Each incoming
 * sample rewrites all seven value labels, clearing those whose values the sample does not carry.
 */
#include "instrument/ui/uctIdleSampling.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include "foundation/ui/QtFormKit.h"
#include "instrument/clsVNACommand.h"
#include "instrument/modIdleSampling.h"

namespace {

constexpr double kWidth = 4695;
constexpr double kHeight = 1740;
constexpr double kRowHeight = 255;

// Every box and label uses the shared row height; only the interval field, at 285, is taller.
QCheckBox* Check(QWidget* parent, const char* name, const char* caption, double left, double top, double width) {
  auto* c = new QCheckBox(caption, parent);
  c->setObjectName(name);
  PlaceTwips(c, left, top, width, kRowHeight);
  return c;
}

QLabel* Label(QWidget* parent, const char* name, const char* caption, double left, double top, double width) {
  auto* l = new QLabel(caption, parent);
  l->setObjectName(name);
  // Plain text keeps label contents from being read as rich-text markup.
  l->setTextFormat(Qt::PlainText);
  PlaceTwips(l, left, top, width, kRowHeight);
  return l;
}

}  // namespace

uctIdleSampling::uctIdleSampling(QWidget* parent) : QWidget(parent) {
  setObjectName("uctIdleSampling");
  BuildControls();
}

uctIdleSampling::~uctIdleSampling() = default;

void uctIdleSampling::BuildControls() {
  setFont(FormFont(8));
  PlaceTwips(this, 0, 0, kWidth, kHeight);
  Frame4 = new QGroupBox("Idle Sampling", this);
  Frame4->setObjectName("Frame4");
  PlaceTwips(Frame4, 0, 0, kWidth, kHeight);
  chkIdleSampling = Check(Frame4, "chkIdleSampling", "Sampling on", 120, 360, 1335);
  chkQuv = Check(Frame4, "chkQuv", "Quv", 1680, 360, 855);
  Label1 = Label(Frame4, "Label1", "Interval (ms):", 2640, 360, 735);
  txtInterval = new QLineEdit("500", Frame4);
  txtInterval->setObjectName("txtInterval");
  PlaceTwips(txtInterval, 3480, 360, 1095, 285);
  chkChannel1 = Check(Frame4, "chkChannel1", "CH1", 120, 720, 735);
  lblCH1 = Label(Frame4, "lblCH1", "", 1080, 720, 1215);
  chkBias = Check(Frame4, "chkBias", "Bias", 2520, 720, 735);
  lblBias = Label(Frame4, "lblBias", "", 3360, 720, 1215);
  chkChannel2 = Check(Frame4, "chkChannel2", "CH2", 120, 960, 735);
  lblCH2 = Label(Frame4, "lblCH2", "", 1080, 960, 1215);
  chkRot = Check(Frame4, "chkRot", "Rot", 2520, 960, 735);
  lblRot = Label(Frame4, "lblRot", "", 3360, 960, 1215);
  chkTemp = Check(Frame4, "chkTemp", "Temp", 120, 1200, 855);
  lblTemp = Label(Frame4, "lblTemp", "", 1080, 1200, 1215);
  chkRFDet = Check(Frame4, "chkRFDet", "RFdet", 120, 1440, 855);
  lblRFDet = Label(Frame4, "lblRFDet", "", 1080, 1440, 1215);
  Label2 = Label(Frame4, "Label2", "ChanDiff:", 2520, 1440, 735);
  lblChannelDiff = Label(Frame4, "lblChannelDiff", "", 3360, 1440, 1215);
  // A box's click runs also when the program changes its state, as a dropped link does.
  connect(chkIdleSampling, &QCheckBox::toggled, this, [this] { chkIdleSampling_Click(); });
  connect(chkChannel1, &QCheckBox::toggled, this, [this] { chkChannel1_Click(); });
  connect(chkChannel2, &QCheckBox::toggled, this, [this] { chkChannel2_Click(); });
  connect(chkQuv, &QCheckBox::toggled, this, [this] { chkQuv_Click(); });
  connect(chkTemp, &QCheckBox::toggled, this, [this] { chkTemp_Click(); });
  connect(chkRFDet, &QCheckBox::toggled, this, [this] { chkRFDet_Click(); });
  connect(chkBias, &QCheckBox::toggled, this, [this] { chkBias_Click(); });
  connect(chkRot, &QCheckBox::toggled, this, [this] { chkRot_Click(); });
}

void uctIdleSampling::ReadProperties() { ReadProperties(ProgramVnaCommand()); }

void uctIdleSampling::ReadProperties(std::shared_ptr<clsVNACommand> command) {
  // Both subscriptions are reset before m_command changes, so a repeated call starts from empty
  // subscriptions instead of keeping the previous ones.
  m_connectSub.Reset();
  m_sampleSub.Reset();
  m_command = std::move(command);
  // A null command leaves the panel with no command and no subscriptions; Apply then fails and
  // unticks "Sampling on".
  if (!m_command) return;
  m_connectSub = m_command->Connect.Subscribe([this](bool connected) { clsVNACommand_Connect(connected); });
  m_sampleSub = m_command->IdleSample.Subscribe(
      [this](const std::shared_ptr<clsVNAIdleSample>& sample) { clsVNACommand_IdleSample(sample); });
}

void uctIdleSampling::Apply() {
  modIdleSampling::Checks c;
  c.Sampling = chkIdleSampling->isChecked();
  c.Channel1 = chkChannel1->isChecked();
  c.Channel2 = chkChannel2->isChecked();
  c.Quv = chkQuv->isChecked();
  c.Temp = chkTemp->isChecked();
  c.RFDet = chkRFDet->isChecked();
  c.Bias = chkBias->isChecked();
  c.Rot = chkRot->isChecked();
  // Unticking here emits toggled when the box was ticked, which runs chkIdleSampling_Click again
  // with the box now clear.
  if (!modIdleSampling::Apply(m_command.get(), c, txtInterval->text().toStdString()))
    chkIdleSampling->setChecked(false);
}

void uctIdleSampling::clsVNACommand_Connect(bool connected) {
  // Only a lost link is acted on; a new connection leaves the box as it is. Unticking fires the
  // box's toggled handler just as a user click would.
  if (!connected) chkIdleSampling->setChecked(false);
}

void uctIdleSampling::clsVNACommand_IdleSample(const std::shared_ptr<clsVNAIdleSample>& sample) {
  // A null sample is ignored, and the labels keep their last texts.
  if (!sample) return;
  // Every label is rewritten, so a value the new sample lacks clears its old text.
  const modIdleSampling::Labels l = modIdleSampling::Format(*sample);
  lblCH1->setText(QString::fromStdString(l.CH1));
  lblCH2->setText(QString::fromStdString(l.CH2));
  lblChannelDiff->setText(QString::fromStdString(l.ChannelDiff));
  lblTemp->setText(QString::fromStdString(l.Temp));
  lblRFDet->setText(QString::fromStdString(l.RFDet));
  lblBias->setText(QString::fromStdString(l.Bias));
  lblRot->setText(QString::fromStdString(l.Rot));
}
