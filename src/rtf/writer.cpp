/*
 * Turns a QTextDocument into RTF bytes in two passes over the same blocks. The first pass calls
 * run_format on every run only so that fonts and colours get their numbers. The second writes the
 * header with those tables and then each paragraph, where write_format compares a run with
 * current_, the format last written, and emits only the control words that differ.
 * needs_delimiter_ is shared by every output helper: a control word sets it, and it tells
 * write_escaped to put a space before the next plain character. Runs with a link address become
 * \field groups, and pictures become \pict groups with their bytes in hex.
 */
#include "hyperlink.h"
#include "picture.h"
#include "rtf.h"

#include <QHash>
#include <QTextBlock>
#include <QTextFragment>
#include <QTextImageFormat>
#include <algorithm>
#include <vector>

namespace rtf {
namespace {

// Used when the default font's size is not given in points, in which case pointSizeF reports -1.
constexpr double fallback_point_size = 12.0;

// A run's formatting as the numbers the file uses: font and colour numbers
// point into the tables written in the file's header; colour 0 is automatic.
struct RunFormat {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    // In current_, -1 stands for nothing written yet, so the first write_format always writes \f
    // and \fs.
    int font = -1;
    int half_points = -1;
    // Colour numbers from 1 are table entries, and 0 is kept for runs without a brush. Because
    // current_ also starts at 0, such runs write no colour word at first.
    int foreground = 0;
    int background = 0;
};

// A paragraph written above the document's own, as a paper file's header.
struct FirstLine {
    QString text;
    QTextCharFormat format;
};

// Writes one document: first gathers its fonts and colours for the tables of
// the header, then writes the paragraphs, each change of format once.
class Writer {
public:
    Writer(const QTextDocument& document, const FirstLine* first_line);
    QByteArray write();

private:
    void collect_tables();
    void write_header();
    void write_block(const QTextBlock& block);
    void write_link(const QString& address, const std::vector<QTextFragment>& fragments);
    void write_fragment(const QTextFragment& fragment);
    void write_picture(const QTextImageFormat& format);
    void write_hex(const QByteArray& bytes);
    void write_format(const RunFormat& format);
    void write_flag(const char* name, bool on, bool& current);
    void write_number(const char* name, int value, int& current);
    void write_text(const QString& text);
    void write_word(const char* name);
    void write_word(const char* name, int parameter);
    void write_raw(const char* bytes);
    void write_escaped(QStringView text);
    RunFormat run_format(const QTextCharFormat& format);
    int font_number(const QTextCharFormat& format);
    int color_number(const QBrush& brush);

