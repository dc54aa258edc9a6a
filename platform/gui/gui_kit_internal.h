#pragma once
// What the sources of the GUI kit layer share among themselves and with its
// test helpers; programs use gui_kit.h only.

#include "gui_kit.h"

#include <string>

class QAction;
class QWidget;

namespace gui::detail {

// Appends a message from a Qt event; a mouse move, expose or resize replaces
// the same kind of message of the same window at the tail of the queue.
void PostFromWindow(int type, const MessageRecord& msg);

// Closes every window and forgets menus, selection and accepted messages.
void ResetWindows();

// The widget of a window or pane; nullptr for unknown handles.
QWidget* WindowWidget(int handle);

// The action of a menu command of the main window; nullptr when there is none.
QAction* MenuAction(int id);

// The text of a window's editor with "\r\n" line ends; empty without an editor.
std::string EditorText(int handle);

// Parent for dialogs: the active window, else the main window, else none.
QWidget* DialogParent();

// The text without its trailing blanks.
std::string TrimRight(const std::string& text);

}  // namespace gui::detail
