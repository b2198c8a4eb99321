#pragma once

#include <QColor>
#include <QString>
#include <QTextCharFormat>
#include <optional>
#include <unordered_map>
#include <vector>

namespace rtf {

// The character formatting in force at one point of an RTF document, as the
// numbers the file uses; DocumentTables turns it into a QTextCharFormat.
struct CharState {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int font = -1;       // font number; -1: the document's default font
    int half_points = 0; // 0: no size given
    int foreground = 0;  // colour table index; 0: automatic
    int background = 0;  // colour table index; 0: none
    int link = -1;       // index into DocumentTables::links; -1: no link

    bool operator==(const CharState&) const = default;
};

struct CharStateHash {
    size_t operator()(const CharState& state) const {
        size_t hash = (state.bold ? 1 : 0) | (state.italic ? 2 : 0) | (state.underline ? 4 : 0) |
                      (state.strike ? 8 : 0);
        for (const int number :
             {state.font, state.half_points, state.foreground, state.background, state.link})
            hash = hash * 31 + static_cast<size_t>(number);
        return hash;
    }
};

struct FontEntry {
    QString family;
    int code_page = 0; // 0: the document's code page
};

// What the document declares once and characters refer to by number.
struct DocumentTables {
    std::unordered_map<int, FontEntry> fonts;
    std::vector<std::optional<QColor>> colors; // nullopt: automatic
    std::vector<QString> links;
    int ansi_code_page = 0;
    int default_font = -1;

    int code_page(const CharState& state) const;
    QTextCharFormat char_format(const CharState& state) const;

private:
    const FontEntry* font(const CharState& state) const;
    std::optional<QColor> color(int index) const;
};

} // namespace rtf
