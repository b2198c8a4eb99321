#pragma once

#include <QStringList>
#include <optional>

// The "/n" switch of a command line: whether to create a text paper and the
// raw text token for it, when one follows.
struct TextPaperSwitch {
    bool create = false;
    std::optional<QString> text;
};

// Only the first "/n" counts; the token after it is its text unless it is a
// two-character token starting with "/" (another switch).
TextPaperSwitch find_text_paper_switch(const QStringList& tokens);

// Replaces every "%clipboard%", in any case, by the clipboard's text.
QString replace_clipboard_word(QString token, const QString& clipboard_text);
