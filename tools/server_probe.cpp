/*
 * Runs the server as a child process and learns its port from the first line it prints, then stops
 * it and reads its memory from /proc. Also runs it once for operator commands through pipes, and
 * speaks HTTP/1.1 to it over a raw loopback socket. HttpConnection keeps bytes read past one reply
 * in pending_ for the next reply, and exchange reconnects once when a kept-alive connection has
 * dropped. The free functions build request texts to send through exchange or send.
 */
#include "server_probe.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace {

const char* const form_type = "application/x-www-form-urlencoded";

// The pointers point into the strings of args, so args must outlive the exec; the vector ends with
// the null that execv needs.
std::vector<char*> argv_of(std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    return argv;
}

// Reads what the pipe gives until it closes.
std::string read_all(int fd) {
    std::string out;
    char buffer[4096];
    ssize_t got = 0;
    // An interrupted read is retried and adds nothing, since max turns its -1 into 0; the loop
    // ends at end of file or on another error.
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR))
        out.append(buffer, size_t(std::max<ssize_t>(got, 0)));
    return out;
}

std::string lower(std::string text) {
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

ServerRun::~ServerRun() {
    if (pid_ > 0)
        stop(SIGKILL, 10);
}

bool ServerRun::start(const std::string& binary, const std::vector<std::string>& args,
                      const std::string& log_file) {
    int out[2];
    if (pipe(out) != 0)
        return false;
    std::vector<std::string> all = {binary, "--listen", "127.0.0.1:0"};
    all.insert(all.end(), args.begin(), args.end());
    pid_ = fork();
    if (pid_ == 0) {
        // Once both copies of the write end are closed, the parent's read sees end of file if the
        // program dies before printing.
        dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        if (!log_file.empty()) {
            const int log = ::open(log_file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            dup2(log, STDERR_FILENO);
        }
        execv(binary.c_str(), argv_of(all).data());
        _exit(127);
    }
    ::close(out[1]);
    std::string line;
    char c = 0;
    // Reading one byte at a time stops exactly at the newline; a child that exits or fails to exec
    // first leaves an empty or partial line.
    while (::read(out[0], &c, 1) == 1 && c != '\n')
        line += c;
    ::close(out[0]);
    const size_t scheme_end = line.find("://");
    const size_t colon = line.rfind(':');
    if (scheme_end == std::string::npos || colon == std::string::npos || colon < scheme_end + 3)
        return false;
    // With no space before the scheme, rfind gives npos and npos + 1 wraps to 0, so the scheme
    // starts the line.
    const size_t word = line.rfind(' ', scheme_end) + 1;
    scheme_ = line.substr(word, scheme_end - word);
    port_ = std::atoi(line.c_str() + colon + 1);
    return port_ > 0;
}

double ServerRun::stop(int signal, double timeout_seconds) {
    if (pid_ <= 0)
        return -1;
    const auto start = std::chrono::steady_clock::now();
    kill(pid_, signal);
    // Polls every 2 ms with WNOHANG; past the timeout the process is killed and reaped, and -1
    // tells the caller it did not end by itself.
    for (;;) {
        const double took =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return took;
        }
        if (took > timeout_seconds) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
            return -1;
        }
        usleep(2000);
    }
}

// Reads the status file token by token: a matching key returns the number after it ("VmRSS: 1234
// kB" gives 1234), and any other line is skipped. A missing file or key gives 0.
long ServerRun::status_field(const char* name) const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == name && status >> value)
            return value;
        status.ignore(1 << 16, '\n');
    }
    return 0;
}

long ServerRun::rss_kib() const {
    return status_field("VmRSS:");
}

long ServerRun::peak_rss_kib() const {
    return status_field("VmHWM:");
}

void ServerRun::reset_peak() const {
    // On Linux, writing 5 to clear_refs resets the peak VmHWM to the current resident size.
    std::ofstream("/proc/" + std::to_string(pid_) + "/clear_refs") << "5";
}

