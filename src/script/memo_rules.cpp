/*
 * Turns loosely typed script values into the integers, reals, colours and property values the host
 * code needs, clamping each result to a fixed range so later arithmetic cannot overflow.
 * script_integer feeds script_pixels and property_value. The digest helpers read and extend a list
 * of lines ending in CR LF.
 */
#include "memo_rules.h"

#include <QCryptographicHash>

#include <cmath>
#include <limits>

namespace {

constexpr double pixel_reach = 1e6;

// With the default mode, 2.5 gives 2, 3.5 gives 4, and -2.5 gives -2.
double rounded_half_even(double value) {
    // The default rounding mode rounds halves to the even neighbour.
    return std::nearbyint(value);
}

// The range runs from the signed 32-bit minimum to the unsigned 32-bit maximum, so a colour
// integer such as 0xFFFFFFFF survives. NaN gives 0, and infinities give the bounds.
qint64 bounded_to_32_bits(double value) {
    if (std::isnan(value))
        return 0;
    return qint64(qBound(double(std::numeric_limits<qint32>::min()), value,
                         double(std::numeric_limits<quint32>::max())));
}

} // namespace

qint64 script_integer(const QJSValue& value) {
    if (value.isBool())
        return value.toBool() ? 1 : 0;
    if (value.isNumber())
        return bounded_to_32_bits(rounded_half_even(value.toNumber()));
    if (value.isString()) {
        bool ok = false;
        // Parsing is base 10 only: "2.5", "0x10" or a value past 64 bits fails and gives 0.
        const qint64 number = value.toString().toLongLong(&ok, 10);
        return ok ? bounded_to_32_bits(double(number)) : 0;
    }
    return 0;
}

int script_pixels(const QJSValue& value) {
    // script_integer already lies within 32 bits; this narrows it to ±1,000,000 before the cast,
    // so 5e9 gives 1000000.
    return int(qBound(qint64(-pixel_reach), script_integer(value), qint64(pixel_reach)));
}

double script_real(const QJSValue& value) {
    double number = 0;
    if (value.isBool()) {
        number = value.toBool() ? 1 : 0;
    } else if (value.isNumber()) {
        number = value.toNumber();
    } else if (value.isString()) {
        bool ok = false;
        // Unlike script_integer, texts here are trimmed and may have fractions: " 2.5 " gives 2.5.
        number = value.toString().trimmed().toDouble(&ok);
        if (!ok)
            number = 0;
    }
    // Infinity passes this test and is then clamped to ±1e6.
    if (std::isnan(number))
        return 0;
    return qBound(-pixel_reach, number, pixel_reach);
}

QVariant property_value(QMetaType type, const QJSValue& value) {
    switch (type.id()) {
    case QMetaType::Int:
        // The value is clamped again to int, so 4294967295 becomes 2147483647.
        return int(qBound(qint64(std::numeric_limits<int>::min()), script_integer(value),
                          qint64(std::numeric_limits<int>::max())));
    case QMetaType::Bool:
        return value.toBool();
    default:
        return value.toString();
    }
}

bool is_script_number(const QJSValue& value) {
    if (value.isBool() || value.isNumber())
        return true;
    if (!value.isString())
        return false;
    bool ok = false;
    value.toString().trimmed().toDouble(&ok);
    return ok;
}

QColor color_of_integer(qint64 value) {
    // Negative values wrap, so -1 becomes 0xFFFFFFFF, opaque white, while 0x80FF0000 gives blue
    // 255 with alpha 128.
    const auto bits = quint32(value);
    return QColor(int(bits & 0xff), int(bits >> 8 & 0xff), int(bits >> 16 & 0xff),
                  int(bits >> 24 & 0xff));
}

QColor color_of_components(qint64 red, qint64 green, qint64 blue, qint64 alpha) {
    // Only the low byte counts: 256 becomes 0, and -1 becomes 255.
    return QColor(int(red & 0xff), int(green & 0xff), int(blue & 0xff), int(alpha & 0xff));
}

QJSValue done_result() {
    return QJSValue(true);
}

QJSValue failed_result() {
    return QJSValue(std::numeric_limits<double>::quiet_NaN());
}

QJSValue no_result() {
    return QJSValue();
}

PictureForm picture_form(int argument_count) {
    // Every other count falls to own_size_at; for example, 8 or 13 arguments.
    if (argument_count >= 9 && argument_count <= 11)
        return PictureForm::scaled_into;
    if (argument_count == 12)
        return PictureForm::turned_whole;
    return PictureForm::own_size_at;
}

QString script_digest(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

bool digest_listed(const QByteArray& list, const QString& digest) {
    // One trailing CR is dropped from each line before comparing, so lists with LF or CR LF line
    // ends both match. The comparison is exact and case-sensitive.
    for (QByteArray line : list.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (QString::fromLatin1(line) == digest)
            return true;
    }
    return false;
}

QByteArray list_with_digest(QByteArray list, const QString& digest) {
    // A list whose last line lost its end gets it back first, so the new
    // digest starts a line of its own.
    if (!list.isEmpty() && !list.endsWith('\n'))
        list += "\r\n";
    // An empty list gives only the digest line.
    return list + digest.toLatin1() + "\r\n";
}
