/*
 * Checks the colour helpers in paper_colors.h. Stored colour integers keep red in the low byte.
 * Menu indices 0 to 4 give the five named colour sets, and any other index gives none. New papers
 * use the yellow set with a different bar colour. blended_colors mixes every colour over a
 * background by an opacity. Each test pairs a _data slot that lists named rows with a slot that
 * fetches one row and compares.
 */
#include "paper_colors.h"

#include <QTest>

class TestPaperColors : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void red_is_the_low_byte_data();
    void red_is_the_low_byte();
    void colour_sets_data();
    void colour_sets();
    void new_paper_differs_from_yellow_only_in_the_bar();
    void index_outside_the_menu_has_no_set_data();
    void index_outside_the_menu_has_no_set();
    void blended_colours_data();
    void blended_colours();
};

// Each row pairs a stored integer with the colour it stands for. 0x030201 gives red 1, green 2 and
// blue 3, so red is the lowest byte and blue the third.
void TestPaperColors::red_is_the_low_byte_data() {
    QTest::addColumn<quint32>("stored");
    QTest::addColumn<QColor>("color");
    QTest::newRow("red") << quint32(0x0000ff) << QColor(255, 0, 0);
    QTest::newRow("green") << quint32(0x00ff00) << QColor(0, 255, 0);
    QTest::newRow("blue") << quint32(0xff0000) << QColor(0, 0, 255);
    QTest::newRow("mixed") << quint32(0x030201) << QColor(1, 2, 3);
}

// Checks the conversion both ways: to_qcolor reads the integer, and rgb builds the same integer
// back from the three channels.
void TestPaperColors::red_is_the_low_byte() {
    QFETCH(quint32, stored);
    QFETCH(QColor, color);
    QCOMPARE(to_qcolor(stored), color);
    QCOMPARE(rgb(color.red(), color.green(), color.blue()), stored);
}

// Paper colours as the stored integers the paper files hold; the others as
// red, green, blue.
void TestPaperColors::colour_sets_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addColumn<quint32>("paper");
    QTest::addColumn<QColor>("bar");
    QTest::addColumn<QColor>("title");
    QTest::newRow("Red") << 0 << "Red" << quint32(15065599) << QColor(249, 175, 172)
                         << QColor(140, 71, 68);
    QTest::newRow("Yellow") << 1 << "Yellow" << quint32(11270143) << QColor(255, 201, 84)
                            << QColor(129, 87, 33);
    QTest::newRow("Green") << 2 << "Green" << quint32(13696221) << QColor(170, 224, 149)
                           << QColor(65, 135, 51);
    QTest::newRow("Blue") << 3 << "Blue" << quint32(16711378) << QColor(146, 226, 248)
                          << QColor(71, 128, 143);
    QTest::newRow("Gray") << 4 << "Gray" << quint32(15527919) << QColor(205, 204, 203)
                          << QColor(112, 112, 112);
}

// Besides the row's own paper, bar and title colours, every set shares one font colour and one
// edge colour, so those two are compared with fixed values.
void TestPaperColors::colour_sets() {
    QFETCH(int, index);
    QFETCH(QString, name);
    QFETCH(quint32, paper);
    QFETCH(QColor, bar);
    QFETCH(QColor, title);
    // The name comes straight from the paper_color_sets table, while the colours come through
    // paper_color_set, which returns an optional that must be filled for indices 0 to 4.
    QCOMPARE(QString::fromLatin1(paper_color_sets[index].name), name);
    const std::optional<PaperColors> colors = paper_color_set(index);
    QVERIFY(colors);
    QCOMPARE(colors->paper_color, paper);
    QCOMPARE(to_qcolor(colors->bar_color), bar);
    QCOMPARE(to_qcolor(colors->title_color), title);
    QCOMPARE(to_qcolor(colors->font_color), QColor(56, 57, 56));
    QCOMPARE(to_qcolor(colors->edge_color), QColor(157, 157, 155));
}

// New papers keep the yellow paper colour 11270143 but have a bar of (255, 198, 75) instead of
// (255, 201, 84). Copying that bar into set 1 must make the two equal in every field.
void TestPaperColors::new_paper_differs_from_yellow_only_in_the_bar() {
    QCOMPARE(new_paper_colors.paper_color, quint32(11270143));
    QCOMPARE(to_qcolor(new_paper_colors.bar_color), QColor(255, 198, 75));
    PaperColors yellow_with_new_bar = *paper_color_set(1);
    yellow_with_new_bar.bar_color = new_paper_colors.bar_color;
    QCOMPARE(yellow_with_new_bar, new_paper_colors);
}

// -1 lies below the first set, and 5 is one past the last of the five sets at 0 to 4.
void TestPaperColors::index_outside_the_menu_has_no_set_data() {
    QTest::addColumn<int>("index");
    QTest::newRow("-1") << -1;
    QTest::newRow("5") << 5;
    QTest::newRow("7") << 7;
}

void TestPaperColors::index_outside_the_menu_has_no_set() {
    QFETCH(int, index);
    QVERIFY(!paper_color_set(index));
}

// Worked faded rows: opacity 100/255 over black turns 255 into 100, 247 into 96.86, which rounds
// to 97, and 171 into 67.06, which rounds to 67. Over grey, 56 gives 21.96 + 239 x 155/255 =
// 167.23, so 167. The last row sends a half to the even neighbour: 1 x 0.5 = 0.5 becomes 0 and 3 x
// 0.5 = 1.5 becomes 2.
void TestPaperColors::blended_colours_data() {
    QTest::addColumn<quint32>("color");
    QTest::addColumn<quint32>("behind");
    QTest::addColumn<double>("opacity");
    QTest::addColumn<quint32>("shown");
    QTest::newRow("opaque") << rgb(255, 247, 171) << rgb(0, 0, 0) << 1.0 << rgb(255, 247, 171);
    QTest::newRow("transparent") << rgb(255, 247, 171) << rgb(10, 20, 30) << 0.0 << rgb(10, 20, 30);
    QTest::newRow("faded over black")
        << rgb(255, 247, 171) << rgb(0, 0, 0) << 100.0 / 255 << rgb(100, 97, 67);
    QTest::newRow("faded over grey")
        << rgb(56, 57, 56) << rgb(239, 239, 239) << 100.0 / 255 << rgb(167, 168, 167);
    QTest::newRow("a half rounds to even") << rgb(1, 3, 0) << rgb(0, 0, 0) << 0.5 << rgb(0, 2, 0);
}

// Every one of the five colours is blended the same way.
void TestPaperColors::blended_colours() {
    QFETCH(quint32, color);
    QFETCH(quint32, behind);
    QFETCH(double, opacity);
    QFETCH(quint32, shown);
    const PaperColors blended =
        blended_colors({color, color, color, color, color}, behind, opacity);
    // The extra parentheses keep the commas of the brace list from splitting QCOMPARE's macro
    // arguments.
    QCOMPARE(blended, (PaperColors{shown, shown, shown, shown, shown}));
}

QTEST_MAIN(TestPaperColors)
#include "test_paper_colors.moc"
