/*
 * Table-driven Qt tests of the server's pure text rules: form decoding and encoding, document
 * checks and splitting, cookie reading and building, submit planning, log quoting and percent
 * decoding. Each `_data` slot adds rows that QTest hands one at a time, through QFETCH, to the
 * slot of the same name. decode_form_in_pieces runs decode_form's table a second time, this time
 * through FormReader. The helpers shown and incoming_posts turn results and inputs into short
 * strings, so each row states its expectation as text.
 */
#include "cookies.h"
#include "document.h"
#include "form.h"
#include "html.h"
#include "log.h"
#include "pages.h"
#include "posts.h"

#include <QTest>

#include <deque>
#include <optional>
#include <string>

// Registers std::string with Qt's meta-type system so it can be carried in a QVariant.
Q_DECLARE_METATYPE(std::string)

namespace {

// Renders decoded fields as name=value pairs joined by "|", in the order FormFields iterates; the
// tables expect that order to be sorted by name. A failed decode renders as "<malformed>", so it
// stays distinct from an empty body, which renders as "".
QString shown(const std::optional<FormFields>& fields) {
    if (!fields)
        return QStringLiteral("<malformed>");
    QStringList pairs;
    for (const auto& [name, value] : *fields)
        pairs << QString::fromStdString(name + "=" + value);
    return pairs.join(u'|');
}

// "id:text" words for posts, as in the tables below.
std::vector<IncomingPost> incoming_posts(const QString& words) {
    std::vector<IncomingPost> out;
    // A deque, because push_back at its end never moves the strings already in it, so views taken
    // from earlier words stay valid; static, so they also outlive the returned vector, growing for
    // the whole run.
    static std::deque<std::string> keep; // the views below point into these
    for (const QString& word : words.split(u' ', Qt::SkipEmptyParts)) {
        keep.push_back(word.section(u':', 0, 0).toStdString());
        // Bound before the next push_back; the reference stays valid for the reason above.
        const std::string& id = keep.back();
        keep.push_back(word.section(u':', 1).toStdString());
        // The digest is made from the text alone, so a post with the same text as a stored one
        // carries the same digest, which lets the plan_submit rows tell changed text from
        // unchanged text.
        out.push_back({id, keep.back(), "digest of " + keep.back()});
    }
    return out;
}

} // namespace

class TestServerRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void decode_form_data();
    void decode_form();
    void decode_form_in_pieces_data();
    void decode_form_in_pieces();
    void encode_round_trip();
    void document_problem_data();
    void document_problem();
    void cookie_value_data();
    void cookie_value();
    void session_cookie_attributes();
    void split_document_data();
    void split_document();
    void plan_submit_data();
    void plan_submit();
    void quoted_data();
    void quoted();
    void percent_decoded();
};

void TestServerRules::decode_form_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("fields");
    QTest::newRow("empty") << QByteArray() << "";
    // Names and values both decode: the escaped brackets give the same name as literal ones, and
    // %26%3D%2B%25 yields "&=+%" inside the value without splitting the pair; the output lists
    // password before username although the body sends them the other way round.
    QTest::newRow("login as the notes program sends it")
        << QByteArray("data[User][username]=a%20b&data%5BUser%5D%5Bpassword%5D=p%26%3D%2B%25")
        << "data[User][password]=p&=+%|data[User][username]=a b";
    QTest::newRow("plus is a space") << QByteArray("a=x+y") << "a=x y";
    QTest::newRow("lower-case hex") << QByteArray("a=%3c%3E") << "a=<>";
    QTest::newRow("value keeps later equals signs") << QByteArray("a=b=c") << "a=b=c";
    QTest::newRow("name without value") << QByteArray("a&b=") << "a=|b=";
    QTest::newRow("empty pairs skipped") << QByteArray("&&a=1&") << "a=1";
    // Only one level of escapes is undone: %25 becomes "%", so the document keeps its own %61 and
    // %62 for whoever reads it.
    QTest::newRow("document double-encoded")
        << QByteArray("data[Param][xmldata]=%3Cxml%3E%3Cbody%3E%2561%2562%3C/body%3E%3C/xml%3E")
        << "data[Param][xmldata]=<xml><body>%61%62</body></xml>";
    // %00 becomes a real NUL character kept in the value; the expected string is built with
    // QChar(0) since a string literal would end at it.
    QTest::newRow("nul byte decoded") << QByteArray("a=%00") << QString("a=") + QChar(0);
    // A broken escape refuses the whole body rather than passing through as text, in names as well
    // as in values.
    QTest::newRow("percent at end") << QByteArray("a=%") << "<malformed>";
    QTest::newRow("percent with one digit") << QByteArray("a=%4") << "<malformed>";
    QTest::newRow("percent with non-hex") << QByteArray("a=%zz") << "<malformed>";
    QTest::newRow("bad escape in name") << QByteArray("%g1=a") << "<malformed>";
    // A repeated name is refused, and names are compared after decoding, so a[b] and a%5Bb%5D
    // count as the same name.
    QTest::newRow("name twice") << QByteArray("a=1&a=2") << "<malformed>";
    QTest::newRow("same name once encoded") << QByteArray("a[b]=1&a%5Bb%5D=2") << "<malformed>";
}

