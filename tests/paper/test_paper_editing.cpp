/*
 * Qt Test cases for a paper's editing behaviour: the text context menu and its shortcuts, the
 * style and font commands, saving a chosen colour, the title dialog and wheel scrolling. Each test
 * function gets a fresh FakePaperHost from init, and cleanup deletes every paper listed in
 * host->papers, so no paper outlives one test. Dialogs are kept off the screen in two ways. Font
 * and colour choosers are swapped for lambdas through the paper's choose_font and choose_color
 * members. The modal Tfrmexp is answered by a zero-delay timer that runs once its event loop
 * starts. Each table-driven test pairs a _data slot that adds rows with a slot that reads them
 * through QFETCH.
 */
#include "color_ref.h"
#include "fake_paper_host.h"
#include "paper_editing.h"
#include "paper_file.h"
#include "rtf.h"
#include "text_menu.h"
#include "text_style.h"
#include "tfrmexp.h"
#include "title_button.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>

#include <memory>

// QTest runs these slots in declaration order and wraps each in init and cleanup. A slot ending in
// _data supplies the rows for the slot of the same name without the suffix.
class TestPaperEditing : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void text_menu_lists_items_and_shortcuts();
    void shortcuts_follow_the_keyboard();
    void style_commands_are_disabled_while_locked_data();
    void style_commands_are_disabled_while_locked();
    void shortcuts_change_the_text_data();
    void shortcuts_change_the_text();
    void font_command_sets_the_chosen_font_data();
    void font_command_sets_the_chosen_font();
    void chosen_colour_is_saved();
    void reset_style_gives_the_default_font();
    void title_dialog_data();
    void title_dialog();
    void cancelled_title_dialog_restores_the_bar_height();
    void shift_wheel_pages_data();
    void shift_wheel_pages();

private:
    // Papers come from the host, which lists them in its papers member; cleanup deletes them from
    // there.
    Tfrmpaper* make_paper(const QString& text = {}) { return host->make_paper(text); }
    // Recreated for every test function, so settings_, clock_override and counters such as
    // new_paper_requests never carry over between tests.
    std::unique_ptr<FakePaperHost> host;
};

void TestPaperEditing::init() {
    host = std::make_unique<FakePaperHost>();
}

void TestPaperEditing::cleanup() {
    // The papers are deleted while the host they were built on still exists; only then is the host
    // released.
    qDeleteAll(host->papers);
    host.reset();
}

namespace {

// The anchor is placed at start and the position at end, so select(memo, 1, 3) on "abcd" selects
// "bc". Setting the cursor on the widget makes this the selection that shortcuts and menu commands
// act on.
void select(QTextEdit* memo, int start, int end) {
    QTextCursor cursor(memo->document());
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    memo->setTextCursor(cursor);
}

// A cursor without a selection reports the format of the character just before its position. So
// format_at(memo, 2) on "abcd" reads "b", the first character of a 1..3 selection.
QTextCharFormat format_at(QTextEdit* memo, int position) {
    QTextCursor cursor(memo->document());
    cursor.setPosition(position);
    return cursor.charFormat();
}

// Answers the modal dialog that opens next once it is shown.
void when_dialog_opens(const std::function<void(Tfrmexp&)>& answer) {
    // The zero-delay timer fires only once an event loop runs, and the modal dialog's own loop is
    // the first, so the lambda finds the dialog already open. If no Tfrmexp is active, QVERIFY
    // records a failure and returns from the lambda without answering.
    QTimer::singleShot(0, [answer] {
        auto* dialog = qobject_cast<Tfrmexp*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        answer(*dialog);
        // The answer may already have ended the dialog with one of its buttons. Only a dialog that
        // is still shown is ended with cancel, so the test never hangs on it.
        if (dialog->isVisible())
            dialog->done(Tfrmexp::cancel);
    });
}

} // namespace

