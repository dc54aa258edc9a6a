// Structure files that were read wrong while success was reported: real CIF
// and SHELX files (tests/data/robustness, see SOURCES there) and small
// inline cases.
#include <algorithm>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "latx_string_utilities.h"
#include "latx_structure_files.h"
#include "latx_symmetry_tables.h"
#include "suite_testing.h"

namespace sf = latx_structure_files;
namespace lsu = latx_string_utilities;
using suite_testing::scratch_file;

namespace {

struct Crystal {
  sf::Cell_Type cell;
  sf::Space_Group_Type spg;
  sf::Atom_List_Type atoms;
};

std::string fixture(const std::string& name) { return std::string(SUITE_TEST_DATA) + "/" + name; }

Crystal read_file(const std::string& name, const char* mode) {
  Crystal c;
  sf::Read_Structure_File(fixture("robustness/" + name), c.cell, c.spg, c.atoms, mode);
  return c;
}

std::vector<std::string> lines_of(std::initializer_list<const char*> texts) {
  std::vector<std::string> v;
  for (const char* t : texts) v.push_back(lsu::fit_width(t, 132));
  return v;
}

Crystal read_cif(const std::vector<std::string>& lines) {
  Crystal c;
  sf::init_err_strfiles();
  sf::Read_CIF_Crystal(lines, static_cast<int>(lines.size()), c.cell, c.spg, c.atoms);
  return c;
}

Crystal read_cfl(const std::vector<std::string>& lines) {
  Crystal c;
  sf::init_err_strfiles();
  sf::Read_CFL_Crystal(lines, static_cast<int>(lines.size()), c.cell, c.spg, c.atoms);
  return c;
}

// A one-block CIF of a cubic cell: the given symmetry lines, then one atom with x as written.
std::vector<std::string> cif_with(std::initializer_list<const char*> symmetry, const char* x = "0.1") {
  std::vector<std::string> v = lines_of({"data_t", "_cell_length_a 5", "_cell_length_b 5", "_cell_length_c 5"});
  for (const char* s : symmetry) v.push_back(lsu::fit_width(s, 132));
  for (const char* s : {"loop_", "_atom_site_label", "_atom_site_fract_x", "_atom_site_fract_y", "_atom_site_fract_z"})
    v.push_back(lsu::fit_width(s, 132));
  v.push_back(lsu::fit_width(std::string("A1 ") + x + " 0.2 0.3", 132));
  return v;
}

// The module's message holds the text.
bool message_holds(const std::string& text) { return sf::err_strfiles_mess.find(text) != std::string::npos; }

std::vector<int> multiplicities(const Crystal& c) {
  std::vector<int> m;
  for (int i = 1; i <= c.atoms.natoms; ++i) m.push_back(c.atoms.atoms(i).site_mult);
  return m;
}

}  // namespace

// ------------------------------------------------------------ CIF space groups

// Compact symbols were read as Hall symbols (2, 24 and 0 operators). The site
// multiplicities expected are those the files list themselves.
TEST(CifSpaceGroups, CompactSymbolsGiveTheGroupOfTheirOperators) {
  struct Case {
    const char* file;
    int number;
    int order;
    std::vector<int> sites;
  };
  for (const Case& c : {Case{"real_compact_hm_Cm.cif", 8, 4, {4, 2, 4, 2}},
                        Case{"real_compact_hm_Fm-3m.cif", 225, 192, {32, 24, 24, 32, 4, 24}},
                        Case{"real_compact_hm_Imm2.cif", 44, 8, std::vector<int>(24, 2)}}) {
    const Crystal x = read_file(c.file, "cif");
    ASSERT_FALSE(sf::err_strfiles) << c.file << ": " << sf::err_strfiles_mess;
    EXPECT_EQ(x.spg.SG_Num, c.number) << c.file;
    EXPECT_EQ(x.spg.Multiplicity, c.order) << c.file;
    EXPECT_EQ(multiplicities(x), c.sites) << c.file;
  }
}

// The operators of the file decide the origin choice ('F d 3 m' names origin
// choice 2, the operators are those of choice 1) and the rhombohedral axes
// ('R 3 2' names hexagonal axes); a blank before the colon is read.
TEST(CifSpaceGroups, TheOperatorsOfTheFileDecideOriginAndAxes) {
  struct Case {
    const char* file;
    int order;
    std::vector<int> sites;
  };
  for (const Case& c : {Case{"real_origin_choice_ops_ignored.cif", 192, {8}},
                        Case{"real_hm_space_colon1.cif", 192, {8}},  // 'F d -3 m :1', unquoted operators
                        Case{"real_rhombohedral_axes.cif", 6, {3, 2}}}) {
    const Crystal x = read_file(c.file, "cif");
    ASSERT_FALSE(sf::err_strfiles) << c.file << ": " << sf::err_strfiles_mess;
    EXPECT_EQ(x.spg.Multiplicity, c.order) << c.file;
    EXPECT_EQ(multiplicities(x), c.sites) << c.file;
  }
}

// An operator list inside the symbol's group (here the operators without the
// centring translation) does not contradict it: the symbol's group is used.
// Operators outside it decide, whatever the symbol says.
TEST(CifSpaceGroups, SymbolAgainstOperators) {
  const Crystal incomplete =
      read_cif(cif_with({"_symmetry_space_group_name_H-M 'C 1 2/c 1'", "loop_", "_symmetry_equiv_pos_as_xyz",
                         "'x,y,z'", "'-x,y,-z+1/2'", "'-x,-y,-z'", "'x,-y,z+1/2'"}));
  ASSERT_FALSE(sf::err_strfiles) << sf::err_strfiles_mess;
  EXPECT_EQ(incomplete.spg.Multiplicity, 8);
  EXPECT_EQ(incomplete.spg.SG_Num, 15);

  const Crystal other = read_cif(cif_with({"_symmetry_space_group_name_H-M 'P 1'", "loop_",
                                           "_symmetry_equiv_pos_as_xyz", "'x,y,z'", "'-x,-y,-z'"}));
  ASSERT_FALSE(sf::err_strfiles) << sf::err_strfiles_mess;
  EXPECT_EQ(other.spg.Multiplicity, 2);
}

