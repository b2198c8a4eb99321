/*
 * Attaches to a paper's text control as an event filter on its viewport and on the paper, and runs
 * the text menu's commands on memo1. Address underlines are extra selections, so the paper's own
 * formats stay untouched; only the blocks reported by contentsChange, or queued by
 * underline_urls_later, are searched again. Script views (the HTML browser and the web view) take
 * the text's place through show_view and give it back through HTMLview1Click, and the filter
 * follows every child the web view gains so that it can turn Enter into Ctrl+M. Dropped files go
 * through drop_action to become a picture, a script or loaded text.
 */
#include "paper_editing.h"

#include "color_ref.h"
#include "date_time.h"
#include "dropped_files.h"
#include "exp_pages.h"
#include "font_choice.h"
#include "foreground.h"
#include "message_box.h"
#include "paper_file.h"
#include "paper_host.h"
#include "paper_pictures.h"
#include "picture.h"
#include "regular_file.h"
#include "settings.h"
#include "text_menu.h"
#include "tfrmexp.h"
#include "tfrmpaper.h"
#include "title_button.h"
#include "url_detection.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QScrollBar>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace {

std::optional<QFont> ask_for_text_font(const QFont& initial, QWidget* parent) {
    return ask_for_font(initial, parent);
}

std::optional<QColor> ask_for_text_color(const QColor& initial, QWidget* parent) {
    return ask_for_color(initial, parent, QStringLiteral("Font color"));
}

// The first local file of a drag, if it carries one.
QString first_local_file(const QMimeData* data) {
    if (!data || !data->hasUrls())
        return {};
    const QList<QUrl> urls = data->urls();
    return !urls.isEmpty() && urls.first().isLocalFile() ? urls.first().toLocalFile() : QString();
}

bool is_enter(const QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// A web view with a container of its own is shown, placed and released
// through the container.
QWidget* web_view_container(QWidget* view, const QWidget* paper) {
    return view->parentWidget() != paper ? view->parentWidget() : view;
}

} // namespace

// The paper is the parent, so this object is deleted with it; choose_font and choose_color start
// as the dialogs and can be replaced afterwards.
PaperEditing::PaperEditing(Tfrmpaper& paper, PaperHost& host)
    : QObject(&paper), choose_font(ask_for_text_font), choose_color(ask_for_text_color),
      paper_(paper), host_(host), text_menu_(std::make_unique<TextMenu>(*this, paper.memo1)) {
    QTextEdit* memo = paper_.memo1;
    memo->setContextMenuPolicy(Qt::CustomContextMenu);
    // The lock state is read at each popup, so locking the paper needs no update of the menu here.
    connect(memo, &QWidget::customContextMenuRequested, this, [this, memo](const QPoint& pos) {
        text_menu_->popup(memo->mapToGlobal(pos), paper_.locked());
    });
    connect(memo, &QTextEdit::textChanged, this, &PaperEditing::underline_changed_urls);
    // Mouse, wheel and drop events of a QTextEdit arrive at its viewport rather than the control,
    // so the filter sits there as well as on the paper.
    memo->viewport()->installEventFilter(this);
    paper_.installEventFilter(this);
    paper_.setAcceptDrops(true);
}

PaperEditing::~PaperEditing() = default;

void PaperEditing::undo1Click() {
    paper_.memo1->undo();
}

void PaperEditing::cut1Click() {
    paper_.memo1->cut();
}

void PaperEditing::copy1Click() {
    paper_.memo1->copy();
}

void PaperEditing::paste1Click() {
    paper_.memo1->paste();
}

void PaperEditing::selectall1Click() {
    paper_.memo1->selectAll();
}

void PaperEditing::save1Click() {
    paper_.save1Click();
}

void PaperEditing::toggle_style(TextStyle style) {
    if (paper_.locked())
        return;
    // A selection that already has the style loses it; otherwise it gains it, through the caret's
    // format when nothing is selected.
    const bool on = selection_has_style(paper_.memo1->textCursor(), style);
    paper_.memo1->mergeCurrentCharFormat(style_change(style, !on));
}

