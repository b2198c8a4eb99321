/*
 * Tfrmmain is the never-shown main window that owns every paper. The constructor makes the program
 * folders, reads ini.ini into settings_, and builds the helpers that share them: recovery copies
 * of unsaved papers, the paper finder, the screen watch, the script engine, the online exchange,
 * the hot key and the main timer, which starts last. An application-wide event filter records the
 * order in which windows are shown and activated; that order drives bring-to-front and the window
 * captions written at exit. Closing goes through close_query, which saves everything and stays
 * open when anything failed.
 */
#include "tfrmmain.h"

#include "comma_text.h"
#include "command_line.h"
#include "command_target.h"
#include "desktop_commands.h"
#include "desktop_rules.h"
#include "dialog_frame.h"
#include "foreground.h"
#include "global_hotkey.h"
#include "locale_code.h"
#include "main_timer.h"
#include "message_box.h"
#include "numbers.h"
#include "online_exchange.h"
#include "paper_file.h"
#include "paper_finder.h"
#include "picture_entry.h"
#include "program_folder.h"
#include "registry_rules.h"
#include "regular_file.h"
#include "screen_watch.h"
#include "settings_commands.h"
#include "tfrmcol.h"
#include "tfrmpaper.h"
#include "tfrmpict.h"
#include "tfrmtrash.h"
#include "translate_window.h"
#include "tray_icon_image.h"
#include "tray_menu.h"
#include "unsaved_papers.h"
#include "version.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QLoggingCategory>
#include <QMenu>
#include <QMessageBox>
#include <QRandomGenerator>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTextEdit>

// Papers created, loaded and saved; off unless QT_LOGGING_RULES asks for
// "quillomatic.registry.info=true".
Q_LOGGING_CATEGORY(lcRegistry, "quillomatic.registry", QtWarningMsg)

namespace {

const QString setting = QStringLiteral("setting");

// Returns 0 to bound - 1, so random_below(50) shifts a new paper by up to 49 pixels.
int random_below(int bound) {
    return QRandomGenerator::global()->bounded(bound);
}

} // namespace

Tfrmmain::Tfrmmain(const Clock& clock, QWidget* parent)
    : QWidget(parent), started_at(to_day_count(clock.now())), clock_(clock),
      ini_(program_path(QStringLiteral("ini.ini"))) {
    setObjectName(QStringLiteral("Tfrmmain"));
    setWindowTitle(QStringLiteral("Quillomatic"));
    create_tray_icon();
    translate_window(this);

    // mkpath does nothing to folders that exist, so each start makes sure clip, data and recovery
    // are there before anything is read or written.
    QDir folder(::program_folder());
    folder.mkpath(QStringLiteral("clip"));
    folder.mkpath(QStringLiteral("data"));
    folder.mkpath(QStringLiteral("recovery"));

    // Settings are read before the helpers below, several of which take settings_ or call back
    // into this window.
    settings_ = read_settings(ini_);
    unsaved_ = new UnsavedPapers(
        ::program_folder(), [this] { return default_font(); }, [this] { return picture_entries(); },
        this);
    connect(unsaved_, &UnsavedPapers::copy_failed, this, [this](const QString& error) {
        show_balloon(3, QStringLiteral("Quillomatic"),
                     QStringLiteral("Recovery copies of unsaved papers cannot be written: ") +
                         error);
    });
    finder_ = new PaperFinder(*this);
    screen_watch_ = new ScreenWatch([this] { return shown_papers(); }, desktop_screens, this);
    create_script_engine();
    online_ = std::make_unique<OnlineExchange>(*this, OnlineExchange::script_parser(*DMS1));
    hue_picker_ = new Tfrmcol(this);
    hotkey_ = GlobalHotkey::create();
    connect(hotkey_.get(), &GlobalHotkey::activated, this, &Tfrmmain::hotkey_pressed);
    // A combination another program holds is no reason to complain at start.
    if (settings_.hotkey != 0)
        hotkey_->register_hotkey(settings_.hotkey, settings_.hotkey_shift);
    timer_host_ = std::make_unique<RegistryTimerHost>(*this);
    main_timer =
        new MainTimer(*timer_host_, clock_, settings_, ::program_folder(), started_at, this);
    main_timer->start();

    // The filter sees events of every object in the application; eventFilter uses only Show and
    // WindowActivate of top-level windows.
    qApp->installEventFilter(this);
    // When the session manager asks for data, the same save as a menu close runs; its result is
    // not used here.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this] { close_query(); });
}

