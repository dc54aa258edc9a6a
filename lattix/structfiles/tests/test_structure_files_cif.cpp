#include <gtest/gtest.h>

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

std::string fixture(const char* name) { return std::string(SUITE_TEST_DATA) + "/" + name; }

std::string hm_of(const char* line) {
  std::string symbol(20, ' ');
  int n = 1;
  sf::Read_CIF_HM(lines_of({line}), n, 1, symbol);
  return lsu::trim(symbol);
}

}  // namespace

TEST(CifItems, CellWithDeviationsAndDefaults) {
  std::array<float, 6> cell{};
  std::array<float, 6> sigmas{};
  int n = 1;
  sf::Read_CIF_Cell(lines_of({"_cell_length_a 5.4321(3)"}), n, 1, cell, &sigmas);
  EXPECT_FLOAT_EQ(cell[0], 5.4321f);
  EXPECT_FLOAT_EQ(sigmas[0], 0.0003f);
  EXPECT_FLOAT_EQ(cell[1], 1.0f);
  EXPECT_FLOAT_EQ(cell[5], 90.0f);
  EXPECT_EQ(n, 1);
  sf::Read_CIF_Cell(lines_of({"_cell_length_a 5.4 2.0"}), n, 1, cell);
  EXPECT_FLOAT_EQ(cell[0], 1.0f);
  // Values on the lines after their items, as CIF allows (gemmi reads 8.48 and 95).
  n = 1;
  sf::Read_CIF_Cell(lines_of({"_cell_length_a", "  8.48(2)", "_cell_length_b 5.398", "_cell_length_c 6.958",
                              "_cell_angle_beta", "95"}),
                    n, 6, cell, &sigmas);
  EXPECT_FALSE(sf::err_strfiles) << sf::err_strfiles_mess;
  EXPECT_FLOAT_EQ(cell[0], 8.48f);
  EXPECT_FLOAT_EQ(sigmas[0], 0.02f);
  EXPECT_FLOAT_EQ(cell[4], 95.0f);
}

// The cell reader reported nothing, so a file without a cell ran on 1 x 1 x 1.
TEST(CifItems, CellFaultsAreErrorsNamingTheItem) {
  struct Case {
    std::vector<std::string> lines;
    const char* message;  // empty: no error
  } cases[] = {
      {lines_of({"hello"}), "_cell_length_a is missing"},
      {lines_of({"_cell_length_a 5", "_cell_length_c 7"}), "_cell_length_b is missing"},
      {lines_of({"_cell_length_a 5", "_cell_length_b abc", "_cell_length_c 7"}),
       "value of _cell_length_b: abc (line 2)"},
      {lines_of({"_cell_length_a 5", "_cell_length_b 6", "_cell_length_c -7"}),
       "_cell_length_c must be positive: -7 (line 3)"},
      {lines_of({"_cell_length_a 5", "_cell_length_b 6", "_cell_length_c 7", "_cell_angle_beta nan"}),
       "value of _cell_angle_beta: nan (line 4)"},
      {lines_of({"_cell_length_a 5", "_cell_length_b 6", "_cell_length_c 7"}), ""},
  };
  for (const Case& c : cases) {
    std::array<float, 6> cell{};
    int n = 1;
    sf::Read_CIF_Cell(c.lines, n, static_cast<int>(c.lines.size()), cell);
    EXPECT_EQ(sf::err_strfiles, *c.message != '\0') << c.message;
    EXPECT_NE(sf::err_strfiles_mess.find(c.message), std::string::npos) << sf::err_strfiles_mess;
  }
}

