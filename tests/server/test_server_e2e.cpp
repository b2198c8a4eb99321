// Drives the real server program over loopback HTTP, the way the notes
// program's online exchange and a browser talk to it.

#include <httplib.h>

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <atomic>
#include <thread>

namespace {

const QString password = QStringLiteral("secret pass+&=");

// The byte encoding of the notes program's form values, with "&", "=" and
// "+" escaped too, so they survive standard form decoding.
std::string client_encode(const std::string& value) {
    static const std::string escaped = " #%*<>[]&=+";
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 33 || byte > 128 || escaped.find(c) != std::string::npos) {
            out += '%';
            out += digits[byte >> 4];
            out += digits[byte & 15];
        } else {
            out += c;
        }
    }
    return out;
}

std::string login_body(const QString& user, const QString& pass) {
    return "data[User][username]=" + client_encode(user.toStdString()) +
           "&data%5BUser%5D%5Bpassword%5D=" + client_encode(pass.toStdString());
}

std::string document_body(const std::string& document) {
    return "data[Param][xmldata]=" + client_encode(document);
}

std::string numbered_document(int n) {
    return "<xml><post><title>%6E</title><body>" + std::to_string(n) +
           "</body><color>15065599</color><paperid>20240101120000000</paperid></post></xml>";
}

class ServerProcess {
public:
    bool start(const QString& data_dir, const QStringList& extra = {}) {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral(QUILLOMATIC_SERVER_BINARY),
                       QStringList{"--listen", "127.0.0.1:0", "--data", data_dir} + extra);
        while (!process_.canReadLine()) {
            if (!process_.waitForReadyRead(20000))
                return false;
        }
        const QString line = QString::fromUtf8(process_.readLine()).trimmed();
        const qsizetype colon = line.lastIndexOf(u':');
        port_ = line.mid(colon + 1).section(u'/', 0, 0).toInt();
        return line.endsWith(u"/quillomatic2") && port_ > 0;
    }
    void kill_hard() {
        process_.kill();
        process_.waitForFinished(5000);
    }
    ~ServerProcess() {
        process_.terminate();
        if (!process_.waitForFinished(5000))
            kill_hard();
    }
    httplib::Client client(const char* scheme = "http") const {
        httplib::Client client(std::string(scheme) + "://127.0.0.1:" + std::to_string(port_));
        client.set_read_timeout(20);
        return client;
    }

private:
    QProcess process_;
    int port_ = 0;
};

int add_user(const QString& data_dir, const QString& name, const QString& pass) {
    QProcess process;
    process.start(QStringLiteral(QUILLOMATIC_SERVER_BINARY),
                  {"--data", data_dir, "--add-user", name});
    process.write((pass + "\n").toUtf8());
    process.closeWriteChannel();
    process.waitForFinished(20000);
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

const char* const form_type = "application/x-www-form-urlencoded";

// Logs in and returns the session cookie to send, or empty.
std::string log_in(httplib::Client& client, const QString& user, const QString& pass) {
    const auto res = client.Post("/quillomatic2/users/login", login_body(user, pass), form_type);
    if (!res || res->status != 200 || res->body.find("LOGOUT") == std::string::npos)
        return {};
    const std::string cookie = res->get_header_value("Set-Cookie");
    return cookie.substr(0, cookie.find(';'));
}

} // namespace

class TestServerE2e : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void add_user_from_standard_input();
    void login_sets_a_session_cookie();
    void requests_data();
    void requests();
    void store_and_fetch();
    void body_limit_data();
    void body_limit();
    void failed_logins_limited();
    void open_registration();
    void kill_during_posts_keeps_last_commit();
    void tls();

private:
    QTemporaryDir dir_;
    ServerProcess server_;
    std::string cookie_;
};

void TestServerE2e::initTestCase() {
    QCOMPARE(add_user(dir_.path(), "alice", password), 0);
    QVERIFY(server_.start(dir_.path()));
    auto client = server_.client();
    cookie_ = log_in(client, "alice", password);
    QVERIFY(!cookie_.empty());
}

