// The outside programs, viewers and system services of lumeo.
#include "lumeo_outside.h"

#include "latx_string_utilities.h"
#include "lmo_box0.h"
#include "lmo_file.h"
#include "lmo_zoom.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "lumeo_settings.h"
#include "macros.h"
#include "menu_module.h"
#include "read_pcr.h"
#include "runtime_format.h"
#include "runtime_system.h"
#include "second_kit.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <vector>

namespace lumeo_outside {

namespace lp = lumeo_params;
namespace sk = second_kit;
using macros::trimmed;

namespace {

// The last file chosen of each kind of the edit and run commands.
std::map<std::string, std::string> last_files;

void log_line(const std::string& line) {
  if (lp::write_log_file) menu_module::write_log_file(line);
}

// Starts a command line, waiting for its end or not, and keeps it for the REDO button with what
// it is: a refinement or another program.
void start(const std::string& command, bool wait = false, bool refinement = false) {
  // Must come before the spawn, which takes its command from lp::last_command and not from the
  // argument.
  lumeo_commands::keep_for_redo(command, refinement);
  int error = 0;
  sk::spawn(lp::last_command, wait, &error);
  if (error) macros::show_message("! The program " + lp::last_command + " cannot be started !", "Lumeo message: ");
}

// Lets the user pick an existing file in the working directory; empty when cancelled. The working
// directory follows the file chosen.
std::string pick(const std::string& title, const std::string& description, const std::string& pattern,
                 const std::string& proposed = "", int flags = sk::FileMustExist) {
  // Serves both ways: the dialog shows the proposed name and puts the chosen one in its place.
  std::string name = proposed;
  if (sk::get_open_file_name(name, title, lp::last_dir, description, pattern, flags) == 0) return {};
  std::string file, directory;
  macros::get_name_directory(name, file, directory);
  // A name without a folder leaves the working directory as it is. Later steps such as calcul_ito
  // and run_progr build their paths on the folder set here.
  if (!directory.empty()) lp::last_dir = directory;
  return name;
}

// The slot of a special program of the settings: the editor and the indexing programs are
// Windows programs unless the settings give another run mode.
int slot_of(const std::string& key) {
  // Slots 1 to 8 belong to these programs; 9 to 20 are the twelve user programs, which run_progr
  // reaches as i + 8.
  static const std::map<std::string, int> slots = {{"QUARVEL", 1},  {"QV_CONSOLE", 2}, {"EDITOR", 3}, {"CELFIND", 4},
                                                   {"OVERLATT", 5}, {"TREOR", 6},      {"ITO", 7},    {"PARMORA", 8}};
  const auto found = slots.find(key);
  // Slot 0 stands for no slot: console_mode then answers false and get_dos_arguments asks for
  // nothing.
  return found == slots.end() ? 0 : found->second;
}

// The run mode counts as console when its first letter is D in either case, leading blanks
// ignored. A blank mode or a slot outside 1 to 20 is not console.
bool console_mode(int slot) {
  if (slot < 1 || slot > 20) return false;
  const std::string mode = latx_string_utilities::u_case(macros::left_adjusted(lp::version(slot)));
  return !mode.empty() && mode[0] == 'D';
}

// A path between double or single quotes, and the path without them.
bool is_quoted(const std::string& path) {
  const std::string p = trimmed(path);
  return p.size() >= 2 && (p.front() == '"' || p.front() == '\'') && (p.back() == '"' || p.back() == '\'');
}

// Whether an application of the settings exists; says so when it does not.
bool application_check(const std::string& path) {
  std::string file = trimmed(path);
  // The quotes belong to the settings line, not to the file's name, so they are taken off before
  // the disk is asked; the message shows the path as it was written.
  if (is_quoted(file)) file = file.substr(1, file.size() - 2);
  if (runtime_system::file_exists(file)) return true;
  macros::show_message(trimmed(path) + " doesn't exist !", "Lumeo message:");
  return false;
}

// The command of an application and its argument.
std::string application_command(const std::string& path, const std::string& argument) {
  // Quotes of either kind are replaced by double ones, so '/opt/my viewer' with a.pdf gives
  // "/opt/my viewer" "a.pdf".
  std::string p = trimmed(path);
  if (is_quoted(p)) p = p.substr(1, p.size() - 2);
  return "\"" + p + "\" \"" + trimmed(argument) + "\"";
}

// An application absent from the settings gives an empty string, which the viewers and the browser
// report as not defined.
std::string application(const std::string& key) {
  const auto found = lumeo_settings::system_applications.find(key);
  return found == lumeo_settings::system_applications.end() ? std::string() : trimmed(found->second);
}

}  // namespace

// Both parts are quoted so that blanks in a path do not split it. A blank file adds nothing, which
// leaves the program alone on the line.
std::string quoted_command(const std::string& program, const std::string& file) {
  std::string command = "\"" + trimmed(program) + "\"";
  if (!trimmed(file).empty()) command += " \"" + trimmed(file) + "\"";
  return command;
}

// Asks for each argument that the settings count for the slot and adds the names to the command. A
// cancelled box returns false with command and names untouched; a slot with no arguments returns
// true at once.
bool get_dos_arguments(int slot, std::string& command, std::vector<std::string>* names) {
  const int n = slot >= 1 && slot <= 20 ? lp::nb_dos_arg(slot) : 0;
  // The user programs whose arguments are taken without their extension.
  const std::string user = slot >= 9 && slot <= 20
                               ? latx_string_utilities::u_case(macros::left_adjusted(lp::user_prog_name(slot - 8)))
                               : std::string();
  const bool cut = user.starts_with("INEL") || user.starts_with("MCMAILLE");
  // Compares the whole quoted command, so the special file descriptions appear only when the
  // program is given as plain inel, without a folder.
  const bool inel = trimmed(command) == "\"inel\"";
  std::string line;
  std::vector<std::string> chosen;
  for (int k = 1; k <= n; ++k) {
    const char* description = inel && k == 1 ? "Raw INEL data file" : inel && k == 2 ? "INEL calibration file" : "All files";
    const char* pattern = inel && k == 1 ? "*.dat" : inel && k == 2 ? "*.cal" : "*";
    const std::string file =
        pick("Select argument " + std::to_string(k) + " for " + trimmed(command) + ": ", description, pattern);
    if (file.empty()) return false;
    std::string name, directory;
    macros::get_name_directory(file, name, directory);
    // Cuts at the first point, not the last: scan.1.dat becomes scan.
    if (cut && name.find('.') != std::string::npos) name = name.substr(0, name.find('.'));
    chosen.push_back(name);
    // Only the name goes on the command line; its folder has become lp::last_dir through pick.
    line += " \"" + name + "\"";
  }
  command = trimmed(command) + line;
  if (names) *names = chosen;
  return true;
}

// The common way to start a program of the settings. In console mode further arguments are asked
// for after the file; if that is cancelled, the command stays as built and is started all the
// same.
void execute(int slot, const std::string& program, const std::string& file) {
  std::string command = quoted_command(program, file);
  if (console_mode(slot)) get_dos_arguments(slot, command);
  start(command);
}

void edition_fichier(const std::string& file) {
  execute(slot_of("EDITOR"), lumeo_settings::run_program_path("EDITOR"), file);
}

// Picks an input file of the given kind and opens it in the editor. The kind must be one of the
// keys exactly, stars and small letters included; another does nothing.
void edit_file(const std::string& kind) {
  static const std::map<std::string, std::array<const char*, 3>> kinds = {
      {"*.pcr", {"PCR files", "*.PCR;*.new", "Select Quarvel input file to edit"}},
      {"*.cfd", {"CELFIND input files", "*.CFD;*.CFD04;*.in", "Select CELFIND input file to edit"}},
      {"*.inp", {"TREOR input files", "*.INP", "Select TREOR input file to edit"}},
      {"*.ito", {"ITO input files", "*.ito", "Select ITO input file to edit"}},
      {"*.pik", {"Profile fitting input files", "*.PIK;*.NEW", "Select Profile Fitting input file to edit"}},
      {"*.sat", {"Overlatt input files", "*.SAT;*.PIC", "Select Overlatt input file to edit"}},
      {"*.*", {"All files", "*", "Select a file to edit"}}};
  const auto found = kinds.find(kind);
  if (found == kinds.end()) return;
  const bool any = kind == "*.*";
  // For any file the current one is proposed, and the prompt flag is given in place of the one
  // that demands an existing file. The other kinds propose the last file chosen of their own.
  const std::string proposed = any ? trimmed(lp::current_file) : last_files[kind];
  const std::string file = pick(found->second[2], found->second[0], found->second[1], proposed,
                                any ? sk::FileCreatePrompt : sk::FileMustExist);
  if (file.empty()) return;
  if (kind == "*.pik")
    lmo_box0::show_instructions("2. From a .PIK file", "3. Handling mode");
  else if (lp::help_files && edited_kind_guide)
    edited_kind_guide(kind);
  // The file chosen is the last of its kind; a control file gives the cell, wavelength and space
  // group that the crystallographic tools propose.
  const auto point = file.rfind('.');
  const std::string extension = point == std::string::npos ? "" : latx_string_utilities::l_case(file.substr(point + 1));
  // The extension of the file decides, not the kind asked for: a.pcr picked through "*.*" still
  // becomes the last PCR file. Extensions outside the set, such as new or cfd04, are not
  // remembered.
  if (std::set<std::string>{"pcr", "cfd", "inp", "ito", "pik", "sat"}.contains(extension))
    last_files["*." + extension] = file;
  if (extension == "pcr")
    for (const char* keyword : {"CELL", "WAVE", "SPACE_GROUP"}) read_pcr::read_pcr_file(file, keyword);
  edition_fichier(file);
}

// There are four user file kinds; one with a blank extension is unused and is passed over
// silently.
void edit_user_file(int k) {
  if (k < 1 || k > 4 || trimmed(lp::User_file_extension(k)).empty()) return;
  const std::string file =
      pick("Select a file to edit", trimmed(lp::User_file_name(k)), trimmed(lp::User_file_extension(k)));
  if (!file.empty()) edition_fichier(file);
}

void edit_lumeo_set() {
  if (!runtime_system::file_exists(trimmed(lp::setting_file))) return;
  // The editor is not waited for, so the message and the question about closing appear while it is
  // open. In a command file run the main window is left alone.
  edition_fichier(lp::setting_file);
  macros::show_message(" Restart Lumeo to take into account changes in the " + trimmed(lp::setting_file) + " file",
                       "Lumeo message:", false);
  if (!lp::command_file_run && menu_module::shutdown_check(menu_module::main_window))
    sk::destroy_window(menu_module::main_window);
}

namespace {

// Shares last_files with edit_file, so a file just edited is the one proposed here, and a file run
// here is proposed for the next edit.
void run_input_file(const char* key, const char* kind, const char* title, const char* description,
                    const char* pattern) {
  const std::string file = pick(title, description, pattern, last_files[kind]);
  if (file.empty()) return;
  last_files[kind] = file;
  execute(slot_of(key), lumeo_settings::run_program_path(key), file);
}

}  // namespace

void calcul_celfind() {
  run_input_file("CELFIND", "*.cfd", "Select CELFIND input file:", "CELFIND input files", "*.CFD;*.CFD04;*.in");
}

void calcul_treor() { run_input_file("TREOR", "*.inp", "Select TREOR input file:", "TREOR input files", "*.INP"); }

// For a file already known: no dialog is shown and the last TREOR file is not changed.
void run_treor(const std::string& file) { execute(slot_of("TREOR"), lumeo_settings::run_program_path("TREOR"), file); }

void calcul_ito() {
  const std::string file = pick("Select ITO input file:", "ITO input files", "*.ITO", last_files["*.ito"]);
  if (file.empty()) return;
  last_files["*.ito"] = file;
  // ITO is started without a file argument, so its input is copied to this fixed name first. pick
  // has just moved lp::last_dir to the chosen file's folder, and the copy lands there.
  sk::copy_file(file, lp::join_path(lp::last_dir, "ito_inp.dat"));
  execute(slot_of("ITO"), lumeo_settings::run_program_path("ITO"));
}

// No input file is asked for here; the program starts bare unless console mode adds arguments.
void calcul_overlatt() { execute(slot_of("OVERLATT"), lumeo_settings::run_program_path("OVERLATT")); }

namespace {

// The name of a program without its directory.
std::string program_of(const std::string& path) {
  // Both separators count, so a path written with backslashes also yields its last part. run_progr
  // recognises the special tools by this name.
  const auto slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Writes lines over a file, put in place whole, so that a failed write keeps the old file.
bool replace_lines(const std::string& file, const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += trimmed(line) + "\n";
  // write_whole_file answers with the reason of a failure, so an empty answer means success. An
  // empty list of lines gives an empty file.
  return macros::write_whole_file(file, text).empty();
}

// The structure-solution program: its settings file is pointed at the working directory, then
// it is started.
void run_expo(const std::string& path, const std::string& exe) {
  const auto slash = path.find_last_of("/\\");
  const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const bool v2004 = exe.starts_with("expo2004");
  const std::string cfg = dir + (v2004 ? "expo2004.cfg" : "sirware.cfg");
  // Without a settings file beside the program nothing is rewritten and the program is simply
  // started.
  if (runtime_system::file_exists(cfg)) {
    std::vector<std::string> lines;
    std::ifstream in(cfg);
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line.substr(0, 256));
    }
    // The lines below are set by index up to 3, so a shorter file is first filled up to four
    // lines.
    lines.resize(std::max<std::size_t>(lines.size(), 4));
    const std::string work = trimmed(lp::last_dir);
    // The 2004 program takes the working directory on its fourth line; the others take it on the
    // second, followed by the input and output names.
    if (v2004) {
      lines[3] = work;
    } else {
      lines[1] = work, lines[2] = "expo.in", lines[3] = "expo.out";
    }
    if (!replace_lines(cfg, lines)) {
      macros::show_message("! " + cfg + " cannot be written !", "Lumeo message: ");
      return;
    }
  }
  if (slash == std::string::npos) return;  // a path without its folder starts nothing
  start(quoted_command(path));
}

// Reads the file that a pattern tool named in sum_dat.tmp of the plotter folder, and its format
// (x_stack) or 7.
bool summed_file(const std::string& exe, std::string& file, int& format) {
  const std::string list = lp::join_path(lp::prog_dir, "sum_dat.tmp");
  std::ifstream in(list);
  // The error number goes into lp::ier, and gestion_des_erreurs turns it into lp::ok; the two must
  // stay together, since lp::ok is what is tested after each step.
  lp::ier = in ? 0 : 1;
  macros::gestion_des_erreurs(list);
  if (!lp::ok) return false;
  lp::ier = std::getline(in, file) ? 0 : 1;
  if (!file.empty() && file.back() == '\r') file.pop_back();
  macros::gestion_des_erreurs(list);
  if (!lp::ok) return false;
  format = 7;
  if (trimmed(exe) == "x_stack") {
    lp::ier = in >> format ? 0 : 1;
    macros::gestion_des_erreurs(list);
    if (!lp::ok) return false;
  }
  file = trimmed(file);
  return true;
}

}  // namespace

