// Atoms of the viewer: the space group, orbits in the unit cell, the copies
// drawn in the box, and the list operations of the atom dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "latx_crystallographic_symmetry.h"
#include "tdw_scene_testing.h"
#include "tdw_atoms.h"
#include "tdw_cell.h"
#include "tdw_view.h"

namespace {

using latx_math_3d::vec3;
namespace doc = tdw_document;
using namespace tdw_atoms;

using TdwAtoms = tdw_testing::Scene;

// Components are compared as they stand, without reduction modulo one cell, so 0.0 and 1.0 count
// as different positions here.
void expect_near(const vec3<float>& a, const vec3<float>& b, float tolerance = 1e-5f) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], tolerance) << "component " << i;
}

// Atoms are numbered from 1, as in the dialog calls, so n must lie between 1 and the list size.
// The budget is made anew for each call, so the copies counted for one atom do not use up the
// allowance of the next.
std::vector<vec3<float>> copies_of(int n) {
  tdw_box::Copy_Budget budget("atoms");
  return atom_copies(doc::atom_list[static_cast<std::size_t>(n - 1)], budget);
}

TEST_F(TdwAtoms, OrbitsKeepEachPositionOnceAndTheOriginOffTheCorner) {
  set_space_group("P 1");
  add_atom("A", "Fe", {0.3f, 0.4f, 0.5f}, 0.5f, 1.0f, false);
  add_atom("O", "O", {0.0f, 0.0f, 0.0f}, 0.5f, 1.0f, false);
  // Both x and y lie outside the half-open cell: 1.0 goes to 0.0 and -0.25 to 0.75, and the stored
  // position is reduced as well as the orbit.
  add_atom("E", "O", {1.0f, -0.25f, 0.5f}, 0.5f, 1.0f, false);
  ASSERT_EQ(doc::atom_list.size(), 3u);
  EXPECT_EQ(doc::atom_list[0].equivalent_count, 1);
  // The origin is drawn 1e-4 away from the corner along each axis, and this shift goes into the
  // orbit alone.
  expect_near(doc::atom_list[1].equivalent_positions[0], {1e-4f, 1e-4f, 1e-4f});
  EXPECT_EQ(doc::atom_list[1].position, (vec3<float>{0, 0, 0})) << "the stored position stays";
  expect_near(doc::atom_list[2].position, {0.0f, 0.75f, 0.5f});
  expect_near(doc::atom_list[2].equivalent_positions[0], {0.0f, 0.75f, 0.5f});

  // The three atoms above stay in the list when the group changes, so the new ones start at index
  // 3.
  set_space_group("P -1");
  add_atom("G", "C", {0.1f, 0.2f, 0.3f}, 0.5f, 1.0f, false);
  add_atom("I", "C", {0.5f, 0.5f, 0.5f}, 0.5f, 1.0f, false);
  ASSERT_EQ(doc::atom_list[3].equivalent_count, 2);
  // The inversion gives (-0.1, -0.2, -0.3), and adding one cell to each component gives (0.9, 0.8,
  // 0.7).
  expect_near(doc::atom_list[3].equivalent_positions[1], {0.9f, 0.8f, 0.7f});
  EXPECT_EQ(doc::atom_list[4].equivalent_count, 1) << "the inversion centre is its own image";
  add_atom("J", "C", {0.0f, 0.0f, 0.0f}, 0.5f, 1.0f, false);
  ASSERT_EQ(doc::atom_list[5].equivalent_count, 1) << "and so is the origin, a whole cell away";
  expect_near(doc::atom_list[5].equivalent_positions[0], {1e-4f, 1e-4f, 1e-4f});
}

