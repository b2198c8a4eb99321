// Drives the real server program over loopback HTTP, the way the notes
// program's online exchange, a browser and the operator use it.

#include "full_disk.h"
#include "server_data.h"
#include "server_probe.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <atomic>
#include <csignal>
#include <sys/stat.h>
#include <thread>

namespace {

const std::string binary = QUILLOMATIC_SERVER_BINARY;
// The password holds a space, "+", "&" and "=", so every login with it passes through the form
// encoding and decoding of those characters.
const std::string password = "secret pass+&=";
const char* const form_type = "application/x-www-form-urlencoded";

// Every call uses the same paper id, so successive numbers overwrite one paper;
// numbered_document(7) is "<xml>" followed by the post for that id with text 7, then "</xml>".
std::string numbered_document(int n) {
    return "<xml>" + post_xml("20240101120000000", std::to_string(n)) + "</xml>";
}

// Runs the server binary with an operator command on the given data folder, feeding input on
// stdin; it returns the exit status and copies the output out only when a place for it is given.
int command(const ServerData& data, const std::vector<std::string>& args,
            const std::string& input = {}, std::string* output = nullptr) {
    const CommandResult result = run_server_command(binary, data.args(args), input);
    if (output)
        *output = result.output;
    return result.status;
}

// The password goes to the command on stdin, ended by a newline.
int add_user(const ServerData& data, const std::string& name, const std::string& pass) {
    return command(data, {"--add-user", name}, pass + "\n");
}

// One request on a fresh connection.
std::optional<HttpReply> ask(int port, const std::string& request) {
    HttpConnection connection;
    if (!connection.connect(port))
        return std::nullopt;
    // Both a failed connect and an exchange without a reply come back as an empty optional.
    return connection.exchange(request);
}

// Logs in and returns the session cookie to send, or empty.
std::string log_in(int port, const std::string& user, const std::string& pass) {
    const auto reply = ask(port, login_request(user, pass));
    // A 200 reply without LOGOUT in its body is the page of a failed login, so it also yields an
    // empty cookie.
    if (!reply || reply->status != 200 || reply->body.find("LOGOUT") == std::string::npos)
        return {};
    return session_cookie_of(*reply);
}

std::string fetched(int port, const std::string& cookie) {
    const auto reply = ask(port, fetch_request(cookie));
    // Any failure yields "no reply", which equals no expected document, so the comparisons of the
    // callers fail visibly.
    return reply && reply->status == 200 ? reply->body : "no reply";
}

} // namespace

// The slots share one server started in initTestCase, with alice logged in as cookie_. Tests that
// need other flags, or that kill a server, make their own data folder and server; those that add
// accounts to data_ each use a new name so they do not disturb one another.
class TestServerE2e : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void operator_commands();
    void login_sets_a_session_cookie();
    void requests_data();
    void requests();
    void store_and_fetch();
    void submits_keep_other_papers();
    void body_limits();
    void pages_for_the_browser();
    void delete_posts_from_the_page();
    void history_and_restore();
    void backup_while_serving();
    void accounts_move_from_sqlite();
    void open_registration();
    void kill_during_posts_keeps_last_commit();
    void data_folder_permissions();
    void full_disk_loses_nothing();

private:
    // data_ and server_ live for the whole run; cookie_ is alice's session on server_.
    ServerData data_;
    ServerRun server_;
    std::string cookie_;
};

void TestServerE2e::initTestCase() {
    // alice is added before the server starts, so she exists from its first request.
    QCOMPARE(add_user(data_, "alice", password), 0);
    QVERIFY(server_.start(binary, data_.args()));
    cookie_ = log_in(server_.port(), "alice", password);
    QVERIFY(!cookie_.empty());
}

