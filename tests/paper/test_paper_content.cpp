#include "fake_paper_host.h"
#include "message_box.h"
#include "paper_editing.h"
#include "paper_file.h"
#include "picture.h"
#include "rtf.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFontMetrics>
#include <QLabel>
#include <QMimeData>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

#include <memory>

// What a paper holds: text set as plain text keeps the font it was set in;
// pictures pasted, dropped, copied and saved; its title shows in whole
// letters.
class TestPaperContent : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void plain_text_keeps_its_font_data();
    void plain_text_keeps_its_font();
    void pasted_image_goes_in_at_the_caret_data();
    void pasted_image_goes_in_at_the_caret();
    void dropped_picture_file_goes_in_data();
    void dropped_picture_file_goes_in();
    void copied_pictures_reach_another_paper();
    void text_too_long_for_a_paper_is_not_pasted_data();
    void text_too_long_for_a_paper_is_not_pasted();
    void title_that_does_not_fit_ends_in_an_ellipsis_data();
    void title_that_does_not_fit_ends_in_an_ellipsis();

private:
    std::unique_ptr<FakePaperHost> host;
};

void TestPaperContent::init() {
    host = std::make_unique<FakePaperHost>();
}

void TestPaperContent::cleanup() {
    qDeleteAll(host->papers);
    host.reset();
}

namespace {

// The faces and sizes the document's characters and paragraph ends show,
// each once: "DejaVu Sans 8".
QString fonts_of(const QTextDocument& document) {
    QStringList fonts;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextCursor at(block);
        for (int offset = 0; offset < block.length(); ++offset) {
            at.setPosition(block.position() + offset);
            const QFont shown = at.charFormat().font().resolve(document.defaultFont());
            fonts << shown.family() + u' ' + QString::number(shown.pointSize());
        }
    }
    fonts.removeDuplicates();
    return fonts.join(QStringLiteral(", "));
}

// A screenshot-like image, encoded as the format asks.
QByteArray image_bytes(QSize size, const char* format) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(30, 90, 160));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

struct ShownPicture {
    rtf::Picture picture;
    QSize size;
};

// The pictures of the document, in order.
QList<ShownPicture> pictures_in(const QTextDocument& document) {
    QList<ShownPicture> pictures;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat()) {
                const QTextImageFormat image = format.toImageFormat();
                pictures.append({rtf::picture_at(document, image).value_or(rtf::Picture()),
                                 QSize(qRound(image.width()), qRound(image.height()))});
            }
        }
    }
    return pictures;
}

// The paper's pictures after its file is written and read again.
QList<ShownPicture> saved_pictures(Tfrmpaper* paper) {
    const auto read =
        read_paper_bytes(paper_file_bytes(paper->record(), *paper->memo1->document(), {}));
    return read ? pictures_in(*read->body) : QList<ShownPicture>();
}

} // namespace

void TestPaperContent::plain_text_keeps_its_font_data() {
    QTest::addColumn<QString>("change");
    QTest::newRow("stay on top") << "stay on top";
    QTest::newRow("scroll bars") << "scroll bars";
    QTest::newRow("scroll bars off again") << "scroll bars twice";
}

// Text given by "/n", a script or the online exchange, and text typed into a
// new paper, keep the paper's font when the default font changes and a
// toggle applies the edit settings again; the file gets that font too.
void TestPaperContent::plain_text_keeps_its_font() {
    QFETCH(QString, change);
    host->settings_.default_font = {"DejaVu Sans", 8, 0};
    Tfrmpaper* paper = host->make_paper();
    paper->set_plain_text(QStringLiteral("first\n\nthird"));
    QTextCursor end(paper->memo1->document());
    end.movePosition(QTextCursor::End);
    paper->memo1->setTextCursor(end);
    QTest::keyClicks(paper->memo1, QStringLiteral(" typed"));

    host->settings_.default_font = {"DejaVu Sans Mono", 20, 0};
    if (change == "stay on top") {
        paper->btn_upClick();
    } else {
        paper->ShowScrollBar1Click();
        if (change == "scroll bars twice")
            paper->ShowScrollBar1Click();
    }

    const QTextDocument* document = paper->memo1->document();
    QCOMPARE(fonts_of(*document), QStringLiteral("DejaVu Sans 8"));
    const auto read = read_paper_bytes(paper_file_bytes(paper->record(), *document, {}));
    QVERIFY(read);
    QCOMPARE(read->body->toPlainText(), QStringLiteral("first\n\nthird typed"));
    QCOMPARE(fonts_of(*read->body), QStringLiteral("DejaVu Sans 8"));
}

