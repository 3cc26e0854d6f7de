#pragma once

#include <QImage>

// The picture sheet of the measure setup dialog: 4 rows by 4 columns of 140 by 140 pixel cells,
// cell i (row by row from 0) the picture of port configuration i; cells 14 and 15 stay empty.
namespace MeasurePictures {
constexpr int kCell = 140;
constexpr int kColumns = 4;
constexpr int kRows = 4;
QImage DrawSheet();
// Cell i of a sheet.
QImage Cell(const QImage& sheet, int index);
}  // namespace MeasurePictures
