#pragma once

#include <QByteArray>
#include <QString>

class RecordingDevice;

// Enhanced metafile record types written by the encoder.
namespace emr {
constexpr uint32_t HEADER = 1, POLYBEZIER = 2, POLYGON = 3, POLYLINE = 4, EOF_ = 14, SETPOLYFILLMODE = 19,
                   SETBKMODE = 18, SETTEXTALIGN = 22, SETTEXTCOLOR = 24, INTERSECTCLIPRECT = 30, MOVETOEX = 27,
                   SELECTOBJECT = 37, CREATEPEN = 38, CREATEBRUSHINDIRECT = 39, DELETEOBJECT = 40, ELLIPSE = 42,
                   RECTANGLE = 43, LINETO = 54, BEGINPATH = 59, ENDPATH = 60, CLOSEFIGURE = 61, FILLPATH = 62,
                   STROKEANDFILLPATH = 63, STROKEPATH = 64, EXTSELECTCLIPRGN = 75, STRETCHDIBITS = 81, EXTCREATEPEN = 95,
                   EXTCREATEFONTINDIRECTW = 82, EXTTEXTOUTW = 84, POLYBEZIER16 = 85, POLYGON16 = 86,
                   POLYLINE16 = 87, POLYBEZIERTO16 = 88, ALPHABLEND = 114;
}

// The recording as a plain enhanced metafile (no EMF+ records, which every reader can draw):
// header with the drawn bounds, the frame in 0.01 mm, the reference screen and the description;
// pens, brushes and fonts as objects; polylines and Beziers in 16-bit points where they fit;
// rectangles, ellipses, paths, text (ExtTextOutW), bitmaps (StretchDIBits), fills below full
// opacity (AlphaBlend), rectangular clips; end of file. Coordinates are reference-screen pixels.
QByteArray EncodeEmf(const RecordingDevice& recording);

// Writes the encoded picture to a temporary file beside path and renames it into place: true
// only when the whole file was written; on failure an existing file at path is left as it was.
bool WriteEmfFile(const RecordingDevice& recording, const QString& path);
