#pragma once
// Small services of lumeo that its commands, drawing and mouse code call:
// the dialog of the system applications, the buffer file listing the data
// files of one extension, the reflections picked with the mouse gathered
// into an extra pattern, the turned copy of a text font, and the axis
// graduations put back to automatic.

#include "second_kit_dialogs.h"

#include <span>
#include <string>

namespace lumeo_services {

// The records of the last system-applications dialog (for the layout of the dialog).
std::span<second_kit::DialogItem> system_applications_items();

// Asks the paths of the editor, the browser and the five viewers; on OK every path takes the text
// of its field (an emptied field clears it) and lp::ok is set, else nothing changes.
void define_system_applications();

// The Browse button of row button / 3 of the system-applications dialog: a file chosen replaces the
// text of the row's field. Always 1 (the dialog stays open).
int browse_exe(int dialog, std::span<second_kit::DialogItem> items, int button);

// Lists the files of the current folder with an extension asked for into data_EXT.buf, says how
// many, and offers to edit the list. Returns the buffer file's name (blank when none was asked).
std::string create_buffer_file();

// Point i of the selected pattern becomes point n (raised by one first) of the extra pattern held
// after the patterns, drawn in red with the selected pattern's marker and size.
void create_selected_hkl_file(int i, int& n);

// Makes current in a drawing target a copy of a font turned by angle degrees; returns its handle.
int use_font(int target, int font, float angle);

// The plot window back to the extent of the data and every graduation back to automatic.
void init_grad();

}  // namespace lumeo_services
