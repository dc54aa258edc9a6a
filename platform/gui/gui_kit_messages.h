#pragma once
// The kit's application, its message queue, timers, the error indicator and
// the cursor shape.
//
// The programs' event loops poll: Qt events and signals fill a queue of
// messages, and WMessageWait runs Qt's event loop until one is there.

#include <string>

namespace gui {

// ---------------------------------------------------------------- types

// Message types as the event loops receive them.
enum MessageType : int {
  MsgNone = 0,          // no message (WMessagePoll found none)
  MsgKeyPress = 1,
  MsgCommand = 2,       // menu or toolbar command: value1 = command number
  MsgPushButton = 3,    // win = dialog number, value1 = button number
  MsgMouseDown = 4,     // value1 = button: 1 left, 2 middle, 3 right, 4/5 wheel away/toward
  MsgMouseUp = 5,       // value1 = button
  MsgMouseMove = 6,     // mouse messages: value2 = the keys and buttons held (Ctrl 1, Shift 2,
                        // left 4, middle 8, right 16, added); value3, value4 = the pointer's
                        // pixel from the client area's top left corner
  MsgExpose = 7,        // the window was shown and must be drawn again
  MsgResize = 8,        // value1, value2 = new width, height in pixels
  MsgCloseRequest = 9,  // the user asked to close; the window stays open
  MsgFieldChanged = 10, // win = dialog; value1 = field left, value2 = field entered (equal when
                        // a check box, radio button, list, spin, slider or grid cell itself
                        // changed); for grids value3, value4 = column, row of the cell left
                        // and value5, value6 = column, row of the cell entered
  MsgTabChanged = 11,   // win = dialog; value1 = tab field, value2 = page entered, value3 = page left
  MsgTimer = 13,        // value1 = timer number
};

// One message: the window or dialog it concerns, its values and, for mouse
// messages, the position in the graphics units the window was last drawn in
// (gui_kit_graphics.h; 0..1 across a window never drawn on, y upward).
struct MessageRecord {
  int win = 0;
  int value1 = 0;
  int value2 = 0;
  int value3 = 0;
  int value4 = 0;
  int value5 = 0;
  int value6 = 0;
  double gx = 0.0;
  double gy = 0.0;
};

// Items of WScreenQuery.
enum ScreenItem : int {
  ScreenWidth = 1,    // pixels
  ScreenHeight = 2,   // pixels
};

// Error codes of WKitLastError.
enum KitError : int {
  ErrNone = 0,
  ErrNoDialog = 1,     // no dialog of that number is loaded (for WDialogLoad: none is registered)
  ErrNoField = 2,      // the current dialog has no field of that number
  ErrFieldKind = 3,    // the call does not apply to a field of that kind
  ErrUnreadable = 4,   // the field or cell holds no value of the kind asked for
  ErrOutOfRange = 5,   // the value lies outside the range of the field, column or list
  ErrNoCell = 6,       // the column or row lies outside the grid
  ErrNoTarget = 7,     // no window, bitmap or picture field of that number to draw on
  ErrNoFile = 8,       // a file or folder could not be read, written or made
  ErrHardcopy = 9,     // the hard-copy driver is not available here
  ErrNoProgram = 10,   // the program could not be started
};

// Cursor shapes of WCursorShape; any other shape is the arrow.
enum CursorShape : int {
  CursorArrow = 0,
  CursorBusy = 1,      // the hourglass
  CursorCross = 2,     // cross-hair
  CursorPointer = 3,   // pointing hand
  CursorMove = 6,      // four arrows
};

// ---------------------------------------------------------------- application

// Starts the kit (the Qt application) with the program's command line; later calls do nothing.
void WKitStart(int argc = 0, char** argv = nullptr);

// Closes every window and dialog, forgets menus, tables, timers and messages, and ends the Qt application.
void WKitShutdown();

// Size of the primary screen: item ScreenWidth or ScreenHeight; 0 for others or before start-up.
int WScreenQuery(int item);

// Code of the last error of a kit call since the previous query (ErrNone when none); the query clears it.
int WKitLastError();

// Shows the cursor shape over every window of the program.
void WCursorShape(int shape);

// ---------------------------------------------------------------- messages

// Waits for the next message, running Qt's event loop meanwhile; returns its type and fills msg.
// Returns MsgNone at once when the queue is empty and the kit is not started.
int WMessageWait(MessageRecord& msg);

// Takes the next message after handling pending Qt events; MsgNone when there is none.
int WMessagePoll(MessageRecord& msg);

// Runs Qt's event loop for the given seconds, the queued messages kept for later: the windows
// are repainted and the controls' callbacks run (the event script goes on as while waiting for
// input). Without a started kit it only sleeps.
void WMessageIdle(double seconds);

// Appends a message to the queue.
void WMessagePost(int type, const MessageRecord& msg);

// Lets the messages of a type reach the queue, or stops them, for the whole program. MsgMouseDown,
// MsgMouseUp, MsgMouseMove, MsgFieldChanged and MsgTabChanged can be switched; at start-up only
// MsgMouseDown is let through.
void WMessageAccept(int type, bool on);

// Starts a repeating timer that posts MsgTimer with value1 = number every interval_ms
// milliseconds, replacing a timer of that number; an interval of 0 or less stops it.
void WMessageTimer(int interval_ms, int number = 1);

}  // namespace gui
