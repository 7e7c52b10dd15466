#include "BusyControl.h"

#include <QVariant>
#include <QWidget>

namespace BusyControl {

void set(QWidget *control, bool busy)
{
    if (!control) return;
    const int depth = control->property("busy").toInt() + (busy ? 1 : -1);
    if (depth < 0) return;
    control->setProperty("busy", depth);
    if (busy && depth == 1) {
        control->setEnabled(false);
        control->setCursor(Qt::BusyCursor);
    } else if (!busy && depth == 0) {
        control->unsetCursor();
        control->setEnabled(true);
    }
}

bool isBusy(const QWidget *control)
{
    return control && control->property("busy").toInt() > 0;
}

} // namespace BusyControl