// Loads the file that a tool has made as though it had been opened by hand. The reset comes first,
// so that it cannot undo the name and format set after it; both are stored twice, for the plotter
// and for the reader.
void load_after_run(const std::string& file, int format, bool update_menus) {
  lp::reinitialisation();
  lp::current_file = file;
  lp::current_format = format;
  lmo_file::numero_format = format;
  lmo_file::data_file_name = file;
  lmo_file::lecture_fichier();
  // Kept before the menus are updated, so the test below concerns the reading whatever that call
  // does to lp::ok. The menus are updated after a failed reading too.
  const bool read = lp::ok;
  if (update_menus) menu_module::modification_menus();
  if (!read) return;
  // The zoom belonged to the earlier plot; it is dropped only once the new file has been read.
  lmo_zoom::zoom_on = false;
  lumeo_commands::redraw_plot();
}

namespace {

// The reflection files of the seven crystal systems that McMaille reads from the working folder;
// the first one missing is named in a box. Without a folder nothing is found and nothing is said.
bool mcmaille_files_exist() {
  for (const char* name : {"cub.hkl", "hex.hkl", "mon.hkl", "ort.hkl", "rho.hkl", "tet.hkl", "tri.hkl"}) {
    // Tested inside the loop, yet it ends the search at the first name, before a box can appear.
    if (trimmed(lp::last_dir).empty()) return false;
    if (runtime_system::file_exists(lp::join_path(trimmed(lp::last_dir), name))) continue;
    macros::show_message(std::string("! ") + name + " file is missing in the current directory!",
                         "Lumeo message: launching McMaille");
    return false;
  }
  return true;
}

}  // namespace

