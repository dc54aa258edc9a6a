// The reader of structure-viewer and CFL files: its keywords, the magnetic
// block and its moments, and the files and lines it refuses or remarks; the
// writer's layouts and failures; the listing of moments.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "latx_crystallographic_symmetry.h"
#include "latx_string_utilities.h"
#include "latx_structure_files.h"
#include "runtime_units.h"
#include "suite_testing.h"
#include "tdw_elements.h"
#include "tdw_files.h"
#include "tdw_magnetic.h"
#include "tdw_scene_testing.h"

namespace {

namespace doc = tdw_document;
using latx_math_3d::vec3;

std::string data(const std::string& name) { return std::string(SUITE_TEST_DATA) + "/" + name; }

// Writes the text exactly as given, so a file may end without a line end. The extension matters to
// the reader: it remarks an unknown keyword in a .tdw file and passes over it in a .cfl file.
std::string file_of(const std::string& name, const std::string& text) {
  const std::string path = suite_testing::scratch_file(name);
  std::ofstream(path) << text;
  return path;
}

const char* const kCubic = "CELL 4 4 4 90 90 90\n";

using Reader = tdw_testing::Scene;

TEST_F(Reader, KeywordsAreFoundInAnyCaseWithTheirOwnValues) {
  // Starts as zeros, and the reader fills it from the VIEW line because its address is passed.
  tdw_quaternions::quaternion view{};
  tdw_files::read_structure_file(file_of("keys.tdw", "  cell 5.4321(3), 5.4321(3), 12.1 90 90 120\n"
                                                     "# a comment\n"
                                                     "ATOM O1 O 0.1 0.2 0.3 COLOR 1 0 0 1 RADIUS 0.8 NODISPLAY\n"
                                                     "ATOM O2 O 0.4 0.2 0.3\n"
                                                     "COLOR 0 1 0\n"
                                                     "ATOM C1 C 0.5 0.2 0.3 COLOR\n"
                                                     "VIEW 1 0 0\n"),
                                 &view);
  ASSERT_FALSE(tdw_files::read_refused) << tdw_files::read_message;
  EXPECT_TRUE(tdw_files::read_remarks.empty()) << tdw_files::read_remarks.front();
  const doc::Cell_Object& c = *doc::cell_object;
  // The cell line is indented, in lower case, with commas and with an uncertainty in brackets:
  // "5.4321(3)," must read as 5.4321.
  EXPECT_FLOAT_EQ(c.lengths[0], 5.4321f);
  EXPECT_FLOAT_EQ(c.lengths[1], 5.4321f);
  EXPECT_FLOAT_EQ(c.lengths[2], 12.1f);
  EXPECT_FLOAT_EQ(c.angles[2], 120.0f);
  ASSERT_EQ(doc::atom_list.size(), 3u);
  EXPECT_EQ(doc::atom_list[0].colour, (doc::colour4{1, 0, 0, 1}));
  EXPECT_FLOAT_EQ(doc::atom_list[0].radius, 0.8f);
  EXPECT_TRUE(doc::atom_list[0].nodisplay);
  // O1 gave a colour of its own on its line, and that must not carry over to O2.
  EXPECT_TRUE(doc::atom_list[1].default_colour) << "the next atom takes its species' colour";
  // O2 gives no radius, so it gets the 1.26 of oxygen and not the 0.8 of the atom before it.
  EXPECT_FLOAT_EQ(doc::atom_list[1].radius, 1.26f);
  // C1 has COLOR without numbers and so takes the colour of the COLOR line before it. That line
  // gives 0 1 0, and the alpha stays 1.
  EXPECT_EQ(doc::atom_list[2].colour, (doc::colour4{0, 1, 0, 1})) << "three numbers keep the alpha";
  // A file with neither a symbol nor generators has the group P 1.
  EXPECT_EQ(latx_string_utilities::trim(doc::doc_space_group->HM_Symb), "P 1");
  // VIEW 1 0 0 turns the z axis onto x.
  const tdw_quaternions::matrix4 m = tdw_quaternions::quaternion_to_matrix(view);
  // Entries 8 to 10 are the image of the z axis, as the matrix is stored column by column. A 1 in
  // entry 8 means that z now points along x.
  EXPECT_NEAR(m[8], 1.0f, 1e-6);
  // Without a view quaternion the view lines are passed over.
  tdw_files::read_structure_file(file_of("keys2.tdw", std::string(kCubic) + "VIEW garbage\n"));
  EXPECT_TRUE(tdw_files::read_remarks.empty());
}

TEST_F(Reader, OnlyTheFirstRunOfGeneratorsMakesTheGroup) {
  // The inversion and the C centring give 2 x 2 = 4 operators. The two mirrors after the ATOM line
  // would raise this to 16, so a count of 4 shows that they were passed over. The last line has no
  // line end and must do no harm either.
  tdw_files::read_structure_file(file_of("genr.tdw", std::string(kCubic) + "GENR -x,-y,-z\nGENR x+1/2,y+1/2,z\n"
                                                                         "ATOM A Fe 0.1 0.1 0.1\nGENR -x,y,z\nGENR x,-y,z"));
  ASSERT_FALSE(tdw_files::read_refused) << tdw_files::read_message;
  EXPECT_EQ(doc::doc_space_group->Multiplicity, 4) << "C -1";
  // The atom lies on no symmetry element, so each of the four operators gives an image of its own.
  EXPECT_EQ(doc::atom_list[0].equivalent_count, 4);
}

// A CFL file that the library writes for a group outside its settings table
// gives the group as generator lines; the viewer builds the same group from
// them (P 21/c away from its origin, and F m -3 m moved to another origin:
// 192 operators).
TEST_F(Reader, ACflFileWrittenForAGroupOutsideTheTableKeepsItsGroup) {
  namespace sym = latx_crystallographic_symmetry;
  // The tabulated group is the source of the moved one: each operator is shifted to the new origin
  // and turned back into text, and the group is then rebuilt from those texts.
  sym::Space_Group_Type tabulated;
  sym::Set_SpaceGroup("F m -3 m", tabulated);
  std::vector<std::string> moved;
  const vec3<float> v{1.0f / 12.0f, 1.0f / 6.0f, 0.25f};
  for (int i = 1; i <= tabulated.Multiplicity; ++i) {
    const sym::Sym_Oper_Type& op = tabulated.SymOp(i);
    latx_math_3d::mat3<float> R;
    vec3<float> t;
    // Copies the nine entries one to one as real numbers, since moving the origin leaves the
    // rotation part unchanged.
    for (int k = 0; k < 9; ++k) R.e[k] = static_cast<float>(op.Rot_Mat.e[k]);
    for (int r = 1; r <= 3; ++r) {
      float rv = 0.0f;
      for (int c = 1; c <= 3; ++c) rv += static_cast<float>(op.Rot_Mat(r, c)) * v[c - 1];
      // With the origin moved by v, an operator's translation becomes t + v - Rv. For the
      // inversion with t = 0 this is 2v = (1/6, 1/3, 1/2).
      t[r - 1] = op.Transl[r - 1] + v[r - 1] - rv;
      // Brings the translation into the range from 0 up to 1. Floor does this for negative values
      // too: -0.25 becomes 0.75.
      t[r - 1] -= std::floor(t[r - 1]);
    }
    std::string text(40, ' ');
    sym::get_symsymbr(R, t, text);
    moved.push_back(latx_string_utilities::trim(text));
  }
  // The two cases reach a group outside the table by different ways: the first through a Hall
  // symbol with an origin shift, the second through the list of moved operators.
  const struct {
    const char* name;
    int multiplicity;
  } cases[] = {{"P 21/c", 4}, {"F m -3 m", 192}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sym::Space_Group_Type g;
    // In a Hall symbol the shift in brackets counts in twelfths, so (0 0 1) moves the origin by
    // 1/12 along z.
    if (c.multiplicity == 4)
      sym::Set_SpaceGroup("-P 2ybc (0 0 1)", g, std::nullopt, std::nullopt, "HAL");
    else
      sym::Set_SpaceGroup(" ", g, moved, static_cast<int>(moved.size()), "GEN");
    ASSERT_FALSE(sym::err_symm) << sym::err_symm_mess;
    // The number 0 says that the group was not found in the table. Without this condition the case
    // would not test the generator lines at all.
    ASSERT_EQ(g.SG_Num, 0);
    ASSERT_EQ(g.Multiplicity, c.multiplicity);
    latx_crystal_metrics::Cell_Type cell;
    // The monoclinic group gets a beta of 100 degrees, the other one right angles.
    latx_crystal_metrics::set_crystal_cell({5.0f, 6.0f, 7.0f}, {90.0f, c.multiplicity == 4 ? 100.0f : 90.0f, 90.0f},
                                           cell);
    latx_atoms::Atom_List_Type atoms;
    latx_atoms::Allocate_Atom_List(1, atoms);
    atoms.atoms(1).label = latx_string_utilities::fit_width("O1", 20);
    atoms.atoms(1).chem_symbol = "O ";
    // A general position, which no operator leaves in place. The number of its images is therefore
    // the order of the group.
    atoms.atoms(1).x = {0.11f, 0.23f, 0.37f};
    atoms.atoms(1).occ = 1.0f;
    const std::string path = suite_testing::scratch_file("outside.cfl");
    ASSERT_EQ(runtime_units::open(23, path, {.status = "replace", .action = "write"}), 0);
    latx_structure_files::Write_CFL(23, cell, g, atoms, "outside the table");
    // Closed before the reading, so that the whole text is in the file when the reader opens it.
    runtime_units::close(23);
    tdw_files::read_structure_file(path);
    ASSERT_FALSE(tdw_files::read_refused) << tdw_files::read_message;
    EXPECT_EQ(doc::doc_space_group->Multiplicity, c.multiplicity);
    // Two different groups can have the same number of operators, so the groups themselves are
    // compared as well.
    EXPECT_TRUE(sym::spgr_equal(*doc::doc_space_group, g));
    ASSERT_EQ(doc::atom_list.size(), 1u);
    EXPECT_EQ(doc::atom_list[0].equivalent_count, c.multiplicity) << "a general position";
  }
}

TEST_F(Reader, AMagneticBlockGivesItsAtomsAndMomentsAsTheOperatorsSay) {
  // LATTICE -P doubles the operators with their inversions.
  tdw_files::read_structure_file(file_of("doubled.tdw", std::string(kCubic) +
                                                             "ATOM Fe1 Fe 0.1 0.2 0.3\n"
                                                             "{\nLATTICE -P\nK 0 0 0\n"
                                                             "SYMM x,y,z\nMSYM u,v,w,0.0\nSYMM -x,y,-z\nMSYM -u,v,-w,0.0\n"
                                                             "SYMM x,-y,z\nMSYM u,-v,w,0.0\nSYMM -x,-y,-z\nMSYM -u,-v,-w,0.0\n"
                                                             "ATOM Ignored O 0.5 0.5 0.5\n"
                                                             "MATOM Fe1 Fe 0.1 0.2 0.3 GROUP\n"
                                                             "SKP 1 1 1 0 0 0 0 0 0\n}\n"));
  // The file gives four operators and the lattice -P, with one more ATOM line inside the block.
  ASSERT_FALSE(tdw_files::read_refused) << tdw_files::read_message;
  EXPECT_EQ(doc::atom_list.size(), 1u) << "ATOM lines inside the block add nothing";
  // 4 operators x 2 = 8. Doubles are not merged: -x,-y,-z is already the fourth operator given and
  // still appears again among the inversions.
  ASSERT_EQ(doc::magnetic_structure.mag_symm_text->size(), 8u);
  // The given operators keep the first four places, so index 4 holds the inversion of the first,
  // x,y,z.
  EXPECT_EQ(latx_string_utilities::trim((*doc::magnetic_structure.mag_symm_text)[4]), "-x,-y,-z");
  // The sign is dropped once the list is doubled. The letter P with eight operators then describes
  // the same structure when it is saved.
  EXPECT_EQ(doc::magnetic_structure.mag_lattice, 'P');
  ASSERT_EQ(doc::magnetic_atom_list.size(), 1u);
  EXPECT_TRUE(doc::magnetic_atom_list[0].group);
  // One position for each operator in the list, all eight of them.
  EXPECT_EQ(doc::magnetic_atom_list[0].site_positions.size(), 8u);

  // Spherical components in a cubic cell: modulus 2 at phi 0, theta 90 lies along a.
  tdw_files::read_structure_file(file_of("spherical.tdw", std::string(kCubic) +
                                                               "MAG_STRUCTURE\nSPHERICAL\nLATTICE P\nKVECT 0 0 0\n"
                                                               "SYMM x,y,z\nMSYM u,v,w,0.0\n"
                                                               "MATOM Fe1 Fe 0 0 0\nSKP 1 1 2.0 0.0 90.0 0 0 0 0\n"
                                                               "END_MAG_STRUCTURE\n"));
  // This block uses the long keywords, MAG_STRUCTURE with its END line and KVECT, in place of the
  // braces and K.
  ASSERT_EQ(doc::magnetic_atom_list.size(), 1u);
  // The three numbers are modulus, phi and theta: a = 2 sin 90 cos 0 = 2, b = 2 sin 90 sin 0 = 0
  // and c = 2 cos 90 = 0. The tolerance covers the rounding of the sine and cosine.
  const auto& sk = doc::magnetic_atom_list[0].skp.at(0).sk;
  EXPECT_NEAR(sk[0].real(), 2.0f, 1e-5);
  EXPECT_NEAR(sk[1].real(), 0.0f, 1e-5);
  EXPECT_NEAR(sk[2].real(), 0.0f, 1e-5);
  EXPECT_EQ(doc::atom_list.size(), 1u) << "with no ATOM line the magnetic atom is also an atom";

  // A nuclear and magnetic phase as the refinement program writes it: its nuclear atom O1 gets
  // operator set 0 and no moment, which is no fault and no magnetic atom; set 0 with a moment is.
  tdw_files::read_structure_file(file_of("combined.tdw", std::string(kCubic) +
                                                              "ATOM Fe1 Fe 0 0 0\nATOM O1 O 0 0.5 0\n{\nLATTICE P\n"
                                                              "K 0 0 0\nSYMM x,y,z\nMSYM u,v,w,0.0\n"
                                                              "MATOM Fe1 Fe 0 0 0 SCALE 1.0 GROUP\nSKP 1 1 1 2 0 0 0 0 0\n"
                                                              "MATOM O1 O 0 0.5 0 SCALE 1.0 GROUP\nSKP 1 0 0 0 0 0 0 0 0\n"
                                                              "MATOM O2 O 0.5 0 0 SCALE 1.0 GROUP\nSKP 1 0 1 0 0 0 0 0 0\n}\n"));
  ASSERT_FALSE(tdw_files::read_refused) << tdw_files::read_message;
  ASSERT_EQ(tdw_files::read_remarks.size(), 1u);
  EXPECT_EQ(tdw_files::read_remarks[0].rfind("Line 14: ", 0), 0u) << tdw_files::read_remarks[0];
  // O1 and O2 both drop out of the magnetic atoms, but only O2 caused a remark.
  ASSERT_EQ(doc::magnetic_atom_list.size(), 1u);
  EXPECT_EQ(doc::magnetic_atom_list[0].label, "Fe1       ");
}

TEST_F(Reader, AnOperatorListGivesTheOperatorsAndTheirMagneticPartsInEachForm) {
  // The first operator stands on the keyword's own line without a number, the others follow with
  // theirs. The magnetic part comes in three forms: u,v,w in either case, mx,my,mz, or a sign for
  // time reversal.
  tdw_files::read_structure_file(file_of("list.cfl", std::string(kCubic) +
                                                          "MAG_STRUCTURE\nLATTICE P\nKVECT 0 0 0\n"
                                                          "Operators  x,y,z  U,V,W\n"
                                                          "2  -x,-y,z  -1   ! a time reversal\n"
                                                          "3  -x,y,-z  -u,v,-w\n"
                                                          "4  x,-y,-z  mx,-my,-mz\n"
                                                          "MATOM Fe1 Fe 0.1 0.2 0.3\nSKP 1 1 1 2 3 0 0 0 0\n"
                                                          "END_MAG_STRUCTURE\n"
                                                          "MATOM Out O 0.5 0.5 0.5\n"));
  ASSERT_FALSE(tdw_files::read_refused) << tdw_files::read_message;
  const auto& symm = *doc::magnetic_structure.mag_symm_text;
  const auto& msym = *doc::magnetic_structure.mag_msym_text;
  ASSERT_EQ(symm.size(), 4u);
  // For the second entry the rotation -x,-y,z turns the moment to -u,-v,w, and the time reversal
  // -1 makes that u,v,-w. Every form is stored in lower case with the phase 0.0 added.
  const char* expected[][2] = {{"x,y,z", "u,v,w,0.0"}, {"-x,-y,z", "u,v,-w,0.0"}, {"-x,y,-z", "-u,v,-w,0.0"},
                               {"x,-y,-z", "u,-v,-w,0.0"}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(latx_string_utilities::trim(symm[static_cast<std::size_t>(i)]), expected[i][0]);
    // The list of operators counts from 0 and the table of magnetic parts from 1, hence i and i +
    // 1 for the same operator.
    EXPECT_EQ(latx_string_utilities::trim(msym(i + 1, 1)), expected[i][1]);
  }
  EXPECT_EQ(doc::doc_space_group->Multiplicity, 4) << "the list is the group while no ATOM line came";
  // The second operator's twofold axis along c turns the moment, and its time reversal turns it back
  // but along c.
  const doc::Skp_Entry& t = doc::magnetic_atom_list.at(0).skp.at(0);
  // The moment given is (1, 2, 3). With u,v,-w the second site, index 1, has (1, 2, -3).
  EXPECT_NEAR(t.site_sk[1][0].real(), 1.0f, 1e-6);
  EXPECT_NEAR(t.site_sk[1][1].real(), 2.0f, 1e-6);
  EXPECT_NEAR(t.site_sk[1][2].real(), -3.0f, 1e-6);
  // A MATOM line outside the block is an atom like any other.
  ASSERT_EQ(doc::atom_list.size(), 2u);
  // The first atom is Fe1, taken over from the block because no ATOM line came. Out follows it.
  EXPECT_EQ(doc::atom_list[1].label, "Out       ");
}

TEST_F(Reader, AHalfPropagationVectorTurnsTheMomentOneCellAlongA) {
  tdw_files::read_structure_file(data("afm_k_half.cfl"));
  ASSERT_FALSE(tdw_files::read_refused) << tdw_files::read_message;
  EXPECT_TRUE(tdw_files::read_remarks.empty()) << tdw_files::read_remarks.front();
  ASSERT_EQ(doc::magnetic_atom_list.size(), 1u);
  const doc::Skp_Entry& term = doc::magnetic_atom_list[0].skp.at(0);
  // The arguments are the term, the index of the site and the cell as whole translations along a,
  // b and c.
  const vec3<float> here = tdw_magnetic::term_moment(term, 0, {0, 0, 0});
  const vec3<float> next = tdw_magnetic::term_moment(term, 0, {1, 0, 0});
  EXPECT_NEAR(here[2], 3.2f, 1e-5);
  // The vector is (0.5, 0, 0), so one cell along a turns the phase by half a circle. The factor is
  // cos 180 = -1, and 3.2 becomes -3.2.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(next[i], -here[i], 1e-5);
  // The second component of the vector is 0, so a step along b leaves the phase as it is.
  const vec3<float> along_b = tdw_magnetic::term_moment(term, 0, {0, 1, 0});
  EXPECT_NEAR(along_b[2], here[2], 1e-5) << "the same moment one cell along b";

  // The listing of moments: the translations of the default box, tx slowest, term by term.
  const std::string listing = suite_testing::scratch_file("moments.dat");
  // The listing goes to a unit that the caller has opened, and the caller closes it as well before
  // the text is read.
  ASSERT_EQ(runtime_units::open(20, listing, {.status = "replace", .action = "write"}), 0);
  tdw_files::list_magnetic_moments(20);
  runtime_units::close(20);
  const std::string text = suite_testing::read_file(listing);
  EXPECT_NE(text.find(" Magnetic lattice type : P\n \n Magnetic k-vectors :\n   0.500   0.000   0.000\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Atom : Fe1       MF\n" + std::string(84, '-') + "\n"), std::string::npos) << text;
  // Each translation has a line of its own. Under it come the two indices of the term and the
  // three components of its moment.
  const std::string first = std::string(30, ' ') + "(   0,   0,   0)\n" + std::string(46, ' ') +
                            "    1    1    0.000    0.000    3.200\n";
  const std::string second = std::string(30, ' ') + "(   0,   0,   1)\n";
  ASSERT_NE(text.find(first), std::string::npos) << text;
  // From (0, 0, 0) the listing goes on to (0, 0, 1), since the translation along c runs fastest.
  EXPECT_LT(text.find(first), text.find(second));
  EXPECT_NE(text.find(std::string(30, ' ') + "(   1,   0,   0)\n" + std::string(46, ' ') +
                      "    1    1    0.000    0.000   -3.200\n"),
            std::string::npos) << text;
  // The sum of the terms closes an entry with a fourth number, the modulus: (0, 0, -3.2) has 3.2.
  EXPECT_NE(text.find(std::string(56, ' ') + "    0.000    0.000   -3.200    3.200\n"), std::string::npos);
}

TEST_F(Reader, BadLinesAreRemarkedWithTheirNumberAndTheRestIsRead) {
  // Five faulty lines stand between a good cell and a good atom. Each must give exactly one
  // remark, add nothing to the document and not stop the reading.
  tdw_files::read_structure_file(file_of("bad.tdw", std::string(kCubic) +
                                                       "ATOM Fe1 Fe 0.1 0.2\n"          // line 2: no z
                                                       "FROBNICATE 1 2 3\n"             // line 3: no keyword
                                                       "BOND Fe1 Fe2 1.0\n"             // line 4: one distance
                                                       "ATOM O1 O 0.3 0.2 2000\n"       // line 5: beyond 1000 cells
                                                       "BOX 0 1 0 1\n"                  // line 6: four numbers
                                                       "ATOM O2 O 0.5 0.5 0.5\n"));
  ASSERT_FALSE(tdw_files::read_refused) << tdw_files::read_message;
  ASSERT_EQ(tdw_files::read_remarks.size(), 5u);
  const char* lines[] = {"Line 2: ", "Line 3: ", "Line 4: ", "Line 5: ", "Line 6: "};
  // The remarks come in the order of the lines, and each starts with the number of its line.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(tdw_files::read_remarks[i].rfind(lines[i], 0), 0u) << tdw_files::read_remarks[i];
  EXPECT_NE(tdw_files::read_remarks[1].find("FROBNICATE"), std::string::npos);
  // O1 is read in full but lies 2000 cells away, so it is left out like the atoms with too few
  // numbers.
  ASSERT_EQ(doc::atom_list.size(), 1u);
  EXPECT_EQ(doc::atom_list[0].label, "O2        ");
  // A BOX line with four numbers changes none of the limits, not even the first four.
  EXPECT_EQ(*doc::box_limits, doc::default_box);
  // The same lines in a CFL file: its own keywords are no fault.
  tdw_files::read_structure_file(file_of("other.cfl", std::string(kCubic) + "TITLE Whatever\nFROBNICATE 1\n"));
  EXPECT_TRUE(tdw_files::read_remarks.empty()) << tdw_files::read_remarks.front();
}

// What the suite's other writers put in their files: a title line whose words would be keywords
// elsewhere (CELL, BOND, ATOM, BOX, VIEW), the stacking-fault program's STACK_VECT, charged species
// (the annealing program's scattering symbols, the refinement program's O-), and CONN rules in the
// other case of the atoms' species. Nothing is remarked, each species is its element and each rule
// finds its atoms.
TEST_F(Reader, TheLinesOfTheSuitesWritersAreTakenAsTheyMeanThem) {
  tdw_files::read_structure_file(file_of("suite.tdw", "TITLE  Cell, bond and ATOM positions: a BOX to REVIEW\n"
                                                      "CELL 5 5 5 90 90 90\n"
                                                      "SPACEG P 1\n"
                                                      "Atom Fe1                 FE+3   0.0 0.0 0.0\n"
                                                      "ATOM O1  O-  0.4 0.0 0.0\n"
                                                      "ATOM O2  O-2 0.0 0.4 0.0\n"
                                                      "ATOM S1  S+6 0.5 0.5 0.5\n"
                                                      "ATOM Mn1 Mn3+ 0.5 0.0 0.5\n"
                                                      "STACK_VECT 0 0 0.25\n"
                                                      "CONN Fe o 0 2.1\n"));
  ASSERT_FALSE(tdw_files::read_refused) << tdw_files::read_message;
  EXPECT_TRUE(tdw_files::read_remarks.empty()) << tdw_files::read_remarks.front();
  EXPECT_FLOAT_EQ(doc::cell_object->lengths[0], 5.0f) << "the title's CELL is no cell";
  ASSERT_EQ(doc::atom_list.size(), 5u) << "the title's ATOM is no atom";
  // The charge is cut off in each way of writing it, as in FE+3, O-, S+6 and Mn3+. The letters
  // keep the case of the file, and an element of one letter is padded to two columns.
  const struct {
    const char* species;
    float radius;
  } expected[] = {{"FE", 0.75f}, {"O ", 1.26f}, {"O ", 1.26f}, {"S ", 1.84f}, {"Mn", tdw_elements::element_radius("Mn")}};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(doc::atom_list[i].species, expected[i].species) << i;
    EXPECT_FLOAT_EQ(doc::atom_list[i].radius, expected[i].radius) << i;
    // The colour is looked up by the species without its charge, so a charged atom looks like the
    // plain element.
    EXPECT_EQ(doc::atom_list[i].colour, tdw_elements::element_colour(expected[i].species)) << i;
  }
  ASSERT_EQ(doc::bond_list.size(), 1u) << "CONN Fe o finds FE and O";
  int bonds = 0;
  // A segment of six zeros is an empty place and is not counted. The comparison gives 0 or 1,
  // which is added to the sum.
  for (const doc::Bond_Segment_Set& s : doc::bond_list.front().segment_sets)
    for (const doc::segment6& m : s.segments) bonds += m != doc::segment6{};
  // 0.4 of the 5 angstrom edge is 2.0 angstrom, under the limit of 2.1. The next image of each O
  // is 0.6 x 5 = 3.0 angstrom away and does not count.
  EXPECT_EQ(bonds, 2) << "Fe1 to O1 and to O2, 2 angstrom each";

