#include "RichTextPicture.h"

#include <QFileInfo>
#include <QImage>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

namespace Media {

bool InsertPicture(QTextBrowser *richText, const QString &path)
{
    if (!richText) return false;
    const QString kind = QFileInfo(path).suffix().toLower();
    QImage picture;
    if (kind == u"jpg")
        picture.load(path, "JPEG");
    else if (kind == u"png")
        picture.load(path, "PNG");

    richText->setReadOnly(false);
    bool inserted = false;
    if (!picture.isNull()) {
        // Each insertion is its own resource, so a later file of the same name cannot
        // replace a picture already shown.
        static int serial = 0;
        const QUrl name(QStringLiteral("wendril-picture:%1").arg(++serial));
        richText->document()->addResource(QTextDocument::ImageResource, name, picture);
        QTextImageFormat format;
        format.setName(name.toString());
        format.setWidth(picture.width());
        format.setHeight(picture.height());
        QTextCursor cursor = richText->textCursor();
        cursor.insertImage(format);
        richText->setTextCursor(cursor);
        inserted = true;
    }
    richText->setReadOnly(true);
    return inserted;
}

} // namespace Media
