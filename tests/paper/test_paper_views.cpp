/*
 * Qt Test cases for how a text paper's editor handles links, dropped files and the views a script
 * shows. They cover underlining web addresses, opening one on a double click, loading a dropped
 * file as text, rich text or script, returning from an HTML or web view to the text, and turning
 * Enter on a web view into Ctrl+M. init gives each test a fresh FakePaperHost, and cleanup deletes
 * every paper that host lists, so papers made through host->make_paper need no other teardown.
 * OpenedUrls and KeyRecorder catch what would otherwise reach the desktop or a real web view.
 */
#include "fake_paper_host.h"
#include "message_box.h"
#include "paper_editing.h"
#include "title_button.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextEdit>
#include <QUrl>

#include <memory>

// Collects the addresses the program asks the desktop to open.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    // Appended in call order; the test compares the whole list, so an address opened twice shows
    // up twice.
    QList<QUrl> urls;
public Q_SLOTS:
    // Called by name as "open" through QDesktopServices::setUrlHandler, so it must stay a slot
    // with this exact name and argument.
    void open(const QUrl& url) { urls.append(url); }
};

// Records the keys a stand-in web view receives.
class KeyRecorder : public QWidget {
public:
    using QWidget::QWidget;
    QStringList keys;

protected:
    // Turns each key press or release into "down" or "up", the key's name and the modifier bits as
    // a decimal number. For example, M pressed while Ctrl is held gives "down M " followed by
    // int(Qt::ControlModifier). Other events go on to QWidget.
    bool event(QEvent* event) override {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            const auto* key = static_cast<QKeyEvent*>(event);
            keys.append(QStringLiteral("%1 %2 %3")
                            .arg(event->type() == QEvent::KeyPress ? "down" : "up")
                            .arg(QKeySequence(key->key()).toString())
                            .arg(int(key->modifiers())));
            // Marks the key event handled so it does not travel on to a parent widget.
            return true;
        }
        return QWidget::event(event);
    }
};
// What a text paper does with links, dropped files and the views a script
// shows in place of its text.
class TestPaperViews : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void urls_are_underlined_without_changing_the_text();
    void typing_underlines_the_urls_where_it_changed_the_text();
    void double_click_on_a_url_opens_it_data();
    void double_click_on_a_url_opens_it();
    void dropped_files_data();
    void dropped_files();
    void file_dropped_on_the_text_is_taken();
    void reset_to_text_mode_brings_the_text_back();
    void enter_on_a_web_view_sends_ctrl_m_data();
    void enter_on_a_web_view_sends_ctrl_m();

private:
    // Replaced in every init, so no paper or setting carries over between tests.
    std::unique_ptr<FakePaperHost> host;
};

void TestPaperViews::init() {
    host = std::make_unique<FakePaperHost>();
}

void TestPaperViews::cleanup() {
    // Papers are deleted before the host they were made with.
    qDeleteAll(host->papers);
    host.reset();
}

void TestPaperViews::urls_are_underlined_without_changing_the_text() {
    // Two addresses, one per paragraph; the full stop after the second must not become part of it.
    Tfrmpaper* paper = host->make_paper("see www.example.org and\nhttp://a.example/b.");
    QStringList underlined;
    for (const QTextEdit::ExtraSelection& link : paper->memo1->extraSelections()) {
        QVERIFY(link.format.fontUnderline());
        underlined.append(link.cursor.selectedText());
    }
    // Underlines exist only as extra selections, listed here in text order.
    QCOMPARE(underlined, (QStringList{"www.example.org", "http://a.example/b"}));
    QTextCursor at(paper->memo1->document());
    at.setPosition(6);
    QVERIFY(!at.charFormat().fontUnderline());
    // Replacing the whole text must drop every old underline.
    paper->memo1->setPlainText("no more links");
    QVERIFY(paper->memo1->extraSelections().isEmpty());
}

namespace {

// Sorting makes the comparison independent of the order in which paragraphs were searched.
QStringList underlined(const Tfrmpaper* paper) {
    QStringList texts;
    for (const QTextEdit::ExtraSelection& link : paper->memo1->extraSelections())
        texts.append(link.cursor.selectedText());
    texts.sort();
    return texts;
}

} // namespace

// Only the paragraphs typed into are searched again; the addresses in the
// others stay underlined where they moved.
void TestPaperViews::typing_underlines_the_urls_where_it_changed_the_text() {
    // Three paragraphs: addresses in the first and third, none in the second.
    Tfrmpaper* paper =
        host->make_paper("first www.one.example\nsecond\nthird http://three.example");
    // Caret at the end of "second" (block 1), so the typing below changes only that paragraph.
    QTextCursor second(paper->memo1->document()->findBlockByNumber(1));
    second.movePosition(QTextCursor::EndOfBlock);
    paper->memo1->setTextCursor(second);
    QTest::keyClicks(paper->memo1, " www.two.example");
    // The other two addresses stay underlined even though the typed paragraph was the only one
    // searched again.
    QCOMPARE(underlined(paper),
             (QStringList{"http://three.example", "www.one.example", "www.two.example"}));

    QTextCursor first(paper->memo1->document());
    first.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    paper->memo1->setTextCursor(first);
    // Delete removes the selection, leaving the first paragraph empty and its address gone.
    QTest::keyClick(paper->memo1, Qt::Key_Delete);
    QCOMPARE(underlined(paper), (QStringList{"http://three.example", "www.two.example"}));

    // The caret is still in the now empty first paragraph, so the new address lands there.
    QTest::keyClicks(paper->memo1, "new www.again.example");
    QCOMPARE(underlined(paper),
             (QStringList{"http://three.example", "www.again.example", "www.two.example"}));
}