    const QTextDocument& document_;
    // Null unless write_with_header_line is used; the FirstLine it points to lives on that
    // function's stack for the whole write.
    const FirstLine* first_line_;
    const QString default_family_;
    const double default_point_size_;
    QByteArray out_;
    QStringList fonts_;
    QHash<QString, int> font_numbers_;
    std::vector<QColor> colors_;
    QHash<QRgb, int> color_numbers_;
    RunFormat current_;
    // Set right after a control word or its parameter, because a letter, digit or space that
    // followed would be read as part of that word. Example: \b followed by "old" becomes "\b old",
    // not "\bold", and \fs24 followed by "7" becomes "\fs24 7".
    bool needs_delimiter_ = false;
};

double default_point_size(const QTextDocument& document) {
    const double size = document.defaultFont().pointSizeF();
    return size > 0 ? size : fallback_point_size;
}

Writer::Writer(const QTextDocument& document, const FirstLine* first_line)
    : document_(document), first_line_(first_line),
      default_family_(document.defaultFont().family()),
      default_point_size_(default_point_size(document)) {}

// collect_tables must come first, because write_header lists fonts_ and colors_ and the
// paragraphs' \f and \cf numbers point into them. The reserve is only a guess of two bytes per
// character plus room for the header.
QByteArray Writer::write() {
    collect_tables();
    out_.reserve(document_.characterCount() * 2 + 256);
    write_header();
    // The extra first paragraph goes straight after the header, ahead of the document's blocks,
    // with its own format. Its fonts and colours were numbered first in collect_tables as well.
    if (first_line_) {
        write_format(run_format(first_line_->format));
        write_text(first_line_->text);
        write_word("par");
        write_raw("\r\n");
    }
    for (QTextBlock block = document_.begin(); block.isValid(); block = block.next())
        write_block(block);
    // Closes the group opened by {\rtf1 in write_header.
    write_raw("}\r\n");
    return out_;
}

// Fonts and colours are numbered in the order of their first use, so the same
// document always gives the same file. Font 0 is the document's default font.
void Writer::collect_tables() {
    // The default family is entered first, so \deff0 in the header points at it, and a run naming
    // the same family also gets 0.
    font_numbers_.insert(default_family_, 0);
    fonts_.append(default_family_);
    // run_format is called here only for its side effect: font_number and color_number append what
    // they have not seen. The writing pass meets the same runs in the same order, so it only finds
    // existing numbers.
    if (first_line_)
        run_format(first_line_->format);
    for (QTextBlock block = document_.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it)
            run_format(it.fragment().charFormat());
    }
}

void Writer::write_header() {
    // \deff0 makes font 0, the document's default family, the one in force before any \f is
    // written.
    write_raw("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl");
    for (qsizetype i = 0; i < fonts_.size(); ++i) {
        write_raw("{");
        write_word("f", static_cast<int>(i));
        write_word("fnil");
        write_word("fcharset", 0);
        // Family names go through write_escaped, so a brace or backslash in a name cannot end the
        // entry early.
        write_escaped(fonts_[i]);
        write_raw(";}");
    }
    write_raw("}\r\n");
    if (!colors_.empty()) {
        // The ';' right after \colortbl ends the empty entry 0, the automatic colour, which is why
        // color_number numbers from 1.
        write_raw("{\\colortbl ;");
        for (const QColor& color : colors_) {
            write_word("red", color.red());
            write_word("green", color.green());
            write_word("blue", color.blue());
            write_raw(";");
        }
        write_raw("}\r\n");
    }
    write_word("viewkind", 4);
    write_word("uc", 1);
    write_word("pard");
}

// Consecutive fragments with the same non-empty anchor address are gathered and written as one
// field. A change of address, or a fragment without one, first writes what was gathered. Example:
// fragments A and B linking to one address, then plain C, give one field holding A and B, then C.
void Writer::write_block(const QTextBlock& block) {
    std::vector<QTextFragment> link;
    QString link_address;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const QTextCharFormat format = fragment.charFormat();
        const QString address = format.isAnchor() ? format.anchorHref() : QString();
        if (address != link_address && !link.empty()) {
            write_link(link_address, link);
            link.clear();
        }
        link_address = address;
        if (address.isEmpty())
            write_fragment(fragment);
        else
            link.push_back(fragment);
    }
    if (!link.empty())
        write_link(link_address, link);
    if (current_.font < 0) // an empty first paragraph still sets font and size
        write_format(run_format(QTextCharFormat()));
    write_word("par");
    write_raw("\r\n");
}

void Writer::write_link(const QString& address, const std::vector<QTextFragment>& fragments) {
    // The link's first format goes before the field, so the text after the
    // link need not set it again.
    write_format(run_format(fragments.front().charFormat()));
    write_raw("{\\field{\\*\\fldinst{");
    // The instruction is escaped like any text, so braces or backslashes in the address stay
    // inside the fldinst group.
    write_escaped(hyperlink_instruction(address));
    write_raw("}}{\\fldrslt{");
    // Formats written inside the field result end with its closing braces, so after them the
    // reader is back at the format in force here. current_ is reset to match, otherwise the next
    // run could skip a word it needs.
    const RunFormat outside = current_;
    for (const QTextFragment& fragment : fragments)
        write_fragment(fragment);
    write_raw("}}}");
    current_ = outside;
}

void Writer::write_fragment(const QTextFragment& fragment) {
    const QTextCharFormat format = fragment.charFormat();
    if (format.isImageFormat()) {
        // Equal pictures side by side share one fragment.
        for (qsizetype i = 0; i < fragment.length(); ++i)
            write_picture(format.toImageFormat());
        return;
    }
    write_format(run_format(format));
    write_text(fragment.text());
}

