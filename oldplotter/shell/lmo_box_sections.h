#pragma once
// The dialogs of lumeo that choose what of a multi-detector file is plotted:
// whole sections of ten counters, or single counters of the one section shown.

#include "lmo_file.h"

namespace lmo_box {

// A multi-detector file is loaded (the reader's mark); the sections ticked at the last OK (0 none
// yet) and the one shown when there is one.
inline bool& mpd_file_loaded = lmo_file::mpd_loaded;
inline int n_sections_shown = 0, shown_section = 0;
// The patterns' file names are written on the plot, and listed in a window of their own.
inline bool write_file_names = true, file_names_window = false;

// The sections plotted, and the main title naming them. Returns 0.
int dialog_box_select_sections();

// The counters plotted of the section shown. Returns 0.
int dialog_box_select_detecteurs();

// Command 114: the sections, then the redraw and the log of the sections.
void sections_command();

}  // namespace lmo_box
