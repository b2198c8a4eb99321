#pragma once

#include <QIcon>

// The program's icon: "quillomatic" from the icon theme once installed, else
// the drawn one. Windows and the tray icon both show it.
QIcon program_icon();

// The drawn icon, matching the installed one: a yellow paper with its orange
// title bar and a folded corner, at the sizes trays ask for. A dark outline
// keeps it readable on light and dark panels alike.
QIcon built_in_tray_icon();
