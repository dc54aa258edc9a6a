// The reflection table and the readers of the data types 0 to 6, 8 and 9:
// the integer test and transformation of indices, two-theta from the cell
// and the wavelength, and the floors of intensities and sigmas.
#include <algorithm>
#include <cmath>
#include <utility>

#include "corrinta_reduction.h"
#include "latx_math_general.h"
#include "latx_reflections_utilities.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_iostat.h"
#include "runtime_units.h"

namespace corrinta_reduction {

namespace lsu = latx_string_utilities;
namespace rf = runtime_format;
namespace ru = runtime_units;
using runtime_iostat::iostat_end;
using runtime_iostat::iostat_ok;

vec3<int> rounded(const vec3<float>& h) {
  return {static_cast<int>(std::lround(h[0])), static_cast<int>(std::lround(h[1])),
          static_cast<int>(std::lround(h[2]))};
}

float two_theta_of(const vec3<float>& h) {
  const float s = latx_reflections_utilities::hs_r(h, cell);
  return 2.0f * latx_math_general::asind_sp(s * settings.wavelength);
}

void check_reflection(const Raw_Reflection_Type& r, int line_number, std::string_view line) {
  const std::pair<const char*, float> values[] = {
      {"index h", r.hkl[0]},          {"index k", r.hkl[1]},         {"index l", r.hkl[2]},
      {"intensity", r.intensity},      {"sigma", r.sigma},             {"two-theta", r.two_theta},
      {"first angle", r.angle1},       {"second angle", r.angle2},     {"third angle", r.angle3},
      {"wavelength", r.lambda},        {"two-theta", r.sxd_two_theta}, {"absorption", r.absorption},
      {"mean path length", r.tbar}};
  std::string fault;
  for (const auto& [name, value] : values)
    if (fault.empty() && !std::isfinite(value)) fault = std::string("the ") + name + " is not a finite number";
  for (const auto& [name, value] : {std::pair{"intensity", r.intensity}, std::pair{"sigma", r.sigma}})
    if (fault.empty() && std::abs(value) > Max_Intensity)
      fault = std::string("the ") + name + " " + lsu::trim(lsu::adjustl(rf::free_form(value))) + " lies beyond " +
              lsu::trim(lsu::adjustl(rf::free_form(Max_Intensity))) + ", where its square leaves the range of a real";
  if (fault.empty() && std::max({std::abs(r.hkl[0]), std::abs(r.hkl[1]), std::abs(r.hkl[2])}) > Max_Index) {
    fault = std::string("the indices") + (index_change ? " after TRANSF" : "");
    for (const float h : r.hkl) fault += " " + lsu::trim(lsu::adjustl(rf::free_form(h)));
    fault += " lie beyond " + std::to_string(static_cast<int>(Max_Index));
  }
  if (fault.empty()) return;
  stop_message(" => Line " + std::to_string(line_number) + " of the reflection file " + lsu::trim(settings.input_file) +
               ": " + fault);
  stop_message(" =>   " + lsu::trim(line));
  stop_run();
}

void check_weight(const Raw_Reflection_Type& r, int line_number, std::string_view line) {
  if (std::isfinite(1.0f / (r.sigma * r.sigma))) return;
  stop_message(" => Line " + std::to_string(line_number) + " of the reflection file " + lsu::trim(settings.input_file) +
               ": the sigma " + lsu::trim(lsu::adjustl(rf::free_form(r.sigma))) +
               " (after its floor) is below the range of a real for its weight 1/sigma**2");
  stop_message(" =>   " + lsu::trim(line));
  stop_run();
}

namespace detail {

namespace {

bool real_edit(rf::edit kind) {
  return kind == rf::edit::F || kind == rf::edit::E || kind == rf::edit::D || kind == rf::edit::ES ||
         kind == rf::edit::EN || kind == rf::edit::G;
}

// The next data edit of the walk; nullptr at the end of a format without any.
const rf::edit_descriptor* next_data_edit(rf::format_cursor& cursor) {
  for (bool reverted = false;;) {
    const rf::edit_descriptor* ed = cursor.next();
    if (ed == nullptr) {
      if (reverted) return nullptr;
      cursor.revert();
      reverted = true;
      continue;
    }
    if (ed->kind <= rf::edit::A) return ed;
  }
}

}  // namespace

bool reread_real_fields(std::string_view line, const rf::parsed_format& fmt, const std::vector<float*>& items,
                        std::string& message) {
  // The fields' texts: every data edit read as text of its width.
  rf::parsed_format as_text = fmt;
  for (rf::edit_descriptor& ed : as_text.edits)
    if (ed.kind < rf::edit::A && ed.w > 0) ed.kind = rf::edit::A;
  std::vector<std::string> texts(items.size());
  rf::read_formatted(line, as_text, nullptr, std::span<std::string>(texts));
  rf::format_cursor cursor;
  cursor.fmt = &fmt;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const rf::edit_descriptor* ed = next_data_edit(cursor);
    if (ed == nullptr) return true;
    if (items[i] == nullptr || !real_edit(ed->kind)) continue;
    const std::string text = lsu::trim(lsu::adjustl(texts[i]));
    if (text.empty()) continue;
    const std::size_t exponent = text.find_first_of("EeDdQq+-", text[0] == '+' || text[0] == '-' ? 1 : 0);
    const std::string_view significand = std::string_view(text).substr(0, exponent);
    if (significand.find_first_of("0123456789") == std::string_view::npos) {
      message = "the field " + rf::describe(*ed) + " '" + text + "' holds no number";
      return false;
    }
    const bool point = significand.find('.') != std::string_view::npos;
    if (exponent == std::string::npos || point || ed->d <= 0 || cursor.scale != 0 || cursor.blank_zero) continue;
    float value = 0.0f;
    if (!rf::read_fixed_real(text, 0, value)) {
      message = "the field " + rf::describe(*ed) + " '" + text + "' holds a real number beyond range";
      return false;
    }
    *items[i] = value;
  }
  return true;
}

}  // namespace detail