void PaperEditing::underline_changed_urls() {
    QTextDocument* document = paper_.memo1->document();
    // Each new document gets one connection; connections to earlier documents stay, so the lambda
    // ignores any document that is no longer the watched one.
    if (document != watched_document_) {
        // A document of its own: every address in it is new.
        watched_document_ = document;
        connect(document, &QTextDocument::contentsChange, this,
                [this, document](int position, int, int added) {
                    if (document != watched_document_)
                        return;
                    // Changes accumulate until the next textChanged: one at 10 adding 3 and one at
                    // 40 adding 2 give the stretch 10 to 42.
                    changed_from_ = std::min(changed_from_, position);
                    changed_to_ = std::max(changed_to_, position + added);
                });
        // findBlock(INT_MAX) is invalid, so underline_urls searches through the last block.
        underline_urls(0, INT_MAX);
    } else if (changed_from_ <= changed_to_) {
        underline_urls(changed_from_, changed_to_);
    }
    // An empty stretch (from above to) until contentsChange reports again, so a textChanged
    // without a noted change searches nothing.
    changed_from_ = INT_MAX;
    changed_to_ = -1;
}

void PaperEditing::underline_urls(int from, int to) {
    QTextEdit* memo = paper_.memo1;
    const QTextDocument* document = memo->document();
    // A position outside the document gives an invalid block: from then falls back to the first
    // block and to to the last.
    QTextBlock first = document->findBlock(from);
    if (!first.isValid())
        first = document->begin();
    QTextBlock last = document->findBlock(to);
    if (!last.isValid())
        last = document->lastBlock();
    // Nothing changed outside the blocks searched: their addresses stay.
    const int searched_from = first.position();
    const int searched_to = last.position() + last.length();
    QList<QTextEdit::ExtraSelection> links;
    // An underline lying wholly outside the searched blocks is kept; any that touches them is
    // dropped and found again below.
    for (const QTextEdit::ExtraSelection& link : memo->extraSelections()) {
        if (link.cursor.selectionEnd() < searched_from ||
            link.cursor.selectionStart() >= searched_to)
            links.append(link);
    }
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        // find_urls returns offsets within the block's text; adding block.position() turns them
        // into document positions.
        for (const TextRange& url : find_urls(block.text())) {
            QTextEdit::ExtraSelection link;
            link.cursor = QTextCursor(block);
            link.cursor.setPosition(block.position() + url.start);
            link.cursor.setPosition(block.position() + url.start + url.length,
                                    QTextCursor::KeepAnchor);
            link.format.setFontUnderline(true);
            links.append(link);
        }
        // The loop ends after the last block, or at the document's end if that comes first.
        if (block == last)
            break;
    }
    // When there were no underlines and none were found, the control is left alone.
    if (!links.isEmpty() || !memo->extraSelections().isEmpty())
        memo->setExtraSelections(links);
}

void PaperEditing::Font1Click() {
    QTextEdit* memo = paper_.memo1;
    const QTextCharFormat format = memo->currentCharFormat();
    // The selection's font as it shows: what its format leaves open comes
    // from the paper's default font.
    const QFont shown = format.font().resolve(memo->document()->defaultFont());
    const auto font = choose_font(shown, &paper_);
    // The lock is tested after each dialog returns, so a paper locked meanwhile keeps its text.
    if (!font || paper_.locked())
        return;
    QTextCharFormat change = font_change(shown, *font);
    // The platform's font dialog has no colour: the colour comes next, from
    // the selection's own or else the paper's text colour.
    const QColor shown_color = format.hasProperty(QTextFormat::ForegroundBrush)
                                   ? format.foreground().color()
                                   : to_qcolor(paper_.colors().font_color);
    // A colour is added only when it differs from the one shown, so cancelling or keeping it adds
    // nothing; an empty change merges nothing.
    if (const auto color = choose_color(shown_color, &paper_); color && *color != shown_color)
        change.setForeground(*color);
    if (!change.properties().isEmpty() && !paper_.locked())
        memo->mergeCurrentCharFormat(change);
}

void PaperEditing::resetstyle1Click() {
    const QFont default_font = host_.default_font();
    // Only the family and point size of the host's default font are kept, so its weight, slant and
    // other attributes are dropped.
    QFont plain(default_font.family());
    plain.setPointSizeF(default_font.pointSizeF());
    // The default font changes even on a locked paper; only the caret's format below is guarded by
    // the lock.
    paper_.memo1->document()->setDefaultFont(plain);
    if (paper_.locked())
        return;
    QTextCharFormat format;
    format.setFont(plain);
    paper_.memo1->setCurrentCharFormat(format);
}

void PaperEditing::Insertdate1Click() {
    if (paper_.locked())
        return;
    // insertPlainText puts the date at the caret, replacing any selection, in the caret's
    // character format.
    paper_.memo1->insertPlainText(
        format_date_time(QStringLiteral("yyyy/mm/dd hh:nn"), host_.clock().now()));
}

