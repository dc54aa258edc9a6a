// The magnetic tables, the generated moments of magnetic atoms, their
// arrows in the box and the envelope of the moment's tip.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "tdw_scene_testing.h"
#include "tdw_cell.h"
#include "tdw_magnetic.h"

namespace {

using latx_math_3d::vec3;
namespace doc = tdw_document;
using namespace tdw_magnetic;
using cfloat = std::complex<float>;

using TdwMagnetic = tdw_testing::Scene;

// The tables of one lattice letter, one propagation vector and the operators with their magnetic parts.
void tables(char lattice, const vec3<float>& k, const std::vector<std::pair<std::string, std::string>>& operators) {
  // Collects the operators in a list counted from 0 and their magnetic parts in an array counted
  // from 1, which is why the index is raised by one below. An empty operator list is allowed and
  // gives tables without operators.
  std::vector<std::string> symm;
  latx::barray2<std::string> msym(static_cast<int>(operators.size()), 1);
  for (std::size_t i = 0; i < operators.size(); ++i) {
    symm.push_back(operators[i].first);
    msym(static_cast<int>(i) + 1, 1) = operators[i].second;
  }
  const std::vector<vec3<float>> ks = {k};
  store_magnetic_structure(std::string(1, lattice), ks, symm, msym, 1, static_cast<int>(symm.size()), 1);
}

// Builds a term with zero imaginary parts for the first propagation vector and the first set of
// magnetic parts. The phase is in whole turns, so 0.5 reverses the component.
Skp_Term real_term(const vec3<float>& s, float phase = 0.0f) {
  return {.k_index = 1, .msym_index = 1, .sk = {cfloat(s[0]), cfloat(s[1]), cfloat(s[2])}, .phase = phase,
          .colour = {1, 0, 0, 1}};
}

void expect_near(const vec3<float>& a, const vec3<float>& b, float tolerance = 1e-5f) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], tolerance) << "component " << i;
}

TEST_F(TdwMagnetic, PropagationVectorsAreAddedRemovedAndReplaced) {
  tables('P', {0.5f, 0, 0}, {});
  EXPECT_EQ(doc::magnetic_structure.mag_lattice, 'P');
  // Removing the last vector keeps an empty table, which is a different state from having no table
  // at all; the check after free_magnetic_structure looks for the latter.
  remove_kvector(1);
  ASSERT_TRUE(doc::magnetic_structure.mag_kvectors);
  EXPECT_TRUE(doc::magnetic_structure.mag_kvectors->empty()) << "allocated and empty";
  add_kvector({1, 0, 0});
  add_kvector({2, 0, 0});
  add_kvector({3, 0, 0});
  remove_kvector(2);
  // After the removal two vectors remain, numbered 1 and 2, so 4 and 0 are both out of range and
  // replace nothing.
  replace_kvector(4, {9, 9, 9});
  replace_kvector(0, {9, 9, 9});
  EXPECT_EQ(*doc::magnetic_structure.mag_kvectors, (std::vector<vec3<float>>{{1, 0, 0}, {3, 0, 0}}));
  free_magnetic_structure();
  EXPECT_FALSE(doc::magnetic_structure.mag_kvectors);
  // With no table left the call must simply return.
  remove_kvector(1);
}

