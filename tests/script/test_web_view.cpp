#include "user_account.h"
#include "web_view.h"
#include "web_view_plugin.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QUrl>

#include <memory>

// The web view of papers: the browser plugin when it loads, local pages
// without it, and never the program taken down with it.
class TestWebView : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void unusable_plugin_file_gives_none_data();
    void unusable_plugin_file_gives_none();
    void without_the_plugin_local_pages_still_show();
    void plugin_makes_a_browser();
    void as_root_it_says_why_and_the_program_goes_on();
};

void TestWebView::initTestCase() {
    // Tests in containers run as root, where the browser runs only without
    // its sandbox.
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

void TestWebView::unusable_plugin_file_gives_none_data() {
    QTest::addColumn<QString>("file");
    QTest::newRow("missing") << "missing.so";
    QTest::newRow("not a library") << "text.so";
    QTest::newRow("a library without the plugin") << QT_CORE_LIBRARY;
}

void TestWebView::unusable_plugin_file_gives_none() {
    QFETCH(QString, file);
    QTemporaryDir folder;
    QFile text(folder.filePath("text.so"));
    QVERIFY(text.open(QIODevice::WriteOnly) && text.write("no ELF here") > 0);
    text.close();
    QVERIFY(!load_web_view_plugin(QDir(folder.path()).filePath(file)));
}

// The tests' folder has no plugin beside it, as a program built or installed
// without Qt WebEngine.
void TestWebView::without_the_plugin_local_pages_still_show() {
    QTemporaryDir folder;
    QFile page(folder.filePath("page.html"));
    QVERIFY(page.open(QIODevice::WriteOnly) && page.write("<p>a local page</p>") > 0);
    page.close();
    QWidget paper;
    QWidget* view = make_paper_web_view(&paper);
    auto* browser = qobject_cast<QTextBrowser*>(view);
    QVERIFY(browser);
    navigate_web_view(view, QUrl::fromLocalFile(page.fileName()));
    QCOMPARE(browser->toPlainText(), QString("a local page"));
    navigate_web_view(view, QUrl("https://www.example.com/"));
    QVERIFY2(browser->toPlainText().contains("Web pages need Qt WebEngine"),
             qPrintable(browser->toPlainText()));
    QVERIFY(!web_view_busy(view));
}

void TestWebView::plugin_makes_a_browser() {
#ifndef WEB_VIEW_PLUGIN
    QSKIP("built without Qt WebEngine, so without the plugin");
#else
    WebViewPlugin* plugin = load_web_view_plugin(WEB_VIEW_PLUGIN);
    QVERIFY(plugin);
    QWidget paper;
    QWidget* view = plugin->make_web_view(&paper);
    QVERIFY(view->inherits("QWebEngineView"));
    QVERIFY(view->isHidden());
    QCOMPARE(view->parentWidget(), &paper);
    // The view is told where to go through its "url" property.
    QSignalSpy started(view, SIGNAL(loadStarted()));
    QSignalSpy finished(view, SIGNAL(loadFinished(bool)));
    navigate_web_view(view, QUrl("about:blank"));
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20'000);
    QCOMPARE(started.size(), 1);
    QVERIFY(!web_view_busy(view));
    QCOMPARE(view->property("url").toUrl(), QUrl("about:blank"));
#endif
}

void TestWebView::as_root_it_says_why_and_the_program_goes_on() {
    if (!running_as_root())
        QSKIP("the web view refuses only the root user");
    qunsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    const auto restore = qScopeGuard([] { qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1"); });
    std::unique_ptr<QWidget> view(make_paper_web_view(nullptr));
    navigate_web_view(view.get(), QUrl("https://example.org/"));
    auto* page = qobject_cast<QTextBrowser*>(view.get());
    QVERIFY(page);
    const QString shown = page->toPlainText();
    QVERIFY2(shown.contains("https://example.org/") && shown.contains("root user"),
             qPrintable(shown));
}

int main(int argc, char* argv[]) {
    // As the program asks before its application starts: the browser needs it.
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestWebView test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_web_view.moc"
