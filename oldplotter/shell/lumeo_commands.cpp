// The command routine of lumeo and the outside programs it starts.
#include "lumeo_commands.h"

#include "lmo_box.h"
#include "lmo_box0.h"
#include "lmo_box_frame.h"
#include "lmo_box_graduations.h"
#include "lmo_box_labels.h"
#include "lmo_box_legends.h"
#include "lmo_box_lines.h"
#include "lmo_box_offsets.h"
#include "lmo_box_resolution.h"
#include "lmo_box_search.h"
#include "lmo_box_sections.h"
#include "lmo_box_styles.h"
#include "lmo_box_xspace.h"
#include "lmo_2m5.h"
#include "lmo_file.h"
#include "lmo_fout.h"
#include "lmo_prf_cif.h"
#include "lmo_xyy.h"
#include "lmo_zoom.h"
#include "lumeo_outside.h"
#include "lumeo_params.h"
#include "lumeo_services.h"
#include "lumeo_settings.h"
#include "macros.h"
#include "menu_module.h"
#include "read_pcr.h"
#include "runtime_format.h"
#include "runtime_system.h"
#include "second_kit.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>

namespace lumeo_commands {

namespace lp = lumeo_params;
namespace mm = menu_module;
namespace sk = second_kit;
using macros::trimmed;

namespace {

// The command ranges of the menus and toolbars, in the order they are looked up.
constexpr std::array<std::pair<int, int>, 12> ranges = {{{101, 134},
                                                         {201, 220},
                                                         {302, 316},
                                                         {401, 419},
                                                         {501, 512},
                                                         {601, 627},
                                                         {701, 709},
                                                         {800, 821},
                                                         {901, 949},
                                                         {1001, 1009},
                                                         {1101, 1139},
                                                         {2001, 2033}}};

// Numbers inside the ranges that carry no command.
const std::set<int> no_command = {104, 118, 124, 131, 206, 410, 1131, 2029, 2030};

// Callers log without testing anything: the write_log_file setting is checked here, and the line
// is dropped when logging is off.
void log_line(const std::string& line) {
  if (lp::write_log_file) mm::write_log_file(line);
}

// The text of a command's menu item without its mnemonic mark, or its toolbar tooltip.
std::string command_name(int command) {
  // A menu item counts only when its trimmed text isn't blank, so a separator or an unlabelled
  // item falls through to the toolbars. Erasing the ampersands turns "&Zoom" into "Zoom".
  if (const sk::MenuItemRecord* item = mm::menu_item(command); item && !trimmed(item->text).empty()) {
    std::string text = trimmed(item->text);
    std::erase(text, '&');
    return text;
  }
  // The powder bar is searched before the single crystal one. A button with a blank tooltip
  // doesn't end the search, so the same command on the other bar can still supply the name.
  for (const auto* bar : {&mm::powder_toolbar, &mm::single_crystal_toolbar})
    for (const sk::ToolbarButtonRecord& button : *bar)
      if (button.id == command && !trimmed(button.tooltip).empty()) return trimmed(button.tooltip);
  // Last resort, so that a message built on the name is never blank: 2018 would read "Command
  // 2018".
  return "Command " + std::to_string(command);
}

// The quotes keep a path with spaces as one argument of the command line. Trimming comes first, so
// padding of the stored path doesn't end up inside the quotes.
std::string in_quotes(const std::string& path) { return "\"" + trimmed(path) + "\""; }

// The flag is switched first and the menu mark then follows it. When the menu in force has no item
// 1125 the mark is skipped, but the flag and the log line still change.
void toggle_help_files() {
  lp::help_files = !lp::help_files;
  if (sk::MenuItemRecord* item = mm::menu_item(1125))
    sk::update_menu_item(*item, lp::help_files ? sk::MenuItemChecked : sk::MenuItemEnabled);
  log_line(lp::help_files ? "> Display Help Files in windows" : "> Don't display Help Files in windows");
}

void frame_width_step(float step) {
  // The clamp keeps the width between 0.2 and 0.8: a step of 0.01 from 0.8 stays at 0.8. The new
  // width is stored even with no pattern loaded, and a later plot can use it; the warning stands
  // in for the redraw alone.
  lp::frame_width = std::clamp(lp::frame_width + step, 0.2f, 0.8f);
  if (lp::nb_patterns == 0)
    macros::warning_no_file();
  else
    redraw_plot();
}

void reset_command() {
  log_line("> Reset all the arrays and initialize parameters");
  // Points still waiting to be written must be saved before the reinitialisation that follows.
  lmo_fout::save_pending_points();
  // A copy is held across the reinitialisation and put back afterwards, so a reset doesn't cost
  // the user the REDO command. The toolbar is refreshed last, once the value is back.
  const std::string kept = lp::last_command;
  lp::reinitialisation();
  lp::allocate_tmp_arrays();
  lp::last_command = kept;
  mm::update_toolbar_redo(lp::last_command);
}

// The user's web link k, or blank.
std::string web_link(int k) { return trimmed(lp::web_site_address(k)); }

// ---------------------------------------------------------------- files of the File menu

// The file chosen in an open dialog, its folder made the last directory; blank when cancelled.
std::string chosen_file(const std::string& title, const std::string& description, const std::string& pattern) {
  // A blank result is the sign of a cancelled dialog, and callers test for it. In that case the
  // last directory is left as it was.
  std::string name;
  if (!sk::get_open_file_name(name, title, lp::last_dir, description, pattern, sk::FileMustExist)) return "";
  std::string file, directory;
  macros::get_name_directory(trimmed(name), file, directory);
  // A name that yields no folder leaves the last directory alone, so the next dialog doesn't open
  // on a blank path.
  if (!trimmed(directory).empty()) lp::last_dir = trimmed(directory);
  return trimmed(name);
}

// What follows a new plot: the curves drawn, no calculated curve, the menus in step.
void show_new_plot() {
  // Shared by the commands that replace the whole plot. The menus are updated last because they
  // have to reflect the extra pattern having been dropped.
  redraw_plot();
  lp::extra_pattern = 0;
  mm::modification_menus();
}

// Command 109: a multicolumn XYY file as a new plot.
void open_xyy_file() {
  log_line("> Open a XYY file:");
  // The reset comes before the dialog, so cancelling the choice doesn't undo it.
  lp::reinitialisation();
  const std::string name = chosen_file("Select a XYY multicolumns  file:", "XYY file", "*.xyy");
  if (name.empty()) return;
  log_line("Multicolumns XYY file name: " + name);
  // The reader takes no argument: it finds its file through this shared name, and reports success
  // through lp::ok. On failure the function leaves before the current file is changed or anything
  // is drawn.
  lmo_file::data_file_name = name;
  lmo_xyy::lecture_fichier_xyy();
  if (!lp::ok) return;
  // The reader's fresh store starts from the defaults: the file's format is set once it is read.
  lp::current_format = -2;
  // Recorded after the reading for the same reason as the format: a value set earlier would not
  // outlast the reader's fresh store.
  lp::current_file = name;
  show_new_plot();
}

// Command 110: the data files a buffer file lists, read in one format asked for them all.
void open_buffer_file() {
  namespace lf = lmo_file;
  log_line("> Open a buffer file:");
  lp::reinitialisation();
  const std::string name = chosen_file("Select a buffer file:", "Buffer file", "*.buf");
  if (name.empty()) return;
  log_line("buffer file name: " + name);
  lf::data_file_name = name;
  // This reads the list itself, not the data: it fills the file names of the pattern slots and the
  // count of files on screen, which the loop below works from.
  lf::lecture_fichier_tampon();
  // Run on each way out once the list has been read, whether by failure, by cancelling the format
  // or by success, so that caller_counts doesn't stay set for a later reading.
  const auto done = [] { lf::caller_counts = false; };
  if (!lp::ok) return done();
  // The count is copied because the readers called in the loop share nb_files_on_screen; the copy
  // bounds the loop and is written back at the end.
  const int listed = lf::nb_files_on_screen;
  // Zeroed before the dialog so that a zero afterwards means no format was chosen; without it an
  // earlier choice would pass for a new one.
  lmo_box0::file_format = 0;
  lmo_box0::dialog_box_format(lmo_box0::file_filter);
  const int format = lmo_box0::file_format;
  if (format == 0) return done();
  log_line("format:    " + trimmed(lmo_box0::file_filter[0]));
  // The user's batch setting is put aside for the loop and restored right after it, also when a
  // file fails, since the loop is left by break and not by return.
  const bool batch = lf::batch_mode;
  lf::batch_mode = false;  // the readers may ask their questions
  for (int k = 1; k <= listed; ++k) {
    // The pattern count doubles as the slot being filled: with three files listed it runs 1, 2, 3,
    // and the name is taken from the slot of the same number. The format is set again on each pass
    // because it is shared with the readers.
    lp::nb_patterns = k;
    lf::numero_format = format;
    lf::data_file_name = trimmed(lp::data_file_features(k).file_name);
    log_line("file name: " + lf::data_file_name);
    lf::lecture_fichier();
    // The first file that fails ends the loop, with lp::ok left false for the test after the
    // clean-up.
    if (!lp::ok) break;
  }
  lf::batch_mode = batch;
  lmo_box0::close_reading_data_box();
  done();
  if (!lp::ok) {
    // One failed file gives up the whole list: both counts go to zero, so patterns already read
    // don't appear as a partial plot.
    lp::nb_patterns = 0, lf::nb_files_on_screen = 0;
    return;
  }
  // Both counts are set from the saved number, whatever the readers left in them.
  lp::nb_patterns = lf::nb_files_on_screen = listed;
  lp::current_format = format;
  // After the loop the shared name is that of the last file listed, so this one stands as the
  // current file.
  lp::current_file = lf::data_file_name;
  show_new_plot();
}

// ---------------------------------------------------------------- result files

// The result format of the settings: 102 the Jana files, else the refinement program's.
int settings_result_format() { return lp::rietveld_file_format == 102 ? 102 : 101; }

// The format choice of the result-file kinds for a format: 101 or 102.
void choose_result_format(int format) {
  // At most one of the two flags is set, and any other format clears both. The reload command
  // later reads them to find the format again.
  lmo_box0::rietveld_plot = format == 101;
  lmo_box0::jana_result = format == 102;
}

// Reads a result file in a format as the plot; true when its data were read, then drawn.
bool read_result_file(const std::string& name, int format) {
  namespace lf = lmo_file;
  // With the counts at zero the file is read as the first pattern and replaces what was shown.
  // Names and format are set in both lp and lf because the reader works from the latter and the
  // rest of the program from the former.
  lp::nb_patterns = 0, lf::nb_files_on_screen = 0;
  lp::current_format = lf::numero_format = format;
  lp::current_file = lf::data_file_name = name;
  // Batch mode is off during the reading and restored before success is tested, so a failed file
  // can't leave it changed.
  const bool batch = lf::batch_mode;
  lf::batch_mode = false;
  lf::lecture_rietveld_file();
  lf::batch_mode = batch;
  // Closed ahead of the test as well, so the box doesn't stay on screen after a failure.
  lmo_box0::close_reading_data_box();
  if (!lp::ok) return false;
  // Recorded on success only, so a file that couldn't be read doesn't become the previous or last
  // file.
  lp::previous_file = lp::last_file = name;
  // A series of result files shows its previous and next buttons.
  if (lf::multi_pattern_series && mm::prf_buttons_shown == 0) mm::modif_toolbar("prf");
  redraw_plot();
  return true;
}

// Command 2017: a result file of the format of the settings, as a new plot.
void open_result_file() {
  namespace lf = lmo_file;
  log_line("> Open a .PRF file:");
  lp::reinitialisation();
  const int format = settings_result_format();
  // The marks of an earlier series are cleared first, otherwise the previous and next commands
  // could go on stepping through it from the new file.
  lf::multi_pattern_series = lf::prf_dir_listed = false;
  // The table of profile formats is entered by format less 99: 101 takes entry 2 and 102 takes
  // entry 3. The entry gives the description and the pattern of the dialog.
  const lp::format_entry& entry = lp::prof_fit_file(format - 99);
  const std::string name = chosen_file(format == 101 ? "Select a Quarvel .PRF file :" : "Select a Jana2000/2006 .PRF file :",
                                       trimmed(entry.text), trimmed(entry.pattern));
  if (name.empty()) return;
  // Must follow the reinitialisation and come before the reading, so that the flags describe the
  // file about to be read.
  choose_result_format(format);
  read_result_file(name, format);
  lp::extra_pattern = 0;
  mm::modification_menus();
}

// The name of result file n of a numbered series from the name of one of its files: the part up to
// its last "_", the number and the part from its last ".".
std::string numbered_result_file(const std::string& name, int n) {
  // For "/data/run_3.prf" and n = 12 the head is "/data/run_", the tail ".prf" and the result
  // "/data/run_12.prf".
  const std::size_t underscore = name.rfind('_'), point = name.rfind('.');
  const std::string head = underscore == std::string::npos ? name : name.substr(0, underscore + 1);
  // A point counts as the start of the extension only after the last underscore. In "my.data_3"
  // the point belongs to the stem, so the tail is empty and n = 4 gives "my.data_4".
  const std::string tail = point == std::string::npos || (underscore != std::string::npos && point < underscore)
                               ? std::string()
                               : name.substr(point);
  // The width follows the size of the number, so no blank or leading zero gets into the name: 9 is
  // written "9" and 10 is written "10".
  return head + runtime_format::format_line(n < 10 ? "(I1)" : "(I2)", n) + tail;
}

// Commands 2015 and 2016: the previous or next file of the series of result files shown, or the
// previous or next block of a powder CIF file of several.
void step_result_files(int direction) {
  namespace lf = lmo_file;
  // Two kinds of series share series_index: a numbered one, bounded by series_count, and the files
  // listed from a folder, bounded by prf_dir_count. When neither is active the command does
  // nothing, and doesn't log.
  const bool numbered = lf::multi_pattern_series;
  if (!numbered && !lf::prf_dir_listed) return;
  const int n = lf::series_index, count = numbered ? lf::series_count : lf::prf_dir_count;
  // The index counts from 1. In a series of three, going back stops at 1 and going forward stops
  // at 3, without wrapping round.
  if (direction < 0 ? n <= 1 : n >= count) return;
  log_line(direction < 0 ? "> Load previous PRF file" : "> Load next PRF file");
  lf::series_index = n + direction;
  // The name of the first pattern is preferred, and the current file stands in when that is blank.
  // It must be taken here, before the reinitialisation further down.
  const std::string shown = trimmed(lp::data_file_features(1).file_name).empty()
                                ? trimmed(lp::current_file)
                                : trimmed(lp::data_file_features(1).file_name);
  if (numbered && (lf::cif_profile_loaded || lmo_box0::cif_result)) {
    // The block of the CIF file is read in place of the one shown.
    lf::cif_block_wanted = lf::series_index;
    if (read_result_file(shown, 105)) mm::modification_menus();
    return;
  }
  std::string name;
  int format = 101;
  if (numbered) {
    // Here the format keeps its starting value of 101; the folder listing below takes the format
    // of the settings instead.
    name = numbered_result_file(shown, lf::series_index);
  } else {
    std::string file, directory;
    macros::get_name_directory(shown, file, directory);
    // The list counts from 0 and the index from 1, so index 1 takes element 0. The name is joined
    // straight to the folder, which must therefore end with its separator.
    name = trimmed(directory) + lf::prf_dir_list[lf::series_index - 1];
    format = settings_result_format();
  }
  // The position in the series is carried across the reinitialisation; without it the next step
  // would not start from the file now being opened.
  const int kept_index = lf::series_index, kept_count = lf::series_count;
  lp::reinitialisation();
  lf::series_index = kept_index, lf::series_count = kept_count;
  choose_result_format(format);
  // Set before the reading, because read_result_file tests it to decide whether to show the
  // previous and next buttons.
  if (numbered) lf::multi_pattern_series = true;
  log_line(std::string(10, ' ') + "format   : " + runtime_format::format_line("(I3)", format));
  log_line(std::string(10, ' ') + "file name: " + name);
  if (!runtime_system::file_exists(name)) {
    macros::show_message(" ! The " + name + "doesn't exist !", "Lumeo message: ");
    return;
  }
  if (read_result_file(name, format)) mm::modification_menus();
}

// Command 703: the result file shown read again, in the plot window it has.
void reload_result_file() {
  namespace lf = lmo_file;
  log_line("> Reload PRF file");
  // Name and format are copied before read_result_file, which sets the pattern count to zero and
  // overwrites the current names.
  const std::string name = trimmed(lp::data_file_features(1).file_name);
  int format = lp::data_file_features(1).format_number;
  // The result-kind flags come before the format number stored with the pattern, which serves when
  // neither flag is set, as for a CIF result.
  if (lmo_box0::rietveld_plot)
    format = 101;
  else if (lmo_box0::jana_result)
    format = 102;
  // Without a result file shown there is none to read again.
  if (!lf::result_file_loaded || format < 100 || format > 106 || name.empty()) return;
  mm::effacer_ecran(mm::main_window);
  // Raised just for this reading, so that the user keeps the zoomed range, and lowered again
  // whether or not the reading succeeds. No reinitialisation is done here, unlike when a file is
  // opened.
  lf::keep_x_range = true;
  log_line(std::string(10, ' ') + "format   : " + runtime_format::format_line("(I3)", format));
  log_line(std::string(10, ' ') + "file name: " + name);
  read_result_file(name, format);
  lf::keep_x_range = false;
}

// The commands this build carries out; the others of the ranges say they are not available yet.
bool carry_out(int command) {
  namespace lo = lumeo_outside;
  // The kinds of file edited, and the line each logs.
  static const std::map<int, std::pair<const char*, const char*>> edit_kinds = {
      {903, {"*.*", " Select and edit a file"}},        {904, {"*.pcr", "> Select and edit a PCR file"}},
      {905, {"*.pik", "> Select and edit a PIK file"}},   {906, {"*.cfd", "> Select and edit a CFD file"}},
      {907, {"*.inp", "> Select and edit a TREOR file"}}, {908, {"*.ito", "> Select and edit a ITO file"}},
      {909, {"*.sat", "> Select and edit a SAT file"}}};
  // The viewers, and the name each logs.
  static const std::map<int, std::pair<const char*, const char*>> viewers = {{944, {"PDF", "PDF"}},
                                                                             {945, {"POSTSCRIPT", "PostScript"}},
                                                                             {946, {"BITMAP", "Bitmap"}},
                                                                             {947, {"HGL", "HGL"}},
                                                                             {948, {"CIF", "CIF"}}};
  // The lines the guides, manuals and pages of the Help menu log.
  static const std::map<int, const char*> help_lines = {
      {1101, "> Edit Lumeo user's guide (Lumeo.ins file)"},
      {1102, "> Display the Lumeo.PDF user's guide"},
      {1103, "> Edit QUARVEL user's guide (QUARVEL.ins file)"},
      {1104, "> Display QUARVEL_manual.PDF file"},
      {1105, "> Display QV_frame.HTML"},
      {1106, "> Display TOF_quarvel.pdf file"},
      {1107, "> Display microstructural_effects.pdf file"},
      {1108, "> Edit CELFIND user's guide (WCELFIND04.ins file)"},
      {1109, "> Edit TREOR user's guide (TREOR.ins file)"},
      {1110, "> Edit ITO user's guide (ITO.ins file)"},
      {1111, "> Edit Overlatt user's guide (Overlatt.inf file)"},
      {1112, "> Edit Tridraw user's guide (Manual_Tridraw.pdf file)"},
      {1113, "> Edit Modevec user's guide (Modevec.inf file)"},
      {1114, "> Display Modevec.HTML"},
      {1115, "> Edit Corrinta user's guide (Corrinta.inf file)"},
      {1116, "> Display Corrinta.HTML"},
      {1117, "> Display Lumeo news (Lumeo.new file)"},
      {1118, "> Display Lumeo news (HTML documents)"},
      {1119, "> Display Lumeo news (Lumeo web site)"},
      {1120, "> Display Quarvel news (qvrun.inf)"},
      {1121, "> Display Quarvel news (HTML documents)"},
      {1122, "> Display Quarvel news (QVS web site)"}};
  // The Help lines are logged here in one place, ahead of the three tables that open the
  // documents, so those branches don't log again. Pages 1127 to 1133 have no entry and open
  // without a log line.
  if (const auto line = help_lines.find(command); line != help_lines.end()) log_line(line->second);
  static const std::map<int, const char*> pdf_documents = {{1102, "lumeo.pdf"},
                                                           {1104, "quarvel_manual.pdf"},
                                                           {1106, "TOF_quarvel.pdf"},
                                                           {1107, "microstructural_effects.pdf"},
                                                           {1112, "Manual_Tridraw.pdf"}};
  // The values are handed to launch_browser as they stand. Some are page files, others short keys
  // such as "ccp14" that carry no file name.
  static const std::map<int, const char*> pages = {{1105, "qv_frame.htm"},   {1114, "modevec.htm"},
                                                   {1116, "corrinta.htm"},   {1118, "lumeo_news.htm"},
                                                   {1119, "lumeo_news_web"}, {1121, "Quarvel_news.htm"},
                                                   {1122, "qvs_news_web"},   {1127, "lumeo.htm"},
                                                   {1128, "download_lumeo"}, {1129, "qvs"},
                                                   {1130, "download_qvs"},   {1132, "ccp14"},
                                                   {1133, "iucr_powder"}};
  // A number found in one of the tables returns before the switch, so a case added below for the
  // same number would never be reached.
  if (const auto kind = edit_kinds.find(command); kind != edit_kinds.end()) {
    log_line(kind->second.second);
    lo::edit_file(kind->second.first);
    return true;
  }
  if (const auto kind = viewers.find(command); kind != viewers.end()) {
    log_line(std::string("> Run ") + kind->second.second + " viewer.");
    lo::run_viewer(kind->second.first);
    return true;
  }
  static const std::map<int, const char*> guides = {
      {1101, "lumeo.ins"}, {1103, "quarvel.ins"},  {1108, "wcelfind04.ins"}, {1109, "treor.ins"},
      {1110, "ito.ins"},   {1111, "Overlatt.inf"}, {1113, "Modevec.inf"},    {1115, "Corrinta.inf"},
      {1117, "lumeo.new"}, {1120, "qvrun.inf"}};
  if (const auto guide = guides.find(command); guide != guides.end()) {
    lo::edit_user_guide(guide->second);
    return true;
  }
  if (const auto document = pdf_documents.find(command); document != pdf_documents.end()) {
    lo::run_pdf_reader(document->second);
    return true;
  }
  if (const auto page = pages.find(command); page != pages.end()) {
    lo::launch_browser(page->second);
    return true;
  }
  // A true result means the command was dealt with, even if there was nothing to do. False makes
  // rw_control tell the user the command isn't available, so a new case must end by returning
  // true.
  switch (command) {
    case 127:
      reset_command();
      return true;
    case 128:
      log_line("> Select and load a Lumeo settings file");
      lumeo_settings::load_setting_file();
      return true;
    case 129:
      log_line("> Save current settings in the Lumeo.set file");
      lumeo_settings::save_lumeo_setup();
      return true;
    case 101:
    case 102:
    case 103:
      lmo_box0::open_file_command(command);
      return true;
    case 113:
      lmo_box0::select_files_command();
      return true;
    // The writers of the patterns held.
    case 117:
      // The extra pattern sits just after the patterns held: with 4 patterns it is number 5.
      // Without one, a file is written only when a single file is on screen, and the max turns an
      // unset file number 0 into 1.
      if (lp::extra_pattern == 1)
        lmo_fout::save_as_sup_file(lp::nb_patterns + 1);
      else if (lmo_file::nb_files_on_screen == 1)
        lmo_fout::save_as_sup_file(std::max(lmo_file::num_file_on_screen, 1));
      return true;
    case 119:
      lmo_fout::save_as_multi_file();
      return true;
    case 120:
      lmo_fout::save_as_xyy_file();
      return true;
    case 121:
      lmo_fout::save_as_xy_file(" ", " ", 1.0f);
      return true;
    case 122:
      lmo_fout::save_as_instrm_0_file(" ");
      return true;
    case 123:
      lmo_fout::save_as_single_scans();
      return true;
    case 609:
      log_line("> Constant time normalization of data");
      // The outcome comes back in lp::ok, and the plot is replaced only on success.
      lmo_file::constant_time_normalization(" ");
      // The merged pattern read back in place of the scans is drawn.
      if (lp::ok) show_new_plot();
      return true;
    // The reflections of 2M5 scans, one at a time.
    case 220:
      log_line("> Select (hkl) reflexion:");
      // Outside 2M5 mode the choice is logged but nothing opens, and the command still counts as
      // carried out.
      if (lmo_file::scan_2m5_mode) lmo_2m5::select_hkl_reflexion();
      return true;
    // The reflections of 2M5 scans, the previous or next one (the plot engine, when installed, steps
    // through the other plots' reflections too).
    case 2013:
    case 2014: {
      // Returning false here, rather than true, brings up the "not available" message when no
      // installed command has taken these numbers first.
      if (!lmo_file::scan_2m5_mode) return false;
      int not_found = 0;
      lmo_2m5::plot_another_hkl(command == 2013 ? -1 : 1, not_found);
      return true;
    }
    // The reflections stepped through one a second until stopped.
    case 2031:
    case 2032:
    case 2033:
      if (lmo_file::scan_2m5_mode) lmo_2m5::hklrama(command == 2031 ? "rewind" : command == 2032 ? "stop" : "forward");
      return true;
    case 800:
      log_line("> Open a reflections file");
      // Cleared beforehand so that a true left by an earlier command can't trigger the redraw when
      // no reflections are read.
      lp::ok = false;
      read_pcr::open_reflections_file();
      // The marks read are drawn with their texts at once.
      if (lp::ok) redraw_plot();
      return true;
    case 114:
      lmo_box::sections_command();
      return true;
    case 308:
    case 309:
    case 310:
    case 311:
      lmo_box::pattern_features_command(command);
      return true;
    case 201:
    case 218:
    case 219:
      lmo_box::line_command(command);
      return true;
    case 210:
    case 212:
    case 316:
      lmo_box::frame_command(command);
      return true;
    case 306:
    case 307:
    case 705:
    case 806:
      lmo_box::graduation_command(command);
      return true;
    case 501:
      lmo_box::wavelength_command();
      return true;
    case 502:
      lmo_box::native_x_space_command();
      return true;
    case 507:
      lmo_box::change_x_space_from_x1_to_x2();
      return true;
    case 203:
    case 204:
    case 205:
      lmo_box::shift_command(command);
      return true;
    case 202:
      lmo_zoom::zoom_command();
      return true;
    case 216:
      lmo_box::excluded_regions_command();
      return true;
    case 805:
    case 821:
      lmo_box::legends_command(command);
      return true;
    case 801:
      lmo_box::reflexion_text_command();
      return true;
    case 105:
    case 108:
      lmo_box::microstructure_command(command);
      return true;
    case 214:
      // This case and the next are one step apart in opposite directions; the limits are kept by
      // frame_width_step.
      frame_width_step(0.01f);
      return true;
    case 215:
      frame_width_step(-0.01f);
      return true;
    case 901:
      log_line(" Open a DOS window: ");
      lo::open_dos_window();
      return true;
    case 902:
      log_line(" Run Windows Explorer in the current directory");
      // Before a file has been opened the last directory may be empty, and the current directory
      // is used instead. The quotes are needed for folders with spaces in their names.
      run_outside_program("xdg-open " +
                          in_quotes(lp::last_dir.empty() ? runtime_system::current_directory() : lp::last_dir));
      return true;
    case 914:
      log_line("> Edit the Lumeo.set file");
      lo::edit_lumeo_set();
      return true;
    case 915:
    case 916: {
      const std::string& file = command == 915 ? lp::celfind_ini_file : lp::treor_ini_file;
      log_line(command == 915 ? "> Edit the WCELFIND04.ini file" : "> Edit the WTREOR90.ini file");
      // When the file doesn't exist nothing is opened; the log line above has been written all the
      // same.
      if (runtime_system::file_exists(trimmed(file))) lo::edition_fichier(file);
      return true;
    }
    case 923:
      log_line("> Run CELFIND program");
      lo::calcul_celfind();
      return true;
    case 924:
      log_line("> Run TREOR program");
      lo::calcul_treor();
      return true;
    case 925:
      log_line("> Run ITO program");
      lo::calcul_ito();
      return true;
    case 926:
      log_line("> Run Overlatt program");
      lo::calcul_overlatt();
      return true;
    case 927:
      log_line("> Run Parmora program");
      // This program comes from a configured path, which may hold spaces and so is quoted; the
      // fixed command names in the cases below need no quotes.
      run_outside_program(in_quotes(lumeo_settings::run_program_path("PARMORA")));
      return true;
    case 928:
      log_line("> Run GNexdist program");
      run_outside_program("gnexdist");
      return true;
    case 929:
      log_line("> Run Densivue program");
      run_outside_program("densivue");
      return true;
    case 942:
      // The same chooser serves three commands, told apart by the extension passed: "exe" here,
      // "bat" for 1002 and "cmd" for 1003.
      log_line("> Run selected EXE program.");
      lo::select_exe_file_to_run("exe");
      return true;
    case 943:
      log_line("> Define applications for Lumeo.");
      lumeo_services::define_system_applications();
      // The settings file is rewritten only if the dialog ended with lp::ok true, so a refused
      // change isn't saved.
      if (lp::ok) lumeo_settings::save_lumeo_setup();
      return true;
    case 1001:
      log_line("> Create a buffer a list of particular extension files in the current folder");
      lumeo_services::create_buffer_file();
      return true;
    case 949:
      log_line("> Run the Windows calculator.");
      run_outside_program("xcalc");
      return true;
    case 1002:
      log_line("> Run a script (.bat) file");
      lo::select_exe_file_to_run("bat");
      return true;
    case 1003:
      log_line("> Run Lumeo command file");
      lo::select_exe_file_to_run("cmd");
      return true;
    case 1009:
      log_line("> Remove blank lines in a file");
      lo::remove_empty_lines();
      return true;
    case 2020:
      log_line("> Launch Tridraw for structure visualisation");
      run_outside_program("tridraw");
      return true;
    case 2021:
      log_line("> Launch Quarvel toolbar");
      run_outside_program("tqv");
      return true;
    case 2022:
      log_line("> Launch Sgpick program");
      run_outside_program("sgpick");
      return true;
    case 2023:
      // No log line here, because redo_command writes its own with the command text.
      redo_command();
      return true;
    case 1124:
      log_line("> Display Lumeo and QUARVEL environment variables)");
      lo::get_environment_variables();
      return true;
    case 1123:
      log_line("> Display Lumeo settings (Lumeo.set file)");
      lo::lumeo_set();
      return true;
    case 1125:
      toggle_help_files();
      return true;
    case 1126:
      log_line("> Load the Lumeo.HLP file");
      lo::lumeo_hlp();
      return true;
    case 1139:
      lo::text_about_lumeo();
      return true;
    case 109:
      open_xyy_file();
      return true;
    case 110:
      open_buffer_file();
      return true;
    case 703:
      reload_result_file();
      return true;
    case 2015:
    case 2016:
      step_result_files(command == 2015 ? -1 : 1);
      return true;
    case 2017:
      open_result_file();
      return true;
    default:
      break;
  }
  if (command >= 910 && command <= 913) {
    // The user's file kinds are numbered from 1: 910 gives 1 and 913 gives 4.
    const int k = command - 909;
    log_line("> Select and edit a " + trimmed(lp::User_file_extension(k)) + " " + trimmed(lp::User_file_name(k)));
    lo::edit_user_file(k);
    return true;
  }
  if (command >= 930 && command <= 941) {
    // Programs are numbered from 1 and the ordinals from 0: command 930 gives u = 1 and "1st", 941
    // gives u = 12 and "12th". Widening the range means lengthening the table too.
    const int u = command - 929;
    static const char* const ordinals[12] = {"1st", "2nd", "3rd", "4th", "5th",  "6th",
                                             "7th", "8th", "9th", "10th", "11th", "12th"};
    std::string name = lp::user_prog_name(u);
    // Padded or cut to 16 characters, which gives the logged names a fixed width; the program
    // itself is started by number, not by this name.
    name.resize(16, ' ');
    log_line(std::string("> Run ") + ordinals[u - 1] + " program defined by the user: " + name);
    lo::run_progr(u);
    return true;
  }
  if (command >= 1134 && command <= 1138) {
    // Links run from 1 for command 1134 to 5 for 1138. A blank link opens nothing, yet the command
    // counts as handled, so no message appears.
    if (!web_link(command - 1133).empty()) lo::launch_browser(web_link(command - 1133));
    return true;
  }
  if (command >= 2024 && command <= 2028) {
    // Command 2024 gives link 1 and 2028 gives link 5. A link left blank is logged but not
    // started, which also keeps an empty pair of quotes from replacing the REDO command.
    const int k = command - 2023;
    log_line("> Run program defined by the user: " + trimmed(lp::link_exe(k)));
    if (!trimmed(lp::link_exe(k)).empty()) run_outside_program(in_quotes(lp::link_exe(k)));
    return true;
  }
  return false;
}

}  // namespace

// ---------------------------------------------------------------- dispatcher

bool has_command(int command) {
  // The exit command is accepted before the tables are consulted, so its number needn't lie in a
  // range.
  if (command == sk::CommandExit) return true;
  // Tested ahead of the ranges, which would otherwise accept these numbers: 104 lies within 101 to
  // 134 but is refused.
  if (no_command.contains(command)) return false;
  return std::any_of(ranges.begin(), ranges.end(),
                     [&](const auto& range) { return command >= range.first && command <= range.second; });
}

void not_available(const std::string& what) {
  macros::show_message("! " + what + ": not available yet in this version of Lumeo !", "Lumeo message: ");
  log_line(" => " + what + ": not available yet");
}

void redraw_plot() {
  // The drawing is supplied through a hook. Until one is set, a redraw shows a message rather than
  // failing, so callers may ask for it at any time.
  if (redraw_hook)
    redraw_hook();
  else
    not_available("Drawing of the plot");
}

int y_scale_in_force() {
  // The order settles which flag wins when several are set: linear, then log, then square root.
  // With none set the result is 0, the same as linear.
  if (lp::y_linear) return 0;
  if (lp::y_log) return 1;
  if (lp::y_sqrt) return 2;
  return lp::y_q2 ? 3 : 0;
}

void apply_settings_y_scale() {
  // The numbers passed are those y_scale_in_force returns: 1 log, 2 square root, 3 q2. The flags
  // are tested independently, so if several are set the hook is called for each and the last call
  // is 3. With none set the hook isn't called and the scale stays as it is.
  if (!y_scale_hook) return;
  if (lp::y_scale_log) y_scale_hook(1);
  if (lp::y_scale_sqrt) y_scale_hook(2);
  if (lp::y_scale_yq2) y_scale_hook(3);
}

int rw_control(int command, int window, int wparam, int lparam) {
  sk::no_integer_warning(window, wparam, lparam);
  if (!has_command(command)) {
    // A result of 0 leaves the command to the window library, which knows it; every other path
    // returns 1, meaning that it has been dealt with here, if only by a message.
    if (sk::realwin_knows_command(command)) return 0;
    macros::show_message("Command not yet implemented", "Lumeo message: ");
    if (lp::write_log_file) {
      mm::write_log_file("=> WARNING: Command not yet implemented !");
      mm::write_log_file(" ");
    }
    return 1;
  }
  if (command == sk::CommandExit) {
    // The check can refuse, in which case the window stays open; the command is still reported as
    // handled.
    if (mm::shutdown_check(mm::main_window)) sk::destroy_window(mm::main_window);
    return 1;
  }
  // Installed commands are looked up before carry_out, so another module can supply a command or
  // replace a built-in one such as 2013. They are reached only for numbers that has_command
  // accepts.
  if (const auto installed = installed_commands.find(command); installed != installed_commands.end()) {
    installed->second();
    return 1;
  }
  if (!carry_out(command)) not_available(command_name(command));
  return 1;
}

// ---------------------------------------------------------------- outside programs

void keep_for_redo(const std::string& command_line, bool refinement) {
  // The trimmed text is stored before the toolbar is updated, since the REDO button is set from
  // it.
  lp::last_command = trimmed(command_line);
  // Both run flags are set on each call, so nothing carries over from the previous program. A
  // caller starting a console program has to set last_run_console after this call, not before.
  lp::last_run_refinement = refinement, lp::last_run_console = false;
  mm::update_toolbar_redo(lp::last_command);
}

void redo_command() {
  log_line("> Execute REDO instruction: " + trimmed(lp::last_command));
  if (trimmed(lp::last_command).empty()) return;
  // A console program isn't waited for, so its exit status is unknown and is left out of the test
  // below.
  const bool wait = !lp::last_run_console;
  int error = 0, status = 0;
  sk::spawn(lp::last_command, wait, &error, &status);
  // Two failures are told apart: error means the program never started, while a non-zero status
  // means that it ran and ended badly.
  if (error) {
    macros::show_message("! The program " + lp::last_command + " cannot be started !", "Lumeo message: ");
    return;
  }
  if (wait && status != 0) {
    macros::show_message("! The program " + lp::last_command + " ended in failure (exit status " +
                             std::to_string(status) + ") !",
                         "Lumeo message: ");
    return;
  }
  // Reached only if the program started and, when waited for, ended with status 0, so the
  // follow-up of a refinement doesn't work on the results of a failed run.
  if (lp::last_run_refinement && after_refinement_redo) after_refinement_redo();
}

void run_outside_program(const std::string& command_line) {
  // Stored before the start, so REDO can repeat the command even if it couldn't be started. The
  // spawn below then uses the stored, trimmed text.
  keep_for_redo(command_line);
  int error = 0;
  // Started without waiting, so the plot window stays usable while the program runs; for that
  // reason only a failure to start can be reported.
  sk::spawn(lp::last_command, false, &error);
  if (error) macros::show_message("! The program " + lp::last_command + " cannot be started !", "Lumeo message: ");
}

}  // namespace lumeo_commands
