#pragma once

#include <memory>
#include <vector>

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include "plot/ui/PlotChart.h"
#include "plot/ui/QtPlotDevices.h"
#include "widgets/ui/uctButton.h"
#include "widgets/ui/uctScrollbar.h"

class PropertyBag;

// The drawing box picPlot: shows the chart's composed screen image.
class PlotBox : public QWidget {
  Q_OBJECT

 public:
  explicit PlotBox(QWidget* parent) : QWidget(parent) {}
  std::shared_ptr<QImage> Image;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// What uctPlot is made of before its chart logic starts: the child controls, their places in twips
// for the logic, the text measurer in the chart's font and the drawing devices.
class uctPlotParts : public IPlotChildren, public ITextMeasure {
 public:
  explicit uctPlotParts(QWidget* control);
  ~uctPlotParts() override;

  QWidget* Control;
  PlotBox* picPlot;
  uctScrollbar* sbrHZoom;
  uctScrollbar* sbrVZoom;
  uctScrollbar* sbrHScroll;
  uctScrollbar* sbrVScroll;
  QLabel* lblHZoom;
  QLabel* lblVZoom;
  QPushButton* cmdClearScrolling;
  // Elements 1 ... of the toolbar's control array (element 0, the template, is not made).
  std::vector<std::unique_ptr<uctButton>> Buttons;
  QtPlotDevices Devices;
  // The font the measurer uses; the chart's font once the chart exists.
  const StdFont* MeasureFont = nullptr;

  ScrollbarCore& HZoomBar() override { return *sbrHZoom; }
  ScrollbarCore& VZoomBar() override { return *sbrVZoom; }
  ScrollbarCore& HScrollBar() override { return *sbrHScroll; }
  ScrollbarCore& VScrollBar() override { return *sbrVScroll; }
  void SetZoomLabel(bool horizontal, const std::string& text) override;
  PartPlace Place(PlotPart part) const override;
  void Move(PlotPart part, const PartPlace& place) override;
  void Show(PlotPart part, bool visible) override;
  ButtonCore& CreateButton(int16_t index) override;
  void RemoveButton(int16_t index) override;
  PartPlace ButtonPlace(int16_t index) const override;
  void MoveButton(int16_t index, double left, double top) override;
  void ShowButton(int16_t index) override;

  double TextWidth(const std::string& s) const override;
  double TextHeight(const std::string& s) const override;

  double TwipsX() const;
  double TwipsY() const;

 private:
  QWidget* Part(PlotPart part) const;
};

// The chart control: the chart logic over real child controls. Its size in twips follows the
// widget; hosts call the chart's members on it and end a set-up with ReDraw. A host that places
// the chart in code calls ReadProperties (an empty bag gives the defaults, a grid pen of 1) as a
// form's loading would.
class uctPlot : public QWidget, public uctPlotParts, public PlotChart {
  Q_OBJECT

 public:
  explicit uctPlot(QWidget* parent = nullptr);
  ~uctPlot() override;

  // The stored settings; the zoom labels take the chart's font. A design preview (the host's
  // AmbientUserMode False) shows the sample axes.
  void ReadProperties(const PropertyBag& bag);
  void InitProperties();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void ApplyBackColor() override;

 private:
  void cmdClearScrolling_Click();
  void ApplyLabelFont();
};
