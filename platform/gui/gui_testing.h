#pragma once
// Helpers for tests that drive the GUI kit layer headless: a scripted
// responder that answers message boxes, standard dialogs and modal dialogs
// in order; injection of what a user does (menu commands, button presses,
// typing, ticks, choices, cells, tabs, close boxes, the mouse), which reaches
// the program's event loop as the kit's messages; queries of what windows
// and dialogs show; waiting for messages with a time limit; and grabbing
// windows as images.

#include "gui_kit.h"

#include <QEvent>
#include <QImage>
#include <QMessageBox>
#include <QPointF>
#include <QPointer>
#include <QSize>
#include <QTimer>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QAction;
class QFileDialog;
class QWidget;

namespace gui::testing {

// ---------------------------------------------------------------- scripted responder

// Kinds of what the responder meets and answers.
enum ResponseKind : int {
  RespondBox = 1,        // a message box
  RespondFile = 2,       // the file dialog of WSelectFile
  RespondDirectory = 3,  // the directory dialog of WSelectDir
  RespondColour = 4,     // WChooseColour
  RespondFont = 5,       // WChooseFont
  RespondDialog = 6,     // a dialog shown modal by WDialogShow
  RespondHardcopy = 7,   // the hard-copy options of WHardcopyOptions: paths[0] the file name typed
};

// One answer of the script.
struct Response {
  int kind = RespondBox;
  int button = 1;                        // boxes: 1 first, 2 second; dialogs: the push button pressed
  bool confirm = true;                   // file, directory, colour and font dialogs: OK, else Cancel
  std::vector<std::string> paths = {};   // files chosen (several for a multiple choice), or the directory
  int colour = 0;                        // red + 256 green + 65536 blue
  FontChoice font = {};
  std::vector<std::pair<int, std::string>> fields = {};  // dialogs: texts typed into fields (numbers into spins) first
};

// What the responder met.
struct Seen {
  int kind = RespondBox;
  bool matched = false;                  // the script's next answer was of this kind, and was given
  std::string title = {};
  std::string text = {};                 // boxes: the message
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  int buttons = 0;                       // boxes: number of buttons
  int default_button = 0;                // boxes: 1 the affirmative button, 2 the other
  std::vector<std::string> filters = {}; // file dialogs: the filters listed
  std::string directory = {};            // file and directory dialogs: where they started
  std::string proposed = {};             // file and hard-copy dialogs: the name proposed
  bool save = false;                     // file dialogs: a save dialog
  bool multiple = false;                 // file dialogs: several files may be chosen
  bool must_exist = false;               // file dialogs: only existing files are taken
  int dialog = 0;                        // modal dialogs: the number
  int colour = 0;                        // colour dialogs: the colour offered
  FontChoice font = {};                  // font dialogs: the font offered
};

// Answers the modal boxes and dialogs that appear while it lives, one script entry each, in
// order. What does not match the next entry (or comes when the script is used up) is recorded
// unmatched and dismissed as by Escape.
class Responder {
 public:
  explicit Responder(std::vector<Response> script);
  ~Responder();
  Responder(const Responder&) = delete;
  Responder& operator=(const Responder&) = delete;

  const std::vector<Seen>& seen() const { return seen_; }
  int pending() const { return static_cast<int>(script_.size() - next_); }

 private:
  void Poll();

