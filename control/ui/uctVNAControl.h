#pragma once

#include <memory>
#include <string>

#include <QWidget>

#include "platform/Event.h"

class QFrame;
class QLineEdit;
class QProgressBar;
class clsVNAControl;

// The instrument status of the main window: the connected instrument's product text and, while
// the instrument's calibration files are read or written, a progress bar.
class uctVNAControl : public QWidget {
  Q_OBJECT

 public:
  explicit uctVNAControl(QWidget* parent = nullptr);
  ~uctVNAControl() override;

  // The control shown; setting one follows its ProductInfo and Progress, none follows nothing.
  const std::shared_ptr<clsVNAControl>& VNAControl() const { return m_control; }
  void SetVNAControl(std::shared_ptr<clsVNAControl> control);

  QFrame* picPicture = nullptr;
  QLineEdit* txtProductInfo = nullptr;
  QProgressBar* pgbProgress = nullptr;

  QSize sizeHint() const override;

  // Handlers of the control's notifications.
  void VNAControl_ProductInfo(const std::string& productInfo);
  // Max below 1 hides the bar; otherwise it shows Value of Max.
  void VNAControl_Progress(int32_t min, int32_t max, int32_t value);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void BuildControls();
  void UserControl_Resize();

  std::shared_ptr<clsVNAControl> m_control;
  Event<const std::string&>::Subscription m_productSub;
  Event<int32_t, int32_t, int32_t>::Subscription m_progressSub;
};
