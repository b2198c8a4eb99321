/*
 * Checks the texts a user sees from the online code. Progress lines are built by http_progress and
 * rendered by progress_text, server statuses by http_status_message, and transport failures by
 * transport_message. The rows fix byte counts shown in KB, when the server's reply body is quoted,
 * and what each kind of transport failure includes.
 */
#include "online_messages.h"

#include <QTest>

class TestOnlineMessages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void progress_lines_data();
    void progress_lines();
    void status_messages_data();
    void status_messages();
    void transport_messages();
};

void TestOnlineMessages::progress_lines_data() {
    QTest::addColumn<bool>("connected");
    QTest::addColumn<qint64>("sent");
    QTest::addColumn<qint64>("to_send");
    QTest::addColumn<qint64>("received");
    QTest::addColumn<qint64>("to_receive");
    QTest::addColumn<QString>("line");
    // A to_receive of -1 is the unknown length, as the last row names it.
    QTest::newRow("not connected") << false << 0LL << 40960LL << 0LL << -1LL << "Connecting ...";
    // Counts are in units of 1024 bytes: 12288 gives 12 and 40960 gives 40.
    QTest::newRow("sending") << true << 12288LL << 40960LL << 0LL << -1LL
                             << "Sending ... 12 of 40 KB";
    QTest::newRow("all sent") << true << 40960LL << 40960LL << 0LL << -1LL
                              << "Waiting for the server's reply ...";
    // With 0 of 0 bytes sent, the request counts as fully sent.
    QTest::newRow("a get sends nothing")
        << true << 0LL << 0LL << 0LL << -1LL << "Waiting for the server's reply ...";
    // Partial kilobytes round up: 1025 bytes shows as 2 KB and 100 bytes as 1 KB.
    QTest::newRow("receiving a known length")
        << true << 0LL << 0LL << 1025LL << 4096LL << "Receiving ... 2 of 4 KB";
    QTest::newRow("receiving an unknown length")
        << true << 0LL << 0LL << 100LL << -1LL << "Receiving ... 1 KB";
}

void TestOnlineMessages::progress_lines() {
    QFETCH(bool, connected);
    QFETCH(qint64, sent);
    QFETCH(qint64, to_send);
    QFETCH(qint64, received);
    QFETCH(qint64, to_receive);
    QFETCH(QString, line);
    QCOMPARE(progress_text(http_progress(connected, sent, to_send, received, to_receive)), line);
}

void TestOnlineMessages::status_messages_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    const QString too_large = "The server answered HTTP 413: the papers are larger than the "
                              "server accepts. Send fewer or shorter papers, or ask its operator "
                              "to accept more.";
    // The body is trimmed of spaces and CRLF before it is quoted. The 300-character row is quoted
    // and the 301-character row is not, so 300 is the longest text quoted. An HTML page and an
    // empty body are never quoted.
    QTest::newRow("a short text is quoted")
        << 413 << QByteArray("  Not stored: at most 64 MiB.\r\n")
        << too_large + " The server says: \"Not stored: at most 64 MiB.\"";
    QTest::newRow("a page is not")
        << 413 << QByteArray("<html><body><h1>413</h1></body></html>") << too_large;
    QTest::newRow("nor a long text") << 413 << QByteArray(301, 'x') << too_large;
    QTest::newRow("nothing said") << 413 << QByteArray() << too_large;
    QTest::newRow("the longest quoted")
        << 413 << QByteArray(300, 'x')
        << too_large + " The server says: \"" + QString(300, 'x') + "\"";
    // A status with no known meaning gives only its number.
    QTest::newRow("no meaning known") << 418 << QByteArray() << "The server answered HTTP 418.";
    QTest::newRow("any server fault")
        << 502 << QByteArray()
        << "The server answered HTTP 502: it failed to do what was asked. Try again later, or "
           "tell its operator.";
}

void TestOnlineMessages::status_messages() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    QCOMPARE(http_status_message(status, body), message);
}

// For an untrusted certificate, the message opens by quoting the library's error in parentheses
// and mentions SSL_CERT_FILE and README. For an unreadable certificate file, it quotes the path
// and the error. For any other failure, it is the error text alone and the path is ignored.
void TestOnlineMessages::transport_messages() {
    const QString untrusted = transport_message(TransportFailure::untrusted_certificate,
                                                "SSL peer certificate was not OK", {});
    QVERIFY(untrusted.startsWith("This system does not trust the server's certificate (SSL peer "
                                 "certificate was not OK)."));
    QVERIFY(untrusted.contains("SSL_CERT_FILE"));
    QVERIFY(untrusted.contains("README"));
    const QString unreadable = transport_message(TransportFailure::unreadable_certificate_file,
                                                 "error setting certificate file", "/x/ca.pem");
    QVERIFY(unreadable.contains("\"/x/ca.pem\""));
    QVERIFY(unreadable.contains("error setting certificate file"));
    QCOMPARE(transport_message(TransportFailure::other, "Couldn't connect to server", "/x/ca.pem"),
             QString("Couldn't connect to server"));
}

QTEST_APPLESS_MAIN(TestOnlineMessages)
#include "test_online_messages.moc"
