/*
 * Maps RTF control words to what the reader does with them. The constexpr keywords array is placed
 * once into a 512-slot open-addressing table of pointers when find_keyword is first called. A
 * lookup hashes the word's length and its first and last bytes, then probes the following slots
 * until it finds the word or meets an empty slot. An unknown word comes back as a Keyword holding
 * only its name, so its action stays ignore.
 */
#include "keywords.h"

#include <array>

namespace rtf {
namespace {

// In alphabetical order, for the reader of this file.
constexpr std::array keywords = {
    Keyword{"aftncn", Action::skip_destination},
    Keyword{"aftnsep", Action::skip_destination},
    Keyword{"aftnsepc", Action::skip_destination},
    Keyword{"annotation", Action::skip_destination},
    Keyword{"ansicpg", Action::ansi_code_page},
    Keyword{"atnauthor", Action::skip_destination},
    Keyword{"atnid", Action::skip_destination},
    Keyword{"b", Action::bold},
    Keyword{"blue", Action::blue},
    Keyword{"bullet", Action::character, 0x2022},
    Keyword{"cb", Action::background},
    Keyword{"cell", Action::cell},
    Keyword{"cf", Action::foreground},
    Keyword{"chcbpat", Action::background},
    Keyword{"colortbl", Action::color_table},
    Keyword{"comment", Action::skip_destination},
    Keyword{"cpg", Action::font_code_page},
    Keyword{"deff", Action::default_font},
    Keyword{"dibitmap", Action::picture_word, PictureWord::other_format},
    Keyword{"do", Action::skip_destination},
    Keyword{"emdash", Action::character, 0x2014},
    Keyword{"emfblip", Action::picture_word, PictureWord::other_format},
    Keyword{"emspace", Action::character, 0x2003},
    Keyword{"endash", Action::character, 0x2013},
    Keyword{"enspace", Action::character, 0x2002},
    Keyword{"f", Action::font},
    Keyword{"fcharset", Action::font_charset},
    Keyword{"field", Action::field},
    Keyword{"fldinst", Action::field_instruction},
    Keyword{"fldrslt", Action::field_result},
    Keyword{"fonttbl", Action::font_table},
    Keyword{"footer", Action::skip_destination},
    Keyword{"footerf", Action::skip_destination},
    Keyword{"footerl", Action::skip_destination},
    Keyword{"footerr", Action::skip_destination},
    Keyword{"footnote", Action::skip_destination},
    Keyword{"fs", Action::font_size},
    Keyword{"ftncn", Action::skip_destination},
    Keyword{"ftnsep", Action::skip_destination},
    Keyword{"ftnsepc", Action::skip_destination},
    Keyword{"green", Action::green},
    Keyword{"header", Action::skip_destination},
    Keyword{"headerf", Action::skip_destination},
    Keyword{"headerl", Action::skip_destination},
    Keyword{"headerr", Action::skip_destination},
    Keyword{"highlight", Action::background},
    Keyword{"i", Action::italic},
    Keyword{"info", Action::skip_destination},
    Keyword{"jpegblip", Action::picture_word, PictureWord::jpeg},
    Keyword{"ldblquote", Action::character, 0x201C},
    Keyword{"line", Action::character, 0x2028},
    Keyword{"lquote", Action::character, 0x2018},
    Keyword{"ltrmark", Action::character, 0x200E},
    Keyword{"mac", Action::document_code_page, 10000},
    Keyword{"macpict", Action::picture_word, PictureWord::other_format},
    Keyword{"nestcell", Action::cell},
    Keyword{"nestrow", Action::row},
    Keyword{"nonshppict", Action::skip_destination},
    Keyword{"object", Action::skip_destination},
    Keyword{"par", Action::paragraph},
    Keyword{"pc", Action::document_code_page, 437},
    Keyword{"pca", Action::document_code_page, 850},
    Keyword{"pich", Action::picture_word, PictureWord::height},
    Keyword{"pichgoal", Action::picture_word, PictureWord::goal_height},
    Keyword{"picscalex", Action::picture_word, PictureWord::scale_x},
    Keyword{"picscaley", Action::picture_word, PictureWord::scale_y},
    Keyword{"pict", Action::picture},
    Keyword{"picw", Action::picture_word, PictureWord::width},
    Keyword{"picwgoal", Action::picture_word, PictureWord::goal_width},
    Keyword{"plain", Action::plain},
    Keyword{"pmmetafile", Action::picture_word, PictureWord::other_format},
    Keyword{"pn", Action::skip_destination},
    Keyword{"pngblip", Action::picture_word, PictureWord::png},
    Keyword{"pntxta", Action::skip_destination},
    Keyword{"pntxtb", Action::skip_destination},
    Keyword{"private", Action::skip_destination},
    Keyword{"qmspace", Action::character, 0x2005},
    Keyword{"rdblquote", Action::character, 0x201D},
    Keyword{"red", Action::red},
    Keyword{"revtbl", Action::skip_destination},
    Keyword{"row", Action::row},
    Keyword{"rquote", Action::character, 0x2019},
    Keyword{"rtlmark", Action::character, 0x200F},
    Keyword{"sect", Action::paragraph},
    Keyword{"shp", Action::skip_destination},
    Keyword{"shppict", Action::shape_picture},
    Keyword{"strike", Action::strike},
    Keyword{"striked", Action::strike},
    Keyword{"stylesheet", Action::skip_destination},
    Keyword{"tab", Action::character, u'\t'},
    Keyword{"tc", Action::skip_destination},
    Keyword{"template", Action::skip_destination},
    Keyword{"txe", Action::skip_destination},
    Keyword{"u", Action::unicode},
    Keyword{"uc", Action::unicode_skip_count},
    Keyword{"ul", Action::underline},
    Keyword{"uld", Action::underline},
    Keyword{"uldash", Action::underline},
    Keyword{"uldashd", Action::underline},
    Keyword{"uldashdd", Action::underline},
    Keyword{"uldb", Action::underline},
    Keyword{"ulhwave", Action::underline},
    Keyword{"ulldash", Action::underline},
    Keyword{"ulnone", Action::underline_none},
    Keyword{"ulth", Action::underline},
    Keyword{"ulthd", Action::underline},
    Keyword{"ulthdash", Action::underline},
    Keyword{"ulthdashd", Action::underline},
    Keyword{"ulthdashdd", Action::underline},
    Keyword{"ulthldash", Action::underline},
    Keyword{"ululdbwave", Action::underline},
    Keyword{"ulw", Action::underline},
    Keyword{"ulwave", Action::underline},
    Keyword{"wbitmap", Action::picture_word, PictureWord::other_format},
    Keyword{"wmetafile", Action::picture_word, PictureWord::other_format},
    Keyword{"xe", Action::skip_destination},
    Keyword{"zwj", Action::character, 0x200D},
    Keyword{"zwnj", Action::character, 0x200C},
};

// Every control word of a document is looked up here, most of them \u in
// text that is not Latin. Words are short: a hash of the length and the first
// and last letters spreads the table's words over a table four times their
// number, so a lookup compares one or two words (a general-purpose string
// hash reading every byte cost as much as the rest of reading the word).
class KeywordTable {
public:
    // Linear probing: each keyword starts at its hash slot and moves on to the next free one,
    // wrapping through mask.
    KeywordTable() {
        for (const Keyword& keyword : keywords) {
            size_t slot = hash(keyword.name);
            // pichgoal and picwgoal have the same length and the same first and last letters, so
            // they share a home slot and the one inserted second moves on.
            while (slots_[slot] != nullptr)
                slot = (slot + 1) & mask;
            // The slots point into the constexpr array, which lasts as long as the program.
            slots_[slot] = &keyword;
        }
    }

