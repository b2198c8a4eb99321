#pragma once

#include "paper_index.h"
#include "paper_list_window.h"
#include "tray_menu.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>

class Tfrmmain;

// Finding a paper among many: the "Papers" menu's entries and the paper list,
// over the main controller's papers and the trash can.
class PaperFinder : public QObject, public PaperListSource {
    Q_OBJECT
public:
    explicit PaperFinder(Tfrmmain& main);
    ~PaperFinder() override;

    // Opens the paper list, or brings it to the front when it is open.
    void open_list();
    PaperListWindow* list_window() const { return window_; }

    // The "Papers" menu's entries: the first `limit` shown text papers;
    // more says whether any were left out.
    QList<PaperMenuEntry> menu_entries(int limit, bool& more);

    QList<PaperRow> paper_rows(bool with_trash) override;
    void bring_paper(const PaperRow& row) override;
    void remove_paper(const PaperRow& row, QWidget* asking) override;

private:
    // A file of the data folder as last read: the row of a paper in the trash
    // can, or none for any other file.
    struct DataFile {
        QDateTime modified;
        qint64 size = -1;
        std::optional<PaperRow> trashed;
    };
    QList<PaperRow> trashed_rows();
    void bring_trashed(const QString& path);

    Tfrmmain& main_;
    PaperIndex index_;
    QPointer<PaperListWindow> window_;
    // Listing the trash can again reads only the files that changed.
    QHash<QString, DataFile> data_files_;
};
