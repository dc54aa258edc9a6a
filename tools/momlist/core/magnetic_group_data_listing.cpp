// The writers of one magnetic space group: the full listing in the standard
// settings or in a setting given by the user, the compact text listing and
// the unformatted records.
//
// Screen and file listings carry the same blocks; on the screen several
// operators, translations or positions share a line (non-advancing writes,
// each line completed by a two-blank write), in a file positions and
// translations come one a line with their numbers.

#include <cmath>

#include "latx_crystallographic_symmetry.h"
#include "latx_math_3d.h"
#include "latx_string_utilities.h"
#include "magnetic_group_data.h"
#include "runtime_format.h"
#include "runtime_units.h"

namespace magnetic_group_data {

namespace {

namespace symm = latx_crystallographic_symmetry;
namespace strings = latx_string_utilities;
using runtime_format::format_line;

// The unit used when the caller gives none; the message about a failed matrix inversion goes there
// too.
constexpr int screen_unit = 6;

void line(int unit, std::string_view text) { runtime_units::write_line(unit, text); }
void open_line(int unit, std::string_view text) { runtime_units::write_no_advance(unit, text); }

// Turns integer numerators over a common denominator into decimals: (1, 2, 0) over 4 gives (0.25,
// 0.5, 0). The denominator must not be zero.
vec3<float> fraction(const vec3<int>& numerators, int denominator) {
  const float d = static_cast<float>(denominator);
  return {static_cast<float>(numerators[0]) / d, static_cast<float>(numerators[1]) / d,
          static_cast<float>(numerators[2]) / d};
}

// With full_number the number keeps its 12 characters, so the symbol starts in column 18 for every
// group; without it the blanks after the number go. The result is brought to 34 characters, which
// puts the OG text that follows it in a fixed column.
std::string bns_text(const Magnetic_Group_Record& g, bool full_number) {
  const std::string number = full_number ? strings::fit_width(g.bns_number_text, 12) : strings::trim(g.bns_number_text);
  return strings::fit_width("BNS:" + number + " " + strings::trim(g.bns_symbol), 34);
}

std::string og_text(const Magnetic_Group_Record& g, bool full_number) {
  const std::string number = full_number ? strings::fit_width(g.og_number_text, 12) : strings::trim(g.og_number_text);
  return strings::fit_width(" OG:" + number + " " + strings::trim(g.og_symbol), 34);
}

// For type 4 only: in the other types the denominator of the shift stays 0 and the division in
// fraction would have no meaning. The callers test the type first.
std::string transformation_symbol(const Magnetic_Group_Record& g) {
  std::string text;
  symm::get_trasfm_symbol(g.og_to_bns_matrix, fraction(g.og_to_bns_shift, g.og_to_bns_shift_denom), text);
  return strings::trim(strings::fit_width(text, 30));
}

// Joins the rotation number, the time reversal sign and the shift in one symbol of at most 30
// characters, without trailing blanks; callers pad it again to the width of their column.
std::string seitz_symbol(int rotation, int reversal, const vec3<int>& shift, int denom) {
  std::string text;
  symm::get_seitz_symbol(rotation, reversal, fraction(shift, denom), text);
  return strings::trim(strings::fit_width(text, 30));
}

std::string translation_symbol(const vec3<float>& t) {
  std::string text;
  symm::get_transl_symbol(t, text);
  return strings::trim(strings::fit_width(text, 30));
}

// The last argument is optional and passed as a pointer: the flag's address asks for the moment
// part as mx,my,mz, and a null pointer leaves the default form.
std::string position_symbol(const mat3<int>& w, const mat3<int>& wm, const vec3<float>& t, bool moment_form) {
  std::string text;
  const bool flag = true;
  symm::get_shubnikov_operator_symbol(w, wm, t, text, moment_form ? &flag : nullptr);
  return strings::trim(strings::fit_width(text, 35));
}

void title_block(int unit, int hyphens, std::string_view title) {
  const std::string rule = "   " + std::string(hyphens, '-') + " ";
  line(unit, "");
  line(unit, rule);
  line(unit, title);
  line(unit, rule);
  line(unit, "");
}

// Prints four operators to a row, on the screen and in a file alike. Each takes 4 + 3 + 2 + 25 =
// 34 characters, so a full row is 136 wide.
void write_operators(int unit, int n, const latx::barray1<int>& rotation, const latx::barray1<vec3<int>>& shift,
                     const latx::barray1<int>& denom, const latx::barray1<int>& reversal) {
  for (int k = 1; k <= n; ++k) {
    open_line(unit, format_line("(A,I3,A,A25)", "   #", k, ": ",
                                seitz_symbol(rotation(k), reversal(k), shift(k), denom(k))));
    if (k % 4 == 0) line(unit, "  ");
  }
  // Ends a row left open, as after operator 6 of 6. When the count is a multiple of 4 the row is
  // already closed and this gives a blank line.
  line(unit, "  ");
}

// In a file each translation has its own line with the decimal values beside the symbol. On the
// screen four share a row, and the last row may stay open: whatever the caller writes next has to
// begin with a line that closes it.
void write_translations(int unit, bool to_file, int n, const latx::barray1<vec3<int>>& translation,
                        const latx::barray1<int>& denom) {
  for (int k = 1; k <= n; ++k) {
    const vec3<float> t = fraction(translation(k), denom(k));
    if (to_file) {
      line(unit, format_line("(A,I3,A,A20,4X,3F8.4)", "   #", k, ": ", translation_symbol(t), t[0], t[1], t[2]));
    } else {
      open_line(unit, format_line("(A,I3,A,A20)", "   #", k, ": ", translation_symbol(t)));
      if (k % 4 == 0) line(unit, "  ");
    }
  }
}

// Rounds to the nearest integer. A conversion alone would cut a product such as 0.9999999 down to
// 0.
int rounded(float x) { return static_cast<int>(std::lround(x)); }

mat3<int> rounded(const mat3<float>& m) {
  mat3<int> r{};
  for (int k = 0; k < 9; ++k) r.e[k] = rounded(m.e[k]);
  return r;
}

mat3<float> real(const mat3<int>& m) {
  mat3<float> r{};
  for (int k = 0; k < 9; ++k) r.e[k] = static_cast<float>(m.e[k]);
  return r;
}

// A setting change in force: P (columns the new basis vectors), its inverse
// and the origin shift p.
struct Setting {
  // P_inv has to be computed before transform_position or setting_symbol is called;
  // write_magnetic_data does this and gives up when P cannot be inverted.
  mat3<float> P{}, P_inv{};
  vec3<float> p{};
  bool direct = true;
};

// A position (W, Wm, t) in the new setting. With x' = P^-1 (x - p) for a
// direct change (x' = P x + p for an inverse one), a position x = W u + t of
// the parameters u becomes W' u' + t' in the new coordinates.
void transform_position(const Setting& s, mat3<int>& w, mat3<int>& wm, vec3<float>& t) {
  using latx_math_3d::matmul;
  // Both directions share one formula, W' = to_new W to_old. A direct change takes P^-1 W P, an
  // inverse one P W P^-1.
  const mat3<float>& to_new = s.direct ? s.P_inv : s.P;
  const mat3<float>& to_old = s.direct ? s.P : s.P_inv;
  // Kept because w is overwritten on the next line, while the direct branch still needs the matrix
  // of the standard setting.
  const mat3<float> w_old = real(w);
  w = rounded(matmul(matmul(to_new, w_old), to_old));
  wm = rounded(matmul(matmul(to_new, real(wm)), to_old));
  if (s.direct) {
    // t' = P^-1 (t + (W - I) p), W the matrix in the standard setting.
    vec3<float> u = latx_math_3d::matmul(w_old, s.p);
    // With P = I, p = (1/4, 0, 0), t = 0 and W = diag(-1, -1, 1), W p is (-1/4, 0, 0) and u
    // becomes (-1/2, 0, 0), which is t' here.
    for (int i = 0; i < 3; ++i) u[i] += t[i] - s.p[i];
    t = latx_math_3d::matmul(s.P_inv, u);
  } else {
    // t' = P t + (I - W') p.
    const vec3<float> pt = latx_math_3d::matmul(s.P, t);
    // At this point w already holds W', as the formula wants. The numbers of the direct example
    // give t' = 0 + 1/4 - (-1/4) = +1/2, the opposite sign, as expected of the opposite change.
    const vec3<float> wp = latx_math_3d::matmul(real(w), s.p);
    for (int i = 0; i < 3; ++i) t[i] = pt[i] + s.p[i] - wp[i];
  }
}

// Brings each component into the cell from 0 to 1: -0.25 becomes 9.75 - 9 = 0.75 and 1.5 becomes
// 11.5 - 11 = 0.5.
vec3<float> modulo_lattice(const vec3<float>& t) {
  vec3<float> r{};
  for (int i = 0; i < 3; ++i) r[i] = t[i] + 10.0f - std::floor(t[i] + 10.0f);
  return r;
}

// The symbol of the setting named in the header of a non-standard listing.
std::string setting_symbol(const Setting& s, const mat3<float>& M) {
  // M is the matrix as the user gave it, with the new basis vectors in its rows, and not its
  // transpose P. The symbol routine gets the tabulated OG-BNS matrix in the same row form.
  std::string text;
  const bool basis_first = true;
  if (s.direct) {
    symm::get_trasfm_symbol(rounded(M), s.p, text, &basis_first);
  } else {
    // The direct change equivalent to the inverse one given: basis M^-1 and
    // origin -P^-1 p.
    mat3<float> M_inv{};
    int status = 0;
    latx_math_3d::matrix_inverse(M, M_inv, status);
    vec3<float> origin = latx_math_3d::matmul(s.P_inv, s.p);
    for (float& x : origin) x = -x;
    symm::get_trasfm_symbol(rounded(M_inv), origin, text, &basis_first);
  }
  return strings::trim(strings::fit_width(text, 50));
}

// Lists every site with its positions, in the standard setting when setting is null and otherwise
// after transforming each position. The first line written also closes a row of translations that
// is still open on the screen.
void wyckoff_block(int unit, bool to_file, const Magnetic_Group_Record& g, bool og, const Setting* setting) {
  line(unit, "  ");
  const char* head = og ? "  Number of OG Wyckoff positions: "
                        : g.group_type == 4 ? "  Number of BNS Wyckoff positions: " : "  Number of Wyckoff positions: ";
  line(unit, format_line("(A,I3)", head, g.site_count));
  for (int s = 1; s <= g.site_count; ++s) {
    // Separates the sites and, on the screen, ends the unfinished row of the site before: 5
    // positions leave 2 in an open row.
    line(unit, "  ");
    line(unit, format_line("(A,I3,A,2I4,A)", "   Wyckoff site #", s, ": ", g.site_orbit_size(s), g.site_multiplicity(s),
                           std::string(1, g.site_letter(s))));
    for (int k = 1; k <= g.site_orbit_size(s); ++k) {
      // Copies, because transform_position changes its arguments in place and the tables must keep
      // the standard setting for later listings.
      mat3<int> w = g.bns_site_xyz(k, s), wm = g.bns_site_moment(k, s);
      vec3<float> t = og ? fraction(g.og_site_shift(k, s), g.og_site_shift_denom(k, s))
                         : fraction(g.bns_site_shift(k, s), g.bns_site_shift_denom(k, s));
      if (setting) {
        transform_position(*setting, w, wm, t);
        // BNS translations are reduced to one cell after the change of setting; OG ones keep their
        // integer part. Positions in the standard setting are printed as tabulated.
        if (!og) t = modulo_lattice(t);
      }
      const std::string symbol = position_symbol(w, wm, t, mxmymz_operators);
      // The file line adds the nine values of each matrix, column after column, and the decimal
      // translation. The screen shows the symbol alone, three to a row of 3 x 44 = 132 characters.
      if (to_file) {
        line(unit, format_line("(A,I3,A,A35,A,9I3,A,9I3,A,3F8.4)", "   #", k, ": ", symbol, "   Cryst:", w.e, "  Mag:",
                               wm.e, "  Tr:", t[0], t[1], t[2]));
      } else {
        open_line(unit, format_line("(A,I3,A,A35)", "   #", k, ": ", symbol));
        if (k % 3 == 0) line(unit, "  ");
      }
    }
  }
}

}  // namespace

void write_magnetic_data(int group_index, std::optional<int> output_unit, const mat3<float>* setting_matrix,
                         const vec3<float>* origin_shift, std::optional<bool> direct,
                         std::optional<std::string_view> description) {
  const Magnetic_Group_Record& g = magnetic_groups(group_index);
  // The layout depends on whether a unit was given and not on its number: passing 6 explicitly
  // prints the file layout on standard output.
  const bool to_file = output_unit.has_value();
  const int unit = output_unit.value_or(screen_unit);

  Setting setting;
  // Both parts are needed. With a matrix alone or an origin shift alone the listing is the
  // standard one.
  const bool transformed = setting_matrix && origin_shift;
  if (transformed) {
    // The user's matrix has the new basis vectors as rows, while the formulas of Setting want them
    // as columns.
    setting.P = latx_math_3d::transpose(*setting_matrix);
    setting.p = *origin_shift;
    setting.direct = direct.value_or(true);
    int status = 0;
    latx_math_3d::matrix_inverse(setting.P, setting.P_inv, status);
    // The test comes before the first line of the listing, so a singular matrix leaves the output
    // unit untouched.
    if (status != 0) {
      line(screen_unit, " => Inversion Matrix Failed in: write_magnetic_data!");
      return;
    }
  }
  std::string in_force = "BNS";
  // The choice counts for type 4 only; the other types have one common description and stay with
  // "BNS". The text is brought to three characters, so "OG" becomes "OG " and matches the
  // comparison further down, which is exact and in capitals.
  if (description && g.group_type == 4) in_force = strings::fit_width(*description, 3);

  line(unit, " ");
  line(unit, "");
  line(unit, format_line("(A,I4)", " Group Ordering Number (BNS): ", group_index));
  line(unit, format_line("(A,I4)", "         Magnetic Group type: ", g.group_type));
  line(unit, "      Magnetic Group Symbols: " + bns_text(g, true) + og_text(g, true));

  const bool type4 = g.group_type == 4;
  // The operators and lattice translations are printed for the standard setting only. In a setting
  // of the user they are replaced by the symbol of the change, and the positions alone are
  // transformed.
  if (!transformed) {
    if (type4) line(unit, "       OG-BNS transformation: " + transformation_symbol(g));
    if (type4)
      title_block(unit, 35, "   Belov-Neronova-Smirnova Description ");
    else
      title_block(unit, 25, "   Common BNS-OG Description ");
    line(unit, format_line("(A,I3)", type4 ? "   Number of BNS operators: " : "   Number of operators: ",
                           g.operator_count));
    write_operators(unit, g.operator_count, g.bns_operator_rotation, g.bns_operator_shift, g.bns_operator_shift_denom,
                    g.bns_operator_reversal);
    line(unit, format_line("(A,I3)", type4 ? "  Number of BNS lattice translations: " : "  Number of lattice translations: ",
                           g.bns_translation_count));
    write_translations(unit, to_file, g.bns_translation_count, g.bns_translation, g.bns_translation_denom);
  } else if (in_force == "BNS") {
    title_block(unit, 59, type4 ? "   Belov-Neronova-Smirnova Description in non-standard setting "
                                : "   Common BNS/OG Description in non-standard setting ");
    line(unit, "   The operators are transformed from the standard setting to: " +
                   setting_symbol(setting, *setting_matrix));
  }
  if (in_force == "BNS") wyckoff_block(unit, to_file, g, false, transformed ? &setting : nullptr);
  // Types 1 to 3 have no OG tables, so nothing below may be reached for them.
  if (!type4) return;

  if (!transformed) {
    line(unit, "  ");
    title_block(unit, 31, "   Opechowski-Guccione Description ");
    line(unit, format_line("(A,I3)", "   Number of OG operators: ", g.operator_count));
    write_operators(unit, g.operator_count, g.og_operator_rotation, g.og_operator_shift, g.og_operator_shift_denom,
                    g.og_operator_reversal);
    line(unit, "  ");
    line(unit, format_line("(A,I3)", "  Number of OG lattice translations: ", g.og_translation_count));
    write_translations(unit, to_file, g.og_translation_count, g.og_translation, g.og_translation_denom);
  } else if (in_force == "OG ") {
    title_block(unit, 57, "   Opechowski-Guccione Description in a non-standard setting ");
    line(unit, "   The operators are transformed from the standard setting to: " +
                   setting_symbol(setting, *setting_matrix));
    wyckoff_block(unit, to_file, g, true, &setting);
  }
  // Closes a row of translations or positions that the screen layout has left open.
  line(unit, "  ");
}

// Prints one item a line whatever the unit, with each count ahead of its items so that a program
// can read the text back. The positions keep the default moment form, independent of
// mxmymz_operators.
void write_magnetic_summary(int group_index, int output_unit) {
  const Magnetic_Group_Record& g = magnetic_groups(group_index);
  const int u = output_unit;
  line(u, format_line("(A,I5)", "Group Number:", group_index) + " " + strings::trim(bns_text(g, false)) + " " +
              strings::trim(og_text(g, false)));
  line(u, format_line("(A,I5)", "Group Type:", g.group_type));
  if (g.group_type == 4) line(u, transformation_symbol(g));

  // One body for both descriptions: og chooses the tables and the headings, while the operator
  // count and the site table are common to the two.
  const auto description = [&](bool og) {
    line(u, format_line("(A,I4)", og ? "# Operators (OG) :" : "# Operators:", g.operator_count));
    for (int k = 1; k <= g.operator_count; ++k)
      line(u, og ? seitz_symbol(g.og_operator_rotation(k), g.og_operator_reversal(k), g.og_operator_shift(k),
                                g.og_operator_shift_denom(k))
                 : seitz_symbol(g.bns_operator_rotation(k), g.bns_operator_reversal(k), g.bns_operator_shift(k),
                                g.bns_operator_shift_denom(k)));
    const int n_translations = og ? g.og_translation_count : g.bns_translation_count;
    line(u, format_line("(A,I4)", og ? "# Lattice vectors (OG):" : "# Lattice vectors:", n_translations));
    for (int k = 1; k <= n_translations; ++k)
      line(u, translation_symbol(og ? fraction(g.og_translation(k), g.og_translation_denom(k))
                                    : fraction(g.bns_translation(k), g.bns_translation_denom(k))));
    line(u, format_line("(A,I4)", og ? "# Wyckoff sites (OG):" : "# Wyckoff sites:", g.site_count));
    for (int s = 1; s <= g.site_count; ++s) {
      line(u, format_line("(A,I3,A,2I4,A)", "Wyckoff site #", s, ": ", g.site_orbit_size(s), g.site_multiplicity(s),
                          std::string(1, g.site_letter(s))));
      for (int k = 1; k <= g.site_orbit_size(s); ++k) {
        const vec3<float> t = og ? fraction(g.og_site_shift(k, s), g.og_site_shift_denom(k, s))
                                 : fraction(g.bns_site_shift(k, s), g.bns_site_shift_denom(k, s));
        line(u, position_symbol(g.bns_site_xyz(k, s), g.bns_site_moment(k, s), t, false));
      }
    }
  };
  description(false);
  // The group type printed near the top tells a reader whether this second part follows.
  if (g.group_type == 4) description(true);
}

// Each write_items call makes one record, so the order and the grouping of the calls are the file
// format: index, type, the two texts of 34 characters, the transformation for type 4, and then the
// descriptions. A program reading the file has to follow the same sequence.
void write_magnetic_record(int group_index, int output_unit) {
  const Magnetic_Group_Record& g = magnetic_groups(group_index);
  const int u = output_unit;
  runtime_units::write_items(u, group_index);
  runtime_units::write_items(u, g.group_type);
  runtime_units::write_items(u, bns_text(g, true));
  runtime_units::write_items(u, og_text(g, true));
  if (g.group_type == 4) runtime_units::write_items(u, transformation_symbol(g));

  const auto description = [&](bool og) {
    // The count has a record of its own: a group with 8 operators gives this record and then 8
    // records of 30 characters.
    runtime_units::write_items(u, g.operator_count);
    for (int k = 1; k <= g.operator_count; ++k)
      runtime_units::write_items(
          u, strings::fit_width(og ? seitz_symbol(g.og_operator_rotation(k), g.og_operator_reversal(k),
                                                  g.og_operator_shift(k), g.og_operator_shift_denom(k))
                                   : seitz_symbol(g.bns_operator_rotation(k), g.bns_operator_reversal(k),
                                                  g.bns_operator_shift(k), g.bns_operator_shift_denom(k)),
                                30));
    const int n_translations = og ? g.og_translation_count : g.bns_translation_count;
    runtime_units::write_items(u, n_translations);
    for (int k = 1; k <= n_translations; ++k)
      runtime_units::write_items(
          u, strings::fit_width(translation_symbol(og ? fraction(g.og_translation(k), g.og_translation_denom(k))
                                                      : fraction(g.bns_translation(k), g.bns_translation_denom(k))),
                                30));
    runtime_units::write_items(u, g.site_count);
    for (int s = 1; s <= g.site_count; ++s) {
      // Orbit size, multiplicity and letter share one record; the orbit size tells how many
      // position records of 35 characters follow before the next site.
      runtime_units::write_items(u, g.site_orbit_size(s), g.site_multiplicity(s), g.site_letter(s));
      for (int k = 1; k <= g.site_orbit_size(s); ++k) {
        const vec3<float> t = og ? fraction(g.og_site_shift(k, s), g.og_site_shift_denom(k, s))
                                 : fraction(g.bns_site_shift(k, s), g.bns_site_shift_denom(k, s));
        runtime_units::write_items(
            u, strings::fit_width(position_symbol(g.bns_site_xyz(k, s), g.bns_site_moment(k, s), t, false), 35));
      }
    }
  };
  description(false);
  if (g.group_type == 4) description(true);
}

}  // namespace magnetic_group_data
