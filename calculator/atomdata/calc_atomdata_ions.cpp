// Magnetic data of the 3d and 4f ions (MAG) and the effective ionic radii of
// Shannon (SHANNON), both selected by the beginning of the ion's name.
#include <algorithm>
#include <string>

#include "calc_atomdata.h"
#include "calc_atomdata_internal.h"
#include "calc_shell.h"
#include "calc_state.h"
#include "latx_string_utilities.h"

namespace calc_atomdata {

namespace lsu = latx_string_utilities;
namespace sh = calc_shell;
using detail::out;
using detail::real_field;

namespace {

// One row of fixed-width fields, each left-aligned and blank-padded.
std::string row(std::initializer_list<std::pair<const char*, int>> fields) {
  // Each field takes exactly its width, so a column starts at the same offset in every row: a 3d
  // row is 4+3+5+5+4+3+4+3 = 31 characters long, a 4f row 38. The cutting in fields relies on
  // this.
  std::string s;
  for (const auto& [text, width] : fields) s += lsu::fit_width(text, std::size_t(width));
  return s;
}

// The fields of a stored row, cut out by their widths.
std::vector<std::string> fields(const std::string& r, std::initializer_list<int> widths) {
  // The widths must be those the row was built with, in the same order. A start beyond the end of
  // the row makes substr throw; a last field that is merely short comes back shorter.
  std::vector<std::string> f;
  std::size_t at = 0;
  for (int w : widths) {
    f.push_back(r.substr(at, std::size_t(w)));
    at += std::size_t(w);
  }
  return f;
}

// These repeat the widths in the row calls of the two table setters below. Change a width in both
// places, or every field after it is cut at the wrong offset.
constexpr std::initializer_list<int> widths_3d = {4, 3, 5, 5, 4, 3, 4, 3};
constexpr std::initializer_list<int> widths_4f = {4, 4, 6, 1, 3, 4, 5, 6, 5};

// The selecting key: the argument's first 4 characters, upper-cased, and
// their length without trailing blanks.
std::string key_of(std::string_view argument, std::size_t& n) {
  // The cut to four characters comes before the trim, so leading blanks use up part of the four.
  // Four is the width of the ion field, which keeps a key from reaching into the next column. An
  // empty argument gives n = 0, which the callers take as "list everything".
  std::string key = lsu::trim(argument.substr(0, std::min<std::size_t>(argument.size(), 4)));
  n = key.size();
  return lsu::u_case(key);
}

}  // namespace

// The moments follow the Lande factor of each ion's ground level (Hund's
// rules), g = 1 + [J(J+1) + S(S+1) - L(L+1)] / 2J(J+1): p_calc_g and p are
// g sqrt(J(J+1)), p_calc_S is 2 sqrt(S(S+1)) and gJ is g J, rounded to the
// digits shown; p_exp is the effective moment measured in salts of the ion.
void set_3d_magnetic_ion_table() {
  // Worked for Ti3+ (2D3/2: S = 1/2, L = 2, J = 3/2): g = 1 + (3.75 + 0.75 - 6) / 7.5 = 4/5, then
  // 0.8 sqrt(3.75) = 1.55 and 2 sqrt(0.75) = 1.73. For the 5D0 ions J is 0 and the formula becomes
  // 0/0, hence the blank g and the moment of 0.
  auto r = [](const char* ion, const char* ec, const char* level, const char* g, const char* pg, const char* s,
              const char* ps, const char* pe) {
    // S is written as the number of unpaired electrons over 2 and left unreduced, as in 2/2 for
    // 3d2 and 4/2 for 3d4. Rows are matched by their beginning, so the ion has to stay the first
    // field.
    return row({{ion, 4}, {ec, 3}, {level, 5}, {g, 5}, {pg, 4}, {s, 3}, {ps, 4}, {pe, 3}});
  };
  magnetic_3d_table = {
      r("Ti3+", "3d1", "2D3/2", "4/5", "1.55", "1/2", "1.73", "1.8"),
      r("V4+", "3d1", "2D3/2", "4/5", "1.55", "1/2", "1.73", "1.8"),
      r("V3+", "3d2", "3F2", "2/3", "1.63", "2/2", "2.83", "2.8"),
      r("Cr3+", "3d3", "4F3/2", "2/5", "0.77", "3/2", "3.87", "3.8"),
      r("V2+", "3d3", "4F3/2", "2/5", "0.77", "3/2", "3.87", "3.8"),
      r("Mn3+", "3d4", "5D0", "", "0", "4/2", "4.90", "4.9"),
      r("Cr2+", "3d4", "5D0", "", "0", "4/2", "4.90", "4.9"),
      r("Fe3+", "3d5", "6S5/2", "2", "5.92", "5/2", "5.92", "5.9"),
      r("Mn2+", "3d5", "6S5/2", "2", "5.92", "5/2", "5.92", "5.9"),
      r("Fe2+", "3d6", "5D4", "3/2", "6.71", "4/2", "4.90", "5.4"),
      r("Co2+", "3d7", "4F9/2", "4/3", "6.63", "3/2", "3.87", "4.8"),
      r("Ni2+", "3d8", "3F4", "5/4", "5.59", "2/2", "2.83", "3.2"),
      r("Cu2+", "3d9", "2D5/2", "6/5", "3.55", "1/2", "1.73", "1.9"),
  };
}

void set_4f_magnetic_ion_table() {
  auto r = [](const char* ion, const char* ec, const char* level, const char* l, const char* s, const char* j,
              const char* g, const char* p, const char* gj) {
    // Fields are left-aligned, so the p and gJ values below ten carry their own leading blank to
    // line up with 10.65 and 10.
    return row({{ion, 4}, {ec, 4}, {level, 6}, {l, 1}, {s, 3}, {j, 4}, {g, 5}, {p, 6}, {gj, 5}});
  };
  magnetic_4f_table = {
      r("Ce3+", "4f1", "2F5/2", "3", "1/2", "5/2", "0.857", " 2.535", " 2.14"),
      r("Pr3+", "4f2", "3H4", "5", "1", "4", "0.8", " 3.578", " 3.2"),
      r("Nd3+", "4f3", "4I9/2", "6", "3/2", "9/2", "0.727", " 3.618", " 3.27"),
      r("Pm3+", "4f4", "5I4", "6", "2", "4", "0.6", " 2.68", " 2.4"),
      r("Sm3+", "4f5", "6H5/2", "5", "5/2", "5/2", "0.286", " 0.845", " 0.71"),
      r("Eu3+", "4f6", "7F0", "3", "3", "0", "", " 0", ""),
      r("Gd3+", "4f7", "8S7/2", "0", "7/2", "7/2", "2", " 7.937", " 7"),
      r("Tb3+", "4f8", "7F6", "3", "3", "6", "1.5", " 9.72", " 9"),
      r("Dy3+", "4f9", "6H15/2", "5", "5/2", "15/2", "1.33", "10.65", "10"),
      r("Ho3+", "4f10", "5I8", "6", "2", "8", "1.25", "10.607", "10"),
      r("Er3+", "4f11", "4I15/2", "6", "3/2", "15/2", "1.20", " 9.58", " 9"),
      r("Tm3+", "4f12", "3H6", "5", "1", "6", "1.167", " 7.56", " 7"),
      r("Yb3+", "4f13", "2F7/2", "3", "1/2", "7/2", "1.143", " 4.536", " 4"),
  };
}

void write_magnetic_ion_data(std::string_view argument) {
  if (calc_state::debug_state.level_2) sh::write_debug_trace(2, "write_magnetic_ion_data");
  // The tables are built on the first request and kept for later ones.
  if (!magnetic_tables_filled) {
    set_3d_magnetic_ion_table();
    set_4f_magnetic_ion_table();
    magnetic_tables_filled = true;
  }
  std::size_t n = 0;
  const std::string key = key_of(argument, n);
  // The key is compared with the start of the row, in upper case on both sides: "fe" selects Fe3+
  // and Fe2+, while "T" finds Ti3+ among the 3d ions and Tb3+ and Tm3+ among the 4f ones.
  auto matches = [&](const std::string& r) { return n == 0 || lsu::u_case(r.substr(0, n)) == key; };
  // The heading waits for the first matching row, so a table without a match prints nothing at
  // all.
  bool first = true;
  for (const std::string& r : magnetic_3d_table) {
    if (!matches(r)) continue;
    if (first) {
      sh::write_screen_and_log("");
      sh::write_screen_and_log("   ion    ec    level   g       p_calc_g     S     p_calc_S   p_exp ");
      sh::write_screen_and_log("");
      first = false;
    }
    const auto f = fields(r, widths_3d);
    out("   " + f[0] + "   " + f[1] + "   " + f[2] + "   " + f[3] + "    " + "   " + f[4] + "   " + f[5] + "    " +
        "     " + f[6] + "     " + f[7]);
  }
  // Reset so that the 4f rows get their own heading, even after 3d rows were listed.
  first = true;
  for (const std::string& r : magnetic_4f_table) {
    if (!matches(r)) continue;
    if (first) {
      sh::write_screen_and_log("");
      sh::write_screen_and_log("   ion    ec     level    L    S    J      g        p       gJ ");
      sh::write_screen_and_log("");
      first = false;
    }
    std::string line;
    for (const std::string& f : fields(r, widths_4f)) line += "   " + f;
    out(line);
  }
}

void set_ionic_radii_table() {
  // The array is allocated once; a further call only overwrites its entries.
  if (!ionic_radii.allocated()) ionic_radii = latx::barray1<Ionic_Radius_Type>(detail::shannon_row_count);
  // ionic_radii counts from 1 and the generated rows from 0, hence the i - 1.
  for (int i = 1; i <= detail::shannon_row_count; ++i) {
    const detail::Ionic_Radius_Row& r = detail::shannon_rows[i - 1];
    Ionic_Radius_Type& t = ionic_radii(i);
    t.ion = lsu::fit_width(r.ion, 4);
    t.ec = lsu::fit_width(r.ec, 4);
    t.CN = lsu::fit_width(r.CN, 5);
    t.SP = lsu::fit_width(r.SP, 2);
    t.CR = r.CR;
    t.IR = r.IR;
  }
}

void write_ionic_radii(std::string_view argument) {
  if (calc_state::debug_state.level_2) sh::write_debug_trace(2, "write_ionic_radii");
  if (!ionic_radii_filled) {
    set_ionic_radii_table();
    ionic_radii_filled = true;
  }
  std::size_t n = 0;
  const std::string key = key_of(argument, n);
  bool first = true;
  for (int i = 1; i <= detail::shannon_row_count; ++i) {
    const Ionic_Radius_Type& r = ionic_radii(i);
    // With n = 0 the comparison is skipped and all 497 rows are listed; otherwise the first n
    // characters of the ion must equal the key.
    if (n > 0 && r.ion.compare(0, n, key) != 0) continue;
    if (first) {
      sh::write_screen_and_log("    ion   ec     CN      SP    CR     IR ");
      sh::write_screen_and_log("");
      first = false;
    }
    out("   " + r.ion + "   " + r.ec + "   " + r.CN + "   " + r.SP + "  " + real_field(r.CR, 7, 3) +
        real_field(r.IR, 7, 3));
  }
}

}  // namespace calc_atomdata
