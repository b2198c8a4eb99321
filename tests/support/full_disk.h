#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>

// A folder on a small file system of its own, so that writes into it fail
// as they do on a full disk. Mounting needs root; without it available() is
// false and why_not() says so, for the test to skip with.
class FullDisk {
public:
    // On a new folder, or over the folder `at` (what it holds is hidden until
    // the disk goes).
    explicit FullDisk(const QString& at = {}, qint64 bytes = 512 * 1024)
        : path_(at.isEmpty() ? dir_.path() : at) {
        if (::geteuid() != 0) {
            why_not_ = "a full disk is made by mounting a small tmpfs, which needs root";
            return;
        }
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
        if (::mount("tmpfs", QFile::encodeName(path_).constData(), "tmpfs", 0,
                    options.constData()) != 0) {
            why_not_ = QByteArray("cannot mount a tmpfs: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
    }
    ~FullDisk() {
        if (mounted_)
            ::umount2(QFile::encodeName(path_).constData(), MNT_DETACH);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool available() const { return mounted_; }
    const char* why_not() const { return why_not_.constData(); }
    QString path() const { return path_; }
    QString filePath(const QString& name) const { return QDir(path_).filePath(name); }

    // Takes all the space that is left; free() gives it back.
    void fill() {
        QFile filler(filler_path());
        if (!filler.open(QIODevice::Append))
            return;
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
    void free() { QFile::remove(filler_path()); }

private:
    QString filler_path() const { return filePath("filler"); }

    QTemporaryDir dir_;
    QString path_;
    QByteArray why_not_;
    bool mounted_ = false;
};
