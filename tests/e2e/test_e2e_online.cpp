/*
 * Runs the sync server program on the loopback interface and drives in-process program controllers
 * against it, each with its own temporary home folder. initTestCase registers five users through
 * operator commands and only then starts the listening server, reading its URL from the first line
 * it prints. Each test builds controllers with program(), fills papers, and sends or fetches them
 * through run(), which drives one online exchange command until it is no longer busy. get_data()
 * also answers the exchange's confirmation dialogs. Tests then compare texts, titles and colours
 * across folders. The server process, its data folder, its URL and one Clock are shared by every
 * test, and cleanupTestCase stops the server.
 */
#include "message_box.h"
#include "online_exchange.h"
#include "paper_colors.h"
#include "script_host.h"
#include "tfrmexp.h"
#include "tfrmmain.h"
#include "tfrmpaper.h"

#include <QApplication>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <memory>

// Program folders exchanging their papers through the sync server, on the
// loopback interface.
class TestE2eOnline : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void papers_travel_from_one_folder_to_another();
    void wrong_password_changes_nothing();
    void two_folders_both_get_the_union();
    void submit_from_an_empty_folder_loses_nothing();
    void restored_history_reaches_the_desktop();
    void browser_changes_reach_the_desktop();

private:
    // Sets QUILLOMATIC_HOME for the whole process before the controller is constructed, so each
    // call redirects every later program as well; the URL, user and password go straight into its
    // settings.
    std::unique_ptr<Tfrmmain> program(QTemporaryDir& home, const QByteArray& password,
                                      const QString& user = "alice");
    // Runs the server program for an operator command; its exit code.
    int server_command(const QStringList& args, const QByteArray& input = {},
                       QByteArray* output = nullptr);
    // Runs a command of the program's online exchange to its end.
    void run(Tfrmmain& program, void (OnlineExchange::*command)());
    // Sends the program's papers to the account through run().
    void submit(Tfrmmain& main_controller);
    // Runs "get data", taking every paper it offers; the dialogs' buttons.
    QStringList get_data(Tfrmmain& main_controller);
    // Sorted, so the comparison does not depend on the order of paper_list.
    static QStringList texts(const Tfrmmain& main_controller);
    // Passed as --data both to operator commands and to the listening server, so both act on the
    // same accounts.
    QTemporaryDir server_data;
    // Started in initTestCase and stopped in cleanupTestCase.
    QProcess server;
    QString url;
    // One clock handed to every controller this test makes.
    Clock clock;
};

int TestE2eOnline::server_command(const QStringList& args, const QByteArray& input,
                                  QByteArray* output) {
    QProcess command;
    // The data folder comes first, and the operator arguments follow it.
    command.start(QUILLOMATIC_SERVER_BINARY, QStringList{"--data", server_data.path()} + args);
    command.write(input);
    // Closing the channel gives a command that reads its input, such as a password, an end of
    // input instead of a wait.
    command.closeWriteChannel();
    // -1 when the command has not finished in 30 seconds, which fails every QCOMPARE against 0.
    if (!command.waitForFinished(30000))
        return -1;
    if (output)
        *output = command.readAllStandardOutput();
    return command.exitCode();
}

void TestE2eOnline::submit(Tfrmmain& main_controller) {
    run(main_controller, &OnlineExchange::submit_data);
}

QStringList TestE2eOnline::get_data(Tfrmmain& main_controller) {
    QStringList offered;
    QTimer confirm;
    // The timer fires while run() waits, because qWaitFor processes events; only a modal Tfrmexp
    // dialog is answered, and any other active widget is left alone.
    connect(&confirm, &QTimer::timeout, this, [&offered] {
        if (auto* dialog = qobject_cast<Tfrmexp*>(QApplication::activeModalWidget())) {
            // The button's text records what was offered, such as "Create" for papers new to this
            // folder or "Syncronize" for changed ones.
            offered << dialog->btn_online->text();
            dialog->btn_online->click();
        }
    });
    // Polled every 20 ms; the timer stops when it goes out of scope after run() returns.
    confirm.start(20);
    run(main_controller, &OnlineExchange::get_data);
    return offered;
}

