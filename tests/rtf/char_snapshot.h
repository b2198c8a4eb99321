#pragma once

#include <QList>
#include <QString>
#include <QTextCharFormat>
#include <QTextDocument>

// The formatting of one character as the RTF codec must keep it, with a
// readable description for test tables and failure messages.
struct CharSnapshot {
    QChar character;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    QString family;      // empty: none set
    int half_points = 0; // 0: none set
    QString foreground;  // "#rrggbb"; empty: automatic
    QString background;  // "#rrggbb"; empty: none
    QString link;        // empty: no link

    bool operator==(const CharSnapshot&) const = default;
    // Only what is set, e.g. "b u family=Arial pt=10 fg=#ff0000 link=http://x".
    QString describe() const;
};

// What a character shows when its format leaves family or size unset.
struct FormatDefaults {
    QString family;
    int half_points = 0;
};

CharSnapshot snapshot_of(QChar character, const QTextCharFormat& format,
                         const FormatDefaults& defaults = {});

// Every character of the document with its format; a paragraph end is the
// character '\n' with no format.
QList<CharSnapshot> snapshot_of(const QTextDocument& document, const FormatDefaults& defaults = {});

// The defaults that the document's own default font gives.
FormatDefaults defaults_of(const QTextDocument& document);

// The first character of the document that is `character`, described.
QString describe_first(const QTextDocument& document, QChar character);
