/*
 * Wraps a renderer metafile. Create opens a recording with its own graphics, StopRecording ends it
 * and reads the picture's position and size, and the draw, clipboard and save methods then replay
 * the finished picture. m_recording, m_hEmf and m_hGraphics move together: a graphics exists only
 * while recording, and Destroy or the destructor releases the graphics before the metafile. Screen
 * pixels per millimetre are measured from the screen device context and cached for the unit
 * conversions.
 */
#include "drawing/clsEmf.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPainter>

#include "drawing/EmfWriter.h"
#include "drawing/GdipHandles.h"
#include "drawing/RecordingDevice.h"
#include "drawing/modGdi.h"
#include "platform/Error.h"

clsEmf::clsEmf() { m_renderer.AttachTokenClass(ProgramGdipToken()); }

clsEmf::~clsEmf() {
  try {
    if (m_hGraphics) m_renderer.DestroyHGraphics(m_hGraphics);
    if (m_hEmf) m_renderer.DisposeMetafile(m_hEmf);
  } catch (...) {
  }
}

namespace {
// Reads a resolution in pixels and the matching size in millimetres from the screen DC; for
// example, 1920 pixels over 508 mm give about 3.78 pixels per mm. The DC is released before the
// zero check, so the error does not leave it held.
double PixPerMm(int32_t resIndex, int32_t sizeIndex, const char* source) {
  const int32_t dc = gdi::GetDC(0);
  const int32_t res = gdi::GetDeviceCaps(dc, resIndex);
  const int32_t size = gdi::GetDeviceCaps(dc, sizeIndex);
  gdi::ReleaseDC(0, dc);
  if (size == 0) throw Error(ObjectErrorBase, source, "PX = 0");
  return double(res) / size;
}
}  // namespace

double clsEmf::PixPerMmX() {
  // 0 means not yet measured, so a screen that reports 0 pixels is measured again on every call.
  if (m_pixPerMmX == 0) m_pixPerMmX = PixPerMm(gdi::HORZRES, gdi::HORZSIZE, "clsEmf.PixPerMmX");
  return m_pixPerMmX;
}

double clsEmf::PixPerMmY() {
  if (m_pixPerMmY == 0) m_pixPerMmY = PixPerMm(gdi::VERTRES, gdi::VERTSIZE, "clsEmf.PixPerMmY");
  return m_pixPerMmY;
}

// Uses 100 hundredths of a millimetre per mm: 100 pixels at 3.78 px/mm give about 2646.
double clsEmf::PixToHimetricX(double val) { return val * 100 / PixPerMmX(); }
double clsEmf::PixToHimetricY(double val) { return val * 100 / PixPerMmY(); }
double clsEmf::HimetricToPixX(double val) { return val * PixPerMmX() / 100; }
double clsEmf::HimetricToPixY(double val) { return val * PixPerMmY() / 100; }

int32_t clsEmf::hGraphics() const {
  if (!m_recording) throw Error(ObjectErrorBase, "clsEmf.hGraphics", "EMF is not recording");
  return m_hGraphics;
}

bool clsEmf::OpenFile(const std::string&) {
  Destroy();
  return false;
}

bool clsEmf::Create(int32_t widthHM, int32_t heightHM, const std::string& sAppName, const std::string& sDescription,
                    int32_t frameUnit) {
  // Any previous recording and picture are released first, so a failed Create leaves the object
  // empty.
  Destroy();
  std::u16string description;
  // Example: application "A" and picture "B" give A NUL B NUL NUL; "B" alone gives NUL B NUL NUL,
  // where the leading NUL stands for the empty application name.
  if (!sAppName.empty()) description = QString::fromStdString(sAppName).toStdU16String() + u'\0';
  if (!sDescription.empty()) {
    if (sAppName.empty()) description += u'\0';
    description += QString::fromStdString(sDescription).toStdU16String() + u'\0' + u'\0';
  }
  m_hEmf = m_renderer.CreateMetafile(static_cast<float>(widthHM), static_cast<float>(heightHM), 5, frameUnit, {},
                                     description);
  if (!m_hEmf) return false;
  m_hGraphics = m_renderer.CreateHGraphicsFromMetafile(m_hEmf);
  // The object is recording only once both handles exist. If the graphics cannot be made, the
  // metafile is disposed so no half-made picture remains.
  if (m_hGraphics) {
    m_renderer.SetSmoothingMode(m_hGraphics, 4);
    m_recording = true;
    return true;
  }
  m_renderer.DisposeMetafile(m_hEmf);
  m_hEmf = 0;
  return false;
}

bool clsEmf::StopRecording() {
  if (!m_recording) return false;
  // The recording graphics is destroyed before the metrics are read.
  m_renderer.DestroyHGraphics(m_hGraphics);
  m_hGraphics = 0;
  m_recording = false;
  m_renderer.GetMetafileMetricsDevice(m_hEmf, m_left, m_top, m_pixelWidth, m_pixelHeight);
  // This second call overwrites Left and Top, so the position ends in 0.01 mm like Width and
  // Height; only the pixel size is kept from the device call.
  m_renderer.GetMetafileMetricsHM(m_hEmf, m_left, m_top, m_width, m_height);
  return true;
}

