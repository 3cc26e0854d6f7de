#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QBrush>
#include <QFont>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRectF>
#include <QString>
#include <QTransform>

// The screen a metafile is measured against: its size in pixels and in millimetres.
struct ReferenceScreen {
  int32_t widthPx = 0, heightPx = 0;
  double widthMm = 0, heightMm = 0;
  // Physical resolution in dots per inch (0 for a size of 0 mm).
  double DpiX() const { return widthMm > 0 ? widthPx * 25.4 / widthMm : 0; }
  double DpiY() const { return heightMm > 0 ? heightPx * 25.4 / heightMm : 0; }
};

// The primary screen, or the one set with SetReferenceScreen (a stand-in screen for a program
// without one, and for tests that need known sizes).
ReferenceScreen PrimaryScreen();
void SetReferenceScreen(const ReferenceScreen& screen);
void ClearReferenceScreen();

// One drawing state of a recording, as the painter had it for the commands that follow.
struct RecordedState {
  QPen pen;
  QBrush brush;
  QPointF brushOrigin;
  QFont font;
  QTransform transform;
  bool clipOn = false;
  QPainterPath clip;  // device pixels
  QPainter::RenderHints hints;
  double opacity = 1;
  QPainter::CompositionMode composition = QPainter::CompositionMode_SourceOver;
  Qt::BGMode backgroundMode = Qt::TransparentMode;
  QBrush background;
};

struct RecordedCommand {
  enum Op : uint8_t { Lines, Rects, Ellipse, Path, Points, Polygon, Polyline, Image, Text };
  Op op;
  int32_t state;                // index into States()
  int32_t first = 0, count = 0; // range in Points(): 2 a line, 2 a rectangle (corners), n a polygon
  int32_t fillRule = 0;         // polygons: Qt::FillRule
  QRectF rect, source;          // ellipses and images
  QPainterPath path;
  std::shared_ptr<QImage> image;
  QString text;
  QPointF position;             // text baseline start
};

// A paint device that keeps every command with its drawing state, to be played back onto any
// painter, measured (the bounds of what was drawn) and written as an enhanced metafile. Its frame
// is in 0.01 mm; its pixels are those of the reference screen.
class RecordingDevice : public QPaintDevice {
 public:
  // frame: 0, 0, width, height in 0.01 mm; description in the metafile's own form (may be empty).
  RecordingDevice(const QRectF& frameHM, const ReferenceScreen& reference, const QString& description);
  ~RecordingDevice() override;

  QPaintEngine* paintEngine() const override;

  // The frame; a frame of 0 x 0 given at creation follows what was drawn.
  QRectF FrameHM() const;
  // The frame in reference pixels.
  QRectF FramePixels() const;
  const ReferenceScreen& Reference() const { return m_reference; }
  const QString& Description() const { return m_description; }
  // The device-pixel bounds of everything drawn; empty when nothing was drawn.
  QRectF DrawnBounds() const { return m_bounds; }
  // A painter is open on it.
  bool Recording() const;
  // A painter was opened on it once (a recording is made once).
  bool Started() const { return m_started; }
  void SetStarted() { m_started = true; }
  // Where the picture is written when its recording ends; empty for none.
  const QString& FilePath() const { return m_filePath; }
  void SetFilePath(const QString& path) { m_filePath = path; }

  const std::vector<RecordedState>& States() const { return m_states; }
  const std::vector<RecordedCommand>& Commands() const { return m_commands; }
  const std::vector<QPointF>& Points() const { return m_points; }

  // Draws the recording onto p: recorded device pixel (x, y) lands at base.map(x, y). The
  // painter's own state is saved and restored around it.
  void Replay(QPainter& p, const QTransform& base) const;

 protected:
  int metric(PaintDeviceMetric m) const override;

 private:
  friend class RecordingEngine;
  QRectF m_frame;
  ReferenceScreen m_reference;
  QString m_description;
  QRectF m_bounds;
  bool m_autoFrame = false;
  bool m_started = false;
  QString m_filePath;
  std::vector<RecordedState> m_states;
  std::vector<RecordedCommand> m_commands;
  std::vector<QPointF> m_points;
  std::unique_ptr<class RecordingEngine> m_engine;
};
