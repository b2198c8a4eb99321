/*
 * Decides what a paper's close button does. It asks the questions the paper's state calls for
 * through a callback and turns the answers into a Removal. It also supplies the texts of those
 * questions and the messages shown when deleting or trashing fails.
 */
#include "paper_removal.h"

#include <QDir>

QuestionBox removal_question_box(RemovalQuestion question) {
    switch (question) {
    case RemovalQuestion::locked:
        return {QStringLiteral("Are you sure you want to remove this?"),
                QMessageBox::Ok | QMessageBox::Cancel};
    case RemovalQuestion::trash:
        break;
    }
    // The trash question offers three buttons: Yes trashes, No deletes the file, and Cancel keeps
    // the paper.
    return {QStringLiteral("Are you sure you want to send this to trash can?\n"
                           "メモをゴミ箱に入れますか?"),
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel};
}

QString removal_question_caption() {
    return QStringLiteral("Confirm");
}

Removal
close_button_removal(bool locked, bool confirm_remove, bool shift,
                     const std::function<QMessageBox::StandardButton(RemovalQuestion)>& ask) {
    // A locked paper is asked about first. Any answer but OK, including closing the box, keeps it.
    if (locked && ask(RemovalQuestion::locked) != QMessageBox::Ok)
        return Removal::keep;
    if (confirm_remove) {
        switch (ask(RemovalQuestion::trash)) {
        case QMessageBox::Yes:
            break;
        case QMessageBox::No:
            return Removal::delete_file;
        // Cancel, or any other button such as closing the box, keeps the paper.
        default:
            return Removal::keep;
        }
    }
    // Shift decides only after every question has been passed.
    return shift ? Removal::close_unsaved : Removal::trash;
}

QString delete_failed_message(const QString& path) {
    return QStringLiteral("error occurred when deleting a file :\n") +
           QDir::toNativeSeparators(path);
}

QString not_trashed_message(const QString& write_error) {
    return write_error + QStringLiteral("\nThe paper was not moved to the trash can.");
}
