/*
 * Keeps the suspended papers' ids in memory, read once from ini.ini at construction, and writes
 * the whole list back after each change that alters it.
 */
#include "suspended_scripts.h"

#include "comma_text.h"

namespace {
const QString section = QStringLiteral("setting");
const QString key = QStringLiteral("suspendedscripts");
} // namespace

SuspendedScripts::SuspendedScripts(QString ini_path)
    : ini_(std::move(ini_path)), ids_(read_comma_text(ini_.read_string(section, key))) {}

QString SuspendedScripts::suspend(const QString& paper_id) {
    // An id already listed is not added twice, and nothing is written.
    if (contains(paper_id))
        return {};
    ids_.append(paper_id);
    return store();
}

QString SuspendedScripts::resume(const QString& paper_id) {
    if (!ids_.removeAll(paper_id))
        return {};
    return store();
}

QString SuspendedScripts::store() const {
    return ini_.write_string(section, key, write_comma_text(ids_));
}
