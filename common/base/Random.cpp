#include "Random.h"

#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>

namespace Random {

namespace {
QMutex mutex;
QRandomGenerator &generator()
{
    static QRandomGenerator g(QRandomGenerator::system()->generate64());
    return g;
}
} // namespace

void seed(quint64 value)
{
    QMutexLocker lock(&mutex);
    generator().seed(static_cast<quint32>(value ^ (value >> 32)));
}

void seedFromSystem() { seed(QRandomGenerator::system()->generate64()); }

quint32 bounded(quint32 highest)
{
    QMutexLocker lock(&mutex);
    return highest == 0 ? 0 : generator().bounded(highest);
}

quint32 next()
{
    QMutexLocker lock(&mutex);
    return generator().generate();
}

} // namespace Random