QStringList TestE2eOnline::texts(const Tfrmmain& main_controller) {
    QStringList out;
    for (const Tfrmpaper* paper : main_controller.paper_list)
        out << paper->memo1->toPlainText();
    out.sort();
    return out;
}

void TestE2eOnline::initTestCase() {
    // Each password arrives on standard input ending in a newline, and users are added before the
    // server starts listening.
    for (const char* user : {"alice", "bob", "carol", "dave", "erin"})
        QCOMPARE(server_command({"--add-user", user}, "s3cr&t+pw\n"), 0);

    server.start(QUILLOMATIC_SERVER_BINARY,
                 {"--listen", "127.0.0.1:0", "--data", server_data.path()});
    // Waits for a whole line, not just any bytes.
    while (!server.canReadLine())
        QVERIFY(server.waitForReadyRead(20000));
    // The first line says where it listens: "...http://127.0.0.1:PORT/quillomatic2".
    const QString line = QString::fromUtf8(server.readLine()).trimmed();
    url = line.mid(line.indexOf("http://"));
    QVERIFY2(url.endsWith("/quillomatic2"), qPrintable(line));
}

void TestE2eOnline::cleanupTestCase() {
    // Asked to end, then given up to five seconds.
    server.terminate();
    server.waitForFinished(5000);
}

std::unique_ptr<Tfrmmain> TestE2eOnline::program(QTemporaryDir& home, const QByteArray& password,
                                                 const QString& user) {
    qputenv("QUILLOMATIC_HOME", home.path().toUtf8());
    auto main_controller = std::make_unique<Tfrmmain>(clock);
    main_controller->settings_.ini_online_url = url;
    main_controller->settings_.ini_online_id = user;
    main_controller->settings_.ini_online_pass = password;
    return main_controller;
}

