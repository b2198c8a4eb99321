// Pictures in RTF: read from files of other programs and our own, shown as
// images or placeholders, and written back without losing a byte.

#include "picture.h"
#include "rtf.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QTextBlock>

using rtf::Picture;

// Lets Picture::Format be used as a QTest data column type.
Q_DECLARE_METATYPE(Picture::Format)

namespace {

const QString fixture_folder = QStringLiteral(QUILLOMATIC_RTF_FIXTURES);
// This is the colour a placeholder shows where a picture is not decoded; read_and_written_back
// samples it at a quarter of the image's width and height.
const QColor placeholder_grey(236, 236, 236);

// A 4 × 3 fill with one white corner pixel, so a decoded copy compares equal only if it keeps both
// content and orientation.
QImage small_image() {
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(QColor(200, 30, 60));
    image.setPixelColor(0, 0, Qt::white);
    return image;
}

// Encodes small_image at quality 100 in the named Qt image format.
QByteArray encoded(const char* format) {
    const QImage image = small_image();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 100);
    return bytes;
}

// Bitwise CRC-32 with the reflected polynomial that PNG chunks use. It starts at all ones, and for
// each bit it shifts right and xors in the polynomial when the low bit is set. The expression 0 -
// (crc & 1) is all ones or zero, which selects the xor. The result is inverted at the end.
quint32 crc32_of(const QByteArray& bytes) {
    quint32 crc = 0xffffffff;
    for (const char byte : bytes) {
        crc ^= static_cast<unsigned char>(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

// A PNG that claims to be width × height pixels: its header alone, which is
// all a reader needs to learn the size.
QByteArray png_claiming(quint32 width, quint32 height) {
    // The chunk type plus its data is the span the CRC covers; the length field that precedes it
    // is left out.
    QByteArray chunk = "IHDR";
    // Width, then height, each as four big-endian bytes.
    for (const quint32 side : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8)
            chunk += char((side >> shift) & 0xff);
    }
    chunk += QByteArray("\x08\x02\x00\x00\x00", 5); // 8 bits, RGB
    const quint32 crc = crc32_of(chunk);
    // The PNG signature is followed by the IHDR length, 13: 4 bytes of width, 4 of height and 5
    // further bytes.
    QByteArray png("\x89PNG\r\n\x1a\n\x00\x00\x00\x0d", 12);
    png += chunk;
    for (int shift = 24; shift >= 0; shift -= 8)
        png += char((crc >> shift) & 0xff);
    return png;
}

QByteArray fixture(const char* name) {
    QFile file(fixture_folder + u'/' + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Shown {
    Picture picture;
    QSize size;   // the size it shows at
    QImage image; // what it shows
};

// Adds one entry per image character, so a fragment of several equal image characters counts once
// for each. Entries keep document order.
QList<Shown> pictures_in(const QTextDocument& document) {
    QList<Shown> pictures;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            const QTextImageFormat image = format.toImageFormat();
            const QUrl name(image.name());
            for (int i = 0; i < it.fragment().length(); ++i) {
                // picture_at's empty result becomes a default Picture. The shown image is fetched
                // from the document's resources under the format's name.
                pictures.append(
                    {rtf::picture_at(document, image).value_or(Picture()),
                     QSize(qRound(image.width()), qRound(image.height())),
                     document.resource(QTextDocument::ImageResource, name).value<QImage>()});
            }
        }
    }
    return pictures;
}

} // namespace

class TestRtfPictures : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void read_and_written_back_data();
    void read_and_written_back();
    void bounds_data();
    void bounds();
    void pasted_image_data();
    void pasted_image();
};

