#pragma once

#include "profile_file.h"

#include <QString>
#include <QStringList>

// The papers whose repeating script is suspended: a run of it was stopped
// (for its time or memory limit, or by the user), so the timer runs it no
// more until the user runs it by hand or confirms its script settings. The
// list is written to ini.ini as soon as it changes, so neither a restart nor
// a crash brings the script back on its own.
//
// It is the key "suspendedscripts" of the section "setting": the ids of the
// papers as comma text.
class SuspendedScripts {
public:
    explicit SuspendedScripts(QString ini_path);

    bool contains(const QString& paper_id) const { return ids_.contains(paper_id); }
    // Both return an empty text, or what went wrong writing ini.ini (the
    // change then holds for this run only).
    QString suspend(const QString& paper_id);
    QString resume(const QString& paper_id);

private:
    QString store() const;

    ProfileFile ini_;
    QStringList ids_;
};