void PaperEditing::showdate1Click() {
    // The height is read before the dialog, because bar_height_changed applies each change of the
    // field to the host at once.
    const int remembered_height = host_.settings().paper_bar_height;
    Tfrmexp dialog(Tfrmexp::title, &paper_);
    dialog.bar_height_changed = [this](int height) { host_.set_bar_height(height); };
    dialog.fill_title_page({title_page_text(paper_.title(), paper_.created()), remembered_height});
    if (dialog.exec() != Tfrmexp::ok) {
        // The field's live handler lays out every paper with it again.
        dialog.SpinEdit3->setValue(remembered_height);
        return;
    }
    const QString title = dialog.title_page().title;
    paper_.set_title(title);
    const QFontMetrics metrics(title_label_font(paper_.layout().title_font_cell_height));
    const int text_width = metrics.horizontalAdvance(title);
    // The paper grows so that a long title fits; a short one leaves it alone.
    const int width =
        text_width > paper_.layout().label1.width() ? text_width + 18 + 60 : paper_.width();
    paper_.apply_layout(paper_.colors(), width, paper_.height());
}

void PaperEditing::set_html_view(QWidget* view) {
    html_view_ = view;
}

void PaperEditing::set_web_view(QWidget* view, std::function<bool()> busy) {
    web_view_ = view;
    // busy is kept for eventFilter, which asks it on every Enter pressed in the web view.
    web_view_busy_ = std::move(busy);
    if (view)
        watch_web_view(view);
}

// Keys go to the web view's focus proxy, a child that it makes when it
// shows a page: the view and every child it gets are watched.
void PaperEditing::watch_web_view(QObject* object) {
    // Existing descendants are filtered here; children added later arrive as ChildAdded in
    // eventFilter and come back through this method.
    object->installEventFilter(this);
    for (QObject* child : object->children())
        watch_web_view(child);
}

bool PaperEditing::in_web_view(QObject* object) const {
    auto* widget = qobject_cast<QWidget*>(object);
    // True for the web view itself or any widget below it, and false while no web view is set.
    return web_view_ && widget && (widget == web_view_ || web_view_->isAncestorOf(widget));
}

bool PaperEditing::view_shown() const {
    return (html_view_ && html_view_->isVisible()) || (web_view_ && !web_view_->isHidden()) ||
           paper_.canvas_shown();
}

void PaperEditing::make_html_view() {
    // Made once, hidden, as a child of the paper; it takes the text control's palette and scroll
    // bar policies so that the swap keeps the paper's look.
    auto* view = new QTextBrowser(&paper_);
    view->hide();
    view->setFont(QFont(QStringLiteral("MS UI Gothic"), 9));
    view->document()->setDefaultStyleSheet(QStringLiteral(
        "pre, code, tt { font-family: \"ＭＳ ゴシック\"; } a { text-decoration: none; }"));
    view->setFrameShape(QFrame::NoFrame);
    view->document()->setDocumentMargin(0);
    view->setContentsMargins(0, 2, 0, 2);
    view->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    view->setSearchPaths({host_.program_folder()});
    // With openLinks off, anchorClicked alone decides: html_link_opens_outside sends a link to the
    // desktop's handler, any other link loads in the view.
    view->setOpenLinks(false);
    connect(view, &QTextBrowser::anchorClicked, view, [view](const QUrl& url) {
        if (html_link_opens_outside(url.toString()))
            QDesktopServices::openUrl(url);
        else
            view->setSource(url);
    });
    view->setPalette(paper_.memo1->palette());
    view->setVerticalScrollBarPolicy(paper_.memo1->verticalScrollBarPolicy());
    view->setHorizontalScrollBarPolicy(paper_.memo1->horizontalScrollBarPolicy());
    html_view_ = view;
}

QTextBrowser* PaperEditing::html_view() const {
    return qobject_cast<QTextBrowser*>(html_view_.data());
}

void PaperEditing::show_html(const QString& file) {
    if (!html_view_)
        make_html_view();
    // The view is shown even when the file is not found; only an existing file replaces its page.
    show_view(html_view_);
    QTextBrowser* view = html_view();
    const QFileInfo page(file);
    if (view && page.isFile()) {
        // Clearing the page and the history first keeps the previous page out of reach; the search
        // path becomes the page's folder so that names inside the page are looked up next to it.
        view->clear();
        view->clearHistory();
        view->setSearchPaths({page.absolutePath()});
        view->setSource(QUrl::fromLocalFile(page.absoluteFilePath()));
    }
}

void PaperEditing::show_web_view() {
    if (web_view_)
        show_view(web_view_container(web_view_, &paper_));
}

void PaperEditing::show_view(QWidget* view) {
    // The view takes the text control's place, and the lock button is disabled until
    // HTMLview1Click brings the text back.
    view->setGeometry(paper_.memo1->geometry());
    paper_.memo1->hide();
    view->show();
    paper_.btn_lock->setEnabled(false);
}