// Operators that do not form a group were refused: they are completed by
// their products, as gemmi completes them (GroupOps.add_missing_elements),
// and the reader says so. Within the group of the file's symbol that group
// is used; the same operators without a symbol give the group they
// generate, here of no tabulated setting (mirrors on the diagonals of the
// cell: x,y,z, -x,-y,z, y,x,z and the product -y,-x,z).
TEST(CifSpaceGroups, OperatorsThatDoNotFormAGroupGiveTheGroupTheyGenerate) {
  struct Case {
    std::vector<std::string> lines;
    int number, order;
    std::vector<int> sites;
    std::vector<std::string> notes;
  };
  const char* hexagonal[] = {"loop_", "_symmetry_equiv_pos_as_xyz", "'x,y,z'", "'-y,x-y,z'", "'-x+y,-x,z'",
                             "'-x,-y,z+1/2'", "'-y,-x,z'", "'-x+y,y,z'"};
  std::vector<std::string> with_symbol = lines_of({"data_t", "_cell_length_a 3.25", "_cell_length_b 3.25",
                                                   "_cell_length_c 5.2", "_cell_angle_gamma 120",
                                                   "_symmetry_space_group_name_H-M 'P 63 m c'"});
  for (const char* line : hexagonal) with_symbol.push_back(lsu::fit_width(line, 132));
  for (const char* line : {"loop_", "_atom_site_label", "_atom_site_fract_x", "_atom_site_fract_y",
                           "_atom_site_fract_z", "Zn1 0.33333 0.66667 0.0", "O1 0.1 0.3 0.3"})
    with_symbol.push_back(lsu::fit_width(line, 132));
  const Case cases[] = {
      {with_symbol, 186, 12, {2, 12},
       {" => The 6 symmetry operators of the file do not form a group: they are operators of P 63 m c, the group of its "
        "symbol, which is used"}},
      {cif_with({"loop_", "_symmetry_equiv_pos_as_xyz", "'x,y,z'", "'-x,-y,z'", "'y,x,z'"}), 0, 4, {4},
       {" => The 3 symmetry operators of the file do not form a group: the group of 4 operators they generate, of no "
        "tabulated setting, is used"}},
      // An operator listed again, up to a whole cell, is one operator.
      {cif_with({"loop_", "_symmetry_equiv_pos_as_xyz", "'x,y,z'", "'-x,-y,z'", "'y,x,z'", "'x+1,y,z-1'"}), 0, 4, {4},
       {" => 1 of the 4 symmetry operators of the file repeat others (up to whole cells): each is taken once",
        " => The 3 symmetry operators of the file do not form a group: the group of 4 operators they generate, of no "
        "tabulated setting, is used"}},
  };
  for (const Case& c : cases) {
    const Crystal x = read_cif(c.lines);
    ASSERT_FALSE(sf::err_strfiles) << sf::err_strfiles_mess;
    EXPECT_EQ(x.spg.SG_Num, c.number);
    EXPECT_EQ(x.spg.Multiplicity, c.order);
    EXPECT_EQ(multiplicities(x), c.sites);
    EXPECT_EQ(sf::CIF_Group_Notes, c.notes);
  }
  // A list that forms a group says nothing.
  read_cif(cif_with({"loop_", "_symmetry_equiv_pos_as_xyz", "'x,y,z'", "'-x,-y,z'"}));
  EXPECT_FALSE(sf::err_strfiles);
  EXPECT_TRUE(sf::CIF_Group_Notes.empty());
}

// An atom 0.029 A off the mirror of C 1 2/m 1 that the file gives it (site
// symmetry order 2, multiplicity 4; occupancy 1) was a general atom of
// occupancy 1, two full atoms 0.057 A apart: it is taken on the file's site,
// said. Without the file's site it stays where the file places it, said with
// the site its images share.
TEST(CifSites, AnAtomOffTheSiteTheFileGivesItIsTakenThere) {
  const std::string text = suite_testing::read_file(fixture("robustness/cif_atom_off_its_mirror.cif"));
  std::vector<std::string> lines, without_sites;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) {
    lines.push_back(lsu::fit_width(l, 132));
    // the two items of the site and their values, the last two of each row
    if (l.starts_with("_atom_site_symmetry_multiplicity") || l.starts_with("_atom_site_site_symmetry_order")) continue;
    if (l.starts_with("Cu1") || l.starts_with("O1") || l.starts_with("C3"))
      for (int k = 0; k < 2; ++k) l = l.substr(0, l.rfind(' '));
    without_sites.push_back(lsu::fit_width(l, 132));
  }
  const struct {
    const char* name;
    std::vector<std::string> lines;
    float y, occ;
    int mult;
    std::string note;
  } cases[] = {
      {"the file's site", lines, 0.0f, 0.5f, 4,
       " => The file gives atom C33A the site of _atom_site_symmetry_multiplicity 4, which its images 0.057 A apart "
       "share: it is taken on that site, moving by 0.029 A"},
      {"no site given", without_sites, 0.00297f, 1.0f, 8,
       " => Two images of atom C33A 0.057 A apart, closer than any bond, are taken where the file places them, of "
       "multiplicity 8 and occupancy 1.000: the site of multiplicity 4 they share lies 0.029 A away"},
  };
  for (const auto& c : cases) {
    const Crystal x = read_cif(c.lines);
    ASSERT_FALSE(sf::err_strfiles) << c.name << ": " << sf::err_strfiles_mess;
    ASSERT_EQ(x.atoms.natoms, 4) << c.name;
    const auto& a = x.atoms.atoms(4);
    EXPECT_FLOAT_EQ(a.x[1], c.y) << c.name;
    EXPECT_FLOAT_EQ(a.x[0], 0.351f) << c.name;
    EXPECT_EQ(a.site_mult, c.mult) << c.name;
    EXPECT_FLOAT_EQ(a.occ, c.occ) << c.name;  // the site fraction m/M times the chemical occupancy
    EXPECT_EQ(multiplicities(x), (std::vector<int>{2, 8, 4, c.mult})) << c.name;
    EXPECT_EQ(sf::CIF_Site_Notes, std::vector<std::string>{c.note}) << c.name;
  }
}

// Iodine on 2d of P -3 m 1 (1/3, 2/3, z) as published files write it, to
// four, five or three decimals: its images lie apart by the rounding of its
// coordinates alone, and it is read on its site with nothing said, whether
// the file gives the site or not (where the note "Two images of atom I 0.000
// A apart, closer than any bond" was said); 0.01 off the site it is said.
TEST(CifSites, AnAtomOnItsSiteAsWrittenIsReadThereUnsaid) {
  const struct {
    const char* x;
    const char* y;
    bool site_given;
    bool noted;
  } cases[] = {
      {"0.3333", "0.6667", false, false}, {"0.33333", "0.66667", false, false}, {"0.333", "0.667", false, false},
      {"0.3333", "0.6667", true, false},  {"0.3433", "0.6667", false, true},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines = lines_of({"data_cdi2", "_cell_length_a 4.24", "_cell_length_b 4.24",
                                               "_cell_length_c 6.84", "_cell_angle_alpha 90", "_cell_angle_beta 90",
                                               "_cell_angle_gamma 120", "_symmetry_space_group_name_H-M 'P -3 m 1'",
                                               "loop_", "_atom_site_label", "_atom_site_fract_x",
                                               "_atom_site_fract_y", "_atom_site_fract_z"});
    if (c.site_given) lines.push_back(lsu::fit_width("_atom_site_symmetry_multiplicity", 132));
    lines.push_back(lsu::fit_width(std::string("Cd 0 0 0") + (c.site_given ? " 1" : ""), 132));
    lines.push_back(lsu::fit_width(std::string("I ") + c.x + " " + c.y + " 0.25" + (c.site_given ? " 2" : ""), 132));
    const Crystal x = read_cif(lines);
    ASSERT_FALSE(sf::err_strfiles) << c.x << ": " << sf::err_strfiles_mess;
    EXPECT_EQ(multiplicities(x), (std::vector<int>{1, c.noted ? 12 : 2})) << c.x;
    EXPECT_EQ(sf::CIF_Site_Notes.size(), c.noted ? 1u : 0u) << c.x << (sf::CIF_Site_Notes.empty() ? "" : sf::CIF_Site_Notes[0]);
  }
}

