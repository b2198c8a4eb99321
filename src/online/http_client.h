#pragma once

#include "online_messages.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

// How long a request may take to connect, and in all.
struct HttpTimeouts {
    std::chrono::milliseconds connect{10'000};
    std::chrono::milliseconds total{60'000};
};

// The program's one HTTP client: it keeps the cookies replies set for the
// rest of the run, follows up to 15 redirects and goes through a proxy when
// one is set. A request waits for its reply on the calling thread, which is
// why the program makes its requests from a thread of their own; one at a
// time. The certificates of HTTPS servers are checked against the system's
// trusted ones and, when the environment variable SSL_CERT_FILE names a
// file, those in that file.
class HttpClient {
public:
    struct Reply {
        QByteArray body;
        // Empty on success; otherwise what went wrong, for the user: the
        // transport's error or the HTTP status, and what it means.
        QString error;
        // Ended by cancel(): no error, no body.
        bool cancelled = false;
    };
    // Far more than an account's papers: a reply that goes on beyond it is
    // cut off, so that no server can fill the memory.
    static constexpr qint64 default_largest_reply = qint64(256) << 20;

    explicit HttpClient(HttpTimeouts timeouts = {}, qint64 largest_reply = default_largest_reply);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // No proxy when host is empty or port is 0.
    void set_proxy(const QString& host, int port);

    // A form POST as HTTP/1.0 with content type
    // "application/x-www-form-urlencoded"; the body is sent as given.
    Reply post_form(const QString& url, const QByteArray& body);
    // A GET as HTTP/1.1.
    Reply get(const QString& url);

    // Called on the request's thread whenever its stage or byte count
    // changes.
    std::function<void(const HttpProgress&)> on_progress;

    // From any thread: ends the running request at once, and every later
    // one before it begins, as cancelled; until allow() is called.
    void cancel();
    void allow();

private:
    Reply perform(const QString& url, const QByteArray* form_body);
    void report_progress(HttpProgress& last);
    Reply reply_of(int result, QByteArray body);

    struct Session;
    std::unique_ptr<Session> session_;
    HttpTimeouts timeouts_;
    qint64 largest_reply_;
    QString proxy_;
    std::atomic<bool> cancelled_ = false;
};
