/*
 * Table-driven Qt tests for the rule functions behind removing a paper and expiring it. They cover
 * which questions the close button asks and in what order, the text and buttons of each question
 * box, how a date picked in the expiry dialog becomes an Expiry, when an expiry is due, and what
 * an expiry does to the window. Each *_data slot fills a table of named rows, and its partner slot
 * fetches those columns and compares one call against the expected value. The functions take every
 * input as a parameter, so the tests run under QTEST_APPLESS_MAIN with no application object.
 */
#include "paper_expiry.h"
#include "paper_removal.h"

#include <QTest>

using Button = QMessageBox::StandardButton;
using Answers = QList<Button>;
using Questions = QList<RemovalQuestion>;

// Registers these types with QMetaType so they can be QTest::addColumn column types and QFETCH
// targets.
Q_DECLARE_METATYPE(Removal)
Q_DECLARE_METATYPE(RemovalQuestion)
Q_DECLARE_METATYPE(ExpiryEffect)

class TestPaperRemovalRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void close_button_asks_in_order_data();
    void close_button_asks_in_order();
    void question_boxes();
    void expiry_from_dialog_data();
    void expiry_from_dialog();
    void expiry_due_data();
    void expiry_due();
    void expiry_effect_data();
    void expiry_effect();
};

void TestPaperRemovalRules::close_button_asks_in_order_data() {
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<Answers>("answers");
    QTest::addColumn<Questions>("asked");
    QTest::addColumn<Removal>("removal");
    using Q = RemovalQuestion;
    // closed is the answer for a box dismissed without pressing a button, and the rows expect it
    // to mean keep, just like Cancel.
    const Button ok = QMessageBox::Ok, cancel = QMessageBox::Cancel, yes = QMessageBox::Yes,
                 no = QMessageBox::No, closed = QMessageBox::NoButton;
    QTest::newRow("no questions") << false << false << false << Answers{} << Questions{}
                                  << Removal::trash;
    // Shift alone, with nothing to confirm, gives close_unsaved without asking anything.
    QTest::newRow("shift") << false << false << true << Answers{} << Questions{}
                           << Removal::close_unsaved;
    QTest::newRow("locked OK") << true << false << false << Answers{ok} << Questions{Q::locked}
                               << Removal::trash;
    QTest::newRow("locked Cancel")
        << true << false << false << Answers{cancel} << Questions{Q::locked} << Removal::keep;
    QTest::newRow("locked box closed")
        << true << false << false << Answers{closed} << Questions{Q::locked} << Removal::keep;
    QTest::newRow("confirm Yes") << false << true << false << Answers{yes} << Questions{Q::trash}
                                 << Removal::trash;
    // No to the trash question means delete the file, and shift does not change that; only Yes
    // together with shift becomes close_unsaved.
    QTest::newRow("confirm No") << false << true << false << Answers{no} << Questions{Q::trash}
                                << Removal::delete_file;
    QTest::newRow("confirm No, shift")
        << false << true << true << Answers{no} << Questions{Q::trash} << Removal::delete_file;
    QTest::newRow("confirm Cancel")
        << false << true << false << Answers{cancel} << Questions{Q::trash} << Removal::keep;
    QTest::newRow("confirm Yes, shift")
        << false << true << true << Answers{yes} << Questions{Q::trash} << Removal::close_unsaved;
    QTest::newRow("locked OK, confirm No")
        << true << true << false << Answers{ok, no} << Questions{Q::locked, Q::trash}
        << Removal::delete_file;
    // Cancel at the first question stops there, so the trash question is never asked even though
    // confirm is set.
    QTest::newRow("locked Cancel asks no more")
        << true << true << false << Answers{cancel} << Questions{Q::locked} << Removal::keep;
}

void TestPaperRemovalRules::close_button_asks_in_order() {
    QFETCH(bool, locked);
    QFETCH(bool, confirm);
    QFETCH(bool, shift);
    QFETCH(Answers, answers);
    QFETCH(Questions, asked);
    QFETCH(Removal, removal);
    Questions questions;
    // Stands in for the message box: it records each question and returns the next scripted
    // answer. Once the script is used up it answers Cancel, so an unexpected extra question also
    // shows up in the recorded list.
    const auto ask = [&](RemovalQuestion question) {
        questions.append(question);
        return answers.isEmpty() ? QMessageBox::Cancel : answers.takeFirst();
    };
    QCOMPARE(close_button_removal(locked, confirm, shift, ask), removal);
    // Checks the order and number of questions asked, not only the final decision.
    QCOMPARE(questions, asked);
}