void TestServerE2e::add_user_from_standard_input() {
    QTemporaryDir dir;
    QCOMPARE(add_user(dir.path(), "bob", "long enough"), 0);
    QCOMPARE(add_user(dir.path(), "bob", "long enough"), 1);    // taken
    QCOMPARE(add_user(dir.path(), "carol", "short"), 1);        // password too short
    QCOMPARE(add_user(dir.path(), " carol", "long enough"), 2); // bad name
}

void TestServerE2e::login_sets_a_session_cookie() {
    auto client = server_.client();
    const auto res =
        client.Post("/quillomatic2/users/login", login_body("alice", password), form_type);
    QVERIFY(res);
    QCOMPARE(res->status, 200);
    QVERIFY(res->body.find("LOGOUT") != std::string::npos);
    const std::string cookie = res->get_header_value("Set-Cookie");
    QVERIFY2(cookie.starts_with("quillomatic_session=") && cookie.find("HttpOnly") != cookie.npos &&
                 cookie.find("Max-Age=") != cookie.npos &&
                 cookie.find("Path=/quillomatic2") != cookie.npos,
             cookie.c_str());
    QVERIFY(cookie.substr(0, cookie.find(';')) != cookie_); // a fresh random token
}

void TestServerE2e::requests_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("with_session");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reply_has");
    const QByteArray form(form_type);
    const QByteArray login("/quillomatic2/users/login");
    const QByteArray add("/quillomatic2/posts/addquillomatic");
    const QByteArray get("/quillomatic2/posts/getquillomatic");
    QTest::newRow("wrong password") << QByteArray("POST") << login << form
                                    << QByteArray::fromStdString(login_body("alice", "wrong pass"))
                                    << false << 200 << QByteArray("Wrong user name or password");
    QTest::newRow("unknown user") << QByteArray("POST") << login << form
                                  << QByteArray::fromStdString(login_body("mallory", password))
                                  << false << 200 << QByteArray("Wrong user name or password");
    QTest::newRow("login without password")
        << QByteArray("POST") << login << form << QByteArray("data[User][username]=alice") << false
        << 400 << QByteArray("missing field data[User][password]");
    QTest::newRow("login malformed form")
        << QByteArray("POST") << login << form << QByteArray("data[User][username]=%zz") << false
        << 400 << QByteArray("malformed form body");
    QTest::newRow("login not a form") << QByteArray("POST") << login << QByteArray("text/plain")
                                      << QByteArray("x") << false << 415 << QByteArray("expected");
    QTest::newRow("multipart body")
        << QByteArray("POST") << add << QByteArray("multipart/form-data; boundary=x")
        << QByteArray("--x\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nb\r\n--x--\r\n")
        << true << 415 << QByteArray("expected");
    QTest::newRow("fetch without session")
        << QByteArray("GET") << get << QByteArray() << QByteArray() << false << 401
        << QByteArray("not logged in");
    QTest::newRow("store without session")
        << QByteArray("POST") << add << form
        << QByteArray::fromStdString(document_body("<xml></xml>")) << false << 401
        << QByteArray("not logged in");
    QTest::newRow("store without document field")
        << QByteArray("POST") << add << form << QByteArray("data[Param][other]=1") << true << 400
        << QByteArray("missing field data[Param][xmldata]");
    QTest::newRow("store a broken document")
        << QByteArray("POST") << add << form << QByteArray::fromStdString(document_body("<xml>"))
        << true << 400 << QByteArray("document must be");
    QTest::newRow("registration closed")
        << QByteArray("POST") << QByteArray("/quillomatic2/users/add") << form
        << QByteArray::fromStdString(login_body("eve", "long enough")) << false << 403
        << QByteArray("registration is closed");
    QTest::newRow("unknown path") << QByteArray("GET") << QByteArray("/quillomatic2/nothing")
                                  << QByteArray() << QByteArray() << false << 404
                                  << QByteArray("no such page");
    QTest::newRow("outside the prefix")
        << QByteArray("GET") << QByteArray("/posts/getquillomatic") << QByteArray() << QByteArray()
        << true << 404 << QByteArray("no such page");
}

