// Atom records, atom lists, cell atom sets and label-pair codes.
#include <gtest/gtest.h>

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
