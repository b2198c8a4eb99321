// Loading the papers at start, and reading paper files into papers.
#include "tfrmmain.h"

#include "comma_text.h"
#include "date_time.h"
#include "desktop_commands.h"
#include "desktop_rules.h"
#include "display.h"
#include "paper_file.h"
#include "picture_entry.h"
#include "program_folder.h"
#include "recovery_folder.h"
#include "registry_rules.h"
#include "screen_watch.h"
#include "start_report.h"
#include "tfrmpaper.h"
#include "tfrmpict.h"
#include "trash_scan.h"
#include "tray_menu.h"
#include "unsaved_papers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSystemTrayIcon>
#include <QTextEdit>

#include <algorithm>

Q_DECLARE_LOGGING_CATEGORY(lcRegistry)

namespace {

const QString setting = QStringLiteral("setting");
constexpr int paper_id_length = 17;
constexpr qsizetype papers_between_events = 50;

} // namespace

void Tfrmmain::load_all_papers(const QStringList& arguments) {
    const Recovery recovery = prepare_recovery(::program_folder());
    StartReport report;
    report.leftovers = recovery.leftovers;
    report.pictures = !recovery.pictures.isEmpty();
    report.problems = unwritable_folders(::program_folder());
    if (ini_.oversized())
        report.problems.append(
            QStringLiteral("The settings file %1 is larger than %2 MiB: only its first part was "
                           "read, and it will not be written (settings changed now are not "
                           "kept).")
                .arg(QDir::toNativeSeparators(ini_.path()))
                .arg(ProfileFile::max_file_bytes / (1024 * 1024)));
    load_text_papers(recovery.papers, report);
    load_picture_papers(recovery.pictures);
    // Papers of a screen that is gone since the last run.
    screen_watch_->keep_papers_on_screens();
    restore_stacking(read_comma_text(ini_.read_string(setting, QStringLiteral("zorder2"))));
    TrayIcon1->show();
    const bool first_run_balloon = show_first_run_notice();
    tell_at_start(start_notice(report), first_run_balloon);
    if (arguments.isEmpty())
        act_on_plain_start(false);
    else
        run_command_line(write_comma_text(arguments));
}

void Tfrmmain::act_on_plain_start(bool later_start) {
    const auto visible = [](const QWidget* paper) { return paper->isVisible(); };
    const auto shown = std::count_if(paper_list.begin(), paper_list.end(), visible) +
                       std::count_if(picture_list.begin(), picture_list.end(), visible);
    switch (plain_start(QSystemTrayIcon::isSystemTrayAvailable(), display_available(), later_start,
                        int(shown))) {
    case PlainStart::new_paper:
        create_text_paper();
        break;
    case PlainStart::bring_to_front:
        bring_all_to_front({activation_order_.begin(), activation_order_.end()});
        qCInfo(lcRegistry, "brought the papers to the front");
        break;
    case PlainStart::nothing:
        break;
    }
}

