// The RTF reader on small hand-made documents: text, code pages, formats,
// destinations, tables, and broken or hostile input.

#include "char_snapshot.h"
#include "document_recipe.h"
#include "rtf.h"

#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

// Lets ReadStatus be used as a QTest data column type.
Q_DECLARE_METATYPE(rtf::ReadStatus)

class TestRtfReader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void text_data();
    void text();
    void code_pages_data();
    void code_pages();
    void formats_data();
    void formats();
    void status_data();
    void status();
    void not_rtf_leaves_the_document_empty();
    void edits_after_reading_are_seen_and_undone_one_by_one();
    void paragraphs_take_the_format_before_them_data();
    void paragraphs_take_the_format_before_them();
};

namespace {

// The read status is ignored here, so text rows also check what broken or truncated input leaves
// behind.
QString read_text(const QByteArray& bytes) {
    QTextDocument document;
    rtf::read(bytes, document);
    return rtf::plain_text(document);
}

// The format of the last character before the block (a paragraph end counts
// with its paragraph's own character format); none before the first block.
QTextCharFormat format_before(const QTextBlock& block) {
    // Only the first block has no previous block.
    const QTextBlock previous = block.previous();
    if (!previous.isValid())
        return QTextCharFormat();
    // A block of length 1 holds only its paragraph end, so its own char format stands for the last
    // character before the next block.
    if (previous.length() == 1)
        return previous.charFormat();
    // A cursor at the end of the previous block reports the format of the character just before
    // it, which is that block's last character.
    QTextCursor cursor(previous);
    cursor.movePosition(QTextCursor::EndOfBlock);
    return cursor.charFormat();
}

// The first paragraph whose paragraph format is not the plain one, or whose
// own character format (what typing into it empty gives) is not the format
// of the text before it; empty when there is none.
QString first_paragraph_difference(const QTextDocument& document) {
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // Compared against a default QTextBlockFormat, so any paragraph property the reader sets
        // shows up as a difference.
        if (block.blockFormat() != QTextBlockFormat())
            return QStringLiteral("paragraph %1 has a paragraph format").arg(block.blockNumber());
        // block.charFormat() is the format that typing into this paragraph while it is empty would
        // use.
        if (block.charFormat() != format_before(block))
            return QStringLiteral("paragraph %1: its character format is not the one before it")
                .arg(block.blockNumber());
    }
    return {};
}

} // namespace

