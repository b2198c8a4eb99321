#pragma once

#include <QAbstractButton>

// A small button of the paper's title bar: its picture drawn in code over a
// background in the bar's colour, so it stays crisp at any pixel ratio.
// Toggle buttons show their "on" picture while checked.
class TitleButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Picture { lock, script, expire, stay_on_top, close };

    TitleButton(Picture picture, const QString& hint, QWidget* parent);

    void set_background(const QColor& color);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paint_lock(QPainter& painter, const QColor& ink) const;
    void paint_script(QPainter& painter, const QColor& ink) const;
    void paint_expire(QPainter& painter, const QColor& ink) const;
    void paint_stay_on_top(QPainter& painter, const QColor& ink) const;
    void paint_close(QPainter& painter, const QColor& ink) const;

    Picture picture_;
    QColor background_;
};