bool clsEmf::Destroy() {
  if (m_recording) StopRecording();
  if (m_hEmf) m_renderer.DisposeMetafile(m_hEmf);
  m_hEmf = 0;
  m_hGraphics = 0;
  return true;
}

int32_t clsEmf::DrawGraphics(int32_t hGraphics, int32_t inX, int32_t inY, int32_t inWidth, int32_t inHeight) {
  if (m_recording || !m_hEmf || hGraphics == 0) return 0;
  // A picture without width or height has no scale to draw it at.
  if (m_width == 0 || m_height == 0) return 0;
  float x, y, w, h;
  // Take a frame at (100, 50) sized 2000 x 1000. inX 10 with both sizes 0 gives x 110 and a 2000 x
  // 1000 size. inWidth 4000 with inHeight 0 gives 4000 x 1000, so the scale below is 2 across and
  // 1 down.
  if (inWidth == 0 || inHeight == 0) {
    x = m_left + inX;
    y = m_top + inY;
    w = inWidth != 0 ? static_cast<float>(inWidth) : m_width;
    h = inHeight != 0 ? static_cast<float>(inHeight) : m_height;
  } else {
    x = static_cast<float>(inX);
    y = static_cast<float>(inY);
    w = static_cast<float>(inWidth);
    h = static_cast<float>(inHeight);
  }
  // The world transform is reset first so this scale is not multiplied into one left by earlier
  // drawing.
  m_renderer.ResetWorldTransform(hGraphics);
  m_renderer.ScaleWorldTransform(hGraphics, w / m_width, h / m_height, 0);
  m_renderer.MetafileConvertToPixels(m_hEmf, x, y, w, h);
  m_renderer.SetSmoothingMode(hGraphics, 4);
  if (!m_renderer.RenderMetafile(m_hEmf, hGraphics, x, y)) return 0;
  // The transform is reset again so later drawing on the caller's graphics is not scaled by the
  // picture's factors.
  m_renderer.ResetWorldTransform(hGraphics);
  return -1;
}

int32_t clsEmf::DrawToDC(int32_t inDC, int32_t inX, int32_t inY, int32_t inWidth, int32_t inHeight) {
  if (inDC == 0) return 0;
  // A temporary graphics for the DC; it is destroyed on both the normal and the exception path.
  const int32_t g = m_renderer.CreateHGraphicsFromHDC(inDC);
  if (!g) return 0;
  int32_t result = 0;
  try {
    result = DrawGraphics(g, inX, inY, inWidth, inHeight);
  } catch (...) {
    m_renderer.DestroyHGraphics(g);
    throw;
  }
  m_renderer.DestroyHGraphics(g);
  return result;
}

std::shared_ptr<const RecordingDevice> clsEmf::Picture() const {
  // Looks the handle up among the metafiles; a handle with no metafile gives nullptr.
  const gdip::Metafile* m = gdip::MetafileOf(m_hEmf);
  return m ? m->recording : nullptr;
}

bool clsEmf::PrintToClipboard() {
  // Recording is ended first so the picture is complete; when nothing is recording this call does
  // nothing.
  StopRecording();
  const std::shared_ptr<const RecordingDevice> picture = Picture();
  if (!picture) return false;
  const int32_t hemf = m_renderer.GetHemfFromMetafile(m_hEmf);
  if (!hemf) return false;
  bool taken = false;
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    if (QClipboard* clip = QGuiApplication::clipboard()) {
      // Linux has no enhanced-metafile clipboard format: the file's bytes and a bitmap of them.
      const QRectF frame = picture->FramePixels();
      // The bitmap takes the frame's pixel size, at least 1 x 1, and is filled white. The replay
      // is shifted so the frame's top-left corner lands at 0, 0.
      QImage image(std::max(1, qRound(frame.width())), std::max(1, qRound(frame.height())), QImage::Format_ARGB32);
      image.fill(Qt::white);
      {
        // The painter lives in its own block, so painting ends before the image is copied into the
        // mime data.
        QPainter p(&image);
        picture->Replay(p, QTransform::fromTranslate(-frame.left(), -frame.top()));
      }
      auto* data = new QMimeData;
      data->setData("image/emf", gdi::EnhMetaFileBits(hemf));
      data->setImageData(image);
      // The clipboard takes ownership of data; reading it back tells whether it kept it.
      clip->setMimeData(data);
      taken = clip->mimeData() == data;
    }
  }
  // The enhanced metafile handle is deleted whether or not the clipboard took the picture.
  gdi::DeleteEnhMetaFile(hemf);
  return taken;
}

bool clsEmf::SaveEmf(const std::string& filePath) {
  const std::shared_ptr<const RecordingDevice> picture = Picture();
  // Nothing is saved while recording, without a picture, or for an empty path.
  if (m_recording || !picture || filePath.empty()) return false;
  // The picture played at its own size into a file picture framed 0, 0, Width, Height.
  RecordingDevice file(QRectF(0, 0, m_width, m_height), picture->Reference(), QString());
  {
    // The painter ends with its block, so the file picture is complete before it is written.
    QPainter p(&file);
    const QRectF frame = picture->FramePixels();
    picture->Replay(p, QTransform::fromTranslate(-frame.left(), -frame.top()));
  }
  return WriteEmfFile(file, QString::fromStdString(filePath));
}
