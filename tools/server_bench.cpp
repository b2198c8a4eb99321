// Load the sync server holds: 100 concurrent clients, each from an address
// of its own over one kept-alive connection, spread over 10 accounts (each
// logged in once, its clients sharing the session). For
// SQLite and for PostgreSQL, with one server process and with two sharing
// the database (each client talks to one of them), prints the fetches and
// submits per second, and with one process the logins per second. A submit
// sends the account's 50 papers of 1 KiB with one of them changed, as the
// notes program does; a fetch brings them back. Also prints how many were
// asked to come back later (429 or 503 with Retry-After, the server's answer
// to more logins than it hashes at once); any other failure makes it exit
// with 1.
//
// Usage: server-bench [SECONDS] [SERVER] [--postgresql CONNECTION]
// (default 3 seconds a figure, 1 to 600; the server built with this tree).
// Without --postgresql it runs a throwaway PostgreSQL cluster of its own
// with scripts/postgresql-cluster, and leaves PostgreSQL out when that
// cannot start. The servers' logs go to their data folders, removed at the
// end.

#include "server_data.h"
#include "server_probe.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int clients = 100;
constexpr int accounts = 10;
const std::string password = "bench password";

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

// What a client knows: its number, and its account's session.
struct Client {
    int number = 0;
    std::string session;
    int submits = 0;
};

// A step of a client: empty when it worked, "busy" when the server asked to
// come back later (after waiting as long as it said), otherwise what went
// wrong.
using Step = std::function<std::string(HttpConnection&, Client&)>;

std::string log_in(HttpConnection& connection, Client& client) {
    const auto reply = connection.exchange(
        login_request("bench" + std::to_string(client.number % accounts), password), 120000);
    if (reply && (reply->status == 429 || reply->status == 503) &&
        !reply->header("retry-after").empty()) {
        std::this_thread::sleep_for(
            std::chrono::seconds(std::atoi(reply->header("retry-after").c_str())));
        return "busy";
    }
    if (!reply || reply->status != 200 || reply->body.find("LOGOUT") == std::string::npos)
        return failure(reply);
    client.session = session_cookie_of(*reply);
    return {};
}

// 50 notes of 1 KiB each, the one at `changed` with a text of its own.
std::string document(const std::string& changed_text = {}, int changed = 0) {
    std::string document = "<xml>";
    for (int i = 0; i < 50; ++i)
        document +=
            post_xml("202401011200000" + std::to_string(10 + i),
                     i == changed && !changed_text.empty() ? changed_text : std::string(1024, 'a'));
    return document + "</xml>";
}

std::string fetch(HttpConnection& connection, Client& client) {
    const auto reply = connection.exchange(fetch_request(client.session), 120000);
    if (!reply || reply->status != 200 || !reply->body.ends_with("</xml>"))
        return failure(reply);
    return {};
}

