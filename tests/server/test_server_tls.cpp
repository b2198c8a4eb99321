// The server over TLS, met by OpenSSL's own client: TLS 1.2 at least, key
// exchanges with forward secrecy only, and a certificate read again on
// SIGHUP.

#include "server_probe.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

// Path of the server program under test, fixed at build time; every test here starts or drives
// this one binary.
const std::string binary = QUILLOMATIC_SERVER_BINARY;

// A self-signed RSA certificate for 127.0.0.1 with the common name.
bool make_certificate(const QString& cert, const QString& key, const QString& name) {
    QProcess openssl;
    openssl.setStandardErrorFile(QProcess::nullDevice());
    openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                              "-subj", "/CN=" + name, "-addext", "subjectAltName=IP:127.0.0.1",
                              "-keyout", key, "-out", cert});
    return openssl.waitForFinished(60000) && openssl.exitCode() == 0;
}

// Result of one s_client run: whether it exited with status 0, and everything it printed on
// standard output.
struct TlsAnswer {
    bool connected = false;
    QByteArray output;
};

// Connects with s_client, trusting the certificate, and ends the connection
// after the handshake; or, with a request, sends it and reads until the
// server closes.
TlsAnswer tls_exchange(int port, const QString& ca, const QStringList& options,
                       const std::string& request = {}) {
    QProcess client;
    client.start("openssl",
                 QStringList{"s_client", "-connect", "127.0.0.1:" + QString::number(port),
                             "-CAfile", ca, "-verify_return_error"} +
                     options + (request.empty() ? QStringList() : QStringList("-ign_eof")));
    client.write(QByteArray::fromStdString(request));
    client.closeWriteChannel();
    client.waitForFinished(20000);
    return {client.exitCode() == 0, client.readAllStandardOutput()};
}

} // namespace

// All slots share one server started in initTestCase, and Qt runs them in declaration order, so
// certificate_read_again_on_sighup must stay last: it replaces the certificate and then leaves a
// broken file in its place.
class TestServerTls : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void login_over_tls();
    void protocols_and_ciphers_data();
    void protocols_and_ciphers();
    void plain_http_gets_no_answer();
    void certificate_read_again_on_sighup();

private:
    // Holds the certificate, key, user data and server.log; all are removed when the test object
    // is destroyed.
    QTemporaryDir dir_;
    QString cert_;
    QString key_;
    ServerRun server_;
};

void TestServerTls::initTestCase() {
    cert_ = dir_.filePath("cert.pem");
    key_ = dir_.filePath("key.pem");
    QVERIFY(make_certificate(cert_, key_, "first"));
    const std::string data = dir_.path().toStdString();
    // The user is added through a separate run of the binary, with the password fed on standard
    // input, before the server starts on the same data directory.
    QCOMPARE(run_server_command(binary, {"--data", data, "--add-user", "alice"}, "alice password\n")
                 .status,
             0);
    QVERIFY(server_.start(
        binary, {"--data", data, "--cert", cert_.toStdString(), "--key", key_.toStdString()},
        data + "/server.log"));
    // Giving both --cert and --key must put the server in TLS mode; a plain scheme here would make
    // every later test meaningless.
    QCOMPARE(server_.scheme(), std::string("https"));
}

void TestServerTls::login_over_tls() {
    std::string request = login_request("alice", "alice password");
    // The header goes right after the request line, so the server closes the connection after
    // answering and s_client, kept alive by -ign_eof, can exit.
    request.insert(request.find("\r\n") + 2, "Connection: close\r\n");
    const TlsAnswer answer = tls_exchange(server_.port(), cert_, {}, request);
    QVERIFY(answer.connected);
    QVERIFY(answer.output.contains("LOGOUT"));
    // The session cookie must carry the Secure attribute when served over TLS.
    QVERIFY(answer.output.contains("; Secure\r\n"));
}

void TestServerTls::protocols_and_ciphers_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("connects");
    QTest::newRow("TLS 1.3") << QStringList{"-tls1_3"} << true;
    QTest::newRow("TLS 1.2, forward secret")
        << QStringList{"-tls1_2", "-cipher", "ECDHE-RSA-AES128-GCM-SHA256"} << true;
    QTest::newRow("TLS 1.2, RSA key exchange")
        << QStringList{"-tls1_2", "-cipher", "AES128-GCM-SHA256"} << false;
    QTest::newRow("TLS 1.2, CBC cipher")
        << QStringList{"-tls1_2", "-cipher", "ECDHE-RSA-AES128-SHA"} << false;
    // The security level is lowered on the client only, so the client does offer TLS 1.1 and a
    // failed handshake must come from the server's refusal.
    QTest::newRow("TLS 1.1") << QStringList{"-tls1_1", "-cipher", "DEFAULT@SECLEVEL=0"} << false;
}

void TestServerTls::protocols_and_ciphers() {
    QFETCH(QStringList, options);
    QFETCH(bool, connects);
    QCOMPARE(tls_exchange(server_.port(), cert_, options).connected, connects);
}

void TestServerTls::plain_http_gets_no_answer() {
    HttpConnection connection;
    QVERIFY(connection.connect(server_.port()));
    const auto reply = connection.exchange(http_request("GET", "/quillomatic2/pages/about"), 5000);
    // Plain HTTP on the TLS port must not produce a successful page: either no reply at all or one
    // whose status is not 200 passes.
    QVERIFY(!reply || reply->status != 200);
}

void TestServerTls::certificate_read_again_on_sighup() {
    // The certificate from initTestCase carries the name "first"; s_client prints the subject it
    // received.
    QVERIFY(tls_exchange(server_.port(), cert_, {}).output.contains("CN = first"));
    QVERIFY(make_certificate(cert_, key_, "renewed"));
    kill(server_.pid(), SIGHUP);
    // The server reloads asynchronously after the signal, so the handshake is retried until the
    // new name is served or 10 seconds pass.
    QTRY_VERIFY_WITH_TIMEOUT(
        tls_exchange(server_.port(), cert_, {}).output.contains("CN = renewed"), 10000);
    // A broken file on the next SIGHUP leaves the certificate in use.
    const QString renewed = dir_.filePath("renewed.pem");
    // A copy of the renewed certificate is kept so the final handshake can still trust it after
    // cert_ is overwritten with garbage.
    QVERIFY(QFile::copy(cert_, renewed));
    QFile broken(cert_);
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("not a certificate");
    broken.close();
    kill(server_.pid(), SIGHUP);
    // The log is reopened and read whole on each poll, so the lambda sees lines the server
    // appended since the previous try.
    auto logged = [this] {
        QFile log(dir_.filePath("server.log"));
        return log.open(QIODevice::ReadOnly) && log.readAll().contains("keeping the certificate");
    };
    QTRY_VERIFY_WITH_TIMEOUT(logged(), 10000);
    // The handshake must verify against the saved copy, proving the server still presents the
    // renewed certificate and not the broken file.
    const TlsAnswer answer = tls_exchange(server_.port(), renewed, {});
    QVERIFY(answer.connected);
    QVERIFY(answer.output.contains("CN = renewed"));
}

QTEST_GUILESS_MAIN(TestServerTls)
#include "test_server_tls.moc"
