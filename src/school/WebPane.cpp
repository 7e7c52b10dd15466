#include "WebPane.h"

#include "webview/WebViewPlugin.h"

#include <QCoreApplication>
#include <QDir>
#include <QPluginLoader>
#include <QVBoxLayout>

#include <unistd.h>

namespace {
QString &customPath()
{
    static QString path;
    return path;
}
} // namespace

WebPane::WebPane(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("wbMainPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void WebPane::setPluginPath(const QString &path)
{
    customPath() = path;
}

QString WebPane::pluginPath()
{
    if (!customPath().isEmpty()) return customPath();
    return QDir(QCoreApplication::applicationDirPath())
        .filePath(QStringLiteral("libWendrilWebView.so"));
}

void WebPane::prepareEnvironment()
{
    if (::geteuid() != 0) return;
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--no-sandbox")) {
        if (!flags.isEmpty()) flags += ' ';
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags + "--no-sandbox");
    }
}

bool WebPane::ensureView()
{
    if (m_view) return true;
    if (m_failed) return false;
    // The browser engine crashes when the application was made without a shared context.
    if (!QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts)) {
        qWarning("web view unavailable: the application does not share its OpenGL contexts");
        m_failed = true;
        return false;
    }
    prepareEnvironment();
    QPluginLoader loader(pluginPath());
    m_plugin = qobject_cast<WebViewPlugin *>(loader.instance());
    if (!m_plugin) {
        qWarning("web view unavailable: %s", qPrintable(loader.errorString()));
        m_failed = true;
        return false;
    }
    m_view = m_plugin->createView(this);
    m_view->setObjectName(QStringLiteral("wbMainPageView"));
    layout()->addWidget(m_view);
    connect(m_view, SIGNAL(loadFinished(bool)), this, SIGNAL(loadFinished(bool)));
    return true;
}

bool WebPane::navigate(const QUrl &url)
{
    if (!ensureView()) return false;
    m_address = url;
    m_plugin->load(m_view, url);
    return true;
}