std::string submit(HttpConnection& connection, Client& client) {
    const std::string text =
        "client " + std::to_string(client.number) + " submit " + std::to_string(++client.submits);
    const auto reply = connection.exchange(
        submit_request(document(text, client.number % 50), client.session), 120000);
    if (!reply || reply->status != 200)
        return failure(reply);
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

// Each client first prepares, then repeats one request until the time is up,
// on the server of its number, with the session of its account; returns
// requests per second.
double run(const std::vector<int>& ports, const std::vector<std::string>& sessions, double seconds,
           Tally& tally, const Step& prepare, const Step& request) {
    std::atomic<int> ready = 0;
    std::atomic<bool> go = false;
    std::atomic<bool> stop = false;
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i) {
        threads.emplace_back([&, i] {
            HttpConnection connection;
            auto connected = [&]() -> HttpConnection& {
                if (!connection.is_open())
                    connection.connect(ports[size_t(i) % ports.size()],
                                       "127.0.1." + std::to_string(i + 1));
                return connection;
            };
            Client client{i, sessions[size_t(i) % sessions.size()]};
            // Preparing goes on until it works or fails.
            std::string why = "busy";
            while (why == "busy")
                why = prepare(connected(), client);
            if (!why.empty())
                tally.fail(why);
            ++ready;
            while (!go)
                std::this_thread::yield();
            while (!stop)
                count(tally, request(connected(), client));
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
    std::printf("    %-9s %8.1f /s  (%ld done, %ld to come back later, %ld failed%s%s)\n", what,
                rate, tally.done.load(), tally.busy.load(), tally.failed.load(),
                tally.first_failure.empty() ? "" : "; first: ", tally.first_failure.c_str());
}

// The figures of one back end with one and with two processes; false when
// a request failed or a server did not start.
bool measure(const char* name, const std::string& binary, const std::string& postgresql,
             double seconds) {
    ServerData data(postgresql);
    bool ok = data.ready();
    for (int a = 0; ok && a < accounts; ++a)
        ok = run_server_command(binary, data.args({"--add-user", "bench" + std::to_string(a)}),
                                password + "\n")
                 .status == 0;
    ServerRun servers[2];
    for (int s = 0; ok && s < 2; ++s)
        ok = servers[s].start(binary, data.args(),
                              data.folder() + "/server" + std::to_string(s) + ".log");
    if (!ok) {
        std::fprintf(stderr, "server-bench: cannot start %s on %s %s\n", binary.c_str(), name,
                     data.error().c_str());
        return false;
    }
    const Step nothing = [](HttpConnection&, Client&) { return std::string(); };
    // Each account logs in once and holds its 50 papers; its clients share
    // the session.
    std::vector<std::string> sessions;
    for (int a = 0; a < accounts; ++a) {
        HttpConnection connection;
        connection.connect(servers[0].port());
        Client client{a};
        std::string why = "busy";
        while (why == "busy")
            why = log_in(connection, client);
        if (why.empty())
            why = submit(connection, client);
        if (!why.empty()) {
            std::fprintf(stderr, "server-bench: cannot prepare %s: %s\n", name, why.c_str());
            return false;
        }
        sessions.push_back(client.session);
    }
    bool all = true;
    std::printf("%s, %d clients, %d accounts, %.0f s a figure:\n", name, clients, accounts,
                seconds);
    for (const size_t processes : {1, 2}) {
        std::vector<int> ports;
        for (size_t s = 0; s < processes; ++s)
            ports.push_back(servers[s].port());
        std::printf("  %zu server process%s:\n", processes, processes == 1 ? "" : "es");
        if (processes == 1) {
            Tally logins;
            print("logins:", run(ports, sessions, seconds, logins, nothing, log_in), logins);
            all = all && logins.failed == 0;
        }
        Tally fetches;
        print("fetches:", run(ports, sessions, seconds, fetches, nothing, fetch), fetches);
        Tally submits;
        print("submits:", run(ports, sessions, seconds, submits, nothing, submit), submits);
        all = all && fetches.failed + submits.failed == 0;
    }
    for (ServerRun& server : servers)
        server.stop(SIGTERM, 30);
    return all;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string postgresql;
    const auto named = std::find(args.begin(), args.end(), "--postgresql");
    if (named != args.end() && named + 1 != args.end()) {
        postgresql = *(named + 1);
        args.erase(named, named + 2);
    }
    const double seconds = !args.empty() ? std::clamp(std::atof(args[0].c_str()), 1.0, 600.0) : 3.0;
    const std::string binary = args.size() > 1 ? args[1] : QUILLOMATIC_SERVER_BINARY;

    bool ok = measure("SQLite", binary, "", seconds);
    char cluster[] = "/tmp/quillomatic-bench-pg-XXXXXX";
    const bool own_cluster = postgresql.empty() && mkdtemp(cluster);
    if (own_cluster) {
        const CommandResult started =
            run_server_command(QUILLOMATIC_CLUSTER_SCRIPT, {"start", cluster});
        if (started.status == 0)
            postgresql = started.output.substr(0, started.output.find('\n'));
        else
            std::printf("PostgreSQL: left out, no cluster could start: %s\n",
                        started.output.c_str());
    }
    if (!postgresql.empty())
        ok = measure("PostgreSQL", binary, postgresql, seconds) && ok;
    if (own_cluster)
        run_server_command(QUILLOMATIC_CLUSTER_SCRIPT, {"stop", cluster});
    return ok ? 0 : 1;
}