// A picture we cannot show goes back as it came; PNG and JPEG are written
// with their sizes and their bytes in hex, as every RTF reader takes them.
void Writer::write_picture(const QTextImageFormat& format) {
    const auto picture = picture_at(document_, format);
    // A picture that picture_at does not return is left out of the file.
    if (!picture)
        return;
    if (picture->format == Picture::Format::other) {
        // The stored bytes are appended as they are, with no group or hex of their own. The flag
        // is cleared because what follows no longer continues a control word.
        out_ += picture->data;
        needs_delimiter_ = false;
        return;
    }
    write_raw("{");
    write_word("pict");
    write_word(picture->format == Picture::Format::png ? "pngblip" : "jpegblip");
    // Each pair of size words is written only for a non-empty size; an empty size writes neither
    // word of its pair.
    if (!picture->source_size.isEmpty()) {
        write_word("picw", picture->source_size.width());
        write_word("pich", picture->source_size.height());
    }
    if (!picture->goal_twips.isEmpty()) {
        write_word("picwgoal", picture->goal_twips.width());
        write_word("pichgoal", picture->goal_twips.height());
    }
    // The line break ends the last control word before the hex digits, and write_raw clears the
    // delimiter flag.
    write_raw("\r\n");
    write_hex(picture->data);
    write_raw("}");
}

// Writes two lower-case digits per byte, 64 bytes (128 digits) per line, with each line ended by
// CR LF, the last one too. The reserve counts exactly this: 100 bytes need 200 digits plus
// 100/64*2 = 2 plus 2, which is 204, the 200 digits and the two lines' CR LF.
void Writer::write_hex(const QByteArray& bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    constexpr qsizetype bytes_per_line = 64;
    out_.reserve(out_.size() + bytes.size() * 2 + bytes.size() / bytes_per_line * 2 + 2);
    for (qsizetype start = 0; start < bytes.size(); start += bytes_per_line) {
        const qsizetype end = std::min(start + bytes_per_line, bytes.size());
        for (qsizetype i = start; i < end; ++i) {
            const auto byte = static_cast<unsigned char>(bytes[i]);
            // High nibble first: the byte 0xA7 gives 'a' then '7'.
            out_ += digits[byte >> 4];
            out_ += digits[byte & 15];
        }
        out_ += "\r\n";
    }
    needs_delimiter_ = false;
}

// Writes only what differs from the format in force.
void Writer::write_format(const RunFormat& format) {
    write_number("f", format.font, current_.font);
    write_number("fs", format.half_points, current_.half_points);
    write_number("cf", format.foreground, current_.foreground);
    write_number("highlight", format.background, current_.background);
    write_flag("b", format.bold, current_.bold);
    write_flag("i", format.italic, current_.italic);
    if (format.underline != current_.underline) {
        write_word(format.underline ? "ul" : "ulnone");
        current_.underline = format.underline;
    }
    write_flag("strike", format.strike, current_.strike);
}

void Writer::write_flag(const char* name, bool on, bool& current) {
    // \b turns a flag on and \b0 turns it off; nothing is written when the flag already holds.
    if (on == current)
        return;
    if (on)
        write_word(name);
    else
        write_word(name, 0);
    current = on;
}

// Numbers are always written with their parameter, as in \fs24, and only when they change.
void Writer::write_number(const char* name, int value, int& current) {
    if (value == current)
        return;
    write_word(name, value);
    current = value;
}

void Writer::write_text(const QString& text) {
    for (const QChar c : text) {
        if (c == u'\t')
            write_word("tab");
        else if (c == QChar::LineSeparator)
            write_word("line");
        else
            write_escaped(QStringView(&c, 1));
    }
}

void Writer::write_word(const char* name) {
    out_ += '\\';
    out_ += name;
    needs_delimiter_ = true;
}

void Writer::write_word(const char* name, int parameter) {
    write_word(name);
    out_ += QByteArray::number(parameter);
}

