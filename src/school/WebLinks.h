#pragma once

#include "TGetExeVersionThread.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QThread>

#include <functional>

class AppContext;
class QLabel;
class QTimer;
class WebPane;

// Server-provided web addresses, the home page's web view and the version check, for the main
// window. Lookups and checks run on worker threads that only report; this object, on the GUI
// thread, decides: a late web address is dropped when the learner has changed the page or
// asked again since (pageChanged), the start-up question waits until no modal or exam window
// is open, and nothing reaches the server before the main window's first paint (start).
class WebLinks : public QObject
{
    Q_OBJECT
public:
    static inline const QString NoNetworkText = QStringLiteral("没有联网！");
    static inline const QString BadAddressText = QStringLiteral("网址无效，无法打开！");
    static inline const QString NewVersionText =
        QStringLiteral("发现本软件有新版本，是否下载新版本！");
    static inline const QString UpToDateText = QStringLiteral("本软件已经是最新版本！");

    // wbMainPage and imgMainPage of the home page; the owner of the boxes.
    WebLinks(AppContext &context, WebPane *wbMainPage, QWidget *imgMainPage, QWidget *owner);
    ~WebLinks() override;

    // Server calls wait until this is called (the first paint); then the waiting ones run
    // one after another in the order they were asked for.
    void start();
    bool started() const { return m_started; }
    // True while a modal window or an exam is open: the start-up question waits.
    void setBusy(std::function<bool()> busy) { m_busy = std::move(busy); }

    void OpenNamedURL(const QString &name);
    // With display on, the address in the web view; off, the home picture. The picture stays
    // until the page has loaded; a page that fails to load (name not found, refused, TLS,
    // time-out) never shows: the picture stays with the note's line and its "重试" link. An
    // address that is not http(s) is refused with a box, or, quiet (the start), silently.
    void ShowWebPage(bool display, const QString &address, bool quiet = false);
    // The home page's one-line note under the picture (hidden until a page fails).
    void setNote(QLabel *note);
    static inline const QString PageFailedText =
        QStringLiteral("网页暂时无法打开，请检查网络。");
    // Starts a version check: mode 1 silent at start, mode 2 asked for.
    void checkVersion(int mode);
    // Opens the product site in the user's browser.
    bool openProductSite();

    // Lookups and checks still running.
    int running() const;
    // Waits until every lookup and check asked for so far has run (tests); their reports
    // arrive with the next processing of events.
    void waitForWorkers();
    // The wait before the start-up question (3 s, then once a second while busy).
    QTimer *questionTimer() const { return m_questionTimer; }

public Q_SLOTS:
    // The content page changed: answers asked for before are dropped.
    void pageChanged();
    // The start-up question's timer: asks now unless a modal or exam window is open.
    void questionTimerTimeout();

Q_SIGNALS:
    // The home page must be on show (the web view is about to show an address).
    void homePageWanted();

private:
    void addressFound(const QString &name, const QString &address, quint64 request);
    void versionChecked(TGetExeVersionThread::Outcome outcome, int mode);
    void askForDownload();
    void pageLoaded(bool ok);
    void track(QThread *thread);
    void later(std::function<void()> call);
    void runWaiting();

    AppContext &m_context;
    QPointer<WebPane> m_wbMainPage;
    QPointer<QWidget> m_imgMainPage;
    QPointer<QLabel> m_note;
    QString m_shownAddress; // the address the web view was last asked for
    QWidget *m_owner;
    bool m_started = false;
    QList<std::function<void()>> m_waiting;
    quint64 m_request = 0; // bumped by every page change and every request for the web view
    QList<QPointer<QThread>> m_workers;
    std::function<bool()> m_busy;
    QTimer *m_questionTimer;
};
