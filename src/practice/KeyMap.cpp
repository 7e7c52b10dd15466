#include "KeyMap.h"

#include "base/IniFile.h"

namespace KeyMap {

namespace {

const QString Names[] = {QStringLiteral("A"),    QStringLiteral("B"),     QStringLiteral("C"),
                         QStringLiteral("D"),    QStringLiteral("Right"), QStringLiteral("Wrong"),
                         QStringLiteral("Last"), QStringLiteral("Next")};

// Table order of the file: A, B, C, D, Right, Wrong, Last, Next.
qint32 TKeyboardInfo::*const Fields[] = {
    &TKeyboardInfo::A,     &TKeyboardInfo::B,     &TKeyboardInfo::C,    &TKeyboardInfo::D,
    &TKeyboardInfo::Right, &TKeyboardInfo::Wrong, &TKeyboardInfo::Last, &TKeyboardInfo::Next};

bool fixedKey(Action action, int key)
{
    switch (action) {
    case Action::Last:
        return key == 37 || key == 38 || key == 109 || key == 189;
    case Action::Next:
        return key == 39 || key == 40 || key == 107 || key == 187;
    case Action::A:
        return key == 65;
    case Action::B:
    case Action::Right:
        return key == 66;
    case Action::C:
    case Action::Wrong:
        return key == 67;
    case Action::D:
        return key == 68;
    }
    return false;
}

} // namespace

TKeyboardInfo load(const IniFile &ini)
{
    TKeyboardInfo keys;
    for (size_t i = 0; i < std::size(Names); ++i)
        keys.*Fields[i] = ini.readInteger(Section, Names[i], -1);
    return keys;
}

bool save(IniFile &ini, const TKeyboardInfo &keys)
{
    bool ok = true;
    for (size_t i = 0; i < std::size(Names); ++i)
        ok = ini.writeInteger(Section, Names[i], keys.*Fields[i]) && ok;
    return ok;
}

TKeyboardInfo defaults()
{
    TKeyboardInfo keys;
    keys.A = 7;
    keys.B = 8;
    keys.C = 9;
    keys.D = 5;
    keys.Right = 4;
    keys.Wrong = 6;
    keys.Last = 0;
    keys.Next = 1;
    return keys;
}

bool saveAllowed(const TKeyboardInfo &k)
{
    const int answers[] = {k.A, k.B, k.C, k.D};
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            if (answers[i] == answers[j]) return false;
    return k.Right != k.Wrong && k.Last != k.Next;
}

int field(const TKeyboardInfo &keys, Action action)
{
    switch (action) {
    case Action::Last:
        return keys.Last;
    case Action::Next:
        return keys.Next;
    case Action::A:
        return keys.A;
    case Action::B:
        return keys.B;
    case Action::C:
        return keys.C;
    case Action::D:
        return keys.D;
    case Action::Right:
        return keys.Right;
    case Action::Wrong:
        return keys.Wrong;
    }
    return -1;
}

void setField(TKeyboardInfo &keys, Action action, int value)
{
    switch (action) {
    case Action::Last:
        keys.Last = value;
        break;
    case Action::Next:
        keys.Next = value;
        break;
    case Action::A:
        keys.A = value;
        break;
    case Action::B:
        keys.B = value;
        break;
    case Action::C:
        keys.C = value;
        break;
    case Action::D:
        keys.D = value;
        break;
    case Action::Right:
        keys.Right = value;
        break;
    case Action::Wrong:
        keys.Wrong = value;
        break;
    }
}

bool claims(Action action, int key, const TKeyboardInfo &keys)
{
    if (key < 0 || key > 255) return false;
    if (fixedKey(action, key)) return true;
    const int position = field(keys, action);
    if (position < 0) // nothing chosen adds no key
        return false;
    const int base = action == Action::Last || action == Action::Next ? 33 : 96;
    const qint64 code = qint64(base) + position;
    return code <= 255 && code == key;
}

QList<Action> actionsOf(int key, const TKeyboardInfo &keys)
{
    QList<Action> result;
    for (Action a : Actions)
        if (claims(a, key, keys)) result << a;
    return result;
}

int virtualKey(int qtKey, bool keypad)
{
    if (keypad) {
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return 96 + (qtKey - Qt::Key_0);
        if (qtKey == Qt::Key_Minus) return 109;
        if (qtKey == Qt::Key_Plus) return 107;
    }
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 65 + (qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return 48 + (qtKey - Qt::Key_0);
    switch (qtKey) {
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return ConfirmKey;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        return 189;
    case Qt::Key_Equal:
    case Qt::Key_Plus:
        return 187;
    default:
        return 0;
    }
}

Decision decide(int key, const TKeyboardInfo &keys, const QString &captionB,
                const QString &captionC)
{
    for (Action a : Actions) {
        if (a == Action::B && captionB != u"B") continue;
        if (a == Action::C && captionC != u"C") continue;
        if (a == Action::Right && captionB != u"对") continue;
        if (a == Action::Wrong && captionC != u"错") continue;
        if (claims(a, key, keys)) return {true, a};
    }
    return {};
}

} // namespace KeyMap
