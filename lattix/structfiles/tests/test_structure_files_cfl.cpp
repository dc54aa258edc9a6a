#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "latx_string_utilities.h"
#include "latx_structure_files.h"

namespace sf = latx_structure_files;
namespace lsu = latx_string_utilities;

namespace {

std::vector<std::string> lines_of(std::initializer_list<const char*> texts) {
  std::vector<std::string> v;
  for (const char* t : texts) v.push_back(lsu::fit_width(t, 256));
  return v;
}

sf::Atom_Record_Type atom_of(const char* text) {
  std::string line = lsu::fit_width(text, 256);
  sf::Atom_Record_Type atom;
  sf::Read_CFL_Atom_Line(line, atom);
  return atom;
}

}  // namespace

TEST(CflAtomLine, SpeciesGivesSymbolsAndCharge) {
  struct Case {
    const char* line;
    const char* chem;
    const char* scat;
    float charge;
  };
  for (const Case& c : {Case{"ATOM Fe1 Fe3+ 0.1 0.2 0.3", "Fe", "Fe3+", 3.0f}, Case{"ATOM O1 O2- 0 0 0", "O ", "O2- ", -2.0f},
                        Case{"ATOM Cl1 Cl-1 0 0 0", "Cl", "Cl-1", -1.0f}, Case{"ATOM Fe2 Fe+3 0 0 0", "Fe", "Fe+3", 3.0f},
                        Case{"ATOM O3 O-2 0 0 0", "O ", "O-2 ", -2.0f}, Case{"atom Si1 SI 0 0 0", "Si", "SI  ", 0.0f},
                        Case{"ATOM Na1 Na+ 0 0 0 0 0 0 1.5", "Na", "Na+ ", 1.5f}}) {
    const sf::Atom_Record_Type a = atom_of(c.line);
    EXPECT_FALSE(sf::err_strfiles) << c.line;
    EXPECT_EQ(a.chem_symbol, c.chem) << c.line;
    EXPECT_EQ(a.scat_symbol, c.scat) << c.line;
    EXPECT_FLOAT_EQ(a.charge, c.charge) << c.line;
  }
}

TEST(CflAtomLine, NumbersLabelAndInformation) {
  const sf::Atom_Record_Type a = atom_of("ATOM Fe1 Fe3+ 0.1 0.2(3) 0.3 0.5 # octahedral");
  EXPECT_FLOAT_EQ(a.x[1], 0.2f);
  EXPECT_FLOAT_EQ(a.x_std[1], 0.3f);
  EXPECT_FLOAT_EQ(a.biso, 0.5f);
  EXPECT_FLOAT_EQ(a.occ, 0.0f);
  EXPECT_EQ(a.info, lsu::fit_width("octahedral", 40));  // the blank after "#" parts it from the text
  EXPECT_EQ(atom_of("ATOM Fe1 Fe 0 0 0 #  two blanks").info, lsu::fit_width(" two blanks", 40));
  EXPECT_EQ(atom_of("ATOM Fe1 Fe 0 0 0 #none").info, lsu::fit_width("none", 40));
  // The label whole, up to the 20 characters of the record.
  EXPECT_EQ(atom_of("ATOM Fe12345678 Fe 0 0 0").label, lsu::fit_width("Fe12345678", 20));
  EXPECT_EQ(atom_of("ATOM Fe_octahedral_site_12 Fe 0 0 0").label, "Fe_octahedral_site_1");
  EXPECT_EQ(atom_of("ATOM O1 O 0 0 0 1 0.5 2.5").moment, 2.5f);
  // the values end at a word that begins as no number does
  const sf::Atom_Record_Type s = atom_of("ATOM S S 0.0648 0.25 0.68241 0.459 0.5 ! sulphur");
  EXPECT_FALSE(sf::err_strfiles) << sf::err_strfiles_mess;
  EXPECT_FLOAT_EQ(s.occ, 0.5f);
  EXPECT_FLOAT_EQ(s.moment, 0.0f);
  // a note after the seven fields, or after a "!" or "#" before them
  const sf::Atom_Record_Type noted = atom_of("ATOM S S 0 0 0 0.4 0.5 1.5 -2 the sulphur site");
  EXPECT_FALSE(sf::err_strfiles) << sf::err_strfiles_mess;
  EXPECT_FLOAT_EQ(noted.moment, 1.5f);
  EXPECT_FLOAT_EQ(noted.charge, -2.0f);
  EXPECT_FLOAT_EQ(atom_of("ATOM S S 0 0 0 0.4 0.5 # the sulphur site").occ, 0.5f);
  EXPECT_FALSE(sf::err_strfiles) << sf::err_strfiles_mess;
  EXPECT_FLOAT_EQ(atom_of("ATOM S S 0 0 0.3 ! sulphur, B and Occ left out").x[2], 0.3f);
  EXPECT_FALSE(sf::err_strfiles) << sf::err_strfiles_mess;
}

