/*
 * A frameless tool window that shows one picture paper: a picture, an optional memo text, and pen
 * strokes drawn while Shift is held. Rendering builds up in layers. Button3Click renders imgsrc_
 * with pin and frame into base_ and copies it to layer_. refresh_overlays then draws the memo and
 * the strokes onto layer_. push_layer fits the window to the layer, masks it when no compositing
 * manager runs, repaints it and emits changed. Menu actions change a stored field and render
 * again, and entry and the apply_stored_ methods move the fields to and from a PictureEntry.
 * Strokes are read from their file on the first non-spontaneous show and written after each
 * finished stroke.
 */
#include "tfrmpict.h"

#include "color_ref.h"
#include "compositing.h"
#include "date_time.h"
#include "folder_browsing.h"
#include "font_choice.h"
#include "picture_host.h"
#include "picture_sprites.h"
#include "rotate.h"
#include "tfrmexp.h"
#include "translate_window.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QWindow>

namespace {

// The window's size until the first push_layer sets it from a layer.
constexpr int placeholder_width = 150;
constexpr int placeholder_height = 60;
// Bounds for the maximum picture size chosen in the dialog, applied in SetMinimumsize1Click.
constexpr int smallest_max_size = 50;
constexpr int largest_max_size = 2000;

// The stay-on-top hint is the only flag that varies, which is why stay_on_top can read the state
// back from windowFlags.
Qt::WindowFlags picture_window_flags(bool stay_on_top) {
    Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint;
    if (stay_on_top)
        flags |= Qt::WindowStaysOnTopHint;
    return flags;
}

// Memo texts keep CR LF line breaks, as the settings file gives them back;
// the dialog's text box works with LF alone.
QString memo_for_editing(QString text) {
    return text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

QString memo_from_editing(QString text) {
    // Bringing everything to LF first keeps an existing CR LF from turning into CR CR LF: "a\r\nb"
    // becomes "a\nb" and then "a\r\nb" again.
    return memo_for_editing(text).replace(u'\n', QLatin1String("\r\n"));
}

QFont qfont_of(const MemoFont& memo) {
    QFont font(memo.face);
    // A stored size below 1 becomes 1 point, since setPointSize takes only positive sizes.
    font.setPointSize(qMax(1, memo.size));
    font.setBold(memo.style & MemoFont::bold);
    font.setItalic(memo.style & MemoFont::italic);
    font.setUnderline(memo.style & MemoFont::underline);
    font.setStrikeOut(memo.style & MemoFont::strike_out);
    return font;
}

MemoFont memo_font_of(const QFont& font, quint32 color) {
    MemoFont memo;
    memo.face = font.family();
    // pointSize() is -1 for a font sized in pixels; the bound turns that into 1.
    memo.size = qMax(1, font.pointSize());
    memo.color = color;
    // Each style bit comes from its own font property; no other bits of the old style are kept.
    memo.style = (font.bold() ? MemoFont::bold : 0) | (font.italic() ? MemoFont::italic : 0) |
                 (font.underline() ? MemoFont::underline : 0) |
                 (font.strikeOut() ? MemoFont::strike_out : 0);
    return memo;
}

// The cursor of a pen: drawn here rather than shipped, its tip at the
// bottom-left where the stroke is drawn.
QCursor make_pen_cursor() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPolygonF body{{2, 29}, {5, 21}, {22, 4}, {27, 9}, {10, 26}};
    painter.setPen(QPen(Qt::black, 1.2));
    painter.setBrush(QColor(255, 230, 120));
    painter.drawPolygon(body);
    painter.setBrush(Qt::black);
    painter.drawPolygon(QPolygonF{{2, 29}, {3.5, 25}, {6, 27.5}});
    // The hotspot (2, 29) is the point of the black tip, so a stroke starts exactly where the tip
    // shows.
    return QCursor(pixmap, 2, 29);
}

const QCursor& pen_cursor() {
    // Built once, on first use, and shared by every paper.
    static const QCursor cursor = make_pen_cursor();
    return cursor;
}

} // namespace

// The dialogs are reached through replaceable static functions, so other code can supply answers
// without showing a dialog. An empty path means nothing was chosen.
std::function<QString(QWidget*)> Tfrmpict::choose_picture_file = [](QWidget* parent) {
    return QFileDialog::getOpenFileName(parent, QString(), QString(), picture_file_filter());
};

