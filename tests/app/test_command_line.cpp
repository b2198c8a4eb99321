/*
 * Tests the command line: finding the /n switch, replacing the clipboard word, planning and
 * running whole command lines, and making file arguments absolute. RecordingTarget writes each
 * call the runner makes as a line of text, so a row's expected calls read as the steps the program
 * takes, in order. command::plan takes a predicate for whether a file exists, answered from each
 * row's files list, so no real file is touched.
 */
#include "command_line.h"

#include <QTest>

class TestCommandLine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void text_paper_switch_data();
    void text_paper_switch();
    void clipboard_word_data();
    void clipboard_word();
    void command_line_data();
    void command_line();
    void absolute_paths_data();
    void absolute_paths();
};

namespace {

QString optional_number(std::optional<int> value) {
    return value ? QString::number(*value) : QStringLiteral("-");
}

// Writes down what the command line asked of it; refuses picture files whose
// name holds "bad", as a picture that does not load.
class RecordingTarget : public command::Target {
public:
    QStringList calls;
    QString clipboard;

    QString clipboard_text() override { return clipboard; }
    // 7 for bounds over 7 and 0 otherwise, so random choices are fixed: the random hue row expects
    // 7.
    int random_below(int bound) override { return bound > 7 ? 7 : 0; }
    void create_text_paper() override { calls << "text paper"; }
    void set_text(const QString& text) override { calls << "text " + text; }
    void make_stay_on_top() override { calls << "stay on top"; }
    void toggle_scroll_bars() override { calls << "scroll bars"; }
    void toggle_lock() override { calls << "lock"; }
    void place(const command::Place& p) override {
        calls << QStringList{"place", QString::number(p.left), optional_number(p.top),
                             optional_number(p.width), optional_number(p.height)}
                     .join(' ');
    }
    void attach_script(const command::Script& script) override {
        calls << "script " + script.path + " " + optional_number(script.interval);
    }
    void apply_color_set(int index) override { calls << QString("colour set %1").arg(index); }
    void set_hue_position(int position) override { calls << QString("hue %1").arg(position); }
    void relayout() override { calls << "relayout"; }
    void show_paper_list() override { calls << "paper list"; }
    bool create_picture_paper(int left, int top, const QString& file, int max_size) override {
        calls << QString("picture %1 %2 '%3' %4").arg(left).arg(top).arg(file).arg(max_size);
        // A false return stands for a picture that did not load; the bad.png row then expects no
        // picture options.
        return !file.contains("bad");
    }
    void make_picture_stay_on_top() override { calls << "picture stay on top"; }
    void move_picture(const command::Move& move) override {
        calls << "move picture " + QString::number(move.left) + " " + optional_number(move.top);
    }
};

} // namespace

void TestCommandLine::text_paper_switch_data() {
    QTest::addColumn<QStringList>("tokens");
    QTest::addColumn<bool>("create");
    QTest::addColumn<QString>("text"); // null: no text token
    // /o is a switch of its own, not /n, so no text paper is asked for.
    QTest::newRow("no switch") << QStringList{"/o", "t"} << false << QString();
    QTest::newRow("text follows") << QStringList{"/n", "Buy milk"} << true << "Buy milk";
    QTest::newRow("switch follows") << QStringList{"/n", "/o", "t"} << true << QString();
    QTest::newRow("at the end") << QStringList{"x", "/n"} << true << QString();
    // A token longer than a switch after /n counts as text, even when it starts with a slash.
    QTest::newRow("long slash token is text") << QStringList{"/n", "/etc/x"} << true << "/etc/x";
    QTest::newRow("first /n only") << QStringList{"/n", "a", "/n", "b"} << true << "a";
    QTest::newRow("switch names are case-sensitive")
        << QStringList{"/N", "a"} << false << QString();
    QTest::newRow("empty text") << QStringList{"/n", ""} << true << "";
}

void TestCommandLine::text_paper_switch() {
    QFETCH(QStringList, tokens);
    QFETCH(bool, create);
    QFETCH(QString, text);
    const TextPaperSwitch found = find_text_paper_switch(tokens);
    QCOMPARE(found.create, create);
    // A null expected QString stands for no text token, an empty one for text that is empty.
    QCOMPARE(found.text.has_value(), !text.isNull());
    if (found.text)
        QCOMPARE(*found.text, text);
}

void TestCommandLine::clipboard_word_data() {
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("result");
    QTest::newRow("upper case") << "Note: %CLIPBOARD%"
                                << "abc"
                                << "Note: abc";
    // The word matches in any case, and each occurrence is replaced.
    QTest::newRow("twice") << "%clipboard%-%Clipboard%"
                           << "x"
                           << "x-x";
    QTest::newRow("empty clipboard") << "a%clipboard%b"
                                     << ""
                                     << "ab";
    QTest::newRow("no word") << "plain"
                             << "x"
                             << "plain";
}

