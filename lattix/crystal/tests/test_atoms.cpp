// Atom records, atom lists, cell atom sets and label-pair codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "latx_atoms.h"

using namespace latx_atoms;

TEST(AtomLists, AllocationGivesDefaultRecords) {
  Atom_List_Type list;
  bool err = true;
  Allocate_Atom_List(0, list, &err);
  EXPECT_FALSE(err);
  EXPECT_EQ(list.natoms, 0);
  EXPECT_TRUE(list.atoms.allocated());
  EXPECT_EQ(list.atoms.size(), 0u);

  Allocate_Atom_List(2, list);
  list.atoms(1).label = "Fe1";
  list.atoms(2).occ = 0.5f;
  Allocate_Atom_List(3, list, &err);
  EXPECT_EQ(list.natoms, 3);
  for (int i = 1; i <= 3; ++i) {
    const Atom_Record_Type& a = list.atoms(i);
    EXPECT_EQ(a.label, std::string(20, ' '));
    EXPECT_EQ(a.u_kind, "none");
    EXPECT_EQ(a.thermal_kind, "isotr");
    EXPECT_EQ(a.wyckoff, ".");
    EXPECT_TRUE(a.active);
    EXPECT_EQ(a.info, "None" + std::string(36, ' '));
    EXPECT_EQ(a.occ, 0.0f);
    EXPECT_EQ(a.site_mult, 0);
  }
}

TEST(AtomLists, CopyOwnsItsArrayAndDeallocationKeepsCount) {
  Atom_List_Type source, target;
  Allocate_Atom_List(2, source);
  source.atoms(2).label = "O3";
  source.atoms(2).x = {0.1f, 0.2f, 0.3f};
  Copy_Atom_List(source, target);
  ASSERT_EQ(target.natoms, 2);
  EXPECT_EQ(target.atoms(2).x, source.atoms(2).x);
  source.atoms(2).x[0] = 0.9f;
  EXPECT_EQ(target.atoms(2).x[0], 0.1f);
  Deallocate_Atom_List(target);
  EXPECT_FALSE(target.atoms.allocated());
  EXPECT_EQ(target.natoms, 2);
}

TEST(AtomLists, MagneticListWithOnlyAFieldDirection) {
  mAtom_List_Type list;
  Allocate_mAtom_List(2, list, std::nullopt, vec3<float>{1, 0, 0});
  EXPECT_FALSE(list.suscept);
  EXPECT_EQ(list.field_strength, 0.0f);
  EXPECT_EQ(list.field_dir, (vec3<float>{1, 0, 0}));
  for (int i = 1; i <= 2; ++i) {
    EXPECT_EQ(list.atoms(i).site_mult, 1);
    EXPECT_EQ(list.atoms(i).info, std::string(40, ' '));
    EXPECT_EQ(list.atoms(i).label.size(), 10u);
    EXPECT_EQ(list.atoms(i).chi_kind, "none ");
  }
  Allocate_mAtom_List(1, list, 2.5f);
  EXPECT_TRUE(list.suscept);
  EXPECT_EQ(list.field_strength, 2.5f);
  EXPECT_EQ(list.field_dir, (vec3<float>{0, 0, 1}));
  Deallocate_mAtom_List(list);
  EXPECT_EQ(list.natoms, 1);
}

TEST(CellAtomSet, NeighbourSlotsFromDistanceLimit) {
  struct slot_case {
    int n_asym, mult;
    float dmax;
    int slots;
  };
  for (const slot_case c : {slot_case{2, 4, 3.3f, 20}, slot_case{2, 4, 1.1f, 8}}) {
    Cell_Atom_Set_Type set;
    Allocate_Cell_Atom_Set(c.n_asym, c.mult, c.dmax, set);
    EXPECT_EQ(set.num_atoms, 8);
    EXPECT_EQ(set.neighbour_atom.extent(1), c.slots);
    EXPECT_EQ(set.neighbour_atom.extent(2), 8);
    EXPECT_EQ(set.neighbour_translation.extent(2), c.slots);
    EXPECT_EQ(set.distinct_pair.extent(1), 8 * c.slots);
    EXPECT_EQ(set.labels(8), std::string(20, ' '));
    Deallocate_Cell_Atom_Set(set);
    EXPECT_FALSE(set.coords.allocated());
    EXPECT_EQ(set.num_atoms, 8);
  }
}

TEST(CellAtomSet, ReallocationKeepsSizesAndClears) {
  Cell_Atom_Set_Type set;
  Allocate_Cell_Atom_Set(1, 2, 1.0f, set);
  set.coords(1, 2) = 0.5f;
  set.labels(1) = "X";
  Allocate_Cell_Atom_Set(3, 4, 1.0f, set);
  EXPECT_EQ(set.num_atoms, 12);
  EXPECT_EQ(set.coords.extent(2), 2);
  EXPECT_EQ(set.coords(1, 2), 0.0f);
  EXPECT_EQ(set.labels(1), std::string(20, ' '));
}

