/*
 * Tests the picture pipeline from file to base layer. load_picture_file decodes a file, fits it
 * within a maximum side and converts it to picture_format. render_base places a picture in a layer
 * with a shadow ring, an optional mat and an optional pin, or uses an RGBA PNG file's own image as
 * the layer. Helpers build gradient and uniform pictures, encode images through QBuffer, forge PNG
 * heads and an oversized JPEG, and read stored words directly so checks see exactly what was
 * written. The pure size, margin and header functions are tested through rows of inputs and
 * expected results.
 */
#include "picture_render.h"

#include "picture_sprites.h"
#include "resample.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Every pixel different: red from the column, green from the row.
QImage gradient_picture(QSize size) {
    // All colours are opaque, so in the premultiplied layer the raw word of a picture pixel equals
    // its qRgb value.
    QImage image(size, picture_format);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, (y + 100) % 256, 7));
    return image;
}

QImage uniform_picture(QSize size, QRgb colour) {
    QImage image(size, picture_format);
    image.fill(QColor::fromRgb(colour));
    return image;
}

// The stored premultiplied value, whatever QImage::pixel() would make of it.
QRgb raw(const QImage& layer, int x, int y) {
    // Valid only for 32-bit formats such as the layers' ARGB32_Premultiplied, since each scan line
    // is read as an array of QRgb.
    return reinterpret_cast<const QRgb*>(layer.constScanLine(y))[x];
}

QByteArray png_head(int color_type) {
    // The fixed part is 25 bytes, so the appended colour type sits at offset 25; the cut row keeps
    // only those 25 bytes.
    QByteArray head("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x10\0\0\0\x10\x08", 25);
    head.append(char(color_type));
    head.append(QByteArray(7, '\0')); // compression, filter, interlace, CRC
    return head;
}

QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A JPEG whose frame header claims 30000 x 30000 pixels.
QByteArray huge_jpeg(QByteArray jpeg) {
    // Height lies at frame + 5 and width at frame + 7, each two bytes; both are overwritten in
    // place, so the file keeps its length.
    const qsizetype frame = jpeg.indexOf("\xff\xc0"); // marker, length, precision, height, width
    if (frame < 0)
        return {};
    // 30000 as two bytes, high byte first.
    const char side[] = {char(30000 >> 8), char(30000 & 0xff)};
    jpeg.replace(frame + 5, 2, side, 2);
    jpeg.replace(frame + 7, 2, side, 2);
    return jpeg;
}

// Qt writes no GIF files: a 1 x 1 one made by hand.
QByteArray one_pixel_gif() {
    // The length is passed explicitly because the data contains zero bytes, which would end a C
    // string early.
    return QByteArray("GIF89a\x01\0\x01\0\x80\0\0\xff\xff\xff\0\0\0"
                      ",\0\0\0\0\x01\0\x01\0\0\x02\x02\x44\x01\0;",
                      35);
}

bool write_file(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // True only if the open, the complete write and the flush all succeed; the && chain stops at
    // the first failure.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

const QRgb mat = qRgb(253, 253, 251);

} // namespace

