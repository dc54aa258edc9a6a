// lumeo's link to the refinement program: a control file picked, its data
// file found, the run recorded in quarvel.dir, the program started and waited
// for, then the calculated profile of the run read and plotted.
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "latx_string_utilities.h"
#include "lmo_tools.h"
#include "lmo_box.h"
#include "lmo_file.h"
#include "lmo_prf_cif.h"
#include "lmo_zoom.h"
#include "lumeo_commands.h"
#include "lumeo_outside.h"
#include "lumeo_params.h"
#include "lumeo_settings.h"
#include "macros.h"
#include "menu_module.h"
#include "runtime_format.h"
#include "runtime_system.h"
#include "second_kit_dialogs.h"
#include "second_kit_system.h"
#include "second_kit_windows.h"

namespace lmo_tools {

namespace fs = std::filesystem;
namespace lp = lumeo_params;
namespace ls = lumeo_settings;
namespace mm = menu_module;
namespace sk = second_kit;
namespace rf = runtime_format;
namespace lsu = latx_string_utilities;
using macros::trimmed;

namespace {

// When the run being plotted started: a .PRF file older than that is not of this run.
std::optional<fs::file_time_type> run_started;
// The viewer code read last from quarvel.dir.
std::string tdw_code;

std::string lower(const std::string& text) { return lsu::l_case(text); }

// An empty folder stays empty, so a name joined to it remains relative instead of starting at the
// root. "/data" becomes "/data/", while a folder already ending in either kind of slash is kept.
std::string with_separator(const std::string& folder) {
  const std::string f = trimmed(folder);
  return f.empty() || f.back() == '/' || f.back() == '\\' ? f : f + "/";
}

// The name with its extension ".PRF" as it exists ("prf" in whatever case), else as given.
std::string existing_case(const std::string& name) {
  // The exact name wins; otherwise only the extension is lowered, so "Run_1.PRF" is tried as
  // "Run_1.prf". A name that does not exist must hold a dot, since substr throws when rfind finds
  // none.
  if (runtime_system::file_exists(name)) return name;
  const auto dot = name.rfind('.');
  const std::string lowered = name.substr(0, dot) + lower(name.substr(dot));
  return runtime_system::file_exists(lowered) ? lowered : name;
}

// Picks an existing file; the working folder, and the current one, follow it. Empty when cancelled.
std::string pick(const std::string& title, const std::string& description, const std::string& pattern) {
  // The result is the bare file name without its folder. It can be opened later because the
  // process moves into the chosen folder here, so that change has to stay with the return value.
  std::string name;
  if (sk::get_open_file_name(name, title, lp::last_dir, description, pattern, sk::FileMustExist) == 0) return {};
  std::string file, directory;
  macros::get_name_directory(trimmed(name), file, directory);
  if (!directory.empty()) {
    lp::last_dir = directory;
    // With an error code passed, a folder that cannot be entered raises no exception and the
    // picked name is still returned.
    std::error_code ignored;
    fs::current_path(directory, ignored);
  }
  return file;
}

// Opened for appending: each run adds its dated block after the earlier ones in the same file.
void write_history(const std::string& code, const std::vector<std::string>& control) {
  std::ofstream out(code + "_pcr_history.lst", std::ios::app);
  if (!out) return;  // no history rather than no run
  const std::string rule = "!" + std::string(80, '#');
  const std::time_t now = std::time(nullptr);
  const std::tm t = *std::localtime(&now);
  // The tm fields count months from 0 and years from 1900, hence the additions: tm_mon 0 is
  // written 01 and tm_year 100 is written 2000.
  out << rule << "\n"
      << rf::format_line("(A,I2.2,A,I2.2,A,I4.4,4X,A,I2.2,A,I2.2,A,I2.2)", "! Date: ", t.tm_mday, "/", t.tm_mon + 1,
                         "/", t.tm_year + 1900, " Time: ", t.tm_hour, ":", t.tm_min, ":", t.tm_sec)
      << "\n"
      << rule << "\n";
  for (const std::string& l : control) out << trimmed(l) << "\n";
  out << rule << "\n";
}

void start_editor(const std::string& file) {
  int error = 0;
  const std::string command = lumeo_outside::quoted_command(ls::run_program_path("EDITOR"), file);
  // The editor is not waited for, so error tells only whether it could be started, not how it
  // ended.
  sk::spawn(command, false, &error);
  if (error) macros::show_message("Program can not be launched : Is " + command + "command correct ?", "Lumeo warning :");
}

}  // namespace

// Works in a fixed order: control file, job line, data file, quarvel.dir, command, run, results.
// Each step before the start may return, and then nothing is run. The names and the command are
// left in shared variables, from which redo_refinement repeats the run without asking again.
void run_quarvel() {
  if (const auto dir = lmo_file::read_quarvel_dir()) lp::last_dir = trimmed(macros::left_adjusted(dir->first));
  if (!lp::quarvel_dir_defined)
    macros::show_message("No QUARVEL environment variable has been defined: ", "Lumeo message:", false);
  if (lp::follow_tqv_folder) lp::get_tqv_working_directory();

  control_file_name = pick("Select Quarvel input file", "PCR files", "*.PCR;*.NEW");
  if (control_file_name.empty()) return;
  copy_source.clear();
  copy_target.clear();
  // The extension is compared without regard to case; the name keeps its case, as the file system
  // holds it.
  const std::string name = trimmed(control_file_name);
  // A name shorter than three characters is compared whole, because the subtraction on an unsigned
  // size would wrap round.
  const std::string ending = name.size() >= 3 ? lower(name.substr(name.size() - 3)) : name;
  new_copied = false;
  if (ending == "new") {
    copy_source = name;
    // Everything up to and including the dot is kept: "test.new" gives "test.pcr". Both names are
    // remembered so that a redo can make the same copy again.
    copy_target = name.substr(0, name.find('.') + 1) + "pcr";
    sk::copy_file(copy_source, copy_target);
    new_copied = true;
    control_file_name = copy_target;
    if (ls::copy_new_to_pcr_box)
      macros::show_message("Quarvel input file .NEW is copied to .PCR file before launching Quarvel", "Lumeo message:",
                           false);
  } else if (ending != "pcr") {
    macros::show_message("Incorrect Quarvel input file: the corresponding " +
                             name.substr(0, std::min<std::size_t>(name.size() - std::min<std::size_t>(name.size(), 3), 207)) +
                             "PCR file will be used",
                         "Lumeo message:");
  }
  // This stem ("run" for "run.pcr") names the data file, the history file and the entry in
  // quarvel.dir, and it is the argument given to the program.
  const std::string code = control_file_name.substr(0, control_file_name.find('.'));

  // The job line: the first line after the title that is no comment, NPATT or W_PAT line.
  const auto control = lmo_file::file_lines(control_file_name);
  if (!control) {
    lp::ier = 1;
    macros::gestion_des_erreurs(control_file_name, "OPEN file error");
    return;
  }
  if (control->empty()) {
    lp::ier = 1;
    macros::gestion_des_erreurs(control_file_name, "READ line error");
    return;
  }
  // Optional because 0 is a valid job number and must differ from no job line found. The search
  // begins at index 1 to pass over the title and stops at the first number read.
  std::optional<int> job;
  for (std::size_t k = 1; k < control->size() && !job; ++k) {
    const std::string& l = (*control)[k];
    if (l.starts_with("!")) continue;
    if (l.starts_with("NPATT")) {
      multi_pattern_run = true;
      int n = 0;
      // The count follows the five letters of the keyword: "NPATT 2" gives 2. An unreadable count
      // leaves npatt_count as it was.
      if (rf::read_list(l.substr(5), n) == 0) npatt_count = n;
      continue;
    }
    if (l.starts_with("W_PAT")) continue;
    int j = 0;
    if (rf::read_list(l, j) != 0) {
      lp::ier = 1;
      macros::gestion_des_erreurs(control_file_name, "READ job line error (line " + std::to_string(k + 1) + ")");
      return;
    }
    job = j;
  }
  if (!job) return;  // no job line: no run

  std::string data_file;
  // Jobs 2, 3 and -3 and runs of several patterns skip the search and start with no data file on
  // the command line.
  if (*job != 2 && *job != 3 && *job != -3 && !multi_pattern_run) {
    // The order is a priority: with both run.dat and run.xrdml present, run.dat is taken. The
    // entry "1.int" is joined to the stem as it stands, giving run1.int.
    for (const char* extension : {".dat", ".uxd", ".int", "1.int", ".acq", ".udf", ".csv", ".xrdml"})
      if (runtime_system::file_exists(code + extension)) {
        data_file = code + extension;
        break;
      }
    if (data_file.empty()) {
      data_file = pick("Select Quarvel data file", "data files", "*.dat; *.uxd; *.int; *.acq; *.udf; *.csv; *.xrdml");
      if (data_file.empty()) return;
    }
  }

  // Must be written before the start: get_dernier_fichier_pcr reads the folder and code back from
  // this file to find the profile. An old entry would lead it to another run's files.
  if (!lmo_file::write_quarvel_dir(lp::last_dir, code)) {
    macros::show_message("! The file " + lp::quarvel_dir_file + " cannot be written: the refinement is not started !",
                         "Lumeo warning :");
    return;
  }
  // The lines were read before the start, so the history holds the control file as it went into
  // the run, not as the program may leave it.
  if (ls::pcr_history) write_history(code, *control);

  const std::string program = trimmed(ls::run_program_path("QUARVEL"));
  // Puts the command into lp::last_command, which start_refinement then runs, so it has to come
  // first. For the stem run with run.dat it is the quoted program path followed by "run run.dat".
  lumeo_commands::keep_for_redo(
      "\"" + program + "\" " + trimmed(code) + (data_file.empty() ? "" : " " + trimmed(data_file)), true);
  refinement_command = lp::last_command;
  if (start_refinement(program, code)) after_quarvel();
  // With no start time set, a later plot outside a run takes the existing profile whatever its
  // age.
  run_started.reset();
}

// What is run is lp::last_command; the two arguments serve only the messages. The start time is
// noted before the spawn so that whatever the run writes is later than it.
bool start_refinement(const std::string& program, const std::string& code) {
  run_started = fs::file_time_type::clock::now();
  int error = 0, status = 0;
  // Waits for the program to end. The two results differ: error means it never started, status is
  // the exit code of a program that did, and anything but 0 counts as failure.
  sk::spawn(lp::last_command, true, &error, &status);
  if (error) {
    macros::show_message("Quarvel can not be launched : Is " + trimmed(program) + " really exists?",
                         "Lumeo warning :");
    return false;
  }
  if (status != 0) {
    macros::show_message("! The refinement of " + trimmed(code) + " ended in failure (exit status " +
                             std::to_string(status) + "): no profile is plotted !",
                         "Lumeo warning :");
    return false;
  }
  return true;
}

void redo_refinement() {
  lmo_box::log_line("> Execute REDO instruction: " + trimmed(lp::last_command));
  if (trimmed(lp::last_command).empty()) return;
  // The .NEW file is copied over the .PCR file again, so the repeated run begins from the same
  // input and not from a .PCR file changed since.
  if (new_copied) {
    sk::copy_file(copy_source, copy_target);
    if (ls::copy_new_to_pcr_box)
      macros::show_message("Quarvel input file .NEW is copied to .PCR file before launching Quarvel", "Lumeo message:",
                           false);
  }
  mm::update_toolbar_redo(lp::last_command);
  std::string code = trimmed(control_file_name);
  code = code.substr(0, code.rfind('.'));
  if (last_run_console) {
    int error = 0;
    sk::spawn(lp::last_command, false, &error);
  } else if (!start_refinement(trimmed(ls::run_program_path("QUARVEL")), code)) {
    run_started.reset();
    return;
  }
  after_quarvel();
  run_started.reset();
}

// The after_run switches are 0 for the plot, 1 for editing the control file, 2 for editing the
// .new file, 3 for PARMORA and 4 for Tridraw. PARMORA is started only when neither editing switch
// is on. The early returns also skip Tridraw.
void after_quarvel() {
  if (ls::after_run[0]) {
    if (!lp::quarvel_dir_defined) {
      macros::show_message("No QUARVEL environment variable defined : PRF file cannot be displayed !",
                           "Lumeo warning :");
    } else {
      // Has to precede the plotting: it sets plot_file_name, and read_ok tells whether that name
      // can be used.
      get_dernier_fichier_pcr();
      if (read_ok) trace_dernier_fichier_prf();
    }
  }
  if (read_ok) {
    if (!ls::after_run[1] && !ls::after_run[2]) {
      if (ls::after_run[3]) {
        int error = 0;
        const std::string parmora = trimmed(ls::run_program_path("PARMORA"));
        sk::spawn("\"" + parmora + "\" " + trimmed(control_file_name), false, &error);
        if (error) {
          macros::show_message("Program can not be launched : Is " + parmora + " really exists?", "Lumeo warning :");
          return;
        }
      }
    } else {
      std::string file = trimmed(control_file_name);
      // With both editing switches on, the .new file is the one opened: "run.pcr" becomes
      // "run.new".
      if (ls::after_run[2]) new_file_name = file = file.substr(0, file.find('.')) + ".new";
      if (file.empty()) return;
      if (!runtime_system::file_exists(file)) {
        macros::show_message("! " + file + "doesn't exist !", "Lumeo_message");
        return;
      }
      start_editor(file);
    }
  }
  if (ls::after_run[4]) launch_tridraw("auto");
}

// Rebuilds the names of the last run from quarvel.dir alone. read_ok is cleared first, so a
// missing file or a folder text of 256 characters or more leaves it false and the earlier names
// untouched.
void get_dernier_fichier_pcr() {
  read_ok = false;
  const auto dir = lmo_file::read_quarvel_dir();
  if (!dir) return;
  const std::string first = macros::left_adjusted(dir->first);
  if (first.size() >= 256) return;
  const std::string folder = with_separator(first);
  const std::string code = trimmed(macros::left_adjusted(dir->second));
  control_file_name = folder + code + ".pcr";
  read_ok = true;
  const std::string base = control_file_name.substr(0, control_file_name.rfind('.'));
  // With base "/data/run", three patterns in a multi-pattern run give "/data/run_1.PRF"; a single
  // pattern gives "/data/run.PRF". existing_case then settles the case of the extension.
  plot_file_name = existing_case(base + (npatt_count < 2 || !multi_pattern_run ? ".PRF" : "_1.PRF"));
  prf_file_name = plot_file_name;
}

void trace_dernier_fichier_prf() {
  bool fresh = runtime_system::file_exists(plot_file_name);
  // The age is tested only while a run is being followed; otherwise an existing file is enough.
  if (fresh && run_started) {
    std::error_code failed;
    const auto written = fs::last_write_time(plot_file_name, failed);
    // The second of slack allows for file systems that store coarse times: a run started at 10.4 s
    // whose file is stamped 10.0 s still passes, the limit being 9.4 s. A time that cannot be read
    // counts as too old.
    if (failed || written < *run_started - std::chrono::seconds(1)) {
      fresh = false;
      macros::show_message("! The refinement wrote no new profile: " + trimmed(plot_file_name) + " is not plotted !",
                           "Lumeo warning :");
    }
  }
  if (fresh) {
    // Both values are set aside across the reinitialisation and put back after the reading, so
    // that REDO still has the refinement's command.
    const std::string command = lp::last_command;
    const bool copy_box = ls::copy_new_to_pcr_box;
    lp::reinitialisation();
    lp::current_file = plot_file_name;
    lp::current_format = 101;
    lmo_file::numero_format = 101;
    lmo_file::data_file_name = plot_file_name;
    lp::nb_patterns = 0, lmo_file::nb_files_on_screen = 0;
    // The profiles of a run of several patterns are a numbered series, shown from its first.
    lmo_file::multi_pattern_series = npatt_count > 1 && multi_pattern_run;
    lmo_file::prf_dir_listed = false;
    lmo_file::series_index = 1, lmo_file::series_count = npatt_count;
    lmo_file::lecture_rietveld_file();
    // Copied at once, as the result of the reading, before the calls below can change the shared
    // flag.
    const bool read = lp::ok;
    if (read) {
      lmo_zoom::zoom_on = false;
      // A run of several patterns: the buttons stepping through its result patterns.
      if (npatt_count > 1) {
        mm::prf_buttons_shown = 0;
        mm::modif_toolbar("prf");
      }
      lumeo_commands::redraw_plot();
    }
    // Done whether or not the profile was read, since the reinitialisation has already taken
    // place.
    mm::modification_menus();
    lp::last_command = command;
    ls::copy_new_to_pcr_box = copy_box;
    mm::update_toolbar_redo(trimmed(lp::last_command));
  }
  if (sk::MenuItemRecord* item = mm::menu_item(703)) sk::update_menu_item(*item, 0);
}

// Any mode beginning with "auto" uses the known or default file without a question; any other mode
// opens the file dialog. When quarvel.dir cannot be read, the folder and code from before are
// used.
void launch_tridraw(const std::string& mode) {
  if (const auto dir = lmo_file::read_quarvel_dir()) {
    lp::last_dir = dir->first;
    tdw_code = trimmed(dir->second);
  }
  // Folder "/data" and code "run" give "/data/run1.tdw". It is used only while no .tdw name has
  // been set.
  const std::string fallback = with_separator(lp::last_dir) + tdw_code + "1.tdw";
  if (mode.substr(0, 4) == "auto") {
    if (trimmed(tdw_file_name).empty()) {
      tdw_file_name = fallback;
      if (!runtime_system::file_exists(tdw_file_name)) return;
    }
  } else {
    if (trimmed(tdw_file_name).empty()) {
      tdw_file_name = fallback;
      // With no default file to propose, the viewer is started without a file and the dialog is
      // skipped.
      if (!runtime_system::file_exists(tdw_file_name)) {
        int error = 0;
        sk::spawn("tridraw", false, &error);
        if (error) macros::show_message("Program can not be launched : Is 'tridraw' really exists?", "Lumeo warning :");
        return;
      }
    }
    std::string name = tdw_file_name;
    if (sk::get_open_file_name(name, "Select Tridraw file", lp::last_dir, "TDW files for Tridraw", "*.TDW",
                               sk::FileMustExist) == 0)
      return;
    tdw_file_name = trimmed(name);
  }
  // Stores the command in lp::last_command, which the spawn below runs, so the order matters. A
  // failed start is not reported here.
  lumeo_commands::keep_for_redo("tridraw " + trimmed(tdw_file_name));
  int ignored = 0;
  sk::spawn(lp::last_command, false, &ignored);
}

}  // namespace lmo_tools