std::function<std::optional<MemoFont>(QWidget*, const MemoFont&)> Tfrmpict::choose_memo_font =
    [](QWidget* parent, const MemoFont& current) -> std::optional<MemoFont> {
    // A cancelled font dialog gives no font. A chosen font keeps the current colour, because
    // colour is asked for separately.
    const auto chosen = ask_for_font(qfont_of(current), parent, QFontDialog::ScalableFonts);
    if (!chosen)
        return std::nullopt;
    return memo_font_of(*chosen, current.color);
};

std::function<std::optional<QColor>(QWidget*, const QColor&, const QString&)>
    Tfrmpict::choose_color = [](QWidget* parent, const QColor& current, const QString& title) {
        return ask_for_color(current, parent, title);
    };

Tfrmpict::Tfrmpict(PictureHost& host, QWidget* owner)
    : QWidget(owner, picture_window_flags(false)), host_(host),
      translucent_(compositing_manager_running()) {
    // With a compositing manager the window is see-through wherever the layer is; without one,
    // push_layer masks the window instead.
    setAttribute(Qt::WA_TranslucentBackground, translucent_);
    setAttribute(Qt::WA_NoSystemBackground, translucent_);
    setAcceptDrops(true);
    // Mouse tracking delivers moves with no button held, so the pen cursor can follow the Shift
    // key while the mouse only hovers.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    imgsrc_ = placeholder_picture();
    // created_ comes from the host clock's current day count, which gives both the window title
    // and the paper id behind the stroke file.
    set_created(to_day_count(host_.clock().now()));
    resize(placeholder_width, placeholder_height);
    create_menu();
    translate_window(this);
}

void Tfrmpict::create_menu() {
    PopupMenu1 = new QMenu(this);
    auto add = [this](const QString& caption, void (Tfrmpict::*handler)(),
                      const QKeySequence& shortcut = {}) {
        QAction* action = PopupMenu1->addAction(caption, this, handler);
        if (!shortcut.isEmpty()) {
            action->setShortcut(shortcut);
            // The shortcuts work while the paper is active, menu open or not.
            addAction(action);
        }
        return action;
    };
    // The action pointers are kept so that refresh_menu can tick and enable them.
    SetMinimumsize1 = add(QStringLiteral("Set Maximum size ..."), &Tfrmpict::SetMinimumsize1Click);
    stayontop1 = add(QStringLiteral("Stay on top"), &Tfrmpict::stayontop1Click);
    pin1 = add(QStringLiteral("Pin"), &Tfrmpict::pin1Click);
    Pincolor1 = add(QStringLiteral("Pin color"), &Tfrmpict::Pincolor1Click);
    Rotate1 = add(QStringLiteral("Rotate"), &Tfrmpict::Rotate1Click);
    Frame1 = add(QStringLiteral("Frame"), &Tfrmpict::Frame1Click);
    PopupMenu1->addSeparator();
    Openpictur1 = add(QStringLiteral("Open picture..."), &Tfrmpict::Openpictur1Click,
                      QKeySequence(Qt::CTRL | Qt::Key_O));
    paste1 = add(QStringLiteral("Paste picture"), &Tfrmpict::paste1Click,
                 QKeySequence(Qt::CTRL | Qt::Key_V));
    PopupMenu1->addSeparator();
    memo1 =
        add(QStringLiteral("Memo ..."), &Tfrmpict::memo1Click, QKeySequence(Qt::CTRL | Qt::Key_M));
    Font1 =
        add(QStringLiteral("Font..."), &Tfrmpict::Font1Click, QKeySequence(Qt::CTRL | Qt::Key_F));
    PopupMenu1->addSeparator();
    Pencolor1 = add(QStringLiteral("Pen color..."), &Tfrmpict::Pencolor1Click);
    Penclear2 = add(QStringLiteral("Pen clear"), &Tfrmpict::Penclear2Click);
    Penclear1 = add(QStringLiteral("Pen undo"), &Tfrmpict::Penclear1Click,
                    QKeySequence(Qt::CTRL | Qt::Key_Z));
    PopupMenu1->addSeparator();
    close1 = add(QStringLiteral("Remove"), &Tfrmpict::close1Click);
    // Only these three show a tick, and refresh_menu sets it from the fields before each showing.
    for (QAction* checkable : {stayontop1, pin1, Frame1})
        checkable->setCheckable(true);
    // Without a notification area the program's menu is reachable from here.
    if (QMenu* program_menu = host_.program_menu()) {
        PopupMenu1->addSeparator();
        PopupMenu1->addMenu(program_menu);
    }
}