// The address spans characters 3 to 20 of the text, so columns 8 and 20 fall on it, 21 is the
// space after it and 24 is inside "here".
void TestPaperViews::double_click_on_a_url_opens_it_data() {
    QTest::addColumn<bool>("double_click");
    QTest::addColumn<int>("column"); // a character of "go http://x.example/y here"
    QTest::addColumn<QStringList>("opened");
    QTest::newRow("double click on it") << true << 8 << QStringList{"http://x.example/y"};
    QTest::newRow("single click") << false << 8 << QStringList{};
    QTest::newRow("double click on its last character")
        << true << 20 << QStringList{"http://x.example/y"};
    QTest::newRow("double click on the space after it") << true << 21 << QStringList{};
    QTest::newRow("double click beside it") << true << 24 << QStringList{};
}

void TestPaperViews::double_click_on_a_url_opens_it() {
    QFETCH(bool, double_click);
    QFETCH(int, column);
    QFETCH(QStringList, opened);
    OpenedUrls urls;
    // Sends "http" opens to urls.open instead of a browser.
    QDesktopServices::setUrlHandler("http", &urls, "open");
    Tfrmpaper* paper = host->make_paper("go http://x.example/y here");
    QTextCursor cursor(paper->memo1->document());
    cursor.setPosition(column);
    // The caret rectangle at a position marks the gap before that character. Its centre moved 2
    // pixels right lands on the character itself, so column 21 hits the space right after the
    // address.
    const QPoint at = paper->memo1->cursorRect(cursor).center() + QPoint(2, 0);
    QWidget* viewport = paper->memo1->viewport();
    if (double_click)
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
    else
        QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
    // Removed before any QCOMPARE, which returns early on failure; otherwise the handler would
    // still point at the local urls object after it is gone.
    QDesktopServices::unsetUrlHandler("http");
    QStringList seen;
    for (const QUrl& url : urls.urls)
        seen.append(url.toString());
    QCOMPARE(seen, opened);
    if (!opened.isEmpty())
        QCOMPARE(paper->memo1->textCursor().selectedText(), opened.first());
}

void TestPaperViews::dropped_files_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QMessageBox::StandardButton>("answer"); // NoButton: no question
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("script");
    // A .dms file answered Yes becomes the paper's script and leaves the text "old".
    QTest::newRow("script file, Yes")
        << "run.dms" << QByteArray("x") << false << QMessageBox::Yes << "old" << true;
    // Upper-case extensions are handled like lower-case ones. Answering No loads the file's bytes
    // as the text.
    QTest::newRow("text file in capitals, No") << "NOTE.TXT" << QByteArray("new words") << false
                                               << QMessageBox::No << "new words" << false;
    // Cancel neither loads the file nor sets a script.
    QTest::newRow("text file, Cancel")
        << "note.txt" << QByteArray("new") << false << QMessageBox::Cancel << "old" << false;
    // An .rtf file is loaded as rich text without a question, so only the word "rich" remains as
    // plain text.
    QTest::newRow("rtf file, no question") << "doc.rtf" << QByteArray("{\\rtf1 {\\b rich}}")
                                           << false << QMessageBox::NoButton << "rich" << false;
    // A locked paper asks nothing and keeps its text.
    QTest::newRow("locked paper takes nothing")
        << "note.txt" << QByteArray("new") << true << QMessageBox::NoButton << "old" << false;
}

void TestPaperViews::dropped_files() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, locked);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(QString, text);
    QFETCH(bool, script);
    // The folder and its file are removed when the test returns.
    QTemporaryDir folder;
    const QString path = folder.filePath(name);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The whole content must reach the file, or the row would test a truncated file.
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();
    Tfrmpaper* paper = host->make_paper("old");
    if (locked)
        paper->btn_lockClick();
    // answered_texts keeps growing across tests, so only the entries added after this count are
    // compared.
    const qsizetype asked_before = MessageBoxes::answered_texts().size();
    // Preset the reply of the next message box so no dialog waits for a user.
    if (answer != QMessageBox::NoButton)
        MessageBoxes::set_next_answer(answer);

    // Calls the drop handler directly; file_dropped_on_the_text_is_taken covers the route through
    // drag and drop events.
    paper->editing->drop_file(path);

    const QStringList asked = MessageBoxes::answered_texts().mid(asked_before);
    QCOMPARE(asked,
             answer == QMessageBox::NoButton
                 ? QStringList{}
                 : QStringList{"Are you sure you want to load \"" + name + "\" as Script file?"});
    QCOMPARE(paper->memo1->toPlainText(), text);
    QCOMPARE(paper->record().script_path, script ? path : QString());
    // The script button shows only once a script is set.
    QCOMPARE(paper->btn_scr->isVisible(), script);
    QCOMPARE(host->balloons,
             script ? QStringList{"complete|file is set as Script"} : QStringList{});
}