void TestServerE2e::operator_commands() {
    ServerData data;
    QCOMPARE(add_user(data, "bob", "long enough"), 0);
    // The exit status tells refusals apart: 1 for a taken name or a short password, 2 for a name
    // with a leading space.
    QCOMPARE(add_user(data, "bob", "long enough"), 1);    // taken
    QCOMPARE(add_user(data, "carol", "short"), 1);        // password too short
    QCOMPARE(add_user(data, " carol", "long enough"), 2); // bad name
    QCOMPARE(add_user(data, "carol", "long enough"), 0);
    std::string output;
    QCOMPARE(command(data, {"--list-users"}, {}, &output), 0);
    // The listing gives one tab-separated line per account: name, post count, bytes and last
    // change; here bob's line comes first.
    QVERIFY2(QString::fromStdString(output).contains(
                 QRegularExpression("^bob\t0 posts\t0 bytes\tno change yet\ncarol\t")),
             output.c_str());

    ServerRun server;
    QVERIFY(server.start(binary, data.args()));
    const std::string session = log_in(server.port(), "bob", "long enough");
    QVERIFY(!session.empty());
    // A new password ends the sessions; the old one no longer works.
    QCOMPARE(command(data, {"--set-password", "bob"}, "a new password\n", &output), 0);
    QCOMPARE(ask(server.port(), fetch_request(session))->status, 401);
    QVERIFY(log_in(server.port(), "bob", "long enough").empty());
    QVERIFY(!log_in(server.port(), "bob", "a new password").empty());
    // Setting the password of an unknown account fails with status 1 and names the account in its
    // output.
    QCOMPARE(command(data, {"--set-password", "nobody"}, "a new password\n", &output), 1);
    QVERIFY(output.find("no account nobody") != std::string::npos);

    // Deleting bob stops his logins on the running server, and the listing then starts with carol.
    QCOMPARE(command(data, {"--delete-user", "bob"}, {}, &output), 0);
    QVERIFY(log_in(server.port(), "bob", "a new password").empty());
    QCOMPARE(command(data, {"--list-users"}, {}, &output), 0);
    QVERIFY(output.starts_with("carol\t"));
}

void TestServerE2e::login_sets_a_session_cookie() {
    const auto reply = ask(server_.port(), login_request("alice", password));
    QVERIFY(reply);
    QCOMPARE(reply->status, 200);
    QVERIFY(reply->body.find("LOGOUT") != std::string::npos);
    // The cookie must be HttpOnly, expire through Max-Age and be scoped to the /quillomatic2
    // prefix.
    const std::string cookie = reply->header("set-cookie");
    QVERIFY2(cookie.starts_with("quillomatic_session=") && cookie.find("HttpOnly") != cookie.npos &&
                 cookie.find("Max-Age=") != cookie.npos &&
                 cookie.find("Path=/quillomatic2") != cookie.npos,
             cookie.c_str());
    QVERIFY(session_cookie_of(*reply) != cookie_); // a fresh random token
}

