/*
 * Gives scripts a Memo object. constructor() evaluates a small script that wraps this native
 * object: its getters and setters reach this class's Qt properties, and its methods pass their
 * arguments to call(). call() looks the method up by name, copies the arguments into values free
 * of the engine, and runs the method through on_ui; what a script assigns to a property arrives
 * through assign(). Each property and method works on whatever paper current_paper_ returns at
 * that moment, and without a paper it does nothing. Dialogs run through wait_for_user, and
 * ShowAsHtmlOnIE first checks the script's digest against a trust list in the program folder.
 */
#include "tjeditor.h"

#include "font_choice.h"

#include "memo_rules.h"
#include "message_box.h"
#include "paper_drawing.h"
#include "paper_editing.h"
#include "script_rules.h"
#include "tfrmpaper.h"
#include "web_view.h"
#include "whole_file.h"

#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJSEngine>
#include <QMetaProperty>
#include <QScreen>
#include <QTextEdit>
#include <QUrl>

#include <array>

namespace {

// Makes the constructor: each Memo reads the native object's properties and
// hands what a script assigns to them over untouched, to be read as the
// methods read their arguments; its methods hand their arguments over as one
// array, so the native side sees how many the script gave.
const char* const memo_source = R"JS((function (native, properties, writable, methods) {
    function Memo() {
        if (!(this instanceof Memo))
            return new Memo();
    }
    properties.forEach(function (name, index) {
        var access = { enumerable: true, get: function () { return native[name]; } };
        if (writable[index])
            access.set = function (value) { native.assign(name, value); };
        Object.defineProperty(Memo.prototype, name, access);
    });
    methods.forEach(function (name) {
        Memo.prototype[name] = function () {
            return native.call(name, Array.prototype.slice.call(arguments));
        };
    });
    return Memo;
}))JS";

// Sizes stay between the paper's minimum and what a screen could hold.
constexpr int largest_side = 16384;

using Method = QJSValue (TJEditor::*)(const QList<QJSValue>&);

// Maps a script's colour index to a field: 0 paper, 1 bar, 2 font, 3 title, 4 edge.
constexpr std::array<quint32 PaperColors::*, 5> paper_color_fields{
    &PaperColors::paper_color, &PaperColors::bar_color, &PaperColors::font_color,
    &PaperColors::title_color, &PaperColors::edge_color};

// Negative indexes and indexes from 5 up are not colour indexes.
bool is_color_index(qint64 index) {
    return index >= 0 && index < qint64(paper_color_fields.size());
}

// Checks only the listed positions; each caller checks the argument count before it calls this.
bool numbers(const QList<QJSValue>& a, std::initializer_list<int> indexes) {
    for (int index : indexes) {
        if (!is_script_number(a[index]))
            return false;
    }
    return true;
}

// An argument as a value that needs no engine, so that the user-interface
// thread can read it: an object as its text, which the script's own toString
// makes here, on the engine's thread.
QJSValue detached(const QJSValue& value) {
    // Booleans and numbers keep their type, and null and undefined stay as they are; anything
    // else, arrays and objects included, becomes text.
    if (value.isBool())
        return QJSValue(value.toBool());
    if (value.isNumber())
        return QJSValue(value.toNumber());
    if (value.isNull())
        return QJSValue(QJSValue::NullValue);
    if (value.isUndefined())
        return QJSValue();
    return QJSValue(value.toString());
}

// Fills in optional trailing arguments: DrawText called with exactly 11 arguments gets style 0 and
// alignment 0.
QJSValue argument_or(const QList<QJSValue>& a, int index, int fallback) {
    return index < a.size() ? a[index] : QJSValue(fallback);
}

// The position nearest to the one asked for at which the whole paper lies on
// the desktop (or its top left corner, for a paper larger than the desktop).
QPoint on_desktop(const QWidget& paper, QPoint asked) {
    // virtualGeometry spans every screen of the desktop, not just the paper's own screen.
    const QRect desktop = paper.screen()->virtualGeometry();
    // With a desktop 1920 wide starting at 0 and a paper 400 wide, x is held between 0 and 1520,
    // so 1800 becomes 1520 and -50 becomes 0. A paper 2500 wide gets qMax(0, -580) = 0 as its
    // upper bound, so its x is 0.
    return {qBound(desktop.left(), asked.x(),
                   qMax(desktop.left(), desktop.right() + 1 - paper.width())),
            qBound(desktop.top(), asked.y(),
                   qMax(desktop.top(), desktop.bottom() + 1 - paper.height()))};
}

} // namespace

