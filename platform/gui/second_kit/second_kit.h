#pragma once
// The second kit: the callback-shaped GUI kit of the two 32-bit programs, a
// facade over the GUI kit layer. The programs hand the kit records (menu
// items, toolbar buttons, status fields, dialog items) and routines (the
// command routine, paint and close routines, mouse and button callbacks),
// and the kit calls the routines back. Its modules:
//
// - second_kit_windows.h: the main window from menu, toolbar and status
//   records, the message loop that calls the command routine, text and
//   drawing windows, cursors, icons and brushes, mouse capture, pop-up menus
//   and the clipboard;
// - second_kit_dialogs.h: dialogs built item by item in dialog units,
//   message boxes, file, colour and font choice;
// - second_kit_drawing.h: fonts, recorded and direct drawing in window
//   fractions, bitmaps saved as BMP files, printing to PDF;
// - second_kit_system.h: start-up, program start, file services and small
//   helpers.

#include "second_kit_dialogs.h"
#include "second_kit_drawing.h"
#include "second_kit_system.h"
#include "second_kit_windows.h"