// count is how many pictures the document shows. The columns format, shown, decoded and data
// describe the first picture only, and empty data skips the byte comparison.
void TestRtfPictures::read_and_written_back_data() {
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::addColumn<Picture::Format>("format");
    QTest::addColumn<QSize>("shown");
    QTest::addColumn<bool>("decoded"); // else a placeholder
    QTest::addColumn<QByteArray>("data");

    using Format = Picture::Format;
    const QByteArray png = encoded("png");
    const QByteArray jpeg = encoded("jpeg");
    const QByteArray wmf =
        R"({\pict\wmetafile8\picw100\pich50\picwgoal1500\pichgoal750 0100090000 03{\b}ff})";

    // A goal of 600 × 450 twips shows as 40 × 30 pixels, which is 15 twips per pixel. The raw 4 ×
    // 3 pixel size is not used for display.
    QTest::newRow("PNG in hex with its goal size")
        << "{\\rtf1 a{\\pict\\pngblip\\picw4\\pich3\\picwgoal600\\pichgoal450\r\n" + png.toHex() +
               "}b}"
        << "ab" << 1 << Format::png << QSize(40, 30) << true << png;
    // A line break and a space inserted into the hex digits must be skipped when decoding.
    QTest::newRow("JPEG, hex split over lines")
        << "{\\rtf1{\\pict\\jpegblip " + jpeg.toHex().insert(10, "\r\n ") + "}}"
        << "" << 1 << Format::jpeg << QSize(4, 3) << true << jpeg;
    // Scaling 50% on each axis of the 40 × 30 goal size gives 20 × 15.
    QTest::newRow("scaled to half")
        << "{\\rtf1{\\pict\\pngblip\\picscalex50\\picscaley50\\picwgoal600\\pichgoal450 " +
               png.toHex() + "}}"
        << "" << 1 << Format::png << QSize(20, 15) << true << png;
    QTest::newRow("an id before the data is none of it")
        << "{\\rtf1{\\pict{\\*\\blipuid 0123abcd}\\pngblip " + png.toHex() + "}}"
        << "" << 1 << Format::png << QSize(4, 3) << true << png;
    // Expected data is empty, so only the count, format and shown size are checked for this
    // fixture.
    QTest::newRow("PNG as \\bin bytes with braces, in a group of its own (rtf.js sample)")
        << fixture("bin_png_with_braces.rtf") << "" << 1 << Format::png << QSize(32, 23) << true
        << QByteArray();
    // Only the shape's picture is counted; the alternative group adds no second picture.
    QTest::newRow("the shape's PNG shows, the metafile for older readers does not")
        << "{\\rtf1{\\*\\shppict{\\pict\\pngblip " + png.toHex() +
               "}}{\\nonshppict{\\pict\\wmetafile8 0100}}}"
        << "" << 1 << Format::png << QSize(4, 3) << true << png;
    // A picture that is neither PNG nor JPEG keeps its whole group as data, control words
    // included. It shows as a placeholder at picw × pich.
    QTest::newRow("metafile kept whole")
        << "{\\rtf1 x" + wmf + "y}"
        << "xy" << 1 << Format::other << QSize(100, 50) << false << wmf;
    // The group starts at \pict, not at its enclosing brace. With no size given, the placeholder
    // shows at 96 × 72.
    QTest::newRow("what comes before \\pict in its group is no part of it")
        << QByteArray(R"({\rtf1{\f0 ab\pict\wmetafile8 0100}})") << "ab" << 1 << Format::other
        << QSize(96, 72) << false << QByteArray(R"({\pict\wmetafile8 0100})");
    QTest::newRow("\\u in a picture skips nothing, whatever \\uc says")
        << QByteArray(R"({\rtf1\uc0{\pict\wmetafile8\u5\picw10\pich10 0100}})") << "" << 1
        << Format::other << QSize(96, 72) << false << QByteArray();
    QTest::newRow("EMF kept whole")
        << QByteArray(R"({\rtf1{\pict\emfblip 01000000}})") << "" << 1 << Format::other
        << QSize(96, 72) << false << QByteArray(R"({\pict\emfblip 01000000})");
    // Bytes that do not decode as PNG are kept as they are and shown as a placeholder at picw ×
    // pich.
    QTest::newRow("a PNG that is none keeps its bytes")
        << QByteArray(R"({\rtf1{\pict\pngblip\picw8\pich6 0102030405}})") << "" << 1 << Format::png
        << QSize(8, 6) << false << QByteArray("\x01\x02\x03\x04\x05");
    // 8000 × 8000 is 64 megapixels, above the 50 megapixel bound checked in bounds_data, so the
    // bytes are kept without decoding and show at 96 × 72.
    QTest::newRow("over 50 megapixels: not decoded, kept")
        << "{\\rtf1{\\pict\\pngblip " + png_claiming(8000, 8000).toHex() + "}}"
        << "" << 1 << Format::png << QSize(96, 72) << false << png_claiming(8000, 8000);
    // A goal width without a goal height is ignored, and so is picw with a zero pich, leaving the
    // decoded 4 × 3.
    QTest::newRow("a size without its height is none")
        << "{\\rtf1{\\pict\\pngblip\\picw100\\pich0\\picwgoal600 " + png.toHex() + "}}"
        << "" << 1 << Format::png << QSize(4, 3) << true << png;
    // The inner JPEG group adds nothing to the outer picture's data.
    QTest::newRow("picture in a picture: the outer one")
        << "{\\rtf1{\\pict\\pngblip{\\pict\\jpegblip 00}" + png.toHex() + "}}"
        << "" << 1 << Format::png << QSize(4, 3) << true << png;
    // With a count of 0 the test ends after checking text and count.
    QTest::newRow("pictures of an object are not shown")
        << "{\\rtf1{\\object{\\result{\\pict\\pngblip " + png.toHex() + "}}}z}"
        << "z" << 0 << Format::png << QSize() << false << QByteArray();
    QTest::newRow("cut short inside a picture")
        << "{\\rtf1 a{\\pict\\pngblip " + png.toHex() << "a" << 0 << Format::png << QSize() << false
        << QByteArray();
    QTest::newRow("three metafiles between text (WordPad)")
        << fixture("wordpad_pict_wmf_hex.rtf")
        << QString::fromUtf8(fixture("wordpad_pict_wmf_hex.txt")) << 3 << Format::other
        << QSize(134, 62) << false << QByteArray();
}