// Runs user program i, 1 to 12. The program's name and settings choose the path: the
// structure-solution programs leave early, refinements are plotted through their hook, and the
// known tools are waited for so that their result can be loaded. Numbers out of range and blank
// entries do nothing.
void run_progr(int i) {
  if (i < 1 || i > 12 || trimmed(lp::user_progr(i)).empty()) return;
  const std::string path = trimmed(lp::user_progr(i));
  const std::string exe = program_of(path);
  if (exe.starts_with("detjoin") && !trimmed(lp::prog_dir).empty()) {
    // The multi-detector file loaded, for the tool that joins its detectors.
    const std::vector<std::string> lines =
        lp::current_format == 53 ? std::vector<std::string>{trimmed(lp::current_file)} : std::vector<std::string>{};
    // Written even when no multi-detector file is loaded: the list is then empty, and a name left
    // by an earlier run cannot be taken up again.
    lp::ier = replace_lines(lp::join_path(lp::prog_dir, "q85_mpd.tmp"), lines) ? 0 : 1;
    macros::gestion_des_erreurs(lp::join_path(lp::prog_dir, "q85_mpd.tmp"));
    if (!lp::ok) return;
  }
  // expo2009 is excepted and goes the ordinary way, without a settings file being rewritten.
  if (exe.starts_with("expo") && !exe.starts_with("expo2009")) {
    run_expo(path, exe);
    return;
  }
  // User program 1 has slot 9 and program 12 has slot 20.
  const int slot = i + 8;
  std::string command = quoted_command(path);
  std::vector<std::string> arguments;
  const bool console = console_mode(slot);
  // Arguments are asked for in either mode, but a cancelled box stops only a console program;
  // another starts without arguments.
  const bool answered = get_dos_arguments(slot, command, &arguments);
  if (console && !answered) return;
  // Checked after the argument boxes because pick may have moved the working folder, and the
  // reflection files are looked for in the new one.
  if (console && latx_string_utilities::u_case(macros::left_adjusted(lp::user_prog_name(i))).starts_with("MCMAILLE") &&
      !mcmaille_files_exist())
    return;
  // This test precedes those on the tool names, so a program marked as a refinement is never
  // treated as one of the tools.
  if (lp::quarvel_progr(i) != 0) {
    // A refinement program of the user's: waited for, then its result is plotted.
    start(command, true, true);
    if (after_user_refinement)
      after_user_refinement();
    else
      lumeo_commands::not_available("Plot of the last refinement");
    return;
  }
  // The files the tools make lie next to their first argument, in the working folder.
  const std::string first = arguments.empty() ? std::string() : trimmed(arguments[0]);
  // A name starting with a slash is already complete; another is put in the working folder, so
  // scan.uxd with /data becomes /data/scan.uxd.
  const auto in_work = [](const std::string& name) {
    return name.starts_with('/') ? name : lp::join_path(trimmed(lp::last_dir), name);
  };
  if (exe.starts_with("detjoin") || exe.starts_with("x_stack")) {
    // The wait is needed because sum_dat.tmp is read straight afterwards. Without a plotter folder
    // there is no place to look for it and nothing is loaded.
    start(command, true);
    if (trimmed(lp::prog_dir).empty()) return;
    std::string file;
    int format = 7;
    if (summed_file(exe, file, format)) load_after_run(file, format);
  } else if (exe.starts_with("inel")) {
    start(command, true);
    // With the extension already cut from the argument, raw.dat was passed as raw and the result
    // is looked for as raw.uxd, read with format 9.
    if (!first.empty()) load_after_run(in_work(first + ".uxd"), 9);
  } else if (exe.starts_with("rowcut")) {
    start(command, true);
    const auto point = first.find('.');
    // map.dat gives map.txt: the part up to and including the first point is kept. It is read with
    // format 2 and the menus are not updated. An argument without a point loads nothing.
    if (point != std::string::npos) load_after_run(in_work(first.substr(0, point + 1) + "txt"), 2, false);
  } else {
    // Nothing is loaded for an unknown program, so it is not waited for.
    start(command);
  }
}

