// What quillomatic-server holds when the open internet leans on it, on the
// loopback interface: prints figures, never fails.
//
//   slow       1,000 connections sending a byte a second (and 1,000 silent
//              ones): the time of a normal request meanwhile, and of SIGTERM
//   memory     compressed, chunked, unbounded and huge-header requests: how
//              much the server grows for each
//   logins     password guessing at once from one and from many addresses,
//              a crowd logging in, and a user's fetch during guessing
//   keepalive  small replies on one kept-alive connection
//
// Usage: server-attack-bench [--server PATH] [SECTION]...
// (all sections by default; the server built with this tree by default, or
// another build of it to compare)

#include "server_probe.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// The one password every fixture gives "alice"; both the account setup and the logins with the
// right password use it.
const std::string password = "bench password";
const char* const form_type = "application/x-www-form-urlencoded";

// Seconds as a fraction on the steady clock, so a fetch of 3.5 ms reads 0.0035.
double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A server with a fresh data folder, the account "alice" and a session of
// hers; the server's log goes to a file in the folder.
struct Fixture {
    // The temporary data folder; empty until mkdtemp succeeds, and then the destructor removes it.
    std::string data;
    ServerRun server;
    std::string cookie;

    // Creates the folder, adds "alice" with a separate server command that reads her password from
    // standard input, then starts the server on that folder and logs her in. It returns true only
    // when a session cookie came back, so a caller that ignores the result may go on with an empty
    // cookie.
    bool start(const std::string& binary, const std::vector<std::string>& extra = {}) {
        char folder[] = "/tmp/quillomatic-attack-bench-XXXXXX";
        if (!mkdtemp(folder))
            return false;
        data = folder;
        // Extra arguments go after the data folder, so a caller can add server options without
        // repeating it.
        std::vector<std::string> args = {"--data", data};
        args.insert(args.end(), extra.begin(), extra.end());
        if (run_server_command(binary, {"--data", data, "--add-user", "alice"}, password + "\n")
                    .status != 0 ||
            !server.start(binary, args, data + "/server.log"))
            return false;
        HttpConnection connection;
        connection.connect(server.port(), "127.0.9.1");
        const auto reply = connection.exchange(login_request("alice", password));
        cookie = reply ? session_cookie_of(*reply) : "";
        return !cookie.empty();
    }
    ~Fixture() {
        // The server is killed rather than asked to stop, so each section starts the next fixture
        // without waiting for a shutdown.
        server.stop(SIGKILL, 10);
        if (!data.empty())
            std::filesystem::remove_all(data);
    }
};

// Times one fetch on a new connection; negative when no answer came within
// the time.
double timed_fetch(const Fixture& fixture, int timeout_ms, int* status = nullptr) {
    // The clock starts before the connect, so the time includes opening the connection as well as
    // the reply.
    const auto start = Clock::now();
    HttpConnection connection;
    if (!connection.connect(fixture.server.port(), "127.0.9.2"))
        return -1;
    const auto reply = connection.exchange(fetch_request(fixture.cookie), timeout_ms);
    if (status)
        *status = reply ? reply->status : 0;
    return reply ? seconds_since(start) : -1;
}

// Negative times are the "no answer" mark used by timed_fetch and by the server's stop; any other
// value prints with three decimals, such as "0.012 s".
std::string shown(double seconds) {
    char text[32];
    if (seconds < 0)
        return "no answer";
    std::snprintf(text, sizeof text, "%.3f s", seconds);
    return text;
}