// Symbols come back spaced as the settings table writes them; a suffix after
// a colon passes through once ("R -3 m:R" was made "R -3 m::R").
TEST(CifItems, SymbolsWithTheirQuotesAndSuffixes) {
  struct Case {
    const char* line;
    const char* symbol;
  };
  for (const Case& c : {Case{"_symmetry_space_group_name_H-M 'P 1 21/c 1'", "P 1 21/c 1"},
                        Case{"_symmetry_space_group_name_H-M 'Fd-3mZ'", "F d -3 m"},
                        Case{"_symmetry_space_group_name_H-M 'Fd-3mS1'", "F d -3 m:1"},
                        Case{"_space_group_name_H-M_alt \"R -3 m R\"", "R -3 m:R"},
                        Case{"_symmetry_space_group_name_H-M 'R -3 m:R'", "R -3 m:R"},
                        Case{"_symmetry_space_group_name_H-M 'R-3m:H'", "R -3 m:H"},
                        Case{"_symmetry_space_group_name_H-M 'R -3 m H'", "R -3 m"},
                        Case{"_symmetry_space_group_name_H-M 'F d -3 m S'", "F d -3 m"},
                        Case{"_symmetry_space_group_name_H-M 'Cm'", "C m"},
                        Case{"_space_group_name_H-M_alt 'C m c e'", "C m c e"},  // the e-glide symbols
                        Case{"_symmetry_space_group_name_H-M 'Aem2'", "A e m 2"},
                        Case{"_symmetry_space_group_name_H-M 'Ccce:1'", "C c c e:1"},
                        Case{"_symmetry_space_group_name_H-M 'Qx 9'", "Qx 9"},  // no symbol of the table: as read
                        Case{"_symmetry_space_group_name_H-M ?", ""}, Case{"_symmetry_space_group_name_H-M P 1", ""}})
    EXPECT_EQ(hm_of(c.line), c.symbol) << c.line;

  // A value as CIF writes it: without quotes when it holds no blank, after
  // its name or on a later line, as a text field, in the first row of a loop;
  // a line beginning with "#" is a comment.
  struct Written {
    std::vector<std::string> lines;
    const char* symbol;
  };
  const Written written[] = {
      {lines_of({"_symmetry_space_group_name_H-M Pnma"}), "P n m a"},
      {lines_of({"_symmetry_space_group_name_H-M P21/c   # monoclinic"}), "P 21/c"},
      {lines_of({"_SYMMETRY_SPACE_GROUP_NAME_H-M", "", "  'P 1 21/c 1'"}), "P 1 21/c 1"},
      {lines_of({"_space_group_name_H-M_alt", ";", "F d -3 m :1", ";"}), "F d -3 m:1"},
      {lines_of({"loop_", "_space_group_id", "_space_group_name_H-M_alt", "1 'I 41/a m d'"}), "I 41/a m d"},
      {lines_of({"# _symmetry_space_group_name_H-M 'P n m a'", "_space_group_name_H-M_alt C2/c"}), "C 2/c"},
      {lines_of({"_symmetry_space_group_name_H-M_xyz Pnma"}), ""},  // another item
      {lines_of({"_symmetry_space_group_name_H-M", "_cell_length_a 5"}), ""},  // no value
      {lines_of({"_symmetry_space_group_name_H-M P 21/c"}), ""},  // blanks without quotes: no single value
      {lines_of({"_symmetry_space_group_name_H-M ."}), ""},
  };
  for (const Written& w : written) {
    std::string symbol(20, ' ');
    int n = 1;
    sf::Read_CIF_HM(w.lines, n, static_cast<int>(w.lines.size()), symbol);
    EXPECT_EQ(lsu::trim(symbol), w.symbol) << w.lines[0];
  }
  std::string ref(20, ' ');
  int at = 1;
  const auto ref_lines = lines_of({"_cell_length_a 5", "_space_group_name_H-M_ref", "Pnma"});
  sf::Read_CIF_HM_Ref(ref_lines, at, 3, ref);
  EXPECT_EQ(lsu::trim(ref), "P n m a");
  EXPECT_EQ(at, 2);

  std::string hall(16, ' ');
  int n = 1;
  sf::Read_CIF_Hall(lines_of({"_symmetry_space_group_name_Hall -P 2ybc"}), n, 1, hall);
  EXPECT_EQ(lsu::trim(hall), "");
  sf::Read_CIF_Hall(lines_of({"_symmetry_space_group_name_Hall", "'-P 2ybc'"}), n, 2, hall);
  EXPECT_EQ(lsu::trim(hall), "-P 2ybc");
  // The whole symbol, whatever its length, the width of the caller's text aside.
  std::string long_hall(40, ' ');
  n = 1;
  sf::Read_CIF_Hall(lines_of({"_space_group_name_Hall '-P 2ac 2n (-10 -11 -7)'"}), n, 1, long_hall);
  EXPECT_EQ(lsu::trim(long_hall), "-P 2ac 2n (-10 -11 -7)");
}

