/*
 * Checks the wire rules of the online exchange. These cover percent-encoding of form values, the
 * XML document sent with posts, login and submit bodies, parsing of the fetched post list, paper
 * ids that encode a creation moment, colour codes mapped to colour sets, and cutting of list item
 * text.
 */
#include "online_rules.h"

#include "date_time.h"

#include <QTest>

class TestOnlineRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void form_values_data();
    void form_values();
    void empty_document_is_sent_encoded();
    void texts_are_sent_as_bytes();
    void posts_are_read_from_the_script_lines();
    void paper_ids_give_creation_moments_data();
    void paper_ids_give_creation_moments();
    void posted_colours_pick_colour_sets_data();
    void posted_colours_pick_colour_sets();
    void list_items_are_cut();
};

void TestOnlineRules::form_values_data() {
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("encoded");
    // A space becomes %20, never '+'. Hex digits are uppercase and '%' itself becomes %25.
    QTest::newRow("space") << QByteArray("a b") << QByteArray("a%20b");
    QTest::newRow("specials") << QByteArray("#%*<>[]") << QByteArray("%23%25%2A%3C%3E%5B%5D");
    QTest::newRow("separators of a form") << QByteArray("a&b=c+d") << QByteArray("a%26b%3Dc%2Bd");
    QTest::newRow("kept") << QByteArray("az09/.-_~!") << QByteArray("az09/.-_~!");
    // The expected bytes are fixed byte by byte: 0x01, 0x81 and 0xFF are escaped, while 0x7F and
    // 0x80 pass through unchanged.
    QTest::newRow("controls and high bytes")
        << QByteArray("\x01\x7f\x80\x81\xff", 5) << QByteArray("%01\x7f\x80%81%FF");
}

void TestOnlineRules::form_values() {
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, encoded);
    QCOMPARE(encode_form_value(value), encoded);
}

void TestOnlineRules::empty_document_is_sent_encoded() {
    QCOMPARE(build_document({}), QByteArray("<xml></xml>"));
    QCOMPARE(submit_body(build_document({})),
             QByteArray("data[Param][xmldata]=%3Cxml%3E%3C/xml%3E"));
    // The expected bytes carry the username key's brackets literally and the password key's
    // brackets encoded. The '&' inside the password value becomes %26.
    QCOMPARE(login_body("a b", "p&q"),
             QByteArray("data[User][username]=a%20b&data%5BUser%5D%5Bpassword%5D=p%26q"));
}

// build_document percent-encodes every UTF-8 byte of the title and body, plain letters included:
// "ä" becomes %C3%A4 and "ab" becomes %61%62. Colour and paper id are written as given.
// submit_body then encodes the whole document again, turning %61 into %2561.
void TestOnlineRules::texts_are_sent_as_bytes() {
    const QByteArray document =
        build_document({{QString::fromUtf8("ä"), "ab", 11270143, "20240102030405006"}});
    QCOMPARE(document, QByteArray("<xml><post><title>%C3%A4</title><body>%61%62</body>"
                                  "<color>11270143</color><paperid>20240102030405006</paperid>"
                                  "</post></xml>"));
    QVERIFY(submit_body(document).contains("%3Cbody%3E%2561%2562%3C/body%3E"));
}

// Each CRLF-ended line holds title, body, paper id and colour, with the texts still
// percent-encoded until decode_post_text runs, so %0D%0A becomes "\r\n". The second line has only
// three fields, so its colour is empty.
void TestOnlineRules::posts_are_read_from_the_script_lines() {
    const QList<FetchedPost> posts =
        read_post_list("%61,%62%0D%0A,20240102030405006,15065599\r\n,,x\r\n");
    QCOMPARE(posts.size(), 2);
    QCOMPARE(decode_post_text(posts[0].title), QString("a"));
    QCOMPARE(decode_post_text(posts[0].body), QString("b\r\n"));
    QCOMPARE(posts[0].paper_id, QString("20240102030405006"));
    QCOMPARE(posts[0].color, QString("15065599"));
    QCOMPARE(posts[1].paper_id, QString("x"));
    QCOMPARE(posts[1].color, QString());
}

void TestOnlineRules::paper_ids_give_creation_moments_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("valid");
    // A valid id has 17 digits: a date, a time down to seconds, and 3 digits of milliseconds. 16
    // digits, month 13 or any letter make it invalid.
    QTest::newRow("a moment") << "20240102030405006" << true;
    QTest::newRow("sixteen digits") << "2024010203040500" << false;
    QTest::newRow("month 13") << "20241302030405006" << false;
    QTest::newRow("letters in the day") << "202401xx030405006" << false;
    QTest::newRow("letters in the milliseconds") << "20240102030405abc" << false;
    QTest::newRow("midnight") << "20240102000000000" << true;
}

void TestOnlineRules::paper_ids_give_creation_moments() {
    QFETCH(QString, id);
    QFETCH(bool, valid);
    const std::optional<double> moment = moment_of_paper_id(id);
    QCOMPARE(moment.has_value(), valid);
    if (moment)
        QCOMPARE(paper_id_of_day_count(*moment), id);
}

void TestOnlineRules::posted_colours_pick_colour_sets_data() {
    QTest::addColumn<QString>("color");
    QTest::addColumn<int>("set"); // -1: none
    // Matching is exact on the string, so a leading space matches no set.
    QTest::newRow("red") << "15065599" << 0;
    QTest::newRow("yellow") << "11270143" << 1;
    QTest::newRow("green") << "13696221" << 2;
    QTest::newRow("blue") << "16711378" << 3;
    QTest::newRow("gray") << "15527919" << 4;
    QTest::newRow("another") << "16711379" << -1;
    QTest::newRow("with a space") << " 16711378" << -1;
}

void TestOnlineRules::posted_colours_pick_colour_sets() {
    QFETCH(QString, color);
    QFETCH(int, set);
    QCOMPARE(color_set_of_post(color).value_or(-1), set);
}

void TestOnlineRules::list_items_are_cut() {
    const QString long_text(60, u'x');
    // Without fetched text, an item is cut to 30 characters. With fetched text, the local text is
    // padded before the ">>>" marker and the fetched text is cut to 50.
    QCOMPARE(changed_paper_item(long_text, nullptr), QString(30, u'x'));
    const QString fetched(70, u'y');
    QCOMPARE(changed_paper_item("here", &fetched), "here       >>>     " + QString(50, u'y'));
    // Counted in UTF-16 code units: a character outside the basic plane is two.
    QCOMPARE(new_post_item(QString::fromUtf8("😀").repeated(20)).size(), 30);
}

QTEST_MAIN(TestOnlineRules)
#include "test_online_rules.moc"
