#pragma once

#include <QString>
#include <QtGlobal>

// Whether the process of this machine has the file open: the running
// instance keeps its lock file open for as long as it runs, so a lock that
// names a live process which does not hold it was left behind (a copied
// program folder, a process number taken again).
bool process_holds_file(qint64 pid, const QString& path);
