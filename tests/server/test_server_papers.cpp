// The papers as the server's pages show and change them: posts read and
// written the way the notes program does, and pages that escape every
// value and carry their form tokens.

#include "document.h"
#include "html.h"
#include "paper_pages.h"
#include "web_files.h"

#include <QRegularExpression>
#include <QTest>

namespace {

// Tests, without a server, the helpers behind the papers pages. They cover how a Paper turns into
// the notes program's post XML and back, the line-ending conversion, ids made from a local
// millisecond time, search matching, ordering and path escaping. They also test the HTML built by
// papers_page, paper_page, paper_form_page and no_such_paper_page. Every page is built with the
// same prefix and a fixed 64-character token, so forms_carry_token can count the exact hidden
// field. The last test adds the sizes of the served web files to a page's size.
const std::string prefix = "/quillomatic2";
const std::string token = std::string(64, 'f');

// Converts to QString for its count, contains and indexOf.
QString page_text(const std::string& html) {
    return QString::fromStdString(html);
}

// Every form that posts carries the token.
bool forms_carry_token(const std::string& html) {
    const QString text = page_text(html);
    const QString token_field =
        "<input type=\"hidden\" name=\"token\" value=\"" + QString::fromStdString(token) + "\">";
    // Only post forms are counted, so a get form such as the search needs no token. A page with no
    // post form fails, so every page tested must have one.
    return text.count("<form method=\"post\"") == text.count(token_field) &&
           text.count(token_field) > 0;
}

} // namespace

class TestServerPapers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void post_round_trip();
    void with_crlf_data();
    void with_crlf();
    void paper_id_at_data();
    void paper_id_at();
    void paper_matches_data();
    void paper_matches();
    void newest_first();
    void path_segment();
    void pages_escape_every_value();
    void form_keeps_the_text();
    void search_without_script();
    void pages_are_small();
};

void TestServerPapers::post_round_trip() {
    // Fields in order: id, title, text, colour. The title holds HTML specials and the text holds
    // CR LF, UTF-8 and '%', all of which must come back unchanged.
    const Paper paper{"20240501120000000", "Tom & <Jerry>", "ab\r\nメモ 100%", "16711378"};
    const std::string post = post_of_paper(paper);
    // As the notes program writes it: every byte of title and text as %XX.
    QVERIFY(post.starts_with("<post><title>%54%6F%6D%20%26%20%3C"));
    QVERIFY(post.find("<body>%61%62%0D%0A%E3%83%A1") != std::string::npos);
    QVERIFY(post.ends_with("<color>16711378</color><paperid>20240501120000000</paperid></post>"));
    const std::string document = "<xml>" + post + "</xml>";
    // split_document must find exactly the one post and read its id.
    const SplitDocument split = split_document(document);
    QVERIFY(split.problem.empty());
    QCOMPARE(split.posts.size(), size_t(1));
    QCOMPARE(split.posts[0].paper_id, std::string_view(paper.id));
    const Paper read = paper_of_post({paper.id, post});
    QCOMPARE(read.title, paper.title);
    QCOMPARE(read.text, paper.text);
    QCOMPARE(read.color, paper.color);
    // color_set_of yields nothing for a value that is not a set's colour.
    QCOMPARE(color_set_of(read.color)->name, "Blue");
    QVERIFY(!color_set_of("123"));
}

void TestServerPapers::with_crlf_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("sent");
    // A lone LF and a lone CR each become CR LF, and an existing CR LF stays one pair. For
    // example, "\n\r\n\r" becomes three CR LF pairs.
    QTest::newRow("LF") << QByteArray("a\nb") << QByteArray("a\r\nb");
    QTest::newRow("CR LF stays") << QByteArray("a\r\nb") << QByteArray("a\r\nb");
    QTest::newRow("CR") << QByteArray("a\rb") << QByteArray("a\r\nb");
    QTest::newRow("empty lines") << QByteArray("\n\r\n\r") << QByteArray("\r\n\r\n\r\n");
    QTest::newRow("CR LF then LF") << QByteArray("a\r\n\nb") << QByteArray("a\r\n\r\nb");
}

void TestServerPapers::with_crlf() {
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, sent);
    // The :: calls the free function, not the test slot with the same name; the same holds for the
    // later tests.
    QCOMPARE(QByteArray::fromStdString(::with_crlf(text.toStdString())), sent);
}