TEST(CifItems, FormulaNamesTitleLambdaZ) {
  std::array<std::string, 15> species;
  species.fill(std::string(2, ' '));
  std::array<float, 15> counts{};
  int ns = 0;
  int n = 1;
  sf::Read_CIF_Formula(lines_of({"_chemical_formula_sum 'C12 H10 N2 O Fe2 Si'"}), n, 1, ns, species, counts);
  ASSERT_EQ(ns, 6);
  const std::vector<std::pair<std::string, float>> expect{{"C", 12}, {"H", 10}, {"N", 2}, {"O", 1}, {"Fe", 2}, {"Si", 1}};
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(species[k], expect[k].first);
    EXPECT_FLOAT_EQ(counts[k], expect[k].second);
  }
  // Formulas as they are written: without quotes, symbols run together,
  // groups in parentheses with their multipliers, a species written twice
  // (its counts added); one that does not read gives no species.
  struct Formula {
    const char* item;
    std::vector<std::pair<std::string, float>> species;
  };
  const Formula formulas[] = {
      {"_chemical_formula_sum SiO2", {{"Si", 1}, {"O", 2}}},
      {"_chemical_formula_sum 'V (O2 H)'", {{"V", 1}, {"O", 2}, {"H", 1}}},
      {"_chemical_formula_sum 'Ca3 (P O4)2'", {{"Ca", 3}, {"P", 2}, {"O", 8}}},
      {"_chemical_formula_sum '(Fe6.1 Mg.9) Si8 O23.5 (F.5 H1.5)'",
       {{"Fe", 6.1f}, {"Mg", 0.9f}, {"Si", 8}, {"O", 23.5f}, {"F", 0.5f}, {"H", 1.5f}}},
      {"_chemical_formula_sum 'Cu (N H3)4 (S O4) (H2 O)'", {{"Cu", 1}, {"N", 4}, {"H", 14}, {"S", 1}, {"O", 5}}},
      {"_chemical_formula_sum 'H2O'", {{"H", 2}, {"O", 1}}},
      // a capital begins each symbol run together (CH4 was one symbol CH), each an element; a word in small
      // letters, or one whose capitals make no elements, is one symbol in any case, written as elements are
      {"_chemical_formula_sum 'CH4'", {{"C", 1}, {"H", 4}}},
      {"_chemical_formula_sum 'PbSO4'", {{"Pb", 1}, {"S", 1}, {"O", 4}}},
      {"_chemical_formula_sum 'pb s o4'", {{"Pb", 1}, {"S", 1}, {"O", 4}}},
      {"_chemical_formula_sum 'C12 H10 CL2 O'", {{"C", 12}, {"H", 10}, {"Cl", 2}, {"O", 1}}},
      {"_chemical_formula_sum 'c8 h8 cl2 o'", {{"C", 8}, {"H", 8}, {"Cl", 2}, {"O", 1}}},
      {"_chemical_formula_sum 'V (O2 H'", {}},
      {"_chemical_formula_sum 'V O2) H'", {}},
      {"_chemical_formula_sum '4 O Pb S'", {}},
      {"_chemical_formula_sum ?", {}},
  };
  for (const Formula& f : formulas) {
    std::array<std::string, 15> got;
    std::array<float, 15> got_counts{};
    n = 1;
    sf::Read_CIF_Formula(lines_of({f.item}), n, 1, ns, got, got_counts);
    ASSERT_EQ(ns, static_cast<int>(f.species.size())) << f.item;
    for (std::size_t k = 0; k < f.species.size(); ++k) {
      EXPECT_EQ(lsu::trim(got[k]), f.species[k].first) << f.item;
      EXPECT_FLOAT_EQ(got_counts[k], f.species[k].second) << f.item;
    }
    EXPECT_EQ(sf::CIF_Formula_Fault.empty(), ns > 0 || std::string(f.item).ends_with('?')) << f.item;
  }
  // Fractional counts, and counts apart from their symbols as older files wrote them.
  for (const char* sum : {"'F0.5 Fe6.1 Si8'", "'F 0.50 Fe 6.10 Si8'"}) {
    const std::string item = std::string("_chemical_formula_sum ") + sum;
    n = 1;
    sf::Read_CIF_Formula(lines_of({item.c_str()}), n, 1, ns, species, counts);
    ASSERT_EQ(ns, 3) << sum;
    const std::vector<std::pair<std::string, float>> fractional{{"F", 0.5f}, {"Fe", 6.1f}, {"Si", 8}};
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(lsu::trim(species[k]), fractional[k].first) << sum;
      EXPECT_FLOAT_EQ(counts[k], fractional[k].second) << sum;
    }
  }

  // A formula of more species than fifteen is read whole into a larger array,
  // and as far as it reaches into a smaller one.
  const char* seventeen = "_chemical_formula_sum 'H2 Li Be3 B C4 N O5 F Na6 Mg Al7 Si P8 S Cl9 K Ca10'";
  std::array<std::string, 20> wide;
  std::array<float, 20> wide_counts{};
  n = 1;
  sf::Read_CIF_Formula(lines_of({seventeen}), n, 1, ns, wide, wide_counts);
  ASSERT_EQ(ns, 17);
  EXPECT_EQ(lsu::trim(wide[16]), "Ca");
  EXPECT_FLOAT_EQ(wide_counts[16], 10.0f);
  EXPECT_EQ(lsu::trim(wide[15]), "K");
  EXPECT_FLOAT_EQ(wide_counts[15], 1.0f);
  EXPECT_EQ(lsu::trim(wide[17]), "");
  n = 1;
  sf::Read_CIF_Formula(lines_of({seventeen}), n, 1, ns, species, counts);
  ASSERT_EQ(ns, 15);
  EXPECT_EQ(lsu::trim(species[14]), "Cl");
  EXPECT_FLOAT_EQ(counts[14], 9.0f);

  std::string text(40, ' ');
  n = 1;
  sf::Read_CIF_ChemName(lines_of({"_chemical_name_systematic 'silicon dioxide'"}), n, 1, text);
  EXPECT_EQ(lsu::trim(text), "silicon dioxide");
  n = 1;
  sf::Read_CIF_ChemName(lines_of({"_chemical_name_common ?", "_chemical_name_systematic", ";", "lead sulfate", ";"}),
                        n, 5, text);
  EXPECT_EQ(lsu::trim(text), "lead sulfate");
  n = 1;
  sf::Read_CIF_ChemName(lines_of({"_chemical_name_common rutile ore  # a name of blanks left unquoted"}), n, 1, text);
  EXPECT_EQ(lsu::trim(text), "rutile ore");
  n = 1;
  sf::Read_CIF_Title(lines_of({"_publ_section_title", ";", " The title", ";"}), n, 4, text);
  EXPECT_EQ(lsu::trim(text), "The title");
  n = 1;
  sf::Read_CIF_Title(lines_of({"_publ_section_title", "; ?", "not this", ";"}), n, 4, text);
  EXPECT_EQ(lsu::trim(text), "");
  // The CIF value rules: "?" is no title, a quote ends before a blank, a text field gives its first line.
  n = 1;
  sf::Read_CIF_Title(lines_of({"_publ_section_title ?", "_cell_length_a 8.48", "_cell_length_b 5.398"}), n, 3, text);
  EXPECT_EQ(lsu::trim(text), "");
  n = 1;
  sf::Read_CIF_Title(lines_of({"_publ_section_title \"Lead 'anglesite' sulphate\""}), n, 1, text);
  EXPECT_EQ(lsu::trim(text), "Lead 'anglesite' sulphate");
  n = 1;
  sf::Read_CIF_Title(lines_of({"_publ_section_title", ";Lead sulphate", "at 295 K", ";"}), n, 4, text);
  EXPECT_EQ(lsu::trim(text), "Lead sulphate");

  float lambda = 0;
  n = 1;
  sf::Read_CIF_Lambda(lines_of({"_diffrn_radiation_wavelength 1.5406"}), n, 1, lambda);
  EXPECT_FLOAT_EQ(lambda, 1.5406f);
  sf::Read_CIF_Lambda(lines_of({"_cell_length_a 1"}), n, 1, lambda);
  EXPECT_FLOAT_EQ(lambda, 0.71073f);
  // A value on the line after its item, as CIF allows.
  n = 1;
  sf::Read_CIF_Lambda(lines_of({"_diffrn_radiation_wavelength", "  1.54056(2)"}), n, 2, lambda);
  EXPECT_FLOAT_EQ(lambda, 1.54056f);
  int z = 0;
  n = 1;
  sf::Read_CIF_Z(lines_of({"# _cell_formula_units_Z 4", "_cell_formula_units_Z 8"}), n, 2, z);  // a comment is no item
  EXPECT_EQ(z, 8);
  EXPECT_EQ(n, 2);
  n = 1;
  sf::Read_CIF_Z(lines_of({"_cell_formula_units_Z", "4"}), n, 2, z);
  EXPECT_EQ(z, 4);
  n = 1;
  sf::Read_CIF_Z(lines_of({"_cell_formula_units_Z", "_cell_length_a 5"}), n, 2, z);  // a name is no value
  EXPECT_EQ(z, 0);
}

