// The visualizer's input file: the structure part, the visualizer keywords,
// the detector block, the reflection list with calculated intensities, and
// the side files of observed reflections, angles and electron-diffraction planes.
#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "gui_kit_messages.h"
#include "latx_crystal_metrics.h"
#include "latx_instrument_data.h"
#include "latx_reflections_utilities.h"
#include "latx_string_utilities.h"
#include "latx_structure_factors.h"
#include "latx_structure_files.h"
#include "latx_sxtal_geometry.h"
#include "orsc_param.h"
#include "orsc_proc.h"
#include "orsc_proc_internal.h"
#include "runtime_format.h"
#include "runtime_system.h"
#include "runtime_units.h"

namespace orsc_proc {

namespace op = orsc_param;
namespace lsu = latx_string_utilities;
namespace cm = latx_crystal_metrics;
namespace ru = latx_reflections_utilities;
namespace sf = latx_structure_factors;
using detail::input_failure;
using detail::write_screen;

namespace {

constexpr std::size_t side_width = 80;  // the width of a line of a side file

// The numbers of a text, at most six, as keyword values are read.
struct Numbers {
  std::array<float, 6> real{};
  std::array<int, 6> integer{};
  int count = 0;
};

Numbers numbers_of(std::string_view text) {
  Numbers n;
  lsu::getnum(text, n.real, n.integer, n.count);
  return n;
}

// The number (from 1) of the first line from `first` on whose first word begins with the keyword,
// comments and blank lines skipped; 0 when there is none. A keyword is the first word of its line:
// a title that speaks of a cell or of a wavelength is no CELL or WAVE line.
int keyword_line(std::span<const std::string> lines, int first, std::string_view keyword) {
  const std::string key = lsu::l_case(keyword);
  for (int i = std::max(first, 1); i <= static_cast<int>(lines.size()); ++i) {
    const std::string line = lsu::l_case(lsu::adjustl(lines[static_cast<std::size_t>(i - 1)]));
    if (lsu::is_blank(line) || line[0] == '!') continue;
    if (line.starts_with(key)) return i;
  }
  return 0;
}

// The numbers after the keyword of the first line it begins.
Numbers key_value(std::span<const std::string> lines, std::string_view keyword) {
  Numbers n;
  int line = keyword_line(lines, 1, keyword);
  if (line > 0) lsu::read_key_value(lines, line, line, keyword, n.real, n.integer, n.count);
  return n;
}

// The rest of the first line that the keyword begins; blank when there is none.
std::string key_text(std::span<const std::string> lines, std::string_view keyword) {
  std::string rest;
  int line = keyword_line(lines, 1, keyword);
  if (line > 0) lsu::read_key_str(lines, line, line, keyword, rest);
  return rest;
}

// A side-file name: the rest of the keyword's line, trailing blanks removed, at most 80 characters.
std::string side_file_name(std::span<const std::string> lines, std::string_view keyword) {
  return lsu::trim(lsu::adjustl(key_text(lines, keyword)).substr(0, side_width));
}

// "(line N of FILE: text)" naming where a keyword was read.
std::string where(int line_number, std::string_view line) {
  return " (line " + runtime_format::free_form(line_number) + " of " + lsu::trim(op::file_name) + ": " +
         lsu::trim(lsu::adjustl(line)) + ")";
}

// The lines of a side file, 80 characters each; false, with the error shown,
// when it is missing or has no lines.
bool side_file_lines(const std::string& name, std::string_view missing_message, std::vector<std::string>& lines) {
  if (!runtime_units::inquire_file(name).exists) {
    input_failure(std::string(missing_message) + " (" + name + ")");
    return false;
  }
  int n = 0;
  lsu::number_lines(name, n);
  if (n <= 0) {
    input_failure("No lines could be read for " + name);
    return false;
  }
  lines.assign(static_cast<std::size_t>(n), std::string(side_width, ' '));
  lsu::reading_lines(name, n, lines);
  return true;
}

// The first word of a text that does not read as one value, with or
// without its deviation; empty when every word does.
std::string unreadable_word(std::string_view text) {
  std::string rest(text), word;
  for (;;) {
    lsu::cutst(rest, nullptr, &word);
    word = lsu::trim(word);
    if (word.empty()) return {};
    std::array<float, 1> value{}, deviation{};
    int count = 0;
    lsu::getnum_std(word, value, deviation, count);
    if (lsu::err_string || count != 1) return word;
  }
}

// Step 5: the CELL lines; cells 2 and 3 built from the second and third. A
// value may carry its deviation, "8.46685(12)", as the structure part reads it.
// A CELL line whose values are not six numbers, all read whole, is refused
// with its line and the value that stopped the reading.
bool read_cells(std::span<const std::string> lines) {
  const int n = static_cast<int>(lines.size());
  op::n_cells = 0;
  int first = 1;
  while (op::n_cells < op::max_cells && first <= n) {
    first = keyword_line(lines, first, "CELL");
    if (first == 0) break;
    std::string rest;
    lsu::read_key_str(lines, first, first, "CELL", rest);
    // A note after the values, from its "!", is no value: the structure part reads the line so too.
    rest = rest.substr(0, rest.find('!'));
    // One place more than a cell takes, so that a seventh number is seen.
    std::array<float, 7> values{}, deviations{};
    int count = 0;
    lsu::getnum_std(rest, values, deviations, count);
    const bool numbers_stop = lsu::err_string && !lsu::is_blank(rest);
    if (lsu::is_blank(rest)) break;
    const std::string line = lines[static_cast<std::size_t>(first - 1)];
    if (numbers_stop) {
      input_failure("A value of the Cell Parameters is not a number: '" + unreadable_word(rest) + "'" +
                    where(first, line));
      return false;
    }
    if (count != 6) {
      input_failure("The number of items for defining the Cell Parameters is wrong" + where(first, line));
      return false;
    }
    const cm::vec3<float> lengths{values[0], values[1], values[2]}, angles{values[3], values[4], values[5]};
    std::string fault = cm::cell_fault(lengths, angles);
    cm::Cell_Type cell;
    if (fault.empty()) {
      cm::set_crystal_cell(lengths, angles, cell);
      if (cm::crys_error_flag) fault = lsu::trim(cm::crys_error_message);
    }
    if (!fault.empty()) {
      input_failure("The cell parameters make no cell: " + fault + where(first, line));
      return false;
    }
    op::n_cells += 1;
    if (op::n_cells > 1) op::cells(op::n_cells) = cell;
    if (first >= n) break;
    first += 1;
  }
  if (op::n_cells == 0) {
    input_failure("No cell parameters could be read: the file " + lsu::trim(op::file_name) +
                  " holds no CELL line with six numbers");
    return false;
  }
  return true;
}

// Step 10: the detector block that a "psd_data" line opens.
void read_detector_block(std::span<const std::string> lines) {
  std::size_t k = 0;
  while (k < lines.size() && lsu::trim(lsu::l_case(lsu::adjustl(lines[k]))) != "psd_data") ++k;
  if (k == lines.size()) return;
  auto& det = latx_sxtal_geometry::Detector_Geometry;
  auto& instrument = latx_instrument_data::Current_Instrm;
  instrument.name = lsu::fit_width("J41", 12);
  det = {};
  det.distance = 764.0f;
  det.pixel_h = 2.5f;
  det.pixel_v = 1.5625f;
  det.np_h = 640;
  det.np_v = 256;
  det.kind = 3;
  det.detector_geometry_set = true;
  for (++k; k < lines.size(); ++k) {
    const std::string line = lsu::trim(lsu::l_case(lsu::adjustl(lines[k])));
    if (line.empty() || line[0] == '!' || line[0] == '#') continue;
    const std::string padded = lsu::fit_width(lines[k], 80);
    if (line.starts_with("name_inst")) {
      instrument.name = lsu::fit_width(lsu::adjustl(padded.substr(9)), 12);
    } else if (line.starts_with("nh_nv_pixels")) {
      if (runtime_format::read_list(padded.substr(12), det.np_h, det.np_v) != 0) {
        det.np_h = 640;
        det.np_v = 256;
      }
    } else if (line.starts_with("pixel_mm_hv ")) {
      if (runtime_format::read_list(padded.substr(12), det.pixel_h, det.pixel_v) != 0) {
        det.pixel_h = 2.5f;
        det.pixel_v = 1.5625f;
      }
    }
  }
}

// Step 11: the reflection file, one record a line.
bool read_reflection_file(std::span<const std::string> lines, std::vector<std::string>& hkl_lines) {
  op::points_file = lsu::fit_width(side_file_name(lines, "HKLFIL"), 150);
  if (!side_file_lines(lsu::trim(op::points_file), "Reflection file not found. Please check it!", hkl_lines))
    return false;
  const int n = static_cast<int>(hkl_lines.size());
  ru::init_reflist(op::reflections, n);
  for (int i = 1; i <= n; ++i) {
    const Numbers v = numbers_of(hkl_lines[static_cast<std::size_t>(i - 1)]);
    ru::Reflection_Record_Type& r = op::reflections.Ref(i);
    if (v.count == 5 || v.count == 6) {
      r.h = {v.integer[0], v.integer[1], v.integer[2]};
      r.f_obs = v.real[3];
      r.f_calc = v.count == 6 ? v.real[4] : 0.0f;
      r.sigma_f_obs = v.real[v.count - 1];
    }
    r.s = ru::hs_i({v.integer[0], v.integer[1], v.integer[2]}, op::cells(1));
  }
  return true;
}

// The three-letter code of the structure-factor routines for the radiation.
std::string scattering_code() {
  if (lsu::text_index(op::radiation, "neu") > 0) return "NUC";
  if (lsu::text_index(op::radiation, "elec") > 0) return "ELE";
  return "XRA";
}

// Step 12: calculated intensities of the reflections, for a file with atoms;
// false, with the message of the structure-factor module shown, when they
// cannot be calculated (an atom of no scattering factor).
bool calculated_intensities(const std::vector<std::string>& hkl_lines, const std::string& input) {
  const std::string code = scattering_code();
  const bool regenerate = hkl_lines.empty() || numbers_of(hkl_lines.back()).count != 5;
  const auto calculated = [&input] {
    if (!sf::sf_error) return true;
    input_failure(lsu::trim(sf::sf_error_text) + " (the atoms of " + input + ")");
    return false;
  };
  sf::init_err_sfac();
  if (regenerate) {
    int num = 0;
    ru::hkl_gen_sxtal_list(op::cells(1), op::space_group, 0.0001f, 1.0f / op::d_min, num, op::reflections);
    sf::Setup_Structure_Factors(op::reflections, op::atoms, op::space_group, code);
    if (!calculated()) return false;
    sf::Calc_Structure_Factors(op::atoms, op::space_group, op::reflections, code);
    return calculated();
  }
  sf::Setup_Form_Factors(op::atoms, code, code == "XRA" ? std::optional<float>(op::wavelength) : std::nullopt);
  if (!calculated()) return false;
  for (int i = 1; i <= op::reflections.nref; ++i) {
    ru::Reflection_Record_Type& r = op::reflections.Ref(i);
    float value = 0.0f;
    sf::Calc_SF_Hkl("S", code, r.h, r.s * r.s, op::atoms, op::space_group, value);
    r.f_calc = value;
  }
  return calculated();
}

// Step 13: the observed-reflection file; its lines of four numbers.
bool read_observed_file(std::span<const std::string> lines) {
  op::refl_file = lsu::fit_width(side_file_name(lines, "REFFIL"), 150);
  const std::string name = lsu::trim(op::refl_file);
  std::vector<std::string> obs_lines;
  if (!side_file_lines(name, "Reflection file not found. Please check it!", obs_lines)) return false;
  gui::WCursorShape(gui::CursorBusy);
  std::vector<op::Obs_Reflection_Type> kept;
  for (const std::string& line : obs_lines) {
    const Numbers v = numbers_of(line);
    if (v.count != 4) continue;
    op::Obs_Reflection_Type p;
    p.hkl = {v.real[0], v.real[1], v.real[2]};
    p.intensity = v.real[3];
    kept.push_back(p);
  }
  gui::WCursorShape(gui::CursorArrow);
  if (kept.empty()) {
    input_failure("No valid reflections information could be read for " + name);
    return false;
  }
  op::n_file_points = static_cast<int>(kept.size());
  op::file_points.allocate(latx::bounds{1, op::n_file_points});
  for (int i = 1; i <= op::n_file_points; ++i) op::file_points(i) = kept[static_cast<std::size_t>(i - 1)];
  return true;
}

// Steps 14 and 15: a keyword that takes exactly one number, when it has any.
bool single_value(std::span<const std::string> lines, std::string_view keyword, std::string_view message,
                  Numbers& v) {
  v = key_value(lines, keyword);
  if (v.count >= 1 && v.count != 1) {
    input_failure(message);
    return false;
  }
  return true;
}

// The planes of the table whose normal u1 x u2 is zero: a modulus not above
// zero, or u1 and u2 parallel.
int first_plane_without_normal() {
  for (int p = 1; p <= op::n_ed_planes; ++p) {
    const op::ED_Plane_Type& plane = op::ed_planes(p);
    const double s = std::sin(plane.angle_u1u2 * M_PI / 180.0);
    if (!(plane.mod_u1 > 0.0f) || !(plane.mod_u2 > 0.0f) || !(std::abs(s) > 1.0e-4)) return p;
  }
  return 0;
}

// Step 16: the electron-diffraction planes file and its listing.
bool read_ed_file(std::span<const std::string> lines) {
  op::ed_file = lsu::fit_width(side_file_name(lines, "ELDFIL"), 150);
  const std::string name = lsu::trim(op::ed_file);
  if (!runtime_units::inquire_file(name).exists) {
    input_failure("Electron diffraction file not found. Please check it! (" + name + ")");
    return false;
  }
  int unit = -1;
  lsu::get_logunit(unit);
  runtime_units::open_options options;
  options.status = "old";
  options.action = "read";
  options.position = "rewind";
  std::string why;
  if (unit < 0 || runtime_units::open(unit, name, options, &why) != 0) {
    input_failure("The electron diffraction file " + name + " cannot be opened: " + why);
    return false;
  }
  read_input_ed(unit);
  runtime_units::close(unit);
  if (const int p = first_plane_without_normal(); p > 0) {
    input_failure("The reciprocal plane " + runtime_format::free_form(p) + " of " + name +
                  " has no normal: its basis vectors need positive lengths and an angle other than 0 or 180 degrees");
    return false;
  }
  write_screen(" => List of processed Electron Diffraction reciprocal experimental planes");
  write_screen("   u1-Module    u2-Module (u1^u2)Angle    Ref.Angle    Cent.Type");
  for (int p = 1; p <= op::n_ed_planes; ++p) {
    const op::ED_Plane_Type& e = op::ed_planes(p);
    write_screen(runtime_format::format_line("(4f13.4,10x,a)", e.mod_u1, e.mod_u2, e.angle_u1u2, e.ref_angle,
                                             e.centring.substr(0, 1)));
  }
  op::ed_data = true;
  op::geometry = 5;
  return true;
}

// Words filled by the values of an angle line, by geometry 0 to 4.
struct Angle_Layout {
  std::vector<int> words;
  const char* message;
};
const std::array<Angle_Layout, 5> angle_layouts = {{
    {{3, 4, 5}, "Error reading the angles for (bisecting geometry)"},
    {{1, 3, 4, 5}, "Error reading the angles for (4C+0D)"},
    {{1, 3, 4, 5, 6, 7}, "Error reading the angles for (4C+2D)"},
    {{1, 2, 3}, "Error reading the angles for (NB+0D)"},
    {{1, 2, 3, 6, 7}, "Error reading the angles for (NB+2D)"},
}};

// Step 17: the angle file, one spot a line.
bool read_angle_file(std::span<const std::string> lines) {
  op::points_file = lsu::fit_width(side_file_name(lines, "ANGFIL"), 150);
  const std::string name = lsu::trim(op::points_file);
  std::vector<std::string> ang_lines;
  if (!side_file_lines(name, "Reflection file not found. Please check it!", ang_lines)) return false;
  op::n_file_points = static_cast<int>(ang_lines.size());
  op::angle_records.allocate(latx::bounds{1, op::n_file_points});
  if (op::geometry < 0 || op::geometry > 5) {
    input_failure("Diffractometer Geometry not known!");
    return false;
  }
  if (op::geometry == 5) {
    op::angles_data = true;
    return true;
  }
  const Angle_Layout& layout = angle_layouts[static_cast<std::size_t>(op::geometry)];
  for (int i = 1; i <= op::n_file_points; ++i) {
    const Numbers v = numbers_of(ang_lines[static_cast<std::size_t>(i - 1)]);
    if (v.count != static_cast<int>(layout.words.size())) {
      input_failure(std::string(layout.message) + " (line " + runtime_format::free_form(i) + " of " + name + ")");
      return false;
    }
    for (std::size_t k = 0; k < layout.words.size(); ++k)
      op::angle_records(i).w[static_cast<std::size_t>(layout.words[k] - 1)] = v.real[k];
  }
  op::angles_data = true;
  return true;
}

// Steps 3 to 17; false at the first failure (shown already).
bool read_all() {
  const std::string input = lsu::trim(op::file_name);
  if (!runtime_system::file_exists(input)) {
    input_failure("The file " + input + " does not exist");
    return false;
  }
  latx_structure_files::File_List_Type file_list;
  latx_structure_files::init_err_strfiles();
  latx_structure_files::Read_Structure_File(input, op::cells(1), op::space_group, op::atoms, "CFL", std::nullopt,
                                            nullptr, &file_list);
  if (file_list.nlines == 0) {
    input_failure("The file " + input + " contains nothing");
    return false;
  }
  std::vector<std::string> lines;
  for (const std::string& line : file_list.line) lines.push_back(line.substr(0, 132));

  lsu::set_text(op::title, lsu::adjustl(key_text(lines, "TITLE")), 80);
  if (!read_cells(lines)) return false;
  // The cell, space group and atoms of the structure part as its reader left them.
  if (latx_structure_files::err_strfiles) {
    input_failure(lsu::trim(lsu::adjustl(latx_structure_files::err_strfiles_mess)) + " (in " + input + ")");
    return false;
  }
  if (lsu::is_blank(op::space_group.Laue_Symb))
    lsu::set_text(op::laue_class, lsu::adjustl(key_text(lines, "LAUE")), 5);
  op::radiation = lsu::fit_width(lsu::l_case(lsu::adjustl(key_text(lines, "RADIATION"))), 10);

  op::d_max = 50.0f;
  op::d_min = 1.0f;
  Numbers v = key_value(lines, "D_MIN");
  if (v.count < 1) v = key_value(lines, "DMIN");
  if (v.count >= 1) op::d_min = v.real[0];
  if (!(op::d_min > 0.0f) || !std::isfinite(op::d_min)) {
    input_failure("The resolution d_min must be a positive number of angstroms, not " +
                  runtime_format::free_form(op::d_min));
    op::d_min = 1.0f;
    return false;
  }
  const float s = 1.0f / op::d_min;
  for (int j = 1; j <= 3; ++j) {
    op::xyz_limits(j, 1) = -s;
    op::xyz_limits(j, 2) = s;
  }

  op::wavelength = 1.54056f;
  v = key_value(lines, "WAVE");
  if (v.count > 1) {
    input_failure("Error reading the Wavelength");
    return false;
  }
  if (v.count == 1) {
    op::wavelength = v.real[0];
  } else {
    v = key_value(lines, "LAMBDA");
    if (v.count >= 1) op::wavelength = v.real[0];
  }

  read_detector_block(lines);

  std::vector<std::string> hkl_lines;
  if (!side_file_name(lines, "HKLFIL").empty() && !read_reflection_file(lines, hkl_lines)) return false;
  if (op::atoms.natoms >= 1 && !calculated_intensities(hkl_lines, input)) return false;
  if (!side_file_name(lines, "REFFIL").empty() && !read_observed_file(lines)) return false;

  op::det_distance = 0.0f;
  if (!single_value(lines, "DETSAMP", "Error reading the Distance between Detector and Sample", v)) return false;
  if (v.count == 1) op::det_distance = v.real[0];
  op::geometry = -1;
  if (!single_value(lines, "DIFGEOM", "Error reading the Diffractometer Geometry", v)) return false;
  if (v.count == 1) op::geometry = v.integer[0];

  if (!side_file_name(lines, "ELDFIL").empty() && !read_ed_file(lines)) return false;
  if (!side_file_name(lines, "ANGFIL").empty() && !read_angle_file(lines)) return false;
  return true;
}

}  // namespace

void read_input_file() {
  op::input_error = false;
  op::angles_data = false;
  op::ed_data = false;
  write_screen("");
  write_screen("-------------------------------------------------");
  write_screen("-----  Output screen of the program Orbiscope  -----");
  write_screen("-------------------------------------------------");
  write_screen("");
  if (lsu::is_blank(op::file_name)) {
    op::input_error = true;
    return;
  }
  read_all();
}

}  // namespace orsc_proc
