// The refinement program's array limits: the dimension dialog 101 and the
// dimension file quarvel.dim it reads and writes back.
#include <array>
#include <string>
#include <vector>

#include "gui_kit.h"
#include "latx_gui_messages.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_iostat.h"
#include "runtime_units.h"
#include "toolbar.h"
#include "toolbar_internal.h"

namespace toolbar {

namespace {

// Lets the user edit four array limits and a window factor that are kept as text in the dimension
// file. set_dimensions drives the work: read_dimensions yields the file's lines plus the numbers
// in them, the modal dialog changes the numbers, and put_limit and put_shorten set them back into
// the same lines before the whole text is written. The limits are known by position, as the first
// four lines, and the factor by its word in a later line. Index k therefore links default limits,
// default lines, dialog fields and file lines, which must keep one order.
constexpr std::array<int, 4> Default_Limits = {50000, 20000, 300, 2000};
constexpr float Default_Shorten = 0.7f;
constexpr int Limit_Fields[4] = {1048, 1049, 1050, 1051};
constexpr int Shorten_Field = 1052;
constexpr std::size_t Line_Width = 512;

// The numbers in these texts repeat Default_Limits and Default_Shorten, because read_dimensions
// returns the defaults without parsing these lines. Change both together.
const std::vector<std::string> Default_Lines = {
    "MaxPOINT  = 50000     ! Maximum number of data points per pattern",
    "MaxREFLX  = 20000     ! Maximum number of reflections",
    "MaxPARAM  =   300     ! Maximum number of free parameters",
    "MaxOVERL  =  2000     ! Maximum number of reflections contributing to a point",
    "shorten   =  0.7      ! Control the size of the window corresponding to the wqvrun program"};

// The lines carry keys and comments through the edit, while the numbers are what the dialog shows.
// read_dimensions hands over at least four lines, which set_dimensions relies on when it indexes
// them.
struct Dimensions {
  std::vector<std::string> lines;
  std::array<int, 4> limits = Default_Limits;
  float shorten = Default_Shorten;
};

// The value field of a limit line: strictly between its first "=" and its
// first "!" after it; npos when there is none.
bool value_field(const std::string& line, std::size_t& e, std::size_t& f) {
  e = line.find('=');
  // The search starts at the "=", so a "!" earlier in the line does not count.
  f = e == std::string::npos ? std::string::npos : line.find('!', e);
  return f != std::string::npos;
}

// The first line from line 5 on that holds "shorten"; the number of lines when none does.
std::size_t shorten_line(const std::vector<std::string>& lines) {
  for (std::size_t k = 4; k < lines.size(); ++k)
    if (lines[k].find("shorten") != std::string::npos) return k;
  return lines.size();
}

Dimensions read_dimensions() {
  Dimensions d;
  if (const int unit = detail::open_to_read(toolbar_state.dim_file); unit >= 0) {
    for (std::string line; runtime_units::read_line(unit, line) == runtime_iostat::iostat_ok;)
      d.lines.push_back(line.substr(0, Line_Width));
    runtime_units::close(unit);
  }
  // With fewer than four lines, or no file to open, all that was read is dropped and the default
  // text takes its place. An OK in the dialog then writes a complete file.
  if (d.lines.size() < 4) {
    d.lines = Default_Lines;
    return d;
  }
  // The key is not checked, only the position counts. A line without a value field, or with an
  // unreadable value, leaves that limit at its default.
  for (std::size_t k = 0; k < 4; ++k) {
    std::size_t e = 0, f = 0;
    int value = 0;
    const std::string& line = d.lines[k];
    if (value_field(line, e, f) &&
        runtime_format::read_list(line.substr(e + 1, f - e - 1), value) == runtime_iostat::iostat_ok)
      d.limits[k] = value;
  }
  const std::size_t s = shorten_line(d.lines);
  float value = 0.0f;
  if (s < d.lines.size()) {
    const std::size_t e = d.lines[s].find('=');
    if (e != std::string::npos &&
        runtime_format::read_list(d.lines[s].substr(e + 1), value) == runtime_iostat::iostat_ok)
      d.shorten = value;
  }
  return d;
}

// A limit into its line: right-aligned in the 7 columns after the "=", the
// key and the comment kept. A field too short for the number, or a number
// wider than 7 columns, widens the field up to the "!" and its blank.
void put_limit(std::string& line, int value) {
  std::size_t e = 0, f = 0;
  if (!value_field(line, e, f)) return;
  std::string number = runtime_format::format_line("(i7)", value);
  // A format of width 7 gives asterisks for a number that does not fit: 12345678 becomes
  // "*******", and its plain digits are taken instead.
  if (number.find('*') != std::string::npos) number = std::to_string(value);
  // In "MaxPOINT  = 50000     !" the "=" is at 10 and the "!" at 22. 22 >= 10 + 2 + 7 holds, so
  // 60000 goes in as "  60000" at columns 11 to 17 and the "!" stays at 22. Blanking first removes
  // digits of the old value that the new one would not cover.
  if (f >= e + 2 + number.size()) {
    line.replace(e + 1, f - e - 2, std::string(f - e - 2, ' '));
    line.replace(e + 1, number.size(), number);
  } else {
    line = line.substr(0, e + 1) + number + " " + line.substr(f);
  }
}

// The window factor into the 7 columns after the "=" of its line; a "!" in
// those columns keeps its comment behind the number.
void put_shorten(std::string& line, float value) {
  const std::size_t e = line.find('=');
  if (e == std::string::npos) return;
  // Six columns and a blank make the seven that are replaced below: 0.7 becomes " 0.700 ".
  const std::string number = runtime_format::format_line("(f6.3)", value) + " ";
  const std::size_t bang = line.find('!', e);
  if (bang != std::string::npos && bang <= e + 7) {
    line = line.substr(0, e + 1) + number + line.substr(bang);
    return;
  }
  // A line that ends soon after its "=" is padded so that all seven columns exist.
  if (line.size() < e + 8) line.resize(e + 8, ' ');
  line.replace(e + 1, 7, number);
}

bool write_dimensions(const Dimensions& d) {
  std::vector<std::string> lines;
  for (const std::string& line : d.lines) lines.push_back(latx_string_utilities::trim(line));
  return detail::write_lines(toolbar_state.dim_file, lines);
}

void register_dimensions_dialog() {
  using namespace gui;
  WDialogRegister({.id = Dimensions_Dialog, .title = "Setting the dimensions of Quarvel Arrays",
                   .fields = {{.id = 1007, .kind = FieldStatic, .caption = "Maximum number of data points per pattern"},
                              {.id = 1048, .kind = FieldIntegerSpin, .beside = true, .width = 10},
                              {.id = 1008, .kind = FieldStatic, .caption = "Maximum number of reflections"},
                              {.id = 1049, .kind = FieldIntegerSpin, .beside = true, .width = 10},
                              {.id = 1009, .kind = FieldStatic, .caption = "Maximum number of free parameters"},
                              {.id = 1050, .kind = FieldIntegerSpin, .beside = true, .width = 10},
                              {.id = 1010, .kind = FieldStatic,
                               .caption = "Maximum number of reflections contributing to a point"},
                              {.id = 1051, .kind = FieldIntegerSpin, .beside = true, .width = 10},
                              {.id = 1013, .kind = FieldStatic,
                               .caption = "Fractional size of the windows reserved for wqvrun"},
                              {.id = 1052, .kind = FieldReal, .beside = true, .format = "(f6.3)", .width = 10},
                              {.id = 1, .kind = FieldPushButton, .caption = "OK", .default_button = true},
                              {.id = 2, .kind = FieldPushButton, .caption = "Cancel"}}});
}

}  // namespace

void set_dimensions() {
  Dimensions d = read_dimensions();
  register_dimensions_dialog();
  gui::WDialogLoad(Dimensions_Dialog);
  for (std::size_t k = 0; k < 4; ++k) gui::WDialogPutInteger(Limit_Fields[k], d.limits[k]);
  gui::WDialogPutReal(Shorten_Field, d.shorten);
  gui::WDialogShow(gui::DialogModal, gui::PlaceCentred, gui::PlaceCentred);
  // Leaving by anything but OK (button 1) keeps the file as it was.
  if (gui::WDialogExitButton() != 1) {
    gui::WDialogUnload(Dimensions_Dialog);
    return;
  }
  // The fields are read before the dialog is unloaded, and the lines change only afterwards.
  for (std::size_t k = 0; k < 4; ++k) gui::WDialogGetInteger(Limit_Fields[k], d.limits[k]);
  double shorten = d.shorten;
  gui::WDialogGetReal(Shorten_Field, shorten);
  d.shorten = static_cast<float>(shorten);
  gui::WDialogUnload(Dimensions_Dialog);
  for (std::size_t k = 0; k < 4; ++k) put_limit(d.lines[k], d.limits[k]);
  // A file without a "shorten" line does not get one added.
  if (const std::size_t s = shorten_line(d.lines); s < d.lines.size()) put_shorten(d.lines[s], d.shorten);
  if (!write_dimensions(d))
    latx_gui_messages::Error_Message(" The dimension file " + toolbar_state.dim_file + " cannot be written");
}

}  // namespace toolbar