TEST(CflAtomLine, FailuresNameTheAtom) {
  struct Case {
    const char* line;
    std::string message;
  };
  for (const Case& c : {Case{"ATOM C1 C 0.1 0.2", "Error reading Coordinates of atom:" + lsu::fit_width("C1", 20)},
                        Case{"ATOM C1 C", "Error reading parameters of atom:C1"},
                        Case{"ATOM", "Error reading parameters of atom:"},
                        Case{"ATOM C1 C 0.1 abc 0.3", "Error reading parameters of atom:C1, field y: 'abc'"},
                        // x, y, z, Biso and Occ are fields: a word there begins no note
                        Case{"ATOM C1 C 0 0 0 abc 0.5", "Error reading parameters of atom:C1, field Biso: 'abc'"},
                        Case{"ATOM C1 C 0 0 0 0.5 abc", "Error reading parameters of atom:C1, field Occ: 'abc'"},
                        Case{"ATOM C1 C 0 0 0 0.5 NaN", "Error reading parameters of atom:C1, field Occ: 'NaN'"},
                        // and so are the spin and the charge after them
                        Case{"ATOM S S 0 0 0 0.459 0.5 junk", "Error reading parameters of atom:S, field spin: 'junk'"},
                        Case{"ATOM S S 0 0 0 0.459 0.5 0 +2e", "Error reading parameters of atom:S, field charge: '+2e'"},
                        Case{"ATOM C1 C 1e308 0 0", "Error reading parameters of atom:C1, field x: '1e308'"},
                        Case{"ATOX C1 C 0 0 0", " Error reading the ATOM keyword"}, Case{"", " Error reading the ATOM keyword"}}) {
    atom_of(c.line);
    EXPECT_TRUE(sf::err_strfiles) << c.line;
    EXPECT_EQ(sf::err_strfiles_mess, lsu::fit_width(c.message, 150)) << c.line;
  }
}

// A tab is white space: an atom line or its anisotropic line indented by
// blanks or tabs, or with tabs between its words, reads as one that is not.
TEST(CflAnisotropic, AnisotropicLinesFollowTheirAtom) {
  const auto lines = lines_of({"ATOM A1 O 0 0 0", "beta 1 2 3 4 5 6", "ATOM A3 O .5 0 0", " ATOM A4 O 0 0 0",
                               "\tATOM\tA5\tO\t0.1\t0\t+0.25", "\t  U_ij 1 2 3 4 5 +6", "ATOM A6 O 0.1 0 0"});
  sf::Atom_List_Type atoms;
  latx_atoms::Allocate_Atom_List(5, atoms);
  sf::Read_CFL_Anisotropic(lines, 1, 7, atoms);
  EXPECT_FALSE(sf::err_strfiles) << sf::err_strfiles_mess;
  ASSERT_EQ(atoms.natoms, 5);
  EXPECT_EQ(atoms.atoms(1).u_kind, "beta");
  EXPECT_EQ(atoms.atoms(1).thermal_kind, "aniso");
  EXPECT_FLOAT_EQ(atoms.atoms(1).u[5], 6.0f);
  EXPECT_EQ(lsu::trim(atoms.atoms(2).label), "A3");
  EXPECT_EQ(lsu::trim(atoms.atoms(3).label), "A4");
  EXPECT_EQ(lsu::trim(atoms.atoms(4).label), "A5");
  EXPECT_FLOAT_EQ(atoms.atoms(4).x[2], 0.25f);
  EXPECT_EQ(atoms.atoms(4).u_kind, "u_ij");
  EXPECT_FLOAT_EQ(atoms.atoms(4).u[5], 6.0f);
  EXPECT_EQ(lsu::trim(atoms.atoms(5).label), "A6");  // last line: stored without looking further
}

