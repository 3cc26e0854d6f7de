/*
 * Shows a setup's measure-from choices as two halves, one for port 1 and one for port 2. Each half
 * has a "Gen:" label, a "Measure at Port N" label and three columns headed P1, P3 and P2. Column
 * col of half h is group h*3+col, and that one number indexes MeasureFromGroups::All(), Options,
 * m_groups and lblHeader alike. Each column is an exclusive QButtonGroup of radio buttons. A click
 * is passed to the logic's OptionClick, and ShowSelection then checks whatever the logic's
 * Selected() holds, so the logic always has the final say.
 */
#include "measurement/ui/uctVNAMeasurement.h"

#include <QButtonGroup>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>

#include "foundation/ui/QtFormKit.h"

namespace {
// Design grid in twips: the "Measure at" label, then three option columns per half.
constexpr double kHalfWidth = 3180;
constexpr double kLabelWidth = 1140;
constexpr double kColumnWidth = 680;
constexpr double kRowHeight = 240;
// 4 * 240 + 30 = 990 twips: room for the header row and three option rows below it.
constexpr double kHeight = 4 * kRowHeight + 30;
// Tips and headers are listed in column order P1, P3, P2, not in port number order.
const char* const kTips[3] = {"Measure when Generator signal is on P1", "Measure when Generator signal is on P3",
                              "Measure when Generator signal is on P2"};
const char* const kHeaders[3] = {"P1", "P3", "P2"};
}  // namespace

uctVNAMeasurement::uctVNAMeasurement(QWidget* parent) : QWidget(parent) {
  setObjectName("uctVNAMeasurement");
  setFont(FormFont(8));
  BuildHalf(0);
  BuildHalf(1);
  resize(sizeHint());
}

// Both halves side by side: 2 * 3180 = 6360 twips wide, 990 twips high, converted to this widget's
// pixels.
QSize uctVNAMeasurement::sizeHint() const { return QSize(TwipsToPx(2 * kHalfWidth, this), TwipsToPx(kHeight, this)); }

void uctVNAMeasurement::BuildHalf(int half) {
  const double left = half * kHalfWidth;
  auto* gen = new QLabel("Gen:", this);
  PlaceTwips(gen, left, 0, kLabelWidth - 60, kRowHeight);
  gen->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  auto* at = new QLabel(QString("Measure at\nPort %1").arg(half + 1), this);
  PlaceTwips(at, left, kRowHeight + 60, kLabelWidth - 60, 2 * kRowHeight + 60);
  at->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  (half == 0 ? lblGen1 : lblGen2) = gen;
  (half == 0 ? lblMeasureAt1 : lblMeasureAt2) = at;
  for (int col = 0; col < 3; ++col) {
    // Half 1, column 2 gives group 5, the last of the six.
    const int group = half * 3 + col;
    const MeasureFromGroup& g = MeasureFromGroups::All()[static_cast<size_t>(group)];
    // Half 1, column 2: 3180 + 1140 + 2 * 680 = 5680 twips from the left edge.
    const double x = left + kLabelWidth + col * kColumnWidth;
    auto* header = new QLabel(kHeaders[col], this);
    // For example "lblP2P3" for half 1, column 1.
    header->setObjectName(QString("lblP%1%2").arg(half + 1).arg(kHeaders[col]));
    header->setToolTip(kTips[col]);
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    PlaceTwips(header, x, 0, kColumnWidth, kRowHeight);
    lblHeader[static_cast<size_t>(group)] = header;
    m_groups[static_cast<size_t>(group)] = new QButtonGroup(this);
    for (size_t i = 0; i < g.Captions.size(); ++i) {
      auto* o = new QRadioButton(QString::fromStdString(g.Captions[i]), this);
      o->setObjectName(QString("%1_%2").arg(g.Name).arg(i));
      // Option i sits i + 1 rows down, because row 0 holds the header.
      PlaceTwips(o, x, (static_cast<double>(i) + 1) * kRowHeight, kColumnWidth, kRowHeight);
      // The button id is the option's index in the group's captions.
      m_groups[static_cast<size_t>(group)]->addButton(o, static_cast<int>(i));
      Options[static_cast<size_t>(group)].push_back(o);
      const int index = static_cast<int>(i);
      // group and index are captured by value, so each button reports its own position.
      connect(o, &QRadioButton::clicked, this, [this, group, index] { Option_Click(group, index); });
    }
  }
}

void uctVNAMeasurement::SetLogic(clsMeasureSetupControlLogic* logic) {
  // A null logic falls back to the owned one, so m_logic is never null.
  m_logic = logic ? logic : &m_own;
  ShowSelection();
}

void uctVNAMeasurement::SetVNAMeasureSetup(clsVNAMeasureSetup::Ptr setup) {
  m_logic->SetVNAMeasureSetup(std::move(setup));
  ShowSelection();
}

void uctVNAMeasurement::UpdateProperties() {
  m_logic->UpdateProperties();
  ShowSelection();
}

void uctVNAMeasurement::ShowSelection() {
  for (int g = 0; g < MeasureFromGroups::Count; ++g) {
    const int index = m_logic->Selected()[static_cast<size_t>(g)];
    QButtonGroup* group = m_groups[static_cast<size_t>(g)];
    const QSignalBlocker block(group);
    // A negative or out-of-range index means the logic holds no choice for this group.
    if (index >= 0 && index < static_cast<int>(Options[static_cast<size_t>(g)].size())) {
      Options[static_cast<size_t>(g)][static_cast<size_t>(index)]->setChecked(true);
    } else if (QAbstractButton* b = group->checkedButton()) {
      // No choice: the group shows none.
      group->setExclusive(false);
      b->setChecked(false);
      group->setExclusive(true);
    }
  }
}

void uctVNAMeasurement::Option_Click(int group, int index) {
  // After the logic has acted, the buttons are redrawn from its state rather than left as clicked.
  m_logic->OptionClick(group, index);
  // A refused choice comes back from the logic.
  ShowSelection();
}
