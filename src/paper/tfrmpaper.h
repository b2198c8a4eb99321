#pragma once

#include "hue_target.h"
#include "paper_file.h"
#include "paper_layout.h"
#include "paper_record.h"
#include "paper_resize.h"
#include "paper_text.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class CanvasView;
class PaperEditing;
class PaperHost;
class QAction;
class QLabel;
class QMenu;
class QTextDocument;
class TitleButton;

// A text paper on the desktop: a frameless tool window with a coloured title
// bar carrying small buttons, and the rich text below it. The user moves it by
// its title bar and resizes it by its edges; both snap to other papers.
class Tfrmpaper : public QWidget, public HueTarget {
    Q_OBJECT
public:
    Tfrmpaper(PaperHost& host, QWidget* owner);
    ~Tfrmpaper() override;

    QString paper_id() const;
    const QString& title() const { return record_.title; }
    void set_title(const QString& title);
    // Replaces the text with plain text in the paper's font as it is now,
    // which the text keeps whatever default font the paper gets later.
    void set_plain_text(const QString& text);
    // Attaches a script file and shows the button that runs it.
    void set_script_path(const QString& path);
    double created() const { return record_.created; }
    // Takes over a creation moment: the paper's id and window caption follow.
    void set_created(double created);

    // The record as it would be saved now, from the window's state.
    PaperRecord record() const;
    // Applies a record read from a paper file, with the paper's text.
    void load_content(PaperFileContent content, bool script_exists);

    PaperText* memo1 = nullptr;
    QLabel* Label1 = nullptr;
    TitleButton* btn_lock = nullptr;
    TitleButton* btn_scr = nullptr;
    TitleButton* btn_exp = nullptr;
    TitleButton* btn_up = nullptr;
    TitleButton* btn_close3 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    // The text menu and the other commands on the text.
    PaperEditing* editing = nullptr;

    // Writes the paper file; the user hears of a failure. Returns whether the
    // paper file now holds the paper.
    bool save1Click();
    // Writes the paper file. Returns an empty string, or what went wrong.
    QString save_paper();
    // What the paper file of the record and the paper's text holds.
    QByteArray file_bytes(const PaperRecord& record) const;
    void apply_edit_settings();
    void apply_layout(const PaperColors& colors, int width, int height);

    // The named colour sets, by their menu index.
    void apply_color_set(int index);
    void btn_lockClick();
    void btn_upClick();
    void Image1DblClick();
    void ShowScrollBar1Click();
    void AutoResize1Click();

    bool locked() const;
    bool stay_on_top() const { return record_.stay_on_top; }
    bool rolled() const { return record_.rolled_height > 0; }
    bool scroll_bars_shown() const;
    const PaperColors& colors() const override { return record_.colors; }
    // The colours the paper is painted in: its own, or blended when it shows
    // faded on a desktop that cannot blend windows.
    PaperColors shown_colors() const;
    void apply_colors(const PaperColors& colors) override;
    void Customcolor1Click();
    const PaperGeometry& layout() const { return geometry_; }
    QSize minimum_paper_size() const { return minimum_size_; }
    void show_paper_menu(const QPoint& screen_pos);

    // Expiry: the dialog (from btn_exp and the menu), and the action the main
    // timer fires once the moment has passed.
    void btn_expMouseDown();
    void Setexire1Click() { btn_expMouseDown(); }
    double expire_date() const { return record_.expire_date; }
    int expire_action() const { return record_.expire_action; }
    bool expiry_fired() const { return expiry_fired_; }
    void expire();
    // How opaque the paper shows, 1 when it has not faded. A desktop that
    // blends windows gets the window's opacity; on one that cannot, the
    // paper's colours are blended toward the desktop's.
    void show_opacity(double opacity);
    double shown_opacity() const { return opacity_; }

    // Scripts: the script button, its menu and the settings dialog's page.
    const QString& script_path() const { return record_.script_path; }
    int script_interval() const { return record_.script_interval; }
    int script_output() const { return record_.script_output; }
    // When the script last ran or was asked to, on the clock's now_ms scale.
    qint64 script_last_run() const { return script_last_run_; }
    void set_script_last_run(qint64 ms) { script_last_run_ = ms; }
    // Seconds between runs of the script by the timer; 0 = no repeat.
    void set_script_interval(int seconds);
    // A mouse button pressed and released on the script button: on release
    // the left button runs the script with "-button" (or stops it while it
    // runs), any other only compiles it.
    void btn_scrMouseDown(Qt::MouseButton button);
    void btn_scrMouseUp(Qt::MouseButton button);
    void Openscript1Click();
    void Configurescript1Click();
    void Script1Click();
    // "Stop script", in the script menu while a script of this paper runs.
    void Stopscript1Click();
    // A script runs for this paper, or has ended: the script button and menu
    // offer to stop it meanwhile.
    void show_script_running(bool running);
    bool script_running() const;
    // A script's output or error report: the paper's whole text becomes its
    // plain text followed by the addition, shown in place of any HTML view.
    void add_script_text(const QString& addition, bool enable_lock);
    QMenu* PopupMenuScript = nullptr;

