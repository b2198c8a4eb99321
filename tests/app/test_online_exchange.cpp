/*
 * Runs the online submit and fetch commands of OnlineExchange against a FakeHttpServer in this
 * process, whose replies and status codes the tests set per path. init builds a temporary home,
 * the server and a Tfrmmain whose online settings point at that server. Each test then makes
 * papers, queues message box answers through MessageBoxes::set_next_answer and starts a command.
 * Commands return at once and go on while the event loop runs, so run waits for busy() to turn
 * false, and timers answer modal dialogs. cleanup tears the objects down in dependence order:
 * exchange, controller, server, home.
 */
#include "fake_http_server.h"
#include "message_box.h"
#include "online_exchange.h"
#include "online_progress.h"
#include "paper_colors.h"
#include "script_host.h"
#include "tfrmexp.h"
#include "tfrmmain.h"
#include "tfrmpaper.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSslKey>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <memory>

using namespace std::chrono_literals;

// The tray menu's online commands against a web server in this process.
class TestOnlineExchange : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void submit_logs_in_and_sends_the_visible_papers();
    void refused_login_sends_nothing();
    void fetch_offers_changes_and_new_papers();
    void fetch_without_a_document_changes_nothing();
    void fetch_waits_for_a_running_script();
    void silent_server_times_out_while_the_program_goes_on();
    void cancel_ends_a_hanging_request();
    void one_command_at_a_time();
    void server_that_is_down_is_reported();
    void http_errors_say_what_they_mean_data();
    void http_errors_say_what_they_mean();
    void own_certificate_is_trusted_through_ssl_cert_file();
    void endless_reply_is_cut_off();

private:
    // Makes a shown text paper through the controller, so it joins paper_list and is seen by the
    // commands.
    Tfrmpaper* paper(const QString& text);
    // A new exchange for each command, as the tests need other time-outs.
    OnlineExchange& exchange(HttpTimeouts timeouts = {});
    // Runs a command of the exchange to its end.
    void run(void (OnlineExchange::*command)(), HttpTimeouts timeouts = {});
    // Only the latest exchange lives. exchange() replaces it, which destroys the one before.
    std::unique_ptr<OnlineExchange> exchange_;
    std::unique_ptr<QTemporaryDir> home;
    std::unique_ptr<FakeHttpServer> server;
    std::unique_ptr<Tfrmmain> main_controller;
    // A real clock, since the waits and time-outs here are real.
    Clock clock;
};

void TestOnlineExchange::init() {
    home = std::make_unique<QTemporaryDir>();
    qputenv("QUILLOMATIC_HOME", home->path().toUtf8());
    server = std::make_unique<FakeHttpServer>();
    // These tests count a login reply containing LOGOUT as accepted; refused_login_sends_nothing
    // swaps in a reply without it.
    server->replies["/q2/users/login"] = "<a href=\"/users/logout\">LOGOUT</a>";
    server->replies["/q2/posts/addquillomatic"] = "stored";
    main_controller = std::make_unique<Tfrmmain>(clock);
    // The id holds a space and the password an ampersand, so the login body must encode both:
    // a%20b and p%26q.
    Settings& settings = main_controller->settings_;
    settings.ini_online_url = server->url("/q2");
    settings.ini_online_id = "a b";
    settings.ini_online_pass = "p&q";
}

void TestOnlineExchange::cleanup() {
    // The exchange goes first because it was built on *main_controller, and the controller goes
    // before the server it sends to.
    exchange_.reset();
    main_controller.reset();
    server.reset();
    home.reset();
}

Tfrmpaper* TestOnlineExchange::paper(const QString& text) {
    Tfrmpaper* paper = main_controller->create_text_paper();
    paper->memo1->setPlainText(text);
    return paper;
}

OnlineExchange& TestOnlineExchange::exchange(HttpTimeouts timeouts) {
    exchange_ = std::make_unique<OnlineExchange>(
        *main_controller, OnlineExchange::script_parser(*main_controller->DMS1), timeouts);
    return *exchange_;
}