// Two atoms are never read as one: labels that begin alike stay apart, whole
// up to the 20 characters of the record (O1_long and O1_lonx, which an
// earlier reader cut to O1_lo, in the atoms Radiog and the other programs
// pair up), and past them, the label cut with a number in its last place.
TEST(CflAnisotropic, LabelsThatBeginAlikeStayApart) {
  const auto lines = lines_of({"ATOM O1_long O 0 0 0", "ATOM O1_lonx O 0.5 0 0", "ATOM Fe_octahedral_site_11 Fe 0 0.5 0",
                               "ATOM Fe_octahedral_site_12 Fe 0 0 0.5", "ATOM Fe_octahedral_site_2 Fe 0.5 0.5 0"});
  sf::Atom_List_Type atoms;
  latx_atoms::Allocate_Atom_List(5, atoms);
  sf::Read_CFL_Anisotropic(lines, 1, 5, atoms);
  ASSERT_FALSE(sf::err_strfiles) << sf::err_strfiles_mess;
  ASSERT_EQ(atoms.natoms, 5);
  const char* expected[] = {"O1_long", "O1_lonx", "Fe_octahedral_site_1", "Fe_octahedral_site_3", "Fe_octahedral_site_2"};
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(atoms.atoms(i).label, lsu::fit_width(expected[i - 1], 20)) << i;
  sf::Labelled_Point_List points;
  points.label.allocate(latx::bounds{1, 5});
  points.tag.allocate(latx::bounds{1, 5});
  points.xyz.allocate(latx::bounds{1, 3}, latx::bounds{1, 5});
  sf::Read_CFL_Atom_Points(lines, 1, 5, points);
  const char* point_labels[] = {"O1_long", "O1_lonx", "Fe_octahedra", "Fe_octahedr1", "Fe_octahedr2"};
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(points.label(i), lsu::fit_width(point_labels[i - 1], 12)) << i;
}

// The labels a file of a given width keeps apart, in any case, whatever the
// order of the atoms for those that fit; a number takes the last places of a
// cut label that another holds.
TEST(LabelsAtWidth, CutLabelsAreKeptApart) {
  struct Case {
    std::vector<std::string> labels;
    int width;
    std::vector<std::string> kept;
  };
  const Case cases[] = {
      {{"Pb_site11", "Pb_site12", "O1"}, 8, {"Pb_site1", "Pb_site2", "O1"}},
      {{"Pb_site12", "Pb_site2", "Pb_site11"}, 8, {"Pb_site1", "Pb_site2", "Pb_site3"}},
      {{"O1_long", "O1_lonx", "O1_lon"}, 6, {"O1_lo1", "O1_lo2", "O1_lon"}},
      {{"C101", "C1011", "c1012"}, 4, {"C101", "C102", "c103"}},
      {{"Si_long1", "si_l"}, 4, {"Si_1", "si_l"}},
      {{"Na1", "Na1"}, 4, {"Na1", "Na1"}},  // a label the file gives twice stays as given
  };
  for (const Case& c : cases) EXPECT_EQ(sf::Labels_Unique_At_Width(c.labels, c.width), c.kept) << c.labels[0];
}

// A line that cannot be read is never skipped: the scan ends there with the
// atom, the field and the line, whatever lines follow (an earlier reader let
// the next atom line clear the error and dropped the atom).
TEST(CflAnisotropic, AnUnreadableLineEndsTheScanNamingIt) {
  struct Case {
    std::vector<std::string> lines;
    const char* message;
  };
  const Case cases[] = {
      {lines_of({"ATOM A1 O 0 0 0", "ATOM Pb Pb abc 0.25 0.167", "ATOM A3 O .5 0 0"}),
       "Error reading parameters of atom:Pb, field x: 'abc', line 2"},
      {lines_of({"ATOM A1 O 0 0 0", "U_IJ 1 2", "ATOM A3 O .5 0 0"}),
       "  Error reading the anisotropic thermal parameters of atom:A1, line 2"},
      {lines_of({"ATOM A1 O 0 0 0", "beta 1 2 3 4 Inf 6", "ATOM A3 O .5 0 0"}),
       "  Error reading the anisotropic thermal parameters of atom:A1, field U13: 'Inf', line 2"},
  };
  for (const Case& c : cases) {
    sf::Atom_List_Type atoms;
    latx_atoms::Allocate_Atom_List(3, atoms);
    sf::Read_CFL_Anisotropic(c.lines, 1, 3, atoms);
    EXPECT_TRUE(sf::err_strfiles) << c.message;
    EXPECT_EQ(lsu::trim(sf::err_strfiles_mess), c.message);
    EXPECT_LE(atoms.natoms, 1);
    sf::Labelled_Point_List points;
    points.label.allocate(latx::bounds{1, 3});
    points.tag.allocate(latx::bounds{1, 3});
    points.xyz.allocate(latx::bounds{1, 3}, latx::bounds{1, 3});
    sf::Read_CFL_Atom_Points(c.lines, 1, 3, points);
    EXPECT_EQ(sf::err_strfiles, c.lines[1].starts_with("ATOM")) << c.message;
  }
}

