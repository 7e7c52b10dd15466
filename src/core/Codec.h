#pragma once

#include <QString>

// The stored question texts, through the codec library.
namespace Codec {
QString CodeToStr(const QString &code);
QString StrToCode(const QString &text);
// True when every character of the text has a GBK form (the codec works on GBK).
bool fitsGbk(const QString &text);
} // namespace Codec
