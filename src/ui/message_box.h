#pragma once

#include <QMessageBox>
#include <QQueue>

// Every message box and question of the program goes through here, so tests
// can answer in advance instead of blocking on a modal dialog.
class MessageBoxes {
public:
    static QMessageBox::StandardButton show(QWidget* parent, QMessageBox::Icon icon,
                                            const QString& title, const QString& text,
                                            QMessageBox::StandardButtons buttons = QMessageBox::Ok);

    // The next box is not shown; it returns this answer.
    static void set_next_answer(QMessageBox::StandardButton answer);
    // Texts of the boxes answered in advance, oldest first.
    static QStringList answered_texts();

private:
    static QQueue<QMessageBox::StandardButton>& answers();
    static QStringList& texts();
};
