// The rule for the texts that routines give back through their arguments,
// across the modules this library links: a text of a defined width comes back
// at that width, any other as long as it needs, whatever the caller's string
// held; the few routines whose behaviour is the caller's width keep it. And
// the record fields filled through such routines keep the widths of their types.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_molecular_crystals.h"
#include "latx_string_utilities.h"
#include "latx_structure_files.h"
#include "latx_symmetry_tables.h"
#include "runtime_units.h"
#include "suite_testing.h"

namespace {

namespace lsu = latx_string_utilities;
namespace cs = latx_crystallographic_symmetry;
namespace sf = latx_structure_files;
namespace mc = latx_molecular_crystals;
using cs::mat3;
using cs::vec3;

// The rule decides the length the test expects: fixed pads the expected text to the width of the
// case, natural takes it as it stands, and callers pads or cuts it to the length the string had
// before the call.
enum class rule {
  fixed,    // the width the routine defines
  natural,  // as long as the text needs
  callers,  // the caller's width is part of the behaviour
};

// The width counts only under the fixed rule and is 0 in the other cases. The expected text is
// held without trailing blanks, and the test adds those that the rule asks for.
struct output_case {
  const char* routine;
  rule kind;
  std::size_t width;  // of a fixed text
  std::string expected;
  std::function<void(std::string&)> call;  // writes the output text into its argument
};

// What the caller's string holds before the call: nothing, too little, too much.
const std::array<std::string, 3> held{std::string(), std::string(1, '?'), std::string(200, '?')};

// The padding gives the readers lines with long runs of trailing blanks, so a text taken from them
// comes out right only if those blanks are dropped.
std::vector<std::string> lines_of(std::initializer_list<const char*> texts) {
  std::vector<std::string> v;
  for (const char* t : texts) v.push_back(lsu::fit_width(t, 132));
  return v;
}

// The matrix is symmetric, so the order in which its entries are stored does not matter.
const mat3<int> identity{{1, 0, 0, 0, 1, 0, 0, 0, 1}};

// emplace_back returns the new element, and read_xsym fills it in place.
std::vector<mat3<int>> rotations_of(std::initializer_list<const char*> texts) {
  std::vector<mat3<int>> r;
  for (const char* t : texts) cs::read_xsym(t, 1, r.emplace_back());
  return r;
}

latx::barray2<float> no_vectors() { return latx::barray2<float>(3, 1); }

// A function that returns a value cannot use a fatal assertion, so a symbol that fails is reported
// here and the record is returned all the same.
cs::Space_Group_Type group(const char* symbol) {
  cs::Space_Group_Type g;
  cs::Set_SpaceGroup(symbol, g);
  EXPECT_FALSE(cs::err_symm) << symbol << ": " << cs::err_symm_mess;
  return g;
}

// The oxygen stands between the two hydrogens, so the formula "H2O1" comes out only if equal
// elements are counted together wherever they are in the list.
latx_atoms::Atom_List_Type water() {
  latx_atoms::Atom_List_Type list;
  latx_atoms::Allocate_Atom_List(3, list);
  for (int i = 1; i <= 3; ++i) list.atoms(i).chem_symbol = i == 2 ? "O " : "H ";
  return list;
}

// Each call makes its own inputs. Where a routine gives back a list, the list is filled with
// copies of the caller's string and one element is handed back, so the earlier content of list
// elements is put to the test as well.
std::vector<output_case> cases() {
  std::vector<output_case> c;
  // Strings.
  c.push_back({"get_fraction_1dig", rule::natural, 0, "+1/4", [](std::string& t) { lsu::get_fraction_1dig(0.25f, t); }});
  c.push_back({"frac_trans_1dig", rule::natural, 0, "(-1,1/2,3/4)",
               [](std::string& t) { lsu::frac_trans_1dig({-1.0f, 0.5f, 0.75f}, t); }});
  // The deviation 0.0015 is given with two digits, which fixes the value at four decimals: 1.23456
  // becomes 1.2346 and the deviation 15 units of the last place. The leading blank belongs to the
  // result.
  c.push_back({"setnum_std", rule::natural, 0, " 1.2346(15)", [](std::string& t) { lsu::setnum_std(1.23456f, 0.0015f, t); }});
  // The dot belongs to the directory and not to the file name, yet the text from it on is the
  // result, separator included.
  c.push_back({"get_extension", rule::natural, 0, ".1\\file", [](std::string& t) { lsu::get_extension("C:\\run.1\\file", t); }});
  c.push_back({"get_extension, none", rule::natural, 0, "", [](std::string& t) { lsu::get_extension("file", t); }});
  c.push_back({"cutst, the word", rule::natural, 0, "first", [](std::string& t) {
                 std::string line = "  first second  ";
                 lsu::cutst(line, nullptr, &t);
               }});
  c.push_back({"read_key_str", rule::natural, 0, "My Structure", [](std::string& t) {
                 int first = 1;
                 // The key is given in lower case and the line has "Title", so the match has to
                 // ignore letter case.
                 lsu::read_key_str(lines_of({"Title  My Structure "}), first, 1, "title", t);
               }});
  c.push_back({"getword, a word", rule::callers, 0, "CELL", [](std::string& t) {
                 // The words take the length of the strings passed in: "CELL" comes back empty, as
                 // "C", or padded to 200 characters for the three strings tried.
                 std::vector<std::string> words(3, t);
                 int n = 0;
                 lsu::getword("  CELL 5.0", words, n);
                 t = words[0];
               }});
  // Symmetry.
  c.push_back({"get_symel", rule::fixed, 14, "  1", [](std::string& t) { cs::get_symel(identity, t); }});
  c.push_back({"decodmatmag", rule::fixed, 19, "( Mx, My, Mz)", [](std::string& t) { cs::decodmatmag(identity, t); }});
  c.push_back({"get_crystal_system_r_op", rule::fixed, 1, "o", [](std::string& t) {
                 // The identity and the twofold rotations about z, y and x form the point group
                 // 222, which is orthorhombic.
                 int system = 0;
                 cs::get_crystal_system_r_op(4, rotations_of({"x,y,z", "-x,-y,z", "-x,y,-z", "x,-y,-z"}), system, t);
               }});
  c.push_back({"get_so_from_hall", rule::fixed, 2, "tP", [](std::string& t) {
                 std::vector<mat3<int>> r(384);
                 std::vector<vec3<float>> w(384);
                 int system = 0, centre = 0, lattice = 0, count = 0, generators = 0;
                 vec3<float> centre_at{};
                 cs::get_so_from_hall(system, centre, lattice, count, r, w, t, centre_at, generators, "P 4 2");
               }});
  c.push_back({"get_symsymbi", rule::natural, 0, "x+1/2,y+1/2,z",
               [](std::string& t) { cs::get_symsymbi(identity, {0.5f, 0.5f, 0.0f}, t); }});
  c.push_back({"get_laue_str", rule::natural, 0, "m3m", [](std::string& t) { cs::get_laue_str(16, t); }});
  c.push_back({"get_lattice_type", rule::natural, 0, "P", [](std::string& t) { cs::get_lattice_type(0, no_vectors(), t); }});
  // Each cell translation is written as 5 plus its value, so (0,0,1) gives 556 after the number of
  // the operator.
  c.push_back({"write_symtrans_code", rule::natural, 0, "_1.556",
               [](std::string& t) { cs::write_symtrans_code(1, {0.0f, 0.0f, 1.0f}, t); }});
  // The first operator without a translation needs no code, so the text must come back empty even
  // when the caller's string was full.
  c.push_back({"write_symtrans_code, identity", rule::natural, 0, "",
               [](std::string& t) { cs::write_symtrans_code(1, {0.0f, 0.0f, 0.0f}, t); }});
  c.push_back({"get_trasfm_symbol", rule::natural, 0, "(0,0,0; a,b,c)",
               [](std::string& t) { cs::get_trasfm_symbol(identity, {0.0f, 0.0f, 0.0f}, t); }});
  // The operators are a fourfold rotation about z and a mirror plane normal to b, which give the 4
  // and the m of the symbol.
  c.push_back({"get_gensymb_from_gener", rule::natural, 0, "P 4 m", [](std::string& t) {
                 cs::get_gensymb_from_gener(std::vector<std::string>{"-y,x,z", "x,-y,z"}, 2, t);
               }});
  c.push_back({"get_setting_info", rule::natural, 0, "a'=a, b'=b, c'=c  -> Origin: (0,0,0)", [](std::string& t) {
                 cs::get_setting_info(mat3<float>{{1, 0, 0, 0, 1, 0, 0, 0, 1}}, {0.0f, 0.0f, 0.0f}, t);
               }});
  c.push_back({"wyckoff_orbit, a position", rule::natural, 0, "-x,y+1/2,-z+1/2", [](std::string& t) {
                 // Four strings are enough for the general position of this group. The second one
                 // is the image under the screw axis.
                 std::vector<std::string> orbit(4, t);
                 int count = 0;
                 cs::wyckoff_orbit(group("P 1 21/c 1"), "x,y,z", count, orbit);
                 t = orbit[1];
               }});
  // Symmetry tables.
  c.push_back({"get_generators", rule::natural, 0, " -x,y+1/2,-z+1/2; -x,-y,-z",
               [](std::string& t) { latx_symmetry_tables::get_generators("14", t); }});
  // Crystal.
  c.push_back({"get_cryst_family", rule::natural, 0, "Hexagonal", [](std::string& t) {
                 // Equal a and b with a right angle at alpha and beta and 120 degrees at gamma
                 // make the cell hexagonal.
                 latx_crystal_metrics::Cell_Type cell;
                 latx_crystal_metrics::set_crystal_cell({5, 5, 7}, {90, 90, 120}, cell);
                 std::string symbol, system;
                 latx_crystal_metrics::get_cryst_family(cell, t, symbol, system);
               }});
  // Structure files.
  c.push_back({"Read_CIF_HM", rule::natural, 0, "C m", [](std::string& t) {
                 // The file has the compact "Cm", and the reader gives back the spaced form.
                 int n = 1;
                 sf::Read_CIF_HM(lines_of({"_symmetry_space_group_name_H-M 'Cm'"}), n, 1, t);
               }});
  c.push_back({"Read_CIF_Symm, an operator", rule::natural, 0, "-x,y+1/2,-z+1/2", [](std::string& t) {
                 std::vector<std::string> ops(4, t);
                 int n = 1, count = 0;
                 sf::Read_CIF_Symm(lines_of({"loop_", "_symmetry_equiv_pos_as_xyz", "'x,y,z'", "'-x,y+1/2,-z+1/2'"}), n,
                                   4, count, ops);
                 t = ops[1];
               }});
  c.push_back({"Read_CFL_Spg", rule::natural, 0, "P 21/c",
               [](std::string& t) { sf::Read_CFL_Spg(lines_of({"SPGR  P 21/c"}), 1, 1, t); }});
  c.push_back({"Read_SHELX_Titl", rule::natural, 0, "quartz at 300 K", [](std::string& t) {
                 int n = 1;
                 sf::Read_SHELX_Titl(lines_of({"TITL quartz at 300 K"}), n, 1, t);
               }});
  c.push_back({"Read_SHELX_Cont, an element", rule::natural, 0, "Fe", [](std::string& t) {
                 std::vector<std::string> elements(4, t);
                 int n = 1, count = 0;
                 sf::Read_SHELX_Cont(lines_of({"SFAC O Fe"}), n, 1, count, elements);
                 t = elements[1];
               }});
  c.push_back({"Get_Phases_CIF, a name", rule::natural, 0, "second", [](std::string& t) {
                 // The names and the ranges both have room for three phases, and the second name
                 // is the one checked.
                 std::vector<std::string> names(3, t);
                 latx::barray2<int> ranges(2, 3);
                 int n = 0;
                 sf::Get_Phases_CIF(std::string(SUITE_TEST_DATA) + "/rutile.cif", n, names, ranges);
                 t = names[1];
               }});
  // Molecules.
  c.push_back({"Get_Formula_Atom_List", rule::natural, 0, "H2O1",
               [](std::string& t) { mc::Get_Formula_Atom_List(water(), t); }});
  return c;
}

}  // namespace

