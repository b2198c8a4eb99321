#pragma once

#include <QLockFile>
#include <QObject>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

// One running instance per user and program folder. The first start takes a
// lock file in the program folder and listens on a local socket named after
// the user and the folder; a later start hands its arguments to it as one
// comma text and waits until the running instance has acted on them.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& folder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock and starts listening. False when another instance holds
    // the lock.
    bool become_instance();

    // Hands the arguments to the running instance and waits for it to finish
    // with them. A start that finds the instance still starting keeps trying
    // for connect_wait_ms. Without arguments nothing is sent.
    bool forward(const QStringList& arguments, int connect_wait_ms = 10'000);

    static QString server_name(const QString& folder);

Q_SIGNALS:
    // Emitted with the forwarded comma text; the sender waits until every
    // connected slot has returned.
    void command_line_received(const QString& comma_text);

private:
    void accept_connections();
    void read_request(QLocalSocket* socket);

    QString folder_;
    QLockFile lock_;
    QLocalServer* server_ = nullptr;
};