void TestE2eOnline::run(Tfrmmain& program, void (OnlineExchange::*command)()) {
    // A fresh exchange for each command, with a script parser made from the program's DMS1.
    OnlineExchange exchange(program, OnlineExchange::script_parser(*program.DMS1));
    // Queues Yes for a message box the command may ask, so it does not wait for a user.
    MessageBoxes::set_next_answer(QMessageBox::Yes);
    (exchange.*command)();
    // qFatal ends the whole process rather than letting the local exchange be destroyed while it
    // is still busy.
    if (!QTest::qWaitFor([&exchange] { return !exchange.busy(); }, 30'000))
        qFatal("the command does not end");
}

void TestE2eOnline::papers_travel_from_one_folder_to_another() {
    QTemporaryDir home_a;
    auto a = program(home_a, "s3cr&t+pw");
    // Three papers are made; the third is hidden before sending.
    Tfrmpaper* shopping = a->create_text_paper();
    shopping->memo1->setPlainText(QString::fromUtf8("Buy milk\nand bread – 2 €"));
    shopping->set_title("Shopping");
    shopping->apply_color_set(3); // Blue
    Tfrmpaper* plain = a->create_text_paper();
    plain->memo1->setPlainText("call the plumber");
    Tfrmpaper* removed = a->create_text_paper();
    removed->memo1->setPlainText("gone");
    removed->hide();
    // The hidden paper is not among those that arrive, so b ends up with two.
    submit(*a);

    QTemporaryDir home_b;
    auto b = program(home_b, "s3cr&t+pw");
    QCOMPARE(get_data(*b), QStringList{"Create"});
    QCOMPARE(b->paper_list.size(), 2);
    // Sent from the last paper to the first, and made in that order.
    const Tfrmpaper* fetched_plain = b->paper_list[0];
    const Tfrmpaper* fetched_shopping = b->paper_list[1];
    QCOMPARE(fetched_shopping->paper_id(), shopping->paper_id());
    QCOMPARE(fetched_shopping->title(), QString("Shopping"));
    QCOMPARE(fetched_shopping->memo1->toPlainText(), shopping->memo1->toPlainText());
    // Colour set 3 travels with the paper.
    QCOMPARE(fetched_shopping->colors(), *paper_color_set(3));
    QCOMPARE(fetched_plain->paper_id(), plain->paper_id());
    QCOMPARE(fetched_plain->memo1->toPlainText(), QString("call the plumber"));

    // Back in the first folder a changed text is offered, and taken.
    shopping->memo1->setPlainText("changed here");
    // The local change was never sent, so the fetch offers the server's copy and overwrites the
    // edit with it.
    QCOMPARE(get_data(*a), QStringList{"Syncronize"});
    QCOMPARE(shopping->memo1->toPlainText(), fetched_shopping->memo1->toPlainText());
}

void TestE2eOnline::wrong_password_changes_nothing() {
    QTemporaryDir home;
    auto main_controller = program(home, "wrong");
    main_controller->create_text_paper()->memo1->setPlainText("mine");
    // Called without get_data's dialog timer, since a rejected login is expected to offer nothing.
    run(*main_controller, &OnlineExchange::get_data);
    QCOMPARE(main_controller->paper_list.size(), 1);
    QCOMPARE(main_controller->paper_list[0]->memo1->toPlainText(), QString("mine"));
}

// Each desktop sends its own papers; after fetching, each has all of them.
void TestE2eOnline::two_folders_both_get_the_union() {
    QTemporaryDir home_a;
    QTemporaryDir home_b;
    // Both folders use one account, bob.
    auto a = program(home_a, "s3cr&t+pw", "bob");
    auto b = program(home_b, "s3cr&t+pw", "bob");
    a->create_text_paper()->memo1->setPlainText("written on A");
    // A paper's id is the moment it was made: two desktops in one process
    // must not make theirs in the same millisecond.
    QTest::qWait(5);
    b->create_text_paper()->memo1->setPlainText("written on B");
    b->create_text_paper()->memo1->setPlainText("also on B");
    // Both submit before either fetches; the server keeps both sets, so each fetch offers only the
    // other's papers as new.
    submit(*a);
    submit(*b);
    QCOMPARE(get_data(*a), QStringList{"Create"});
    QCOMPARE(get_data(*b), QStringList{"Create"});
    const QStringList all = {"also on B", "written on A", "written on B"};
    QCOMPARE(texts(*a), all);
    QCOMPARE(texts(*b), all);
}

// A new installation sends its (no) papers first: the account keeps all.
void TestE2eOnline::submit_from_an_empty_folder_loses_nothing() {
    QTemporaryDir home_a;
    auto a = program(home_a, "s3cr&t+pw", "carol");
    a->create_text_paper()->memo1->setPlainText("the only copy");
    submit(*a);
    QTemporaryDir empty_home;
    // This program sends no papers and is destroyed at the end of the statement.
    submit(*program(empty_home, "s3cr&t+pw", "carol"));
    QTemporaryDir later_home;
    auto later = program(later_home, "s3cr&t+pw", "carol");
    QCOMPARE(get_data(*later), QStringList{"Create"});
    QCOMPARE(texts(*later), QStringList{"the only copy"});
}

// The operator brings an account back to an earlier moment; the next fetch
// offers the papers as they were.
void TestE2eOnline::restored_history_reaches_the_desktop() {
    QTemporaryDir home;
    auto desktop = program(home, "s3cr&t+pw", "dave");
    Tfrmpaper* paper = desktop->create_text_paper();
    paper->memo1->setPlainText("the good text");
    submit(*desktop);
    QByteArray history;
    QCOMPARE(server_command({"--history", "dave"}, {}, &history), 0);
    // The first field of the history output, up to the first space, is passed back as the moment
    // to restore.
    const QString moment = QString::fromUtf8(history).section(u' ', 0, 0);
    // Gives the second submit a later moment than the first.
    QTest::qWait(5);
    paper->memo1->setPlainText("overwritten by mistake");
    submit(*desktop);
    // Rolls the account back to the first submit, after which the server's text differs from the
    // desktop's.
    QCOMPARE(server_command({"--restore", "dave", moment}), 0);
    QCOMPARE(get_data(*desktop), QStringList{"Syncronize"});
    QCOMPARE(paper->memo1->toPlainText(), QString("the good text"));
}

// The papers changed in a browser on the server's pages (tests/e2e/
// browser_pages.py drives Chromium through them): the desktop's next "get
// data" offers exactly those changes, and a new program folder gets the
// account as the browser left it.
void TestE2eOnline::browser_changes_reach_the_desktop() {
    QTemporaryDir home;
    auto desktop = program(home, "s3cr&t+pw", "erin");
    auto make = [&desktop](const QString& title, const QString& text, int color_set) {
        Tfrmpaper* paper = desktop->create_text_paper();
        paper->memo1->setPlainText(text);
        paper->set_title(title);
        paper->apply_color_set(color_set);
        QTest::qWait(5); // each paper its own moment, and so its own id
        return paper;
    };
    make("Shopping", "Buy milk", 3);
    Tfrmpaper* work = make("Work", "call Bob", 1);
    make("Old", "throw away", 4);
    // Markup in a title and a text must come back as plain characters.
    const QString hostile = "<img src=x onerror=\"document.title='owned'\">";
    make("<script>document.title='owned'</script>", hostile, 0);
    submit(*desktop);

    QProcess browser;
    QStringList args = {
        QUILLOMATIC_BROWSER_SCRIPT, "--url", url, "--user", "erin", "--password", "s3cr&t+pw"};
    if (qEnvironmentVariableIsSet("QUILLOMATIC_SCREENSHOTS"))
        args << "--screenshots" << qEnvironmentVariable("QUILLOMATIC_SCREENSHOTS");
    // The script's exit code decides the outcome: 77 skips this test with the script's error
    // output as the reason, and anything but a normal exit with 0 fails it.
    browser.start(QUILLOMATIC_PYTHON, args);
    QVERIFY2(browser.waitForFinished(300000), "the browser test did not end");
    const QString said = QString::fromUtf8(browser.readAllStandardError()).trimmed();
    if (browser.exitCode() == 77)
        QSKIP(qPrintable(said));
    QVERIFY2(browser.exitStatus() == QProcess::NormalExit && browser.exitCode() == 0,
             qPrintable(said));

    // Changed papers are offered first, then the paper the browser made.
    QCOMPARE(get_data(*desktop), QStringList({"Syncronize", "Create"}));
    QCOMPARE(work->title(), QString("Work!"));
    // Sorted: "<" before letters.
    QCOMPARE(texts(*desktop), QStringList({hostile, "Buy milk", "call Bob\nand Alice", "throw away",
                                           "written in Chromium\nsecond line"}));
    // The last paper in the list is the new one, made by the fetch.
    const Tfrmpaper* made = desktop->paper_list.last();
    QCOMPARE(made->title(), QString("From the browser"));
    QCOMPARE(made->colors(), *paper_color_set(2));

    QTemporaryDir new_home;
    // A new folder receives the account as the browser left it: without "throw away", and with
    // Work's colour set changed to 4.
    auto fresh = program(new_home, "s3cr&t+pw", "erin");
    QCOMPARE(get_data(*fresh), QStringList{"Create"});
    QCOMPARE(texts(*fresh), QStringList({hostile, "Buy milk", "call Bob\nand Alice",
                                         "written in Chromium\nsecond line"}));
    const auto fresh_work =
        std::find_if(fresh->paper_list.begin(), fresh->paper_list.end(),
                     [](const Tfrmpaper* paper) { return paper->title() == "Work!"; });
    QVERIFY(fresh_work != fresh->paper_list.end());
    QCOMPARE((*fresh_work)->colors(), *paper_color_set(4));
}

// A full application object is needed, because the controllers and dialogs are widgets.
QTEST_MAIN(TestE2eOnline)
#include "test_e2e_online.moc"
