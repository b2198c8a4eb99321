#pragma once
// The operator's commands: accounts, the history of their posts, backups.
// Each prints what it did on standard output, or why not on standard error,
// and returns the exit status.

#include "options.h"
#include "store.h"

#include <optional>
#include <string>

int run_command(Store& store, const ServerOptions& options);

// A new password: asked twice on the terminal without echo, or the first
// line of standard input when that is no terminal. Nothing, with the reason
// in error, when none can be read, the two differ, or it is too short or
// long.
std::optional<std::string> read_new_password(const std::string& name, std::string& error);
