// The refinement run started from the toolbar, the follow-up programs after
// it, and the viewers on the working code's result files.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "gui_kit.h"
#include "latx_gui_messages.h"
#include "runtime_format.h"
#include "runtime_iostat.h"
#include "runtime_units.h"
#include "toolbar.h"
#include "toolbar_internal.h"

namespace toolbar {

namespace {

using detail::code;
using detail::file_exists;
using detail::trimmed;

// Starts the refinement on the working code, then the follow-up programs chosen in toolbar_state,
// and offers the same viewers as separate commands. Files are found by appending suffixes to
// code(), so names are relative to the current directory unless the code holds a path.
// run_refinement decides first whether the control file or a file beside it supplies the data, and
// asks the user only when neither does. The viewers share view, which takes the first existing
// candidate.
const char* const Data_Extensions[] = {".dat", ".xys", ".uxd", ".udf", ".csv", ".xrdml", ".int"};
const char* const Data_Filter = "Data files|*.dat; *.xys; *.uxd; *.int; *.acq; *.udf; *.csv; *.xrdml|";

std::string in_quotes(const std::string& text) { return "\"" + text + "\""; }

// The first letter of the program's name, "w" or "W", decides; it selects the argument form and
// the console setting in run_refinement.
bool graphical_build() {
  const std::string& r = toolbar_state.refinement_program;
  return !r.empty() && (r.front() == 'w' || r.front() == 'W');
}

// The data file chosen in the dialog: its name alone when it lies in the
// current directory, where the refinement runs, else its whole path.
bool choose_data_file() {
  Toolbar_State_Type& s = toolbar_state;
  std::string name = s.data_file;
  gui::WSelectFile(Data_Filter, gui::SelectMustExist, name, "Select data file");
  if (gui::WCommonDialogResult() != 1) return false;
  const std::size_t last = name.find_last_of("/\\");
  std::error_code error;
  // The error_code form of equivalent returns false on failure instead of throwing, so a folder
  // that cannot be compared keeps its whole path. "/data/run/x.dat" becomes "x.dat" only when the
  // current directory is /data/run.
  const bool here =
      last == std::string::npos || std::filesystem::equivalent(name.substr(0, last + 1), ".", error);
  s.data_file = trimmed(here && last != std::string::npos ? name.substr(last + 1) : name);
  return true;
}

// The first candidate file that exists, empty when none does.
std::string first_existing(const std::vector<std::string>& suffixes) {
  // The order of the suffixes is their priority.
  for (const std::string& suffix : suffixes)
    if (file_exists(code() + suffix)) return code() + suffix;
  return {};
}

// Starts a viewer on the first candidate; without one, from the toolbar, the
// message (when there is one) and then the viewer with no file.
void view(const std::string& program, const std::vector<std::string>& suffixes, bool from_toolbar,
          const char* missing = nullptr) {
  const std::string file = first_existing(suffixes);
  if (!file.empty()) return run_program(program, No_Wait, file);
  if (!from_toolbar) return;
  if (missing) latx_gui_messages::Error_Message(missing);
  run_program(program, No_Wait);
}

}  // namespace

// Looks at the first 20 columns of at most five lines. "NPATT" there answers yes at once; after a
// "!Job" line the first number of the next line decides: 0, 1 and -1 give no, 2 or -3 gives yes. A
// file that cannot be opened gives no.
bool data_named_in_pcr() {
  const int unit = detail::open_to_read(code() + ".pcr");
  if (unit < 0) return false;
  bool named = false;
  std::string line;
  for (int n = 0; n < 5 && !named && runtime_units::read_line(unit, line) == runtime_iostat::iostat_ok; ++n) {
    const std::string head = line.substr(0, 20);
    if (head.find("NPATT") != std::string::npos) {
      named = true;
    } else if (head.find("!Job") != std::string::npos) {
      int job = 0;
      named = runtime_units::read_line(unit, line) == runtime_iostat::iostat_ok &&
              runtime_format::read_list(line, job) == runtime_iostat::iostat_ok && std::abs(job) > 1;
      break;
    }
  }
  runtime_units::close(unit);
  return named;
}

void run_refinement() {
  Toolbar_State_Type& s = toolbar_state;
  const std::string r = trimmed(s.refinement_program);
  if (code().empty()) {
    run_program(r, No_Wait, std::nullopt, !graphical_build());
  } else if (!file_exists(code() + ".pcr")) {
    // A code without its control file is forgotten, and the program starts without arguments.
    s.code_file.clear();
    run_program(r, No_Wait);
  } else {
    bool data = data_named_in_pcr();
    for (const char* extension : Data_Extensions) data = data || file_exists(code() + extension);
    std::string data_argument = code();
    if (!data) {
      // Cancelling the choice ends the run before any program is started.
      if (!choose_data_file()) return;
      data_argument = s.data_file;
    }
    // For code "abc" with data found, the graphical build gets "abc" in quotes and the console
    // build gets: abc abc lprompt. A chosen data file is added as a second quoted word or replaces
    // the second abc. Both wait, since the follow-up programs look for files that the run may have
    // written.
    if (graphical_build())
      run_program(r, Wait, in_quotes(code()) + (data ? "" : " " + in_quotes(data_argument)));
    else
      run_program(r, Wait, code() + " " + data_argument + " lprompt", true);
    if (s.r_fourier) run_fourier();
    if (s.r_l2006) run_lumeo_2006();
    if (s.r_lum) run_lumeo();
    if (s.r_tdw) run_tridraw();
    if (s.r_vesta) run_vesta();
  }
  update_file_menu();
}

void run_fourier() {
  if (file_exists(code() + ".inp")) return run_program("fourier", Hidden_Wait, code() + ".inp");
  // Numbered files are taken up to the first gap: with _1, _2 and _4 present, only _1 and _2 are
  // run.
  for (int n = 1; n <= 9 && file_exists(code() + "_" + std::to_string(n) + ".inp"); ++n)
    run_program("fourier", Hidden_Wait, code() + "_" + std::to_string(n) + ".inp");
}

void run_lumeo_2006(bool from_toolbar) {
  view("lumeo-2006", {".prf", "_1.prf", ".dat", ".xys", ".xy", "1.prf"}, from_toolbar,
       "Sorry, good file for Lumeo-2006 not found!");
}

void run_lumeo(bool from_toolbar) {
  view("lumeo", {".prf", "_1.prf", ".dat"}, from_toolbar, "Sorry, good file for Lumeo not found!");
}

void run_tridraw(bool from_toolbar) { view("tridraw", {".tdw", "1.tdw", ".cfl"}, from_toolbar); }

// With a blank program name nothing starts, because run_program returns at once.
void run_vesta(bool from_toolbar) { view(toolbar_state.vesta, {".vesta", ".cif", ".pgrid"}, from_toolbar); }

void run_densivue(bool from_toolbar) { view("densivue", {".inp", ".bin"}, from_toolbar); }

}  // namespace toolbar
