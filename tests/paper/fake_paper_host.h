#pragma once

#include "date_time.h"
#include "paper_host.h"
#include "settings.h"
#include "tfrmpaper.h"

#include <QApplication>
#include <QFont>
#include <QTemporaryDir>
#include <QTextEdit>
#include <functional>

// Stands in for the main controller around papers under test.
class FakePaperHost : public PaperHost {
public:
    Settings settings_;
    Clock clock_;
    const Clock* clock_override = nullptr;
    QTemporaryDir folder;
    QList<Tfrmpaper*> papers;
    QStringList activated;
    QStringList errors;
    int new_paper_requests = 0;
    int paper_list_requests = 0;
    int closed_by_system = 0;

    FakePaperHost() { settings_.default_font = {"DejaVu Sans", 10, 0}; }

    // A paper on the screen holding the text, active, with the keyboard
    // focus in its text. The test deletes it with the others in `papers`.
    Tfrmpaper* make_paper(const QString& text = {}) {
        auto* paper = new Tfrmpaper(*this, nullptr);
        paper->set_created(46000.0 + papers.size());
        paper->setGeometry(100, 100, 200, 120);
        paper->memo1->setPlainText(text);
        paper->show();
        papers.append(paper);
        QApplication::setActiveWindow(paper);
        paper->memo1->setFocus();
        return paper;
    }

    const Settings& settings() const override { return settings_; }
    QFont default_font() const override {
        QFont font(settings_.default_font.face);
        font.setPointSize(settings_.default_font.size);
        return font;
    }
    const Clock& clock() const override { return clock_override ? *clock_override : clock_; }
    QString program_folder() const override { return folder.path(); }
    QString data_folder() const override { return folder.filePath("data"); }
    bool closing() const override { return false; }
    void text_paper_activated(const QString& id) override { activated.append(id); }
    void paper_closed_by_system() override { ++closed_by_system; }
    void new_paper() override { ++new_paper_requests; }
    void show_paper_list() override { ++paper_list_requests; }
    QMenu* program_menu() const override { return nullptr; }
    // Stands in for the user moving the hue picker's slider, then ending it.
    std::function<bool(HueTarget&)> hue_picker = [](HueTarget&) { return false; };
    bool pick_custom_color(HueTarget& paper) override { return hue_picker(paper); }
    void show_error(const QString& text) override { errors.append(text); }
    void set_default_paper_size(const QSize& size) override {
        settings_.default_paperwidth = size.width();
        settings_.default_paperheight = size.height();
    }
    // Lays out the papers as the main controller does, in short.
    void set_bar_height(int height) override {
        settings_.paper_bar_height = height;
        bar_heights.append(height);
        for (Tfrmpaper* paper : papers)
            paper->apply_layout(paper->colors(), paper->width(), paper->height());
    }
    QStringList balloons;
    QList<int> bar_heights;
    void show_tray_balloon(const QString& title, const QString& text) override {
        balloons.append(title + "|" + text);
    }
    // Every script run asked for: "file|arguments|how".
    QStringList script_runs;
    QStringList recent;
    void run_script_file(Tfrmpaper&, const QString& file, const QStringList& arguments,
                         ScriptRun how) override {
        script_runs.append(file + "|" + arguments.join(",") + "|" + QString::number(int(how)));
    }
    QStringList recent_scripts() const override { return recent; }
    // "stop" and "saved" for every request about a paper's script.
    QStringList script_requests;
    void stop_script(Tfrmpaper&) override { script_requests.append("stop"); }
    void script_settings_saved(Tfrmpaper&) override { script_requests.append("saved"); }
    QList<QRect> other_paper_rectangles(double created) const override {
        QList<QRect> rectangles;
        for (const Tfrmpaper* paper : papers) {
            if (paper->isVisible() && paper->created() != created)
                rectangles.append(paper->geometry());
        }
        return rectangles;
    }
};
