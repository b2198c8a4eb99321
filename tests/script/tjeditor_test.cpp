/*
 * Builds the shared fixture for the paper-object script tests: set_up makes a fake host, one shown
 * paper holding two lines of text, and a script engine with Memo bound to a TJEditor whose web
 * views are plain widgets. tear_down must follow every set_up, and it destroys the engine before
 * the papers that scripts may still refer to. Each script runs after a fresh Memo is made.
 */
#include "tjeditor_test.h"

#include "message_box.h"

#include <QFile>

void TJEditorTest::set_up() {
    host = std::make_unique<FakePaperHost>();
    paper = current = make_paper("hello\nworld");
    // The editor reads current on every call, so a test can switch papers by reassigning current.
    engine = std::make_unique<QJSEngine>();
    editor = new TJEditor(
        *engine, [this] { return current; }, host->folder.path(), engine.get());
    engine->globalObject().setProperty("Memo", editor->constructor());
    editor->make_web_view = [](QWidget* parent) { return new QWidget(parent); };
    asked = 0;
    next_choice = -1;
    // Each question the editor would ask the user is counted, then answered by presetting the
    // message box's choice just before the asking code runs, so next_choice must be set before the
    // script that asks.
    editor->wait_for_user = [this](const std::function<void()>& ask) {
        ++asked;
        MessageBoxes::set_next_choice(next_choice);
        ask();
    };
}

void TJEditorTest::tear_down() {
    engine.reset();
    qDeleteAll(host->papers);
    host.reset();
}

Tfrmpaper* TJEditorTest::make_paper(const QString& text) {
    auto* made = new Tfrmpaper(*host, nullptr);
    made->set_created(46000.0 + host->papers.size());
    made->setGeometry(100, 100, 200, 120);
    made->memo1->setPlainText(text);
    made->show();
    host->papers.append(made);
    return made;
}

QJSValue TJEditorTest::run(const QString& code) {
    // An error is only warned about, and the error value is still returned for the test to check.
    const QJSValue value = engine->evaluate("var m = new Memo();\n" + code);
    if (value.isError())
        qWarning() << value.toString();
    return value;
}

QString TJEditorTest::write_file(const QString& name, const QByteArray& bytes) {
    const QString path = host->folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QByteArray TJEditorTest::trust_list() const {
    QFile list(host->folder.filePath("verified_scripts.txt"));
    // A missing list reads as "(none)", which an empty file does not.
    return list.open(QIODevice::ReadOnly) ? list.readAll() : QByteArray("(none)");
}
