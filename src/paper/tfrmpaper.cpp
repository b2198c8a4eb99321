#include "tfrmpaper.h"

#include "date_time.h"
#include "paper_background.h"
#include "paper_editing.h"
#include "paper_file.h"
#include "paper_host.h"
#include "settings.h"
#include "shortcuts_in_use.h"
#include "text_style.h"
#include "text_wrap.h"
#include "title_button.h"
#include "translate_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QTextBlock>
#include <QTextEdit>

namespace {

Qt::WindowFlags paper_window_flags(bool stay_on_top) {
    Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint;
    if (stay_on_top)
        flags |= Qt::WindowStaysOnTopHint;
    return flags;
}

// The text control's parts that take the paper's background.
void set_memo_colors(QTextEdit* memo, const PaperColors& colors) {
    QPalette palette = memo->palette();
    palette.setColor(QPalette::Base, to_qcolor(colors.paper_color));
    palette.setColor(QPalette::Text, to_qcolor(colors.font_color));
    memo->setPalette(palette);
}

} // namespace

Tfrmpaper::Tfrmpaper(PaperHost& host, QWidget* owner)
    : QWidget(owner, paper_window_flags(false)), host_(host),
      minimum_size_(paper_minimum_size(host.settings().paper_bar_height)) {
    memo1 = new PaperText(this);
    memo1->setFrameShape(QFrame::NoFrame);
    memo1->setAcceptRichText(true);
    memo1->setTabChangesFocus(false);
    memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo1->setLineWrapMode(QTextEdit::WidgetWidth);
    memo1->document()->setDocumentMargin(0);
    memo1->installEventFilter(this);
    follow_wrap_mode(memo1->document());
    // The pointer shows the resize zones while the mouse merely passes over.
    setMouseTracking(true);

    Label1 = new QLabel(this);
    Label1->setAttribute(Qt::WA_TransparentForMouseEvents);
    Label1->hide();

    create_buttons();
    editing = new PaperEditing(*this, host);
    create_menu();
    create_script_menu();
    translate_window(this);
    set_created(to_day_count(host.clock().now()));
    apply_edit_settings();
}

Tfrmpaper::~Tfrmpaper() {
    // The editing commands watch the text control's events; they must go
    // before the controls they watch, while this is still a whole paper.
    delete editing;
}

void Tfrmpaper::create_buttons() {
    using Picture = TitleButton::Picture;
    btn_lock = new TitleButton(Picture::lock, QStringLiteral("Lock / Unlock"), this);
    btn_scr = new TitleButton(Picture::script, QStringLiteral("Run script"), this);
    btn_exp = new TitleButton(Picture::expire, QStringLiteral("Set expire date"), this);
    btn_up = new TitleButton(Picture::stay_on_top, QStringLiteral("Stay on TOP"), this);
    btn_close3 = new TitleButton(Picture::close, QString(), this);
    // The toggles' hints stay as designed in every language.
    for (TitleButton* toggle : {btn_lock, btn_exp, btn_up}) {
        toggle->setCheckable(true);
        keep_as_designed(toggle);
    }
    btn_scr->hide();

    // The button shows the state it toggled into; the click acts on that.
    connect(btn_lock, &QAbstractButton::clicked, this, [this] {
        btn_lockClick();
        memo1->setFocus();
    });
    connect(btn_up, &QAbstractButton::clicked, this, [this] {
        btn_upClick();
        memo1->setFocus();
    });
    // The expiry dialog opens on a press of any mouse button, and the close
    // button acts on the release of any, with Shift deciding.
    // Their right clicks are theirs too, not a call for the paper menu.
    for (TitleButton* button : {btn_exp, btn_close3, btn_scr}) {
        button->installEventFilter(this);
        button->setContextMenuPolicy(Qt::PreventContextMenu);
    }
    connect(btn_exp, &QAbstractButton::clicked, this, [this] {
        btn_exp->setChecked(record_.expire_date != 0);
        memo1->setFocus();
    });
}

void Tfrmpaper::apply_colors(const PaperColors& colors) {
    apply_layout(colors, width(), height());
}