// Each row is a request that must be answered without a session being made: method, path, content
// type, body, whether alice's cookie is sent, the expected status, and a text the reply body must
// contain.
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
    // Takes everything after the blank line that ends the head of a real login request, so these
    // rows send the very body a login sends; for a request ending "\r\n\r\nabc" it gives "abc".
    auto login_body = [](const std::string& user, const std::string& pass) {
        const std::string request = login_request(user, pass);
        return QByteArray::fromStdString(request.substr(request.find("\r\n\r\n") + 4));
    };
    // A wrong password and an unknown user both get 200 with the same message.
    QTest::newRow("wrong password")
        << QByteArray("POST") << login << form << login_body("alice", "wrong pass") << false << 200
        << QByteArray("Wrong user name or password");
    QTest::newRow("unknown user") << QByteArray("POST") << login << form
                                  << login_body("mallory", password) << false << 200
                                  << QByteArray("Wrong user name or password");
    QTest::newRow("login without password")
        << QByteArray("POST") << login << form << QByteArray("data[User][username]=alice") << false
        << 400 << QByteArray("missing field data[User][password]");
    // %zz is not a valid percent escape, so the body cannot be decoded.
    QTest::newRow("login malformed form")
        << QByteArray("POST") << login << form << QByteArray("data[User][username]=%zz") << false
        << 400 << QByteArray("malformed form body");
    QTest::newRow("login not a form") << QByteArray("POST") << login << QByteArray("text/plain")
                                      << QByteArray("x") << false << 415 << QByteArray("expected");
    // Multipart is refused like plain text, even with a session: only URL-encoded forms are
    // accepted.
    QTest::newRow("multipart body")
        << QByteArray("POST") << add << QByteArray("multipart/form-data; boundary=x")
        << QByteArray("--x\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nb\r\n--x--\r\n")
        << true << 415 << QByteArray("expected");
    QTest::newRow("fetch without session")
        << QByteArray("GET") << get << QByteArray() << QByteArray() << false << 401
        << QByteArray("not logged in");
    QTest::newRow("store without session") << QByteArray("POST") << add << form
                                           << QByteArray("data[Param][xmldata]=%3Cxml%3E%3C/xml%3E")
                                           << false << 401 << QByteArray("not logged in");
    QTest::newRow("store without document field")
        << QByteArray("POST") << add << form << QByteArray("data[Param][other]=1") << true << 400
        << QByteArray("missing field data[Param][xmldata]");
    // A document without its closing element is refused before anything is stored.
    QTest::newRow("store a broken document")
        << QByteArray("POST") << add << form << QByteArray("data[Param][xmldata]=%3Cxml%3E") << true
        << 400 << QByteArray("document must be");
    QTest::newRow("store a post without paper id")
        << QByteArray("POST") << add << form
        << QByteArray("data[Param][xmldata]=%3Cxml%3E%3Cpost%3E%3C/post%3E%3C/xml%3E") << true
        << 400 << QByteArray("paper id");
    QTest::newRow("registration closed")
        << QByteArray("POST") << QByteArray("/quillomatic2/users/add") << form
        << login_body("eve", "long enough") << false << 403 << QByteArray("registration is closed");
    QTest::newRow("unknown path") << QByteArray("GET") << QByteArray("/quillomatic2/nothing")
                                  << QByteArray() << QByteArray() << false << 404
                                  << QByteArray("no such page");
    // With a valid session, a path outside /quillomatic2 is still unknown.
    QTest::newRow("outside the prefix")
        << QByteArray("GET") << QByteArray("/posts/getquillomatic") << QByteArray() << QByteArray()
        << true << 404 << QByteArray("no such page");
    QTest::newRow("wrong method") << QByteArray("PUT") << get << QByteArray() << QByteArray()
                                  << true << 405 << QByteArray("method not allowed");
}

// Builds the request from the row, adding Content-Type and Cookie only when the row gives them,
// then checks the status, the expected text, and that no logged-in page came back.
void TestServerE2e::requests() {
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, type);
    QFETCH(QByteArray, body);
    QFETCH(bool, with_session);
    QFETCH(int, status);
    QFETCH(QByteArray, reply_has);
    std::vector<std::pair<std::string, std::string>> headers;
    if (!type.isEmpty())
        headers.emplace_back("Content-Type", type.toStdString());
    if (with_session)
        headers.emplace_back("Cookie", cookie_);
    const auto reply = ask(server_.port(), http_request(method.toStdString(), path.toStdString(),
                                                        headers, body.toStdString()));
    QVERIFY(reply);
    QCOMPARE(reply->status, status);
    QVERIFY2(reply->body.find(reply_has.toStdString()) != std::string::npos, reply->body.c_str());
    QVERIFY(reply->body.find("LOGOUT") == std::string::npos);
    // No session; a login page may hand out its form's token.
    QVERIFY(reply->header("set-cookie").find("quillomatic_session") == std::string::npos);
}

