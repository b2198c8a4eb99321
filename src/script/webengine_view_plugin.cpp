#include "web_view_plugin.h"

#include <QObject>
#include <QWebEngineView>

// The web view of papers in Qt WebEngine: a library of its own, so that the
// program needs the browser engine only when a script shows a web page.
class WebEngineViewPlugin : public QObject, public WebViewPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID WebViewPlugin_iid)
    Q_INTERFACES(WebViewPlugin)
public:
    QWidget* make_web_view(QWidget* parent) override {
        auto* view = new QWebEngineView(parent);
        view->hide();
        connect(view, &QWebEngineView::loadStarted, view,
                [view] { view->setProperty("loading", true); });
        connect(view, &QWebEngineView::loadFinished, view,
                [view] { view->setProperty("loading", false); });
        return view;
    }
};

#include "webengine_view_plugin.moc"