void TestServerRules::decode_form() {
    QFETCH(QByteArray, body);
    QFETCH(QString, fields);
    // The global qualifier reaches the free function, which this slot's own name would otherwise
    // hide; the other slots below do the same.
    QCOMPARE(shown(::decode_form(body.toStdString())), fields);
}

void TestServerRules::decode_form_in_pieces_data() {
    // Reuses decode_form's rows, so both slots check the same table.
    decode_form_data();
}

// A body read as it arrives, cut anywhere (inside an escape too), decodes as
// the whole body does.
void TestServerRules::decode_form_in_pieces() {
    QFETCH(QByteArray, body);
    QFETCH(QString, fields);
    // cut runs from 0 to size inclusive so either piece may be empty; for "a=%4" the cut at 3
    // gives "a=%" and "4", so the reader must carry a half-read escape over to the next feed.
    for (qsizetype cut = 0; cut <= body.size(); ++cut) {
        // A fresh reader per cut, so nothing from an earlier split carries over.
        FormReader reader;
        reader.feed(body.left(cut).toStdString());
        reader.feed(body.mid(cut).toStdString());
        QCOMPARE(shown(reader.finish()), fields);
    }
}

void TestServerRules::encode_round_trip() {
    // Every byte value from 0 to 255 once, NUL included.
    std::string all_bytes;
    for (int c = 0; c < 256; ++c)
        all_bytes += static_cast<char>(c);
    const std::string encoded = form_encode(all_bytes);
    // The encoded text may hold no raw "&", "=" or space, and decoding it as the value of a must
    // give every byte back.
    QVERIFY(encoded.find_first_of("&= ") == std::string::npos);
    const auto fields = ::decode_form("a=" + encoded);
    QVERIFY(fields);
    QCOMPARE(fields->at("a"), all_bytes);
    // A space becomes "+" and "&" becomes %26, the forms decode_form undoes.
    QCOMPARE(form_encode("a b&c"), std::string("a+b%26c"));
}

void TestServerRules::document_problem_data() {
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<bool>("accepted");
    // Accepted documents are an xml root, with optional blanks around it, holding valid UTF-8
    // text.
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
    // The explicit length of 12 keeps the embedded NUL; without it the QByteArray would stop at
    // the NUL after five bytes.
    QTest::newRow("nul byte") << QByteArray("<xml>\0</xml>", 12) << false;
    QTest::newRow("control character") << QByteArray("<xml>\x1b</xml>") << false;
    // These four rows are not valid UTF-8: a lone Latin-1 byte, an overlong two-byte form, an
    // encoded surrogate, and a three-byte sequence cut after two bytes.
    QTest::newRow("latin-1 byte") << QByteArray("<xml>\xe9</xml>") << false;
    QTest::newRow("overlong slash") << QByteArray("<xml>\xc0\xaf</xml>") << false;
    QTest::newRow("surrogate") << QByteArray("<xml>\xed\xa0\x80</xml>") << false;
    QTest::newRow("cut sequence") << QByteArray("<xml>\xe3\x83</xml>") << false;
    // A "<" inside a tag and a ">" outside any tag are both refused.
    QTest::newRow("bracket inside tag") << QByteArray("<xml><a<b></xml>") << false;
    QTest::newRow("stray closing bracket") << QByteArray("<xml>a>b</xml>") << false;
}

void TestServerRules::document_problem() {
    QFETCH(QByteArray, document);
    QFETCH(bool, accepted);
    // A document counts as accepted when the returned problem text is empty.
    QCOMPARE(::document_problem(document.toStdString()).empty(), accepted);
}