// A number of formula units that no int holds is taken as none.
TEST(CifItems, HugeFormulaUnits) {
  for (const char* item : {"_cell_formula_units_Z 1e20", "_cell_formula_units_Z -3E38", "_cell_formula_units_Z 2.2E9"}) {
    int z = 7;
    int n = 1;
    sf::Read_CIF_Z(lines_of({item}), n, 1, z);
    EXPECT_EQ(z, 0) << item;
  }
}

TEST(CifItems, QuotedOperatorRows) {
  const auto lines = lines_of({"loop_", "_symmetry_equiv_pos_as_xyz", "1 'x,y,z'", "2 '-x,-y,-z'", "3 \"x,-y,z\"",
                               "4 '-x,y,-z'", "", "_cell_length_a 5"});
  auto ops = std::vector<std::string>(3, std::string(20, ' '));
  int n_ops = 0;
  int n = 1;
  sf::Read_CIF_Symm(lines, n, 8, n_ops, ops);
  EXPECT_EQ(n_ops, 3);  // the fourth row finds no room and is ignored
  EXPECT_EQ(lsu::trim(ops[2]), "x,-y,z");
  EXPECT_EQ(n, 8);
  n = 8;
  sf::Read_CIF_Symm(lines, n, 8, n_ops, ops);
  EXPECT_EQ(n_ops, 0);
  EXPECT_EQ(n, 8);
}