// Setting the creation time also renames the window, so the title follows the paper id.
void Tfrmpict::set_created(double created) {
    created_ = created;
    setWindowTitle(paper_id());
}

QString Tfrmpict::paper_id() const {
    return paper_id_of_day_count(created_);
}

// The stroke file follows the paper id, so it changes whenever set_created gives the paper another
// creation time.
QString Tfrmpict::stroke_file() const {
    return stroke_file_path(host_.program_folder(), paper_id());
}

PictureEntry Tfrmpict::entry() const {
    PictureEntry e;
    // The position is read from the window and stay-on-top from its flags; the rest are plain
    // fields.
    e.left = x();
    e.top = y();
    e.max_size = max_size;
    e.stay_on_top = stay_on_top();
    e.picture_path = picture_path;
    e.memo_text = memo_text;
    e.font_face = font.face;
    e.font_size = font.size;
    // Colours are stored as int; apply_stored_fields and apply_stored_memo mask them back to 24
    // bits.
    e.font_color = int(font.color);
    e.font_style = font.style;
    e.pin = pin;
    e.pin_color = pin_color;
    e.created = created_;
    e.pen_color = int(pen_color);
    e.frame = frame;
    return e;
}

void Tfrmpict::apply_stored_fields(const PictureEntry& e) {
    move(e.left, e.top);
    // Kept even when the file is missing now (a drive not mounted, say), so
    // the picture comes back once the file is there again.
    picture_path = e.picture_path;
    max_size = e.max_size;
    pin = e.pin;
    pin_color = e.pin_color;
    set_created(e.created);
    // Only the low 24 bits of the stored pen colour are kept, like the colour an end marker
    // carries after reading.
    pen_color = quint32(e.pen_color) & 0xffffff;
    frame = e.frame;
}

void Tfrmpict::apply_stored_memo(const PictureEntry& e) {
    font.face = e.font_face;
    font.size = e.font_size;
    font.color = quint32(e.font_color) & 0xffffff;
    font.style = e.font_style;
    memo_text = e.memo_text;
}

bool Tfrmpict::picture_is_png() const {
    return has_png_extension(picture_path);
}

bool Tfrmpict::stay_on_top() const {
    return windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

bool Tfrmpict::load_picture(const QString& path) {
    // Loads with max_size as the limit. Only an unreadable file shows an error; any other status
    // besides loaded fails quietly.
    PictureLoad loaded = load_picture_file(path, max_size);
    if (loaded.status == PictureLoad::unreadable)
        host_.show_error(loaded.error);
    if (loaded.status != PictureLoad::loaded)
        return false;
    picture_path = path;
    imgsrc_ = std::move(loaded.picture);
    // On success the base is rendered again, but memo and strokes are not drawn here, which is why
    // callers follow with refresh_overlays.
    Button3Click();
    return true;
}

void Tfrmpict::Button3Click() {
    RenderedLayer rendered = render_base(imgsrc_, {pin, pin_color, frame}, picture_path);
    has_alpha_ = rendered.has_alpha;
    // base_ must copy the layer before the layer is moved into layer_. In the other order, base_
    // would receive the moved-from image.
    base_ = rendered.layer;
    layer_ = std::move(rendered.layer);
    push_layer(layer_);
}

void Tfrmpict::draw_memo_on(QImage& target, const QString& text) const {
    // The memo is laid out for layer_'s size, whichever image it is drawn on.
    draw_memo(target, text, font, layer_.size(), picture_is_png());
}

QImage Tfrmpict::base_with_memo() const {
    QImage image = base_;
    draw_memo_on(image, memo_text);
    return image;
}

void Tfrmpict::refresh_overlays() {
    // Draws over the current layer_ without clearing it first, so it belongs right after
    // Button3Click or a load, as in render_all.
    if (!memo_text.isEmpty()) {
        draw_memo_on(layer_, memo_text);
        push_layer(layer_);
    }
    if (!strokes_.empty()) {
        draw_strokes(layer_, strokes_, pen_color);
        push_layer(layer_);
    }
}

void Tfrmpict::render_all() {
    Button3Click();
    refresh_overlays();
}

void Tfrmpict::show_strokes_over(QImage start) {
    // Used when only the strokes or the pen colour changed. The caller passes the base with its
    // memo, so the picture is not rendered again.
    layer_ = std::move(start);
    draw_strokes(layer_, strokes_, pen_color);
    push_layer(layer_);
}

void Tfrmpict::push_layer(const QImage& image) {
    // A fixed size makes the window take the layer's size exactly and keeps the user from resizing
    // it.
    if (image.size() != size())
        setFixedSize(image.size());
    // Without a compositing manager transparent pixels would show black: the
    // window is cut to the pixels that show something instead, and those are
    // painted over the desktop's colour.
    if (!translucent_)
        setMask(visible_region(image));
    update();
    Q_EMIT changed();
}

void Tfrmpict::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Source mode writes the layer's alpha into the window instead of blending it over the old
    // contents.
    if (translucent_)
        painter.setCompositionMode(QPainter::CompositionMode_Source);
    else
        painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.drawImage(0, 0, layer_);
}