void TestPaperContent::pasted_image_goes_in_at_the_caret_data() {
    QTest::addColumn<QString>("type"); // how the clipboard holds the image
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("text");  // text that comes along
    QTest::addColumn<QString>("shown"); // the paper's text after pasting
    QTest::newRow("a screenshot as PNG") << "image/png" << QSize(800, 600) << ""
                                         << "ab\uFFFCcd";
    QTest::newRow("a photo as JPEG") << "image/jpeg" << QSize(640, 480) << ""
                                     << "ab\uFFFCcd";
    QTest::newRow("small: as large as it is") << "image/png" << QSize(40, 30) << ""
                                              << "ab\uFFFCcd";
    QTest::newRow("an image as a picture only") << "image" << QSize(800, 600) << ""
                                                << "ab\uFFFCcd";
    QTest::newRow("text that comes with a picture of it")
        << "image/png" << QSize(800, 600) << "words"
        << "abwordscd";
}

// An image on the clipboard goes in at the caret, as wide as the text at
// most, keeps its own PNG or JPEG bytes, and is written with the paper.
void TestPaperContent::pasted_image_goes_in_at_the_caret() {
    QFETCH(QString, type);
    QFETCH(QSize, size);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    Tfrmpaper* paper = host->make_paper("abcd");
    QTextCursor caret(paper->memo1->document());
    caret.setPosition(2);
    paper->memo1->setTextCursor(caret);
    auto* clipboard = new QMimeData;
    const QByteArray bytes = image_bytes(size, type == "image/jpeg" ? "jpeg" : "png");
    if (type == "image")
        clipboard->setImageData(QImage::fromData(bytes));
    else
        clipboard->setData(type, bytes);
    if (!text.isEmpty())
        clipboard->setText(text);
    QGuiApplication::clipboard()->setMimeData(clipboard);

    paper->editing->paste1Click();

    QCOMPARE(paper->memo1->toPlainText(), shown);
    const QList<ShownPicture> pictures = pictures_in(*paper->memo1->document());
    if (!text.isEmpty()) {
        QVERIFY(pictures.isEmpty());
        return;
    }
    QCOMPARE(pictures.size(), 1);
    const int text_width = paper->memo1->viewport()->width();
    QVERIFY(pictures[0].size.width() <= text_width);
    QCOMPARE(pictures[0].size.width(), std::min(size.width(), text_width - 2));
    QCOMPARE(pictures[0].size.height() * size.width() / 100,
             pictures[0].size.width() * size.height() / 100);
    if (type != "image")
        QCOMPARE(pictures[0].picture.data, bytes);
    QCOMPARE(pictures[0].picture.source_size, size);
    const QList<ShownPicture> saved = saved_pictures(paper);
    QCOMPARE(saved.size(), 1);
    QCOMPARE(saved[0].picture, pictures[0].picture);
    QCOMPARE(saved[0].size, pictures[0].size);
}

void TestPaperContent::dropped_picture_file_goes_in_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("format");
    QTest::newRow("PNG") << "shot.png"
                         << "png";
    QTest::newRow("JPEG named otherwise") << "photo.dat"
                                          << "jpeg";
    QTest::newRow("BMP, stored as PNG") << "old.bmp"
                                        << "bmp";
}