TJEditor::TJEditor(QJSEngine& engine, std::function<Tfrmpaper*()> current_paper,
                   QString program_folder, QObject* parent)
    : QObject(parent), make_web_view(make_paper_web_view), engine_(engine),
      current_paper_(std::move(current_paper)), program_folder_(std::move(program_folder)) {
    setObjectName(QStringLiteral("Memo"));
    choose_color = [](QWidget* parent, const QColor& initial,
                      const QList<QColor>& custom) -> std::optional<QColor> {
        // The paper's five colours fill the dialog's first custom-colour slots before the question
        // is asked.
        for (int index = 0; index < custom.size(); ++index)
            QColorDialog::setCustomColor(index, custom[index]);
        return ask_for_color(initial, parent, QString());
    };
}

QJSValue TJEditor::constructor() {
    // newQObject would otherwise let the engine take ownership of an object with no parent and
    // delete it once no script value refers to it.
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
    QJSValue properties = engine_.newArray();
    QJSValue writable = engine_.newArray();
    const QMetaObject* meta = metaObject();
    // Only the properties this class declares are listed, from propertyOffset on, so QObject's own
    // objectName stays hidden; properties[i] and writable[i] describe the same property.
    for (int index = meta->propertyOffset(); index < meta->propertyCount(); ++index) {
        const quint32 at = quint32(index - meta->propertyOffset());
        properties.setProperty(at, QString::fromLatin1(meta->property(index).name()));
        writable.setProperty(at, meta->property(index).isWritable());
    }
    QJSValue methods = engine_.newArray();
    // Must name the same methods as the table in call(). A name only in that table cannot be
    // reached from scripts, and a name only here returns no_result.
    const char* const names[] = {"ShowAsHtml", "ShowAsHtmlOnIE",   "ShowAsText", "GetColor",
                                 "SetColor",   "SetColorByDialog", "SetTrColor", "DrawPNG",
                                 "FillPie",    "DrawArc",          "DrawText",   "Update",
                                 "Clear"};
    quint32 at = 0;
    for (const char* name : names)
        methods.setProperty(at++, QString::fromLatin1(name));
    // Compiled under the own-code file name, so an error raised inside the wrapper is reported at
    // the script's calling line; calling the evaluated function with the four values returns the
    // Memo constructor.
    return engine_.evaluate(QString::fromLatin1(memo_source), own_code_file(QStringLiteral("memo")))
        .call({engine_.newQObject(this), properties, writable, methods});
}

QJSValue TJEditor::call(const QString& method, const QJSValue& arguments) {
    static const QHash<QString, Method> methods{
        {"ShowAsHtml", &TJEditor::ShowAsHtml}, {"ShowAsHtmlOnIE", &TJEditor::ShowAsHtmlOnIE},
        {"ShowAsText", &TJEditor::ShowAsText}, {"GetColor", &TJEditor::GetColor},
        {"SetColor", &TJEditor::SetColor},     {"SetColorByDialog", &TJEditor::SetColorByDialog},
        {"SetTrColor", &TJEditor::SetTrColor}, {"DrawPNG", &TJEditor::DrawPNG},
        {"FillPie", &TJEditor::FillPie},       {"DrawArc", &TJEditor::DrawArc},
        {"DrawText", &TJEditor::DrawText},     {"Update", &TJEditor::Update},
        {"Clear", &TJEditor::Clear},
    };
    // An unknown name yields a null member pointer, and the call then returns no_result.
    const Method run = methods.value(method);
    if (!run)
        return no_result();
    QList<QJSValue> list;
    const int count = arguments.property(QStringLiteral("length")).toInt();
    // Each element is copied here, on the engine's thread, so that the work inside on_ui never
    // touches engine values.
    for (int index = 0; index < count; ++index)
        list.append(detached(arguments.property(quint32(index))));
    // Only the two views that need a file name throw when given no arguments; every other method
    // checks its own count. Memo.ShowAsHtml() throws an EThrow error with the message "ShowAsHtml
    // needs filename: ".
    if (list.isEmpty() && (run == &TJEditor::ShowAsHtml || run == &TJEditor::ShowAsHtmlOnIE)) {
        throw_error(method + QStringLiteral(" needs filename: "));
        return no_result();
    }
    QJSValue result = no_result();
    // If on_ui cannot run the work, result stays no_result.
    on_ui([&] { result = (this->*run)(list); });
    return result;
}

