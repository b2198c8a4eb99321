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

// The folders a socket may lie in: the user's runtime folder when the system
// made one that is really private, else a folder of our own made in the
// temporary folder.
struct SocketPlaces {
    QString runtime_folder;
    QString temp_folder;
};

// The places of this user: "/run/user/<uid>" and "/tmp". They come from the
// user id alone, never from the environment, so a start from a cron job, a
// service or a terminal without $XDG_RUNTIME_DIR or with its own $TMPDIR
// finds the instance a desktop session started.
SocketPlaces standard_socket_places();

// The socket of the instance that owns program_folder. The name comes from
// the user id and the folder's canonical path, so a start through a symbolic
// link or without $USER finds the same socket.
InstanceSocketPath instance_socket_path(const QString& program_folder,
                                        const SocketPlaces& places = standard_socket_places());

// Whether the process at the other end of a connected local socket runs as
// this user.
bool peer_is_this_user(qintptr socket_descriptor);