void TestServerE2e::store_and_fetch() {
    QCOMPARE(add_user(data_, "dave", "dave's password"), 0);
    const int port = server_.port();
    const std::string dave = log_in(port, "dave", "dave's password");
    QVERIFY(!dave.empty());
    // dave is a fresh account, so his first fetch is the empty document.
    const auto empty = ask(port, fetch_request(dave));
    QCOMPARE(empty->body, std::string("<xml></xml>"));
    QVERIFY(empty->header("content-type").starts_with("text/xml"));

    // Percent signs of the paper texts, and "&", "=" and "+" that a title
    // could hold, come back byte for byte, over one kept-alive connection.
    const std::string document =
        "<xml><post><title>a&b=c+d %</title><body>%61%62</body><color>15065599</color>"
        "<paperid>20240101120000000</paperid></post></xml>";
    HttpConnection connection;
    QVERIFY(connection.connect(port));
    // The submit, the refused submit and the fetch share one connection, so the server must keep
    // it open after each reply, the 400 included.
    QCOMPARE(connection.exchange(submit_request(document, dave))->body, std::string("stored\n"));
    // A refused document leaves the stored one in place.
    QCOMPARE(connection.exchange(submit_request("<xml><post></post>", dave))->status, 400);
    QCOMPARE(connection.exchange(fetch_request(dave))->body, document);
    // Another account does not see it.
    QVERIFY(fetched(port, cookie_) != document);
    // After logging out the session is gone.
    QVERIFY(ask(port, http_request("POST", "/quillomatic2/users/logout",
                                   {{"Content-Type", form_type}, {"Cookie", dave}})));
    QCOMPARE(ask(port, fetch_request(dave))->status, 401);
}

// Two submits with different paper ids add up rather than the second replacing the first; the
// fetch returns a before b.
void TestServerE2e::submits_keep_other_papers() {
    QCOMPARE(add_user(data_, "erin", "erin's password"), 0);
    const int port = server_.port();
    const std::string erin = log_in(port, "erin", "erin's password");
    const std::string a = post_xml("20240101120000001", "from desktop A");
    const std::string b = post_xml("20240101120000002", "from desktop B");
    QCOMPARE(ask(port, submit_request("<xml>" + a + "</xml>", erin))->status, 200);
    QCOMPARE(ask(port, submit_request("<xml>" + b + "</xml>", erin))->status, 200);
    QCOMPARE(fetched(port, erin), "<xml>" + a + b + "</xml>");
    // A submit from an empty program folder takes nothing away.
    QCOMPARE(ask(port, submit_request("<xml></xml>", erin))->status, 200);
    QCOMPARE(fetched(port, erin), "<xml>" + a + b + "</xml>");
}

void TestServerE2e::body_limits() {
    ServerData data;
    QCOMPARE(add_user(data, "alice", password), 0);
    ServerRun server;
    // A server of its own with a 1 MiB limit, applied both to a single request and to what an
    // account holds.
    QVERIFY(server.start(binary, data.args({"--max-body", "1M"})));
    const std::string cookie = log_in(server.port(), "alice", password);
    // One paper of 250 KiB of text (1.25 MiB on the wire, as the notes
    // program encodes it) passes a 1 MiB limit, and says so clearly.
    const std::string big_text(250 * 1024, 'a');
    // This single submit is refused with 413, and the body names the limit.
    const auto too_large =
        ask(server.port(), submit_request("<xml>" + post_xml("1", big_text) + "</xml>", cookie));
    QVERIFY(too_large);
    QCOMPARE(too_large->status, 413);
    QVERIFY2(too_large->body.find("larger than the 1 MiB this server takes") != std::string::npos,
             too_large->body.c_str());
    // Below the limit a submit is stored, until the account would hold more.
    const std::string third(90 * 1024, 'b');
    for (const char* id : {"1", "2", "3"})
        QCOMPARE(
            ask(server.port(), submit_request("<xml>" + post_xml(id, third) + "</xml>", cookie))
                ->status,
            200);
    const auto full =
        ask(server.port(), submit_request("<xml>" + post_xml("4", third) + "</xml>", cookie));
    QCOMPARE(full->status, 413);
    QVERIFY2(full->body.find("the account would hold more than 1 MiB") != std::string::npos,
             full->body.c_str());
    QVERIFY(fetched(server.port(), cookie).find("<paperid>3</paperid>") != std::string::npos);
    // The default takes a submit far beyond the former 8 MiB.
    const std::string large(2 * 1024 * 1024, 'c'); // 10 MiB on the wire
    // This goes to the shared server_ with alice's cookie_, which runs without --max-body.
    QCOMPARE(ask(server_.port(), submit_request("<xml>" + post_xml("9", large) + "</xml>", cookie_))
                 ->status,
             200);
}