  // The calculator's CFL file names its structure on a TITL line.
  tdw_files::read_structure_file(file_of("title.cfl", "TITL  CELL AND ATOM SITES\nCELL 5 5 5 90 90 90\nSPGR P 1\n"
                                                      "ATOM O1 O 0.1 0.2 0.3\n"));
  EXPECT_TRUE(tdw_files::read_remarks.empty()) << tdw_files::read_remarks.front();
  EXPECT_EQ(doc::atom_list.size(), 1u);
}

TEST_F(Reader, AFileWithoutCellOrWithAGroupThatCannotBeBuiltIsRefusedAndTheDocumentKept) {
  // A good file comes first, so that there is a document which the refused files could damage.
  tdw_files::read_structure_file(data("afm_k_half.cfl"));
  ASSERT_EQ(doc::atom_list.size(), 1u);
  const std::array<float, 6> box = *doc::box_limits;
  // The reason is a part of the message that the reader must give, not the whole of it.
  struct Case {
    std::string name, text, reason;
  };
  for (const Case& c : {Case{"nocell.tdw", "SPACEG P n m a\nATOM O1 O 0.1 0.2 0.3\n", "no cell"},
                        Case{"badcell.tdw", "CELL 5 5 5 90 90 0\nATOM O1 O 0.1 0.2 0.3\n", "no cell"},
                        Case{"badgroup.tdw", "CELL 5 5 5 90 90 90\nSPACEG Q 9 z\nATOM O1 O 0.1 0.2 0.3\n", "line 2"},
                        Case{"empty.tdw", "", "empty.tdw is empty"},
                        Case{"comments.tdw", "\n! only a remark\n", "no cell"}}) {
    // Nothing is read again between the cases, so a change made by one of them would still show in
    // those after it.
    tdw_files::read_structure_file(file_of(c.name, c.text));
    // A cell with a gamma of 0 has no volume and is refused with the same reason as a file without
    // a CELL line.
    EXPECT_TRUE(tdw_files::read_refused) << c.name;
    EXPECT_NE(tdw_files::read_message.find(c.reason), std::string::npos) << tdw_files::read_message;
    EXPECT_EQ(doc::atom_list.size(), 1u) << c.name;
    EXPECT_EQ(doc::atom_list[0].label, "Fe1       ");
    EXPECT_EQ(doc::magnetic_atom_list.size(), 1u);
    EXPECT_EQ(*doc::box_limits, box);
  }
  // A file that does not exist is refused in the same way, and the document stays.
  tdw_files::read_structure_file(suite_testing::scratch_file("missing.tdw"), nullptr, true);
  EXPECT_TRUE(tdw_files::read_refused);
  EXPECT_EQ(latx_string_utilities::trim(doc::doc_space_group->HM_Symb), "P m -3 m") << "the group stays too";
}

