#include "web_view.h"

#include <QUrl>
#include <QVariant>

#include "user_account.h"

#include <QTextBrowser>
#ifdef QUILLOMATIC_WEBENGINE
#include <QWebEngineView>
#endif

// Views keep their state in properties, so stand-ins made by tests work the
// same way: "url" is where the view goes, "loading" whether it is on its way.

namespace {

// Shows local pages; a web address gets a note instead.
class LocalPageView : public QTextBrowser {
    Q_OBJECT
    Q_PROPERTY(QUrl url READ url WRITE set_url)
public:
    explicit LocalPageView(const QString& why_no_web, QWidget* parent)
        : QTextBrowser(parent), why_no_web_(why_no_web) {}
    QUrl url() const { return source(); }
    void set_url(const QUrl& url) {
        if (url.isLocalFile())
            setSource(url);
        else
            setHtml(QStringLiteral("<p>%1</p><p>%2</p>")
                        .arg(url.toString().toHtmlEscaped(), why_no_web_.toHtmlEscaped()));
    }

private:
    QString why_no_web_;
};

QWidget* make_local_page_view(const QString& why_no_web, QWidget* parent) {
    auto* view = new LocalPageView(why_no_web, parent);
    view->hide();
    view->setFrameShape(QFrame::NoFrame);
    return view;
}

} // namespace

#ifdef QUILLOMATIC_WEBENGINE

QWidget* make_paper_web_view(QWidget* parent) {
    // The browser engine ends the whole process when it is started as root
    // with its sandbox on; everything unsaved would go with it.
    if (running_as_root() &&
        !qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS")
             .contains(QLatin1String("--no-sandbox")) &&
        qEnvironmentVariable("QTWEBENGINE_DISABLE_SANDBOX") != QLatin1String("1"))
        return make_local_page_view(
            QStringLiteral("Web pages cannot be shown: the web view does not run as the root "
                           "user."),
            parent);
    auto* view = new QWebEngineView(parent);
    view->hide();
    QObject::connect(view, &QWebEngineView::loadStarted, view,
                     [view] { view->setProperty("loading", true); });
    QObject::connect(view, &QWebEngineView::loadFinished, view,
                     [view] { view->setProperty("loading", false); });
    return view;
}

#else

QWidget* make_paper_web_view(QWidget* parent) {
    return make_local_page_view(QStringLiteral("Web pages need a build with the web view."),
                                parent);
}

#endif

#include "web_view.moc"

void navigate_web_view(QWidget* view, const QUrl& url) {
    view->setProperty("url", url);
}

bool web_view_busy(const QWidget* view) {
    return view->property("loading").toBool();
}
