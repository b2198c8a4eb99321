#include "compositing.h"
#include "paper_editing.h"
#include "tfrmpaper.h"

#include <QBitmap>
#include <QPainter>
#include <QTextEdit>

// Covers the whole paper with the last bitmap pushed to it. Painted after the
// paper's other parts, it replaces their pixels, transparency included.
class CanvasView : public QWidget {
public:
    explicit CanvasView(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    QImage layer;
    bool translucent = false;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (translucent)
            painter.setCompositionMode(QPainter::CompositionMode_Source);
        else
            painter.fillRect(rect(), palette().color(QPalette::Window));
        painter.drawImage(0, 0, layer);
    }
};

QImage& Tfrmpaper::draw_bitmap() {
    if (draw_bitmap_.size() != size()) {
        // What was drawn so far stays where it was.
        QImage resized(size(), QImage::Format_ARGB32_Premultiplied);
        resized.fill(Qt::transparent);
        if (!draw_bitmap_.isNull()) {
            QPainter painter(&resized);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(0, 0, draw_bitmap_);
        }
        draw_bitmap_ = std::move(resized);
    }
    return draw_bitmap_;
}

bool Tfrmpaper::canvas_shown() const {
    return canvas_ && !canvas_->isHidden();
}

bool Tfrmpaper::push_layer() {
    if (draw_bitmap_.isNull() || !isVisible())
        return false;
    if (!canvas_)
        canvas_ = new CanvasView(this);
    const bool translucent = compositing_manager_running();
    if (translucent && !testAttribute(Qt::WA_TranslucentBackground)) {
        setAttribute(Qt::WA_TranslucentBackground);
        // Only a new native window gets the alpha channel; this makes one.
        set_stay_on_top(record_.stay_on_top);
    }
    setWindowOpacity(1.0);
    canvas_->translucent = translucent;
    canvas_->layer = draw_bitmap_;
    canvas_->setGeometry(rect());
    canvas_->raise();
    canvas_->show();
    memo1->hide();
    editing->hide_html_view();
    apply_shape();
    canvas_->update();
    return true;
}

void Tfrmpaper::leave_canvas() {
    if (!canvas_shown())
        return;
    canvas_->hide();
    apply_shape();
    update();
}

void Tfrmpaper::apply_shape() {
    if (!canvas_shown()) {
        QRegion shape(geometry_.shape, Qt::WindingFill);
        if (color_key_) {
            QImage key_pixels = grab().toImage().createMaskFromColor(color_key_->rgb());
            // Its set bits, the key's pixels, are the bitmap's black ones.
            key_pixels.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
            shape -= QRegion(QBitmap::fromImage(key_pixels));
        }
        setMask(shape);
        return;
    }
    canvas_->setGeometry(rect());
    if (canvas_->translucent) {
        clearMask();
        return;
    }
    // Without a compositing manager transparent pixels would show black: the
    // window is cut to the pixels that show something. An empty shape would
    // mean no shape at all, so a bitmap that shows nothing keeps one pixel
    // outside the window.
    const QRegion shown = visible_region(canvas_->layer);
    setMask(shown.isEmpty() ? QRegion(-1, -1, 1, 1) : shown);
}