Tfrmmain::~Tfrmmain() {
    qApp->removeEventFilter(this);
    // Papers activated on their own have no parent that takes them along.
    const QList<Tfrmpaper*> papers = paper_list;
    const QList<Tfrmpict*> pictures = picture_list;
    // Papers with a parent are deleted by Qt along with that parent, so deleting them here as well
    // would free them twice.
    for (QWidget* paper : papers)
        if (!paper->parentWidget())
            delete paper;
    for (QWidget* picture : pictures)
        if (!picture->parentWidget())
            delete picture;
}

void Tfrmmain::create_tray_icon() {
    TrayIcon1 = new QSystemTrayIcon(this);
    const QString icon_file = program_path(QStringLiteral("myicon.ico"));
    // Only a regular file: reading a FIFO of that name would never end.
    const QIcon custom = is_regular_file(icon_file) ? QIcon(icon_file) : QIcon();
    // A file that exists but gives no 16 by 16 pixmap counts as unreadable, and the program's own
    // icon is used.
    const bool custom_readable = !custom.isNull() && !custom.pixmap(16, 16).isNull();
    TrayIcon1->setIcon(custom_readable ? custom : program_icon());
    TrayIcon1->setToolTip(version_caption());

    tray_menu_ = new TrayMenu(this);
    wire_tray_menu();
    TrayIcon1->setContextMenu(tray_menu_->PopupMenu1);
    // A double-click makes a new paper; a single click brings all windows to the front only in the
    // individually-activated mode.
    connect(TrayIcon1, &QSystemTrayIcon::activated, this, [this](auto reason) {
        if (reason == QSystemTrayIcon::DoubleClick)
            create_text_paper();
        else if (reason == QSystemTrayIcon::Trigger && settings_.useMultiActive)
            bring_all_to_front({activation_order_.begin(), activation_order_.end()});
    });
}

void Tfrmmain::wire_tray_menu() {
    TrayMenu& menu = *tray_menu_;
    connect(&menu, &TrayMenu::about_to_open, this, [this] {
        // The menu lists as many papers as the tray menu says fit the height of the screen under
        // the cursor, or of the primary screen when the cursor is on none; more tells refresh that
        // some were left out.
        const QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        bool more = false;
        const QList<PaperMenuEntry> entries = finder_->menu_entries(
            tray_menu_->papers_that_fit(screen->availableGeometry().height()), more);
        tray_menu_->refresh(settings_.snap, settings_.useMultiActive, entries, more);
    });
    connect(&menu, &TrayMenu::paper_chosen, this, &Tfrmmain::paperspopup);
    connect(&menu, &TrayMenu::paper_list_asked, this, &Tfrmmain::show_paper_list);
    connect(menu.new_paper, &QAction::triggered, this, [this] { create_text_paper(); });
    connect(menu.default_font, &QAction::triggered, this,
            [this] { choose_default_font(this, settings_.default_font); });
    for (QAction* global : {menu.global_setting, menu.online_setting})
        connect(global, &QAction::triggered, this, [this] {
            // On OK autosave_ticks goes back to 0, so the count toward the next autosave starts
            // again under the settings just confirmed.
            if (edit_global_settings(this, settings_))
                main_timer->autosave_ticks = 0;
        });
    connect(menu.set_hotkey, &QAction::triggered, this,
            [this] { set_hotkey(this, settings_, *hotkey_); });
    connect(menu.startup, &QAction::triggered, this, &toggle_autostart);
    connect(menu.lower_all, &QAction::triggered, this, [this] { lower_all_papers(paper_list); });
    connect(menu.arrange_left, &QAction::triggered, this, [this] { arrange(ArrangeSide::left); });
    connect(menu.arrange_right, &QAction::triggered, this, [this] { arrange(ArrangeSide::right); });
    connect(menu.roll_all, &QAction::triggered, this,
            [this] { roll_all_papers(paper_list, true); });
    connect(menu.unroll_all, &QAction::triggered, this,
            [this] { roll_all_papers(paper_list, false); });
    connect(menu.snap, &QAction::triggered, this, [this] { settings_.snap = !settings_.snap; });
    // The flag is only stored; paper_owner reads it for papers made later, and existing papers
    // keep their parent, hence the request to restart.
    connect(menu.active_individually, &QAction::triggered, this, [this] {
        settings_.useMultiActive = !settings_.useMultiActive;
        MessageBoxes::show(nullptr, QMessageBox::Information, QStringLiteral("Quillomatic"),
                           QStringLiteral("restart Quillomatic please!"));
    });
    connect(menu.close, &QAction::triggered, this, &Tfrmmain::close_program);
    connect(menu.trash_can, &QAction::triggered, this, [this] {
        // The trash dialog is modal and lives only until exec returns; restoring a file goes
        // through restore_paper_file.
        Tfrmtrash trash(data_folder(),
                        [this](const QString& path) { return restore_paper_file(path); });
        trash.exec();
    });
    connect(menu.new_picture, &QAction::triggered, this, [this] {
        new_picture_paper(100, 100, program_path(QStringLiteral("clip/memo.bmp")),
                          settings_.defaultpicturesize);
    });
    connect(menu.submit_data, &QAction::triggered, this, [this] { online_->submit_data(); });
    connect(menu.get_data, &QAction::triggered, this, [this] { online_->get_data(); });
}

