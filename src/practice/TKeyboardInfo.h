#pragma once

#include <QtGlobal>

// The configurable answer and navigation keys: each field is the position chosen in its
// list (0..9 = keypad digit, 0/1 = PageUp/PageDown); -1 means nothing is chosen.
struct TKeyboardInfo
{
    qint32 A = -1;
    qint32 B = -1;
    qint32 C = -1;
    qint32 D = -1;
    qint32 Right = -1;
    qint32 Wrong = -1;
    qint32 Last = -1;
    qint32 Next = -1;

    friend bool operator==(const TKeyboardInfo &, const TKeyboardInfo &) = default;
};