// Operators written without quotes are read; the rows end where the loop
// does, so quoted values of later items are never taken for operators.
TEST(CifItems, OperatorRowsEndWithTheirLoop) {
  const auto lines = lines_of({"loop_", "_space_group_symop_operation_xyz", "_space_group_symop_id", "x,y,z 1",
                               "-x,y+1/2,-z+1/2 2", "'-x, -y, -z' 3", "_atom_type_scat_source 'International Tables'",
                               "loop_", "_atom_site_label", "'x,y,z'"});
  auto ops = std::vector<std::string>(8, std::string(20, ' '));
  int n_ops = 0;
  int n = 1;
  sf::Read_CIF_Symm(lines, n, 10, n_ops, ops);
  ASSERT_EQ(n_ops, 3);
  EXPECT_EQ(lsu::trim(ops[1]), "-x,y+1/2,-z+1/2");
  EXPECT_EQ(lsu::trim(ops[2]), "-x, -y, -z");
  EXPECT_EQ(n, 2);  // no blank line ended the rows: the item's line
}

TEST(CifCrystal, RutileFromAPublishedStructure) {
  sf::File_List_Type flist;
  sf::init_err_strfiles();
  sf::Read_File_Lines(fixture("rutile.cif"), flist);
  sf::Cell_Type cell;
  sf::Space_Group_Type spg;
  sf::Atom_List_Type atoms;
  sf::Read_CIF_Crystal(std::span<const std::string>(flist.line.data(), flist.line.size()), flist.nlines, cell, spg, atoms);
  ASSERT_FALSE(sf::err_strfiles) << sf::err_strfiles_mess;
  EXPECT_FLOAT_EQ(cell.lengths[0], 4.5937f);
  EXPECT_FLOAT_EQ(cell.lengths[2], 2.9587f);
  EXPECT_FLOAT_EQ(cell.lengths_std[2], 0.0003f);
  EXPECT_EQ(spg.SG_Num, 136);
  EXPECT_EQ(spg.Multiplicity, 16);
  ASSERT_EQ(atoms.natoms, 2);
  EXPECT_EQ(atoms.atoms(1).site_mult, 2);
  EXPECT_EQ(atoms.atoms(2).site_mult, 4);
  EXPECT_FLOAT_EQ(atoms.atoms(2).occ, 0.25f);
  EXPECT_EQ(atoms.atoms(1).chem_symbol, "Ti");
  EXPECT_EQ(atoms.atoms(1).scat_symbol, "Ti4+");
  EXPECT_EQ(atoms.atoms(2).chem_symbol, "O ");
  EXPECT_FLOAT_EQ(atoms.atoms(2).x_std[0], 0.0002f);
  EXPECT_FLOAT_EQ(atoms.atoms(1).u_eq, 0.0063f);
  EXPECT_FLOAT_EQ(atoms.atoms(1).biso, 78.95683f * 0.0063f);
  EXPECT_FLOAT_EQ(atoms.atoms(1).biso_std, 78.95683f * 0.0003f);

  sf::Read_CIF_Crystal(std::span<const std::string>(flist.line.data(), flist.line.size()), flist.nlines, cell, spg, atoms,
                       std::nullopt, 2);
  ASSERT_FALSE(sf::err_strfiles) << sf::err_strfiles_mess;
  EXPECT_EQ(spg.Multiplicity, 2);  // from the quoted operators
  ASSERT_EQ(atoms.natoms, 1);
  EXPECT_EQ(atoms.atoms(1).chem_symbol, "Ca");  // from the label
  EXPECT_FLOAT_EQ(atoms.atoms(1).occ, 0.5f);
}

