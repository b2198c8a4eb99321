#include "fake_paper_host.h"
#include "paper_file.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

#include <memory>

// What a paper holds: text set as plain text keeps the font it was set in;
// its title shows in whole letters.
class TestPaperContent : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void plain_text_keeps_its_font_data();
    void plain_text_keeps_its_font();
    void title_that_does_not_fit_ends_in_an_ellipsis_data();
    void title_that_does_not_fit_ends_in_an_ellipsis();

private:
    std::unique_ptr<FakePaperHost> host;
};

void TestPaperContent::init() {
    host = std::make_unique<FakePaperHost>();
}

void TestPaperContent::cleanup() {
    qDeleteAll(host->papers);
    host.reset();
}

namespace {

// The faces and sizes the document's characters and paragraph ends show,
// each once: "DejaVu Sans 8".
QString fonts_of(const QTextDocument& document) {
    QStringList fonts;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextCursor at(block);
        for (int offset = 0; offset < block.length(); ++offset) {
            at.setPosition(block.position() + offset);
            const QFont shown = at.charFormat().font().resolve(document.defaultFont());
            fonts << shown.family() + u' ' + QString::number(shown.pointSize());
        }
    }
    fonts.removeDuplicates();
    return fonts.join(QStringLiteral(", "));
}

} // namespace

void TestPaperContent::plain_text_keeps_its_font_data() {
    QTest::addColumn<QString>("change");
    QTest::newRow("stay on top") << "stay on top";
    QTest::newRow("scroll bars") << "scroll bars";
    QTest::newRow("scroll bars off again") << "scroll bars twice";
}

// Text given by "/n", a script or the online exchange, and text typed into a
// new paper, keep the paper's font when the default font changes and a
// toggle applies the edit settings again; the file gets that font too.
void TestPaperContent::plain_text_keeps_its_font() {
    QFETCH(QString, change);
    host->settings_.default_font = {"DejaVu Sans", 8, 0};
    Tfrmpaper* paper = host->make_paper();
    paper->set_plain_text(QStringLiteral("first\n\nthird"));
    QTextCursor end(paper->memo1->document());
    end.movePosition(QTextCursor::End);
    paper->memo1->setTextCursor(end);
    QTest::keyClicks(paper->memo1, QStringLiteral(" typed"));

    host->settings_.default_font = {"DejaVu Sans Mono", 20, 0};
    if (change == "stay on top") {
        paper->btn_upClick();
    } else {
        paper->ShowScrollBar1Click();
        if (change == "scroll bars twice")
            paper->ShowScrollBar1Click();
    }

    const QTextDocument* document = paper->memo1->document();
    QCOMPARE(fonts_of(*document), QStringLiteral("DejaVu Sans 8"));
    const auto read = read_paper_bytes(paper_file_bytes(paper->record(), *document, {}));
    QVERIFY(read);
    QCOMPARE(read->body->toPlainText(), QStringLiteral("first\n\nthird typed"));
    QCOMPARE(fonts_of(*read->body), QStringLiteral("DejaVu Sans 8"));
}

void TestPaperContent::title_that_does_not_fit_ends_in_an_ellipsis_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shown"); // "…": the title's first letters, then "…"
    QTest::newRow("fits") << "Second"
                          << "Second";
    QTest::newRow("too long") << "Second thoughts on a rather long title"
                              << "…";
}

// The title bar shows whole letters: a title that does not fit is cut at a
// letter and ends in "…".
void TestPaperContent::title_that_does_not_fit_ends_in_an_ellipsis() {
    QFETCH(QString, title);
    QFETCH(QString, shown);
    Tfrmpaper* paper = host->make_paper();
    paper->set_title(title);
    paper->apply_layout(paper->colors(), 160, 90);
    const QString text = paper->Label1->text();
    QVERIFY(paper->Label1->isVisible());
    if (shown == "…") {
        QVERIFY2(text.endsWith(u'…') && title.startsWith(text.chopped(1)), qPrintable(text));
    } else {
        QCOMPARE(text, shown);
    }
    QVERIFY(QFontMetrics(paper->Label1->font()).horizontalAdvance(text) <= paper->Label1->width());
}

QTEST_MAIN(TestPaperContent)
#include "test_paper_content.moc"
