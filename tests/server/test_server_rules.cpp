#include "cookies.h"
#include "document.h"
#include "form.h"
#include "login_limiter.h"
#include "options.h"

#include <QTest>

#include <optional>
#include <string>

Q_DECLARE_METATYPE(std::string)

namespace {

QString shown(const std::optional<FormFields>& fields) {
    if (!fields)
        return QStringLiteral("<malformed>");
    QStringList pairs;
    for (const auto& [name, value] : *fields)
        pairs << QString::fromStdString(name + "=" + value);
    return pairs.join(u'|');
}

std::vector<std::string> split(const QString& args) {
    std::vector<std::string> out;
    for (const QString& arg : args.split(u' ', Qt::SkipEmptyParts))
        out.push_back(arg.toStdString());
    return out;
}

} // namespace

class TestServerRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void decode_form_data();
    void decode_form();
    void encode_round_trip();
    void document_problem_data();
    void document_problem();
    void cookie_value_data();
    void cookie_value();
    void session_cookie_attributes();
    void options_data();
    void options();
    void limiter_data();
    void limiter();
    void limiter_memory_bounded();
};

void TestServerRules::decode_form_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("fields");
    QTest::newRow("empty") << QByteArray() << "";
    QTest::newRow("login as the notes program sends it")
        << QByteArray("data[User][username]=a%20b&data%5BUser%5D%5Bpassword%5D=p%26%3D%2B%25")
        << "data[User][password]=p&=+%|data[User][username]=a b";
    QTest::newRow("plus is a space") << QByteArray("a=x+y") << "a=x y";
    QTest::newRow("lower-case hex") << QByteArray("a=%3c%3E") << "a=<>";
    QTest::newRow("value keeps later equals signs") << QByteArray("a=b=c") << "a=b=c";
    QTest::newRow("name without value") << QByteArray("a&b=") << "a=|b=";
    QTest::newRow("empty pairs skipped") << QByteArray("&&a=1&") << "a=1";
    QTest::newRow("document double-encoded")
        << QByteArray("data[Param][xmldata]=%3Cxml%3E%3Cbody%3E%2561%2562%3C/body%3E%3C/xml%3E")
        << "data[Param][xmldata]=<xml><body>%61%62</body></xml>";
    QTest::newRow("nul byte decoded") << QByteArray("a=%00") << QString("a=") + QChar(0);
    QTest::newRow("percent at end") << QByteArray("a=%") << "<malformed>";
    QTest::newRow("percent with one digit") << QByteArray("a=%4") << "<malformed>";
    QTest::newRow("percent with non-hex") << QByteArray("a=%zz") << "<malformed>";
    QTest::newRow("bad escape in name") << QByteArray("%g1=a") << "<malformed>";
    QTest::newRow("name twice") << QByteArray("a=1&a=2") << "<malformed>";
    QTest::newRow("same name once encoded") << QByteArray("a[b]=1&a%5Bb%5D=2") << "<malformed>";
}

void TestServerRules::decode_form() {
    QFETCH(QByteArray, body);
    QFETCH(QString, fields);
    QCOMPARE(shown(::decode_form(body.toStdString())), fields);
}

void TestServerRules::encode_round_trip() {
    std::string all_bytes;
    for (int c = 0; c < 256; ++c)
        all_bytes += static_cast<char>(c);
    const std::string encoded = form_encode(all_bytes);
    QVERIFY(encoded.find_first_of("&= ") == std::string::npos);
    QCOMPARE(form_decode(encoded), std::optional<std::string>(all_bytes));
    QCOMPARE(form_encode("a b&c"), std::string("a+b%26c"));
}

