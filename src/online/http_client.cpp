/*
 * Runs HTTP requests with libcurl, reusing one easy handle and its in-memory cookie store for
 * every request. perform sets the options for each request. It then drives the transfer through a
 * multi handle in short polls, so that it can report progress and notice cancel() from another
 * thread. reply_of then turns the libcurl result and the HTTP status into a Reply. The body flows
 * through append_to into a capped ReplyBody.
 */
#include "http_client.h"

#include <curl/curl.h>

namespace {

constexpr long max_redirects = 15;
// How long a transfer waits for its sockets before it reports its progress
// again; cancel() wakes it sooner.
constexpr int poll_interval_ms = 100;

// Where a reply's body goes, up to its limit.
struct ReplyBody {
    QByteArray bytes;
    qint64 limit = 0;
    bool too_large = false;
};

// libcurl write callback. Returning 0 instead of size * count makes libcurl fail the transfer with
// a write error, and too_large records why. With a limit of 100, 90 bytes held and 20 arriving,
// 110 > 100 rejects the chunk.
size_t append_to(char* data, size_t size, size_t count, void* target) {
    auto* body = static_cast<ReplyBody*>(target);
    const qsizetype length = qsizetype(size * count);
    if (body->bytes.size() + length > body->limit) {
        body->too_large = true;
        return 0; // ends the transfer
    }
    body->bytes.append(data, length);
    return size * count;
}

// Held as a function-local static in Session's constructor, so curl_global_init runs once, on the
// first Session, and C++ makes that construction thread-safe.
struct GlobalInit {
    GlobalInit() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

curl_off_t info(CURL* easy, CURLINFO what) {
    curl_off_t value = 0;
    curl_easy_getinfo(easy, what, &value);
    return value;
}

} // namespace

// The easy handle lives for the whole run: its cookie store carries a login
// on to the requests that follow it.
struct HttpClient::Session {
    CURL* easy = nullptr;
    CURLM* multi = nullptr;
    curl_slist* headers = nullptr;
    // The trusted certificates of the build, for requests without
    // SSL_CERT_FILE.
    QByteArray default_ca_file;

    Session() {
        static GlobalInit init;
        easy = curl_easy_init();
        multi = curl_multi_init();
        headers = curl_slist_append(headers, "Accept: text/html, */*");
        const char* ca_file = nullptr;
        // CURLINFO_CAINFO reports the CA bundle path built into libcurl. perform falls back to it
        // when SSL_CERT_FILE is unset.
        if (curl_easy_getinfo(easy, CURLINFO_CAINFO, &ca_file) == CURLE_OK && ca_file)
            default_ca_file = ca_file;
    }
    ~Session() {
        curl_slist_free_all(headers);
        curl_multi_cleanup(multi);
        curl_easy_cleanup(easy);
    }
};

HttpClient::HttpClient(HttpTimeouts timeouts, qint64 largest_reply)
    : session_(std::make_unique<Session>()), timeouts_(timeouts), largest_reply_(largest_reply) {
    CURL* easy = session_->easy;
    // An empty file name turns on libcurl's cookie engine without reading any file.
    curl_easy_setopt(easy, CURLOPT_COOKIEFILE, ""); // cookies in memory only
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, max_redirects);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "Mozilla/3.0 (compatible; Indy Library)");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, session_->headers);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, append_to);
    // Keeps libcurl from using signals for time-outs, which multi-threaded use of libcurl
    // requires.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
}

HttpClient::~HttpClient() = default;

void HttpClient::set_proxy(const QString& host, int port) {
    // ("example", 3128) gives "example:3128". An empty string reaches CURLOPT_PROXY, which tells
    // libcurl to use no proxy, not even one from the environment.
    proxy_ = host.isEmpty() || port <= 0 ? QString() : QStringLiteral("%1:%2").arg(host).arg(port);
}

HttpClient::Reply HttpClient::post_form(const QString& url, const QByteArray& body) {
    return perform(url, &body);
}

HttpClient::Reply HttpClient::get(const QString& url) {
    return perform(url, nullptr);
}