  std::vector<Response> script_;
  std::size_t next_ = 0;
  std::vector<Seen> seen_;
  QTimer* timer_ = nullptr;
  // The widgets answered while they live, with the modal show of a dialog answered.
  std::vector<std::pair<QPointer<QWidget>, int>> answered_;
};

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

// Clicks button 1 (affirmative) or 2 (the other) of a message box shown; false when it has no such button.
bool ClickBoxButton(QMessageBox& box, int button);

// Chooses the files (several for a multiple choice), or of a directory dialog the directory, in a
// file dialog shown and accepts it.
void ChooseInFileDialog(QFileDialog& dialog, const std::vector<std::string>& paths);

// ---------------------------------------------------------------- what the user does

// Chooses a menu entry or toolbar button of a window; false when it is absent or greyed.
bool TriggerCommand(int win, int id);

// Presses a push button of a loaded dialog; false when it is absent, greyed or hidden.
bool PressButton(int dialog, int button);

// Moves the keyboard focus into a field, as a click or Tab does.
bool FocusField(int dialog, int field);

// Types a text into an edit field, replacing its text; false when the field cannot be typed into.
bool TypeText(int dialog, int field, const std::string& text);

// Clicks a check box or radio button; false when the user could not.
bool ClickCheck(int dialog, int field);

// Chooses option (from 1) of a combo or list.
bool ChooseOption(int dialog, int field, int option);

// Moves a spin or slider to a value.
bool SetValue(int dialog, int field, double value);

// Makes a grid cell the current one; ticks or unticks a check-box cell; types and commits a cell's
// text (for an option cell the option's text).
bool SelectCell(int dialog, int grid, int column, int row);
bool ToggleCell(int dialog, int grid, int column, int row);
bool EditCell(int dialog, int grid, int column, int row, const std::string& text);

// Brings a tab page to the front; selects a tree item.
bool SelectTab(int dialog, int tab, int page);
bool SelectTreeItem(int dialog, int tree, int id);

// Clicks the close box of a window, or of a dialog's window.
void RequestClose(int win);
void RequestDialogClose(int dialog);

// Sends a mouse press, release or move to a window or pane at a pixel position inside it, with
// the keys held (Ctrl, Shift).
void SendMouse(int handle, QEvent::Type type, Qt::MouseButton button, QPointF at,
               Qt::KeyboardModifiers keys = Qt::NoModifier);

// Waits up to timeout_ms for a message, running Qt's event loop; MsgNone when none came.
int WaitMessageFor(MessageRecord& msg, int timeout_ms);

// ---------------------------------------------------------------- what windows show

// The frame of a window (the main window for 0) or the pane; nullptr for unknown handles.
QWidget* WindowWidget(int handle);

// The action of a command or popup of a window (of the main window without win); nullptr when none.
QAction* MenuAction(int id);
QAction* MenuAction(int win, int id);

// A menu entry or toolbar button as the user sees it.
struct MenuEntry {
  bool exists = false;
  bool enabled = false;
  bool checked = false;
  std::string text = {};     // without the "&" marks
  std::string tooltip = {};
};
MenuEntry MenuState(int win, int id);

// The commands of the toolbars a window (or pane) shows, toolbar after toolbar in the order they were
// attached, 0 for separators and between toolbars.
std::vector<int> ToolbarButtons(int win);

// Title of a window; number of status-bar parts; text of a part (from 1).
std::string WindowTitle(int win);
int StatusParts(int win);
std::string StatusText(int win, int part);
int StatusPartWidth(int win, int part);

// The text of a window's editor with "\r\n" line ends; empty without an editor.
std::string EditorText(int handle);

// Whether a loaded dialog is shown (as a window, in a window, or as the page in front).
bool DialogShown(int dialog);
std::string DialogTitle(int dialog);
QWidget* DialogWidget(int dialog);
QWidget* FieldWidget(int dialog, int field);

// How a window, or the window of a dialog, meets its screen.
struct ScreenFit {
  QSize size;               // its size
  bool on_screen = false;   // it lies within its screen's room (the screen less its title bar and borders)
  bool scrolls = false;     // fields of its dialogs are scrolled to be seen
};
ScreenFit WindowFit(int handle);
ScreenFit DialogFit(int dialog);

// While it lives, the kit starts on an offscreen screen of 1366 by 768 pixels, the least screen
// the suite is laid out for: it ends the kit, so that a test opens its windows after making it,
// and gives QT_QPA_PLATFORM its value back at its end (the kit's next start is on that platform).
class SmallScreen {
 public:
  SmallScreen();
  ~SmallScreen();
  SmallScreen(const SmallScreen&) = delete;
  SmallScreen& operator=(const SmallScreen&) = delete;

 private:
  std::optional<std::string> platform_;
  std::string configuration_;
};

// Every registered dialog table but the pages of tab controls, as it meets the screen: one that is
// shown where it is, the others shown modeless in turn and then hidden again (or unloaded again
// when they were not loaded).
std::vector<std::pair<int, ScreenFit>> RegisteredDialogFits();

// What a field shows: its text (WDialogGetString's), tick, chosen option and FieldState.
std::string FieldText(int dialog, int field);
int FieldChecked(int dialog, int field);
int FieldOption(int dialog, int field);
int FieldState(int dialog, int field);

// What a grid shows: rows, cell texts, ticks, labels, cell states and colours (-1 the default).
int GridRows(int dialog, int grid);
std::string CellText(int dialog, int grid, int column, int row);
int CellChecked(int dialog, int grid, int column, int row);
int CellState(int dialog, int grid, int column, int row);
int CellTextColour(int dialog, int grid, int column, int row);
int CellBackground(int dialog, int grid, int column, int row);
std::string RowLabel(int dialog, int grid, int row);
std::string ColumnLabel(int dialog, int grid, int column);

// Whether a text is shown whole, neither cut, wrapped nor scrolled: the text of an edit field
// or the caption of a field; a grid cell's text; a grid column's heading.
bool FieldShownWhole(int dialog, int field);
bool CellShownWhole(int dialog, int grid, int column, int row);
bool HeadingShownWhole(int dialog, int grid, int column);

// The file and topic the help viewer was asked for last, and the text it shows.
std::string HelpFile();
std::string HelpTopic();
std::string HelpText();

// ---------------------------------------------------------------- images and printing

// Makes printing (the HcPrinter driver) write a PDF file instead (blank: the printer again).
void PrintToFile(const std::string& pdf);

// Renders a window or pane, as it would appear on screen, into an image (null for unknown handles).
QImage GrabWindow(int handle);

// Writes GrabWindow's image to a PNG file; false when there is nothing to grab or writing fails.
bool GrabWindowToPng(int handle, const std::string& path);

// Renders a loaded dialog into an image (null when it is not loaded), and writes it to a PNG file.
QImage GrabDialog(int dialog);
bool GrabDialogToPng(int dialog, const std::string& path);

// ---------------------------------------------------------------- OpenGL canvas

// Which back end draws the OpenGL targets: "desktop" (Qt's OpenGL widgets), "egl" (headless), or
// "" before the first target.
std::string GlBackEnd();

// What has been drawn into a target so far (also before a swap), its top row first; null when
// there is no such target.
QImage GlPicture(int target, int handle, int field = 0);

// The canvas widget of a window or field target; nullptr when it has none.
QWidget* GlCanvas(int target, int handle, int field = 0);

// Sends a mouse press, release or move (with button held, or Qt::NoButton), or a wheel step
// towards the user (QEvent::Wheel), to the canvas of a window or field target at a pixel position
// inside it.
void SendCanvasMouse(int target, int handle, int field, QEvent::Type type, Qt::MouseButton button, QPointF at);

}  // namespace gui::testing
