/*
 * Turns command-line words into ServerOptions. parse_server_options walks the arguments and
 * handles the flags that take no value. Each valued option goes with the next word to
 * Reader::valued, which checks it, stores it and records at most one command. --restore alone
 * takes a second word, a moment. After the loop it checks the options that must come together or
 * exclude each other. Also holds the usage text, the size reader for --max-body, and the checks on
 * user names and new passwords.
 */
#include "options.h"

#include "client_address.h"
#include "document.h"
#include "moment.h"

#include <algorithm>
#include <charconv>
#include <map>

namespace {

constexpr std::size_t min_body = 64 * 1024;
constexpr std::size_t max_max_body = 1024 * mebibyte;

// A whole number in [low, high], nothing else.
bool read_number(const std::string& text, long long low, long long high, long long& out) {
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || text.empty() || value < low ||
        value > high)
        return false;
    out = value;
    return true;
}

// "HOST:PORT" or "[IPV6]:PORT", the port 0 to 65535.
bool read_listen_address(const std::string& text, ServerOptions& options) {
    // The last colon splits off the port, so an IPv6 address keeps its own colons: "[::1]:8642"
    // gives host "::1" and port 8642.
    const size_t colon = text.rfind(':');
    // A colon in first place would leave an empty host; refusing it also keeps host.front() below
    // valid.
    if (colon == std::string::npos || colon == 0)
        return false;
    std::string host = text.substr(0, colon);
    if (host.front() == '[') {
        // At least one character must sit between the brackets, so "[]" is refused.
        if (host.size() < 3 || host.back() != ']')
            return false;
        host = host.substr(1, host.size() - 2);
    }
    long long port = 0;
    if (!read_number(text.substr(colon + 1), 0, 65535, port))
        return false;
    options.host = host;
    options.port = int(port);
    return true;
}

// "/" alone means the root; otherwise "/a/b" without a final "/".
bool read_prefix(std::string text, ServerOptions& options) {
    if (text.empty() || text.front() != '/')
        return false;
    if (text.find_first_of("?#% \t\r\n\\\"<>&'") != std::string::npos || !is_utf8(text))
        return false;
    // Trailing slashes are dropped: "/quillomatic2/" becomes "/quillomatic2", and "/" becomes
    // empty, which stands for the root.
    while (!text.empty() && text.back() == '/')
        text.pop_back();
    options.prefix = text;
    return true;
}

// The commands that name an account; each takes the name as its value.
const std::map<std::string, Command> account_commands = {
    {"--add-user", Command::add_user},         {"--delete-user", Command::delete_user},
    {"--set-password", Command::set_password}, {"--history", Command::history},
    {"--restore", Command::restore},
};

// The commands that take a file.
const std::map<std::string, Command> file_commands = {
    {"--backup", Command::backup},
    {"--export", Command::export_accounts},
    {"--import", Command::import_accounts},
};

// Options that take a value but set no command.
const std::vector<std::string> valued_options = {
    "--listen",          "--prefix",         "--data",
    "--database",        "--cert",           "--key",
    "--max-body",        "--trusted-proxy",  "--login-attempts",
    "--max-connections", "--max-per-address"};

// Decides whether the next word is used as a value; the flags without a value are matched before
// this is asked.
bool takes_value(const std::string& arg) {
    return account_commands.count(arg) || file_commands.count(arg) ||
           std::find(valued_options.begin(), valued_options.end(), arg) != valued_options.end();
}

// Applies one option to the ServerOptions it was given. Each method returns an error message,
// empty when the option was fine, and parse_server_options stops at the first one that is not
// empty.
class Reader {
public:
    explicit Reader(ServerOptions& options) : options_(options) {}

    // Sets the command, refusing a second one.
    std::string command(Command command) {
        // Repeating the same command is accepted, and a different second one is refused. Serve is
        // the default, so any command may replace it.
        if (options_.command != Command::serve && options_.command != command)
            return "give one command at a time";
        options_.command = command;
        return {};
    }

