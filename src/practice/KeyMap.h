#pragma once

#include "TKeyboardInfo.h"

#include <QList>
#include <QString>

class IniFile;

// The key map's file form, its save check and the rule that turns a key into actions.
// Key codes are the virtual-key codes of the keyboard (37 left arrow, 65 letter A, 96 keypad 0).
namespace KeyMap {

// In the order consumers test them.
enum class Action
{
    Last,
    Next,
    A,
    B,
    C,
    D,
    Right,
    Wrong
};
inline constexpr Action Actions[] = {Action::Last, Action::Next, Action::A,     Action::B,
                                     Action::C,    Action::D,    Action::Right, Action::Wrong};

inline const QString Section = QStringLiteral("Keyboard");

// Section "Keyboard"; a missing key reads as -1.
TKeyboardInfo load(const IniFile &ini);
// Writes all eight keys in table order.
bool save(IniFile &ini, const TKeyboardInfo &keys);
// The positions of "恢复默认".
TKeyboardInfo defaults();
// False when two answer keys, Right and Wrong, or Last and Next are the same.
bool saveAllowed(const TKeyboardInfo &keys);

int field(const TKeyboardInfo &keys, Action action);
void setField(TKeyboardInfo &keys, Action action, int value);

// Whether the key belongs to the action's set: its fixed keys and its configurable key
// (none when the position is -1 or gives a code outside 0..255).
bool claims(Action action, int key, const TKeyboardInfo &keys);
// The actions that claim the key, in test order.
QList<Action> actionsOf(int key, const TKeyboardInfo &keys);

// The virtual-key code of a Qt key (keypad set when the key came from the numeric keypad);
// 0 when it has none.
int virtualKey(int qtKey, bool keypad);
// Return and keypad Enter: they confirm a multiple-choice answer. A fixed key, outside the
// eight configurable sets.
constexpr int ConfirmKey = 13;

// What a released key does on the practice page: the first action whose set holds the key
// and whose extra condition holds (B and C only while their buttons show letters, Right
// and Wrong only while they show "对" and "错"). consumed is false when no action applies.
struct Decision
{
    bool consumed = false;
    Action action = Action::Last;
};
Decision decide(int key, const TKeyboardInfo &keys, const QString &captionB,
                const QString &captionC);

} // namespace KeyMap
