/*
 * Tests the editing rules as free functions, one _data/test slot pair per rule: address ranges
 * found in text and under a position, which HTML links open outside, the DropAction chosen for a
 * dropped file, the question asked before loading a script, loading dropped bytes into a document
 * under length limits, style toggles, the format a font change produces and the size of a picture
 * in the text. Only the content-loading and style tests build a QTextDocument; the others compare
 * return values directly.
 */
#include "dropped_files.h"
#include "paper_file.h"
#include "paper_pictures.h"
#include "text_style.h"
#include "url_detection.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

// Registers the enum types so they can be Qt Test columns.
Q_DECLARE_METATYPE(DropAction)
Q_DECLARE_METATYPE(TextStyle)

// The editing rules of a text paper: addresses in the text, dropped files,
// style toggles, font changes, the size of pictures put into the text.
class TestEditingRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void urls_in_text_data();
    void urls_in_text();
    void url_under_position_data();
    void url_under_position();
    void html_links_data();
    void html_links();
    void drop_decision_data();
    void drop_decision();
    void script_question_names_the_file_only();
    void dropped_file_content_data();
    void dropped_file_content();
    void text_too_long_for_a_paper_data();
    void text_too_long_for_a_paper();
    void text_of_many_paragraphs_has_a_limit_of_its_own();
    void style_toggle_touches_its_own_style_data();
    void style_toggle_touches_its_own_style();
    void font_change_holds_what_changed_data();
    void font_change_holds_what_changed();
    void picture_size_in_text_data();
    void picture_size_in_text();
};

void TestEditingRules::urls_in_text_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("urls");
    QTest::newRow("http in a sentence")
        << "see http://example.com/a?b=1 now" << QStringList{"http://example.com/a?b=1"};
    QTest::newRow("scheme in capitals")
        << "HTTPS://EXAMPLE.COM" << QStringList{"HTTPS://EXAMPLE.COM"};
    QTest::newRow("www without scheme") << "at www.example.org." << QStringList{"www.example.org"};
    // The brackets around the first address and the "!" after the second are left out.
    QTest::newRow("sentence punctuation stays outside")
        << "(http://a.b/c), ftp://host/x!" << QStringList{"http://a.b/c", "ftp://host/x"};
    QTest::newRow("mail and file") << "mailto:me@example.com file:///tmp/a.txt"
                                   << QStringList{"mailto:me@example.com", "file:///tmp/a.txt"};
    // Angle brackets and double quotes end an address on either side.
    QTest::newRow("quotes and brackets end it")
        << "<http://a.example>\"http://b.example\""
        << QStringList{"http://a.example", "http://b.example"};
    QTest::newRow("bare scheme is no address") << "http:// and www." << QStringList{};
    QTest::newRow("scheme inside a word is no address") << "xhttp://a.b" << QStringList{};
    QTest::newRow("plain text") << "no links here" << QStringList{};
}

void TestEditingRules::urls_in_text() {
    QFETCH(QString, text);
    QFETCH(QStringList, urls);
    QStringList found;
    // find_urls gives start/length ranges; the expected list is compared in text order.
    for (const TextRange& range : find_urls(text))
        found.append(text.mid(range.start, range.length));
    QCOMPARE(found, urls);
}

void TestEditingRules::url_under_position_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("on_url");
    // "go http://x.example here": the address spans 3 .. 18.
    QTest::newRow("before") << 2 << false;
    QTest::newRow("first character") << 3 << true;
    QTest::newRow("last character") << 18 << true;
    QTest::newRow("after") << 19 << false;
}

void TestEditingRules::url_under_position() {
    QFETCH(int, position);
    QFETCH(bool, on_url);
    const auto url = url_at(QStringLiteral("go http://x.example here"), position);
    QCOMPARE(url.has_value(), on_url);
    if (on_url)
        QCOMPARE(*url, (TextRange{3, 16}));
}

void TestEditingRules::html_links_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("outside");
    QTest::newRow("web link") << "http://x.example/" << true;
    QTest::newRow("scheme in capitals") << "HTTP://X.EXAMPLE/" << true;
    // Only plain http, in any case, is expected to open outside; https, a relative page and an
    // anchor do not.
    QTest::newRow("secure web link stays") << "https://x.example/" << false;
    QTest::newRow("local page") << "page2.html" << false;
    QTest::newRow("anchor") << "#top" << false;
}

void TestEditingRules::html_links() {
    QFETCH(QString, address);
    QFETCH(bool, outside);
    QCOMPARE(html_link_opens_outside(address), outside);
}

