#pragma once

#include "decoded_text.h"
#include "document_tables.h"

#include <QTextCursor>
#include <QTextDocument>
#include <tuple>
#include <unordered_map>

namespace rtf {

// Puts the body text of an RTF document into a QTextDocument: collects runs of
// one format and inserts each run once, and places paragraph and cell breaks.
class DocumentBuilder {
public:
    DocumentBuilder(QTextDocument& document, const DocumentTables& tables,
                    CodePageDecoder& decoder);

    void add_bytes(QByteArrayView bytes, const CharState& state);
    void add_character(char16_t character, const CharState& state);
    // Ends the paragraph. A paragraph break at the very end of the document
    // opens no empty paragraph, so the next paragraph starts only with the
    // next text.
    void end_paragraph();
    // Ends a table cell; the cells of a row are separated by tabs.
    void end_cell();
    void end_row();
    void finish();

private:
    void prepare_for_text(const CharState& state);
    void begin_run(const CharState& state);
    void insert_run();
    void open_pending_paragraph();
    const QTextCharFormat& format_of(const CharState& state);

    const DocumentTables& tables_;
    QTextCursor cursor_;
    DecodedText run_;
    CharState run_state_;
    bool paragraph_pending_ = false;
    bool cell_pending_ = false;
    std::unordered_map<CharState, QTextCharFormat, CharStateHash> formats_;
    std::tuple<size_t, size_t, int> formats_tables_shape_;
};

} // namespace rtf