    // One option with its value; returns what is wrong, or empty.
    std::string valued(const std::string& arg, const std::string& value) {
        long long number = 0;
        if (const auto found = account_commands.find(arg); found != account_commands.end()) {
            // The name is stored before it is checked; a refusal ends parsing, and main then exits
            // with status 2.
            options_.user = value;
            const std::string problem = user_name_problem(value);
            return problem.empty() ? command(found->second) : arg + ": " + problem;
        }
        if (arg == "--listen")
            return read_listen_address(value, options_) ? ""
                                                        : "--listen wants HOST:PORT, the port 0 "
                                                          "to 65535";
        if (arg == "--prefix")
            return read_prefix(value, options_) ? "" : "--prefix wants a path starting with /";
        if (const auto found = file_commands.find(arg); found != file_commands.end()) {
            options_.file = value;
            return value.empty() ? arg + " wants a file" : command(found->second);
        }
        if (arg == "--data") {
            options_.data_dir = value;
            return value.empty() ? "--data wants a folder" : "";
        }
        if (arg == "--database") {
            options_.database = value;
            return value.empty() ? "--database wants a PostgreSQL connection string, like "
                                   "postgresql://USER@HOST/DB"
                                 : "";
        }
        if (arg == "--cert" || arg == "--key") {
            (arg == "--cert" ? options_.cert_file : options_.key_file) = value;
            return value.empty() ? arg + " wants a file" : "";
        }
        if (arg == "--max-body") {
            // read_size gives 0 for text it cannot read, and the 64K lower bound then refuses it;
            // "64M" passes.
            options_.max_body = read_size(value);
            return options_.max_body >= min_body && options_.max_body <= max_max_body
                       ? ""
                       : "--max-body wants a size from 64K to 1G, like 64M";
        }
        if (arg == "--trusted-proxy") {
            // normalized_address returns empty for text it does not take as an address, and that
            // is reported as an error.
            const std::string address = normalized_address(value);
            options_.trusted_proxies.push_back(address);
            return address.empty() ? "--trusted-proxy wants an IP address" : "";
        }
        if (arg == "--login-attempts") {
            if (!read_number(value, 1, 1000, number))
                return "--login-attempts wants a number from 1 to 1000";
            options_.login_attempts = int(number);
            return {};
        }
        // Only --max-connections and --max-per-address reach this point, because every other name
        // that takes_value accepts is handled above.
        int& count =
            arg == "--max-connections" ? options_.max_connections : options_.max_per_address;
        if (!read_number(value, 1, 1000000, number))
            return arg + " wants a number from 1 to 1000000";
        count = int(number);
        return {};
    }

private:
    ServerOptions& options_;
};

} // namespace

// The digits come first, and the rest must be one of the unit names exactly, case included. "64M"
// is 64 mebibytes, while "64 M", "64m" and "M" all return 0.
std::size_t read_size(const std::string& text) {
    static const std::map<std::string, std::size_t> units = {{"", 1},
                                                             {"K", 1024},
                                                             {"KiB", 1024},
                                                             {"M", mebibyte},
                                                             {"MiB", mebibyte},
                                                             {"G", 1024 * mebibyte},
                                                             {"GiB", 1024 * mebibyte}};
    const size_t digits = text.find_first_not_of("0123456789");
    const auto unit = units.find(digits == std::string::npos ? "" : text.substr(digits));
    long long number = 0;
    // The product is checked against 2^40 bytes by dividing before multiplying, so it cannot
    // overflow; anything larger returns 0.
    if (unit == units.end() || !read_number(text.substr(0, digits), 1, 1LL << 40, number) ||
        std::size_t(number) > (std::size_t(1) << 40) / unit->second)
        return 0;
    return std::size_t(number) * unit->second;
}

