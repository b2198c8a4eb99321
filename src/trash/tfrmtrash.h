#pragma once

#include <QDialog>

#include <functional>

class QFrame;
class QListWidget;
class QPushButton;

// Asks whether to delete papers of the trash can for good, as the trash
// can's "Delete" does; true on OK.
bool ask_delete_trashed(QWidget* parent);

// The trash can: lists the papers removed to the trash, restores them,
// deletes their files into the desktop's trash, or dumps their texts.
class Tfrmtrash : public QDialog {
    Q_OBJECT
public:
    // restore shows the paper of a paper file again; it returns an empty
    // text, or why the paper stays in the trash can.
    using Restore = std::function<QString(const QString& path)>;

    Tfrmtrash(const QString& data_folder, Restore restore, QWidget* parent = nullptr);

    // Where the dump goes; empty when the user cancels. A save dialog unless
    // replaced.
    std::function<QString()> ask_dump_path;

    void read1Click();
    void ListBox1DblClick();
    void SpeedButton2Click();
    void SpeedButton4Click();
    void selectall1Click();
    void BitBtn1Click();

    // The full paths of the list's lines, in list order.
    QStringList paths() const;

    QListWidget* ListBox1 = nullptr;
    QFrame* Shape1 = nullptr;
    QPushButton* SpeedButton1 = nullptr;
    QPushButton* SpeedButton3 = nullptr;
    QPushButton* SpeedButton2 = nullptr;
    QPushButton* SpeedButton4 = nullptr;
    QPushButton* BitBtn1 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Escape and the window's close box close with OK, as "Close" does.
    void reject() override;

private:
    void create_controls();
    void create_context_menu();
    QPushButton* add_button(const QString& caption, const QRect& place, bool bold);
    QStringList selected_existing_paths_last_first() const;

    QString data_folder_;
    Restore restore_;
    QWidget* client_ = nullptr; // the area below the title bar, where the controls are
};
