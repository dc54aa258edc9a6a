// Bonds of the viewer: the search between two atom groups, the cylinders in
// the box, and the rule list; the convex hull; the coordination polyhedra.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "tdw_scene_testing.h"
#include "tdw_atoms.h"
#include "tdw_bonds.h"
#include "tdw_cell.h"
#include "tdw_hull.h"
#include "tdw_polyhedra.h"
#include "tdw_view.h"

namespace {

using latx_math_3d::vec3;
namespace doc = tdw_document;
using namespace tdw_bonds;

using TdwBonds = tdw_testing::Scene;

// Rules are numbered from 1, and n must name an existing one. A new budget for each call keeps the
// counts of separate rules apart.
std::vector<Bond_Cylinder> cylinders_of(int n) {
  tdw_box::Copy_Budget budget("bonds");
  return bond_cylinders(doc::bond_list[static_cast<std::size_t>(n - 1)], budget);
}

// Bond searches measure in angstrom, so the cell has to be set before any rule is added. With P 1
// each added atom has one position in the cell, which keeps the expected bonds easy to count by
// hand.
void cubic_p1(float a) {
  tdw_cell::set_cell_frame({a, a, a}, {90, 90, 90});
  tdw_atoms::set_space_group("P 1");
}

// Within one cell the atoms are 0.9 x 10 = 9 angstrom apart, but the image of B at x = 1.05 is 1
// angstrom from A and falls in the range of 0.5 to 1.5.
TEST_F(TdwBonds, ABondAcrossTheCellEdgeGoesToTheNeighbouringCell) {
  cubic_p1(10.0f);
  tdw_atoms::add_atom("A", "Fe", {0.95f, 0.5f, 0.5f}, 0.5f, 1.0f, false);
  tdw_atoms::add_atom("B", "O", {0.05f, 0.5f, 0.5f}, 0.5f, 1.0f, false);
  add_bond_rule("A", "B", 0.5f, 1.5f, 1.0f, false);
  ASSERT_EQ(doc::bond_list.size(), 1u);
  const std::vector<Bond_Segment_Set>& sets = doc::bond_list[0].segment_sets;
  ASSERT_EQ(sets.size(), 1u);
  ASSERT_EQ(sets[0].segments.size(), 1u);
  // A segment holds the start in its first three numbers and the end in the last three, in
  // fractions of the cell. The end is not brought back into the cell, or the bond would cross it
  // the long way round.
  const doc::segment6& s = sets[0].segments[0];
  EXPECT_NEAR(s[0], 0.95f, 1e-6);
  EXPECT_NEAR(s[3], 1.05f, 1e-6);
  EXPECT_EQ(sets[0].colour1, tdw_elements::element_colour("Fe"));
  EXPECT_EQ(sets[0].colour2, tdw_elements::element_colour("O "));
  // dmin 0 still keeps an atom from bonding to itself; an empty range gives nothing to draw.
  add_connection_rule("Fe", "Fe", 0.0f, 0.001f, 1.0f, false);
  // The lower limit is above the upper one, so no distance can satisfy both.
  add_connection_rule("Fe", "O", 2.0f, 1.0f, 1.0f, false);
  ASSERT_EQ(doc::bond_list.size(), 3u);
  for (int n = 2; n <= 3; ++n) {
    EXPECT_EQ(doc::bond_list[static_cast<std::size_t>(n - 1)].segment_sets[0].segments,
              (std::vector<doc::segment6>{doc::segment6{}}))
        << "one all-zero segment for a pair without bonds";
    // The placeholder segment has zero length and must be skipped in drawing, otherwise a pair
    // without bonds would show something at the origin.
    EXPECT_TRUE(cylinders_of(n).empty());
  }
  add_bond_rule("A", "Nobody", 0.5f, 1.5f, 1.0f, false);
  EXPECT_EQ(doc::bond_list.size(), 3u) << "a name no atom carries adds no rule";
}

TEST_F(TdwBonds, ARuleWithinOneElementFindsEachBondOnce) {
  cubic_p1(4.0f);
  tdw_atoms::add_atom("O1", "O", {0.1f, 0.1f, 0.1f}, 0.5f, 1.0f, false);
  tdw_atoms::add_atom("O2", "O", {0.6f, 0.1f, 0.1f}, 0.5f, 1.0f, false);
  add_connection_rule("O", "O", 1.9f, 2.1f, 1.0f, false);
  // Pairs (O1, O1), (O2, O1), (O2, O2): the bonds of 2 angstrom along x between the two atoms.
  const std::vector<Bond_Segment_Set>& sets = doc::bond_list[0].segment_sets;
  // Two atoms give three unordered pairs. A fourth set for (O1, O2) would repeat the bonds of (O2,
  // O1) in the opposite direction.
  ASSERT_EQ(sets.size(), 3u);
  EXPECT_EQ(sets[0].segments.size(), 1u) << "O1 has no neighbour of its own kind at 2 angstrom";
  // O2 at x = 0.6 is 0.5 x 4 = 2 angstrom from O1 at 0.1 and from its image at 1.1. An atom's own
  // images are 4 angstrom or more away, so the single segment in the other two sets is the
  // all-zero placeholder.
  EXPECT_EQ(sets[1].segments.size(), 2u) << "O2 to O1 in its own cell and the next";
  EXPECT_EQ(sets[2].segments.size(), 1u);
}

TEST_F(TdwBonds, CylindersAreTheTranslationsWithBothEndsInTheBox) {
  cubic_p1(10.0f);
  // The rule is filled by hand, without atoms or a search, so that the result depends on the
  // translations alone.
  doc::Bond_Node rule;
  // Both ends fit the default box of -0.15 to 1.15 unshifted, and again at shift -1, from -0.1 to
  // 0.1; this gives two cylinders.
  rule.segment_sets.push_back({.segments = {{0.9f, 0.5f, 0.5f, 1.1f, 0.5f, 0.5f}}});
  // Unshifted, the end at 1.2 is outside, so the first segment is drawn at shift -1 alone, from
  // -0.05 to 0.2. The second segment has equal ends.
  rule.segment_sets.push_back({.segments = {{0.95f, 0.5f, 0.5f, 1.2f, 0.5f, 0.5f}, {0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f}}});
  tdw_box::Copy_Budget budget("bonds");
  const std::vector<Bond_Cylinder> drawn = bond_cylinders(rule, budget);
  std::multiset<float> starts;
  // Rounding to hundredths removes the error left by the translation, so the starts can be
  // compared exactly. The multiset keeps repeats, so a cylinder drawn twice would be noticed.
  for (const Bond_Cylinder& c : drawn) starts.insert(std::round(c.ends[0] * 100.0f) / 100.0f);
  EXPECT_EQ(starts, (std::multiset<float>{-0.1f, 0.9f, -0.05f})) << "zero-length segments are never drawn";
}

TEST_F(TdwBonds, TheRuleListShowsHidesNamesAndDeletes) {
  // With this edge the atoms are 0.4 x 5 = 2 angstrom apart, inside the range of both rules.
  cubic_p1(5.0f);
  tdw_atoms::add_atom("Fe1", "Fe", {0.0f, 0.0f, 0.0f}, 0.5f, 1.0f, false);
  tdw_atoms::add_atom("O2", "O", {0.4f, 0.0f, 0.0f}, 0.5f, 1.0f, false);
  add_bond_rule("Fe1", "O2", 1.8f, 2.2f, 1.0f, false);
  add_connection_rule("Fe", "O", 1.8f, 2.2f, 1.0f, false, doc::colour4{0, 1, 0, 1});
  EXPECT_EQ(bond_list_names(), (std::vector<std::string>{"Fe1--O2               ", "Fe--O                 ",
                                                         "-New bond-            "}));
  EXPECT_EQ(doc::bond_list[1].name1, "Fe        ");
  const Bond_Fields coloured = get_bond(2);
  EXPECT_TRUE(coloured.is_conn);
  EXPECT_TRUE(coloured.colour_given);
  EXPECT_EQ(coloured.colour, (doc::colour4{0, 1, 0, 1}));
  // Number 0 is outside the list and returns the default fields, here an upper limit of 2 and
  // white.
  const Bond_Fields none = get_bond(0);
  EXPECT_EQ(none.dmax, 2.0f);
  EXPECT_EQ(none.colour, (doc::colour4{1, 1, 1, 1}));
  set_all_bonds_nodisplay(true);
  EXPECT_TRUE(doc::bond_list[0].nodisplay && doc::bond_list[1].nodisplay);
  // The rule Fe1--O2 is found under its first name and not under its second, and the species rule
  // is not counted for the label.
  EXPECT_EQ(find_bond_sets("Fe1").size(), 1u);
  EXPECT_TRUE(find_bond_sets("O2").empty());
  // There is no third rule, so this call changes nothing; the next one removes the first rule and
  // leaves one.
  delete_bond(3);
  delete_bond(1);
  EXPECT_EQ(doc::bond_list.size(), 1u);
  clear_bonds();
  EXPECT_EQ(doc::all_bonds_list, 0u);
}

// The volume enclosed by a hull, from its outward triangles.
double enclosed_volume(const tdw_hull::Hull& hull, const std::vector<vec3<float>>& p) {
  double v = 0.0;
  for (const auto& f : hull.faces) {
    const vec3<float>& a = p[f[0]];
    const vec3<float>& b = p[f[1]];
    const vec3<float>& c = p[f[2]];
    // Each term is the signed volume a . (b x c) / 6 of the tetrahedron between a triangle and the
    // origin. The sum is the enclosed volume only if all triangles are wound outwards; one turned
    // the wrong way enters with the opposite sign. The origin need not lie inside the hull.
    v += (a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) + a[2] * (b[0] * c[1] - b[1] * c[0])) / 6.0;
  }
  return v;
}

