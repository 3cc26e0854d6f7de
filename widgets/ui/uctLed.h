#pragma once

#include <string>

#include <QWidget>

#include "platform/Event.h"

class PropertyBag;
class QLabel;

// A round indicator lamp: two stacked pictures, green in front while LedOn is True, red while it is
// False (the start), both stretched to the control. Clicks on it are passed on as events.
class uctLed : public QWidget {
  Q_OBJECT
  Q_PROPERTY(bool LedOn READ LedOn WRITE SetLedOn)

 public:
  explicit uctLed(QWidget* parent = nullptr);

  bool LedOn() const { return m_on; }
  // Brings the matching picture to the front; repaints at once only when the state changes.
  void SetLedOn(bool on);

  // One tool-tip text for both pictures; persisted under "ToolTipText2".
  const std::string& ToolTipText2() const { return m_toolTip; }
  void SetToolTipText2(const std::string& text);

  void ReadProperties(const PropertyBag& bag);
  void WriteProperties(PropertyBag& bag) const;

  Event<> Click;
  Event<> DblClick;
  // Raised when a persisted property was set, so the host knows to save again.
  Event<> PropertyChanged;

  QLabel* imgLedRed = nullptr;
  QLabel* imgLedGreen = nullptr;

  QSize sizeHint() const override { return {16, 16}; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool m_on = false;
  std::string m_toolTip;
};
