#pragma once

#include "http_client.h"
#include "online_rules.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class ScriptHost;
class Tfrmmain;

// The tray menu's "submit data" and "get data": the visible text papers sent
// to the user's account on the online server as one document, and the
// account's papers fetched back, offered as changes and new papers.
class OnlineExchange {
public:
    // Takes the fetched document apart: one comma text line per post, or
    // nothing when the parsing script could not run.
    using PostParser = std::function<std::optional<QString>(const QString& document)>;

    OnlineExchange(Tfrmmain& main, PostParser parse, HttpTimeouts timeouts = {});

    // Parses with the program's parsing script in the script engine.
    static PostParser script_parser(ScriptHost& engine);

    void submit_data();
    void get_data();

private:
    bool ask(const QString& question);
    // Logs in with the account of the settings; false (and the user told)
    // when the server refused or could not be reached.
    bool login();
    QString address(const QString& path) const;
    // Tells the user a request failed; true when it did.
    bool failed(const HttpClient::Reply& reply);
    void offer_changed_papers(const QList<FetchedPost>& posts);
    void offer_new_posts(const QList<FetchedPost>& posts);

    Tfrmmain& main_;
    PostParser parse_;
    // The HTTP client, made by the first exchange rather than at start; it
    // keeps its cookies from then on.
    HttpClient& http();
    HttpTimeouts timeouts_;
    std::unique_ptr<HttpClient> http_;
    // An exchange lets other events run while it waits: a second one must
    // not start meanwhile.
    bool busy_ = false;
};
