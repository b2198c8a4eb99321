#pragma once

#include "memo_text.h"
#include "picture_entry.h"
#include "picture_render.h"
#include "strokes.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QWidget>

#include <functional>
#include <optional>

class PictureHost;
class QAction;
class QMenu;

// A picture paper: a frameless window without title bar or buttons showing
// one picture with a soft shadow, optionally a pin, a white mat, a memo text
// and pen strokes. Everything it shows is composed into one 32-bit image with
// alpha, the layer, which blends with the desktop behind it. It is moved by
// dragging, drawn on with Shift held, and commanded through its menu.
class Tfrmpict : public QWidget {
    Q_OBJECT
public:
    Tfrmpict(PictureHost& host, QWidget* owner);

    // The creation moment (a day count) gives the paper id, which is the
    // window caption and names the stroke file.
    double created() const { return created_; }
    void set_created(double created);
    QString paper_id() const;

    // The paper as its settings entry stores it.
    PictureEntry entry() const;
    // Takes the stored fields that come before showing: the place, picture
    // path, creation moment, maximum size, pin, pin colour, pen colour and
    // frame.
    void apply_stored_fields(const PictureEntry& entry);
    // The memo text and its font, from a stored entry.
    void apply_stored_memo(const PictureEntry& entry);

    // Loads, fits and shows the picture file. False when the file is missing,
    // not a picture type the paper reads, or cannot be decoded (the user is
    // told why); the paper then stays as it was.
    bool load_picture(const QString& path);
    // Composes the layer anew from the picture and its decorations.
    void Button3Click();
    // Draws the memo text and the strokes over a fresh base render.
    void refresh_overlays();
    // Base render and overlays: what every decoration command ends with.
    void render_all();

    bool stay_on_top() const;

    // Menu commands.
    void SetMinimumsize1Click();
    void stayontop1Click();
    void pin1Click();
    void Pincolor1Click();
    void Rotate1Click();
    void Frame1Click();
    void Openpictur1Click();
    void paste1Click();
    void memo1Click();
    void Font1Click();
    void Pencolor1Click();
    void Penclear2Click();
    void Penclear1Click();
    void close1Click();
    // Files dropped on the paper: the first is shown here, each other one
    // becomes a new picture paper.
    void drop_files(const QStringList& paths);
    // The wheel's step through the pictures of the folder: 1 next, -1 back.
    void browse_folder(int step);
    // Refreshes the menu's checks and enabled states as opening it does.
    void refresh_menu();

    const QImage& layer() const { return layer_; }
    const QImage& picture() const { return imgsrc_; }
    bool has_alpha() const { return has_alpha_; }
    const Strokes& strokes() const { return strokes_; }
    QString stroke_file() const;

    QString picture_path;
    int max_size = 180;
    bool pin = true;
    int pin_color = 0;
    bool frame = false;
    quint32 pen_color = 0;
    QString memo_text; // lines end in CR LF
    MemoFont font;

    QMenu* PopupMenu1 = nullptr;
    QAction* SetMinimumsize1 = nullptr;
    QAction* stayontop1 = nullptr;
    QAction* pin1 = nullptr;
    QAction* Pincolor1 = nullptr;
    QAction* Rotate1 = nullptr;
    QAction* Frame1 = nullptr;
    QAction* Openpictur1 = nullptr;
    QAction* paste1 = nullptr;
    QAction* memo1 = nullptr;
    QAction* Font1 = nullptr;
    QAction* Pencolor1 = nullptr;
    QAction* Penclear2 = nullptr;
    QAction* Penclear1 = nullptr;
    QAction* close1 = nullptr;

    // The dialogs the commands ask, replaceable by tests. Each gives nothing
    // when the user cancels.
    static std::function<QString(QWidget* parent)> choose_picture_file;
    static std::function<std::optional<MemoFont>(QWidget* parent, const MemoFont& current)>
        choose_memo_font;
    static std::function<std::optional<QColor>(QWidget* parent, const QColor& current,
                                               const QString& title)>
        choose_color;

Q_SIGNALS:
    // Something its settings entry keeps changed: what it shows, its place,
    // whether it is shown.
    void changed();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void create_menu();
    // Shows the image as the window's content; the window takes its size.
    void push_layer(const QImage& image);
    // The layer from the base with the memo text drawn over it.
    QImage base_with_memo() const;
    void draw_memo_on(QImage& target, const QString& text) const;
    // The base with the memo text and every stroke: what the window shows
    // after a pen command.
    void show_strokes_over(QImage start);
    void start_stroke(QPoint at);
    void show_current_stroke();
    void finish_stroke();
    bool picture_is_png() const;

    PictureHost& host_;
    double created_ = 0;
    QImage imgsrc_;
    QImage layer_;
    QImage base_;
    QImage backdrop_;
    bool has_alpha_ = false;
    bool drawing_ = false;
    // Where the stroke in hand begins in strokes_; the backdrop holds the
    // strokes before it.
    std::ptrdiff_t stroke_start_ = 0;
    Strokes strokes_;
    bool strokes_read_ = false;
    // Without a compositing manager the layer is shown over the desktop's
    // colour, cut to its visible pixels.
    bool translucent_ = false;
    void start_move(const QPoint& mouse_at);
    // Where the left button went down, until a drag begins or it is released.
    std::optional<QPoint> press_at_;
    // A drag that the window manager did not take over.
    bool moving_ = false;
    QPoint move_offset_;
};
