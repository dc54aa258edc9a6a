// Integer Seitz operators, the space group built from its text with its
// generators, and the coset representatives generated along them.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "irreps_little_group.h"
#include "irreps_records.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"

namespace irreps_little_group {

namespace lcs = latx_crystallographic_symmetry;
namespace lsu = latx_string_utilities;
namespace rec = irreps_records;
using latx_math_3d::mat3;

namespace {

// The translation of an operator as fractions of a period.
vec3<float> translation(const Seitz_Int_Type& s) {
  // Inverse of the scaling in seitz_of: 16 gives 0.6667.
  return {static_cast<float>(s(1, 4)) / 24.0f, static_cast<float>(s(2, 4)) / 24.0f,
          static_cast<float>(s(3, 4)) / 24.0f};
}

mat3<int> rotation(const Seitz_Int_Type& s) {
  mat3<int> r{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) r(i, j) = s(i, j);
  return r;
}

// The Seitz operator of a rotation and a translation in fractions.
Seitz_Int_Type seitz_of(const mat3<int>& r, const vec3<float>& t) {
  Seitz_Int_Type s{};
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) s(i, j) = r(i, j);
    // Rounding to the nearest 24th removes the error of a decimal fraction: 0.3333 gives 7.9992
    // and is stored as 8, so later sums of translations are exact.
    s(i, 4) = static_cast<std::int32_t>(std::lround(24.0f * t[i - 1]));
  }
  // With row 4 equal to (0,0,0,1), a matrix product carries the translation along with the
  // rotation.
  s(4, 4) = 1;
  return s;
}

// The generator texts of a list separated by ";", each cut to 30 characters;
// false when there are more than Gen_Text holds.
bool split_generators(std::string_view text, std::vector<std::string>& texts) {
  const std::string list = lsu::trim(text);
  texts.clear();
  std::size_t start = 0;
  while (true) {
    const std::size_t end = list.find(';', start);
    // For the last text end is npos, and the length end - start then takes all that remains. A
    // list ending in ";" yields one more text, of blanks, which counts towards the limit.
    texts.push_back(lsu::fit_width(lsu::trim(lsu::adjustl(list.substr(start, end - start))), 30));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // Checked after the whole list is split, so the caller must test the result before copying the
  // texts into Gen_Text.
  return static_cast<int>(texts.size()) <= Max_Gen_Texts;
}

}  // namespace

Seitz_Int_Type seitz_identity() {
  Seitz_Int_Type s{};
  for (int i = 1; i <= 4; ++i) s(i, i) = 1;
  return s;
}

Seitz_Int_Type seitz_mul(const Seitz_Int_Type& x, const Seitz_Int_Type& y) {
  Seitz_Int_Type z{};
  // Column 4 of the product is the rotation of x applied to the translation of y, plus the
  // translation of x. A twofold screw with 12 along its axis, multiplied by itself, gives 24, a
  // full period that is kept.
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j)
      for (int m = 1; m <= 4; ++m) z(i, j) += x(i, m) * y(m, j);
  return z;
}

void seitz_product(const latx::barray1<Seitz_Int_Type>& A, int a, const latx::barray1<Seitz_Int_Type>& B, int b,
                   latx::barray1<Seitz_Int_Type>& C, int c) {
  // The product is complete before it is stored, so A, B and C may be one array, as they are in
  // coset_representatives.
  C(c) = seitz_mul(A(a), B(b));
}

// Translations are ignored on purpose: in these lists one rotation stands for one coset.
bool same_rotation(const Seitz_Int_Type& A, const Seitz_Int_Type& B) {
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      if (A(i, j) != B(i, j)) return false;
  return true;
}

