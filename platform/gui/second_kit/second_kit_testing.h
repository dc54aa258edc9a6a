#pragma once
// Helpers for tests that drive the second kit headless, beside the layer's
// own (gui_testing.h: its responder answers the message boxes and the file,
// colour and font dialogs; its injection reaches the kit's windows through
// their layer handles): a responder that answers the dialogs built item by
// item, the carrying out of queued messages as the kit's loop does, and
// queries of what the kit's windows show.

#include "second_kit.h"

#include <QImage>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <string>
#include <utility>
#include <vector>

class QDialog;
class QWidget;

namespace second_kit::testing {

// ---------------------------------------------------------------- item dialogs

// One answer to a dialog built item by item: what the user does, in this order.
struct ItemAnswer {
  std::function<void(QDialog*)> look = {};                 // sees the dialog first, as it is shown
  std::vector<std::pair<int, std::string>> texts = {};     // typed into edit items (item numbers from 1)
  std::vector<std::pair<int, int>> positions = {};         // scroll bars moved to, list lines chosen (from 1)
  std::vector<int> clicks = {};                            // check boxes, radio buttons and buttons clicked
  bool escape = false;                                     // then Escape
};

// What the responder met: the dialog's title, and of each of its items (from 1, at index item - 1)
// what it showed as it opened: the text of an edit item, the caption of a text, button or frame;
// the state of a check box or radio button (1 on), the chosen line of a list (from 1; 0 none).
struct SeenDialog {
  std::string title = {};
  int items = 0;
  bool matched = false;
  std::vector<std::string> texts = {};
  std::vector<int> states = {};
};

// Answers the item dialogs shown modal while it lives, one script entry each, in order; a dialog
// met when the script is used up is closed as by Escape.
class ItemResponder {
 public:
  explicit ItemResponder(std::vector<ItemAnswer> script);
  ~ItemResponder();
  ItemResponder(const ItemResponder&) = delete;
  ItemResponder& operator=(const ItemResponder&) = delete;

  const std::vector<SeenDialog>& seen() const { return seen_; }
  int pending() const { return static_cast<int>(script_.size() - next_); }

 private:
  void Poll();

  std::vector<ItemAnswer> script_;
  std::size_t next_ = 0;
  std::vector<SeenDialog> seen_;
  std::vector<QPointer<QDialog>> answered_;
  QTimer* timer_ = nullptr;
};

// The control of an item (from 1) of a dialog; nullptr when there is none.
QWidget* ItemWidget(QDialog* dialog, int item);

// ---------------------------------------------------------------- messages and windows

// Carries out the messages waiting in the layer's queue as the kit's loop does; returns how many.
int DispatchPending();

// The window's handle in the layer (for gui::testing's injection and grabs); -1 when none.
int LayerHandle(int window);

// The top-level widget of a window of the kit; nullptr when none.
QWidget* WindowWidget(int window);

// What a drawing window shows, grabbed as the screen shows it; null for other windows.
QImage GrabCanvas(int window);

// The pixels of a bitmap or of its device-independent copy; null for unknown handles.
QImage BitmapImage(int bitmap);

// The lines of a text window.
std::vector<std::string> TextLines(int window);

// Marks characters of a text window (from 0) and releases the mouse over it, as a drag does.
bool MarkText(int window, int from, int length);

// Types a line into a text window once the program waits for one, and presses Enter.
void TypeLineLater(int window, const std::string& line);

// Closes every window of the kit, forgets its state and ends the layer.
void Reset();

}  // namespace second_kit::testing
