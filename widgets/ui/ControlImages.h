#pragma once

#include <memory>

#include <QImage>

class ImageList;
class StdPicture;

// The pictures of the controls, our own, drawn once at start-up (on first use) on the UI thread.
namespace ControlImages {

// Faces of the image button at the chart toolbar's pitch: a row toolbar's buttons are 480 x 300
// twips (32 x 20 pixels), a column toolbar's 540 x 240 (36 x 16). Both lists hold "Button Normal"
// and "Button Pressed"; the large list also the tinted "Button Normal A" ... "Button Pressed C".
std::shared_ptr<const ImageList> ButtonFaces();
std::shared_ptr<const ImageList> ButtonFacesSmall();
// Caption symbols of 12 x 12 pixels, transparent around the glyph: "CaptionClose" and
// "CaptionMaximize"; the full set adds "CaptionClose2", "CaptionRestore" and "CaptionMinimize".
std::shared_ptr<const ImageList> CaptionSymbols2();
std::shared_ptr<const ImageList> CaptionSymbols();

// A picture holding a copy of image, its size in 0.01 mm at 96 pixels to the inch.
std::shared_ptr<StdPicture> PictureFromImage(const QImage& image);

}  // namespace ControlImages
