// The main program of the indexing program: start-up, run and closing.
#include <cmath>
#include <string>

#include "celfind_console.h"
#include "celfind_exports.h"
#include "celfind_refine.h"
#include "celfind_run.h"
#include "celfind_shared.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_system.h"
#include "runtime_units.h"

namespace celfind_run {

using namespace celfind_shared;
using celfind_console::write_screen_line;
using latx_string_utilities::trim;

namespace {

void banner() {
  const std::string indent(7, ' ');
  const auto inner = [&](const std::string& text) {
    // 42 columns and two stars on each side give the 46 of the frame lines.
    write_screen_line(indent + "**" + latx_string_utilities::fit_width(text, 42) + "**");
  };
  write_screen_line("");
  write_screen_line(indent + std::string(46, '*'));
  inner("    ");
  inner("   POWDER PATTERN INDEXING WITH THE");
  inner("            DICHOTOMY METHOD");
  inner("");
  inner("   Successive dichotomy of the cell");
  inner("   parameters, cubic to triclinic");
  inner("");
  write_screen_line(indent + std::string(46, '*'));
  write_screen_line("");
  write_screen_line("   Indexing program of the suite, console version");
  write_screen_line("");
  write_screen_line("   Part of the crystallographic suite built on Lattix");
  write_screen_line("");
  write_screen_line("   Console port for Linux and Windows");
  write_screen_line(std::string(25, ' ') + "November 2007");
  write_screen_line("");
}

bool open_file(int unit, const std::string& name, const char* status) {
  runtime_units::open_options options;
  options.status = status;
  // An existing file is opened for reading only, so the input needs no write permission.
  if (std::string(status) == "old") options.action = "read";
  return runtime_units::open(unit, name, options) == runtime_iostat::iostat_ok;
}

// The name of the input file from the command line, or asked for.
bool take_input_name() {
  if (runtime_system::command_argument_count() >= 1) {
    std::string arg = runtime_system::get_command_argument(1);
    run_files.command_arg = arg;
    // A bare argument is put in quotes so that the next line can cut one character from each end
    // in either case: sample.cfd and "sample.cfd" give the same name. An empty argument ends as an
    // empty name and still counts as given.
    if (arg.empty() || (arg.front() != '"' && arg.back() != '"')) arg = "\"" + arg + "\"";
    run_files.input_name = arg.size() >= 2 ? arg.substr(1, arg.size() - 2) : std::string();
    return true;
  }
  runtime_units::write_no_advance(screen_unit, " => Please enter the name of the input file: ");
  std::string line;
  // End of input at the prompt is the one way to have no name; indexing_main then returns 1.
  if (runtime_units::read_line(keyboard_unit, line) != runtime_iostat::iostat_ok) return false;
  run_files.input_name = trim(line.substr(0, std::min<std::size_t>(256, line.size())));
  return true;
}

// The solution table read back from the condensed results; false when it
// cannot be read.
bool final_table(const std::string& ucp, int& n_lines) {
  // Set before anything can fail, so the caller's count is defined on each return.
  n_lines = 0;
  if (!open_file(CONDENSED_UNIT, ucp, "old")) {
    write_screen_line("ERROR IN READING THE " + ucp + " FILE !");
    return false;
  }
  write_screen_line("");
  std::string line;
  // The header is one line longer when job_settings.wave_line_given is set. A file that ends
  // inside the header counts as unreadable, while one that ends right after it means no solution.
  const int header = job_settings.wave_line_given != 0 ? 7 : 6;
  for (int i = 0; i < header; ++i)
    if (runtime_units::read_line(CONDENSED_UNIT, line) != runtime_iostat::iostat_ok) {
      write_screen_line("ERROR IN READING THE " + ucp + " FILE !");
      runtime_units::close(CONDENSED_UNIT);
      return false;
    }
  while (runtime_units::read_line(CONDENSED_UNIT, line) == runtime_iostat::iostat_ok) {
    // The heading waits for the first solution line, so an empty table prints only the message
    // below.
    if (n_lines == 0) {
      write_screen_line(std::string(125, '='));
      write_screen_line("");
      write_screen_line(std::string(20, ' ') + " C E L F I N D 0 4    S O L U T I O N (S)");
      write_screen_line("");
      write_screen_line("    a(A)    b(A)    c(A)    alfa    beta    gama   symmetry  Volume(A3)   zero_shift       M(N) "
                        "      F(N)       N     IMP");
      write_screen_line("");
    }
    write_screen_line(line);
    ++n_lines;
  }
  if (n_lines > 0) {
    write_screen_line("");
    write_screen_line("");
    write_screen_line(std::string(125, '='));
    write_screen_line("");
  } else {
    write_screen_line("                ! N O   S O L U T I O N !");
    write_screen_line("");
  }
  runtime_units::close(CONDENSED_UNIT);
  return true;
}

}  // namespace

// Takes the run from the input name to the exit status. Lower routines do not end the process
// themselves: they set run_stopped and stop_status, which are tested here after the main steps.
int indexing_main() {
  celfind_exports::locate_settings_file();
  if (!take_input_name()) {
    write_screen_line(" => No input file name given");
    return 1;
  }
  banner();
  const std::string name = trim(run_files.input_name);
  const std::size_t dot = name.rfind('.');
  // The root is the name up to its last dot, 6 characters for "sample.cfd06"; the output names and
  // the exports are built on it.
  run_files.root_length = dot == std::string::npos ? static_cast<int>(name.size()) : static_cast<int>(dot);
  const std::string root = name.substr(0, static_cast<std::size_t>(run_files.root_length));
  if (!open_file(input_unit, name, "old")) {
    celfind_console::stop_on_file_error(name, 0);
    // The directory test comes first, so that a directory gets its own message.
    write_screen_line(runtime_system::directory_exists(name) ? " => " + name + " is a directory"
                      : runtime_system::file_exists(name)    ? " => " + name + " cannot be read"
                                                             : " => " + name + " does not exist");
    return stop_status;
  }
  const std::string listing = root + ".ind", ucp = root + ".ucp";
  // "replace" overwrites the results of an earlier run. If the listing fails, the condensed file
  // is not tried.
  if (!open_file(OUT_UNIT, listing, "replace") || !open_file(CONDENSED_UNIT, ucp, "replace")) {
    write_screen_line(" => The output files " + listing + " and " + ucp + " cannot be created");
    return 1;
  }
  // Positions in the listing are counted from here, so the reset must come after opening and
  // before the first write to it.
  reset_listing_position();
  write_condensed(" CELFIND CONDENSED RESULTS: ");
  write_condensed("   . input  file: " + name);
  write_condensed("   . output file: " + listing);
  write_screen_line("");
  write_screen_line(" . input file        : " + name);
  write_screen_line(" . output file       : " + listing);
  write_screen_line("");
  write_screen_line(std::string(80, '-'));
  write_screen_line("");
  write_screen_line("");
  // Solutions and trials are counted in shared state, which has to be cleared before the search.
  celfind_refine::reset_solution_store();
  N_TRIALS = 0;
  CAND_COPY_FLAG = true;

  read_indexing_input();
  if (run_stopped) {
    // A refused input leaves the listing and the condensed results as they were.
    runtime_units::abandon_unit(OUT_UNIT);
    // Abandoned, not closed, before close_all_units could finish the files in the usual way.
    runtime_units::abandon_unit(CONDENSED_UNIT);
    runtime_units::close_all_units();
    return stop_status;
  }
  run_search_passes();
  if (run_stopped) {
    // A search that ends the run (the hundredth solution, or more tolerated
    // lines than lines) has written its messages and the ordered listing: the
    // listing and the condensed results of the solutions found are kept.
    runtime_units::close_all_units();
    return stop_status;
  }

  const float elapsed = static_cast<float>(clock_seconds() - START_TIME);
  const std::string time_line =
      runtime_format::format_line("(2X,A,F10.3,A)", "--- T O T A L   CALCULATION TIME : ", elapsed, " SEC");
  // Written before the trailer position is noted, so the time does not appear in the ordered
  // listing.
  write_listing(time_line);
  write_screen_line("");
  write_screen_line(time_line);
  // The ordered listing copies the closing text from three characters after
  // the noted position: from the empty line that opens the references.
  celfind_refine::TRAILER_FIRST = listing_position() - 3;
  // The noted position is three short of the next free character, so the offset of 3 added by the
  // copy lands on the first character written here.
  celfind_refine::write_references();
  celfind_refine::TRAILER_LAST = listing_position() - 1;
  // This also closes the listing unit, so only the other two are closed below. The condensed
  // results must be closed before final_table reopens them on the same unit.
  celfind_refine::WRITE_ORDERED_LISTING();
  runtime_units::close(CONDENSED_UNIT);
  runtime_units::close(input_unit);

  std::string file, folder;
  celfind_console::split_file_path(name, file, folder);
  run_files.input_name_copy = file;
  write_screen_line("");
  // A name without a dot is used whole, since rfind then gives npos and substr takes everything.
  write_screen_line(std::string(10, ' ') + " >>>>> PLEASE READ THE CELFIND OUTPUT FILE: " +
                    file.substr(0, file.rfind('.')) + ".ind <<<<<");
  write_screen_line("");
  write_screen_line("");
  int n_solutions = 0;
  if (!final_table(ucp, n_solutions)) return 1;
  // Without a solution there is no cell to export, and the run goes straight on to the settings.
  if (n_solutions > 0) {
    if (job_settings.INSTRM >= 0) celfind_exports::export_refinement_inputs(run_files.input_name, run_files.root_length);
    // Tested again because the export before it may have stopped the run.
    if (!run_stopped) celfind_exports::write_cry_files(root);
  }
  // A stopped run returns its own status and leaves the settings file unwritten.
  if (run_stopped) return stop_status;
  // The settings not saved are the next run's answers lost: the run fails,
  // its results all written.
  const bool settings_saved = celfind_exports::write_settings_file();
  // Input that ended during the exports fails the run too, even when the settings were saved.
  return celfind_exports::input_ended || !settings_saved ? 1 : 0;
}

}  // namespace celfind_run
