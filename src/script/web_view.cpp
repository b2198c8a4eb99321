#include "web_view.h"

#include "program_folder.h"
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
    using QTextBrowser::QTextBrowser;
    QUrl url() const { return source(); }
    void set_url(const QUrl& url) {
        if (url.isLocalFile())
            setSource(url);
        else
            setHtml(QStringLiteral("<p>%1</p><p>Web pages need Qt WebEngine "
                                   "(the package libqt6webenginewidgets6).</p>")
                        .arg(url.toString().toHtmlEscaped()));
    }
};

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
    // Loaded at the first web view of the run; the loader keeps it loaded.
    static WebViewPlugin* const plugin = load_web_view_plugin(web_view_plugin_path());
    if (plugin)
        return plugin->make_web_view(parent);
    auto* view = new LocalPageView(parent);
    view->hide();
    view->setFrameShape(QFrame::NoFrame);
    return view;
}

void navigate_web_view(QWidget* view, const QUrl& url) {
    view->setProperty("url", url);
}

bool web_view_busy(const QWidget* view) {
    return view->property("loading").toBool();
}

#include "web_view.moc"
