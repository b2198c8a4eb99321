#include "command_line.h"

TextPaperSwitch find_text_paper_switch(const QStringList& tokens) {
    const qsizetype at = tokens.indexOf(QStringLiteral("/n"));
    if (at < 0)
        return {};
    TextPaperSwitch found{true, std::nullopt};
    if (at + 1 < tokens.size()) {
        const QString& next = tokens[at + 1];
        if (!(next.size() == 2 && next.startsWith(u'/')))
            found.text = next;
    }
    return found;
}

QString replace_clipboard_word(QString token, const QString& clipboard_text) {
    return token.replace(QStringLiteral("%clipboard%"), clipboard_text, Qt::CaseInsensitive);
}
