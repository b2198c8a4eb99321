/*
 * Checks the tray icon images. The drawn icon must keep its outline visible on light, grey and
 * dark panels at common sizes, and program_icon must use a theme icon when one exists and the
 * drawn one otherwise. Readability is measured by painting the icon over a solid panel and
 * comparing luminance pixel by pixel.
 */
#include "tray_icon_image.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

class TestTrayIconImage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readable_on_panels_data();
    void readable_on_panels();
    void program_icon_comes_from_the_theme();
};

namespace {

// Integer luma with the Rec. 601 weights in thousandths, from 0 to 255: white gives 255 and the
// dark panel gives 32.
int luminance(QRgb c) {
    return (299 * qRed(c) + 587 * qGreen(c) + 114 * qBlue(c)) / 1000;
}

bool opaque_at(const QImage& icon, int x, int y) {
    // valid makes points outside the image count as transparent, so drawn pixels on the image
    // border are edges.
    return icon.valid(x, y) && qAlpha(icon.pixel(x, y)) > 0;
}

// A pixel at the edge of the icon's shape: drawn, beside one that is not.
bool on_edge(const QImage& icon, int x, int y) {
    return opaque_at(icon, x, y) && (!opaque_at(icon, x - 1, y) || !opaque_at(icon, x + 1, y) ||
                                     !opaque_at(icon, x, y - 1) || !opaque_at(icon, x, y + 1));
}

} // namespace

void TestTrayIconImage::readable_on_panels_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<QColor>("panel");
    // Five sizes times three panels give 15 rows.
    for (int size : {16, 22, 24, 32, 48}) {
        const QByteArray name = QByteArray::number(size);
        QTest::newRow(name + " light") << size << QColor(Qt::white);
        QTest::newRow(name + " grey") << size << QColor(200, 200, 200);
        QTest::newRow(name + " dark") << size << QColor(32, 32, 32);
    }
}

// The paper's outline shows on the panel: every pixel at the edge of its
// shape, or a drawn pixel within two of it, stands out from the panel.
void TestTrayIconImage::readable_on_panels() {
    QFETCH(int, size);
    QFETCH(QColor, panel);
    const QImage icon = built_in_tray_icon().pixmap(size).toImage();
    QCOMPARE(icon.size(), QSize(size, size));
    QImage shown(icon.size(), QImage::Format_RGB32);
    shown.fill(panel);
    QPainter(&shown).drawImage(0, 0, icon);
    // A drawn pixel stands out when its luma differs from the panel's by at least 80. On the grey
    // panel, with luma 200, that means a luma of 120 or less, since 280 is out of range.
    const auto stands_out = [&](int x, int y) {
        return opaque_at(icon, x, y) &&
               qAbs(luminance(shown.pixel(x, y)) - luminance(panel.rgb())) >= 80;
    };
    int edge_pixels = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            if (!on_edge(icon, x, y))
                continue;
            ++edge_pixels;
            bool seen = false;
            // The 5 x 5 square around an edge pixel lets a light rim pass if a darker line lies
            // within two pixels inside it.
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    seen = seen || stands_out(x + dx, y + dy);
            QVERIFY2(seen, qPrintable(QStringLiteral("edge at %1,%2").arg(x).arg(y)));
        }
    // Requiring at least two edge pixels per unit of size keeps an almost empty icon from passing
    // with only a few edges to check.
    QVERIFY(edge_pixels >= 2 * size);
}

// The drawn icon until the theme has one of that name.
void TestTrayIconImage::program_icon_comes_from_the_theme() {
    // Builds a minimal theme named hicolor in a temporary folder, with one fixed-size 16 x 16 apps
    // directory and no icons yet.
    QTemporaryDir themes;
    QVERIFY(themes.isValid());
    const QDir hicolor(themes.filePath(QStringLiteral("hicolor")));
    QVERIFY(hicolor.mkpath(QStringLiteral("16x16/apps")));
    QFile index(hicolor.filePath(QStringLiteral("index.theme")));
    QVERIFY(index.open(QIODevice::WriteOnly));
    QVERIFY(index.write("[Icon Theme]\nName=Hicolor\nDirectories=16x16/apps\n\n"
                        "[16x16/apps]\nSize=16\nType=Fixed\n") > 0);
    index.close();
    QIcon::setThemeSearchPaths({themes.path()});
    QIcon::setThemeName(QStringLiteral("hicolor"));
    const auto image = [](const QIcon& icon) {
        return icon.pixmap(16).toImage().convertToFormat(QImage::Format_ARGB32);
    };
    QCOMPARE(image(program_icon()), image(built_in_tray_icon()));

    QImage themed(16, 16, QImage::Format_ARGB32);
    themed.fill(Qt::red);
    // The red square is saved under the name program_icon looks up, which the comparison below
    // confirms by getting its pixels back.
    QVERIFY(themed.save(hicolor.filePath(QStringLiteral("16x16/apps/quillomatic.png"))));
    QIcon::setThemeSearchPaths({themes.path()}); // forgets what was looked up
    QCOMPARE(image(program_icon()), themed);
}

QTEST_MAIN(TestTrayIconImage)
#include "test_tray_icon_image.moc"