void select_exe_file_to_run(const std::string& kind) {
  static const std::map<std::string, std::array<const char*, 4>> kinds = {
      {"exe", {"executable file", "*", "Select an .EXE file to run", "> Selected and launch .EXE file:"}},
      {"bat", {"script file", "*.sh;*.bat", "Select a script .bat file to run", "> Selected and launch .bat file:"}},
      {"cmd",
       {"Lumeo command file", "*.cmd", "Select a Lumeo .CMD command file to run",
        "> Selected and run Lumeo command file .CMD:"}}};
  const auto found = kinds.find(kind);
  if (found == kinds.end()) return;
  // One memory for all three kinds: the file proposed is the last one run, whatever its kind.
  static std::string last;
  const std::string file = pick(found->second[2], found->second[0], found->second[1], last);
  if (file.empty()) return;
  last = file;
  // Said first: a command file run by a second plotter writes its own lines to the same log.
  log_line(found->second[3]);
  log_line("          " + file);
  // A command file is no program itself, so it is handed to a second lumeo as its argument; the
  // other kinds are started directly.
  start(kind == "cmd" ? "lumeo " + quoted_command(file) : quoted_command(file));
}

// Passes through start, so the terminal also becomes the command of the REDO button.
void open_dos_window() { start("x-terminal-emulator"); }