namespace {

// The lines of the reflection file, counted.
struct Input_Lines {
  int line_number = 0;
  bool next(std::string& line) {
    if (ru::read_line(Input_Unit, line) != iostat_ok) return false;
    ++line_number;
    return true;
  }
};

// Says where the data of the reflection file end at a line that is not a
// reflection. A line that begins as a reflection, with a word that begins as
// a number ("1/0" and "1.2.3" among them), is one that cannot be read: it
// stops the run, as a line read by columns that holds a tab does.
void unreadable_line(int line_number, const std::string& line, bool by_columns = true) {
  if (by_columns) check_no_tab(line, line_number);
  const std::string adjusted = lsu::trim(lsu::adjustl(line));
  const bool reflection = lsu::begins_as_number(adjusted.substr(0, adjusted.find(' ')));
  const auto say = reflection ? stop_message : screen;
  say(" => Line " + std::to_string(line_number) + " of the reflection file " + lsu::trim(settings.input_file) +
      (reflection ? " is a reflection whose numbers cannot be read"
                  : " cannot be read as a reflection: the data end there"));
  say(" =>   " + lsu::trim(line));
  if (reflection) stop_run();
}

}  // namespace

void check_no_tab(std::string_view line, int line_number, const std::string& file_kind) {
  const std::size_t tab = line.find('\t');
  if (tab == std::string_view::npos) return;
  stop_message(" => Line " + std::to_string(line_number) + " of the " + file_kind + " " +
               lsu::trim(settings.input_file) + " holds a tab in column " + std::to_string(tab + 1) +
               ": its fields are read by columns, which a tab does not keep (write blanks for it)");
  stop_message(" =>   " + lsu::trim(line));
  stop_run();
}

void check_fields(std::string_view line, const rf::parsed_format& fmt, std::initializer_list<const char*> names,
                  int line_number, const std::string& file_kind) {
  const std::string fault = rf::two_word_field(line, fmt, std::span<const char* const>(names.begin(), names.size()));
  if (fault.empty()) return;
  stop_message(" => Line " + std::to_string(line_number) + " of the " + file_kind + " " +
               lsu::trim(settings.input_file) + ": " + fault);
  stop_message(" =>   " + lsu::trim(line));
  stop_run();
}

