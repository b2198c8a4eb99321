/*
 * Builds the text of an XDG autostart desktop entry whose Exec line launches the program, going
 * through env to set QUILLOMATIC_HOME when a home is given. Each Exec argument is put in double
 * quotes when it holds characters a shell treats specially. Its percent signs are then doubled so
 * the launcher does not read them as field codes, and finally the string-value escapes are applied
 * to the whole argument.
 */
#include "desktop_entry.h"

#include <QStringList>

#include <algorithm>

namespace {

// An empty argument is quoted too, so that it stays a separate, empty argument instead of
// vanishing from the command line.
bool needs_quotes(const QString& argument) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    return argument.isEmpty() || std::any_of(argument.begin(), argument.end(),
                                             [](QChar c) { return reserved.contains(c); });
}

QString quoted(const QString& argument) {
    QString text = QStringLiteral("\"");
    for (const QChar c : argument) {
        // Inside double quotes only these four characters keep a special meaning, so only they get
        // a backslash; a$b becomes "a\$b", which escaped_value then turns into "a\\$b".
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            text += u'\\';
        text += c;
    }
    return text + u'"';
}

// The escapes every string value of a desktop entry goes through.
QString escaped_value(const QString& value) {
    QString text;
    for (const QChar c : value) {
        if (c == u'\\')
            text += QStringLiteral("\\\\");
        else if (c == u'\n')
            text += QStringLiteral("\\n");
        else if (c == u'\t')
            text += QStringLiteral("\\t");
        else if (c == u'\r')
            text += QStringLiteral("\\r");
        else
            text += c;
    }
    return text;
}

} // namespace

QString desktop_exec_argument(const QString& argument) {
    QString text = needs_quotes(argument) ? quoted(argument) : argument;
    // Doubling comes after quoting because quoted() never adds a percent sign; 50% becomes 50%%.
    text.replace(u'%', QStringLiteral("%%"));
    return escaped_value(text);
}

QString autostart_entry_text(const QString& program_file, const QString& home) {
    QStringList exec;
    if (!home.isEmpty())
        exec << QStringLiteral("env") << desktop_exec_argument("QUILLOMATIC_HOME=" + home);
    exec << desktop_exec_argument(program_file);
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Quillomatic\n"
                          "Comment=Starts Quillomatic when you log in\n"
                          "Exec=") +
           exec.join(u' ') +
           // Once the program is removed, the session skips the entry
           // instead of failing to start it at every log-on.
           QStringLiteral("\nTryExec=") + escaped_value(program_file) +
           QStringLiteral("\nX-GNOME-Autostart-enabled=true\n");
}
