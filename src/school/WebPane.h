#pragma once

#include <QUrl>
#include <QWidget>

class WebViewPlugin;

// The home page's web view `wbMainPage`. It stays an empty frame until the first address is
// shown; then it loads the web view library (beside the program) and makes the view in it.
class WebPane : public QWidget
{
    Q_OBJECT
public:
    explicit WebPane(QWidget *parent = nullptr);

    // Where the web view library is looked for (default: beside the program).
    static void setPluginPath(const QString &path);
    static QString pluginPath();
    // What the browser engine needs before it starts: run as root, it has to go without its
    // sandbox. Done once, before the library is loaded.
    static void prepareEnvironment();
    // The OpenGL context the browser engine shares, made on first use.
    static void shareOpenGLContexts();

    // Shows the address; false when the web view cannot be made (the library is missing).
    bool navigate(const QUrl &url);
    QUrl address() const { return m_address; }
    // The view inside, once made.
    QWidget *view() const { return m_view; }

Q_SIGNALS:
    void loadFinished(bool ok);

private:
    bool ensureView();

    WebViewPlugin *m_plugin = nullptr;
    QWidget *m_view = nullptr;
    QUrl m_address;
    bool m_failed = false;
};
