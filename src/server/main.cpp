// quillomatic-server: keeps the papers of Quillomatic's online exchange, one
// post per paper and account, with their history.

#include "admin.h"
#include "certificates.h"
#include "data_folder.h"
#include "http_server.h"
#include "log.h"
#include "options.h"
#include "passwords.h"
#include "store.h"

#include <csignal>
#include <iostream>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Room for the connections the server may hold, and the files it opens
// besides; fewer connections when the system allows fewer files.
int allow_connections(int wanted) {
    // Files the process may hold besides client sockets; whatever the limit leaves above this goes
    // to connections.
    constexpr int other_files = 64;
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    // Raises the soft limit on open files to the hard limit, then reads it again, because
    // setrlimit may fail and leave the limit lower.
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
    getrlimit(RLIMIT_NOFILE, &files);
    // A limit of 1024 leaves 960 connections; a limit of 64 or less still leaves one.
    const rlim_t room = files.rlim_cur > other_files ? files.rlim_cur - other_files : 1;
    if (rlim_t(wanted) <= room)
        return wanted;
    log_line("the system allows " + std::to_string(files.rlim_cur) + " open files: at most " +
             std::to_string(room) + " connections");
    return int(room);
}

int serve(Store& store, ServerOptions options) {
    // The signals are taken by this thread with sigwait; the serving threads
    // never see them.
    sigset_t signals;
    sigemptyset(&signals);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&signals, signal);
    // Blocked before any serving thread exists, so threads made later inherit the mask and the
    // sigwait below is the only place these signals arrive.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // Writing to a socket the client has closed then fails with an error instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);

    options.max_connections = allow_connections(options.max_connections);
    std::unique_ptr<Certificates> certificates;
    std::string error;
    if (!options.cert_file.empty()) {
        certificates = std::make_unique<Certificates>(options.cert_file, options.key_file);
        if (!certificates->load(error)) {
            std::cerr << "quillomatic-server: " << error << '\n';
            return 1;
        }
    }
    ServerState state(store, options);
    // An empty decoy hash means hashing already failed while the state was built, so no login
    // could be checked.
    if (state.decoy_hash.empty()) {
        std::cerr << "quillomatic-server: cannot hash passwords (out of memory?)\n";
        return 1;
    }
    HttpServer server(state, certificates.get());
    if (!server.start(error)) {
        std::cerr << "quillomatic-server: " << error << '\n';
        return 1;
    }
    // A host with a colon is an IPv6 address and is printed in brackets, as in [::1]:8642.
    const bool v6 = options.host.find(':') != std::string::npos;
    std::cout << "quillomatic-server: listening on " << (state.secure ? "https" : "http") << "://"
              << (v6 ? "[" + options.host + "]" : options.host) << ':' << server.port()
              << (options.prefix.empty() ? "/" : options.prefix) << std::endl;

    // SIGHUP reloads the certificate and key and keeps serving; SIGINT or SIGTERM leaves the loop
    // and stops the server.
    for (;;) {
        int signal = 0;
        sigwait(&signals, &signal);
        if (signal != SIGHUP)
            break;
        if (!certificates)
            log_line("SIGHUP: no certificate to read again");
        else if (certificates->load(error))
            log_line("SIGHUP: read the certificate and key again");
        else
            log_line("SIGHUP: keeping the certificate in use: " + error);
    }
    server.stop();
    return 0;
}

// The SQLite database in the data folder, made when missing.
std::unique_ptr<Store> open_folder(const ServerOptions& options, bool command, std::string& error) {
    const std::string folder = options.data_dir.empty() ? default_data_folder() : options.data_dir;
    if (folder.empty()) {
        error = "no home folder for the data; give --data DIR";
        return nullptr;
    }
    // Commands other than serving also call act_as_folder_owner on the folder before it is opened.
    if (!prepare_data_folder(folder, error) || (command && !act_as_folder_owner(folder, error)))
        return nullptr;
    return open_sqlite_store(folder, error);
}

} // namespace

int main(int argc, char** argv) {
    // The accounts' papers and password hashes: the database, its journal
    // and the backups are the server user's alone.
    ::umask(077);
    // argv[0], the program name, is skipped; when argc is 0 nothing is skipped.
    const ParsedOptions parsed =
        parse_server_options(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
    const ServerOptions& options = parsed.options;
    if (!parsed.error.empty()) {
        std::cerr << "quillomatic-server: " << parsed.error
                  << "\nTry 'quillomatic-server --help'.\n";
        return 2;
    }
    if (options.command == Command::help) {
        std::cout << server_usage();
        return 0;
    }
    if (options.command == Command::version) {
        std::cout << "quillomatic-server " << QUILLOMATIC_VERSION << '\n';
        return 0;
    }
    // Only reached after help and version have returned, since those need neither the store nor
    // hashing.
    if (!init_crypto()) {
        std::cerr << "quillomatic-server: cannot initialise libsodium\n";
        return 1;
    }
    std::string error;
    // Every mode except serve is a one-shot command.
    const bool command = options.command != Command::serve;
    // --database selects PostgreSQL; otherwise the SQLite database of the data folder is used. The
    // parser has already refused both options given together.
    const auto store = options.database.empty() ? open_folder(options, command, error)
                                                : open_postgresql_store(options.database, error);
    if (!store) {
        std::cerr << "quillomatic-server: " << error << '\n';
        return 1;
    }
    return command ? run_command(*store, options) : serve(*store, options);
}