void TJEditor::assign(const QString& name, const QJSValue& value) {
    // A variable the script never set changes nothing.
    if (value.isUndefined() || value.isNull())
        return;
    const QMetaObject* meta = metaObject();
    // An unknown name gives index -1 and an invalid property, which is not writable, so nothing is
    // written. Read-only properties such as id never get here, because the wrapper gives them no
    // setter.
    const QMetaProperty property = meta->property(meta->indexOfProperty(name.toLatin1()));
    if (property.isWritable())
        property.write(this, property_value(property.metaType(), value));
}

void TJEditor::throw_error(const QString& message) {
    // The name is set on the error object so that a script's catch sees "EThrow" together with the
    // message.
    QJSValue error = engine_.newErrorObject(QJSValue::GenericError, message);
    error.setProperty(QStringLiteral("name"), QStringLiteral("EThrow"));
    engine_.throwError(error);
}

// Applies the layout again at the paper's current colours and size; used after the title and the
// colour key change.
void TJEditor::relayout(Tfrmpaper& paper) {
    paper.apply_layout(paper.colors(), paper.width(), paper.height());
}

// Properties. Without a paper there is nothing to read or change.

void TJEditor::with_paper(const std::function<void(Tfrmpaper&)>& work) const {
    // The paper is looked up inside the work, on the user-interface thread, so the paper that is
    // used is the one current when the work runs.
    on_ui([&] {
        if (Tfrmpaper* paper = current_paper_())
            work(*paper);
    });
}

// Lines end in CR LF, as in everything else scripts see of the paper's text.
QString TJEditor::text() const {
    return read<QString>({}, [](Tfrmpaper& paper) {
        return paper.memo1->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    });
}

void TJEditor::set_text(const QString& text) {
    with_paper([&](Tfrmpaper& paper) { paper.set_plain_text(text); });
}

QString TJEditor::title() const {
    return read<QString>({}, [](Tfrmpaper& paper) { return paper.title(); });
}

void TJEditor::set_title(const QString& title) {
    with_paper([&](Tfrmpaper& paper) {
        paper.set_title(title);
        relayout(paper);
    });
}

int TJEditor::left() const {
    return read<int>(0, [](Tfrmpaper& paper) { return paper.x(); });
}

void TJEditor::set_left(int left) {
    // Only x changes, and the result is moved back so that the whole paper stays on the desktop.
    with_paper([&](Tfrmpaper& paper) { paper.move(on_desktop(paper, {left, paper.y()})); });
}

int TJEditor::top() const {
    return read<int>(0, [](Tfrmpaper& paper) { return paper.y(); });
}

void TJEditor::set_top(int top) {
    with_paper([&](Tfrmpaper& paper) { paper.move(on_desktop(paper, {paper.x(), top})); });
}

int TJEditor::width() const {
    return read<int>(0, [](Tfrmpaper& paper) { return paper.width(); });
}

void TJEditor::set_width(int width) {
    with_paper([&](Tfrmpaper& paper) {
        // The width is held between the paper's minimum and 16384; a script asking for 0 gets the
        // minimum width.
        paper.apply_layout(paper.colors(),
                           qBound(paper.minimum_paper_size().width(), width, largest_side),
                           paper.height());
    });
}

int TJEditor::height() const {
    return read<int>(0, [](Tfrmpaper& paper) { return paper.height(); });
}

void TJEditor::set_height(int height) {
    with_paper([&](Tfrmpaper& paper) {
        paper.apply_layout(paper.colors(), paper.width(),
                           qBound(paper.minimum_paper_size().height(), height, largest_side));
    });
}

QString TJEditor::id() const {
    return read<QString>({}, [](Tfrmpaper& paper) { return paper.paper_id(); });
}