// The menu is popped up unlocked: the second argument is the locked state, as the lock test passes
// paper->locked() there. The items are read in order, with each separator written as "-" and every
// other item as its caption plus its shortcut text.
void TestPaperEditing::text_menu_lists_items_and_shortcuts() {
    Tfrmpaper* paper = make_paper();
    TextMenu& menu = paper->editing->text_menu();
    menu.popup(paper->mapToGlobal(QPoint(20, 40)), false);
    QStringList items;
    for (const QAction* action : menu.PopupMenu2()->actions())
        items.append(action->isSeparator() ? "-"
                                           : action->text() + " " + action->shortcut().toString());
    // The menu is closed before the comparison, so a failing QCOMPARE does not leave the popup
    // open.
    menu.PopupMenu2()->close();
    QCOMPARE(items,
             (QStringList{"&Undo Ctrl+Z", "-", "Cu&t Ctrl+X", "&Copy Ctrl+C", "&Paste Ctrl+V",
                          "Se&lect all Ctrl+A", "-", "&Bold Ctrl+B", "&Italic Ctrl+I",
                          "&Underline Ctrl+U", "S&trike Out Ctrl+T", "Font ... Ctrl+F",
                          "Reset style Ctrl+R", "-", "Insert date Ctrl+D", "-", "save Ctrl+S"}));
}

namespace {

// Lists the non-empty shortcuts of the actions attached directly to the widget, in the order the
// widget holds them.
QStringList shortcuts_of(const QWidget* widget) {
    QStringList shortcuts;
    for (const QAction* action : widget->actions())
        if (!action->shortcut().isEmpty())
            shortcuts.append(action->shortcut().toString());
    return shortcuts;
}

} // namespace

// Only the paper with the keyboard holds shortcuts, so that their number
// does not grow with the papers; they follow the keyboard from paper to paper,
// and the paper's own ones the active window.
void TestPaperEditing::shortcuts_follow_the_keyboard() {
    Tfrmpaper* first = make_paper("abcd");
    Tfrmpaper* second = make_paper("efgh");
    for (Tfrmpaper* paper : {first, second}) {
        paper->show();
        paper->activateWindow();
        // Shortcuts move with the active window and the focus, so each paper in turn must really
        // be active and its memo focused before anything is counted.
        QVERIFY(QTest::qWaitForWindowActive(paper));
        paper->memo1->setFocus();
        QTRY_VERIFY(paper->memo1->hasFocus());
        Tfrmpaper* other = paper == first ? second : first;
        QCOMPARE(shortcuts_of(paper->memo1).join(' '),
                 QString("Ctrl+Z Ctrl+X Ctrl+C Ctrl+V Ctrl+A Ctrl+B Ctrl+I Ctrl+U Ctrl+T Ctrl+F "
                         "Ctrl+R Ctrl+D Ctrl+S"));
        QCOMPARE(shortcuts_of(other->memo1), QStringList());
        // The paper window itself holds only Ctrl+0 and Ctrl+N. The other paper's window holds
        // none.
        QCOMPARE(shortcuts_of(paper).join(' '), QString("Ctrl+0 Ctrl+N"));
        QCOMPARE(shortcuts_of(other), QStringList());
        select(paper->memo1, 1, 3);
        // The keys are sent to the memo, so Ctrl+B must reach the bold command through the memo's
        // own shortcut.
        QTest::keySequence(paper->memo1, QKeySequence("Ctrl+B"));
        QVERIFY(has_style(format_at(paper->memo1, 2), TextStyle::bold));
        const int new_papers = host->new_paper_requests;
        // Ctrl+N is sent to the memo but belongs to the paper window. One more new-paper request
        // at the host shows that the window-level shortcut works while the memo has the focus.
        QTest::keySequence(paper->memo1, QKeySequence("Ctrl+N"));
        QCOMPARE(host->new_paper_requests, new_papers + 1);
    }
}

// Two rows: the menu on an unlocked paper and on a paper locked with its lock button.
void TestPaperEditing::style_commands_are_disabled_while_locked_data() {
    QTest::addColumn<bool>("locked");
    QTest::newRow("unlocked") << false;
    QTest::newRow("locked") << true;
}

void TestPaperEditing::style_commands_are_disabled_while_locked() {
    QFETCH(bool, locked);
    Tfrmpaper* paper = make_paper("text");
    // btn_lockClick locks the paper the same way its lock button does.
    if (locked)
        paper->btn_lockClick();
    TextMenu& menu = paper->editing->text_menu();
    menu.popup(paper->mapToGlobal(QPoint(20, 40)), paper->locked());
    QStringList disabled;
    for (const QAction* action : menu.PopupMenu2()->actions())
        if (!action->isSeparator() && !action->isEnabled())
            disabled.append(action->text());
    menu.PopupMenu2()->close();
    // Only the style items and Insert date are disabled while locked. Undo, the clipboard items,
    // Select all and save stay enabled either way.
    const QStringList expected =
        locked ? QStringList{"&Bold",    "&Italic",     "&Underline", "S&trike Out",
                             "Font ...", "Reset style", "Insert date"}
               : QStringList{};
    QCOMPARE(disabled, expected);
}

