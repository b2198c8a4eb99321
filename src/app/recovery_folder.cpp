/*
 * Decides at start-up which papers are read from recovery copies, and clears away what interrupted
 * saves left. RecoveryScan works in three steps. First, a whole "<id>_temp" file in the program
 * folder that is newer than both the paper file and its copy becomes the recovery copy. Next, each
 * copy in the recovery folder is judged by copy_fate against its paper file in the data folder.
 * Last, the pictures copy is judged against ini.ini. Takeover runs first, so a taken-over file is
 * then judged as a copy. Each action is reported in leftovers.
 */
#include "recovery_folder.h"

#include "file_replace.h"
#include "paper_file.h"
#include "regular_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

const QString temp_suffix = QStringLiteral("_temp");

// None when no regular file is at the path, for example when it is missing or is a folder.
std::optional<QDateTime> modified(const QString& path) {
    const QFileInfo file(path);
    if (!file.isFile())
        return std::nullopt;
    return file.lastModified();
}

bool is_whole_paper_file(const QString& path) {
    const FileRead file = read_regular_file(path, max_paper_file_bytes);
    // The read is capped at max_paper_file_bytes, and a failed read counts as not whole.
    return file.ok() && is_whole_paper_file_bytes(file.bytes);
}

bool is_paper_id(const QString& name) {
    // Exactly seventeen digits and nothing else.
    static const QRegularExpression id(QStringLiteral("^\\d{17}$"));
    return id.match(name).hasMatch();
}

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

class RecoveryScan {
public:
    explicit RecoveryScan(const QString& program_folder)
        : program_(program_folder), data_(QDir(program_folder).filePath(QStringLiteral("data"))),
          copies_(recovery_folder_of(program_folder)) {
        // Made at the start, so the copies and the "unreadable" folder have a parent.
        QDir().mkpath(copies_.path());
    }

    Recovery run() {
        take_over_temporary_files();
        sort_out_copies();
        sort_out_pictures_copy();
        // The result is moved out, so run gives it out once.
        return std::move(result_);
    }

private:
    // A save that died before its rename leaves "<id>_temp" beside the
    // program folder's files.
    void take_over_temporary_files() {
        for (const QString& name : program_.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            // chopped is clamped so that names shorter than the suffix do not chop past zero; the
            // suffix check below rejects them anyway. Example: "12345678901234567_temp" gives a
            // seventeen-digit id.
            const QString id = name.chopped(qMin(name.size(), temp_suffix.size()));
            if (!name.endsWith(temp_suffix) || !is_paper_id(id))
                continue;
            take_over(id, program_.filePath(name));
        }
    }

    void take_over(const QString& id, const QString& temp) {
        const QString copy = copies_.filePath(id);
        const auto paper_time = modified(data_.filePath(id));
        const auto copy_time = modified(copy);
        // The later of whichever of the two exists. When neither exists it is none, and any whole
        // temporary file is recovered.
        const auto newest = !copy_time    ? paper_time
                            : !paper_time ? copy_time
                                          : std::max(*paper_time, *copy_time);
        const bool whole = is_whole_paper_file(temp);
        if (temp_fate(whole, QFileInfo(temp).lastModified(), newest) == TempFate::recover &&
            replace_file(temp, copy)) {
            result_.leftovers.append(
                QStringLiteral("An interrupted save of paper %1 was taken up.").arg(id));
            return;
        }
        // The reason given depends only on whether the file was whole.
        if (QFile::remove(temp))
            result_.leftovers.append(
                QStringLiteral("An interrupted save of paper %1 was removed: %2.")
                    .arg(id, whole ? QStringLiteral("the paper holds a later state")
                                   : QStringLiteral("it was cut off")));
    }

    void sort_out_copies() {
        for (const QString& name : copies_.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            const QString path = copies_.filePath(name);
            // A copy whose writing was cut off; the copy before it stands.
            if (name.endsWith(temp_suffix)) {
                QFile::remove(path);
                continue;
            }
            // Other names in the folder are left untouched.
            if (!is_paper_id(name))
                continue;
            switch (copy_fate(is_whole_paper_file(path), QFileInfo(path).lastModified(),
                              modified(data_.filePath(name)))) {
            case CopyFate::recover:
                // A copy with no paper file also recovers, since copy_fate recovers on none.
                result_.papers.insert(name, path);
                break;
            case CopyFate::stale:
                QFile::remove(path);
                break;
            case CopyFate::unreadable:
                set_aside(name);
                break;
            }
        }
    }

    void set_aside(const QString& name) {
        const QString folder = copies_.filePath(QStringLiteral("unreadable"));
        QDir().mkpath(folder);
        QString target = QDir(folder).filePath(name);
        // Example: if "<id>" and "<id>.2" are already set aside, the new one becomes "<id>.3".
        for (int n = 2; QFileInfo::exists(target); ++n)
            target = QDir(folder).filePath(QStringLiteral("%1.%2").arg(name).arg(n));
        const bool moved = QFile::rename(copies_.filePath(name), target);
        result_.leftovers.append(
            QStringLiteral("The recovery copy of paper %1 cannot be read; it was kept in %2.")
                .arg(name, shown(moved ? target : copies_.filePath(name))));
    }

    void sort_out_pictures_copy() {
        const QString path = copies_.filePath(pictures_copy_name());
        const auto copy = modified(path);
        if (!copy)
            return;
        // The pictures copy is not checked for completeness and is passed as whole; it recovers
        // when ini.ini is missing or is not newer.
        if (copy_fate(true, *copy, modified(program_.filePath(QStringLiteral("ini.ini")))) ==
            CopyFate::recover)
            result_.pictures = path;
        else
            QFile::remove(path);
    }

    QDir program_;
    QDir data_;
    QDir copies_;
    Recovery result_;
};

} // namespace

QString recovery_folder_of(const QString& program_folder) {
    return QDir(program_folder).filePath(QStringLiteral("recovery"));
}

QString pictures_copy_name() {
    return QStringLiteral("pictures");
}

QByteArray pictures_copy_bytes(const QStringList& entries) {
    QByteArray bytes;
    for (const QString& entry : entries)
        bytes += entry.toUtf8() + '\n';
    return bytes;
}

QStringList read_pictures_copy(const QString& path) {
    // More than any number of picture papers could fill: no reason to read on.
    constexpr qint64 size_limit = 16 * 1024 * 1024;
    return QString::fromUtf8(read_regular_file(path, size_limit).bytes)
        .split(u'\n', Qt::SkipEmptyParts);
}

CopyFate copy_fate(bool whole, const QDateTime& copy_modified,
                   const std::optional<QDateTime>& paper_file_modified) {
    if (!whole)
        return CopyFate::unreadable;
    // Written in the same moment: the copy may hold more, and loses nothing.
    return !paper_file_modified || copy_modified >= *paper_file_modified ? CopyFate::recover
                                                                         : CopyFate::stale;
}

TempFate temp_fate(bool whole, const QDateTime& temp_modified,
                   const std::optional<QDateTime>& newest_other) {
    // Strictly newer: a temporary file with the same time as the newest other file is removed,
    // unlike copy_fate's tie.
    return whole && (!newest_other || temp_modified > *newest_other) ? TempFate::recover
                                                                     : TempFate::remove;
}

Recovery prepare_recovery(const QString& program_folder) {
    return RecoveryScan(program_folder).run();
}
