#pragma once

#include <QDateTime>

// Wall-clock time for hand-in times and dates; tests fix it.
namespace Clock {
QDateTime now();
void setFixed(const QDateTime &time); // an invalid time returns to the real clock
} // namespace Clock
