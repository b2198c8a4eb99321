#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

// What the close button of a paper's title bar does with the paper.
enum class Removal {
    keep,          // the user cancelled
    trash,         // hidden and saved as not visible: the trash can lists it
    delete_file,   // closed and its file moved to the desktop's trash
    close_unsaved, // closed without saving: back as last saved at the next start
};

// The questions the close button may ask, in the order asked.
enum class RemovalQuestion {
    locked, // the paper is locked
    trash,  // the user asked to confirm every removal
};

struct QuestionBox {
    QString text;
    QMessageBox::StandardButtons buttons;
};

QuestionBox removal_question_box(RemovalQuestion question);

// The caption of the removal questions.
QString removal_question_caption();

// Decides the close button's removal, asking what the paper's state calls
// for through `ask`. Shift held at the release closes without saving.
Removal
close_button_removal(bool locked, bool confirm_remove, bool shift,
                     const std::function<QMessageBox::StandardButton(RemovalQuestion)>& ask);

// What the user sees when a paper file could not be deleted.
QString delete_failed_message(const QString& path);

// What the user sees when a paper stays on the screen because its file could
// not be written as trashed.
QString not_trashed_message(const QString& write_error);