TEST(OutputTexts, EveryKindFollowsTheRule) {
  for (const output_case& c : cases()) {
    // A trailing blank in an expected text could not be told from padding, so such an entry stops
    // the test before its routine is called.
    ASSERT_EQ(lsu::trim(c.expected), c.expected) << c.routine << ": the table holds results without trailing blanks";
    for (const std::string& before : held) {
      std::string text = before;
      c.call(text);
      const std::string want = c.kind == rule::fixed     ? lsu::fit_width(c.expected, c.width)
                               : c.kind == rule::natural ? c.expected
                                                         : lsu::fit_width(c.expected, before.size());
      EXPECT_EQ(text, want) << c.routine << ", called with " << before.size() << " characters";
    }
  }
  // FindFMT reads its line into the caller's line buffer and builds the format
  // within the width the caller gives: a format text too short for it stops
  // with code 9, a wider one is blank-padded.
  for (const std::string& before : held) {
    // The fields are "  12" for i4, "  3.5" for f5.0, one blank skipped by tr1 and "abc" for a3.
    std::string line = "  12  3.5 abc";
    std::string format = before;
    lsu::init_findfmt();
    // With 0 in place of a unit the line is used as the caller filled it, and no file is needed.
    lsu::FindFMT(0, line, "IF3", format);
    // The format "(i4,f5.0,tr1,a3)" has 16 characters. The strings of length 0 and 1 are too short
    // for it, and the one of length 200 takes it with blanks behind.
    if (before.size() < 16) {
      EXPECT_EQ(lsu::findfmt_error, 9) << before.size();
    } else {
      EXPECT_EQ(lsu::findfmt_error, 0);
      EXPECT_EQ(format, lsu::fit_width("(i4,f5.0,tr1,a3)", before.size()));
    }
  }
  const std::string path = suite_testing::scratch_file("findfmt_line.txt");
  // The stream is a temporary, closed at the end of this statement, so the text is in the file
  // before the unit is opened. The comment line must be passed over, as the line expected below is
  // the second one.
  std::ofstream(path) << "! comment\n   5   -3\n";
  for (const std::size_t width : {6, 20}) {
    // Opening the file again in each round starts the reading at its first line; the close after
    // FindFMT frees unit 61 for the next round.
    ASSERT_EQ(runtime_units::open(61, path, {.status = "old"}), 0);
    // The length of the buffer decides how much of the line is kept. Six characters end in the gap
    // before -3, while twenty hold the whole line and are filled up with blanks. The question
    // marks would show any place that was not written.
    std::string line(width, '?');
    std::string format(80, ' ');
    lsu::init_findfmt();
    lsu::FindFMT(61, line, "II", format);
    runtime_units::close(61);
    EXPECT_EQ(lsu::findfmt_error, 0) << width;
    EXPECT_EQ(line, lsu::fit_width("   5   -3", width));
    EXPECT_EQ(lsu::trim(format), width == 6 ? "(i4,i1)" : "(i4,i5)");  // the cut line holds one number
  }
}