// A block that names its group by the e-glide symbol of the current tables,
// without operators, is read in that group: C m c e is C m c a (No. 64).
TEST(CifCrystal, EGlideSymbolNamesTheGroup) {
  const auto block = lines_of({"_cell_length_a 6.7", "_cell_length_b 10.9", "_cell_length_c 6.8",
                               "_cell_angle_alpha 90", "_cell_angle_beta 90", "_cell_angle_gamma 90",
                               "_space_group_name_H-M_alt 'C m c e'", "loop_", "_atom_site_label",
                               "_atom_site_fract_x", "_atom_site_fract_y", "_atom_site_fract_z", "Ga1 0 0.1543 0.0806"});
  sf::Cell_Type cell;
  sf::Space_Group_Type spg;
  sf::Atom_List_Type atoms;
  sf::init_err_strfiles();
  sf::Read_CIF_Crystal(block, static_cast<int>(block.size()), cell, spg, atoms);
  ASSERT_FALSE(sf::err_strfiles) << sf::err_strfiles_mess;
  EXPECT_EQ(spg.SG_Num, 64);
  EXPECT_EQ(spg.Multiplicity, 16);
  ASSERT_EQ(atoms.natoms, 1);
  EXPECT_EQ(atoms.atoms(1).site_mult, 8);  // on the mirror x = 0
}

