// Crystal system of a set of rotations and the lattice, centre of symmetry and
// crystal system of a complete operator list.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "latx_crystallographic_symmetry.h"
#include "latx_crystallographic_symmetry_internal.h"
#include "latx_string_utilities.h"

namespace latx_crystallographic_symmetry {

namespace {

using internal::negated;
using internal::twelfths;

constexpr std::string_view lattice_letters = "PABCIRFZ";
constexpr mat3<int> identity{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
constexpr mat3<int> inversion{{-1, 0, 0, 0, -1, 0, 0, 0, -1}};

// The distinct rotations of a list, each kept only when minus it was not kept
// before: the rotations of the reduced set of the group.
std::vector<mat3<int>> reduced_rotations(std::span<const mat3<int>> rotations) {
  std::vector<mat3<int>> kept;
  for (const mat3<int>& r : rotations) {
    const bool seen = std::find(kept.begin(), kept.end(), r) != kept.end() ||
                      std::find(kept.begin(), kept.end(), negated(r)) != kept.end();
    if (!seen) kept.push_back(r);
  }
  return kept;
}

// The pure translations of a list (identity rotation, translation not zero
// in twelfths) as the columns of a 3 x n matrix.
latx::barray2<float> pure_translations(std::span<const mat3<int>> rotations,
                                       std::span<const vec3<float>> translations) {
  std::vector<vec3<float>> found;
  for (std::size_t k = 0; k < rotations.size(); ++k)
    if (rotations[k] == identity && twelfths(translations[k]) != vec3<int>{0, 0, 0}) found.push_back(translations[k]);
  latx::barray2<float> m(3, static_cast<int>(found.size()));
  for (std::size_t j = 0; j < found.size(); ++j)
    for (int i = 1; i <= 3; ++i) m(i, static_cast<int>(j) + 1) = found[j][i - 1];
  return m;
}

// Centre kind and position from the inversions (-1 with a translation) of a
// list: an inversion at the origin anywhere in the list makes the group
// centric at the origin; otherwise the first inversion gives the centre.
void find_centre(std::span<const mat3<int>> rotations, std::span<const vec3<float>> translations,
                 int& centre_kind, vec3<float>& centre_pos) {
  for (std::size_t k = 0; k < rotations.size(); ++k) {
    if (rotations[k] != inversion) continue;
    const vec3<float>& t = translations[k];
    if (twelfths(t) == vec3<int>{0, 0, 0}) {
      centre_kind = 2;
      centre_pos = {0.0f, 0.0f, 0.0f};
      return;
    }
    if (centre_kind != 0) {
      centre_kind = 0;
      centre_pos = {0.5f * t[0], 0.5f * t[1], 0.5f * t[2]};
    }
  }
}

}  // namespace

void get_crystal_system_r_op(int n, std::span<const mat3<int>> Rotations, int& Crys_Sys,
                             std::string& Family) {
  const std::size_t count = std::min(static_cast<std::size_t>(std::max(n, 0)), Rotations.size());
  int n2 = 0, n3 = 0, n4 = 0, n6 = 0;
  for (std::size_t k = 0; k < count; ++k) {
    switch (std::abs(axes_rotation(Rotations[k]))) {
      case 0: set_err_symm(" Axes rotation wrong"); return;
      case 2: ++n2; break;
      case 3: ++n3; break;
      case 4: ++n4; break;
      case 6: ++n6; break;
      default: break;
    }
  }
  struct rule { bool holds; int system; const char* letter; };
  const rule rules[] = {{n3 == 8, 7, "c"}, {n6 == 2, 6, "h"}, {n3 == 2, 5, "h"}, {n4 == 2, 4, "t"},
                        {n2 == 3, 3, "o"}, {n2 == 1, 2, "m"}, {true, 1, "a"}};
  const rule& r = *std::find_if(std::begin(rules), std::end(rules), [](const rule& x) { return x.holds; });
  Crys_Sys = r.system;
  latx_string_utilities::set_text(Family, r.letter, 1);
}

void get_crystal_system_r_st(int n, std::span<const std::string> Op_Texts, int& Crys_Sys,
                             std::string& Family) {
  const std::size_t count = std::min(static_cast<std::size_t>(std::max(n, 0)), Op_Texts.size());
  std::vector<mat3<int>> rotations(count);
  for (std::size_t k = 0; k < count; ++k) read_xsym(Op_Texts[k], 1, rotations[k]);
  get_crystal_system_r_op(static_cast<int>(count), rotations, Crys_Sys, Family);
}

void get_so_from_fix(int& Crys_Sys, int& Centre_Kind, int& Latt_Num, int n,
                     std::span<const mat3<int>> Rotations, std::span<const vec3<float>> Translations,
                     std::string& Latt_Sym, vec3<float>& Centre_Pos, std::string& Letter,
                     std::optional<std::string_view> Lattice) {
  Crys_Sys = 0;
  Centre_Kind = 1;
  Latt_Num = 0;
  Centre_Pos = {0.0f, 0.0f, 0.0f};
  latx_string_utilities::set_text(Latt_Sym, "", 2);
  const std::size_t count =
      std::min({static_cast<std::size_t>(std::max(n, 0)), Rotations.size(), Translations.size()});
  const std::span<const mat3<int>> rotations = Rotations.first(count);
  const std::span<const vec3<float>> translations = Translations.first(count);

  const bool letter_given =
      Lattice && !Lattice->empty() && std::string_view("Pp ").find(Lattice->front()) == std::string_view::npos;
  const latx::barray2<float> centrings = pure_translations(rotations, translations);
  std::string letter(1, ' ');
  if (letter_given) letter.front() = Lattice->front();
  else get_lattice_type(centrings.extent(2), centrings, letter);
  latsym(letter, centrings.extent(2), &centrings);
  char lattice_char = letter.front();
  if (!letter_given) Latt_Num = static_cast<int>(lattice_letters.find(lattice_char)) + 1;
  else if (!err_symm) lattice_char = lattice_letters[Latt_Code - 1];
  latx_string_utilities::set_text(Letter, letter, 1);

  find_centre(rotations, translations, Centre_Kind, Centre_Pos);

  const std::vector<mat3<int>> reduced = reduced_rotations(rotations);
  std::string family(1, ' ');
  get_crystal_system_r_op(static_cast<int>(reduced.size()), reduced, Crys_Sys, family);
  latx_string_utilities::set_text(Latt_Sym, family + lattice_char, 2);
}

}  // namespace latx_crystallographic_symmetry