void TestEditingRules::drop_decision_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("text_visible");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("picture");
    QTest::addColumn<DropAction>("action");
    // Columns in the order drop_action takes them: path, whether the text is visible, locked,
    // whether the file exists, whether its content is a picture. The picture flag decides, not the
    // extension, as the ".dat" row shows.
    QTest::newRow("picture goes into the text")
        << "/a/shot.png" << true << false << true << true << DropAction::insert_picture;
    QTest::newRow("picture with another name")
        << "/a/shot.dat" << true << false << true << true << DropAction::insert_picture;
    QTest::newRow("picture on a locked paper")
        << "/a/shot.png" << true << true << true << true << DropAction::nothing;
    QTest::newRow("picture behind a view")
        << "/a/shot.png" << false << false << true << true << DropAction::nothing;
    // ".dms" and ".txt" ask first, matched in any case; locked, hidden or missing such files get
    // front_only instead.
    QTest::newRow("script file asks")
        << "/a/b.dms" << true << false << true << false << DropAction::ask_script;
    QTest::newRow("text file in capitals asks")
        << "/a/B.TXT" << true << false << true << false << DropAction::ask_script;
    QTest::newRow("text file on a locked paper: front only")
        << "/a/b.txt" << true << true << true << false << DropAction::front_only;
    QTest::newRow("text file behind a view: front only")
        << "/a/b.txt" << false << false << true << false << DropAction::front_only;
    QTest::newRow("missing text file: front only")
        << "/a/b.Dms" << true << false << false << false << DropAction::front_only;
    // Any other file is loaded as text only when visible, unlocked and present; otherwise nothing
    // happens.
    QTest::newRow("rtf file loads")
        << "/a/b.rtf" << true << false << true << false << DropAction::load_text;
    QTest::newRow("file without extension loads")
        << "/a/notes" << true << false << true << false << DropAction::load_text;
    // Only the last extension counts: ".bak" makes it an ordinary file.
    QTest::newRow("txt inside the name is no text file")
        << "/a/b.txt.bak" << true << false << true << false << DropAction::load_text;
    QTest::newRow("other file on a locked paper")
        << "/a/b.rtf" << true << true << true << false << DropAction::nothing;
    QTest::newRow("other file behind a view")
        << "/a/b.rtf" << false << false << true << false << DropAction::nothing;
    QTest::newRow("missing other file")
        << "/a/b.rtf" << true << false << false << false << DropAction::nothing;
}

void TestEditingRules::drop_decision() {
    QFETCH(QString, path);
    QFETCH(bool, text_visible);
    QFETCH(bool, locked);
    QFETCH(bool, exists);
    QFETCH(bool, picture);
    QFETCH(DropAction, action);
    QCOMPARE(drop_action(path, text_visible, locked, exists, picture), action);
}

// The question names the file with its own case, without its folder.
void TestEditingRules::script_question_names_the_file_only() {
    QCOMPARE(script_question(QStringLiteral("/home/me/scripts/clock.DMS")),
             QStringLiteral("Are you sure you want to load \"clock.DMS\" as Script file?"));
}

// Columns: the dropped bytes, the document's text afterwards, whether the first character is bold,
// and the refusal message (empty when the bytes are taken).
void TestEditingRules::dropped_file_content_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QString>("refused");
    // Bytes starting with "{\rtf" are read as RTF, so "\b" makes "strong" bold and the group
    // braces vanish.
    QTest::newRow("rtf as rich text")
        << QByteArray("{\\rtf1\\ansi {\\b strong} words}") << "strong words" << true << "";
    // Without the RTF header, braces and backslashes stay literal and the bytes are read as UTF-8.
    QTest::newRow("plain utf-8 text")
        << QByteArray("line 1\n{\\b not rtf}\xc3\xa9")
        << QString::fromUtf8("line 1\n{\\b not rtf}\xc3\xa9") << false << "";
    // One character over the paragraph limit; the expected message gives that limit as 1,048,576.
    const QByteArray too_long(max_paragraph_characters + 1, 'x');
    const QString why = "a paragraph of 1,048,577 characters, and a paper shows up to "
                        "1,048,576 in one paragraph";
    // On refusal the document keeps "old text".
    QTest::newRow("plain text too long")
        << QByteArray("short\n" + too_long) << "old text" << false << why;
    QTest::newRow("rtf too long") << QByteArray("{\\rtf1\\ansi " + too_long + "}") << "old text"
                                  << false << why;
    // Each "word\par " is 9 bytes, so the RTF is longer than the paragraph limit, yet every
    // paragraph holds 4 characters; the limit applies per paragraph, not to the byte count.
    const int paragraphs = int(max_paragraph_characters / 8);
    QTest::newRow("rtf longer than a paragraph, in short ones")
        << QByteArray("{\\rtf1\\ansi " + QByteArray("word\\par ").repeated(paragraphs) + "}")
        << QString("word\n").repeated(paragraphs).chopped(1) << false << "";
}