// Starts the command through the member pointer, then spins the event loop until busy() is false.
// After 30 s qFatal ends the whole run instead of leaving a command going.
void TestOnlineExchange::run(void (OnlineExchange::*command)(), HttpTimeouts timeouts) {
    OnlineExchange& running = exchange(timeouts);
    (running.*command)();
    if (!QTest::qWaitFor([&running] { return !running.busy(); }, 30'000))
        qFatal("the command does not end");
}

void TestOnlineExchange::submit_logs_in_and_sends_the_visible_papers() {
    Tfrmpaper* first = paper("ab");
    first->set_title("T");
    paper("gone")->hide();
    // Yes answers the confirmation question. The hidden paper must not be sent, so exactly two
    // requests come: the login, then the post.
    MessageBoxes::set_next_answer(QMessageBox::Yes);
    run(&OnlineExchange::submit_data);

    QCOMPARE(server->requests.size(), 2);
    QCOMPARE(server->requests[0].line, QByteArray("POST /q2/users/login HTTP/1.0"));
    QCOMPARE(server->requests[0].body,
             QByteArray("data[User][username]=a%20b&data%5BUser%5D%5Bpassword%5D=p%26q"));
    const FakeHttpServer::Request& sent = server->requests[1];
    QCOMPARE(sent.line, QByteArray("POST /q2/posts/addquillomatic HTTP/1.0"));
    // The login's cookie goes along.
    QVERIFY2(sent.headers.contains("Cookie: session=s1"), sent.headers.constData());
    QVERIFY(sent.headers.contains("User-Agent: Mozilla/3.0 (compatible; Indy Library)"));
    // Title and body are percent-encoded byte by byte inside the XML, and then the whole form
    // value is encoded again. So T becomes %54 and then %2554, and ab becomes %2561%2562.
    const QByteArray expected = "data[Param][xmldata]=%3Cxml%3E%3Cpost%3E%3Ctitle%3E%2554%3C/"
                                "title%3E%3Cbody%3E%2561%2562%3C/body%3E%3Ccolor%3E" +
                                QByteArray::number(first->colors().paper_color) +
                                "%3C/color%3E%3Cpaperid%3E" + first->paper_id().toLatin1() +
                                "%3C/paperid%3E%3C/post%3E%3C/xml%3E";
    QCOMPARE(sent.body, expected);
}

void TestOnlineExchange::refused_login_sends_nothing() {
    paper("ab");
    // A login reply without the marker ends the command after one request.
    server->replies["/q2/users/login"] = "wrong password";
    MessageBoxes::set_next_answer(QMessageBox::Yes);
    run(&OnlineExchange::submit_data);
    QCOMPARE(server->requests.size(), 1);

    // Cancel at the question: not even a login.
    MessageBoxes::set_next_answer(QMessageBox::Cancel);
    // Cancel at the question returns at once without going busy, and 100 ms later there is still
    // no second request.
    exchange().get_data();
    QVERIFY(!exchange_->busy());
    QTest::qWait(100);
    QCOMPARE(server->requests.size(), 1);
}

void TestOnlineExchange::fetch_offers_changes_and_new_papers() {
    // Three papers, one of them locked, against a document of five posts: a change for one paper,
    // an unchanged one, one for the locked paper, a new id, and an id with a letter in it.
    Tfrmpaper* changed = paper("old");
    Tfrmpaper* same = paper("same");
    Tfrmpaper* locked = paper("mine");
    locked->btn_lockClick();
    auto post = [](const QString& title, const QString& body, const QString& id,
                   const QString& color) {
        return QStringLiteral("<post><title>%1</title><body>%2</body><color>%3</color>"
                              "<paperid>%4</paperid></post>")
            .arg(QString::fromLatin1(percent_encode_bytes(title.toUtf8())),
                 QString::fromLatin1(percent_encode_bytes(body.toUtf8())), color, id);
    };
    // Texts in the document are percent-encoded bytes, as the post lambda makes them. The body's
    // \r\n must arrive as \n.
    const QString document = "<xml>" + post("New title", "new\r\ntext", changed->paper_id(), "0") +
                             post("", "same", same->paper_id(), "0") +
                             post("", "theirs", locked->paper_id(), "0") +
                             post("Fresh", "from afar", "20240102030405006", "16711378") +
                             post("", "bad id", "2024010203040500x", "0") + "</xml>";
    server->replies["/q2/posts/getquillomatic"] = document.toUtf8();

    // Both lists are confirmed as offered.
    QStringList offered;
    // Every 20 ms the timer clicks btn_online on any open Tfrmexp and keeps its caption, so both
    // offers are taken and recorded in the order shown.
    QTimer confirm;
    connect(&confirm, &QTimer::timeout, this, [&offered] {
        if (auto* dialog = qobject_cast<Tfrmexp*>(QApplication::activeModalWidget())) {
            offered << dialog->btn_online->text();
            dialog->btn_online->click();
        }
    });
    confirm.start(20);
    MessageBoxes::set_next_answer(QMessageBox::Yes);
    run(&OnlineExchange::get_data);
    confirm.stop();

    // Changes are offered first, then new papers.
    QCOMPARE(offered, (QStringList{"Syncronize", "Create"}));
    QCOMPARE(server->requests.last().line, QByteArray("GET /q2/posts/getquillomatic HTTP/1.1"));
    QCOMPARE(changed->memo1->toPlainText(), QString("new\ntext"));
    QCOMPARE(changed->title(), QString("New title"));
    // The locked paper keeps its own text.
    QCOMPARE(locked->memo1->toPlainText(), QString("mine"));
    // Three old papers plus one new one; the id with a letter made no paper.
    QCOMPARE(main_controller->paper_list.size(), 4);
    Tfrmpaper* fresh = main_controller->paper_list.last();
    QCOMPARE(fresh->paper_id(), QString("20240102030405006"));
    QCOMPARE(fresh->title(), QString("Fresh"));
    QCOMPARE(fresh->memo1->toPlainText(), QString("from afar"));
    QCOMPARE(fresh->colors(), *paper_color_set(3)); // "Blue"
}

void TestOnlineExchange::fetch_without_a_document_changes_nothing() {
    Tfrmpaper* kept = paper("kept");
    // A cut-off document must change no paper and add none.
    server->replies["/q2/posts/getquillomatic"] = "<xml><post>";
    MessageBoxes::set_next_answer(QMessageBox::Yes);
    run(&OnlineExchange::get_data);
    QCOMPARE(kept->memo1->toPlainText(), QString("kept"));
    QCOMPARE(main_controller->paper_list.size(), 1);
}

void TestOnlineExchange::fetch_waits_for_a_running_script() {
    Tfrmpaper* changed = paper("old");
    server->replies["/q2/posts/getquillomatic"] =
        "<xml><post><title></title><body>" + percent_encode_bytes("new") +
        "</body><color>0</color><paperid>" + changed->paper_id().toLatin1() +
        "</paperid></post></xml>";
    // Another paper's script has the engine for a second.
    QFile script(home->filePath("spin.dms"));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("while (true) {}");
    script.close();
    // The spin script holds the engine until the 1 s limit stops it. The fetch started meanwhile
    // must still apply its change.
    main_controller->DMS1->set_limits(1s, ScriptHost::default_memory_limit);
    // Runs on a fresh empty paper, so the paper being changed is not the one running the script.
    main_controller->run_script_file(*paper(""), script.fileName(), {}, ScriptRun::run);
    QVERIFY(main_controller->DMS1->IsBusy());

    QTimer confirm;
    connect(&confirm, &QTimer::timeout, this, [] {
        if (auto* dialog = qobject_cast<Tfrmexp*>(QApplication::activeModalWidget()))
            dialog->btn_online->click();
    });
    confirm.start(20);
    MessageBoxes::set_next_answer(QMessageBox::Yes);
    run(&OnlineExchange::get_data);
    confirm.stop();
    QCOMPARE(changed->memo1->toPlainText(), QString("new"));
}

void TestOnlineExchange::silent_server_times_out_while_the_program_goes_on() {
    // Time-outs of 200 and 700 ms keep the wait short. Two answers are queued: Yes for the
    // question, Ok for the time-out message.
    server->silent = true;
    // Something the program must do while it waits for the server.
    bool served = false;
    QTimer::singleShot(100, this, [&served] { served = true; });
    MessageBoxes::set_next_answer(QMessageBox::Yes);
    MessageBoxes::set_next_answer(QMessageBox::Ok);
    QElapsedTimer waited;
    waited.start();
    // submit_data returns while the request waits, so the 100 ms shot can fire and the progress
    // window can appear.
    exchange({200ms, 700ms}).submit_data();
    // The command returns at once and the request goes on meanwhile.
    QVERIFY(exchange_->busy());
    QTRY_VERIFY(served);
    QTRY_VERIFY(exchange_->progress_window()->isVisible());
    QTRY_VERIFY(!exchange_->busy());
    QVERIFY2(waited.elapsed() < 5000, qPrintable(QString::number(waited.elapsed())));
    QVERIFY2(MessageBoxes::answered_texts().last().contains("Timeout"),
             qPrintable(MessageBoxes::answered_texts().last()));
    QVERIFY(!exchange_->progress_window()->isVisible());
    // Only the login had been sent before the time-out.
    QCOMPARE(server->requests.size(), 1);
}

void TestOnlineExchange::cancel_ends_a_hanging_request() {
    Tfrmpaper* kept = paper("kept");
    // get_data against a silent server hangs at login, and cancel must end it within 2 s.
    server->silent = true;
    const qsizetype answered = MessageBoxes::answered_texts().size();
    MessageBoxes::set_next_answer(QMessageBox::Yes);
    exchange().get_data();
    OnlineProgress* progress = exchange_->progress_window();
    QTRY_VERIFY(progress->isVisible());
    QTRY_VERIFY(progress->findChildren<QLabel*>().last()->text().startsWith("Waiting"));
    // The first label names the host and port being logged in to; the last says it is waiting.
    QCOMPARE(progress->findChildren<QLabel*>().first()->text(),
             "Logging in to 127.0.0.1:" + QString::number(QUrl(server->url("")).port()));
    QElapsedTimer waited;
    waited.start();
    progress->cancel_button->click();
    QTRY_VERIFY(!exchange_->busy());
    QVERIFY2(waited.elapsed() < 2000, qPrintable(QString::number(waited.elapsed())));
    QVERIFY(!progress->isVisible());
    // Nothing told, nothing sent after, nothing changed.
    QCOMPARE(MessageBoxes::answered_texts().size(), answered + 1);
    // Only the Yes for the question was used; no error message appeared.
    QCOMPARE(server->requests.size(), 1);
    QCOMPARE(kept->memo1->toPlainText(), QString("kept"));
    QCOMPARE(main_controller->paper_list.size(), 1);
}

void TestOnlineExchange::one_command_at_a_time() {
    // While a command runs, further commands ask nothing and send nothing. The closing cancel lets
    // the test end without waiting for time-outs.
    server->silent = true;
    MessageBoxes::set_next_answer(QMessageBox::Yes);
    OnlineExchange& running = exchange();
    running.submit_data();
    QTRY_COMPARE(server->requests.size(), 1);
    // No question, no request: the running command goes on alone.
    const qsizetype answered = MessageBoxes::answered_texts().size();
    running.get_data();
    running.submit_data();
    QCOMPARE(MessageBoxes::answered_texts().size(), answered);
    QTest::qWait(200);
    QCOMPARE(server->requests.size(), 1);
    running.cancel();
    QTRY_VERIFY(!running.busy());
}

void TestOnlineExchange::server_that_is_down_is_reported() {
    // The test expects nothing to listen on port 1, so the error must speak of connecting and must
    // not show the password.
    main_controller->settings_.ini_online_url = "http://127.0.0.1:1/q2";
    MessageBoxes::set_next_answer(QMessageBox::Yes);
    MessageBoxes::set_next_answer(QMessageBox::Ok);
    run(&OnlineExchange::get_data);
    const QString error = MessageBoxes::answered_texts().last();
    QVERIFY2(error.contains("connect", Qt::CaseInsensitive), qPrintable(error));
    QVERIFY(!error.contains("p&q"));
}

// Each status must give its meaning after the common lead-in, followed by the server's own words.
void TestOnlineExchange::http_errors_say_what_they_mean_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("meaning");
    QTest::newRow("too large") << 413 << "the papers are larger than the server accepts";
    QTest::newRow("unauthorised") << 401 << "it refused the account";
    QTest::newRow("forbidden") << 403 << "it refused the account";
    QTest::newRow("no such page") << 404 << "it has no such page";
    QTest::newRow("busy") << 503 << "too busy";
    QTest::newRow("server fault") << 500 << "it failed";
}

void TestOnlineExchange::http_errors_say_what_they_mean() {
    QFETCH(int, status);
    QFETCH(QString, meaning);
    server->statuses["/q2/posts/addquillomatic"] = status;
    // The reply body is what the error must quote at its end.
    server->replies["/q2/posts/addquillomatic"] = "Not stored.";
    MessageBoxes::set_next_answer(QMessageBox::Yes);
    MessageBoxes::set_next_answer(QMessageBox::Ok);
    run(&OnlineExchange::submit_data);
    const QString error = MessageBoxes::answered_texts().last();
    QVERIFY2(error.startsWith(QString("The server answered HTTP %1: ").arg(status)),
             qPrintable(error));
    QVERIFY2(error.contains(meaning), qPrintable(error));
    // What the server said in plain words comes last.
    QVERIFY2(error.endsWith(" The server says: \"Not stored.\""), qPrintable(error));
}

void TestOnlineExchange::own_certificate_is_trusted_through_ssl_cert_file() {
    // A server with a certificate of its own, as an operator makes one.
    const QString cert = home->filePath("cert.pem");
    const QString key = home->filePath("key.pem");
    QProcess openssl;
    openssl.setStandardErrorFile(QProcess::nullDevice());
    openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                              "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                              "-keyout", key, "-out", cert});
    QVERIFY(openssl.waitForFinished(30'000));
    QCOMPARE(openssl.exitCode(), 0);
    QFile cert_file(cert), key_file(key);
    QVERIFY(cert_file.open(QIODevice::ReadOnly) && key_file.open(QIODevice::ReadOnly));
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(cert_file.readAll()));
    tls.setPrivateKey(QSslKey(key_file.readAll(), QSsl::Rsa));
    server = std::make_unique<FakeHttpServer>(&tls);
    server->replies["/q2/users/login"] = "LOGOUT";
    server->replies["/q2/posts/addquillomatic"] = "stored";
    main_controller->settings_.ini_online_url = server->url("/q2");
    const QByteArray before = qgetenv("SSL_CERT_FILE");
    // Sets SSL_CERT_FILE, queues Yes for the question and Ok for any message, and returns the
    // texts shown after the question joined by |, which is empty when nothing went wrong.
    const auto submit = [this](const QByteArray& ca_file) {
        qputenv("SSL_CERT_FILE", ca_file);
        MessageBoxes::set_next_answer(QMessageBox::Yes);
        MessageBoxes::set_next_answer(QMessageBox::Ok);
        const qsizetype answered = MessageBoxes::answered_texts().size();
        run(&OnlineExchange::submit_data);
        return MessageBoxes::answered_texts().mid(answered + 1).join("|");
    };

    // With the variable emptied, the message must say the certificate is not trusted and name
    // SSL_CERT_FILE. A missing file is reported as unreadable, and the certificate itself as the
    // CA file lets submit finish silently.
    const QString untrusted = submit({});
    QVERIFY2(untrusted.contains("does not trust the server's certificate"), qPrintable(untrusted));
    QVERIFY(untrusted.contains("SSL_CERT_FILE"));
    const QString unreadable = submit(home->filePath("none.pem").toUtf8());
    QVERIFY2(unreadable.contains("cannot be read"), qPrintable(unreadable));
    QCOMPARE(submit(cert.toUtf8()), QString());
    // Two requests, the login and the post, from the one trusted run.
    QCOMPARE(server->requests.size(), 2);
    // Puts back what SSL_CERT_FILE held before the test.
    qputenv("SSL_CERT_FILE", before);
}

void TestOnlineExchange::endless_reply_is_cut_off() {
    // The client reads at most 1024 bytes of a reply. 5000 bytes give an empty body and an error,
    // while 1000 bytes pass whole.
    server->replies["/q2/posts/getquillomatic"] = QByteArray(5000, 'x');
    server->replies["/q2/small"] = QByteArray(1000, 'x');
    HttpClient client({}, 1024);
    const auto get = [&client](const QString& url) {
        HttpClient::Reply reply;
        // The server answers on this thread's event loop.
        std::unique_ptr<QThread> request(QThread::create([&] { reply = client.get(url); }));
        request->start();
        if (!QTest::qWaitFor([&request] { return request->isFinished(); }, 30'000))
            qFatal("the request does not end");
        return reply;
    };
    const HttpClient::Reply large = get(server->url("/q2/posts/getquillomatic"));
    QVERIFY(large.body.isEmpty());
    QCOMPARE(large.error, "The server's reply is larger than 1 KB, more than the program reads. "
                          "Check the server address in \"Online setting ...\".");
    const HttpClient::Reply small = get(server->url("/q2/small"));
    QCOMPARE(small.error, QString());
    QCOMPARE(small.body.size(), 1000);
}

QTEST_MAIN(TestOnlineExchange)
#include "test_online_exchange.moc"