// The text control is no window of its own here: both handles name the
// paper's window.
double TJEditor::handle() const {
    return read<double>(0.0, [](Tfrmpaper& paper) { return double(paper.effectiveWinId()); });
}

double TJEditor::edithandle() const {
    return read<double>(0.0,
                        [](Tfrmpaper& paper) { return double(paper.memo1->effectiveWinId()); });
}

int TJEditor::selstart() const {
    return read<int>(0, [](Tfrmpaper& paper) { return paper.memo1->textCursor().position(); });
}

void TJEditor::set_selstart(int position) {
    with_paper([&](Tfrmpaper& paper) {
        QTextCursor cursor = paper.memo1->textCursor();
        // characterCount includes the document's final paragraph separator, so the last valid
        // position is one less: a selstart of 1000 in "abc" lands at 3.
        cursor.setPosition(qBound(0, position, paper.memo1->document()->characterCount() - 1));
        paper.memo1->setTextCursor(cursor);
    });
}

bool TJEditor::topmost() const {
    return read<bool>(false, [](Tfrmpaper& paper) { return paper.stay_on_top(); });
}

void TJEditor::set_topmost(bool on) {
    with_paper([&](Tfrmpaper& paper) {
        // The toggle is called only when the state differs, so assigning the current value changes
        // nothing.
        if (paper.stay_on_top() != on)
            paper.btn_upClick();
    });
}

bool TJEditor::rolled() const {
    return read<bool>(false, [](Tfrmpaper& paper) { return paper.rolled(); });
}

void TJEditor::set_rolled(bool on) {
    with_paper([&](Tfrmpaper& paper) {
        // As with topmost, the handler runs only when the wanted state differs from the current
        // one.
        if (paper.rolled() != on)
            paper.Image1DblClick();
    });
}

// Views.

// The two views are given a file name: call() has thrown without one.
QJSValue TJEditor::ShowAsHtml(const Arguments& a) {
    if (Tfrmpaper* paper = current_paper_())
        paper->editing->show_html(a[0].toString());
    return no_result();
}

QJSValue TJEditor::ShowAsHtmlOnIE(const Arguments& a) {
    Tfrmpaper* paper = current_paper_();
    // Nothing is shown when there is no paper or when the user aborts at the trust question.
    if (!paper || !script_trusted(*paper))
        return no_result();
    PaperEditing& editing = *paper->editing;
    // The web view is made on the first call for a paper and stored in the paper's editing part;
    // later calls reuse it.
    if (!editing.web_view()) {
        QWidget* view = make_web_view(paper);
        editing.set_web_view(view, [view] { return web_view_busy(view); });
    }
    editing.show_web_view();
    const QString target = a[0].toString();
    const QFileInfo file(target);
    if (file.isFile())
        navigate_web_view(editing.web_view(), QUrl::fromLocalFile(file.absoluteFilePath()));
    else if (target.toLower().contains(QLatin1String("://")))
        navigate_web_view(editing.web_view(), QUrl(target));
    return no_result();
}

bool TJEditor::script_trusted(Tfrmpaper& paper) {
    // Trust rests on the digest of the script file's contents, so a script that has been edited
    // since it was verified is asked about again.
    const QString script = paper.record().script_path;
    QFile file(script);
    const QString digest = script_digest(file.open(QIODevice::ReadOnly) ? file.readAll() : "");
    const QString list_path =
        QDir(program_folder_).filePath(QStringLiteral("verified_scripts.txt"));
    QFile list(list_path);
    // A list that is missing or cannot be read counts as empty, so the question is asked.
    const QByteArray listed = list.open(QIODevice::ReadOnly) ? list.readAll() : QByteArray();
    list.close();
    if (digest_listed(listed, digest))
        return true;

    // The enum below gives verify 0, run once 1 and abort 2. Any other answer, -1 included, leaves
    // the script running this time without adding it to the list.
    int answer = -1;
    wait_for_user([&] {
        answer = MessageBoxes::choose(
            &paper, QStringLiteral("confirm script : ") + QFileInfo(script).fileName(),
            QStringLiteral("are you sure to connect to the Internet via InternetExplorer "
                           "Compornent?\n"
                           "Internet Explorer コンポーネントにより予期しない外部との通信が可能に"
                           "なります。信頼の置けるスクリプトのみ実行してください。"),
            {{QStringLiteral("Verify. 次回から確認しない"), 180},
             {QStringLiteral("Run Once. 今回だけ実行"), 160},
             {QStringLiteral("Abort. 実行しない"), 120}});
    });
    // The values follow the order of the three buttons passed to choose.
    enum { verify, run_once, abort };
    if (answer == abort)
        return false;
    if (answer == verify) {
        // The list only grows: it is written whole with the new line, and
        // replaces the old one only once all of it is on the disk.
        // Should the disk refuse, the script still goes on this time.
        write_whole_file(list_path, list_with_digest(listed, digest));
    }
    return true;
}