// Components are generated when an atom is added, from the tables stored at that moment, so each
// case stores its tables first. Atoms of earlier cases stay in the list, which is why the newest
// one is read from the back.
TEST_F(TdwMagnetic, GeneratedComponentsFollowOperatorsCentringsAndTheReductionIntoTheCell) {
  // One operator, k = 0: the site itself with its own component.
  tables('P', {0, 0, 0}, {{"x,y,z", "u,v,w,0.0"}});
  add_magnetic_atom("M1", "Fe", {0.2f, 0.3f, 0.4f}, {real_term({1, 0, 0})}, 1.0f, false, false);
  const doc::Magnetic_Atom_Node& a = doc::magnetic_atom_list.back();
  ASSERT_EQ(a.site_positions.size(), 1u);
  expect_near(a.site_positions[0], {0.2f, 0.3f, 0.4f});
  EXPECT_NEAR(std::abs(a.skp[0].site_sk[0][0] - cfloat(1.0f)), 0.0f, 1e-6);

  // k = (1/2, 0, 0), the site given at x = 1.25: stored at 0.25, the phase lessened by 1/2.
  tables('P', {0.5f, 0, 0}, {{"x,y,z", "u,v,w,0.0"}});
  add_magnetic_atom("M2", "Fe", {1.25f, 0.0f, 0.0f}, {real_term({1, 0, 0}, 0.1f)}, 1.0f, false, false);
  // The site moves back by one cell along x, and k times that shift is 0.5 x 1, so a phase of 0.1
  // becomes -0.4. Without this correction the moment of the original site would change sign.
  EXPECT_NEAR(doc::magnetic_atom_list.back().position[0], 0.25f, 1e-6);
  EXPECT_NEAR(doc::magnetic_atom_list.back().skp[0].phase, 0.1f - 0.5f, 1e-6);

  // x+1/2 takes 0.9 to 1.4, brought back by -1: exp(+pi i) turns the component.
  tables('P', {0.5f, 0, 0}, {{"x+1/2,y,z", "u,v,w,0.0"}});
  add_magnetic_atom("M3", "Fe", {0.9f, 0.0f, 0.0f}, {real_term({1, 0, 0})}, 1.0f, false, false);
  expect_near(doc::magnetic_atom_list.back().site_positions[0], {0.4f, 0.0f, 0.0f});
  EXPECT_NEAR(std::abs(doc::magnetic_atom_list.back().skp[0].site_sk[0][0] - cfloat(-1.0f)), 0.0f, 1e-5);

  // -u,-v,-w with phase 1/2: minus times exp(-pi i) gives the component back.
  tables('P', {0, 0, 0}, {{"x,y,z", "-u,-v,-w,0.5"}});
  // The operator reverses the component to -1 and its phase of half a turn multiplies it by
  // exp(-pi i) = -1, which restores +1.
  add_magnetic_atom("M4", "Fe", {0.1f, 0.1f, 0.1f}, {real_term({1, 0, 0})}, 1.0f, false, false);
  EXPECT_NEAR(std::abs(doc::magnetic_atom_list.back().skp[0].site_sk[0][0] - cfloat(1.0f)), 0.0f, 1e-5);

  // Two operators at the origin give two columns; an I lattice doubles them.
  tables('I', {0, 0, 0}, {{"x,y,z", "u,v,w,0.0"}, {"-x,-y,-z", "u,v,w,0.0"}});
  add_magnetic_atom("M5", "Fe", {0.0f, 0.0f, 0.0f}, {real_term({0, 0, 1})}, 1.0f, false, false);
  const doc::Magnetic_Atom_Node& b = doc::magnetic_atom_list.back();
  // Both operators send the origin to itself, yet their columns are kept apart, since their
  // magnetic parts may differ; this is unlike the orbits of ordinary atoms, where repeats are
  // merged. Two operators times two lattice points make four.
  ASSERT_EQ(b.site_positions.size(), 4u);
  expect_near(b.site_positions[1], {0, 0, 0});
  // The columns run through all operators for one lattice point before the next, so index 2 starts
  // the copies centred at (1/2, 1/2, 1/2).
  expect_near(b.site_positions[2], {0.5f, 0.5f, 0.5f});

  // No operators: no positions, terms without columns.
  tables('P', {0, 0, 0}, {});
  add_magnetic_atom("M6", "Fe", {0.0f, 0.0f, 0.0f}, {real_term({0, 0, 1})}, 1.0f, false, false);
  // The term itself is still stored, so code that walks the terms must accept empty columns.
  EXPECT_TRUE(doc::magnetic_atom_list.back().site_positions.empty());
  EXPECT_TRUE(doc::magnetic_atom_list.back().skp[0].site_sk.empty());
}

