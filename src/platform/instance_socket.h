#pragma once

#include <QString>
#include <QtGlobal>

// Where the running instance listens for later starts, and who is at the other
// end of a connection. The socket lies in a folder that only this user can
// enter, so another user can neither create it first nor reach it.

struct InstanceSocketPath {
    QString path;  // empty when no private folder could be had
    QString error; // why not
};

// The socket of the instance that owns program_folder. The name comes from
// the user id and the folder's canonical path, so a start through a symbolic
// link or without $USER finds the same socket.
InstanceSocketPath instance_socket_path(const QString& program_folder);

// Whether the process at the other end of a connected local socket runs as
// this user.
bool peer_is_this_user(qintptr socket_descriptor);