TEST(CflAnisotropic, ListTooSmallIsAnErrorNotAnOverrun) {
  const auto lines = lines_of({"ATOM A1 O 0 0 0", "ATOM A2 O 0 0 0"});
  sf::Atom_List_Type atoms;
  latx_atoms::Allocate_Atom_List(1, atoms);
  sf::Read_CFL_Anisotropic(lines, 1, 2, atoms);
  EXPECT_TRUE(sf::err_strfiles);
  EXPECT_EQ(lsu::trim(sf::err_strfiles_mess), " Too many ATOM lines for the atom list: line 2");
  EXPECT_EQ(atoms.natoms, 1);

  sf::Labelled_Point_List points;
  points.label.allocate(latx::bounds{1, 1});
  points.tag.allocate(latx::bounds{1, 1});
  points.xyz.allocate(latx::bounds{1, 3}, latx::bounds{1, 1});
  sf::Read_CFL_Atom_Points(lines, 1, 2, points);
  EXPECT_TRUE(sf::err_strfiles);
  EXPECT_EQ(points.npoints, 1);
  sf::Read_CFL_Atom_Points(lines, 2, 2, points);
  EXPECT_FALSE(sf::err_strfiles);
  EXPECT_EQ(points.label(1), lsu::fit_width("A2", 12));
}

TEST(CflItems, CellIsASearchedKeyword) {
  std::array<float, 6> cell{};
  sf::Read_CFL_Cell(lines_of({"! cell 1 1 1 90 90 90", "   cell 5 6 7 90 100 90"}), 1, 2, cell);
  EXPECT_FALSE(sf::err_strfiles);
  EXPECT_FLOAT_EQ(cell[4], 100.0f);
  // a keyword is the first word of its line: a title that holds it is no cell line
  for (const char* title : {"TITLE a cell of quartz", "a supercell test", "Title  a supercell test"}) {
    sf::Read_CFL_Cell(lines_of({title, "CELL 5 6 7 90 90 90"}), 1, 2, cell);
    EXPECT_FALSE(sf::err_strfiles) << title;
    EXPECT_FLOAT_EQ(cell[2], 7.0f) << title;
  }
  sf::Read_CFL_Cell(lines_of({"TITLE a cell of quartz"}), 1, 1, cell);
  EXPECT_EQ(lsu::trim(sf::err_strfiles_mess), " Bad Cell Parameters...");

  std::string line = lsu::fit_width("CELLPAR 1 2 3 90 90 120", 80);
  sf::Read_CFL_Cell_Line(line, cell);
  EXPECT_FALSE(sf::err_strfiles);
  EXPECT_FLOAT_EQ(cell[5], 120.0f);
  line = lsu::fit_width("CELL 1 2 3", 80);
  sf::Read_CFL_Cell_Line(line, cell);
  EXPECT_EQ(lsu::trim(sf::err_strfiles_mess), " Error reading the Cell Parameters: 3 numbers where a cell has six");

  sf::Cell_Type record;
  sf::Read_CFL_Cell(lines_of({"Cell 4.5937(2) 4.5937 2.9587(3) 90 90 90"}), 1, 1, record);
  EXPECT_FLOAT_EQ(record.lengths[2], 2.9587f);
  EXPECT_FLOAT_EQ(record.lengths_std[0], 0.0002f);
  EXPECT_NEAR(record.volume, 4.5937f * 4.5937f * 2.9587f, 1e-3);
}