void Tfrmpaper::Customcolor1Click() {
    const PaperColors remembered = record_.colors;
    if (!host_.pick_custom_color(*this))
        record_.colors = remembered;
    apply_layout(record_.colors, width(), height());
}

void Tfrmpaper::create_menu() {
    PopupMenu1 = new QMenu(this);
    for (int index = 0; index < int(paper_color_sets.size()); ++index) {
        PopupMenu1->addAction(QString::fromLatin1(paper_color_sets[index].name), this,
                              [this, index] { apply_color_set(index); });
    }
    PopupMenu1->addAction(QStringLiteral("Custom color ..."), this, &Tfrmpaper::Customcolor1Click);
    PopupMenu1->addSeparator();
    lock_action_ = PopupMenu1->addAction(QStringLiteral("Lock"), this, &Tfrmpaper::btn_lockClick);
    stay_on_top_action_ =
        PopupMenu1->addAction(QStringLiteral("Stay on top"), this, &Tfrmpaper::btn_upClick);
    PopupMenu1->addAction(QStringLiteral("Set expire date ..."), this, &Tfrmpaper::Setexire1Click);
    title_action_ = PopupMenu1->addAction(QStringLiteral("Set Title ..."), editing,
                                          &PaperEditing::showdate1Click);
    scroll_bar_action_ = PopupMenu1->addAction(QStringLiteral("Show Scroll Bar"), this,
                                               &Tfrmpaper::ShowScrollBar1Click);
    QAction* auto_resize =
        PopupMenu1->addAction(QStringLiteral("Auto Resize"), this, &Tfrmpaper::AutoResize1Click);
    PopupMenu1->addAction(QStringLiteral("Script ..."), this, &Tfrmpaper::Script1Click);
    PopupMenu1->addSeparator();
    text_mode_action_ = PopupMenu1->addAction(QStringLiteral("reset to TEXT mode"), editing,
                                              &PaperEditing::HTMLview1Click);
    text_mode_separator_ = PopupMenu1->addSeparator();
    QAction* new_paper =
        PopupMenu1->addAction(QStringLiteral("New paper"), this, [this] { host_.new_paper(); });
    PopupMenu1->addAction(QStringLiteral("All papers ..."), this,
                          [this] { host_.show_paper_list(); });
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(QStringLiteral("Remove this"), this, &Tfrmpaper::c1Click);
    // Without a notification area the program's menu is reachable from here.
    if (QMenu* program_menu = host_.program_menu()) {
        PopupMenu1->addSeparator();
        PopupMenu1->addMenu(program_menu);
    }
    for (QAction* checkable :
         {lock_action_, stay_on_top_action_, title_action_, scroll_bar_action_})
        checkable->setCheckable(true);
    // The shortcuts work while the paper is active, whether or not the menu
    // is open, and are registered only then; the menu shows them whenever it
    // opens.
    addActions({auto_resize, new_paper});
    auto* shortcuts = new ShortcutsInUse(this, ShortcutsInUse::InUse::window,
                                         {{auto_resize, QKeySequence(Qt::CTRL | Qt::Key_0)},
                                          {new_paper, QKeySequence(Qt::CTRL | Qt::Key_N)}});
    connect(PopupMenu1, &QMenu::aboutToShow, shortcuts, [shortcuts] { shortcuts->arm(true); });
}

void Tfrmpaper::refresh_menu_checks() {
    lock_action_->setChecked(locked());
    stay_on_top_action_->setChecked(stay_on_top());
    title_action_->setChecked(!record_.title.isEmpty());
    scroll_bar_action_->setChecked(scroll_bars_shown());
    text_mode_action_->setVisible(editing->view_shown());
    text_mode_separator_->setVisible(editing->view_shown());
}

void Tfrmpaper::show_paper_menu(const QPoint& screen_pos) {
    refresh_menu_checks();
    PopupMenu1->popup(screen_pos);
}

QString Tfrmpaper::paper_id() const {
    return paper_id_of_day_count(record_.created);
}

void Tfrmpaper::set_created(double created) {
    record_.created = created;
    setWindowTitle(paper_id());
    Q_EMIT changed();
}

