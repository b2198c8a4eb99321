#include "document_builder.h"

namespace rtf {
namespace {

// QTextCursor::insertText treats line ends and frame markers as structure;
// inside a run they can only be characters, so they become line breaks or
// U+FFFD.
void make_structure_free(QString& text) {
    for (QChar& c : text) {
        switch (c.unicode()) {
        case u'\n':
        case u'\r':
        case QChar::ParagraphSeparator:
            c = QChar::LineSeparator;
            break;
        case 0xFDD0: // begin of frame
        case 0xFDD1: // end of frame
            c = QChar::ReplacementCharacter;
            break;
        default:
            break;
        }
    }
}

} // namespace

DocumentBuilder::DocumentBuilder(QTextDocument& document, const DocumentTables& tables,
                                 CodePageDecoder& decoder)
    : tables_(tables), cursor_(&document), run_(decoder) {}

void DocumentBuilder::add_bytes(QByteArrayView bytes, const CharState& state) {
    if (bytes.isEmpty())
        return;
    prepare_for_text(state);
    run_.add_bytes(bytes, tables_.code_page(state));
}

void DocumentBuilder::add_character(char16_t character, const CharState& state) {
    prepare_for_text(state);
    run_.add_character(character);
}

void DocumentBuilder::end_paragraph() {
    insert_run();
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

void DocumentBuilder::finish() {
    insert_run();
}

void DocumentBuilder::prepare_for_text(const CharState& state) {
    if (paragraph_pending_) {
        insert_run();
        open_pending_paragraph();
    }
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
}

void DocumentBuilder::insert_run() {
    if (run_.is_empty())
        return;
    QString text = run_.take();
    make_structure_free(text);
    cursor_.insertText(text, tables_.char_format(run_state_));
}

void DocumentBuilder::open_pending_paragraph() {
    if (!paragraph_pending_)
        return;
    paragraph_pending_ = false;
    cursor_.insertBlock();
}

} // namespace rtf
