#include "command_line.h"
#include "date_time.h"
#include "display.h"
#include "message_box.h"
#include "private_folder.h"
#include "process_end.h"
#include "program_folder.h"
#include "single_instance.h"
#include "termination_signals.h"
#include "tfrmmain.h"
#include "tray_icon_image.h"
#include "version.h"

#include <QApplication>
#include <QDir>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char usage[] =
    "Usage: quillomatic [switches]\n"
    "\n"
    "Starts Quillomatic in the tray, or hands the switches to the running one.\n"
    "\n"
    "  /n [text]             new text paper with the text; %clipboard% is replaced\n"
    "                        by the clipboard's text\n"
    "                          quillomatic /n \"Buy milk\"\n"
    "  /p [picture]          new picture paper, empty without a picture file\n"
    "                          quillomatic /p ~/photos/cat.png\n"
    "  /o letters            options of the new paper: t stay on top, s scroll bars,\n"
    "                        l lock\n"
    "                          quillomatic /n \"Call Anna\" /o tl\n"
    "  /r x [y [w [h]]]      position and size of the new paper\n"
    "                          quillomatic /n Agenda /r 10 20 300 200\n"
    "  /s script [seconds]   attach a script to the new text paper, repeated every\n"
    "                        so many seconds\n"
    "                          quillomatic /n /s ~/scripts/clock.js 60\n"
    "  /c colour             red, yellow, blue, green, gray, a hue from 1 or random\n"
    "                          quillomatic /n Idea /c green\n"
    "  picture               a picture file alone opens it as a picture paper\n"
    "                          quillomatic ~/photos/cat.png\n"
    "\n"
    "  --no-scripts          start without running any paper script on its own:\n"
    "                        no repeating script runs until the next start; a\n"
    "                        script button still runs its script\n"
    "  --list                open the list of all papers, with its search\n"
    "  --version             print the version and exit\n"
    "  --help                print this help and exit\n"
    "\n"
    "Files are kept in $QUILLOMATIC_HOME, or else ~/.local/share/Quillomatic.\n";

const QString no_scripts = QStringLiteral("--no-scripts");

// Papers need to be placed and moved freely, which Wayland does not allow a
// program; XWayland does.
void prefer_x11() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
        qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

// Every argument after the program's name is the user's: a paper text such
// as "-reverse" must not reach the toolkit as one of its own options.
// Relative paths are made absolute here, where the typing start's working
// folder is known. The start switch --no-scripts is no part of the command
// line handed on.
QStringList user_arguments(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    arguments.removeAll(no_scripts);
    return command::with_absolute_paths(arguments, QDir::currentPath());
}

bool scripts_refused(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        if (QString::fromLocal8Bit(argv[i]) == no_scripts)
            return true;
    }
    return false;
}

void print_error(const QString& text) {
    std::fprintf(stderr, "quillomatic: %s\n", text.toLocal8Bit().constData());
}

// A later start only hands its arguments over: a core application is enough,
// needs no display and starts much faster than the widget one.
int forward_to_instance(SingleInstance& instance, const QStringList& arguments,
                        bool without_scripts, char* argv[]) {
    int toolkit_argc = 1;
    QCoreApplication app(toolkit_argc, argv);
    if (without_scripts)
        print_error(QStringLiteral("%1 acts only when it starts the program").arg(no_scripts));
    const QString error = instance.forward(arguments);
    if (error.isEmpty())
        return 0;
    print_error(error);
    return 1;
}

int report_unusable_folder(const QString& error, char* argv[]) {
    print_error(error);
    prefer_x11();
    if (display_available()) {
        int toolkit_argc = 1;
        QApplication app(toolkit_argc, argv);
        MessageBoxes::show(nullptr, QMessageBox::Critical, QStringLiteral("Quillomatic"),
                           QStringLiteral("Quillomatic %1.").arg(error));
    }
    return 1;
}

int run_instance(SingleInstance& instance, const QStringList& arguments, bool without_scripts,
                 char* argv[]) {
    // Caught from here on, so a request during start-up is not lost; it is
    // acted on once every paper is loaded.
    TerminationSignals signals;
    prefer_x11();
    // The browser of the web view is a plugin loaded late; it can only share
    // the program's OpenGL contexts when asked for before the application.
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The toolkit sees only the program's name; it lives as long as the
    // application object.
    int toolkit_argc = 1;
    QApplication app(toolkit_argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillomatic"));
    // Ties the windows to the installed launcher and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.quillomatic.Quillomatic"));
    QApplication::setWindowIcon(program_icon());
    QApplication::setQuitOnLastWindowClosed(false);
    instance.listen();

    const Clock clock;
    Tfrmmain main_controller(clock);
    main_controller.repeat_scripts = !without_scripts;
    QObject::connect(&signals, &TerminationSignals::termination_requested, &main_controller,
                     &Tfrmmain::close_program);
    // Loading lets pending events run (a stay-on-top paper, for one), so
    // forwarded command lines and termination requests wait until it is done:
    // they would act on half the papers, and a quit before the event loop
    // runs is lost.
    main_controller.load_all_papers(arguments);
    instance.serve(
        [&main_controller](const QString& text) { return main_controller.run_command_line(text); });
    signals.deliver();
    // When the display goes away the toolkit ends the process on the spot,
    // from inside the event loop; what is not yet in a file is written then.
    static Tfrmmain* going_away = nullptr;
    going_away = &main_controller;
    std::atexit([] {
        if (going_away)
            going_away->save_before_going_away();
    });
    const int code = QApplication::exec();
    going_away = nullptr;
    // The close query wrote every file. The windows go with the process,
    // all at once on the X server's side: destroying thousands of papers one
    // by one would take seconds.
    instance.release();
    end_process_now(code);
}

} // namespace

int main(int argc, char* argv[]) {
    // Only as the sole argument: "/n --help" is a paper with that text.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("%s\n", version_caption().toUtf8().constData());
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(usage, stdout);
        return 0;
    }
    const QStringList arguments = user_arguments(argc, argv);
    const bool without_scripts = scripts_refused(argc, argv);

    make_new_files_private();
    if (const QString error = program_folder_error(); !error.isEmpty())
        return report_unusable_folder(error, argv);
    if (const QString error = make_private_folder(program_folder()); !error.isEmpty())
        return report_unusable_folder(error, argv);
    SingleInstance instance(program_folder());
    switch (instance.claim()) {
    case SingleInstance::Claim::instance:
        return run_instance(instance, arguments, without_scripts, argv);
    case SingleInstance::Claim::running_elsewhere:
        return forward_to_instance(instance, arguments, without_scripts, argv);
    case SingleInstance::Claim::folder_unwritable:
        break;
    }
    return report_unusable_folder(instance.error(), argv);
}
