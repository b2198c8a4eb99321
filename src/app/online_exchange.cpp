/*
 * Runs the two online commands: "submit data" logs in and posts every exchanged paper as one form,
 * and "get data" logs in, fetches the account's document, has the injected PostParser turn it into
 * lines, and offers changed and new papers in two synchronization dialogs. A command moves through
 * begin, login, send, request_done, a continuation and end. busy_ refuses a second command until
 * end runs, and cancelled_ makes the next step end the command instead of going on. Each request
 * runs on the QThread in request_, and its finished signal brings the reply back to this object. A
 * single-shot timer shows the progress window only for steps that outlast progress_delay_ms.
 */
#include "online_exchange.h"

#include "message_box.h"
#include "online_progress.h"
#include "online_rules.h"
#include "script_host.h"
#include "tfrmexp.h"
#include "tfrmmain.h"
#include "tfrmpaper.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QTextEdit>
#include <QThread>
#include <QUrl>

#include <algorithm>

namespace {

constexpr int paper_id_length = 17;

// A paper takes part in the exchange only while it is visible and its id has exactly
// paper_id_length characters. Hidden papers and ids of any other length are neither sent nor
// matched against fetched posts.
bool exchanged(const Tfrmpaper* paper) {
    return paper->isVisible() && paper->paper_id().size() == paper_id_length;
}

// The text of a paper as the exchange sends and compares it: lines
// separated by CR LF.
QString paper_text(const Tfrmpaper* paper) {
    return paper->memo1->toPlainText().replace(u'\n', QLatin1String("\r\n"));
}

// A fetched text as the paper's plain text: CR LF back to the control's line
// breaks.
QString as_plain_text(const QString& text) {
    return QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

// A progress window for a request that takes longer than this.
constexpr int progress_delay_ms = 400;
// How often a fetch looks whether the script engine is free for it.
constexpr int script_wait_ms = 100;

} // namespace

// The progress window's Cancel is wired to cancel. The window appears only when show_progress_
// fires, so a command that ends within the delay never shows it, because end and cancel stop the
// timer first.
OnlineExchange::OnlineExchange(Tfrmmain& main, PostParser parse, HttpTimeouts timeouts)
    : main_(main), parse_(std::move(parse)), timeouts_(timeouts),
      progress_(std::make_unique<OnlineProgress>()) {
    connect(progress_.get(), &OnlineProgress::cancelled, this, &OnlineExchange::cancel);
    show_progress_.setSingleShot(true);
    show_progress_.setInterval(progress_delay_ms);
    connect(&show_progress_, &QTimer::timeout, progress_.get(), &QWidget::show);
}

// The thread's lambda holds a raw pointer to the client and writes into the shared reply, so the
// thread has to be finished before http_ is destroyed. Cancelling first asks the request to stop
// before the wait. A non-null request_ implies http_ exists, because send made it through http().
OnlineExchange::~OnlineExchange() {
    if (request_) {
        http_->cancel();
        request_->wait();
    }
}

// on_progress is called on the request thread. It therefore posts each step, copied, as a queued
// call to the progress window instead of touching the widget from that thread.
HttpClient& OnlineExchange::http() {
    if (!http_) {
        http_ = std::make_unique<HttpClient>(timeouts_);
        http_->on_progress = [progress = progress_.get()](const HttpProgress& step) {
            QMetaObject::invokeMethod(
                progress, [progress, step] { progress->show_progress(step); },
                Qt::QueuedConnection);
        };
    }
    return *http_;
}

// Returns false without touching the engine when it is busy, and read_posts then retries.
// Otherwise it returns true, and done later receives the process function's lines, an empty string
// when that call cannot start, or nullopt when the script fails to compile or run. The engine is
// captured by reference, so it has to outlive the parser.
OnlineExchange::PostParser OnlineExchange::script_parser(ScriptHost& engine) {
    return [&engine](const QString& document, std::function<void(std::optional<QString>)> done) {
        if (engine.IsBusy())
            return false;
        if (!engine.CompileScriptText(fetch_parsing_script) ||
            !engine.RunScript({}, [&engine, document, done](ScriptEnd) {
                // Called at once, so that no other script runs between.
                if (!engine.CallScriptFunction(
                        QStringLiteral("process"), {document},
                        [done](ScriptEnd, const QString& lines) { done(lines); }))
                    done(QString());
            }))
            done(std::nullopt);
        return true;
    };
}

// While a command runs, a second one only raises the progress window. On "Yes" the flags are reset
// and the client is allowed to send again (allow comes before any request), and the progress delay
// starts.
bool OnlineExchange::begin(const QString& question) {
    if (busy_) {
        progress_->raise();
        return false;
    }
    if (MessageBoxes::show(nullptr, QMessageBox::Question, QStringLiteral("Quillomatic"), question,
                           QMessageBox::Yes | QMessageBox::Cancel) != QMessageBox::Yes)
        return false;
    busy_ = true;
    cancelled_ = false;
    http().allow();
    show_progress_.start();
    return true;
}

// Every branch that finishes a command calls this, whether it ends by success, error, refusal or
// cancel. Clearing busy_ lets the next begin proceed.
void OnlineExchange::end() {
    show_progress_.stop();
    progress_->hide();
    busy_ = false;
    Q_EMIT command_ended();
}

// Repeated calls and calls with no command running do nothing. busy_ stays true until the pending
// step calls end, so a new command is refused until then. While a fetch waits for the engine, the
// next retry of read_posts sees cancelled_ and ends.
void OnlineExchange::cancel() {
    if (!busy_ || cancelled_)
        return;
    cancelled_ = true;
    show_progress_.stop();
    progress_->hide();
    // A request ends the command when its thread is done; a parse when the
    // engine has answered.
    http().cancel();
}

// Plain concatenation: the settings URL is used as given, and every path passed here begins with a
// slash.
QString OnlineExchange::address(const QString& path) const {
    return main_.settings_.ini_online_url + path;
}

// The step text's %1 becomes the host, or host:port when the URL names a port, because QUrl::port
// gives -1 when it has none. A form makes the request a POST, and no form makes it a GET. The
// reply is shared so that both the thread's lambda and the finished handler reach it.
void OnlineExchange::send(const QString& step, const QString& path, std::optional<QByteArray> form,
                          Then then) {
    const QString url = address(path);
    const QUrl server(url);
    progress_->set_step(step.arg(
        server.port() < 0 ? server.host()
                          : QStringLiteral("%1:%2").arg(server.host()).arg(server.port())));
    auto reply = std::make_shared<HttpClient::Reply>();
    request_.reset(QThread::create([client = &http(), url, form, reply] {
        *reply = form ? client->post_form(url, *form) : client->get(url);
    }));
    // With this as context, the handler runs on this object's thread. wait makes sure the thread
    // has fully stopped before the QThread is deleted and the continuation runs.
    connect(request_.get(), &QThread::finished, this, [this, reply, then = std::move(then)] {
        request_->wait();
        request_.reset();
        request_done(*reply, then);
    });
    request_->start();
}

// Cancellation is tested before the error, so a cancelled request ends quietly and never shows an
// error message.
void OnlineExchange::request_done(const HttpClient::Reply& reply, const Then& then) {
    if (cancelled_ || reply.cancelled) {
        end();
        return;
    }
    if (!reply.error.isEmpty()) {
        end();
        main_.show_error(reply.error);
        return;
    }
    then(reply.body);
}

// The proxy is taken from the settings again at every login. Success is judged only by "LOGOUT"
// appearing in the reply body, and any other body ends the command with an error balloon.
void OnlineExchange::login(std::function<void()> then) {
    const Settings& settings = main_.settings_;
    http().set_proxy(settings.ini_online_proxy, settings.ini_online_proxyport);
    send(QStringLiteral("Logging in to %1"), QStringLiteral("/users/login"),
         login_body(settings.ini_online_id, settings.ini_online_pass),
         [this, then = std::move(then)](const QByteArray& body) {
             if (!body.contains("LOGOUT")) {
                 end();
                 main_.show_balloon(3, QStringLiteral("ERROR"), QStringLiteral("Login error !!"));
                 return;
             }
             then();
         });
}

void OnlineExchange::submit_data() {
    if (begin(QStringLiteral("are you sure you want to send the data?")))
        login([this] { send_papers(); });
}

// paper_list is walked from the back, so the posts follow its reverse order. Each post carries the
// title, the CR LF text, the paper color and the id. The reply body is ignored: any reply without
// an error counts as a completed transfer.
void OnlineExchange::send_papers() {
    QList<OnlinePost> posts;
    for (auto it = main_.paper_list.crbegin(); it != main_.paper_list.crend(); ++it) {
        const Tfrmpaper* paper = *it;
        if (exchanged(paper))
            posts.append({paper->title(), paper_text(paper), paper->colors().paper_color,
                          paper->paper_id()});
    }
    send(QStringLiteral("Sending the papers to %1"), QStringLiteral("/posts/addquillomatic"),
         submit_body(build_document(posts)), [this](const QByteArray&) {
             end();
             main_.show_balloon(1, QStringLiteral("info"), QStringLiteral("transfer complete!"));
         });
}

void OnlineExchange::get_data() {
    if (begin(QStringLiteral("are you sure you want to recieve the data?")))
        login([this] {
            send(QStringLiteral("Fetching the papers from %1"),
                 QStringLiteral("/posts/getquillomatic"), std::nullopt,
                 [this](const QByteArray& body) { take_document(body); });
        });
}

// The body is read as UTF-8 and accepted only when it contains "</xml>". Anything else, including
// an empty body, ends the command with an error balloon.
void OnlineExchange::take_document(const QByteArray& body) {
    const QString document = QString::fromUtf8(body);
    if (!document.contains(QLatin1String("</xml>"))) {
        end();
        main_.show_balloon(3, QStringLiteral("ERROR"), QStringLiteral("Invalid or NO data !!"));
        return;
    }
    read_posts(document);
}

// cancelled_ is tested before every attempt, so a cancel while the engine is busy ends the command
// at the next retry. The callback holds a QPointer, so a result that arrives after this object is
// destroyed is dropped.
void OnlineExchange::read_posts(const QString& document) {
    if (cancelled_) {
        end();
        return;
    }
    progress_->set_step(QStringLiteral("Reading the papers"));
    const bool started =
        parse_(document, [guard = QPointer<OnlineExchange>(this)](std::optional<QString> lines) {
            if (guard)
                guard->take_posts(lines);
        });
    // A paper's script has the engine: the papers are read once it is done.
    if (!started) {
        progress_->set_step(QStringLiteral("Waiting for a paper's script to end"));
        QTimer::singleShot(script_wait_ms, this, [this, document] { read_posts(document); });
    }
}

// A cancel that came while the script ran ends here and offers nothing. nullopt (the script
// failed) skips both dialogs but still reports "transfer complete!". Changed papers are offered
// before new ones, in two dialogs one after the other.
void OnlineExchange::take_posts(const std::optional<QString>& lines) {
    if (cancelled_) {
        end();
        return;
    }
    // The choices are the user's now: nothing left to wait for.
    show_progress_.stop();
    progress_->hide();
    if (lines) {
        const QList<FetchedPost> posts = read_post_list(*lines);
        offer_changed_papers(posts);
        offer_new_posts(posts);
    }
    end();
    main_.show_balloon(1, QStringLiteral("info"), QStringLiteral("transfer complete!"));
}

// A paper changes when it is exchanged, has the post's id, is not locked, and its CR LF text
// differs from the decoded body. The dialog lists every paper in paper_list, and both flags are
// set only for the changed ones.
void OnlineExchange::offer_changed_papers(const QList<FetchedPost>& posts) {
    struct Change {
        QString title;
        QString body;
    };
    // A later post for the same paper replaces an earlier one.
    QHash<const Tfrmpaper*, Change> changes;
    for (const FetchedPost& post : posts) {
        const QString body = decode_post_text(post.body);
        for (const Tfrmpaper* paper : main_.paper_list) {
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
    // checked[i] belongs to paper_list[i], the order the items were built in. The loop stops at
    // the shorter list, and the contains test passes over papers without a change.
    for (qsizetype i = 0; i < main_.paper_list.size() && i < checked.size(); ++i) {
        Tfrmpaper* paper = main_.paper_list[i];
        if (!checked[i] || !changes.contains(paper))
            continue;
        paper->set_title(changes[paper].title);
        paper->set_plain_text(as_plain_text(changes[paper].body));
    }
}

// A post is new when no paper in paper_list, hidden or shown, has its id and the data folder has
// no file of that name. Its moment comes from moment_of_paper_id, and a post whose id yields none
// is listed but not offered. Without any offered post, no dialog is shown.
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
        // The color set is applied only when color_set_of_post recognizes the post's color;
        // otherwise the new paper keeps the colors create_text_paper gave it.
        if (const std::optional<int> set = color_set_of_post(posts[i].color))
            paper->apply_color_set(*set);
    }
}
