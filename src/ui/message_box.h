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

    // A question with buttons of its own, left to right, each as wide as
    // given. Returns the index of the chosen button, -1 when the box was
    // closed otherwise.
    struct Choice {
        QString text;
        int width = 0;
    };
    static int choose(QWidget* parent, const QString& title, const QString& text,
                      const QList<Choice>& choices);

    // The next box is not shown; it returns this answer.
    static void set_next_answer(QMessageBox::StandardButton answer);
    // The next question with buttons of its own is not shown; it returns this
    // index.
    static void set_next_choice(int index);
    // Texts of the boxes answered in advance, oldest first.
    static QStringList answered_texts();

private:
    static QQueue<QMessageBox::StandardButton>& answers();
    static QStringList& texts();
    static QQueue<int>& choices();
};
