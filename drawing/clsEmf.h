#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "drawing/cGDIpRenderer.h"

class RecordingDevice;

// Records drawing into an in-memory picture and plays the finished picture back: scaled into a
// graphics or a device context, onto the clipboard, or into an .emf file. While it records, its
// graphics (hGraphics) is handed to a plot surface. Sizes: 0.01 mm for the frame and the picture
// (Left, Top, Width, Height), device pixels for PixelWidth and PixelHeight.
class clsEmf {
 public:
  clsEmf();
  ~clsEmf();
  clsEmf(const clsEmf&) = delete;
  clsEmf& operator=(const clsEmf&) = delete;

  // Screen pixels per millimetre, measured once; a screen of 0 mm raises 0x80040000 "PX = 0".
  double PixPerMmX();
  double PixPerMmY();
  // Pixels to 0.01 mm.
  double PixToHimetricX(double val);
  double PixToHimetricY(double val);
  float Left() const { return m_left; }
  float Top() const { return m_top; }
  float Width() const { return m_width; }
  float Height() const { return m_height; }
  float Right() const { return m_left + m_width; }
  float Bottom() const { return m_top + m_height; }
  float PixelWidth() const { return m_pixelWidth; }
  float PixelHeight() const { return m_pixelHeight; }
  int32_t hEmf() const { return m_hEmf; }
  // The recording graphics; raises 0x80040000 "EMF is not recording" when not recording.
  int32_t hGraphics() const;
  bool Recording() const { return m_recording; }

  // No picture is read from a file: the recorder is emptied and the result is false.
  bool OpenFile(const std::string& strPath);
  // A new recording with a frame of widthHM x heightHM in frameUnit (7: 0.01 mm, 2: pixels); the
  // description is "application NUL", "NUL picture NUL NUL" or "application NUL picture NUL NUL".
  bool Create(int32_t widthHM = 0, int32_t heightHM = 0, const std::string& sAppName = {},
              const std::string& sDescription = {}, int32_t frameUnit = 7);
  // Ends the recording and measures the picture; false when it was not recording.
  bool StopRecording();
  // Ends any recording and releases the picture; always true.
  bool Destroy();
  // Plays the picture into a graphics: with inWidth or inHeight 0 at its frame position moved by
  // (inX, inY) and its own size (a size given alone replaces that one), else into the rectangle
  // given; sizes in 0.01 mm. -1 on success, else 0 (also while recording, without a picture, or
  // for a picture whose frame has no width or height).
  int32_t DrawGraphics(int32_t hGraphics, int32_t inX = 0, int32_t inY = 0, int32_t inWidth = 0, int32_t inHeight = 0);
  int32_t DrawToDC(int32_t inDC, int32_t inX = 0, int32_t inY = 0, int32_t inWidth = 0, int32_t inHeight = 0);
  // Ends the recording and puts the picture on the clipboard as "image/emf" bytes and a bitmap;
  // afterwards the picture no longer draws (as an enhanced metafile handed over would not).
  bool PrintToClipboard();
  // Writes the finished picture to an .emf file through a temporary file renamed into place;
  // true only when the whole file was written; on failure an existing file stays as it was.
  bool SaveEmf(const std::string& filePath);

  // The picture (nullptr when none), for replay and inspection.
  std::shared_ptr<const RecordingDevice> Picture() const;

 private:
  double HimetricToPixX(double val);
  double HimetricToPixY(double val);

  bool m_recording = false;
  double m_pixPerMmX = 0, m_pixPerMmY = 0;
  float m_left = 0, m_top = 0, m_width = 0, m_height = 0, m_pixelWidth = 0, m_pixelHeight = 0;
  cGDIpRenderer m_renderer;
  int32_t m_hEmf = 0;
  int32_t m_hGraphics = 0;
};
