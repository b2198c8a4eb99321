// Removing a text paper: to the trash can, for good, or until the next start.
#include "tfrmpaper.h"

#include "file_trash.h"
#include "message_box.h"
#include "paper_host.h"
#include "paper_removal.h"
#include "settings.h"

#include <QDir>
#include <QFile>

void Tfrmpaper::btn_closeMouseUp(bool shift) {
    const auto ask = [this](RemovalQuestion question) {
        const QuestionBox box = removal_question_box(question);
        return MessageBoxes::show(this, QMessageBox::Question, removal_question_caption(), box.text,
                                  box.buttons);
    };
    switch (close_button_removal(locked(), host_.settings().ini_confirmremove, shift, ask)) {
    case Removal::keep:
        return;
    case Removal::delete_file:
        delete_for_good();
        return;
    case Removal::close_unsaved:
        // The file keeps the paper as last saved, visible: it is back at the
        // next start.
        deleting_ = true;
        close();
        return;
    case Removal::trash:
        c1Click();
        // A rolled paper's height is its title bar, no size for a new paper.
        if (!rolled())
            host_.set_default_paper_size(size());
        return;
    }
}

void Tfrmpaper::c1Click() {
    // Saved while hidden, the file says the paper is in the trash can.
    hide();
    save1Click();
}

void Tfrmpaper::delete_for_good() {
    deleting_ = true;
    close();
    const QDir data(host_.data_folder());
    for (const QString& name : {paper_id(), retired_file_}) {
        const QString path = data.absoluteFilePath(name);
        if (!name.isEmpty() && QFile::exists(path) && !move_file_to_trash(path))
            host_.show_error(delete_failed_message(path));
    }
}
