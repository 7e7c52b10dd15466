#include "WebPane.h"

#include "webview/WebViewPlugin.h"

#include <QCoreApplication>
#include <QDir>
#include <QOpenGLContext>
#include <QPluginLoader>
#include <QVBoxLayout>

#include <unistd.h>

// Qt's global share context, which the browser engine shares its rendering with. Qt makes it
// at start only when Qt::AA_ShareOpenGLContexts was set before, which would cost every start
// an OpenGL context; here it is made the first time the web view is needed.
QOpenGLContext *qt_gl_global_share_context();
void qt_gl_set_global_share_context(QOpenGLContext *context);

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

void WebPane::shareOpenGLContexts()
{
    if (!QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts))
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (qt_gl_global_share_context()) return;
    auto *context = new QOpenGLContext(QCoreApplication::instance());
    context->setFormat(QSurfaceFormat::defaultFormat());
    context->create(); // without OpenGL (offscreen) the engine draws in software
    qt_gl_set_global_share_context(context);
}

bool WebPane::ensureView()
{
    if (m_view) return true;
    if (m_failed) return false;
    prepareEnvironment();
    shareOpenGLContexts();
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
