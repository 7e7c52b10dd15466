// The web view plugin: a QWebEngineView. Only this library links the browser engine.
#include "WebViewPlugin.h"

#include <QObject>
#include <QUrl>
#include <QWebEngineView>

class WendrilWebView : public QObject, public WebViewPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID WebViewPlugin_iid)
    Q_INTERFACES(WebViewPlugin)
public:
    QWidget *createView(QWidget *parent) override
    {
        auto *view = new QWebEngineView(parent);
        view->setContextMenuPolicy(Qt::NoContextMenu);
        return view;
    }

    void load(QWidget *view, const QUrl &url) override
    {
        if (auto *v = qobject_cast<QWebEngineView *>(view)) v->load(url);
    }
};

#include "WendrilWebView.moc"