// Pages a browser asks for without a session: about and the login form are open, registration is
// closed with a note, and the posts page asks to log in with 401.
void TestServerE2e::pages_for_the_browser() {
    const int port = server_.port();
    const auto about = ask(port, http_request("GET", "/quillomatic2/pages/about"));
    QCOMPARE(about->status, 200);
    QVERIFY(about->header("content-type").starts_with("text/html"));
    QVERIFY2(about->body.find("http://127.0.0.1/quillomatic2") != std::string::npos,
             about->body.c_str());
    QVERIFY(about->body.find("made by its operator") != std::string::npos);
    const auto closed = ask(port, http_request("GET", "/quillomatic2/users/add"));
    QCOMPARE(closed->status, 403);
    QVERIFY(closed->body.find("its operator makes them") != std::string::npos);
    QCOMPARE(ask(port, http_request("GET", "/quillomatic2/users/login"))->status, 200);
    // HEAD is answered with the same status as GET.
    QCOMPARE(ask(port, http_request("HEAD", "/quillomatic2/pages/about"))->status, 200);
    const auto unknown = ask(port, http_request("GET", "/quillomatic2/posts"));
    QCOMPARE(unknown->status, 401);
    QVERIFY(unknown->body.find("Log in to see your posts") != std::string::npos);
}

void TestServerE2e::delete_posts_from_the_page() {
    QCOMPARE(add_user(data_, "frank", "frank's password"), 0);
    const int port = server_.port();
    const std::string frank = log_in(port, "frank", "frank's password");
    const std::string keep = post_xml("20240101120000001", "keep <me>");
    const std::string drop = post_xml("20240101120000002", "drop me");
    QCOMPARE(ask(port, submit_request("<xml>" + keep + drop + "</xml>", frank))->status, 200);
    const auto page = ask(port, http_request("GET", "/quillomatic2/posts", {{"Cookie", frank}}));
    QCOMPARE(page->status, 200);
    // Post text is escaped for HTML on the page, so "<me>" shows as entities.
    QVERIFY(page->body.find("keep &lt;me&gt;") != std::string::npos);
    // An untitled post is shown by the moment read from its paper id: 20240101120000002 gives
    // "2024-01-01 12:00".
    QVERIFY(page->body.find("Paper of 2024-01-01 12:00") != std::string::npos); // untitled
    // The token is the 64 characters after name="token" value=", a search string of 20 characters,
    // hence the +20.
    const size_t token_at = page->body.find("name=\"token\" value=\"") + 20;
    const std::string token = page->body.substr(token_at, 64);

    // The field name, "delete" and the paper id joined by "+", which decodes as a space, ticks the
    // second post only.
    auto delete_request = [&](const std::string& form_token) {
        return http_request("POST", "/quillomatic2/posts/delete",
                            {{"Content-Type", form_type}, {"Cookie", frank}},
                            "token=" + form_token + "&delete+20240101120000002=on");
    };
    // Without the page's token (a form of another site) nothing is deleted.
    QCOMPARE(ask(port, delete_request(std::string(64, '0')))->status, 403);
    QCOMPARE(fetched(port, frank), "<xml>" + keep + drop + "</xml>");
    const auto deleted = ask(port, delete_request(token));
    QCOMPARE(deleted->status, 200);
    QVERIFY(deleted->body.find("The ticked posts are deleted.") != std::string::npos);
    QCOMPARE(fetched(port, frank), "<xml>" + keep + "</xml>");
}