// A CELL line is six numbers read whole and nothing more; the readers of
// both forms refuse any other, naming its line and what is wrong, and keep
// the cell they were given.
TEST(CflItems, ACellLineIsSixNumbersAndNoMore) {
  struct Case {
    const char* line;
    const char* reason;  // after "line 2: "
  };
  const Case cases[] = {
      {"CELL 5 6 7 90 90 90 1", "7 numbers where a cell has six"},
      {"CELL 5 6 7 90 90 1.2.3", "field gamma: '1.2.3'"},
      {"CELL 5 6 7 90 90 90 1.2.3", "field 8: '1.2.3'"},
      {"cell 5 6 7 90 90", "5 numbers where a cell has six"},
      {"CELL", "0 numbers where a cell has six"},
      {"CELL 5 nan 7 90 90 90", "field b: 'nan'"},
      {"CELL 5 6 7 90 90 ! no gamma", "field gamma: '!'"},
      {"CELL 5 6 -7 90 90 90", "c = -7.000000 is not a length above 0"},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> lines = lines_of({"! a cell", c.line, "SPGR P 1"});
    const std::string expected = std::string(" Bad Cell Parameters... line 2: ") + c.reason;
    std::array<float, 6> plain{1, 2, 3, 4, 5, 6};
    sf::Read_CFL_Cell(lines, 1, 3, plain);
    EXPECT_TRUE(sf::err_strfiles) << c.line;
    EXPECT_EQ(lsu::trim(sf::err_strfiles_mess), expected);
    EXPECT_EQ(plain, (std::array<float, 6>{1, 2, 3, 4, 5, 6})) << c.line;
    sf::Cell_Type record;
    sf::Read_CFL_Cell(lines, 1, 3, record);
    EXPECT_EQ(lsu::trim(sf::err_strfiles_mess), expected);
    std::string line = lsu::fit_width(c.line, 80);
    sf::Read_CFL_Cell_Line(line, plain);
    EXPECT_EQ(lsu::trim(sf::err_strfiles_mess), std::string(" Error reading the Cell Parameters: ") + c.reason);
  }
  // Words after the six numbers that begin as no number does (a comment) end the values.
  for (const char* given : {"CELL 5 6 7 90 90 90 ! a comment", "CELL 5 6 7 90 90 90 abc", "CELL 5 6 7 90 90 90 # c"}) {
    const std::vector<std::string> lines = lines_of({given});
    std::array<float, 6> plain{};
    sf::Read_CFL_Cell(lines, 1, 1, plain);
    EXPECT_FALSE(sf::err_strfiles) << given << sf::err_strfiles_mess;
    EXPECT_EQ(plain, (std::array<float, 6>{5, 6, 7, 90, 90, 90})) << given;
    sf::Cell_Type record;
    sf::Read_CFL_Cell(lines, 1, 1, record);
    EXPECT_FALSE(sf::err_strfiles) << given << sf::err_strfiles_mess;
    std::string line = lsu::fit_width(given, 80);
    sf::Read_CFL_Cell_Line(line, plain);
    EXPECT_FALSE(sf::err_strfiles) << given << sf::err_strfiles_mess;
  }
  // Deviations are a form of the cell record's reader only.
  const std::vector<std::string> lines = lines_of({"CELL 5.1(2) 6 7 90 90 90"});
  sf::Cell_Type record;
  sf::Read_CFL_Cell(lines, 1, 1, record);
  EXPECT_FALSE(sf::err_strfiles) << sf::err_strfiles_mess;
  EXPECT_FLOAT_EQ(record.lengths_std[0], 0.2f);
  std::array<float, 6> plain{};
  sf::Read_CFL_Cell(lines, 1, 1, plain);
  EXPECT_EQ(lsu::trim(sf::err_strfiles_mess), " Bad Cell Parameters... line 1: field a: '5.1(2)'");
}

