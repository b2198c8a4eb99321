#include "document_builder.h"

namespace rtf {
namespace {

// QTextCursor::insertText treats line ends and frame markers as structure;
// in the document's text they can only be characters, so they become line
// breaks or U+FFFD.
void make_structure_free(QString& text, qsizetype from) {
    QChar* const end = text.data() + text.size();
    for (QChar* c = text.data() + from; c != end; ++c) {
        switch (c->unicode()) {
        case u'\n':
        case u'\r':
        case QChar::ParagraphSeparator:
            *c = QChar::LineSeparator;
            break;
        case 0xFDD0: // begin of frame
        case 0xFDD1: // end of frame
            *c = QChar::ReplacementCharacter;
            break;
        default:
            break;
        }
    }
}

} // namespace

DocumentBuilder::DocumentBuilder(QTextDocument& document, const DocumentTables& tables,
                                 CodePageDecoder& decoder)
    : tables_(tables), cursor_(&document), run_(decoder) {
    // Inside an edit block the cursor does not ask the layout where it is
    // after each insertion, which would lay the text out run by run. The block
    // must end with the reading: until it does, the layout hears of no edit
    // and the undo stack merges every later edit into one step.
    cursor_.beginEditBlock();
}

DocumentBuilder::~DocumentBuilder() {
    end_edit_block();
}

void DocumentBuilder::add_bytes(QByteArrayView bytes, const CharState& state) {
    if (bytes.isEmpty())
        return;
    prepare_for_text(state);
    run_.add_bytes(bytes, run_style().code_page);
}

void DocumentBuilder::add_character(char16_t character, const CharState& state) {
    prepare_for_text(state);
    run_.add_character(character);
}

void DocumentBuilder::end_paragraph() {
    cell_pending_ = false;
    open_pending_paragraph();
    paragraph_pending_ = true;
}

void DocumentBuilder::end_cell() {
    if (cell_pending_) { // the cell before was empty
        cell_pending_ = false;
        add_character(u'\t', run_state_);
    }
    cell_pending_ = true;
}

void DocumentBuilder::end_row() {
    end_paragraph();
}

void DocumentBuilder::add_picture(const Picture& picture) {
    prepare_for_text(run_state_);
    insert_run();
    cursor_.insertImage(rtf::add_picture(*cursor_.document(), picture));
}

void DocumentBuilder::finish() {
    insert_run();
    end_edit_block();
}

void DocumentBuilder::end_edit_block() {
    if (!in_edit_block_)
        return;
    in_edit_block_ = false;
    cursor_.endEditBlock();
}

void DocumentBuilder::prepare_for_text(const CharState& state) {
    open_pending_paragraph();
    if (!(state == run_state_))
        begin_run(state);
    if (cell_pending_) {
        cell_pending_ = false;
        run_.add_character(u'\t');
    }
}

void DocumentBuilder::begin_run(const CharState& state) {
    insert_run();
    run_state_ = state;
    run_style_ = nullptr;
}

void DocumentBuilder::insert_run() {
    take_run_text();
    if (run_text_.isEmpty())
        return;
    cursor_.insertText(run_text_, run_style().format);
    run_text_.resize(0); // keeps the capacity for the next run
}

void DocumentBuilder::take_run_text() {
    const qsizetype from = run_text_.size();
    run_.append_to(run_text_);
    make_structure_free(run_text_, from);
}

// Each character state's style is made once, and looked up once per run.
// Tables that come after text (in broken files) make the styles made so far
// stale.
const DocumentBuilder::RunStyle& DocumentBuilder::run_style() {
    const auto tables_shape = std::tuple(tables_.fonts.size(), tables_.colors.size(),
                                         tables_.default_font, tables_.ansi_code_page);
    if (tables_shape != styles_tables_shape_) {
        styles_.clear();
        styles_tables_shape_ = tables_shape;
        run_style_ = nullptr;
    }
    if (run_style_ == nullptr) {
        auto found = styles_.find(run_state_);
        if (found == styles_.end()) {
            const RunStyle style{tables_.char_format(run_state_), tables_.code_page(run_state_)};
            found = styles_.emplace(run_state_, style).first;
        }
        run_style_ = &found->second;
    }
    return *run_style_;
}

// A paragraph break takes the format of the text before it, so it joins the
// run. Before the document's first text there is no run; the cursor then
// gives the break the format before it itself.
void DocumentBuilder::open_pending_paragraph() {
    if (!paragraph_pending_)
        return;
    paragraph_pending_ = false;
    take_run_text();
    if (run_text_.isEmpty())
        cursor_.insertBlock();
    else
        run_text_ += QChar::ParagraphSeparator;
}

} // namespace rtf