// 'R -3 m:R' was rewritten 'R -3 m::R' and gave no group, every multiplicity 0.
TEST(CifSpaceGroups, RhombohedralSuffixPassesThroughOnce) {
  const Crystal x = read_file("cif_hm_R_colon_R.cif", "cif");
  ASSERT_FALSE(sf::err_strfiles) << sf::err_strfiles_mess;
  EXPECT_EQ(x.spg.SG_Num, 166);
  EXPECT_EQ(x.spg.Multiplicity, 12);
  EXPECT_EQ(multiplicities(x), (std::vector<int>{1, 2}));
}

// Origin choice 2 and hexagonal axes written as suffixes, each file with an
// operator loop of the identity alone.
TEST(CifSpaceGroups, OriginChoiceTwoAndHexagonalAxesSuffixes) {
  const Crystal two = read_file("cif_hm_colon2.cif", "cif");
  ASSERT_FALSE(sf::err_strfiles) << sf::err_strfiles_mess;
  EXPECT_EQ(two.spg.Multiplicity, 192);
  EXPECT_EQ(multiplicities(two), (std::vector<int>{16, 8}));  // origin choice 2: 0,0,0 is 16c, 1/8,1/8,1/8 is 8a

  const Crystal hexagonal = read_cif(cif_with({"_symmetry_space_group_name_H-M 'R-3m:H'"}, "0"));
  ASSERT_FALSE(sf::err_strfiles) << sf::err_strfiles_mess;
  EXPECT_EQ(hexagonal.spg.Multiplicity, 36);
}

TEST(CifSpaceGroups, GroupsThatCannotBeBuiltAreErrors) {
  struct Case {
    std::vector<std::string> lines;
    const char* message;
  };
  const std::vector<Case> cases{
      {cif_with({"_symmetry_space_group_name_H-M 'Qx 9'"}), "Qx 9"},
      {cif_with({"_symmetry_space_group_name_Hall '-Q 9'"}), "-Q 9"},
      // P 3 with its origin at (1/8, 1/8, 0), one translation a fifth where an eighth belongs:
      // their products are translations of no lattice, more than a space group holds
      {cif_with({"loop_", "_symmetry_equiv_pos_as_xyz", "'x,y,z'", "'-y+1/4,x-y+1/8,z'", "'-x+y+1/5,-x+1/4,z'"}),
       "The 3 symmetry operators of the file do not form a group: their products make more operators"},
      // a translation of 1/200 of a, which 200 operators would hold
      {cif_with({"loop_", "_symmetry_equiv_pos_as_xyz", "'x,y,z'", "'x+1/200,y,z'"}),
       "The 2 symmetry operators of the file do not form a group: their products make more operators"},
      {cif_with({"loop_", "_symmetry_equiv_pos_as_xyz", "'x,y,z'", "'x,y,w'"}), "x,y,w"},
      {cif_with({"_cell_angle_gamma 90"}), "No Space Group/No Symmetry information"},
      // a symbol of blanks is read only in quotes; the message names the one written
      {cif_with({"_symmetry_space_group_name_H-M P 21/c"}),
       "Space-group symbol not read (a symbol holding blanks is read only in quotes): P 21/c"},
      {cif_with({"_symmetry_space_group_name_Hall -P 2ybc # P 21/c"}), "-P 2ybc"},
      {cif_with({"_space_group_name_H-M_ref 'Qx 9'"}), "Unknown space-group symbol: Qx 9"},
      {cif_with({"_symmetry_space_group_name_H-M 'Q 9 z'"}), "Unknown space-group symbol: Q 9 z"},
      {cif_with({"_symmetry_space_group_name_H-M ?"}), "No Space Group/No Symmetry information"}};
  for (const Case& c : cases) {
    const Crystal x = read_cif(c.lines);
    EXPECT_TRUE(sf::err_strfiles) << c.message;
    EXPECT_TRUE(message_holds(c.message)) << sf::err_strfiles_mess;
  }
  // -x,-y,z+1/5 twice is a translation of 2/5 of c: of no crystal lattice in
  // the cell, where the group of 10 operators it generates was used; a
  // centring of a third along c alone, or an origin moved by fifths (the
  // settings of the test below), is a lattice's.
  read_file("cif_translation_of_a_fifth.cif", "cif");
  EXPECT_TRUE(message_holds("The symmetry operator '-x,-y,z+1/5' repeated 2 times translates by (0,0,2/5), no "
                            "translation of a crystal lattice in this cell (whole twelfths of its edges)"))
      << sf::err_strfiles_mess;
  const Crystal third = read_cif(cif_with({"loop_", "_symmetry_equiv_pos_as_xyz", "'x,y,z'", "'-x,-y,z+1/3'"}));
  EXPECT_FALSE(sf::err_strfiles) << sf::err_strfiles_mess;
  EXPECT_EQ(third.spg.Multiplicity, 6);
  // The first 192 were used: multiplicities above 192. The bound counts distinct operators.
  read_file("cif_300_translation_ops_mult_gt_M.cif", "cif");
  EXPECT_TRUE(message_holds("More symmetry operators than a space group holds: 200 distinct ones of the 300 listed "
                            "(at most 192)"))
      << sf::err_strfiles_mess;
}

// ---------------------------------------------------------------- CIF values

// '1.2(3' was read as 0, 1e400 as infinity (multiplicity 768), NaN as 1 and a
// negative length was accepted.
TEST(CifValues, NumbersThatDoNotReadAreErrorsNamingTheItem) {
  struct Case {
    const char* file;
    const char* message;
  };
  for (const Case& c :
       {Case{"cif_unbalanced_esd_x_becomes_0.cif", "_atom_site_fract_x of atom Si1: 1.2(3"},
        Case{"cif_x_1e400_mult_768.cif", "_atom_site_fract_x of atom Si1: 1e400"},
        Case{"cif_cell_b_NaN_becomes_1.cif", "_cell_length_b: NaN"},
        Case{"cif_negative_cell_accepted.cif", "The cell length _cell_length_b must be positive: -5"}}) {
    const Crystal x = read_file(c.file, "cif");
    EXPECT_TRUE(sf::err_strfiles) << c.file;
    EXPECT_TRUE(message_holds(c.message)) << c.file << ": " << sf::err_strfiles_mess;
    EXPECT_EQ(x.atoms.natoms, 0) << c.file;
  }
}

