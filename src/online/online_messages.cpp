/*
 * Turns the state of a request to the online server into text for the user. http_progress reduces
 * raw transfer counters to a stage with byte counts, and progress_text renders that stage as one
 * line. The other functions build the message for an HTTP error status, a reply that is too large,
 * or a transport failure. None of them keeps state, so they can be called in any order.
 */
#include "online_messages.h"

namespace {

QString kilobytes(qint64 bytes) {
    // Rounds up to whole kilobytes of 1024 bytes, so a partly sent kilobyte already counts: 1025
    // bytes give 2, 1024 give 1 and 0 gives 0.
    return QString::number((bytes + 1023) / 1024);
}

const QString settings_hint =
    QStringLiteral("Check the server address, user name and password in \"Online setting ...\".");

QString status_meaning(long status) {
    const QString code = QStringLiteral("The server answered HTTP %1").arg(status);
    switch (status) {
    case 401:
    case 403:
        return code + QStringLiteral(": it refused the account. ") + settings_hint;
    case 404:
        return code + QStringLiteral(": it has no such page. ") + settings_hint;
    case 413:
        return code + QStringLiteral(": the papers are larger than the server accepts. Send "
                                     "fewer or shorter papers, or ask its operator to accept "
                                     "more.");
    case 429:
    case 503:
        return code + QStringLiteral(": it is too busy just now. Try again in a minute.");
    default:
        break;
    }
    // Statuses from 500 up that have no case of their own, such as 502, get this advice; 503 was
    // already taken as busy above. Anything else below 500, such as 418, gets only the bare code
    // and a full stop.
    if (status >= 500)
        return code + QStringLiteral(": it failed to do what was asked. Try again later, or "
                                     "tell its operator.");
    return code + QLatin1Char('.');
}

} // namespace

HttpProgress http_progress(bool connected, qint64 sent, qint64 to_send, qint64 received,
                           qint64 to_receive) {
    using Stage = HttpProgress::Stage;
    if (!connected)
        return {Stage::connecting, 0, 0};
    // Received bytes decide the stage before the sending count, so once the reply starts,
    // receiving is shown whatever sent says. A negative to_receive becomes 0, the unknown total.
    if (received > 0)
        return {Stage::receiving, received, qMax(to_receive, qint64(0))};
    // With everything sent and nothing received the request is waiting. A request with nothing to
    // send (to_send 0) goes straight from connecting to waiting.
    if (sent < to_send)
        return {Stage::sending, sent, to_send};
    return {Stage::waiting, 0, 0};
}

QString progress_text(const HttpProgress& progress) {
    switch (progress.stage) {
    case HttpProgress::Stage::connecting:
        return QStringLiteral("Connecting ...");
    case HttpProgress::Stage::sending:
        return QStringLiteral("Sending ... %1 of %2 KB")
            .arg(kilobytes(progress.done), kilobytes(progress.total));
    case HttpProgress::Stage::waiting:
        return QStringLiteral("Waiting for the server's reply ...");
    case HttpProgress::Stage::receiving:
        return progress.total > 0
                   ? QStringLiteral("Receiving ... %1 of %2 KB")
                         .arg(kilobytes(progress.done), kilobytes(progress.total))
                   : QStringLiteral("Receiving ... %1 KB").arg(kilobytes(progress.done));
    }
    return {};
}

QString http_status_message(long status, const QByteArray& body) {
    // A page is no message; a long text would not fit a message box.
    constexpr qsizetype longest_said = 300;
    const QString said = QString::fromUtf8(body).trimmed();
    // The trim comes first, so a body of only whitespace counts as empty and adds nothing to the
    // message.
    if (said.isEmpty() || said.size() > longest_said || said.contains(QLatin1Char('<')))
        return status_meaning(status);
    return status_meaning(status) + QStringLiteral(" The server says: \"%1\"").arg(said);
}

QString reply_too_large_message(qint64 largest_reply) {
    // At least 1 << 20 bytes is shown in whole megabytes, truncated by the shift: 5,000,000 bytes
    // give "4 MB". Smaller limits round up through kilobytes, so 1000 bytes give "1 KB".
    const QString size = largest_reply >= (1 << 20)
                             ? QStringLiteral("%1 MB").arg(largest_reply >> 20)
                             : QStringLiteral("%1 KB").arg(kilobytes(largest_reply));
    return QStringLiteral("The server's reply is larger than %1, more than the program reads. "
                          "Check the server address in \"Online setting ...\".")
        .arg(size);
}

QString transport_message(TransportFailure failure, const QString& text,
                          const QString& certificate_file) {
    switch (failure) {
    case TransportFailure::untrusted_certificate:
        return QStringLiteral("This system does not trust the server's certificate (%1). If the "
                              "server uses a certificate of its own, add it to the system's "
                              "trusted certificates, or name a file of trusted certificates in "
                              "the environment variable SSL_CERT_FILE; the README tells how.")
            .arg(text);
    case TransportFailure::unreadable_certificate_file:
        return QStringLiteral("The file of trusted certificates \"%1\" that SSL_CERT_FILE names "
                              "cannot be read (%2).")
            .arg(certificate_file, text);
    case TransportFailure::other:
        break;
    }
    // TransportFailure::other passes the transport's own text through unchanged.
    return text;
}
