#include "GuiMessageBox.h"

#include "core/MessageBox.h"

#include <QApplication>
#include <QMessageBox>

namespace GuiMessageBox {

void install()
{
    MessageBox::setPresenter([](MessageBox::Kind kind, const QString &caption, const QString &text,
                                QObject *owner) {
        auto *parent = qobject_cast<QWidget *>(owner);
        if (!parent)
            parent = QApplication::activeWindow();
        switch (kind) {
        case MessageBox::Kind::Information:
            QMessageBox::information(parent, caption, text);
            return MessageBox::Answer::Ok;
        case MessageBox::Kind::Warning:
            QMessageBox::warning(parent, caption, text);
            return MessageBox::Answer::Ok;
        case MessageBox::Kind::Error:
            QMessageBox::critical(parent, caption, text);
            return MessageBox::Answer::Ok;
        case MessageBox::Kind::Question:
            return QMessageBox::question(parent, caption, text,
                                         QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes
                       ? MessageBox::Answer::Yes
                       : MessageBox::Answer::No;
        }
        return MessageBox::Answer::Ok;
    });
}

} // namespace GuiMessageBox