void TestPaperEditing::shortcuts_change_the_text_data() {
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QKeySequence>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("strike_out");
    // The paper's clock says 2024-03-05 09:07.
    QTest::newRow("Ctrl+B bolds the selection")
        << false << QKeySequence("Ctrl+B") << "abcd" << true << false;
    QTest::newRow("Ctrl+T strikes it out")
        << false << QKeySequence("Ctrl+T") << "abcd" << false << true;
    QTest::newRow("Ctrl+D puts the date in its place")
        << false << QKeySequence("Ctrl+D") << "a2024/03/05 09:07d" << false << false;
    // Locked rows expect "abcd" unchanged and no style, whatever key is sent.
    QTest::newRow("locked: Ctrl+B does nothing")
        << true << QKeySequence("Ctrl+B") << "abcd" << false << false;
    QTest::newRow("locked: Ctrl+D does nothing")
        << true << QKeySequence("Ctrl+D") << "abcd" << false << false;
}

// A clock standing still at 2024-03-05 09:07:30.
class StillClock : public Clock {
public:
    // The seconds are never shown: the expected Ctrl+D text in the rows stops at the minute.
    QDateTime now() const override { return {QDate(2024, 3, 5), QTime(9, 7, 30)}; }
};

void TestPaperEditing::shortcuts_change_the_text() {
    QFETCH(bool, locked);
    QFETCH(QKeySequence, key);
    QFETCH(QString, text);
    QFETCH(bool, bold);
    QFETCH(bool, strike_out);
    StillClock clock;
    // The clock is set before the paper is made, so the paper sees it from the start.
    host->clock_override = &clock;
    Tfrmpaper* paper = make_paper("abcd");
    if (locked)
        paper->btn_lockClick();
    select(paper->memo1, 1, 3);
    QTest::keySequence(paper->memo1, key);
    // Paragraph separators become '\n' before the comparison. The '/' and ':' of the expected text
    // are replaced by the system's date and time separators, so the rows hold in any locale.
    QCOMPARE(paper->memo1->toPlainText().replace(QChar(0x2029), '\n'),
             text.replace('/', system_separators().date).replace(':', system_separators().time));
    // Position 2 reads "b", which lies inside the selection. After Ctrl+D it reads a character of
    // the inserted date, which is neither bold nor struck out.
    QCOMPARE(has_style(format_at(paper->memo1, 2), TextStyle::bold), bold);
    QCOMPARE(has_style(format_at(paper->memo1, 2), TextStyle::strike_out), strike_out);
}

void TestPaperEditing::font_command_sets_the_chosen_font_data() {
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QString>("font");   // "serif", "as offered" or "" (cancelled)
    QTest::addColumn<QString>("colour"); // a colour, "as offered" or "" (cancelled)
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("foreground"); // "" for the paper's own text colour
    QTest::addColumn<bool>("colour_asked");
    // "serif" makes the font chooser return DejaVu Serif at 17 points. "as offered" returns the
    // font it was given, and an empty value cancels. colour_asked is false exactly in the rows
    // where the font dialog is cancelled or the paper is locked.
    QTest::newRow("font, colour cancelled") << false << "serif"
                                            << ""
                                            << "DejaVu Serif" << 17 << "" << true;
    QTest::newRow("font and colour") << false << "serif"
                                     << "#ff0000"
                                     << "DejaVu Serif" << 17 << "#ff0000" << true;
    QTest::newRow("colour only") << false << "as offered"
                                 << "#0000ff"
                                 << "DejaVu Sans Mono" << 13 << "#0000ff" << true;
    QTest::newRow("nothing changed") << false << "as offered"
                                     << "as offered"
                                     << "DejaVu Sans Mono" << 13 << "" << true;
    QTest::newRow("font cancelled") << false << ""
                                    << "#ff0000"
                                    << "DejaVu Sans Mono" << 13 << "" << false;
    QTest::newRow("locked") << true << "serif"
                            << "#ff0000"
                            << "DejaVu Sans Mono" << 13 << "" << false;
}

