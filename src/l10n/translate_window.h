#pragma once

class QObject;
class QWidget;
class Translations;

// Marks an object that keeps its designed texts whatever the translation file
// says, such as the title bar's toggle buttons.
void keep_as_designed(QObject* object);

// Gives the window's caption, and the captions and hints of the labels, menu
// items, buttons, check boxes and group boxes it owns, their translations.
// Separate windows it owns (dialogs, other papers) are not its contents and
// keep their texts; its menus are. Run once, after the window's designed
// contents exist and before it fills in texts of its own.
void translate_window(QWidget* window, const Translations& translations);

// The same with the translation file for the user's language: the program
// folder's own, else the one shipped beside the program; for a language
// spoken in several countries without a file for the user's, the file of the
// language's main country. Without any, nothing changes.
void translate_window(QWidget* window);