TEST(CifCrystal, BlocksAndFailures) {
  std::vector<std::string> many;
  for (int k = 1; k <= 21; ++k) many.push_back(lsu::fit_width("data_" + std::to_string(k), 80));
  sf::Cell_Type cell;
  sf::Space_Group_Type spg;
  sf::Atom_List_Type atoms;
  sf::init_err_strfiles();
  sf::Read_CIF_Crystal(many, 21, cell, spg, atoms);
  EXPECT_EQ(sf::err_strfiles_mess, lsu::fit_width(" => Too many phases in this file ", 150));
  sf::init_err_strfiles();
  sf::Read_CIF_Crystal(std::span<const std::string>(many).first(20), 20, cell, spg, atoms);
  // 20 blocks are accepted; the block read has no cell
  EXPECT_EQ(lsu::trim(sf::err_strfiles_mess), " => The cell length _cell_length_a is missing");

  // A cell length that is missing is an error (the block read on a 1 A cell); angles default to 90.
  const auto no_c = lines_of({"_cell_length_a 5", "_cell_length_b 5", "loop_", "_atom_site_label", "_atom_site_fract_x",
                              "_atom_site_fract_y", "_atom_site_fract_z", "A 0 0 0"});
  sf::init_err_strfiles();
  sf::Read_CIF_Crystal(no_c, 8, cell, spg, atoms);
  EXPECT_EQ(lsu::trim(sf::err_strfiles_mess), " => The cell length _cell_length_c is missing");
  EXPECT_EQ(atoms.natoms, 0);
  // Angles that close no cell (alpha + beta < gamma) gave a volume from the magnitude of a negative radicand.
  const auto no_cell = lines_of({"_cell_length_a 5", "_cell_length_b 5", "_cell_length_c 5", "_cell_angle_alpha 30",
                                 "_cell_angle_beta 30", "_cell_angle_gamma 120"});
  sf::init_err_strfiles();
  sf::Read_CIF_Crystal(no_cell, 6, cell, spg, atoms);
  EXPECT_EQ(lsu::trim(sf::err_strfiles_mess), " => No usable cell: the three angles close no cell (lines 4 to 6)");
  // The parameter at fault with its item and line, each item given with its line.
  const auto wide = lines_of({"data_x", "_cell_length_a 5", "_cell_length_b 5", "_cell_length_c 5",
                              "_cell_angle_gamma 200"});
  sf::init_err_strfiles();
  sf::Read_CIF_Crystal(wide, 5, cell, spg, atoms);
  EXPECT_EQ(lsu::trim(sf::err_strfiles_mess),
            " => No usable cell: gamma = 200.0000 is not an angle between 0 and 180 degrees (_cell_angle_gamma, "
            "line 5)");
  EXPECT_EQ(sf::CIF_Cell_Lines, (std::array<int, 6>{2, 3, 4, 0, 0, 5}));
  sf::init_err_strfiles();
  sf::Read_CIF_Crystal(lines_of({"_cell_length_a 5", "_cell_length_b 1e20", "_cell_length_c 5"}), 3, cell, spg, atoms);
  EXPECT_EQ(lsu::trim(sf::err_strfiles_mess),
            " => No usable cell: the metric of the cell is beyond the range of a real (lines 1 to 3)");

  const auto no_symmetry = lines_of({"_cell_length_a 5", "_cell_length_b 6", "_cell_length_c 7", "loop_", "_atom_site_label", "_atom_site_fract_x",
                                     "_atom_site_fract_y", "_atom_site_fract_z", "A 0 0 0"});
  sf::init_err_strfiles();
  sf::Read_CIF_Crystal(no_symmetry, 9, cell, spg, atoms);
  EXPECT_EQ(lsu::trim(sf::err_strfiles_mess), " => No Space Group/No Symmetry information in this file");
  EXPECT_EQ(atoms.natoms, 1);
  EXPECT_FLOAT_EQ(cell.lengths[0], 5.0f);
  EXPECT_FLOAT_EQ(cell.angles[1], 90.0f);

  const auto capitals = lines_of({"_CELL_LENGTH_A 5", "_CELL_LENGTH_B 5", "_CELL_LENGTH_C 5",
                                  "_SYMMETRY_SPACE_GROUP_NAME_H-M 'P 1'", "loop_", "_ATOM_SITE_LABEL", "_ATOM_SITE_FRACT_X",
                                  "_ATOM_SITE_FRACT_Y", "_ATOM_SITE_FRACT_Z", "A 0 0 0"});
  // Data names are read in any case, as CIF names them (the loop of capitals was refused).
  sf::init_err_strfiles();
  sf::Read_CIF_Crystal(capitals, 10, cell, spg, atoms);
  EXPECT_FALSE(sf::err_strfiles) << sf::err_strfiles_mess;
  EXPECT_EQ(atoms.natoms, 1);
}

