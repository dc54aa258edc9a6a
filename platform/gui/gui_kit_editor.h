#pragma once
// The kit's text editor: a scrolling editor that fills a window or pane.
//
// Character positions count from 1, every line end as the two characters
// "\r\n"; texts passed in may end their lines with "\r\n", "\n" or "\r". An
// editor in a window of its own has a menu to save the text and to close the
// window (which posts the window's MsgCloseRequest).

#include <string>

namespace gui {

// Editor flags (bits) of WEditFile; the other bits callers pass change nothing here.
enum EditFlag : int {
  EditViewOnly = 8,   // the user cannot change the text
};

// Editor fonts of WEditFile; any other number is the general font.
enum EditFont : int {
  EditFontFixed = 4,  // fixed pitch, so columns of numbers line up
};

// Items of WEditQuery.
enum EditItem : int {
  EditTextLength = 2, // characters of the text
};

// Fills the selected window with a text editor holding the named file's text; a blank name
// gives an empty editor. flags: EditFlag bits; font: EditFont.
void WEditFile(const std::string& filename, int flags = 0, int font = 0);

// Puts text into the selected window's editor at character position (past the end: appended),
// replacing the replace characters that stand there (0: inserting).
void WEditPutTextPart(const std::string& text, int position, int replace = 0);

// The length characters of the selected window's editor from position (fewer at the end);
// empty without an editor.
std::string WEditGetTextPart(int position, int length);

// Queries the selected window's editor: item EditTextLength; 0 for others or without an editor.
int WEditQuery(int item);

// The width in pixels of an editor of the font (EditFont) that shows columns characters of
// every line: the characters, the editor's frame and margins and its vertical scroll bar.
int WEditWidthFor(int columns, int font = 0);

}  // namespace gui