// The phase of a cell is k times its translation. One step along x gives half a turn and reverses
// the moment, two steps give a full turn and restore it, and steps along y or z change nothing
// because k has no part there.
TEST_F(TdwMagnetic, AHalfPropagationVectorTurnsTheMomentFromCellToCell) {
  tdw_cell::set_cell_frame({4, 4, 4}, {90, 90, 90});
  tables('P', {0.5f, 0, 0}, {{"x,y,z", "u,v,w,0.0"}});
  add_magnetic_atom("Fe1", "Fe", {0.0f, 0.0f, 0.0f}, {real_term({2, 0, 0})}, 1.0f, false, false);
  const doc::Skp_Entry& term = doc::magnetic_atom_list[0].skp[0];
  expect_near(term_moment(term, 0, {0, 0, 0}), {2, 0, 0});
  expect_near(term_moment(term, 0, {1, 0, 0}), {-2, 0, 0});
  expect_near(term_moment(term, 0, {1, 1, 0}), {-2, 0, 0});
  expect_near(term_moment(term, 0, {2, 0, 1}), {2, 0, 0});
  tdw_box::Copy_Budget budget("moments");
  const std::vector<Moment_Arrow> arrows = moment_arrows(doc::magnetic_atom_list[0], budget);
  ASSERT_EQ(arrows.size(), 8u) << "the eight corners of the default box";
  for (const Moment_Arrow& a : arrows) {
    // Arrow positions are in cell units, so x is close to 0 or 1 here. Rounding removes small
    // offsets before the parity of the cell decides the expected sign.
    const float sign = std::lround(a.position[0]) % 2 == 0 ? 1.0f : -1.0f;
    expect_near(a.moment, {2.0f * sign, 0, 0});
  }
}

TEST_F(TdwMagnetic, AHelixDrawsACircleAsItsEnvelope) {
  tdw_cell::set_cell_frame({5, 5, 5}, {90, 90, 90});
  tables('P', {0, 0, 0}, {{"x,y,z", "u,v,w,0.0"}});
  // The y component is a quarter turn out of step with x and equal in size, so the real part of
  // the moment runs round a circle of radius 1 in the xy plane as the phase advances.
  Skp_Term helix = {.k_index = 1, .msym_index = 1, .sk = {cfloat(1, 0), cfloat(0, 1), cfloat(0, 0)}, .colour = {0, 0, 1, 1}};
  add_magnetic_atom("Mn", "Mn", {0.5f, 0.5f, 0.5f}, {helix}, 2.0f, false, true, Envelope_Settings{.edge = true});
  const doc::Magnetic_Atom_Node& node = doc::magnetic_atom_list[0];
  // The settings give no colour, so the envelope takes that of the term at half opacity.
  EXPECT_EQ(node.envelope_colour, (doc::colour4{0, 0, 1, 0.5f}));
  EXPECT_EQ(node.radius, 2.0f);
  const std::vector<vec3<float>> curve = envelope_points(node, 0);
  // The curve has 200 steps and repeats its first point at the end, which closes the outline.
  ASSERT_EQ(curve.size(), 201u);
  for (const vec3<float>& p : curve) {
    EXPECT_NEAR(std::hypot(p[0], p[1]), 1.0f, 1e-5);
    EXPECT_NEAR(p[2], 0.0f, 1e-6);
  }
  expect_near(curve.front(), curve.back());
  set_moments_nodisplay(true);
  EXPECT_TRUE(doc::magnetic_atom_list[0].nodisplay);
  delete_magnetic_atom(1);
  EXPECT_TRUE(doc::magnetic_atom_list.empty());
  EXPECT_EQ(doc::all_magnetic_atoms_list, 0u);
}

TEST_F(TdwMagnetic, AMomentTooShortDrawsNoArrow) {
  tables('P', {0, 0, 0}, {{"x,y,z", "u,v,w,0.0"}});
  // The site lies well inside the default box, so the empty result comes from the length of 5e-5
  // alone. Such a moment counts as zero and gets no arrow, as its direction would mean little.
  add_magnetic_atom("Fe1", "Fe", {0.5f, 0.5f, 0.5f}, {real_term({5e-5f, 0, 0})}, 1.0f, false, false);
  tdw_box::Copy_Budget budget("moments");
  EXPECT_TRUE(moment_arrows(doc::magnetic_atom_list[0], budget).empty());
}

}  // namespace
