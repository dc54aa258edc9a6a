// The visualizer's main program, settings file, main window, status bar,
// input-file dialog and About box.
#include "orsc_init.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "gui_kit.h"
#include "latx_string_utilities.h"
#include "orsc_gen.h"
#include "orsc_param.h"
#include "orsc_resources.h"
#include "runtime_format.h"
#include "runtime_system.h"
#include "runtime_units.h"

namespace orsc_init {

namespace op = orsc_param;
namespace lsu = latx_string_utilities;
namespace rs = runtime_system;
using namespace orsc_resources;

namespace {

// Runs the program from start to exit and keeps its working directory between sessions. Loading
// the settings records the starting directory in start_dir and moves to the saved one; the command
// line may then move elsewhere, and after the event loop the current directory is saved and the
// starting one restored. The status-bar writers fill the value parts beside the fixed labels, and
// select_file leaves the chosen name in the shared state of orsc_param. Texts there are often
// padded with blanks, so they are trimmed before use as paths.
std::string environment(const char* name) { return rs::get_environment_variable(name).value_or(""); }

// The value of a "lastd..." line: the text after its first "=", leading blanks removed.
bool last_directory_line(const std::string& line, std::string& value) {
  const std::string text = lsu::trim(lsu::adjustl(line));
  // Five characters are enough to know the line: "  LastDirectory = /data/run1" is recognised by
  // "LastD" and yields "/data/run1". A shorter line fails the comparison without harm.
  if (text.empty() || text[0] == '!' || lsu::l_case(text.substr(0, 5)) != "lastd") return false;
  // The split is at the first "=", so a directory may itself contain that character.
  const std::size_t eq = text.find('=');
  if (eq == std::string::npos) return false;
  value = lsu::trim(lsu::adjustl(text.substr(eq + 1)));
  return true;
}

}  // namespace

int orbiscope_main(int argc, char** argv) {
  rs::set_command_line(argc, argv);
  gui::WKitStart(argc, argv);
  // The settings come before the arguments, because line_arguments needs start_dir and its
  // directory has to win over the saved one.
  load_settings_orsc();
  line_arguments();
  main_window();
  orsc_gen::general_proc();
  // This has to follow the event loop, so that a directory changed during the session is the one
  // written.
  save_settings_orsc();
  gui::WKitShutdown();
  return runtime_units::exit_status(0);
}

void line_arguments() {
  op::file_code = std::string(150, ' ');
  op::arg_dir = std::string(150, ' ');
  op::path_buffer = std::string(512, ' ');
  // Without an argument the fields stay blank and the working directory is the one the settings
  // chose.
  if (rs::command_argument_count() < 1) return;
  const std::string argument = rs::get_command_argument(1);
  lsu::set_text(op::path_buffer, argument, std::max<std::size_t>(512, argument.size()));
  const std::size_t d = argument.find_last_of("/\\");
  // "data/a.cfl" gives the directory "data" and the code "a.cfl"; the extension stays. A separator
  // in first place is handled below, where "/a.cfl" gives the directory "/", since an empty one
  // would lose the root.
  if (d != std::string::npos && d > 0) {
    lsu::set_text(op::arg_dir, argument.substr(0, d), std::max<std::size_t>(150, d));  // whole, however deep
    lsu::set_text(op::file_code, argument.substr(d + 1), 150);
  } else {
    lsu::set_text(op::file_code, d == 0 ? argument.substr(1) : argument, 150);
    if (d == 0) op::arg_dir = lsu::fit_width("/", 150);
  }
  // The file the user names, and the folder of a relative path, are those of the folder the
  // program was started in, not of the one that orsc.set moved it to.
  const std::string folder = lsu::trim(op::arg_dir);
  // An empty folder, from a bare file name, is not absolute either, so the program goes back to
  // start_dir and stays there.
  if (!std::filesystem::path(folder).is_absolute() && !lsu::is_blank(op::start_dir))
    gui::IOsDirChange(lsu::trim(op::start_dir));
  if (!folder.empty()) gui::IOsDirChange(folder);
}

std::string settings_path(bool for_writing) {
  const std::string quarvel = environment("QUARVEL");
  // The width grows with the text, so a long path is not cut at 150.
  lsu::set_text(op::quarvel_dir, quarvel, std::max<std::size_t>(150, quarvel.size()));
  op::os_kind = gui::InfoOpSystem(gui::OsKind) == gui::OsWindows ? "WIND" : "UNIX";
  op::dir_sep = std::string(1, static_cast<char>(gui::InfoOpSystem(gui::OsSeparator)));
  if (op::os_kind == "WIND") {
    const std::string name = for_writing ? "orsc.set" : "Orsc.set";
    return lsu::is_blank(op::quarvel_dir) ? name : lsu::trim(op::quarvel_dir) + op::dir_sep + name;
  }
  const std::string folder = environment("HOME") + op::dir_sep + ".qvs";
  // The folder is made when writing and not when reading, so a first start without settings leaves
  // nothing behind.
  if (for_writing && !rs::directory_exists(folder)) gui::IOsDirMake(folder);
  return folder + op::dir_sep + "orsc.set";
}

void load_settings_orsc() {
  const std::string path = settings_path(false);
  std::string directory;
  // The starting directory is taken before any line of the file can change it; line_arguments and
  // save_settings_orsc both return to it.
  gui::IOsDirName(directory);
  lsu::set_text(op::start_dir, directory, std::max<std::size_t>(150, directory.size()));
  // Lines are read whole, so that a long directory comes back as it was written.
  std::ifstream in(path);
  std::string line, value;
  while (std::getline(in, line)) {
    // A file with CR LF line ends leaves the CR on the line when it is read as plain LF text, and
    // it would become part of the directory name.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!last_directory_line(line, value)) continue;
    // When several lines match, the last one stays in last_dir. An empty value is stored but
    // causes no move.
    op::last_dir = value;
    if (!value.empty()) gui::IOsDirChange(value);
  }
}

void save_settings_orsc() {
  const std::string path = settings_path(true);
  std::string directory;
  gui::IOsDirName(directory);
  op::last_dir = directory;
  // The unit stays negative unless get_logunit supplies one; then, or when the file cannot be
  // opened, nothing is written, but the return to start_dir below still happens.
  int unit = -1;
  lsu::get_logunit(unit);
  runtime_units::open_options options;
  options.status = "replace";
  options.action = "write";
  if (unit >= 0 && runtime_units::open(unit, path, options) == 0) {
    runtime_units::write_line(unit, "! Last Working Directory ");
    runtime_units::write_line(unit, "  LastDirectory = " + lsu::trim(op::last_dir));
    runtime_units::write_line(unit, "   ");
    runtime_units::close(unit);
  }
  if (!lsu::is_blank(op::start_dir)) gui::IOsDirChange(lsu::trim(op::start_dir));
}

void main_window() {
  register_resources();
  gui::WindowOpen(gui::WinSysMenu + gui::WinMinMax + gui::WinResizable + gui::WinStatusBar,
                  {.width = 900, .height = 700}, main_menu, "Reciprocal Space Visualizer Program", main_toolbar);
  gui::IGrColourModel(gui::ColourRgb);
  create_statusbar();
  // No contour window exists yet; evento_mousebutdown accepts handles from 1 upward.
  op::contour_handle = -1;
}

void create_statusbar() {
  gui::WindowSelect(0);
  // Shares of the width that hold the labels and values whole.
  gui::WindowStatusParts({1500, 4000, 1250, 1150, 550, 1000, -1}, {0, 1, 0, 1, 0, 1, 0}, gui::StatusShares);
  // Labels stand in parts 1, 3 and 5, and the writers below fill 2, 4 and 6. A change in the order
  // of the parts must be carried into those numbers.
  gui::WindowStatusText(1, "Cell Parameters:");
  gui::WindowStatusText(3, "Space group:");
  gui::WindowStatusText(5, "HKL:");
}

void write_hkl_statusbar(const latx_math_3d::vec3<int>& hkl) {
  std::string text;
  for (int c = 0; c < 3; ++c) {
    if (c > 0) text += "  ";
    // Each index is stripped of its padding, so (1, -2, 13) reads "1  -2  13".
    text += lsu::trim(lsu::adjustl(runtime_format::format_line("(i5)", hkl[static_cast<std::size_t>(c)])));
  }
  gui::WindowSelect(0);
  // Three indices of at most 5 characters and two gaps of 2 make 19, so the limit of 20 cuts
  // nothing.
  gui::WindowStatusText(6, text.substr(0, 20));
}

void write_cell_statusbar(const latx_crystal_metrics::Cell_Type& cell) {
  gui::WindowSelect(0);
  gui::WindowStatusText(2, lsu::trim(runtime_format::format_line("(3f12.4,3f8.2)", cell.lengths, cell.angles)));
}

void write_spgr_statusbar(const latx_crystallographic_symmetry::Space_Group_Type& group) {
  gui::WindowSelect(0);
  std::string text = lsu::trim(lsu::adjustl(group.HM_Symb));
  if (text.empty()) text = lsu::trim(lsu::adjustl(group.Hall_Symb));
  if (text.empty()) text = "Unknown";
  gui::WindowStatusText(4, text);
}

void select_file() {
  std::string directory;
  gui::IOsDirName(directory);
  // The name goes in as a pattern in the current directory and is read afterwards as the chosen
  // path.
  std::string name = directory + op::dir_sep + "*.cfl";
  op::file_name = std::string(150, ' ');
  gui::WSelectFile("Reciprocal Space Visualizer File|*.cfl|", gui::SelectPrompt + gui::SelectChangeDir, name,
                   "Orbiscope Files");
  if (gui::WCommonDialogResult() != 1) {
    op::file_code = std::string(150, ' ');
    return;
  }
  const std::size_t d = name.find_last_of("/\\");
  const std::string base = d == std::string::npos ? name : name.substr(d + 1);
  lsu::set_text(op::file_name, base, 150);
  if (base.empty()) return;
  // The last dot counts, so "scan.v2.cfl" gives the code "scan.v2"; a name without a dot is taken
  // whole.
  const std::size_t dot = base.find_last_of('.');
  lsu::set_text(op::file_code, dot == std::string::npos ? base : base.substr(0, dot), 150);
}

void about() {
  gui::WDialogLoad(DlgAbout);
  gui::WDialogPutString(FieldAboutVersion, version_text);
  gui::WDialogPutString(FieldAboutDate, version_date);
  gui::WDialogPutString(FieldAboutCredit, orsc_resources::about_credit);
  // The texts are put in before the dialog is shown, because a modal dialog holds control until it
  // is closed; it is unloaded after that.
  gui::WDialogShow(gui::DialogModal);
  gui::WDialogUnload(DlgAbout);
}

}  // namespace orsc_init