// Without a plotter folder the help file is looked for under its bare name; when it is not found,
// nothing is shown.
void lumeo_hlp() {
  const std::string file = trimmed(lp::prog_dir).empty() ? "lumeo.hlp" : lp::join_path(lp::prog_dir, "lumeo.hlp");
  if (runtime_system::file_exists(file)) sk::show_help(file);
}

// ---------------------------------------------------------------- viewers and browser

std::string browser_address(const std::string& key) {
  // Turns a key into what the browser opens: first the web pages, then the documents on disk. A
  // key in neither table is returned as it is, so a complete address can be passed too.
  const std::string plotter_site = "https://lumeo.quarvel.org";
  const std::string suite_site = "https://www.quarvel.org";
  // Worked out at each call and kept out of the static tables, since those are filled once while
  // lp::quarvel_dir can be set later.
  const std::string docs = lp::join_path(lp::quarvel_dir, "docs");
  static const std::map<std::string, std::string> pages = {
      {"lumeo.htm", plotter_site + "/lumeo"},
      {"lumeo_news_web", plotter_site + "/lumeo/lumeo_news.htm"},
      {"qvs", suite_site + "/sites/quarvel"},
      {"download_lumeo", plotter_site + "/lumeo/download/lumeo"},
      {"download_qvs", suite_site + "/sites/quarvel/php/downloads.html"},
      {"ccp14", "http://www.ccp14.ac.uk"},
      {"iucr_powder", "https://www.iucr.org/iucr-top/comm/cpd"},
      {"qvs_news_web", suite_site + "/sites/quarvel/php/Quarvel_News.htm"}};
  const std::string k = macros::left_adjusted(trimmed(key));
  if (const auto found = pages.find(k); found != pages.end()) return found->second;
  static const std::map<std::string, std::string> local = {
      {"Quarvel_news.htm", "Quarvel_news.htm"}, {"lumeo_news.htm", "lumeo_news.htm"},
      {"qv_frame.htm", "qv_frame.htm"},         {"modevec", "modevec.htm"},
      {"modevec.htm", "modevec.htm"},           {"corrinta", "corrinta.htm"},
      {"corrinta.htm", "corrinta.htm"}};
  if (const auto found = local.find(k); found != local.end()) return lp::join_path(docs, found->second);
  return k;
}

