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

#include <memory>

// Two program folders exchanging their papers through the sync server, on
// the loopback interface.
class TestE2eOnline : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void papers_travel_from_one_folder_to_another();
    void wrong_password_changes_nothing();

private:
    std::unique_ptr<Tfrmmain> program(QTemporaryDir& home, const QByteArray& password);
    // Runs a command of the program's online exchange to its end.
    void run(Tfrmmain& program, void (OnlineExchange::*command)());
    QTemporaryDir server_data;
    QProcess server;
    QString url;
    Clock clock;
};

void TestE2eOnline::initTestCase() {
    QProcess add_user;
    add_user.start(QUILLOMATIC_SERVER_BINARY,
                   {"--data", server_data.path(), "--add-user", "alice"});
    add_user.write("s3cr&t+pw\n");
    add_user.closeWriteChannel();
    QVERIFY(add_user.waitForFinished(30000));
    QCOMPARE(add_user.exitCode(), 0);

    server.start(QUILLOMATIC_SERVER_BINARY,
                 {"--listen", "127.0.0.1:0", "--data", server_data.path()});
    while (!server.canReadLine())
        QVERIFY(server.waitForReadyRead(20000));
    // The first line says where it listens: "...http://127.0.0.1:PORT/quillomatic2".
    const QString line = QString::fromUtf8(server.readLine()).trimmed();
    url = line.mid(line.indexOf("http://"));
    QVERIFY2(url.endsWith("/quillomatic2"), qPrintable(line));
}

void TestE2eOnline::cleanupTestCase() {
    server.terminate();
    server.waitForFinished(5000);
}

std::unique_ptr<Tfrmmain> TestE2eOnline::program(QTemporaryDir& home, const QByteArray& password) {
    qputenv("QUILLOMATIC_HOME", home.path().toUtf8());
    auto main_controller = std::make_unique<Tfrmmain>(clock);
    main_controller->settings_.ini_online_url = url;
    main_controller->settings_.ini_online_id = "alice";
    main_controller->settings_.ini_online_pass = password;
    return main_controller;
}

void TestE2eOnline::run(Tfrmmain& program, void (OnlineExchange::*command)()) {
    OnlineExchange exchange(program, OnlineExchange::script_parser(*program.DMS1));
    MessageBoxes::set_next_answer(QMessageBox::Yes);
    (exchange.*command)();
    if (!QTest::qWaitFor([&exchange] { return !exchange.busy(); }, 30'000))
        qFatal("the command does not end");
}

void TestE2eOnline::papers_travel_from_one_folder_to_another() {
    QTemporaryDir home_a;
    auto a = program(home_a, "s3cr&t+pw");
    Tfrmpaper* shopping = a->create_text_paper();
    shopping->memo1->setPlainText(QString::fromUtf8("Buy milk\nand bread – 2 €"));
    shopping->set_title("Shopping");
    shopping->apply_color_set(3); // Blue
    Tfrmpaper* plain = a->create_text_paper();
    plain->memo1->setPlainText("call the plumber");
    Tfrmpaper* removed = a->create_text_paper();
    removed->memo1->setPlainText("gone");
    removed->hide();
    run(*a, &OnlineExchange::submit_data);

    QTemporaryDir home_b;
    auto b = program(home_b, "s3cr&t+pw");
    QStringList offered;
    QTimer confirm;
    connect(&confirm, &QTimer::timeout, this, [&offered] {
        if (auto* dialog = qobject_cast<Tfrmexp*>(QApplication::activeModalWidget())) {
            offered << dialog->btn_online->text();
            dialog->btn_online->click();
        }
    });
    confirm.start(20);
    run(*b, &OnlineExchange::get_data);
    confirm.stop();

    QCOMPARE(offered, QStringList{"Create"});
    QCOMPARE(b->paper_list.size(), 2);
    // Sent from the last paper to the first, and made in that order.
    const Tfrmpaper* fetched_plain = b->paper_list[0];
    const Tfrmpaper* fetched_shopping = b->paper_list[1];
    QCOMPARE(fetched_shopping->paper_id(), shopping->paper_id());
    QCOMPARE(fetched_shopping->title(), QString("Shopping"));
    QCOMPARE(fetched_shopping->memo1->toPlainText(), shopping->memo1->toPlainText());
    QCOMPARE(fetched_shopping->colors(), *paper_color_set(3));
    QCOMPARE(fetched_plain->paper_id(), plain->paper_id());
    QCOMPARE(fetched_plain->memo1->toPlainText(), QString("call the plumber"));

    // Back in the first folder a changed text is offered, and taken.
    shopping->memo1->setPlainText("changed here");
    offered.clear();
    confirm.start(20);
    run(*a, &OnlineExchange::get_data);
    confirm.stop();
    QCOMPARE(offered, QStringList{"Syncronize"});
    QCOMPARE(shopping->memo1->toPlainText(), fetched_shopping->memo1->toPlainText());
}

void TestE2eOnline::wrong_password_changes_nothing() {
    QTemporaryDir home;
    auto main_controller = program(home, "wrong");
    main_controller->create_text_paper()->memo1->setPlainText("mine");
    run(*main_controller, &OnlineExchange::get_data);
    QCOMPARE(main_controller->paper_list.size(), 1);
    QCOMPARE(main_controller->paper_list[0]->memo1->toPlainText(), QString("mine"));
}

QTEST_MAIN(TestE2eOnline)
#include "test_e2e_online.moc"
