#pragma once

#include <QAbstractButton>
#include <QDialog>
#include <QGroupBox>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <functional>

// What run_modal returns for a dialog that nothing ended.
inline constexpr int timed_out = -99;

// Shows the dialog modally as a caller does; `while_shown` runs inside the
// modal loop and should end it. A dialog that does not end fails the test
// instead of hanging it.
inline int run_modal(QDialog& dialog, const std::function<void()>& while_shown) {
    QTimer::singleShot(0, &dialog, while_shown);
    QTimer::singleShot(5000, &dialog, [&dialog] { dialog.done(timed_out); });
    return dialog.exec();
}

inline void click(QWidget& dialog, const char* name) {
    auto* button = dialog.findChild<QAbstractButton*>(QLatin1String(name));
    QVERIFY2(button, name);
    button->click();
}

// The position of the checked choice of a radio group, -1 for none.
inline int checked_choice(const QGroupBox* group) {
    const auto choices = group->findChildren<QRadioButton*>();
    for (int i = 0; i < choices.size(); ++i)
        if (choices[i]->isChecked())
            return i;
    return -1;
}