namespace {

// Every text field of a space-group record, and of its operator texts and
// Wyckoff positions, at the width its type gives it.
void expect_type_widths(const cs::Space_Group_Type& g, const std::string& what) {
  // A record fresh from its constructor shows the widths of the type, so most of them need not be
  // repeated here as numbers. A field assigned a text of another length then differs in size.
  const cs::Space_Group_Type fresh;
  const auto same = [&](const std::string& field, const std::string& typed, const char* name) {
    EXPECT_EQ(field.size(), typed.size()) << what << ": " << name << " '" << field << "'";
  };
  same(g.HM_Symb, fresh.HM_Symb, "HM_Symb");
  same(g.Hall_Symb, fresh.Hall_Symb, "Hall_Symb");
  same(g.GenHall_Symb, fresh.GenHall_Symb, "GenHall_Symb");
  same(g.Cryst_Sys, fresh.Cryst_Sys, "Cryst_Sys");
  same(g.Laue_Symb, fresh.Laue_Symb, "Laue_Symb");
  same(g.PG_Symb, fresh.PG_Symb, "PG_Symb");
  same(g.Setting_Choice, fresh.Setting_Choice, "Setting_Choice");
  same(g.Setting_Info, fresh.Setting_Info, "Setting_Info");
  same(g.Latt_Symb, fresh.Latt_Symb, "Latt_Symb");
  same(g.Bravais_Symb, fresh.Bravais_Symb, "Bravais_Symb");
  same(g.Centring_Text, fresh.Centring_Text, "Centring_Text");
  same(g.Centre_Info, fresh.Centre_Info, "Centre_Info");
  // Without operators the loop below would pass with nothing checked. The assertion leaves only
  // this function, so the calling test goes on with its next record.
  ASSERT_GT(g.Multiplicity, 0) << what;
  for (int i = 1; i <= g.Multiplicity; ++i) EXPECT_EQ(g.SymopSymb(i).size(), 50u) << what << ": SymopSymb " << i;
  // The first position of a fresh record gives the width for all positions, so the default record
  // must already hold an orbit with a position in it.
  const cs::Wyckoff_Orbit_Type& typed = fresh.Wyckoff_Sites.Orbit(1);
  // Only the orbits counted in the record are looked at, so a group without Wyckoff data passes.
  for (int k = 1; k <= g.Wyckoff_Sites.Num_Orbits; ++k) {
    const cs::Wyckoff_Orbit_Type& o = g.Wyckoff_Sites.Orbit(k);
    for (int j = 1; j <= o.Coords.ubound(1); ++j)
      EXPECT_EQ(o.Coords(j).size(), typed.Coords(1).size()) << what << ": orbit " << k << " position " << j;
  }
}

// This record type has fewer texts than the conventional one, so only those it holds are compared.
void expect_type_widths(const cs::NS_Space_Group_Type& g, const std::string& what) {
  const cs::NS_Space_Group_Type fresh;
  EXPECT_EQ(g.GenHall_Symb.size(), fresh.GenHall_Symb.size()) << what;
  EXPECT_EQ(g.Setting_Info.size(), fresh.Setting_Info.size()) << what;
  EXPECT_EQ(g.Latt_Symb.size(), fresh.Latt_Symb.size()) << what;
  EXPECT_EQ(g.Bravais_Symb.size(), fresh.Bravais_Symb.size()) << what;
  EXPECT_EQ(g.Centre_Info.size(), fresh.Centre_Info.size()) << what;
  ASSERT_GT(g.Multiplicity, 0) << what;
  for (int i = 1; i <= g.Multiplicity; ++i) EXPECT_EQ(g.SymopSymb(i).size(), 50u) << what << ": SymopSymb " << i;
}

// The messages quote the fields, so that a wrong width can be traced to the word that was read.
void expect_type_widths(const sf::Atom_Record_Type& a, const std::string& what) {
  const sf::Atom_Record_Type fresh;
  EXPECT_EQ(a.label.size(), fresh.label.size()) << what << " '" << a.label << "'";
  EXPECT_EQ(a.chem_symbol.size(), fresh.chem_symbol.size()) << what << " '" << a.chem_symbol << "'";
  EXPECT_EQ(a.scat_symbol.size(), fresh.scat_symbol.size()) << what << " '" << a.scat_symbol << "'";
  EXPECT_EQ(a.info.size(), fresh.info.size()) << what << " '" << a.info << "'";
}

}  // namespace