void launch_browser(const std::string& key) {
  const std::string browser = application("BROWSER");
  if (browser.empty()) {
    macros::show_message(" No browser defined in the Lumeo.Set file!", "Lumeo message:");
    return;
  }
  if (!application_check(browser)) return;
  int error = 0;
  // Spawned directly and not through start, so that opening a page does not replace the command
  // kept for the REDO button. The viewers below do the same.
  sk::spawn(application_command(browser, browser_address(key)), false, &error);
  if (error) macros::show_message("! The program " + browser + " cannot be started !", "Lumeo message: ");
}

// With the suite's folder defined, the document is looked for in docs and then in tutorials;
// otherwise its name is used as given.
void run_pdf_reader(const std::string& document) {
  std::string file = lp::quarvel_dir_defined ? lp::join_path(lp::join_path(lp::quarvel_dir, "docs"), trimmed(document))
                                             : trimmed(document);
  if (!runtime_system::file_exists(file) && lp::quarvel_dir_defined)
    file = lp::join_path(lp::join_path(lp::quarvel_dir, "tutorials"), trimmed(document));
  // Set before the file is checked, so the current file changes even when the document or the
  // reader is missing.
  lp::current_file = file;
  if (!runtime_system::file_exists(file)) {
    macros::show_message(file + " doesn't exist !", "Lumeo message:");
    return;
  }
  const std::string reader = application("PDFREADER");
  if (reader.empty()) {
    macros::show_message(" No PDF reader defined in the Lumeo.Set file!", "Lumeo message:");
    return;
  }
  if (!application_check(reader)) return;
  int error = 0;
  sk::spawn(application_command(reader, file), false, &error);
  if (error) macros::show_message("! The program " + reader + " cannot be started !", "Lumeo message: ");
}

namespace {

// Starts the viewer of the settings key on a graphic file, asking for the file when its name is
// blank; no viewer is reported by its label.
void graphic_viewer(const char* key, const char* label, std::string& name, const char* title,
                    const char* description, const char* pattern) {
  const std::string viewer = application(key);
  // A viewer that is named but not on the disk ends here. With none named, the function goes on
  // after its message, so that a file can still be chosen and become the current one.
  if (!viewer.empty() && !application_check(viewer)) return;
  if (viewer.empty()) macros::show_message(std::string(" No ") + label + " defined in the Lumeo.Set file!", "Lumeo message:");
  if (trimmed(name).empty()) {
    const std::string file = pick(title, description, pattern);
    if (file.empty()) return;
    // `name` belongs to the caller, so the choice is remembered and the next call does not ask
    // again while the name is filled.
    name = file;
  }
  lp::current_file = trimmed(name);
  if (viewer.empty()) return;
  int error = 0;
  sk::spawn(application_command(viewer, lp::current_file), false, &error);
  if (error) macros::show_message("! The program " + viewer + " cannot be started !", "Lumeo message: ");
}

}  // namespace

void run_ps_viewer() {
  graphic_viewer("POSTSCRIPTVIEWER", "PostScript viewer", ps_file_name, "Select a PostScript file:",
                 "PostScript file", "*.PS;*.EPS");
}

void run_bmp_viewer() {
  graphic_viewer("BMPVIEWER", "BMP viewer", bmp_file_name, "Select a BMP file:", "Bitmap file", "*.BMP");
}

void run_hgl_viewer() {
  graphic_viewer("HGLVIEWER", "HGL viewer", hgl_file_name, "Select a HGL file:", "HGL file", "*.HGL");
}