// "Font ..." asks for the font, then for the colour, each starting from what
// the selection shows; what the user left as it was stays as it was.
void TestPaperEditing::font_command_sets_the_chosen_font() {
    QFETCH(bool, locked);
    QFETCH(QString, font);
    QFETCH(QString, colour);
    QFETCH(QString, family);
    QFETCH(int, size);
    QFETCH(QString, foreground);
    QFETCH(bool, colour_asked);
    // The default font is set before the paper exists, so the paper starts with DejaVu Sans Mono
    // at 13 points. The memo text has no font of its own.
    host->settings_.default_font = {"DejaVu Sans Mono", 13, 0};
    Tfrmpaper* paper = make_paper("abcd");
    if (locked)
        paper->btn_lockClick();
    select(paper->memo1, 0, 4);
    // Kept so the rows that change nothing can demand an identical format afterwards.
    const QTextCharFormat before = format_at(paper->memo1, 2);
    QFont offered;
    // Stands in for the font dialog. It records the font it was offered, then cancels, hands back
    // the offered font or returns DejaVu Serif at 17 points, depending on the row.
    paper->editing->choose_font = [&](const QFont& initial, QWidget*) -> std::optional<QFont> {
        offered = initial;
        if (font.isEmpty())
            return std::nullopt;
        if (font == "as offered")
            return initial;
        QFont serif("DejaVu Serif");
        serif.setPointSize(17);
        return serif;
    };
    // This stays empty if the colour dialog is never opened, which is what colour_asked is checked
    // against.
    std::optional<QColor> offered_colour;
    paper->editing->choose_color = [&](const QColor& initial, QWidget*) -> std::optional<QColor> {
        offered_colour = initial;
        if (colour.isEmpty())
            return std::nullopt;
        return colour == "as offered" ? initial : QColor(colour);
    };
    paper->editing->Font1Click();

    // The dialogs open on the paper's font and text colour: the selection
    // has none of its own.
    QCOMPARE(offered.family(), QStringLiteral("DejaVu Sans Mono"));
    QCOMPARE(offered.pointSize(), 13);
    QVERIFY(!offered.italic());
    QCOMPARE(offered_colour.has_value(), colour_asked);
    // The colour offered is the paper's own text colour, converted from its stored value.
    if (offered_colour)
        QCOMPARE(*offered_colour, to_qcolor(paper->colors().font_color));
    const QTextCharFormat after = format_at(paper->memo1, 2);
    // resolve fills every property the character format leaves unset from the document's default
    // font, so family and size are what the text shows even when the format sets neither.
    const QFont shown = after.font().resolve(paper->memo1->document()->defaultFont());
    QCOMPARE(shown.family(), family);
    QCOMPARE(shown.pointSize(), size);
    // A format without a foreground brush maps to "", the paper's own text colour, so a colour
    // returned unchanged must not be written into the text.
    QCOMPARE(after.hasProperty(QTextFormat::ForegroundBrush) ? after.foreground().color().name()
                                                             : QString(),
             foreground);
    // When neither the font nor the colour changed, the format must equal the snapshot exactly.
    // The command must not add properties that merely repeat the defaults.
    if (family == "DejaVu Sans Mono" && foreground.isEmpty())
        QCOMPARE(after, before);
}

// A colour chosen for the text is written to the paper file as RTF's text
// colour and comes back with the file.
void TestPaperEditing::chosen_colour_is_saved() {
    Tfrmpaper* paper = make_paper("abcd");
    select(paper->memo1, 1, 3);
    // The font comes back unchanged, so only the colour differs from what the selection showed.
    paper->editing->choose_font = [](const QFont& initial, QWidget*) { return initial; };
    paper->editing->choose_color = [](const QColor&, QWidget*) -> std::optional<QColor> {
        return QColor(0, 128, 0);
    };
    paper->editing->Font1Click();
    // Serialises the record and the memo's document into the bytes of a paper file.
    const QByteArray file = paper_file_bytes(paper->record(), *paper->memo1->document(), {});
    // The green must appear as an entry of the RTF colour table.
    QVERIFY(file.contains("\\red0\\green128\\blue0;"));
    // \cf1 is RTF's switch to colour table entry 1 for the text that follows.
    QVERIFY(file.contains("\\cf1"));
    const auto read = read_paper_bytes(file);
    QVERIFY(read);
    QCOMPARE(rtf::plain_text(*read->body), QStringLiteral("abcd"));
    QTextCursor cursor(read->body.get());
    // By the format_at rule, positions 1 to 4 read "a", "b", "c" and "d". So only "b" and "c", the
    // selected characters, carry the green after the file is read back.
    for (const auto& [position, colour] : std::initializer_list<std::pair<int, QString>>{
             {1, ""}, {2, "#008000"}, {3, "#008000"}, {4, ""}}) {
        cursor.setPosition(position);
        const QTextCharFormat format = cursor.charFormat();
        QCOMPARE(format.hasProperty(QTextFormat::ForegroundBrush)
                     ? format.foreground().color().name()
                     : QString(),
                 colour);
    }
}