void TestServerRules::document_problem_data() {
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("empty document") << QByteArray("<xml></xml>") << true;
    QTest::newRow("one post")
        << QByteArray("<xml><post><title>%61</title><body>%62</body><color>15065599</color>"
                      "<paperid>20240101120000000</paperid></post></xml>")
        << true;
    QTest::newRow("blanks around") << QByteArray(" \r\n<xml></xml>\n") << true;
    QTest::newRow("UTF-8 text") << QByteArray("<xml>メモ é</xml>") << true;
    QTest::newRow("nothing") << QByteArray() << false;
    QTest::newRow("no end tag") << QByteArray("<xml><post>") << false;
    QTest::newRow("other root") << QByteArray("<doc></xml>") << false;
    QTest::newRow("text after end") << QByteArray("<xml></xml>junk") << false;
    QTest::newRow("nul byte") << QByteArray("<xml>\0</xml>", 12) << false;
    QTest::newRow("control character") << QByteArray("<xml>\x1b</xml>") << false;
    QTest::newRow("latin-1 byte") << QByteArray("<xml>\xe9</xml>") << false;
    QTest::newRow("overlong slash") << QByteArray("<xml>\xc0\xaf</xml>") << false;
    QTest::newRow("surrogate") << QByteArray("<xml>\xed\xa0\x80</xml>") << false;
    QTest::newRow("cut sequence") << QByteArray("<xml>\xe3\x83</xml>") << false;
    QTest::newRow("bracket inside tag") << QByteArray("<xml><a<b></xml>") << false;
    QTest::newRow("stray closing bracket") << QByteArray("<xml>a>b</xml>") << false;
}

void TestServerRules::document_problem() {
    QFETCH(QByteArray, document);
    QFETCH(bool, accepted);
    QCOMPARE(::document_problem(document.toStdString()).empty(), accepted);
}

void TestServerRules::cookie_value_data() {
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("value");
    QTest::newRow("none") << ""
                          << "";
    QTest::newRow("alone") << "quillomatic_session=abc"
                           << "abc";
    QTest::newRow("among others") << "a=1; quillomatic_session=abc; b=2"
                                  << "abc";
    QTest::newRow("no blanks") << "a=1;quillomatic_session=abc"
                               << "abc";
    QTest::newRow("longer name is another cookie") << "xquillomatic_session=abc"
                                                   << "";
    QTest::newRow("name without value") << "quillomatic_session"
                                        << "";
    QTest::newRow("first of two") << "quillomatic_session=a; quillomatic_session=b"
                                  << "a";
}

void TestServerRules::cookie_value() {
    QFETCH(QString, header);
    QFETCH(QString, value);
    QCOMPARE(QString::fromStdString(::cookie_value(header.toStdString(), session_cookie_name)),
             value);
}

void TestServerRules::session_cookie_attributes() {
    QCOMPARE(session_cookie("t0k", "/quillomatic2", 60, false),
             std::string("quillomatic_session=t0k; Max-Age=60; Path=/quillomatic2; HttpOnly; "
                         "SameSite=Lax"));
    QCOMPARE(
        expired_session_cookie("", true),
        std::string("quillomatic_session=; Max-Age=0; Path=/; HttpOnly; SameSite=Lax; Secure"));
    QCOMPARE(html_escape("<a href=\"x\">&'"),
             std::string("&lt;a href=&quot;x&quot;&gt;&amp;&#39;"));
}