// Applies each operator of the group to each orbit position and looks for the result in the same
// orbit. Special positions are where this matters most, since there many operators give the same
// point and duplicates must be merged without losing a member.
TEST_F(TdwAtoms, EveryOrbitIsClosedUnderTheGroup) {
  set_space_group("I a -3 d");
  add_atom("X", "Si", {0.0f, 0.0f, 0.0f}, 0.5f, 1.0f, false);
  add_atom("Y", "O", {0.125f, 0.0f, 0.25f}, 0.5f, 1.0f, false);
  add_atom("Z", "O", {0.11f, 0.23f, 0.37f}, 0.5f, 1.0f, false);
  // This reference is good as long as the document keeps the same group, so no other symbol may be
  // set before the loops end.
  const latx_crystallographic_symmetry::Space_Group_Type& g = *doc::doc_space_group;
  // The orbit sizes of the Wyckoff positions 16a, 24c and 96h.
  EXPECT_EQ(doc::atom_list[0].equivalent_count, 16);
  EXPECT_EQ(doc::atom_list[1].equivalent_count, 24);
  EXPECT_EQ(doc::atom_list[2].equivalent_count, 96);
  for (const doc::Atom_Node& atom : doc::atom_list)
    for (int k = 1; k <= g.Multiplicity; ++k)
      for (const vec3<float>& p : atom.equivalent_positions) {
        vec3<float> q = latx_crystallographic_symmetry::applyso(g.SymOp(k), p);
        // The 1e-5 keeps rounding noise near zero: -1e-6 has floor(9e-6) = 0 and stays, where a
        // plain floor would send it to 0.999999.
        for (float& x : q) x -= std::floor(x + 1e-5f);
        const bool found = std::any_of(atom.equivalent_positions.begin(), atom.equivalent_positions.end(), [&](auto e) {
          float d = 0.0f;
          // The remainder measures the distance to the nearest whole cell. The shifted origin 1e-4
          // inverts to 0.9999 after reduction, which differs from 1e-4 by 2e-4 per axis; the sum
          // of 6e-4 is still below the limit of 1e-3.
          for (int i = 0; i < 3; ++i) d += std::fabs(std::remainder(q[i] - e[i], 1.0f));
          return d < 1e-3f;
        });
        ASSERT_TRUE(found) << atom.label << " operator " << k;
      }
}

TEST_F(TdwAtoms, CopiesAreTheTranslationsThatFallInTheBox) {
  set_space_group("P 1");
  add_atom("O", "O", {0.0f, 0.0f, 0.0f}, 0.5f, 1.0f, false);
  add_atom("M", "O", {0.5f, 0.5f, 0.5f}, 0.5f, 1.0f, false);
  add_atom("X", "O", {0.9f, 0.5f, 0.5f}, 0.5f, 1.0f, false);
  // In the default box of -0.15 to 1.15, a coordinate near 0 fits at shifts 0 and 1, which makes 2
  // x 2 x 2 copies. A coordinate of 0.5 fits at shift 0 alone.
  EXPECT_EQ(copies_of(1).size(), 8u) << "the eight corners";
  EXPECT_EQ(copies_of(2).size(), 1u);
  // Along x, 0.9 fits at shifts -1, 0 and 1, while 2.9 is outside; y and z allow one shift each,
  // so three copies remain.
  tdw_view::set_box_limits(-0.15f, 2.15f, -0.15f, 1.15f, -0.15f, 1.15f);
  std::vector<float> xs;
  for (const vec3<float>& q : copies_of(3)) xs.push_back(q[0]);
  ASSERT_EQ(xs.size(), 3u);
  // Sorting frees the checks below from the order in which the copies are made.
  std::sort(xs.begin(), xs.end());
  EXPECT_NEAR(xs[0], -0.1f, 1e-5);
  EXPECT_NEAR(xs[1], 0.9f, 1e-5);
  EXPECT_NEAR(xs[2], 1.9f, 1e-5);
}

// The mode is set before the atom is added, because the orbit is built at that point. The position
// lies outside both the cell and the default box, and P -1 would normally add an inverted image,
// so one unchanged copy shows that reduction, symmetry and the box test are all left out.
TEST_F(TdwAtoms, InMoleculeModeAnAtomStaysWhereItIsGiven) {
  doc::molecule_mode = true;
  set_space_group("P -1");
  add_atom("C1", "C", {3.2f, -1.0f, 0.5f}, 0.5f, 1.0f, false);
  EXPECT_EQ(doc::atom_list[0].position, (vec3<float>{3.2f, -1.0f, 0.5f}));
  EXPECT_EQ(doc::atom_list[0].equivalent_count, 1);
  const std::vector<vec3<float>> copies = copies_of(1);
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0], (vec3<float>{3.2f, -1.0f, 0.5f}));
}