void Writer::write_raw(const char* bytes) {
    out_ += bytes;
    needs_delimiter_ = false;
}

// Plain ASCII is written as it is; RTF's own characters are escaped, other
// control characters written as bytes and everything else as \uN? (a
// character outside the BMP as its two surrogates).
void Writer::write_escaped(QStringView text) {
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit == u'\\' || unit == u'{' || unit == u'}') {
            out_ += '\\';
            out_ += static_cast<char>(unit);
            needs_delimiter_ = false;
        } else if (unit >= 0x20 && unit < 0x7F) {
            // Only plain characters need the space, because escapes begin with a backslash and
            // cannot run into the preceding word.
            if (needs_delimiter_)
                out_ += ' ';
            out_ += static_cast<char>(unit);
            needs_delimiter_ = false;
        } else if (unit < 0x20 || unit == 0x7F) {
            out_ += "\\'";
            // Lower-case hex padded to two digits: 0x01 gives \'01, and 0x7F gives \'7f.
            out_ += QByteArray::number(unit, 16).rightJustified(2, '0');
            needs_delimiter_ = false;
        } else {
            out_ += "\\u";
            out_ += QByteArray::number(static_cast<int16_t>(unit));
            out_ += '?';
            needs_delimiter_ = false;
        }
    }
}

RunFormat Writer::run_format(const QTextCharFormat& format) {
    RunFormat run;
    // Bold starts at DemiBold (600), so weights 600 to 900 write \b.
    run.bold = format.fontWeight() >= QFont::DemiBold;
    run.italic = format.fontItalic();
    run.underline = format.fontUnderline();
    run.strike = format.fontStrikeOut();
    run.font = font_number(format);
    const double points = format.hasProperty(QTextFormat::FontPointSize) ? format.fontPointSize()
                                                                         : default_point_size_;
    // The size is rounded to half points: 10.5 pt gives \fs21, and 12 pt gives \fs24.
    run.half_points = qRound(points * 2);
    // Colours are numbered only when the format sets a brush; otherwise the run keeps 0, the
    // automatic colour.
    if (format.hasProperty(QTextFormat::ForegroundBrush))
        run.foreground = color_number(format.foreground());
    if (format.hasProperty(QTextFormat::BackgroundBrush))
        run.background = color_number(format.background());
    return run;
}

// The first listed family wins. A format with none falls back to its FontFamily property, then to
// the document's default family, number 0. A family not seen before gets the next number, which is
// its index in fonts_.
int Writer::font_number(const QTextCharFormat& format) {
    const QStringList families = format.fontFamilies().toStringList();
    QString family = families.value(0);
    if (family.isEmpty() && format.hasProperty(QTextFormat::FontFamily))
        family = format.property(QTextFormat::FontFamily).toString();
    if (family.isEmpty())
        family = default_family_;
    const auto found = font_numbers_.constFind(family);
    if (found != font_numbers_.constEnd())
        return found.value();
    const int number = static_cast<int>(fonts_.size());
    fonts_.append(family);
    font_numbers_.insert(family, number);
    return number;
}

// Colours are matched by their QRgb, which has alpha opaque, so colours differing only in alpha
// share one entry, written from the first one seen.
int Writer::color_number(const QBrush& brush) {
    if (brush.style() == Qt::NoBrush)
        return 0;
    const QRgb rgb = brush.color().rgb();
    const auto found = color_numbers_.constFind(rgb);
    if (found != color_numbers_.constEnd())
        return found.value();
    colors_.push_back(brush.color());
    // The number is taken after push_back, so the first colour gets 1, its place after the
    // automatic entry.
    const int number = static_cast<int>(colors_.size());
    color_numbers_.insert(rgb, number);
    return number;
}

} // namespace

QByteArray write(const QTextDocument& document) {
    return Writer(document, nullptr).write();
}

QByteArray write_with_header_line(const QTextDocument& document, const QString& header,
                                  const QTextCharFormat& format) {
    // first_line lives until write returns, so the pointer held by Writer stays valid throughout.
    const FirstLine first_line{header, format};
    return Writer(document, &first_line).write();
}

} // namespace rtf
