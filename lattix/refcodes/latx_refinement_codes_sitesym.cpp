// Site-symmetry constraints of the three coordinates of a site: each element
// of the stabiliser is written as a geometric symbol, whose location part
// (such as x,0,z or x,x,x) says which coordinates are fixed, equal, opposite
// or in the ratio 2 : 1; the codes and multipliers are rewritten to obey them.
#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "latx_crystallographic_symmetry.h"
#include "latx_math_general.h"
#include "latx_row_echelon.h"
#include "latx_refinement_codes.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_units.h"

namespace latx_refinement_codes {

namespace {

using latx_crystallographic_symmetry::get_stabilizer;
using latx_crystallographic_symmetry::get_symsymbi;
using latx_crystallographic_symmetry::read_xsym;
using latx_crystallographic_symmetry::symmetry_symbol_xyz;
using latx_math_3d::mat3;
using latx_string_utilities::adjustl;
using latx_string_utilities::trim;
using runtime_format::format_line;
using runtime_units::write_line;

using constraint_texts = std::array<std::string, 3>;

// The displacements d of the site that every rotation R of the stabiliser
// keeps, (R - I) d = 0, in reduced row-echelon form: row r expresses the
// coordinates through the free coordinate pivot[r] (the first coordinates
// that remain free, in the order x, y, z); rank is the number of free ones.
struct Site_Freedom {
  int rank = 0;
  std::array<int, 3> pivot{};                  // coordinate index 0..2 of each free coordinate
  std::array<std::array<double, 3>, 3> row{};  // row[r][j]: coefficient of coordinate j
};

using latx_math_general::row_echelon;

Site_Freedom site_freedom(const std::array<mat3<int>, 48>& rotations, int count) {
  // The common fixed displacements are the null space of A = sum (R - I)^T (R - I).
  std::array<std::array<double, 3>, 3> a{};
  for (int k = 0; k < count; ++k)
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j)
        for (int m = 1; m <= 3; ++m)
          a[i - 1][j - 1] += (rotations[k](m, i) - (m == i ? 1.0 : 0.0)) * (rotations[k](m, j) - (m == j ? 1.0 : 0.0));
  std::array<int, 3> eq_pivot{};
  const int n_eq = row_echelon(a, 3, eq_pivot);
  std::array<bool, 3> determined{};
  for (int e = 0; e < n_eq; ++e) determined[eq_pivot[e]] = true;
  Site_Freedom f;
  std::array<std::array<double, 3>, 3> basis{};
  int n_free = 0;
  for (int j = 0; j < 3; ++j) {
    if (determined[j]) continue;
    std::array<double, 3> v{};
    v[j] = 1.0;
    for (int e = 0; e < n_eq; ++e) v[eq_pivot[e]] = -a[e][j];
    basis[n_free++] = v;
  }
  // Expressed through the earliest coordinates that remain free.
  f.rank = row_echelon(basis, n_free, f.pivot);
  f.row = basis;
  return f;
}

// The constraint texts of the listing: "  a", "  b", "  c" for free
// coordinates, "  0" for fixed ones, and the ties to a free coordinate
// (" -a" opposite, " 2a" twice; a coordinate that is half another shows the
// free one as " 2a" and itself as "  a").
constraint_texts texts_of(const Site_Freedom& f) {
  constraint_texts t{"  0", "  0", "  0"};
  for (int r = 0; r < f.rank; ++r) {
    const char letter = static_cast<char>('a' + f.pivot[r]);
    for (int j = 0; j < 3; ++j) {
      const double c = f.row[r][j];
      if (std::fabs(c) < 1.0e-6) continue;
      if (std::fabs(c - 1.0) < 1.0e-6) t[j] = std::string("  ") + letter;
      else if (std::fabs(c + 1.0) < 1.0e-6) t[j] = std::string(" -") + letter;
      else if (std::fabs(c - 2.0) < 1.0e-6) t[j] = std::string(" 2") + letter;
      else if (std::fabs(c - 0.5) < 1.0e-6) {
        t[j] = std::string("  ") + letter;
        t[f.pivot[r]] = std::string(" 2") + letter;
      } else {
        t[j] = std::string("  ?");
      }
    }
  }
  return t;
}

// Codes and multipliers from the freedom of the site: a fixed coordinate gets
// code 0 and multiplier 0, a tied one the code of its free coordinate and that
// coordinate's multiplier times the ratio.
void apply_freedom(const Site_Freedom& f, vec3<int>& codes, vec3<float>& mults) {
  vec3<int> new_codes{};
  vec3<float> new_mults{};
  for (int r = 0; r < f.rank; ++r) {
    const int p = f.pivot[r];
    for (int j = 0; j < 3; ++j) {
      const double c = f.row[r][j];
      if (std::fabs(c) < 1.0e-6 || new_codes[j] != 0 || new_mults[j] != 0.0f) continue;
      new_codes[j] = codes[p];
      new_mults[j] = j == p ? mults[p] : static_cast<float>(c) * mults[p];
    }
  }
  codes = new_codes;
  mults = new_mults;
  for (int i = 0; i < 3; ++i)
    if (std::fabs(mults[i]) < 0.001f) codes[i] = 0;
}

void list_element(int unit, int k, std::string_view op_text, std::string_view symbol, std::string_view tag,
                  const constraint_texts& t) {
  write_line(unit, format_line("(a,i2,a,t20,a,t55,a,t90,a,3(a,a))", "     Operator ", k, ": ", trim(op_text),
                               trim(symbol), tag, t[0], "  ", t[1], "  ", t[2], "  "));
}

}  // namespace

