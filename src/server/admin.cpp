/*
 * Carries out the operator's commands on a Store and turns each result into an exit status: 0
 * after a line on standard output, or 1 through fail after a reason on standard error. run_command
 * picks the command; the commands about one account look that account up first and hand it to a
 * helper. New passwords come from read_new_password and only their hash from hash_password reaches
 * the store. Export and import both go through move_accounts, which feeds one store's export into
 * a single import transaction of the other.
 */
#include "admin.h"

#include "moment.h"
#include "passwords.h"
#include "sqlite_store.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <termios.h>
#include <unistd.h>

namespace {

// Milliseconds since the Unix epoch by the system clock, handed to the store's restore as the
// present moment.
std::int64_t now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Returns 1 so that a caller can end with return fail(...) and give it as the exit status.
int fail(const std::string& why) {
    std::cerr << "quillomatic-server: " << why << '\n';
    return 1;
}

// A trailing carriage return is dropped, so a password piped from a file with CRLF line ends,
// "secret\r\n", reads as "secret". False at the end of input or on a read error.
bool read_line(std::string& line) {
    if (!std::getline(std::cin, line))
        return false;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

// One line from the terminal with echo off.
bool ask_hidden(const std::string& prompt, std::string& line) {
    // The prompt goes to standard error so standard output holds only the results; the flush is
    // needed as the prompt ends without a newline.
    std::cerr << prompt << std::flush;
    termios saved{};
    // The settings are saved so they can be put back after the read, whether or not it succeeded;
    // only ECHO is cleared.
    tcgetattr(STDIN_FILENO, &saved);
    termios quiet = saved;
    quiet.c_lflag &= ~tcflag_t(ECHO);
    // TCSAFLUSH also drops input typed before the change that was not read yet.
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    const bool read = read_line(line);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    // The user's Enter was not echoed, so the newline is written here.
    std::cerr << '\n';
    return read;
}

// Empty on failure, with the reason in error: either from read_new_password or because hashing
// gave an empty string.
std::string password_hash(const std::string& name, std::string& error) {
    const std::optional<std::string> password = read_new_password(name, error);
    if (!password)
        return {};
    std::string hash = hash_password(*password);
    if (hash.empty())
        error = "cannot hash the password (out of memory?)";
    return hash;
}

int add_user(Store& store, const std::string& name) {
    std::string error;
    const std::string hash = password_hash(name, error);
    if (hash.empty())
        return fail(error);
    // Any store result other than added or name_taken is a plain failure.
    switch (store.add_account(name, hash)) {
    case Store::AddResult::added:
        std::cout << "added account " << name << '\n';
        return 0;
    case Store::AddResult::name_taken:
        return fail("the account " + name + " exists already");
    default:
        return fail("cannot add the account");
    }
}

int set_password(Store& store, const Account& account) {
    std::string error;
    const std::string hash = password_hash(account.name, error);
    if (hash.empty())
        return fail(error);
    if (!store.set_password(account.id, hash))
        return fail("cannot set the password");
    std::cout << "new password for " << account.name << "; its sessions are ended\n";
    return 0;
}

// One line per account, fields split by tabs, such as "alice\t3 posts\t1200 bytes\tno change yet";
// a last change of 0 counts as no change yet.
int list_users(Store& store) {
    const auto accounts = store.accounts();
    if (!accounts)
        return fail("cannot read the accounts");
    for (const AccountSummary& account : *accounts) {
        std::cout << account.name << '\t' << account.posts << " posts\t" << account.bytes
                  << " bytes\t"
                  << (account.last_change_ms
                          ? "last change " + format_moment(account.last_change_ms)
                          : std::string("no change yet"))
                  << '\n';
    }
    return 0;
}

int history(Store& store, const Account& account) {
    const auto history = store.history(account.id);
    if (!history)
        return fail("cannot read the history");
    // "1 post" but "0 posts" and "2 posts".
    for (const Change& change : history->changes)
        std::cout << format_moment(change.at_ms) << "  " << change.kind << ", " << change.posts
                  << (change.posts == 1 ? " post" : " posts") << " changed\n";
    // A restorable_from_ms of 0 or less means the history reaches back to when the account was
    // made.
    std::cout << "--restore " << account.name << " WHEN brings the posts back to what they were "
              << "at WHEN, "
              << (history->restorable_from_ms > 0
                      ? "from " + format_moment(history->restorable_from_ms) + " on.\n"
                      : std::string("at any moment since the account was made.\n"));
    return 0;
}

int restore(Store& store, const Account& account, std::int64_t at_ms) {
    switch (store.restore(account.id, at_ms, now_ms())) {
    case Store::RestoreResult::restored:
        std::cout << "the posts of " << account.name << " are as they were at "
                  << format_moment(at_ms) << '\n';
        return 0;
    // The history is read again only to name its earliest moment; if that read fails too, the
    // message falls back to "a later moment".
    case Store::RestoreResult::too_old: {
        const auto history = store.history(account.id);
        return fail("the history of " + account.name + " reaches back to " +
                    (history ? format_moment(history->restorable_from_ms) : "a later moment") +
                    " only");
    }
    default:
        return fail("cannot restore the posts");
    }
}

// Hands every account of the source to the target in one transaction.
bool move_accounts(Store& source, Store& target, std::string& error, int& moved) {
    // The steps short-circuit: no export runs when the import could not begin, and no commit when
    // the export failed. error and moved are set in every case; the callers read error only on
    // failure and moved only on success.
    const std::unique_ptr<Import> import = target.begin_import();
    const bool ok = import->error.empty() && source.export_to(*import) && import->commit();
    // An empty import error means the storage reported the failure itself.
    error = import->error.empty() ? "a storage error (see above)" : import->error;
    moved = import->accounts_added;
    return ok;
}

// 1 gives "1 account", 0 and 2 give "0 accounts" and "2 accounts".
std::string counted_accounts(int count) {
    return std::to_string(count) + (count == 1 ? " account" : " accounts");
}

int export_accounts(Store& store, const std::string& file) {
    std::error_code ec;
    // The export only makes a new file, so it never adds accounts to a database that is there
    // already; with ec an error while looking counts as no file.
    if (std::filesystem::exists(file, ec))
        return fail(file + " exists already; the export makes a new file");
    std::string error;
    int moved = 0;
    auto target = SqliteStore::open_file(file, error);
    const bool ok = target && move_accounts(store, *target, error, moved);
    // The database is closed before its files may be removed.
    target.reset();
    if (!ok) {
        // A failed export leaves no file behind: the database and its "-wal" and "-shm" companions
        // are removed, and ec keeps a missing one from throwing.
        for (const char* end : {"", "-wal", "-shm"})
            std::filesystem::remove(file + end, ec);
        return fail("cannot export: " + error);
    }
    std::cout << "exported " << counted_accounts(moved) << " to " << file << '\n';
    return 0;
}

int import_accounts(Store& store, const std::string& file) {
    std::error_code ec;
    // Only a regular file is opened as the source.
    if (!std::filesystem::is_regular_file(file, ec))
        return fail("no file " + file);
    std::string error;
    int moved = 0;
    const auto source = SqliteStore::open_file(file, error);
    if (!source || !move_accounts(*source, store, error, moved))
        return fail("cannot import: " + error + "; nothing was imported");
    std::cout << "imported " << counted_accounts(moved) << " from " << file << '\n';
    return 0;
}

} // namespace

std::optional<std::string> read_new_password(const std::string& name, std::string& error) {
    std::string password;
    // On a terminal the password is asked twice without echo; a read failing for either answer
    // counts as no password given.
    if (isatty(STDIN_FILENO)) {
        std::string again;
        if (!ask_hidden("Password for " + name + ": ", password) ||
            !ask_hidden("The same again: ", again)) {
            error = "no password given";
            return std::nullopt;
        }
        if (password != again) {
            error = "the two passwords differ";
            return std::nullopt;
        }
    } else if (!read_line(password)) {
        error = "no password on standard input";
        return std::nullopt;
    }
    // An empty text from new_password_problem means the password is acceptable.
    error = new_password_problem(password);
    if (!error.empty())
        return std::nullopt;
    return password;
}

int run_command(Store& store, const ServerOptions& options) {
    // The commands that need no account come first; all the others need the named account, so an
    // unknown name fails before anything is changed.
    if (options.command == Command::add_user)
        return add_user(store, options.user);
    if (options.command == Command::list_users)
        return list_users(store);
    if (options.command == Command::backup) {
        std::string error;
        if (!store.backup(options.file, error))
            return fail("cannot back up: " + error);
        std::cout << "backed up to " << options.file << '\n';
        return 0;
    }
    if (options.command == Command::export_accounts)
        return export_accounts(store, options.file);
    if (options.command == Command::import_accounts)
        return import_accounts(store, options.file);
    const std::optional<Account> account = store.account(options.user);
    if (!account)
        return fail("no account " + options.user);
    switch (options.command) {
    case Command::delete_user:
        if (!store.delete_account(account->id))
            return fail("cannot delete the account");
        std::cout << "deleted account " << account->name << " with its posts\n";
        return 0;
    case Command::set_password:
        return set_password(store, *account);
    case Command::history:
        return history(store, *account);
    case Command::restore:
        return restore(store, *account, options.restore_ms);
    // A command outside the handled ones does nothing and fails.
    default:
        return fail("nothing to do");
    }
}