void Tfrmmain::paperspopup(int position) {
    // position indexes paper_list; an index out of range or a hidden paper is ignored.
    if (position >= 0 && position < paper_list.size() && paper_list[position]->isVisible())
        show_paper(paper_list[position]);
}

void Tfrmmain::show_paper_list() {
    finder_->open_list();
}

void Tfrmmain::hotkey_pressed() {
    // hotkey_action 0 brings every window to the front, 1 makes a new paper; any other value does
    // nothing.
    if (settings_.hotkey_action == 0)
        bring_all_to_front({activation_order_.begin(), activation_order_.end()});
    else if (settings_.hotkey_action == 1)
        create_text_paper();
}

void Tfrmmain::arrange(ArrangeSide side) {
    // Papers are arranged on the primary screen's work area; with no primary screen an empty
    // rectangle is passed.
    const QScreen* screen = QGuiApplication::primaryScreen();
    arrange_papers(paper_list, picture_list, side, settings_.ini_dontarrangelockedmemo,
                   screen ? screen->availableGeometry() : QRect());
}

QFont Tfrmmain::default_font() const {
    QFont font(settings_.default_font.face);
    // A stored size below 1 gives a 1-point font.
    font.setPointSize(qMax(1, settings_.default_font.size));
    return font;
}

QString Tfrmmain::program_folder() const {
    return ::program_folder();
}

QString Tfrmmain::data_folder() const {
    return program_path(QStringLiteral("data"));
}

QSet<QString> Tfrmmain::taken_picture_ids(bool with_stroke_files) const {
    QSet<QString> ids;
    const QDir clip(program_path(QStringLiteral("clip")));
    // With stroke files, names in clip that start with '~' count too, the id being the rest of the
    // name; without them only live picture papers count.
    for (const QString& name : with_stroke_files ? clip.entryList(QDir::Files) : QStringList()) {
        if (name.startsWith(u'~'))
            ids.insert(name.mid(1));
    }
    for (const Tfrmpict* picture : picture_list)
        ids.insert(picture->paper_id());
    return ids;
}

Tfrmpict* Tfrmmain::new_picture_paper(int left, int top, const QString& file, int max_size) {
    auto* picture = new Tfrmpict(*this, paper_owner());
    // A new paper must not take up the strokes a removed one left behind.
    picture->set_created(unique_creation_moment(picture->created(), taken_picture_ids(true)));
    picture->move(left, top);
    picture->max_size = max_size;
    picture->pin = settings_.ini_pict_usepin;
    picture->frame = settings_.ini_pict_addframe;
    show_picture_paper(*picture, file);
    picture_list.append(picture);
    unsaved_->add_picture(*picture);
    qCInfo(lcRegistry, "created picture %s", qPrintable(picture->paper_id()));
    return picture;
}

