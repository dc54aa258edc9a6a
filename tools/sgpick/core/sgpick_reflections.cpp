// Readers of sgpick's reflection files.
#include "sgpick_reflections.h"

#include <algorithm>
#include <span>

#include "latx_gui_messages.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "sgpick_settings.h"

namespace sgpick_reflections {

namespace {

namespace str = latx_string_utilities;
using sgpick_settings::left_justified;

std::string lower(std::string_view text) { return str::l_case(text); }

// A value without the single quotes that enclose it.
std::string unquoted(std::string value) {
  if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'') return value.substr(1, value.size() - 2);
  return value;
}

// The value after the item name on a line that begins (left-justified) with the name.
std::string after_item(const std::string& line) {
  const std::string text = left_justified(line);
  const std::size_t end = text.find(' ');
  return end == std::string::npos ? std::string() : left_justified(text.substr(end)).substr(0, 64);
}

// A reflection line that does not read ends the list; the user is told which one.
void report_unreadable(const std::string& name, std::size_t line_number) {
  latx_gui_messages::Warning_Message("Line " + std::to_string(line_number) + " of the reflection file " + name +
                                     " cannot be read: the reflections before it are used");
}

// A reflection line that does not hold the numbers of a reflection (one that
// holds two numbers out of their columns, or a free-format entry left short)
// refuses the file: the user is told which line and which number.
bool refuse_line(const std::string& name, std::size_t line_number, const std::string& fault) {
  latx_gui_messages::Error_Message("Line " + std::to_string(line_number) + " of the reflection file " + name + ": " +
                                   fault);
  return false;
}

const char* const Reflection_Fields[] = {"index h", "index k", "index l", "intensity", "sigma"};

// Whether a SHELX line keeps the columns of its fields, whose writers keep
// them: a field of two numbers is refused. A field left blank, or cut off
// where the line ends, is 0, as the format reads it.
bool keeps_columns(const std::string& line, const std::string& name, std::size_t line_number) {
  const std::string fault =
      runtime_format::two_word_field(line, runtime_format::cached_format("(3i4,2f8.2)"), Reflection_Fields);
  return fault.empty() || refuse_line(name, line_number, fault);
}

// Whether a line of a fixed layout holds no tab: its fields are columns, and
// a tab, as many blanks as each editor makes of it, keeps none; a line with
// one refuses the file.
bool without_tab(const std::string& line, const std::string& name, std::size_t line_number, const char* layout) {
  const std::size_t tab = line.find('\t');
  return tab == std::string::npos ||
         refuse_line(name, line_number,
                     "a tab in column " + std::to_string(tab + 1) + ": the fields of " + layout +
                         " are read by columns, which a tab does not keep (write blanks for it)");
}

// Whether a free-format read took every number of its entry: the end of the
// file, a "/" or an empty value between commas leaves the rest without one.
bool took_entry(int taken, int status, std::span<const char* const> names, const std::string& name,
                std::size_t line_number) {
  if (taken == 0 || taken >= static_cast<int>(names.size())) return true;
  return refuse_line(name, line_number,
                     std::string("the reflection has no ") + names[static_cast<std::size_t>(taken)] +
                         (status == runtime_iostat::iostat_end ? ": the file ends before it" : ""));
}

void add(Observed_Reflections_Type& list, const std::array<int, 3>& h, float intensity, float sigma, float tt = 0,
         float fwhm = 0) {
  list.hkl.push_back(h);
  list.intensity.push_back(intensity);
  list.sigma.push_back(sigma);
  list.two_theta.push_back(tt);
  list.fwhm.push_back(fwhm);
  list.good.push_back(0);
  list.n = static_cast<int>(list.hkl.size());
}

void read_powder(const std::vector<std::string>& lines, Observed_Reflections_Type& list, const std::string& name,
                 bool& ok) {
  const auto& st = sgpick_settings::Selection_Settings;
  ok = false;
  list.title = lines.empty() ? std::string() : str::trim(lines[0].substr(0, 80));
  int count = 0;
  if (lines.size() < 2 || runtime_format::read_list(lines[1], count) != runtime_iostat::iostat_ok) {
    latx_gui_messages::Error_Message("Error reading the number of reflections in file " + name);
    return;
  }
  if (count < 5) {
    latx_gui_messages::Error_Message("The number of reflections read " +
                                     runtime_format::format_line_widened("(i2)", count) + " is too low!");
    return;
  }
  std::size_t next = 2;
  const runtime_format::record_source source = [&](std::string& record) {
    if (next >= lines.size()) return false;
    record = lines[next++];
    return true;
  };
  static const char* const entry[] = {"index h", "index k", "index l", "multiplicity", "intensity", "sigma",
                                      "two-theta", "FWHM"};
  for (int i = 1; i <= count; ++i) {
    std::array<int, 3> h{};
    int m = 0, taken = 0;
    float intensity = 0, sigma = 0, tt = 0, fwhm = 0;
    const int status =
        runtime_format::read_list_counted(source, nullptr, taken, h[0], h[1], h[2], m, intensity, sigma, tt, fwhm);
    if ((status == runtime_iostat::iostat_ok || status == runtime_iostat::iostat_end) &&
        !took_entry(taken, status, entry, name, next))
      return;
    if (status != runtime_iostat::iostat_ok || taken == 0) break;
    list.max_intensity = std::max(list.max_intensity, intensity);
    if (tt > st.max_angle + st.n_fwhm * fwhm) break;
    add(list, h, intensity, sigma, tt, fwhm);
  }
  ok = true;
}

bool read_shelx(const std::vector<std::string>& lines, Observed_Reflections_Type& list, const std::string& name) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::array<int, 3> h{};
    float intensity = 0, sigma = 0;
    if (runtime_format::read_formatted(lines[i], "(3i4,2f8.2)", h[0], h[1], h[2], intensity, sigma) !=
        runtime_iostat::iostat_ok) {
      if (!without_tab(lines[i], name, i + 1, "(3i4,2f8.2)")) return false;
      report_unreadable(name, i + 1);
      break;
    }
    if (!keeps_columns(lines[i], name, i + 1)) return false;
    add(list, h, intensity, sigma);
    list.max_intensity = std::max(list.max_intensity, intensity);
  }
  return true;
}