TEST(CifValues, WrittenFormsOfNumbers) {
  struct Case {
    const char* x;
    float value;
    float sigma;
  };
  for (const Case& c : {Case{"+0.25", 0.25f, 0.0f}, Case{".25", 0.25f, 0.0f}, Case{"2.5E-1", 0.25f, 0.0f},
                        Case{"0.250(3)", 0.25f, 0.003f}, Case{"-0.5(12)", -0.5f, 1.2f}, Case{"1", 1.0f, 0.0f},
                        Case{"2.5e-1(4)", 0.25f, 0.04f}}) {
    const Crystal x = read_cif(cif_with({"_symmetry_space_group_name_H-M 'P 1'"}, c.x));
    ASSERT_FALSE(sf::err_strfiles) << c.x << ": " << sf::err_strfiles_mess;
    EXPECT_FLOAT_EQ(x.atoms.atoms(1).x[0], c.value) << c.x;
    EXPECT_FLOAT_EQ(x.atoms.atoms(1).x_std[0], c.sigma) << c.x;
  }
  for (const char* bad : {"0.25(3", "0.25)", "NaN", "inf", "1e39", "0.2.5", "?", ".", "'0.1'x"}) {
    read_cif(cif_with({"_symmetry_space_group_name_H-M 'P 1'"}, bad));
    EXPECT_TRUE(sf::err_strfiles) << bad;
  }
}

// ------------------------------------------------------------------ CIF loops

// A short last row was dropped, a loop without rows gave 0 atoms, and files
// cut short gave 14 of 59 atoms, or none: each was success.
TEST(CifLoops, LoopsCutShortAreErrors) {
  struct Case {
    const char* file;
    const char* message;
  };
  for (const Case& c :
       {Case{"cif_last_row_incomplete.cif", "atom-site loop: its last row (line 21) holds 4 of 7"},
        Case{"cif_header_no_rows.cif", "The atom-site loop has no rows"},
        Case{"trunc_1517303_cut6852_14of59.cif", "atom-site loop: its last row (line 176) holds 4 of 11"},
        Case{"trunc_FAU_cut4430_zero_atoms.cif", "atom-site loop: its last row (line 226) holds 1 of 5"}}) {
    const Crystal x = read_file(c.file, "cif");
    EXPECT_TRUE(sf::err_strfiles) << c.file;
    EXPECT_TRUE(message_holds(c.message)) << c.file << ": " << sf::err_strfiles_mess;
    EXPECT_EQ(x.atoms.natoms, 0) << c.file;
  }

  std::vector<std::string> text_field = cif_with({"_symmetry_space_group_name_H-M 'P 1'"});
  for (const char* line : {"_publ_section_title", ";", " A title the file ends in"}) text_field.push_back(line);
  read_cif(text_field);
  EXPECT_TRUE(message_holds("Unterminated text field opened at line 13")) << sf::err_strfiles_mess;

  std::vector<std::string> quote = cif_with({"_symmetry_space_group_name_H-M 'P 1'"});
  quote.back() = "'A 1 0.1 0.2 0.3";
  read_cif(quote);
  EXPECT_TRUE(message_holds("Unterminated quoted value in the atom-site loop at line 11")) << sf::err_strfiles_mess;
}

// Rows of more than 132 characters were cut (z 0.13333 read as 0.1), columns
// beyond the fifteenth gave a blank atom at the origin.
TEST(CifLoops, LongRowsManyColumnsAndLabelBytes) {
  const Crystal wide = read_file("cif_row_over_132.cif", "cif");
  ASSERT_FALSE(sf::err_strfiles) << sf::err_strfiles_mess;
  ASSERT_EQ(wide.atoms.natoms, 3);
  EXPECT_FLOAT_EQ(wide.atoms.atoms(1).x[2], 0.13333f);
  EXPECT_FLOAT_EQ(wide.atoms.atoms(1).x_std[2], 0.00004f);
  EXPECT_FLOAT_EQ(wide.atoms.atoms(3).u_eq, 0.031f);
  EXPECT_FLOAT_EQ(wide.atoms.atoms(3).occ, 1.0f);

  const Crystal columns = read_file("cif_columns_beyond_15.cif", "cif");
  ASSERT_FALSE(sf::err_strfiles) << sf::err_strfiles_mess;
  ASSERT_EQ(columns.atoms.natoms, 1);
  EXPECT_EQ(lsu::trim(columns.atoms.atoms(1).label), "A1");
  EXPECT_FLOAT_EQ(columns.atoms.atoms(1).x[0], 0.1f);
  EXPECT_FLOAT_EQ(columns.atoms.atoms(1).x[2], 0.3f);

  const Crystal latin1 = read_file("cif_latin1_label.cif", "cif");
  ASSERT_FALSE(sf::err_strfiles) << sf::err_strfiles_mess;
  ASSERT_EQ(latin1.atoms.natoms, 3);
  EXPECT_EQ(lsu::trim(latin1.atoms.atoms(2).label), "\xD6" "1");
  EXPECT_FLOAT_EQ(latin1.atoms.atoms(2).x[1], 0.5f);
}