CommandResult run_server_command(const std::string& binary, const std::vector<std::string>& args,
                                 const std::string& input) {
    int in[2];
    int out[2];
    if (pipe(in) != 0 || pipe(out) != 0)
        return {};
    std::vector<std::string> all = {binary};
    all.insert(all.end(), args.begin(), args.end());
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        // Standard error shares the output pipe, so output holds both streams.
        dup2(out[1], STDERR_FILENO);
        for (const int fd : {in[0], in[1], out[0], out[1]})
            ::close(fd);
        execv(binary.c_str(), argv_of(all).data());
        _exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    // Ignoring SIGPIPE process-wide turns a write to a command that has already exited into an
    // error return instead of ending the test process.
    std::signal(SIGPIPE, SIG_IGN);
    // A command that does not read its input may close it early: no error.
    [[maybe_unused]] const ssize_t written = ::write(in[1], input.data(), input.size());
    ::close(in[1]);
    CommandResult result;
    result.output = read_all(out[0]);
    ::close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A command ended by a signal gives status -1.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string HttpReply::header(const std::string& lower_name) const {
    const auto found = headers.find(lower_name);
    return found == headers.end() ? std::string() : found->second;
}

HttpConnection::~HttpConnection() {
    close();
}

// fd_ starts at -1 through its member initializer, so the close inside the assignment closes
// nothing.
HttpConnection::HttpConnection(HttpConnection&& other) noexcept {
    *this = std::move(other);
}

HttpConnection& HttpConnection::operator=(HttpConnection&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
        port_ = other.port_;
        source_ = std::move(other.source_);
        used_ = other.used_;
        pending_ = std::move(other.pending_);
    }
    return *this;
}

bool HttpConnection::connect(int port, const std::string& source) {
    close();
    port_ = port;
    source_ = source;
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0)
        return false;
    const int one = 1;
    // TCP_NODELAY sends each small write at once instead of holding it back to coalesce it with
    // later ones.
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Binding first fixes the source address while the port stays 0, so the system still picks the
    // local port; the same struct is then reused for the destination.
    if (!source.empty()) {
        inet_pton(AF_INET, source.c_str(), &address.sin_addr);
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close();
            return false;
        }
    }
    address.sin_port = htons(uint16_t(port));
    inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close();
        return false;
    }
    return true;
}

void HttpConnection::close() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    used_ = false;
    pending_.clear();
}

bool HttpConnection::send(std::string_view bytes) {
    while (!bytes.empty() && fd_ >= 0) {
        // MSG_NOSIGNAL makes a send to a closed peer fail with an error instead of raising
        // SIGPIPE; partial sends continue from where they stopped.
        const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        bytes.remove_prefix(size_t(sent));
    }
    return fd_ >= 0;
}

std::optional<HttpReply> HttpConnection::read_reply(int timeout_ms, bool head) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    HttpReply reply;
    size_t header_end = std::string::npos;
    long long length = -1;
    bool closed = false;
    for (;;) {
        // Headers are parsed only once, when the blank line first appears; the status is the
        // number after the first space of the status line.
        if (header_end == std::string::npos) {
            header_end = pending_.find("\r\n\r\n");
            if (header_end != std::string::npos) {
                reply.status = std::atoi(pending_.c_str() + pending_.find(' ') + 1);
                size_t line = pending_.find("\r\n") + 2;
                while (line < header_end) {
                    const size_t end = pending_.find("\r\n", line);
                    const std::string text = pending_.substr(line, end - line);
                    const size_t colon = text.find(':');
                    if (colon != std::string::npos)
                        reply.headers[lower(text.substr(0, colon))] =
                            text.substr(text.find_first_not_of(' ', colon + 1));
                    line = end + 2;
                }
                const std::string value = reply.header("content-length");
                // length is 0 for HEAD, -1 without Content-Length (the body then runs to the
                // close), and otherwise the header's value.
                length = head ? 0 : value.empty() ? -1 : std::stoll(value);
            }
        }
        // With the blank line at index 40 and Content-Length 5, the reply is complete once
        // pending_ holds 49 bytes. The body is bytes 44 to 48, and any later bytes stay for the
        // next reply.
        if (header_end != std::string::npos && length >= 0 &&
            pending_.size() >= header_end + 4 + size_t(length)) {
            reply.body = pending_.substr(header_end + 4, size_t(length));
            pending_.erase(0, header_end + 4 + size_t(length));
            return reply;
        }
        // Once the peer has closed, only complete headers without Content-Length can still finish
        // a reply; a short body gives nothing.
        if (closed) {
            if (header_end == std::string::npos || length >= 0)
                return std::nullopt;
            reply.body = pending_.substr(header_end + 4);
            pending_.clear();
            return reply;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd wait{fd_, POLLIN, 0};
        // poll waits at most the time left; a closed socket, a spent deadline, or a poll that
        // times out or fails gives nothing.
        if (fd_ < 0 || left.count() <= 0 || ::poll(&wait, 1, int(left.count())) <= 0)
            return std::nullopt;
        char buffer[65536];
        const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR)
            continue;
        // Zero or an error marks the connection closed, and the loop checks pending_ once more.
        if (got <= 0)
            closed = true;
        else
            pending_.append(buffer, size_t(got));
    }
}