void TestServerE2e::history_and_restore() {
    QCOMPARE(add_user(data_, "gina", "gina's password"), 0);
    const int port = server_.port();
    const std::string gina = log_in(port, "gina", "gina's password");
    const std::string first = "<xml>" + post_xml("20240101120000001", "first text") + "</xml>";
    QCOMPARE(ask(port, submit_request(first, gina))->status, 200);
    std::string output;
    QCOMPARE(command(data_, {"--history", "gina"}, {}, &output), 0);
    const QString moment = QString::fromStdString(output).section(u' ', 0, 0);
    QVERIFY2(output.find("submit, 1 post changed") != std::string::npos, output.c_str());
    // The pause keeps the next submit's moment later than the one read above, so restoring to that
    // moment leaves out the second submit.
    QThread::msleep(5);
    QCOMPARE(ask(port, submit_request("<xml>" + post_xml("20240101120000001", "overwritten") +
                                          post_xml("20240101120000002", "new") + "</xml>",
                                      gina))
                 ->status,
             200);
    // Restoring brings back the first text and drops the second post, which did not exist yet.
    QCOMPARE(command(data_, {"--restore", "gina", moment.toStdString()}, {}, &output), 0);
    QVERIFY2(output.find("are as they were at") != std::string::npos, output.c_str());
    QCOMPARE(fetched(port, gina), first);
    // Before the first submit, the account held nothing.
    QCOMPARE(command(data_, {"--restore", "gina", "1971-01-01T00:00:00Z"}, {}, &output), 0);
    QCOMPARE(fetched(port, gina), std::string("<xml></xml>"));
    // Restoring an unknown account fails with status 1.
    QCOMPARE(command(data_, {"--restore", "nobody", "1971-01-01T00:00:00Z"}, {}, &output), 1);
}

