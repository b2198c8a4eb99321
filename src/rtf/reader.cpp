#include "reader.h"

#include "code_page.h"
#include "hyperlink.h"

#include <algorithm>

namespace rtf {
namespace {

// Deeper groups than this are read as skipped destinations: no real document
// nests this deep, and a bound keeps the group stack small.
constexpr size_t max_group_depth = 512;
// \ucN above this is no real fallback length.
constexpr int max_fallback_length = 16;
// Word's largest font size, in half points.
constexpr int max_half_points = 3276;

constexpr char16_t replacement_character = 0xFFFD;

// Offset of "{\rtf" after an optional UTF-8 byte order mark and blanks, or -1; for example
// "\xEF\xBB\xBF  {\rtf1" gives 5.
qsizetype rtf_start(QByteArrayView bytes) {
    qsizetype start = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (start < bytes.size() && QChar::isSpace(static_cast<unsigned char>(bytes[start])))
        ++start;
    return bytes.sliced(start).startsWith("{\\rtf") ? start : -1;
}

// A word without a parameter turns its property on, \b0 turns it off, and any other number, such
// as \b2, turns it on.
bool is_on(const Token& token) {
    return !token.has_parameter || token.parameter != 0;
}

} // namespace

bool looks_like_rtf(QByteArrayView bytes) {
    return rtf_start(bytes) >= 0;
}

// input_ starts at "{\rtf", so the offsets the picture reader keeps index input_, not the caller's
// bytes; the members are built in their declaration order, where input_, decoder_ and tables_ come
// before the members that use them.
Reader::Reader(QByteArrayView bytes, QTextDocument& document)
    : input_(bytes.sliced(std::max<qsizetype>(rtf_start(bytes), 0))), tokenizer_(input_),
      builder_(document, tables_, decoder_), font_table_(tables_, decoder_), color_table_(tables_) {
}

ReadStatus Reader::run() {
    // Each token is made where it is used: assigning a returned token to an
    // older one copies it at a cost like reading it.
    while (!finished_) {
        // Recorded before next() so that begin_picture knows where the word \pict begins.
        token_start_ = tokenizer_.position();
        const Token token = tokenizer_.next();
        if (token.kind == Token::Kind::end)
            break;
        handle(token);
    }
    if (!stack_.empty()) // cut short: what was read so far stays
        add_pending_high_surrogate();
    // The builder is finished whether or not the document was complete, so a truncated read still
    // leaves its text in the document.
    builder_.finish();
    return finished_ ? ReadStatus::ok : ReadStatus::truncated;
}

// Braces are counted even inside skipped or over-deep groups; otherwise the depth would drift and
// the wrong group would close.
void Reader::handle(const Token& token) {
    if (token.kind == Token::Kind::group_start) {
        open_group();
        return;
    }
    if (token.kind == Token::Kind::group_end) {
        close_group();
        return;
    }
    if (stack_.empty() || groups_over_limit_ > 0 || skip_fallback(token))
        return;
    // Any token clears the flag, so \* counts only as the very first token after a brace.
    const bool first_in_group = at_group_start_;
    at_group_start_ = false;
    if (group().destination == Destination::skip)
        return;
    switch (token.kind) {
    case Token::Kind::control_word:
        if (ignorable_) {
            ignorable_ = false;
            handle_ignorable_word(find_keyword(token.word));
        } else {
            handle_word(token);
        }
        return;
    case Token::Kind::control_symbol:
        // A \* anywhere else reaches handle_symbol, which ignores it.
        if (token.symbol == '*' && first_in_group)
            ignorable_ = true;
        else
            handle_symbol(token.symbol);
        return;
    case Token::Kind::hex_byte:
        add_bytes(QByteArrayView(&token.byte, 1));
        return;
    case Token::Kind::text:
        if (group().destination == Destination::picture)
            picture_.add_hex(token.bytes);
        else
            add_bytes(token.bytes);
        return;
    case Token::Kind::binary:
        if (group().destination == Destination::picture)
            picture_.add_binary(token.bytes);
        return; // binary data elsewhere belongs to objects, which are skipped
    default:
        return;
    }
}

// The characters after \uN that stand in for it in readers without Unicode.
bool Reader::skip_fallback(const Token& token) {
    // Each word, symbol or hex byte counts as one fallback character; a text token uses up as many
    // bytes as are left to skip.
    if (fallback_left_ == 0)
        return false;
    if (token.kind != Token::Kind::text) {
        --fallback_left_;
        return true;
    }
    const auto skipped = std::min<qsizetype>(fallback_left_, token.bytes.size());
    fallback_left_ -= static_cast<int>(skipped);
    if (skipped == token.bytes.size())
        return true;
    // Example: with one character left and text "?abc", the "?" is skipped and "abc" is added;
    // true is returned so the caller does not handle the token again.
    add_bytes(token.bytes.sliced(skipped));
    return true;
}

void Reader::open_group() {
    // A pending \* or fallback never reaches across a brace.
    fallback_left_ = 0;
    ignorable_ = false;
    // Once one group is over the bound, each group opened inside it is only counted too, until
    // they all close.
    if (stack_.size() >= max_group_depth || groups_over_limit_ > 0) {
        ++groups_over_limit_;
        return;
    }
    stack_.push_back(stack_.empty() ? Group{} : group());
    at_group_start_ = true;
}

void Reader::close_group() {
    fallback_left_ = 0;
    ignorable_ = false;
    at_group_start_ = false;
    // Over-deep groups close first, so the stack is popped only for groups that were pushed.
    if (groups_over_limit_ > 0) {
        --groups_over_limit_;
        return;
    }
    // A closing brace with no open group is ignored.
    if (stack_.empty())
        return;
    // A pending high surrogate is written into the closing group's destination before that group
    // is gone.
    add_pending_high_surrogate();
    const Destination left = group().destination;
    stack_.pop_back();
    // Called after the pop, so the left destination is compared with the parent's.
    leave_destination(left);
    // A field's depth is the stack size when \field was read; for example, a field begun at size 3
    // is dropped when its group closes and the size falls to 2.
    while (!fields_.empty() && fields_.back().depth > stack_.size())
        fields_.pop_back();
    // Closing the outermost group ends the read, and any later bytes are never tokenized.
    if (stack_.empty())
        finished_ = true;
}

void Reader::leave_destination(Destination left) {
    const Destination now = stack_.empty() ? Destination::body : group().destination;
    // Nested groups that keep the same destination, such as the {\f1 ...;} entries of a font
    // table, finish nothing when they close.
    if (left == now)
        return;
    if (left == Destination::font_table)
        font_table_.finish_font();
    if (left == Destination::color_table)
        color_table_.finish();
    if (left == Destination::picture) {
        const qsizetype start = picture_.start();
        // The slice runs from the \pict word to just past the closing brace, which is the group
        // kept for formats that cannot be shown.
        const Picture picture =
            picture_.finish(input_.sliced(start, tokenizer_.position() - start));
        // The picture is added to the text only when the group around it is body text.
        if (now == Destination::body)
            builder_.add_picture(picture);
    }
}

void Reader::handle_symbol(char symbol) {
    switch (symbol) {
    // \~, \- and \_ are the non-breaking space, the soft hyphen and the non-breaking hyphen.
    case '~':
        add_character(0x00A0);
        return;
    case '-':
        add_character(0x00AD);
        return;
    case '_':
        add_character(0x2011);
        return;
    // Escaped braces and backslash are literal bytes, decoded like other text.
    case '{':
    case '}':
    case '\\':
        add_bytes(QByteArrayView(&symbol, 1));
        return;
    // A backslash before a line break ends a paragraph, just as \par does.
    case '\n':
        if (group().destination == Destination::body) {
            add_pending_high_surrogate();
            builder_.end_paragraph();
        }
        return;
    default:
        return;
    }
}

// A word after \* names a destination that readers which do not know it skip.
void Reader::handle_ignorable_word(const Keyword& keyword) {
    // Only field instructions, field results and shape pictures are read after \*; every other
    // word after \*, known or not, has its group skipped.
    if (keyword.action == Action::field_instruction || keyword.action == Action::field_result ||
        keyword.action == Action::shape_picture)
        handle_destination_word(keyword.action);
    else
        group().destination = Destination::skip;
}

void Reader::handle_word(const Token& token) {
    const Keyword keyword = find_keyword(token.word);
    switch (keyword.action) {
    case Action::ignore:
        return;
    case Action::character:
        add_character(keyword.character);
        return;
    case Action::unicode:
        // A picture's data has no characters, nor characters to skip.
        if (group().destination != Destination::picture)
            handle_unicode(token.parameter);
        return;
    case Action::paragraph:
    case Action::cell:
    case Action::row:
        if (group().destination == Destination::body) {
            add_pending_high_surrogate();
            if (keyword.action == Action::paragraph)
                builder_.end_paragraph();
            else if (keyword.action == Action::cell)
                builder_.end_cell();
            else
                builder_.end_row();
        }
        return;
    // keyword.character holds the code page here; it applies only when none is set yet, whereas
    // ansi_code_page overwrites it later.
    case Action::document_code_page:
        if (tables_.ansi_code_page == 0)
            tables_.ansi_code_page = keyword.character;
        return;
    // Picture words outside a \pict group are ignored; keyword.character holds the PictureWord.
    case Action::picture_word:
        if (group().destination == Destination::picture)
            picture_.set(static_cast<PictureWord>(keyword.character), token.parameter);
        return;
    default:
        // A word that names no destination goes to the format words, and from there to the table
        // words; actions that none of them know do nothing.
        if (!handle_destination_word(keyword.action))
            handle_format_word(keyword.action, token);
        return;
    }
}

// Returns whether the action names a destination, even when the current destination leaves it
// without effect.
bool Reader::handle_destination_word(Action action) {
    Group& current = group();
    switch (action) {
    case Action::skip_destination:
        current.destination = Destination::skip;
        return true;
    case Action::font_table:
        current.destination = Destination::font_table;
        return true;
    case Action::color_table:
        current.destination = Destination::color_table;
        return true;
    case Action::field:
        // A \field outside body text is ignored.
        if (current.destination == Destination::body)
            fields_.push_back({stack_.size(), DecodedText(decoder_)});
        return true;
    case Action::field_instruction:
        if (current.destination == Destination::body)
            current.destination =
                fields_.empty() ? Destination::skip : Destination::field_instruction;
        return true;
    case Action::field_result:
        if (current.destination == Destination::body)
            begin_field_result();
        return true;
    case Action::picture:
        // A picture inside a picture, a table or a field instruction is
        // none that shows.
        if (current.destination == Destination::body)
            begin_picture();
        else
            current.destination = Destination::skip;
        return true;
    case Action::shape_picture: // its group is read as it is: the picture in it shows
        return true;
    default:
        return false;
    }
}

// A HYPERLINK field's result is the link's text; it carries the address.
void Reader::begin_field_result() {
    // take() empties the instruction, so a second \fldrslt for the same field finds no address.
    if (fields_.empty())
        return;
    const QString address = hyperlink_address(fields_.back().instruction.take());
    if (address.isEmpty())
        return;
    // Consecutive results with the same address share one link index.
    if (tables_.links.empty() || tables_.links.back() != address)
        tables_.links.push_back(address);
    // The link is set on this group's character state, so its subgroups carry it and it ends when
    // the group closes.
    group().chars.link = static_cast<int>(tables_.links.size()) - 1;
}

void Reader::begin_picture() {
    // token_start_ is where the word \pict begins, so the slice kept for unknown formats includes
    // it.
    picture_.begin(token_start_);
    group().destination = Destination::picture;
}

void Reader::handle_format_word(Action action, const Token& token) {
    CharState& chars = group().chars;
    switch (action) {
    case Action::bold:
        chars.bold = is_on(token);
        return;
    case Action::italic:
        chars.italic = is_on(token);
        return;
    case Action::underline:
        chars.underline = is_on(token);
        return;
    case Action::underline_none:
        chars.underline = false;
        return;
    case Action::strike:
        chars.strike = is_on(token);
        return;
    case Action::font:
        // Inside the font table \fN opens a new entry; elsewhere it selects the font of the text.
        if (group().destination == Destination::font_table)
            font_table_.begin_font(token.parameter);
        else
            chars.font = token.parameter;
        return;
    case Action::font_size:
        chars.half_points = std::clamp(token.parameter, 0, max_half_points);
        return;
    case Action::foreground:
        // Negative color indexes are taken as 0.
        chars.foreground = std::max(token.parameter, 0);
        return;
    case Action::background:
        chars.background = std::max(token.parameter, 0);
        return;
    case Action::plain:
        // \plain resets character formatting but keeps the link of an enclosing field result.
        chars = CharState{.link = chars.link};
        return;
    case Action::unicode_skip_count:
        group().fallback_length = std::clamp(token.parameter, 0, max_fallback_length);
        return;

    default:
        handle_table_word(action, token.parameter);
        return;
    }
}

void Reader::handle_table_word(Action action, int parameter) {
    switch (action) {
    case Action::ansi_code_page:
        tables_.ansi_code_page = parameter;
        return;
    case Action::default_font:
        tables_.default_font = parameter;
        return;
    case Action::font_charset:
        font_table_.set_charset(parameter);
        return;
    case Action::font_code_page:
        font_table_.set_code_page(parameter);
        return;
    case Action::red:
        color_table_.set_red(parameter);
        return;
    case Action::green:
        color_table_.set_green(parameter);
        return;
    case Action::blue:
        color_table_.set_blue(parameter);
        return;
    default:
        return;
    }
}

// \uN gives one UTF-16 unit (negative N for units above 32767); characters
// outside the BMP come as two \uN, a surrogate pair.
void Reader::handle_unicode(int parameter) {
    const int unit = parameter < 0 ? parameter + 0x10000 : parameter;
    const auto code = static_cast<char16_t>(unit >= 0 && unit <= 0xFFFF ? unit : 0xFFFD);
    // A new high surrogate first writes out any earlier unpaired one as U+FFFD.
    if (QChar::isHighSurrogate(code)) {
        add_pending_high_surrogate();
        pending_high_surrogate_ = code;
    } else if (QChar::isLowSurrogate(code)) {
        if (pending_high_surrogate_ != 0) {
            const char16_t high = pending_high_surrogate_;
            // Cleared before adding, since add_character would otherwise write the held high
            // surrogate as U+FFFD first.
            pending_high_surrogate_ = 0;
            add_character(high);
            add_character(code);
        } else {
            add_character(replacement_character);
        }
    } else {
        add_character(code);
    }
    fallback_left_ = group().fallback_length;
}

// A high surrogate that no low surrogate followed stands alone: U+FFFD.
void Reader::add_pending_high_surrogate() {
    if (pending_high_surrogate_ == 0)
        return;
    pending_high_surrogate_ = 0;
    add_character(replacement_character);
}

void Reader::add_bytes(QByteArrayView bytes) {
    // A held high surrogate followed by text stands alone, so it becomes U+FFFD before the text.
    add_pending_high_surrogate();
    const Group& current = group();
    switch (current.destination) {
    case Destination::body:
        builder_.add_bytes(bytes, current.chars);
        return;
    case Destination::font_table:
        font_table_.add_bytes(bytes);
        return;
    case Destination::color_table:
        color_table_.add_bytes(bytes);
        return;
    case Destination::field_instruction:
        // Field instruction bytes are decoded with the code page of the current font, falling back
        // to the document's.
        fields_.back().instruction.add_bytes(
            bytes, naming_code_page(tables_.code_page(current.chars), tables_.ansi_code_page));
        return;
    // Picture data comes through add_hex and add_binary instead; the color table only needs ';',
    // which add_bytes handles.
    case Destination::picture:
    case Destination::skip:
        return;
    }
}

void Reader::add_character(char16_t character) {
    add_pending_high_surrogate();
    const Group& current = group();
    switch (current.destination) {
    case Destination::body:
        builder_.add_character(character, current.chars);
        return;
    case Destination::font_table:
        font_table_.add_character(character);
        return;
    case Destination::field_instruction:
        fields_.back().instruction.add_character(character);
        return;
    // The color table holds no characters, so these are dropped.
    case Destination::color_table:
    case Destination::picture:
    case Destination::skip:
        return;
    }
}

ReadStatus read(QByteArrayView bytes, QTextDocument& document) {
    // The document is cleared even when the bytes turn out not to be RTF.
    document.clear();
    if (!looks_like_rtf(bytes))
        return ReadStatus::not_rtf;
    // Building the document is no user edit: recording undo steps for every
    // run would only cost time.
    const bool undo_enabled = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    const ReadStatus status = Reader(bytes, document).run();
    // The caller's undo setting is restored whatever the read returned.
    document.setUndoRedoEnabled(undo_enabled);
    return status;
}

} // namespace rtf