void space_group_generators(int unit, std::string_view text, int& spg_number, int& n_gen,
                            latx::barray1<Seitz_Int_Type>& gen_ops, int& failed, bool user_gen,
                            std::optional<std::string_view> itc_symbol) {
  failed = 0;
  spg_number = 0;
  n_gen = 0;
  lcs::Space_Group_Type& SpG = rec::SpG;
  // The user's generators take precedence over itc_symbol, and text is read as a symbol only when
  // neither is given.
  if (user_gen) {
    std::vector<std::string> texts;
    if (!split_generators(text, texts)) {
      failed = 1;
      return;
    }
    for (int i = 1; i <= static_cast<int>(texts.size()); ++i) Gen_Text(i) = texts[i - 1];
    lcs::Set_SpaceGroup(" ", SpG, std::span<const std::string>(texts), static_cast<int>(texts.size()), "GEN");
  } else if (itc_symbol) {
    lcs::Set_SpaceGroup(*itc_symbol, SpG, std::nullopt, std::nullopt, "ITC");
  } else {
    const bool use_hall = true;
    lcs::Set_SpaceGroup(text, SpG, std::nullopt, std::nullopt, std::nullopt, &use_hall);
  }
  // A record that was not built has no operators to take generators from.
  if (lcs::err_symm || SpG.Multiplicity < 1) {
    failed = 1;
    return;
  }
  const bool full = true;
  // The description goes to the listing whatever unit is; only the generator lines below follow
  // unit.
  lcs::write_spacegroup(SpG, rec::Listing_Unit, &full);

  spg_number = SpG.SG_Num;
  const bool centric = SpG.Centre_Kind != 1;
  const int n_red = SpG.Num_Red_Ops;
  // The generators are operators 2.. of the reduced set; a Hall symbol such as
  // "P 1" counts the identity as a generator, which adds nothing.
  const int g = std::min(SpG.Num_Gener, n_red - 1);
  // Both limits are checked before anything is stored: the generators, with the inversion if there
  // is one, must fit Gen_Ops, and a centric group must have the operator n_red + 1 that is read
  // below.
  if (g + (centric ? 1 : 0) > Max_Gen_Ops || (centric && n_red + 1 > SpG.Multiplicity)) {
    failed = 1;
    return;
  }
  // Operator 1 of the set is skipped, hence i + 1.
  for (int i = 1; i <= g; ++i) gen_ops(i) = seitz_of(SpG.SymOp(i + 1).Rot_Mat, SpG.SymOp(i + 1).Transl);
  n_gen = g;
  if (centric) {
    mat3<int> minus_one{};
    minus_one(1, 1) = minus_one(2, 2) = minus_one(3, 3) = -1;
    // Kind 2 has its inversion at the origin and needs no translation. For any other centric kind
    // the translation is that of the first operator after the reduced set.
    const vec3<float> t = SpG.Centre_Kind == 2 ? vec3<float>{} : SpG.SymOp(n_red + 1).Transl;
    gen_ops(++n_gen) = seitz_of(minus_one, t);
  }

  rec::write_to_unit(unit, "");
  rec::write_to_unit(unit, runtime_format::format_line("(a,i3)", " => Number of generators of space group: ", n_gen));
  rec::write_to_unit(unit, "");
  for (int i = 1; i <= g; ++i)
    rec::write_to_unit(unit,
                       runtime_format::format_line("(a,i1,2a)", " GEN(", i, "): ", lsu::trim(SpG.SymopSymb(i + 1))));
  if (centric)
    rec::write_to_unit(
        unit, runtime_format::format_line("(a,i1,2a)", " GEN(", n_gen, "): ", lsu::trim(SpG.SymopSymb(n_red + 1))));
}

void coset_representatives(int unit, std::string_view text, int listing_switch, latx::barray1<int>& gen_pos, int& n_gen,
                           int& n_cosets, latx::barray1<Seitz_Int_Type>& coset_ops, bool user_gen,
                           std::optional<std::string_view> itc_symbol) {
  int spg_number = 0;
  int failed = 0;
  space_group_generators(unit, text, spg_number, n_gen, Gen_Ops, failed, user_gen, itc_symbol);
  if (failed == 1) {
    // The library's own message, if it has one, is printed first as the cause. stop_program only
    // records the stop, so the function still has to return, and its caller tests Run_Stopped.
    if (lcs::err_symm) rec::write_console(lsu::trim(lcs::err_symm_mess));
    rec::write_console(" => Generators of the Space group: " + lsu::trim(text) + " not determined!");
    rec::write_console(" => Please provide the generators in a XX.in file");
    rec::stop_program();
    n_cosets = 0;
    return;
  }

  coset_ops(1) = seitz_identity();
  int u = 2;
  for (int t = 1; t <= n_gen; ++t) {
    // The first free entry, where this generator will stand. If its rotation is already listed
    // nothing is added, and the next generator gets the same position.
    gen_pos(t) = u;
    // The order reached before this generator, fixed while its powers are added. For the
    // generators 2z, 2y and the inversion, m is 1, 2 and 4, the positions are 2, 3 and 5, and the
    // list ends with 8 representatives.
    const int m = u - 1;
    const Seitz_Int_Type& g = Gen_Ops(t);
    Seitz_Int_Type candidate = g;
    while (true) {
      bool present = false;
      for (int j = 1; j < u && !present; ++j) present = same_rotation(candidate, coset_ops(j));
      // u + m - 1 is the last entry the new coset would fill, so a coset is written whole or not
      // at all.
      if (present || u + m - 1 > Max_Cosets) break;
      coset_ops(u) = candidate;
      const int first = u++;
      // The product with entry 1, the identity, is the candidate already stored, so j starts at 2.
      for (int j = 2; j <= m; ++j) seitz_product(coset_ops, first, coset_ops, j, coset_ops, u++);
      // The next power: the generator times the first element of the coset just added.
      candidate = seitz_mul(g, coset_ops(first));
    }
  }
  n_cosets = u - 1;
  // The switch suppresses only the table; the representatives and their count are complete by now.
  if (listing_switch == 1) return;

  rec::write_to_unit(unit, "");
  rec::write_to_unit(unit, "  TRANSLATIONAL COSET REPRESENTATIVES OF SPACE GROUP: " + lsu::trim(text));
  rec::write_to_unit(unit, "");
  rec::write_to_unit(unit, "  Num          Symmetry-Element                  Eqv. Positions ");
  rec::write_to_unit(unit, " -------------------------------------------------------------- ");
  for (int j = 1; j <= n_cosets; ++j) {
    std::string position;
    lcs::get_symsymbi(rotation(coset_ops(j)), translation(coset_ops(j)), position);
    position = lsu::fit_width(position, 30);
    std::string element;
    // The symbol is derived from the position text, so both columns of a row describe the same
    // operator.
    lcs::symmetry_symbol_xyz(position, element);
    rec::write_to_unit(unit, runtime_format::format_line("(a,i3,a)", " (", j, ")   ") + lsu::fit_width(element, 40) +
                                 lsu::trim(position));
  }
  rec::write_to_unit(unit, "");
}

}  // namespace irreps_little_group
