// quillomatic-server: keeps each account's notes document for Quillomatic's
// online exchange.

#include "document.h"
#include "options.h"
#include "passwords.h"
#include "server.h"
#include "store.h"

#include <httplib.h>

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>

namespace {

// Serving threads: enough that every connection of a hundred busy clients
// gets one, as a thread stays with its connection while it is kept alive.
constexpr size_t serving_threads = 128;

std::string default_data_folder() {
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        return std::string(data) + "/quillomatic-server";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/quillomatic-server";
    return "quillomatic-server-data";
}

int add_user(Store& store, const std::string& name) {
    std::string password;
    std::getline(std::cin, password);
    if (!password.empty() && password.back() == '\r')
        password.pop_back();
    if (const std::string problem = new_password_problem(password); !problem.empty()) {
        std::cerr << "quillomatic-server: " << problem << '\n';
        return 1;
    }
    const std::string hash = hash_password(password);
    switch (hash.empty() ? Store::AddResult::failed : store.add_account(name, hash)) {
    case Store::AddResult::added:
        std::cout << "added account " << name << '\n';
        return 0;
    case Store::AddResult::name_taken:
        std::cerr << "quillomatic-server: the account " << name << " exists already\n";
        return 1;
    default:
        std::cerr << "quillomatic-server: cannot add the account\n";
        return 1;
    }
}

std::unique_ptr<httplib::Server> make_server(const ServerOptions& options) {
    if (options.cert_file.empty())
        return std::make_unique<httplib::Server>();
    return std::make_unique<httplib::SSLServer>(options.cert_file.c_str(),
                                                options.key_file.c_str());
}

int serve(Store& store, const ServerOptions& options) {
    // SIGINT and SIGTERM are taken by one thread that stops the server, so
    // requests under way finish and the database closes cleanly.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    auto server = make_server(options);
    if (!server->is_valid()) {
        std::cerr << "quillomatic-server: cannot use the certificate or key\n";
        return 1;
    }
    ServerState state(store, options);
    if (state.decoy_hash.empty()) {
        std::cerr << "quillomatic-server: cannot hash passwords (out of memory?)\n";
        return 1;
    }
    install_routes(*server, state);
    server->new_task_queue = [] { return new httplib::ThreadPool(serving_threads); };
    server->set_payload_max_length(max_body_bytes);
    server->set_keep_alive_max_count(100);
    server->set_keep_alive_timeout(2);
    server->set_read_timeout(10);
    server->set_write_timeout(10);

    // The library listens with a backlog of 5, too short for a crowd of
    // clients connecting at once; listening again on the bound socket
    // lengthens it.
    int listening_socket = -1;
    server->set_socket_options([&listening_socket](int socket) {
        httplib::default_socket_options(socket);
        listening_socket = socket;
    });
    int port = options.port;
    if (port == 0)
        port = server->bind_to_any_port(options.host);
    else if (!server->bind_to_port(options.host, port))
        port = -1;
    if (port > 0 && ::listen(listening_socket, SOMAXCONN) != 0)
        port = -1;
    if (port <= 0) {
        std::cerr << "quillomatic-server: cannot listen on " << options.host << ':' << options.port
                  << '\n';
        return 1;
    }
    const bool v6 = options.host.find(':') != std::string::npos;
    std::cout << "quillomatic-server: listening on " << (state.secure ? "https" : "http") << "://"
              << (v6 ? "[" + options.host + "]" : options.host) << ':' << port
              << (options.prefix.empty() ? "/" : options.prefix) << std::endl;

    std::thread stopper([&] {
        int signal = 0;
        sigwait(&stop_signals, &signal);
        server->stop();
    });
    stopper.detach();
    return server->listen_after_bind() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    // The accounts' papers and password hashes: the database, its journal
    // and the backups are the server user's alone.
    ::umask(077);
    const ParsedOptions parsed =
        parse_server_options(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
    const ServerOptions& options = parsed.options;
    if (!parsed.error.empty()) {
        std::cerr << "quillomatic-server: " << parsed.error
                  << "\nTry 'quillomatic-server --help'.\n";
        return 2;
    }
    if (options.help) {
        std::cout << server_usage();
        return 0;
    }
    if (options.version) {
        std::cout << "quillomatic-server " << QUILLOMATIC_VERSION << '\n';
        return 0;
    }
    if (!init_crypto()) {
        std::cerr << "quillomatic-server: cannot initialise libsodium\n";
        return 1;
    }
    std::string error;
    const auto store =
        Store::open(options.data_dir.empty() ? default_data_folder() : options.data_dir, error);
    if (!store) {
        std::cerr << "quillomatic-server: " << error << '\n';
        return 1;
    }
    return options.add_user.empty() ? serve(*store, options) : add_user(*store, options.add_user);
}
