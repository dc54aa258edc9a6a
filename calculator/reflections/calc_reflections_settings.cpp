// The setting searches: which angle of a nearly orthogonal cell is the
// monoclinic one, and which axis of a nearly cubic cell is the tetragonal one,
// both from the internal agreement of the reflections in trial groups.
#include <array>
#include <cmath>
#include <filesystem>

#include "calc_geometry.h"
#include "calc_reflections.h"
#include "calc_reflections_internal.h"
#include "calc_shell.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_units.h"

namespace calc_reflections {

namespace cs = calc_state;
namespace lsu = latx_string_utilities;
namespace rf = runtime_format;
namespace ru = runtime_units;
using calc_shell::write_screen_and_log;

namespace {

const std::array<const char*, 3> length_labels{"cell_a", "cell_b", "cell_c"};
const std::array<const char*, 3> angle_names{"alfa", "beta", "gamma"};

std::string left(const std::string& text, std::size_t width) { return lsu::fit_width(text, width); }

// A limit of the searches with two decimals and its leading zero (0.50); a
// value too wide for twelve columns in the width it takes.
std::string limit_text(float value) {
  const std::string text = lsu::trim(lsu::adjustl(rf::format_line("(F12.2)", value)));
  return text.find('*') == std::string::npos ? text : rf::format_line("(F0.2)", value);
}

bool deviates(float angle, float limit) { return std::fabs(90.0f - angle) > limit; }

// The winner (smallest value, the earlier on a tie) and the number of others
// exceeding it by more than the ratio.
void decide(const std::array<float, 3>& r, float ratio, int& best, int& exceeding) {
  best = 0;
  for (int i = 1; i < 3; ++i)
    if (r[std::size_t(i)] < r[std::size_t(best)]) best = i;
  exceeding = 0;
  const float rw = r[std::size_t(best)];
  for (int i = 0; i < 3; ++i) {
    if (i == best) continue;
    // With a perfect winner any larger value is a clear excess.
    const float excess = rw > 0.0f ? (r[std::size_t(i)] - rw) / rw : (r[std::size_t(i)] > 0.0f ? 1.0e30f : 0.0f);
    if (excess > ratio) ++exceeding;
  }
}

// The value in five characters; a monoclinic beta of 100 degrees or more, or
// a length of 100 A, takes the characters it needs rather than asterisks.
void cell_line(const char* label, float value, const char* unit, int indent = 5) {
  const float size = std::fabs(value);
  const char* format = size < 99.995f ? "(F5.2)" : size < 999.995f ? "(F6.2)" : "(F9.2)";
  line(std::string(std::size_t(indent), ' ') + ". " + left(label, 6) + " = " + rf::format_line(format, value) + unit);
}

}  // namespace

void search_monoclinic_cell() {
  trace(2, "search_monoclinic_cell");
  // The angles and lengths searched are the cell's: without one there is nothing to search.
  if (!keyword_CELL()) return input_error("  !! CELL keyword mandatory for the Rint calculation procedure !!");
  // The trial groups replace the record, not the symbol: the record is brought
  // up to date with the symbol first so that no later command rebuilds it.
  calc_geometry::update_space_group();
  const auto& p = cs::current_cell.par;
  for (int i = 0; i < 3; ++i) cell_line(length_labels[std::size_t(i)], p[std::size_t(i)], " A");
  for (int i = 0; i < 3; ++i) cell_line(angle_names[std::size_t(i)], p[std::size_t(i + 3)], " deg.");
  line(rf::format_line("(5X,2A)", ". delta_max  = ", limit_text(cs::mono_delta_max)) + " deg.");
  line(rf::format_line("(5X,A,F6.2,A)", ". ratio_Rint = ", 100.0f * cs::mono_ratio_Rint, " %"));
  empty_line();
  const float limit = cs::mono_delta_max;
  auto too_far = [&](int i, std::size_t width, const char* lead) {
    line(std::string(lead) + left(angle_names[std::size_t(i)], width) +
         rf::format_line("(A,F10.5,A)", " (", p[std::size_t(i + 3)], ") too far from 90.0 deg. !! [delta_max = ") +
         limit_text(limit) + "]");
  };
  int deviating = 0;
  for (int i = 0; i < 3; ++i) deviating += deviates(p[std::size_t(i + 3)], limit);
  if (deviating >= 2) {
    for (int i = 0; i < 3; ++i)
      if (deviates(p[std::size_t(i + 3)], limit)) too_far(i, 5, "    => Angle ");
    return;
  }
  if (!calc_shell::flag("FILE")) return input_error("  !! FILE keyword mandatory for the Rint calculation procedure !!");
  const std::array<const char*, 3> groups{"P 2 1 1", "P 1 2 1", "P 1 1 2"};
  std::array<float, 3> r{100.0f, 100.0f, 100.0f};
  bool others_deviate_for_gamma = false;
  for (int c = 0; c < 3; ++c) {
    line("    ..... Check if monoclinic angle is " + left(angle_names[std::size_t(c)], 5));
    bool other_deviates = false;
    for (int o = 0; o < 3; ++o) {
      if (o == c || !deviates(p[std::size_t(o + 3)], limit)) continue;
      other_deviates = true;
      too_far(o, 6, "     => Angle ");
      empty_line();
    }
    if (c == 2) others_deviate_for_gamma = other_deviates;
    if (other_deviates) continue;
    latx_crystallographic_symmetry::Set_SpaceGroup(groups[std::size_t(c)], cs::current_space_group);
    calcul_global_Rint("mono", "out");
    r[std::size_t(c)] = search_Rint;
    line(rf::format_line("(8X,A,F6.2)", " Rint : ", r[std::size_t(c)]));
    empty_line();
  }
  int w = 0, exceeding = 0;
  decide(r, cs::mono_ratio_Rint, w, exceeding);
  if (exceeding != 2 && !others_deviate_for_gamma) {
    line(rf::format_line("(A,F5.2,A)", "   >> No obvious monoclinic angle !! [criteria : ", cs::mono_ratio_Rint, "]"));
    return;
  }
  if (w == 1) {
    write_screen_and_log("   >> Probable monoclinic angle : beta (no transformation)");
    line(rf::format_line("(A,F6.2)", "      Rint : ", r[1]));
  } else {
    line("   >> Probable monoclinic angle : " + left(angle_names[std::size_t(w)], 8) + "=" +
         rf::format_line("(F10.5,A)", p[std::size_t(w + 3)], " deg."));
    line(rf::format_line("(A,F6.2)", "      Rint : ", r[std::size_t(w)]));
    write_screen_and_log(std::string("      > Transformation matrix to get beta monoclinic angle : ") + (w == 0 ? "c a b" : "b c a"));
    const std::array<int, 6> order = w == 0 ? std::array<int, 6>{2, 0, 1, 5, 3, 4} : std::array<int, 6>{1, 2, 0, 4, 5, 3};
    for (int i = 0; i < 6; ++i)
      cell_line(i < 3 ? length_labels[std::size_t(i)] : angle_names[std::size_t(i - 3)], p[std::size_t(order[std::size_t(i)])],
                i < 3 ? " A" : " deg.", 8);
  }
  empty_line();
}

void search_tetragonal_cell() {
  trace(2, "search_tetragonal_cell");
  if (!keyword_CELL()) return input_error("  !! CELL keyword mandatory for the Rint calculation procedure !!");
  const std::string shelx = lsu::trim(HKL_SHELX_file.empty() ? cs::hkl_file.name : HKL_SHELX_file);
  const std::string base = file_stem(shelx);
  const std::array<std::string, 3> results{base + "_abc.hkl", base + "_cab.hkl", base + "_bca.hkl"};
  const std::array<const char*, 3> labels{"abc", "cab", "bca"};
  auto& p = cs::current_cell.par;
  const char* letters[3] = {"a", "b", "c"};
  for (int i = 0; i < 3; ++i) line(rf::format_line("(5X,3A,F10.5,A)", ". ", letters[i], " = ", p[std::size_t(i)], " A"));
  for (int i = 0; i < 3; ++i)
    line(rf::format_line("(5X,3A,F6.2,A)", ". ", left(angle_names[std::size_t(i)], 5), " = ", p[std::size_t(i + 3)], " deg."));
  line(rf::format_line("(5X,2A)", ". delta_max_parameters  = ", limit_text(cs::tetra_delta_max_parameters)) + " A");
  line(rf::format_line("(5X,2A)", ". delta_max_angles      = ", limit_text(cs::tetra_delta_max_angles)) + " deg.");
  line(rf::format_line("(5X,A,F6.2,A)", ". ratio_Rint            = ", 100.0f * cs::tetra_ratio_Rint, " %"));
  empty_line();
  const float mean = (p[0] + p[1] + p[2]) / 3.0f;
  bool stop = false;
  for (int i = 0; i < 3; ++i)
    if (std::fabs(mean - p[std::size_t(i)]) > cs::tetra_delta_max_parameters) {
      line(rf::format_line("(3A,F10.5,A)", "    => Cell parameter ", letters[i], " (", p[std::size_t(i)],
                           ") too far from the others !! [delta_max = ") +
           limit_text(cs::tetra_delta_max_parameters) + " A]");
      stop = true;
    }
  if (stop) return;
  for (int i = 0; i < 3; ++i)
    if (deviates(p[std::size_t(i + 3)], cs::tetra_delta_max_angles)) {
      line("    => Angle " + left(angle_names[std::size_t(i)], 5) +
           rf::format_line("(A,F10.5,A)", " (", p[std::size_t(i + 3)], ") too far from 90.0 deg. !! [delta_max = ") +
           limit_text(cs::tetra_delta_max_angles) + "]");
      stop = true;
    }
  if (stop) return;
  if (!calc_shell::flag("FILE")) return input_error("  !! FILE keyword mandatory for the Rint calculation procedure !!");
  std::array<float, 3> r{};
  std::array<std::string, 3> symbols;
  // Each further setting is c a b of the previous one, written by the
  // transformation routines: the cell, and the reflection file read again.
  const cs::mat3<float> saved_matrix = cs::current_matrix;
  const int saved_number = cs::matrix_number;
  const bool saved_integral = cs::matrix_integral;
  const float saved_determinant = cs::matrix_determinant;
  std::array<std::string, 3> files{shelx, "", ""};
  for (int s = 0; s < 3; ++s) {
    if (s > 0) {
      write_screen_and_log("    >>> Matrix transformation : c a b");
      cs::current_matrix = {};
      cs::current_matrix(1, 3) = cs::current_matrix(2, 1) = cs::current_matrix(3, 2) = 1.0f;
      cs::matrix_number = 0;
      cs::matrix_determinant = 1.0f;
      cs::matrix_integral = true;
      calc_shell::run_handler("transf_cell_parameters");
      calc_geometry::volume_calculation("no_out");
      cs::last_transformed_hkl_file.clear();
      calc_shell::run_handler("transf_HKl_file");
      if (cs::last_transformed_hkl_file.empty()) {
        cs::current_matrix = saved_matrix;
        cs::matrix_number = saved_number;
        cs::matrix_integral = saved_integral;
        cs::matrix_determinant = saved_determinant;
        return;
      }
      files[std::size_t(s)] = cs::last_transformed_hkl_file;
      cs::hkl_file.name = files[std::size_t(s)];
      HKL_SHELX_file = files[std::size_t(s)];
      cs::hkl_file.read_done = false;
      cs::hkl_file.hkl = true;
      cs::hkl_file.cif = false;
      hkl_sorted_by_theta = false;
      READ_AND_SORT_HKL("sort", "no_out");
    }
    cs::SG_search_get = true;
    cs::crystal_system_text = "TETRA";
    search_SPGR("no_out");
    symbols[std::size_t(s)] = lsu::trim(cs::current_space_group.HM_Symb);
    calcul_global_Rint("", "no_out");
    r[std::size_t(s)] = search_Rint;
  }
  cs::current_matrix = saved_matrix;
  cs::matrix_number = saved_number;
  cs::matrix_integral = saved_integral;
  cs::matrix_determinant = saved_determinant;
  for (int s = 0; s < 3; ++s)
    line(rf::format_line("(8X,2A,F6.2,3A)", labels[std::size_t(s)], " setting : Rint = ", r[std::size_t(s)], "   [",
                         symbols[std::size_t(s)], "]"));
  empty_line();
  int w = 0, exceeding = 0;
  decide(r, cs::tetra_ratio_Rint, w, exceeding);
  if (exceeding == 0) {
    line(rf::format_line("(A,F5.2,A)", "   >> No obvious preferential tetragonal axis !! [criteria : ", cs::tetra_ratio_Rint, "]"));
    return;
  }
  // The fourfold axis lies along c of the setting tried: c, b and a of the cell as read.
  const char* axis[3] = {"c", "b", "a"};
  write_screen_and_log(std::string("     >> Probable tetragonal axis : ") + axis[w] + " (setting = " + labels[std::size_t(w)] + ")");
  write_screen_and_log("     >> HKL file : " + results[std::size_t(w)]);
  empty_line();
  // The copy is made directly, never through a command interpreter.
  std::error_code ignored;
  std::filesystem::copy_file(files[std::size_t(w)], results[std::size_t(w)], std::filesystem::copy_options::overwrite_existing,
                             ignored);
}

}  // namespace calc_reflections
