#pragma once

#include <QString>

class QTextBrowser;

namespace Media {

// Inserts the picture file at the caret of a read-only rich text control: "jpg" files are
// read as JPEG, "png" files as PNG (by the extension, without case); other kinds insert
// nothing. The control is read-only again afterwards and the clipboard is never touched.
// Returns whether a picture was inserted.
bool InsertPicture(QTextBrowser *richText, const QString &path);

} // namespace Media