// Every hull point lies on or inside the plane of every triangle.
void expect_outward(const tdw_hull::Hull& hull, const std::vector<vec3<float>>& p) {
  // hull_volume is positive for a point on the inner side and zero in the plane of the triangle.
  // The small negative limit leaves room for float rounding with coplanar points, such as the
  // other corners of a cube face.
  for (const auto& f : hull.faces)
    for (const vec3<float>& q : p) EXPECT_GE(tdw_hull::hull_volume(p[f[0]], p[f[1]], p[f[2]], q), -1e-4f);
}

TEST(TdwHull, ACubeHasTwelveTrianglesItsVolumeAndItsTwelveEdges) {
  std::vector<vec3<float>> cube;
  // The three lowest bits of i choose x, y and z, so i = 5, binary 101, gives the corner (2, 0,
  // 2).
  for (int i = 0; i < 8; ++i) cube.push_back({2.0f * (i & 1), 2.0f * ((i >> 1) & 1), 2.0f * ((i >> 2) & 1)});
  const tdw_hull::Hull hull = tdw_hull::convex_hull(cube);
  EXPECT_FALSE(tdw_hull::hull_error);
  // Six square faces are split into two triangles each. The six diagonals made by the splits join
  // coplanar triangles and are left out of the edges.
  EXPECT_EQ(hull.faces.size(), 12u);
  EXPECT_NEAR(enclosed_volume(hull, cube), 8.0, 1e-5);
  ASSERT_EQ(hull.edges.size(), 12u) << "the face diagonals are no edges";
  for (const auto& e : hull.edges) {
    const vec3<float>& a = cube[e[0]];
    const vec3<float>& b = cube[e[1]];
    // A face diagonal would measure 2.83, so the length also shows that the right twelve lines
    // were kept.
    EXPECT_NEAR(tdw_elements::vector_length({a[0] - b[0], a[1] - b[1], a[2] - b[2]}), 2.0f, 1e-6);
  }
  expect_outward(hull, cube);
}