ParsedOptions parse_server_options(const std::vector<std::string>& args) {
    ParsedOptions parsed;
    ServerOptions& options = parsed.options;
    Reader reader(options);
    // Parsing stops at the first error, so later words are never looked at.
    for (size_t i = 0; i < args.size() && parsed.error.empty(); ++i) {
        const std::string& arg = args[i];
        // Flags without a value are matched first; any other word must name a valued option and be
        // followed by its value.
        if (arg == "--help" || arg == "-h") {
            parsed.error = reader.command(Command::help);
        } else if (arg == "--version") {
            parsed.error = reader.command(Command::version);
        } else if (arg == "--open-registration") {
            options.open_registration = true;
        } else if (arg == "--list-users") {
            parsed.error = reader.command(Command::list_users);
        } else if (!takes_value(arg)) {
            parsed.error = "unknown option: " + arg;
        } else if (i + 1 >= args.size()) {
            parsed.error = arg + " needs a value";
        } else {
            parsed.error = reader.valued(arg, args[++i]);
            // For "--restore alice 2024-05-01T12:00:03Z" the name is read as the value, then the
            // moment from the word after it. If that word is missing or is not a moment,
            // restore_ms is 0 and an error is set.
            if (parsed.error.empty() && arg == "--restore") {
                const auto moment = i + 1 < args.size() ? parse_moment(args[++i]) : std::nullopt;
                options.restore_ms = moment.value_or(0);
                if (!moment)
                    parsed.error = "--restore wants NAME and a moment like 2024-05-01T12:00:03Z";
            }
        }
    }
    // Giving only one of --cert and --key is an error; giving neither means plain HTTP.
    if (parsed.error.empty() && options.cert_file.empty() != options.key_file.empty())
        parsed.error = "--cert and --key go together";
    if (parsed.error.empty() && !options.data_dir.empty() && !options.database.empty())
        parsed.error = "--data and --database exclude each other";
    return parsed;
}

std::string server_usage() {
    return R"(Usage: quillomatic-server [OPTION]...
   or: quillomatic-server [--data DIR | --database CONNECTION] COMMAND
Keeps the papers that Quillomatic's "submit data" sends, one post per paper
and account, with their earlier states, and hands them back to "get data".

Serving:
  --listen HOST:PORT      address to listen on (default 127.0.0.1:8642;
                          port 0 takes any free port)
  --prefix PATH           path the pages live under (default /quillomatic2)
  --data DIR              folder of the SQLite database (default
                          $XDG_DATA_HOME/quillomatic-server)
  --database CONNECTION   keep everything in PostgreSQL instead, for example
                          postgresql://USER@HOST/DB; "postgresql://" takes
                          it all from the PG* environment. Several servers
                          may share one database
  --cert FILE             TLS certificate chain (PEM); needs --key; SIGHUP
                          reads both again
  --key FILE              TLS private key (PEM); needs --cert
  --open-registration     let anyone create an account at PATH/users/add
  --max-body SIZE         largest submit, and the most an account holds
                          (default 64M)
  --trusted-proxy ADDR    a reverse proxy whose X-Forwarded-For names the
                          client; may be given several times
  --login-attempts N      failed logins in a row per address and per account
                          before one more each 30 seconds (default 10)
  --max-connections N     connections open at once (default 10000)
  --max-per-address N     connections open at once from one address
                          (default 64; not counted for trusted proxies)

Commands (each runs and exits):
  --add-user NAME         add an account, asking for its password
  --set-password NAME     give an account a new password; ends its sessions
  --delete-user NAME      delete an account with all its posts
  --list-users            list the accounts
  --history NAME          list the earlier states of an account's posts
  --restore NAME WHEN     bring an account's posts back to a moment that
                          --history lists (UTC, like 2024-05-01T12:00:03Z)
  --backup FILE           write a consistent copy of the SQLite database to
                          FILE, also while the server runs (PostgreSQL:
                          use pg_dump)
  --export FILE           write every account with its posts and history
                          into FILE, a new SQLite database
  --import FILE           add the accounts of FILE (from --export or
                          --backup, or a data folder's database) with their
                          posts and history; none when one exists already
  --help                  show this text
  --version               show the version

Without a terminal, --add-user and --set-password read the password from the
first line of standard input.
)";
}

// Lengths count bytes, so 64 bytes may hold fewer characters. Spaces inside the name are allowed;
// only leading and trailing ones are refused.
std::string user_name_problem(const std::string& name) {
    if (name.empty() || name.size() > 64)
        return "a user name has 1 to 64 bytes";
    if (!is_utf8(name))
        return "a user name must be UTF-8 text";
    for (const char c : name) {
        // Bytes below 0x20 and DEL are refused; the bytes of multibyte UTF-8 are 0x80 or more and
        // pass.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return "a user name has no control characters";
    }
    if (name.front() == ' ' || name.back() == ' ')
        return "a user name does not start or end with a space";
    return {};
}

std::string new_password_problem(const std::string& password) {
    // Only the length in bytes is checked, not what the characters are.
    if (password.size() < 8 || password.size() > max_password_bytes)
        return "a password has 8 to 1024 bytes";
    return {};
}