void TestPaperRemovalRules::question_boxes() {
    const QuestionBox locked = removal_question_box(RemovalQuestion::locked);
    QCOMPARE(locked.text, QString("Are you sure you want to remove this?"));
    QCOMPARE(locked.buttons, QMessageBox::Ok | QMessageBox::Cancel);
    const QuestionBox trash = removal_question_box(RemovalQuestion::trash);
    QCOMPARE(trash.text, QString("Are you sure you want to send this to trash can?\n"
                                 "メモをゴミ箱に入れますか?"));
    QCOMPARE(trash.buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    QCOMPARE(removal_question_caption(), QString("Confirm"));
    // The failure message is the fixed text, a colon, a newline and then the path exactly as
    // given.
    QCOMPARE(delete_failed_message("/home/u/q/data/20240102030405006"),
             QString("error occurred when deleting a file :\n/home/u/q/data/20240102030405006"));
}

void TestPaperRemovalRules::expiry_from_dialog_data() {
    QTest::addColumn<double>("chosen");
    QTest::addColumn<int>("action");
    QTest::addColumn<double>("date");
    QTest::addColumn<int>("kept_action");
    // The paper was created at day 46000.25.
    QTest::newRow("later") << 46001.5 << 1 << 46001.5 << 1;
    // One millisecond expressed as a fraction of a day (1 / 86,400,000); any date strictly after
    // creation is kept unchanged.
    QTest::newRow("a millisecond later")
        << 46000.25 + 1.0 / 86'400'000 << 0 << 46000.25 + 1.0 / 86'400'000 << 0;
    // A date equal to or earlier than creation, including 0, clears the date to 0.0 but keeps the
    // checked action.
    QTest::newRow("the creation moment clears") << 46000.25 << 1 << 0.0 << 1;
    QTest::newRow("earlier clears") << 45000.0 << 0 << 0.0 << 0;
    QTest::newRow("reset (day 0) clears") << 0.0 << 1 << 0.0 << 1;
    // With no action checked (-1) or an unknown one (7), the action falls back to 0 while the date
    // is kept.
    QTest::newRow("no action checked fades") << 46001.5 << -1 << 46001.5 << 0;
    QTest::newRow("unknown action fades") << 46001.5 << 7 << 46001.5 << 0;
}

void TestPaperRemovalRules::expiry_from_dialog() {
    QFETCH(double, chosen);
    QFETCH(int, action);
    QFETCH(double, date);
    QFETCH(int, kept_action);
    // The creation moment 46000.25 is fixed for every row; the Expiry is compared whole, date and
    // action together.
    QCOMPARE(::expiry_from_dialog(46000.25, chosen, action), (Expiry{date, kept_action}));
}

void TestPaperRemovalRules::expiry_due_data() {
    QTest::addColumn<double>("expire_date");
    QTest::addColumn<bool>("fired");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("due");
    // Now is day 46000.5.
    QTest::newRow("passed") << 46000.4 << false << true << true;
    QTest::newRow("not yet") << 46000.6 << false << true << false;
    // Only a date strictly before now is due; a date equal to now is not, and 0.0 means there is
    // no expiry.
    QTest::newRow("exactly now") << 46000.5 << false << true << false;
    QTest::newRow("none") << 0.0 << false << true << false;
    // A date that has already fired, or a paper that is not visible, is never due even when its
    // date has passed.
    QTest::newRow("fired already") << 46000.4 << true << true << false;
    QTest::newRow("hidden in the trash") << 46000.4 << false << false << false;
}

void TestPaperRemovalRules::expiry_due() {
    QFETCH(double, expire_date);
    QFETCH(bool, fired);
    QFETCH(bool, visible);
    QFETCH(bool, due);
    QCOMPARE(::expiry_due(expire_date, 46000.5, fired, visible), due);
}

void TestPaperRemovalRules::expiry_effect_data() {
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("topmost");
    QTest::addColumn<bool>("rolled");
    QTest::addColumn<ExpiryEffect>("effect");
    // Action 0 always gives faded_opacity with both flags false, whatever topmost and rolled are.
    const ExpiryEffect faded{faded_opacity, false, false};
    QTest::newRow("fade") << 0 << false << false << faded;
    QTest::newRow("fade, on top and rolled") << 0 << true << true << faded;
    // Action 1 gives full opacity; the second flag is set only when the paper is not already
    // topmost, and the third then copies rolled, so a topmost paper gets both flags false.
    QTest::newRow("bring") << 1 << false << false << ExpiryEffect{1.0, true, false};
    QTest::newRow("bring, rolled") << 1 << false << true << ExpiryEffect{1.0, true, true};
    QTest::newRow("bring, on top") << 1 << true << false << ExpiryEffect{1.0, false, false};
    QTest::newRow("bring, on top and rolled")
        << 1 << true << true << ExpiryEffect{1.0, false, false};
}

void TestPaperRemovalRules::expiry_effect() {
    QFETCH(int, action);
    QFETCH(bool, topmost);
    QFETCH(bool, rolled);
    QFETCH(ExpiryEffect, effect);
    QCOMPARE(::expiry_effect(action, topmost, rolled), effect);
}

QTEST_APPLESS_MAIN(TestPaperRemovalRules)
#include "test_paper_removal_rules.moc"
