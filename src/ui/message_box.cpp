/*
 * Routes the program's message boxes and button questions through queues of answers set in
 * advance. When an answer is waiting, no box is built: the text is recorded and the answer
 * returned; otherwise a real box is shown modally above the papers. The queues and the text list
 * are function-local statics shared by every caller for the life of the process, and nothing here
 * clears them.
 */
#include "message_box.h"

#include "dialog_frame.h"
#include "translate_window.h"

#include <QPushButton>

namespace {

// Every box the user sees stays above the papers and speaks the user's
// language where a translation file says how.
int shown(QMessageBox& box) {
    keep_above_papers(&box);
    translate_window(&box);
    return box.exec();
}

} // namespace

QQueue<QMessageBox::StandardButton>& MessageBoxes::answers() {
    static QQueue<QMessageBox::StandardButton> queue;
    return queue;
}

QQueue<int>& MessageBoxes::choices() {
    static QQueue<int> queue;
    return queue;
}

QStringList& MessageBoxes::texts() {
    static QStringList list;
    return list;
}

QMessageBox::StandardButton MessageBoxes::show(QWidget* parent, QMessageBox::Icon icon,
                                               const QString& title, const QString& text,
                                               QMessageBox::StandardButtons buttons) {
    // Only the answers queue is checked here; a queued choice does not stop a plain box from
    // showing.
    if (!answers().isEmpty()) {
        texts().append(text);
        return answers().dequeue();
    }
    QMessageBox box(icon, title, text, buttons, parent);
    return static_cast<QMessageBox::StandardButton>(shown(box));
}

void MessageBoxes::set_next_answer(QMessageBox::StandardButton answer) {
    answers().enqueue(answer);
}

QStringList MessageBoxes::answered_texts() {
    return texts();
}

int MessageBoxes::choose(QWidget* parent, const QString& title, const QString& text,
                         const QList<Choice>& choices) {
    if (!MessageBoxes::choices().isEmpty()) {
        texts().append(text);
        return MessageBoxes::choices().dequeue();
    }
    // NoButton so the box holds only the caller's buttons, each in ActionRole.
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
    QList<QAbstractButton*> buttons;
    for (const Choice& choice : choices) {
        QPushButton* button = box.addButton(choice.text, QMessageBox::ActionRole);
        button->setFixedWidth(choice.width);
        buttons.append(button);
    }
    shown(box);
    // A clicked button that is not one of the caller's, or none at all, gives -1 from indexOf.
    return int(buttons.indexOf(box.clickedButton()));
}

void MessageBoxes::set_next_choice(int index) {
    choices().enqueue(index);
}
