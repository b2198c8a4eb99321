#include "dropped_files.h"

#include "paper_file.h"
#include "rtf.h"
#include "text_style.h"

#include <QFileInfo>
#include <QTextDocument>

DropAction drop_action(const QString& path, bool text_visible, bool locked, bool exists,
                       bool picture) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    const bool script_or_text = suffix == QLatin1String("dms") || suffix == QLatin1String("txt");
    const bool takes_it = text_visible && !locked && exists;
    if (script_or_text)
        return takes_it ? DropAction::ask_script : DropAction::front_only;
    if (!takes_it)
        return DropAction::nothing;
    // A picture read as text would replace the note with its bytes.
    return picture ? DropAction::insert_picture : DropAction::load_text;
}

QString script_question(const QString& path) {
    return QStringLiteral("Are you sure you want to load \"%1\" as Script file?")
        .arg(QFileInfo(path).fileName());
}

QString load_text_file(QByteArrayView bytes, QTextDocument& document,
                       const QTextCharFormat& plain_format) {
    // No character takes less than a byte, in RTF or in UTF-8: a file no
    // longer than a paragraph may be holds no text too long, and is read once.
    if (bytes.size() <= max_paragraph_characters) {
        if (rtf::read(bytes, document) == rtf::ReadStatus::not_rtf)
            set_plain_text(document, QString::fromUtf8(bytes), plain_format);
        return {};
    }
    // A longer one is read aside first: a text too long for a paper leaves
    // the paper's own text as it is.
    QTextDocument rich;
    if (rtf::read(bytes, rich) != rtf::ReadStatus::not_rtf) {
        QString too_long = text_too_long(rich);
        if (too_long.isEmpty())
            rtf::read(bytes, document);
        return too_long;
    }
    const QString text = QString::fromUtf8(bytes);
    QString too_long = text_too_long(text);
    if (too_long.isEmpty())
        set_plain_text(document, text, plain_format);
    return too_long;
}