QJSValue TJEditor::ShowAsText(const Arguments&) {
    if (Tfrmpaper* paper = current_paper_())
        paper->editing->show_text();
    return no_result();
}

// Colours.

QJSValue TJEditor::GetColor(const Arguments& a) {
    Tfrmpaper* paper = current_paper_();
    // Too few arguments or no paper gives no result, while an index that is not a number gives
    // failed_result.
    if (a.size() < 1 || !paper)
        return no_result();
    if (!numbers(a, {0}))
        return failed_result();
    const qint64 index = script_integer(a[0]);
    // An index outside 0 to 4 also gives no result; index 2, for example, returns the font colour
    // as an unsigned number.
    if (!is_color_index(index))
        return no_result();
    return QJSValue(uint(paper->colors().*paper_color_fields[index]));
}

QJSValue TJEditor::SetColor(const Arguments& a) {
    Tfrmpaper* paper = current_paper_();
    if (a.size() < 2 || !paper)
        return no_result();
    if (!numbers(a, {0, 1}))
        return failed_result();
    const qint64 index = script_integer(a[0]);
    PaperColors colors = paper->colors();
    if (is_color_index(index))
        colors.*paper_color_fields[index] = quint32(script_integer(a[1])) & 0xffffff;
    // The layout is applied even when the index is out of range, with the colours unchanged.
    paper->apply_layout(colors, paper->width(), paper->height());
    return no_result();
}

QJSValue TJEditor::SetColorByDialog(const Arguments& a) {
    Tfrmpaper* paper = current_paper_();
    if (a.size() < 1 || !paper)
        return no_result();
    if (!numbers(a, {0}))
        return failed_result();
    const qint64 index = script_integer(a[0]);
    PaperColors colors = paper->colors();
    if (is_color_index(index)) {
        QList<QColor> custom;
        // All five current colours go into the custom slots in index order, and the dialog starts
        // from the colour at the chosen index.
        for (quint32 PaperColors::*field : paper_color_fields)
            custom.append(to_qcolor(colors.*field));
        std::optional<QColor> chosen;
        wait_for_user([&] { chosen = choose_color(paper, custom[index], custom); });
        // On cancel the colour stays as it was, but the layout is still applied.
        if (chosen)
            colors.*paper_color_fields[index] = from_qcolor(*chosen);
    }
    paper->apply_layout(colors, paper->width(), paper->height());
    return no_result();
}

QJSValue TJEditor::SetTrColor(const Arguments& a) {
    Tfrmpaper* paper = current_paper_();
    if (a.size() < 2 || !paper)
        return no_result();
    if (!numbers(a, {1}))
        return failed_result();
    // A truthy first argument turns the colour key on, using the colour in the second; a falsy one
    // clears it, yet the second must still be a number.
    const bool on = a[0].toBool();
    paper->set_color_key(on ? std::optional<QColor>(to_qcolor(quint32(script_integer(a[1]))))
                            : std::nullopt);
    relayout(*paper);
    return no_result();
}

// Drawing.