// Drives a drop through real drag-enter and drop events on the editor's viewport, where Qt
// delivers them.
void TestPaperViews::file_dropped_on_the_text_is_taken() {
    QTemporaryDir folder;
    QFile file(folder.filePath("a.rtf"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write("{\\rtf1 dropped}") > 0);
    file.close();
    Tfrmpaper* paper = host->make_paper("old");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file.fileName())});
    QWidget* viewport = paper->memo1->viewport();
    // The drop is only meaningful if the viewport accepts the drag-enter first.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &drop);
    QCOMPARE(paper->memo1->toPlainText(), QStringLiteral("dropped"));
}

void TestPaperViews::reset_to_text_mode_brings_the_text_back() {
    Tfrmpaper* paper = host->make_paper("text");
    // html is a plain child, while web is watched through QPointer, which becomes null once the
    // widget is deleted.
    auto* html = new QWidget(paper);
    QPointer<QWidget> web = new QWidget(paper);
    paper->editing->set_html_view(html);
    // A predicate that always answers "not busy".
    paper->editing->set_web_view(web, [] { return false; });
    // The text is hidden and locking disabled, as while a view covers the text.
    paper->memo1->hide();
    paper->btn_lock->setEnabled(false);
    html->show();

    // Opens the paper menu and reports whether a visible "reset to TEXT mode" item is present,
    // then closes the menu again.
    auto menu_offers_text_mode = [&] {
        paper->show_paper_menu(paper->mapToGlobal(QPoint(5, 5)));
        bool offered = false;
        for (const QAction* action : paper->PopupMenu1->actions())
            offered |= action->text() == "reset to TEXT mode" && action->isVisible();
        paper->PopupMenu1->close();
        return offered;
    };
    QVERIFY(menu_offers_text_mode());

    paper->editing->HTMLview1Click();
    // Runs pending deferred deletions so a web view scheduled for deletion is really gone before
    // web.isNull() is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QVERIFY(paper->memo1->isVisible());
    QVERIFY(paper->btn_lock->isEnabled());
    QVERIFY(html->isHidden());
    QVERIFY(web.isNull());
    // Once the text is back, the menu no longer offers the reset.
    QVERIFY(!menu_offers_text_mode());
}

void TestPaperViews::enter_on_a_web_view_sends_ctrl_m_data() {
    QTest::addColumn<bool>("busy");
    QTest::addColumn<bool>("to_focus_proxy");
    QTest::addColumn<QStringList>("keys");
    // Modifier bits written the same way KeyRecorder writes them.
    const QString ctrl = QString::number(int(Qt::ControlModifier));
    // Control is pressed, M pressed and released, then Control released; the last entry carries no
    // modifier because Control is already up.
    const QStringList ctrl_m{"down Control " + ctrl, "down M " + ctrl, "up M " + ctrl,
                             "up Control 0"};
    QTest::newRow("ready") << false << false << ctrl_m;
    // While the view is busy, Enter passes through unchanged. Only a press is sent, so only one
    // line is recorded.
    QTest::newRow("busy: Enter goes through") << true << false << QStringList{"down Return 0"};
    // A web view hands its keys to a child it makes once it shows a page.
    QTest::newRow("Enter on the view's focus proxy") << false << true << ctrl_m;
    QTest::newRow("busy, on the focus proxy") << true << true << QStringList{"down Return 0"};
}

void TestPaperViews::enter_on_a_web_view_sends_ctrl_m() {
    QFETCH(bool, busy);
    QFETCH(bool, to_focus_proxy);
    QFETCH(QStringList, keys);
    Tfrmpaper* paper = host->make_paper();
    auto* web = new KeyRecorder(paper);
    // busy is captured by value, so the predicate keeps this row's answer.
    paper->editing->set_web_view(web, [busy] { return busy; });
    KeyRecorder* receiver = web;
    if (to_focus_proxy) {
        // The recorder sits two levels below the web view and is set as its focus proxy.
        auto* page = new QWidget(web);
        receiver = new KeyRecorder(page);
        web->setFocusProxy(receiver);
    }
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // Only a key press is sent; every expected line comes from how the paper handles that one
    // event.
    QApplication::sendEvent(receiver, &enter);
    QCOMPARE(receiver->keys, keys);
}

// Creates the application object and runs every private slot as a test. The moc include is needed
// because Q_OBJECT classes are declared in this .cpp.
QTEST_MAIN(TestPaperViews)
#include "test_paper_views.moc"