    const Keyword* find(std::string_view name) const {
        // An empty name has no front or back byte for hash to read, so it is turned away first.
        if (name.empty())
            return nullptr;
        // The table is never more than a quarter full, so a probe always reaches an empty slot and
        // the loop ends.
        for (size_t slot = hash(name);; slot = (slot + 1) & mask) {
            const Keyword* entry = slots_[slot];
            // An empty slot means the word is not in the table and returns null; a slot holding a
            // different word sends the probe on.
            if (entry == nullptr || same_word(entry->name, name))
                return entry;
        }
    }

private:
    // size must be a power of two, since mask both cuts the hash and wraps the probe.
    static constexpr size_t size = 512;
    static constexpr size_t mask = size - 1;
    // This keeps the load at a quarter or less: 512 slots allow up to 128 keywords.
    static_assert(keywords.size() * 4 <= size);

    // Words are a few letters long: a loop beats a call of memcmp.
    static bool same_word(std::string_view a, std::string_view b) {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i) {
            if (a[i] != b[i])
                return false;
        }
        return true;
    }

    // Only the length and the two end bytes are read, so the cost does not grow with the word, and
    // words that share all three always collide.
    static size_t hash(std::string_view name) {
        // For pichgoal: 8 × 97 + 'p' (112) × 31 + 'l' (108) = 4356, and 4356 & 511 = 260. The
        // casts to unsigned char keep bytes above 0x7F positive.
        return (name.size() * 97 + static_cast<unsigned char>(name.front()) * 31 +
                static_cast<unsigned char>(name.back())) &
               mask;
    }

    // Value-initialised to null pointers; a null slot is what ends every probe.
    std::array<const Keyword*, size> slots_{};
};

} // namespace

Keyword find_keyword(std::string_view name) {
    // Built on the first lookup; every later call uses the same table.
    static const KeywordTable table;
    const Keyword* found = table.find(name);
    // Found entries are copied out. An unknown word gets its own name, the action ignore and the
    // character 0.
    return found == nullptr ? Keyword{name} : *found;
}

} // namespace rtf