void Tfrmpaper::set_title(const QString& title) {
    record_.title = title;
    Q_EMIT changed();
}

void Tfrmpaper::set_plain_text(const QString& text) {
    ::set_plain_text(*memo1->document(), text, font_format(memo1->document()->defaultFont()));
}

void Tfrmpaper::set_script_path(const QString& path) {
    record_.script_path = path;
    btn_scr->show();
    Q_EMIT changed();
}

bool Tfrmpaper::locked() const {
    return memo1->isReadOnly();
}

bool Tfrmpaper::scroll_bars_shown() const {
    return memo1->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
}

PaperRecord Tfrmpaper::record() const {
    PaperRecord r = record_;
    r.width = width();
    r.height = height();
    r.left = x();
    r.top = y();
    r.locked = locked();
    r.visible = isVisible();
    r.scroll_bars = scroll_bars_shown();
    return r;
}

void Tfrmpaper::load_content(PaperFileContent content, bool script_exists) {
    const PaperRecord& r = content.record;
    record_.created = r.created;
    record_.expire_date = r.expire_date;
    record_.colors = r.colors;
    record_.title = r.title;
    setWindowTitle(paper_id());
    if (!content.file_name.isEmpty() && content.file_name != paper_id())
        retired_file_ = content.file_name;
    // A paper larger than every screen together could not be seen whole and
    // would only cost memory.
    const QSize desktop = screen()->virtualSize();
    setGeometry(QRect(QPoint(r.left, r.top), QSize(r.width, r.height).boundedTo(desktop)));
    if (r.scroll_bars)
        ShowScrollBar1Click();
    show();
    // The text goes in once the window and its text control have their size,
    // and with its final default font, so it is laid out once: start-up with
    // hundreds of papers feels every extra layout.
    take_document(std::move(content.body));
    if (r.locked)
        btn_lockClick();
    if (r.stay_on_top)
        btn_upClick();
    record_.script_interval = r.script_interval;
    // Far enough in the past for a repeating script to run at the first tick.
    script_last_run_ = -(qint64(r.script_interval) + 300) * 1000;
    if (script_exists) {
        record_.script_path = r.script_path;
        btn_scr->show();
    }
    record_.rolled_height = r.rolled_height;
    if (rolled())
        resize(width(), host_.settings().paper_bar_height);
    record_.script_output = r.script_output;
    record_.expire_action = r.expire_action;
    btn_exp->setChecked(record_.expire_date != 0);
    apply_layout(record_.colors, width(), height());
}

void Tfrmpaper::take_document(std::unique_ptr<QTextDocument> document) {
    // A document lays itself out at its own page width whenever it changes
    // and has a layout, which the text control gives it; with a null page
    // size it waits for the control to set its width, so the text is laid out
    // once.
    document->setPageSize(QSizeF(0, 0));
    // The text starts where typed text does, at the control's edge. The
    // margin is a format change, which must not become the first undo step.
    document->setUndoRedoEnabled(false);
    document->setDocumentMargin(0);
    document->setUndoRedoEnabled(true);
    document->setDefaultFont(host_.default_font());
    memo1->setWordWrapMode(paper_wrap_mode(*document));
    follow_wrap_mode(document.get());
    document->setParent(memo1);
    // The text control deletes the document it made for itself.
    memo1->setDocument(document.release());
    Q_EMIT changed();
}

void Tfrmpaper::follow_wrap_mode(QTextDocument* document) {
    // The change is reported before the layout sees it, so an overlong line
    // is laid out in the fast mode from the start.
    connect(document, &QTextDocument::contentsChange, this,
            [this, document](int position, int removed, int added) {
                if (document == memo1->document()) {
                    memo1->setWordWrapMode(paper_wrap_mode_after_change(
                        *document, memo1->wordWrapMode(), position, removed, added));
                }
            });
}

bool Tfrmpaper::save1Click() {
    const QString error = save_paper();
    if (!error.isEmpty())
        host_.show_error(error);
    return error.isEmpty();
}

QString Tfrmpaper::save_paper() {
    return write_paper_file(record());
}