class TestPictureRender : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fittedSize_data() {
        QTest::addColumn<QSize>("decoded");
        QTest::addColumn<int>("max");
        QTest::addColumn<QSize>("fitted");
        // Aspect ratio is kept by scaling the longer side to max: 300 * 180 / 400 = 135.
        QTest::newRow("wide") << QSize(400, 300) << 180 << QSize(180, 135);
        QTest::newRow("tall") << QSize(300, 400) << 180 << QSize(135, 180);
        QTest::newRow("within") << QSize(100, 80) << 180 << QSize(100, 80);
        QTest::newRow("square at the limit") << QSize(180, 180) << 180 << QSize(180, 180);
        // 5 * 180 / 900 = 1.
        QTest::newRow("flat") << QSize(900, 5) << 180 << QSize(180, 1);
        // 7 * 200 / 1000 = 1.4, which is truncated to 1.
        QTest::newRow("thin, cut toward zero") << QSize(7, 1000) << 200 << QSize(1, 200);
        QTest::newRow("empty") << QSize(0, 0) << 180 << QSize(0, 0);
    }
    void fittedSize() {
        QFETCH(QSize, decoded);
        QFETCH(int, max);
        QTEST(fitted_picture_size(decoded, max), "fitted");
    }

    void frameMargin_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("margin");
        // The row names give the unrounded margins, 3.5 for 125 x 80 and 10.5 for 80 x 375; each
        // is 0.028 of the longer side, so 180 x 135 gives 5.04 and then 5, and exact halves go to
        // the even neighbour.
        QTest::newRow("180x135") << QSize(180, 135) << 5;
        QTest::newRow("3.5 rounds up to even") << QSize(125, 80) << 4;
        QTest::newRow("10.5 rounds down to even") << QSize(80, 375) << 10;
        QTest::newRow("empty") << QSize(0, 0) << 0;
    }
    void frameMargin() {
        QFETCH(QSize, size);
        QTEST(frame_margin(size), "margin");
    }

    void pngColorType_data() {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<int>("type");
        QTest::newRow("RGBA") << png_head(6) << 6;
        QTest::newRow("RGB") << png_head(2) << 2;
        // These rows each break one part of the head: its length, its signature, the first chunk's
        // name or the whole format. Every one expects -1.
        QTest::newRow("cut before the type") << png_head(6).left(25) << -1;
        QTest::newRow("no signature") << png_head(6).replace(1, 1, "Q") << -1;
        QTest::newRow("other first chunk") << png_head(6).replace(12, 4, "IDAT") << -1;
        QTest::newRow("JPEG") << QByteArray(
                                     "\xff\xd8\xff\xe0\0\x10JFIF\0\1\1\0\0\1\0\1\0\0\0\0\0\0\0", 26)
                              << -1;
        QTest::newRow("empty") << QByteArray() << -1;
    }
    void pngColorType() {
        QFETCH(QByteArray, head);
        QTEST(png_color_type(head), "type");
    }

    void pngExtension_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("png");
        QTest::newRow("lower case") << "/p/a.png" << true;
        QTest::newRow("upper case") << "/p/A.PNG" << true;
        // Only the final extension counts, and a .png in a folder name is ignored.
        QTest::newRow("png earlier in the name") << "/p/a.png.jpg" << false;
        QTest::newRow("png folder") << "/p.png/a" << false;
    }
    void pngExtension() {
        QFETCH(QString, path);
        QTEST(has_png_extension(path), "png");
    }

    // A 180 x 135 picture without decorations: 192 x 157 pixels, the picture
    // at (6, 15), the shadow ring's ramps around it, 10 clear rows above.
    void borderAndPicture_data() {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QRgb>("pixel");
        QTest::newRow("above the border") << QPoint(96, 9) << qRgba(0, 0, 0, 0);
        QTest::newRow("top-left corner") << QPoint(0, 0) << qRgba(0, 0, 0, 0);
        QTest::newRow("top ring row") << QPoint(96, 10) << qRgba(0, 0, 0, 4);
        QTest::newRow("fifth ring row") << QPoint(96, 14) << qRgba(6, 6, 6, 61);
        QTest::newRow("left ring column") << QPoint(0, 80) << qRgba(0, 0, 0, 4);
        QTest::newRow("sixth ring column") << QPoint(5, 80) << qRgba(8, 8, 8, 81);
        QTest::newRow("right ring column") << QPoint(191, 80) << qRgba(0, 0, 0, 4);
        QTest::newRow("right sixth column") << QPoint(186, 80) << qRgba(8, 8, 8, 81);
        // The bottom ring fills rows 150 to 156, seven rows below the picture's last row 149,
        // while the top ring has only rows 10 to 14; the right ring mirrors the left at columns
        // 186 to 191.
        QTest::newRow("bottom ring row") << QPoint(96, 156) << qRgba(0, 0, 0, 4);
        QTest::newRow("seventh from the bottom") << QPoint(96, 150) << qRgba(12, 12, 11, 115);
        QTest::newRow("first picture pixel") << QPoint(6, 15) << qRgb(0, 100, 7);
        // Picture pixel (179, 134): red 179, and green (134 + 100) % 256 = 234.
        QTest::newRow("last picture pixel") << QPoint(185, 149) << qRgb(179, 234, 7);
    }
    void borderAndPicture() {
        QFETCH(QPoint, at);
        const RenderedLayer rendered =
            render_base(gradient_picture({180, 135}), {.pin = false, .frame = false}, {});
        QCOMPARE(rendered.layer.size(), QSize(192, 157));
        QCOMPARE(rendered.layer.format(), QImage::Format_ARGB32_Premultiplied);
        // With an empty path the layer is built from the picture, so has_alpha is false.
        QVERIFY(!rendered.has_alpha);
        QTEST(raw(rendered.layer, at.x(), at.y()), "pixel");
    }

    // V = 5: the mat covers (6, 15, 180, 135), the picture (11, 20, 170, 125).
    void whiteMat_data() {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QRgb>("pixel");
        const QRgb picture = qRgb(10, 200, 30);
        QTest::newRow("mat top-left") << QPoint(6, 15) << mat;
        QTest::newRow("mat before the picture") << QPoint(10, 19) << mat;
        QTest::newRow("picture top-left") << QPoint(11, 20) << picture;
        // 11 + 170 - 1 = 180 and 20 + 125 - 1 = 144: the last picture pixel, with the mat one step
        // to the right or below.
        QTest::newRow("picture bottom-right") << QPoint(180, 144) << picture;
        QTest::newRow("mat right of the picture") << QPoint(181, 144) << mat;
        QTest::newRow("mat below the picture") << QPoint(180, 145) << mat;
        QTest::newRow("mat bottom-right") << QPoint(185, 149) << mat;
        // The mat leaves the shadow ring exactly as in borderAndPicture.
        QTest::newRow("ring unchanged") << QPoint(5, 80) << qRgba(8, 8, 8, 81);
    }
    void whiteMat() {
        QFETCH(QPoint, at);
        const QImage picture = uniform_picture({180, 135}, qRgb(10, 200, 30));
        const RenderedLayer rendered = render_base(picture, {.pin = false, .frame = true}, {});
        QCOMPARE(rendered.layer.size(), QSize(192, 157));
        QTEST(raw(rendered.layer, at.x(), at.y()), "pixel");
    }

    void pin_data() {
        QTest::addColumn<int>("color");
        QTest::newRow("green") << 0;
        QTest::newRow("yellow") << 1;
        QTest::newRow("white") << 2;
        QTest::newRow("red") << 3;
    }
    void pin() {
        QFETCH(int, color);
        const QImage picture = gradient_picture({180, 135});
        const QImage plain = render_base(picture, {.pin = false}, {}).layer;
        const QImage pinned = render_base(picture, {.pin = true, .pin_color = color}, {}).layer;
        // The pin sprite is placed at (79, 4); its rows 4 to 9 lie above the top ring row 10.
        const QRect pin_area(79, 4, 33, 31);
        bool pin_above_border = false;
        for (int y = 0; y < plain.height(); ++y)
            for (int x = 0; x < plain.width(); ++x) {
                if (!pin_area.contains(x, y)) {
                    // Outside the pin area the pinned layer must match the plain one word for
                    // word, and the plain layer must be clear above the ring.
                    QCOMPARE(raw(pinned, x, y), raw(plain, x, y));
                    if (y < 10)
                        QCOMPARE(qAlpha(raw(plain, x, y)), 0);
                } else if (y < 10 && qAlpha(raw(pinned, x, y)) > 0)
                    pin_above_border = true;
            }
        QVERIFY(pin_above_border);
        // Where the head is opaque it shows the chosen pin's own colour.
        const QRgb head = raw(pinned, 79 + 17, 4 + 9);
        QCOMPARE(qAlpha(head), 255);
        QCOMPARE(qRgb(qRed(head), qGreen(head), qBlue(head)),
                 pin_sprite().pixel(33 * color + 17, 9));
        // Below the needle only the pin's shadow reaches: it darkens the picture.
        const QRgb shaded = raw(pinned, 79 + 16, 4 + 25);
        const QRgb under = raw(plain, 79 + 16, 4 + 25);
        QCOMPARE(qAlpha(shaded), 255);
        QVERIFY(qRed(shaded) < qRed(under) && qGreen(shaded) < qGreen(under));
    }

    void tinyPictures_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("none") << QSize(0, 0);
        QTest::newRow("1x1") << QSize(1, 1);
        QTest::newRow("7x3") << QSize(7, 3);
        QTest::newRow("no width") << QSize(0, 20);
        QTest::newRow("no height") << QSize(30, 0);
    }
    void tinyPictures() {
        QFETCH(QSize, size);
        const QImage picture = size.isEmpty() ? QImage() : gradient_picture(size);
        const RenderedLayer rendered = render_base(picture, {.pin = true, .frame = true}, {});
        // An empty picture still gets the whole 12 x 22 border: 6 on each side, 15 above and 7
        // below.
        const QSize expected = size.isEmpty() ? QSize(12, 22) : size + QSize(12, 22);
        QCOMPARE(rendered.layer.size(), expected);
    }

    void pngWithAlpha_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("alpha");
        QTest::addColumn<bool>("own");
        QTest::newRow("RGBA png") << "a.png" << true << true;
        QTest::newRow("RGBA png, upper case") << "b.PNG" << true << true;
        QTest::newRow("RGB png") << "c.png" << false << false;
        QTest::newRow("RGBA png named jpg") << "d.jpg" << true << false;
    }
    void pngWithAlpha() {
        QFETCH(QString, name);
        QFETCH(bool, alpha);
        QFETCH(bool, own);
        QTemporaryDir dir;
        QImage file_image(300, 250, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        file_image.fill(qRgba(200, 100, 50, alpha ? 128 : 255));
        const QByteArray bytes = encoded(file_image, "png");
        // The encoded file must carry type 6 for alpha rows and 2 otherwise, so each row really
        // tests the case its name claims.
        QCOMPARE(png_color_type(bytes), alpha ? 6 : 2);
        const QString path = dir.filePath(name);
        QVERIFY(write_file(path, bytes));

        const RenderedLayer rendered =
            render_base(gradient_picture({180, 150}), {.pin = true, .frame = true}, path);
        QCOMPARE(rendered.has_alpha, own);
        // 192 x 172 is 180 x 150 plus the 12 x 22 border; only an RGBA file with a png extension
        // makes its own 300 x 250 image the layer.
        QCOMPARE(rendered.layer.size(), own ? QSize(300, 250) : QSize(192, 172));
        QCOMPARE(rendered.layer.format(), QImage::Format_ARGB32_Premultiplied);
        if (own)
            QCOMPARE(raw(rendered.layer, 150, 0), qPremultiply(qRgba(200, 100, 50, 128)));
    }

    void loadPictureFile_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("status");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QByteArray>("reason"); // a part of the error
        const QByteArray jpeg = encoded(gradient_picture({64, 48}), "jpeg");
        const QByteArray png = encoded(gradient_picture({64, 48}), "png");
        QTest::newRow("fitted bmp") << "a.bmp" << encoded(gradient_picture({400, 300}), "bmp")
                                    << int(PictureLoad::loaded) << QSize(180, 135) << QByteArray();
        QTest::newRow("jpeg, upper case")
            << "a.JPEG" << jpeg << int(PictureLoad::loaded) << QSize(64, 48) << QByteArray();
        // The height 1 * 180 / 900 = 0.2 truncates to 0; the load still counts as loaded, with an
        // empty picture.
        QTest::newRow("bmp fitted to no height")
            << "a.bmp" << encoded(gradient_picture({900, 1}), "bmp") << int(PictureLoad::loaded)
            << QSize(0, 0) << QByteArray();
        QTest::newRow("gif") << "a.gif" << one_pixel_gif() << int(PictureLoad::loaded)
                             << QSize(1, 1) << QByteArray();
        // PNG bytes named jpg are unreadable, while a JPEG named txt is unsupported, so the
        // extension decides which case applies.
        QTest::newRow("png named jpg")
            << "a.jpg" << png << int(PictureLoad::unreadable) << QSize(0, 0) << QByteArray();
        QTest::newRow("text") << "a.txt" << QByteArray("hello") << int(PictureLoad::unsupported)
                              << QSize(0, 0) << QByteArray();
        QTest::newRow("picture named txt")
            << "a.txt" << jpeg << int(PictureLoad::unsupported) << QSize(0, 0) << QByteArray();
        QTest::newRow("garbage jpg") << "a.jpg" << QByteArray(500, 'x')
                                     << int(PictureLoad::unreadable) << QSize(0, 0) << QByteArray();
        QTest::newRow("jpeg cut in its header")
            << "a.jpg" << jpeg.left(40) << int(PictureLoad::unreadable) << QSize(0, 0)
            << QByteArray();
        QTest::newRow("png cut in its data")
            << "a.png" << png.left(png.size() / 2) << int(PictureLoad::unreadable) << QSize(0, 0)
            << QByteArray();
        QTest::newRow("empty png") << "a.png" << QByteArray() << int(PictureLoad::unreadable)
                                   << QSize(0, 0) << QByteArray();
        // The error must name the size the header claims.
        QTest::newRow("huge jpeg") << "a.jpg" << huge_jpeg(jpeg) << int(PictureLoad::unreadable)
                                   << QSize(0, 0) << QByteArray("30000 x 30000");
    }
    void loadPictureFile() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(int, status);
        QFETCH(QSize, size);
        QFETCH(QByteArray, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        QVERIFY(write_file(path, bytes));
        // 180 is the maximum side, as in fittedSize.
        const PictureLoad load = load_picture_file(path, 180);
        QCOMPARE(int(load.status), status);
        QCOMPARE(load.picture.size(), size);
        // Format is checked only on a non-null picture, because a 0 x 0 result can be null.
        if (!load.picture.isNull())
            QCOMPARE(load.picture.format(), picture_format);
        // Only an unreadable file gets an error naming the path. An empty reason is contained in
        // any string, so the next check then always passes.
        QCOMPARE(load.error.contains(path), status == PictureLoad::unreadable);
        QVERIFY2(load.error.contains(QLatin1String(reason)), qPrintable(load.error));
    }

    void openDialogOffersEveryReadableFile_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("offered");
        for (const char* name : {"a.jpeg", "a.JPEG", "a.jpg", "a.JPG", "a.bmp", "a.BMP", "a.gif",
                                 "a.GIF", "a.png", "a.PNG"})
            QTest::newRow(name) << name << true;
        QTest::newRow("text") << "a.txt" << false;
        QTest::newRow("no extension") << "jpeg" << false;
    }
    // File names are case-sensitive here: the filter must name both cases of
    // every extension the decoder reads, and none it does not.
    void openDialogOffersEveryReadableFile() {
        QFETCH(QString, name);
        QFETCH(bool, offered);
        const QString filter = picture_file_filter();
        QVERIFY2(filter.startsWith("picture (") && filter.endsWith(")"), qPrintable(filter));
        bool matched = false;
        // mid(9) drops "picture (", which is nine characters, and chopped(1) drops the closing
        // parenthesis, leaving space-separated wildcards.
        for (const QString& pattern : filter.mid(9).chopped(1).split(' ')) {
            const auto wildcard = QRegularExpression::fromWildcard(pattern, Qt::CaseSensitive);
            matched = matched || wildcard.match(name).hasMatch();
        }
        QCOMPARE(matched, offered);
        QTemporaryDir dir;
        // Even a one-byte file with an offered extension must not come back unsupported, so the
        // filter and the loader agree on which names are accepted.
        QVERIFY(write_file(dir.filePath(name), "x"));
        QCOMPARE(load_picture_file(dir.filePath(name), 180).status != PictureLoad::unsupported,
                 offered);
    }

    void missingFile() {
        QTemporaryDir dir;
        QCOMPARE(load_picture_file(dir.filePath("none.png"), 180).status, PictureLoad::missing);
        // A folder path counts as missing, just like a path that does not exist.
        QCOMPARE(load_picture_file(dir.path(), 180).status, PictureLoad::missing);
    }

    // The colour channels stay as stored; the alpha channel is dropped.
    void alphaIsDropped() {
        QImage image(2, 1, QImage::Format_ARGB32);
        image.setPixel(0, 0, qRgba(200, 100, 50, 128));
        // A fully transparent pixel keeps its colour only if nothing premultiplies it on the way,
        // since premultiplying would turn it black.
        image.setPixel(1, 0, qRgba(10, 20, 30, 0));
        QTemporaryDir dir;
        const QString path = dir.filePath("alpha.png");
        QVERIFY(write_file(path, encoded(image, "png")));
        const PictureLoad load = load_picture_file(path, 180);
        QCOMPARE(load.status, PictureLoad::loaded);
        QCOMPARE(load.picture.pixel(0, 0), qRgb(200, 100, 50));
        QCOMPARE(load.picture.pixel(1, 0), qRgb(10, 20, 30));
    }
};

QTEST_GUILESS_MAIN(TestPictureRender)
#include "test_picture_render.moc"
