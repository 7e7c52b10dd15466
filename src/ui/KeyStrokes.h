#pragma once

#include <QSet>

class QEvent;
class QObject;
class QWidget;

// A key acts only when one window saw both its press and its release: the Enter that answered
// a message box is released in the window behind it but was pressed in the box.
class KeyStrokes
{
public:
    // Feeds an event seen by the window's filter; returns the virtual-key code of a stroke the
    // window completed with it, else 0.
    int take(QObject *watched, QEvent *event, const QWidget *window);
    // Forgets pressed keys (a panel that takes over the keys starts afresh).
    void clear() { m_pressed.clear(); }

private:
    QSet<int> m_pressed;
};
