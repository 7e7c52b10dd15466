#include "UiFonts.h"

namespace UiFonts {

QFont songti(int pixelSize, bool bold)
{
    QFont font(Songti);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

} // namespace UiFonts
