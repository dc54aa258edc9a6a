// The settings of densivue (the plot colours, the level styles and the web
// browser, in $HOME/.qvs/densivue.set) and its last working directory (the
// LastDirectory line of the toolbar's tqv.set, else its own file, in .qvs or,
// written before, in $HOME itself).
#include <array>
#include <string>

#include "densivue_main_window.h"
#include "densivue_state.h"
#include "fourier_words.h"
#include "gui_kit.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_iostat.h"
#include "runtime_system.h"
#include "runtime_units.h"

namespace densivue_main_window {

namespace {

using namespace densivue_state;
namespace lsu = latx_string_utilities;
using fourier_words::Numbers;
using fourier_words::numbers_of;
using runtime_format::format_line;
using runtime_iostat::iostat_ok;

using Colour_Set = std::array<std::array<int, 3>, 20>;

// Red, green and blue of the 20 contour levels. The order matters: triple i goes to palette entry
// 197 + i.
const Colour_Set set_1{{{128, 255, 255}, {55, 255, 255}, {0, 255, 255},  {181, 218, 255}, {77, 166, 255},
                        {6, 131, 255},   {153, 153, 255}, {94, 94, 255}, {0, 0, 249},     {0, 0, 170},
                        {231, 81, 16},   {241, 107, 50},  {255, 128, 0}, {255, 152, 49},  {230, 169, 9},
                        {247, 189, 36},  {249, 205, 89},  {206, 191, 2}, {251, 232, 2},   {254, 240, 73}}};
const Colour_Set set_2{{{68, 120, 57},  {73, 150, 57},  {76, 186, 54}, {44, 252, 3},   {166, 163, 72},
                        {199, 194, 55}, {224, 218, 33}, {250, 242, 0}, {120, 48, 6},   {158, 67, 14},
                        {214, 91, 19},  {250, 144, 82}, {238, 167, 242}, {223, 99, 230}, {226, 50, 235},
                        {242, 3, 255},  {31, 95, 115},  {37, 132, 161}, {18, 161, 204}, {3, 204, 255}}};

// Empty when HOME is not set. The functions that use the settings folder test for this first, as
// the path would otherwise start at the file system's root.
std::string home() { return runtime_system::get_environment_variable("HOME").value_or(""); }

std::string settings_folder() { return lsu::trim(home()) + "/.qvs"; }

// Red is the low byte, then green, then blue: 33023 is 255 + 128 * 256 and gives (255, 128, 0).
void palette_from_packed(int entry, int packed) {
  gui::IGrPaletteRGB(entry, packed & 255, (packed >> 8) & 255, (packed >> 16) & 255);
}

// A text file read line by line, each left-adjusted.
struct Text_File {
  int unit = -1;
  // A file that cannot be opened leaves unit at -1 without any message; next then returns false at
  // once and the destructor has nothing to close.
  explicit Text_File(const std::string& name) {
    lsu::get_logunit(unit);
    if (unit < 0 || runtime_units::open(unit, name, {.status = "old", .action = "read"}) != iostat_ok) unit = -1;
  }
  ~Text_File() {
    if (unit >= 0) runtime_units::close(unit);
  }
  // Blank lines and comments are returned too; next_data is the variant that skips them.
  bool next(std::string& line) {
    if (unit < 0 || runtime_units::read_line(unit, line) != iostat_ok) return false;
    line = lsu::trim(lsu::adjustl(line));
    return true;
  }
  // The next line that is neither empty nor a comment.
  bool next_data(std::string& line) {
    while (next(line))
      if (!line.empty() && line[0] != '!') return true;
    return false;
  }
};

// The text after the first "=" of a line (the whole line when it has none), left-adjusted.
std::string after_equals(const std::string& line) {
  const auto at = line.find('=');
  return lsu::trim(lsu::adjustl(at == std::string::npos ? line : line.substr(at + 1)));
}

}  // namespace

// Any number other than 2 selects the first set.
void load_level_colour_set(int set) {
  const Colour_Set& colours = set == 2 ? set_2 : set_1;
  for (int i = 0; i < 20; ++i) gui::IGrPaletteRGB(197 + i, colours[i][0], colours[i][1], colours[i][2]);
}

// Fills the same palette entries as load_level_colour_set, so whichever runs last decides the
// colours of the levels.
void load_user_colours() {
  for (int i = 0; i < 20; ++i) {
    const auto& c = plot_view.user_colour[i];
    gui::IGrPaletteRGB(197 + i, c[0], c[1], c[2]);
  }
}

// The two folders are stored before the early returns, so the job has them even without a settings
// file. The file is read by position, in the order in which write_settings puts it: main colours,
// colour set, one line per level, browser.
void read_settings(std::string_view variable) {
  job.settings_dir = home();
  job.program_dir = runtime_system::get_environment_variable(variable).value_or("");
  if (home().empty()) return;
  const std::string name = settings_folder() + "/densivue.set";
  if (!runtime_system::file_exists(name)) return;
  Text_File file(name);
  Plot_View_Type& p = plot_view;
  std::string line;
  if (file.next_data(line)) {
    const Numbers v = numbers_of(line);
    p.background_colour = v.i[0];
    p.foreground_colour = v.i[1];
    if (file.next_data(line)) {
      const Numbers set = numbers_of(line);
      // A line that does not hold exactly one number leaves the current colour set as it was.
      if (set.n == 1) p.colour_set = set.i[0];
      // Level lines are read with next, so a blank or comment line among them would count as a
      // level. The count is tested before reading, which keeps the line after the twentieth level
      // for the browser search. A set outside 1 to 3 has no level lines.
      for (int level = 0; level < 20 && (p.colour_set >= 1 && p.colour_set <= 3) && file.next(line); ++level) {
        const Numbers v = numbers_of(line);
        // Lines of set 3 begin with the packed colour, which shifts the style by one place: "33023
        // 0 1" is a colour, line type 0 and width 1, while the other sets hold just "0 1".
        const int first = p.colour_set == 3 ? 1 : 0;
        if (p.colour_set == 3) {
          const int packed = v.i[0];
          p.user_colour[level] = {packed & 255, (packed >> 8) & 255, (packed >> 16) & 255};
        }
        p.level_style[level].line_type = v.i[first];
        p.level_style[level].width = v.i[first + 1];
      }
      while (file.next_data(line))
        if (line.starts_with("Brow")) {
          job.browser = after_equals(line);
          break;
        }
    }
  }
  // Reached also when the file holds no data lines; the colours already in plot_view are then
  // applied.
  palette_from_packed(0, p.background_colour);
  palette_from_packed(120, p.foreground_colour);
  flags.main_colours = {p.background_colour, p.foreground_colour};
  if (p.colour_set == 2) load_level_colour_set(2);
  if (p.colour_set == 3) {
    load_user_colours();
    p.user_colours_defined = true;
  }
}

// Does nothing without a home folder. Any change to the order or number of the lines written here
// must be matched in read_settings.
void write_settings(std::string_view) {
  if (home().empty()) return;
  // The folder has to exist before the open, which can create the file but not its directory.
  gui::IOsDirMake(settings_folder());
  int unit = -1;
  lsu::get_logunit(unit);
  const std::string name = settings_folder() + "/densivue.set";
  if (unit < 0 || runtime_units::open(unit, name, {.status = "replace", .action = "write"}) != iostat_ok)
    return fail("Cannot write the settings file " + name);
  const Plot_View_Type& p = plot_view;
  const auto put = [unit](const std::string& text) { runtime_units::write_line(unit, text); };
  put("!---- Background /Foreground ----!");
  put(format_line("(2i20)", p.background_colour, p.foreground_colour));
  put("!---- Levels ----!");
  put(format_line("(i3)", p.colour_set));
  // The same range test as in read_settings, so that writer and reader agree on whether level
  // lines follow.
  for (int level = 0; level < 20 && p.colour_set >= 1 && p.colour_set <= 3; ++level) {
    const Level_Style& s = p.level_style[level];
    if (p.colour_set == 3) {
      const auto& c = p.user_colour[level];
      // Packs the colour as palette_from_packed unpacks it: (255, 128, 0) is written as 33023.
      put(format_line("(i15,2i5)", c[0] + 256 * c[1] + 65536 * c[2], s.line_type, s.width));
    } else {
      put(format_line("(2i5)", s.line_type, s.width));
    }
  }
  put("!---- Browser for Linux version ----!");
  // Pads the browser text to 150 characters, but a longer one sets its own width and is not cut.
  // The reader trims the padding again.
  put("  Browser = " + lsu::fit_width(job.browser, std::max<std::size_t>(150, job.browser.size())));
  put(" ");
  std::string message;
  // An error that shows up only on closing, when buffered text reaches the disk, is still
  // reported.
  if (runtime_units::close(unit, "keep", &message) != iostat_ok) fail("Cannot write the settings file: " + message);
}

// A mode starting with w or W saves the current directory; any other, the empty one included,
// restores the last one.
void last_directory(std::string_view mode) {
  if (home().empty()) return;
  job.toolbar_dir = home();
  const std::string own = settings_folder() + "/.densivue_dir", toolbar = settings_folder() + "/tqv.set";
  if (!mode.empty() && (mode[0] == 'w' || mode[0] == 'W')) {
    gui::IOsDirMake(settings_folder());
    int unit = -1;
    lsu::get_logunit(unit);
    std::string here;
    gui::IOsDirName(here);
    // Failing to save the directory gives no message, unlike in write_settings.
    if (unit >= 0 && runtime_units::open(unit, own, {.status = "replace", .action = "write"}) == iostat_ok) {
      runtime_units::write_line(unit, lsu::trim(here));
      runtime_units::close(unit);
    }
    return;
  }
  std::string directory, line;
  // The toolbar's file takes precedence by merely existing: densivue's own file is not consulted
  // even if the toolbar's names no directory.
  if (runtime_system::file_exists(toolbar)) {
    Text_File file(toolbar);
    while (file.next(line))
      if (line.find("LastD") != std::string::npos && !after_equals(line).empty()) {
        directory = after_equals(line);
        break;
      }
  } else {
    // Where .qvs holds no last-directory file, the one that a user may hold in the home folder
    // itself, the Unix place of the file before the settings folder, is read.
    const std::string last = runtime_system::file_exists(own) ? own : lsu::trim(home()) + "/.densivue_dir";
    if (runtime_system::file_exists(last)) {
      Text_File file(last);
      if (file.next(line)) directory = line;
    }
  }
  // With no directory found, the job's working directory and the current one stay as they are.
  if (directory.empty()) return;
  job.work_dir = directory;
  gui::IOsDirChange(directory);
}

}  // namespace densivue_main_window
