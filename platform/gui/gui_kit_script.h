#pragma once
// The event script: what a user does, read from a file, so that a test can run a real program of
// the suite from its start to its exit (on a private X server, or offscreen).
//
// When the environment variable GUI_EVENT_SCRIPT names a file as the kit starts (WKitStart), the
// kit reads the file whole and carries out its lines one after another, before any real input.
// A line is carried out when the program waits for input: in WMessageWait with no message
// queued, in a timed wait of the program that keeps its windows working (WMessageIdle), or while
// a modal dialog, message box or file dialog is shown. A line that acts on a
// window, dialog or control first waits until that is shown and can be used, as a user would:
// while a modal dialog, message box or file dialog is shown, only it and the windows it opened
// take the lines' input (a command of the main window under a message box waits until the box
// is closed, within the line's time limit).
// Once the script is used up, input comes from the user again. Without the variable nothing
// changes. The kit looks for the next line every 10 milliseconds, or every GUI_EVENT_SCRIPT_STEP
// milliseconds (0 to 1000) when that is set: 0 carries the lines out as fast as the program
// takes them, so that a benchmark times the program rather than the script's pace.
//
// Failures end the program at once with a message on standard error that names the script's
// file and line: a script that cannot be read, or a line of it that cannot be read, at start-up
// with exit status 2; a line that is not carried out within its time limit (a window that does
// not appear, a control that stays greyed, a window that a modal box shown over it keeps from
// input, a program that does not come back for input), a picture that cannot be written, a
// program that does not end after `wait exit` within the time limit, or one that ends before
// its script is carried out, with exit status 3. A script never lets a program hang.
//
// The script's lines: one command a line; words are separated by blanks, and a word in double
// quotes may hold blanks ("" in it stands for one quote); a line whose first word begins with
// "#" is a comment, and blank lines are skipped. In the commands below
//   WIN  is a window: its handle (0 the main window; the child windows and the panes of split
//        windows from 1, in the order the program opened them), or its title in quotes;
//   DLG  is a dialog: its number, or the title of a dialog, message box or file dialog in quotes;
//        the fields of the second kit's dialogs are their items, numbered from 1 in order; in the
//        kit's hard-copy options dialog ("Hard Copy Options") 1 is OK, 2 Cancel and 1001 the
//        file name;
//   titles compare without their trailing blanks;
//   SECONDS is a number, FIELD, ID and N are integers, FX and FY numbers.
//
//   timeout SECONDS            the time limit of each line that follows (30 seconds at the start)
//   wait window WIN            waits until the window is shown on the screen
//   wait dialog DLG            waits until the dialog is shown
//   wait exit                  the program must end within the time limit; the last line
//   command WIN ID             chooses the menu entry or toolbar button of command number ID
//   button DLG ID              presses push button ID; in a message box 1 is the affirmative
//                              button (OK, Yes), 2 the other (Cancel, No) and 3 the Cancel
//                              of a box that asks Yes, No or Cancel; in a colour or font
//                              chooser 1 is OK and 2 Cancel
//   text DLG FIELD TEXT        types TEXT into the edit field, replacing its text, after a click
//                              into it that gives it the focus (the field that had it is
//                              reported changed, as the field typed into is once the focus
//                              leaves it)
//   check DLG FIELD            clicks the check box or radio button (which takes the focus)
//   option DLG FIELD N         chooses option N (from 1) of the list or combo box (which takes
//                              the focus)
//   tab DLG FIELD PAGE         shows the page (the number of its dialog) of the tabs FIELD
//   cell DLG GRID COLUMN ROW TEXT
//                              types TEXT into the cell (from 1) of the grid, or chooses the
//                              option of that text in a cell of options
//   file PATH                  chooses PATH (from the working folder when relative) in the file
//                              or directory dialog shown, and accepts it
//   colour DLG RED GREEN BLUE  picks the colour of those components (0 to 255) in the colour
//                              chooser (named by its title), which a `button DLG 1` then accepts
//   font DLG FAMILY POINTS [bold] [italic]
//                              picks the font in the font chooser (named by its title; a family
//                              the kit answers for another, such as Arial, is taken as its
//                              answer), which a `button DLG 1` then accepts; a size or style
//                              the chooser does not take is not carried out
//   mouse WIN ACTION FX FY [BUTTON]
//                              ACTION is press, release, move or click (a press and a release)
//                              of BUTTON (left, middle or right; left when omitted) at FX, FY:
//                              fractions of the window's client area, (0, 0) its lower left
//                              corner and (1, 1) its upper right one; as a real mouse's, they
//                              reach the control under the point, a press gives it the focus
//                              when it takes the focus by a click, and from a press to its
//                              release the button is held and the control pressed on takes
//                              the moves, so that a press, moves and a release drag
//   grab window WIN FILE       writes what the window shows to FILE as a PNG picture
//   grab dialog DLG FILE       the same of a dialog
//   close window WIN           clicks the window's close box (the program gets MsgCloseRequest)
//   close dialog DLG           clicks the dialog's close box
//   type WIN TEXT              types TEXT, and Enter, into the line in which a text window
//                              waits for what the user types
//
// For example, a script that types a title into a program's dialog, keeps a picture of its plot
// and ends the program:
//   command 0 40001
//   text 103 1023 "Nickel oxide"
//   button 103 1
//   wait window "Pattern"
//   grab window "Pattern" pattern.png
//   close window 0
//   wait exit

namespace gui::detail {

// Reads the script that GUI_EVENT_SCRIPT names and starts carrying it out (WKitStart); once in
// a program, later calls go on with it. Ends the program when the script cannot be read.
void StartScript();

// Stops carrying out the script until StartScript (WKitShutdown).
void PauseScript();

// Whether the program waits in WMessageWait with no message queued, or in WMessageIdle
// or for an InputWait (gui_kit.cpp).
bool WaitsForInput();

// For its life, the program counts as waiting for input: it runs an event loop of its own
// until the user has typed a line into a window.
struct InputWait {
  InputWait();
  ~InputWait();
  InputWait(const InputWait&) = delete;
  InputWait& operator=(const InputWait&) = delete;
};

}  // namespace gui::detail
