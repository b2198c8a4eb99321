#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the online exchange sends and how it reads what comes back, as plain
// functions: no network here.

// A form value as the exchange sends it: a space, "#", "%", "*", "<", ">",
// "[", "]", "&", "=", "+", every byte below 33 and every byte above 128
// become "%" and two upper-case hex digits; other bytes stay.
QByteArray encode_form_value(const QByteArray& value);

// Every byte as "%" and two upper-case hex digits, letters and digits too.
QByteArray percent_encode_bytes(const QByteArray& bytes);

// The login form: user name and password, each encoded as a form value.
QByteArray login_body(const QString& user, const QByteArray& password);

// One paper as the exchange sends it.
struct OnlinePost {
    QString title;
    QString body; // plain text, lines separated by CR LF
    quint32 paper_color = 0;
    QString paper_id;
};

// "<xml>" and the posts, "</xml>", all on one line.
QByteArray build_document(const QList<OnlinePost>& posts);

// The form that stores the document on the server.
QByteArray submit_body(const QByteArray& document);

// What the fetched document says of one post: title, body, paper id and
// colour as found between their tags, still encoded.
struct FetchedPost {
    QString title;
    QString body;
    QString paper_id;
    QString color;
};

// The script that takes a fetched document apart, run in the script engine:
// its function "process" returns one comma text line per post.
extern const QString fetch_parsing_script;

// Splits the lines the parsing script returns: each a comma text of four
// fields. Missing fields are empty.
QList<FetchedPost> read_post_list(const QString& lines);

// A title or body of a fetched post as text: percent-decoded, read as UTF-8.
QString decode_post_text(const QString& encoded);

// The creation moment (a day count) a paper id of 17 digits names, when it
// is a valid date and time.
std::optional<double> moment_of_paper_id(const QString& paper_id);

// The paper menu's colour set whose paper colour a fetched post names, or
// nothing for any other value.
std::optional<int> color_set_of_post(const QString& color);

// The synchronisation list's line of a paper: the first 30 characters of its
// text, and for a changed paper an arrow and the first 50 of the fetched text.
QString changed_paper_item(const QString& text, const QString* fetched_body);

// The first 30 characters of a new post's text, for the list of new posts.
QString new_post_item(const QString& body);
