#pragma once

#include <cstdint>
#include <memory>

#include <QByteArray>
#include <QImage>
#include <QPoint>

#include "drawing/GdipHandles.h"

// The device contexts, bitmaps, pens, brushes, mapping modes and copies of the drawing back-ends
// and their callers, under the names and numbers the callers use. Drawing is without
// antialiasing, in whole device pixels, as on a classic display. Coordinates are logical units of
// the context's mapping mode; colours 0xBBGGRR. Failures return 0 or false.
namespace gdi {

using gdip::Handle;

constexpr int32_t MM_TEXT = 1;
constexpr int32_t MM_ISOTROPIC = 7;
constexpr int32_t MM_ANISOTROPIC = 8;
constexpr int32_t TRANSPARENT = 1;
constexpr int32_t OPAQUE = 2;
constexpr int32_t PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_DASHDOT = 3, PS_DASHDOTDOT = 4, PS_NULL = 5;
constexpr int32_t BS_SOLID = 0, BS_NULL = 1;
constexpr int32_t WHITE_BRUSH = 0, BLACK_BRUSH = 4, NULL_BRUSH = 5, WHITE_PEN = 6, BLACK_PEN = 7, NULL_PEN = 8;
constexpr uint32_t SRCCOPY = 0x00CC0020;
constexpr int32_t HORZSIZE = 4, VERTSIZE = 6, HORZRES = 8, VERTRES = 10, LOGPIXELSX = 88, LOGPIXELSY = 90;

// The screen's context (hWnd 0 only: the program draws into no other window this way).
Handle GetDC(int32_t hWnd);
int32_t ReleaseDC(int32_t hWnd, Handle hdc);
// A memory context holding a 1 x 1 bitmap until another is selected.
Handle CreateCompatibleDC(Handle hdc);
bool DeleteDC(Handle hdc);
// A bitmap of w x h pixels, black, at the screen's resolution; 0 for a size of 0 or less.
Handle CreateCompatibleBitmap(Handle hdc, int32_t w, int32_t h);
// A bitmap holding a copy of image; 0 for a null image.
Handle CreateBitmapFromImage(const QImage& image);
// A device context drawing onto an image the caller keeps (a widget's backing image, a print
// page); the image must stay alive while the context is used. 0 for none.
Handle CreateImageDC(const std::shared_ptr<QImage>& image);
// The pixels of a bitmap, or nullptr.
const QImage* BitmapImage(Handle hBitmap);
// Width and height of a bitmap; false when the handle is no bitmap.
bool GetBitmapSize(Handle hBitmap, int32_t& width, int32_t& height);

Handle GetStockObject(int32_t index);
Handle CreatePen(int32_t style, int32_t width, int32_t color);
Handle CreateSolidBrush(int32_t color);
Handle CreateBrushIndirect(int32_t style, int32_t color);
Handle CreateRectRgn(int32_t left, int32_t top, int32_t right, int32_t bottom);
// Selects a bitmap, pen or brush; returns the one it replaced (0 on failure).
Handle SelectObject(Handle hdc, Handle object);
// Deletes a bitmap, pen, brush or region; stock objects stay.
bool DeleteObject(Handle object);
// Sets the context's clip to the region (device pixels), or removes it for 0.
int32_t SelectClipRgn(Handle hdc, Handle hrgn);

int32_t SetMapMode(Handle hdc, int32_t mode);
int32_t GetMapMode(Handle hdc);
bool SetWindowExtEx(Handle hdc, int32_t x, int32_t y);
bool SetViewportExtEx(Handle hdc, int32_t x, int32_t y);
bool SetWindowOrgEx(Handle hdc, int32_t x, int32_t y);
bool SetViewportOrgEx(Handle hdc, int32_t x, int32_t y);
// Device points to logical ones and back, in place.
bool DPtoLP(Handle hdc, QPoint* points, int32_t count);
bool LPtoDP(Handle hdc, QPoint* points, int32_t count);
int32_t SetBkMode(Handle hdc, int32_t mode);
int32_t GetDeviceCaps(Handle hdc, int32_t index);

bool MoveToEx(Handle hdc, int32_t x, int32_t y);
// A line from the current position to (x, y), without its last pixel.
bool LineTo(Handle hdc, int32_t x, int32_t y);
// Outline with the pen and inside with the brush, right and bottom edges excluded.
bool Rectangle(Handle hdc, int32_t left, int32_t top, int32_t right, int32_t bottom);
bool BitBlt(Handle dst, int32_t x, int32_t y, int32_t w, int32_t h, Handle src, int32_t sx, int32_t sy,
            uint32_t rop = SRCCOPY);
bool StretchBlt(Handle dst, int32_t x, int32_t y, int32_t w, int32_t h, Handle src, int32_t sx, int32_t sy,
                int32_t sw, int32_t sh, uint32_t rop = SRCCOPY);
// Maps the source rectangle onto the parallelogram of points[0] upper-left, points[1]
// upper-right and points[2] lower-left.
bool PlgBlt(Handle dst, const QPoint* points, Handle src, int32_t sx, int32_t sy, int32_t w, int32_t h);

// The bytes of an enhanced metafile taken from a picture (cGDIpRenderer::GetHemfFromMetafile),
// as an .emf file holds them; empty for a handle that is none.
QByteArray EnhMetaFileBits(Handle hemf);
bool DeleteEnhMetaFile(Handle hemf);

}  // namespace gdi
