#pragma once

#include <QString>
#include <QThread>

#include <atomic>

class TURLInfo;

// Looks a named web address up: the cached entry when there is one, else the server
// (proc_Select_DBInfo), whose non-empty answer is cached. Shows nothing and waits for nobody:
// the result goes out with addressFound; the GUI decides what to do with it. Frees itself
// when done.
class TConnectURLThread : public QThread
{
    Q_OBJECT
public:
    // The names the server hands out and the program caches.
    static bool isLookupName(const QString &name);

    TConnectURLThread(TURLInfo &cache, const QString &urlName, QObject *parent = nullptr);

    QString URLName;

    // The same lookup, on the calling thread: the address, or empty when there is none.
    static QString lookUp(TURLInfo &cache, const QString &urlName,
                          const std::atomic<bool> *abort = nullptr);
    // The window is closing: a call under way gives up at once (its answer is not used).
    void abandon() { m_abort = true; }

Q_SIGNALS:
    // The address, or empty: no network, no row, an empty text or a name outside the list.
    void addressFound(const QString &urlName, const QString &address);

protected:
    void run() override;

private:
    TURLInfo &m_cache;
    std::atomic<bool> m_abort{false};
};
