#pragma once

#include <QLockFile>
#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QStringList>

#include <functional>

class QLocalServer;
class QLocalSocket;

// One running instance per user and program folder. The first start takes a
// lock file in the program folder and listens on a local socket of this user;
// a later start hands its arguments to it as one comma text and waits until
// the running instance has acted on them.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        instance,          // this start holds the lock now
        running_elsewhere, // another start holds it
        folder_unwritable, // no lock can be taken at all: see error()
    };

    explicit SingleInstance(const QString& folder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Tries to take the lock. Needs no application object, so a later start
    // can decide before (and without) connecting to a display.
    Claim claim();
    // Why the last claim found the folder unwritable.
    QString error() const { return error_; }

    // Acts on a forwarded comma text; false when it was refused (the program
    // is closing), which the later start reports as a failure.
    using Handler = std::function<bool(const QString& comma_text)>;

    // The instance starts listening (needs the application object). Command
    // lines that arrive wait until serve().
    void listen();
    // From now on command lines are handed to the handler in the order they
    // came, those that waited first. The sender waits until the handler has
    // returned. A command line that waits for the user (a message box) lets
    // events run, and with them the next command line.
    void serve(Handler handler);

    // Hands the arguments to the running instance and waits for it to finish
    // with them. A start that finds the instance still starting keeps trying
    // to connect for connect_wait_ms. Without arguments an empty command line
    // is sent: the instance decides what a plain start means to it.
    // Returns why the arguments could not be handed over, or an empty text.
    QString forward(const QStringList& arguments, int connect_wait_ms = 10'000);

    // Stops listening and gives the lock up, for an instance that ends
    // without destroying its objects.
    void release();

private:
    // The lock names a process of this machine that does not hold it.
    bool left_behind() const;
    QString lock_path() const;

    struct Request {
        // Gone when the later start hung up while its command line waited
        // or ran.
        QPointer<QLocalSocket> socket;
        QString comma_text;
    };

    void accept_connections();
    void read_request(QLocalSocket* socket);
    void run_request();

    QString folder_;
    QLockFile lock_;
    QString error_;
    QLocalServer* server_ = nullptr;
    Handler handler_;
    QQueue<Request> requests_;
};
