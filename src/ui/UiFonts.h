#pragma once

#include <QFont>

class QWidget;

// The program's fonts: "宋体" is Noto Serif CJK SC, sizes in pixels as designed.
namespace UiFonts {
inline const QString Songti = QStringLiteral("Noto Serif CJK SC");
QFont songti(int pixelSize, bool bold = false);
// Gives a page the window's font and then its style sheet (a style sheet keeps the font it
// finds, so the order matters).
void setPageStyle(QWidget *page, const char *styleSheet);
} // namespace UiFonts
