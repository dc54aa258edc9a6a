// The structure-viewer file that qvrun writes for PbSO4, opened as the
// viewer opens it: the atoms of the default box are cctbx's images of the
// five sites, the Pb-O bonds of 2.5 to 3.3 angstrom gemmi's neighbours, an
// SO4 tetrahedron has four faces, and the document written back reads back
// the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "suite_testing.h"
#include "tdw_atoms.h"
#include "tdw_bonds.h"
#include "tdw_files.h"
#include "tdw_hull.h"
#include "tdw_polyhedra.h"
#include "tdw_scene_testing.h"

namespace {

namespace doc = tdw_document;
using latx_math_3d::vec3;

std::string data(const std::string& name) { return std::string(SUITE_TEST_DATA) + "/" + name; }

// The lines of a text file.
std::vector<std::string> lines_of(const std::string& path) {
  // A file that cannot be opened gives an empty list, not an error. The tests then fail on their
  // counts.
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The PbSO4 file of qvrun with lines added at its end, in the scratch folder.
std::string pbso4_with(const std::string& extra) {
  // Each call writes the same scratch file anew and leaves the data file alone. The stream is a
  // temporary that closes at the end of its statement, so the text is on disk before the path is
  // returned.
  const std::string path = suite_testing::scratch_file("pbso4.tdw");
  std::ofstream(path) << suite_testing::read_file(data("pbso41.tdw")) << extra;
  return path;
}

using Pbso4 = tdw_testing::Scene;

TEST_F(Pbso4, TheAtomsOfTheDefaultBoxAreTheImagesCctbxGives) {
  tdw_files::read_structure_file(data("pbso41.tdw"));
  ASSERT_FALSE(tdw_files::read_refused) << tdw_files::read_message;
  // The message after << is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(tdw_files::read_remarks.empty()) << tdw_files::read_remarks.front();
  EXPECT_EQ(latx_string_utilities::trim(doc::doc_space_group->HM_Symb), "P n m a");
  EXPECT_TRUE(doc::cell_object->multiple);
  std::map<std::string, std::vector<vec3<float>>> expected;
  for (const std::string& line : lines_of(data("pbso4_expansion.txt"))) {
    // Blank lines and lines that start with # carry no position.
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    std::string label;
    vec3<float> p{};
    in >> label >> p[0] >> p[1] >> p[2];
    expected[label].push_back(p);
  }
  ASSERT_EQ(doc::atom_list.size(), 5u);
  for (const doc::Atom_Node& atom : doc::atom_list) {
    const std::string label = latx_string_utilities::trim(atom.label);
    tdw_box::Copy_Budget budget("atoms");
    std::vector<vec3<float>> drawn = tdw_atoms::atom_copies(atom, budget);
    // A label without reference positions gets an empty list here, and the count below then fails
    // unless nothing was drawn either.
    std::vector<vec3<float>>& wanted = expected[label];
    ASSERT_EQ(drawn.size(), wanted.size()) << label;
    for (const vec3<float>& w : wanted) {
      // Positions are compared as fractions of the cell, each coordinate to 0.00001, because the
      // order of the copies is not part of the test.
      const auto near = std::find_if(drawn.begin(), drawn.end(), [&](const vec3<float>& d) {
        return std::fabs(d[0] - w[0]) < 1e-5f && std::fabs(d[1] - w[1]) < 1e-5f && std::fabs(d[2] - w[2]) < 1e-5f;
      });
      ASSERT_NE(near, drawn.end()) << label << " " << w[0] << " " << w[1] << " " << w[2];
      // A matched copy is taken out, so it cannot serve a second reference position. With equal
      // counts this makes the match one to one.
      drawn.erase(near);
    }
  }
}

TEST_F(Pbso4, PbOBondsAreTheNeighboursGemmiFindsInTheBox) {
  tdw_files::read_structure_file(pbso4_with("CONN Pb O 2.5 3.3 RADIUS 0.8\n"));
  ASSERT_EQ(doc::bond_list.size(), 1u);
  // The upper distance of the CONN rule becomes the document's largest bonding distance.
  EXPECT_FLOAT_EQ(doc::max_conn_distance, 3.3f);
  struct Bond {
    std::array<float, 6> ends;
    float length;
  };
  std::vector<Bond> expected;
  for (const std::string& line : lines_of(data("pbso4_bonds.txt"))) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    Bond b{};
    // Each reference line holds the two ends as six fractional coordinates, followed by the length
    // in angstrom.
    for (float& x : b.ends) in >> x;
    in >> b.length;
    expected.push_back(b);
  }
  tdw_box::Copy_Budget budget("bonds");
  std::vector<tdw_bonds::Bond_Cylinder> drawn = tdw_bonds::bond_cylinders(doc::bond_list[0], budget);
  ASSERT_EQ(drawn.size(), expected.size());
  for (const Bond& b : expected) {
    // The ends are compared in their order, so a cylinder from O to Pb would not match a reference
    // bond from Pb to O.
    const auto near = std::find_if(drawn.begin(), drawn.end(), [&](const tdw_bonds::Bond_Cylinder& c) {
      for (int i = 0; i < 6; ++i)
        if (std::fabs(c.ends[i] - b.ends[i]) > 1e-5f) return false;
      return true;
    });
    ASSERT_NE(near, drawn.end()) << b.ends[0] << " " << b.ends[1] << " " << b.ends[2] << " to " << b.ends[3] << " "
                                 << b.ends[4] << " " << b.ends[5];
    // The length is taken after the difference has been turned into Cartesian axes, since
    // fractions of unequal cell edges have no common scale.
    const vec3<float> d = tdw_box::frac_to_cart(
        {near->ends[3] - near->ends[0], near->ends[4] - near->ends[1], near->ends[5] - near->ends[2]});
    EXPECT_NEAR(tdw_elements::vector_length(d), b.length, 1e-4);
    drawn.erase(near);
  }
}

TEST_F(Pbso4, AnSO4TetrahedronHasFourFaces) {
  // The CONN rule of 1.3 to 1.7 angstrom gives each S its oxygen neighbours, and the POLY line
  // makes them the vertices around that centre.
  tdw_files::read_structure_file(pbso4_with("CONN S O 1.3 1.7\nPOLY S COLOR 1 1 0 0.6 EDGE\n"));
  ASSERT_EQ(doc::polyhedron_list.size(), 1u);
  const doc::Atom_Polyhedra& r = doc::polyhedron_list[0].polyhedra.at(0);
  ASSERT_EQ(r.centres.size(), 4u) << "the four S of the cell";
  for (const std::vector<vec3<float>>& around : r.vertices) {
    ASSERT_EQ(around.size(), 4u);
    // The hull is built in Cartesian coordinates. For a tetrahedron the counts agree with Euler's
    // rule: 4 vertices - 6 edges + 4 faces = 2.
    const tdw_hull::Hull hull = tdw_hull::convex_hull(tdw_box::frac_to_cart_list(around));
    EXPECT_EQ(hull.faces.size(), 4u);
    EXPECT_EQ(hull.edges.size(), 6u);
  }
  EXPECT_EQ(r.face_colour, (doc::colour4{1, 1, 0, 0.6f}));
  EXPECT_TRUE(r.draw_edges);
}

// What a document holds that a save must keep.
struct Snapshot {
  // One string for each object, so that a failed comparison prints the entry that differs.
  std::vector<std::string> atoms, bonds, polyhedra, magnetic;
  std::array<float, 6> box{};
  doc::colour4 background{}, cell_colour{};
  bool cell_multiple = false, cell_hidden = false;
  std::string group;
};

// Four decimals are kept, so 0.33333 and 0.33334 give the same text "   0.3333". Differences
// smaller than that do not count as a change.
std::string numbers(std::initializer_list<float> values) {
  std::string text;
  for (float v : values) text += runtime_format::format_line("(F9.4)", v);
  return text;
}

// Copies the shared document into plain values that outlive a reset. Box, cell and group are
// dereferenced without a test, so a file must have been read before.
Snapshot snapshot() {
  Snapshot s;
  // Flags become letters, such as h for hidden and s for shown. The count of equivalents is not
  // written to the file, so it also shows that the reader worked out the same images again.
  for (const doc::Atom_Node& a : doc::atom_list)
    s.atoms.push_back(a.label + a.species + numbers({a.position[0], a.position[1], a.position[2], a.radius, a.colour[0],
                                                     a.colour[1], a.colour[2], a.colour[3]}) +
                      (a.nodisplay ? "h" : "s") + (a.default_colour ? "t" : "u") + std::to_string(a.equivalent_count));
  for (const doc::Bond_Node& b : doc::bond_list) {
    // Segments are summed over all sets of the bond, which tests that the rule finds as many pairs
    // after the second reading.
    std::size_t segments = 0;
    for (const doc::Bond_Segment_Set& set : b.segment_sets) segments += set.segments.size();
    s.bonds.push_back(b.name1 + b.name2 + numbers({b.dmin, b.dmax, b.radius}) + (b.is_conn ? "c" : "b") +
                      (b.colour_given ? "g" : "-") + (b.nodisplay ? "h" : "s") + std::to_string(segments));
  }
  for (const doc::Polyhedron_Node& p : doc::polyhedron_list)
    for (const doc::Atom_Polyhedra& r : p.polyhedra)
      s.polyhedra.push_back(p.label + numbers({r.face_colour[0], r.face_colour[3], r.line_width, r.edge_colour[1]}) +
                            (r.draw_edges ? "e" : "-") + (p.nodisplay ? "h" : "s") + std::to_string(r.vertex_count));
  for (const doc::Magnetic_Atom_Node& m : doc::magnetic_atom_list) {
    std::string text = m.label + m.species + numbers({m.position[0], m.scale}) + (m.group ? "g" : "-");
    for (const doc::Skp_Entry& t : m.skp) text += numbers({t.sk[2].real(), t.phase});
    s.magnetic.push_back(text + std::to_string(m.site_positions.size()));
  }
  s.box = *doc::box_limits;
  s.background = doc::background_colour;
  s.cell_colour = doc::cell_object->colour;
  s.cell_multiple = doc::cell_object->multiple;
  s.cell_hidden = doc::cell_object->nodisplay;
  s.group = doc::doc_space_group->HM_Symb;
  return s;
}

// Box and colours are compared exactly. This holds because the test's values have at most three
// decimals, which the file's fields keep in full.
void expect_same(const Snapshot& a, const Snapshot& b) {
  EXPECT_EQ(a.atoms, b.atoms);
  EXPECT_EQ(a.bonds, b.bonds);
  EXPECT_EQ(a.polyhedra, b.polyhedra);
  EXPECT_EQ(a.magnetic, b.magnetic);
  EXPECT_EQ(a.box, b.box);
  EXPECT_EQ(a.background, b.background);
  EXPECT_EQ(a.cell_colour, b.cell_colour);
  EXPECT_EQ(a.cell_multiple, b.cell_multiple);
  EXPECT_EQ(a.cell_hidden, b.cell_hidden);
  EXPECT_EQ(a.group, b.group);
}

TEST_F(Pbso4, TheDocumentWrittenReadsBackTheSame) {
  // The added lines reach the writer's separate layouts: a coloured CONN with wide fields, a
  // hidden BOND with narrow ones, a polyhedron with edges, and a label that fills its ten columns.
  tdw_files::read_structure_file(pbso4_with("BKG 0.1 0.2 0.3 1\nBOX -0.2 1.3 -0.1 2.1 0 1\n"
                                            "CONN Pb O 2.5 3.0 RADIUS 0.6 COLOR 0 0 1 1\n"
                                            "BOND S O1 1.3 1.7 NODISPLAY\nCONN S O 1.3 1.7\n"
                                            "POLY S COLOR 1 1 0 0.6 EDGE EDGECOL 0.2 0.3 0.4 RADIUS 2.5\n"
                                            "ATOM Xtra123456 Cu 0.5 0.5 0.5 COLOR 0.1 0.9 0.1 1 RADIUS 0.4 NODISPLAY\n"));
  ASSERT_FALSE(tdw_files::read_refused) << tdw_files::read_message;
  // Set in the document itself, as none of the added lines gives the cell a colour.
  doc::cell_object->colour = {0.25f, 0.5f, 0.75f, 1.0f};
  const tdw_quaternions::quaternion view = tdw_quaternions::axis_angle_to_quaternion(33.0f, {1, 2, 3});
  const std::string first = suite_testing::scratch_file("first.tdw");
  tdw_files::write_structure_file(first, view);
  ASSERT_FALSE(doc::save_error) << doc::save_message;
  // Must be taken before the reset below, which empties the document.
  const Snapshot before = snapshot();
  // The five sites of PbSO4 and the added Xtra123456.
  ASSERT_EQ(before.atoms.size(), 6u);

  // Without the reset, values left from the first reading could pass for values read from the
  // saved file.
  tdw_testing::reset_scene();
  tdw_quaternions::quaternion read_view{};
  tdw_files::read_structure_file(first, &read_view);
  ASSERT_FALSE(tdw_files::read_refused) << tdw_files::read_message;
  EXPECT_TRUE(tdw_files::read_remarks.empty()) << tdw_files::read_remarks.front();
  expect_same(before, snapshot());
  // The view went through the rounded angle and axis of the ROTAX line, so it is near the first
  // one and not equal to it.
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(read_view[i], view[i], 1e-4);
  // And written again, the file is the same.
  const std::string second = suite_testing::scratch_file("second.tdw");
  // Uses the view that was read back. Rounding numbers that are already rounded changes nothing,
  // so the two texts must agree to the character.
  tdw_files::write_structure_file(second, read_view);
  EXPECT_EQ(suite_testing::read_file(second), suite_testing::read_file(first));
}

}  // namespace
