#pragma once

#include <QtPlugin>

class QWidget;

// What the web view plugin offers: a browser view that goes where its "url"
// property says and keeps its "loading" property true while it is on its way.
// The program loads the plugin at run time, so it starts and shows local pages
// without the browser engine installed.
class WebViewPlugin {
public:
    virtual ~WebViewPlugin() = default;
    // A hidden view, owned by parent.
    virtual QWidget* make_web_view(QWidget* parent) = 0;
};

#define WebViewPlugin_iid "org.quillomatic.WebViewPlugin/1"
Q_DECLARE_INTERFACE(WebViewPlugin, WebViewPlugin_iid)