using Writer = tdw_testing::Scene;

TEST_F(Writer, LinesHaveTheirColumns) {
  // The atoms and bonds are chosen for the layouts: default colour, own colour with a hidden atom,
  // a value too wide for its field, and a bond with and without a colour.
  tdw_files::read_structure_file(file_of("w.tdw", "CELL 5 5 5 90 90 90\n"
                                                  "ATOM Fe1 Fe 0.125 0.25 0 RADIUS 0.75\n"
                                                  "ATOM Fe2 Fe 0.5 0.25 0 RADIUS 100 COLOR 1 0 0 1 NODISPLAY\n"
                                                  "ATOM O1 O 0.3 0.25 0\n"
                                                  "BOND Fe1 O1 0.8 1.2\nBOND Fe1 O1 0.8 1.2 COLOR 0 0 1 1\n"));
  ASSERT_FALSE(tdw_files::read_refused) << tdw_files::read_message;
  const std::string path = suite_testing::scratch_file("out.tdw");
  tdw_files::write_structure_file(path, tdw_quaternions::identity_quaternion);
  ASSERT_FALSE(doc::save_error) << doc::save_message;
  const std::string text = suite_testing::read_file(path);
  // The fields of seven columns bring their own blanks, so the keyword needs none after it.
  EXPECT_EQ(text.substr(0, text.find('\n')), "BKG  0.900  0.900  0.900  1.000");
  EXPECT_NE(text.find("\nBOX  -0.150   1.150  -0.150   1.150  -0.150   1.150\n"), std::string::npos) << text;
  // With no rotation both the angle and the axis are written as zeros without a sign. The symbol
  // is padded to 20 columns.
  EXPECT_NE(text.find("\nROTAX     0.000  0.00000  0.00000  0.00000\nSPACEG P 1                 \n"), std::string::npos)
      << text;
  const std::string fe1 = "ATOM Fe1       Fe  0.12500  0.25000  0.00000 RADIUS 0.750" + std::string(10, ' ');
  // 5 for the keyword, 10 label, 2 species, 27 position, 13 radius and 10 blanks make 67.
  EXPECT_EQ(fe1.size(), 67u);
  EXPECT_NE(text.find("\n" + fe1 + "\n"), std::string::npos) << text;
  const std::string fe2 = "ATOM Fe2       Fe  0.50000  0.25000  0.00000 COLOR 1.000 0.000 0.000 1.000 RADIUS****** NODISPLAY";
  // The colour adds 6 + 24 = 30 to the 67. The marker adds nothing, as " NODISPLAY" is as long as
  // the ten blanks. The radius 100.000 needs seven columns and has six, so the field shows
  // asterisks, as in Fortran.
  EXPECT_EQ(fe2.size(), 97u);
  EXPECT_NE(text.find("\n" + fe2 + "\n"), std::string::npos) << text;
  const std::string plain = "BOND Fe1       O1         0.800 1.200 RADIUS 1.000" + std::string(10, ' ');
  // 5 for the keyword, 20 for the two names, 12 for the distances, 13 for the radius and 10
  // blanks. The line read gave no radius, and 1.000 is written.
  EXPECT_EQ(plain.size(), 60u);
  EXPECT_NE(text.find("\n" + plain + "\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nBOND Fe1       O1          0.800  1.200 RADIUS  1.000 COLOR 0.000 0.000 1.000 1.000"),
            std::string::npos);
  // The file read has no magnetic block, and the saved one has an empty one.
  EXPECT_NE(text.find("\n{\n}\n"), std::string::npos);
}

