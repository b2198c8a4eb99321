#include "message_box.h"

QQueue<QMessageBox::StandardButton>& MessageBoxes::answers() {
    static QQueue<QMessageBox::StandardButton> queue;
    return queue;
}

QStringList& MessageBoxes::texts() {
    static QStringList list;
    return list;
}

QMessageBox::StandardButton MessageBoxes::show(QWidget* parent, QMessageBox::Icon icon,
                                               const QString& title, const QString& text,
                                               QMessageBox::StandardButtons buttons) {
    if (!answers().isEmpty()) {
        texts().append(text);
        return answers().dequeue();
    }
    QMessageBox box(icon, title, text, buttons, parent);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void MessageBoxes::set_next_answer(QMessageBox::StandardButton answer) {
    answers().enqueue(answer);
}

QStringList MessageBoxes::answered_texts() {
    return texts();
}