// A picture file dropped on the text goes in where it is dropped; before,
// the note was replaced by the file's bytes read as text.
void TestPaperContent::dropped_picture_file_goes_in() {
    QFETCH(QString, name);
    QFETCH(QString, format);
    const QByteArray bytes = image_bytes({300, 200}, format.toLatin1().constData());
    QFile file(host->folder.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    file.close();
    Tfrmpaper* paper = host->make_paper("first line\nsecond");
    const QPoint end_of_first_line =
        paper->memo1->cursorRect(QTextCursor(paper->memo1->document()->firstBlock())).center() +
        QPoint(paper->memo1->fontMetrics().horizontalAdvance("first line"), 0);

    paper->editing->drop_file(file.fileName(), end_of_first_line);

    QCOMPARE(paper->memo1->toPlainText(), QStringLiteral("first line\uFFFC\nsecond"));
    const QList<ShownPicture> pictures = pictures_in(*paper->memo1->document());
    QCOMPARE(pictures.size(), 1);
    QCOMPARE(pictures[0].picture.data == bytes, format != "bmp");
    QCOMPARE(pictures[0].picture.format,
             format == "jpeg" ? rtf::Picture::Format::jpeg : rtf::Picture::Format::png);
    QCOMPARE(saved_pictures(paper).size(), 1);
}

// Copying text with a picture from one paper and pasting it into another
// brings the picture along whole, not only its place.
void TestPaperContent::copied_pictures_reach_another_paper() {
    const QByteArray bytes = image_bytes({800, 600}, "png");
    Tfrmpaper* from = host->make_paper("ab");
    QTextCursor caret(from->memo1->document());
    caret.setPosition(1);
    from->memo1->setTextCursor(caret);
    QVERIFY(from->memo1->insert_picture(QImage::fromData(bytes), bytes));
    from->memo1->selectAll();
    from->editing->copy1Click();

    Tfrmpaper* to = host->make_paper("xy");
    QTextCursor end(to->memo1->document());
    end.movePosition(QTextCursor::End);
    to->memo1->setTextCursor(end);
    to->editing->paste1Click();

    QCOMPARE(to->memo1->toPlainText(), QStringLiteral("xya\uFFFCb"));
    const QList<ShownPicture> pictures = saved_pictures(to);
    QCOMPARE(pictures.size(), 1);
    QCOMPARE(pictures[0].picture.data, bytes);
    QCOMPARE(pictures[0].size, pictures_in(*from->memo1->document())[0].size);
}

void TestPaperContent::text_too_long_for_a_paper_is_not_pasted_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("paragraph_length");
    QTest::addColumn<bool>("pasted");
    const int longest = int(max_paragraph_characters);
    QTest::newRow("plain text at the limit") << "text/plain" << longest << true;
    QTest::newRow("plain text over the limit") << "text/plain" << longest + 1 << false;
    QTest::newRow("a paper's copy over the limit")
        << "application/x-quillomatic-rtf" << longest + 1 << false;
}

// Qt would stall for seconds laying such a paragraph out, and the paper
// would not be shown at the next start.
void TestPaperContent::text_too_long_for_a_paper_is_not_pasted() {
    QFETCH(QString, format);
    QFETCH(int, paragraph_length);
    QFETCH(bool, pasted);
    const QString line(paragraph_length, u'x');
    auto* clipboard = new QMimeData;
    if (format == "text/plain") {
        clipboard->setText(line);
    } else {
        QTextDocument copied;
        copied.setPlainText(line);
        clipboard->setData(format, rtf::write(copied));
    }
    QGuiApplication::clipboard()->setMimeData(clipboard);
    Tfrmpaper* paper = host->make_paper("kept");
    const qsizetype asked = MessageBoxes::answered_texts().size();
    if (!pasted)
        MessageBoxes::set_next_answer(QMessageBox::Ok);

    paper->editing->paste1Click();

    QCOMPARE(paper->memo1->toPlainText().size(), pasted ? 4 + paragraph_length : 4);
    const QStringList told = MessageBoxes::answered_texts().mid(asked);
    QCOMPARE(told.size(), pasted ? 0 : 1);
    if (!pasted)
        QVERIFY2(told[0].contains("a paragraph of 1,048,577 characters"), qPrintable(told[0]));
}

void TestPaperContent::title_that_does_not_fit_ends_in_an_ellipsis_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shown"); // "…": the title's first letters, then "…"
    QTest::newRow("fits") << "Second"
                          << "Second";
    QTest::newRow("too long") << "Second thoughts on a rather long title"
                              << "…";
}

// The title bar shows whole letters: a title that does not fit is cut at a
// letter and ends in "…".
void TestPaperContent::title_that_does_not_fit_ends_in_an_ellipsis() {
    QFETCH(QString, title);
    QFETCH(QString, shown);
    Tfrmpaper* paper = host->make_paper();
    paper->set_title(title);
    paper->apply_layout(paper->colors(), 160, 90);
    const QString text = paper->Label1->text();
    QVERIFY(paper->Label1->isVisible());
    if (shown == "…") {
        QVERIFY2(text.endsWith(u'…') && title.startsWith(text.chopped(1)), qPrintable(text));
    } else {
        QCOMPARE(text, shown);
    }
    QVERIFY(QFontMetrics(paper->Label1->font()).horizontalAdvance(text) <= paper->Label1->width());
}

QTEST_MAIN(TestPaperContent)
#include "test_paper_content.moc"
