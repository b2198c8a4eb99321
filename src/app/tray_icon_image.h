#pragma once

#include <QIcon>

// The tray icon when the program folder holds no "myicon.ico": a small yellow
// paper with its orange title bar, drawn at the sizes trays ask for.
QIcon built_in_tray_icon();