TEST(CflItems, WaveRangeGroupAndTransformation) {
  float l1 = 0, l2 = 0, ratio = 0;
  sf::Read_CFL_Wave(lines_of({"WAVE 1.5406 1.5444"}), 1, 1, l1, l2, ratio);
  EXPECT_FLOAT_EQ(l2, 1.5444f);
  EXPECT_FLOAT_EQ(ratio, 0.5f);
  sf::Read_CFL_Wave(lines_of({"CELL 1 1 1 90 90 90"}), 1, 1, l1, l2, ratio);
  EXPECT_FLOAT_EQ(l1, 1.54056f);
  EXPECT_FLOAT_EQ(l2, 1.54056f);
  EXPECT_FLOAT_EQ(ratio, 0.0f);
  float s1 = 0, s2 = 0;
  sf::Read_CFL_Stl_Range(lines_of({"RNGSL 0.6"}), 1, 1, s1, s2);
  EXPECT_FLOAT_EQ(s1, 0.0f);
  EXPECT_FLOAT_EQ(s2, 0.6f);

  const auto group_lines = lines_of({"SPGR P n m a", "SUBG P 21/c"});
  std::string text(20, ' ');
  sf::Read_CFL_Spg(group_lines, 1, 2, text);
  EXPECT_EQ(lsu::trim(text), "P n m a");
  const bool subgroup = true;
  sf::Read_CFL_Spg(group_lines, 1, 2, text, &subgroup);
  EXPECT_EQ(lsu::trim(text), "P 21/c");
  sf::Read_CFL_Spg(lines_of({"CELL 1 1 1 90 90 90"}), 1, 1, text);
  EXPECT_EQ(lsu::trim(sf::err_strfiles_mess), " Problems reading the Space Group symbol/number");

  sf::mat3<float> m{};
  sf::vec3<float> o{};
  // keywords inside a line ahead of their own lines are passed over
  const auto titled = lines_of({"Title  spgr, subgroup, spaceg, wave, rngsl and trans in a title", "SPGR P n m a",
                                "  subg P 21/c", "WAVE 1.2", "rngsl 0.4 0.7", "Trans 0 1 0 1 0 0 0 0 -1 0.5 0 0"});
  sf::Read_CFL_Spg(titled, 1, 6, text);
  EXPECT_EQ(lsu::trim(text), "P n m a");
  sf::Read_CFL_Spg(titled, 1, 6, text, &subgroup);
  EXPECT_EQ(lsu::trim(text), "P 21/c");
  sf::Read_CFL_Wave(titled, 1, 6, l1, l2, ratio);
  EXPECT_FLOAT_EQ(l1, 1.2f);
  sf::Read_CFL_Stl_Range(titled, 1, 6, s1, s2);
  EXPECT_FLOAT_EQ(s2, 0.7f);
  sf::Read_CFL_Transf(titled, 1, 6, m, o);
  EXPECT_FALSE(sf::err_strfiles) << sf::err_strfiles_mess;
  EXPECT_FLOAT_EQ(o[0], 0.5f);
  sf::Read_CFL_Transf(lines_of({"TRANS 0 1 0 1 0 0 0 0 -1 0.5 0 0"}), 1, 1, m, o);
  EXPECT_FALSE(sf::err_strfiles);
  EXPECT_FLOAT_EQ(m(1, 2), 1.0f);
  EXPECT_FLOAT_EQ(m(3, 3), -1.0f);
  EXPECT_FLOAT_EQ(o[0], 0.5f);
  sf::Read_CFL_Transf(lines_of({"TRANS a-b,a+b,c;1/2,0,0"}), 1, 1, m, o);
  EXPECT_FALSE(sf::err_strfiles) << sf::err_strfiles_mess;
  EXPECT_FLOAT_EQ(m(2, 1), 1.0f);
  EXPECT_FLOAT_EQ(m(1, 2), -1.0f);
  sf::Read_CFL_Transf(lines_of({"CELL 1 1 1 90 90 90"}), 1, 1, m, o);
  EXPECT_EQ(lsu::trim(sf::err_strfiles_mess), " Bad matrix/origin setting...");
}

TEST(CflCrystal, OccupanciesFromMultiplicities) {
  const auto lines = lines_of({"CELL 5.0 6.0 7.0 90 90 90", "SPGR P n m a", "ATOM A1 O 0.1 0.25 0.3",
                               "ATOM A2 O 0.1 0.2 0.3", "ATOM A3 O 0 0 0", "ATOM A4 O 0.2 0.25 0.1 0.4 0.7"});
  sf::Cell_Type cell;
  sf::Space_Group_Type spg;
  sf::Atom_List_Type atoms;
  sf::init_err_strfiles();
  sf::Read_CFL_Crystal(lines, 6, cell, spg, atoms);
  ASSERT_FALSE(sf::err_strfiles) << sf::err_strfiles_mess;
  EXPECT_EQ(spg.Multiplicity, 8);
  ASSERT_EQ(atoms.natoms, 4);
  EXPECT_EQ(atoms.atoms(1).site_mult, 4);
  EXPECT_FLOAT_EQ(atoms.atoms(1).occ, 0.5f);
  EXPECT_FLOAT_EQ(atoms.atoms(2).occ, 1.0f);
  EXPECT_FLOAT_EQ(atoms.atoms(3).occ, 0.5f);
  EXPECT_FLOAT_EQ(atoms.atoms(4).occ, 0.7f);  // given occupancies are kept
}

