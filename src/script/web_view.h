#pragma once

#include <QString>

class QUrl;
class QWidget;
class WebViewPlugin;

// The web view of a paper: the browser of the web view plugin when it can be
// loaded, or else a view that shows local pages and says that web pages need
// the browser engine.
QWidget* make_paper_web_view(QWidget* parent);
void navigate_web_view(QWidget* view, const QUrl& url);
// Whether the view is still loading a page.
bool web_view_busy(const QWidget* view);

// The plugin in that file; null when the file is missing or cannot be loaded
// (for example when the browser engine is not installed).
WebViewPlugin* load_web_view_plugin(const QString& path);
// Where the program looks for it.
QString web_view_plugin_path();
