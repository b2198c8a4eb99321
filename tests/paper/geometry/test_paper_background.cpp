#include "paper_background.h"

#include <QImage>
#include <QPainter>
#include <QTest>

// Paints a paper the way its window shows it: the background clipped to the
// window shape over a transparent image, at the given device pixel ratio.
static QImage paint_paper(int w, int h, int bar, const PaperColors& colors, int ratio) {
    QImage image(w * ratio, h * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    const PaperGeometry geometry = lay_out_paper(w, h, bar);
    QPainter painter(&image);
    painter.setClipRegion(shape_region(geometry));
    paint_paper_background(painter, geometry, colors);
    return image;
}

enum class Role { body, bar, edge, none };

struct Probe {
    int x;
    int y;
    Role role;
};

// Points of a w x h paper with bar height b and what must be painted there,
// worked out from the layout rules: body below the bar, grip L of 2-pixel
// bars ending one pixel inside the corner, edge lines on the last row and
// column, and the bottom-left and top-right pixels cut off by the shape.
static QList<Probe> probes(int w, int h, int b) {
    return {
        {0, 0, Role::bar},          {w - 2, 0, Role::bar},      {0, b - 1, Role::bar},
        {w - 2, b - 1, Role::bar},  {0, b, Role::body},         {w - 2, b, Role::body},
        {1, h - 2, Role::body},     {w / 2, h / 2, Role::body}, {w - 7, h - 3, Role::body},
        {w - 4, h - 4, Role::body}, {w - 3, h - 7, Role::body}, {w - 4, h - 6, Role::body},
        {w - 6, h - 3, Role::bar},  {w - 6, h - 2, Role::bar},  {w - 2, h - 2, Role::bar},
        {w - 3, h - 6, Role::bar},  {w - 2, h - 6, Role::bar},  {w - 3, h - 3, Role::bar},
        {1, h - 1, Role::edge},     {w - 2, h - 1, Role::edge}, {w - 1, h - 1, Role::edge},
        {w - 1, 1, Role::edge},     {w - 1, b - 1, Role::edge}, {w - 1, b, Role::edge},
        {0, h - 1, Role::none},     {w - 1, 0, Role::none},
    };
}

static QColor expected_color(Role role, const PaperColors& colors) {
    switch (role) {
    case Role::body:
        return to_qcolor(colors.paper_color);
    case Role::bar:
        return to_qcolor(colors.bar_color);
    case Role::edge:
        return to_qcolor(colors.edge_color);
    case Role::none:
        break;
    }
    return QColor(Qt::transparent);
}

class TestPaperBackground : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void painted_pixels_data();
    void painted_pixels();
};

void TestPaperBackground::painted_pixels_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("bar");
    QTest::addColumn<int>("color_set");
    QTest::addColumn<int>("ratio");
    QTest::newRow("Yellow 200 x 150, B 15") << QSize(200, 150) << 15 << 1 << 1;
    QTest::newRow("Blue 120 x 60, B 30") << QSize(120, 60) << 30 << 3 << 1;
    QTest::newRow("Red 300 x 300, B 20") << QSize(300, 300) << 20 << 0 << 1;
    QTest::newRow("Gray 200 x 150, B 15, pixel ratio 2") << QSize(200, 150) << 15 << 4 << 2;
}

void TestPaperBackground::painted_pixels() {
    QFETCH(QSize, size);
    QFETCH(int, bar);
    QFETCH(int, color_set);
    QFETCH(int, ratio);
    const PaperColors colors = *paper_color_set(color_set);
    const QImage image = paint_paper(size.width(), size.height(), bar, colors, ratio);
    for (const Probe& probe : probes(size.width(), size.height(), bar)) {
        const QColor want = expected_color(probe.role, colors);
        // Every device pixel of the logical pixel, so a ratio of 2 stays crisp.
        for (int dy = 0; dy < ratio; ++dy) {
            for (int dx = 0; dx < ratio; ++dx) {
                const QColor got = image.pixelColor(probe.x * ratio + dx, probe.y * ratio + dy);
                if (got != want)
                    QFAIL(qPrintable(
                        QStringLiteral("pixel (%1, %2): got %3, want %4")
                            .arg(probe.x)
                            .arg(probe.y)
                            .arg(got.name(QColor::HexArgb), want.name(QColor::HexArgb))));
            }
        }
    }
}

QTEST_MAIN(TestPaperBackground)
#include "test_paper_background.moc"
