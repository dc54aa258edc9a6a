#pragma once
// The dialogs of lumeo that name the format of a data file before it is
// opened (data, raw multi-scan and result-profile formats), the two
// questions its readers ask (normalised or raw INSTRM = 11 data, counts or
// counts per second), and the box shown while a file is read.

#include "lmo_file.h"

#include <array>
#include <functional>
#include <string>

namespace lmo_box0 {

// ---------------------------------------------------------------- state

// Format number of the file being opened or read; 0 when the choice was cancelled.
inline int file_format = 1;

// Filter of the next open-file dialog: the label of the chosen format and its file patterns.
inline std::array<std::string, 2> file_filter = {std::string(256, ' '), std::string(256, ' ')};

// The kind of result file chosen or read.
inline bool pmf_result = false, rietveld_plot = false, jana_result = false, rietan_result = false,
            debvin_result = false, cif_result = false, xnd_result = false;
// Raises the kind of result file of a format 100-106 (others: none); clears every kind.
void raise_result_kind(int format);
void clear_result_kinds();

// The window of the instructions text, and the reading box with its parent window (0 none).
inline int instructions_window = 0;
// Shows the section of the plotter's guide from the line beginning with the first marker up to the
// one beginning with the second (installed by the plot engine).
inline std::function<void(const std::string& begin, const std::string& end)> instructions_hook;
// The guide's section next to the dialog it explains, when the help files are switched on.
void show_instructions(const std::string& begin, const std::string& end);
inline int reading_box = 0, box_parent_window = 0;

// Name, with its directory, of the file being read: the readers' own.
inline std::string& data_file_name = lmo_file::data_file_name;

// The choice of the patterns plotted: the patterns are the columns of one file, the plot shows a
// sequential refinement's hkl list, the outcome of the last choice, the pattern it made current
// and the main legend it may set.
inline bool multi_columns = false, qvseq_hkl_plot = false, select_files_ok = false;
// The number of patterns plotted is the store's own count, which the readers raise and lower with
// the patterns they read: the per-pattern commands ask their scope when more than one is plotted.
inline int& n_patterns_shown = lmo_file::nb_files_on_screen;
inline int current_pattern = 1;
inline std::string main_legend;

// The scope answers of the per-pattern commands: one value for all plotted patterns, or for one
// particular pattern (scope dialog), or for one pattern (multiplication); an extension was read.
inline bool same_for_all = false, only_one_pattern = false, single_pattern = false, read_ok = false;

// ---------------------------------------------------------------- dialogs

// The format of a data file (1 to 16) into file_format and its label and patterns into filter;
// file_format 0 on Cancel. Returns 0.
int dialog_box_format(std::array<std::string, 2>& filter);

// The same for the raw multi-scan formats (51 to 58).
int dialog_box_format_raw_data(std::array<std::string, 2>& filter);

// The same for the result-profile formats (100 to 106); ok tells OK from Cancel, and the result
// kind of the format chosen is raised.
int select_rietveld_format(std::array<std::string, 2>& filter);

// Whether an INSTRM = 11 file holds normalised (1) or raw (0) data; unchanged on Cancel.
int instrm11_data_type(int& normalised);

// Whether intensities are counts (false) or counts per second (true); unchanged on Cancel.
int dialog_box_cps(bool& cps, const std::string& title);

// Shows the modeless box "read" or "process" while a file is read or processed.
int create_reading_data_box(const std::string& kind);

// Closes the reading box and its parent window.
void close_reading_data_box();

// The patterns plotted, one check box per held pattern in columns of 20: a bare box and a label
// (after a multi-column file is read), or a labelled box. Both take their item count from
// lmo_box::nb_item and write trace_pattern, n_patterns_shown, current_pattern and select_files_ok.
void dialog_box_select_files();
void new_dialog_box_select_files();

// The same selection as new_dialog_box_select_files for 2 to 31 patterns, on item records kept for
// the whole run; it opens only when lmo_box::nb_item, 4 to 33, is the number of patterns held + 2.
void dialob_box_select_files_nb_item();

// Whether one value serves all plotted patterns, each gets its own, or one particular pattern is
// changed, for the quantity named by text; ok, and on OK same_for_all and only_one_pattern.
void dialog_box_same_for_all(const std::string& text);

// Whether every plotted pattern or one particular pattern is multiplied; ok, and on OK single_pattern.
void dialog_box_select_every_or_single();

// The extension of the files of a buffer file, handed back as a pattern "*.ext"; read_ok tells
// whether one was entered.
void get_extension_box(std::string& extension);

// ---------------------------------------------------------------- commands

// "Select files": the selection dialog that fits the number of patterns held.
void select_files_command();

// Opening a pattern, raw data or Rietveld file: its format, then the file.
void open_file_command(int command);

}  // namespace lmo_box0
