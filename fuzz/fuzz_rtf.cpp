// Fuzz target of the RTF reader: any bytes must be read without a crash, a
// hang or a sanitizer report, and whatever document comes out must survive
// a write and a second read with its text unchanged.

#include "rtf.h"

#include <QGuiApplication>
#include <cstdint>
#include <cstdlib>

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
    return 0;
}