void TestEditingRules::dropped_file_content() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(bool, bold);
    QFETCH(QString, refused);
    // Starting from known text makes a refusal visible: the text must be unchanged.
    QTextDocument document;
    document.setPlainText(QStringLiteral("old text"));
    // The font format passed in is expected only on plain text; the last check below tells the two
    // apart by family.
    QCOMPARE(load_text_file(bytes, document, font_format(QFont(QStringLiteral("DejaVu Serif"), 9))),
             refused);
    QCOMPARE(document.toPlainText(), text);
    if (!refused.isEmpty())
        return;
    QTextCursor first(&document);
    // At position 1 the cursor reports the format of the first character, the one before it.
    first.setPosition(1);
    QCOMPARE(has_style(first.charFormat(), TextStyle::bold), bold);
    // Plain text has the paper's font of its own; rich text its own formats.
    QCOMPARE(first.charFormat().fontFamilies().toStringList().value(0) == "DejaVu Serif",
             !bytes.startsWith("{\\rtf"));
}

// Both overloads, on a string and on a laid-out document, must give the same answer.
void TestEditingRules::text_too_long_for_a_paper_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("why");
    const QString longest(max_paragraph_characters, u'x');
    QTest::newRow("empty") << ""
                           << "";
    // A paragraph of exactly the limit between two short ones is accepted.
    QTest::newRow("longest paragraph") << "ab\n" + longest + "\ncd"
                                       << "";
    // The appended "x" makes the paragraph after the line feed 1,048,577 long.
    QTest::newRow("one more after a line feed")
        << "ab\n" + longest + "x"
        << "a paragraph of 1,048,577 characters, and a paper shows up to 1,048,576 in one "
           "paragraph";
    QTest::newRow("one more after a carriage return") << "ab\r" + longest + "x"
                                                      << "a paragraph of 1,048,577 characters, "
                                                         "and a paper shows up to 1,048,576 in "
                                                         "one paragraph";
    // U+2029 ends a paragraph too, so two paragraphs at the limit pass together.
    QTest::newRow("paragraph separators end paragraphs")
        << longest + QChar::ParagraphSeparator + longest << "";
}

void TestEditingRules::text_too_long_for_a_paper() {
    QFETCH(QString, text);
    QFETCH(QString, why);
    QCOMPARE(text_too_long(text), why);
    QTextDocument document;
    document.setPlainText(text);
    QCOMPARE(text_too_long(document), why);
}

// A limit on the total characters, apart from the paragraph limit: at max_text_characters there is
// no message, one more gives it.
void TestEditingRules::text_of_many_paragraphs_has_a_limit_of_its_own() {
    QCOMPARE(text_too_long(max_text_characters, 80), QString());
    QCOMPARE(text_too_long(max_text_characters + 1, 80),
             QString("16,777,217 characters of text, and a paper shows up to 16,777,216"));
}

void TestEditingRules::style_toggle_touches_its_own_style_data() {
    QTest::addColumn<TextStyle>("style");
    QTest::addColumn<int>("selection_end"); // the selection starts at 0
    QTest::addColumn<bool>("was_on");
    // The document: "all" has every style, "none" none: "allnone".
    for (auto [name, style] :
         {std::pair{"bold", TextStyle::bold}, std::pair{"italic", TextStyle::italic},
          std::pair{"underline", TextStyle::underline},
          std::pair{"strike out", TextStyle::strike_out}}) {
        // Selection 0..3 covers only "all", so the style counts as on.
        QTest::addRow("%s on a styled selection", name) << style << 3 << true;
        // Selection 0..5 reaches "no", which lacks the style, so a mixed selection counts as off.
        QTest::addRow("%s on a mixed selection", name) << style << 5 << false;
    }
}

