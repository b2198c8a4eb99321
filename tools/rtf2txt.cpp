// rtf2txt FILE...: prints each file's plain text as the RTF reader sees it,
// one paragraph per line (LF), so real files can be checked by eye.

#include "rtf.h"

#include <QFile>
#include <QGuiApplication>
#include <cstdio>

namespace {

bool print_file(const QString& path, bool with_name) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "rtf2txt: cannot open %s\n", qPrintable(path));
        return false;
    }
    QTextDocument document;
    const rtf::ReadStatus status = rtf::read(file.readAll(), document);
    if (status == rtf::ReadStatus::not_rtf) {
        std::fprintf(stderr, "rtf2txt: %s is not RTF\n", qPrintable(path));
        return false;
    }
    if (status == rtf::ReadStatus::truncated)
        std::fprintf(stderr, "rtf2txt: %s ends before its last group closes\n", qPrintable(path));
    if (with_name)
        std::printf("==> %s <==\n", qPrintable(path));
    const QByteArray text = rtf::plain_text(document).toUtf8();
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
    std::fputc('\n', stdout);
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    // Text documents need the GUI application's font set-up, never a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QStringList paths = application.arguments().mid(1);
    if (paths.isEmpty()) {
        std::fprintf(stderr, "usage: rtf2txt FILE...\n");
        return 2;
    }
    bool all_read = true;
    for (const QString& path : paths)
        all_read = print_file(path, paths.size() > 1) && all_read;
    return all_read ? 0 : 1;
}