void TestServerE2e::requests() {
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, type);
    QFETCH(QByteArray, body);
    QFETCH(bool, with_session);
    QFETCH(int, status);
    QFETCH(QByteArray, reply_has);
    auto client = server_.client();
    httplib::Headers headers;
    if (with_session)
        headers.emplace("Cookie", cookie_);
    const auto res = method == "GET" ? client.Get(path.constData(), headers)
                                     : client.Post(path.constData(), headers, body.toStdString(),
                                                   type.constData());
    QVERIFY(res);
    QCOMPARE(res->status, status);
    QVERIFY2(res->body.find(reply_has.toStdString()) != std::string::npos, res->body.c_str());
    QVERIFY(res->body.find("LOGOUT") == std::string::npos);
    QVERIFY(!res->has_header("Set-Cookie"));
}

void TestServerE2e::store_and_fetch() {
    QCOMPARE(add_user(dir_.path(), "dave", "dave's password"), 0);
    auto client = server_.client();
    const std::string dave = log_in(client, "dave", "dave's password");
    QVERIFY(!dave.empty());
    const httplib::Headers session{{"Cookie", dave}};
    auto fetched = client.Get("/quillomatic2/posts/getquillomatic", session);
    QVERIFY(fetched);
    QCOMPARE(fetched->body, std::string("<xml></xml>"));
    QVERIFY(fetched->get_header_value("Content-Type").starts_with("text/xml"));

    // Percent signs of the paper texts, and "&", "=" and "+" that a title
    // could hold, come back byte for byte.
    const std::string document =
        "<xml><post><title>a&b=c+d %</title><body>%61%62</body><color>15065599</color>"
        "<paperid>20240101120000000</paperid></post></xml>";
    // A refused document leaves the stored one in place.
    for (const std::string& doc : {document, std::string("<xml><post></post>")}) {
        const auto stored = client.Post("/quillomatic2/posts/addquillomatic", session,
                                        document_body(doc), form_type);
        QVERIFY(stored);
        if (doc != document)
            QCOMPARE(stored->status, 400);
    }
    fetched = client.Get("/quillomatic2/posts/getquillomatic", session);
    QCOMPARE(fetched->body, document);
    // Another account does not see it.
    fetched = client.Get("/quillomatic2/posts/getquillomatic", {{"Cookie", cookie_}});
    QVERIFY(fetched->body != document);
    // After logging out the session is gone.
    QVERIFY(client.Post("/quillomatic2/users/logout", session, "", form_type));
    QCOMPARE(client.Get("/quillomatic2/posts/getquillomatic", session)->status, 401);
}

void TestServerE2e::body_limit_data() {
    QTest::addColumn<int>("document_bytes");
    QTest::addColumn<int>("status");
    QTest::newRow("beyond the 8 KiB the library allows forms") << 100 * 1024 << 200;
    QTest::newRow("just under 8 MiB") << 8 * 1024 * 1024 - 100 << 200;
    QTest::newRow("over 8 MiB") << 8 * 1024 * 1024 << 413;
}

void TestServerE2e::body_limit() {
    QFETCH(int, document_bytes);
    QFETCH(int, status);
    auto client = server_.client();
    const httplib::Headers session{{"Cookie", cookie_}};
    const std::string document = "<xml>" + std::string(size_t(document_bytes) - 11, 'a') + "</xml>";
    const auto res = client.Post("/quillomatic2/posts/addquillomatic", session,
                                 document_body(document), form_type);
    QVERIFY(res);
    QCOMPARE(res->status, status);
    // The server goes on serving, with the document stored or the earlier one kept.
    const auto fetched = client.Get("/quillomatic2/posts/getquillomatic", session);
    QCOMPARE(fetched->status, 200);
    QCOMPARE(fetched->body == document, status == 200);
}

void TestServerE2e::failed_logins_limited() {
    QTemporaryDir dir;
    QCOMPARE(add_user(dir.path(), "alice", password), 0);
    ServerProcess server;
    QVERIFY(server.start(dir.path()));
    auto client = server.client();
    for (int i = 0; i < 10; ++i)
        QCOMPARE(log_in(client, "alice", "guess " + QString::number(i)), std::string());
    const auto res =
        client.Post("/quillomatic2/users/login", login_body("alice", password), form_type);
    QVERIFY(res);
    QCOMPARE(res->status, 429);
    QVERIFY(res->get_header_value<uint64_t>("Retry-After") > 0);
}

