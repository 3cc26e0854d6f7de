#pragma once

#include <QFont>

class QLineEdit;
class QPushButton;
class QWidget;
struct EntryText;

// What every window of the program builds with: design positions and sizes in twips converted to
// pixels on the window's screen, the forms' fonts, centring on an owner, and the text field of the
// entry keyboards as the core edits it.

// The logical dots per inch of the widget's screen (the primary screen's for none); 96 without one.
double LogicalDpi(const QWidget* widget = nullptr);
// Twips to pixels (rounded) and back on the widget's screen: 15 twips to a pixel at 96 dpi.
int TwipsToPx(double twips, const QWidget* widget = nullptr);
double PxToTwips(double pixels, const QWidget* widget = nullptr);

// Puts a control at its design position and size in twips, inside its parent. Edges are rounded,
// so controls on one twips grid stay on one pixel grid.
void PlaceTwips(QWidget* control, double left, double top, double width, double height);
// Gives a window a client area of that many twips that the user cannot resize.
void SetFixedClientTwips(QWidget* window, double width, double height);
// Resizes a window's client area to that many twips.
void ResizeClientTwips(QWidget* window, double width, double height);

// "Segoe UI" where it is installed, else the platform's sans-serif font, at that size in points.
QFont FormFont(double points, bool bold = false);
// "Courier New" where it is installed, else the platform's fixed-pitch font.
QFont FixedPitchFont(double points);

// Makes a button's present caption fit its design width where the font is wider than the one the
// design was made for: a caption of two words goes on two lines when the button is tall enough,
// else the font shrinks (to 6 points at the least).
void FitCaption(QPushButton* button);

// Centres a window on its owner, or on its screen when there is no owner.
void CentreOn(QWidget* window, const QWidget* owner);

// The text and selection of a line edit as the core counts them (characters) and back.
EntryText ReadEntryText(const QLineEdit* field);
void WriteEntryText(QLineEdit* field, const EntryText& text);