void TestRtfPictures::read_and_written_back() {
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    QFETCH(int, count);
    QFETCH(Picture::Format, format);
    QFETCH(QSize, shown);
    QFETCH(bool, decoded);
    QFETCH(QByteArray, data);
    // Files of other programs come from the shared folder, which a clone
    // elsewhere does not have.
    if (rtf.isEmpty() && !QDir(fixture_folder).exists())
        QSKIP(qPrintable(QStringLiteral("RTF fixtures not found at ") + fixture_folder));

    QTextDocument document;
    // Only not_rtf fails here; a truncated read still yields a document to check.
    QVERIFY(rtf::read(rtf, document) != rtf::ReadStatus::not_rtf);
    QCOMPARE(rtf::plain_text(document), text);
    const QList<Shown> pictures = pictures_in(document);
    QCOMPARE(pictures.size(), count);
    if (count == 0)
        return;
    const Shown& first = pictures.first();
    QCOMPARE(first.picture.format, format);
    QCOMPARE(first.size, shown);
    if (!data.isEmpty())
        QCOMPARE(first.picture.data, data);
    QVERIFY(!first.image.isNull());
    // A decoded picture must show the same pixels as decoding its stored bytes. Both are converted
    // to one pixel format first, so a difference in decode format does not count.
    if (decoded) {
        const QImage image = QImage::fromData(first.picture.data);
        QCOMPARE(first.image.convertToFormat(QImage::Format_RGB32),
                 image.convertToFormat(QImage::Format_RGB32));
    } else {
        QCOMPARE(first.image.pixelColor(first.image.width() / 4, first.image.height() / 4),
                 placeholder_grey);
    }

    // Written and read again: the same text, the same pictures.
    const QByteArray written = rtf::write(document);
    // Pictures kept whole must appear byte for byte in the written output.
    for (const Shown& picture : pictures) {
        if (picture.picture.format == Picture::Format::other)
            QVERIFY(written.contains(picture.picture.data));
    }
    QTextDocument again;
    QCOMPARE(rtf::read(written, again), rtf::ReadStatus::ok);
    QCOMPARE(rtf::plain_text(again), text);
    const QList<Shown> read_back = pictures_in(again);
    QCOMPARE(read_back.size(), pictures.size());
    // Every picture, not just the first, must round-trip its format, bytes, source size, goal size
    // and shown size.
    for (qsizetype i = 0; i < pictures.size(); ++i) {
        QCOMPARE(read_back[i].picture.format, pictures[i].picture.format);
        QCOMPARE(read_back[i].picture.data, pictures[i].picture.data);
        QCOMPARE(read_back[i].picture.source_size, pictures[i].picture.source_size);
        QCOMPARE(read_back[i].picture.goal_twips, pictures[i].picture.goal_twips);
        QCOMPARE(read_back[i].size, pictures[i].size);
    }
}

