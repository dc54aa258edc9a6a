// Magnetic CIF files: reading both generations of item names, writing, the
// round trip through our reader and an independent CIF parser, and bad files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "latx_atomic_tables.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_magnetic_groups.h"
#include "latx_magnetic_structures.h"
#include "latx_string_utilities.h"
#include "runtime_units.h"
#include "suite_testing.h"

namespace {

namespace ms = latx_magnetic_structures;
namespace mg = latx_magnetic_groups;
namespace cs = latx_crystallographic_symmetry;
using latx_string_utilities::trim;

// Runs a magnetic CIF reader and writer on two fixture files and on damaged copies of one of them.
// A fixture is read into a cell, a group and an atom list; the tests check these fields directly,
// or write them to a scratch file that is read back, compared line by line or handed to gemmi.
// Success is not returned by the read: it sits in the shared flag and text of the magnetic groups
// module, so a test checks the flag before it relies on the crystal. Operators, atoms, propagation
// vectors and irreps are counted from 1, and their counts are asserted before they are indexed.
std::string fixture(const std::string& name) { return std::string(SUITE_TEST_DATA) + "/" + name; }

// A file that can't be opened gives an empty text, not an error, so a wrong path shows up only in
// the checks that follow.
std::string file_text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The temporary stream is destroyed at the end of the statement, which flushes and closes the
// file, so it can be read at once. An existing file of that name is overwritten.
void write_text(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

std::string message() { return trim(latx_string_utilities::adjustl(mg::err_magnetic_mess)); }

// The three parts that one read fills and one write takes, kept together so that a test can change
// a field between the two.
struct Magnetic_Crystal {
  ms::Cell_Type cell;
  mg::Magnetic_Space_Group_Type group;
  ms::mAtom_List_Type atoms;
};

// Starts from a fresh crystal on each call, so nothing carries over from an earlier file. A failed
// read still returns a crystal; callers must look at mg::err_magnetic before using it.
Magnetic_Crystal read(const std::string& path) {
  Magnetic_Crystal c;
  ms::Read_Magnetic_CIF(path, c.cell, c.group, c.atoms);
  return c;
}

// The operators of a group as sorted texts "x,y,z mx,my,mz".
std::vector<std::string> operator_set(const mg::Magnetic_Space_Group_Type& g) {
  std::vector<std::string> ops;
  for (int k = 1; k <= g.multiplicity; ++k) {
    // Blank buffers of 40 characters for the symbol routine to write into; the padding is trimmed
    // before the texts are joined.
    std::string position(40, ' '), moment(40, ' ');
    cs::get_symsymbi(g.ops(k).Rot_Mat, g.ops(k).Transl, position);
    // The moment part has no translation, hence the zero vector. Time inversion needs no text of
    // its own: for a given rotation it sets the sign of the moment matrix, so two operators
    // differing only in it give different texts.
    cs::get_symsymbi(g.mag_ops(k).rotation, {0.0f, 0.0f, 0.0f}, moment);
    ops.push_back(trim(position) + " " + trim(moment));
  }
  // Sorting makes the comparison independent of the order in which a file lists its operators.
  // Repeated operators stay in the list, so a duplicate would still be noticed.
  std::sort(ops.begin(), ops.end());
  return ops;
}

// The fixture has separate columns for the moment part and the time inversion of an operator, as
// in "4 x+1/2,-y+1/2,-z+1/2 -mx,my,mz -1". It also holds a text field that mentions
// _cell_length_a, so the correct length below shows that such fields are skipped.
TEST(MagneticCifReader, OlderNamesAndTheFirstOperatorForm) {
  const Magnetic_Crystal c = read(fixture("pnma_primed.mcif"));
  ASSERT_FALSE(mg::err_magnetic) << message();
  const mg::Magnetic_Space_Group_Type& g = c.group;
  EXPECT_TRUE(g.standard_setting);
  EXPECT_EQ(trim(g.parent_name), "P n m a");
  EXPECT_EQ(g.parent_number, 62);
  EXPECT_EQ(trim(g.number_bns), "62.448");
  EXPECT_EQ(trim(g.name_bns), "Pn'ma'");
  EXPECT_EQ(trim(g.name_og), "Pn'ma'");
  EXPECT_EQ(trim(g.transform_from_parent), "a,b,c;0,0,0");
  EXPECT_TRUE(g.mag_cell_given);
  EXPECT_TRUE(g.moment_constraints_given);
  EXPECT_TRUE(g.mxmymz_form);

  EXPECT_EQ(g.multiplicity, 8);
  EXPECT_EQ(g.reduced_op_count, 4);
  EXPECT_EQ(g.centre_code, 2);
  EXPECT_EQ(g.group_kind, 3);
  for (int k = 1; k <= g.multiplicity; ++k) {
    // The phase is a floating-point value, rounded here so that the matrix comparison below runs
    // in whole numbers.
    const int theta = static_cast<int>(std::lround(g.mag_ops(k).phase));
    const int d = latx_math_3d::determ_a_i(g.ops(k).Rot_Mat);
    // A moment is an axial vector: it turns with the rotation times its determinant, and time
    // inversion flips it. For x+1/2,-y+1/2,-z+1/2 with -1 the rotation is diag(1,-1,-1) and the
    // determinant +1, so the moment matrix is diag(-1,1,1), the -mx,my,mz of the file.
    for (int e = 0; e < 9; ++e) EXPECT_EQ(g.mag_ops(k).rotation.e[e], theta * d * g.ops(k).Rot_Mat.e[e]) << k;
  }

  EXPECT_FLOAT_EQ(c.cell.lengths[0], 5.574f);
  // A deviation in brackets counts in units of the last digit written: 5.5740(3) means 5.5740 with
  // a deviation of 0.0003.
  EXPECT_FLOAT_EQ(c.cell.lengths_std[1], 0.0004f);
  // With all angles at 90 degrees the volume is simply the product of the lengths, about 232.9.
  EXPECT_NEAR(c.cell.volume, 5.574f * 7.695f * 5.43f, 1.0e-2f);

  ASSERT_EQ(g.kvec_count, 1);
  EXPECT_EQ(trim(g.kvec_labels(1)), "k1");
  EXPECT_FLOAT_EQ(g.kvectors(1, 1), 0.0f);
  ASSERT_EQ(g.irrep_count, 1);
  EXPECT_EQ(trim(g.irrep_id(1)), "mGM4+");
  EXPECT_EQ(g.irrep_dimension(1), 1);
  EXPECT_EQ(g.irrep_small_dimension(1), 1);
  EXPECT_EQ(trim(g.irrep_direction_type(1)), "(a)");
  EXPECT_EQ(trim(g.irrep_action(1)), "primary");

  ASSERT_EQ(c.atoms.natoms, 4);
  const auto& mn = c.atoms.atoms(1);
  EXPECT_EQ(trim(mn.label), "Mn1");
  EXPECT_EQ(mn.chem_symbol, "Mn");
  EXPECT_EQ(trim(mn.scat_symbol), "Mn3+");
  EXPECT_EQ(mn.site_mult, 4);  // 4b, counted from the orbit
  // The stored occupation is the chemical occupancy times site multiplicity over group
  // multiplicity: 1.0 * 4 / 8 = 0.5 here, and 1.0 * 8 / 8 = 1 for the fourth atom.
  EXPECT_FLOAT_EQ(mn.occ, 0.5f);
  EXPECT_FLOAT_EQ(mn.biso, 0.32f);
  EXPECT_FLOAT_EQ(mn.biso_std, 0.02f);
  // B = 8 pi^2 U, and 8 pi^2 is 78.95683, so B = 0.32 gives U of about 0.00405.
  EXPECT_NEAR(mn.u_eq, 0.32f / 78.95683f, 1.0e-7f);
  EXPECT_EQ(trim(mn.u_kind), "u_ij");
  // The constraint 0,my,0 keeps only the second component of the moment.
  EXPECT_FLOAT_EQ(mn.fc_real(1, 1), 0.0f);
  // The moment row of the fixture is "Mn1 0.1 3.87(3) 0.2", so the zeros around this value come
  // from the constraint and not from the file's numbers.
  EXPECT_FLOAT_EQ(mn.fc_real(2, 1), 3.87f);
  EXPECT_FLOAT_EQ(mn.fc_real(3, 1), 0.0f);
  EXPECT_FLOAT_EQ(mn.fc_real_std(2, 1), 0.03f);
  // This is not the length of the vector, which is 3.87. The writer test sets the field to zero to
  // drop the atom from the moment loop, and atoms without a moment hold zero.
  EXPECT_FLOAT_EQ(mn.moment, 99.0f);
  EXPECT_EQ(trim(mn.info), "Mn1 0,my,0");
  latx_atomic_tables::Fill_Magnetic_FF_Tables();
  // The index is a table row counted from 1. Asserting that it is positive keeps the lookup below
  // from using a row that does not exist.
  ASSERT_GT(mn.aux_index[0], 0);
  EXPECT_EQ(latx_atomic_tables::Magnetic_j0(mn.aux_index[0]).Symb, "MMN3");
  const auto& la = c.atoms.atoms(2);
  EXPECT_EQ(la.chem_symbol, "La");
  EXPECT_EQ(la.site_mult, 4);
  EXPECT_FLOAT_EQ(la.x_std[0], 0.0002f);
  EXPECT_FLOAT_EQ(la.moment, 0.0f);
  // Compared untrimmed: the symbol is two characters wide, so a one-letter element carries a
  // trailing blank.
  EXPECT_EQ(c.atoms.atoms(3).chem_symbol, "O ");
  EXPECT_EQ(c.atoms.atoms(4).site_mult, 8);
  EXPECT_FLOAT_EQ(c.atoms.atoms(4).occ, 1.0f);
}

TEST(MagneticCifReader, DottedNamesWithCentringOperations) {
  const Magnetic_Crystal c = read(fixture("fmmm_primed.mcif"));
  ASSERT_FALSE(mg::err_magnetic) << message();
  const mg::Magnetic_Space_Group_Type& g = c.group;
  EXPECT_FALSE(g.standard_setting);  // the value is "no"
  EXPECT_EQ(trim(g.name_bns), "Fm'm'm");
  EXPECT_EQ(trim(g.number_bns), "69.523");
  // The counts below multiply up to this one: 4 reduced operators, 4 lattice points and a factor 2
  // for the centre give 32.
  EXPECT_EQ(g.multiplicity, 32);
  EXPECT_EQ(g.lattice_point_count, 4);
  EXPECT_EQ(g.reduced_op_count, 4);
  EXPECT_EQ(g.centre_code, 2);
  EXPECT_EQ(g.irrep_count, 0);
  ASSERT_EQ(g.kvec_count, 1);
  EXPECT_FLOAT_EQ(g.kvectors(1, 1), 0.5f);
  EXPECT_FLOAT_EQ(g.kvectors(3, 1), -0.25f);
  EXPECT_FLOAT_EQ(c.cell.lengths_std[1], 0.1f);

  ASSERT_EQ(c.atoms.natoms, 2);
  const auto& fe = c.atoms.atoms(1);
  EXPECT_EQ(fe.site_mult, 4);
  // Site multiplicity over group multiplicity, 4 / 32 = 0.125, for a fully occupied site.
  EXPECT_FLOAT_EQ(fe.occ, 4.0f / 32.0f);
  EXPECT_FLOAT_EQ(fe.u_eq, 0.01f);  // U is taken before B
  EXPECT_FLOAT_EQ(fe.biso, 0.01f * 78.95683f);
  EXPECT_EQ(fe.wyckoff, "a");
  EXPECT_EQ(trim(fe.scat_symbol), "Fe3+");  // from the atom-type loop
  EXPECT_FLOAT_EQ(fe.fc_real(3, 1), 4.5f);
  latx_atomic_tables::Fill_Magnetic_FF_Tables();
  ASSERT_GT(fe.aux_index[0], 0);
  EXPECT_EQ(latx_atomic_tables::Magnetic_j0(fe.aux_index[0]).Symb, "MFE3");
  const auto& ho = c.atoms.atoms(2);
  EXPECT_FLOAT_EQ(ho.biso, 0.0f);  // unknown values
  EXPECT_EQ(trim(ho.scat_symbol), "Ho");  // "." leaves the symbol of the atom-site loop
  ASSERT_GT(ho.aux_index[0], 0);
  // The scattering symbol is a bare "Ho" without a charge, yet a row is still found, that of the
  // key JHO3.
  EXPECT_EQ(latx_atomic_tables::Magnetic_j0(ho.aux_index[0]).Symb, "JHO3");
  EXPECT_FLOAT_EQ(ho.moment, 0.0f);
}

// Writes the crystal with Write_Magnetic_CIF into a scratch file.
std::string written(const Magnetic_Crystal& c, const std::string& name) {
  const std::string path = suite_testing::scratch_file(name);
  runtime_units::open_options options;
  // Lets a scratch file left by an earlier run be overwritten.
  options.status = "replace";
  EXPECT_EQ(runtime_units::open(44, path, options), 0);
  ms::Write_Magnetic_CIF(44, c.cell, c.group, c.atoms);
  // The unit must be closed before the path is returned, since callers open the file again by name
  // at once, some of them from another process.
  runtime_units::close(44);
  return path;
}

TEST(MagneticCifWriter, FilesWeWriteReadBackIntoTheSameCrystal) {
  for (const std::string name : {"pnma_primed.mcif", "fmmm_primed.mcif"}) {
    SCOPED_TRACE(name);
    const Magnetic_Crystal first = read(fixture(name));
    ASSERT_FALSE(mg::err_magnetic);
    // The written file is read by the same reader, so an error made alike in writing and reading
    // would pass here; the gemmi test covers that side.
    const Magnetic_Crystal back = read(written(first, "back_" + name));
    ASSERT_FALSE(mg::err_magnetic) << message();
    EXPECT_EQ(operator_set(back.group), operator_set(first.group));
    EXPECT_EQ(back.group.reduced_op_count, first.group.reduced_op_count);
    EXPECT_EQ(back.group.lattice_point_count, first.group.lattice_point_count);
    EXPECT_EQ(back.group.name_bns, first.group.name_bns);
    EXPECT_EQ(back.group.number_bns, first.group.number_bns);
    EXPECT_EQ(back.group.parent_name, first.group.parent_name);
    EXPECT_EQ(back.group.parent_number, first.group.parent_number);
    EXPECT_EQ(back.group.standard_setting, first.group.standard_setting);
    EXPECT_EQ(back.group.kvec_count, first.group.kvec_count);
    EXPECT_EQ(back.group.irrep_count, first.group.irrep_count);
    for (int i = 0; i < 3; ++i) {
      EXPECT_FLOAT_EQ(back.cell.lengths[i], first.cell.lengths[i]);
      EXPECT_FLOAT_EQ(back.cell.angles[i], first.cell.angles[i]);
      EXPECT_FLOAT_EQ(back.cell.lengths_std[i], first.cell.lengths_std[i]);
    }
    // Stops on a different count, because the loop below indexes both lists up to the count of the
    // first.
    ASSERT_EQ(back.atoms.natoms, first.atoms.natoms);
    for (int k = 1; k <= first.atoms.natoms; ++k) {
      const auto& a = first.atoms.atoms(k);
      const auto& b = back.atoms.atoms(k);
      EXPECT_EQ(b.label, a.label);
      EXPECT_EQ(b.scat_symbol, a.scat_symbol);
      EXPECT_EQ(b.site_mult, a.site_mult);
      EXPECT_EQ(b.wyckoff, a.wyckoff);
      // The file holds the chemical occupancy with five decimals, so the value is converted on
      // both ways and returns only to about that precision.
      EXPECT_NEAR(b.occ, a.occ, 1.0e-5f);
      // For Mn1, B = 0.32 is written as U = 0.0041(3), which reads back as B = 0.3237. The shift
      // of 0.0037 is well inside the allowed 2 * 0.02 = 0.04. The floor of 1e-4 serves atoms
      // without a deviation.
      EXPECT_NEAR(b.biso, a.biso, std::max(1.0e-4f, 2.0f * a.biso_std));  // U written to the precision of its deviation
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(b.x[i], a.x[i], 1.0e-5f);
      for (int i = 1; i <= 3; ++i) EXPECT_NEAR(b.fc_real(i, 1), a.fc_real(i, 1), 1.0e-5f);
      EXPECT_EQ(b.moment, a.moment);
    }
  }
}

TEST(MagneticCifWriter, IndependentParserReadsTheLoops) {
  // A trial import decides whether the test can run: a missing interpreter or module gives a
  // nonzero status, and the test is skipped instead of failing.
  if (std::system("/usr/bin/python3 -c 'import gemmi' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3-gemmi absent";
  const Magnetic_Crystal c = read(fixture("fmmm_primed.mcif"));
  ASSERT_FALSE(mg::err_magnetic);
  const std::string path = written(c, "gemmi.mcif");
  // The script takes the path as its argument, and a failed assertion makes Python exit with a
  // nonzero status. The BNS name needs double quotes in Python because of its primes, so they are
  // escaped once for C++ and once for the shell. One moment row is expected for two atoms, since
  // Ho1 has no moment.
  const std::string check =
      "/usr/bin/python3 -c \"import gemmi,sys; b=gemmi.cif.read_file(sys.argv[1]).sole_block(); "
      "assert b.name=='gemmi', b.name; "
      "ops=b.find_loop('_space_group.magn_symop_operation_xyz'); "
      "mom=b.find_loop('_space_group.magn_symop_operation_mxmymz'); "
      "lab=b.find_loop('_atom_site_label'); x=b.find_loop('_atom_site_fract_z'); "
      "m=b.find_values('_atom_site_moment_crystalaxis_z'); k=b.find_loop('_magnetic_propagation_vector_kxkykz'); "
      "assert len(ops)==32 and len(mom)==32 and 'x,y,z,+1' in list(ops) and 'mx,my,mz' in list(mom); "
      "assert list(lab)==['Fe1','Ho1'] and abs(gemmi.cif.as_number(x[1])-0.5)<1e-6; "
      "assert len(m)==1 and abs(gemmi.cif.as_number(m[0])-4.5)<1e-6; "
      "assert gemmi.cif.as_string(k[0])=='1/2,0,-1/4'; "
      "assert abs(gemmi.cif.as_number(b.find_value('_cell_length_b'))-7.0)<1e-6; "
      "assert gemmi.cif.as_string(b.find_value('_space_group.magn_name_BNS'))==\\\"Fm'm'm\\\"\" " +
      path;
  EXPECT_EQ(std::system(check.c_str()), 0);

  // The older-name file, written again: every loop with one row per operator, atom and moment; a
  // direction of its irrep written with blanks is one quoted value, the block named by the file.
  Magnetic_Crystal p = read(fixture("pnma_primed.mcif"));
  ASSERT_FALSE(mg::err_magnetic);
  ASSERT_EQ(p.group.irrep_count, 1);
  latx_string_utilities::assign_text(p.group.irrep_direction_type(1), "(0, a, 0)");
  // Loop values come from gemmi as raw text, so numbers are compared as strings and quoted values
  // pass through as_string first. Only Mn1 carries a moment, hence a single row in the moment and
  // constraint loops.
  const std::string generic =
      "/usr/bin/python3 -c \"import gemmi,sys; b=gemmi.cif.read_file(sys.argv[1]).sole_block(); "
      "assert len(b.find_loop('_space_group.magn_symop_operation_xyz'))==8; "
      "assert list(b.find_loop('_atom_site_label'))==['Mn1','La1','O1','O2']; "
      "assert list(b.find_loop('_atom_site_symmetry_multiplicity'))==['4','4','4','8']; "
      "assert list(b.find_loop('_atom_site_moment_label'))==['Mn1']; "
      "assert b.name=='gemmi_pnma', b.name; "
      "assert list(b.find_loop('_irrep_id'))==['mGM4+']; "
      "assert [gemmi.cif.as_string(v) for v in b.find_loop('_irrep_direction_type')]==['(0, a, 0)']; "
      "assert list(b.find_loop('_atom_site_magnetic_moment_symmetry_constraints_mxmymz'))==['0,my,0']; "
      "assert gemmi.cif.as_string(b.find_value('_magnetic_space_group_standard_setting'))=='yes'\" " +
      written(p, "gemmi_pnma.mcif");
  EXPECT_EQ(std::system(generic.c_str()), 0);
}

TEST(MagneticCifWriter, LinesOfTheFile) {
  Magnetic_Crystal c = read(fixture("pnma_primed.mcif"));
  ASSERT_FALSE(mg::err_magnetic);
  // A label that fills its six columns and a negative coordinate are set off by blanks.
  c.atoms.atoms(2).label = "La1234    ";
  // The deviation of 0.0002 stays, so the coordinate is expected below as -0.04900(20), with two
  // digits in the brackets, while a deviation of 0.0003 is expected as (3) after four decimals.
  c.atoms.atoms(2).x[0] = -0.049f;
  std::vector<std::string> lines;
  {
    std::istringstream in(file_text(written(c, "lines.mcif")));
    for (std::string l; std::getline(in, l);) lines.push_back(l);
  }
  // Matches whole lines, so column widths and trailing blanks are part of what is checked.
  const auto has = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
  EXPECT_EQ(lines[0], "#  --------------------------------------");
  EXPECT_EQ(lines[1], "#  Magnetic CIF file generated by Lattix");
  // Only the start is compared because the rest changes with the date.
  EXPECT_TRUE(lines[3].starts_with("#   Date: "));
  EXPECT_EQ(lines[4], " ");
  EXPECT_EQ(lines[5], "data_lines");  // the block named by the file
  EXPECT_TRUE(has("_atomic_positions_source_other    .  "));
  EXPECT_TRUE(has("_magnetic_space_group_standard_setting  'yes'"));
  EXPECT_TRUE(has("_parent_space_group.name_H-M  \"P n m a\""));
  EXPECT_TRUE(has("_parent_space_group.IT_number   62"));
  EXPECT_TRUE(has("_space_group.magn_number_BNS  62.448"));
  EXPECT_TRUE(has("_space_group.magn_name_BNS  \"Pn'ma'\""));
  EXPECT_TRUE(has("_space_group.magn_number_OG 62.6.509"));
  EXPECT_TRUE(has("mGM4+  1   1   (a)  primary"));
  EXPECT_TRUE(has("_cell_length_a     5.5740(3)"));
  EXPECT_TRUE(has("_cell_angle_gamma  90.00000"));
  EXPECT_TRUE(has("k1  '0,0,0'"));
  EXPECT_TRUE(has("Mn1 0,my,0"));
  // The written form puts time inversion as a fourth item of the position text, whereas the
  // fixture has it in its own column. The signs agree: diag(-1,-1,1) times -1 gives mx,my,-mz.
  EXPECT_TRUE(has("  2 -x+1/2,-y,z+1/2,-1 mx,my,-mz"));
  // U is 0.32 / 78.95683 = 0.0041 with a deviation of 0.02 / 78.95683 = 0.0003. The stored
  // occupation of 0.5 is turned back into the chemical occupancy, 0.5 * 8 / 4 = 1.
  EXPECT_TRUE(has("Mn1     Mn3+ 0.00000      0.00000      0.50000      0.0041(3)  1.00000      4 ."));
  EXPECT_TRUE(has("La1234     La -0.04900(20)  0.25000      0.9930(3)    0.00570    1.00000      4 ."));
  EXPECT_TRUE(has("O2         O 0.30400(10)  0.03900(10)  0.72400(10)  0.00760    1.00000      8 ."));
  EXPECT_TRUE(has("Mn1      0.00000     3.87(3)     0.00000    "));
  // getline yields no extra entry for a final newline, so an empty last entry means that the file
  // ends with a blank line.
  EXPECT_EQ(lines.back(), "");
  // Atoms without moments get no moment line; a group without irreps the placeholder loop.
  c.atoms.atoms(1).moment = 0.0f;
  c.group.irrep_count = 0;
  std::istringstream in(file_text(written(c, "no_moment.mcif")));
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(all.find("_atom_site_moment_label"), std::string::npos);
  EXPECT_NE(all.find("_irrep_modes_number\n ?  ?  ?  ?  ?  ?\n"), std::string::npos);
  // The placeholder row of question marks must count as no irrep when it is read back, not as an
  // irrep with unknown values.
  const Magnetic_Crystal back = read(suite_testing::scratch_file("no_moment.mcif"));
  EXPECT_FALSE(mg::err_magnetic) << message();
  EXPECT_EQ(back.group.irrep_count, 0);
}

TEST(MagneticCifReader, BadFilesAreErrorsNeverPartialSuccesses) {
  const std::string good = file_text(fixture("pnma_primed.mcif"));
  // One edit of the good file: the first occurrence of "from" becomes "to", and "message" is the
  // expected start of the error text.
  struct edit_case {
    std::string from, to, message;
  };
  // Line numbers in the messages are positions in the fixture, so adding or removing lines there
  // means changing them here. In the case with operator 4 given +1, operators 2 and 3 multiply to
  // x+1/2,-y+1/2,-z+1/2 with -1, which the list then lacks. The added x+1,y,z differs from the
  // identity by a lattice translation only and so counts as a repeat.
  const std::vector<edit_case> cases = {
      {"_cell_length_a 5.5740(3)", "_cell_length_a 5.57x",
       "Error reading the magnetic unit cell parameter 'a' -> wrong number: 5.57x"},
      {"_cell_angle_beta 90.0", "_cell_angle_beta 90.0(", "Error reading the magnetic unit cell parameter 'beta' -> wrong number: 90.0("},
      {"_parent_space_group.IT_number 62", "_parent_space_group.IT_number 62a",
       "Error reading the number of the parent space group"},
      {"La1 La 0.0490(2)", "La1 La 0.0490(2",
       "Error reading the asymmetric unit of magnetic atoms: atom in line 63 -> wrong number: 0.0490(2"},
      {"O1 O 0.4890 0.25 0.0750 0.6 1.0", "O1 O 0.4890 0.25 0.0750 0.6",
       "Error reading the MCIF file: 7 values expected in line 64: O1 O 0.4890 0.25 0.0750 0.6"},
      {"O1 O 0.4890 0.25 0.0750 0.6 1.0", "O1 O ? 0.25 0.0750 0.6 1.0",
       "Error reading the asymmetric unit of magnetic atoms: atom in line 64 -> wrong number: ?"},
      {"O1 O 0.4890 0.25 0.0750 0.6 1.0", "O1 O 0.4890 0.25 0.0750 0.6 full",
       "Error reading the asymmetric unit of magnetic atoms: atom in line 64 -> wrong number in: O1 O 0.4890 0.25 "
       "0.0750 0.6 full"},
      {"Mn1 0.1 3.87(3) 0.2", "Mn1 0.1 3.87(3)",
       "Error reading magnetic moment #   1 -> 4 items expected in this line: 'Label mx my mz', read: Mn1 0.1 3.87(3)"},
      {"Mn1 0.1 3.87(3) 0.2", "Mn1 0.1 3.87(3 0.2", "Error reading magnetic moment #   1 -> wrong number: 3.87(3"},
      {"4 x+1/2,-y+1/2,-z+1/2 -mx,my,mz -1", "4 x+1/2,-y+1/2,-z+1/2 -mx,my,mz minus",
       "Error reading the time inversion in line: 4 x+1/2,-y+1/2,-z+1/2 -mx,my,mz minus"},
      {"4 x+1/2,-y+1/2,-z+1/2 -mx,my,mz -1", "4 x+1/2,-q+1/2,-z+1/2 -mx,my,mz -1",
       "Error reading the symmetry operator in line: 4 x+1/2,-q+1/2,-z+1/2 -mx,my,mz -1"},
      {"4 x+1/2,-y+1/2,-z+1/2 -mx,my,mz -1", "4 x+1/2,-y+1/2,-z+1/2 mx,-my,-mz 1",
       "The magnetic operators do not form a group: -x+1/2,-y,z+1/2,-1 * -x,y+1/2,-z,+1 = x+1/2,-y+1/2,-z+1/2,-1 is "
       "missing"},
      {"4 x+1/2,-y+1/2,-z+1/2 -mx,my,mz -1", "4 x+1/2,-y+1/2,-z+1/2 -mx,my,mz -1\n9 x+1,y,z mx,my,mz 1",
       "The magnetic operators do not form a group: x,y,z,+1 is repeated"},
      {"_magnetic_atom_site_moment_crystalaxis_y", "_magnetic_atom_site_moment_y",
       "Error reading the magnetic_atom_site_moment loop"},
      {"_atom_site_magnetic_moment_symmetry_constraints_mxmymz", "_atom_site_constraints",
       "Error reading the magnetic_atom_site_moment_symmetry_constraints loop"},
      {"_magnetic_space_group_symop_operation_timereversal", "_magnetic_space_group_symop_timereversal",
       "Error reading the _magnetic_space_group_symop_operation loop"},
      {"_magnetic_propagation_vector_kxkykz", "_propagation_vector_kxkykz", "Error reading the propagation vector loop"},
      {"k1 '0,0,0'", "k1 '0,0,half'", "Error reading the propagation vector loop in line: k1 '0,0,half'"},
      {"_atom_site_fract_y\n", "_atom_site_y\n", "Error reading the asymmetric unit of magnetic atoms"},
      {"_magnetic_space_group_symop_id", "_magnetic_space_group_symop_number",
       "No symmetry operators have been provided in the MCIF file"},
      {"Mn1 Mn3+ 0.0 0.0 0.5 0.32(2) 1.0", "Mn1 'Mn3+ 0.0 0.0 0.5 0.32(2) 1.0",
       "Error reading the MCIF file: 7 values expected in line 62: Mn1 'Mn3+ 0.0 0.0 0.5 0.32(2) 1.0"},
      {"_cell_length_a inside a text field is not read\n;", "_cell_length_a inside a text field is not read",
       "Error reading the MCIF file: the text field of line 16 is not closed"},
  };
  for (const edit_case& c : cases) {
    std::string text = good;
    const std::size_t at = text.find(c.from);
    // Reports a case whose text is no longer in the fixture; without this, replace would throw on
    // the invalid position.
    ASSERT_NE(at, std::string::npos) << c.from;
    text.replace(at, c.from.size(), c.to);
    const std::string path = suite_testing::scratch_file("bad.mcif");
    write_text(path, text);
    const Magnetic_Crystal bad = read(path);
    EXPECT_TRUE(mg::err_magnetic) << c.to;
    // Only the start is compared, as a message may go on after the expected part. A message
    // shorter than expected still fails.
    EXPECT_EQ(message().substr(0, c.message.size()), c.message) << c.to;
  }
  // A file that is missing or empty.
  read(suite_testing::scratch_file("missing.mcif"));
  // A missing file has no error of its own: it ends as a file without operators, with the path
  // added to the message.
  EXPECT_EQ(message(), "No symmetry operators have been provided in the MCIF file " +
                           suite_testing::scratch_file("missing.mcif"));
  // The cell passed in stays as it was after a failure.
  Magnetic_Crystal c;
  c.cell.lengths = {1.0f, 2.0f, 3.0f};
  std::string text = good;
  // 16 is the length of the text being replaced. The damage is in the atom loop and leaves the
  // cell items readable, so the check below shows that a late error also keeps the cell from being
  // changed.
  text.replace(text.find("La1 La 0.0490(2)"), 16, "La1 La 0.0490(2");
  write_text(suite_testing::scratch_file("bad.mcif"), text);
  // Called directly because the read helper starts from a new crystal and could not show that the
  // caller's cell survives.
  ms::Read_Magnetic_CIF(suite_testing::scratch_file("bad.mcif"), c.cell, c.group, c.atoms);
  EXPECT_TRUE(mg::err_magnetic);
  EXPECT_FLOAT_EQ(c.cell.lengths[0], 1.0f);
}

}  // namespace
