/*
 * Turns a CharState's numbers into the code page its bytes decode with and into a QTextCharFormat.
 * Both go through font, which looks up the state's font number, or default_font when the number is
 * -1. color turns away index 0 and indexes past the table, so either one leaves that colour unset
 * in the format.
 */
#include "document_tables.h"

#include "code_page.h"

#include <QFont>

namespace rtf {

const FontEntry* DocumentTables::font(const CharState& state) const {
    const auto found = fonts.find(state.font >= 0 ? state.font : default_font);
    return found == fonts.end() ? nullptr : &found->second;
}

std::optional<QColor> DocumentTables::color(int index) const {
    // Index 0 means automatic or none and never reaches the table; with three entries, 1 and 2 are
    // looked up and 3 gives nullopt, as does a nullopt entry itself.
    if (index <= 0 || index >= static_cast<int>(colors.size()))
        return std::nullopt;
    return colors[index];
}

int DocumentTables::code_page(const CharState& state) const {
    const FontEntry* entry = font(state);
    // A font whose code page is 0 or that is missing falls back to the document's code page.
    if (entry != nullptr && entry->code_page != 0)
        return entry->code_page;
    return document_code_page(ansi_code_page);
}

QTextCharFormat DocumentTables::char_format(const CharState& state) const {
    QTextCharFormat format;
    if (state.bold)
        format.setFontWeight(QFont::Bold);
    if (state.italic)
        format.setFontItalic(true);
    if (state.underline)
        format.setFontUnderline(true);
    if (state.strike)
        format.setFontStrikeOut(true);
    if (const FontEntry* entry = font(state); entry != nullptr && !entry->family.isEmpty())
        format.setFontFamilies({entry->family});
    // The size counts half points, so 23 gives 11.5 pt.
    if (state.half_points > 0)
        format.setFontPointSize(state.half_points / 2.0);
    if (const auto foreground = color(state.foreground))
        format.setForeground(*foreground);
    if (const auto background = color(state.background))
        format.setBackground(*background);
    // A link index outside links leaves the text without an anchor.
    if (state.link >= 0 && state.link < static_cast<int>(links.size())) {
        format.setAnchor(true);
        format.setAnchorHref(links[state.link]);
    }
    return format;
}

} // namespace rtf