void TestPaperEditing::reset_style_gives_the_default_font() {
    Tfrmpaper* paper = make_paper("abcd");
    select(paper->memo1, 0, 4);
    QTextCharFormat fancy;
    fancy.setFontFamilies({"DejaVu Serif"});
    fancy.setFontPointSize(20);
    fancy.setFontItalic(true);
    // mergeCurrentCharFormat applies the serif, 20 point, italic format to the selected "abcd".
    paper->memo1->mergeCurrentCharFormat(fancy);
    // The setting is changed after the paper exists, so the reset must read the default font at
    // the moment it runs.
    host->settings_.default_font = {"DejaVu Sans Mono", 13, 0};

    paper->editing->resetstyle1Click();

    const QTextCharFormat format = format_at(paper->memo1, 2);
    QCOMPARE(format.font().family(), QStringLiteral("DejaVu Sans Mono"));
    QCOMPARE(format.font().pointSize(), 13);
    QVERIFY(!format.fontItalic());
    // The reset changes the document's default font as well as the characters.
    QCOMPARE(paper->memo1->document()->defaultFont().family(), QStringLiteral("DejaVu Sans Mono"));
}

void TestPaperEditing::title_dialog_data() {
    QTest::addColumn<QString>("old_title");
    QTest::addColumn<QString>("typed"); // empty: the field is left as proposed
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("widens");
    // An untitled paper is offered its creation moment in brackets: two-digit year, month, day,
    // hours and minutes. The 45 seconds of the creation time are dropped.
    QTest::newRow("untitled paper takes its creation moment") << ""
                                                              << ""
                                                              << "[26.03.18 12:00]" << false;
    QTest::newRow("short title keeps the width") << "old"
                                                 << "short"
                                                 << "short" << false;
    QTest::newRow("long title widens the paper")
        << ""
        << "a title much wider than the title bar of this paper"
        << "a title much wider than the title bar of this paper" << true;
}

void TestPaperEditing::title_dialog() {
    QFETCH(QString, old_title);
    QFETCH(QString, typed);
    QFETCH(QString, title);
    QFETCH(bool, widens);
    Tfrmpaper* paper = make_paper();
    // The creation moment is set as a day count, the form the paper stores it in.
    paper->set_created(to_day_count(QDateTime(QDate(2026, 3, 18), QTime(12, 0, 45))));
    paper->set_title(old_title);
    QString proposed;
    // The answer records the text the title field was opened with. It types only when the row
    // gives text, then clicks BitBtn10; the rows show that this button accepts the title.
    when_dialog_opens([&](Tfrmexp& dialog) {
        proposed = dialog.Edittitle->text();
        if (!typed.isEmpty())
            dialog.Edittitle->setText(typed);
        dialog.BitBtn10->click();
    });
    // The dialog runs modally, so this returns only after the timer's answer has ended it.
    paper->editing->showdate1Click();

    QCOMPARE(proposed, old_title.isEmpty() ? QStringLiteral("[26.03.18 12:00]") : old_title);
    QCOMPARE(paper->title(), title);
    QVERIFY(paper->Label1->isVisible());
    // The width of the title is measured with the label font built for the layout's title cell
    // height, the font the title is drawn with.
    const int text_width = QFontMetrics(title_label_font(paper->layout().title_font_cell_height))
                               .horizontalAdvance(title);
    // A widened paper is exactly 78 pixels wider than its title text. Every other row keeps a
    // width of 200.
    QCOMPARE(paper->width(), widens ? text_width + 78 : 200);
    QVERIFY(paper->Label1->width() >= text_width || !widens);
}

