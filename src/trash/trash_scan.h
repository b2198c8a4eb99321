#pragma once

#include "paper_record.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QFileInfoList>
#include <QList>
#include <QString>
#include <QTextDocument>

#include <optional>

// A paper file in the trash: its header says the paper is not visible.
struct TrashedPaper {
    PaperRecord record;
    // The header's field count: older files lack the later fields.
    qsizetype field_count = 0;
};

// The paper a header line describes when it is a readable header of a paper
// in the trash; nothing for visible papers and for lines that are no header.
std::optional<TrashedPaper> trashed_paper(const QString& header_line);

// What a list line needs of a paper file: the header line and the first line
// of the paper's text.
struct PaperHeadline {
    QString header;
    QString first_line;
    bool operator==(const PaperHeadline&) const = default;
};

// Parses paper file bytes (RTF, or plain text for files another program
// wrote) into the document.
void read_paper_document(QByteArrayView bytes, QTextDocument& document);

// The headline of a paper file read from as few bytes as show it whole: a
// list of thousands of trashed papers must not parse every text in full.
// Nothing when the file cannot be read.
std::optional<PaperHeadline> read_headline(const QString& path);

// The files of the data folder, the one modified longest ago first.
QFileInfoList files_by_modification(const QString& data_folder);

// "yyyy.mm.dd hh:nn  :  " of the creation moment, then the first line.
QString trash_line_text(double created, const QString& first_line);

struct TrashEntry {
    QString path;
    QString line;
    bool operator==(const TrashEntry&) const = default;
};

// Every trashed paper of the data folder, as the trash can lists them.
QList<TrashEntry> scan_trash(const QString& data_folder);