void TestRtfPictures::bounds_data() {
    QTest::addColumn<qsizetype>("bytes");
    QTest::addColumn<QSize>("pixels");
    QTest::addColumn<bool>("within");

    // Bytes and pixels are bounded separately: 64 MiB is allowed and one byte more is not. 50
    // megapixels (10 000 × 5 000) is allowed and one row more is not.
    QTest::newRow("a screenshot") << qsizetype(2'000'000) << QSize(1920, 1080) << true;
    QTest::newRow("64 MiB") << qsizetype(64 * 1024 * 1024) << QSize(10, 10) << true;
    QTest::newRow("a byte more") << qsizetype(64 * 1024 * 1024 + 1) << QSize(10, 10) << false;
    QTest::newRow("50 megapixels") << qsizetype(1000) << QSize(10'000, 5'000) << true;
    QTest::newRow("a row more") << qsizetype(1000) << QSize(10'000, 5'001) << false;
    // 100 000 × 100 000 is 10^10 pixels, beyond int range, and must still count as out of bounds.
    QTest::newRow("beyond int") << qsizetype(1000) << QSize(100'000, 100'000) << false;
}

void TestRtfPictures::bounds() {
    QFETCH(qsizetype, bytes);
    QFETCH(QSize, pixels);
    QFETCH(bool, within);
    QCOMPARE(rtf::within_picture_bounds(bytes, pixels), within);
}

void TestRtfPictures::pasted_image_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<Picture::Format>("format");
    QTest::addColumn<bool>("same_bytes");

    // With no file bytes, the image itself is encoded as PNG.
    QTest::newRow("an image without a file: PNG") << QByteArray() << Picture::Format::png << false;
    QTest::newRow("a JPEG file keeps its bytes")
        << encoded("jpeg") << Picture::Format::jpeg << true;
    QTest::newRow("a PNG file keeps its bytes") << encoded("png") << Picture::Format::png << true;
    // Only PNG and JPEG file bytes are kept unchanged; a BMP file is re-encoded as PNG.
    QTest::newRow("a BMP file becomes PNG") << encoded("bmp") << Picture::Format::png << false;
}

// A pasted image is stored, shown at the size asked for, and read back from
// what is written.
void TestRtfPictures::pasted_image() {
    QFETCH(QByteArray, file);
    QFETCH(Picture::Format, format);
    QFETCH(bool, same_bytes);

    // The picture shows at 2 × 1 while the image is 4 × 3, and the read-back must keep both sizes.
    const Picture picture = rtf::picture_of_image(small_image(), QSize(2, 1), file);
    QCOMPARE(picture.format, format);
    QCOMPARE(picture.data == file, same_bytes);

    QTextDocument document;
    // add_picture stores the picture in the document and returns the image format that the cursor
    // inserts.
    QTextCursor(&document).insertImage(rtf::add_picture(document, picture));
    QTextDocument again;
    QCOMPARE(rtf::read(rtf::write(document), again), rtf::ReadStatus::ok);
    const QList<Shown> pictures = pictures_in(again);
    QCOMPARE(pictures.size(), 1);
    // Whole-Picture equality, so every stored field survives the write and the read.
    QCOMPARE(pictures[0].picture, picture);
    QCOMPARE(pictures[0].size, QSize(2, 1));
    QCOMPARE(pictures[0].picture.source_size, QSize(4, 3));
}

QTEST_MAIN(TestRtfPictures)
#include "test_rtf_pictures.moc"
