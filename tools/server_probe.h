#pragma once
// Drives a quillomatic-server from outside, for its tests and benchmarks: runs
// the program on a free loopback port, and talks HTTP/1.1 to it over plain
// sockets, byte by byte if need be, the way clients and attackers do.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

// The server program as a child process.
class ServerRun {
public:
    ServerRun() = default;
    ~ServerRun();
    ServerRun(const ServerRun&) = delete;
    ServerRun& operator=(const ServerRun&) = delete;

    // Runs the program with --listen 127.0.0.1:0 and the arguments (where
    // its data is, see ServerData::args, and more), and waits for the line
    // that names its port. Its standard error goes to log_file when one is
    // named.
    bool start(const std::string& binary, const std::vector<std::string>& args,
               const std::string& log_file = {});
    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    // "http" or "https", from the line it printed.
    const std::string& scheme() const { return scheme_; }

    // Sends the signal and waits for the process to end, up to the time;
    // the seconds it took, or a negative number when it did not end.
    double stop(int signal, double timeout_seconds);
    // Resident memory now and at its peak, in KiB (0 when unknown).
    long rss_kib() const;
    long peak_rss_kib() const;
    // Starts the peak again from the memory resident now.
    void reset_peak() const;

private:
    long status_field(const char* name) const;
    pid_t pid_ = -1;
    int port_ = 0;
    std::string scheme_;
};

// Runs the program once for an operator command, with the text on standard
// input; the exit status (-1 when it could not run) and what it printed.
struct CommandResult {
    int status = -1;
    std::string output;
};
CommandResult run_server_command(const std::string& binary, const std::vector<std::string>& args,
                                 const std::string& input = {});

struct HttpReply {
    int status = 0;
    std::map<std::string, std::string> headers; // names in lower case
    std::string body;

    std::string header(const std::string& lower_name) const;
};

// One TCP connection to the server.
class HttpConnection {
public:
    HttpConnection() = default;
    ~HttpConnection();
    HttpConnection(HttpConnection&& other) noexcept;
    HttpConnection& operator=(HttpConnection&& other) noexcept;

    // Connects to 127.0.0.1:port, from the source address when one is named
    // (any of 127.0.0.0/8 works on Linux loopback). Sets TCP_NODELAY.
    bool connect(int port, const std::string& source = {});
    bool is_open() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    void close();

    bool send(std::string_view bytes);
    // Reads one reply (its body by Content-Length, or up to the close; none
    // for a HEAD request), or nothing when the connection ends first or the
    // time is up.
    std::optional<HttpReply> read_reply(int timeout_ms = 30000, bool head = false);
    // Sends the request and reads its reply, on a new connection when the
    // server closed a kept-alive one; closes the connection when that fails
    // or the reply says it closes.
    std::optional<HttpReply> exchange(std::string_view request, int timeout_ms = 30000);

private:
    int fd_ = -1;
    int port_ = 0;
    std::string source_;
    bool used_ = false;   // a reply came on it
    std::string pending_; // bytes read past the last reply
};

// The text of a request with Host, the headers and, for a body, its
// Content-Length.
std::string http_request(const std::string& method, const std::string& path,
                         const std::vector<std::pair<std::string, std::string>>& headers = {},
                         const std::string& body = {});

// The form encoding the notes program uses for its values: spaces, "#",
// "%", "*", "<", ">", "[", "]" and bytes below 33 or above 128 as "%XX";
// here also "&", "=" and "+", so that any value survives form decoding.
std::string client_encode(std::string_view value);

// The notes program's requests, under the default prefix /quillomatic2.
std::string login_request(const std::string& user, const std::string& password,
                          const std::string& cookie = {});
std::string submit_request(const std::string& document, const std::string& cookie);
std::string fetch_request(const std::string& cookie);

// The "name=value" of a reply's Set-Cookie, or empty.
std::string session_cookie_of(const HttpReply& reply);

// A post as the notes program writes it, its body text percent-encoded.
std::string post_xml(const std::string& paper_id, const std::string& text);