bool Tfrmpict::event(QEvent* event) {
    const QEvent::Type type = event->type();
    // Each activation tells the host which paper is active.
    if (type == QEvent::WindowActivate)
        host_.picture_paper_activated(this);
    if (type == QEvent::Move || type == QEvent::Show || type == QEvent::Hide)
        Q_EMIT changed();
    return QWidget::event(event);
}

void Tfrmpict::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Once: showing again after "Stay on top" made a new native window must
    // not bring back a stroke the user undid, which the file still holds.
    if (!event->spontaneous() && !strokes_read_) {
        strokes_ = read_stroke_file(stroke_file());
        strokes_read_ = true;
    }
}

void Tfrmpict::closeEvent(QCloseEvent* event) {
    // Alt+F4 and the like do not take a picture away; "Remove" does.
    event->ignore();
}

void Tfrmpict::close1Click() {
    // Removing only hides the paper; closeEvent refuses every close.
    hide();
}

void Tfrmpict::refresh_menu() {
    pin1->setChecked(pin);
    Frame1->setChecked(frame);
    stayontop1->setChecked(stay_on_top());
    // A picture with its own alpha is shown as it is: no pin, no turning, no
    // scaling.
    const bool own_alpha = picture_is_png() && has_alpha_;
    for (QAction* action : {pin1, Rotate1, SetMinimumsize1, Pincolor1})
        action->setEnabled(!own_alpha);
}

void Tfrmpict::contextMenuEvent(QContextMenuEvent* event) {
    // No menu opens while drawing or while Shift is held, since Shift belongs to the pen.
    if (drawing_ || (event->modifiers() & Qt::ShiftModifier))
        return;
    refresh_menu();
    PopupMenu1->exec(event->globalPos());
}

void Tfrmpict::SetMinimumsize1Click() {
    Tfrmexp dialog(Tfrmexp::max_pict_size, this);
    dialog.fill_max_pict_page({max_size, false});
    if (dialog.exec() != Tfrmexp::ok)
        return;
    const MaxPictPageValues page = dialog.max_pict_page();
    // The chosen size is bounded to 50 .. 2000, so an entry of 10 becomes 50.
    max_size = qBound(smallest_max_size, page.max_size, largest_max_size);
    if (page.as_default)
        host_.set_default_picture_size(max_size);
    // The picture is reloaded at the new size only if its file still exists, and the overlays are
    // then drawn on the fresh base.
    if (QFileInfo::exists(picture_path) && load_picture(picture_path))
        refresh_overlays();
}

void Tfrmpict::stayontop1Click() {
    const bool on = !stay_on_top();
    const bool shown = isVisible();
    // Changing the flag makes a new native window, which shows hidden.
    setWindowFlags(picture_window_flags(on));
    if (shown)
        show();
    // render_all pushes the layer again, so its size and mask are applied to the new native
    // window.
    render_all();
    stayontop1->setChecked(stay_on_top());
}

void Tfrmpict::pin1Click() {
    pin = !pin;
    pin1->setChecked(pin);
    render_all();
}

void Tfrmpict::Pincolor1Click() {
    // Cycles through four pin colours: 0, 1, 2, 3, then back to 0.
    pin_color = (pin_color + 1) % 4;
    render_all();
}

void Tfrmpict::Frame1Click() {
    frame = !frame;
    Frame1->setChecked(frame);
    render_all();
}

void Tfrmpict::Rotate1Click() {
    // Turns the source picture, not the shown layer, so pin and frame are rendered afresh on the
    // turned picture before memo and strokes go over it.
    imgsrc_ = rotate_clockwise(imgsrc_);
    render_all();
}

void Tfrmpict::Openpictur1Click() {
    const QString path = choose_picture_file(this);
    if (path.isEmpty())
        return;
    load_picture(path);
    // A newly loaded base has neither memo nor strokes, so both are drawn again.
    refresh_overlays();
}

