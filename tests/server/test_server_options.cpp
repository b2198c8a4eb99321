/*
 * Tests the server's command-line parser, the byte-size reader and the timestamp parser. Each
 * options row splits its argument text on spaces, feeds it to parse_server_options, and flattens
 * the parsed options into one summary string, or on error takes the start of the message, then
 * compares it with the expected text. The limits rows do the same for the serving limits and proxy
 * list. The size and moment rows call read_size and parse_moment directly, where 0 and an empty
 * result mean refused, and each accepted moment must survive formatting and parsing again.
 */
#include "moment.h"
#include "options.h"

#include <QTest>

#include <string>
#include <vector>

namespace {

// Splits on spaces and drops empty pieces, so "" gives no arguments and no argument can hold a
// space.
std::vector<std::string> split(const QString& args) {
    std::vector<std::string> out;
    for (const QString& arg : args.split(u' ', Qt::SkipEmptyParts))
        out.push_back(arg.toStdString());
    return out;
}

// Looks the name up by the enum's integer value, so the 12 names must keep the order of Command's
// enumerators.
const char* command_name(Command command) {
    static const char* const names[] = {"serve",  "add",     "delete",  "password",
                                        "list",   "history", "restore", "backup",
                                        "export", "import",  "help",    "version"};
    return names[int(command)];
}

} // namespace

class TestServerOptions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void options_data();
    void options();
    void limits_data();
    void limits();
    void sizes_data();
    void sizes();
    void moments_data();
    void moments();
};

void TestServerOptions::options_data() {
    QTest::addColumn<QString>("args");
    // host port prefix data-or-database registration command user, or the
    // error's start
    QTest::addColumn<QString>("summary");
    // data_dir and database are joined without a space, so an empty pair shows as two spaces in a
    // row, as after the prefix here.
    QTest::newRow("defaults") << ""
                              << "127.0.0.1 8642 /quillomatic2  0 serve ";
    QTest::newRow("listen and data") << "--listen 0.0.0.0:80 --data /srv/q"
                                     << "0.0.0.0 80 /quillomatic2 /srv/q 0 serve ";
    QTest::newRow("any free port") << "--listen 127.0.0.1:0"
                                   << "127.0.0.1 0 /quillomatic2  0 serve ";
    QTest::newRow("IPv6") << "--listen [::1]:9000"
                          << "::1 9000 /quillomatic2  0 serve ";
    // A prefix of "/" is expected to become empty, which leaves three spaces between the port and
    // the registration flag.
    QTest::newRow("root prefix") << "--prefix /"
                                 << "127.0.0.1 8642   0 serve ";
    QTest::newRow("prefix trailing slash") << "--prefix /a/b/"
                                           << "127.0.0.1 8642 /a/b  0 serve ";
    QTest::newRow("registration and user") << "--open-registration --add-user bob"
                                           << "127.0.0.1 8642 /quillomatic2  1 add bob";
    QTest::newRow("delete user") << "--delete-user bob"
                                 << "127.0.0.1 8642 /quillomatic2  0 delete bob";
    QTest::newRow("set password") << "--set-password bob"
                                  << "127.0.0.1 8642 /quillomatic2  0 password bob";
    QTest::newRow("list users") << "--data /d --list-users"
                                << "127.0.0.1 8642 /quillomatic2 /d 0 list ";
    QTest::newRow("history") << "--history bob"
                             << "127.0.0.1 8642 /quillomatic2  0 history bob";
    // The moment given to --restore does not appear in the summary; only the user does.
    QTest::newRow("restore") << "--restore bob 2024-05-01T12:00:03Z"
                             << "127.0.0.1 8642 /quillomatic2  0 restore bob";
    QTest::newRow("backup") << "--backup /tmp/b.db"
                            << "127.0.0.1 8642 /quillomatic2  0 backup ";
    QTest::newRow("PostgreSQL") << "--database postgresql://q@db.example/notes"
                                << "127.0.0.1 8642 /quillomatic2 postgresql://q@db.example/notes 0 "
                                   "serve ";
    QTest::newRow("export") << "--export /tmp/a.db"
                            << "127.0.0.1 8642 /quillomatic2  0 export ";
    QTest::newRow("import into PostgreSQL")
        << "--database postgresql:// --import /tmp/a.db"
        << "127.0.0.1 8642 /quillomatic2 postgresql:// 0 import ";
    QTest::newRow("help") << "--help"
                          << "127.0.0.1 8642 /quillomatic2  0 help ";
    QTest::newRow("port too big") << "--listen 127.0.0.1:65536"
                                  << "--listen wants";
    QTest::newRow("negative port") << "--listen 127.0.0.1:-1"
                                   << "--listen wants";
    QTest::newRow("port not a number") << "--listen localhost:http"
                                       << "--listen wants";
    QTest::newRow("no port") << "--listen 127.0.0.1"
                             << "--listen wants";
    QTest::newRow("relative prefix") << "--prefix q2"
                                     << "--prefix wants";
    QTest::newRow("prefix with query") << "--prefix /a?b"
                                       << "--prefix wants";
    QTest::newRow("prefix with a quote") << "--prefix /a\"b"
                                         << "--prefix wants";
    QTest::newRow("value missing") << "--data"
                                   << "--data needs a value";
    QTest::newRow("unknown option") << "--verbose"
                                    << "unknown option";
    QTest::newRow("cert without key") << "--cert c.pem"
                                      << "--cert and --key";
    // A user name of 65 characters is expected to be refused.
    QTest::newRow("user name too long") << "--add-user " + QString(65, u'x') << "--add-user:";
    QTest::newRow("two commands") << "--add-user a --delete-user b"
                                  << "give one command";
    QTest::newRow("export and import") << "--export a.db --import b.db"
                                       << "give one command";
    // Both setting a data directory and a database is refused.
    QTest::newRow("data and database") << "--data /d --database postgresql://"
                                       << "--data and --database exclude each other";
    QTest::newRow("restore without moment") << "--restore bob"
                                            << "--restore wants";
    QTest::newRow("restore with a bad moment") << "--restore bob yesterday"
                                               << "--restore wants";
}