// Offers to show a graphic file just named by its kind. PS and EPS share one viewer, and any
// answer other than yes starts nothing.
void launch_appli(const std::string& kind) {
  static std::string question;
  const std::string k = trimmed(kind);
  if (k == "BMP") question = "Launch the BMP viewer ?";
  if (k == "PS" || k == "EPS") question = "Launch the PostScript viewer ?";
  if (k == "HGL") question = "Launch the HGL viewer ?";
  std::array<sk::DialogItem, 3> items;
  sk::set_dialog_item(items[0], sk::ItemStatic, {.caption = question, .x = 10, .y = 10, .width = 150});
  sk::set_dialog_item(items[1], sk::ItemYes, {.x = 30, .y = 30});
  sk::set_dialog_item(items[2], sk::ItemNo, {.x = 90, .y = 30});
  if (sk::dialog_box(items, "Lumeo", {.width = 170, .font = lp::dialog_font}) != sk::ResultYes) return;
  if (k == "BMP") run_bmp_viewer();
  if (k == "PS" || k == "EPS") run_ps_viewer();
  if (k == "HGL") run_hgl_viewer();
}

// The menu's way to a viewer. Unlike graphic_viewer it asks for the file each time and stops at
// once when no viewer is defined. The kind must match a key exactly, in capitals.
void run_viewer(const std::string& kind) {
  static const std::map<std::string, std::array<const char*, 3>> kinds = {
      {"PDF", {"PDFREADER", "PDF file", "*.pdf"}},
      {"POSTSCRIPT", {"POSTSCRIPTVIEWER", "PostScript file", "*.PS;*.EPS"}},
      {"BITMAP", {"BMPVIEWER", "Bitmap file", "*.BMP"}},
      {"HGL", {"HGLVIEWER", "HGL file", "*.HGL"}},
      {"CIF", {"CIFVIEWER", "CIF file", "*.CIF"}}};
  const auto found = kinds.find(kind);
  if (found == kinds.end()) return;
  const std::string viewer = application(found->second[0]);
  if (viewer.empty()) {
    macros::show_message(" Please define a " + kind + " viewer in the Lumeo.set file!", "Lumeo message:");
    return;
  }
  if (!application_check(viewer)) return;
  const std::string file = pick("Select a " + kind + " file:", found->second[1], found->second[2]);
  if (file.empty()) return;
  lp::current_file = file;
  int error = 0;
  sk::spawn(application_command(viewer, file), false, &error);
  if (error) macros::show_message("! The program " + viewer + " cannot be started !", "Lumeo message: ");
}

// ---------------------------------------------------------------- text windows

namespace {

// A text window of the help menu, one of the windows a reset closes (slot 1: the settings), in
// Courier New, its marked text copied to the clipboard; its contents a file, or none.
int text_window(const std::string& title, const std::string& file) {
  sk::WindowDefinition definition;
  definition.title = title;
  definition.file = file;
  definition.x = 0.5, definition.y = 0.05, definition.width = 0.47, definition.height = 0.5;
  definition.style = sk::WindowScrollingText;
  definition.font = sk::select_font("courier new", 8);
  definition.icon = sk::load_icon("lumeo_icon");
  // A reference, so the new window's number is stored in the shared slot by the assignment below.
  // The old window is closed first; otherwise its number would be overwritten and it would stay
  // open.
  int& window = lp::secondary_windows[0];
  if (sk::window_exists(window)) sk::destroy_window(window);
  window = sk::create_window(definition);
  sk::capture_mouse_events(
      window,
      [](int event, sk::Point, sk::Point, int marked, sk::Rect, int) {
        if (event == sk::MouseTextMark) sk::copy_to_clipboard(marked);
        return 0;
      },
      sk::MouseTextMark);
  return window;
}

}  // namespace

std::string user_guide_path(const std::string& file) {
  const std::string name = trimmed(file);
  // Only quarvel.ins comes from the suite's folder; other guides come from the plotter's. A blank
  // folder gives the bare name, without docs.
  const std::string& folder = name == "quarvel.ins" ? lp::quarvel_dir : lp::prog_dir;
  if (trimmed(folder).empty()) return name;
  return lp::join_path(lp::join_path(folder, "docs"), name);
}

void edit_user_guide(const std::string& file) {
  const std::string path = user_guide_path(file);
  if (!runtime_system::file_exists(path)) {
    macros::show_message(path + " does not exist", "Lumeo message:");
    return;
  }
  edition_fichier(path);
}

// Lines in the form of a settings file, filled with the values in force; lumeo_set shows them when
// there is no such file.
std::vector<std::string> default_settings_lines() {
  using runtime_format::format_line;
  return {"!",
          "! dimensions of arrays",
          format_line("(A,I6,A)", " Max_Patterns = ", lp::Max_Patterns, "! max. number of patterns"),
          format_line("(A,I6,A)", " Max_Points   = ", lp::Max_Points, "! max. number of data points"),
          format_line("(A,I6,A)", " Max_Refl     = ", lp::Max_Refl, "! max. number of Bragg reflexions"),
          "!",
          std::string("! Sigma arrays: ") + (lp::sigma_arrays ? "Y" : "N"),
          "!"};
}

