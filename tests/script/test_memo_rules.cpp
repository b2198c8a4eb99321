/*
 * Checks the helpers that turn script values into C++ values and draw for scripts: how values made
 * by a QJSEngine become integers, reals and colours, which picture form a count selects, the three
 * result values, the digest trust list, and how pie and arc angles on an ellipse are converted.
 * Each argument test evaluates a script literal in the one engine the test object owns, so inputs
 * are exactly what a script would pass.
 */
#include "memo_rules.h"
#include "paper_drawing.h"

#include <QJSEngine>
#include <QPainterPath>
#include <QtMath>
#include <QtTest>

#include <cmath>

// Values as a script passes them, made by the engine from a script literal.
class TestMemoRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void integer_arguments_data();
    void integer_arguments();
    void number_test_data();
    void number_test();
    void real_arguments_data();
    void real_arguments();
    void colors_data();
    void colors();
    void text_color_components_are_cut_to_8_bits();
    void picture_forms_data();
    void picture_forms();
    void results();
    void digests_and_the_trust_list_data();
    void digests_and_the_trust_list();
    void pie_covers_its_sweep_only();
    void ellipse_angles_are_geometric_data();
    void ellipse_angles_are_geometric();

private:
    // Evaluates in the shared engine; the object row wraps {} in parentheses so it is read as an
    // object literal, not an empty block.
    QJSValue value(const QString& literal) { return engine.evaluate(literal); }
    QJSEngine engine;
};

void TestMemoRules::integer_arguments_data() {
    QTest::addColumn<QString>("literal");
    QTest::addColumn<qint64>("integer");
    QTest::newRow("whole number") << "42" << qint64(42);
    // Halves round to the even neighbour: 2.5 gives 2, 3.5 gives 4 and −2.5 gives −2, while 2.51
    // rounds up to 3.
    QTest::newRow("half goes to even, down") << "2.5" << qint64(2);
    QTest::newRow("half goes to even, up") << "3.5" << qint64(4);
    QTest::newRow("negative half") << "-2.5" << qint64(-2);
    QTest::newRow("above half") << "2.51" << qint64(3);
    QTest::newRow("text of digits") << "'120'" << qint64(120);
    QTest::newRow("negative text") << "'-7'" << qint64(-7);
    // Text counts only as a whole number; '12.5' gives 0 here although is_script_number accepts it
    // and script_real reads such text.
    QTest::newRow("text with a fraction is no whole number") << "'12.5'" << qint64(0);
    QTest::newRow("word") << "'abc'" << qint64(0);
    QTest::newRow("true") << "true" << qint64(1);
    QTest::newRow("false") << "false" << qint64(0);
    QTest::newRow("undefined") << "undefined" << qint64(0);
    QTest::newRow("null") << "null" << qint64(0);
    QTest::newRow("NaN") << "NaN" << qint64(0);
    // Colours use all 32 bits, so the result is a qint64 and 0xFF0000FF stays positive.
    QTest::newRow("colour beyond 31 bits") << "0xFF0000FF" << qint64(0xFF0000FF);
    // Values beyond range are capped at 0xFFFFFFFF rather than wrapping.
    QTest::newRow("huge is bounded") << "1e30" << qint64(0xFFFFFFFF);
}

void TestMemoRules::integer_arguments() {
    QFETCH(QString, literal);
    QFETCH(qint64, integer);
    QCOMPARE(script_integer(value(literal)), integer);
}

void TestMemoRules::number_test_data() {
    QTest::addColumn<QString>("literal");
    QTest::addColumn<bool>("number");
    QTest::newRow("number") << "1.5" << true;
    QTest::newRow("boolean") << "false" << true;
    QTest::newRow("text of a number") << "'12.5'" << true;
    QTest::newRow("word") << "'abc'" << false;
    QTest::newRow("empty text") << "''" << false;
    QTest::newRow("undefined") << "undefined" << false;
    QTest::newRow("object") << "({})" << false;
}

void TestMemoRules::number_test() {
    QFETCH(QString, literal);
    QFETCH(bool, number);
    QCOMPARE(is_script_number(value(literal)), number);
}