// PostgreSQL is backed up with its own tools; the command says so.
void TestServerE2e::backup_while_serving() {
    // A known document is stored for alice first, so the copy can be searched for it.
    QCOMPARE(ask(server_.port(), submit_request(numbered_document(7), cookie_))->status, 200);
    const QString copy = QString::fromStdString(data_.folder() + "/backup.db");
    std::string output;
    if (data_.postgresql()) {
        QCOMPARE(command(data_, {"--backup", copy.toStdString()}, {}, &output), 1);
        QVERIFY2(output.find("pg_dump") != std::string::npos, output.c_str());
        return;
    }
    QCOMPARE(command(data_, {"--backup", copy.toStdString()}, {}, &output), 0);
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(copy.toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_stmt* query = nullptr;
    // The copy is opened as a plain SQLite file and queried for alice's post with that paper id.
    sqlite3_prepare_v2(db,
                       "SELECT xml FROM posts JOIN accounts ON accounts.id = account_id "
                       "WHERE name = 'alice' AND paper_id = '20240101120000000'",
                       -1, &query, nullptr);
    QCOMPARE(sqlite3_step(query), SQLITE_ROW);
    // The column holds the post without the document element: substr(5, size - 11) drops the 5
    // characters of "<xml>" and the 6 of "</xml>".
    QCOMPARE(std::string(reinterpret_cast<const char*>(sqlite3_column_text(query, 0))),
             numbered_document(7).substr(5, numbered_document(7).size() - 11));
    sqlite3_finalize(query);
    sqlite3_close(db);
    // A backup into a folder that does not exist fails with status 1.
    QCOMPARE(command(data_, {"--backup", data_.folder() + "/no/such/folder.db"}, {}, &output), 1);
}

// The operator's way from SQLite to another database: --export from the
// data folder, --import into the new one; the user logs in as before and
// finds her papers and their history.
void TestServerE2e::accounts_move_from_sqlite() {
    ServerData sqlite("");
    QCOMPARE(add_user(sqlite, "hana", "hana's password"), 0);
    {
        ServerRun server;
        QVERIFY(server.start(binary, sqlite.args()));
        const std::string hana = log_in(server.port(), "hana", "hana's password");
        QCOMPARE(ask(server.port(), submit_request(numbered_document(1), hana))->status, 200);
        QCOMPARE(ask(server.port(), submit_request(numbered_document(2), hana))->status, 200);
    }
    const std::string file = sqlite.folder() + "/moved.db";
    std::string output;
    QCOMPARE(command(sqlite, {"--export", file}, {}, &output), 0);
    QCOMPARE(output, "exported 1 account to " + file + "\n");
    // Export never overwrites: a second export to the same file fails with status 1.
    QCOMPARE(command(sqlite, {"--export", file}, {}, &output), 1);
    QVERIFY2(output.find("exists already") != std::string::npos, output.c_str());

    ServerData target;
    QCOMPARE(command(target, {"--import", file}, {}, &output), 0);
    QCOMPARE(output, "imported 1 account from " + file + "\n");
    QCOMPARE(command(target, {"--history", "hana"}, {}, &output), 0);
    // Both submits came along in the history, one line each.
    QCOMPARE(QString::fromStdString(output).count("submit, 1 post changed"), 2);
    ServerRun server;
    QVERIFY(server.start(binary, target.args()));
    const std::string hana = log_in(server.port(), "hana", "hana's password");
    // The second submit overwrote the same paper id, so she fetches document 2 alone.
    QCOMPARE(fetched(server.port(), hana), numbered_document(2));
    // A second import would make her twice: nothing is imported.
    QCOMPARE(command(target, {"--import", file}, {}, &output), 1);
    QVERIFY2(output.find("an account named hana exists already; nothing was imported") !=
                 std::string::npos,
             output.c_str());
    // Importing a file that does not exist fails with status 1.
    QCOMPARE(command(target, {"--import", sqlite.folder() + "/none.db"}, {}, &output), 1);
}

void TestServerE2e::open_registration() {
    ServerData data;
    ServerRun server;
    QVERIFY(server.start(binary, data.args({"--open-registration"})));
    const int port = server.port();
    const auto page = ask(port, http_request("GET", "/quillomatic2/users/add"));
    QVERIFY(page && page->status == 200);
    QVERIFY(page->body.find("Create account") != std::string::npos);
    QVERIFY(page->body.find("data[User][username]") != std::string::npos);
    // With registration open, the about page links to the form.
    QVERIFY(ask(port, http_request("GET", "/quillomatic2/pages/about"))->body.find("/users/add") !=
            std::string::npos);
    const auto add = [&](const std::string& name, const std::string& pass) {
        std::string request = login_request(name, pass);
        // The add request is the login request with its path swapped; 12 is the length of
        // "/users/login".
        request.replace(request.find("/users/login"), 12, "/users/add");
        const auto reply = ask(port, request);
        return reply ? reply->status : -1;
    };
    // 201 for a new account, 409 for a taken name, 400 for a short password; the refused second
    // attempt leaves erin's first password in force.
    QCOMPARE(add("erin", "erin's password"), 201);
    QCOMPARE(add("erin", "another password"), 409);
    QCOMPARE(add("frank", "short"), 400);
    QVERIFY(!log_in(port, "erin", "erin's password").empty());
    QVERIFY(log_in(port, "erin", "another password").empty());
}

void TestServerE2e::kill_during_posts_keeps_last_commit() {
    ServerData data;
    QCOMPARE(add_user(data, "alice", password), 0);
    auto server = std::make_unique<ServerRun>();
    QVERIFY(server->start(binary, data.args()));
    const int port = server->port();
    const std::string cookie = log_in(port, "alice", password);
    QVERIFY(!cookie.empty());

    // acknowledged holds the last n answered with 200, and -1 before any.
    std::atomic<int> acknowledged = -1;
    std::thread poster([&] {
        HttpConnection connection;
        connection.connect(port);
        // The poster submits ever-higher numbers on one connection until a reply fails or is not
        // 200, which happens once the server is killed.
        for (int n = 0;; ++n) {
            const auto reply =
                connection.exchange(submit_request(numbered_document(n), cookie), 5000);
            if (!reply || reply->status != 200)
                return;
            acknowledged = n;
        }
    });
    // Waits for at least 21 acknowledged submits, numbers 0 to 20, so the kill falls among steady
    // writes.
    while (acknowledged < 20)
        QThread::msleep(5);
    server->stop(SIGKILL, 10);
    poster.join();
    // The killed run is destroyed before a new server starts on the same data.
    server.reset();

    // The database is whole and holds the last acknowledged document, or the
    // one whose commit was under way when the process died.
    if (!data.postgresql())
        QCOMPARE(data.query("PRAGMA integrity_check"), std::string("ok"));

    ServerRun restarted;
    QVERIFY(restarted.start(binary, data.args()));
    const std::string session = log_in(restarted.port(), "alice", password);
    QVERIFY(!session.empty());
    const std::string body = fetched(restarted.port(), session);
    // A commit may land without its reply reaching the poster, so the next document is also
    // accepted: with last at 23, document 23 or 24 passes.
    const int last = acknowledged;
    QVERIFY2(body == numbered_document(last) || body == numbered_document(last + 1), body.c_str());
}

void TestServerE2e::data_folder_permissions() {
    if (!test_postgresql().empty())
        QSKIP("the data folder holds the SQLite database only");
    QTemporaryDir dir;
    auto list_users = [](const QString& folder) {
        // Only the folder and --list-users are given, so this command alone makes the folder and
        // the database.
        return run_server_command(binary, {"--data", folder.toStdString(), "--list-users"}).status;
    };
    // A folder the server makes is private, with the database in it.
    const QString made = dir.filePath("a/b");
    QCOMPARE(list_users(made), 0);
    struct stat info {};
    QCOMPARE(::stat(made.toUtf8().constData(), &info), 0);
    // Only the permission bits are compared: 0700 for the folder, 0600 for the database.
    QCOMPARE(info.st_mode & 0777, mode_t(0700));
    QCOMPARE(::stat((made + "/quillomatic-server.db").toUtf8().constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777, mode_t(0600));
    // An existing folder keeps its permissions.
    const QString shared = dir.filePath("shared");
    QVERIFY(QDir().mkdir(shared));
    QVERIFY(::chmod(shared.toUtf8().constData(), 0750) == 0);
    QCOMPARE(list_users(shared), 0);
    QCOMPARE(::stat(shared.toUtf8().constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777, mode_t(0750));
}

// A submit the disk cannot hold is refused and logged; what was stored
// before stays, and the next submit after space comes back is stored.
void TestServerE2e::full_disk_loses_nothing() {
    if (!test_postgresql().empty())
        QSKIP("the disk of a PostgreSQL server is its own");
    FullDisk disk({}, 4 * 1024 * 1024);
    if (!disk.available())
        QSKIP(disk.why_not());
    // The data folder lives on the disk that is filled below.
    const QString data = disk.filePath("data");
    QVERIFY(QDir().mkdir(data));
    QCOMPARE(run_server_command(binary, {"--data", data.toStdString(), "--add-user", "alice"},
                                password + "\n")
                 .status,
             0);
    // The log lies outside that disk, so the storage error can still be written and read.
    QTemporaryDir log_dir;
    const std::string log = log_dir.filePath("server.log").toStdString();
    ServerRun server;
    QVERIFY(server.start(binary, {"--data", data.toStdString()}, log));
    const std::string cookie = log_in(server.port(), "alice", password);
    const std::string kept = "<xml>" + post_xml("20240101120000000", "kept") + "</xml>";
    QCOMPARE(ask(server.port(), submit_request(kept, cookie))->status, 200);
    disk.fill();
    // The large post reuses the kept paper id, so a refused submit must leave the old text whole.
    const std::string large =
        "<xml>" + post_xml("20240101120000000", std::string(1 << 20, 'x')) + "</xml>";
    const auto refused = ask(server.port(), submit_request(large, cookie));
    // A storage failure gives 503, apart from the 413 of the size limits.
    QCOMPARE(refused->status, 503);
    QCOMPARE(fetched(server.port(), cookie), kept);
    QFile log_file(QString::fromStdString(log));
    QVERIFY(log_file.open(QIODevice::ReadOnly));
    QVERIFY(log_file.readAll().contains("storage error while storing a submit"));
    disk.free();
    // Once space is freed, the same submit is stored and replaces the kept text.
    QCOMPARE(ask(server.port(), submit_request(large, cookie))->status, 200);
    QCOMPARE(fetched(server.port(), cookie), large);
}

// Runs the slots in their declared order without a GUI application; initTestCase runs first, so
// server_ and cookie_ are ready for the slots after it.
QTEST_GUILESS_MAIN(TestServerE2e)
#include "test_server_e2e.moc"
