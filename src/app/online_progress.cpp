/*
 * Builds the progress window: a step label, a stage label, a bar and a Cancel button. Both Cancel
 * and the window's close box emit cancelled, and OnlineExchange connects that signal to its
 * cancel.
 */
#include "online_progress.h"

#include "translate_window.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

OnlineProgress::OnlineProgress(QWidget* parent) : QWidget(parent, Qt::Dialog) {
    setObjectName(QStringLiteral("OnlineProgress"));
    setWindowTitle(QStringLiteral("Quillomatic"));
    step_ = new QLabel(this);
    stage_ = new QLabel(this);
    bar_ = new QProgressBar(this);
    bar_->setTextVisible(false);
    cancel_button = new QPushButton(QStringLiteral("Cancel"), this);
    connect(cancel_button, &QPushButton::clicked, this, &OnlineProgress::cancelled);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel_button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(step_);
    layout->addWidget(stage_);
    layout->addWidget(bar_);
    layout->addLayout(buttons);
    setMinimumWidth(360);
    translate_window(this);
}

void OnlineProgress::set_step(const QString& text) {
    step_->setText(text);
    // An empty progress clears the previous request's stage text and turns the bar into a busy
    // indicator for the new step.
    show_progress({});
}

void OnlineProgress::show_progress(const HttpProgress& progress) {
    stage_->setText(progress_text(progress));
    // Without a size to go by, the bar only shows that something happens.
    const bool measured = progress.total > 0;
    // A range of 0 to 0 makes QProgressBar show a busy indicator. When the total is known, the bar
    // counts per mille: 250 done of 1000 gives 250. The value is clamped to 0..1000 so that a done
    // count above the total cannot overrun the bar.
    bar_->setRange(0, measured ? 1000 : 0);
    if (measured)
        bar_->setValue(int(qBound(qint64(0), progress.done * 1000 / progress.total, qint64(1000))));
}

void OnlineProgress::closeEvent(QCloseEvent* event) {
    // The close is refused, so the window is not closed by the system. cancelled is emitted
    // instead, and the command's cancel hides the window.
    event->ignore();
    Q_EMIT cancelled();
}