void TestServerE2e::open_registration() {
    QTemporaryDir dir;
    ServerProcess server;
    QVERIFY(server.start(dir.path(), {"--open-registration"}));
    auto client = server.client();
    const auto page = client.Get("/quillomatic2/users/add");
    QVERIFY(page && page->status == 200);
    QVERIFY(page->body.find("data[User][username]") != std::string::npos);
    const auto add = [&](const QString& name, const QString& pass) {
        const auto res = client.Post("/quillomatic2/users/add", login_body(name, pass), form_type);
        return res ? res->status : -1;
    };
    QCOMPARE(add("erin", "erin's password"), 201);
    QCOMPARE(add("erin", "another password"), 409);
    QCOMPARE(add("frank", "short"), 400);
    QVERIFY(!log_in(client, "erin", "erin's password").empty());
    QVERIFY(log_in(client, "erin", "another password").empty());
}

void TestServerE2e::kill_during_posts_keeps_last_commit() {
    QTemporaryDir dir;
    QCOMPARE(add_user(dir.path(), "alice", password), 0);
    auto server = std::make_unique<ServerProcess>();
    QVERIFY(server->start(dir.path()));
    auto client = server->client();
    const std::string cookie = log_in(client, "alice", password);
    QVERIFY(!cookie.empty());

    std::atomic<int> acknowledged = -1;
    std::thread poster([&, client = server->client()]() mutable {
        for (int n = 0;; ++n) {
            const auto res = client.Post("/quillomatic2/posts/addquillomatic", {{"Cookie", cookie}},
                                         document_body(numbered_document(n)), form_type);
            if (!res || res->status != 200)
                return;
            acknowledged = n;
        }
    });
    while (acknowledged < 20)
        QThread::msleep(5);
    server->kill_hard();
    poster.join();
    server.reset();

    // The database is whole and holds the last acknowledged document, or the
    // one whose commit was under way when the process died.
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(dir.filePath("quillomatic-server.db").toUtf8().constData(), &db),
             SQLITE_OK);
    sqlite3_stmt* check = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr);
    QCOMPARE(sqlite3_step(check), SQLITE_ROW);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))),
             QByteArray("ok"));
    sqlite3_finalize(check);
    sqlite3_close(db);

    ServerProcess restarted;
    QVERIFY(restarted.start(dir.path()));
    auto again = restarted.client();
    const std::string session = log_in(again, "alice", password);
    QVERIFY(!session.empty());
    const auto fetched = again.Get("/quillomatic2/posts/getquillomatic", {{"Cookie", session}});
    QVERIFY(fetched);
    const int last = acknowledged;
    QVERIFY2(fetched->body == numbered_document(last) ||
                 fetched->body == numbered_document(last + 1),
             fetched->body.c_str());
}

void TestServerE2e::tls() {
    QTemporaryDir dir;
    const QString cert = dir.filePath("cert.pem");
    const QString key = dir.filePath("key.pem");
    QProcess openssl;
    openssl.setStandardErrorFile(QProcess::nullDevice());
    openssl.start("openssl",
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                   "-nodes", "-days", "1", "-subj", "/CN=localhost", "-addext",
                   "subjectAltName=IP:127.0.0.1", "-keyout", key, "-out", cert});
    QVERIFY(openssl.waitForFinished(20000));
    QCOMPARE(openssl.exitCode(), 0);
    QCOMPARE(add_user(dir.path(), "alice", password), 0);
    ServerProcess server;
    QVERIFY(server.start(dir.path(), {"--cert", cert, "--key", key}));
    auto client = server.client("https");
    client.set_ca_cert_path(cert.toUtf8().constData());
    client.enable_server_certificate_verification(true);
    const auto res =
        client.Post("/quillomatic2/users/login", login_body("alice", password), form_type);
    QVERIFY(res);
    QVERIFY(res->body.find("LOGOUT") != std::string::npos);
    QVERIFY(res->get_header_value("Set-Cookie").ends_with("; Secure"));
    // Plain HTTP gets no answer from a TLS server.
    QVERIFY(!server.client().Get("/quillomatic2/users/login"));
}

QTEST_GUILESS_MAIN(TestServerE2e)
#include "test_server_e2e.moc"
