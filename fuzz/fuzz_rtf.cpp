// Fuzz target of the RTF reader: any bytes must be read without a crash, a
// hang or a sanitizer report, and whatever document comes out must survive
// a write and a second read with its text and its pictures unchanged.
// fuzz/rtf.dict names the words worth trying, pictures included; the files
// in fuzz/seeds/rtf are a start.

#include "picture.h"
#include "rtf.h"

#include <QGuiApplication>
#include <QTextBlock>
#include <cstdint>
#include <cstdlib>

namespace {

QList<rtf::Picture> pictures_in(const QTextDocument& document) {
    QList<rtf::Picture> pictures;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            const auto picture = rtf::picture_at(document, format.toImageFormat());
            for (int i = 0; i < it.fragment().length(); ++i)
                pictures.append(picture.value_or(rtf::Picture()));
        }
    }
    return pictures;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QTextDocument document;
    if (rtf::read(bytes, document) == rtf::ReadStatus::not_rtf)
        return 0;
    QTextDocument again;
    rtf::read(rtf::write(document), again);
    if (rtf::plain_text(again) != rtf::plain_text(document))
        std::abort();
    if (pictures_in(again) != pictures_in(document))
        std::abort();
    return 0;
}
