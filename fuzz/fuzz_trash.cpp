// Fuzz target of the trash can's reading of paper files: any bytes must give
// a dump piece, or none, without a crash or a hang; a piece always ends with
// the separator line, so pieces never run into each other.

#include "trash_dump.h"
#include "trash_scan.h"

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
    static const QDateTime modified(QDate(2026, 12, 1), QTime(12, 0));
    const QString piece = trash_dump_piece_of(bytes, modified, QLocale::c());
    static const QString end = QString(58, u'-') + QStringLiteral("\r\n\r\n\r\n");
    if (!piece.isEmpty() && !piece.endsWith(end))
        std::abort();
    trashed_paper(QString::fromUtf8(bytes.left(4096)));
    return 0;
}