TEST(CifAtoms, RowsSpanLinesAndAnisotropicRowsGoToTheirWholeLabel) {
  const auto lines = lines_of({"loop_", "_atom_site_label", "_atom_site_type_symbol", "_atom_site_fract_x",
                               "_atom_site_fract_y", "_atom_site_fract_z", "_atom_site_B_iso_or_equiv",
                               "_atom_site_calc_flag", "Si111 Si 0.1 0.2", "0.3 1.5 d", "# a comment row",
                               "Si11 Fe3+ 0.5 0.5 0.5 ? d", "O1 O2- 0 0 0 1.0 d", "", "loop_",
                               "_atom_site_aniso_label", "_atom_site_aniso_U_11", "_atom_site_aniso_U_22",
                               "_atom_site_aniso_U_33", "_atom_site_aniso_U_12", "_atom_site_aniso_U_13",
                               "_atom_site_aniso_U_23", "Si11 0.01 0.02 0.03(1) 0 0 0", "Xx9 1 1 1 0 0 0"});
  int n = 1;
  int natoms = 0;
  sf::Atom_List_Type atoms;
  sf::init_err_strfiles();
  sf::Read_CIF_Atoms(lines, n, static_cast<int>(lines.size()), natoms, atoms);
  ASSERT_FALSE(sf::err_strfiles);
  ASSERT_EQ(natoms, 3);
  EXPECT_FLOAT_EQ(atoms.atoms(1).x[2], 0.3f);
  EXPECT_FLOAT_EQ(atoms.atoms(1).u_eq, 1.5f / 78.95683f);
  // the row of Si11 is Si11's, not that of Si111 listed before it with the same first four characters
  EXPECT_EQ(atoms.atoms(1).thermal_kind, "isotr");
  EXPECT_FLOAT_EQ(atoms.atoms(1).biso, 1.5f);
  EXPECT_EQ(atoms.atoms(2).thermal_kind, "aniso");
  EXPECT_FLOAT_EQ(atoms.atoms(2).u_std[2], 0.01f);
  EXPECT_FLOAT_EQ(atoms.atoms(2).biso, 0.0f);
  EXPECT_EQ(atoms.atoms(2).chem_symbol, "Fe");
  EXPECT_EQ(atoms.atoms(3).chem_symbol, "O ");
  EXPECT_EQ(atoms.atoms(3).scat_symbol, "O2- ");
  EXPECT_EQ(n, 25);
}

// Labels longer than the 20 characters of a record that begin alike are kept
// apart, as the CFL reader keeps them, where they were cut alike and the
// anisotropic row of the second went to the first: each row goes to the atom
// of its whole label.
TEST(CifAtoms, LabelsThatBeginAlikeStayApartAndKeepTheirAnisotropicRows) {
  const auto lines = lines_of({"loop_", "_atom_site_label", "_atom_site_fract_x", "_atom_site_fract_y",
                               "_atom_site_fract_z", "Fe_octahedral_site_11 0 0 0", "Fe_octahedral_site_12 0.5 0 0",
                               "Fe_octahedral_site_2 0 0.5 0", "", "loop_", "_atom_site_aniso_label",
                               "_atom_site_aniso_U_11", "_atom_site_aniso_U_22", "_atom_site_aniso_U_33",
                               "_atom_site_aniso_U_12", "_atom_site_aniso_U_13", "_atom_site_aniso_U_23",
                               "Fe_octahedral_site_12 0.01 0.02 0.03 0 0 0"});
  int n = 1;
  int natoms = 0;
  sf::Atom_List_Type atoms;
  sf::init_err_strfiles();
  sf::Read_CIF_Atoms(lines, n, static_cast<int>(lines.size()), natoms, atoms);
  ASSERT_FALSE(sf::err_strfiles) << sf::err_strfiles_mess;
  ASSERT_EQ(natoms, 3);
  const char* expected[] = {"Fe_octahedral_site_1", "Fe_octahedral_site_3", "Fe_octahedral_site_2"};
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(atoms.atoms(i).label, lsu::fit_width(expected[i - 1], 20)) << i;
  EXPECT_EQ(atoms.atoms(1).thermal_kind, "isotr");
  EXPECT_EQ(atoms.atoms(2).thermal_kind, "aniso");
  EXPECT_FLOAT_EQ(atoms.atoms(2).u[2], 0.03f);
}