void Tfrmmain::load_text_papers(const QHash<QString, QString>& copies, StartReport& report) {
    QDir data(data_folder());
    data.mkpath(QStringLiteral("."));
    DataFolderFiles files = data_folder_files(data.path());
    for (auto copy = copies.cbegin(); copy != copies.cend(); ++copy) {
        if (!files.names.contains(copy.key()))
            files.names.append(copy.key());
    }
    files.names.sort();
    const QStringList order = paper_load_order(settings_.zorder, files.names);
    // Each window opens above the ones before it: load the most recent last.
    for (auto it = order.crbegin(); it != order.crend(); ++it) {
        const QString copy = copies.value(*it);
        const QString path = copy.isEmpty() ? data.filePath(*it) : copy;
        QString why_not;
        if (!load_paper_file(path, &why_not)) {
            if (!why_not.isEmpty())
                files.skipped.append({path, why_not});
            continue;
        }
        Tfrmpaper* paper = paper_list.last();
        unsaved_->add(*paper, copy.isEmpty() ? UnsavedPapers::Origin::loaded
                                             : UnsavedPapers::Origin::recovered);
        if (!copy.isEmpty())
            report.recovered.append(
                paper_menu_caption(paper->title(), paper->memo1->toPlainText(), paper->paper_id()));
        // The window system's answers to the windows shown so far are taken
        // in now and then: left to pile up until the end, each answer would
        // be looked for in an ever longer queue.
        if (paper_list.size() % papers_between_events == 0)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    report.skipped = int(files.skipped.size());
    const SkippedLog log = write_skipped_log(::program_folder(), files.skipped);
    report.skipped_log = log.path;
    if (!log.error.isEmpty())
        report.problems.append(log.error);
    for (const SkippedFile& file : files.skipped)
        qCInfo(lcRegistry, "skipped %s: %s", qPrintable(file.path), qPrintable(file.why));
}

void Tfrmmain::load_picture_papers(const QString& copy) {
    const QStringList entries =
        copy.isEmpty() ? stored_picture_entries(ini_.snapshot()) : read_pictures_copy(copy);
    for (const QString& text : entries) {
        PictureEntry constructed;
        constructed.created = to_day_count(clock_.now());
        if (const auto entry = read_picture_entry(text, constructed))
            load_picture_paper(*entry);
    }
    if (copy.isEmpty())
        unsaved_->pictures_saved();
    else
        unsaved_->pictures_recovered();
}

void Tfrmmain::load_picture_paper(const PictureEntry& entry) {
    auto* picture = new Tfrmpict(*this, paper_owner());
    picture->apply_stored_fields(entry);
    // Its own stroke file does not count: only another paper of this run
    // with the same id would share it.
    picture->set_created(unique_creation_moment(picture->created(), taken_picture_ids(false)));
    // Showing reads the stroke file, so the paper id must be right before.
    show_picture_paper(*picture, entry.picture_path);
    picture_list.append(picture);
    unsaved_->add_picture(*picture);
    if (entry.stay_on_top)
        picture->stayontop1Click();
    picture->apply_stored_memo(entry);
    picture->refresh_overlays();
    qCInfo(lcRegistry, "loaded picture %s", qPrintable(picture->paper_id()));
}

void Tfrmmain::show_picture_paper(Tfrmpict& picture, const QString& file) {
    // The placeholder shows while a picture that cannot be read is reported,
    // and stays when it is.
    picture.Button3Click();
    picture.show();
    if (!file.isEmpty() && QFileInfo::exists(file))
        picture.load_picture(file);
}

void Tfrmmain::restore_stacking(const QStringList& zorder2) {
    for (auto entry = zorder2.crbegin(); entry != zorder2.crend(); ++entry) {
        if (entry->size() != paper_id_length)
            continue;
        for (const QPointer<QWidget>& window : activation_order_) {
            if (window && window->windowTitle() == *entry) {
                window->raise();
                break;
            }
        }
    }
}

QList<QWidget*> Tfrmmain::shown_papers() const {
    QList<QWidget*> papers;
    for (Tfrmpaper* paper : paper_list) {
        if (paper->isVisible())
            papers.append(paper);
    }
    for (Tfrmpict* picture : picture_list) {
        if (picture->isVisible())
            papers.append(picture);
    }
    return papers;
}

bool Tfrmmain::load_paper_file(const QString& path, QString* why_not) {
    // A paper in the trash can is passed over on the strength of its header
    // line: its text is not read at all.
    if (const auto headline = read_headline(path); headline && trashed_paper(headline->header))
        return false;
    auto content = read_paper_file(path, why_not);
    if (!content || !content->record.visible)
        return false;
    if (const QString too_long = text_too_long(*content->body); !too_long.isEmpty()) {
        if (why_not)
            *why_not = QStringLiteral("it holds ") + too_long;
        return false;
    }
    enter_paper(open_paper(std::move(*content)));
    return true;
}

void Tfrmmain::list_paper(Tfrmpaper* paper) {
    paper_list.append(paper);
    note_timing(paper);
    // Every change of its expiry or its repeat is told by changed().
    connect(paper, &Tfrmpaper::changed, this, [this, paper] { note_timing(paper); });
}

void Tfrmmain::note_timing(const Tfrmpaper* paper) {
    // Once timed, a paper stays in the set, even once it is gone: asking a
    // paper too many costs little, and the set is only ever asked about the
    // papers in paper_list.
    if (paper->expire_date() != 0 || paper->script_interval() > 0)
        timed_papers_.insert(paper);
}

Tfrmpaper* Tfrmmain::open_paper(PaperFileContent content) {
    // A copied file, or one another program named, may claim the id of
    // another paper or file: saving it under that id would overwrite the
    // other paper's text. It takes a free id instead.
    double& created = content.record.created;
    if (paper_id_of_day_count(created) != content.file_name)
        created = unique_creation_moment(created, taken_paper_ids());
    auto* paper = new Tfrmpaper(*this, paper_owner());
    const QString script = content.record.script_path;
    paper->load_content(std::move(content), !script.isEmpty() && QFileInfo::exists(script));
    return paper;
}

void Tfrmmain::enter_paper(Tfrmpaper* paper) {
    paper->setObjectName(QStringLiteral("frmpaper%1").arg(paper_list.size() + 1));
    list_paper(paper);
    qCInfo(lcRegistry, "loaded %s", qPrintable(paper->paper_id()));
}

QString Tfrmmain::restore_paper_file(const QString& path) {
    auto content = read_paper_file(path);
    if (!content)
        return QStringLiteral("invalid data file");
    if (const QString too_long = text_too_long(*content->body); !too_long.isEmpty())
        return QStringLiteral("The paper stays in the trash can: it holds %1.").arg(too_long);
    // A restore whose write failed left the paper shown; a second window
    // would save over what the user typed into the first.
    for (Tfrmpaper* shown : paper_list) {
        if (shown->isVisible() && shown->paper_id() == content->file_name) {
            show_paper(shown);
            return shown->save_paper();
        }
    }
    Tfrmpaper* paper = open_paper(std::move(*content));
    unsaved_->add(*paper, UnsavedPapers::Origin::fresh);
    if (const QString error = paper->save_paper(); !error.isEmpty()) {
        // Still in the trash can, as its file says.
        paper->hide();
        paper->deleteLater();
        return error;
    }
    enter_paper(paper);
    // Trashed while a screen was there that is gone now.
    keep_on_screens(paper, desktop_screens());
    return {};
}

void Tfrmmain::tell_at_start(const QString& notice, bool first_run_balloon) {
    if (notice.isEmpty())
        return;
    qCInfo(lcRegistry, "at start: %s", qPrintable(notice));
    if (start_notice_way(QSystemTrayIcon::isSystemTrayAvailable(), first_run_balloon) ==
        NoticeWay::balloon)
        show_balloon_when_placed(2, notice);
    else
        show_notice(notice);
}

void Tfrmmain::show_balloon_when_placed(int kind, const QString& text) {
    when_tray_icon_placed(
        this, [this] { return TrayIcon1->geometry(); },
        [this, kind, text] { show_balloon(kind, QStringLiteral("Quillomatic"), text); });
}
