/*
 * Builds the bytes the online exchange sends and reads apart the lines it gets back. Going out,
 * build_document wraps each post's byte-escaped title and body in tags, and login_body or
 * submit_body form-encode the result through encode_form_value. Coming in, read_post_list splits
 * the parsing script's lines, and decode_post_text, moment_of_paper_id and color_set_of_post read
 * the fields.
 */
#include "online_rules.h"

#include "comma_text.h"
#include "date_time.h"
#include "paper_colors.h"
#include "percent.h"

#include <QRegularExpression>

namespace {

constexpr int paper_id_length = 17;
constexpr int changed_text_length = 30;
constexpr int fetched_text_length = 50;

QByteArray hex_byte(uchar byte) {
    static const char digits[] = "0123456789ABCDEF";
    const char encoded[] = {'%', digits[byte >> 4], digits[byte & 0xf]};
    return QByteArray(encoded, 3);
}

bool needs_encoding(uchar byte) {
    // "&", "=" and "+" are encoded too: the server reads standard form
    // encoding, which would otherwise cut a value at "&" or read "+" as a
    // space.
    static const QByteArray special(" #%*<>[]&=+");
    return byte < 33 || byte > 128 || special.contains(char(byte));
}

QString escape_xml_free(const QByteArray& bytes) {
    // Every byte becomes an escape, so a title or body can never carry a "<" or "&" that would
    // break the surrounding tags.
    return QString::fromLatin1(percent_encode_bytes(bytes));
}

int part(const QString& id, int from, int length) {
    return id.mid(from, length).toInt();
}

} // namespace

QByteArray encode_form_value(const QByteArray& value) {
    QByteArray encoded;
    // The input size is only a lower bound: each encoded byte adds three bytes instead of one, so
    // "a b" becomes the five bytes "a%20b".
    encoded.reserve(value.size());
    for (const char c : value) {
        const auto byte = uchar(c);
        encoded += needs_encoding(byte) ? hex_byte(byte) : QByteArray(1, c);
    }
    return encoded;
}

QByteArray percent_encode_bytes(const QByteArray& bytes) {
    QByteArray encoded;
    encoded.reserve(bytes.size() * 3);
    for (const char c : bytes)
        encoded += hex_byte(uchar(c));
    return encoded;
}

QByteArray login_body(const QString& user, const QByteArray& password) {
    // The keys are written as they stand and are not passed through encode_form_value. Only the
    // user name, as UTF-8, and the password are encoded.
    return "data[User][username]=" + encode_form_value(user.toUtf8()) +
           "&data%5BUser%5D%5Bpassword%5D=" + encode_form_value(password);
}

QByteArray build_document(const QList<OnlinePost>& posts) {
    QString document = QStringLiteral("<xml>");
    for (const OnlinePost& post : posts) {
        // The colour goes in as a decimal number and the paper id is inserted unencoded; only the
        // title and body are escaped.
        document +=
            QStringLiteral("<post><title>%1</title><body>%2</body><color>%3</color>"
                           "<paperid>%4</paperid></post>")
                .arg(escape_xml_free(post.title.toUtf8()), escape_xml_free(post.body.toUtf8()),
                     QString::number(post.paper_color), post.paper_id);
    }
    document += QStringLiteral("</xml>");
    return document.toUtf8();
}

QByteArray submit_body(const QByteArray& document) {
    // The whole document is form-encoded, tags included, so the "%" of the already escaped title
    // and body travels as "%25".
    return "data[Param][xmldata]=" + encode_form_value(document);
}

QList<FetchedPost> read_post_list(const QString& lines) {
    QList<FetchedPost> posts;
    // Accepts CR LF, CR or LF as line ends and skips empty lines. value() yields an empty string
    // for each field a short line lacks, and fields are taken in the order title, body, paper id,
    // colour.
    for (const QString& line :
         lines.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")), Qt::SkipEmptyParts)) {
        const QStringList f = read_comma_text(line);
        posts.append({f.value(0), f.value(1), f.value(2), f.value(3)});
    }
    return posts;
}

QString decode_post_text(const QString& encoded) {
    return QString::fromUtf8(percent_decode(encoded.toUtf8()));
}

std::optional<double> moment_of_paper_id(const QString& paper_id) {
    // Only digits: a paper made from any other id would get a different id
    // from its moment, and every later fetch would offer the post again.
    static const QRegularExpression digits(QStringLiteral("^\\d{17}$"));
    if (!digits.match(paper_id).hasMatch())
        return std::nullopt;
    // The 17 digits are read as year (4 digits), then month, day, hour, minute and second (2
    // each), then milliseconds (3). A month of "13" passes the pattern but fails the validity
    // check below and gives nothing.
    const QDate date(part(paper_id, 0, 4), part(paper_id, 4, 2), part(paper_id, 6, 2));
    const QTime time(part(paper_id, 8, 2), part(paper_id, 10, 2), part(paper_id, 12, 2),
                     part(paper_id, 14, 3));
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return to_day_count(CalendarMoment{date, time.msecsSinceStartOfDay()});
}

std::optional<int> color_set_of_post(const QString& color) {
    for (int index = 0; index < int(paper_color_sets.size()); ++index) {
        // Compares the whole string with the decimal paper colour, so "0" followed by the number
        // matches no set. The first matching index wins.
        if (color == QString::number(paper_color_sets[index].colors.paper_color))
            return index;
    }
    return std::nullopt;
}

QString changed_paper_item(const QString& text, const QString* fetched_body) {
    QString item = text.left(changed_text_length);
    // A null fetched_body gives only the paper's own first 30 characters, with no arrow.
    if (fetched_body)
        item += QStringLiteral("       >>>     ") + fetched_body->left(fetched_text_length);
    return item;
}

QString new_post_item(const QString& body) {
    return body.left(changed_text_length);
}

// One line of 506 characters: the fetched document's posts as comma texts.
const QString fetch_parsing_script = QStringLiteral(
    "function process(s){list=s.match(/<post>.*?<\\/post>/igm);ret=new Strings();  if"
    "(list)for (i=0;i<list.length;i++){ one=new Strings();one.add(\"\");one.add(\"\")"
    ";one.add(\"\");one.add(\"\");\tif(list[i].match(/<title>(.*?)<\\/title>/i)){ one"
    "[0]=(RegExp.$1);\t}\tif(list[i].match(/<body>(.*?)<\\/body>/i)){         one[1]="
    "(RegExp.$1);\t}\tif(list[i].match(/<paperid>(.*?)<\\/paperid>/i)){    one[2]=(Re"
    "gExp.$1);\t}\tif(list[i].match(/<color>(.*?)<\\/color>/i)){ \t\tone[3]=(RegExp.$"
    "1);  }ret.add(one.commaText);}return ret.text;} ");
