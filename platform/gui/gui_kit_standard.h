#pragma once
// The kit's standard dialogs: message boxes, file and directory choice,
// colour and font choice, and the help viewer.
//
// A standard dialog is modal; WCommonDialogResult tells whether the last
// file, directory, colour or font dialog was confirmed, and the variables
// passed in are changed only then.

#include <string>

namespace gui {

// ---------------------------------------------------------------- types

// Button types of WMessageBox; any other type acknowledges like BoxOk.
enum BoxButtons : int {
  BoxOk = 0,          // one OK button: exit button 1
  BoxOkCancel = 1,    // OK (exit button 1) and Cancel (exit button 2, also on Escape)
  BoxYesNo = 3,       // Yes (exit button 1) and No (exit button 2, also on Escape)
  BoxYesNoCancel = 4, // Yes (exit button 1), No (exit button 2) and Cancel (exit button 3, also on Escape)
};

// Icon types of WMessageBox; any other type shows no icon.
enum BoxIcon : int {
  IconExclamation = 1,
  IconQuestion = 2,
  IconStop = 3,
  IconInformation = 4,
};

// Flags of WSelectFile and WSelectDir (bits, combined by adding them); other bits change nothing.
enum SelectFlag : int {
  SelectSave = 1,        // a save dialog; without it an open dialog
  SelectPrompt = 2,      // open: the file must exist; save: asks before replacing a file
  SelectChangeDir = 8,   // the chosen file's folder (the chosen folder) becomes the current directory
  SelectMultiple = 32,   // open: several files may be chosen
  SelectMustExist = 128, // open: the file must exist
};

// A font of WChooseFont.
struct FontChoice {
  std::string family = {};
  int size = 0;           // points
  bool bold = false;
  bool italic = false;
};

// ---------------------------------------------------------------- message boxes

// Shows a modal message box and keeps the exit button (1 first, 2 second, 3 third) for WDialogExitButton.
// default_button 2 makes the second button the default, anything else the first.
void WMessageBox(int button_type, int icon_type, int default_button,
                 const std::string& message, const std::string& title);

// Exit button of the last message box or modal dialog: 1 the first (affirmative) button, 2 the
// second, or the number of the dialog's push button; 0 before any.
int WDialogExitButton();

// ---------------------------------------------------------------- choices

// Lets the user choose a file. filter: pairs of a description and its patterns, each ended by
// "|", patterns separated by ";" ("PCR files|*.pcr;*.new|"). name: the proposed name, whose folder
// (else the current directory) the dialog starts in; on confirmation the chosen path, and for
// several files the folder, a NUL character and the names separated by NUL characters.
void WSelectFile(const std::string& filter, int flags, std::string& name, const std::string& title);

// Lets the user choose a folder, starting in directory (blank: the current directory); on
// confirmation directory becomes the chosen folder. flags: SelectChangeDir.
void WSelectDir(int flags, std::string& directory, const std::string& title);

// Lets the user choose a colour (red + 256 green + 65536 blue), starting from colour.
void WChooseColour(int& colour);

// Lets the user choose a font, starting from font.
void WChooseFont(FontChoice& font);

// 1 when the last file, directory, colour or font dialog was confirmed, 0 when not or before any.
int WCommonDialogResult();

// ---------------------------------------------------------------- help

// Shows an HTML or text file in the kit's help viewer, at the anchor topic when one is given;
// a missing file is said so in the viewer. Documents of other kinds (PDF, compiled help) are
// handed to the viewer that the system associates with them.
void WHelpFile(const std::string& filename, const std::string& topic = "");

}  // namespace gui
