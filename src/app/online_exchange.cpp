#include "online_exchange.h"

#include "message_box.h"
#include "online_rules.h"
#include "script_host.h"
#include "tfrmexp.h"
#include "tfrmmain.h"
#include "tfrmpaper.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QTextEdit>

#include <algorithm>

namespace {

constexpr int paper_id_length = 17;

bool exchanged(const Tfrmpaper* paper) {
    return paper->isVisible() && paper->paper_id().size() == paper_id_length;
}

// The text of a paper as the exchange sends and compares it: lines
// separated by CR LF.
QString paper_text(const Tfrmpaper* paper) {
    return paper->memo1->toPlainText().replace(u'\n', QLatin1String("\r\n"));
}

// A flag that is set for as long as the guard lives.
class BusyGuard {
public:
    explicit BusyGuard(bool& busy) : busy_(busy) { busy_ = true; }
    ~BusyGuard() { busy_ = false; }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

private:
    bool& busy_;
};

// A fetched text as the paper's plain text: CR LF back to the control's line
// breaks.
QString as_plain_text(const QString& text) {
    return QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

} // namespace

OnlineExchange::OnlineExchange(Tfrmmain& main, PostParser parse, HttpTimeouts timeouts)
    : main_(main), parse_(std::move(parse)), timeouts_(timeouts) {}

HttpClient& OnlineExchange::http() {
    if (!http_)
        http_ = std::make_unique<HttpClient>(timeouts_);
    return *http_;
}

OnlineExchange::PostParser OnlineExchange::script_parser(ScriptHost& engine) {
    return [&engine](const QString& document) -> std::optional<QString> {
        if (!engine.CompileScriptText(fetch_parsing_script))
            return std::nullopt;
        engine.RunScript({});
        QString lines;
        engine.CallScriptFunction(QStringLiteral("process"), {document}, lines);
        return lines;
    };
}

bool OnlineExchange::ask(const QString& question) {
    return MessageBoxes::show(nullptr, QMessageBox::Question, QStringLiteral("Quillomatic"),
                              question, QMessageBox::Yes | QMessageBox::Cancel) == QMessageBox::Yes;
}

QString OnlineExchange::address(const QString& path) const {
    return main_.settings_.ini_online_url + path;
}

bool OnlineExchange::failed(const HttpClient::Reply& reply) {
    if (reply.error.isEmpty())
        return false;
    main_.show_error(reply.error);
    return true;
}

bool OnlineExchange::login() {
    const Settings& settings = main_.settings_;
    http().set_proxy(settings.ini_online_proxy, settings.ini_online_proxyport);
    const HttpClient::Reply reply =
        http().post_form(address(QStringLiteral("/users/login")),
                         login_body(settings.ini_online_id, settings.ini_online_pass));
    if (failed(reply))
        return false;
    if (!reply.body.contains("LOGOUT")) {
        main_.show_balloon(3, QStringLiteral("ERROR"), QStringLiteral("Login error !!"));
        return false;
    }
    return true;
}

void OnlineExchange::submit_data() {
    if (busy_ || !ask(QStringLiteral("are you sure you want to send the data?")))
        return;
    BusyGuard guard(busy_);
    if (!login())
        return;
    QList<OnlinePost> posts;
    for (auto it = main_.paper_list.crbegin(); it != main_.paper_list.crend(); ++it) {
        const Tfrmpaper* paper = *it;
        if (exchanged(paper))
            posts.append({paper->title(), paper_text(paper), paper->colors().paper_color,
                          paper->paper_id()});
    }
    const HttpClient::Reply reply = http().post_form(
        address(QStringLiteral("/posts/addquillomatic")), submit_body(build_document(posts)));
    if (failed(reply))
        return;
    main_.show_balloon(1, QStringLiteral("info"), QStringLiteral("transfer complete!"));
}

void OnlineExchange::get_data() {
    if (busy_ || !ask(QStringLiteral("are you sure you want to recieve the data?")))
        return;
    BusyGuard guard(busy_);
    if (!login())
        return;
    const HttpClient::Reply reply = http().get(address(QStringLiteral("/posts/getquillomatic")));
    if (failed(reply))
        return;
    const QString document = QString::fromUtf8(reply.body);
    if (!document.contains(QLatin1String("</xml>"))) {
        main_.show_balloon(3, QStringLiteral("ERROR"), QStringLiteral("Invalid or NO data !!"));
        return;
    }
    if (const std::optional<QString> lines = parse_(document)) {
        const QList<FetchedPost> posts = read_post_list(*lines);
        offer_changed_papers(posts);
        offer_new_posts(posts);
    }
    main_.show_balloon(1, QStringLiteral("info"), QStringLiteral("transfer complete!"));
}

void OnlineExchange::offer_changed_papers(const QList<FetchedPost>& posts) {
    struct Change {
        QString title;
        QString body;
    };
    // A later post for the same paper replaces an earlier one.
    QHash<const Tfrmpaper*, Change> changes;
    for (const FetchedPost& post : posts) {
        for (const Tfrmpaper* paper : main_.paper_list) {
            const QString body = decode_post_text(post.body);
            if (exchanged(paper) && post.paper_id == paper->paper_id() && !paper->locked() &&
                paper_text(paper) != body)
                changes.insert(paper, {decode_post_text(post.title), body});
        }
    }
    if (changes.isEmpty())
        return;
    QList<SyncItem> items;
    for (const Tfrmpaper* paper : main_.paper_list) {
        const auto change = changes.constFind(paper);
        const bool changed = change != changes.cend();
        items.append(
            {changed_paper_item(paper->memo1->toPlainText(), changed ? &change->body : nullptr),
             changed, changed});
    }
    Tfrmexp dialog(Tfrmexp::synchronization, nullptr);
    dialog.fill_sync_page(items);
    if (dialog.exec() != Tfrmexp::ok)
        return;
    const QList<bool> checked = dialog.sync_page();
    for (qsizetype i = 0; i < main_.paper_list.size() && i < checked.size(); ++i) {
        Tfrmpaper* paper = main_.paper_list[i];
        if (!checked[i] || !changes.contains(paper))
            continue;
        paper->set_title(changes[paper].title);
        paper->set_plain_text(as_plain_text(changes[paper].body));
    }
}

void OnlineExchange::offer_new_posts(const QList<FetchedPost>& posts) {
    QSet<QString> known;
    for (const Tfrmpaper* paper : main_.paper_list)
        known.insert(paper->paper_id());
    const QDir data(main_.data_folder());
    QList<std::optional<double>> moments;
    QList<SyncItem> items;
    for (const FetchedPost& post : posts) {
        // A paper in the trash still has its file: it is not made again.
        const bool is_new =
            !known.contains(post.paper_id) && !QFileInfo::exists(data.filePath(post.paper_id));
        moments.append(is_new ? moment_of_paper_id(post.paper_id) : std::nullopt);
        const bool offered = moments.last().has_value();
        items.append({new_post_item(decode_post_text(post.body)), offered, offered});
    }
    if (std::none_of(moments.cbegin(), moments.cend(), [](const auto& m) { return m.has_value(); }))
        return;
    Tfrmexp dialog(Tfrmexp::synchronization, nullptr);
    dialog.fill_sync_page(items);
    dialog.set_sync_captions(QStringLiteral("new memo created by online"),
                             QStringLiteral("Create"));
    if (dialog.exec() != Tfrmexp::ok)
        return;
    const QList<bool> checked = dialog.sync_page();
    for (qsizetype i = 0; i < posts.size() && i < checked.size(); ++i) {
        // Two posts with one id would make two papers saving to one file.
        if (!checked[i] || !moments[i] || *moments[i] < 1 || known.contains(posts[i].paper_id))
            continue;
        known.insert(posts[i].paper_id);
        Tfrmpaper* paper = main_.create_text_paper();
        paper->set_created(*moments[i]);
        paper->set_title(decode_post_text(posts[i].title));
        paper->set_plain_text(as_plain_text(decode_post_text(posts[i].body)));
        if (const std::optional<int> set = color_set_of_post(posts[i].color))
            paper->apply_color_set(*set);
    }
}