TEST(CflCrystal, PhasesOperatorsAndFailures) {
  // a keyword that stands first on its line after white space is read as one in column 1
  const auto phases = lines_of({"CELL 9 9 9 90 90 90", "Phase_1", "CELL 4 4 4 90 90 90", "SPGR P m -3 m", "ATOM A O 0 0 0",
                                "\tphase_2", "CELL 5 5 5 90 90 90", "SPGR F m -3 m", "ATOM B O 0 0 0"});
  sf::Cell_Type cell;
  sf::Space_Group_Type spg;
  sf::Atom_List_Type atoms;
  sf::Read_CFL_Crystal(phases, 9, cell, spg, atoms, std::nullopt, 2);
  ASSERT_FALSE(sf::err_strfiles) << sf::err_strfiles_mess;
  EXPECT_FLOAT_EQ(cell.lengths[0], 5.0f);
  EXPECT_EQ(spg.Multiplicity, 192);
  EXPECT_EQ(lsu::trim(atoms.atoms(1).label), "B");
  sf::Read_CFL_Crystal(phases, 9, cell, spg, atoms);
  EXPECT_FLOAT_EQ(cell.lengths[0], 4.0f);  // lines ahead of the first phase_ line belong to no phase
  sf::Read_CFL_Crystal(phases, 9, cell, spg, atoms, std::nullopt, 21);
  EXPECT_TRUE(sf::err_strfiles);

  const auto symm = lines_of({"CELL 5 5 5 90 90 90", "SYMM x,y,z", " \t SYMM -x,-y,-z"});
  sf::init_err_strfiles();
  sf::Read_CFL_Crystal(symm, 3, cell, spg, atoms);
  EXPECT_FALSE(sf::err_strfiles) << sf::err_strfiles_mess;
  EXPECT_EQ(spg.Multiplicity, 2);
  EXPECT_EQ(atoms.natoms, 0);

  sf::Read_CFL_Crystal(lines_of({"SPGR P 1", "ATOM A O 0 0 0"}), 2, cell, spg, atoms);
  EXPECT_EQ(lsu::trim(sf::err_strfiles_mess), " Bad Cell Parameters...");
  EXPECT_EQ(spg.Multiplicity, 0);
  sf::Read_CFL_Crystal(lines_of({"CELL 5 5 5 90 90 90", "ATOM A O 0 0 0"}), 2, cell, spg, atoms);
  EXPECT_EQ(lsu::trim(sf::err_strfiles_mess), " Problems reading the Space Group symbol/number");
  EXPECT_EQ(atoms.natoms, 0);
}

TEST(CflCrystal, UijBecomeBetasKeepingTheirDeviations) {
  const auto lines = lines_of({"CELL 4 5 6 90 90 90", "SPGR P 1", "ATOM A O 0.1 0.2 0.3",
                               "U_IJ 0.01 0.02 0.03 0 0 0.001(2)"});
  sf::Cell_Type cell;
  sf::Space_Group_Type spg;
  sf::Atom_List_Type atoms;
  sf::Read_CFL_Crystal(lines, 4, cell, spg, atoms);
  ASSERT_EQ(atoms.natoms, 1);
  const auto& a = atoms.atoms(1);
  EXPECT_EQ(a.u_kind, "beta");
  const double two_pi2 = 19.739208;
  EXPECT_NEAR(a.u[0], two_pi2 * 0.01 / 16.0, 1e-7);
  EXPECT_NEAR(a.u[5], two_pi2 * 0.001 / 30.0, 1e-7);
  EXPECT_FLOAT_EQ(a.u_std[5], 0.002f);
}

