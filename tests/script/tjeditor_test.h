#pragma once

#include "fake_paper_host.h"
#include "tjeditor.h"

#include <QJSEngine>
#include <QObject>

#include <memory>

// What the tests of the paper object share: a real paper, shown, and a bare
// engine with "Memo" in it; questions are answered with next_choice and
// counted in asked.
class TJEditorTest : public QObject {
protected:
    void set_up();
    void tear_down();

    // Runs the code after "var m = new Memo();".
    QJSValue run(const QString& code);
    QString result(const QString& code) { return run(code).toString(); }
    Tfrmpaper* make_paper(const QString& text = {});
    QString write_file(const QString& name, const QByteArray& bytes);
    QByteArray trust_list() const;

    std::unique_ptr<FakePaperHost> host;
    std::unique_ptr<QJSEngine> engine;
    TJEditor* editor = nullptr;
    Tfrmpaper* paper = nullptr;
    Tfrmpaper* current = nullptr;
    int asked = 0;
    int next_choice = -1;
};
