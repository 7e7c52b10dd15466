#include "WebLinks.h"

#include "TConnectURLThread.h"
#include "WebAddress.h"
#include "WebPane.h"
#include "core/AppContext.h"
#include "core/MessageBox.h"

#include <QLabel>
#include <QTimer>

WebLinks::WebLinks(AppContext &context, WebPane *wbMainPage, QWidget *imgMainPage, QWidget *owner)
    : QObject(owner), m_context(context), m_wbMainPage(wbMainPage), m_imgMainPage(imgMainPage),
      m_owner(owner), m_questionTimer(new QTimer(this))
{
    m_questionTimer->setObjectName(QStringLiteral("tmVersionQuestion"));
    m_questionTimer->setSingleShot(true);
    connect(m_questionTimer, &QTimer::timeout, this, &WebLinks::questionTimerTimeout);
    if (m_wbMainPage) connect(m_wbMainPage, &WebPane::loadFinished, this, &WebLinks::pageLoaded);
}

void WebLinks::setNote(QLabel *note)
{
    m_note = note;
    if (!note) return;
    note->hide();
    note->setTextFormat(Qt::RichText);
    note->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    note->setText(PageFailedText + QStringLiteral(" <a href=\"retry\">重试</a>"));
    connect(note, &QLabel::linkActivated, this, [this] {
        if (!m_shownAddress.isEmpty()) ShowWebPage(true, m_shownAddress);
    });
}

void WebLinks::pageLoaded(bool ok)
{
    if (!m_wbMainPage || !m_imgMainPage || m_shownAddress.isEmpty()) return;
    if (ok) {
        m_wbMainPage->show();
        m_imgMainPage->hide();
        if (m_note) m_note->hide();
        return;
    }
    // The browser's own error page is never shown: the picture stays, with the note.
    m_wbMainPage->hide();
    m_imgMainPage->show();
    if (m_note) m_note->show();
}

WebLinks::~WebLinks()
{
    // The window is closing: calls under way give up within a few dozen ms, not at their
    // time-out, and their answers are dropped.
    for (const auto &t : std::as_const(m_workers)) {
        if (auto *lookup = qobject_cast<TConnectURLThread *>(t.data())) lookup->abandon();
        if (auto *check = qobject_cast<TGetExeVersionThread *>(t.data())) check->abandon();
    }
    for (const auto &t : std::as_const(m_workers))
        if (t) t->wait();
}

void WebLinks::start()
{
    if (m_started) return;
    m_started = true;
    runWaiting();
}

void WebLinks::runWaiting()
{
    // The calls asked for before the first paint go one after another, in their order.
    if (!m_waiting.isEmpty()) m_waiting.takeFirst()();
}

void WebLinks::later(std::function<void()> call)
{
    if (m_started)
        call();
    else
        m_waiting.append(std::move(call));
}

void WebLinks::track(QThread *thread)
{
    m_workers.removeAll(nullptr);
    m_workers.append(thread);
    connect(thread, &QThread::finished, this, &WebLinks::runWaiting);
    thread->start();
}

int WebLinks::running() const
{
    int n = 0;
    for (const auto &t : m_workers)
        if (t && !t->isFinished()) ++n;
    return n;
}

void WebLinks::waitForWorkers()
{
    for (;;) {
        for (const auto &t : std::as_const(m_workers))
            if (t) t->wait();
        if (!m_started || m_waiting.isEmpty()) return;
        runWaiting();
    }
}

void WebLinks::pageChanged()
{
    ++m_request;
}

void WebLinks::OpenNamedURL(const QString &name)
{
    const quint64 request = ++m_request;
    later([this, name, request] {
        auto *thread = new TConnectURLThread(m_context.URLInfo, name);
        connect(thread, &TConnectURLThread::addressFound, this,
                [this, request](const QString &n, const QString &address) {
                    addressFound(n, address, request);
                });
        track(thread);
    });
}

void WebLinks::addressFound(const QString &name, const QString &address, quint64 request)
{
    // The browser opens beside the program, so a download page is never stale.
    const bool toBrowser = name == u"SoftUpdateURL";
    if (!toBrowser && request != m_request) return; // the learner has moved on
    if (address.isEmpty()) {
        MessageBox::information(NoNetworkText, m_owner);
        return;
    }
    if (toBrowser) {
        if (!WebAddress::openInBrowser(address)) MessageBox::warning(BadAddressText, m_owner);
        return;
    }
    ShowWebPage(true, address);
}

void WebLinks::ShowWebPage(bool display, const QString &address, bool quiet)
{
    if (!m_wbMainPage || !m_imgMainPage) return; // the home page was replaced
    if (m_note) m_note->hide();
    if (!display) {
        m_shownAddress.clear();
        m_wbMainPage->hide();
        m_imgMainPage->show();
        return;
    }
    const auto url = WebAddress::webUrl(address);
    if (!url) {
        if (!quiet) MessageBox::warning(BadAddressText, m_owner);
        return;
    }
    Q_EMIT homePageWanted();
    // Without the web view library the home picture stays and the browser shows the page.
    m_shownAddress = address;
    if (!m_wbMainPage->navigate(*url)) {
        m_shownAddress.clear();
        WebAddress::openInBrowser(address);
        return;
    }
    // The picture stays until the page has loaded (pageLoaded).
    m_wbMainPage->hide();
    m_imgMainPage->show();
}

void WebLinks::checkVersion(int mode)
{
    later([this, mode] {
        auto *thread = new TGetExeVersionThread(mode);
        connect(thread, &TGetExeVersionThread::checked, this, &WebLinks::versionChecked);
        track(thread);
    });
}

void WebLinks::versionChecked(TGetExeVersionThread::Outcome outcome, int mode)
{
    switch (outcome) {
    case TGetExeVersionThread::Outcome::Nothing:
        break;
    case TGetExeVersionThread::Outcome::OfferNewer:
        if (mode == 1)
            m_questionTimer->start(3000);
        else
            askForDownload();
        break;
    case TGetExeVersionThread::Outcome::UpToDate:
        MessageBox::information(UpToDateText, m_owner);
        break;
    case TGetExeVersionThread::Outcome::OpenUpdatePage:
        OpenNamedURL(QStringLiteral("SoftUpdateURL"));
        break;
    }
}

void WebLinks::questionTimerTimeout()
{
    if (m_busy && m_busy()) {
        m_questionTimer->start(1000);
        return;
    }
    askForDownload();
}

void WebLinks::askForDownload()
{
    if (MessageBox::question(NewVersionText, m_owner))
        OpenNamedURL(QStringLiteral("SoftUpdateURL"));
}

bool WebLinks::openProductSite()
{
    // An installation without the product's address has nothing to open: said, not silent.
    const QString address = m_context.URLInfo.mainURL().trimmed();
    if (address.isEmpty()) {
        MessageBox::information(NoNetworkText, m_owner);
        return false;
    }
    if (WebAddress::openInBrowser(address)) return true;
    MessageBox::warning(BadAddressText, m_owner);
    return false;
}
