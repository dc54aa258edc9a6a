// Translationengleiche subgroups of a space group: the groups that the
// lattice centring generates with none, one or two operators of the group,
// each with and without the group's inversion, repeated groups dropped.
#include <string>
#include <vector>

#include "latx_crystallographic_symmetry.h"
#include "latx_crystallographic_symmetry_internal.h"
#include "latx_string_utilities.h"

namespace latx_crystallographic_symmetry {

namespace {

namespace strings = latx_string_utilities;

// The subgroups found so far and the room for them.
struct subgroup_list {
  latx::barray1<Space_Group_Type>& SubG;
  int n = 0;

  bool full() const { return n >= static_cast<int>(SubG.size()); }
  Space_Group_Type& next() { return SubG(SubG.lbound(1) + n); }
  const Space_Group_Type& kept(int i) const { return SubG(SubG.lbound(1) + i - 1); }
};

bool same_group(const Space_Group_Type& a, const Space_Group_Type& b) {
  if (a.Multiplicity == 0 || b.Multiplicity == 0 || a.Multiplicity != b.Multiplicity) return false;
  const std::span<const std::string> ta(a.SymopSymb.begin(), a.SymopSymb.end());
  const std::span<const std::string> tb(b.SymopSymb.begin(), b.SymopSymb.end());
  return strings::equal_sets_text(ta, a.Multiplicity, tb, b.Multiplicity);
}

// Builds the group of the generators into the next slot and keeps it when it
// is new; false when the group repeats one kept before.
bool try_generators(const std::vector<std::string>& generators, subgroup_list& list) {
  Space_Group_Type& candidate = list.next();
  Set_SpaceGroup(" ", candidate, generators, static_cast<int>(generators.size()), "gen");
  for (int i = 1; i <= list.n; ++i)
    if (same_group(candidate, list.kept(i))) return false;
  if (internal::hallsymb_and_setting(candidate, nullptr) > 0) internal::record_case(candidate.HM_Symb);
  ++list.n;
  return true;
}

// Tries the generators, then, for a centric group, the same with the inversion;
// false when the list is full.
bool try_candidate(std::vector<std::string> generators, const std::string& inversion, subgroup_list& list) {
  if (list.full()) return false;
  if (!try_generators(generators, list) || inversion.empty()) return true;
  if (list.full()) return false;
  generators.push_back(inversion);
  try_generators(generators, list);
  return true;
}

std::string text_of(const Space_Group_Type& SpG, int k) {
  return strings::trim(SpG.SymopSymb(k));
}

// Point(k, E): operator k of SpG is an operator of subgroup E.
void mark_operators(const Space_Group_Type& SpG, const subgroup_list& list, latx::barray2<bool>& Point) {
  const bool fits = Point.allocated() && Point.lbound(1) == 1 && Point.extent(1) >= SpG.Multiplicity &&
                    Point.lbound(2) == 1 && Point.extent(2) >= list.n;
  if (!fits) Point.allocate(latx::bounds{1, SpG.Multiplicity}, latx::bounds{1, list.n});
  Point.fill(false);
  for (int E = 1; E <= list.n; ++E) {
    const Space_Group_Type& sub = list.kept(E);
    for (int k = 1; k <= SpG.Multiplicity; ++k)
      for (int r = 1; r <= sub.Multiplicity && !Point(k, E); ++r)
        Point(k, E) = strings::equal_text(sub.SymopSymb(r), SpG.SymopSymb(k));
  }
}

}  // namespace

void get_t_subgroups(const Space_Group_Type& SpG, latx::barray1<Space_Group_Type>& SubG, int& NSG,
                     latx::barray2<bool>* Point) {
  for (Space_Group_Type& g : SubG) g = Space_Group_Type{};
  subgroup_list list{SubG};
  const int m = SpG.Centre_Kind == 1 ? SpG.Num_Red_Ops : 2 * SpG.Num_Red_Ops;
  std::vector<std::string> centring;
  for (int k = 2; k <= SpG.Num_Latt; ++k) centring.push_back(text_of(SpG, (k - 1) * m + 1));
  const std::string inversion = SpG.Centre_Kind == 1 ? std::string() : text_of(SpG, SpG.Num_Red_Ops + 1);

  bool room = try_candidate(centring, inversion, list);
  for (int j = 2; j <= m && room; ++j) {
    std::vector<std::string> generators = centring;
    generators.push_back(text_of(SpG, j));
    room = try_candidate(generators, inversion, list);
  }
  for (int j = 2; j < m && room; ++j)
    for (int l = j + 1; l <= m && room; ++l) {
      std::vector<std::string> generators = centring;
      generators.push_back(text_of(SpG, j));
      generators.push_back(text_of(SpG, l));
      room = try_candidate(generators, inversion, list);
    }
  NSG = list.n;
  if (room && Point) mark_operators(SpG, list, *Point);
}

}  // namespace latx_crystallographic_symmetry
