#pragma once

#include "serial_writer.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFont>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>

class QTextDocument;
class Tfrmpaper;
class Tfrmpict;
struct PaperRecord;

// The one record of what the paper files do not hold yet. It tells the
// autosave which papers need writing, and keeps a recovery copy of every
// paper with changes not in its file, so that a crash, a kill or a power cut
// loses at most the last second of typing.
//
// Once typing pauses (or two seconds after a change at the latest), every
// paper changed meanwhile gets its copy written, in the recovery folder, off
// the user-interface thread.
// Papers nobody touched cost nothing. A paper's save removes its copy; so
// does leaving the screen unsaved (closed without saving, deleted).
// Picture papers, whose entries live in the settings file until the exit,
// share one copy of all their entries.
class UnsavedPapers : public QObject {
    Q_OBJECT
public:
    enum class Origin {
        fresh,     // nothing of it is in a file yet
        loaded,    // read from its paper file: saved as loaded
        recovered, // read from its recovery copy: unsaved, the copy holds it
    };

    // The copies go to the folder "recovery" of the program folder.
    // picture_entries gives the settings entries of the shown picture papers.
    UnsavedPapers(const QString& program_folder, std::function<QFont()> default_font,
                  std::function<QStringList()> picture_entries, QObject* parent = nullptr);
    ~UnsavedPapers() override;

    void add(Tfrmpaper& paper, Origin origin);
    // The picture papers as they are now are what the settings file holds
    // (after loading it, or writing it at the exit); recovered: what their
    // recovery copy holds.
    void add_picture(Tfrmpict& picture);
    void pictures_saved();
    void pictures_recovered();

    // The paper's file holds the paper as it is now, and nobody has touched
    // the file since it was written.
    bool unchanged(const Tfrmpaper& paper) const;

    // Writes the copies of every change so far and waits until they are on
    // the disk (at the exit, or when the program is going away).
    void flush_and_wait();

Q_SIGNALS:
    // A copy could not be written: told once a run.
    void copy_failed(const QString& error);

private:
    // What a paper's file is made of, apart from the default font.
    struct State {
        QString header_line;
        const QTextDocument* document = nullptr;
        quint64 revision = 0;
        bool operator==(const State&) const = default;
    };
    struct Tracked {
        std::optional<State> saved; // what its paper file holds
        QFont saved_font;           // the default font the file was written with
        qint64 file_size = -1;      // the paper file as it was written
        QDateTime file_modified;
        std::optional<State> copied; // what its recovery copy holds
        QString copy_name;           // the paper id the copy was written under
    };

    State state_of(const Tfrmpaper& paper) const;
    void watch_document(Tfrmpaper* paper);
    void touched(Tfrmpaper* paper);
    void wait_for_a_pause();
    void written(Tfrmpaper* paper, const PaperRecord& record);
    void flush();
    void flush_paper(Tfrmpaper* paper);
    void pictures_touched();
    void flush_pictures();
    void write_copy(const QString& name, const QByteArray& bytes, bool paper_file);
    void remove_copy(const QString& name);
    QString data_file(const QString& paper_id) const;

    const QString data_folder_;
    const QString folder_;
    const std::function<QFont()> default_font_;
    const std::function<QStringList()> picture_entries_;
    QHash<const Tfrmpaper*, Tracked> papers_;
    QHash<const QTextDocument*, quint64> revisions_;
    QHash<const Tfrmpaper*, QPointer<Tfrmpaper>> pending_;
    bool pictures_pending_ = false;
    QStringList pictures_saved_;
    QStringList pictures_copied_;
    QTimer flush_timer_;
    // Since the first change not yet copied.
    QElapsedTimer first_change_;
    SerialWriter writer_;
    bool failure_told_ = false;
};
