#pragma once

#include "decoded_text.h"
#include "document_tables.h"
#include "picture.h"

#include <QTextCursor>
#include <QTextDocument>
#include <tuple>
#include <unordered_map>

namespace rtf {

// Puts the body text of an RTF document into a QTextDocument: collects runs of
// one format, paragraph breaks included, and inserts each run in one call.
// Each insertion costs the document about as much as its text, however short,
// so notes of many short paragraphs read fast only this way.
class DocumentBuilder {
public:
    DocumentBuilder(QTextDocument& document, const DocumentTables& tables,
                    CodePageDecoder& decoder);
    DocumentBuilder(const DocumentBuilder&) = delete;
    DocumentBuilder& operator=(const DocumentBuilder&) = delete;
    ~DocumentBuilder();

    void add_bytes(QByteArrayView bytes, const CharState& state);
    void add_character(char16_t character, const CharState& state);
    // Ends the paragraph. A paragraph break at the very end of the document
    // opens no empty paragraph, so the next paragraph starts only with the
    // next text.
    void end_paragraph();
    // Ends a table cell; the cells of a row are separated by tabs.
    void end_cell();
    void end_row();
    // Shows the picture where the text has come to.
    void add_picture(const Picture& picture);
    // Inserts the text still collected and hands the document back for
    // editing and layout.
    void finish();

private:
    void prepare_for_text(const CharState& state);
    void begin_run(const CharState& state);
    void insert_run();
    void take_run_text();
    void open_pending_paragraph();
    void end_edit_block();

    // What the characters of a run take from the document's tables.
    struct RunStyle {
        QTextCharFormat format;
        int code_page = 0;
    };
    const RunStyle& run_style();

    const DocumentTables& tables_;
    QTextCursor cursor_;
    DecodedText run_;
    // The run's text so far, ready to insert: paragraph breaks as U+2029.
    QString run_text_;
    CharState run_state_;
    bool paragraph_pending_ = false;
    bool cell_pending_ = false;
    bool in_edit_block_ = true;
    std::unordered_map<CharState, RunStyle, CharStateHash> styles_;
    std::tuple<size_t, size_t, int, int> styles_tables_shape_;
    const RunStyle* run_style_ = nullptr; // of run_state_; null until looked up
};

} // namespace rtf