void TestServerPapers::paper_id_at_data() {
    QTest::addColumn<qint64>("local_ms");
    QTest::addColumn<QString>("id");
    // The input is milliseconds of local time, giving a 17-digit id with four digits of year and
    // three of milliseconds. For example, 1714564800123 gives 20240501120000123.
    QTest::newRow("1970") << qint64(0) << "19700101000000000";
    QTest::newRow("with milliseconds") << qint64(1714564800123) << "20240501120000123";
    QTest::newRow("last moment of a year") << qint64(1735689599999) << "20241231235959999";
}

void TestServerPapers::paper_id_at() {
    QFETCH(qint64, local_ms);
    QFETCH(QString, id);
    QCOMPARE(QString::fromStdString(::paper_id_at(local_ms)), id);
    // made_at gives the date and the time to the minute, dropping seconds and milliseconds;
    // 20240501120000123 gives "2024-05-01 12:00".
    QCOMPARE(QString::fromStdString(made_at(id.toStdString())),
             id.left(4) + "-" + id.mid(4, 2) + "-" + id.mid(6, 2) + " " + id.mid(8, 2) + ":" +
                 id.mid(10, 2));
}

void TestServerPapers::paper_matches_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("matches");
    // The paper: title "Shopping", text "Buy milk\r\nand bread".
    QTest::newRow("no query") << "" << true;
    QTest::newRow("a word of the text") << "milk" << true;
    QTest::newRow("any case") << "MILK" << true;
    QTest::newRow("a word of the title") << "shop" << true;
    QTest::newRow("every word, anywhere") << " bread  shopping " << true;
    QTest::newRow("one word missing") << "milk cheese" << false;
    QTest::newRow("not across title and text") << "ingbuy" << false;
}

void TestServerPapers::paper_matches() {
    QFETCH(QString, query);
    QFETCH(bool, matches);
    const Paper paper{"1", "Shopping", "Buy milk\r\nand bread", "0"};
    QCOMPARE(::paper_matches(paper, query.toStdString()), matches);
}

void TestServerPapers::newest_first() {
    // The two dated ids come first, newest first, and the other ids follow in the order x, then
    // abc.
    std::vector<Paper> papers = {{"20230101000000000", "", "", ""},
                                 {"x", "", "", ""},
                                 {"20240101000000000", "", "", ""},
                                 {"abc", "", "", ""}};
    sort_newest_first(papers);
    QStringList ids;
    for (const Paper& paper : papers)
        ids << QString::fromStdString(paper.id);
    QCOMPARE(ids, QStringList({"20240101000000000", "20230101000000000", "x", "abc"}));
}

void TestServerPapers::path_segment() {
    QCOMPARE(::path_segment("20240101120000000"), std::string("20240101120000000"));
    // Space, '/', '?', '#', '"' and '<' become %XX with uppercase hex, while letters, digits and
    // dots stay. A non-ASCII character becomes one %XX for each of its UTF-8 bytes.
    QCOMPARE(::path_segment("a b/../?#\"<"), std::string("a%20b%2F..%2F%3F%23%22%3C"));
    QCOMPARE(::path_segment("メ"), std::string("%E3%83%A1"));
}

// A stored title, text, colour or id can hold anything a client sent: on
// every page it stays text, and nothing but the server's own script runs.
void TestServerPapers::pages_escape_every_value() {
    // Every field holds markup, the id and the colour included.
    const Paper hostile{"1\"><script>alert(1)</script>", "<script>alert(2)</script>",
                        "</textarea><script>alert(3)</script>\r\n<img src=x onerror=alert(4)>",
                        "1\"><script>alert(5)</script>"};
    // The search query and the form's message are hostile too, and each page must carry its token.
    const std::vector<std::string> pages = {
        papers_page(prefix, token, {hostile}, ""),
        papers_page(prefix, token, {hostile}, "<script>alert(6)</script>"),
        paper_page(prefix, token, hostile),
        paper_form_page(prefix, token, hostile, "<script>alert(7)</script>"),
        paper_form_page(prefix, token, Paper{}, ""),
        no_such_paper_page(prefix, token)};
    for (const std::string& page : pages) {
        const QString text = page_text(page);
        QVERIFY2(forms_carry_token(page), page.c_str());
        // The only script tag allowed is the external pages.js with its version query.
        QCOMPARE(text.count("<script"), 1);
        QVERIFY(text.contains("<script src=\"/quillomatic2/static/pages.js?v="));
        QVERIFY(!text.contains("<script>") && !text.contains("<img"));
        // No inline style: the pages' policy would refuse it.
        QVERIFY(!text.contains("style=") && !text.contains("<style"));
    }
    // A hostile id in a link is escaped as a path segment.
    QVERIFY(page_text(pages[0]).contains("href=\"/quillomatic2/papers/1%22%3E%3Cscript%3E"));
    // The text is escaped as HTML, and its CR LF stays as it is.
    QVERIFY(page_text(pages[2]).contains(
        "&lt;/textarea&gt;&lt;script&gt;alert(3)&lt;/script&gt;\r\n&lt;img src=x"));
}

