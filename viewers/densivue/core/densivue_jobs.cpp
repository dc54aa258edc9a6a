// The commands that move a job between the screen, the files and fourier:
// New, Open, Save, Print File, the file of the command line, Fourier Program
// and Output Fourier.
#include <string>

#include "densivue_input.h"
#include "densivue_main_window.h"
#include "densivue_maps.h"
#include "densivue_resources.h"
#include "densivue_state.h"
#include "fourier_words.h"
#include "gui_kit.h"
#include "latx_string_utilities.h"
#include "runtime_iostat.h"
#include "runtime_system.h"
#include "runtime_units.h"

namespace densivue_main_window {

namespace {

using namespace densivue_state;
using namespace densivue_resources;
namespace lsu = latx_string_utilities;

std::string trim(std::string_view text) { return lsu::trim(text); }

// The name up to and including the last dot of the file's own name (the whole name and a dot when it has none).
std::string stem_to_last_dot(const std::string& name) {
  const std::string n = trim(name);
  const auto dot = fourier_words::last_name_dot(n);
  // The dot is kept so that callers can add an extension directly: "lyso.v2.inp" gives "lyso.v2."
  // and "lyso" gives "lyso.".
  return dot == std::string::npos ? n + "." : n.substr(0, dot + 1);
}

// Splits job.code into folder, code and file name and takes the kind of the file from its
// extension; reports a missing file or an unknown kind.
void locate_input_file() {
  std::string code = trim(lsu::adjustl(job.code));
  // Either slash ends the folder part, whichever path_separator is set.
  const auto separator = code.find_last_of("/\\");
  if (separator != std::string::npos) {
    job.work_dir = trim(code.substr(0, separator));
    code = code.substr(separator + 1);
  }
  const auto dot = code.find('.');
  if (dot != std::string::npos) {
    job.input_file = code;
    code = code.substr(0, dot);
  } else {
    job.input_file = code + ".inp";
  }
  job.code = code;
  const std::string file = lsu::is_blank(job.work_dir) ? trim(job.input_file)
                                                       : trim(job.work_dir) + job.path_separator + trim(job.input_file);
  std::string here;
  // Taken before any change of directory; it becomes the work folder when the name had none or the
  // file is missing.
  gui::IOsDirName(here);
  // The test uses the folder and the name together, because the directory has not been changed
  // yet.
  if (!runtime_system::file_exists(file)) {
    fail("Input Control File Not Found");
    job.input_file = job.code = "";
    job.work_dir = trim(here);
    return;
  }
  if (lsu::is_blank(job.work_dir)) job.work_dir = trim(here);
  gui::IOsDirChange(trim(job.work_dir));
  const std::string name = trim(job.input_file);
  // The three characters after the first dot, in lower case, decide the kind: "lyso.INP" gives
  // "inp".
  const std::string extension = lsu::l_case(name.substr(name.find('.') + 1, 3));
  if (extension == "inp") {
    job.input_kind = Input_Control;
  } else if (extension == "bin") {
    job.input_kind = Input_Binary;
    // A map file is held in binary_file or ascii_file, and input_file is emptied, so that a name
    // there stands for a control file.
    job.binary_file = trim(name);
    job.input_file.clear();
  } else if (extension == "asc" || extension == "map") {
    job.input_kind = extension == "asc" ? Input_Ascii : Input_Map;
    job.ascii_file = trim(name);
    job.input_file.clear();
  } else {
    fail("Input file type is unknown");
    job.input_file.clear();
  }
}

// True when the file can be opened for reading; else the message and the error flag.
bool readable(const std::string& name, bool binary, std::string_view message) {
  int unit = -1;
  lsu::get_logunit(unit);
  runtime_units::open_options how{.status = "old", .action = "read"};
  if (binary) how.access = "stream";
  if (unit < 0 || runtime_units::open(unit, trim(name), how) != runtime_iostat::iostat_ok) {
    fail(message);
    return false;
  }
  runtime_units::close(unit);
  return true;
}

// Shows a text file in the listing's child window, opened on first use.
void show_listing(const std::string& file) {
  // A positive value is the handle of an open window; zero and -1 both mean that there is none.
  if (flags.output_window <= 0) flags.output_window = gui::WindowOpenChild("View of calculations", {.width = 760, .height = 560});
  gui::WindowSelect(flags.output_window);
  gui::WEditFile(file, gui::EditViewOnly, gui::EditFontFixed);
  gui::WindowSelect(0);
}

}  // namespace

std::string fourier_program() { return runtime_system::suite_program("fourier"); }

// map_ready is the result: it drops first, so that an early return or a failed run leaves it
// false, and main_window_command loads and plots the map only when it is true.
void run_fourier_program() {
  flags.map_ready = false;
  if (flags.error_flag || flags.dialog_cancelled) return;
  gui::WCursorShape(gui::CursorBusy);
  gui::WindowSelect(0);
  gui::WindowStatusText(1, "Fourier Program is running...");
  gui::WDialogLoad(Dlg_Running);
  gui::WDialogShow(gui::DialogModeless, gui::PlaceCentred, gui::PlaceCentred);
  // The result is dropped; the call is there so that an error left from earlier is not taken for a
  // failed start below.
  gui::WKitLastError();
  // The call blocks until the program ends, so its exit status can be read afterwards.
  gui::IOsCommand(fourier_program(), {trim(job.input_file)}, gui::ProcSilent + gui::ProcBlocked);
  const bool started = gui::WKitLastError() != gui::ErrNoProgram;
  const int status = gui::IOsExitStatus();
  gui::WDialogUnload(Dlg_Running);
  gui::WindowSelect(0);
  gui::WindowStatusText(1, "");
  gui::WCursorShape(gui::CursorArrow);
  if (!started) {
    fail("Error executing Fourier Calculations");
  } else if (status != 0) {
    // A failed run leaves the map of an earlier run in place: it is not shown as this run's.
    fail("The Fourier calculations ended in error: see the listing " + stem_to_last_dot(job.input_file) + "fout");
  } else {
    flags.map_ready = true;
    set_command(Cmd_Plot, true);
    // With job_modified cleared, exit_sequence no longer asks to save this job.
    flags.job_modified = flags.dialog_cancelled = false;
  }
  gui::WindowStatusText(2, "File: " + trim(job.input_file));
}

void view_fourier_output() {
  if (flags.output_window == 0) flags.output_window = -1;
  const std::string stem = stem_to_last_dot(job.input_file);
  // The listing "lyso.fout" is preferred and "lyso.out" is the second choice. If neither exists,
  // or no input file is set, the user picks one.
  std::string listing = stem + "fout";
  if (!runtime_system::file_exists(listing)) listing = stem + "out";
  if (!lsu::is_blank(job.input_file) && runtime_system::file_exists(listing)) {
    job.output_file = trim(listing);
    return show_listing(listing);
  }
  job.output_file.clear();
  std::string chosen;
  gui::WSelectFile("Fourier Output |*.out;*.fout|", 0, chosen, "Load Output Fourier File");
  if (gui::WCommonDialogResult() != 1) return;
  job.output_file = trim(chosen);
  show_listing(chosen);
}

// The caller puts the argument into job.code first and reads the outcome from error_flag.
void open_command_line_file() {
  flags.error_flag = false;
  locate_input_file();
}

void new_fourier_job() {
  densivue_input::input_data_dialog(0);
  draw_start_screen();
  if (flags.dialog_cancelled) return;
  // The directory changes before the input is written, since input_file is a bare name without a
  // folder.
  if (!lsu::is_blank(job.work_dir)) gui::IOsDirChange(trim(job.work_dir));
  const std::string code = trim(job.code);
  const auto dot = code.find('.');
  // The extension is replaced or added: "lyso" and "lyso.old" both become "lyso.inp".
  job.input_file = dot == std::string::npos ? code + ".inp" : code.substr(0, dot + 1) + "inp";
  job.input_kind = Input_Control;
  densivue_input::write_fourier_input();
  if (flags.error_flag || flags.dialog_cancelled) return;
  gui::WindowSelect(0);
  gui::WindowStatusText(2, "File: " + trim(job.input_file));
  set_command(Cmd_Fourier_Program, true);
}

void open_input_file() {
  std::string chosen = trim(job.work_dir) + job.path_separator;
  gui::WSelectFile("Fourier Input File|*.inp;*.bin;*.asc;*.map|", 0, chosen, "Load Input File");
  if (gui::WCommonDialogResult() != 1) {
    job.work_dir.clear();
    flags.dialog_cancelled = true;
    draw_start_screen();
    return;
  }
  // init_job empties the job's names and flags, so it must run before job.code is set. The chosen
  // name survives because it is a local string.
  init_job();
  init_plot_state();
  job.code = trim(lsu::adjustl(chosen));
  flags.error_flag = false;
  locate_input_file();
  if (!flags.error_flag) {
    switch (job.input_kind) {
      // The returned values are not needed: a failure raises error_flag, which is tested after the
      // start screen is drawn.
      case Input_Control: readable(job.input_file, false, "Error opening the input file"); break;
      case Input_Binary: readable(job.binary_file, true, "Error opening the binary file"); break;
      case Input_Ascii: readable(job.ascii_file, false, "Error opening the ASC file"); break;
      default: readable(job.ascii_file, false, "Error opening the MAP file"); break;
    }
  }
  draw_start_screen();
  if (flags.error_flag || flags.dialog_cancelled) return;
  // A control file only describes a calculation, so Fourier Program is enabled and Plot disabled
  // until a run has produced a map. The other kinds hold a map already and are loaded at once.
  if (job.input_kind == Input_Control) {
    densivue_input::load_fourier_input(trim(job.input_file));
    set_command(Cmd_Fourier_Program, true);
    set_command(Cmd_Plot, false);
    gui::WindowStatusText(2, "File: " + trim(job.input_file));
    return;
  }
  densivue_maps::load_fourier_map();
  if (flags.error_flag) return;
  gui::WindowSelect(0);
  gui::WindowStatusText(2, "File: " + trim(job.input_kind == Input_Binary ? job.binary_file : job.ascii_file));
}

void save_fourier_job() { densivue_input::write_fourier_input(); }

void print_fourier_file() {
  std::string chosen;
  gui::WSelectFile("Fourier files|*.inp;*.out;*.fout|", 0, chosen, "Print Fourier Files");
  if (gui::WCommonDialogResult() != 1) return;
  gui::IGrHardCopySelect(1, gui::HcPrinter);
  // Starts non-empty, so that an empty string after the options dialog means that no printer was
  // chosen and nothing is printed.
  std::string printer = "printer";
  gui::WHardcopyOptions(0, &printer);
  if (printer.empty()) return;
  gui::IGrHardCopyTextFile(chosen);
}

}  // namespace densivue_main_window