TEST_F(Writer, AFileThatCannotBeWrittenIsSaidSoAndLeftAsItWas) {
  tdw_files::read_structure_file(file_of("w.tdw", std::string(kCubic) + "ATOM A Fe 0 0 0\n"));
  const std::string kept = file_of("kept.tdw", "the old text\n");
  // The unit is left open on purpose: the writer asks whether the file is open and must then stop.
  ASSERT_EQ(runtime_units::open(21, kept, {.status = "old", .action = "read"}), 0);
  tdw_files::write_structure_file(kept, tdw_quaternions::identity_quaternion);
  EXPECT_TRUE(doc::save_error);
  EXPECT_EQ(doc::save_message, " The file is being edited! Please close the file before saving!");
  runtime_units::close(21);
  // The folder's mode lets its owner read and enter it but not write, so no new file can be made
  // there.
  const std::string folder = suite_testing::scratch_file("locked");
  ::mkdir(folder.c_str(), 0500);
  tdw_files::write_structure_file(folder + "/new.tdw", tdw_quaternions::identity_quaternion);
  // The superuser may write in spite of the mode, so this part is tested for other users only.
  if (::geteuid() != 0) {
    EXPECT_TRUE(doc::save_error);
    EXPECT_EQ(doc::save_message.rfind(" Error opening the file ", 0), 0u) << doc::save_message;
  }
  // Here the parent folder does not exist, so the open fails for every user. The writer clears the
  // error at its start, so the one seen here comes from this call.
  tdw_files::write_structure_file(folder + "/missing/new.tdw", tdw_quaternions::identity_quaternion);
  EXPECT_TRUE(doc::save_error);
  // The refusal came before the file was opened for replacing, so the old text is still there.
  EXPECT_EQ(suite_testing::read_file(kept), "the old text\n");
}

TEST_F(Writer, NoMagneticAtomsListNoMoments) {
  // The block has a propagation vector and an operator but no MATOM line.
  tdw_files::read_structure_file(file_of("k.tdw", std::string(kCubic) + "{\nK 0.5 0 0\nSYMM x,y,z\nMSYM u,v,w,0.0\n}\n"));
  const std::string path = suite_testing::scratch_file("none.dat");
  ASSERT_EQ(runtime_units::open(22, path, {.status = "replace", .action = "write"}), 0);
  tdw_files::list_magnetic_moments(22);
  runtime_units::close(22);
  // The whole file is compared: without magnetic atoms not even the headings for the lattice and
  // the vectors are written.
  EXPECT_EQ(suite_testing::read_file(path), "No moments found\n");
}

}  // namespace
