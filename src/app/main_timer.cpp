#include "main_timer.h"

#include "backup_copy.h"
#include "date_time.h"
#include "paper_header.h"
#include "registry_rules.h"
#include "script_host.h"
#include "settings.h"
#include "tfrmmain.h"
#include "tfrmpaper.h"
#include "unsaved_papers.h"

#include <QDir>
#include <QFileInfo>
#include <QTextEdit>

namespace {
constexpr int tick_ms = 1000;
}

MainTimer::MainTimer(TimerHost& host, const Clock& clock, Settings& settings,
                     QString program_folder, double started_at, QObject* parent)
    : QObject(parent), host_(host), clock_(clock), settings_(settings),
      program_folder_(std::move(program_folder)), started_at_(started_at) {
    Timer1.setInterval(tick_ms);
    connect(&Timer1, &QTimer::timeout, this, &MainTimer::Timer1Timer);
}

void MainTimer::Timer1Timer() {
    // One reading of the clock a tick: each reading may look at the time
    // zone files, and thousands of papers must not cost thousands of them.
    const QDateTime moment = clock_.now();
    check_papers(moment);
    const double now = to_day_count(moment);
    if (backup_due(settings_, started_at_, now))
        back_up(now);
    if (autosave_due(settings_, autosave_ticks)) {
        // Restarted before saving: the message box of a failure lets ticks
        // run inside this one, and they must not start the autosave again.
        autosave_ticks = 0;
        autosave();
    }
    ++autosave_ticks;
}

void MainTimer::check_papers(const QDateTime& moment) {
    // The count is read anew at each step: a script may create papers.
    for (int position = 0; position < host_.paper_count(); ++position) {
        const PaperDuties duties = paper_duties(host_.paper_values(position), to_day_count(moment),
                                                now_ms(moment), host_.script_engine_busy());
        if (duties.expire)
            host_.expire_paper(position);
        if (duties.run_script)
            host_.run_repeat_script(position, now_ms(moment));
    }
}

void MainTimer::back_up(double now) {
    settings_.last_backup = now;
    // Whatever the copy managed, the next try is a day away.
    const BackupResult backup = back_up_data(program_folder_, now);
    if (!backup.error.isEmpty())
        host_.show_balloon(3, QStringLiteral("Backup failed"), backup.error);
    else if (!backup.left_out.isEmpty())
        host_.show_balloon(1, QStringLiteral("Information"),
                           QStringLiteral("Backup has been created, without %1 (no regular "
                                          "files)")
                               .arg(backup.left_out.join(QStringLiteral(", "))));
    else
        host_.show_balloon(1, QStringLiteral("Information"),
                           QStringLiteral("Backup has been created"));
}

void MainTimer::autosave() {
    QStringList errors;
    for (int position = 0; position < host_.paper_count(); ++position) {
        if (!host_.paper_shown(position))
            continue;
        if (const QString error = host_.save_paper(position); !error.isEmpty())
            errors.append(error);
    }
    const bool told = autosave_failing_;
    autosave_failing_ = !errors.isEmpty();
    if (autosave_failing_ && !told)
        host_.show_error(failure_summary(errors));
}

int RegistryTimerHost::paper_count() const {
    return int(main_.paper_list.size());
}

bool RegistryTimerHost::paper_shown(int position) const {
    return main_.paper_list[position]->isVisible();
}

PaperTimerValues RegistryTimerHost::paper_values(int position) const {
    // Most papers have nothing due. The tick asks every paper every second,
    // and reading thousands of papers scattered in memory is what an idle
    // tick would cost.
    if (!main_.may_be_timed(main_.paper_list[position]))
        return {};
    const Tfrmpaper& paper = *main_.paper_list[position];
    PaperTimerValues values;
    values.expire_date = paper.expire_date();
    values.script_interval = paper.script_interval();
    values.visible = paper.isVisible();
    values.expiry_fired = paper.expiry_fired();
    values.script_last_run = paper.script_last_run();
    // The suspension is looked up by the paper id, made anew each time.
    values.script_held = values.script_interval > 0 && main_.script_held(paper);
    return values;
}

void RegistryTimerHost::expire_paper(int position) {
    main_.paper_list[position]->expire();
}

bool RegistryTimerHost::script_engine_busy() const {
    return main_.DMS1->IsBusy();
}

void RegistryTimerHost::run_repeat_script(int position, qint64 now_ms) {
    main_.run_repeat_script(*main_.paper_list[position], now_ms);
}

QString RegistryTimerHost::save_paper(int position) {
    return main_.save_if_changed(*main_.paper_list[position]);
}

void RegistryTimerHost::show_balloon(int kind, const QString& title, const QString& text) {
    main_.show_balloon(kind, title, text);
}

void RegistryTimerHost::show_error(const QString& text) {
    main_.show_error(text);
}
