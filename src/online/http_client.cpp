#include "http_client.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <curl/curl.h>

namespace {

constexpr long max_redirects = 15;
constexpr int poll_interval_ms = 50;

size_t append_to(char* data, size_t size, size_t count, void* target) {
    static_cast<QByteArray*>(target)->append(data, qsizetype(size * count));
    return size * count;
}

struct GlobalInit {
    GlobalInit() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

} // namespace

// The easy handle lives for the whole run: its cookie store carries a login
// on to the requests that follow it.
struct HttpClient::Session {
    CURL* easy = nullptr;
    CURLM* multi = nullptr;
    curl_slist* headers = nullptr;

    Session() {
        static GlobalInit init;
        easy = curl_easy_init();
        multi = curl_multi_init();
        headers = curl_slist_append(headers, "Accept: text/html, */*");
    }
    ~Session() {
        curl_slist_free_all(headers);
        curl_multi_cleanup(multi);
        curl_easy_cleanup(easy);
    }
};

HttpClient::HttpClient(HttpTimeouts timeouts)
    : session_(std::make_unique<Session>()), timeouts_(timeouts) {
    CURL* easy = session_->easy;
    curl_easy_setopt(easy, CURLOPT_COOKIEFILE, ""); // cookies in memory only
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, max_redirects);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "Mozilla/3.0 (compatible; Indy Library)");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, session_->headers);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, append_to);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
}

HttpClient::~HttpClient() = default;

void HttpClient::set_proxy(const QString& host, int port) {
    proxy_ = host.isEmpty() || port <= 0 ? QString() : QStringLiteral("%1:%2").arg(host).arg(port);
}

HttpClient::Reply HttpClient::post_form(const QString& url, const QByteArray& body) {
    return perform(url, &body);
}

HttpClient::Reply HttpClient::get(const QString& url) {
    return perform(url, nullptr);
}

HttpClient::Reply HttpClient::perform(const QString& url, const QByteArray* form_body) {
    CURL* easy = session_->easy;
    Reply reply;
    const QByteArray address = url.toUtf8();
    const QByteArray proxy = proxy_.toUtf8();
    curl_easy_setopt(easy, CURLOPT_URL, address.constData());
    curl_easy_setopt(easy, CURLOPT_PROXY, proxy.constData());
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &reply.body);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(timeouts_.connect.count()));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, long(timeouts_.total.count()));
    if (form_body) {
        curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_0));
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, form_body->constData());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, long(form_body->size()));
    } else {
        curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }

    // The transfer runs in steps so that the program's other events are
    // handled while it waits; the time-outs above end it in any case.
    CURLM* multi = session_->multi;
    curl_multi_add_handle(multi, easy);
    int running = 1;
    while (running > 0) {
        if (curl_multi_perform(multi, &running) != CURLM_OK)
            break;
        if (running > 0)
            curl_multi_poll(multi, nullptr, 0, poll_interval_ms, nullptr);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    CURLcode result = CURLE_OK;
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg == CURLMSG_DONE)
            result = message->data.result;
    }
    curl_multi_remove_handle(multi, easy);

    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    if (result != CURLE_OK)
        reply.error = QString::fromUtf8(curl_easy_strerror(result));
    else if (status >= 400)
        reply.error = QStringLiteral("HTTP/1.1 %1").arg(status);
    return reply;
}
