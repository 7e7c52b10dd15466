#include "AppIcon.h"

namespace AppIcon {

QIcon icon()
{
    static const QIcon i = [] {
        QIcon icon;
        for (int size : {16, 32, 48, 256})
            icon.addFile(QStringLiteral(":/app/wendril-%1.png").arg(size), QSize(size, size));
        return icon;
    }();
    return i;
}

} // namespace AppIcon