namespace {

// A blank line where a layout without an end marker expects a reflection: the
// data end there when nothing but blank lines follows it; a reflection after
// it stops the run, since the blank line would read as a reflection 0 0 0.
void blank_line_ends_data(Input_Lines& in) {
  const int blank = in.line_number;
  std::string line;
  while (in.next(line))
    if (!lsu::is_blank(line)) {
      stop_message(" => Line " + std::to_string(blank) + " of the reflection file " + lsu::trim(settings.input_file) +
                   " is blank, and line " + std::to_string(in.line_number) +
                   " after it holds a reflection: the index h "
                   "is missing");
      stop_run();
    }
}

// The next entry of the table: the count is raised first, and given back
// when the entry is not kept. A file beyond the capacity stops the run.
Raw_Reflection_Type& new_entry() {
  if (reflection_count >= Max_Reflections) {
    stop_message(" => The reflection file " + lsu::trim(settings.input_file) + " holds more than " +
                 std::to_string(Max_Reflections) + " reflections, the most a run takes");
    stop_run();
  }
  ++reflection_count;
  Raw_Reflection_Type& r = raw_reflection_table(reflection_count);
  r = Raw_Reflection_Type{};
  return r;
}
void give_back() { --reflection_count; }

// The settings a data type needs before reading.
void require_cell_and_wavelength() {
  if (!settings.cell_given) {
    stop_message("  => UNIT CELL not GIVEN! Modify your input file.");
    stop_run_keeping_outputs();
  }
  if (!settings.wavelength_given) {
    stop_message("  => WAVELENGTH not GIVEN! Modify your input file.");
    stop_run_keeping_outputs();
  }
}

vec3<float> transformed(const vec3<float>& h) { return latx_math_3d::matmul(settings.trans, h); }

// Rule A, the integer test of indices read as reals; false when the reflection is removed.
// Indices that no integer holds are kept as they are, for check_reflection to stop the run at.
bool integer_test(vec3<float>& h, int type) {
  for (const float v : h)
    if (!(std::abs(v) <= Max_Index)) return true;
  if (latx_math_general::zbelongv(h)) {
    if (index_change) {
      h = transformed(h);
    } else {
      const vec3<int> n = rounded(h);
      h = {float(n[0]), float(n[1]), float(n[2])};
    }
    return true;
  }
  if (type != 8 && settings.kvec_given) {
    real_indices = true;
    return true;
  }
  vec3<float> shown = h;
  if (index_change) {
    h = transformed(h);
    if (type != 1 || latx_math_general::zbelongv(h)) return true;
    shown = h;
  }
  screen(rf::format_line("(a,3f8.3)", " => Removed reflection (non-integer): ", shown));
  return false;
}

// Rule B, indices read as integers.
vec3<float> integer_indices(int h, int k, int l) {
  const vec3<float> v{float(h), float(k), float(l)};
  return index_change ? transformed(v) : v;
}

// Rules D and E, the floors.
void floors_d(Raw_Reflection_Type& r) {
  if (r.intensity < 1.0e-4f) r.intensity = 1.0e-4f;
  if (r.sigma < 1.0e-5f) r.sigma = std::sqrt(std::abs(r.sigma));
  if (r.sigma <= 0.0f) r.sigma = 0.004f;
}
void floors_e(Raw_Reflection_Type& r) {
  if (r.intensity <= 0.0f) r.intensity = 0.001f;
  if (r.sigma <= 0.0f) r.sigma = 0.004f;
}

// Two-theta of the data types that read it: recomputed when the control file gave a cell and a wavelength.
bool recompute_two_theta() { return settings.cell_given && settings.wavelength_given; }

// Data type 0: "(3i4,2f8.2)", ended by 0 0 0 or a blank line.
void read_shelx_like() {
  require_cell_and_wavelength();
  Input_Lines in;
  std::string line;
  while (in.next(line)) {
    Raw_Reflection_Type& r = new_entry();
    int h = 0, k = 0, l = 0;
    if (read_reflection_line(line, rf::cached_format("(3i4,2f8.2)"), nullptr, h, k, l, r.intensity, r.sigma) !=
        iostat_ok) {
      give_back();
      return unreadable_line(in.line_number, line);
    }
    if (lsu::is_blank(line)) return give_back();
    check_fields(line, rf::cached_format("(3i4,2f8.2)"), {"index h", "index k", "index l"}, in.line_number);
    if (h == 0 && k == 0 && l == 0) return give_back();
    check_fields(line, rf::cached_format("(3i4,2f8.2)"), {"index h", "index k", "index l", "intensity", "sigma"},
                 in.line_number);
    r.hkl = integer_indices(h, k, l);
    r.two_theta = two_theta_of(r.hkl);
    check_reflection(r, in.line_number, line);
    floors_d(r);
    check_weight(r, in.line_number, line);
  }
}

// Data type 1: five numbers in free format a reflection, over as many lines as they take.
void read_free_format() {
  require_cell_and_wavelength();
  Input_Lines in;
  std::string last;
  int first_line = 0;  // the line where the reflection being read begins
  const rf::record_source source = [&](std::string& line) {
    if (!in.next(line)) return false;
    last = line;
    if (first_line == 0 && !lsu::is_blank(line)) first_line = in.line_number;
    return true;
  };
  for (;;) {
    first_line = 0;
    Raw_Reflection_Type& r = new_entry();
    vec3<float> h{};
    int taken = 0;
    const int status = rf::read_list_counted(source, nullptr, taken, std::span<float>(h), r.intensity, r.sigma);
    if (status != iostat_ok && status != iostat_end) {
      give_back();
      return unreadable_line(in.line_number, last, false);
    }
    // A reflection that the end of the file, a "/" or an empty value between
    // commas leaves short of its five numbers is no reflection; a last line
    // 0 0 0, the end line of a SHELX file cut to its indices, ends the data.
    const bool end_line = status == iostat_end && h == vec3<float>{} && r.intensity == 0.0f && r.sigma == 0.0f;
    if (taken > 0 && taken < 5 && !end_line) {
      static const char* const names[] = {"index h", "index k", "index l", "intensity", "sigma"};
      stop_message(" => Line " + std::to_string(in.line_number) + " of the reflection file " +
                   lsu::trim(settings.input_file) + ": the reflection begun on line " + std::to_string(first_line) +
                   " has no " + names[taken] + (status == iostat_end ? ": the file ends before it" : ""));
      stop_message(" =>   " + lsu::trim(last));
      stop_run();
    }
    // The indices 0 0 0 are no reflection: the end line of a SHELX file,
    // written with its intensity and sigma 0, ends the data as in type 0.
    if (status != iostat_ok || taken == 0 || h == vec3<float>{}) {
      give_back();
      return;
    }
    if (!integer_test(h, 1)) {
      give_back();
      continue;
    }
    r.hkl = h;
    r.two_theta = two_theta_of(r.hkl);
    check_reflection(r, in.line_number, last);
    floors_d(r);
    check_weight(r, in.line_number, last);
  }
}

// The one-line layouts of real indices with four angles (data types 5, 6 and 9).
void read_real_indices_by(const std::string& format, int type) {
  Input_Lines in;
  std::string line;
  const rf::parsed_format& fmt = rf::cached_format(format);
  while (in.next(line)) {
    Raw_Reflection_Type& r = new_entry();
    vec3<float> h{};
    float theta = 0.0f;
    if (read_reflection_line(line, fmt, nullptr, r.numor, std::span<float>(h), r.intensity, r.sigma, theta, r.angle1,
                             r.angle2, r.angle3) != iostat_ok) {
      give_back();
      return unreadable_line(in.line_number, line);
    }
    if (lsu::is_blank(line)) {
      give_back();
      return blank_line_ends_data(in);
    }
    check_fields(line, fmt, {"scan number", "index h", "index k", "index l", "intensity", "sigma", "theta", "omega",
                             "chi", "phi"},
                 in.line_number);
    r.two_theta = theta;
    if (!integer_test(h, type)) {
      give_back();
      continue;
    }
    r.hkl = h;
    if (recompute_two_theta()) r.two_theta = two_theta_of(r.hkl);
    check_reflection(r, in.line_number, line);
    floors_e(r);
    check_weight(r, in.line_number, line);
  }
}

// Data type 2: the two-line file, "(i6,3f7.3,2f10.2,3f8.2)" and a line skipped.
void read_two_line_file() {
  require_cell_and_wavelength();
  const std::string format = "(i6,3f7.3,2f10.2,3f8.2)";
  lsu::set_text(line_buffer, format, 132);
  Input_Lines in;
  std::string line, second;
  while (in.next(line)) {
    Raw_Reflection_Type& r = new_entry();
    vec3<float> h{};
    if (read_reflection_line(line, rf::cached_format(format), nullptr, r.numor, std::span<float>(h), r.intensity,
                             r.sigma, r.angle1, r.angle2, r.angle3) != iostat_ok) {
      give_back();
      return unreadable_line(in.line_number, line);
    }
    if (lsu::is_blank(line)) {
      give_back();
      return blank_line_ends_data(in);
    }
    check_fields(line, rf::cached_format(format), {"scan number", "index h", "index k", "index l", "intensity", "sigma",
                                                   "gamma", "nu", "phi"},
                 in.line_number);
    const bool kept = integer_test(h, 2);
    if (kept) {
      r.hkl = h;
      r.two_theta = two_theta_of(r.hkl);
      check_reflection(r, in.line_number, line);
      floors_e(r);
      check_weight(r, in.line_number, line);
    } else {
      give_back();
    }
    if (!in.next(second)) return;
  }
}

// Data type 3: a reflection file of the refinement program, with its title,
// its format and its wavelength line.
void read_refinement_file() {
  Input_Lines in;
  std::string line;
  if (!in.next(line)) return;
  lsu::set_text(line_buffer, line, 132);
  if (!in.next(line)) return;
  lsu::set_text(line_buffer, line, 132);
  const std::string format = lsu::trim(lsu::adjustl(line));
  if (!in.next(line)) return;
  lsu::set_text(line_buffer, line, 132);
  float wavelength = 0.0f;
  if (rf::read_list(line, wavelength) != iostat_ok) return unreadable_line(in.line_number, line, false);
  // the wavelength that two-theta is recomputed with must give reflections of the cell
  const std::string fault = !recompute_two_theta()    ? std::string()
                            : !(wavelength > 0.0f) ? "a wavelength above 0 is needed"
                                                   : wavelength_fault(wavelength);
  if (!fault.empty()) {
    stop_message(" => Line " + std::to_string(in.line_number) + " of the reflection file " +
                 lsu::trim(settings.input_file) + ": " + fault);
    stop_message(" =>   " + lsu::trim(line));
    stop_run();
  }
  settings.wavelength = wavelength;
  const rf::parsed_format& fmt = rf::cached_format(format);
  if (fmt.iostat != iostat_ok) {
    screen(" => The format line of the reflection file is not a format: " + format);
    return;
  }
  while (in.next(line)) {
    Raw_Reflection_Type& r = new_entry();
    int h = 0, k = 0, l = 0, code = 0;
    std::array<float, 4> angles{};
    // a format of fewer fields than these ends the record early: the fields it read stand
    const int status = read_reflection_line(line, fmt, nullptr, h, k, l, r.intensity, r.sigma, code,
                                            std::span<float>(angles));
    if (status != iostat_ok && status != runtime_iostat::iostat_eor && status != iostat_end) {
      give_back();
      return unreadable_line(in.line_number, line);
    }
    if (lsu::is_blank(line)) {
      give_back();
      return blank_line_ends_data(in);
    }
    check_fields(line, fmt, {"index h", "index k", "index l", "intensity", "sigma", "code", "two-theta", "omega", "chi",
                             "phi"},
                 in.line_number);
    r.two_theta = angles[0];
    r.angle1 = angles[1];
    r.angle2 = angles[2];
    r.angle3 = angles[3];
    r.hkl = integer_indices(h, k, l);
    if (recompute_two_theta()) r.two_theta = two_theta_of(r.hkl);
    check_reflection(r, in.line_number, line);
    floors_e(r);
    check_weight(r, in.line_number, line);
  }
}

// Data type 4: the one-line file of integer indices, ended by a scan number 0.
void read_integer_indices_file() {
  Input_Lines in;
  std::string line;
  while (in.next(line)) {
    Raw_Reflection_Type& r = new_entry();
    int h = 0, k = 0, l = 0;
    if (read_reflection_line(line, rf::cached_format("(i6,3i4,2f10.2,4f8.2)"), nullptr, r.numor, h, k, l, r.intensity,
                             r.sigma, r.two_theta, r.angle1, r.angle2, r.angle3) != iostat_ok) {
      give_back();
      return unreadable_line(in.line_number, line);
    }
    const rf::parsed_format& fmt = rf::cached_format("(i6,3i4,2f10.2,4f8.2)");
    if (lsu::is_blank(line)) return give_back();
    check_fields(line, fmt, {"scan number"}, in.line_number);
    if (r.numor == 0) return give_back();
    check_fields(line, fmt, {"scan number", "index h", "index k", "index l", "intensity", "sigma", "theta", "omega",
                             "chi", "phi"},
                 in.line_number);
    r.hkl = integer_indices(h, k, l);
    if (recompute_two_theta()) r.two_theta = two_theta_of(r.hkl);
    check_reflection(r, in.line_number, line);
    floors_e(r);
    check_weight(r, in.line_number, line);
  }
}

// The format of data type 5 from its first line: the fixed one when the
// tenth character is a point, otherwise the width and decimals of the index
// fields from the columns of the first two points; blank when the line has
// no such points.
std::string real_indices_format(const std::string& first) {
  if (first.size() >= 10 && first[9] == '.') return "(i6,3f6.2,f8.0,f4.0,4f8.2)";
  const std::size_t p1 = first.find('.');
  const std::size_t p2 = p1 == std::string::npos ? p1 : first.find('.', p1 + 1);
  if (p2 == std::string::npos) return "";
  const int p = static_cast<int>(p1) + 1, w = static_cast<int>(p2 - p1), d = w - p + 6;
  if (d < 0 || d > 9 || w > 99 || d >= w) return "";
  const std::string format = "(i6,3f" + std::to_string(w) + "." + std::to_string(d) + ",2f10.2,4f8.2)";
  screen(" => Will use format " + format);
  return format;
}

// Data type 5: the one-line file of real indices.
void read_real_indices_file() {
  std::string first;
  if (ru::read_line(Input_Unit, first) != iostat_ok) return;
  lsu::set_text(line_buffer, first, 132);
  const std::string format = real_indices_format(first);
  if (format.empty()) {
    screen(" => The layout of the reflection file cannot be told from its first line: " + lsu::trim(first));
    return;
  }
  ru::rewind(Input_Unit);
  read_real_indices_by(format, 5);
}

// Data type 8: flipping ratios, "(i8,6f8.3,2f10.2)".
void read_flipping_ratios() {
  require_cell_and_wavelength();
  const std::string format = "(i8,6f8.3,2f10.2)";
  lsu::set_text(line_buffer, format, 132);
  Input_Lines in;
  std::string line;
  while (in.next(line)) {
    Raw_Reflection_Type& r = new_entry();
    vec3<float> h{};
    if (read_reflection_line(line, rf::cached_format(format), nullptr, r.numor, std::span<float>(h), r.angle1,
                             r.angle3, r.angle2, r.intensity, r.sigma) != iostat_ok) {
      give_back();
      return unreadable_line(in.line_number, line);
    }
    if (lsu::is_blank(line)) {
      give_back();
      return blank_line_ends_data(in);
    }
    check_fields(line, rf::cached_format(format), {"scan number", "index h", "index k", "index l", "omega", "gamma",
                                                   "nu", "flipping ratio", "sigma"},
                 in.line_number);
    if (!integer_test(h, 8)) {
      give_back();
      continue;
    }
    r.hkl = h;
    r.two_theta = two_theta_of(r.hkl);
    check_reflection(r, in.line_number, line);
    floors_e(r);
    check_weight(r, in.line_number, line);
  }
}

}  // namespace

void read_reflections() {
  switch (settings.hkl_type) {
    case 0: return read_shelx_like();
    case 1: return read_free_format();
    case 2: return read_two_line_file();
    case 3: return read_refinement_file();
    case 4: return read_integer_indices_file();
    case 5: return read_real_indices_file();
    case 6: return read_real_indices_by("(i4,3f6.2,2f10.2,4f8.2)", 6);
    case 7: return read_sxd_file();
    case 8: return read_flipping_ratios();
    case 9: return read_real_indices_by("(i6,3f10.4,2f10.2,4f8.2)", 9);
    default: return;
  }
}

}  // namespace corrinta_reduction