// Connections from many loopback addresses, each from an address of its own
// group of 50, so that a limit per address does not refuse them.
std::vector<HttpConnection> open_many(int port, int count) {
    std::vector<HttpConnection> connections(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        connections[size_t(i)].connect(port, "127.0.3." + std::to_string(i / 50 + 1));
    return connections;
}

void slow(const std::string& binary) {
    std::printf(
        "slow connections (1,000; goal: a normal request within 1 s, SIGTERM within 2 s)\n");
    // The first pass trickles a login request; the second leaves all connections silent after
    // connecting.
    for (const bool silent : {false, true}) {
        Fixture fixture;
        if (!fixture.start(binary)) {
            std::printf("  cannot start the server\n");
            return;
        }
        std::vector<HttpConnection> crowd = open_many(fixture.server.port(), 1000);
        // Counts the connections that opened, since a refused one still fills a slot in the
        // vector.
        const long open = std::count_if(crowd.begin(), crowd.end(),
                                        [](const HttpConnection& c) { return c.is_open(); });
        const std::string request = login_request("alice", "a slow guess");
        std::atomic<bool> stop = false;
        // One byte a second on every connection, from one thread.
        std::thread trickle([&] {
            // Byte number `sent` of the request goes to every open connection, then the thread
            // waits a second. A request of 80 bytes therefore takes 80 seconds to finish, far
            // longer than the measurement. In the silent pass the loop body never runs.
            for (size_t sent = 0; !stop && !silent && sent < request.size(); ++sent) {
                for (HttpConnection& connection : crowd) {
                    if (connection.is_open())
                        ::send(connection.fd(), request.data() + sent, 1,
                               MSG_NOSIGNAL | MSG_DONTWAIT);
                }
                // The second's wait is cut into ten 100 ms sleeps so that `stop` ends the thread
                // within 100 ms.
                for (int i = 0; i < 10 && !stop; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
        // Gives the server three seconds with all connections held open before the normal fetches
        // are timed.
        std::this_thread::sleep_for(std::chrono::seconds(3));
        std::vector<double> times;
        for (int i = 0; i < 5; ++i)
            times.push_back(timed_fetch(fixture, 10000));
        // A missing answer counts as 1e9 s, so it wins as the slowest and `worst` stays negative,
        // which prints as "no answer".
        const double worst = *std::max_element(times.begin(), times.end(), [](double a, double b) {
            return (a < 0 ? 1e9 : a) < (b < 0 ? 1e9 : b);
        });
        // SIGTERM is sent while the trickle still runs, so the time to exit is measured with all
        // slow connections still held open.
        const double stopped = fixture.server.stop(SIGTERM, 60);
        stop = true;
        trickle.join();
        std::printf("  %s: %ld open; a fetch meanwhile, slowest of 5: %s; SIGTERM to exit: %s\n",
                    silent ? "silent connections" : "a byte a second  ", open, shown(worst).c_str(),
                    shown(stopped).c_str());
    }
}

// The server's growth at its peak while it takes the request, and its answer.
void measure_growth(const std::string& binary, const char* what,
                    const std::function<std::string(const Fixture&)>& attack) {
    Fixture fixture;
    if (!fixture.start(binary)) {
        std::printf("  %-44s cannot start the server\n", what);
        return;
    }
    // Password hashes have their own peak (64 MiB each); the request's
    // counts from here.
    fixture.server.reset_peak();
    const long before = fixture.server.peak_rss_kib();
    const auto start = Clock::now();
    const std::string answer = attack(fixture);
    const long after = fixture.server.peak_rss_kib();
    // A fetch after the attack tells whether the server survived it. The printed time is taken
    // after this fetch, so it includes it.
    const bool alive = timed_fetch(fixture, 10000) >= 0;
    std::printf("  %-44s +%6.1f MiB  %-28s %.1f s%s\n", what, double(after - before) / 1024,
                answer.c_str(), seconds_since(start), alive ? "" : "  (server gone)");
}

// Waits up to 60 s by default; a connection closed without a status line reads as "closed without
// answer".
std::string answer_of(HttpConnection& connection, int timeout_ms = 60000) {
    const auto reply = connection.read_reply(timeout_ms);
    return reply ? "answered " + std::to_string(reply->status) : "closed without answer";
}

// Sends the head, then the body in pieces from the generator until it
// returns nothing or the server stops reading.
std::string send_body(const Fixture& fixture, const std::string& head,
                      const std::function<std::string(size_t piece)>& piece) {
    HttpConnection connection;
    connection.connect(fixture.server.port(), "127.0.9.3");
    connection.send(head);
    for (size_t i = 0;; ++i) {
        const std::string bytes = piece(i);
        // A failed send means the server stopped reading or closed, which ends the body early; the
        // reply or the close is still read afterwards.
        if (bytes.empty() || !connection.send(bytes))
            break;
    }
    ::shutdown(connection.fd(), SHUT_WR);
    return answer_of(connection);
}

// The extra headers must end with their own "\r\n"; the final "\r\n" ends the head, so
// head(fixture, "") ends in "\r\n\r\n".
std::string head(const Fixture& fixture, const std::string& extra) {
    return "POST /quillomatic2/posts/addquillomatic HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " +
           std::string(form_type) + "\r\nCookie: " + fixture.cookie + "\r\n" + extra + "\r\n";
}

void memory(const std::string& binary) {
    std::printf("memory (goal: no request grows the server by more than 64 MiB)\n");
    // One MiB of 'a', 1,048,576 bytes, repeated by the generators below.
    const std::string mib(1 << 20, 'a');
    measure_growth(binary, "gzip body of 512 MiB of text", [&](const Fixture& fixture) {
        // A body of 512 MiB of 'a' compresses to a small fraction of that, so the server receives
        // little and would have to expand it.
        FILE* gzip = popen("head -c 536870912 /dev/zero | tr '\\0' a | gzip -c", "r");
        std::string compressed;
        char buffer[65536];
        size_t got = 0;
        while ((got = fread(buffer, 1, sizeof buffer, gzip)) > 0)
            compressed.append(buffer, got);
        pclose(gzip);
        const std::string prefix = "data[Param][xmldata]=";
        return send_body(fixture,
                         head(fixture, "Content-Encoding: gzip\r\nContent-Length: " +
                                           std::to_string(compressed.size()) + "\r\n"),
                         [&](size_t i) { return i == 0 ? compressed : std::string(); }) +
               " (" + std::to_string(compressed.size() / 1024) + " KiB sent)";
    });
    measure_growth(binary, "chunked body of 200 MiB", [&](const Fixture& fixture) {
        char size[16];
        // The chunk size line is in hex, so 1,048,576 bytes becomes "100000\r\n".
        std::snprintf(size, sizeof size, "%zx\r\n", mib.size());
        return send_body(fixture, head(fixture, "Transfer-Encoding: chunked\r\n"), [&](size_t i) {
            // Pieces 0 to 199 are chunks of 1 MiB each, piece 200 is the last, empty chunk, and
            // piece 201 ends the sending.
            return i < 200 ? size + mib + "\r\n" : i == 200 ? "0\r\n\r\n" : "";
        });
    });
    measure_growth(binary, "body of 200 MiB without a length", [&](const Fixture& fixture) {
        std::string request = head(fixture, "");
        // The request is changed to HTTP/1.0 and given no Content-Length, so the body only ends
        // when the writing side is shut down.
        request.replace(request.find("HTTP/1.1"), 8, "HTTP/1.0");
        return send_body(fixture, request, [&](size_t i) { return i < 200 ? mib : ""; });
    });
    measure_growth(binary, "a header line of 100 MiB", [&](const Fixture& fixture) {
        // The head stops partway through a header line, and the pieces continue that line: 100
        // pieces of 1 MiB, then "\r\n\r\n" to end both the line and the head.
        return send_body(fixture,
                         "GET /quillomatic2/pages/about HTTP/1.1\r\nX-Long: ", [&](size_t i) {
                             return i < 100 ? mib : i == 100 ? "\r\n\r\n" : "";
                         });
    });
    measure_growth(binary, "200,000 header lines", [&](const Fixture& fixture) {
        std::string lines;
        for (int i = 0; i < 1000; ++i)
            lines += "X-Header-" + std::to_string(i) + ": value\r\n";
        // One thousand lines sent 200 times make the 200,000 lines; piece 200 sends the blank line
        // that ends the head.
        return send_body(fixture, "GET /quillomatic2/pages/about HTTP/1.1\r\n", [&](size_t i) {
            return i < 200 ? lines : i == 200 ? "\r\n" : "";
        });
    });
    // The largest an account takes: a submit that fills it, and its fetch.
    const std::string document =
        "<xml>" + post_xml("20240101120000000", std::string(12 * 1024 * 1024, 'a')) + "</xml>";
    auto submit = [&](const Fixture& fixture) {
        HttpConnection connection;
        connection.connect(fixture.server.port(), "127.0.9.3");
        const auto reply = connection.exchange(submit_request(document, fixture.cookie), 120000);
        return reply ? "answered " + std::to_string(reply->status) : std::string("no answer");
    };
    measure_growth(binary, "a submit of 60 MiB (12 MiB of paper text)", submit);
    measure_growth(binary, "the fetch of those 36 MiB of posts", [&](const Fixture& fixture) {
        submit(fixture);
        // The peak is reset after the submit, so only the fetch's growth is compared with the
        // baseline.
        fixture.server.reset_peak();
        HttpConnection connection;
        connection.connect(fixture.server.port(), "127.0.9.3");
        const auto reply = connection.exchange(fetch_request(fixture.cookie), 120000);
        return reply ? "answered " + std::to_string(reply->status) : std::string("no answer");
    });
}

// Sends the requests at once, each on its own connection from the address
// the function names, and counts the replies by kind.
struct Counts {
    // One counter for each kind of reply; `slowest` is the time in seconds since the first send.
    int wrong = 0, in = 0, limited = 0, busy = 0, closed = 0, other = 0;
    double slowest = 0;
};
Counts at_once(int port, int count, const std::function<std::string(int)>& request,
               const std::function<std::string(int)>& address) {
    std::vector<HttpConnection> connections(static_cast<size_t>(count));
    // Every connection is opened before any request is sent, so all of them reach the server as
    // close together as the sends allow.
    for (int i = 0; i < count; ++i)
        connections[size_t(i)].connect(port, address(i));
    const auto start = Clock::now();
    for (int i = 0; i < count; ++i)
        connections[size_t(i)].send(request(i));
    Counts counts;
    // Replies are read in the order of the connections, so `slowest` ends as the time until the
    // last of them was read.
    for (HttpConnection& connection : connections) {
        const auto reply = connection.read_reply(120000);
        counts.slowest = seconds_since(start);
        // Body texts are checked before statuses, so a login page is counted by its text whatever
        // its status.
        if (!reply)
            ++counts.closed;
        else if (reply->body.find("Wrong user name") != std::string::npos)
            ++counts.wrong;
        else if (reply->body.find("LOGOUT") != std::string::npos)
            ++counts.in;
        else if (reply->status == 429)
            ++counts.limited;
        else if (reply->status == 503)
            ++counts.busy;
        else
            ++counts.other;
    }
    return counts;
}

void print(const char* what, const Counts& counts) {
    // Logins that succeeded, 503 replies and other replies are all summed into the "other" figure.
    std::printf("  %-42s %3d checked wrong, %3d limited (429), %3d closed at once (too many "
                "connections), %d other; all answered in %.1f s\n",
                what, counts.wrong, counts.limited, counts.closed,
                counts.busy + counts.in + counts.other, counts.slowest);
}

// The times are taken by value because sorting them changes the order.
void print_fetches(const char* what, std::vector<double> times) {
    // Fetches that got no answer count as the slowest.
    std::sort(times.begin(), times.end(),
              [](double a, double b) { return (a < 0 ? 1e9 : a) < (b < 0 ? 1e9 : b); });
    // The median is the element at size / 2, so of 5 fetches the third fastest is reported.
    if (!times.empty())
        std::printf("  %-46s %zu fetches, median %s, slowest %s\n", what, times.size(),
                    shown(times[times.size() / 2]).c_str(), shown(times.back()).c_str());
}

// Clients logging in over and over with the right password, each waiting as
// long as a Retry-After asks: complete logins, the slowest answer, and a
// logged-in user's fetches meanwhile.
void crowd(const Fixture& fixture, int clients, int seconds) {
    std::atomic<int> logged_in = 0;
    std::atomic<int> asked_to_wait = 0;
    std::atomic<int> failed = 0;
    std::atomic<long> slowest_ms = 0;
    const auto start = Clock::now();
    const auto end = start + std::chrono::seconds(seconds);
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i) {
        threads.emplace_back([&, i] {
            while (Clock::now() < end) {
                HttpConnection connection;
                connection.connect(fixture.server.port(), "127.0.6." + std::to_string(i % 250 + 1));
                const auto asked = Clock::now();
                const auto reply = connection.exchange(login_request("alice", password), 60000);
                const long took = long(seconds_since(asked) * 1000);
                // The load and the store are separate steps, so two threads can race here.
                slowest_ms = std::max(slowest_ms.load(), took);
                if (reply && reply->body.find("LOGOUT") != std::string::npos) {
                    ++logged_in;
                } else if (reply && !reply->header("retry-after").empty()) {
                    ++asked_to_wait;
                    std::this_thread::sleep_for(
                        std::chrono::seconds(std::atoi(reply->header("retry-after").c_str())));
                } else {
                    // Without Retry-After the client waits one second, so a failing server is not
                    // hammered in a tight loop.
                    ++failed;
                    std::this_thread::sleep_for(std::chrono::seconds(1));
                }
            }
        });
    }
    std::vector<double> fetches;
    // The main thread fetches as the logged-in user every 100 ms until the end time, while the
    // crowd logs in.
    while (Clock::now() < end) {
        fetches.push_back(timed_fetch(fixture, 30000));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // The joins wait for logins still in flight at the end time, each of which may take up to 60
    // s.
    for (std::thread& thread : threads)
        thread.join();
    std::printf("  %d clients logging in for %d s: %d logged in, %d asked to come back later, "
                "%d failed; slowest answer %.1f s\n",
                clients, seconds, logged_in.load(), asked_to_wait.load(), failed.load(),
                double(slowest_ms.load()) / 1000);
    print_fetches("a logged-in user's fetch meanwhile:", fetches);
}

void logins(const std::string& binary) {
    std::printf("logins (goal: at most 10 guesses per address and per account, counted at "
                "once; no wait for requests without a hash)\n");
    {
        Fixture fixture;
        fixture.start(binary);
        // Each block has a fresh fixture, so the guesses counted in one block do not carry into
        // the next.
        print("100 wrong passwords at once, one address",
              at_once(
                  fixture.server.port(), 100,
                  [](int i) { return login_request("alice", "guess " + std::to_string(i)); },
                  [](int) { return std::string("127.0.4.1"); }));
    }
    {
        Fixture fixture;
        fixture.start(binary);
        // Thirty addresses of ten guesses each: every address stays within ten guesses, while the
        // one account gets 300.
        print("300 wrong passwords at once, 30 addresses",
              at_once(
                  fixture.server.port(), 300,
                  [](int i) { return login_request("alice", "guess " + std::to_string(i)); },
                  [](int i) { return "127.0.5." + std::to_string(i % 30 + 1); }));
        HttpConnection owner;
        // The right password from the fixture's own login address, after the guesses against her
        // account.
        owner.connect(fixture.server.port(), "127.0.9.1");
        const auto reply = owner.exchange(login_request("alice", password));
        std::printf("  %-46s %s\n", "then alice from her usual address:",
                    reply && reply->body.find("LOGOUT") != std::string::npos
                        ? "logged in"
                        : ("refused, " + std::to_string(reply ? reply->status : 0)).c_str());
    }
    {
        Fixture fixture;
        fixture.start(binary);
        crowd(fixture, 1000, 20);
    }
    {
        Fixture fixture;
        fixture.start(binary);
        std::atomic<bool> done = false;
        // The guesses run on a second thread; the main thread fetches every 20 ms until they are
        // all answered.
        std::thread guessing([&] {
            at_once(
                fixture.server.port(), 300,
                [](int i) { return login_request("alice", "guess " + std::to_string(i)); },
                [](int i) { return "127.0.7." + std::to_string(i % 30 + 1); });
            done = true;
        });
        std::vector<double> times;
        while (!done) {
            times.push_back(timed_fetch(fixture, 30000));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        guessing.join();
        print_fetches("a logged-in user's fetch during 300 guesses:", times);
    }
}

void keepalive(const std::string& binary) {
    std::printf("small replies on a kept-alive connection (goal: within 5 ms)\n");
    Fixture fixture;
    fixture.start(binary);
    HttpConnection connection;
    connection.connect(fixture.server.port(), "127.0.9.4");
    std::vector<double> times;
    const auto start = Clock::now();
    // Fetches on one connection for at most three seconds or 20,000 fetches; a failed exchange
    // stops early.
    while (seconds_since(start) < 3 && times.size() < 20000) {
        const auto one = Clock::now();
        if (!connection.exchange(fetch_request(fixture.cookie), 10000))
            break;
        times.push_back(seconds_since(one) * 1000);
    }
    std::sort(times.begin(), times.end());
    if (times.empty()) {
        std::printf("  no reply\n");
        return;
    }
    // The 99th percentile is at index size * 99 / 100, so of 1,000 fetches it is the 991st
    // fastest.
    std::printf("  %zu fetches in %.1f s: %.0f /s, median %.3f ms, 99th percentile %.3f ms\n",
                times.size(), seconds_since(start), double(times.size()) / seconds_since(start),
                times[times.size() / 2], times[times.size() * 99 / 100]);
}

} // namespace

int main(int argc, char** argv) {
    std::string binary = QUILLOMATIC_SERVER_BINARY;
    std::vector<std::string> sections;
    for (int i = 1; i < argc; ++i) {
        // A trailing "--server" without a path falls through as a section name and is reported as
        // unknown.
        if (std::strcmp(argv[i], "--server") == 0 && i + 1 < argc)
            binary = argv[++i];
        else
            sections.push_back(argv[i]);
    }
    if (sections.empty())
        sections = {"slow", "memory", "logins", "keepalive"};
    // Room for a thousand connections and their other ends.
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
    // With SIGPIPE ignored, sending to a connection the server closed makes send fail instead of
    // ending the process, which the body senders rely on.
    std::signal(SIGPIPE, SIG_IGN);
    std::printf("server: %s\n", binary.c_str());
    for (const std::string& section : sections) {
        if (section == "slow")
            slow(binary);
        else if (section == "memory")
            memory(binary);
        else if (section == "logins")
            logins(binary);
        else if (section == "keepalive")
            keepalive(binary);
        else
            std::fprintf(stderr, "server-attack-bench: no section %s\n", section.c_str());
        // Each section's figures are flushed as it ends, so piped output shows them before the
        // next, slow section.
        std::fflush(stdout);
    }
    return 0;
}
