#include "date_time.h"
#include "program_folder.h"
#include "single_instance.h"
#include "termination_signals.h"
#include "tfrmmain.h"
#include "version.h"

#include <QApplication>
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
    "  --help                print this help and exit\n"
    "\n"
    "Files are kept in $QUILLOMATIC_HOME, or else ~/.local/share/Quillomatic.\n";

// Papers need to be placed and moved freely, which Wayland does not allow a
// program; XWayland does.
void prefer_x11() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
        qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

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

    prefer_x11();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillomatic"));
    QApplication::setQuitOnLastWindowClosed(false);
    const QStringList arguments = QApplication::arguments().mid(1);

    SingleInstance instance(program_folder());
    if (!instance.become_instance()) {
        instance.forward(arguments);
        return 0;
    }

    const Clock clock;
    Tfrmmain main_controller(clock);
    QObject::connect(&instance, &SingleInstance::command_line_received, &main_controller,
                     &Tfrmmain::run_command_line);
    TerminationSignals signals;
    QObject::connect(&signals, &TerminationSignals::termination_requested, &main_controller,
                     &Tfrmmain::close_program);

    main_controller.load_all_papers(arguments);
    return QApplication::exec();
}