TEST(LabelPairs, MakeAndMatch) {
  const std::string pair = Make_Label_Pair("Fe1_2", "O3");
  EXPECT_EQ(pair, "Fe1 O3  ");
  EXPECT_TRUE(Match_Label_Pair("O3_1", "Fe1_5", pair));
  EXPECT_TRUE(Match_Label_Pair("Fe1_5", "O3_1", pair));
  EXPECT_FALSE(Match_Label_Pair("O3", "Fe1_5", pair));
  EXPECT_FALSE(Match_Label_Pair("O4_1", "Fe1_5", pair));
  // A part matches a stored half followed by blanks: O against "O1  ".
  EXPECT_TRUE(Match_Label_Pair("O_1", "Fe1_2", Make_Label_Pair("Fe1_1", "O1_1")));
  EXPECT_EQ(Make_Label_Pair("_x", "Ba12345"), "    Ba12");
  Init_Err_Atoms();
  EXPECT_FALSE(err_atoms);
}

// The factor of the occupancies from the fullest site, for lead sulphate in
// P n m a (M = 8: Pb, S, O1, O2 on the mirror, m = 4; O3 general, m = 8)
// written as m/M, every occupancy doubled or halved, Pb half occupied, and
// two atoms sharing the site of Pb; rock salt (F m -3 m, M = 192, m = 4) and
// caesium chloride (P m -3 m, M = 48, m = 1) with 1.0 on each site. A value
// is its value within the precision it is typed to: fluorapatite in P 63/m
// (M = 12) with m/M typed to five or four decimals (Ca1 on 4f 1/3 as
// 0.33333, F on 2a 1/6 as 0.16667, whose site read 1.00002 and made every
// other site partly occupied) is full everywhere, with or without a site of
// exact occupancies, and so is fluorite in F m -3 m (Ca on 4a 1/48 as
// 0.02083, F on 8c 1/24 as 0.04167); half its fluorine (1/12 as 0.08333)
// stays half, a deficit beyond the precision (0.9999) stays, and a value of
// one or two decimals is exact (0.9 beside a full 0.5 on a site of half the
// multiplicity); a value read a few reals from its decimals (a reader that
// sums the digits in single precision puts 0.1667 one real below) is typed
// to those decimals. Every order of the atoms gives the same factor, the
// same site and the same chemical occupancies.
TEST(OccupancyFactor, TheFullestSiteIsFullWhateverTheOrder) {
  struct Atom {
    const char* label;
    Site_Occupancy site;
  };
  const auto pb = [](float occ) { return Atom{"Pb", {{0.1874f, 0.25f, 0.1673f}, occ, 4}}; };
  const auto s = [](float occ) { return Atom{"S", {{0.0648f, 0.25f, 0.6824f}, occ, 4}}; };
  const auto o1 = [](float occ) { return Atom{"O1", {{-0.0925f, 0.25f, 0.5956f}, occ, 4}}; };
  const auto o2 = [](float occ) { return Atom{"O2", {{0.1940f, 0.25f, 0.5437f}, occ, 4}}; };
  const auto o3 = [](float occ) { return Atom{"O3", {{0.0808f, 0.0271f, 0.8093f}, occ, 8}}; };
  const Atom ba{"Ba", {{0.1874f, 0.25f, 0.16775f}, 0.25f, 4}};  // 0.00045 from Pb: the same site
  const auto apatite = [](float third, float sixth) {
    return std::vector<Atom>{{"Ca1", {{0.33333f, 0.66667f, 0.001f}, third, 4}},
                             {"Ca2", {{-0.00712f, 0.24227f, 0.25f}, 0.5f, 6}},
                             {"P", {{0.36895f, 0.3985f, 0.25f}, 0.5f, 6}},
                             {"O1", {{0.485f, 0.32725f, 0.25f}, 0.5f, 6}},
                             {"O2", {{0.4667f, 0.58837f, 0.25f}, 0.5f, 6}},
                             {"O3", {{0.25762f, 0.34175f, 0.07044f}, 1.0f, 12}},
                             {"F", {{0, 0, 0.25f}, sixth, 2}}};
  };
  struct Case {
    const char* name;
    int general;
    std::vector<Atom> atoms;
    float Q;
    std::vector<std::string> site;  // the labels of the fullest site, sorted; none where several are as full
    std::vector<float> chemical;
  };
  const std::vector<Case> cases = {
      {"as given", 8, {pb(0.5f), s(0.5f), o1(0.5f), o2(0.5f), o3(1.0f)}, 1.0f, {}, {1, 1, 1, 1, 1}},
      {"doubled", 8, {pb(1.0f), s(1.0f), o1(1.0f), o2(1.0f), o3(2.0f)}, 2.0f, {}, {1, 1, 1, 1, 1}},
      {"halved", 8, {pb(0.25f), s(0.25f), o1(0.25f), o2(0.25f), o3(0.5f)}, 0.5f, {}, {1, 1, 1, 1, 1}},
      {"half lead", 8, {pb(0.25f), s(0.5f), o1(0.5f), o2(0.5f), o3(1.0f)}, 1.0f, {}, {0.5f, 1, 1, 1, 1}},
      {"half lead doubled", 8, {pb(0.5f), s(1.0f), o1(1.0f), o2(1.0f), o3(2.0f)}, 2.0f, {}, {0.5f, 1, 1, 1, 1}},
      {"shared site", 8, {pb(0.25f), ba, s(0.5f), o3(1.0f)}, 1.0f, {}, {0.5f, 0.5f, 1, 1}},
      {"shared site fullest", 8, {pb(0.25f), ba, s(0.25f), o3(0.5f)}, 1.0f, {"Ba", "Pb"}, {0.5f, 0.5f, 0.5f, 0.5f}},
      {"shared site overfull", 8, {pb(0.5f), ba, s(0.5f)}, 1.5f, {"Ba", "Pb"}, {2.0f / 3.0f, 1.0f / 3.0f, 2.0f / 3.0f}},
      {"rock salt 1.0", 192, {{"Na", {{0, 0, 0}, 1.0f, 4}}, {"Cl", {{0.5f, 0.5f, 0.5f}, 1.0f, 4}}}, 48.0f, {}, {1, 1}},
      {"caesium chloride", 48, {{"Cs", {{0, 0, 0}, 1.0f, 1}}, {"Cl", {{0.5f, 0.5f, 0.5f}, 1.0f, 1}}}, 48.0f, {}, {1, 1}},
      {"one atom", 48, {{"Fe1", {{0, 0, 0}, 1.0f, 1}}}, 48.0f, {"Fe1"}, {1}},
      {"no site held", 8, {pb(0.0f), {"X", {{0, 0, 0}, 0.5f, 0}}}, 1.0f, {}, {0.0f, 0.5f}},
      {"fluorapatite to five decimals", 12, apatite(0.33333f, 0.16667f), 1.0f, {}, {1, 1, 1, 1, 1, 1, 1}},
      {"fluorapatite to four decimals", 12, apatite(0.3333f, 0.1667f), 1.0f, {}, {1, 1, 1, 1, 1, 1, 1}},
      {"fluorapatite to four decimals summed digit by digit", 12,
       apatite(std::nextafter(std::nextafter(0.3333f, 1.0f), 1.0f), std::nextafter(0.1667f, 0.0f)), 1.0f, {},
       {1, 1, 1, 1, 1, 1, 1}},
      {"fluorapatite, half its fluorine", 12, apatite(0.33333f, 0.08333f), 1.0f, {}, {1, 1, 1, 1, 1, 1, 0.49998f}},
      {"calcium and fluorine of fluorapatite alone", 12,
       {apatite(0.33333f, 0.16667f)[0], apatite(0.33333f, 0.16667f)[6]}, 0.999996f, {}, {1, 1}},
      {"fluorite", 192, {{"Ca", {{0, 0, 0}, 0.02083f, 4}}, {"F", {{0.25f, 0.25f, 0.25f}, 0.04167f, 8}}}, 1.000032f, {},
       {1, 1}},
      {"a deficit beyond the precision", 8, {o3(1.0f), {"O4", {{0.3f, 0.1f, 0.2f}, 0.9999f, 8}}}, 1.0f, {"O3"},
       {1, 0.9999f}},
      {"one decimal is exact", 8, {pb(0.5f), {"O4", {{0.3f, 0.1f, 0.2f}, 0.9f, 8}}}, 1.0f, {"Pb"}, {1, 0.9f}},
  };
  for (const Case& c : cases) {
    std::vector<int> order(c.atoms.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = static_cast<int>(k);
    do {
      std::vector<Site_Occupancy> sites;
      std::string listed;
      for (const int k : order) {
        sites.push_back(c.atoms[k].site);
        listed += std::string(c.atoms[k].label) + " ";
      }
      SCOPED_TRACE(std::string(c.name) + ": " + listed);
      const Occupancy_Factor f = Fullest_Site_Factor(sites, c.general);
      EXPECT_NEAR(f.Q, c.Q, 1e-6f * c.Q);
      // the atoms named fill their site between them; a site of its own where only one is that full
      float sum = 0.0f;
      std::vector<std::string> site;
      for (const int n : f.site) {
        sum += f.chemical[std::size_t(n - 1)];
        site.push_back(c.atoms[order[n - 1]].label);
      }
      if (!f.site.empty()) {
        EXPECT_FLOAT_EQ(sum, 1.0f);
      }
      std::sort(site.begin(), site.end());
      if (!c.site.empty() || f.site.empty()) {
        EXPECT_EQ(site, c.site);
      }
      ASSERT_EQ(f.chemical.size(), order.size());
      for (std::size_t n = 0; n < order.size(); ++n)
        EXPECT_NEAR(f.chemical[n], c.chemical[order[n]], 1e-6f) << c.atoms[order[n]].label;
    } while (std::next_permutation(order.begin(), order.end()));
  }
  // A file that gives the occupancies again writes the value taken: 1/3 and
  // 1/6 for the 0.3333 of Ca1 and the 0.1667 of F (one real below it, as a
  // reader that sums the digits gives it), 0.5 of Ca2 to the last bit.
  {
    const std::vector<Atom> atoms = apatite(0.3333f, std::nextafter(0.1667f, 0.0f));
    std::vector<Site_Occupancy> sites;
    for (const Atom& a : atoms) sites.push_back(a.site);
    const Occupancy_Factor f = Fullest_Site_Factor(sites, 12);
    const float taken[] = {1.0f / 3.0f, 0.5f, 0.5f, 0.5f, 0.5f, 1.0f, 1.0f / 6.0f};
    for (std::size_t n = 0; n < atoms.size(); ++n)
      EXPECT_NEAR(Taken_Occupancy(f, int(n) + 1, atoms[n].site.occ, atoms[n].site.mult, 12), taken[n], 1e-7f)
          << atoms[n].label;
    EXPECT_EQ(Taken_Occupancy(f, 2, 0.5f, 6, 12), 0.5f);
  }
  // Coordinates that are no positions (a rigid body's internal ones, all 0):
  // each atom a site of its own, where summed they made one site of them all.
  const std::vector<Site_Occupancy> body = {{{0, 0, 0}, 1.0f, 1}, {{0, 0, 0}, 1.0f, 1}, {{0, 0, 0}, 0.5f, 1}};
  EXPECT_FLOAT_EQ(Fullest_Site_Factor(body, 1).Q, 2.5f);
  const Occupancy_Factor own = Fullest_Site_Factor(body, 1, false);
  EXPECT_FLOAT_EQ(own.Q, 1.0f);
  EXPECT_EQ(own.site, std::vector<int>{1});
}

// A file that hands the structure on takes the factor of the fullest site
// when that site is full within the precision of its occupancies or holds
// more than one full site; a structure with no full site keeps the
// occupancies given, the factor 1 (Fe 0.8 at a general position of P n m a,
// O 0.25 on a centre: 0.8 and 0.5, where the fullest site made them 1 and
// 0.625), and so does a site a little over full (a refined 1.005).
TEST(OccupancyFactor, AWrittenStructureWithNoFullSiteKeepsItsOccupancies) {
  const Site_Occupancy fe{{0.1123f, 0.0412f, 0.3371f}, 0.8f, 8}, o{{0, 0, 0}, 0.25f, 4},
      o3{{0.0808f, 0.0271f, 0.8093f}, 1.0f, 8}, pb{{0.1874f, 0.25f, 0.1673f}, 0.5f, 4};
  const auto times = [](Site_Occupancy a, float f) {
    a.occ *= f;
    return a;
  };
  const struct {
    const char* name;
    std::vector<Site_Occupancy> sites;
    float Q;
    std::vector<float> chemical;
    int general = 8;
  } cases[] = {
      {"full", {pb, o3}, 1.0f, {1, 1}},
      {"doubled", {times(pb, 2), times(o3, 2)}, 2.0f, {1, 1}},
      {"halved", {times(pb, 0.5f), times(o3, 0.5f)}, 1.0f, {0.5f, 0.5f}},
      {"no full site", {fe, o}, 1.0f, {0.8f, 0.5f}},
      {"a little over full", {times(o3, 1.005f), pb}, 1.0f, {1.005f, 1}},
      {"full within the precision of its occupancies", {{{0.33333f, 0.66667f, 0.001f}, 0.3333f, 4}}, 0.9999f, {1}, 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Occupancy_Factor f = Written_Occupancy_Factor(c.sites, c.general);
    EXPECT_NEAR(f.Q, c.Q, 1e-6f);
    ASSERT_EQ(f.chemical.size(), c.chemical.size());
    for (std::size_t n = 0; n < c.chemical.size(); ++n) EXPECT_NEAR(f.chemical[n], c.chemical[n], 1e-6f) << n;
    if (c.Q == 1.0f && c.chemical[0] != 1.0f) {
      EXPECT_TRUE(f.site.empty());
      EXPECT_TRUE(f.filled.empty());
    }
  }
}
