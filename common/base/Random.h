#pragma once

#include <QtGlobal>

// The one random source: random draws in code and SQL's rnd() use it. Seeded once per run
// from the system; tests seed it with a fixed value.
namespace Random {
void seed(quint64 value);
void seedFromSystem();
quint32 bounded(quint32 highest); // 0 <= result < highest
quint32 next();
} // namespace Random