TEST(TdwHull, InnerAndRepeatedPointsAreDroppedAndFlatSetsRefused) {
  // Indices 0 to 5 are the corners, 6 is the centre and 7 repeats corner 0. Faces refer to this
  // list by index, so the dropped points can be recognised by number.
  std::vector<vec3<float>> octahedron = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1},
                                         {0, 0, 0}, {1, 0, 0}};
  const tdw_hull::Hull hull = tdw_hull::convex_hull(octahedron);
  EXPECT_EQ(hull.faces.size(), 8u);
  EXPECT_EQ(hull.edges.size(), 12u);
  for (const auto& f : hull.faces)
    for (int v : f) EXPECT_LT(v, 6) << "the centre and the repeated corner are no vertices";
  expect_outward(hull, octahedron);
  const tdw_hull::Hull tetra = tdw_hull::convex_hull({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
  EXPECT_EQ(tetra.faces.size(), 4u);
  EXPECT_EQ(tetra.edges.size(), 6u);
  // The first three points on a line: the start moves on, and the hull is built.
  const std::vector<vec3<float>> wedge = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  // The point (1, 0, 0) lies on an edge of the tetrahedron. Its base has area 2 x 1 / 2 = 1 and
  // its height is 1, so the volume is 1/3.
  EXPECT_NEAR(enclosed_volume(tdw_hull::convex_hull(wedge), wedge), 1.0 / 3.0, 1e-6);

  struct Case {
    std::vector<vec3<float>> points;
    const char* message;
  };
  for (const Case& c : {Case{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, " At least 4 points are required for 3D convex Hull"},
                        Case{{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}}, "All points are colinear."},
                        Case{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 3, 0}}, "The Hull is coplanar."}}) {
    // The error flag and the message are shared state written by each call, so they are read right
    // after the call they belong to.
    EXPECT_TRUE(tdw_hull::convex_hull(c.points).faces.empty());
    EXPECT_TRUE(tdw_hull::hull_error);
    EXPECT_EQ(tdw_hull::hull_message, c.message);
  }
  EXPECT_EQ(tdw_hull::convex_hull(octahedron).faces.size(), 8u);
  // A successful call lowers the flag but leaves the old text, so callers must test the flag and
  // not the message.
  EXPECT_FALSE(tdw_hull::hull_error);
  EXPECT_EQ(tdw_hull::hull_message, "The Hull is coplanar.") << "the message keeps the last failure";
}

