#pragma once

#include <QString>

class Clock;
class QMenu;
class QWidget;

// What a picture paper needs from the program around it. The main controller
// implements it; tests can stand in for it.
class PictureHost {
public:
    virtual ~PictureHost() = default;

    virtual const Clock& clock() const = 0;
    virtual QString program_folder() const = 0;
    // The maximum size new picture papers start with, and "as Default setting".
    virtual int default_picture_size() const = 0;
    virtual void set_default_picture_size(int size) = 0;
    // A new picture paper at that screen position, showing the file (the
    // placeholder when it is empty, missing or unreadable).
    virtual void create_picture_paper(int left, int top, const QString& file, int max_size) = 0;
    // A picture paper became the active window.
    virtual void picture_paper_activated(QWidget* paper) = 0;
    virtual void show_error(const QString& text) = 0;
    // The program's menu, for desktops without a notification area; null when
    // the tray icon shows it.
    virtual QMenu* program_menu() const = 0;
};