void Tfrmmain::picture_paper_activated(QWidget* paper) {
    // picture_list ends with the most recently activated picture; a widget not in the list is
    // ignored.
    const qsizetype at = picture_list.indexOf(static_cast<Tfrmpict*>(paper));
    if (at >= 0)
        picture_list.move(at, picture_list.size() - 1);
}

void Tfrmmain::set_default_picture_size(int size) {
    settings_.defaultpicturesize = bounded(size, int_key::defaultpicturesize.range);
}

bool Tfrmmain::show_first_run_notice() {
    // A nonzero isFirstrun means an earlier start already showed the notice, so it shows at most
    // once.
    if (ini_.read_int(setting, QStringLiteral("isFirstrun"), 0) != 0)
        return false;
    if (QSystemTrayIcon::isSystemTrayAvailable())
        show_balloon_when_placed(1, first_run_notice(locale_code()));
    else
        show_no_tray_notice();
    ini_.write_string(setting, QStringLiteral("isFirstrun"), QStringLiteral("1"));
    // Returns whether a first-run balloon was queued, which start_notice_way needs so the start's
    // own message goes into a box instead.
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void Tfrmmain::show_no_tray_notice() {
    show_notice(
        QStringLiteral("This desktop has no notification area, so the menu of Quillomatic is in "
                       "the menu of every paper: right-click a paper's bar and open "
                       "\"Quillomatic\". Starting Quillomatic again brings the papers to the "
                       "front, or makes a new paper when none is shown."));
}

void Tfrmmain::show_notice(const QString& text) {
    // Not modal: the start goes on, and the box goes when it is read.
    auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Quillomatic"), text,
                                QMessageBox::Ok);
    // The box frees itself when closed, since nothing else holds it.
    box->setAttribute(Qt::WA_DeleteOnClose);
    keep_above_papers(box);
    box->show();
}