void HttpClient::cancel() {
    cancelled_ = true;
    // The wakeup ends a curl_multi_poll wait at once instead of after up to 100 ms.
    curl_multi_wakeup(session_->multi);
}

void HttpClient::allow() {
    cancelled_ = false;
}

HttpClient::Reply HttpClient::perform(const QString& url, const QByteArray* form_body) {
    CURL* easy = session_->easy;
    ReplyBody body{{}, largest_reply_};
    const QByteArray address = url.toUtf8();
    const QByteArray proxy = proxy_.toUtf8();
    // Read at each request, as the system's own tools do.
    const QByteArray ca_file = qgetenv("SSL_CERT_FILE");
    curl_easy_setopt(easy, CURLOPT_URL, address.constData());
    curl_easy_setopt(easy, CURLOPT_PROXY, proxy.constData());
    curl_easy_setopt(easy, CURLOPT_CAINFO,
                     ca_file.isEmpty() ? session_->default_ca_file.constData()
                                       : ca_file.constData());
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(timeouts_.connect.count()));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, long(timeouts_.total.count()));
    if (form_body) {
        curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_0));
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // libcurl does not copy POSTFIELDS, so the caller's form_body must outlive the transfer,
        // which ends within this call.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, form_body->constData());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, long(form_body->size()));
    } else {
        // HTTPGET also undoes the POST that an earlier post_form left on the shared handle.
        curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }

    // The transfer runs in steps, so that it can report its progress and be
    // cancelled; the time-outs above end it in any case.
    CURLM* multi = session_->multi;
    curl_multi_add_handle(multi, easy);
    int running = 1;
    HttpProgress progress{HttpProgress::Stage::connecting, -1, 0};
    while (running > 0 && !cancelled_) {
        if (curl_multi_perform(multi, &running) != CURLM_OK)
            break;
        report_progress(progress);
        if (running > 0)
            curl_multi_poll(multi, nullptr, 0, poll_interval_ms, nullptr);
    }
    // A loop that stopped while the transfer was still running, by cancel or a multi error, counts
    // as aborted unless a DONE message below reports a result.
    int result = running > 0 ? CURLE_ABORTED_BY_CALLBACK : CURLE_OK;
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg == CURLMSG_DONE)
            result = message->data.result;
    }
    // Removing the handle lets the next request add it to the multi handle again.
    curl_multi_remove_handle(multi, easy);
    // The callback's refusal shows up as a write error, which the size message replaces; a cancel
    // still takes precedence.
    if (body.too_large && !cancelled_) {
        Reply reply;
        reply.error = reply_too_large_message(largest_reply_);
        return reply;
    }
    return reply_of(result, std::move(body.bytes));
}

void HttpClient::report_progress(HttpProgress& last) {
    CURL* easy = session_->easy;
    const HttpProgress now = http_progress(
        info(easy, CURLINFO_CONNECT_TIME_T) > 0, info(easy, CURLINFO_SIZE_UPLOAD_T),
        info(easy, CURLINFO_CONTENT_LENGTH_UPLOAD_T), info(easy, CURLINFO_SIZE_DOWNLOAD_T),
        info(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T));
    // on_progress runs only on a change, not on every poll step.
    if (now == last)
        return;
    last = now;
    if (on_progress)
        on_progress(now);
}

HttpClient::Reply HttpClient::reply_of(int result, QByteArray body) {
    Reply reply;
    // Checked first, so a cancel hides any error that the abort produced.
    if (cancelled_) {
        reply.cancelled = true;
        return reply;
    }
    if (result != CURLE_OK) {
        const TransportFailure failure =
            result == CURLE_PEER_FAILED_VERIFICATION ? TransportFailure::untrusted_certificate
            : result == CURLE_SSL_CACERT_BADFILE     ? TransportFailure::unreadable_certificate_file
                                                     : TransportFailure::other;
        reply.error =
            transport_message(failure, QString::fromUtf8(curl_easy_strerror(CURLcode(result))),
                              qEnvironmentVariable("SSL_CERT_FILE"));
        return reply;
    }
    long status = 0;
    curl_easy_getinfo(session_->easy, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 400)
        reply.error = http_status_message(status, body);
    else
        reply.body = std::move(body);
    return reply;
}