void TestServerOptions::options() {
    QFETCH(QString, args);
    QFETCH(QString, summary);
    const ParsedOptions parsed = parse_server_options(split(args));
    const ServerOptions& o = parsed.options;
    // On error only as many characters as the expected text has are compared, so rows give just
    // the start of the message.
    const std::string got = !parsed.error.empty()
                                ? parsed.error.substr(0, size_t(summary.size()))
                                : o.host + " " + std::to_string(o.port) + " " + o.prefix + " " +
                                      o.data_dir + o.database + " " +
                                      (o.open_registration ? "1" : "0") + " " +
                                      command_name(o.command) + " " + o.user;
    QCOMPARE(QString::fromStdString(got), summary);
}

void TestServerOptions::limits_data() {
    // The serving limits as "max-body attempts connections per-address proxies".
    QTest::addColumn<QString>("args");
    QTest::addColumn<QString>("limits");
    // The default body limit is 64 << 20 bytes; the trailing space precedes an empty proxy list.
    QTest::newRow("defaults") << ""
                              << "67108864 10 10000 64 ";
    QTest::newRow("set") << "--max-body 1M --login-attempts 3 --max-connections 500 "
                            "--max-per-address 8"
                         << "1048576 3 500 8 ";
    // A v4-mapped proxy is expected to be stored in its IPv4 form, and each proxy is kept in the
    // order given.
    QTest::newRow("proxies, v4-mapped written plainly")
        << "--trusted-proxy 127.0.0.1 --trusted-proxy ::ffff:10.0.0.1 --trusted-proxy ::1"
        << "67108864 10 10000 64 127.0.0.1,10.0.0.1,::1,";
    // Body limits below 64K or above 1G are expected to be refused.
    QTest::newRow("body below 64K") << "--max-body 1000"
                                    << "error";
    QTest::newRow("body above 1G") << "--max-body 2G"
                                   << "error";
    QTest::newRow("no attempts") << "--login-attempts 0"
                                 << "error";
    QTest::newRow("attempts not a number") << "--login-attempts ten"
                                           << "error";
    QTest::newRow("connections 0") << "--max-connections 0"
                                   << "error";
    QTest::newRow("proxy not an address") << "--trusted-proxy proxy.example"
                                          << "error";
}

