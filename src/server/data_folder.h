#pragma once
// The folder of the server's database: where it is by default, made private
// when the server makes it, and whose user the operator commands act as.

#include <string>

// $XDG_DATA_HOME/quillomatic-server, else ~/.local/share/quillomatic-server
// with the home folder from $HOME or else the user database; empty when no
// home folder is known (never the working folder).
std::string default_data_folder();

// Makes the folder, and missing folders above it, readable by this user only
// (0700) when it does not exist; an existing folder keeps its permissions,
// as it may be shared on purpose. False with the reason when it cannot be
// made or is no folder.
bool prepare_data_folder(const std::string& folder, std::string& error);

// Run as root on a folder that belongs to another user (a service account),
// becomes that user, so that files the command creates stay that user's and
// the service can still open them. False with the reason when that fails.
bool act_as_folder_owner(const std::string& folder, std::string& error);
