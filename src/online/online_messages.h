#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// What the user is told about a request to the online server: how far it
// has come, and what a failure means.

// Where a request stands.
struct HttpProgress {
    enum class Stage { connecting, sending, waiting, receiving };
    Stage stage = Stage::connecting;
    qint64 done = 0;  // bytes sent or received so far
    qint64 total = 0; // bytes to send or receive; 0 when not known
    bool operator==(const HttpProgress&) const = default;
};

// The stage from what the transfer has done: connected or not, bytes sent
// of those to send, bytes received of those announced (negative: unknown).
HttpProgress http_progress(bool connected, qint64 sent, qint64 to_send, qint64 received,
                           qint64 to_receive);

// One line for the progress window, for example "Sending ... 12 of 40 KB".
QString progress_text(const HttpProgress& progress);

// A failed request: the server's status, or what the transport says.
enum class TransportFailure {
    other,
    // The server's certificate is not signed by anyone this system trusts.
    untrusted_certificate,
    // The file of trusted certificates named by SSL_CERT_FILE is unreadable.
    unreadable_certificate_file,
};

// The message of an HTTP error status (400 and above): the status, what it
// means for the user, and what the server said when that is a short plain
// text.
QString http_status_message(long status, const QByteArray& body);
// The message of a reply cut off at the most the program reads.
QString reply_too_large_message(qint64 largest_reply);
// The message of a transport failure: the transport's own text, with what
// to do when the system does not trust the server's certificate.
// certificate_file is the file SSL_CERT_FILE names, empty without one.
QString transport_message(TransportFailure failure, const QString& text,
                          const QString& certificate_file);
