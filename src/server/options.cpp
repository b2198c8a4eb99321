#include "options.h"

#include "document.h"

#include <charconv>

namespace {

// "HOST:PORT" or "[IPV6]:PORT", the port 0 to 65535.
bool read_listen_address(const std::string& text, ServerOptions& options) {
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    std::string host = text.substr(0, colon);
    if (host.front() == '[') {
        if (host.size() < 3 || host.back() != ']')
            return false;
        host = host.substr(1, host.size() - 2);
    }
    const std::string port_text = text.substr(colon + 1);
    int port = -1;
    const auto [end, error] =
        std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);
    if (error != std::errc{} || end != port_text.data() + port_text.size() || port < 0 ||
        port > 65535 || port_text.empty())
        return false;
    options.host = host;
    options.port = port;
    return true;
}

// "/" alone means the root; otherwise "/a/b" without a final "/".
bool read_prefix(std::string text, ServerOptions& options) {
    if (text.empty() || text.front() != '/')
        return false;
    if (text.find_first_of("?#% \t\r\n\\") != std::string::npos || !is_utf8(text))
        return false;
    while (!text.empty() && text.back() == '/')
        text.pop_back();
    options.prefix = text;
    return true;
}

} // namespace

ParsedOptions parse_server_options(const std::vector<std::string>& args) {
    ParsedOptions parsed;
    ServerOptions& options = parsed.options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool has_value = i + 1 < args.size();
        auto value = [&]() -> const std::string& { return args[++i]; };
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (arg == "--open-registration") {
            options.open_registration = true;
        } else if (arg != "--listen" && arg != "--prefix" && arg != "--data" && arg != "--cert" &&
                   arg != "--key" && arg != "--add-user") {
            parsed.error = "unknown option: " + arg;
        } else if (!has_value) {
            parsed.error = arg + " needs a value";
        } else if (arg == "--listen") {
            if (!read_listen_address(value(), options))
                parsed.error = "--listen wants HOST:PORT, the port 0 to 65535";
        } else if (arg == "--prefix") {
            if (!read_prefix(value(), options))
                parsed.error = "--prefix wants a path starting with /";
        } else if (arg == "--data") {
            options.data_dir = value();
            if (options.data_dir.empty())
                parsed.error = "--data wants a folder";
        } else if (arg == "--cert") {
            options.cert_file = value();
        } else if (arg == "--key") {
            options.key_file = value();
        } else {
            options.add_user = value();
            if (const std::string problem = user_name_problem(options.add_user); !problem.empty())
                parsed.error = "--add-user: " + problem;
        }
        if (!parsed.error.empty())
            return parsed;
    }
    if (options.cert_file.empty() != options.key_file.empty())
        parsed.error = "--cert and --key go together";
    return parsed;
}

std::string server_usage() {
    return R"(Usage: quillomatic-server [OPTION]...
Keeps the notes that Quillomatic's "submit data" sends, one document per
account, and hands them back to "get data".

  --listen HOST:PORT    address to listen on (default 127.0.0.1:8642;
                        port 0 takes any free port)
  --prefix PATH         path the pages live under (default /quillomatic2)
  --data DIR            folder of the database (default
                        $XDG_DATA_HOME/quillomatic-server)
  --cert FILE           TLS certificate chain (PEM); needs --key
  --key FILE            TLS private key (PEM); needs --cert
  --open-registration   let anyone create an account at PATH/users/add
  --add-user NAME       add an account, reading its password from the first
                        line of standard input, and exit
  --help                show this text and exit
  --version             show the version and exit

Pages: POST PATH/users/login, POST PATH/users/logout, POST PATH/users/add,
POST PATH/posts/addquillomatic, GET PATH/posts/getquillomatic.
)";
}

std::string user_name_problem(const std::string& name) {
    if (name.empty() || name.size() > 64)
        return "a user name has 1 to 64 bytes";
    if (!is_utf8(name))
        return "a user name must be UTF-8 text";
    for (const char c : name) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return "a user name has no control characters";
    }
    if (name.front() == ' ' || name.back() == ' ')
        return "a user name does not start or end with a space";
    return {};
}

std::string new_password_problem(const std::string& password) {
    if (password.size() < 8 || password.size() > max_password_bytes)
        return "a password has 8 to 1024 bytes";
    return {};
}
