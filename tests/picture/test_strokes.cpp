/*
 * Tests the stroke list kept for each picture. Strokes is a flat list of StrokeEntry points, and
 * an entry whose x is end_marker_x closes a stroke and carries that stroke's colour in y. The
 * tests cover the byte form, clamping when bytes are read, undo of the last stroke, counting
 * finished entries, and writing and reading the file in the clip folder. They also cover drawing
 * with draw_strokes, where a trailing stroke with no marker takes the pen colour.
 */
#include "strokes.h"

#include "color_ref.h"

#include <QTemporaryDir>
#include <QtTest>

#include <limits>

Q_DECLARE_METATYPE(StrokeEntry)
Q_DECLARE_METATYPE(Strokes)

// Shown by QCOMPARE when entries differ.
char* toString(const Strokes& strokes) {
    QByteArray text = "{";
    for (const StrokeEntry& entry : strokes)
        text += '(' + QByteArray::number(entry.x) + ", " + QByteArray::number(entry.y) + ')';
    return qstrdup(text + '}');
}

namespace {

constexpr quint32 red = rgb(255, 0, 0);
constexpr quint32 green = rgb(0, 160, 0);
constexpr quint32 blue = rgb(0, 0, 255);

StrokeEntry marker(quint32 color) {
    return {end_marker_x, qint32(color)};
}

// A fully transparent premultiplied canvas, so any pixel that is not zero was put there by a
// stroke.
QImage transparent_image(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QByteArray file_content(const QString& path) {
    QFile file(path);
    // An unopenable file returns "(missing)", so a missing file can never pass a comparison
    // against empty content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

} // namespace

class TestStrokes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void filePathIsInTheClipFolder() {
        QCOMPARE(stroke_file_path(QStringLiteral("/opt/q"), QStringLiteral("20260102030405006")),
                 QStringLiteral("/opt/q/clip/~20260102030405006"));
    }

    void bytesRoundTrip_data() {
        // Each row must turn into exactly these bytes and read back into the same list. Two
        // entries take 16 bytes, so each entry takes 8.
        QTest::addColumn<Strokes>("strokes");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("no strokes") << Strokes{} << QByteArray();
        // A Shift-click without a move: the point, then its marker.
        QTest::newRow("shift-click") << Strokes{{10, 20}, marker(rgb(0x11, 0x22, 0x33))}
                                     << QByteArray::fromHex("0a000000 14000000 78ecffff 11223300");
        // A stroke with no marker still survives the round trip, and so do negative coordinates.
        QTest::newRow("negative point, unfinished stroke")
            << Strokes{{-3, 300}, {16384, -16384}}
            << QByteArray::fromHex("fdffffff 2c010000 00400000 00c0ffff");
    }
    void bytesRoundTrip() {
        QFETCH(Strokes, strokes);
        QFETCH(QByteArray, bytes);
        QCOMPARE(stroke_file_bytes(strokes), bytes);
        QCOMPARE(read_stroke_bytes(bytes), strokes);
    }

    void trailingPieceIsDropped_data() {
        QTest::addColumn<int>("extra");
        // Adding 1 to 7 bytes, less than one whole entry, must leave the list that is read back
        // unchanged.
        for (int extra = 1; extra < 8; ++extra)
            QTest::addRow("%d bytes", extra) << extra;
    }
    void trailingPieceIsDropped() {
        QFETCH(int, extra);
        const Strokes strokes{{1, 2}, {3, 4}, marker(blue)};
        const QByteArray bytes = stroke_file_bytes(strokes) + QByteArray(extra, '\x7f');
        QCOMPARE(read_stroke_bytes(bytes), strokes);
    }

    void readEntriesAreBounded_data() {
        QTest::addColumn<StrokeEntry>("stored");
        QTest::addColumn<StrokeEntry>("read");
        // After the round trip, coordinates end up within -16384..16384, and a marker's colour
        // keeps only its low 24 bits. For example, -1 reads back as 0xFFFFFF. Values at the limits
        // pass unchanged.
        constexpr qint32 most = std::numeric_limits<qint32>::max();
        constexpr qint32 least = std::numeric_limits<qint32>::min();
        QTest::newRow("far right and down")
            << StrokeEntry{most, 20000} << StrokeEntry{16384, 16384};
        QTest::newRow("far left and up")
            << StrokeEntry{least, -16385} << StrokeEntry{-16384, -16384};
        QTest::newRow("at the limits") << StrokeEntry{-16384, 16384} << StrokeEntry{-16384, 16384};
        QTest::newRow("marker colour beyond 24 bits")
            << StrokeEntry{end_marker_x, qint32(0xFF123456)} << marker(0x123456);
        QTest::newRow("marker colour -1") << StrokeEntry{end_marker_x, -1} << marker(0xFFFFFF);
    }
    void readEntriesAreBounded() {
        QFETCH(StrokeEntry, stored);
        QFETCH(StrokeEntry, read);
        QCOMPARE(read_stroke_bytes(stroke_file_bytes({stored})), Strokes{read});
    }

    void undoTakesTheLastStroke_data() {
        QTest::addColumn<Strokes>("before");
        QTest::addColumn<Strokes>("after");
        // Undo removes entries back to the previous marker. A trailing unfinished stroke counts as
        // the last stroke and is removed alone, and an empty list stays empty.
        const Strokes first{{1, 1}, {2, 2}, marker(red)};
        QTest::newRow("two strokes")
            << Strokes{{1, 1}, {2, 2}, marker(red), {5, 5}, {6, 6}, {7, 7}, marker(blue)} << first;
        QTest::newRow("unfinished stroke at the end")
            << Strokes{{1, 1}, {2, 2}, marker(red), {8, 8}, {9, 9}} << first;
        QTest::newRow("the only stroke") << first << Strokes{};
        QTest::newRow("only an unfinished stroke") << Strokes{{3, 3}, {4, 4}} << Strokes{};
        QTest::newRow("empty") << Strokes{} << Strokes{};
    }
    void undoTakesTheLastStroke() {
        QFETCH(Strokes, before);
        QFETCH(Strokes, after);
        undo_last_stroke(before);
        QCOMPARE(before, after);
    }

    void finishedEntriesEndAtTheLastMarker_data() {
        QTest::addColumn<Strokes>("strokes");
        QTest::addColumn<int>("finished");
        // The count runs up to and including the last marker, so {p, p, marker, p, p} gives 3, and
        // a list with no marker gives 0.
        QTest::newRow("empty") << Strokes{} << 0;
        QTest::newRow("only an unfinished stroke") << Strokes{{3, 3}, {4, 4}} << 0;
        QTest::newRow("finished then unfinished")
            << Strokes{{1, 1}, {2, 2}, marker(red), {8, 8}, {9, 9}} << 3;
        QTest::newRow("all finished") << Strokes{{1, 1}, marker(red), {5, 5}, marker(blue)} << 4;
    }
    void finishedEntriesEndAtTheLastMarker() {
        QFETCH(Strokes, strokes);
        QFETCH(int, finished);
        QCOMPARE(finished_entries(strokes), std::ptrdiff_t(finished));
    }

    void writesAndReadsTheFile() {
        QTemporaryDir dir;
        const QString path = stroke_file_path(dir.path(), QStringLiteral("20260102030405006"));
        // Before anything is written, the file is absent and reads as an empty list.
        QCOMPARE(read_stroke_file(path), Strokes{});

        // The clip folder is made when missing.
        const Strokes two{{1, 1}, {2, 2}, marker(red), {5, 5}, marker(blue)};
        // An empty string means the write succeeded, and the file then holds exactly the bytes of
        // stroke_file_bytes.
        QCOMPARE(write_stroke_file(path, two), QString());
        QCOMPARE(file_content(path), stroke_file_bytes(two));
        QCOMPARE(read_stroke_file(path), two);

        // A shorter list replaces the whole file.
        const Strokes one{{7, 8}, marker(green)};
        QCOMPARE(write_stroke_file(path, one), QString());
        QCOMPARE(file_content(path), stroke_file_bytes(one));
        // Writing the shorter list must cut the file down rather than leave old bytes behind, and
        // the clip folder still holds only that one file.
        QCOMPARE(QDir(dir.filePath(QStringLiteral("clip"))).entryList(QDir::Files).size(), 1);
    }

    void failedWriteKeepsWhatWasThere_data() {
        QTest::addColumn<QString>("blocker"); // a file or folder in the way
        QTest::addColumn<QString>("path");
        // Each row puts a file holding "old" in the way. In the first it stands where the clip
        // folder should be; in the second it sits inside a folder standing where the stroke file
        // should be.
        QTest::newRow("folder is a file") << "clip"
                                          << "clip/~20260102030405006";
        QTest::newRow("file is a folder") << "clip/~20260102030405006/x"
                                          << "clip/~20260102030405006";
    }
    void failedWriteKeepsWhatWasThere() {
        QFETCH(QString, blocker);
        QFETCH(QString, path);
        QTemporaryDir dir;
        const QString blocker_path = dir.filePath(blocker);
        // mkpath makes the blocker's parent folders. For the second row this turns the stroke path
        // itself into a folder.
        QVERIFY(QDir().mkpath(QFileInfo(blocker_path).absolutePath()));
        QFile file(blocker_path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write("old"), 3);
        file.close();

        const QString error = write_stroke_file(dir.filePath(path), {{1, 1}, marker(red)});
        // The write must fail with this message and leave the blocker's bytes as they were.
        QVERIFY(error.startsWith(QStringLiteral("Cannot write \"")));
        QCOMPARE(file_content(blocker_path), QByteArray("old"));
    }

    void missingFileReadsAsNoStrokes() {
        QTemporaryDir dir;
        QCOMPARE(read_stroke_file(dir.filePath(QStringLiteral("clip/~1"))), Strokes{});
    }

    // A click without a move: a short dash from half a pixel left of the
    // point to half a pixel right of it, two pixels high, with a pointed end
    // reaching one pixel further on each side.
    void singlePointIsADash() {
        QImage image = transparent_image(40, 40);
        // The dash is drawn in the marker's red, not in the blue pen colour passed as the last
        // argument.
        draw_strokes(image, {{20, 20}, marker(red)}, blue);
        for (const QPoint body : {QPoint(19, 19), QPoint(20, 19), QPoint(19, 20), QPoint(20, 20)}) {
            // qUnpremultiply recovers the straight colour, so the check for pure red holds
            // whatever the coverage.
            const QRgb pixel = qUnpremultiply(image.pixel(body));
            QVERIFY(qAlpha(pixel) > 200);
            QCOMPARE(qRgb(qRed(pixel), qGreen(pixel), qBlue(pixel)), qRgb(255, 0, 0));
        }
        // Only the tips of the pointed ends reach into the pixels beside.
        for (const QPoint tip : {QPoint(18, 19), QPoint(21, 19), QPoint(18, 20), QPoint(21, 20)})
            QVERIFY(qAlpha(image.pixel(tip)) > 0 && qAlpha(image.pixel(tip)) < 56);
        for (const QPoint beyond :
             {QPoint(17, 20), QPoint(22, 20), QPoint(19, 18), QPoint(20, 21), QPoint(35, 35)})
            QCOMPARE(image.pixel(beyond), 0u);
    }

    void strokesTakeTheirColours_data() {
        QTest::addColumn<Strokes>("strokes");
        QTest::addColumn<QPoint>("probe");
        QTest::addColumn<quint32>("color");
        // Three strokes along rows 5, 15 and 25. As in singlePointIsADash, a stroke at row y
        // covers rows y - 1 and y, so the probes at 5, 14 and 24 fall inside them. The third
        // stroke has no marker, so it takes the pen colour green.
        const Strokes strokes{{5, 5},   {30, 5},      marker(red), {5, 15},
                              {30, 15}, marker(blue), {5, 25},     {30, 25}};
        QTest::newRow("first finished") << strokes << QPoint(15, 5) << red;
        QTest::newRow("second finished") << strokes << QPoint(15, 14) << blue;
        QTest::newRow("unfinished in the pen colour") << strokes << QPoint(15, 24) << green;
        // A stroke that turns back over itself stays filled where a pointed
        // end lies over it.
        QTest::newRow("end turning back")
            << Strokes{{10, 35}, {30, 35}, {20, 35}, marker(blue)} << QPoint(19, 34) << blue;
        QTest::newRow("turning back over the start")
            << Strokes{{20, 35}, {30, 35}, {10, 35}, marker(blue)} << QPoint(19, 34) << blue;
    }
    void strokesTakeTheirColours() {
        QFETCH(Strokes, strokes);
        QFETCH(QPoint, probe);
        QFETCH(quint32, color);
        QImage image = transparent_image(40, 40);
        draw_strokes(image, strokes, green);
        // The probes sit inside fully covered pixels, so the exact opaque colour must match.
        QCOMPARE(image.pixel(probe), to_qcolor(color).rgb());
    }

    // A point pressed twice (the press and a first move onto the same pixel)
    // leaves the end pointed, as one press does.
    void repeatedEndPointsStayPointed() {
        QImage once = transparent_image(40, 40);
        draw_strokes(once, {{10, 35}, {20, 35}, marker(blue)}, red);
        QImage repeated = transparent_image(40, 40);
        // Consecutive repeats of the same point must give exactly the same picture as the single
        // points.
        draw_strokes(repeated, {{10, 35}, {10, 35}, {20, 35}, {20, 35}, marker(blue)}, red);
        QCOMPARE(repeated, once);
        // Beside the point the pixel is only half covered; a round end would
        // cover most of it.
        QVERIFY(qAlpha(once.pixel(9, 34)) < 150);
    }

    void strokesCoverWhatLiesBelow() {
        QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        // With no marker, this stroke is drawn in the pen colour green. It replaces the white at
        // (4, 4), and (4, 8), away from the stroke, stays white.
        draw_strokes(image, {{1, 5}, {8, 5}}, green);
        QCOMPARE(image.pixel(4, 4), to_qcolor(green).rgb());
        QCOMPARE(image.pixel(4, 8), qRgb(255, 255, 255));
    }

    void noStrokesDrawNothing() {
        QImage image = transparent_image(8, 8);
        draw_strokes(image, {}, red);
        // An empty list, and markers with no points before them, must leave the canvas unchanged.
        draw_strokes(image, {marker(red), marker(blue)}, red);
        QCOMPARE(image, transparent_image(8, 8));
    }
};

QTEST_GUILESS_MAIN(TestStrokes)
#include "test_strokes.moc"