using TdwPolyhedra = tdw_testing::Scene;

// The polyhedron takes its vertices from the connection rules present when it is added, so the
// order of calls matters: atoms first, then rules, then the polyhedron. Each of the three oxygens
// is 2 angstrom from the centre on two opposite sides, which gives the six corners.
TEST_F(TdwPolyhedra, AnOctahedralCentreGetsEightFacesAtEveryPositionInTheBox) {
  cubic_p1(4.0f);
  tdw_atoms::add_atom("Ti1", "Ti", {0.5f, 0.5f, 0.5f}, 0.5f, 1.0f, false);
  for (const vec3<float>& p : {vec3<float>{0.0f, 0.5f, 0.5f}, {0.5f, 0.0f, 0.5f}, {0.5f, 0.5f, 0.0f}})
    tdw_atoms::add_atom("O", "O", p, 0.5f, 1.0f, false);
  tdw_polyhedra::add_polyhedron("Ti1", false);
  EXPECT_TRUE(doc::polyhedron_list.empty()) << "no rule gives the centre neighbours yet";
  add_connection_rule("Ti", "O", 1.8f, 2.1f, 1.0f, false);
  // This range also reaches the titanium images 4 angstrom away; counting them would raise the
  // vertex count above six.
  add_bond_rule("Ti1", "Ti1", 1.0f, 5.0f, 1.0f, false);
  tdw_polyhedra::add_polyhedron("Ti1", false, doc::colour4{0, 0, 1, 0.5f});
  ASSERT_EQ(doc::polyhedron_list.size(), 1u);
  const doc::Atom_Polyhedra& r = doc::polyhedron_list[0].polyhedra.at(0);
  EXPECT_EQ(r.vertex_count, 6) << "a rule of two equal names gives nothing";
  // The vertices are stored in fractions of the cell and converted first, since the hull is meant
  // for the real shape in angstrom.
  const tdw_hull::Hull hull = tdw_hull::convex_hull(tdw_box::frac_to_cart_list(r.vertices[0]));
  EXPECT_EQ(hull.faces.size(), 8u);
  EXPECT_EQ(r.face_colour, (doc::colour4{0, 0, 1, 0.5f}));
  tdw_box::Copy_Budget budget("polyhedra");
  EXPECT_EQ(tdw_polyhedra::polyhedron_placements(doc::polyhedron_list[0], budget).size(), 1u);
  // Centres at x = 0.5 and 1.5 fit now. Their outermost vertices lie exactly at 0 and 2, on the
  // faces of the box, which count as inside.
  tdw_view::set_box_limits(0.0f, 2.0f, -0.15f, 1.15f, -0.15f, 1.15f);
  tdw_box::Copy_Budget wider("polyhedra");
  EXPECT_EQ(tdw_polyhedra::polyhedron_placements(doc::polyhedron_list[0], wider).size(), 2u);
  tdw_polyhedra::add_polyhedron("Nobody", false);
  EXPECT_EQ(doc::polyhedron_list.size(), 1u);
  tdw_polyhedra::add_polyhedron("TI", false);
  ASSERT_EQ(doc::polyhedron_list.size(), 2u) << "a name that is no label is a species";
  EXPECT_EQ(doc::polyhedron_list[1].polyhedra.at(0).vertex_count, 6);
  // Deleting from the end keeps the number of the remaining polyhedron unchanged.
  tdw_polyhedra::delete_polyhedron(2);
  tdw_polyhedra::delete_polyhedron(1);
  EXPECT_TRUE(doc::polyhedron_list.empty());
  EXPECT_EQ(doc::all_polyhedra_list, 0u);
}

}  // namespace
