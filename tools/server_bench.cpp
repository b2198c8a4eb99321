// Load the sync server holds: starts quillomatic-server on a free loopback
// port with a fresh data folder, then lets 100 concurrent clients log in
// over and over, and then fetch their document over and over, each for a
// few seconds. Prints logins and fetches per second, and how many were
// asked to come back later (429 or 503 with Retry-After, the server's answer
// to more logins than it hashes at once); any other failure makes it exit
// with 1.
//
// Usage: server-bench [SECONDS] [SERVER] (default 5 seconds, 1 to 600; the
// server built with this tree). The server's log goes to a file in its data
// folder, removed at the end.

#include "server_probe.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int clients = 100;

struct Tally {
    std::atomic<long> done = 0;
    std::atomic<long> busy = 0;
    std::atomic<long> failed = 0;
    std::mutex mutex;
    std::string first_failure;

    void fail(const std::string& why) {
        ++failed;
        std::lock_guard lock(mutex);
        if (first_failure.empty())
            first_failure = why;
    }
};

std::string failure(const std::optional<HttpReply>& reply) {
    if (!reply)
        return "no reply";
    return "status " + std::to_string(reply->status) + ": " + reply->body.substr(0, 80);
}

// A step of a client: empty when it worked, "busy" when the server asked to
// come back later (after waiting as long as it said), otherwise what went
// wrong.
using Step = std::function<std::string(HttpConnection&, std::string& session)>;

std::string log_in(HttpConnection& connection, std::string& session) {
    const auto reply = connection.exchange(login_request("bench", "bench password"), 120000);
    if (reply && (reply->status == 429 || reply->status == 503) &&
        !reply->header("retry-after").empty()) {
        std::this_thread::sleep_for(
            std::chrono::seconds(std::atoi(reply->header("retry-after").c_str())));
        return "busy";
    }
    if (!reply || reply->status != 200 || reply->body.find("LOGOUT") == std::string::npos)
        return failure(reply);
    session = session_cookie_of(*reply);
    return {};
}

void count(Tally& tally, const std::string& why) {
    if (why.empty())
        ++tally.done;
    else if (why == "busy")
        ++tally.busy;
    else
        tally.fail(why);
}

// Each client, from an address of its own, first prepares, then repeats one
// request until the time is up over one kept-alive connection; returns
// requests per second.
double run(int port, double seconds, Tally& tally, const Step& prepare, const Step& request) {
    std::atomic<int> ready = 0;
    std::atomic<bool> go = false;
    std::atomic<bool> stop = false;
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i) {
        threads.emplace_back([&, i] {
            HttpConnection connection;
            auto connected = [&]() -> HttpConnection& {
                if (!connection.is_open())
                    connection.connect(port, "127.0.1." + std::to_string(i + 1));
                return connection;
            };
            std::string session;
            // Preparing goes on until it works or fails.
            std::string why = "busy";
            while (why == "busy")
                why = prepare(connected(), session);
            if (!why.empty())
                tally.fail(why);
            ++ready;
            while (!go)
                std::this_thread::yield();
            while (!stop)
                count(tally, request(connected(), session));
        });
    }
    while (ready < clients)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const auto start = std::chrono::steady_clock::now();
    go = true;
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stop = true;
    for (auto& thread : threads)
        thread.join();
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return tally.done / elapsed;
}

void print(const char* what, double rate, const Tally& tally) {
    std::printf("  %-8s %8.1f /s  (%ld done, %ld to come back later, %ld failed%s%s)\n", what, rate,
                tally.done.load(), tally.busy.load(), tally.failed.load(),
                tally.first_failure.empty() ? "" : "; first: ", tally.first_failure.c_str());
}

// A document of 50 notes of 1 KiB each, as the notes program sends it.
std::string sample_document() {
    std::string document = "<xml>";
    for (int i = 0; i < 50; ++i)
        document += post_xml("202401011200000" + std::to_string(10 + i), std::string(1024, 'a'));
    return document + "</xml>";
}

} // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::clamp(std::atof(argv[1]), 1.0, 600.0) : 5.0;
    const std::string binary = argc > 2 ? argv[2] : QUILLOMATIC_SERVER_BINARY;
    char folder[] = "/tmp/quillomatic-server-bench-XXXXXX";
    if (!mkdtemp(folder)) {
        std::perror("server-bench");
        return 1;
    }
    const std::string data = folder;
    ServerRun server;
    if (run_server_command(binary, {"--data", data, "--add-user", "bench"}, "bench password\n")
                .status != 0 ||
        !server.start(binary, data, {}, data + "/server.log")) {
        std::fprintf(stderr, "server-bench: cannot start %s\n", binary.c_str());
        return 1;
    }
    {
        HttpConnection connection;
        std::string session;
        connection.connect(server.port());
        while (log_in(connection, session) == "busy")
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const auto stored = connection.exchange(submit_request(sample_document(), session));
        if (!stored || stored->status != 200) {
            std::fprintf(stderr, "server-bench: cannot store the sample document: %s\n",
                         failure(stored).c_str());
            return 1;
        }
    }

    const Step nothing = [](HttpConnection&, std::string&) { return std::string(); };
    const Step login = [](HttpConnection& connection, std::string& session) {
        return log_in(connection, session);
    };
    std::atomic<size_t> fetched_bytes = 0;
    const Step fetch = [&](HttpConnection& connection, std::string& session) {
        const auto reply = connection.exchange(fetch_request(session), 120000);
        if (!reply || reply->status != 200 || !reply->body.ends_with("</xml>"))
            return failure(reply);
        fetched_bytes = reply->body.size();
        return std::string();
    };
    Tally logins;
    const double login_rate = run(server.port(), seconds, logins, nothing, login);
    Tally fetches;
    const double fetch_rate = run(server.port(), seconds, fetches, login, fetch);

    server.stop(SIGTERM, 30);
    std::filesystem::remove_all(data);

    std::printf("quillomatic-server with %d concurrent clients, %.0f s each:\n", clients, seconds);
    print("logins:", login_rate, logins);
    print("fetches:", fetch_rate, fetches);
    std::printf("  (fetched document: %zu bytes)\n", fetched_bytes.load());
    return logins.failed + fetches.failed == 0 ? 0 : 1;
}
