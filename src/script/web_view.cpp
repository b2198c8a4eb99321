#include "web_view.h"

#include <QUrl>
#include <QVariant>

#ifdef QUILLOMATIC_WEBENGINE
#include <QWebEngineView>
#else
#include <QTextBrowser>
#endif

// Views keep their state in properties, so stand-ins made by tests work the
// same way: "url" is where the view goes, "loading" whether it is on its way.

#ifdef QUILLOMATIC_WEBENGINE

QWidget* make_paper_web_view(QWidget* parent) {
    auto* view = new QWebEngineView(parent);
    view->hide();
    QObject::connect(view, &QWebEngineView::loadStarted, view,
                     [view] { view->setProperty("loading", true); });
    QObject::connect(view, &QWebEngineView::loadFinished, view,
                     [view] { view->setProperty("loading", false); });
    return view;
}

#else

namespace {

// Shows local pages; a web address gets a note instead.
class LocalPageView : public QTextBrowser {
    Q_OBJECT
    Q_PROPERTY(QUrl url READ url WRITE set_url)
public:
    using QTextBrowser::QTextBrowser;
    QUrl url() const { return source(); }
    void set_url(const QUrl& url) {
        if (url.isLocalFile())
            setSource(url);
        else
            setHtml(QStringLiteral("<p>%1</p><p>Web pages need a build with the web view.</p>")
                        .arg(url.toString().toHtmlEscaped()));
    }
};

} // namespace

QWidget* make_paper_web_view(QWidget* parent) {
    auto* view = new LocalPageView(parent);
    view->hide();
    view->setFrameShape(QFrame::NoFrame);
    return view;
}

#include "web_view.moc"

#endif

void navigate_web_view(QWidget* view, const QUrl& url) {
    view->setProperty("url", url);
}

bool web_view_busy(const QWidget* view) {
    return view->property("loading").toBool();
}
