#include "user_account.h"
#include "web_view.h"

#include <QApplication>
#include <QTest>
#include <QTextBrowser>
#include <QUrl>

#include <memory>

// The web view of a paper never takes the program down with it.
class TestWebView : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void as_root_it_says_why_and_the_program_goes_on();
};

void TestWebView::as_root_it_says_why_and_the_program_goes_on() {
    if (!running_as_root())
        QSKIP("the web view refuses only the root user");
    qunsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    std::unique_ptr<QWidget> view(make_paper_web_view(nullptr));
    navigate_web_view(view.get(), QUrl("https://example.org/"));
    auto* page = qobject_cast<QTextBrowser*>(view.get());
    QVERIFY(page);
    const QString shown = page->toPlainText();
    QVERIFY2(shown.contains("https://example.org/") && shown.contains("root user") ||
                 shown.contains("need a build with the web view"),
             qPrintable(shown));
}

QTEST_MAIN(TestWebView)
#include "test_web_view.moc"