QJSValue TJEditor::DrawPNG(const Arguments& a) {
    Tfrmpaper* paper = current_paper_();
    if (!paper)
        return no_result();
    // Only positions 1 and 2 are type-checked; the source rectangle and the later numbers are read
    // as script_pixels and script_real make them.
    if (a.size() < 7 || !numbers(a, {1, 2}) || !QFileInfo(a[0].toString()).isFile())
        return failed_result();
    QImage& bitmap = paper->draw_bitmap();
    const QImage picture(a[0].toString());
    // A file that cannot be read as an image still reports done.
    if (picture.isNull())
        return done_result();
    const QPoint at(script_pixels(a[1]), script_pixels(a[2]));
    const QRect source(script_pixels(a[3]), script_pixels(a[4]), script_pixels(a[5]),
                       script_pixels(a[6]));
    // picture_form chooses the form from the argument count alone; a[7] and a[8] are read only by
    // scaled_into, and a[9] to a[11] only by turned_whole.
    switch (picture_form(int(a.size()))) {
    case PictureForm::scaled_into:
        draw_picture(bitmap, picture, QRect(at, QSize(script_pixels(a[7]), script_pixels(a[8]))),
                     source);
        break;
    case PictureForm::turned_whole:
        draw_turned_picture(bitmap, picture, at,
                            at + QPointF(script_real(a[9]), script_real(a[10])),
                            script_real(a[11]));
        break;
    case PictureForm::own_size_at:
        // Draws the source rectangle at its own size, with its top left corner at the given point.
        draw_picture(bitmap, picture, QRect(at, source.size()), source);
        break;
    }
    return done_result();
}

QJSValue TJEditor::FillPie(const Arguments& a) {
    Tfrmpaper* paper = current_paper_();
    if (!paper)
        return no_result();
    if (a.size() < 7 || !numbers(a, {1, 2}))
        return failed_result();
    // Argument 0 is the colour as one integer, arguments 1 to 4 are the x, y, width and height of
    // the rectangle, and 5 and 6 go to fill_pie as they are.
    fill_pie(paper->draw_bitmap(), color_of_integer(script_integer(a[0])),
             QRectF(script_real(a[1]), script_real(a[2]), script_real(a[3]), script_real(a[4])),
             script_real(a[5]), script_real(a[6]));
    return done_result();
}

QJSValue TJEditor::DrawArc(const Arguments& a) {
    Tfrmpaper* paper = current_paper_();
    if (!paper)
        return no_result();
    if (a.size() < 8 || !numbers(a, {1, 2}))
        return failed_result();
    // Argument 1 goes to draw_arc before the rectangle, which arguments 2 to 5 give.
    draw_arc(paper->draw_bitmap(), color_of_integer(script_integer(a[0])), script_real(a[1]),
             QRectF(script_real(a[2]), script_real(a[3]), script_real(a[4]), script_real(a[5])),
             script_real(a[6]), script_real(a[7]));
    return done_result();
}

QJSValue TJEditor::DrawText(const Arguments& a) {
    Tfrmpaper* paper = current_paper_();
    if (!paper)
        return no_result();
    if (a.size() < 11 || !numbers(a, {1, 2}))
        return failed_result();
    TextLook look;
    // Argument order: 0 text, 1 and 2 the box's position, 3 size, 4 to 7 the colour components, 8
    // family, 9 and 10 the box's width and height, 11 and 12 the optional style and alignment.
    look.family = a[8].toString();
    look.size = script_real(a[3]);
    look.style = int(script_integer(argument_or(a, 11, 0)));
    look.alignment = int(script_integer(argument_or(a, 12, 0)));
    look.color = color_of_components(script_integer(a[4]), script_integer(a[5]),
                                     script_integer(a[6]), script_integer(a[7]));
    draw_text(paper->draw_bitmap(), a[0].toString(),
              QRectF(script_real(a[1]), script_real(a[2]), script_real(a[9]), script_real(a[10])),
              look);
    return done_result();
}

QJSValue TJEditor::Update(const Arguments&) {
    Tfrmpaper* paper = current_paper_();
    if (!paper)
        return no_result();
    // A paper that is hidden or has no drawing bitmap reports failure; otherwise the result is
    // whatever push_layer returns.
    if (!paper->has_draw_bitmap() || !paper->isVisible())
        return failed_result();
    return QJSValue(paper->push_layer());
}

QJSValue TJEditor::Clear(const Arguments&) {
    Tfrmpaper* paper = current_paper_();
    if (!paper)
        return no_result();
    // The drawing layer is cleared to transparency, not to the paper colour.
    paper->draw_bitmap().fill(Qt::transparent);
    return done_result();
}
