#include "version.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

namespace {

const char usage[] =
    "Usage: quillomatic [switches]\n"
    "\n"
    "Starts Quillomatic in the tray, or hands the switches to the running one.\n"
    "\n"
    "  /n [text]             new text paper with the text (%clipboard% is replaced\n"
    "                        by the clipboard's text)\n"
    "  /p [picture]          new picture paper\n"
    "  /o letters            options of the new paper: t stay on top, s scroll bars,\n"
    "                        l lock\n"
    "  /r x [y [w [h]]]      position and size of the new paper\n"
    "  /s script [seconds]   attach a script to the new text paper and run it\n"
    "  /c colour             red, yellow, blue, green, gray, a hue or random\n"
    "  picture               a picture file alone opens it as a picture paper\n"
    "\n"
    "  --version             print the version and exit\n"
    "  --help                print this help and exit\n";

} // namespace

int main(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--version") {
            std::printf("%s\n", version_caption().toUtf8().constData());
            return 0;
        }
        if (arg == "--help") {
            std::fputs(usage, stdout);
            return 0;
        }
    }
    QCoreApplication app(argc, argv);
    return 0;
}