void lumeo_set() {
  const std::string file = trimmed(lp::setting_file);
  if (runtime_system::file_exists(file)) {
    text_window("Lumeo.set: " + file, file);
    return;
  }
  // Closes a settings window left from before, so that it does not stand behind the message that
  // the file is missing.
  if (sk::window_exists(lp::secondary_windows[0])) sk::destroy_window(lp::secondary_windows[0]);
  macros::show_message("Lumeo setting file (lumeo.set) does not exist. Default parameters values will be used",
                       "Lumeo message:", false);
  // Opened without a file, so the window starts empty and the lines are written into it one by
  // one.
  const int window = text_window("Lumeo settings:", "");
  for (const std::string& line : default_settings_lines()) sk::write_scroll_line(window, line);
}

// Built once and used for both the box and the log, so the two show the same text.
const std::vector<std::string>& about_lumeo_lines() {
  static const std::vector<std::string> lines = {
      "Lumeo: a graphic tool for powder diffraction [Version: May 2016]",
      "",
      "Authors: the developers of the Quarvel suite,",
      "         crystallography and diffraction lab",
      "",
      "Contact: lumeo@quarvel.org",
      "Web:     " + browser_address("lumeo.htm"),
      "         " + browser_address("qvs")};
  return lines;
}

void text_about_lumeo() {
  std::string text;
  // The line break goes before each line but the first, so the box gets no empty line at its end.
  for (const std::string& line : about_lumeo_lines()) text += (text.empty() ? "" : "\n") + line;
  macros::show_message(text, "About Lumeo:", false);
  if (!lp::write_log_file) return;
  menu_module::write_log_file(" ");
  for (const std::string& line : about_lumeo_lines()) menu_module::write_log_file(line);
  menu_module::write_log_file(" ");
}

// ---------------------------------------------------------------- system services

void get_environment_variables() {
  // Fills the folder and its flag and returns the line to show. An unset variable and a blank one
  // are treated alike: the folder becomes empty.
  const auto folder = [](const char* name, std::string& dir, bool& defined) {
    std::string value = trimmed(runtime_system::get_environment_variable(name).value_or(std::string()));
    // One closing separator is taken off, so /opt/lumeo/ is kept as /opt/lumeo. A lone slash
    // becomes empty and counts as not defined.
    if (!value.empty() && (value.back() == '\\' || value.back() == '/')) value.pop_back();
    dir = value;
    defined = !value.empty();
    return defined ? " " + std::string(name) + ":   " + value : " " + std::string(name) + ":  not defined";
  };
  const std::string first = folder("LUMEO", lp::prog_dir, lp::prog_dir_defined);
  const std::string second = folder("QUARVEL", lp::quarvel_dir, lp::quarvel_dir_defined);
  macros::show_message("\n     " + first + "\n     " + second, "Lumeo message: Environment variables:", false);
}

// Seconds since midnight: 01:02:03.500 gives 3600 + 120 + 3 + 0.5 = 3723.5. The value starts again
// at 0 each day, so a difference taken across midnight is negative. Late in the day single
// precision resolves only about 0.008 s.
float get_time() {
  const auto now = runtime_system::date_and_time();
  return 3600.0f * now.values[4] + 60.0f * now.values[5] + now.values[6] + 0.001f * now.values[7];
}

// Writes a copy without empty lines beside the chosen file, which itself stays unchanged.
void remove_empty_lines() {
  const std::string file = pick("Select a particular file:", "All files", "*");
  if (file.empty() || !runtime_system::file_exists(file)) return;
  std::string name, directory;
  macros::get_name_directory(file, name, directory);
  const auto point = name.rfind('.');
  // The addition goes before the last extension: scan.dat becomes scan_noemptylines.dat, and scan
  // becomes scan_noemptylines.
  const std::string new_name =
      directory + (point == std::string::npos ? name + "_noemptylines"
                                              : name.substr(0, point) + "_noemptylines" + name.substr(point));
  std::ifstream in(file);
  std::string text;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A line is cut to 256 bytes before the test, so one that holds only blanks counts as empty
    // and is dropped, and text beyond the cut does not reach the copy.
    line = trimmed(line.substr(0, 256));
    if (!line.empty()) text += line + "\n";
  }
  // Tests bad() because the loop always ends with the fail mark set at the end of the file; only
  // bad() tells a real reading error, and then no copy is written.
  if (in.bad()) return macros::show_message("! " + file + " cannot be read !", "Lumeo");
  if (const std::string reason = macros::write_whole_file(new_name, text); !reason.empty())
    return macros::report_unwritten_file(new_name, reason, "Lumeo");
  macros::show_message(new_name + " has been created (all empty lines have been removed).", "Lumeo", false);
}

}  // namespace lumeo_outside
