#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "drawing/cGDIpToken.h"

class IGdipImage;

// Makes, remembers and destroys the pens and brushes of one owner, and converts between the
// colour forms: OLE colour 0x00BBGGRR (0x800000nn a system colour), ARGB 0xAARRGGBB (alpha 255
// opaque). It does nothing until attached to the token object; then every pen and brush it
// made lives until DestroyPen / DestroyBrush, Clear (also at the drawing system's shut-down) or
// its own end. Failures never raise: creators return 0, Boolean operations false, getters leave
// their out arguments as they were.
class cGDIpPenBrush : public IGdipTokenUser {
 public:
  cGDIpPenBrush() = default;
  ~cGDIpPenBrush() override;
  cGDIpPenBrush(const cGDIpPenBrush&) = delete;
  cGDIpPenBrush& operator=(const cGDIpPenBrush&) = delete;

  // Attaches once, to a token object whose Token is not 0, and registers as its user.
  void AttachTokenClass(const std::shared_ptr<cGDIpToken>& tokenClass);
  uint32_t ARGBtoRGB(uint32_t argbColor) const;
  uint32_t ARGBtoRGB(uint32_t argbColor, uint8_t& opacity) const;
  // Deletes every registered pen and brush (and texture copies); the registry stays, empty.
  void Clear() override;
  int32_t CreateBrushFromImage(const std::shared_ptr<IGdipImage>& imageClass, bool withImageAttributes = true,
                               int32_t wrapMode = 0);
  // Gradient 0 horizontal, 1 vertical, 2 forward diagonal, 3 backward diagonal.
  int32_t CreateGradientBrushRect(int32_t rectLeft, int32_t rectTop, int32_t rectWidth, int32_t rectHeight,
                                  uint32_t argbStartColor, uint32_t argbEndColor, int32_t gradient, int32_t wrapMode);
  int32_t CreateGradientBrushRectAngled(int32_t rectLeft, int32_t rectTop, int32_t rectWidth, int32_t rectHeight,
                                        uint32_t argbStartColor, uint32_t argbEndColor, float angle,
                                        bool angleIsScalable, int32_t wrapMode);
  int32_t CreateGradientLineBrush(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t argbStartColor,
                                  uint32_t argbEndColor, int32_t wrapMode);
  int32_t CreateHatchBrush(int32_t style, uint32_t argbForeColor, uint32_t argbBackColor);
  // A pen of penWidth pixels; 0 for a width of 0 or less.
  int32_t CreatePen(uint32_t argbColor, float penWidth = 1.0f, int32_t penStyle = 0, int32_t dashCapStyle = 0);
  bool DestroyBrush(int32_t brushHandle);
  bool DestroyPen(int32_t penHandle);
  // 0 solid, 1 hatch, 2 texture, 3 path gradient, 4 linear gradient; 0 on failure.
  int32_t GetBrushType(int32_t brushHandle) const;
  bool GetGradientLineBrushColors(int32_t brushHandle, uint32_t& argbStartColor, uint32_t& argbEndColor) const;
  bool GetGradientLineBrushWrapMode(int32_t brushHandle, int32_t& wrapMode) const;
  bool GetHatchBrushColors(int32_t brushHandle, uint32_t& argbForeColor, uint32_t& argbBackColor) const;
  int32_t GetHatchStyle(int32_t brushHandle) const;
  bool GetPenProps(int32_t penHandle, uint32_t& argbColor, float& width, int32_t& penStyle, int32_t& dashCapStyle,
                   int32_t& endCap, int32_t& startCap) const;
  uint32_t GetSolidBrushColorARGB(int32_t brushHandle) const;
  uint32_t RGBtoARGB(uint32_t rgbColor, uint8_t opacity = 255) const;
  bool SetGradientColors(int32_t brushHandle, uint32_t argbStartColor, uint32_t argbEndColor);
  bool SetGradientWrapMode(int32_t brushHandle, int32_t wrapMode);
  bool SetPenColor(int32_t penHandle, uint32_t argbColor);
  bool SetPenWidth(int32_t penHandle, float width);
  // 0 miter, 1 bevel, 2 round, 3 clipped miter.
  bool SetPenLineJoin(int32_t penHandle, int32_t join);
  int32_t CreateSolidBrush(uint32_t argbColor);
  // whichEnd 1 the end cap, anything else the start cap.
  bool SetPenEndCaps(int32_t penHandle, int32_t whichEnd, int32_t capStyle);
  uint32_t SystemColorToARGB(uint32_t sysColorValue, uint8_t opacity = 255) const;
  // The display's colour of system colour index (low byte): 8 and 0x80000008 give the same.
  uint32_t SystemColorToRGB(uint32_t sysColorValue) const;

  // Registered pens and brushes (texture copies not counted), for tests.
  int32_t ObjectCount() const;

 private:
  struct Entry {
    std::string key, value;
    std::shared_ptr<IGdipImage> image;
  };
  bool Available() const;
  void Register(int32_t handle, char kind);
  void RemoveKey(const std::string& key);
  int32_t MakeLinearBrush(double x1, double y1, double x2, double y2, uint32_t start, uint32_t end, int32_t wrap);

  std::shared_ptr<cGDIpToken> m_token;
  bool m_registry = false;
  std::vector<Entry> m_entries;
};