void TestMemoRules::real_arguments_data() {
    QTest::addColumn<QString>("literal");
    QTest::addColumn<double>("real");
    QTest::newRow("number keeps its fraction") << "2.5" << 2.5;
    QTest::newRow("text of a number") << "'-1.25'" << -1.25;
    QTest::newRow("word") << "'x'" << 0.0;
    QTest::newRow("true") << "true" << 1.0;
    // Reals are capped as well, here at 1e6.
    QTest::newRow("beyond reach is bounded") << "1e300" << 1e6;
}

void TestMemoRules::real_arguments() {
    QFETCH(QString, literal);
    QFETCH(double, real);
    QCOMPARE(script_real(value(literal)), real);
}

void TestMemoRules::colors_data() {
    QTest::addColumn<qint64>("integer");
    QTest::addColumn<QColor>("color");
    // The rows fix the byte layout: the low byte is red, then green, then blue, and the high byte
    // is alpha.
    QTest::newRow("opaque red") << qint64(0xFF0000FF) << QColor(255, 0, 0, 255);
    QTest::newRow("half green") << qint64(0x8000FF00) << QColor(0, 255, 0, 128);
    QTest::newRow("blue without alpha") << qint64(0x00FF0000) << QColor(0, 0, 255, 0);
    // −16776961 is 0xFF0000FF read as a signed 32-bit value (4278190335 − 4294967296), so it gives
    // the same opaque red.
    QTest::newRow("negative is the same bits") << qint64(-16776961) << QColor(255, 0, 0, 255);
}

void TestMemoRules::colors() {
    QFETCH(qint64, integer);
    QFETCH(QColor, color);
    QCOMPARE(color_of_integer(integer), color);
}

void TestMemoRules::text_color_components_are_cut_to_8_bits() {
    // Only the low 8 bits of each component stay: 266 gives 10, 511 and 0x1FF give 255, and −1
    // gives 255.
    QCOMPARE(color_of_components(256 + 10, 511, -1, 0x1FF), QColor(10, 255, 255, 255));
}

void TestMemoRules::picture_forms_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<PictureForm>("form");
    QTest::newRow("7") << 7 << PictureForm::own_size_at;
    QTest::newRow("8") << 8 << PictureForm::own_size_at;
    QTest::newRow("9") << 9 << PictureForm::scaled_into;
    QTest::newRow("11") << 11 << PictureForm::scaled_into;
    QTest::newRow("12") << 12 << PictureForm::turned_whole;
    QTest::newRow("13") << 13 << PictureForm::own_size_at;
    QTest::newRow("20") << 20 << PictureForm::own_size_at;
}

void TestMemoRules::picture_forms() {
    QFETCH(int, count);
    QFETCH(PictureForm, form);
    QCOMPARE(picture_form(count), form);
}

void TestMemoRules::results() {
    // Success is true, failure is NaN and no result is undefined, so a script can tell the three
    // apart.
    QVERIFY(done_result().isBool() && done_result().toBool());
    QVERIFY(failed_result().isNumber() && std::isnan(failed_result().toNumber()));
    QVERIFY(no_result().isUndefined());
}

void TestMemoRules::digests_and_the_trust_list_data() {
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<bool>("listed");
    QTest::addColumn<QByteArray>("grown");
    // The expected digest of the text "abc" as 32 lowercase hex digits; every row builds its list
    // from it.
    const QByteArray abc = "900150983cd24fb0d6963f7d28e17f72";
    QTest::newRow("no list") << QByteArray() << false << abc + "\r\n";
    QTest::newRow("other line") << QByteArray("00\r\n") << false << "00\r\n" + abc + "\r\n";
    QTest::newRow("listed second") << "00\r\n" + abc + "\r\n" << true << QByteArray();
    // A list is CRLF-separated lines; the digest is listed when one line equals it exactly, and
    // the last line may lack its ending.
    QTest::newRow("last line without its end") << "00\r\n" + abc << true << QByteArray();
    QTest::newRow("a line must equal the digest exactly")
        << " " + abc + "\r\n"
        << false << " " + abc + "\r\n" + abc + "\r\n";
    // Growing appends the digest and CRLF, first ending a last line that lacks CRLF, so the list
    // stays one digest per line.
    QTest::newRow("an unended line is ended first")
        << QByteArray("00") << false << "00\r\n" + abc + "\r\n";
}