void TestRtfReader::text_data() {
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("expected");

    // Groups, words and symbols
    QTest::newRow("groups") << QByteArray(R"({\rtf1 a{b}c})") << "abc";
    // The first space ends the word \b and is dropped; the second space is text.
    QTest::newRow("one delimiting space is eaten") << QByteArray(R"({\rtf1\b  two})") << " two";
    // A parameter ends at its first non-digit, so "Normal" is text rather than part of the word.
    QTest::newRow("parameter ended by a letter")
        << QByteArray(R"({\rtf1\highlight0Normal})") << "Normal";
    QTest::newRow("unknown words ignored") << QByteArray(R"({\rtf1\foo12 a\bar b})") << "ab";
    // \* before an unknown word skips its whole group, nested groups included.
    QTest::newRow("ignorable destination skipped")
        << QByteArray(R"({\rtf1 a{\*\unknown hidden {nested}}b})") << "ab";
    // \* that is not at the start of a group hides nothing.
    QTest::newRow("star inside a group hides nothing")
        << QByteArray(R"({\rtf1{\b\*\cs7 shown}})") << "shown";
    QTest::newRow("symbols")
        << QByteArray(
               R"({\rtf1\emdash\endash\bullet\lquote\rquote\ldblquote\rdblquote\~\-\_\{\}\\})")
        << QString::fromUtf8("—–•‘’“”\u00A0\u00AD\u2011{}\\");
    // Anything after the top group's closing brace is ignored.
    QTest::newRow("text after the document") << QByteArray("{\\rtf1 a}b{c}") << "a";
    QTest::newRow("nested rtf group") << QByteArray(R"({\rtf1 a{\rtf1 b}c})") << "abc";
    // A \' not followed by hex digits yields nothing, and the letters after it are kept as text.
    QTest::newRow("broken hex escape") << QByteArray(R"({\rtf1 a\'zb})") << "azb";

    // Destinations that show nothing
    QTest::newRow("tables and info")
        << QByteArray(R"({\rtf1{\fonttbl{\f0 Arial;}}{\colortbl;\red1\green2\blue3;})"
                      R"({\stylesheet{\s0 Normal;}}{\info{\title T}}body})")
        << "body";
    QTest::newRow("header footer footnote")
        << QByteArray(R"({\rtf1{\header H}{\footer F}a{\footnote N}b})") << "ab";
    QTest::newRow("picture") << QByteArray(R"({\rtf1 a{\pict\wmetafile8 0102abcdef}b})") << "ab";
    // After \bin5 and its delimiting space, the five raw bytes "}{\x}" are skipped, so the braces
    // among them do not count toward nesting.
    QTest::newRow("binary data with braces")
        << QByteArray("{\\rtf1 a{\\pict\\bin5 }{\\x}}b}") << "ab";
    // An object shows neither its data nor its result picture.
    QTest::newRow("object") << QByteArray(
                                   R"({\rtf1 a{\object{\*\objdata 01}{\result{\pict 01}}}b})")
                            << "ab";

    // Paragraphs
    QTest::newRow("par") << QByteArray(R"({\rtf1 a\par b})") << "a\nb";
    // A trailing \par ends the last paragraph without opening an empty one; a second \par gives
    // one empty paragraph.
    QTest::newRow("final par opens no paragraph") << QByteArray(R"({\rtf1 a\par})") << "a";
    QTest::newRow("two final pars") << QByteArray(R"({\rtf1 a\par\par})") << "a\n";
    QTest::newRow("empty paragraphs") << QByteArray(R"({\rtf1 a\par\par\par b})") << "a\n\n\nb";
    // A backslash before a line end breaks the paragraph, while raw line ends are ignored.
    QTest::newRow("backslash line end") << QByteArray("{\\rtf1 a\\\nb\\\r\nc}") << "a\nb\nc";
    QTest::newRow("raw line ends") << QByteArray("{\\rtf1 a\r\nb\nc}") << "abc";
    QTest::newRow("line and tab") << QByteArray(R"({\rtf1 a\line b\tab c})") << "a\nb\tc";
    QTest::newRow("literal tab") << QByteArray("{\\rtf1 a\tb}") << "a\tb";
    QTest::newRow("line end characters stay inside the paragraph")
        << QByteArray(R"({\rtf1 a\'0ab\u8233?c})") << "a\nb\nc";

    // Unicode
    QTest::newRow("u with fallback") << QByteArray(R"({\rtf1\u8364?x})") << "€x";
    QTest::newRow("uc2 skips two hex bytes")
        << QByteArray(R"({\rtf1\ansicpg932{\uc2\u26085\'93\'fa}x})") << "日x";
    QTest::newRow("uc0") << QByteArray(R"({\rtf1\uc0\u8804 x})") << "≤x";
    // The pending skip ends with the group, so "ab" after the group stays.
    QTest::newRow("fallback ends with the group")
        << QByteArray(R"({\rtf1{\uc3\u8364}ab})") << "€ab";
    // A negative value is taken as unsigned 16-bit: -2304 + 65536 = 63232, which is 0xF700.
    QTest::newRow("negative u") << QByteArray(R"({\rtf1\u-2304?})") << QString(QChar(0xF700));
    // -10179 and -9047 become 55357 and 56489, a high and a low surrogate that join into one
    // character.
    QTest::newRow("surrogate pair")
        << QByteArray(R"({\rtf1\u-10179?\u-9047?})") << QString::fromUtf8("💩");
    // Surrogates without their partner become U+FFFD.
    QTest::newRow("lone high surrogate") << QByteArray(R"({\rtf1\uc0\u55357 a})") << "\uFFFDa";
    QTest::newRow("lone low surrogate") << QByteArray(R"({\rtf1\uc0\u56489 a})") << "\uFFFDa";
    // A value too large gives U+FFFD, the space ends the word, and "b" is skipped as its fallback.
    QTest::newRow("u out of range") << QByteArray(R"({\rtf1\u99999999999 b})") << "\uFFFD";

    // Fields, lists, tables
    QTest::newRow("field result")
        << QByteArray(R"({\rtf1{\field{\*\fldinst{HYPERLINK "http://x"}}{\fldrslt{link}}} after})")
        << "link after";
    QTest::newRow("field without result")
        << QByteArray(R"({\rtf1 a{\field{\*\fldinst PAGE}}b})") << "ab";
    // \* before \fldrslt does not hide the result.
    QTest::newRow("ignorable field result")
        << QByteArray(R"({\rtf1{\field{\*\fldinst HYPERLINK "u"}{\*\fldrslt shown}}})") << "shown";
    QTest::newRow("list label") << QByteArray(R"({\rtf1{\listtext 1.\tab}item})") << "1.\titem";
    // \cell becomes a tab and \row a paragraph end.
    QTest::newRow("table row")
        << QByteArray(R"({\rtf1\trowd\cellx100\cellx200\pard\intbl a\cell b\cell\row\pard after})")
        << "a\tb\nafter";
    QTest::newRow("empty cell") << QByteArray(R"({\rtf1\intbl a\cell\cell c\cell\row})")
                                << "a\t\tc";

    // Broken and hostile input
    QTest::newRow("truncated in an escape") << QByteArray(R"({\rtf1 ab\'e)") << "ab";
    QTest::newRow("cut after a high surrogate")
        << QByteArray(R"({\rtf1 a\uc0\u55357)") << "a\uFFFD";
    // A \bin count longer than the input consumes the rest.
    QTest::newRow("binary longer than the file") << QByteArray(R"({\rtf1 a\bin999999 xyz)") << "a";
    // Groups nested beyond the limit are skipped with their text. Depth counting still brings the
    // reader back out, so "c" stays.
    QTest::newRow("nesting beyond the limit is skipped")
        << QByteArray("{\\rtf1 a") + QByteArray(100000, '{') + "b" + QByteArray(100000, '}') + "c}"
        << "ac";
    // Oversized parameters are absorbed without affecting the text.
    QTest::newRow("huge parameters") << QByteArray(R"({\rtf1\fs99999999999999\uc999999 a})") << "a";
}

void TestRtfReader::text() {
    QFETCH(QByteArray, rtf);
    QFETCH(QString, expected);
    QCOMPARE(read_text(rtf), expected);
}

// \'xx bytes are read in the code page of the font's charset, else in the
// document's \ansicpg.
void TestRtfReader::code_pages_data() {
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("expected");

    // Each row decodes one or two bytes under a different \ansicpg.
    QTest::newRow("1252") << QByteArray(R"({\rtf1\ansi\ansicpg1252 caf\'e9})") << "café";
    QTest::newRow("1250") << QByteArray(R"({\rtf1\ansi\ansicpg1250 \'9a})") << "š";
    QTest::newRow("1251") << QByteArray(R"({\rtf1\ansi\ansicpg1251 \'cf\'f0})") << "Пр";
    QTest::newRow("1253") << QByteArray(R"({\rtf1\ansi\ansicpg1253 \'e1})") << "α";
    QTest::newRow("1254") << QByteArray(R"({\rtf1\ansi\ansicpg1254 \'fd})") << "ı";
    QTest::newRow("1255") << QByteArray(R"({\rtf1\ansi\ansicpg1255 \'e0})") << "א";
    QTest::newRow("1256") << QByteArray(R"({\rtf1\ansi\ansicpg1256 \'c7})") << "ا";
    QTest::newRow("1257") << QByteArray(R"({\rtf1\ansi\ansicpg1257 \'e0})") << "ą";
    QTest::newRow("874") << QByteArray(R"({\rtf1\ansi\ansicpg874 \'a1})") << "ก";
    QTest::newRow("932") << QByteArray(R"({\rtf1\ansi\ansicpg932 \'82\'a0})") << "あ";
    QTest::newRow("936") << QByteArray(R"({\rtf1\ansi\ansicpg936 \'c4\'e3})") << "你";
    QTest::newRow("949") << QByteArray(R"({\rtf1\ansi\ansicpg949 \'b0\'a1})") << "가";
    QTest::newRow("950") << QByteArray(R"({\rtf1\ansi\ansicpg950 \'a7\'41})") << "你";
    // The plain letter 'A' after the lead byte \'83 is taken as its trail byte, making one
    // double-byte character.
    QTest::newRow("932 trail byte as a letter")
        << QByteArray(R"({\rtf1\ansi\ansicpg932 \'83A})") << "ア";
    // Raw non-ASCII bytes are decoded in the code page as well.
    QTest::newRow("932 raw bytes") << QByteArray("{\\rtf1\\ansi\\ansicpg932 \x82\xa0}") << "あ";
    // The font's \fcharset picks the code page over the document's \ansicpg.
    QTest::newRow("fcharset128 in a 1252 document")
        << QByteArray(R"({\rtf1\ansi\ansicpg1252{\fonttbl{\f0\fcharset128 G;}}\f0\'82\'a0})")
        << "あ";
    // The same byte \'e9 gives é under the charset-0 font and й under the charset-204 font.
    QTest::newRow("font switch between bytes")
        << QByteArray(R"({\rtf1\ansicpg1252{\fonttbl{\f0\fcharset0 A;}{\f1\fcharset204 B;}})"
                      R"(\f0\'e9\f1\'e9})")
        << "éй";
    // Charset 1 defers to \ansicpg.
    QTest::newRow("fcharset1 uses ansicpg")
        << QByteArray(R"({\rtf1\ansi\ansicpg1251{\fonttbl{\f0\fcharset1 X;}}\f0\'cf})") << "П";
    QTest::newRow("ansicpg1200 reads bytes as 1252")
        << QByteArray(R"({\rtf1\ansi\ansicpg1200 \'e9})") << "é";
    // Found by fuzzing: an unknown code page once closed its converter twice.
    QTest::newRow("unknown code page reads as 1252")
        << QByteArray(R"({\rtf1\ansi\ansicpg12 caf\'e9\'e9})") << "caféé";
    // A lead byte with no trail byte gives U+FFFD.
    QTest::newRow("lead byte without trail byte")
        << QByteArray(R"({\rtf1\ansi\ansicpg932 a\'82})") << "a\uFFFD";

    // A symbol font's bytes are its glyphs, letters included; \uN is Unicode.
    const QByteArray symbol_font =
        R"({\rtf1\ansi\ansicpg1252{\fonttbl{\f0 Arial;}{\f1\ftech\fcharset2 Symbol;}})";
    // Switching back to the ordinary font restores ordinary decoding for the same byte.
    QTest::newRow("symbol bullet, then another font") << symbol_font + R"(\f1\'b7\f0\'b7})"
                                                      << "•·";
    QTest::newRow("symbol letters as text and as hex") << symbol_font + R"(\f1 aA\'61\'41 b})"
                                                       << "αΑαΑ β";
    // Digits, spaces and brackets read the same in the symbol font.
    QTest::newRow("symbol digits, space and brackets stay")
        << symbol_font + R"(\f1 0 9\'20\'28\'7b})"
        << "0 9 ({";
    QTest::newRow("symbol signs") << symbol_font + R"(\f1\'a5\'d2\'22\'2d\\\'b9\'ae})"
                                  << "∞®∀−∴≠→";
    QTest::newRow("symbol bytes without a glyph") << symbol_font + R"(\f1\'80\'ff})"
                                                  << "\uFFFD\uFFFD";
    QTest::newRow("symbol font with \\u") << symbol_font + R"(\f1\u945?\u97?})"
                                          << "αa";
    // Our own files name any font with \fcharset0, "Symbol" too, and their
    // text is Unicode: the charset, not the name, makes a symbol font.
    QTest::newRow("font named Symbol without charset 2")
        << QByteArray(R"({\rtf1\ansi\ansicpg1252{\fonttbl{\f1\fnil\fcharset0 Symbol;}}\f1\'b7a})")
        << "·a";
}

void TestRtfReader::code_pages() {
    QFETCH(QByteArray, rtf);
    QFETCH(QString, expected);
    QCOMPARE(read_text(rtf), expected);
}

// The format of the character 'x' in each document.
void TestRtfReader::formats_data() {
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("expected");

    const QByteArray fonts = R"({\fonttbl{\f0 Arial;}{\f1 Courier New;}})";
    const QByteArray colors = R"({\colortbl;\red255\green0\blue0;\red0\green0\blue255;})";

    QTest::newRow("bold") << QByteArray(R"({\rtf1\b x})") << "b";
    // \b0 turns bold off.
    QTest::newRow("bold off") << QByteArray(R"({\rtf1\b\b0 x})") << "";
    QTest::newRow("italic") << QByteArray(R"({\rtf1\i x})") << "i";
    QTest::newRow("underline") << QByteArray(R"({\rtf1\ul x})") << "u";
    // Any underline style reads as underline.
    QTest::newRow("dotted underline") << QByteArray(R"({\rtf1\uld x})") << "u";
    QTest::newRow("ulnone") << QByteArray(R"({\rtf1\ulwave\ulnone x})") << "";
    QTest::newRow("strike") << QByteArray(R"({\rtf1\strike x})") << "s";
    // Closing the group restores the format from before it.
    QTest::newRow("group restores") << QByteArray(R"({\rtf1{\b\i a}x})") << "";
    // \plain resets every character property, size included.
    QTest::newRow("plain") << QByteArray(R"({\rtf1\b\i\ul\strike\fs40\plain x})") << "";
    QTest::newRow("font") << QByteArray(R"({\rtf1)" + fonts + R"(\f1 x})") << "family=Courier New";
    // \deff1 gives x its font without any \f, even though \deff comes before the font table.
    QTest::newRow("default font") << QByteArray(R"({\rtf1\deff1)" + fonts + "x}")
                                  << "family=Courier New";
    // In a font table without inner groups, each name ends at its semicolon.
    QTest::newRow("font table without groups")
        << QByteArray(R"({\rtf1{\fonttbl\f0\fnil Mono;\f1\fnil Tahoma;}\f1 x})") << "family=Tahoma";
    // Font names are decoded in their own font's charset.
    QTest::newRow("font name in Shift-JIS")
        << QByteArray(
               R"({\rtf1\ansicpg932{\fonttbl{\f0\fcharset128 \'82\'6c\'82\'72 Gothic;}}\f0 x})")
        << "family=ＭＳ Gothic";
    // A font table read after text still applies to the \f that follows it.
    QTest::newRow("font table after text")
        << QByteArray(R"({\rtf1\f1 a\par{\fonttbl{\f1 Courier;}}\f1 x})") << "family=Courier";
    // \fs is in half points: 21 gives 10.5.
    QTest::newRow("size in half points") << QByteArray(R"({\rtf1\fs21 x})") << "pt=10.5";
    QTest::newRow("colours") << QByteArray(R"({\rtf1)" + colors + R"(\cf1\highlight2 x})")
                             << "fg=#ff0000 bg=#0000ff";
    // \cb sets the background, as \highlight does.
    QTest::newRow("cb background")
        << QByteArray(R"({\rtf1)" + colors + R"(\cb2 x})") << "bg=#0000ff";
    // Colour index 0 is automatic and clears the earlier colour.
    QTest::newRow("automatic colour") << QByteArray(R"({\rtf1)" + colors + R"(\cf1\cf0 x})") << "";
    // An index past the end of the colour table sets nothing.
    QTest::newRow("colour beyond the table")
        << QByteArray(R"({\rtf1)" + colors + R"(\cf9 x})") << "";
    QTest::newRow("hyperlink")
        << QByteArray(R"({\rtf1{\field{\*\fldinst{HYPERLINK "http://example.com/a b"}})"
                      R"({\fldrslt{\ul x}}}})")
        << "u link=http://example.com/a b";
    // \l makes the target a bookmark, which is written with a leading #.
    QTest::newRow("hyperlink to a bookmark")
        << QByteArray(R"({\rtf1{\field{\*\fldinst HYPERLINK \\l "mark"}{\fldrslt x}}})")
        << "link=#mark";
    // The \o switch and its tip are not part of the link.
    QTest::newRow("hyperlink with a tip")
        << QByteArray(R"({\rtf1{\field{\*\fldinst HYPERLINK "http://x" \\o "tip"}{\fldrslt x}}})")
        << "link=http://x";
    // The link ends with its field, so text after the field has none.
    QTest::newRow("link ends with its field")
        << QByteArray(R"({\rtf1{\field{\*\fldinst HYPERLINK "u"}{\fldrslt a}}x})") << "";
    // An inner field inside a link's result keeps the outer link.
    QTest::newRow("field inside a link")
        << QByteArray(R"({\rtf1{\field{\*\fldinst HYPERLINK "u"}{\fldrslt a)"
                      R"({\field{\*\fldinst PAGEREF p}{\fldrslt x}}}}})")
        << "link=u";
    // The font name and the link target are not mapped through the symbol font.
    QTest::newRow("symbol font's name and link are no glyphs")
        << QByteArray(R"({\rtf1{\fonttbl{\f1\fcharset2 Symbol;}}\f1)"
                      R"({\field{\*\fldinst HYPERLINK "http://x"}{\fldrslt\u120?}}})")
        << "family=Symbol link=http://x";
    // \plain clears character formats but keeps the link from the enclosing field.
    QTest::newRow("plain keeps the link")
        << QByteArray(R"({\rtf1{\field{\*\fldinst HYPERLINK "u"}{\fldrslt\b\plain x}}})")
        << "link=u";
}

void TestRtfReader::formats() {
    QFETCH(QByteArray, rtf);
    QFETCH(QString, expected);
    QTextDocument document;
    rtf::read(rtf, document);
    QCOMPARE(describe_first(document, u'x'), expected);
}

void TestRtfReader::status_data() {
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<rtf::ReadStatus>("expected");

    QTest::newRow("complete") << QByteArray("{\\rtf1 a}") << rtf::ReadStatus::ok;
    // A byte order mark and whitespace before the opening brace are allowed.
    QTest::newRow("blanks and byte order mark first")
        << QByteArray("\xEF\xBB\xBF \r\n{\\rtf1 a}") << rtf::ReadStatus::ok;
    QTest::newRow("stray group after the end") << QByteArray("{\\rtf1 a}{") << rtf::ReadStatus::ok;
    // Input ending before the top group closes reads as truncated.
    QTest::newRow("last brace missing") << QByteArray("{\\rtf1 a") << rtf::ReadStatus::truncated;
    QTest::newRow("cut inside a group")
        << QByteArray("{\\rtf1 a{\\b b") << rtf::ReadStatus::truncated;
    // Anything else first, or a word other than \rtf, means not_rtf.
    QTest::newRow("plain text") << QByteArray("hello {\\rtf1}") << rtf::ReadStatus::not_rtf;
    QTest::newRow("empty") << QByteArray() << rtf::ReadStatus::not_rtf;
    QTest::newRow("other word") << QByteArray("{\\rtx1 a}") << rtf::ReadStatus::not_rtf;
}

void TestRtfReader::status() {
    QFETCH(QByteArray, rtf);
    QFETCH(rtf::ReadStatus, expected);
    QTextDocument document;
    QCOMPARE(rtf::read(rtf, document), expected);
}

void TestRtfReader::not_rtf_leaves_the_document_empty() {
    QTextDocument document;
    document.setPlainText(QStringLiteral("old text"));
    // A not_rtf read still clears the previous contents.
    QCOMPARE(rtf::read("plain", document), rtf::ReadStatus::not_rtf);
    QVERIFY(document.isEmpty());
}

// A read document is edited next: each edit must reach the layout at once
// and be an undo step of its own, and the reading itself none.
void TestRtfReader::edits_after_reading_are_seen_and_undone_one_by_one() {
    QTextDocument document;
    rtf::read(R"({\rtf1 a\par b})", document);
    // Reading itself leaves nothing to undo.
    QVERIFY(!document.isUndoAvailable());
    document.documentLayout(); // as a view does; changes are announced to a layout
    QSignalSpy changes(&document, &QTextDocument::contentsChange);
    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral("c"));
    // Each insertion sends exactly one change signal.
    QCOMPARE(changes.count(), 1);
    cursor.movePosition(QTextCursor::Start);
    cursor.insertText(QStringLiteral("d"));
    QCOMPARE(changes.count(), 2);
    // Undo removes "d" first, then "c", after which nothing is left to undo.
    document.undo();
    QCOMPARE(rtf::plain_text(document), QStringLiteral("a\nbc"));
    document.undo();
    QCOMPARE(rtf::plain_text(document), QStringLiteral("a\nb"));
    QVERIFY(!document.isUndoAvailable());
}

// Typing into an empty paragraph continues the format of the text before it,
// as it does where the paragraph was made; the reader sets no paragraph
// formats of its own.
void TestRtfReader::paragraphs_take_the_format_before_them_data() {
    QTest::addColumn<QByteArray>("rtf");

    const QByteArray colors = R"({\colortbl;\red255\green0\blue0;})";
    // Empty paragraphs before any format change must carry the default format.
    QTest::newRow("empty paragraphs first") << QByteArray(R"({\rtf1\par\par\b a\par})");
    QTest::newRow("format changes at paragraph ends")
        << QByteArray(R"({\rtf1)" + colors + R"(a\par\par\cf1 b\par\b\par c\i\par d})");
    QTest::newRow("groups around paragraph ends")
        << QByteArray(R"({\rtf1{\b a\par}\par{\i\par b}\par\par})");
    // Table cells and rows end paragraphs as well, and must follow the same rule.
    QTest::newRow("table cells") << QByteArray(
        R"({\rtf1\intbl{\b a}\cell\cell{\i c}\cell\row\par\fs30\par x})");
    // A fixed seed keeps the generated document the same on every run.
    std::mt19937 random(20250103);
    QTextDocument written;
    build_document(written, many_paragraphs(random, 400));
    // The writer's own output for 400 random documents, read back, must pass the same check.
    QTest::newRow("many paragraphs of the writer") << rtf::write(written);
}

void TestRtfReader::paragraphs_take_the_format_before_them() {
    QFETCH(QByteArray, rtf);
    QTextDocument document;
    rtf::read(rtf, document);
    // There must be at least two paragraphs, so some are compared with text before them.
    QVERIFY(document.blockCount() > 1);
    QCOMPARE(first_paragraph_difference(document), QString());
}

QTEST_MAIN(TestRtfReader)
#include "test_rtf_reader.moc"
