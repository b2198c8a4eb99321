/*
 * Gathers and words what a start tells the user. data_folder_files lists the data folder by name
 * and splits it into names to read and skipped entries, which write_skipped_log records.
 * unwritable_folders probes the save folders. start_notice joins everything a StartReport holds
 * into one text, and start_notice_way picks whether a balloon or a box shows it.
 */
#include "start_report.h"

#include "regular_file.h"
#include "whole_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

DataFolderFiles data_folder_files(const QString& data_folder) {
    DataFolderFiles files;
    const QDir data(data_folder);
    const QFileInfoList entries = data.entryInfoList(
        QDir::Files | QDir::Dirs | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        // A symbolic link to a folder counts as a name to read, not as a skipped folder.
        if (entry.isDir() && !entry.isSymLink())
            files.skipped.append({entry.filePath(), QStringLiteral("it is a folder")});
        else
            files.names.append(name);
    }
    for (const QString& name : names_not_utf8(data_folder))
        files.skipped.append({data.filePath(name), QStringLiteral("its name is not valid UTF-8")});
    return files;
}

QStringList unwritable_folders(const QString& program_folder) {
    const std::pair<QString, QString> folders[] = {
        {QStringLiteral("data"), QStringLiteral("text papers cannot be saved (what you type is "
                                                "kept in the recovery folder until they can)")},
        {QStringLiteral("clip"), QStringLiteral("pasted pictures and pen strokes cannot be saved")},
    };
    QStringList problems;
    for (const auto& [name, consequence] : folders) {
        const QString folder = QDir(program_folder).filePath(name);
        // Opening a temporary file in the folder is the write test; the file is removed when probe
        // goes out of scope, and errorString tells why opening failed.
        QTemporaryFile probe(QDir(folder).filePath(QStringLiteral("write-test")));
        if (!probe.open())
            problems.append(
                QStringLiteral("%1 cannot be written (%2): %3.")
                    .arg(QDir::toNativeSeparators(folder), probe.errorString(), consequence));
    }
    return problems;
}

SkippedLog write_skipped_log(const QString& program_folder, const QList<SkippedFile>& skipped) {
    const QString path = QDir(program_folder).filePath(QStringLiteral("skipped_files.log"));
    if (skipped.isEmpty()) {
        // An old log from an earlier start is removed, so it cannot be taken for this start's
        // list.
        QFile::remove(path);
        return {path, {}};
    }
    QByteArray lines;
    for (const SkippedFile& file : skipped)
        lines += (QDir::toNativeSeparators(file.path) + QStringLiteral(": ") + file.why + u'\n')
                     .toUtf8();
    const QString error = write_whole_file(path, lines);
    // On failure the path stays empty, so start_notice leaves out the sentence that names the
    // list.
    return error.isEmpty() ? SkippedLog{path, {}} : SkippedLog{{}, error};
}

QString start_notice(const StartReport& report) {
    QStringList lines;
    if (!report.recovered.isEmpty() || report.pictures) {
        QStringList what;
        for (const QString& caption : report.recovered)
            what.append(caption.isEmpty() ? QStringLiteral("(empty)") : caption);
        if (report.pictures)
            what.append(QStringLiteral("the picture papers"));
        lines.append(QStringLiteral("Quillomatic did not end normally. Restored as you last "
                                    "saw them: %1.")
                         .arg(what.join(QStringLiteral(", "))));
    }
    lines += report.leftovers;
    // Two skipped files with a written log give: "2 files could not be shown as papers and were
    // left as they are; the list, with the reasons, is in <path>."
    if (report.skipped > 0)
        lines.append(
            QStringLiteral("%1 could not be shown as %2 and %3 left as %4%5.")
                .arg(report.skipped == 1 ? QStringLiteral("1 file")
                                         : QStringLiteral("%1 files").arg(report.skipped),
                     report.skipped == 1 ? QStringLiteral("a paper") : QStringLiteral("papers"),
                     report.skipped == 1 ? QStringLiteral("was") : QStringLiteral("were"),
                     report.skipped == 1 ? QStringLiteral("it is") : QStringLiteral("they are"),
                     report.skipped_log.isEmpty()
                         ? QString()
                         : QStringLiteral("; the list, with the reasons, is in %1")
                               .arg(QDir::toNativeSeparators(report.skipped_log))));
    lines += report.problems;
    return lines.join(u'\n');
}

NoticeWay start_notice_way(bool tray_available, bool first_run_balloon) {
    return tray_available && !first_run_balloon ? NoticeWay::balloon : NoticeWay::box;
}
