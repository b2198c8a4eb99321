#pragma once
// The server's command line.

#include <optional>
#include <string>
#include <vector>

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 8642; // 0 picks any free port
    std::string prefix = "/quillomatic2";
    std::string data_dir; // empty: the default folder, chosen by the program
    std::string cert_file;
    std::string key_file;
    bool open_registration = false;
    std::string add_user; // non-empty: add this account and end
    bool help = false;
    bool version = false;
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