std::optional<HttpReply> HttpConnection::exchange(std::string_view request, int timeout_ms) {
    const bool head = request.starts_with("HEAD ");
    std::optional<HttpReply> reply;
    if (send(request))
        reply = read_reply(timeout_ms, head);
    // A kept-alive connection the server closed meanwhile (idle too long) is
    // made again, as browsers and libcurl do.
    if (!reply && used_ && connect(port_, source_) && send(request))
        reply = read_reply(timeout_ms, head);
    // Only a connection that already carried a reply is retried, and only once per exchange.
    used_ = reply.has_value();
    // A connection the server closed, or that failed, cannot carry another
    // request.
    if (!reply || reply->header("connection") == "close")
        close();
    return reply;
}

std::string http_request(const std::string& method, const std::string& path,
                         const std::vector<std::pair<std::string, std::string>>& headers,
                         const std::string& body) {
    std::string text = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    for (const auto& [name, value] : headers)
        text += name + ": " + value + "\r\n";
    // A POST always gets Content-Length, 0 for an empty body; other methods get it only when they
    // have a body.
    if (!body.empty() || method == "POST")
        text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    return text + "\r\n" + body;
}

std::string client_encode(std::string_view value) {
    // "a b&c" becomes "a%20b%26c".
    static const std::string escaped = " #%*<>[]&=+";
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 33 || byte > 128 || escaped.find(c) != std::string::npos) {
            out += '%';
            out += digits[byte >> 4];
            out += digits[byte & 15];
        } else {
            out += c;
        }
    }
    return out;
}

std::string login_request(const std::string& user, const std::string& password,
                          const std::string& cookie) {
    std::vector<std::pair<std::string, std::string>> headers = {{"Content-Type", form_type}};
    if (!cookie.empty())
        headers.emplace_back("Cookie", cookie);
    // The username key keeps literal brackets, while the password key has them encoded as %5B and
    // %5D.
    return http_request("POST", "/quillomatic2/users/login", headers,
                        "data[User][username]=" + client_encode(user) +
                            "&data%5BUser%5D%5Bpassword%5D=" + client_encode(password));
}

std::string submit_request(const std::string& document, const std::string& cookie) {
    return http_request("POST", "/quillomatic2/posts/addquillomatic",
                        {{"Content-Type", form_type}, {"Cookie", cookie}},
                        "data[Param][xmldata]=" + client_encode(document));
}

std::string fetch_request(const std::string& cookie) {
    return http_request("GET", "/quillomatic2/posts/getquillomatic", {{"Cookie", cookie}});
}

std::string session_cookie_of(const HttpReply& reply) {
    // A repeated Set-Cookie keeps its last value in the map; cutting at the first semicolon turns
    // "id=abc; Path=/" into "id=abc".
    const std::string cookie = reply.header("set-cookie");
    return cookie.substr(0, cookie.find(';'));
}

std::string post_xml(const std::string& paper_id, const std::string& text) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string body;
    // Every byte is encoded, letters too: "Hi" becomes "%48%69".
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        body += '%';
        body += digits[byte >> 4];
        body += digits[byte & 15];
    }
    return "<post><title></title><body>" + body + "</body><color>15065599</color><paperid>" +
           paper_id + "</paperid></post>";
}