    // Removal: the close button (Shift held or not at the release) and the
    // menu's "Remove this". A paper whose file cannot be written stays on the
    // screen: c1Click returns whether it went to the trash can.
    void btn_closeMouseUp(bool shift);
    bool c1Click();
    bool deleting() const { return deleting_; }

    // Moves and resizes the window, snapped to the other papers while the
    // setting snap is on: mouse drags and a new paper's place go through
    // here. "Arrange papers" does not: it puts papers exactly in its columns.
    void place(const QRect& proposed);

    // The bitmap scripts draw on, made on first use and kept at the window's
    // size. Nothing shows of it until it is pushed.
    QImage& draw_bitmap();
    bool has_draw_bitmap() const { return !draw_bitmap_.isNull(); }
    // Shows the bitmap as the whole window, transparent parts included, with
    // the text and the background hidden (canvas mode). False when there is
    // no bitmap or the paper is hidden.
    bool push_layer();
    bool canvas_shown() const;
    // Leaves canvas mode: the window looks like a paper again.
    void leave_canvas();
    // Pixels of the key colour become holes in the window, from the next
    // layout on; none without a key.
    void set_color_key(std::optional<QColor> key) { color_key_ = key; }

Q_SIGNALS:
    // Something the paper file keeps besides the text changed: the place,
    // the size, the colours, a flag, the title, the script, or the document
    // itself was replaced. Edits of the text show in the document.
    void changed();
    // The paper file is about to be written; then it was, from this record.
    void about_to_write();
    void written(const PaperRecord& record);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void create_buttons();
    void create_menu();
    void create_script_menu();
    bool script_button_event(QEvent* event);
    void run_recent_script(const QString& path);
    void run_from_button(Qt::MouseButton button);
    QString script_button_hint() const;
    void refresh_menu_checks();
    void update_title_label();
    // The window's shape: the paper's outline, or in canvas mode what the
    // bitmap shows.
    void apply_shape();
    void set_stay_on_top(bool on);
    // Shows the document as the paper's text; the paper owns it from now on.
    void take_document(std::unique_ptr<QTextDocument> document);
    // Keeps the text's wrap mode fitting the document's text as it changes.
    void follow_wrap_mode(QTextDocument* document);
    // Closes the paper for good and moves its file to the desktop's trash.
    void delete_for_good();
    QString write_paper_file(const PaperRecord& record);

    PaperHost& host_;
    PaperRecord record_;
    // The file the paper was loaded from when its name is not the paper id:
    // it goes once the paper's own file is written.
    QString retired_file_;
    PaperGeometry geometry_;
    QSize minimum_size_;
    int label_cell_height_ = 0; // the cell height Label1's font was made for
    bool deleting_ = false;
    // The expiry has fired since it was last set or since the start.
    bool expiry_fired_ = false;
    double opacity_ = 1.0;
    bool colors_blended_ = false; // faded on a desktop that cannot blend windows
    qint64 script_last_run_ = 0;
    // The document as a script's output last left it: plain text, until
    // anything else changes it. Output is then only added at its end, so
    // a script printing many lines takes time growing with their number.
    QPointer<QTextDocument> plain_document_;
    QMetaObject::Connection plain_watch_;
    bool adding_script_text_ = false;
    QMenu* recent_scripts_menu_ = nullptr;

    // Mouse drags: moving by the title bar or resizing by an edge.
    bool moving_ = false;
    QPoint move_offset_;
    DragMode drag_mode_ = DragMode::none;
    DragStart drag_start_;
    bool refocus_after_drag_ = false;

    QImage draw_bitmap_;
    CanvasView* canvas_ = nullptr;
    std::optional<QColor> color_key_;

    QAction* lock_action_ = nullptr;
    QAction* stay_on_top_action_ = nullptr;
    QAction* title_action_ = nullptr;
    QAction* scroll_bar_action_ = nullptr;
    QAction* text_mode_action_ = nullptr;
    QAction* text_mode_separator_ = nullptr;
};