void TestMemoRules::digests_and_the_trust_list() {
    QFETCH(QByteArray, list);
    QFETCH(bool, listed);
    QFETCH(QByteArray, grown);
    const QString digest = script_digest("abc");
    QCOMPARE(digest, QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
    QCOMPARE(digest_listed(list, digest), listed);
    // The grown list is only checked when the digest is absent.
    if (!listed)
        QCOMPARE(list_with_digest(list, digest), grown);
}

void TestMemoRules::pie_covers_its_sweep_only() {
    QImage bitmap(100, 100, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(Qt::transparent);
    // From 0 degrees (east) clockwise over 90: the lower right quarter.
    fill_pie(bitmap, QColor(0, 0, 255), QRectF(0, 0, 100, 100), 0, 90);
    QCOMPARE(bitmap.pixel(70, 70), qRgb(0, 0, 255));
    QCOMPARE(qAlpha(bitmap.pixel(70, 30)), 0);
    QCOMPARE(qAlpha(bitmap.pixel(30, 70)), 0);
    // On a flat ellipse the 45 degree edge runs through the corner of the
    // square around the centre, not along the ellipse's parameter.
    QImage flat(200, 50, QImage::Format_ARGB32_Premultiplied);
    flat.fill(Qt::transparent);
    fill_pie(flat, QColor(0, 0, 255), QRectF(0, 0, 200, 50), 0, 45);
    // Pixel (120, 42) lies 20 right and 17 below the centre, about 40 degrees from east, so inside
    // the 45 degree edge; (112, 45) is about 59 degrees and stays empty, though both lie within
    // the ellipse.
    QCOMPARE(flat.pixel(100 + 20, 25 + 17), qRgb(0, 0, 255));
    QCOMPARE(qAlpha(flat.pixel(100 + 12, 25 + 20)), 0);
}

void TestMemoRules::ellipse_angles_are_geometric_data() {
    QTest::addColumn<QRectF>("ellipse");
    QTest::addColumn<double>("degrees");
    QTest::addColumn<double>("parametric");
    const QRectF flat(0, 0, 200, 50);
    QTest::newRow("circle unchanged") << QRectF(0, 0, 80, 80) << 45.0 << 45.0;
    QTest::newRow("axes unchanged") << flat << 90.0 << 90.0;
    // With half-axes a = 100 and b = 25, the ray at 45 degrees meets the ellipse at parameter
    // atan(a/b · tan 45°) = atan(4) ≈ 75.96 degrees; 135 mirrors it to 180 − 75.96.
    QTest::newRow("45 on a flat ellipse") << flat << 45.0 << 75.9637565;
    QTest::newRow("135 on a flat ellipse") << flat << 135.0 << 104.0362435;
    QTest::newRow("negative") << flat << -45.0 << -75.9637565;
    // Whole turns are kept, not folded: 405 gives 360 + 75.96.
    QTest::newRow("a whole turn on") << flat << 405.0 << 435.9637565;
    // A tall ellipse inverts the ratio: atan(25/100) ≈ 14.04 degrees.
    QTest::newRow("tall ellipse") << QRectF(0, 0, 50, 200) << 45.0 << 14.0362435;
    // With zero height the angle comes back unchanged.
    QTest::newRow("no height") << QRectF(0, 0, 50, 0) << 45.0 << 45.0;
}

void TestMemoRules::ellipse_angles_are_geometric() {
    QFETCH(QRectF, ellipse);
    QFETCH(double, degrees);
    QFETCH(double, parametric);
    QVERIFY2(qAbs(parametric_degrees(ellipse, degrees) - parametric) < 1e-6,
             qPrintable(QString::number(parametric_degrees(ellipse, degrees), 'f', 7)));
    // The point QPainter puts at that angle lies on the ray.
    if (ellipse.height() > 0) {
        QPainterPath path;
        // Negated because QPainterPath measures counter-clockwise, while the test's rays, like
        // pixel y, run clockwise from east.
        path.arcMoveTo(ellipse, -parametric_degrees(ellipse, degrees));
        const QPointF from_centre = path.currentPosition() - ellipse.center();
        const double ray = qDegreesToRadians(degrees);
        // QPainter draws arcs as Bézier curves: a hundredth of a pixel off.
        QVERIFY(qAbs(from_centre.x() * std::sin(ray) - from_centre.y() * std::cos(ray)) < 0.05);
        // A positive dot product puts the point on the ray's side of the centre, not the opposite
        // one.
        QVERIFY(from_centre.x() * std::cos(ray) + from_centre.y() * std::sin(ray) > 0);
    }
}

QTEST_MAIN(TestMemoRules)
#include "test_memo_rules.moc"