// A tab is white space in CIF: items, operator rows and atom rows laid out
// with tabs read as the same file laid out with blanks.
TEST(CifLoops, TabsSeparateAsBlanksDo) {
  const std::vector<std::string> blanks = {
      "data_tabs", "_cell_length_a 5.64", "_cell_length_b 5.64", "_cell_length_c 7.10", "_cell_angle_alpha 90",
      "_cell_angle_beta 90", "_cell_angle_gamma 120", "loop_", "_space_group_symop_operation_xyz", "x,y,z",
      "-y,x-y,z", "-x+y,-x,z", "loop_", "_atom_site_label", "_atom_site_type_symbol", "_atom_site_fract_x",
      "_atom_site_fract_y", "_atom_site_fract_z", "_atom_site_U_iso_or_equiv", "Si1 Si 0.47 0.00 0.00 0.012",
      "O1 O 0.41 0.27 0.12 0.020"};
  std::vector<std::string> tabs;
  for (std::string line : blanks) {
    std::replace(line.begin(), line.end(), ' ', '\t');
    tabs.push_back("\t" + line);
  }
  const Crystal b = read_cif(blanks);
  ASSERT_FALSE(sf::err_strfiles) << sf::err_strfiles_mess;
  const Crystal t = read_cif(tabs);
  ASSERT_FALSE(sf::err_strfiles) << sf::err_strfiles_mess;
  EXPECT_EQ(t.spg.Multiplicity, 3);
  EXPECT_EQ(t.spg.Multiplicity, b.spg.Multiplicity);
  for (std::size_t k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(t.cell.lengths[k], b.cell.lengths[k]);
  EXPECT_FLOAT_EQ(t.cell.angles[2], 120.0f);
  ASSERT_EQ(t.atoms.natoms, 2);
  for (int i = 1; i <= 2; ++i) {
    EXPECT_EQ(lsu::trim(t.atoms.atoms(i).label), lsu::trim(b.atoms.atoms(i).label));
    for (std::size_t k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(t.atoms.atoms(i).x[k], b.atoms.atoms(i).x[k]);
    EXPECT_FLOAT_EQ(t.atoms.atoms(i).u_eq, b.atoms.atoms(i).u_eq);
  }
}

// A CFL file whose words a tab separates, as an editor that keeps tabs writes it: read
// as the file of blanks, where the CELL and ATOM lines were refused.
TEST(CflFiles, TabsSeparateAsBlanksDo) {
  const std::vector<std::string> blanks = {"TITLE PbSO4 with tabs", "CELL 8.4669 5.3895 6.9487 90 90 90",
                                           "SPGR P n m a", "ATOM Pb Pb 0.18738 0.25 0.16728 1.51",
                                           "ATOM O3 O 0.08081 0.02706 0.80929 1.43"};
  const auto read = [](const std::string& name, const std::vector<std::string>& lines, bool tabs) {
    const std::string path = scratch_file(name);
    std::ofstream out(path);
    for (std::string line : lines) {
      if (tabs) std::replace(line.begin(), line.end(), ' ', '\t');
      out << line << "\n";
    }
    out.close();
    Crystal c;
    sf::init_err_strfiles();
    sf::Read_Structure_File(path, c.cell, c.spg, c.atoms, "cfl");
    return c;
  };
  const Crystal b = read("blanks.cfl", blanks, false);
  ASSERT_FALSE(sf::err_strfiles) << sf::err_strfiles_mess;
  const Crystal t = read("tabs.cfl", blanks, true);
  ASSERT_FALSE(sf::err_strfiles) << sf::err_strfiles_mess;
  EXPECT_EQ(t.spg.Multiplicity, 8);
  for (std::size_t k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(t.cell.lengths[k], b.cell.lengths[k]);
  ASSERT_EQ(t.atoms.natoms, 2);
  EXPECT_EQ(multiplicities(t), multiplicities(b));
  for (int i = 1; i <= 2; ++i) {
    EXPECT_EQ(lsu::trim(t.atoms.atoms(i).label), lsu::trim(b.atoms.atoms(i).label));
    for (std::size_t k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(t.atoms.atoms(i).x[k], b.atoms.atoms(i).x[k]);
  }
}

// ------------------------------------------------------------ CIF text fields

// A text field is one value: a line "data_a_fcf" in it (an embedded fcf, as
// refinement programs write) opened a second block and the file was refused
// as holding an unterminated text field; an atom loop quoted in it was taken
// for the atom loop and the file refused ("Error reading atoms"). Items
// quoted in a text field are not the block's items either.
TEST(CifTextFields, NoLineOfATextFieldOpensABlockAnItemOrALoop) {
  for (const char* file : {"cif_text_field_data_line.cif", "cif_text_field_atom_loop.cif"}) {
    const Crystal x = read_file(file, "cif");
    ASSERT_FALSE(sf::err_strfiles) << file << ": " << sf::err_strfiles_mess;
    EXPECT_FLOAT_EQ(x.cell.lengths[0], 5.0f) << file;
    EXPECT_EQ(x.spg.Multiplicity, 1) << file;
    ASSERT_EQ(x.atoms.natoms, 1) << file;
    EXPECT_EQ(lsu::trim(x.atoms.atoms(1).label), "Fe1") << file;
    EXPECT_FLOAT_EQ(x.atoms.atoms(1).x[2], 0.3f) << file;

    int n_phases = 0;
    std::array<std::string, 4> names;
    latx::barray2<int> ranges(2, 4);
    sf::Get_Phases_CIF(fixture("robustness/" + std::string(file)), n_phases, names, ranges);
    EXPECT_EQ(n_phases, 1) << file;
    EXPECT_EQ(lsu::trim(names[0]), "t") << file;
  }

  // The item readers pass over text fields too.
  const std::vector<std::string> lines =
      lines_of({"data_t", "_publ_section_title", ";", "_cell_length_a 9", "_diffrn_radiation_wavelength 2.0",
                "_cell_formula_units_Z 8", ";", "_cell_length_a 5", "_diffrn_radiation_wavelength 1.5406",
                "_cell_formula_units_Z 4"});
  int n = 1;
  std::array<float, 6> cell{};
  sf::Read_CIF_Cell(lines, n, 10, cell);
  EXPECT_FLOAT_EQ(cell[0], 5.0f);
  n = 1;
  float lambda = 0.0f;
  sf::Read_CIF_Lambda(lines, n, 10, lambda);
  EXPECT_FLOAT_EQ(lambda, 1.5406f);
  n = 1;
  int z = 0;
  sf::Read_CIF_Z(lines, n, 10, z);
  EXPECT_EQ(z, 4);
  EXPECT_EQ(n, 10);

  // A title "; ?" that no line closes opens no text field: the items after it are read, the
  // title is blank.
  const std::vector<std::string> open_title = lines_of(
      {"data_t", "_publ_section_title", "; ?", "_cell_length_a 5.4321(3)", "_symmetry_space_group_name_H-M 'P n m a'"});
  n = 1;
  cell = {};
  sf::Read_CIF_Cell(open_title, n, 5, cell);
  EXPECT_FLOAT_EQ(cell[0], 5.4321f);
  std::string title = "x";
  n = 1;
  sf::Read_CIF_Title(open_title, n, 5, title);
  EXPECT_EQ(lsu::trim(title), "");
  n = 1;
  std::string symbol;
  sf::Read_CIF_HM(open_title, n, 5, symbol);
  EXPECT_EQ(lsu::trim(symbol), "P n m a");
}

// The real CIF files of the tests, read by the library and by gemmi's
// independent parser: the same cell and the same sites (gemmi refuses
// real_rhombohedral_axes.cif for an item written twice).
TEST(CifTextFields, RealFilesReadAsAnIndependentParserReadsThem) {
  if (std::system("/usr/bin/python3 -c 'import gemmi' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3-gemmi absent";
  const std::string script = scratch_file("sites.py"), output = scratch_file("sites.txt");
  std::ofstream(script) << "import gemmi, sys\n"
                           "blocks = [b for b in gemmi.cif.read_file(sys.argv[1]) if b.find_loop('_atom_site_fract_x')]\n"
                           "s = gemmi.make_small_structure_from_block(blocks[0])\n"
                           "c = s.cell\n"
                           "print(c.a, c.b, c.c, c.alpha, c.beta, c.gamma, len(s.sites))\n"
                           "for x in s.sites: print(x.label, x.fract.x, x.fract.y, x.fract.z)\n";
  for (const char* file : {"rutile.cif", "robustness/real_compact_hm_Cm.cif", "robustness/real_compact_hm_Fm-3m.cif",
                           "robustness/real_compact_hm_Imm2.cif", "robustness/real_hm_space_colon1.cif",
                           "robustness/real_origin_choice_ops_ignored.cif",
                           "robustness/cif_row_over_132.cif",
                           "robustness/cif_text_field_data_line.cif", "robustness/cif_text_field_atom_loop.cif"}) {
    ASSERT_EQ(std::system(("/usr/bin/python3 " + script + " " + fixture(file) + " > " + output + " 2>&1").c_str()), 0)
        << file << ": " << suite_testing::read_file(output);
    Crystal x;
    sf::Read_Structure_File(fixture(file), x.cell, x.spg, x.atoms, "cif");
    ASSERT_FALSE(sf::err_strfiles) << file << ": " << sf::err_strfiles_mess;
    std::ifstream in(output);
    std::array<double, 6> cell{};
    int sites = 0;
    for (double& v : cell) in >> v;
    in >> sites;
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(x.cell.lengths[k], cell[k], 1e-4) << file;
      EXPECT_NEAR(x.cell.angles[k], cell[3 + k], 1e-3) << file;
    }
    ASSERT_EQ(x.atoms.natoms, sites) << file;
    for (int i = 1; i <= sites; ++i) {
      std::string label;
      std::array<double, 3> fract{};
      in >> label >> fract[0] >> fract[1] >> fract[2];
      EXPECT_EQ(lsu::trim(x.atoms.atoms(i).label), label) << file;
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(x.atoms.atoms(i).x[k], fract[k], 1e-5) << file << " " << label;
    }
  }
}

// ---------------------------------------------------------------- SHELX files

// Anisotropic atoms written 'x y z sof U11 U22 U33 =' with three values on the
// next line were dropped: 2 of 18 and 44 of 90 atoms were kept.
TEST(ShelxFiles, ContinuationLinesAreJoinedBeforeTheWordsAreCounted) {
  const Crystal ins = read_file("real_shx_aniso_10plus3.ins", "shx");
  ASSERT_FALSE(sf::err_strfiles) << sf::err_strfiles_mess;
  ASSERT_EQ(ins.atoms.natoms, 18);
  int aniso = 0;
  for (int i = 1; i <= ins.atoms.natoms; ++i) aniso += ins.atoms.atoms(i).thermal_kind == "aniso";
  EXPECT_EQ(aniso, 16);  // N3 and C3 are isotropic
  const auto& f1 = ins.atoms.atoms(1);
  EXPECT_EQ(lsu::trim(f1.label), "F1");
  EXPECT_NEAR(f1.u_eq, (0.03596 + 0.02944 + 0.01904) / 3.0, 1.0e-4);  // beta is 90.6 degrees
  const auto occupancy_of = [&](const char* label) {
    for (int i = 1; i <= ins.atoms.natoms; ++i)
      if (lsu::trim(ins.atoms.atoms(i).label) == label) return ins.atoms.atoms(i).occ;
    return -1.0f;
  };
  EXPECT_FLOAT_EQ(occupancy_of("N3"), 0.5f);  // 31: free variable 3
  EXPECT_FLOAT_EQ(occupancy_of("C7a"), 0.87977f);
  EXPECT_NEAR(occupancy_of("C7b"), 1.0 - 0.87977, 1.0e-6);

  const Crystal sucrose = read_file("real_shx_aniso_10plus3_sucrose.res", "shx");
  ASSERT_FALSE(sf::err_strfiles) << sf::err_strfiles_mess;
  EXPECT_EQ(sucrose.atoms.natoms, 90);
}

// '!Q1 ...' comment lines and the peaks after END were read as atoms, and so
// was the FVAR line with four values.
TEST(ShelxFiles, CommentsPeaksInstructionsAndWhatFollowsEndAreNoAtoms) {
  struct Case {
    const char* file;
    int atoms;
  };
  for (const Case& c : {Case{"real_shx_commented_Q_peaks.res", 88}, Case{"real_shx_fvar_line_as_atom.res", 65}}) {
    const Crystal x = read_file(c.file, "shx");
    ASSERT_FALSE(sf::err_strfiles) << c.file << ": " << sf::err_strfiles_mess;
    EXPECT_EQ(x.atoms.natoms, c.atoms) << c.file;
    for (int i = 1; i <= x.atoms.natoms; ++i) {
      const std::string label = lsu::trim(x.atoms.atoms(i).label);
      EXPECT_TRUE(label != "FVAR" && !label.starts_with('!') && !label.starts_with('Q')) << c.file << ": " << label;
    }
  }
  // Without FVAR the atoms are looked for from SFAC on: UNIT and SUMP lines hold only numbers.
  Crystal x;
  // A comment or remark that ends in "=" does not take the next line with it.
  const auto lines = lines_of({"CELL 0.71 5 6 7 90 90 90", "SFAC C H", "UNIT 4 4 4 4", "SUMP 1 0.01 1 2 1 3",
                               "!C8 1 0.1 0.2 0.3 =", "C1 1 0.1 0.2 0.3 11 0.05", "Q1 1 0.1 0.2 0.3 11 0.05 1.2",
                               "REM R1 =", "C2 1 0.1 0.2 0.3", "HKLF 4", "C9 1 0.1 0.2 0.3", "END",
                               "C10 1 0.1 0.2 0.3"});
  sf::Read_SHELX_Structure(lines, static_cast<int>(lines.size()), x.cell, x.spg, x.atoms);
  ASSERT_EQ(x.atoms.natoms, 2);
  EXPECT_EQ(lsu::trim(x.atoms.atoms(1).label), "C1");
  EXPECT_EQ(lsu::trim(x.atoms.atoms(2).label), "C2");
}

// A line that holds no word (a lone quote, a continuation mark alone) read
// the first word of an empty list.
TEST(ShelxFiles, LinesWithoutWordsAreNoAtoms) {
  for (const char* odd : {"\"", "'", "\"\"", "=", "  \"  "}) {
    Crystal x;
    const auto lines = lines_of({"CELL 0.71 5 6 7 90 90 90", "SFAC C", odd, "C1 1 0.1 0.2 0.3", odd});
    sf::Read_SHELX_Structure(lines, static_cast<int>(lines.size()), x.cell, x.spg, x.atoms);
    ASSERT_EQ(x.atoms.natoms, 1) << odd;
    EXPECT_EQ(lsu::trim(x.atoms.atoms(1).label), "C1") << odd;
    const auto alone = lines_of({odd});
    sf::Read_SHELX_Structure(alone, 1, x.cell, x.spg, x.atoms);
    EXPECT_EQ(x.atoms.natoms, 0) << odd;
  }
}

// A file without a usable CELL instruction was read on a cell of zero
// lengths, whose failure only the cell module saw: the reader says so.
TEST(ShelxFiles, AFileWithoutAUsableCellIsAnError) {
  const struct {
    const char* cell;
    const char* message;
  } cases[] = {{"TITL no cell", "No usable cell: a CELL instruction of the wavelength and six parameters is needed"},
               {"CELL 0.71 5 6 7", "No usable cell: a CELL instruction of the wavelength and six parameters"},
               {"CELL 0.71 5 0 7 90 90 90", "No usable cell: b = 0"},
               {"CELL 0.71 5 6 7 90 nan 90", "No usable cell: a CELL instruction of the wavelength and six parameters"},
               {"CELL 0.71 5 5 5 30 30 120", "No usable cell: the three angles close no cell"}};
  for (const auto& c : cases) {
    Crystal x;
    const auto lines = lines_of({c.cell, "SFAC C", "C1 1 0.1 0.2 0.3"});
    sf::Read_SHELX_Structure(lines, static_cast<int>(lines.size()), x.cell, x.spg, x.atoms);
    EXPECT_TRUE(message_holds(c.message)) << c.cell << ": " << sf::err_strfiles_mess;
    EXPECT_EQ(x.atoms.natoms, 0) << c.cell;
  }
}

// Occupancy codes of free variables beyond the 10 held gave 141, a missing free variable 981.
TEST(ShelxFiles, EveryFreeVariableIsUsedAndAMissingOneIsAnError) {
  const Crystal many = read_file("shx_fvar_more_than_10.res", "shx");
  ASSERT_FALSE(sf::err_strfiles) << sf::err_strfiles_mess;
  ASSERT_EQ(many.atoms.natoms, 1);
  EXPECT_FLOAT_EQ(many.atoms.atoms(1).occ, 0.5f);  // 151: free variable 15

  const Crystal missing = read_file("shx_occ_code_missing_fvar.res", "shx");
  EXPECT_TRUE(message_holds("atom C1 refers to free variable 99, but the file gives 2")) << sf::err_strfiles_mess;
  EXPECT_EQ(missing.atoms.natoms, 0);

  std::array<float, 3> fvar{};
  int n_fvar = 0;
  int n = 1;
  sf::Read_SHELX_FVAR(lines_of({"SFAC C", "FVAR 0.9 0.1 =", "   0.2", "C1 1 0 0 0", "FVAR 0.3"}), n, 5, n_fvar, fvar);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(n_fvar, 3);  // four values, three held
  EXPECT_FLOAT_EQ(fvar[2], 0.2f);
}

// ------------------------------------------------ coordinates beyond the cells

// A fractional coordinate such as 1e30 was taken (and made the site symmetry
// of the atom overrun its arrays): every reader refuses a coordinate beyond
// +-1000 cells, naming the atom, as it refuses one that is not finite.
TEST(StructureFiles, CoordinatesBeyondAThousandCellsAreErrorsOfTheReader) {
  const auto read_shx = [](const std::vector<std::string>& lines) {
    Crystal c;
    sf::init_err_strfiles();
    sf::Read_SHELX_Structure(lines, static_cast<int>(lines.size()), c.cell, c.spg, c.atoms);
    return c;
  };
  struct Case {
    std::function<Crystal()> read;
    const char* message;
  };
  const std::vector<Case> cases{
      {[] { return read_cif(cif_with({"_symmetry_space_group_name_H-M 'P 1'"}, "1e30")); },
       "Fractional coordinate beyond +-1000 for _atom_site_fract_x of atom A1: 1e30"},
      {[] { return read_cif(cif_with({"_symmetry_space_group_name_H-M 'P 1'"}, "-1000.5")); },
       "Fractional coordinate beyond +-1000 for _atom_site_fract_x of atom A1: -1000.5"},
      {[] { return read_cfl(lines_of({"CELL 5 5 5 90 90 90", "SPGR P 1", "ATOM A O 0 1e30 0"})); },
       "Error reading Coordinates of atom:A (beyond +-1000)"},
      {[&] {
         return read_shx(lines_of({"TITL t", "CELL 0.71073 5 5 5 90 90 90", "LATT -1", "SFAC C", "FVAR 1.0",
                                   "C1 1 0.1 3.0e8 0.3 11.0 0.05", "END"}));
       },
       "A coordinate of atom C1 is beyond +-1000"}};
  for (const Case& c : cases) {
    const Crystal x = c.read();
    EXPECT_TRUE(sf::err_strfiles) << c.message;
    EXPECT_TRUE(message_holds(c.message)) << c.message << ": " << sf::err_strfiles_mess;
    EXPECT_EQ(x.atoms.natoms, 0) << c.message;
  }
  // At the bound and within it, coordinates are taken.
  const Crystal far = read_cif(cif_with({"_symmetry_space_group_name_H-M 'P -1'"}, "999.5"));
  ASSERT_FALSE(sf::err_strfiles) << sf::err_strfiles_mess;
  EXPECT_EQ(far.atoms.atoms(1).site_mult, 2);
}

// ------------------------------------------------ CFL and control-file phases

TEST(CflAndControlFiles, SymbolsAndNumbersReadAsInCifFiles) {
  const Crystal compact = read_cfl(lines_of({"CELL 5 5 5 90 90 90", "SPGR Fm-3m", "ATOM A O 0 0 0"}));
  ASSERT_FALSE(sf::err_strfiles) << sf::err_strfiles_mess;
  EXPECT_EQ(compact.spg.Multiplicity, 192);
  EXPECT_EQ(compact.atoms.atoms(1).site_mult, 4);

  struct Case {
    std::vector<std::string> lines;
    std::string message;
  };
  const std::vector<Case> cases{
      {lines_of({"CELL 5 5 5 90 90 90", "SPGR Qx 9", "ATOM A O 0 0 0"}), "Qx 9"},
      {lines_of({"CELL 5 1e400 5 90 90 90", "SPGR P 1", "ATOM A O 0 0 0"}), " Bad Cell Parameters..."},
      {lines_of({"CELL 5 -5 5 90 90 90", "SPGR P 1", "ATOM A O 0 0 0"}), " Bad Cell Parameters..."},
      {lines_of({"CELL 5 5 5 30 30 120", "SPGR P 1", "ATOM A O 0 0 0"}), " Bad Cell Parameters..."},
      {lines_of({"CELL 5 5 5 90 90 90", "SPGR P 1", "ATOM A O 0 0 0 1.2(3"}), "Error reading parameters of atom:A"},
      {lines_of({"CELL 5 5 5 90 90 90", "SPGR P 1", "ATOM A O 1e400 0 0"}), "Error reading parameters of atom:A"}};
  for (const Case& c : cases) {
    read_cfl(c.lines);
    EXPECT_TRUE(sf::err_strfiles) << c.message;
    EXPECT_TRUE(message_holds(c.message)) << sf::err_strfiles_mess;
  }

  sf::File_List_Type flist;
  sf::Read_File_Lines(fixture("two_phases.pcr"), flist);
  const std::vector<std::string> pcr(flist.line.begin(), flist.line.end());
  const auto edited = [&](const char* from, const char* to) {
    std::vector<std::string> v = pcr;
    for (std::string& line : v)
      if (const std::size_t p = line.find(from); p != std::string::npos) line.replace(p, std::string(from).size(), to);
    Crystal c;
    sf::init_err_strfiles();
    sf::Read_PCR_Phase(v, static_cast<int>(v.size()), c.cell, c.spg, c.atoms);
    return c;
  };
  const Crystal corundum = edited("R -3 c ", "R-3c   ");
  ASSERT_FALSE(sf::err_strfiles) << sf::err_strfiles_mess;
  EXPECT_EQ(corundum.spg.Multiplicity, 36);
  EXPECT_EQ(corundum.atoms.atoms(2).site_mult, 18);
  for (const auto& [from, to, message] : {std::tuple{"R -3 c ", "Qx 9   ", "Qx 9"},
                                          std::tuple{"R -3 c ", "       ", " => Problems reading Space group on PCR file"},
                                          std::tuple{"   4.759000   4.759000", "  -4.759000   4.759000",
                                                     " => Problems reading Cell Parameters on PCR file"},
                                          std::tuple{"0.30624", "1.0E400", "Problems reading atoms on PCR file: line 37"},
                                          std::tuple{"0.30624", "-2.0E03", "line 37 (a coordinate beyond +-1000)"}}) {
    edited(from, to);
    EXPECT_TRUE(message_holds(message)) << sf::err_strfiles_mess;
  }
}

// Every setting of the settings table, given by its operators alone, reads
// back as the same group: the operator list of the file is the group.
TEST(CifSpaceGroups, EverySettingReadFromItsOperators) {
  latx_symmetry_tables::set_spgr_info();
  for (int h = 1; h <= latx_symmetry_tables::num_spgr_settings; ++h) {
    const std::string symbol = lsu::trim(latx_symmetry_tables::Spgr_Info(h).Spg_HM);
    sf::Space_Group_Type table;
    latx_crystallographic_symmetry::Set_SpaceGroup(symbol, table);
    ASSERT_GT(table.Multiplicity, 0) << "row " << h << " " << symbol;
    std::vector<std::string> lines = lines_of({"data_t", "_cell_length_a 5", "_cell_length_b 6", "_cell_length_c 7", "loop_",
                                                "_symmetry_equiv_pos_as_xyz"});
    for (int i = 1; i <= table.Multiplicity; ++i) lines.push_back("'" + lsu::trim(table.SymopSymb(i)) + "'");
    for (const char* s : {"loop_", "_atom_site_label", "_atom_site_fract_x", "_atom_site_fract_y",
                          "_atom_site_fract_z", "A 0.1234 0.2345 0.3456"})
      lines.push_back(s);
    const Crystal x = read_cif(lines);
    ASSERT_FALSE(sf::err_strfiles) << "row " << h << " " << symbol << ": " << sf::err_strfiles_mess;
    ASSERT_EQ(x.spg.Multiplicity, table.Multiplicity) << "row " << h << " " << symbol;
    EXPECT_EQ(x.atoms.atoms(1).site_mult, table.Multiplicity) << "row " << h << " " << symbol;
    for (int i = 1; i <= x.spg.Multiplicity; ++i) {
      bool found = false;
      for (int j = 1; j <= table.Multiplicity && !found; ++j) {
        const auto& a = x.spg.SymOp(i);
        const auto& b = table.SymOp(j);
        found = a.Rot_Mat == b.Rot_Mat;
        for (int k = 0; k < 3 && found; ++k) {
          const double d = a.Transl[k] - b.Transl[k];
          found = std::abs(d - std::round(d)) < 1e-4;
        }
      }
      EXPECT_TRUE(found) << "row " << h << " " << symbol << ": " << x.spg.SymopSymb(i);
    }
  }
}

// Every setting of the settings table with its origin moved by (1/8, 1/5, 1/3),
// given by its operators alone (each (R, t + s - R s), its translation in
// 120ths), reads as the moved group: its translations are no multiples of
// 1/12, which were rounded to twelfths (a wrong group read without a word,
// or "Dimension of Table exceeded").
TEST(CifSpaceGroups, EverySettingWithItsOriginMovedReadFromItsOperators) {
  const int s[3] = {15, 24, 40};  // the shift in 120ths
  const char* letters = "xyz";
  latx_symmetry_tables::set_spgr_info();
  for (int h = 1; h <= latx_symmetry_tables::num_spgr_settings; ++h) {
    const std::string symbol = lsu::trim(latx_symmetry_tables::Spgr_Info(h).Spg_HM);
    sf::Space_Group_Type table;
    latx_crystallographic_symmetry::Set_SpaceGroup(symbol, table);
    ASSERT_GT(table.Multiplicity, 0) << "row " << h << " " << symbol;
    std::vector<std::string> lines = lines_of({"data_t", "_cell_length_a 5", "_cell_length_b 6", "_cell_length_c 7", "loop_",
                                                "_symmetry_equiv_pos_as_xyz"});
    std::vector<std::array<int, 3>> moved(static_cast<std::size_t>(table.Multiplicity) + 1);
    for (int i = 1; i <= table.Multiplicity; ++i) {
      const auto& op = table.SymOp(i);
      std::string text;
      for (int r = 1; r <= 3; ++r) {
        int t = static_cast<int>(std::lround(120.0 * op.Transl[r - 1])) + s[r - 1];
        for (int c = 1; c <= 3; ++c) {
          const int e = op.Rot_Mat(r, c);
          t -= e * s[c - 1];
          if (e != 0) text += (e > 0 ? "+" : "-") + std::string(1, letters[c - 1]);
        }
        t = ((t % 120) + 120) % 120;
        moved[static_cast<std::size_t>(i)][r - 1] = t;
        if (t != 0) text += "+" + std::to_string(t) + "/120";
        if (r < 3) text += ",";
      }
      lines.push_back("'" + text + "'");
    }
    for (const char* l : {"loop_", "_atom_site_label", "_atom_site_fract_x", "_atom_site_fract_y",
                          "_atom_site_fract_z", "A 0.1234 0.2345 0.3456"})
      lines.push_back(l);
    const Crystal x = read_cif(lines);
    ASSERT_FALSE(sf::err_strfiles) << "row " << h << " " << symbol << ": " << sf::err_strfiles_mess;
    ASSERT_EQ(x.spg.Multiplicity, table.Multiplicity) << "row " << h << " " << symbol;
    EXPECT_EQ(x.atoms.atoms(1).site_mult, table.Multiplicity) << "row " << h << " " << symbol;
    for (int i = 1; i <= x.spg.Multiplicity; ++i) {
      int found = 0;
      for (int j = 1; j <= table.Multiplicity; ++j) {
        const auto& a = x.spg.SymOp(i);
        bool same = a.Rot_Mat == table.SymOp(j).Rot_Mat;
        for (int k = 0; k < 3 && same; ++k) {
          const double d = a.Transl[k] - moved[static_cast<std::size_t>(j)][k] / 120.0;
          same = std::abs(d - std::round(d)) < 1e-5;
        }
        found += same;
      }
      EXPECT_EQ(found, 1) << "row " << h << " " << symbol << ": " << x.spg.SymopSymb(i);
    }
  }
}
