// The papers' pages of the real server program over loopback HTTP, the way a
// browser without scripts uses them: each form from the server's own page
// with its token, each change reaching the notes program's fetch.

#include "server_data.h"
#include "server_probe.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTest>

#include <set>

namespace {

// Runs the real server binary against fresh data and drives its HTML pages over loopback the way a
// browser without scripts would. initTestCase adds the user hana through the server's command line
// and starts one server, which the next four tests share. browser_logins_are_limited starts its
// own data and server, so its refused logins cannot limit hana elsewhere. Browser keeps reply
// cookies and reads the form token from the last page it got, so each post must follow a get of a
// page that carries a token. The tests check statuses, redirects, headers, the notes program's XML
// fetch and the server's history command.
const std::string binary = QUILLOMATIC_SERVER_BINARY;
// The URL-encoded login form body for the fields data[User][username] and data[User][password],
// carrying the same password that add_hana feeds to the server.
const std::string login_fields =
    "data%5BUser%5D%5Busername%5D=hana&data%5BUser%5D%5Bpassword%5D=hana%27s+password";

// Feeds the password and a newline on standard input to the --add-user command and returns the
// process status; callers expect 0.
int add_hana(const ServerData& data) {
    return run_server_command(binary, data.args({"--add-user", "hana"}), "hana's password\n")
        .status;
}

// A browser as the server sees it: it keeps the cookies that replies set,
// and sends its Origin with each form it posts.
class Browser {
public:
    explicit Browser(int port) : port_(port) {}

    HttpReply get(const std::string& path) { return ask(http_request("GET", path, headers())); }
    // Each post also sends the form content type and an Origin naming the server's own loopback
    // address, alongside the kept cookies.
    HttpReply post(const std::string& path, const std::string& body) {
        auto with_form = headers();
        with_form.emplace_back("Content-Type", "application/x-www-form-urlencoded");
        with_form.emplace_back("Origin", "http://127.0.0.1:" + std::to_string(port_));
        return ask(http_request("POST", path, with_form, body));
    }
    // The token of the forms on the last page.
    std::string token() const {
        // Compiled once and shared by every call. If no field with exactly 64 lowercase hex digits
        // is on the page, captured(1) is empty and so is the token.
        static const QRegularExpression field("name=\"token\" value=\"([0-9a-f]{64})\"");
        return field.match(QString::fromStdString(last_.body)).captured(1).toStdString();
    }

private:
    // Joins every kept cookie as name=value, separated by "; ", in map key order. With no cookies
    // it sends no Cookie header at all, as on a fresh browser's first request.
    std::vector<std::pair<std::string, std::string>> headers() const {
        std::string cookie;
        for (const auto& [name, value] : cookies_)
            cookie += (cookie.empty() ? "" : "; ") + name + "=" + value;
        if (cookie.empty())
            return {};
        return {{"Cookie", cookie}};
    }
    // Opens a new connection for every request. A failed connect or exchange leaves last_ as a
    // default HttpReply instead of stopping the test, so token() then reads an empty body.
    HttpReply ask(const std::string& request) {
        HttpConnection connection;
        std::optional<HttpReply> reply;
        if (connection.connect(port_))
            reply = connection.exchange(request);
        last_ = reply.value_or(HttpReply{});
        const std::string set = session_cookie_of(last_);
        // Splits at the first '=', so a value that holds '=' stays whole. A cookie of a known name
        // replaces its old value. When there is no '=' (as with an empty string), the kept cookies
        // stay as they are.
        if (const size_t equals = set.find('='); equals != std::string::npos)
            cookies_[set.substr(0, equals)] = set.substr(equals + 1);
        return last_;
    }

    int port_;
    // One value per cookie name; headers() sends them all back.
    std::map<std::string, std::string> cookies_;
    // The page that token() reads, replaced by every get and post.
    HttpReply last_;
};

} // namespace

class TestServerPages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void security_headers_data();
    void security_headers();
    void login_form_from_the_server_only();
    void papers_made_changed_and_deleted();
    void new_paper_takes_a_free_id();
    void browser_logins_are_limited();

