// Load the sync server holds: starts quillomatic-server on a free loopback
// port with a fresh data folder, then lets 100 concurrent clients log in
// over and over, and then fetch their document over and over, each for a
// few seconds. Prints logins and fetches per second; any failed request
// makes it exit with 1.
//
// Usage: server-bench [SECONDS] (default 5, 1 to 600)

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int clients = 100;
const std::string prefix = "/quillomatic2";
const char* const form_type = "application/x-www-form-urlencoded";
const std::string login_body =
    "data[User][username]=bench&data%5BUser%5D%5Bpassword%5D=bench%20password";

struct Server {
    pid_t pid = -1;
    int port = 0;
};

// Runs the server program with the arguments; its first output line names the port.
Server start_server(const std::string& data) {
    int out[2];
    if (pipe(out) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        execl(QUILLOMATIC_SERVER_BINARY, "quillomatic-server", "--listen", "127.0.0.1:0", "--data",
              data.c_str(), nullptr);
        _exit(127);
    }
    close(out[1]);
    std::string line;
    char c = 0;
    while (read(out[0], &c, 1) == 1 && c != '\n')
        line += c;
    close(out[0]);
    const size_t colon = line.rfind(':');
    const int port = colon == std::string::npos ? 0 : std::atoi(line.c_str() + colon + 1);
    return {pid, port};
}

bool add_account(const std::string& data) {
    const std::string command = "printf 'bench password\\n' | " QUILLOMATIC_SERVER_BINARY
                                " --data '" +
                                data + "' --add-user bench > /dev/null";
    return std::system(command.c_str()) == 0;
}

struct Tally {
    std::atomic<long> done = 0;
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

std::string failure(const httplib::Result& res) {
    if (!res)
        return "transport error " + httplib::to_string(res.error());
    return "status " + std::to_string(res->status) + ": " + res->body.substr(0, 80);
}

// Logs in; the session cookie to send, or empty with why in failure.
std::string log_in(httplib::Client& client, std::string& why) {
    const auto res = client.Post((prefix + "/users/login").c_str(), login_body, form_type);
    if (!res || res->status != 200 || res->body.find("LOGOUT") == std::string::npos) {
        why = failure(res);
        return {};
    }
    const std::string cookie = res->get_header_value("Set-Cookie");
    return cookie.substr(0, cookie.find(';'));
}

// A document of 50 notes of 1 KiB each, as the notes program sends it.
std::string sample_document_body() {
    std::string document = "<xml>";
    for (int i = 0; i < 50; ++i) {
        document += "<post><title>%61</title><body>";
        for (int k = 0; k < 1024; ++k)
            document += "%2561";
        document += "</body><color>15065599</color><paperid>202401011200000" +
                    std::to_string(10 + i) + "</paperid></post>";
    }
    document += "</xml>";
    std::string body = "data[Param][xmldata]=";
    for (const char c : document)
        body += c == '<' ? "%3C" : c == '>' ? "%3E" : std::string(1, c);
    return body;
}

// A step of a client: empty when it worked, otherwise what went wrong.
using Step = std::function<std::string(httplib::Client&, std::string& session)>;

// Each client thread first prepares, then repeats one request until the
// time is up, over one kept-alive connection; returns requests per second.
double run(int port, double seconds, Tally& tally, const Step& prepare, const Step& request) {
    std::atomic<int> ready = 0;
    std::atomic<bool> go = false;
    std::atomic<bool> stop = false;
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i) {
        threads.emplace_back([&] {
            httplib::Client client("127.0.0.1", port);
            client.set_keep_alive(true);
            client.set_read_timeout(120);
            std::string session;
            if (const std::string why = prepare(client, session); !why.empty())
                tally.fail(why);
            ++ready;
            while (!go)
                std::this_thread::yield();
            while (!stop) {
                if (const std::string why = request(client, session); why.empty())
                    ++tally.done;
                else
                    tally.fail(why);
            }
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
    std::printf("  %-8s %8.1f /s  (%ld done, %ld failed%s%s)\n", what, rate, tally.done.load(),
                tally.failed.load(),
                tally.first_failure.empty() ? "" : "; first: ", tally.first_failure.c_str());
}

} // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::clamp(std::atof(argv[1]), 1.0, 600.0) : 5.0;
    char folder[] = "/tmp/quillomatic-server-bench-XXXXXX";
    if (!mkdtemp(folder)) {
        std::perror("server-bench");
        return 1;
    }
    const std::string data = folder;
    Server server;
    if (add_account(data))
        server = start_server(data);
    if (server.port <= 0) {
        std::fprintf(stderr, "server-bench: cannot start %s\n", QUILLOMATIC_SERVER_BINARY);
        return 1;
    }
    {
        httplib::Client client("127.0.0.1", server.port);
        std::string why;
        const std::string cookie = log_in(client, why);
        const auto stored = client.Post((prefix + "/posts/addquillomatic").c_str(),
                                        {{"Cookie", cookie}}, sample_document_body(), form_type);
        if (!stored || stored->status != 200) {
            std::fprintf(stderr, "server-bench: cannot store the sample document: %s\n",
                         failure(stored).c_str());
            return 1;
        }
    }

    const Step nothing = [](httplib::Client&, std::string&) { return std::string(); };
    const Step login = [](httplib::Client& client, std::string& session) {
        std::string why;
        session = log_in(client, why);
        return why;
    };
    std::atomic<size_t> fetched_bytes = 0;
    const Step fetch = [&](httplib::Client& client, std::string& session) {
        const auto res =
            client.Get((prefix + "/posts/getquillomatic").c_str(), {{"Cookie", session}});
        if (!res || res->status != 200 || !res->body.ends_with("</xml>"))
            return failure(res);
        fetched_bytes = res->body.size();
        return std::string();
    };
    Tally logins;
    const double login_rate = run(server.port, seconds, logins, nothing, login);
    Tally fetches;
    const double fetch_rate = run(server.port, seconds, fetches, login, fetch);

    kill(server.pid, SIGTERM);
    waitpid(server.pid, nullptr, 0);
    std::filesystem::remove_all(data);

    std::printf("quillomatic-server with %d concurrent clients, %.0f s each:\n", clients, seconds);
    print("logins:", login_rate, logins);
    print("fetches:", fetch_rate, fetches);
    std::printf("  (fetched document: %zu bytes)\n", fetched_bytes.load());
    return logins.failed + fetches.failed == 0 ? 0 : 1;
}
