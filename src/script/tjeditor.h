#pragma once

#include <QJSValue>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QJSEngine;
class QWidget;
class Tfrmpaper;

// The paper object of scripts, "Memo": what a script reads and changes of the
// paper whose script is running at the moment of each call. It keeps no
// state of its own, so one native object serves every Memo a script makes.
//
// Scripts see it through constructor(): `new Memo()` gives an object whose
// properties are this object's and whose methods pass their arguments, as
// many as the script gave, to call().
//
// Its properties and methods are called on the script engine's thread; all
// they do to papers and windows runs through on_ui, on the user-interface
// thread, with values the engine no longer holds.
class TJEditor : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE set_text)
    Q_PROPERTY(QString title READ title WRITE set_title)
    Q_PROPERTY(int left READ left WRITE set_left)
    Q_PROPERTY(int top READ top WRITE set_top)
    Q_PROPERTY(int width READ width WRITE set_width)
    Q_PROPERTY(int height READ height WRITE set_height)
    Q_PROPERTY(QString id READ id)
    Q_PROPERTY(double handle READ handle)
    Q_PROPERTY(double edithandle READ edithandle)
    Q_PROPERTY(int selstart READ selstart WRITE set_selstart)
    Q_PROPERTY(bool topmost READ topmost WRITE set_topmost)
    Q_PROPERTY(bool rolled READ rolled WRITE set_rolled)

public:
    // current_paper names the paper whose script runs; program_folder holds
    // the trust list of scripts that may open web pages.
    TJEditor(QJSEngine& engine, std::function<Tfrmpaper*()> current_paper, QString program_folder,
             QObject* parent = nullptr);

    // The script constructor "Memo", to be made a global of the engine.
    QJSValue constructor();

    // Runs the method with the script's arguments (an array).
    Q_INVOKABLE QJSValue call(const QString& method, const QJSValue& arguments);
    // Sets the property to what a script assigned, read as the methods read
    // their arguments.
    Q_INVOKABLE void assign(const QString& name, const QJSValue& value);

    QString text() const;
    void set_text(const QString& text);
    QString title() const;
    void set_title(const QString& title);
    int left() const;
    void set_left(int left);
    int top() const;
    void set_top(int top);
    int width() const;
    void set_width(int width);
    int height() const;
    void set_height(int height);
    QString id() const;
    double handle() const;
    double edithandle() const;
    int selstart() const;
    void set_selstart(int position);
    bool topmost() const;
    void set_topmost(bool on);
    bool rolled() const;
    void set_rolled(bool on);

    // Asks for a colour, starting from the current one; nothing when the user
    // cancels. The custom colours are the paper's five. Tests replace it.
    std::function<std::optional<QColor>(QWidget* parent, const QColor& initial,
                                        const QList<QColor>& custom)>
        choose_color;
    // Makes a web view on the paper (see web_view.h). Tests replace it.
    std::function<QWidget*(QWidget* parent)> make_web_view;
    // Runs work on the user-interface thread and returns once it is done;
    // false when it could not run (the program is ending). The script host
    // replaces it; by default the work runs on the calling thread.
    std::function<bool(const std::function<void()>& work)> on_ui =
        [](const std::function<void()>& work) {
            work();
            return true;
        };
    // Runs a question or dialog that waits for the user; the script host can
    // stop counting the run's time meanwhile.
    std::function<void(const std::function<void()>& ask)> wait_for_user =
        [](const std::function<void()>& ask) { ask(); };

private:
    using Arguments = QList<QJSValue>;
    QJSValue ShowAsHtml(const Arguments& a);
    QJSValue ShowAsHtmlOnIE(const Arguments& a);
    QJSValue ShowAsText(const Arguments& a);
    QJSValue GetColor(const Arguments& a);
    QJSValue SetColor(const Arguments& a);
    QJSValue SetColorByDialog(const Arguments& a);
    QJSValue SetTrColor(const Arguments& a);
    QJSValue DrawPNG(const Arguments& a);
    QJSValue FillPie(const Arguments& a);
    QJSValue DrawArc(const Arguments& a);
    QJSValue DrawText(const Arguments& a);
    QJSValue Update(const Arguments& a);
    QJSValue Clear(const Arguments& a);

    // The trust check before a script opens web pages; false when the user
    // says no.
    bool script_trusted(Tfrmpaper& paper);
    void throw_error(const QString& message);
    void relayout(Tfrmpaper& paper);
    // Runs the work with the paper whose script runs, on the user-interface
    // thread; nothing without a paper.
    void with_paper(const std::function<void(Tfrmpaper&)>& work) const;
    template <class T> T read(T fallback, const std::function<T(Tfrmpaper&)>& what) const {
        with_paper([&](Tfrmpaper& paper) { fallback = what(paper); });
        return fallback;
    }

    QJSEngine& engine_;
    std::function<Tfrmpaper*()> current_paper_;
    QString program_folder_;
};
