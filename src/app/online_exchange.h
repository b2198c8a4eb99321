#pragma once

#include "http_client.h"
#include "online_rules.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class OnlineProgress;
class QThread;
class ScriptHost;
class Tfrmmain;

// The tray menu's "submit data" and "get data": the visible text papers sent
// to the user's account on the online server as one document, and the
// account's papers fetched back, offered as changes and new papers.
//
// A command asks its question and returns; its requests run on a thread of
// their own while the program goes on, and a progress window offers to
// cancel them. One command runs at a time.
class OnlineExchange : public QObject {
    Q_OBJECT
public:
    // Starts taking the fetched document apart and calls done with one comma
    // text line per post, or nothing when the parsing script could not run.
    // False when it cannot start now, the script engine being busy.
    using PostParser = std::function<bool(const QString& document,
                                          std::function<void(std::optional<QString>)> done)>;

    OnlineExchange(Tfrmmain& main, PostParser parse, HttpTimeouts timeouts = {});
    // Cancels a running command and waits for its request to end.
    ~OnlineExchange() override;

    // Parses with the program's parsing script in the script engine.
    static PostParser script_parser(ScriptHost& engine);

    void submit_data();
    void get_data();
    // From the question's "Yes" to the end of the command.
    bool busy() const { return busy_; }
    // Ends the running command where it is, with nothing changed here.
    void cancel();

    // Shown while a command waits for the server longer than a moment.
    OnlineProgress* progress_window() const { return progress_.get(); }

Q_SIGNALS:
    void command_ended();

private:
    using Then = std::function<void(const QByteArray& body)>;
    // Asks the question; true when the command goes on.
    bool begin(const QString& question);
    void end();
    // Logs in with the account of the settings, then goes on; the user is
    // told when the server refused or could not be reached.
    void login(std::function<void()> then);
    // Sends a request on the request thread; then gets the reply's body
    // unless the request failed (the user told) or was cancelled.
    void send(const QString& step, const QString& path, std::optional<QByteArray> form, Then then);
    void request_done(const HttpClient::Reply& reply, const Then& then);
    void send_papers();
    void take_document(const QByteArray& body);
    void read_posts(const QString& document);
    void take_posts(const std::optional<QString>& lines);
    QString address(const QString& path) const;
    void offer_changed_papers(const QList<FetchedPost>& posts);
    void offer_new_posts(const QList<FetchedPost>& posts);
    // The HTTP client, made by the first exchange rather than at start; it
    // keeps its cookies from then on.
    HttpClient& http();

    Tfrmmain& main_;
    PostParser parse_;
    HttpTimeouts timeouts_;
    std::unique_ptr<HttpClient> http_;
    std::unique_ptr<QThread> request_;
    std::unique_ptr<OnlineProgress> progress_;
    QTimer show_progress_;
    bool busy_ = false;
    bool cancelled_ = false;
};