void TestEditingRules::style_toggle_touches_its_own_style() {
    QFETCH(TextStyle, style);
    QFETCH(int, selection_end);
    QFETCH(bool, was_on);
    QTextDocument document;
    QTextCursor cursor(&document);
    // Merges every style switched on into one format for "all".
    QTextCharFormat all;
    for (TextStyle each :
         {TextStyle::bold, TextStyle::italic, TextStyle::underline, TextStyle::strike_out})
        all.merge(style_change(each, true));
    cursor.insertText(QStringLiteral("all"), all);
    cursor.insertText(QStringLiteral("none"), QTextCharFormat());
    cursor.setPosition(0);
    cursor.setPosition(selection_end, QTextCursor::KeepAnchor);

    QCOMPARE(selection_has_style(cursor, style), was_on);
    // The toggle sets the opposite of was_on: a styled selection loses the style, a mixed one
    // gains it everywhere.
    cursor.mergeCharFormat(style_change(style, !was_on));

    QTextCursor probe(&document);
    // Positions 1..selection_end read the characters 0..selection_end-1, exactly the selection.
    for (int position = 1; position <= selection_end; ++position) {
        probe.setPosition(position);
        for (TextStyle other :
             {TextStyle::bold, TextStyle::italic, TextStyle::underline, TextStyle::strike_out}) {
            // The toggled style must read !was_on; every other style must stay as inserted, on in
            // "all" (positions up to 3) and off after. E.g. underline with end 5 at position 4
            // ('n'): underline on, bold off.
            const bool expected = other == style ? !was_on : position <= 3;
            QCOMPARE(has_style(probe.charFormat(), other), expected);
        }
    }
}

void TestEditingRules::font_change_holds_what_changed_data() {
    QTest::addColumn<QFont>("after");
    QTest::addColumn<QString>("change"); // the properties the change sets
    const QFont before(QStringLiteral("DejaVu Sans"), 10);
    // Each row's font is the base font with one edit applied, so each row differs only by that
    // edit.
    const auto with = [&before](const std::function<void(QFont&)>& edit) {
        QFont font = before;
        edit(font);
        return font;
    };
    QTest::newRow("nothing") << before << "";
    // A style name alone changes none of the checked properties, so the change must be empty.
    QTest::newRow("the same font with its style named")
        << with([](QFont& f) { f.setStyleName(QStringLiteral("Book")); }) << "";
    QTest::newRow("face") << with([](QFont& f) { f.setFamilies({QStringLiteral("DejaVu Serif")}); })
                          << "family";
    QTest::newRow("size") << with([](QFont& f) { f.setPointSize(14); }) << "size";
    QTest::newRow("bold") << with([](QFont& f) { f.setBold(true); }) << "weight";
    QTest::newRow("italic") << with([](QFont& f) { f.setItalic(true); }) << "italic";
    QTest::newRow("underline and strike-out") << with([](QFont& f) {
        f.setUnderline(true);
        f.setStrikeOut(true);
    }) << "underline strike";
}

void TestEditingRules::font_change_holds_what_changed() {
    QFETCH(QFont, after);
    QFETCH(QString, change);
    const QTextCharFormat format = font_change(QFont(QStringLiteral("DejaVu Sans"), 10), after);
    QStringList set;
    // Property-to-name pairs listed in the order the expected strings use.
    const std::pair<QTextFormat::Property, const char*> properties[] = {
        {QTextFormat::FontFamilies, "family"},
        {QTextFormat::FontPointSize, "size"},
        {QTextFormat::FontWeight, "weight"},
        {QTextFormat::FontItalic, "italic"},
        {QTextFormat::TextUnderlineStyle, "underline"},
        {QTextFormat::FontStrikeOut, "strike"}};
    for (const auto& [property, name] : properties) {
        if (format.hasProperty(property))
            set << QString::fromLatin1(name);
    }
    QCOMPARE(set.join(u' '), change);
    // Also fails if the format holds any property besides those listed.
    QCOMPARE(format.properties().size(), set.size());
}

void TestEditingRules::picture_size_in_text_data() {
    QTest::addColumn<QSize>("image");
    QTest::addColumn<int>("text_width");
    QTest::addColumn<QSize>("shown");
    // A picture no wider than the text keeps its size; a wider one is scaled to the text width,
    // keeping its aspect.
    QTest::newRow("narrower than the text") << QSize(40, 30) << 190 << QSize(40, 30);
    QTest::newRow("as wide as the text") << QSize(190, 30) << 190 << QSize(190, 30);
    // 1080 × 290 / 1920 = 163.125, shown as 163.
    QTest::newRow("a screenshot") << QSize(1920, 1080) << 290 << QSize(290, 163);
    QTest::newRow("a tall strip") << QSize(400, 4000) << 100 << QSize(100, 1000);
    // 1 × 100 / 4000 would round to 0, but the height stays at least 1.
    QTest::newRow("a thin line stays a pixel high") << QSize(4000, 1) << 100 << QSize(100, 1);
    // With no width at all, both sides still stay at least 1.
    QTest::newRow("no room at all") << QSize(50, 50) << 0 << QSize(1, 1);
}

void TestEditingRules::picture_size_in_text() {
    QFETCH(QSize, image);
    QFETCH(int, text_width);
    QFETCH(QSize, shown);
    QCOMPARE(::picture_size_in_text(image, text_width), shown);
}

QTEST_GUILESS_MAIN(TestEditingRules)
#include "test_editing_rules.moc"