private:
    ServerData data_;
    ServerRun server_;
};

// A failure here ends the whole run. The user must exist before the server starts, and every later
// test logs in as hana.
void TestServerPages::initTestCase() {
    QVERIFY2(data_.ready(), data_.error().c_str());
    QCOMPARE(add_hana(data_), 0);
    QVERIFY(server_.start(binary, data_.args()));
}

// Each row gives a path, the expected status and the expected start of Content-Type. The error
// rows check that 404 replies carry the same headers.
void TestServerPages::security_headers_data() {
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("type");
    QTest::newRow("login page") << QByteArray("/quillomatic2/") << 200 << QByteArray("text/html");
    QTest::newRow("the posts, logged in")
        << QByteArray("/quillomatic2/posts/getquillomatic") << 200 << QByteArray("text/xml");
    QTest::newRow("style sheet") << QByteArray("/quillomatic2/static/pages.css") << 200
                                 << QByteArray("text/css");
    QTest::newRow("script") << QByteArray("/quillomatic2/static/pages.js") << 200
                            << QByteArray("text/javascript");
    QTest::newRow("no such file") << QByteArray("/quillomatic2/static/x.js") << 404
                                  << QByteArray("text/plain");
    QTest::newRow("no such paper")
        << QByteArray("/quillomatic2/papers/1") << 404 << QByteArray("text/html");
}

// Every reply says what it is and that nothing in it may run but the
// server's own script, also the fetched papers.
void TestServerPages::security_headers() {
    QFETCH(QByteArray, path);
    QFETCH(int, status);
    QFETCH(QByteArray, type);
    HttpConnection connection;
    QVERIFY(connection.connect(server_.port()));
    // Logs in and fetches over one connection, so the posts row is read with a live session.
    const std::string session =
        session_cookie_of(connection.exchange(login_request("hana", "hana's password")).value());
    const auto reply =
        connection.exchange(http_request("GET", path.toStdString(), {{"Cookie", session}}));
    QVERIFY(reply);
    QCOMPARE(reply->status, status);
    // A prefix match lets a charset parameter follow the type; on failure the actual header is
    // printed.
    QVERIFY2(reply->header("content-type").starts_with(type.toStdString()),
             reply->header("content-type").c_str());
    QCOMPARE(reply->header("x-content-type-options"), std::string("nosniff"));
    // An exact string match, so changing the directives or their order also fails.
    QCOMPARE(reply->header("content-security-policy"),
             std::string("default-src 'none'; script-src 'self'; style-src 'self'; img-src "
                         "'self'; form-action 'self'; frame-ancestors 'none'; base-uri 'none'"));
    QCOMPARE(reply->header("x-frame-options"), std::string("DENY"));
}

// A browser's login must come from the server's own form (another site's
// form has no token); the notes program's login needs none.
void TestServerPages::login_form_from_the_server_only() {
    Browser browser(server_.port());
    // A post with no token at all, as another site's form would send, is refused.
    QCOMPARE(browser.post("/quillomatic2/users/login", login_fields).status, 403);
    // This get exists only to fill last_, so token() returns the login page's token.
    QCOMPARE(browser.get("/quillomatic2/").status, 200);
    const std::string token = browser.token();
    QVERIFY(!token.empty());
    QCOMPARE(
        browser
            .post("/quillomatic2/users/login", "token=" + std::string(64, '0') + "&" + login_fields)
            .status,
        403);
    const HttpReply logged_in =
        browser.post("/quillomatic2/users/login", "token=" + token + "&" + login_fields);
    // A successful login answers with a 303 to the papers page. Browser keeps the session cookie,
    // which is why the get below shows the logged-in page.
    QCOMPARE(logged_in.status, 303);
    QCOMPARE(logged_in.header("location"), std::string("/quillomatic2/"));
    const std::string cookie = logged_in.header("set-cookie");
    QVERIFY2(cookie.starts_with("quillomatic_session=") &&
                 cookie.find("; HttpOnly; SameSite=Strict") != std::string::npos,
             cookie.c_str());
    QVERIFY(browser.get("/quillomatic2/").body.find("<h1>Your papers</h1>") != std::string::npos);
}

