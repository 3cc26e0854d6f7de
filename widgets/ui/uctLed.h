#pragma once

#include <QWidget>

// A round indicator lamp: green while LedOn is True, red while it is False (the start).
class uctLed : public QWidget {
  Q_OBJECT
  Q_PROPERTY(bool LedOn READ LedOn WRITE SetLedOn)

 public:
  explicit uctLed(QWidget* parent = nullptr);

  bool LedOn() const { return m_on; }
  void SetLedOn(bool on);

  QSize sizeHint() const override { return {17, 17}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool m_on = false;
};