bool read_free(const std::vector<std::string>& lines, Observed_Reflections_Type& list, const std::string& name) {
  std::size_t next = 0;
  const runtime_format::record_source source = [&](std::string& record) {
    if (next >= lines.size()) return false;
    record = lines[next++];
    return true;
  };
  while (next < lines.size()) {
    std::array<int, 3> h{};
    float intensity = 0, sigma = 0;
    int taken = 0;
    const int status = runtime_format::read_list_counted(source, nullptr, taken, h[0], h[1], h[2], intensity, sigma);
    // a last line 0 0 0, the end line of a SHELX file, ends the list
    const bool end_line = status == runtime_iostat::iostat_end && h == std::array<int, 3>{} && intensity == 0 &&
                          sigma == 0;
    if ((status == runtime_iostat::iostat_ok || status == runtime_iostat::iostat_end) && !end_line &&
        !took_entry(taken, status, Reflection_Fields, name, next))
      return false;
    if (status != runtime_iostat::iostat_ok || taken == 0) {
      if (status != runtime_iostat::iostat_ok && status != runtime_iostat::iostat_end) report_unreadable(name, next);
      break;
    }
    add(list, h, intensity, sigma);
    list.max_intensity = std::max(list.max_intensity, intensity);
  }
  return true;
}

bool read_cif(const std::vector<std::string>& lines, Observed_Reflections_Type& list, const std::string& name) {
  bool has_cosines = false;
  std::size_t i = Locate_Cif_Reflections(lines, has_cosines);
  bool first = true;
  while (i < lines.size()) {
    std::array<int, 3> h{};
    float intensity = 0, sigma = 0;
    const char* layout = first && has_cosines ? "(i4,2i5,2f9.5)" : "(i4,2i5,2f9.2)";
    if (runtime_format::read_formatted(lines[i], layout, h[0], h[1], h[2], intensity, sigma) !=
        runtime_iostat::iostat_ok) {
      if (!without_tab(lines[i], name, i + 1, layout)) return false;
      if (!str::is_blank(lines[i]) && !lines[i].starts_with("#") && !lines[i].starts_with("loop_"))
        report_unreadable(name, i + 1);
      break;
    }
    if (h[0] == 0 && h[1] == 0 && h[2] == 0) break;
    first = false;
    add(list, h, intensity, sigma);
    list.max_intensity = std::max(list.max_intensity, intensity);
    i += has_cosines ? 2 : 1;
  }
  return true;
}

}  // namespace

std::string Get_Cif_Value(const std::vector<std::string>& lines, std::string_view key) {
  const std::string item = key == "wave" ? "_diffrn_radiation_wavelength" : "_symmetry_cell_setting";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string line = lines[i].substr(0, 256);
    if (!left_justified(line).starts_with(item)) continue;
    std::string value = after_item(line);
    if (key != "wave") return value.starts_with("?") ? std::string() : unquoted(value);
    if (!value.empty() && !value.starts_with("?")) return unquoted(value);
    if (i + 2 < lines.size() && lower(left_justified(lines[i + 1])).starts_with("_diffrn_radiation_wavelength_id")) {
      const std::string next = left_justified(lines[i + 2]);
      return next.substr(0, next.find(' '));
    }
    return {};
  }
  return {};
}

std::size_t Locate_Cif_Reflections(const std::vector<std::string>& lines, bool& has_cosines) {
  has_cosines = false;
  std::size_t i = 0;
  while (i < lines.size() && !lines[i].substr(0, 128).starts_with("_refln_F_squared_sigma")) ++i;
  if (i == lines.size()) return i;
  for (++i; i < lines.size() && lines[i].starts_with("_"); ++i) {
    const std::string name = str::trim(lines[i].substr(0, 128));
    if (name == "_refln_nonius_diffracted_cos_cstar" || name == "_nonius_refln_diffracted_cos_cstar")
      has_cosines = true;
  }
  return i;
}

std::string reflection_file_name() {
  const auto& st = sgpick_settings::Selection_Settings;
  std::string name = str::trim(st.reflection_file);
  const std::size_t separator = name.find_last_of("/\\");
  const std::string base = separator == std::string::npos ? name : name.substr(separator + 1);
  if (!st.cif_chosen && base.find('.') == std::string::npos) name += ".hkl";
  return name;
}

bool Read_Observed_Reflections(Observed_Reflections_Type& list) {
  const auto& st = sgpick_settings::Selection_Settings;
  list = {};
  const std::string name = reflection_file_name();
  std::vector<std::string> lines;
  if (!sgpick_settings::read_text_lines(name, lines)) {
    latx_gui_messages::Error_Message("Sorry, not found the reflection file " + name);
    return false;
  }
  bool ok = true;
  if (st.powder)
    read_powder(lines, list, name, ok);
  else if (st.hkl_format == 2)
    ok = read_cif(lines, list, name);
  else if (st.hkl_format == 1)
    ok = read_free(lines, list, name);
  else
    ok = read_shelx(lines, list, name);
  return ok;
}

}  // namespace sgpick_reflections