// Without a script: a paper made, changed and deleted through the forms;
// each change is in the fetch and in the history.
void TestServerPages::papers_made_changed_and_deleted() {
    Browser browser(server_.port());
    // The get only loads a page with a form token. The login below sets the session cookie for
    // every later request.
    browser.get("/quillomatic2/users/login");
    browser.post("/quillomatic2/users/login", "token=" + browser.token() + "&" + login_fields);
    QVERIFY(browser.get("/quillomatic2/new").body.find("<h1>New paper</h1>") != std::string::npos);
    // The same token is still accepted after other pages load, for new, edit and delete alike.
    const std::string token = browser.token();
    QCOMPARE(browser.post("/quillomatic2/new", "title=x&text=y&color=11270143").status, 403);

    const HttpReply made = browser.post(
        "/quillomatic2/new", "token=" + token + "&title=Hello&text=a%0D%0Ab&color=16711378");
    QCOMPARE(made.status, 303);
    const std::string location = made.header("location");
    QVERIFY2(QRegularExpression("^/quillomatic2/papers/\\d{17}$")
                 .match(QString::fromStdString(location))
                 .hasMatch(),
             location.c_str());
    const std::string id = location.substr(location.size() - 17);
    // The fetch gives title and body as %XX bytes and colour and id as plain text, the same form
    // post_of_paper writes.
    const std::string post = "<post><title>%48%65%6C%6C%6F</title><body>%61%0D%0A%62</body>"
                             "<color>16711378</color><paperid>" +
                             id + "</paperid></post>";
    QCOMPARE(browser.get("/quillomatic2/posts/getquillomatic").body, "<xml>" + post + "</xml>");
    QVERIFY(browser.get(location).body.find("<p class=\"text\">a\r\nb</p>") != std::string::npos);

    // A colour that is none of the sets is refused, and the form keeps the text.
    const HttpReply refused =
        browser.post(location + "/edit", "token=" + token + "&title=T&text=kept+text&color=1");
    QCOMPARE(refused.status, 400);
    QVERIFY(refused.body.find(">\nkept text</textarea>") != std::string::npos);
    QCOMPARE(browser.post(location + "/edit", "title=T&text=changed&color=15065599").status, 403);
    // This edit sends a bare LF. The fetch below shows it stored as CR LF, with " changed"
    // appended.
    QCOMPARE(browser
                 .post(location + "/edit",
                       "token=" + token + "&title=Hello&text=a%0Ab+changed&color=15065599")
                 .status,
             303);
    QCOMPARE(browser.get("/quillomatic2/posts/getquillomatic").body,
             "<xml><post><title>%48%65%6C%6C%6F</title><body>%61%0D%0A%62%20%63%68%61%6E%67%65%64"
             "</body><color>15065599</color><paperid>" +
                 id + "</paperid></post></xml>");

    // Another site's form has no token: the paper stays.
    QCOMPARE(browser.post(location + "/delete", "").status, 403);
    QCOMPARE(browser.post(location + "/delete", "token=" + std::string(64, '0')).status, 403);
    QCOMPARE(browser.get(location).status, 200);
    QCOMPARE(browser.post(location + "/delete", "token=" + token).status, 303);
    // After the delete the account's fetch is an empty document, and the paper's page is a 404.
    QCOMPARE(browser.get("/quillomatic2/posts/getquillomatic").body, std::string("<xml></xml>"));
    QCOMPARE(browser.get(location).status, 404);
    const CommandResult history = run_server_command(binary, data_.args({"--history", "hana"}));
    // A '.' does not match a newline here, so the three entries must sit on consecutive lines,
    // newest first. The edit is logged as submit, and the refused edits add no line in between.
    QVERIFY2(QString::fromStdString(history.output)
                 .contains(QRegularExpression("delete, 1 post changed\n.*submit, 1 post "
                                              "changed\n.*create, 1 post changed\n")),
             history.output.c_str());
}