void Tfrmpict::paste1Click() {
    const QImage image = QGuiApplication::clipboard()->image();
    if (image.isNull())
        return;
    const QString clip = QDir(host_.program_folder()).filePath(QStringLiteral("clip"));
    QDir().mkpath(clip);
    // The clipboard image is saved as a BMP in the clip folder, named from the current time's
    // paper id. picture_path then names a file that outlives the clipboard.
    const QString path =
        QDir(clip).filePath(QStringLiteral("~%1.bmp").arg(::paper_id(host_.clock().now())));
    // Converting to RGB888 first means the saved BMP has no alpha.
    if (!image.convertToFormat(QImage::Format_RGB888).save(path, "BMP")) {
        host_.show_error(QStringLiteral("Cannot save the pasted picture as %1.").arg(path));
        return;
    }
    load_picture(path);
    refresh_overlays();
}

void Tfrmpict::drop_files(const QStringList& paths) {
    if (paths.isEmpty())
        return;
    load_picture(paths.first());
    refresh_overlays();
    for (qsizetype i = 1; i < paths.size(); ++i) {
        // The first file loads into this paper and each further one opens a new paper, staggered:
        // the second at (120, 120), the third at (140, 140).
        const int offset = 100 + 20 * int(i);
        host_.create_picture_paper(offset, offset, paths[i], host_.default_picture_size());
    }
}

void Tfrmpict::browse_folder(int step) {
    if (picture_path.isEmpty())
        return;
    const QFileInfo current(picture_path);
    const QString folder = current.absolutePath();
    // step goes to neighbour_picture, which picks a neighbour of the current file name among
    // folder_pictures' list for the folder.
    const QString next = neighbour_picture(folder_pictures(folder), current.fileName(), step);
    if (next.isEmpty())
        return;
    const QString path = QDir(folder).filePath(next);
    // A failed load leaves picture_path as it was, so browsing continues from the old file.
    if (QFileInfo::exists(path) && load_picture(path))
        refresh_overlays();
}

void Tfrmpict::memo1Click() {
    Tfrmexp dialog(Tfrmexp::memotext, this);
    // Each edit in the dialog redraws the memo on a copy of base_. Strokes are left out of the
    // preview.
    dialog.preview_memo = [this](const QString& text) {
        layer_ = base_;
        draw_memo_on(layer_, memo_from_editing(text));
        push_layer(layer_);
    };
    // The dialog's font button uses the same handler as the menu, and that handler renders the
    // paper again.
    dialog.choose_memo_font = [this] { Font1Click(); };
    dialog.fill_memo_page(memo_for_editing(memo_text));
    // The page previews the memo on this paper: leave it in sight.
    dialog.place_beside(frameGeometry());
    // Cancelling keeps the old text. render_all runs either way, which replaces the preview with
    // the stored memo and the strokes.
    if (dialog.exec() == Tfrmexp::ok)
        memo_text = memo_from_editing(dialog.memo_page());
    render_all();
}

void Tfrmpict::Font1Click() {
    const std::optional<MemoFont> chosen = choose_memo_font(this, font);
    if (!chosen)
        return;
    font = *chosen;
    // The colour is asked for after the font. Cancelling the colour dialog keeps the new font with
    // the previous colour.
    if (const auto color = choose_color(this, to_qcolor(font.color), QStringLiteral("Font color")))
        font.color = from_qcolor(*color);
    render_all();
}

void Tfrmpict::Pencolor1Click() {
    const auto color = choose_color(this, to_qcolor(pen_color), QStringLiteral("Pen color"));
    if (!color)
        return;
    pen_color = from_qcolor(*color);
    // Only the strokes need redrawing, over the unchanged base and memo. Finished strokes keep
    // their marker colours; only an unfinished stroke takes the new pen_color.
    show_strokes_over(base_with_memo());
}

void Tfrmpict::Penclear1Click() {
    undo_last_stroke(strokes_);
    show_strokes_over(base_with_memo());
    // The file keeps the undone stroke until the next finished stroke
    // rewrites it, unless nothing is left.
    if (strokes_.empty())
        QFile::remove(stroke_file());
}

void Tfrmpict::Penclear2Click() {
    // Drops every stroke and deletes the file at once.
    strokes_.clear();
    show_strokes_over(base_with_memo());
    QFile::remove(stroke_file());
}

