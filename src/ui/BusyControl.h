#pragma once

class QWidget;

// A control whose server call is under way: disabled, so that a second click cannot send the
// same call twice, and showing the busy cursor; set back when the call has ended. Calls on the
// same control nest. Tests read the state from the control's "busy" property.
namespace BusyControl {
void set(QWidget *control, bool busy);
bool isBusy(const QWidget *control);
} // namespace BusyControl