void TestServerRules::cookie_value_data() {
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("value");
    // An empty result stands for "no such cookie", so a name with no value and an absent cookie
    // read alike.
    QTest::newRow("none") << ""
                          << "";
    QTest::newRow("alone") << "quillomatic_session=abc"
                           << "abc";
    QTest::newRow("among others") << "a=1; quillomatic_session=abc; b=2"
                                  << "abc";
    QTest::newRow("no blanks") << "a=1;quillomatic_session=abc"
                               << "abc";
    // The name must match whole; a name that only ends in the cookie name belongs to another
    // cookie.
    QTest::newRow("longer name is another cookie") << "xquillomatic_session=abc"
                                                   << "";
    QTest::newRow("name without value") << "quillomatic_session"
                                        << "";
    // With the name given twice, the first value is returned.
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
    // The arguments, as the expected string shows, are the token, the path, Max-Age in seconds,
    // and whether to add Secure; false leaves Secure off.
    QCOMPARE(session_cookie("t0k", "/quillomatic2", 60, false),
             std::string("quillomatic_session=t0k; Max-Age=60; Path=/quillomatic2; HttpOnly; "
                         "SameSite=Strict"));
    // An empty path becomes "/", and Max-Age=0 tells the browser to drop the cookie at once.
    QCOMPARE(
        expired_session_cookie("", true),
        std::string("quillomatic_session=; Max-Age=0; Path=/; HttpOnly; SameSite=Strict; Secure"));
    // The form cookie carries no Max-Age, so the browser keeps it only for its current session.
    QCOMPARE(form_cookie("t0k", "/q", true),
             std::string("quillomatic_form=t0k; Path=/q; HttpOnly; SameSite=Strict; Secure"));
    // All five of < > & " and ' are escaped, the single quote as a numeric reference.
    QCOMPARE(html_escape("<a href=\"x\">&'"),
             std::string("&lt;a href=&quot;x&quot;&gt;&amp;&#39;"));
}

void TestServerRules::split_document_data() {
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("ids"); // the paper ids found, or "refused"
    const QByteArray post_a = "<post><title>%61</title><body>%62</body><color>15065599</color>"
                              "<paperid>20240101120000000</paperid></post>";
    const QByteArray post_b = "<post><paperid>20240101120000001</paperid></post>";
    // Blanks between posts are allowed; any other text between them, or a post without a usable
    // paper id, refuses the whole document.
    QTest::newRow("empty") << QByteArray("<xml></xml>") << "";
    QTest::newRow("one post") << "<xml>" + post_a + "</xml>"
                              << "20240101120000000";
    QTest::newRow("two posts, blanks between") << "<xml>" + post_a + " \r\n" + post_b + "</xml>"
                                               << "20240101120000000|20240101120000001";
    // Tag names compare without regard to case, even when the opening and closing tags are spelled
    // differently.
    QTest::newRow("tags in any case")
        << QByteArray("<xml><POST><PaperId>x</PAPERID></Post></xml>") << "x";
    // Only the first paperid in a post counts.
    QTest::newRow("first paper id counts")
        << QByteArray("<xml><post><paperid>1</paperid><paperid>2</paperid></post></xml>") << "1";
    // Duplicates are kept here; which one wins is left to plan_submit, whose table shows the later
    // post of a paper winning.
    QTest::newRow("same paper twice") << "<xml>" + post_b + post_b + "</xml>"
                                      << "20240101120000001|20240101120000001";
    QTest::newRow("no paper id") << QByteArray("<xml><post><body>a</body></post></xml>")
                                 << "refused";
    QTest::newRow("empty paper id")
        << QByteArray("<xml><post><paperid></paperid></post></xml>") << "refused";
    // A paper id of 65 characters is already too long.
    QTest::newRow("paper id too long")
        << "<xml><post><paperid>" + QByteArray(65, '1') + "</paperid></post></xml>"
        << "refused";
    QTest::newRow("text between posts") << "<xml>" + post_a + "x" + post_b + "</xml>"
                                        << "refused";
    QTest::newRow("post not closed")
        << QByteArray("<xml><post><paperid>1</paperid></xml>") << "refused";
    QTest::newRow("not a document") << QByteArray("<xml>") << "refused";
}

void TestServerRules::split_document() {
    QFETCH(QByteArray, document);
    QFETCH(QString, ids);
    // Kept in a local for the whole check, since the PostText views in split point into it.
    const std::string text = document.toStdString();
    const SplitDocument split = ::split_document(text);
    QStringList found;
    for (const PostText& post : split.posts) {
        found << QString::fromStdString(std::string(post.paper_id));
        // Each post's xml spans the whole element, from its opening "<" to its closing ">".
        QVERIFY(post.xml.starts_with("<") && post.xml.ends_with(">"));
    }
    // A refusal shows as "refused", whatever posts were found before the problem.
    QCOMPARE(split.problem.empty() ? found.join(u'|') : QString("refused"), ids);
}