void TestServerRules::options_data() {
    QTest::addColumn<QString>("args");
    QTest::addColumn<QString>("summary"); // host port prefix data registration user, or error
    QTest::newRow("defaults") << ""
                              << "127.0.0.1 8642 /quillomatic2  0 ";
    QTest::newRow("listen and data") << "--listen 0.0.0.0:80 --data /srv/q"
                                     << "0.0.0.0 80 /quillomatic2 /srv/q 0 ";
    QTest::newRow("any free port") << "--listen 127.0.0.1:0"
                                   << "127.0.0.1 0 /quillomatic2  0 ";
    QTest::newRow("IPv6") << "--listen [::1]:9000"
                          << "::1 9000 /quillomatic2  0 ";
    QTest::newRow("root prefix") << "--prefix /"
                                 << "127.0.0.1 8642   0 ";
    QTest::newRow("prefix trailing slash") << "--prefix /a/b/"
                                           << "127.0.0.1 8642 /a/b  0 ";
    QTest::newRow("registration and user") << "--open-registration --add-user bob"
                                           << "127.0.0.1 8642 /quillomatic2  1 bob";
    QTest::newRow("port too big") << "--listen 127.0.0.1:65536"
                                  << "error";
    QTest::newRow("negative port") << "--listen 127.0.0.1:-1"
                                   << "error";
    QTest::newRow("port not a number") << "--listen localhost:http"
                                       << "error";
    QTest::newRow("no port") << "--listen 127.0.0.1"
                             << "error";
    QTest::newRow("empty port") << "--listen 127.0.0.1:"
                                << "error";
    QTest::newRow("relative prefix") << "--prefix q2"
                                     << "error";
    QTest::newRow("prefix with query") << "--prefix /a?b"
                                       << "error";
    QTest::newRow("value missing") << "--data"
                                   << "error";
    QTest::newRow("unknown option") << "--verbose"
                                    << "error";
    QTest::newRow("cert without key") << "--cert c.pem"
                                      << "error";
    QTest::newRow("user name too long") << "--add-user " + QString(65, u'x') << "error";
}

void TestServerRules::options() {
    QFETCH(QString, args);
    QFETCH(QString, summary);
    const ParsedOptions parsed = parse_server_options(split(args));
    const ServerOptions& o = parsed.options;
    const std::string got = !parsed.error.empty()
                                ? "error"
                                : o.host + " " + std::to_string(o.port) + " " + o.prefix + " " +
                                      o.data_dir + " " + (o.open_registration ? "1" : "0") + " " +
                                      o.add_user;
    QCOMPARE(QString::fromStdString(got), summary);
}

void TestServerRules::limiter_data() {
    // Failures at the given seconds, then whether a login at `at` is allowed,
    // with a burst of 3 and one token back every 10 s.
    QTest::addColumn<QList<int>>("failures");
    QTest::addColumn<int>("at");
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<int>("wait");
    QTest::newRow("fresh address") << QList<int>{} << 0 << true << 0;
    QTest::newRow("two failures") << QList<int>{0, 0} << 0 << true << 0;
    QTest::newRow("burst used up") << QList<int>{0, 0, 0} << 0 << false << 10;
    QTest::newRow("partly refilled") << QList<int>{0, 0, 0} << 4 << false << 6;
    QTest::newRow("one token back") << QList<int>{0, 0, 0} << 10 << true << 0;
    QTest::newRow("spread out never blocks") << QList<int>{0, 10, 20, 30, 40} << 40 << true << 0;
    QTest::newRow("refill capped at burst")
        << QList<int>{0, 1000, 1000, 1000} << 1000 << false << 10;
}

void TestServerRules::limiter() {
    QFETCH(QList<int>, failures);
    QFETCH(int, at);
    QFETCH(bool, allowed);
    QFETCH(int, wait);
    LoginLimiter limiter(3, std::chrono::seconds(10));
    const LoginLimiter::Clock::time_point start{};
    for (const int second : failures)
        limiter.record_failure("10.0.0.1", start + std::chrono::seconds(second));
    const auto now = start + std::chrono::seconds(at);
    QCOMPARE(limiter.allows("10.0.0.1", now), allowed);
    QCOMPARE(std::chrono::ceil<std::chrono::seconds>(limiter.wait_time("10.0.0.1", now)).count(),
             wait);
    QVERIFY(limiter.allows("10.0.0.2", now));
}

void TestServerRules::limiter_memory_bounded() {
    LoginLimiter limiter(2, std::chrono::seconds(10), 100);
    const LoginLimiter::Clock::time_point start{};
    for (int i = 0; i < 1000; ++i)
        limiter.record_failure("a" + std::to_string(i), start);
    QCOMPARE(limiter.tracked_addresses(), size_t(100));
    limiter.record_failure("x", start);
    limiter.record_failure("x", start);
    QVERIFY(!limiter.allows("x", start));
}

QTEST_APPLESS_MAIN(TestServerRules)
#include "test_server_rules.moc"
