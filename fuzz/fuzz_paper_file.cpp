// Fuzz target of the paper file reader: any bytes, RTF or not, must be read
// without a crash or a hang; a paper that was read must write a header line
// that reads back to the same record.

#include "paper_file.h"
#include "paper_header.h"

#include <QGuiApplication>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto paper = read_paper_bytes(bytes);
    if (!paper)
        return 0;
    const QString line = build_header_line(paper->record);
    const auto again = read_header_line(line);
    if (!again || build_header_line(*again) != line)
        std::abort();
    return 0;
}