QByteArray Tfrmpaper::file_bytes(const PaperRecord& record) const {
    QTextCharFormat header_format;
    const QFont font = host_.default_font();
    header_format.setFontFamilies({font.family()});
    header_format.setFontPointSize(font.pointSizeF());
    return paper_file_bytes(record, *memo1->document(), header_format);
}

QString Tfrmpaper::write_paper_file(const PaperRecord& record) {
    Q_EMIT about_to_write();
    const QString error = save_paper_file(paper_id(), file_bytes(record), host_.data_folder(),
                                          host_.program_folder());
    if (!error.isEmpty())
        return error;
    if (!retired_file_.isEmpty()) {
        QFile::remove(QDir(host_.data_folder()).filePath(retired_file_));
        retired_file_.clear();
    }
    Q_EMIT written(record);
    return {};
}

void Tfrmpaper::apply_edit_settings() {
    memo1->document()->setDefaultFont(host_.default_font());
    memo1->setFont(host_.default_font());
}

void Tfrmpaper::apply_layout(const PaperColors& colors, int width, int height) {
    record_.colors = colors;
    if (size() != QSize(width, height))
        resize(width, height);
    geometry_ = lay_out_paper(width, height, host_.settings().paper_bar_height);

    const PaperColors shown = shown_colors();
    const QColor bar = to_qcolor(shown.bar_color);
    const std::pair<TitleButton*, QRect> buttons[] = {{btn_lock, geometry_.btn_lock},
                                                      {btn_scr, geometry_.btn_scr},
                                                      {btn_exp, geometry_.btn_exp},
                                                      {btn_up, geometry_.btn_up},
                                                      {btn_close3, geometry_.btn_close}};
    for (const auto& [button, place] : buttons) {
        button->setGeometry(place);
        button->set_background(bar);
    }

    set_memo_colors(memo1, shown);
    memo1->setGeometry(geometry_.memo1);
    editing->place_views(geometry_.memo1);
    update_title_label();
    apply_shape();
    update();
    Q_EMIT changed();
}

void Tfrmpaper::update_title_label() {
    std::optional<QString> first_line;
    if (!memo1->document()->isEmpty()) {
        const QTextBlock first = memo1->document()->firstBlock();
        const QTextLayout* layout = first.layout();
        first_line =
            layout && layout->lineCount() > 0
                ? first.text().mid(layout->lineAt(0).textStart(), layout->lineAt(0).textLength())
                : first.text();
    }
    const auto text = title_label_text(record_.title, rolled(), first_line);
    Label1->setVisible(text.has_value());
    if (!text)
        return;
    // Finding the font means measuring; it only changes with the bar height.
    if (label_cell_height_ != geometry_.title_font_cell_height) {
        label_cell_height_ = geometry_.title_font_cell_height;
        Label1->setFont(title_label_font(label_cell_height_));
    }
    QPalette palette = Label1->palette();
    palette.setColor(QPalette::WindowText, to_qcolor(shown_colors().title_color));
    Label1->setPalette(palette);
    Label1->setGeometry(geometry_.label1);
    // A title wider than the bar ends in "…" rather than in half a letter.
    Label1->setText(
        QFontMetrics(Label1->font()).elidedText(*text, Qt::ElideRight, geometry_.label1.width()));
}

void Tfrmpaper::apply_color_set(int index) {
    if (const auto colors = paper_color_set(index))
        apply_layout(*colors, width(), height());
}

void Tfrmpaper::btn_lockClick() {
    memo1->setReadOnly(!memo1->isReadOnly());
    btn_lock->setChecked(locked());
    Q_EMIT changed();
}

void Tfrmpaper::btn_upClick() {
    set_stay_on_top(!record_.stay_on_top);
}