void TestPaperEditing::cancelled_title_dialog_restores_the_bar_height() {
    Tfrmpaper* paper = make_paper();
    Tfrmpaper* other = make_paper();
    // The bar height is set after the papers exist, so the dialog starts from 17 and then changes
    // it.
    host->settings_.paper_bar_height = 17;
    when_dialog_opens([&](Tfrmexp& dialog) {
        dialog.Edittitle->setText("never set");
        dialog.SpinEdit3->setValue(25);
        QCOMPARE(other->layout().bar_height, 25); // live on every paper
        // BitBtn8 ends the dialog without taking the typed title or the new bar height.
        dialog.BitBtn8->click();
    });
    paper->editing->showdate1Click();

    // The setting, the last height reported to the host and the other paper's layout all go back
    // to 17, and the title stays empty.
    QCOMPARE(host->settings_.paper_bar_height, 17);
    QCOMPARE(host->bar_heights.last(), 17);
    QCOMPARE(other->layout().bar_height, 17);
    QCOMPARE(paper->title(), QString());
}

void TestPaperEditing::shift_wheel_pages_data() {
    QTest::addColumn<bool>("locked");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("extra"); // in lines, or pages with exactly Shift
    // A default-constructed flag set means no modifier at all.
    const Qt::KeyboardModifiers none;
    const Qt::KeyboardModifiers shift(Qt::ShiftModifier);
    // A delta of -120 is one notch down and 240 two notches up. extra counts what the paper adds
    // in steps of the scroll bar, so two notches up gives -2.
    QTest::newRow("down a line") << false << none << -120 << 1;
    QTest::newRow("two steps up") << false << none << 240 << -2;
    QTest::newRow("Shift: down a page") << false << shift << -120 << 1;
    QTest::newRow("Shift: up a page") << false << shift << 120 << -1;
    // Ctrl+Shift counts single steps: the test uses the page step only when the modifiers are
    // exactly Shift.
    QTest::newRow("Ctrl+Shift: a line") << false << (shift | Qt::ControlModifier) << -120 << 1;
    // Locked, the paper adds nothing, and the row expects the control's own scrolling only.
    QTest::newRow("locked: the control alone") << true << shift << -120 << 0;
}

void TestPaperEditing::shift_wheel_pages() {
    QFETCH(bool, locked);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, delta);
    QFETCH(int, extra);
    QStringList lines;
    // The 300 lines make the document tall enough to scroll a page in either direction from its
    // middle.
    for (int line = 0; line < 300; ++line)
        lines.append(QString::number(line));
    // What the paper adds is the difference to the control scrolling alone.
    auto scrolled = [&](bool paper_sees_it) {
        // A new paper for each call, so the run with the filter and the run without start from the
        // same state.
        Tfrmpaper* paper = make_paper(lines.join('\n'));
        if (locked)
            paper->btn_lockClick();
        QWidget* viewport = paper->memo1->viewport();
        // Removing the editing object's event filter from the viewport leaves only QTextEdit's own
        // wheel handling, the baseline to compare against.
        if (!paper_sees_it)
            viewport->removeEventFilter(paper->editing);
        QScrollBar* bar = paper->memo1->verticalScrollBar();
        // Starting from the middle keeps both directions from clamping at an end of the scroll
        // bar.
        bar->setValue(bar->maximum() / 2);
        const int before = bar->value();
        const QPointF at(20, 20);
        QWheelEvent wheel(at, viewport->mapToGlobal(at), {}, {0, delta}, Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
        // The step is read from the same scroll bar the event moved, so the comparison holds
        // whatever the line and page heights are.
        const int step = modifiers == Qt::ShiftModifier ? bar->pageStep() : bar->singleStep();
        return std::pair{bar->value() - before, step};
    };
    const auto [alone, step] = scrolled(false);
    const auto [with_paper, same_step] = scrolled(true);
    // For example, "Shift: down a page" expects the paper's run to end exactly one page step below
    // the run without the filter.
    QCOMPARE(with_paper - alone, extra * step);
}

// QTEST_MAIN builds the QApplication and runs the slots. The .moc include that follows supplies
// the Q_OBJECT code for a class defined in a .cpp file.
QTEST_MAIN(TestPaperEditing)
#include "test_paper_editing.moc"