void PaperEditing::hide_html_view() {
    if (html_view_)
        html_view_->hide();
}

void PaperEditing::place_views(const QRect& text_place) {
    if (html_view_)
        html_view_->setGeometry(text_place);
    if (web_view_)
        web_view_container(web_view_, &paper_)->setGeometry(text_place);
}

void PaperEditing::show_text() {
    HTMLview1Click();
    if (QTextBrowser* view = html_view()) {
        view->clear();
        view->clearHistory();
    }
}

void PaperEditing::underline_urls_later(int from) {
    // Calls before the timer fires merge into one search from the earliest position: 500 then 200
    // searches from 200.
    urls_from_ = urls_pending_ ? qMin(urls_from_, from) : from;
    if (urls_pending_)
        return;
    urls_pending_ = true;
    QTimer::singleShot(0, this, [this] {
        urls_pending_ = false;
        // The search runs from the queued position to the end of the document.
        underline_urls(urls_from_, INT_MAX);
    });
}

void PaperEditing::HTMLview1Click() {
    // Undoes show_view: the text and the lock button come back, the web view is deleted once
    // control returns to the event loop, and the HTML view is only hidden.
    paper_.leave_canvas();
    paper_.memo1->show();
    paper_.btn_lock->setEnabled(true);
    if (web_view_) {
        web_view_container(web_view_, &paper_)->deleteLater();
        web_view_ = nullptr;
        web_view_busy_ = nullptr;
    }
    if (html_view_)
        html_view_->hide();
}