void Tfrmpaper::set_stay_on_top(bool on) {
    // Changing the flags recreates the native window. The text control and its
    // document live on in the widget tree, so the rich text comes through
    // untouched; only position and visibility need restoring.
    const bool was_visible = isVisible();
    const QPoint position = pos();
    record_.stay_on_top = on;
    setWindowFlags(paper_window_flags(on));
    move(position);
    if (was_visible)
        show();
    // A paper that comes on top while a dialog is open (its expiry brought
    // it to the front) goes under the dialog, which stays on top too.
    if (QWidget* dialog = QApplication::activeModalWidget(); dialog && dialog != this)
        dialog->raise();
    apply_edit_settings();
    QCoreApplication::processEvents();
    btn_up->setChecked(windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    Q_EMIT changed();
}

void Tfrmpaper::Image1DblClick() {
    if (!rolled()) {
        record_.rolled_height = height();
        resize(width(), host_.settings().paper_bar_height);
        memo1->clearFocus();
        QCoreApplication::processEvents();
    } else {
        resize(width(), record_.rolled_height);
        QCoreApplication::processEvents();
        record_.rolled_height = 0;
        if (memo1->isVisible() && memo1->isEnabled())
            memo1->setFocus();
        QCoreApplication::processEvents();
    }
    apply_layout(record_.colors, width(), height());
}

void Tfrmpaper::ShowScrollBar1Click() {
    if (scroll_bars_shown()) {
        memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        memo1->setLineWrapMode(QTextEdit::WidgetWidth);
    } else if (host_.settings().ini_horizscrollbar) {
        memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        memo1->setLineWrapMode(QTextEdit::NoWrap);
    } else {
        memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        memo1->setLineWrapMode(QTextEdit::WidgetWidth);
    }
    apply_edit_settings();
    Q_EMIT changed();
}

void Tfrmpaper::AutoResize1Click() {
    if (rolled() || locked() || !memo1->isVisible())
        return;
    // The window grows or shrinks until the text control holds the whole text.
    QTextDocument* document = memo1->document();
    document->setTextWidth(memo1->viewport()->width());
    const int text_height = qCeil(document->size().height());
    const int chrome = height() - geometry_.memo1.height();
    int fitted = qMax(text_height + chrome, minimum_size_.height());
    if (const QScreen* where = screen())
        fitted = qMin(fitted, where->availableGeometry().height());
    resize(width(), fitted);
}

bool Tfrmpaper::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate)
        host_.text_paper_activated(paper_id());
    // Whether it is shown is in its file too.
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
        Q_EMIT changed();
    return QWidget::event(event);
}

namespace {

bool is_alt_space(const QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    return key->key() == Qt::Key_Space && key->modifiers() == Qt::AltModifier;
}

} // namespace

// The window sees keys before the text control: Alt+Space opens the paper
// menu at the window's corner, as a window menu would.
bool Tfrmpaper::eventFilter(QObject* watched, QEvent* event) {
    if (watched == memo1 && is_alt_space(event)) {
        show_paper_menu(mapToGlobal(QPoint(20, 2)));
        return true;
    }
    if (watched == btn_exp && event->type() == QEvent::MouseButtonPress) {
        btn_expMouseDown();
        return true;
    }
    if (watched == btn_exp && event->type() == QEvent::MouseButtonRelease) {
        btn_exp->setChecked(record_.expire_date != 0);
        memo1->setFocus();
        return true;
    }
    if (watched == btn_scr && script_button_event(event))
        return true;
    if (watched == btn_close3 && event->type() == QEvent::MouseButtonRelease) {
        const auto* release = static_cast<const QMouseEvent*>(event);
        btn_closeMouseUp(release->modifiers().testFlag(Qt::ShiftModifier));
    }
    return QWidget::eventFilter(watched, event);
}

void Tfrmpaper::keyPressEvent(QKeyEvent* event) {
    if (is_alt_space(event))
        show_paper_menu(mapToGlobal(QPoint(20, 2)));
    else
        QWidget::keyPressEvent(event);
}

void Tfrmpaper::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint_paper_background(painter, geometry_, shown_colors());
}

void Tfrmpaper::closeEvent(QCloseEvent* event) {
    if (!deleting_ && !host_.closing()) {
        event->ignore();
        host_.paper_closed_by_system();
        return;
    }
    QWidget::closeEvent(event);
}

void Tfrmpaper::contextMenuEvent(QContextMenuEvent* event) {
    show_paper_menu(event->globalPos());
}