void TestCommandLine::clipboard_word() {
    QFETCH(QString, token);
    QFETCH(QString, clipboard);
    QFETCH(QString, result);
    QCOMPARE(replace_clipboard_word(token, clipboard), result);
}

void TestCommandLine::command_line_data() {
    QTest::addColumn<QStringList>("tokens");
    QTest::addColumn<QStringList>("files"); // the files that exist
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QStringList>("calls");
    const QStringList none;
    const QString x = "text x";

    QTest::newRow("text") << QStringList{"/n", "Buy milk"} << none << ""
                          << QStringList{"text paper", "text Buy milk"};
    QTest::newRow("switch after /n: empty paper, topmost")
        << QStringList{"/n", "/o", "t"} << none << "" << QStringList{"text paper", "stay on top"};
    QTest::newRow("clipboard word") << QStringList{"/n", "Note: %CLIPBOARD%"} << none << "abc"
                                    << QStringList{"text paper", "text Note: abc"};
    QTest::newRow("size raised to the minimum")
        << QStringList{"/n", "x", "/r", "10", "20", "30", "40"} << none << ""
        << QStringList{"text paper", x, "place 10 20 120 90"};
    QTest::newRow("red, then green")
        << QStringList{"/n", "x", "/c", "redgreen"} << none << ""
        << QStringList{"text paper", x, "colour set 0", "colour set 2"};
    QTest::newRow("colour words in their own order")
        << QStringList{"/n", "x", "/c", "graygreenblueyellow"} << none << ""
        << QStringList{"text paper",  x, "colour set 1", "colour set 3", "colour set 2",
                       "colour set 4"};
    QTest::newRow("hue past 359") << QStringList{"/n", "x", "/c", "400"} << none << ""
                                  << QStringList{"text paper", x, "hue 359", "hue 40", "relayout"};
    QTest::newRow("hue steps one past first")
        << QStringList{"/n", "x", "/c", "200"} << none << ""
        << QStringList{"text paper", x, "hue 201", "hue 200", "relayout"};
    QTest::newRow("hue 0, negative or at the end: nothing")
        << QStringList{"/n", "x", "/c", "0", "/c", "-5", "/c"} << none << ""
        << QStringList{"text paper", x};
    QTest::newRow("random hue") << QStringList{"/n", "x", "/c", "random"} << none << ""
                                << QStringList{"text paper", x, "hue 7"};
    QTest::newRow("first existing picture of /p")
        << QStringList{"/p", "/m/missing.png", "/p", "/m/pic.png"} << QStringList{"/m/pic.png"}
        << "" << QStringList{"picture 107 57 '/m/pic.png' 200"};
    QTest::newRow("/p alone: empty picture paper")
        << QStringList{"/p"} << none << "" << QStringList{"picture 107 57 '' 200"};
    QTest::newRow("bare picture path")
        << QStringList{"/m/IMG.JPG", "ignored"} << QStringList{"/m/IMG.JPG"} << ""
        << QStringList{"picture 107 57 '/m/IMG.JPG' 200"};
    QTest::newRow("bare path that is no picture")
        << QStringList{"/m/notes.txt"} << QStringList{"/m/notes.txt"} << "" << none;
    QTest::newRow("bare picture missing") << QStringList{"/m/a.png"} << none << "" << none;
    QTest::newRow("picture path beside a switch is no bare picture")
        << QStringList{"/m/a.png", "/o", "t"} << QStringList{"/m/a.png"} << "" << none;
    QTest::newRow("/o and /r act on both papers")
        << QStringList{"/n", "x", "/p", "/m/pic.png", "/r", "10", "20"} << QStringList{"/m/pic.png"}
        << ""
        << QStringList{"text paper", x, "picture 107 57 '/m/pic.png' 200", "place 10 20 - -",
                       "move picture 10 20"};
    QTest::newRow("picture on top")
        << QStringList{"/p", "/m/a.png", "/o", "ts"} << QStringList{"/m/a.png"} << ""
        << QStringList{"picture 107 57 '/m/a.png' 200", "picture stay on top"};
    QTest::newRow("picture not created: no picture options")
        << QStringList{"/p", "/m/bad.png", "/o", "t"} << QStringList{"/m/bad.png"} << ""
        << QStringList{"picture 107 57 '/m/bad.png' 200"};
    QTest::newRow("options without a paper") << QStringList{"/o", "t"} << none << "" << none;
    QTest::newRow("all three letters, every /o")
        << QStringList{"/n", "x", "/o", "lst", "/o", "t"} << none << ""
        << QStringList{"text paper", x, "stay on top", "scroll bars", "lock", "stay on top"};
    QTest::newRow("no integers take the defaults")
        << QStringList{"/n", "x", "/r", "a", "b", "c", "d"} << none << ""
        << QStringList{"text paper", x, "place 100 100 200 200"};
    QTest::newRow("positions and sizes bounded")
        << QStringList{"/n", "x", "/r", "-5", "99999", "1", "2147483647"} << none << ""
        << QStringList{"text paper", x, "place 0 32767 120 16384"};
    QTest::newRow("/r with x only") << QStringList{"/n", "x", "/r", "10"} << none << ""
                                    << QStringList{"text paper", x, "place 10 - - -"};
    QTest::newRow("script with interval bounded")
        << QStringList{"/n", "x", "/s", "/m/a.js", "-3"} << QStringList{"/m/a.js"} << ""
        << QStringList{"text paper", x, "script /m/a.js 0"};
    QTest::newRow("script without interval")
        << QStringList{"/n", "x", "/s", "/m/a.js"} << QStringList{"/m/a.js"} << ""
        << QStringList{"text paper", x, "script /m/a.js -"};
    QTest::newRow("paper list") << QStringList{"--list"} << none << "" << QStringList{"paper list"};
    QTest::newRow("paper list after the papers it makes")
        << QStringList{"--list", "/n", "x", "/p", "/m/a.png"} << QStringList{"/m/a.png"} << ""
        << QStringList{"text paper", x, "picture 107 57 '/m/a.png' 200", "paper list"};
    QTest::newRow("a picture path beside it opens as well")
        << QStringList{"/m/a.png", "--list"} << QStringList{"/m/a.png"} << ""
        << QStringList{"picture 107 57 '/m/a.png' 200", "paper list"};
    // --List and -list differ from --list, so nothing happens.
    QTest::newRow("switch names are exact") << QStringList{"--List", "-list"} << none << "" << none;
    // The script is not among the existing files, so /s is dropped while the rest still runs.
    QTest::newRow("missing script changes nothing") << QStringList{"/n", "x", "/s", "/m/a.js", "5"}
                                                    << none << "" << QStringList{"text paper", x};
}