void TestServerRules::plan_submit_data() {
    // Stored "id:text" posts, then a submit's; the plan as "id:text" words
    // with "*" on the changed ones, and the bytes the account holds after.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("submitted");
    QTest::addColumn<QString>("plan");
    QTest::addColumn<int>("bytes");
    // Bytes count each post's text length: here 2 + 1 = 3.
    QTest::newRow("first submit") << ""
                                  << "a:xx b:y"
                                  << "a:xx* b:y*" << 3;
    // The plan holds only the submitted posts; the stored a and b stay in the account, so bytes
    // become 3 + 3 = 6.
    QTest::newRow("others stay") << "a:xx b:y"
                                 << "c:zzz"
                                 << "c:zzz*" << 6;
    QTest::newRow("empty submit changes nothing") << "a:xx b:y"
                                                  << ""
                                                  << "" << 3;
    QTest::newRow("same text is no change") << "a:xx b:y"
                                            << "b:y a:xx"
                                            << "b:y a:xx" << 3;
    // Replacing a's 2 bytes by xxxx: 3 - 2 + 4 = 5.
    QTest::newRow("changed text") << "a:xx b:y"
                                  << "a:xxxx"
                                  << "a:xxxx*" << 5;
    // The earlier a:1 is dropped, so bytes are 1 + 3 = 4, and a takes the place of its later post,
    // after b.
    QTest::newRow("later post of a paper wins, at its place") << ""
                                                              << "a:1 b:2 a:333"
                                                              << "b:2* a:333*" << 4;
}

void TestServerRules::plan_submit() {
    QFETCH(QString, stored);
    QFETCH(QString, submitted);
    QFETCH(QString, plan);
    QFETCH(int, bytes);
    StoredPosts before;
    std::int64_t before_bytes = 0;
    for (const IncomingPost& post : incoming_posts(stored)) {
        // Stored posts are keyed by paper id, each with its text's digest and byte size, mirroring
        // what a submit would have left.
        before[std::string(post.paper_id)] = {post.digest, std::int64_t(post.xml.size())};
        before_bytes += std::int64_t(post.xml.size());
    }
    // The stored total goes in so that account_bytes can be worked out from the sizes that are
    // replaced or added.
    const SubmitPlan result = ::plan_submit(incoming_posts(submitted), before, before_bytes);
    QStringList words;
    for (const PostUpdate& update : result.updates)
        words << QString::fromStdString(std::string(update.paper_id) + ":" +
                                        std::string(update.xml) + (update.changed ? "*" : ""));
    QCOMPARE(words.join(u' '), plan);
    QCOMPARE(result.account_bytes, std::int64_t(bytes));
}

void TestServerRules::quoted_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("logged");
    // Text is logged inside double quotes; valid UTF-8 stays as it is.
    QTest::newRow("plain") << QByteArray("alice") << QByteArray("\"alice\"");
    QTest::newRow("UTF-8 stays") << QByteArray("メモ") << QByteArray("\"メモ\"");
    // Escaping the newline as \x0a keeps a logged value from starting what would look like a new
    // log line.
    QTest::newRow("line break cannot fake a line")
        << QByteArray("a\nquillomatic-server: x") << QByteArray("\"a\\x0aquillomatic-server: x\"");
    // The quote and the backslash are themselves escaped as \xNN, so text inside cannot close the
    // quoting or pass for an escape.
    QTest::newRow("quote and backslash") << QByteArray("\"\\") << QByteArray("\"\\x22\\x5c\"");
    QTest::newRow("not UTF-8") << QByteArray("\xe9t\xe9") << QByteArray("\"\\xe9t\\xe9\"");
    // Past 80 bytes the text is cut, and "..." follows the closing quote.
    QTest::newRow("long text cut") << QByteArray(100, 'x') << "\"" + QByteArray(80, 'x') + "\"...";
}

void TestServerRules::quoted() {
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, logged);
    QCOMPARE(QByteArray::fromStdString(::quoted(text.toStdString())), logged);
}

void TestServerRules::percent_decoded() {
    // Valid escapes decode to raw bytes, here the three UTF-8 bytes of one character followed by
    // CR and LF.
    QCOMPARE(::percent_decoded("%E3%83%A1%0D%0Ab"), std::string("メ\r\nb"));
    // Unlike in decode_form, a lone "%" and broken or incomplete escapes pass through unchanged.
    QCOMPARE(::percent_decoded("100% %zz %4"), std::string("100% %zz %4"));
}
// Builds main without creating a QApplication object.
QTEST_APPLESS_MAIN(TestServerRules)
#include "test_server_rules.moc"