TEST(OutputTexts, RecordFieldsKeepTheWidthsOfTheirTypes) {
  // Space groups by every mode of construction, and the records made from them.
  for (const char* symbol : {"P 1 21/c 1", "14", "-P 2ybc", "F d -3 m:1", "P 31 2 1", "R -3 m:H"})
    expect_type_widths(group(symbol), symbol);
  cs::Space_Group_Type g;
  // A twofold rotation and a centring translation are given as generators, without the identity.
  // The fixed list below names both operators of its group, the identity and the inversion.
  const std::vector<std::string> generators{"-x,-y,z", "x+1/2,y+1/2,z"};
  cs::Set_SpaceGroup(" ", g, std::span<const std::string>(generators), 2, "GEN");
  expect_type_widths(g, "generators");
  const std::vector<std::string> fixed{"x,y,z", "-x,-y,-z"};
  // The same record is filled a second time, so its fields have to keep their widths when they are
  // overwritten too.
  cs::Set_SpaceGroup("P", g, std::span<const std::string>(fixed), 2, "FIX");
  expect_type_widths(g, "fixed list");

  // The determinant is 2, so the change is between cells whose volumes differ by a factor of two,
  // with axes turned by 45 degrees about c.
  const mat3<float> a_b{{1, 1, 0, -1, 1, 0, 0, 0, 1}};
  cs::Space_Group_Type similar;
  cs::similar_transf_sg(a_b, {0.0f, 0.0f, 0.0f}, group("P 4/m m m"), similar);
  expect_type_widths(similar, "similar_transf_sg");
  cs::NS_Space_Group_Type ns;
  cs::Setting_Change_NonConv(a_b, {0.25f, 0.0f, 0.0f}, group("P 4/m m m"), ns);
  expect_type_widths(ns, "Setting_Change_NonConv");
  // The group is changed in place, so the routine needs a variable here and not the temporary that
  // group returns.
  cs::Space_Group_Type changed = group("P 1 21/c 1");
  std::string table, inverse;
  cs::setting_change_conv("IT", "ML", changed, table, inverse);
  // Both strings start out empty, so the 35 characters come from the routine and not from the
  // caller.
  EXPECT_EQ(table.size(), 35u);
  EXPECT_EQ(inverse.size(), 35u);
  expect_type_widths(changed, "setting_change_conv");
  latx::barray1<cs::Space_Group_Type> subgroups(40);
  int count = 0;
  cs::get_t_subgroups(group("P m m m"), subgroups, count);
  // Only the first count records are filled and checked, and a count of 0 would let the loop pass
  // without a check.
  ASSERT_GT(count, 0);
  for (int k = 1; k <= count; ++k) expect_type_widths(subgroups(k), "t-subgroup " + std::to_string(k));

  // Atoms whose words the readers cut off their lines.
  sf::Atom_Record_Type atom;
  // The label takes 7 of its 20 characters, so the reader has to pad it as well as cut it from the
  // line.
  std::string line = "ATOM Oxygen1 O2- 0.1 0.2 0.3 0.5 1.0 # a long information text";
  sf::Read_CFL_Atom_Line(line, atom);
  ASSERT_FALSE(sf::err_strfiles) << sf::err_strfiles_mess;
  EXPECT_EQ(lsu::trim(atom.label), "Oxygen1");  // a CFL label is kept whole up to its 20 characters
  expect_type_widths(atom, "CFL atom");
  sf::File_List_Type flist;
  sf::Read_File_Lines(std::string(SUITE_TEST_DATA) + "/two_phases.pcr", flist);
  sf::Cell_Type cell;
  sf::Atom_List_Type atoms;
  // The record g still holds the group built above, and the reader gets it as it is. The atoms are
  // checked only once some were read, and otherwise the reader's message is shown.
  sf::Read_PCR_Phase(std::span<const std::string>(flist.line.data(), flist.line.size()), flist.nlines, cell, g, atoms);
  ASSERT_GT(atoms.natoms, 0) << sf::err_strfiles_mess;
  for (int i = 1; i <= atoms.natoms; ++i) expect_type_widths(atoms.atoms(i), "PCR atom " + std::to_string(i));

  mc::Molecule_Type m;
  int n_ini = 1;
  // The label of the second atom has 24 characters and its type 8, more than the 20 and 4 of the
  // fields, while the other atoms have short texts. Cutting and padding are therefore both tested.
  const std::vector<std::string> molecule{"MOLE 3 water C", "O1 O 0 0 0", "H1_with_a_very_long_name Hydrogen 1 0 0",
                                          "H2 H 0 1 0"};
  mc::Read_Molecule_From_Lines(molecule, n_ini, static_cast<int>(molecule.size()), m);
  ASSERT_EQ(m.N_Atoms, 3);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(m.Atom_Label(i).size(), 20u) << i;
    EXPECT_EQ(m.Atom_Type(i).size(), 4u) << i;
  }
}
