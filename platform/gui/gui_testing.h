#pragma once
// Helpers for tests that drive the GUI kit layer headless: answering modal
// message boxes, reaching the widgets behind handles, sending mouse input,
// waiting for messages with a time limit, and grabbing windows as images.

#include "gui_kit.h"

#include <QEvent>
#include <QImage>
#include <QMessageBox>
#include <QPointF>

#include <memory>
#include <string>

class QAction;
class QWidget;

namespace gui::testing {

// What a message box answered by AnswerNextMessageBox showed.
struct SeenBox {
  bool answered = false;           // a box appeared and the button was clicked
  std::string title;
  std::string text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  int buttons = 0;                 // number of buttons
  int default_button = 0;          // 1 the affirmative button, 2 the other
};

// Clicks button 1 (affirmative) or 2 (the other) of the next modal message box
// that appears within timeout_ms; the result fills in once it has.
std::shared_ptr<const SeenBox> AnswerNextMessageBox(int button, int timeout_ms = 5000);

// Waits up to timeout_ms for a message, running Qt's event loop; MsgNone when none came.
int WaitMessageFor(MessageRecord& msg, int timeout_ms);

// The widget of a window (the main window for 0) or pane; nullptr for unknown handles.
QWidget* WindowWidget(int handle);

// The action of a menu command of the main window; nullptr when there is none.
QAction* MenuAction(int id);

// The text of a window's editor with "\r\n" line ends; empty without an editor.
std::string EditorText(int handle);

// Sends a mouse press, release or move to a window or pane at a pixel position inside it.
void SendMouse(int handle, QEvent::Type type, Qt::MouseButton button, QPointF at);

// Renders a window or pane, as it would appear on screen, into an image (null for unknown handles).
QImage GrabWindow(int handle);

// Writes GrabWindow's image to a PNG file; false when there is nothing to grab or writing fails.
bool GrabWindowToPng(int handle, const std::string& path);

}  // namespace gui::testing
