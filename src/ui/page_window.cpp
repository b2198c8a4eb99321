/*
 * Opens a local page through the desktop, or, when the desktop declines it, in a non-modal 760×600
 * window holding a QTextBrowser that deletes itself when closed.
 */
#include "page_window.h"

#include <QDesktopServices>
#include <QDialog>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

QWidget* open_page(const QString& path, QWidget* owner) {
    const QUrl page = QUrl::fromLocalFile(path);
    if (QDesktopServices::openUrl(page))
        return nullptr;
    // Not modal, so the page stays open beside the window it was asked from.
    auto* window = new QDialog(owner);
    window->setAttribute(Qt::WA_DeleteOnClose);
    auto* view = new QTextBrowser(window);
    view->setSource(page);
    // The title is the page's HTML title, or the file name when the page has none.
    window->setWindowTitle(view->documentTitle().isEmpty() ? page.fileName()
                                                           : view->documentTitle());
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    window->resize(760, 600);
    window->show();
    return window;
}
