#pragma once

#include <QPixmap>
#include <QString>

// The two images of swept and fixed parameters: "Arrow" (swept) and "Stop" (fixed), 14 pixels
// square; any other key gives a null picture.
QPixmap SweepIcon(const QString& key);

class QGroupBox;
class QLabel;

// Puts an icon over the leading blanks of a frame's caption, as wide as those blanks allow.
void PlaceCaptionIcon(QGroupBox* frame, QLabel* icon);
