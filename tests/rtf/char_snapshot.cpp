/*
 * Turns a QTextDocument into a flat list of per-character snapshots that tests compare with == or
 * print through describe(). The document overload walks each block's fragments and calls the
 * character overload for every QChar with that fragment's char format. It puts a bare '\n'
 * snapshot between blocks. FormatDefaults supplies family and size where a format leaves them
 * unset, and defaults_of derives those values from the document's default font.
 */
#include "char_snapshot.h"

#include <QTextBlock>

// Flags come first, then keyed values, each only when it differs from the struct's default. They
// are joined by single spaces, so an all-default snapshot, such as a paragraph end, describes as
// an empty string.
QString CharSnapshot::describe() const {
    QStringList parts;
    if (bold)
        parts << QStringLiteral("b");
    if (italic)
        parts << QStringLiteral("i");
    if (underline)
        parts << QStringLiteral("u");
    if (strike)
        parts << QStringLiteral("s");
    if (!family.isEmpty())
        parts << QStringLiteral("family=") + family;
    // Stored half points are halved for display: 21 prints as pt=10.5, and 20 prints as pt=10
    // because number() drops a trailing .0.
    if (half_points != 0)
        parts << QStringLiteral("pt=") + QString::number(half_points / 2.0);
    if (!foreground.isEmpty())
        parts << QStringLiteral("fg=") + foreground;
    if (!background.isEmpty())
        parts << QStringLiteral("bg=") + background;
    if (!link.isEmpty())
        parts << QStringLiteral("link=") + link;
    return parts.join(u' ');
}

namespace {

// Returns empty both when the property is absent and when it holds a NoBrush brush, so a cleared
// colour and an unset one describe the same. Otherwise it returns the colour's lower-case #rrggbb
// name.
QString color_name(const QTextCharFormat& format, QTextFormat::Property property) {
    if (!format.hasProperty(property))
        return {};
    const QBrush brush = format.brushProperty(property);
    return brush.style() == Qt::NoBrush ? QString() : brush.color().name();
}

} // namespace

CharSnapshot snapshot_of(QChar character, const QTextCharFormat& format,
                         const FormatDefaults& defaults) {
    CharSnapshot snapshot;
    snapshot.character = character;
    // Any weight from DemiBold up counts as bold, so heavier weights than Bold also read as b.
    snapshot.bold = format.fontWeight() >= QFont::DemiBold;
    snapshot.italic = format.fontItalic();
    snapshot.underline = format.fontUnderline();
    snapshot.strike = format.fontStrikeOut();
    // The first listed family is used; value(0, …) falls back to the default family when the list
    // is empty or unset.
    snapshot.family = format.fontFamilies().toStringList().value(0, defaults.family);
    // Sizes are kept doubled and rounded so that they compare as integers: 9.5 pt becomes 19 and
    // 10 pt becomes 20.
    snapshot.half_points = format.hasProperty(QTextFormat::FontPointSize)
                               ? qRound(format.fontPointSize() * 2)
                               : defaults.half_points;
    snapshot.foreground = color_name(format, QTextFormat::ForegroundBrush);
    snapshot.background = color_name(format, QTextFormat::BackgroundBrush);
    if (format.isAnchor())
        snapshot.link = format.anchorHref();
    return snapshot;
}

QList<CharSnapshot> snapshot_of(const QTextDocument& document, const FormatDefaults& defaults) {
    QList<CharSnapshot> characters;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // The separator goes before every block except the first, so n blocks give n-1 paragraph
        // ends and no trailing one.
        if (block != document.begin()) {
            CharSnapshot paragraph_end;
            paragraph_end.character = u'\n';
            characters.append(paragraph_end);
        }
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            for (const QChar c : it.fragment().text())
                characters.append(snapshot_of(c, format, defaults));
        }
    }
    return characters;
}

FormatDefaults defaults_of(const QTextDocument& document) {
    const QFont font = document.defaultFont();
    // A default font of 10 pt gives half_points 20, matching what snapshot_of stores for an
    // explicit 10 pt.
    return {font.family(), qRound(font.pointSizeF() * 2)};
}

QString describe_first(const QTextDocument& document, QChar character) {
    // Snapshots are taken without defaults, so family and pt appear only where the character's own
    // format sets them.
    for (const CharSnapshot& snapshot : snapshot_of(document)) {
        if (snapshot.character == character)
            return snapshot.describe();
    }
    return QStringLiteral("(no such character)");
}
