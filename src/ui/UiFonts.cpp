#include "UiFonts.h"

#include <QWidget>

namespace UiFonts {

QFont songti(int pixelSize, bool bold)
{
    QFont font(Songti);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

void setPageStyle(QWidget *page, const char *styleSheet)
{
    page->setFont(songti(14));
    page->setStyleSheet(QString::fromUtf8(styleSheet));
}

} // namespace UiFonts
