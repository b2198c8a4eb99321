#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What a start found that the user should hear of, said once, in one
// message: papers brought back from recovery copies, files that could not be
// read, folders that cannot be written.

struct SkippedFile {
    QString path;
    QString why;
};

// The names in the data folder to read as paper files, sorted, and what is
// skipped on sight: folders, and names that are not valid UTF-8 (they cannot
// be opened by the name the folder listing gives). Hidden files are no papers
// and are not looked at.
struct DataFolderFiles {
    QStringList names;
    QList<SkippedFile> skipped;
};
DataFolderFiles data_folder_files(const QString& data_folder);

// The list of skipped files of this start: "skipped_files.log" in the program
// folder, one "<path>: <why>" line a file; removed when nothing was skipped.
struct SkippedLog {
    QString path;  // empty when it could not be written
    QString error; // why it could not be written
};
SkippedLog write_skipped_log(const QString& program_folder, const QList<SkippedFile>& skipped);

// What cannot be written of the folders papers are saved in ("data" for text
// papers, "clip" for pictures and pen strokes): one message a folder.
QStringList unwritable_folders(const QString& program_folder);

struct StartReport {
    QStringList recovered; // captions of the papers read from recovery copies
    bool pictures = false; // the picture papers were read from their copy
    QStringList leftovers; // what was done with leftovers of interrupted saves
    int skipped = 0;       // files that could not be shown as papers
    QString skipped_log;   // where their list is, if it could be written
    QStringList problems;  // anything else the start could not do
};

// The message for the user; empty when there is nothing to say.
QString start_notice(const StartReport& report);

// How the start's message reaches the user: in the tray's balloon when there
// is a tray, but in a box when the first start's own balloon is due, which
// would take the balloon's place (it shows one text at a time).
enum class NoticeWay { balloon, box };
NoticeWay start_notice_way(bool tray_available, bool first_run_balloon);
