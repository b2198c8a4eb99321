#pragma once

#include <QObject>
#include <QThreadPool>

#include <functional>

// Runs file writes away from the user-interface thread, one at a time and in
// the order they were asked for: a removal asked after a write of the same
// file always comes after it.
class SerialWriter : public QObject {
    Q_OBJECT
public:
    explicit SerialWriter(QObject* parent = nullptr);
    // Waits for everything asked for.
    ~SerialWriter() override;

    // The job returns an empty text, or what went wrong.
    void post(std::function<QString()> job);
    // Returns once every job asked for so far is done.
    void wait();

Q_SIGNALS:
    // A job went wrong; delivered in the thread that owns the writer.
    void failed(const QString& error);

private:
    QThreadPool pool_;
};
