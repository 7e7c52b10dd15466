#include "Clock.h"

#include <atomic>

namespace Clock {

namespace {
std::atomic<qint64> fixedMsecs{-1};
}

QDateTime now()
{
    const qint64 f = fixedMsecs.load();
    return f < 0 ? QDateTime::currentDateTime() : QDateTime::fromMSecsSinceEpoch(f);
}

void setFixed(const QDateTime &time)
{
    fixedMsecs.store(time.isValid() ? time.toMSecsSinceEpoch() : -1);
}

} // namespace Clock
