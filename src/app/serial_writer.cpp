#include "serial_writer.h"

SerialWriter::SerialWriter(QObject* parent) : QObject(parent) {
    pool_.setMaxThreadCount(1);
    // Jobs come in bursts seconds apart: the thread may as well stay.
    pool_.setExpiryTimeout(-1);
}

SerialWriter::~SerialWriter() {
    pool_.waitForDone();
}

void SerialWriter::post(std::function<QString()> job) {
    pool_.start([this, job = std::move(job)] {
        const QString error = job();
        if (!error.isEmpty())
            QMetaObject::invokeMethod(
                this, [this, error] { Q_EMIT failed(error); }, Qt::QueuedConnection);
    });
}

void SerialWriter::wait() {
    pool_.waitForDone();
}