void PaperEditing::drop_file(const QString& path, std::optional<QPoint> text_pos) {
    const QFileInfo file(path);
    const DropAction action =
        drop_action(path, paper_.memo1->isVisible(), paper_.locked(), file.isFile(),
                    file.isFile() && !picture_file_format(path).isEmpty());
    if (action == DropAction::insert_picture) {
        // A picture goes at the drop point when one is given, else at the caret.
        if (text_pos)
            paper_.memo1->setTextCursor(paper_.memo1->cursorForPosition(*text_pos));
        insert_picture_file(path);
        return;
    }
    if (action == DropAction::ask_script || action == DropAction::front_only)
        force_foreground(paper_.windowHandle());
    if (action == DropAction::ask_script) {
        const auto answer = MessageBoxes::show(
            &paper_, QMessageBox::Question, QStringLiteral("Confirm"), script_question(path),
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        // Yes sets the script and stops, No goes on to load the file as text, and Cancel or
        // closing the box does nothing.
        if (answer == QMessageBox::Yes) {
            paper_.set_script_path(file.absoluteFilePath());
            host_.show_tray_balloon(QStringLiteral("complete"),
                                    QStringLiteral("file is set as Script"));
            return;
        }
        if (answer != QMessageBox::No)
            return;
    } else if (action != DropAction::load_text) {
        return;
    }
    // The read is capped at max_paper_file_bytes; a read error or load_text_file's refusal is
    // shown, and an empty string means the file was loaded.
    const FileRead source = read_regular_file(path, max_paper_file_bytes);
    const QString refused =
        source.ok() ? load_text_file(source.bytes, *paper_.memo1->document(),
                                     font_format(paper_.memo1->document()->defaultFont()))
                    : source.error;
    if (!refused.isEmpty())
        MessageBoxes::show(&paper_, QMessageBox::Warning, QStringLiteral("Quillomatic"),
                           QStringLiteral("\"%1\" was not loaded: %2.")
                               .arg(QDir::toNativeSeparators(path), refused));
}

void PaperEditing::scroll_extra(const QWheelEvent& event) {
    // angleDelta is 120 per wheel notch: 240 gives two steps up, -120 one step down, and a partial
    // delta below 120 gives none.
    const int steps = event.angleDelta().y() / 120;
    if (steps == 0)
        return;
    // Only Shift alone scrolls by pages; any other modifier scrolls by lines.
    const bool by_page = event.modifiers() == Qt::ShiftModifier;
    const auto up =
        by_page ? QAbstractSlider::SliderPageStepSub : QAbstractSlider::SliderSingleStepSub;
    const auto down =
        by_page ? QAbstractSlider::SliderPageStepAdd : QAbstractSlider::SliderSingleStepAdd;
    QScrollBar* bar = paper_.memo1->verticalScrollBar();
    for (int step = 0; step < qAbs(steps); ++step)
        bar->triggerAction(steps > 0 ? up : down);
}

bool PaperEditing::open_link_at(const QPoint& viewport_pos) {
    QTextEdit* memo = paper_.memo1;
    QTextDocument* document = memo->document();
    // hitTest takes document coordinates, so the scroll bar offsets turn the viewport point into
    // one.
    const QPoint scrolled(memo->horizontalScrollBar()->value(), memo->verticalScrollBar()->value());
    // The character under the pointer, not the caret place nearest to it.
    const int position = document->documentLayout()->hitTest(viewport_pos + scrolled, Qt::ExactHit);
    // -1 when no character lies under the point, such as past the end of a line.
    if (position < 0)
        return false;
    const QTextBlock block = document->findBlock(position);
    const auto link = url_at(block.text(), position - block.position());
    if (!link)
        return false;
    QTextCursor selection(document);
    selection.setPosition(block.position() + link->start);
    selection.setPosition(block.position() + link->start + link->length, QTextCursor::KeepAnchor);
    // The address is selected before it opens; QUrl::fromUserInput gives a scheme to text such as
    // a bare host name.
    memo->setTextCursor(selection);
    QDesktopServices::openUrl(QUrl::fromUserInput(selection.selectedText()));
    return true;
}

void PaperEditing::insert_picture_file(const QString& path) {
    QFile file(path);
    QImageReader header(path);
    // The file's size and the image size read from its header are checked before the file is read,
    // so a picture beyond the bounds is never loaded.
    if (!rtf::within_picture_bounds(file.size(), header.size()) ||
        !file.open(QIODevice::ReadOnly)) {
        MessageBoxes::show(&paper_, QMessageBox::Warning, QStringLiteral("Quillomatic"),
                           QStringLiteral("This picture is too large for a paper."));
        return;
    }
    const QByteArray bytes = file.readAll();
    // Both the decoded image and the file's raw bytes go to the text control.
    paper_.memo1->insert_picture(QImage::fromData(bytes), bytes);
}

bool PaperEditing::take_drop(QWidget* target, QEvent* event) {
    // Only DragEnter, DragMove and Drop come here, and each is a QDropEvent in Qt.
    auto* drop = static_cast<QDropEvent*>(event);
    const QString path = first_local_file(drop->mimeData());
    // A drag without a local file goes on to normal handling, such as dragging text within the
    // control.
    if (path.isEmpty())
        return false;
    drop->acceptProposedAction();
    if (event->type() == QEvent::Drop) {
        // The point goes from the target's coordinates through the screen to the text viewport, so
        // a drop on the paper outside the text still gets a text position.
        const QPoint on_screen = target->mapToGlobal(drop->position().toPoint());
        drop_file(path, paper_.memo1->viewport()->mapFromGlobal(on_screen));
    }
    return true;
}

void PaperEditing::send_ctrl_m(QObject* receiver) {
    // A modifier key's own event carries the modifiers as they were before it.
    QKeyEvent ctrl_down(QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier);
    QKeyEvent m_down(QEvent::KeyPress, Qt::Key_M, Qt::ControlModifier, QStringLiteral("\r"));
    QKeyEvent m_up(QEvent::KeyRelease, Qt::Key_M, Qt::ControlModifier, QStringLiteral("\r"));
    QKeyEvent ctrl_up(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier);
    // The four events go to the same receiver at once, in press and release order.
    for (QKeyEvent* key : {&ctrl_down, &m_down, &m_up, &ctrl_up})
        QCoreApplication::sendEvent(receiver, key);
}

bool PaperEditing::eventFilter(QObject* watched, QEvent* event) {
    // One filter watches the viewport, the paper and every object of the web view; on_text tells
    // the viewport apart.
    const bool on_text = watched == paper_.memo1->viewport();
    switch (event->type()) {
    case QEvent::Wheel:
        if (on_text && !paper_.locked())
            scroll_extra(*static_cast<QWheelEvent*>(event));
        break; // the control scrolls as well
    case QEvent::MouseButtonDblClick:
        if (on_text && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            return open_link_at(static_cast<QMouseEvent*>(event)->position().toPoint());
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        if (on_text || watched == &paper_)
            return take_drop(static_cast<QWidget*>(watched), event);
        break;
    case QEvent::ChildAdded:
        if (in_web_view(watched))
            watch_web_view(static_cast<QChildEvent*>(event)->child());
        break;
    case QEvent::KeyPress:
        // Enter becomes Ctrl+M only while the web view is not loading; without a busy function it
        // counts as not loading.
        if (in_web_view(watched) && is_enter(event) && !(web_view_busy_ && web_view_busy_())) {
            send_ctrl_m(watched);
            return true;
        }
        break;
    default:
        break;
    }
    // Every event not consumed above goes on to its target.
    return QObject::eventFilter(watched, event);
}
