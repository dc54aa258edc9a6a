// Operator algebra and tests: applying and multiplying operators, equality of
// operators (plain, modulo a lattice, in a list), equality of space groups,
// hexagonal axes, and the one-character tests of symbol readers.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "latx_crystallographic_symmetry.h"
#include "latx_string_utilities.h"
#include "latx_math_general.h"

namespace latx_crystallographic_symmetry {

namespace {

namespace strings = latx_string_utilities;

// Translations of operators are equal when no component differs by more.
constexpr float transl_tolerance = 2.0e-4f;

// Components are compared as they stand, with no reduction into the cell: 0.0 and 1.0 count as
// different here.
bool equal_translations(const vec3<float>& a, const vec3<float>& b) {
  for (int i = 0; i < 3; ++i)
    if (std::fabs(a[i] - b[i]) > transl_tolerance) return false;
  return true;
}

// The text, blank-padded, equals one of the one-character texts of set.
bool is_one_of(std::string_view text, std::string_view set) {
  // The length test must come first: it keeps front() from being called on an empty text.
  return strings::len_trim(text) == 1 && set.find(text.front()) != std::string_view::npos;
}

}  // namespace

// Returns rotation times x plus the translation, not brought back into the cell: -x+1/2 applied to
// x = 0.75 gives -0.25. Matrices count from 1 and vectors from 0, hence the i - 1 and j - 1.
vec3<float> applyso(const Sym_Oper_Type& Op, const vec3<float>& x) {
  vec3<float> y{};
  for (int i = 1; i <= 3; ++i) {
    y[i - 1] = Op.Transl[i - 1];
    for (int j = 1; j <= 3; ++j) y[i - 1] += static_cast<float>(Op.Rot_Mat(i, j)) * x[j - 1];
  }
  return y;
}

bool equal_symop(const Sym_Oper_Type& Op1, const Sym_Oper_Type& Op2) {
  return equal_translations(Op1.Transl, Op2.Transl) && Op1.Rot_Mat == Op2.Rot_Mat;
}

// The difference of translations goes to lattice_trans, which accepts whole-cell vectors for any
// letter, so x and x+1 are equivalent even in P. With letter Z the answer depends on the module's
// current lattice.
bool equiv_symop(const Sym_Oper_Type& Op1, const Sym_Oper_Type& Op2, std::string_view Lattice) {
  const vec3<float> d{Op1.Transl[0] - Op2.Transl[0], Op1.Transl[1] - Op2.Transl[1],
                      Op1.Transl[2] - Op2.Transl[2]};
  return lattice_trans(d, Lattice) && Op1.Rot_Mat == Op2.Rot_Mat;
}

bool is_new_op(const Sym_Oper_Type& Op, int n, std::span<const Sym_Oper_Type> List) {
  // A negative n counts as an empty list, for which every operator is new, and an n beyond the
  // list is cut to its size.
  const std::size_t count = std::min(static_cast<std::size_t>(std::max(n, 0)), List.size());
  for (std::size_t k = 0; k < count; ++k)
    if (equal_symop(Op, List[k])) return false;
  return true;
}

// Op2 acts first, then Op1: the rotation is R1 R2 and the translation t1 + R1 t2. The order of
// arguments therefore matters.
Sym_Oper_Type product_symop(const Sym_Oper_Type& Op1, const Sym_Oper_Type& Op2) {
  Sym_Oper_Type p;
  for (int i = 1; i <= 3; ++i) {
    p.Transl[i - 1] = Op1.Transl[i - 1];
    for (int j = 1; j <= 3; ++j) {
      // The sums build up in p itself, so this relies on a new Sym_Oper_Type starting with a zero
      // rotation.
      for (int k = 1; k <= 3; ++k) p.Rot_Mat(i, j) += Op1.Rot_Mat(i, k) * Op2.Rot_Mat(k, j);
      p.Transl[i - 1] += static_cast<float>(Op1.Rot_Mat(i, j)) * Op2.Transl[j - 1];
    }
  }
  return p;
}

Sym_Oper_Type sym_prod(const Sym_Oper_Type& Op1, const Sym_Oper_Type& Op2, bool reduce) {
  Sym_Oper_Type p = product_symop(Op1, Op2);
  // Without reduce the translation may leave the cell: x+1/2 multiplied by itself gives x+1.
  if (reduce) {
    const latx::barray1<float> t = latx_math_general::modulo_lat(p.Transl);
    for (int i = 1; i <= 3; ++i) p.Transl[i - 1] = t(i);
  }
  return p;
}

bool spgr_equal(const Space_Group_Type& Spg1, const Space_Group_Type& Spg2) {
  const int n = Spg1.Multiplicity;
  // Two records without operators are not equal: a multiplicity of zero or less gives false before
  // any text is compared.
  if (n <= 0 || n != Spg2.Multiplicity) return false;
  const std::span<const std::string> texts1(Spg1.SymopSymb.begin(), Spg1.SymopSymb.end());
  const std::span<const std::string> texts2(Spg2.SymopSymb.begin(), Spg2.SymopSymb.end());
  const std::size_t count = static_cast<std::size_t>(n);
  // Both lists must hold n texts, since n is passed on as the length of each.
  if (texts1.size() < count || texts2.size() < count) return false;
  return strings::equal_sets_text(texts1, n, texts2, n);
}

bool is_hexa(int n, std::span<const mat3<int>> Rotations) {
  const std::size_t count = std::min(static_cast<std::size_t>(std::max(n, 0)), Rotations.size());
  // The first rotation is never examined; the scan starts at the second.
  for (std::size_t k = 1; k < count; ++k) {
    const mat3<int>& r = Rotations[k];
    // A column with two non-zero entries marks hexagonal axes. In -y,x-y,z the second column is
    // (-1,-1,0), whose absolute values add to 2; in -y,x,z each column adds to 1.
    for (int j = 1; j <= 2; ++j)
      if (std::abs(r(1, j)) + std::abs(r(2, j)) + std::abs(r(3, j)) > 1) return true;
  }
  return false;
}

bool is_axis(std::string_view Text) { return is_one_of(Text, "123456"); }

bool is_digit(std::string_view Text) {
  return !Text.empty() && std::string_view("0123456789").find(Text) != std::string_view::npos;
}

// Only capitals match, unlike in is_xyz: "N" is a plane here and "n" is not.
bool is_plane(std::string_view Text) { return is_one_of(Text, "ABCDMN"); }

bool is_xyz(std::string_view Text) { return is_one_of(Text, "xXyYzZ"); }

}  // namespace latx_crystallographic_symmetry
