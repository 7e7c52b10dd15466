#pragma once

#include <QtPlugin>

class QUrl;
class QWidget;

// The web view behind the home page, built into a library of its own that the program loads
// the first time a web address is shown, so that starting the program never pays for the
// browser engine. The view a plugin makes has the signal loadFinished(bool).
class WebViewPlugin
{
public:
    virtual ~WebViewPlugin() = default;
    virtual QWidget *createView(QWidget *parent) = 0;
    virtual void load(QWidget *view, const QUrl &url) = 0;
};

#define WebViewPlugin_iid "net.wendril.WebViewPlugin/1"
Q_DECLARE_INTERFACE(WebViewPlugin, WebViewPlugin_iid)