TEST(CflJob, DefaultsAndPatternLines) {
  sf::CFL_Job_Type job;
  sf::Read_CFL_Job(lines_of({"CELL 1 1 1 90 90 90"}), 1, 1, job);
  EXPECT_EQ(lsu::trim(job.title), " General Job: Lattix");
  ASSERT_EQ(job.num_patterns, 1);
  EXPECT_EQ(lsu::trim(job.pattern_type(1)), "XRAY_2THE");
  EXPECT_FLOAT_EQ(job.range_2theta(1).high, 120.0f);
  EXPECT_TRUE(std::isinf(job.range_d(1).high));
  EXPECT_EQ(job.phase_name(1), lsu::fit_width(job.title, 128));
  EXPECT_FALSE(job.command_line.allocated());

  sf::Read_CFL_Job(lines_of({"Title Corundum", "PHASE_1 Corundum", "PATT_2 NEUT_2THE 1.594 0 0 5 160",
                             "PATT_1 XRAY_2THE 1.5406 1.5444 0.5 10 10", "CMDL    go now", "PATT_3 NEUT_TOF 7000 -3 1000 30000 0",
                             "PATT_4 XRAY_ENER 12.4 0 10 100 0"}),
                   1, 7, job);
  EXPECT_EQ(lsu::trim(job.title), "CORUNDUM");
  EXPECT_EQ(lsu::trim(job.phase_name(1)), " Corundum");  // columns 8 on, as written
  EXPECT_EQ(lsu::trim(job.command_line(1)), " go now");
  ASSERT_EQ(job.num_patterns, 4);
  EXPECT_FLOAT_EQ(job.lambda(1).high, 1.594f);
  EXPECT_FLOAT_EQ(job.ratio(1), 0.0f);
  EXPECT_FLOAT_EQ(job.range_2theta(1).low, 5.0f);
  EXPECT_FLOAT_EQ(job.range_2theta(1).high, 160.0f);
  EXPECT_FLOAT_EQ(job.range_2theta(2).high, 120.0f);
  EXPECT_FLOAT_EQ(job.ratio(2), 0.5f);
  // TOF = dtt1 d + dtt2 d^2 at both ends of the range
  for (const float t : {job.range_tof(3).low, job.range_tof(3).high}) {
    const float d = t == job.range_tof(3).low ? job.range_d(3).low : job.range_d(3).high;
    EXPECT_NEAR(7000.0f * d - 3.0f * d * d, t, 1e-2 * t);
  }
  EXPECT_NEAR(job.range_stl(3).high, 0.5f / job.range_d(3).low, 1e-5);
  EXPECT_NEAR(job.range_d(4).low, 12.4f / 100.0f, 1e-6);
  EXPECT_NEAR(job.range_q(4).high, 4.0 * M_PI * 0.5 / (12.4 / 100.0), 1e-3);
}

// A pattern line the field reader refuses ends the job there: the patterns
// before it are kept, the refused one and those after it keep a blank type
// and zero ranges, the phase names and commands stay blank, and the reader's
// code and message say what was wrong.
TEST(CflJob, APatternLineTheFieldReaderRefusesEndsTheJob) {
  const struct {
    const char* line;
    int code;
    const char* message;
  } cases[] = {
      {"PATT_2 XRAY_2THETA 1.5406 0 0 10 100", 10, " FindFMT: separator missing !"},  // type word beyond 9
      {"PATT_2 XRAY_2THE 1.5406 0,5 0 10 100", 7, " FindFMT: invalid character in a numeric field !"},
      {"PATT_2 xray_2the 1.5406 0 .5. 10 100", 4, " FindFMT: begged dot, sign or 'e' character !"},
      {"PATT_2 XRAY_2THE 1.5406 - 0 10 100", 12, " FindFMT: incomplete number !"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    sf::CFL_Job_Type job;
    sf::Read_CFL_Job(lines_of({"PATT_1 NEUT_2THE 1.594 0 0 5 160", "PHASE_1 Corundum", "CMDL go", c.line,
                               "PATT_3 XRAY_2THE 1.5406 0 0 10 100"}),
                     1, 5, job);
    EXPECT_EQ(lsu::findfmt_error, c.code);
    ASSERT_GE(lsu::findfmt_messages.nlines, 1);
    EXPECT_EQ(lsu::trim(lsu::findfmt_messages.lines[0]), c.message);
    ASSERT_EQ(job.num_patterns, 3);
    EXPECT_EQ(lsu::trim(job.pattern_type(1)), "NEUT_2THE");
    EXPECT_FLOAT_EQ(job.range_2theta(1).high, 160.0f);
    for (int k : {2, 3}) {
      EXPECT_EQ(job.pattern_type(k), std::string(16, ' ')) << k;
      EXPECT_EQ(job.lambda(k).low, 0.0f) << k;
      EXPECT_EQ(job.range_2theta(k).high, 0.0f) << k;
      EXPECT_EQ(job.range_d(k).high, 0.0f) << k;
    }
    EXPECT_EQ(job.phase_name(1), std::string(128, ' '));
    EXPECT_EQ(job.command_line(1), std::string(128, ' '));
  }
}
