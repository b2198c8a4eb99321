#pragma once

#include <QLocale>
#include <QString>

// The three-letter language code of a locale in the form Windows gives it,
// such as "JPN" for Japanese or "ENU" for American English. Translation file
// names and the first-run notice use it.
QString locale_code(const QLocale& locale = QLocale::system());
