#pragma once
// The server's command line: how to serve, or one operator command to run
// instead.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class Command {
    serve,
    add_user,
    delete_user,
    set_password,
    list_users,
    history,
    restore,
    backup,
    export_accounts,
    import_accounts,
    help,
    version
};

inline constexpr std::size_t mebibyte = 1024 * 1024;

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 8642; // 0 picks any free port
    std::string prefix = "/quillomatic2";
    std::string data_dir; // empty: the default folder, chosen by the program
    // A PostgreSQL connection string; empty: SQLite in the data folder.
    std::string database;
    std::string cert_file;
    std::string key_file;
    bool open_registration = false;
    // The largest request body, and the most an account may hold.
    std::size_t max_body = 64 * mebibyte;
    // Peers whose X-Forwarded-For header names the real client.
    std::vector<std::string> trusted_proxies;
    // Failed logins in a row per address and per account.
    int login_attempts = 10;
    int max_connections = 10000;
    int max_per_address = 64;

    Command command = Command::serve;
    std::string user;            // the account of --add-user and the others
    std::int64_t restore_ms = 0; // the moment of --restore
    std::string file;            // of --backup, --export and --import
};

struct ParsedOptions {
    ServerOptions options;
    std::string error; // non-empty when the command line is wrong
};

// Reads the arguments after the program name.
ParsedOptions parse_server_options(const std::vector<std::string>& args);

// The text --help prints.
std::string server_usage();

// User names: 1 to 64 bytes of UTF-8 text, no control characters, no blanks
// at either end. Returns why a name is refused, or empty.
std::string user_name_problem(const std::string& name);

// Passwords for new accounts: 8 to 1024 bytes. Returns why, or empty.
std::string new_password_problem(const std::string& password);
inline constexpr std::size_t max_password_bytes = 1024;

// "64M", "1G", "512K" or a number of bytes, as --max-body takes it; 0 when
// the text is none of these.
std::size_t read_size(const std::string& text);