void Tfrmpict::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // Shift with any button starts a stroke. A plain left press is only remembered, so that a
    // later move can tell a drag from a click.
    if (event->modifiers() & Qt::ShiftModifier) {
        start_stroke(at);
        return;
    }
    if (event->button() == Qt::LeftButton)
        press_at_ = event->globalPosition().toPoint();
}

void Tfrmpict::mouseMoveEvent(QMouseEvent* event) {
    // On every move the cursor follows the Shift state: the pen while it is held, the default
    // otherwise.
    setCursor(event->modifiers() & Qt::ShiftModifier ? pen_cursor() : QCursor());
    if (drawing_) {
        const QPoint at = event->position().toPoint();
        // Each move appends a point to the unfinished stroke and redraws only that stroke over the
        // backdrop.
        strokes_.push_back({at.x(), at.y()});
        show_current_stroke();
    } else if (moving_) {
        move(event->globalPosition().toPoint() - move_offset_);
    } else if (press_at_ && (event->buttons() & Qt::LeftButton)) {
        start_move(event->globalPosition().toPoint());
    }
}

void Tfrmpict::start_move(const QPoint& mouse_at) {
    // Moves shorter than the start-drag distance, in Manhattan length, leave the press pending.
    if ((mouse_at - *press_at_).manhattanLength() < QApplication::startDragDistance())
        return;
    // A click only activates the paper; a drag moves it. The window manager
    // moves it as by a title bar; where it cannot, the paper follows the
    // mouse itself.
    const QPoint pressed = *press_at_;
    // Cleared before asking the window manager, so later moves do not try to start the move again.
    press_at_.reset();
    if (windowHandle() && windowHandle()->startSystemMove())
        return;
    moving_ = true;
    // The press point relative to the window's corner; keeping it lets the paper follow the mouse
    // without jumping.
    move_offset_ = pressed - pos();
    move(mouse_at - move_offset_);
}

void Tfrmpict::mouseReleaseEvent(QMouseEvent*) {
    // A release ends drawing, moving and any pending press; a stroke is finished only if one was
    // being drawn.
    moving_ = false;
    press_at_.reset();
    if (drawing_)
        finish_stroke();
    drawing_ = false;
}

// The finished strokes are drawn once, onto the backdrop; each move then
// draws only the stroke in hand over it, however many points lie below.
void Tfrmpict::start_stroke(QPoint at) {
    drawing_ = true;
    backdrop_ = base_with_memo();
    // Any points already after the last marker join the new stroke, because show_current_stroke
    // draws everything from stroke_start_ on.
    stroke_start_ = finished_entries(strokes_);
    draw_strokes(backdrop_, Strokes(strokes_.begin(), strokes_.begin() + stroke_start_), pen_color);
    // The press point is the stroke's first point; a stroke with no moves shows as a one-pixel
    // dash.
    strokes_.push_back({at.x(), at.y()});
}

void Tfrmpict::show_current_stroke() {
    layer_ = backdrop_;
    draw_strokes(layer_, Strokes(strokes_.begin() + stroke_start_, strokes_.end()), pen_color);
    push_layer(layer_);
}

void Tfrmpict::finish_stroke() {
    // The marker records pen_color as the stroke's colour, and the whole list is then rewritten.
    // If writing fails, the error is shown, but the strokes stay in memory.
    strokes_.push_back({end_marker_x, qint32(pen_color)});
    show_current_stroke();
    if (const QString error = write_stroke_file(stroke_file(), strokes_); !error.isEmpty())
        host_.show_error(error);
}

void Tfrmpict::keyPressEvent(QKeyEvent* event) {
    if (event->modifiers() & Qt::ShiftModifier)
        setCursor(pen_cursor());
    QWidget::keyPressEvent(event);
}

void Tfrmpict::keyReleaseEvent(QKeyEvent* event) {
    // Any key release goes back to the default cursor; the next mouse move sets it again from the
    // Shift state.
    unsetCursor();
    QWidget::keyReleaseEvent(event);
}

void Tfrmpict::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    // Wheel down, a negative delta, steps forward through the folder and wheel up steps back. The
    // event is passed on either way.
    if (delta != 0 && rect().contains(event->position().toPoint()))
        browse_folder(delta < 0 ? 1 : -1);
    event->ignore();
}

void Tfrmpict::dragEnterEvent(QDragEnterEvent* event) {
    // Only drags carrying URLs are accepted; dropEvent then keeps only the local files among them.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void Tfrmpict::dropEvent(QDropEvent* event) {
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    drop_files(paths);
    event->acceptProposedAction();
}
