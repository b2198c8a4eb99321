#pragma once

#include "text_style.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QTextDocument>

#include <climits>
#include <functional>
#include <memory>
#include <optional>

class PaperHost;
class QColor;
class QDropEvent;
class QFont;
class QMimeData;
class QRect;
class QTextBrowser;
class QWheelEvent;
class TextMenu;
class Tfrmpaper;

// What the user does to a text paper's text beyond typing: the text menu and
// its commands, the title dialog, the wheel, links, dropped files, and the
// way back from an HTML or web view to the text.
class PaperEditing : public QObject {
    Q_OBJECT
public:
    PaperEditing(Tfrmpaper& paper, PaperHost& host);
    ~PaperEditing() override;

    TextMenu& text_menu() { return *text_menu_; }

    void undo1Click();
    void cut1Click();
    void copy1Click();
    void paste1Click();
    void selectall1Click();
    void bolder1Click() { toggle_style(TextStyle::bold); }
    void Italic1Click() { toggle_style(TextStyle::italic); }
    void Underline1Click() { toggle_style(TextStyle::underline); }
    void StrikeOut1Click() { toggle_style(TextStyle::strike_out); }
    void Font1Click();
    void resetstyle1Click();
    void Insertdate1Click();
    void save1Click();
    // "Set Title ...".
    void showdate1Click();
    // "reset to TEXT mode".
    void HTMLview1Click();
    // A script's way back to the text: as "reset to TEXT mode", and the HTML
    // view forgets its page.
    void show_text();

    // The views a script can show in place of the text. The web view is the
    // paper's own and goes when the text comes back; the HTML view stays for
    // later use. busy tells whether the web view is still loading.
    void set_html_view(QWidget* view);
    void set_web_view(QWidget* view, std::function<bool()> busy);
    // Whether a view or a script's drawing covers the text now.
    bool view_shown() const;
    // Shows the HTML file in the HTML view, made on first use, in place of
    // the text; a missing file leaves the view empty.
    void show_html(const QString& file);
    QTextBrowser* html_view() const;
    void hide_html_view();
    QWidget* web_view() const { return web_view_; }
    // Shows the web view in place of the text.
    void show_web_view();
    // Keeps the views where the text is.
    void place_views(const QRect& text_place);
    // Underlines the addresses once the program is idle again, for text
    // added piece by piece without the text control telling: a script's
    // output would otherwise have the whole text searched for every piece.
    // Only the text from the position on has changed.
    void underline_urls_later(int from);

    // A file dropped on the paper; a picture goes into the text at
    // `text_pos` (in the text's viewport), else at the caret.
    void drop_file(const QString& path, std::optional<QPoint> text_pos = std::nullopt);

    // Ask the user for a font and for the text's colour, starting from the
    // given ones; nothing when the user cancels. Tests replace them.
    std::function<std::optional<QFont>(const QFont& initial, QWidget* parent)> choose_font;
    std::function<std::optional<QColor>(const QColor& initial, QWidget* parent)> choose_color;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void toggle_style(TextStyle style);
    // Underlines the addresses in the blocks from the one at `from` to the
    // one at `to` without touching the text's own formats, which the paper
    // file keeps; the addresses in other blocks are kept as they are.
    void underline_urls(int from, int to);
    // Underlines the addresses where the text changed since the last time:
    // typing into a long text searches the block typed into, not the text.
    void underline_changed_urls();
    void scroll_extra(const QWheelEvent& event);
    bool open_link_at(const QPoint& viewport_pos);
    bool take_drop(QWidget* target, QEvent* event);
    void insert_picture_file(const QString& path);
    void watch_web_view(QObject* object);
    bool in_web_view(QObject* object) const;
    // Sends Ctrl+M to the web view's widget that had the Enter key.
    void send_ctrl_m(QObject* receiver);
    void make_html_view();
    void show_view(QWidget* view);

    Tfrmpaper& paper_;
    PaperHost& host_;
    std::unique_ptr<TextMenu> text_menu_;
    QPointer<QWidget> html_view_;
    QPointer<QWidget> web_view_;
    std::function<bool()> web_view_busy_;
    bool urls_pending_ = false;
    int urls_from_ = 0;
    // The document whose changes are noted, and the stretch they cover.
    QPointer<QTextDocument> watched_document_;
    int changed_from_ = INT_MAX;
    int changed_to_ = -1;
};