// The form shows a paper's text as it is, also one that starts with an
// empty line (which the browser would otherwise drop), and the colour it
// has when that is none of the sets.
void TestServerPapers::form_keeps_the_text() {
    const Paper paper{"20240101120000000", "T", "\r\nsecond line", "4210752"};
    const QString form = page_text(paper_form_page(prefix, token, paper, ""));
    // The newline after the opening tag is the one a browser drops, so the text's own leading CR
    // LF survives.
    QVERIFY(form.contains("rows=\"12\">\n\r\nsecond line</textarea>"));
    QVERIFY(form.contains("action=\"/quillomatic2/papers/20240101120000000/edit\""));
    // A colour outside the sets adds a sixth, checked "Custom color" radio. A set's colour gives
    // only five.
    QVERIFY(form.contains("value=\"4210752\" checked> Custom color"));
    QCOMPARE(form.count("type=\"radio\""), 6);
    const QString new_form =
        page_text(paper_form_page(prefix, token, Paper{{}, {}, {}, "11270143"}, ""));
    QVERIFY(new_form.contains("action=\"/quillomatic2/new\""));
    QVERIFY(new_form.contains("value=\"11270143\" checked> Yellow"));
    QCOMPARE(new_form.count("type=\"radio\""), 5);
}

void TestServerPapers::search_without_script() {
    const std::vector<Paper> papers = {{"20240101120000000", "Shopping", "milk", "11270143"},
                                       {"20240102120000000", "Work", "call Bob", "15065599"}};
    const QString all = page_text(papers_page(prefix, token, papers, ""));
    QVERIFY(all.contains("2 papers"));
    // Newest first.
    QVERIFY(all.indexOf("Work") < all.indexOf("Shopping"));
    QVERIFY(all.contains("<li class=\"card red\">"));
    const QString found = page_text(papers_page(prefix, token, papers, "MILK"));
    // With a query, the count shows the matches out of all papers, and the query stays in the
    // search field.
    QVERIFY(found.contains("1 of 2 papers match"));
    QVERIFY(found.contains("value=\"MILK\""));
    QVERIFY(found.contains(">Shopping<") && !found.contains(">Work<"));
}

// A list of 40 papers of a few lines, with the style sheet, the script and
// the icon it loads, stays under 50 KB.
void TestServerPapers::pages_are_small() {
    std::vector<Paper> papers;
    for (int i = 0; i < 40; ++i)
        papers.push_back({"202401011200000" + std::to_string(10 + i), "Paper " + std::to_string(i),
                          std::string(250, 'x'), "13696221"});
    std::size_t bytes = papers_page(prefix, token, papers, "").size();
    for (const char* name : {"pages.css", "pages.js", "icon.svg"}) {
        // web_file returns null for an unknown name, as the check for nothing.css at the end
        // shows.
        const WebFile* file = web_file(name);
        QVERIFY(file && !file->text.empty());
        bytes += file->text.size();
    }
    qInfo("a list of 40 papers with its files: %zu bytes", bytes);
    // The limit counts 50 KB as 50,000 bytes.
    QVERIFY(bytes < 50 * 1000);
    QVERIFY(!web_file("nothing.css"));
}

// Runs the slots without any Qt application object, since only plain functions are tested.
QTEST_APPLESS_MAIN(TestServerPapers)
#include "test_server_papers.moc"
