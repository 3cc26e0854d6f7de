#pragma once

#include <memory>

#include <QImage>
#include <QWidget>

#include "graph/MatchCircuitCore.h"
#include "platform/EventLoop.h"

class uctScrollbar;
class uctMatchCircuitCanvas;
class PropertyBag;

// The matching-network panel: a MatchCircuitCore on screen. It draws the schematic of its circuit
// on its own retained canvas (or on the DrawSurface a host sets) and, with AllowEdit, tunes the
// present elements with the bars sbrSeries, sbrShunt1 and sbrShunt2. The picture changes only
// through ReDraw, Circuit, AllowEdit, a resize, the circuit's Update and the tuners; a repaint
// shows the canvas as it stands. Mouse events are relayed in twips.
class uctMatchCircuit : public QWidget, public MatchCircuitCore {
  Q_OBJECT

 public:
  // The design size, 4800 x 3600 twips. The bars' repeat timers run on loop.
  explicit uctMatchCircuit(QWidget* parent = nullptr, IEventLoop& loop = EventLoop());
  ~uctMatchCircuit() override;

  // The tuning bars, children of the control, at their design places until the first layout.
  uctScrollbar* sbrSeries = nullptr;
  uctScrollbar* sbrShunt1 = nullptr;
  uctScrollbar* sbrShunt2 = nullptr;

  // The control's stored settings (an empty bag gives the defaults); no redraw.
  void ReadProperties(const PropertyBag& bag);
  // The own canvas as it stands.
  const QImage& CanvasImage() const;
  // The font texts are measured with, after the missing-family fallback.
  QFont CanvasFont() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  class BarTuner;
  void Relay(void (MatchCircuitCore::*relay)(int16_t&, int16_t&, float&, float&), int16_t button, QMouseEvent* e);

  std::unique_ptr<uctMatchCircuitCanvas> m_canvas;
  std::unique_ptr<BarTuner> m_seriesTuner, m_shunt1Tuner, m_shunt2Tuner;
  // A press that may end in a click (not the second press of a double click).
  bool m_clickPending = false;
};
