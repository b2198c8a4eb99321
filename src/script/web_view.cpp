#include "web_view.h"

#include "program_folder.h"
#include "user_account.h"
#include "web_view_plugin.h"

#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>
#include <QTextBrowser>
#include <QUrl>
#include <QVariant>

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

// The browser engine ends the whole process when it is started as root with
// its sandbox on; everything unsaved would go with it.
bool browser_would_end_the_program() {
    return running_as_root() &&
           !qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS")
                .contains(QLatin1String("--no-sandbox")) &&
           qEnvironmentVariable("QTWEBENGINE_DISABLE_SANDBOX") != QLatin1String("1");
}

} // namespace

WebViewPlugin* load_web_view_plugin(const QString& path) {
    if (!QFileInfo::exists(path))
        return nullptr;
    QPluginLoader loader(path);
    auto* plugin = qobject_cast<WebViewPlugin*>(loader.instance());
    if (!plugin)
        qWarning("Web pages are shown without a browser: %s", qPrintable(loader.errorString()));
    return plugin;
}

QString web_view_plugin_path() {
    return QDir(plugin_folder()).filePath(QStringLiteral("webengine-view.so"));
}

QWidget* make_paper_web_view(QWidget* parent) {
    if (browser_would_end_the_program())
        return make_local_page_view(
            QStringLiteral("Web pages cannot be shown: the web view does not run as the root "
                           "user."),
            parent);
    // Loaded at the first web view of the run; the loader keeps it loaded.
    static WebViewPlugin* const plugin = load_web_view_plugin(web_view_plugin_path());
    if (plugin)
        return plugin->make_web_view(parent);
    return make_local_page_view(
        QStringLiteral("Web pages need Qt WebEngine (the package libqt6webenginewidgets6)."),
        parent);
}

void navigate_web_view(QWidget* view, const QUrl& url) {
    view->setProperty("url", url);
}

bool web_view_busy(const QWidget* view) {
    return view->property("loading").toBool();
}

#include "web_view.moc"
