#pragma once

#include "profile_file.h"

#include <QString>
#include <QStringList>
#include <optional>

// One picture paper as stored in the "pict" section of ini.ini: 15 fields of
// comma text. Older files may hold fewer fields; a field that is missing keeps
// the value of a newly constructed picture paper.
struct PictureEntry {
    enum FontStyle { bold = 1, italic = 2, underline = 4, strike_out = 8 };

    int left = 100;
    int top = 100;
    int max_size = 180;
    bool stay_on_top = false;
    QString picture_path;
    QString memo_text; // lines end in CR LF
    QString font_face = QStringLiteral("Times New Roman");
    int font_size = 12; // points
    int font_color = 0;
    int font_style = 0; // FontStyle bits
    bool pin = true;
    int pin_color = 0;
    double created = 0; // day count
    int pen_color = 0;
    bool frame = false;
};

QString build_picture_entry(const PictureEntry& entry);

// Reads a stored entry over the values of a newly constructed paper (whose
// `created` is the moment of loading). Entries of fewer than five fields
// describe no paper.
std::optional<PictureEntry> read_picture_entry(const QString& text,
                                               const PictureEntry& constructed);

// The stored texts of the entries "0" to count - 1 that the "pict" section
// holds, in the order of their numbers, so that they can be written back as
// they were.
QStringList stored_picture_entries(const ProfileSnapshot& file);
