#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <memory>

// How long a request may take to connect, and in all.
struct HttpTimeouts {
    std::chrono::milliseconds connect{10'000};
    std::chrono::milliseconds total{60'000};
};

// The program's one HTTP client: it keeps the cookies replies set for the
// rest of the run, follows up to 15 redirects and goes through a proxy when
// one is set. A request waits for its reply on the calling thread, but lets
// the program handle its other events meanwhile (screen updates, timers,
// command lines handed over by later starts; not the user's input), so a
// slow server does not make the program look dead.
class HttpClient {
public:
    struct Reply {
        QByteArray body;
        // Empty on success; otherwise what went wrong, for the user: the
        // transport's error text or the HTTP status.
        QString error;
    };
    explicit HttpClient(HttpTimeouts timeouts = {});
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

private:
    Reply perform(const QString& url, const QByteArray* form_body);

    struct Session;
    std::unique_ptr<Session> session_;
    HttpTimeouts timeouts_;
    QString proxy_;
};