TEST_F(TdwAtoms, ARefusedSymbolGivesP1AndANewOrbitAtTheNextFrame) {
  set_space_group("P n m a");
  // At y = 0.25 the atom lies on a mirror plane of the group, which halves the general eight
  // positions to four.
  add_atom("Pb", "Pb", {0.1882f, 0.25f, 0.167f}, 0.5f, 1.0f, false);
  EXPECT_EQ(doc::atom_list[0].equivalent_count, 4);
  // Lowered by hand, because the first symbol may have raised it; the check below then speaks for
  // the refused symbol alone.
  tdw_box::symmetry_changed = false;
  set_space_group("Q 7 x");
  EXPECT_EQ(doc::doc_space_group->Multiplicity, 1);
  EXPECT_TRUE(tdw_box::symmetry_changed);
  // The drawing pass is what rebuilds the orbit after a symmetry change, so the count is read
  // after it.
  draw_atoms();
  EXPECT_EQ(doc::atom_list[0].equivalent_count, 1);
}

TEST_F(TdwAtoms, DialogOperationsFindChangeHideAndDelete) {
  set_space_group("P -1");
  add_atom("Fe1", "Fe", {0.1f, 0.2f, 0.3f}, 0.5f, 0.75f, false);
  add_atom("O1", "O", {0.2f, 0.2f, 0.3f}, 0.5f, 1.26f, false, doc::colour4{1, 0, 0, 1});
  add_atom("H1", "H", {0.3f, 0.2f, 0.3f}, 0.5f, 0.37f, false);
  add_atom("Hg1", "Hg", {0.4f, 0.2f, 0.3f}, 0.5f, 1.0f, false);
  add_atom("h1", "h", {0.5f, 0.2f, 0.3f}, 0.5f, 1.0f, false);
  // A row is the species in two characters, a space and the label in ten. The closing entry for a
  // new atom is padded to the same 13 characters.
  EXPECT_EQ(atom_list_names(),
            (std::vector<std::string>{"Fe Fe1       ", "O O1         ", "H H1         ", "Hg Hg1       ",
                                      "h h1         ", "-New atom-   "}));
  EXPECT_FALSE(doc::atom_list[1].default_colour);
  EXPECT_EQ(find_atoms_by_species("O").size(), 1u);
  EXPECT_TRUE(find_atoms_by_species("Cu").empty());
  EXPECT_EQ(find_atoms_by_label("Fe1").front(), &doc::atom_list[0]);

  set_hydrogen_nodisplay(true);
  EXPECT_TRUE(doc::atom_list[2].nodisplay);
  EXPECT_FALSE(doc::atom_list[3].nodisplay) << "Hg is no hydrogen";
  EXPECT_FALSE(doc::atom_list[4].nodisplay) << "nor a small h";

  // Valid numbers are 1 to 5 here, so 0 and 6 both return placeholder fields instead of reading
  // the list.
  const Atom_Fields none = get_atom(0);
  EXPECT_EQ(none.label, "???       ");
  EXPECT_EQ(none.radius, 1.0f);
  EXPECT_EQ(get_atom(6).species, "??");

  // Unlike add_atom, which stores a reduced position, a change keeps -0.1 in the list and reduces
  // the orbit alone, to 0.9.
  change_atom(1, {.position = vec3<float>{-0.1f, 0.2f, 0.3f}});
  EXPECT_EQ(doc::atom_list[0].position[0], -0.1f) << "kept as given";
  expect_near(doc::atom_list[0].equivalent_positions[0], {0.9f, 0.2f, 0.3f});
  change_atom(2, {.colour = doc::colour4{0, 0, 1, 1}, .use_table_colour = true});
  EXPECT_EQ(doc::atom_list[1].colour, (doc::colour4{0.8f, 0.1f, 0.1f, 1.0f})) << "the table wins";
  EXPECT_TRUE(doc::atom_list[1].default_colour);
  change_atom(9, {.radius = 3.0f});

  // Numbers outside the list leave it alone, so all five atoms are still there. Deleting number 1
  // then moves O1 to the front, and later numbers drop by one.
  delete_atom(0);
  delete_atom(6);
  EXPECT_EQ(doc::atom_list.size(), 5u);
  delete_atom(1);
  EXPECT_EQ(doc::atom_list.front().label, "O1        ");
  clear_atoms();
  EXPECT_TRUE(doc::atom_list.empty());
  // Zero names no OpenGL display list, so clearing the atoms has to drop the compiled list too.
  EXPECT_EQ(doc::all_atoms_list, 0u);
  EXPECT_EQ(atom_list_names(), (std::vector<std::string>{"-New atom-   "}));
}

}  // namespace
