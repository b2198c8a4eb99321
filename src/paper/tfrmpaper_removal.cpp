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
        // A rolled paper's height is its title bar, no size for a new paper.
        if (c1Click() && !rolled())
            host_.set_default_paper_size(size());
        return;
    }
}

bool Tfrmpaper::c1Click() {
    // The file says the paper is in the trash can before it leaves the
    // screen: hidden first, a paper whose file cannot be written would be
    // neither in the trash can nor saved at exit.
    PaperRecord trashed = record();
    trashed.visible = false;
    if (const QString error = write_paper_file(trashed); !error.isEmpty()) {
        host_.show_error(not_trashed_message(error));
        return false;
    }
    hide();
    return true;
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
