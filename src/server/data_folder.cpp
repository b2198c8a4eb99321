/*
 * Finds, creates and takes over the server's data folder. default_data_folder builds a path from
 * environment variables or the user database. prepare_data_folder creates the path under a tight
 * umask. act_as_folder_owner moves a root process to the folder owner's user and groups. Each
 * function reports failure through a bool and an error string instead of throwing.
 */
#include "data_folder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A set, non-empty $HOME wins. Otherwise the home comes from the passwd entry of the real user id,
// and it is empty when neither gives one.
std::string home_folder() {
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    const passwd* user = getpwuid(getuid());
    return user && user->pw_dir && *user->pw_dir ? user->pw_dir : "";
}

} // namespace

std::string default_data_folder() {
    // Only an absolute XDG_DATA_HOME counts. A relative one falls through to the home folder, so
    // the result never depends on the working folder.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/')
        return std::string(data) + "/quillomatic-server";
    const std::string home = home_folder();
    // A relative home is treated like a missing one and yields "" instead of a path.
    return home.empty() || home.front() != '/' ? "" : home + "/.local/share/quillomatic-server";
}

bool prepare_data_folder(const std::string& folder, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // The error_code overload makes a failed check read as "not a folder", which leads to creating
    // it instead of throwing.
    if (fs::is_directory(folder, ec))
        return true;
    // Each missing folder on the way is made 0700 by mkdir and the umask.
    const mode_t old_mask = umask(077);
    fs::create_directories(folder, ec);
    // The umask belongs to the whole process, so it is put back right after the folders are made.
    umask(old_mask);
    if (ec || !fs::is_directory(folder)) {
        error = "cannot create the folder " + folder + (ec ? ": " + ec.message() : "");
        return false;
    }
    return true;
}

bool act_as_folder_owner(const std::string& folder, std::string& error) {
    struct stat info {};
    // Not running as root, a folder that cannot be stat'ed and a folder owned by root all return
    // success with nothing changed.
    if (geteuid() != 0 || ::stat(folder.c_str(), &info) != 0 || info.st_uid == 0)
        return true;
    const passwd* owner = getpwuid(info.st_uid);
    // Groups first, then gid, then uid: once the uid is no longer root, the group calls would be
    // refused. An owner missing from the user database is left with no supplementary groups.
    const bool switched =
        (owner ? initgroups(owner->pw_name, info.st_gid) == 0 : setgroups(0, nullptr) == 0) &&
        setgid(info.st_gid) == 0 && setuid(info.st_uid) == 0;
    if (!switched)
        error = "cannot act as the owner of " + folder + ": " + std::strerror(errno);
    return switched;
}
