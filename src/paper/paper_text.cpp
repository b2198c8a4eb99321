#include "paper_text.h"

#include "message_box.h"
#include "paper_file.h"
#include "paper_pictures.h"
#include "picture.h"
#include "rtf.h"

#include <QMimeData>
#include <QTextDocumentFragment>

#include <algorithm>
#include <memory>

namespace {

// Text copied from a paper, in RTF with its pictures: pasted into a paper,
// it keeps them. Other programs get the same bytes as "text/rtf".
const QString paper_rtf = QStringLiteral("application/x-quillomatic-rtf");

const QStringList image_file_types{QStringLiteral("image/png"), QStringLiteral("image/jpeg")};

// The image of a clipboard or a drop, and the bytes it came in when they are
// a PNG or JPEG file, which the paper keeps as they are.
std::pair<QImage, QByteArray> image_of(const QMimeData* source) {
    for (const QString& type : image_file_types) {
        const QByteArray bytes = source->data(type);
        const QImage image = QImage::fromData(bytes);
        if (!image.isNull())
            return {image, bytes};
    }
    return {qvariant_cast<QImage>(source->imageData()), {}};
}

bool has_image(const QMimeData* source) {
    return source->hasImage() ||
           std::any_of(image_file_types.begin(), image_file_types.end(),
                       [source](const QString& type) { return source->hasFormat(type); });
}

// An image that comes with text (a word processor offers a picture of what
// was copied) is no picture the user meant: the text goes in.
bool takes_image(const QMimeData* source) {
    return has_image(source) && source->text().trimmed().isEmpty();
}

// Tells the user why the text is not taken, when it is too long for a paper.
bool refused_as_too_long(QWidget* paper, const QString& too_long) {
    if (too_long.isEmpty())
        return false;
    MessageBoxes::show(
        paper, QMessageBox::Warning, QStringLiteral("Quillomatic"),
        QStringLiteral("This text was not put into the paper: it holds %1.").arg(too_long));
    return true;
}

} // namespace

PaperText::PaperText(QWidget* parent) : QTextEdit(parent) {}

bool PaperText::insert_picture(const QImage& image, const QByteArray& file_bytes) {
    if (image.isNull() || !rtf::within_picture_bounds(file_bytes.size(), image.size()))
        return false;
    const int text_width = viewport()->width() - 2 * int(document()->documentMargin()) - 2;
    const QSize shown = picture_size_in_text(image.size(), text_width);
    const rtf::Picture picture = rtf::picture_of_image(image, shown, file_bytes);
    textCursor().insertImage(rtf::add_picture(*document(), picture, image));
    return true;
}

bool PaperText::canInsertFromMimeData(const QMimeData* source) const {
    return source->hasFormat(paper_rtf) || takes_image(source) ||
           QTextEdit::canInsertFromMimeData(source);
}

void PaperText::insertFromMimeData(const QMimeData* source) {
    if (source->hasFormat(paper_rtf)) {
        QTextDocument copied;
        rtf::read(source->data(paper_rtf), copied);
        if (refused_as_too_long(this, text_too_long(copied)))
            return;
        textCursor().insertFragment(QTextDocumentFragment(&copied));
        rtf::copy_pictures(copied, *document());
        return;
    }
    if (takes_image(source)) {
        const auto [image, bytes] = image_of(source);
        if (!insert_picture(image, bytes))
            MessageBoxes::show(this, QMessageBox::Warning, QStringLiteral("Quillomatic"),
                               QStringLiteral("This picture is too large for a paper."));
        return;
    }
    if (source->hasText() && refused_as_too_long(this, text_too_long(source->text())))
        return;
    QTextEdit::insertFromMimeData(source);
}

QMimeData* PaperText::createMimeDataFromSelection() const {
    // The text control's own data lists its formats only; a copy takes more.
    const std::unique_ptr<QMimeData> own(QTextEdit::createMimeDataFromSelection());
    auto* data = new QMimeData;
    for (const QString& format : own->formats())
        data->setData(format, own->data(format));
    QTextDocument copied;
    copied.setDefaultFont(document()->defaultFont());
    QTextCursor(&copied).insertFragment(textCursor().selection());
    rtf::copy_pictures(*document(), copied);
    const QByteArray rtf = rtf::write(copied);
    data->setData(paper_rtf, rtf);
    data->setData(QStringLiteral("text/rtf"), rtf);
    return data;
}