// Papers made within the same milliseconds as others of the account get the
// next free moment's id; no post of the account is replaced.
void TestServerPages::new_paper_takes_a_free_id() {
    // This plays the notes program, using login_request and submit_request instead of forms.
    HttpConnection desktop;
    QVERIFY(desktop.connect(server_.port()));
    const std::string session =
        session_cookie_of(desktop.exchange(login_request("hana", "hana's password")).value());
    // The ids of the next 900 milliseconds, each already a paper.
    const QDateTime start = QDateTime::currentDateTime();
    constexpr int taken_ms = 900;
    std::set<std::string> taken;
    std::string document = "<xml>";
    for (int ms = 0; ms < taken_ms; ++ms) {
        // A 17-character id for each millisecond from start, such as 20240501120000123. All 900
        // ids go in one submitted document.
        const std::string id = start.addMSecs(ms).toString("yyyyMMddhhmmsszzz").toStdString();
        taken.insert(id);
        document += post_xml(id, "kept " + id);
    }
    document += "</xml>";
    QCOMPARE(desktop.exchange(submit_request(document, session))->status, 200);

    Browser browser(server_.port());
    browser.get("/quillomatic2/");
    browser.post("/quillomatic2/users/login", "token=" + browser.token() + "&" + login_fields);
    browser.get("/quillomatic2/new");
    // If the post comes within those 900 ms, its own moment's id is already taken. The server must
    // then give start + 900 ms, the first free one. For example, start at 12:00:00.000 and post at
    // .400 gives an id ending 12:00:00.900. If it comes later, the test only checks that the id is
    // not one of the taken ones.
    const qint64 asked_after_ms = start.msecsTo(QDateTime::currentDateTime());
    const HttpReply made = browser.post(
        "/quillomatic2/new", "token=" + browser.token() + "&title=N&text=new&color=11270143");
    QCOMPARE(made.status, 303);
    const std::string id = made.header("location").substr(made.header("location").size() - 17);
    QVERIFY2(!taken.contains(id), id.c_str());
    if (asked_after_ms < taken_ms)
        QCOMPARE(id, start.addMSecs(taken_ms).toString("yyyyMMddhhmmsszzz").toStdString());
    const std::string fetched = browser.get("/quillomatic2/posts/getquillomatic").body;
    // Each of the 900 old posts is still fetched with its own text, so the new paper replaced none
    // of them.
    for (const std::string& old_id : taken)
        QVERIFY(fetched.find(post_xml(old_id, "kept " + old_id)) != std::string::npos);
    QVERIFY(fetched.find("<paperid>" + id + "</paperid>") != std::string::npos);
}

// The server's login forms are held to the same limit of failed attempts
// as the notes program's login, the right password included once refused.
void TestServerPages::browser_logins_are_limited() {
    // Own data and server, started with --login-attempts 2, so the limit is reached after two
    // failures.
    ServerData data;
    QCOMPARE(add_hana(data), 0);
    ServerRun server;
    QVERIFY(server.start(binary, data.args({"--login-attempts", "2"})));
    Browser browser(server.port());
    const std::string wrong =
        "data%5BUser%5D%5Busername%5D=hana&data%5BUser%5D%5Bpassword%5D=guess";
    for (int attempt = 0; attempt < 2; ++attempt) {
        // A fresh get before each attempt supplies the token. A refused login answers 200 with the
        // login page and its message.
        browser.get("/quillomatic2/");
        const HttpReply refused =
            browser.post("/quillomatic2/users/login", "token=" + browser.token() + "&" + wrong);
        QCOMPARE(refused.status, 200);
        QVERIFY(refused.body.find("Wrong user name or password.") != std::string::npos);
    }
    browser.get("/quillomatic2/");
    const HttpReply limited =
        browser.post("/quillomatic2/users/login", "token=" + browser.token() + "&" + login_fields);
    // The right password after the limit still gets 429, with a Retry-After header and no session
    // cookie.
    QCOMPARE(limited.status, 429);
    QVERIFY(!limited.header("retry-after").empty());
    QVERIFY(limited.header("set-cookie").find("quillomatic_session=") == std::string::npos);
}

// Runs the slots with a non-GUI Qt application object, initTestCase first.
QTEST_GUILESS_MAIN(TestServerPages)
#include "test_server_pages.moc"
