#pragma once

#include <QFont>

// The program's fonts: "宋体" is Noto Serif CJK SC, sizes in pixels as designed.
namespace UiFonts {
inline const QString Songti = QStringLiteral("Noto Serif CJK SC");
QFont songti(int pixelSize, bool bold = false);
} // namespace UiFonts
