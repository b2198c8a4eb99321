#pragma once

#include "online_messages.h"

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

// The window an online command shows while it waits for the server: what
// the command does, how far its request has come, and "Cancel". It is no
// modal dialog: the papers and the tray menu go on working meanwhile.
class OnlineProgress : public QWidget {
    Q_OBJECT
public:
    explicit OnlineProgress(QWidget* parent = nullptr);

    // What the command does now, for example "Logging in to example.org".
    void set_step(const QString& text);
    void show_progress(const HttpProgress& progress);

    QPushButton* cancel_button = nullptr;

Q_SIGNALS:
    // "Cancel", or the window closed by the user.
    void cancelled();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* step_ = nullptr;
    QLabel* stage_ = nullptr;
    QProgressBar* bar_ = nullptr;
};