void Get_atompos_ctr(const vec3<float>& x, const Space_Group_Type& spg, int& counter, vec3<int>& codes,
                     vec3<float>& mults, std::optional<int> order, std::optional<std::span<const int>> operators,
                     const latx::barray2<float>* translations, std::optional<int> unit) {
  // The stabiliser's lattice translations reach the neighbouring cells only:
  // a point written in another cell is taken back into the first.
  const latx::barray1<float> reduced = latx_math_general::modulo_lat(std::span<const float>(x));
  const vec3<float> xr{reduced(1), reduced(2), reduced(3)};
  int n_stab = 0;
  latx::barray1<int> ptr;
  latx::barray2<float> atr;
  if (order && operators && translations) {
    n_stab = std::min<int>(*order, static_cast<int>(operators->size()));
    ptr.allocate(latx::bounds{1, std::max(n_stab, 1)});
    atr.allocate(latx::bounds{1, 3}, latx::bounds{1, std::max(n_stab, 1)});
    for (int k = 1; k <= n_stab; ++k) {
      ptr(k) = (*operators)[static_cast<std::size_t>(k - 1)];
      for (int j = 1; j <= 3; ++j) atr(j, k) = (*translations)(j, k);
    }
  } else {
    get_stabilizer(xr, spg, n_stab, ptr, atr);
  }

  for (int i = 0; i < 3; ++i)
    if (codes[i] < 1 && std::fabs(mults[i]) > 0.001f) codes[i] = ++counter;

  if (unit) {
    write_line(*unit, "");
    write_line(*unit, format_line("(a,3f10.5)", " => Atom Position:", xr[0], xr[1], xr[2]));
    if (n_stab >= 2) write_line(*unit, " => List of symmetry element of the stabilizer without identity:");
  }
  std::array<mat3<int>, 48> rotations{};
  int n_rot = 0;
  for (int k = 2; k <= n_stab && n_rot < 48; ++k) {
    const latx_crystallographic_symmetry::Sym_Oper_Type& op = spg.SymOp(ptr(k));
    rotations[static_cast<std::size_t>(n_rot++)] = op.Rot_Mat;
    if (!unit) continue;
    const vec3<float> t{op.Transl[0] + atr(1, k), op.Transl[1] + atr(2, k), op.Transl[2] + atr(3, k)};
    std::string op_text;
    std::string symbol;
    get_symsymbi(op.Rot_Mat, t, op_text);
    symmetry_symbol_xyz(op_text, symbol);
    std::string_view tag = "  Ssymb:";
    if (const std::size_t semicolon = symbol.find(';'); semicolon != std::string::npos) {
      mat3<int> rot{};
      vec3<float> point{};
      read_xsym(std::string_view(symbol).substr(semicolon + 1), 1, rot, &point, false);
      if (std::fabs(xr[0] - point[0]) + std::fabs(xr[1] - point[1]) + std::fabs(xr[2] - point[2]) < 0.001f)
        tag = "  ssymb:";
    }
    list_element(*unit, k, op_text, symbol, tag, texts_of(site_freedom(rotations, n_rot)));
  }
  const Site_Freedom freedom = site_freedom(rotations, n_rot);
  const constraint_texts texts = texts_of(freedom);
  apply_freedom(freedom, codes, mults);
  if (unit) {
    write_line(*unit, format_line("(a,3i5)", "     Codes positions: ", codes[0], codes[1], codes[2]));
    write_line(*unit, format_line("(a,3f5.1)", "     Multipliers    : ", mults[0], mults[1], mults[2]));
    write_line(*unit, "     Codes   string : ( " + texts[0] + texts[1] + texts[2] + " )");
  }
}

}  // namespace latx_refinement_codes