void TestCommandLine::command_line() {
    QFETCH(QStringList, tokens);
    QFETCH(QStringList, files);
    QFETCH(QString, clipboard);
    QFETCH(QStringList, calls);
    const command::Plan plan =
        command::plan(tokens, [&](const QString& path) { return files.contains(path); });
    RecordingTarget target;
    target.clipboard = clipboard;
    // Given {100, 50, 200}, the picture rows expect position 107 57 and size 200.
    command::run(plan, target, {100, 50, 200});
    QCOMPARE(target.calls, calls);
}

void TestCommandLine::absolute_paths_data() {
    QTest::addColumn<QStringList>("tokens");
    QTest::addColumn<QStringList>("absolute");
    QTest::newRow("picture alone") << QStringList{"photo.jpg"} << QStringList{"/w/pics/photo.jpg"};
    QTest::newRow("the paper list's switch is no path")
        << QStringList{"--list"} << QStringList{"--list"};
    QTest::newRow("a picture beside the paper list's switch")
        << QStringList{"photo.jpg", "--list"} << QStringList{"/w/pics/photo.jpg", "--list"};
    QTest::newRow("picture of /p, every /p")
        << QStringList{"/p", "a.png", "/p", "../b.png"}
        << QStringList{"/p", "/w/pics/a.png", "/p", "/w/b.png"};
    QTest::newRow("script of /s, not its interval")
        << QStringList{"/n", "x", "/s", "./args.js", "30"}
        << QStringList{"/n", "x", "/s", "/w/pics/args.js", "30"};
    QTest::newRow("absolute paths kept") << QStringList{"/p", "/m/a.png", "/s", "/m/a.js"}
                                         << QStringList{"/p", "/m/a.png", "/s", "/m/a.js"};
    QTest::newRow("text and other arguments untouched")
        << QStringList{"/n", "photo.jpg", "/r", "10", "/c", "red", "/o", "t"}
        << QStringList{"/n", "photo.jpg", "/r", "10", "/c", "red", "/o", "t"};
    QTest::newRow("a switch after /p stays a switch")
        << QStringList{"/p", "/o", "t"} << QStringList{"/p", "/o", "t"};
    QTest::newRow("empty path stays empty") << QStringList{"/p", ""} << QStringList{"/p", ""};
    QTest::newRow("switch at the end")
        << QStringList{"/n", "x", "/s"} << QStringList{"/n", "x", "/s"};
}

void TestCommandLine::absolute_paths() {
    QFETCH(QStringList, tokens);
    QFETCH(QStringList, absolute);
    // /w/pics is the folder relative paths are resolved against.
    QCOMPARE(command::with_absolute_paths(tokens, "/w/pics"), absolute);
}

QTEST_APPLESS_MAIN(TestCommandLine)
#include "test_command_line.moc"
