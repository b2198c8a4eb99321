#pragma once

class QUrl;
class QWidget;

// The web view of a paper: a browser when the program is built with one, or
// else a view that shows local pages and says that web pages need a build
// with the web view.
QWidget* make_paper_web_view(QWidget* parent);
void navigate_web_view(QWidget* view, const QUrl& url);
// Whether the view is still loading a page.
bool web_view_busy(const QWidget* view);
