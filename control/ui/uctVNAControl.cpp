/*
 * Builds the instrument status strip: a read-only product line with a thin progress bar under it,
 * both inside a frameless frame and laid out again on every resize. SetVNAControl resets both
 * subscriptions before it swaps the control, so a replaced or cleared control stops reaching this
 * widget. Product text replaces the line, and each progress notification either sets the bar's
 * range and value or hides it.
 */
#include "control/ui/uctVNAControl.h"

#include <QFontDatabase>
#include <QFrame>
#include <QLineEdit>
#include <QProgressBar>
#include <algorithm>
#include <QResizeEvent>

#include "control/clsVNAControl.h"

uctVNAControl::uctVNAControl(QWidget* parent) : QWidget(parent) {
  setObjectName("uctVNAControl");
  // The desktop's own interface font stands in for the original's.
  setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
  // Creates the children, so it must run before the bar is hidden and the text is cleared.
  BuildControls();
  pgbProgress->setVisible(false);
  txtProductInfo->clear();
}

// Resets both subscriptions, whose handlers capture this, before the widget goes away.
uctVNAControl::~uctVNAControl() { SetVNAControl(nullptr); }

void uctVNAControl::BuildControls() {
  picPicture = new QFrame(this);
  picPicture->setObjectName("picPicture");
  picPicture->setFrameShape(QFrame::NoFrame);
  txtProductInfo = new QLineEdit(picPicture);
  txtProductInfo->setObjectName("txtProductInfo");
  txtProductInfo->setReadOnly(true);
  txtProductInfo->setFocusPolicy(Qt::NoFocus);
  pgbProgress = new QProgressBar(picPicture);
  pgbProgress->setObjectName("pgbProgress");
  pgbProgress->setTextVisible(false);
  // The bar is half as tall as the text line's hint plus 2 pixels; a 24-pixel hint gives 14.
  pgbProgress->setFixedHeight(txtProductInfo->sizeHint().height() / 2 + 2);
  UserControl_Resize();
}

QSize uctVNAControl::sizeHint() const {
  // The width is fixed at 220; the height is the two stacked rows.
  return {220, txtProductInfo->sizeHint().height() + pgbProgress->height()};
}

void uctVNAControl::SetVNAControl(std::shared_ptr<clsVNAControl> control) {
  // The old control's events are detached before the pointer changes.
  m_productSub.Reset();
  m_progressSub.Reset();
  m_control = std::move(control);
  if (!m_control) return;
  m_productSub = m_control->ProductInfoEvent.Subscribe([this](const std::string& text) { VNAControl_ProductInfo(text); });
  m_progressSub = m_control->Progress.Subscribe(
      [this](int32_t min, int32_t max, int32_t value) { VNAControl_Progress(min, max, value); });
}

void uctVNAControl::VNAControl_ProductInfo(const std::string& productInfo) {
  txtProductInfo->setText(QString::fromStdString(productInfo));
}

void uctVNAControl::VNAControl_Progress(int32_t, int32_t max, int32_t value) {
  if (max < 1) {
    pgbProgress->setVisible(false);
    return;
  }
  // Range first, so that a value beyond the old maximum is taken.
  pgbProgress->setRange(0, max);
  // The range always starts at 0 and min is ignored; with max 100, a value of -5 shows 0 and 150
  // shows 100.
  pgbProgress->setValue(std::clamp(value, 0, max));
  pgbProgress->setVisible(true);
}

void uctVNAControl::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  UserControl_Resize();
}

void uctVNAControl::UserControl_Resize() {
  picPicture->setGeometry(0, 0, width(), height());
  const QRect inner = picPicture->contentsRect();
  txtProductInfo->setGeometry(0, 0, inner.width(), txtProductInfo->sizeHint().height());
  // The bar sits right under the text line and uses that line's actual height.
  pgbProgress->setGeometry(0, txtProductInfo->height(), inner.width(), pgbProgress->height());
}
