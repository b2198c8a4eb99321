#pragma once

#include <QTextEdit>

// The text control of a paper: rich text that holds pictures. An image
// pasted or dropped goes in at the caret, no wider than the text; text
// copied from a paper takes its pictures along to another paper.
class PaperText : public QTextEdit {
    Q_OBJECT
public:
    explicit PaperText(QWidget* parent);

    // Inserts the image at the caret, no wider than the text, as the file's
    // own PNG or JPEG bytes when it came as such. False, and nothing
    // inserted, for a picture too large to keep in a paper (see
    // rtf::within_picture_bounds).
    bool insert_picture(const QImage& image, const QByteArray& file_bytes = {});

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;
};
