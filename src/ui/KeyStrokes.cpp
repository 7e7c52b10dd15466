#include "KeyStrokes.h"

#include "practice/KeyMap.h"

#include <QKeyEvent>
#include <QWidget>

int KeyStrokes::take(QObject *watched, QEvent *event, const QWidget *window)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || !watched->isWidgetType())
        return 0;
    if (static_cast<QWidget *>(watched)->window() != window) {
        m_pressed.clear(); // a key another window saw is no stroke of this one
        return 0;
    }
    auto *e = static_cast<QKeyEvent *>(event);
    const int key = KeyMap::virtualKey(e->key(), e->modifiers() & Qt::KeypadModifier);
    if (e->isAutoRepeat() || key == 0) return 0;
    if (type == QEvent::KeyPress) {
        m_pressed.insert(key);
        return 0;
    }
    return m_pressed.remove(key) ? key : 0;
}