void Tfrmmain::show_balloon(int kind, const QString& title, const QString& text) {
    static const QSystemTrayIcon::MessageIcon icons[] = {
        QSystemTrayIcon::NoIcon, QSystemTrayIcon::Information, QSystemTrayIcon::Warning,
        QSystemTrayIcon::Critical};
    // kind picks the icon: 0 none, 1 information, 2 warning, 3 critical; any other value becomes
    // 0. The title is cut to 63 characters, the text to 255, an empty text is sent as one space,
    // and the balloon asks for 10 seconds.
    balloon_kind_ = kind >= 0 && kind <= 3 ? kind : 0;
    const auto icon = icons[balloon_kind_];
    TrayIcon1->showMessage(title.left(63), text.isEmpty() ? QStringLiteral(" ") : text.left(255),
                           icon, 10'000);
}

QWidget* Tfrmmain::paper_owner() {
    // In the individually-activated mode papers get no parent and are top-level windows of their
    // own; otherwise this window owns them.
    return settings_.useMultiActive ? nullptr : this;
}

QSet<QString> Tfrmmain::taken_paper_ids() const {
    // Every file name in data counts as taken, also those of papers not loaded, so a new id never
    // reuses a file already there.
    const QStringList files = QDir(data_folder()).entryList(QDir::Files);
    QSet<QString> ids(files.begin(), files.end());
    for (const Tfrmpaper* paper : paper_list)
        ids.insert(paper->paper_id());
    return ids;
}

Tfrmpaper* Tfrmmain::create_text_paper() {
    auto* paper = new Tfrmpaper(*this, paper_owner());
    paper->set_created(unique_creation_moment(paper->created(), taken_paper_ids()));
    // The paper goes at the new-paper position plus 0 to 49 pixels each way; ini_posnewx 120 gives
    // an x from 120 to 169.
    paper->place(QRect(settings_.ini_posnewx + random_below(50),
                       settings_.ini_posnewy + random_below(50), settings_.default_paperwidth,
                       settings_.default_paperheight));
    paper->apply_layout(paper->colors(), paper->width(), paper->height());
    paper->show();
    list_paper(paper);
    unsaved_->add(*paper, UnsavedPapers::Origin::fresh);
    paper->apply_edit_settings();
    // What the user types takes the paper's font now, not whatever default
    // font the paper gets later.
    paper->set_plain_text(QString());
    // The new paper comes to the foreground and its editor takes focus, so typing can start at
    // once.
    force_foreground(paper->windowHandle());
    paper->memo1->setFocus();
    paper->apply_color_set(settings_.ini_defaultpapercolor);
    qCInfo(lcRegistry, "created %s", qPrintable(paper->paper_id()));
    return paper;
}

bool Tfrmmain::run_command_line(const QString& comma_text) {
    // During a close nothing runs, and the caller gets false.
    if (closing_)
        return false;
    // What a later start without arguments sends.
    if (comma_text.isEmpty()) {
        act_on_plain_start(true);
        return true;
    }
    const command::Plan plan = command::plan(
        read_comma_text(comma_text), [](const QString& path) { return QFileInfo(path).isFile(); });
    CommandTarget target(*this, *hue_picker_);
    // Papers made from the command line use the same new-paper position and picture size as the
    // menu.
    command::run(plan, target,
                 {settings_.ini_posnewx, settings_.ini_posnewy, settings_.defaultpicturesize});
    qCInfo(lcRegistry, "command line done");
    // A close that began while the command line waited for the user (a
    // message box) has saved without what came after.
    return !closing_;
}

void Tfrmmain::text_paper_activated(const QString& paper_id) {
    // settings_.zorder keeps text paper ids most recently activated first; it is written at exit
    // and gives the load order of the next start.
    move_to_front(settings_.zorder, paper_id);
    qCInfo(lcRegistry, "activated %s", qPrintable(paper_id));
}

QList<QRect> Tfrmmain::other_paper_rectangles(double created) const {
    QList<QRect> rectangles;
    for (const Tfrmpaper* paper : paper_list) {
        // The asking paper is left out by its creation moment, which unique_creation_moment keeps
        // distinct among papers with files.
        if (paper->isVisible() && paper->created() != created)
            rectangles.append(paper->geometry());
    }
    return rectangles;
}

void Tfrmmain::set_bar_height(int height) {
    settings_.paper_bar_height = bounded(height, int_key::paper_bar_height.range);
    // A rolled paper shrinks to the bar; an unrolled one keeps its height unless the bar is
    // taller, so bar 20 and height 15 give 20.
    const int bar = settings_.paper_bar_height;
    for (Tfrmpaper* paper : paper_list) {
        if (paper->isVisible())
            paper->apply_layout(paper->colors(), paper->width(),
                                paper->rolled() ? bar : qMax(bar, paper->height()));
    }
}

// A paper closed by the system ends the whole program, with the same save as a menu close.
void Tfrmmain::paper_closed_by_system() {
    QCoreApplication::processEvents();
    close_program();
    QCoreApplication::processEvents();
}

bool Tfrmmain::eventFilter(QObject* watched, QEvent* event) {
    auto* window = qobject_cast<QWidget*>(watched);
    // A passing message box is no window whose place is worth keeping.
    const bool program_window = window && window->isWindow() && window->windowType() != Qt::Popup &&
                                window->windowType() != Qt::ToolTip &&
                                !qobject_cast<QMessageBox*>(window);
    // Activation moves a window to the front of activation_order_; showing adds it, so a window
    // shown but never activated is still in the order.
    if (program_window && event->type() == QEvent::WindowActivate)
        activation_order_.bring_to_front(window);
    else if (program_window && event->type() == QEvent::Show)
        activation_order_.add(window);
    return QWidget::eventFilter(watched, event);
}

QStringList Tfrmmain::window_captions() const {
    QStringList captions;
    // Windows deleted since they were recorded leave null pointers and are skipped.
    for (const QPointer<QWidget>& window : activation_order_) {
        if (window)
            captions.append(window->windowTitle());
    }
    // The main window is never shown, so it never enters the activation order.
    captions.append(windowTitle());
    return captions;
}

QStringList Tfrmmain::picture_entries() const {
    QStringList entries;
    for (const Tfrmpict* picture : picture_list) {
        // Only visible picture papers are written, one comma-text entry each.
        if (picture->isVisible())
            entries.append(build_picture_entry(picture->entry()));
    }
    return entries;
}

QMenu* Tfrmmain::program_menu() const {
    // With a tray the menu stays on the tray icon and papers get none; without one each paper's
    // menu carries it, as the no-tray notice says.
    return QSystemTrayIcon::isSystemTrayAvailable() ? nullptr : tray_menu_->PopupMenu1;
}

bool Tfrmmain::pick_custom_color(HueTarget& paper) {
    // The color dialog is modal; true only when the user accepts it.
    hue_picker_->set_target(&paper);
    return hue_picker_->exec() == QDialog::Accepted;
}

void Tfrmmain::show_error(const QString& text) {
    MessageBoxes::show(nullptr, QMessageBox::Critical, QStringLiteral("Quillomatic"), text);
}

void Tfrmmain::set_default_paper_size(const QSize& size) {
    settings_.default_paperwidth = bounded(size.width(), int_key::default_paperwidth.range);
    settings_.default_paperheight = bounded(size.height(), int_key::default_paperheight.range);
}

bool Tfrmmain::close_query() {
    // The timer stops and closing_ is set before saving, so neither the timer nor a command line
    // acts while the save and any error box are open.
    main_timer->stop();
    closing_ = true;
    const QStringList errors = save_everything(true);
    if (errors.isEmpty())
        return true;
    // The program stays open, so that nothing typed is lost without a word,
    // and goes on as before: saving, expiring, backing up.
    closing_ = false;
    main_timer->start();
    show_error(failure_summary(errors));
    return false;
}

QString Tfrmmain::save_if_changed(Tfrmpaper& paper) {
    // A paper unsaved_ finds unchanged is not written; an empty result means saved or nothing to
    // save.
    return unsaved_->unchanged(paper) ? QString() : paper.save_paper();
}

QStringList Tfrmmain::save_everything(bool hide_saved) {
    QSet<QString> ids;
    QStringList errors;
    for (Tfrmpaper* paper : paper_list) {
        // Ids of every paper, hidden ones too, are collected, so zorder loses only ids of papers
        // gone from this run.
        ids.insert(paper->paper_id());
        if (!paper->isVisible())
            continue;
        // A paper whose file cannot be written stays where the user sees it.
        if (const QString error = save_if_changed(*paper); !error.isEmpty())
            errors.append(error);
        else if (hide_saved && settings_.useMultiActive)
            paper->hide();
    }
    qCInfo(lcRegistry, "saved all papers, %lld failed", qlonglong(errors.size()));
    settings_.zorder = prune_zorder(settings_.zorder, ids);
    // An oversized settings file is left as it is, as the start said; the
    // picture papers stay in their recovery copy.
    if (ini_.oversized())
        qCWarning(lcRegistry, "%s is too large to be written", qPrintable(ini_.path()));
    else if (const QString error =
                 ini_.write(settings_entries(settings_, window_captions(), picture_entries()));
             !error.isEmpty())
        errors.append(error);
    else
        unsaved_->pictures_saved();
    // Whatever could not be saved keeps its recovery copy.
    unsaved_->flush_and_wait();
    return errors;
}

void Tfrmmain::save_before_going_away() {
    // Runs once: a second call, or one during a close, returns at once.
    if (closing_)
        return;
    closing_ = true;
    main_timer->stop();
    // No window may be touched: the display is gone.
    const QStringList errors = save_everything(false);
    // Failures go only to the log, since no box can be shown.
    for (const QString& error : errors)
        qCWarning(lcRegistry, "%s", qPrintable(error));
}

void Tfrmmain::close_program() {
    // The close query saved everything: end the event loop without closing
    // each window first, which takes time growing with the square of their
    // number.
    if (close_query())
        QCoreApplication::exit(0);
}