void TestServerOptions::limits() {
    QFETCH(QString, args);
    QFETCH(QString, limits);
    const ParsedOptions parsed = parse_server_options(split(args));
    const ServerOptions& o = parsed.options;
    std::string got = std::to_string(o.max_body) + " " + std::to_string(o.login_attempts) + " " +
                      std::to_string(o.max_connections) + " " + std::to_string(o.max_per_address) +
                      " ";
    for (const std::string& proxy : o.trusted_proxies)
        got += proxy + ",";
    // Any parse error replaces the whole line with "error", so the error text itself is not
    // checked here.
    QCOMPARE(QString::fromStdString(parsed.error.empty() ? got : "error"), limits);
}

void TestServerOptions::sizes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qulonglong>("bytes");
    // K, M, MiB and G are powers of 1024: 512K is 524288 bytes.
    QTest::newRow("bytes") << "65536" << 65536ULL;
    QTest::newRow("K") << "512K" << 512ULL * 1024;
    QTest::newRow("M") << "64M" << (64ULL << 20);
    QTest::newRow("MiB") << "64MiB" << (64ULL << 20);
    QTest::newRow("G") << "1G" << (1ULL << 30);
    QTest::newRow("empty") << "" << 0ULL;
    QTest::newRow("unit alone") << "M" << 0ULL;
    // Only the listed suffixes are read; "64MB" and a bare unit give 0.
    QTest::newRow("unknown unit") << "64MB" << 0ULL;
    QTest::newRow("negative") << "-1M" << 0ULL;
    // A size too large to hold is refused with 0 rather than wrapping.
    QTest::newRow("huge") << "99999999999G" << 0ULL;
}

void TestServerOptions::sizes() {
    QFETCH(QString, text);
    QFETCH(qulonglong, bytes);
    QCOMPARE(qulonglong(read_size(text.toStdString())), bytes);
}

void TestServerOptions::moments_data() {
    QTest::addColumn<QString>("text");
    // -1 marks a refused text, since a valid moment never comes out negative here.
    QTest::addColumn<qlonglong>("ms"); // -1: refused
    QTest::newRow("as written") << "2024-05-01T12:00:03.250Z" << 1714564803250LL;
    QTest::newRow("no milliseconds") << "2024-05-01T12:00:03Z" << 1714564803000LL;
    // A space in place of T and a missing Z are still read as the same moment.
    QTest::newRow("space, no Z") << "2024-05-01 12:00:03" << 1714564803000LL;
    QTest::newRow("epoch") << "1970-01-01T00:00:00Z" << 0LL;
    QTest::newRow("leap day") << "2024-02-29T00:00:00Z" << 1709164800000LL;
    QTest::newRow("no leap day") << "2023-02-29T00:00:00Z" << -1LL;
    QTest::newRow("hour 24") << "2024-05-01T24:00:00Z" << -1LL;
    QTest::newRow("before 1970") << "1969-12-31T23:59:59Z" << -1LL;
    QTest::newRow("date only") << "2024-05-01" << -1LL;
    // A fraction must have exactly three digits.
    QTest::newRow("two digit fraction") << "2024-05-01T12:00:03.25Z" << -1LL;
    QTest::newRow("words") << "yesterday" << -1LL;
}

void TestServerOptions::moments() {
    QFETCH(QString, text);
    QFETCH(qlonglong, ms);
    const auto parsed = parse_moment(text.toStdString());
    QCOMPARE(parsed.value_or(-1), ms);
    // Formatting an accepted moment and parsing it again must give back the same milliseconds.
    if (parsed)
        QCOMPARE(parse_moment(format_moment(*parsed)), parsed);
}

QTEST_APPLESS_MAIN(TestServerOptions)
#include "test_server_options.moc"
