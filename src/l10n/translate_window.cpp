#include "translate_window.h"

#include "locale_code.h"
#include "program_folder.h"
#include "translations.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>

namespace {

const char* const keep_property = "quillomatic_keep_as_designed";

template <typename Setter>
void translate(const Translations& translations, const QString& designed, Setter set) {
    if (const auto value = translations.find(designed))
        set(*value);
}

// Menu items show their hint in the status line, so statusTip is their hint;
// their toolTip would hand back the caption when no hint was designed.
void translate_action(QAction* action, const Translations& translations) {
    // A separator has no caption to show: the empty key must not turn it
    // into an item.
    if (action->isSeparator())
        return;
    translate(translations, action->text(), [action](const QString& v) { action->setText(v); });
    translate(translations, action->statusTip(),
              [action](const QString& v) { action->setStatusTip(v); });
}

void translate_hint(QWidget* widget, const Translations& translations) {
    translate(translations, widget->toolTip(),
              [widget](const QString& v) { widget->setToolTip(v); });
}

// A text of several lines without an entry of its own, such as a question
// asked in two languages, has each line looked up; a line translated to
// nothing is left out (the other language's half). Empty lines stay: the
// empty key is for empty captions.
std::optional<QString> translate_lines(const Translations& translations, const QString& text) {
    if (translations.find(text) || !text.contains(u'\n'))
        return translations.find(text);
    QStringList lines;
    bool found = false;
    for (const QString& line : text.split(u'\n')) {
        const auto value = line.isEmpty() ? std::nullopt : translations.find(line);
        found = found || value;
        if (!value)
            lines.append(line);
        else if (!value->isEmpty())
            lines.append(*value);
    }
    return found ? std::optional<QString>(lines.join(u'\n')) : std::nullopt;
}

void translate_widget(QWidget* widget, const Translations& translations) {
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        // A label that shows a picture is a picture, not a caption.
        if (!label->pixmap().isNull())
            return;
        if (const auto value = translate_lines(translations, label->text()))
            label->setText(*value);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        // Radio buttons are the items of a group, which keep their texts.
        if (qobject_cast<QRadioButton*>(button))
            return;
        translate(translations, button->text(), [button](const QString& v) { button->setText(v); });
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        translate(translations, group->title(), [group](const QString& v) { group->setTitle(v); });
    } else {
        return;
    }
    translate_hint(widget, translations);
}

void translate_contents(QObject* owner, const Translations& translations) {
    for (QObject* child : owner->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && widget->isWindow() && !qobject_cast<QMenu*>(widget))
            continue;
        if (!child->property(keep_property).toBool()) {
            if (auto* action = qobject_cast<QAction*>(child))
                translate_action(action, translations);
            else if (widget)
                translate_widget(widget, translations);
        }
        translate_contents(child, translations);
    }
}

} // namespace

void keep_as_designed(QObject* object) {
    object->setProperty(keep_property, true);
}

void translate_window(QWidget* window, const Translations& translations) {
    if (translations.empty())
        return;
    translate(translations, window->windowTitle(),
              [window](const QString& v) { window->setWindowTitle(v); });
    translate_contents(window, translations);
}

void translate_window(QWidget* window) {
    const QString shipped = QDir(shared_folder()).filePath(QStringLiteral("translations"));
    // The file of the user's own country, else the one of the language's
    // main country: an Austrian reads the German file, a Briton the
    // American one.
    const QLocale locale;
    for (const QString& code : {locale_code(locale), locale_code(QLocale(locale.language()))}) {
        if (!find_translation_file(code, program_folder(), shipped).isEmpty()) {
            translate_window(window, read_translations(code, program_folder(), shipped));
            return;
        }
    }
}
