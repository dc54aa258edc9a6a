// The CIF files the calculator writes, read back by gemmi and by the
// calculator itself: labels whole in every loop (the atoms, the anisotropic
// atoms, the bonds, the angles) of the results CIF and of both archive
// files, one loop of bonds and one of angles for every table, bonds and
// angles whose site symmetry codes give their values, the operators of the
// last group given, a group
// that the table does not name taken from the file's operators, the
// name of an origin-choice-2 setting that carries its choice, and the
// data-collection blocks of the REF keywords.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "latx_symmetry_tables.h"
#include "suite_testing.h"
#include "tabulon_runs.h"

namespace {

namespace fs = std::filesystem;
namespace lst = latx_symmetry_tables;
using suite_testing::python_check;
using suite_testing::read_file;
using tabulon_runs::run_tabulon;

std::string fixture(const std::string& name) { return std::string(SUITE_TEST_DATA) + "/" + name; }

int run_job(const std::string& lines) {
  std::ofstream("job.cfl") << lines;
  return run_tabulon({"job.cfl"});
}

// Every site of the file and the anisotropic atoms with their U, as gemmi
// reads them; the labels are those of the fixture, whole and unique.
const char* labels_check = R"(import gemmi, sys
b = gemmi.cif.read_file(sys.argv[1]).sole_block()
s = gemmi.make_small_structure_from_block(b)
labels = [x.label for x in s.sites]
assert labels == ['Na101', 'Cl101', 'Cl102', 'Cl103'], labels
na = s.sites[0]
assert abs(na.aniso.u11 - 0.011) < 1e-5 and abs(na.aniso.u33 - 0.013) < 1e-5, na.aniso.elements_pdb()
assert all(not x.aniso.nonzero() for x in s.sites[1:]), 'an isotropic atom has no U_ij row'
assert list(b.find_loop('_atom_site_aniso_label')) == ['Na101']
assert abs(s.sites[2].u_iso - 0.022) < 1e-5, s.sites[2].u_iso
)";
// The bond loop of the file, read by gemmi, refers to those labels.
const std::string bonds_check = std::string(labels_check) + R"(bonds = b.find('_geom_bond_', ['atom_site_label_1', 'atom_site_label_2'])
assert all(r[0] == 'Na101' for r in bonds), [list(r) for r in bonds]
assert {r[1] for r in bonds} == {'Cl101', 'Cl102', 'Cl103'}, [list(r) for r in bonds]
)";

TEST(CifReadBack, LabelsStayWholeInEveryLoop) {
  if (!suite_testing::have_python_module("gemmi")) GTEST_SKIP() << "python3-gemmi absent";
  suite_testing::in_scratch_dir here;
  fs::copy_file(fixture("labels.cif"), "labels.cif");
  // The results CIF of a run that reads the file, lists the displacements and the bonds.
  ASSERT_EQ(run_job("ACTA\nREAD_CIF labels.cif\nWRITE_ADP\nCONN Na101 2.9\n"), 0) << read_file("screen.txt");
  EXPECT_EQ(python_check(bonds_check, "tabulon.cif"), "");
  // The calculator reads its own file back, its bond loop after the atoms,
  // with the same atoms and U; the instruction file names them in SHELX's
  // four characters, the labels that would share one told apart and listed.
  fs::rename("tabulon.cif", "results.cif");
  ASSERT_EQ(run_job("READ_CIF results.cif\nCREATE_INS\n"), 0) << read_file("screen.txt");
  const std::string ins = read_file("results_CIF.INS");
  for (const char* label : {"\nNa10 ", "\nCl10 ", "\nCl11 ", "\nCl12 "}) EXPECT_NE(ins.find(label), std::string::npos) << label;
  EXPECT_NE(ins.find("0.01200\n"), std::string::npos) << ins;  // Ueq of Na101
  EXPECT_NE(read_file("screen.txt").find("   > Atom Cl102 is Cl11 in results_CIF.INS\n"), std::string::npos)
      << read_file("screen.txt");
  // The archive of the file, its loops laid out again.
  fs::copy_file("labels.cif", "archive.cif");
  ASSERT_EQ(run_tabulon({"archive.cif"}), 0) << read_file("screen.txt");
  EXPECT_EQ(python_check(bonds_check, "archive_tabulon.cif"), "");
}

// The bonds and angles of rock salt (F m -3 m) around Na: every row's
// distance or angle, recomputed by gemmi from its labels and site symmetry
// codes (operators numbered as the file's operator loop), is the one written.
TEST(CifReadBack, GeometryRowsNameTheSymmetryOfTheirAtoms) {
  if (!suite_testing::have_python_module("gemmi")) GTEST_SKIP() << "python3-gemmi absent";
  suite_testing::in_scratch_dir here;
  ASSERT_EQ(run_job("ACTA\nTITL rock salt\nCELL 5.64 5.64 5.64 90 90 90\nSPGR F m -3 m\nATOM Na101 Na 0 0 0\n"
                    "ATOM Cl101 Cl 0.5 0.5 0.5\nCONN Na101 2.9 ANG\n"),
            0)
      << read_file("screen.txt");
  const char* check = R"(import gemmi, sys, math
b = gemmi.cif.read_file(sys.argv[1]).sole_block()
ops = [gemmi.Op(gemmi.cif.as_string(o)) for o in b.find_loop('_space_group_symop_operation_xyz')]
cell = gemmi.UnitCell(*[gemmi.cif.as_number(b.find_value('_cell_' + k)) for k in
                        ('length_a', 'length_b', 'length_c', 'angle_alpha', 'angle_beta', 'angle_gamma')])
sites = {l: [gemmi.cif.as_number(v) for v in xyz] for l, *xyz in
         b.find('_atom_site_', ['label', 'fract_x', 'fract_y', 'fract_z'])}
def position(label, code):
    x = sites[label]
    if code != '.':
        k, t = code.split('_')
        x = [v + int(d) - 5 for v, d in zip(ops[int(k) - 1].apply_to_xyz(x), t)]
    return cell.orthogonalize(gemmi.Fractional(*x))
bonds = b.find('_geom_bond_', ['atom_site_label_1', 'atom_site_label_2', 'distance', 'site_symmetry_2'])
assert len(bonds) == 6, len(bonds)
for r in bonds:
    d = position(r[0], '.').dist(position(r[1], r[3]))
    assert abs(d - gemmi.cif.as_number(r[2])) < 1e-3, (list(r), d)
angles = b.find('_geom_angle', ['_atom_site_label_1', '_atom_site_label_2', '_atom_site_label_3', '',
                                '_site_symmetry_1', '_site_symmetry_3'])
assert len(angles) == 15, len(angles)
for r in angles:
    a, c, e = position(r[0], r[4]), position(r[1], '.'), position(r[2], r[5])
    u, v = a - c, e - c
    w = math.degrees(math.acos(u.dot(v) / (u.length() * v.length())))
    assert abs(w - gemmi.cif.as_number(r[3])) < 1e-2, (list(r), w)
)";
  EXPECT_EQ(python_check(check, "tabulon.cif"), "");
}

// Two SiO6 centres on the inversion centres of P -1, every label of seven or
// eight characters and the oxygen labels alike in their first six: the
// results CIF holds one bond loop and one angle loop (gemmi refuses a block
// with a tag twice) whatever the number of central atoms and of CONN lines,
// every row names atoms of the atom loop by their whole labels, its value
// recomputed by gemmi from them and their site symmetry codes; an atom named
// by its whole label is found by CONN, DIST and ANG.
TEST(CifReadBack, GeometryLoopsHoldEveryTableWithWholeLabels) {
  if (!suite_testing::have_python_module("gemmi")) GTEST_SKIP() << "python3-gemmi absent";
  const std::vector<std::array<const char*, 5>> atoms = {
      {"Si_long1", "Si", "0", "0", "0"},          {"O1_long1", "O", "0.16", "0", "0"}, {"O1_long2", "O", "0", "0.16", "0"},
      {"O1_long3", "O", "0", "0", "0.16"},        {"Si_long2", "Si", "0.5", "0.5", "0.5"},
      {"O1_lon10", "O", "0.66", "0.5", "0.5"},   {"O1_lon11", "O", "0.5", "0.66", "0.5"},
      {"O1_lon12", "O", "0.5", "0.5", "0.66"}};
  std::string cif = "data_long\n_cell_length_a 10\n_cell_length_b 10\n_cell_length_c 10\n_cell_angle_alpha 90\n"
                    "_cell_angle_beta 90\n_cell_angle_gamma 90\n_symmetry_space_group_name_H-M 'P -1'\nloop_\n"
                    "_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n";
  std::string keywords = "CELL 10 10 10 90 90 90\nSPGR P -1\n";
  for (const auto& a : atoms) {
    cif += std::string(a[0]) + " " + a[1] + " " + a[2] + " " + a[3] + " " + a[4] + "\n";
    keywords += std::string("ATOM ") + a[0] + " " + a[1] + " " + a[2] + " " + a[3] + " " + a[4] + "\n";
  }
  // The same cell with standard deviations, as every refined structure gives
  // it: the distances carry theirs; the angles between bonds along the axes
  // of its right angles, which its lengths do not move, have none.
  std::string cif_esd = cif;
  for (const char* length : {"_cell_length_a 10\n", "_cell_length_b 10\n", "_cell_length_c 10\n"})
    cif_esd.insert(cif_esd.find(length) + std::string(length).size() - 1, ".0000(3)");
  const struct {
    const char* what;
    std::string job, typed;
    int bonds, angles;
    bool esd = false;
  } cases[] = {
      {"every Si", "ACTA\nREAD_CIF long.cif\nCONN ALL_Si ANG 2.0\n", "", 12, 30},
      {"every Si, the cell with deviations", "ACTA\nREAD_CIF long.cif\nCONN ALL_Si ANG 2.0\n", "", 12, 30, true},
      {"one centre, the cell with deviations", "ACTA\nREAD_CIF long.cif\nCONN Si_long2 2.0 ANG\n", "", 6, 15, true},
      {"every atom, short form, the cell with deviations", "ACTA\nREAD_CIF long.cif\nCONN ALL SHORT ANG 2.0\n", "",
       18, 30, true},
      {"every atom, short form", "ACTA\nREAD_CIF long.cif\nCONN ALL SHORT ANG 2.0\n", "", 18, 30},
      {"one centre by its whole label", "ACTA\nREAD_CIF long.cif\nCONN Si_long2 2.0 ANG\n", "", 6, 15},
      {"every Si of ATOM lines", "ACTA\n" + keywords + "CONN ALL_Si ANG 2.0\n", "", 12, 30},
      {"CONN typed three times", "",
       "ACTA\nREAD_CIF long.cif\nCONN Si_long1 2.0 ANG\nCONN Si_long1 2.0 ANG\nCONN Si_long2 2.0 ANG\nexit\n0\n", 12, 30},
  };
  const char* check = R"(import gemmi, sys, math
b = gemmi.cif.read_file(sys.argv[1]).sole_block()
want_bonds, want_angles, esd = [int(v) for v in open('counts.txt').read().split()]
ops = [gemmi.Op(gemmi.cif.as_string(o)) for o in b.find_loop('_space_group_symop_operation_xyz')]
cell = gemmi.UnitCell(*[gemmi.cif.as_number(b.find_value('_cell_' + k)) for k in
                        ('length_a', 'length_b', 'length_c', 'angle_alpha', 'angle_beta', 'angle_gamma')])
sites = {l: [gemmi.cif.as_number(v) for v in xyz] for l, *xyz in
         b.find('_atom_site_', ['label', 'fract_x', 'fract_y', 'fract_z'])}
assert len(sites) == 8, sorted(sites)
def position(label, code):
    x = sites[label]
    if code != '.':
        k, t = code.split('_')
        x = [v + int(d) - 5 for v, d in zip(ops[int(k) - 1].apply_to_xyz(x), t)]
    return cell.orthogonalize(gemmi.Fractional(*x))
bonds = b.find('_geom_bond_', ['atom_site_label_1', 'atom_site_label_2', 'distance', 'site_symmetry_2'])
assert len(bonds) == want_bonds, [list(r) for r in bonds]
for r in bonds:
    d = position(r[0], '.').dist(position(r[1], r[3]))
    assert abs(d - gemmi.cif.as_number(r[2])) < 1e-3, (list(r), d)
    assert ('(' in r[2]) == bool(esd), list(r)
angles = b.find('_geom_angle', ['_atom_site_label_1', '_atom_site_label_2', '_atom_site_label_3', '',
                                '_site_symmetry_1', '_site_symmetry_3'])
assert len(angles) == want_angles, [list(r) for r in angles]
assert not any('(' in r[3] for r in angles), [list(r) for r in angles]
for r in angles:
    a, c, e = position(r[0], r[4]), position(r[1], '.'), position(r[2], r[5])
    u, v = a - c, e - c
    w = math.degrees(math.acos(max(-1.0, min(1.0, u.dot(v) / (u.length() * v.length())))))
    assert abs(w - gemmi.cif.as_number(r[3])) < 1e-2, (list(r), w)
)";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    suite_testing::in_scratch_dir here;
    tabulon_runs::empty_folder();
    std::ofstream("long.cif") << (c.esd ? cif_esd : cif);
    std::ofstream("counts.txt") << c.bonds << " " << c.angles << " " << c.esd << "\n";
    if (c.typed.empty()) { ASSERT_EQ(run_job(c.job), 0) << read_file("screen.txt"); }
    else ASSERT_EQ(run_tabulon({}, c.typed), 0) << read_file("screen.txt");
    EXPECT_EQ(python_check(check, "tabulon.cif"), "");
  }
  // The references of DIST and ANG, a whole label of eight characters with its operator.
  suite_testing::in_scratch_dir here;
  tabulon_runs::empty_folder();
  std::ofstream("long.cif") << cif;
  ASSERT_EQ(run_job("READ_CIF long.cif\nDIST Si_long1 O1_long3_$2\nANG O1_long1 Si_long1 O1_long1_$2\n"), 0);
  const std::string screen = read_file("screen.txt");
  EXPECT_NE(screen.find(". d(SI_LONG1 - O1_LONG3_$2) =    1.60000 A\n"), std::string::npos) << screen;
  EXPECT_NE(screen.find("- O1_LONG1_$2      =  180.00 deg.\n"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("atom not available"), std::string::npos) << screen;
}

// The operator loop of the results CIF is that of the group in use when the
// run ends: the second of two groups; a refused second group leaves the
// first (where the atoms were left without a group and no file was written).
TEST(CifReadBack, OperatorLoopIsThatOfTheLastGroup) {
  if (!suite_testing::have_python_module("gemmi")) GTEST_SKIP() << "python3-gemmi absent";
  const struct {
    const char* what;
    std::string second;
    const char* operators;
    const char* group;
  } cases[] = {{"a second group", "P n m a", "8", "P n m a"}, {"a refused second group", "P 4/q", "4", "P 1 21/c 1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    suite_testing::in_scratch_dir here;
    tabulon_runs::empty_folder();
    run_tabulon({}, "ACTA\nCELL 6 7 8 90 90 90\nSPGR P 21/c\nATOM C1 C 0.1 0.2 0.3\nSPGR " + c.second + "\nexit\n0\n");
    const std::string check = std::string(R"(import gemmi, sys
b = gemmi.cif.read_file(sys.argv[1]).sole_block()
ops = [gemmi.cif.as_string(o) for o in b.find_loop('_space_group_symop_operation_xyz')]
assert len(ops) == )") + c.operators + R"(, ops
assert gemmi.find_spacegroup_by_ops(gemmi.GroupOps([gemmi.Op(o) for o in ops])).hm == ')" + c.group + R"(', ops
)";
    EXPECT_EQ(python_check(check, "tabulon.cif"), "") << read_file("screen.txt");
  }
}

// The archive of a determination folder copies the loops of its main CIF.
TEST(CifReadBack, ArchiveOfADeterminationKeepsTheLabels) {
  if (!suite_testing::have_python_module("gemmi")) GTEST_SKIP() << "python3-gemmi absent";
  suite_testing::in_scratch_dir here;
  fs::create_directories("lb1_0101");
  fs::current_path("lb1_0101");
  fs::copy_file(fixture("labels.cif"), "lb1.cif");
  fs::copy_file(fixture("import.cif"), "import.cif");
  ASSERT_EQ(run_tabulon({"create_archive", "lb1.cif", "import.cif"}), 0) << read_file("screen.txt");
  EXPECT_EQ(python_check(bonds_check, "tabulon_archive.cif"), "");
}

// A name the table does not hold (B 1 21/d 1): the group is that of the
// file's eight operators, in the results CIF (gemmi: the same operators, 24
// sites in the cell), in the density, and in the instruction file and the
// structure-solution inputs (cctbx, gemmi); the instruction file read back
// gives the same group.
TEST(CifReadBack, UnknownNameTakesTheGroupFromTheOperators) {
  if (!suite_testing::have_python_module("gemmi") || !suite_testing::have_python_module("iotbx.shelx"))
    GTEST_SKIP() << "python3-gemmi or python3-cctbx absent";
  suite_testing::in_scratch_dir here;
  fs::copy_file(fixture("gudmundite.cif"), "gudmundite.cif");
  std::ofstream("g.hkl") << "   2   0   0   10.00    1.00\n   0   0   0    0.00    0.00\n";
  ASSERT_EQ(run_job("ACTA\nREAD_CIF gudmundite.cif\nCREATE_INS\nFILE g.hkl\nCREATE_SOLVE\n"), 0) << read_file("screen.txt");
  const std::string screen = read_file("screen.txt");
  EXPECT_EQ(screen.find(">> Unknown space group !!"), std::string::npos) << screen;
  // FeSbS, Z = 8 in 398.1 A3.
  EXPECT_NE(screen.find(">> Density (g/cm3)    =     6.996"), std::string::npos) << screen;
  const char* results_check = R"(import gemmi, sys
ops = lambda b, tag: {gemmi.Op(gemmi.cif.as_string(o)).wrap().triplet() for o in b.find_loop(tag)}
given = ops(gemmi.cif.read_file('gudmundite.cif').sole_block(), '_symmetry_equiv_pos_as_xyz')
b = gemmi.cif.read_file(sys.argv[1]).sole_block()
written = ops(b, '_space_group_symop_operation_xyz')
assert written == given, written
g = gemmi.GroupOps([gemmi.Op(t) for t in written])
s = gemmi.make_small_structure_from_block(b)
cell = set()
for site in s.sites:
    for op in g:
        x = op.apply_to_xyz([site.fract.x, site.fract.y, site.fract.z])
        cell.add((site.type_symbol,) + tuple(round(v % 1.0, 4) % 1.0 for v in x))
assert len(cell) == 24, len(cell)
assert abs(float(b.find_value('_exptl_crystal_density_diffrn')) - 6.996) < 0.002
assert b.find_value('_cell_formula_units_Z') == '8'
)";
  EXPECT_EQ(python_check(results_check, "tabulon.cif"), "");
  const char* ins_check = R"(import sys
from iotbx.shelx import crystal_symmetry_from_ins
from cctbx import sgtbx
import gemmi
ref = sgtbx.space_group()
for o in gemmi.cif.read_file('gudmundite.cif').sole_block().find_loop('_symmetry_equiv_pos_as_xyz'):
    ref.expand_smx(sgtbx.rt_mx(gemmi.cif.as_string(o)))
g = crystal_symmetry_from_ins.extract_from(sys.argv[1]).space_group()
assert ref.order_z() == 8 and g == ref, (g.order_z(), str(g.info()))
)";
  EXPECT_EQ(python_check(ins_check, "gudmundite_CIF.INS"), "");
  // The structure-solution inputs: the SHELX file and struct.cif, whose
  // operator loop stands for the name.
  EXPECT_EQ(python_check(ins_check, "tabulon_SHELXS.ins"), "");
  const char* struct_check = R"(import gemmi, sys
ops = lambda f, tag: {gemmi.Op(gemmi.cif.as_string(o)).wrap().triplet() for o in gemmi.cif.read_file(f).sole_block().find_loop(tag)}
assert ops(sys.argv[1], '_symmetry_equiv_pos_as_xyz') == ops('gudmundite.cif', '_symmetry_equiv_pos_as_xyz')
)";
  EXPECT_EQ(python_check(struct_check, "struct.cif"), "");
  // The instruction file read back: the same group in the results CIF.
  fs::rename("tabulon.cif", "from_cif.cif");
  ASSERT_EQ(run_job("ACTA\nREAD_INS gudmundite_CIF.INS\n"), 0) << read_file("screen.txt");
  EXPECT_EQ(read_file("screen.txt").find(">> Unknown space group !!"), std::string::npos) << read_file("screen.txt");
  EXPECT_EQ(python_check(results_check, "tabulon.cif"), "");
}

// The CFL file of that group holds its operators as SYMM lines, no SPGR:
// read back, lines that are a whole group are the group (gemmi: the eight
// operators of the CIF, 24 sites in the cell, an occupancy of the CFL on the
// centre of symmetry taken on that group), while lines that make no group
// stay operators to list and apply, and the files that need a group are not
// written, the run failing.
TEST(CifReadBack, SymmLinesOfAWholeGroupAreTheGroupOfTheCfl) {
  if (!suite_testing::have_python_module("gemmi")) GTEST_SKIP() << "python3-gemmi absent";
  suite_testing::in_scratch_dir here;
  fs::copy_file(fixture("gudmundite.cif"), "gudmundite.cif");
  ASSERT_EQ(run_job("READ_CIF gudmundite.cif\nCREATE_CFL\n"), 0) << read_file("screen.txt");
  const std::string cfl = read_file("gudmundite_CIF.CFL");
  ASSERT_EQ(cfl.find("\nSPGR"), std::string::npos) << cfl;
  std::vector<std::string> symm;
  for (std::size_t at = cfl.find("\nSYMM "); at != std::string::npos; at = cfl.find("\nSYMM ", at + 1))
    symm.push_back(cfl.substr(at + 1, cfl.find('\n', at + 1) - at - 1));
  ASSERT_EQ(symm.size(), 8u) << cfl;
  const char* check = R"(import gemmi, sys
ops = lambda b, tag: {gemmi.Op(gemmi.cif.as_string(o)).wrap().triplet() for o in b.find_loop(tag)}
given = ops(gemmi.cif.read_file('gudmundite.cif').sole_block(), '_symmetry_equiv_pos_as_xyz')
b = gemmi.cif.read_file(sys.argv[1]).sole_block()
written = ops(b, '_space_group_symop_operation_xyz')
assert written == given, written
g = gemmi.GroupOps([gemmi.Op(t) for t in written])
s = gemmi.make_small_structure_from_block(b)
cell = set()
for site in s.sites:
    for op in g:
        x = op.apply_to_xyz([site.fract.x, site.fract.y, site.fract.z])
        cell.add((site.label,) + tuple(round(v % 1.0, 4) % 1.0 for v in x))
labels = [x.label for x in s.sites]
want = {'FE1': 8, 'SB1': 8, 'S1': 8, 'FE9': 4}
assert {k: sum(1 for c in cell if c[0] == k) for k in labels} == {k: want[k] for k in labels}, cell
assert all(abs(x.occ - 1.0) < 1e-4 for x in s.sites), [(x.label, x.occ) for x in s.sites]
)";
  ASSERT_EQ(run_job(cfl + "ACTA\n"), 0) << read_file("screen.txt");
  EXPECT_NE(read_file("screen.txt").find(">> Space group built from the SYMM lines (not a tabulated setting)"), std::string::npos)
      << read_file("screen.txt");
  EXPECT_EQ(python_check(check, "tabulon.cif"), "");
  // A full site on the centre of symmetry (m/M = 4/8 in the CFL file) is one atom.
  ASSERT_EQ(run_job(cfl + "ATOM Fe9 Fe 0.0 0.0 0.0 0.5 0.5\nACTA\n"), 0) << read_file("screen.txt");
  EXPECT_EQ(python_check(check, "tabulon.cif"), "");

  // Three of the lines, no group: each applied to the atoms, and no file
  // without symmetry.
  fs::remove("tabulon.cif");
  ASSERT_NE(run_job("CELL 10.026 5.936 6.689 90 90 90\n" + symm[0] + "\n" + symm[1] + "\n" + symm[2] +
                    "\nATOM Fe1 Fe 0.2737 0.0008 0.2977\nAPPLY_OP\nCREATE_INS\nCREATE_PCR\nACTA\n"),
            0);
  const std::string screen = read_file("screen.txt");
  EXPECT_EQ(screen.find("Space group built from the SYMM lines"), std::string::npos) << screen;
  EXPECT_NE(screen.find("ATOM:    FE1_3"), std::string::npos) << screen;
  for (const char* file : {"tabulon.ins", "tabulon.pcr", "tabulon.cif"}) {
    EXPECT_NE(screen.find(std::string(">>> No space group is known: ") + file + " is not written <<<"), std::string::npos)
        << file << "\n" << screen;
    EXPECT_FALSE(fs::exists(file)) << file;
  }
}

// Every origin-choice-2 setting of the table: the results CIF names the
// choice, gemmi's group of that name has the operators of the file, and the
// calculator reads the name back as the same group.
TEST(CifReadBack, OriginChoiceTwoNamesAgreeWithTheOperators) {
  if (!suite_testing::have_python_module("gemmi")) GTEST_SKIP() << "python3-gemmi absent";
  suite_testing::in_scratch_dir here;
  std::ofstream list("files.txt");
  int n = 0;
  for (int h = 1; h <= lst::num_spgr_settings; ++h) {
    const lst::Spgr_Row_View row = lst::spgr_row(h);
    if (!row.Setting_Code.starts_with('2')) continue;
    const std::string name = "choice2_" + std::to_string(++n) + ".cif";
    SCOPED_TRACE(row.Spg_HM);
    ASSERT_EQ(run_job("ACTA\nTITL choice\nCELL 8 8 8 90 90 90\nSPGR " + std::string(row.Spg_HM) +
                      "\nATOM O1 O 0.1 0.2 0.3\nLIST_ATOMS\n"),
              0)
        << read_file("screen.txt");
    fs::rename("tabulon.cif", name);
    ASSERT_EQ(run_job("ACTA\nREAD_CIF " + name + "\nLIST_ATOMS\n"), 0) << read_file("screen.txt");
    fs::rename("tabulon.cif", "again_" + name);
    list << name << "\n";
  }
  list.close();
  EXPECT_GE(n, 30);
  const char* check = R"(import gemmi, sys
bad = []
for name in open(sys.argv[1]).read().split():
    for f in (name, 'again_' + name):
        b = gemmi.cif.read_file(f).sole_block()
        hm = gemmi.cif.as_string(b.find_value('_space_group_name_H-M_alt'))
        ops = {gemmi.Op(gemmi.cif.as_string(o)).wrap().triplet() for o in b.find_loop('_space_group_symop_operation_xyz')}
        g = gemmi.find_spacegroup_by_name(hm)
        if not hm.endswith(':2') or g is None or {o.triplet() for o in g.operations()} != ops:
            bad.append('%s: %s (%s)' % (f, hm, g))
print('\n'.join(bad))
sys.exit(1 if bad else 0)
)";
  EXPECT_EQ(python_check(check, "files.txt"), "");
}

// The results CIF of a CIF read: the atoms marked Uani, and those alone, have
// their tensors in the anisotropic loop, with the deviations the file gave,
// and the file passes iotbx's strict reader.
TEST(CifReadBack, AnisotropicAtomsKeepTheirTensorsAndDeviations) {
  if (!suite_testing::have_python_module("gemmi") || !suite_testing::have_python_module("iotbx.cif"))
    GTEST_SKIP() << "python3-gemmi or python3-cctbx absent";
  suite_testing::in_scratch_dir here;
  fs::copy_file(fixture("aniso_esd.cif"), "aniso_esd.cif");
  ASSERT_EQ(run_job("ACTA\nREAD_CIF aniso_esd.cif\n"), 0) << read_file("screen.txt");
  const char* check = R"(import gemmi, iotbx.cif, sys
iotbx.cif.reader(file_path=sys.argv[1], strict=True)
tags = ['label', 'U_11', 'U_22', 'U_33', 'U_23', 'U_13', 'U_12']
def rows(name):
    return [[r[k] for k in range(7)] for r in gemmi.cif.read_file(name).sole_block().find('_atom_site_aniso_', tags)]
assert rows(sys.argv[1]) == rows('aniso_esd.cif'), (rows(sys.argv[1]), rows('aniso_esd.cif'))
b = gemmi.cif.read_file(sys.argv[1]).sole_block()
assert [r[0] for r in b.find('_atom_site_', ['label', 'adp_type']) if r[1] == 'Uani'] == ['O1', 'N1']
)";
  EXPECT_EQ(python_check(check, "tabulon.cif"), "") << read_file("tabulon.cif");
}

// The cell of the results CIF is the cell as given: typed without
// deviations, its plain values and no Z that nothing gave (the Z typed on its
// own line); typed with them, the values with their deviations, Z unknown.
// Every deviation is written in units of its value's last digit, to one or
// two significant digits and the value rounded to its place: gemmi reads each
// as a number, strict iotbx takes the file, and the volume and its deviation
// are those of cctbx's cell, the deviations of the edges and angles taken as
// uncorrelated, to the last digit written (a deviation of 6.78 on 31065.34
// is 31065(7), where 31065.338(6.783) read as no number).
TEST(CifReadBack, CellAsGivenWithOrWithoutDeviations) {
  if (!suite_testing::have_python_module("gemmi") || !suite_testing::have_python_module("iotbx.cif"))
    GTEST_SKIP() << "python3-gemmi or python3-cctbx absent";
  const struct {
    const char* keywords;
    const char* expected;  // a, beta, volume, Z (None: no Z item)
  } cases[] = {
      {"CELL 5 6 7 90 100 90\n", "['5.00000', '100.00000', '206.80963', None]"},
      {"CELL 5 6 7 90 100 90\nZUNIT 4\n", "['5.00000', '100.00000', '206.80963', '4.0']"},
      {"CELL 5.0001(2) 6.0002(3) 7.0003(4) 90 100.010(2) 90\n", "['5.0001(2)', '100.010(2)', '206.823(18)', '?']"},
      {"CELL 25.123(3) 30.456(4) 40.789(5) 90 95.51(2) 90\n", "['25.123(3)', '95.51(2)', '31065(7)', '?']"},
      {"CELL 5(1) 6 7 90 100(2) 90\n", "['5.0(10)', '100(2)', '207(41)', '?']"},
  };
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    ASSERT_EQ(run_job(std::string("ACTA\n") + c.keywords + "SPGR P 21/c\nATOM O1 O 0.1 0.2 0.3\n"), 0)
        << read_file("screen.txt");
    const std::string check = std::string(R"(import gemmi, iotbx.cif, math, sys
from cctbx import uctbx
iotbx.cif.reader(file_path='tabulon.cif', strict=True)
b = gemmi.cif.read_file('tabulon.cif').sole_block()
got = [b.find_value(t) for t in ('_cell_length_a', '_cell_angle_beta', '_cell_volume', '_cell_formula_units_Z')]
assert got == eval(sys.argv[1]), got
def value_su(text):
    number = gemmi.cif.as_number(text)
    assert math.isfinite(number), text
    if '(' not in text: return number, 0.0, 0.0
    digits = text[text.index('(') + 1:-1]
    place = text[:text.index('(')]
    unit = 10.0 ** -(len(place) - place.index('.') - 1) if '.' in place else 1.0
    assert 2 <= int(digits) <= 20 or unit == 1.0, text
    return number, int(digits) * unit, unit
cell = [value_su(b.find_value('_cell_' + t)) for t in
        ('length_a', 'length_b', 'length_c', 'angle_alpha', 'angle_beta', 'angle_gamma')]
p = [c[0] for c in cell]
V = uctbx.unit_cell(p).volume()
variance = 0.0
for i in range(6):
    q = list(p)
    q[i] += 1e-6 * max(1.0, p[i])
    variance += ((uctbx.unit_cell(q).volume() - V) / (q[i] - p[i]) * cell[i][1]) ** 2
volume, su, unit = value_su(b.find_value('_cell_volume'))
assert abs(volume - V) <= max(unit, 0.0005) * 0.5 + 1e-6 * V, (volume, V)
assert abs(su - math.sqrt(variance)) <= unit * 0.5 + 1e-6 * V, (su, math.sqrt(variance))
)");
    EXPECT_EQ(python_check(check, std::string("\"") + c.expected + "\""), "") << c.keywords << read_file("tabulon.cif");
  }
}


// The formula of the CIF the calculator writes is in the dictionary's form,
// each count right after its symbol, no longer than it needs (gemmi reads
// it), and the calculator reads the file back with the same formula and
// weight. The archive of a file that an older version wrote, its counts
// apart from their symbols, gives the formula in the same form.
TEST(CifReadBack, FormulaOfItsOwnCifReadsBack) {
  if (!suite_testing::have_python_module("gemmi")) GTEST_SKIP() << "python3-gemmi absent";
  const struct {
    const char* file;
    const char* keyword;
    const char* formula;
  } cases[] = {{"grunerite_9000000.cif", "READ_CIF", "F0.5 Fe6.1 H1.5 Mg0.9 O23.5 Si8"},
               {"sucrose.res", "READ_INS", "C12 H21.5 O11"}};
  // gemmi reads the file and its one formula.
  const auto check = [](const std::string& formula) {
    return "import gemmi, sys\n"
           "b = gemmi.cif.read_file(sys.argv[1]).sole_block()\n"
           "f = gemmi.cif.as_string(b.find_value('_chemical_formula_sum'))\n"
           "assert f == '" + formula + "', f\n";
  };
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    fs::copy_file(fixture(c.file), c.file);
    ASSERT_EQ(run_job(std::string("ACTA\n") + c.keyword + " " + c.file + "\n"), 0) << read_file("screen.txt");
    const std::string first = read_file("screen.txt");
    const std::size_t weight = first.find("  >> Molecular weight: ");
    ASSERT_NE(weight, std::string::npos) << first;
    EXPECT_EQ(python_check(check(c.formula), "tabulon.cif"), "") << c.file;
    fs::rename("tabulon.cif", "results.cif");
    ASSERT_EQ(run_job("READ_CIF results.cif\n"), 0) << read_file("screen.txt");
    const std::string again = read_file("screen.txt");
    EXPECT_NE(again.find("  >> Molecular formula:  " + std::string(c.formula) + "\n"), std::string::npos) << again;
    EXPECT_NE(again.find(first.substr(weight, first.find('\n', weight) - weight + 1)), std::string::npos) << again;
    for (const char* refusal : {"WRONG CHEMICAL FORMULA", "incorrect atomic symbol"})
      EXPECT_EQ(again.find(refusal), std::string::npos) << c.file << "\n" << again;
  }
  suite_testing::in_scratch_dir here;
  std::string old = read_file(fixture("grunerite_9000000.cif"));
  const std::string given = "'F0.5 Fe6.1 H1.5 Mg0.9 O23.5 Si8'";
  old.replace(old.find(given), given.size(), "'F 0.50 Fe 6.10 H 1.50 Mg 0.90 O 23.50 Si8'");
  std::ofstream("archive.cif") << old;
  ASSERT_EQ(run_tabulon({"archive.cif"}), 0) << read_file("screen.txt");
  EXPECT_EQ(python_check(check(cases[0].formula), "archive_tabulon.cif"), "");
  // The item whose name holds the formula's stays as it was.
  EXPECT_NE(read_file("archive_tabulon.cif").find("\n_[local]_cod_chemical_formula_sum_orig '(Fe6.1 Mg.9) Si8 O23.5 (F.5 H1.5)'\n"),
            std::string::npos);
}
}  // namespace

namespace {

// The data-collection block of a REF keyword, on the screen as in the results
// CIF, reads as CIF for gemmi and for strict iotbx, each text of several words
// one value: a wavelength that the diffractometer does not give is the one
// the run was given, else "?" on the screen, whose block shows every item,
// and none in the results CIF (REF_SUPERNOVA wrote the item bare, then not
// at all), and the CrysAlis blocks, which have none, leave the WAVE item in the file.
TEST(CifReadBack, DataCollectionBlocksReadAsCif) {
  if (!suite_testing::have_python_module("gemmi") || !suite_testing::have_python_module("iotbx.cif"))
    GTEST_SKIP() << "python3-gemmi or python3-cctbx absent";
  const char* check = R"(import gemmi, iotbx.cif, sys
iotbx.cif.reader(file_path=sys.argv[1], strict=True)
b = gemmi.cif.read_file(sys.argv[1]).sole_block()
wave = sys.argv[2] if sys.argv[2] != 'None' else None
assert b.find_value('_diffrn_radiation_wavelength') == wave, b.find_value('_diffrn_radiation_wavelength')
source = b.find_value('_diffrn_radiation_source')
assert source is None or gemmi.cif.as_string(source) in ('X-ray microsource', 'sealed X-ray tube', 'fine-focus sealed tube',
                                                        'XOS X-beam microfocus source', 'Incoatec microfocus sealed tube'), source
)";
  const struct {
    const char* lines;
    bool on_screen;
    const char* wavelength;
  } cases[] = {
      {"REF_SUPERNOVA\n", true, "?"},
      {"WAVE 1.5406\nREF_SUPERNOVA\n", true, "1.54060"},
      {"REF_XCALIBUR\n", true, "0.71073"},
      {"REF_KCCD\n", true, "0.71073"},
      {"REF_APEX\n", true, "0.71073"},
      // The diffractometer that REF_D8V_CU names states its own wavelength,
      // on the screen as in the results CIF.
      {"REF_D8V_CU\n", true, "1.54178"},
      {"REF_X2S\n", true, "0.71073"},
      // The results CIF of a SuperNova workplace: the APEX that a REF keyword
      // names is the diffractometer of the data, with its own wavelength.
      {"ACTA\nCELL 5 6 7 90 90 90\nSPGR P 1\nREF_APEX\n", false, "0.71073"},
      {"ACTA\nCELL 5 6 7 90 90 90\nSPGR P 1\nREF_SUPERNOVA\n", false, "None"},
      {"ACTA\nCELL 5 6 7 90 90 90\nSPGR P 1\nWAVE 1.5406\nREF_APEX\n", false, "1.54060"},
      {"ACTA\nCELL 5 6 7 90 90 90\nSPGR P 1\nWAVE 1.5406\nREF_SUPERNOVA\n", false, "1.54060"},
  };
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    if (!c.on_screen) std::ofstream("tabulon.ini") << "[DEVICE]\ndiffracto = SuperNova\n";
    ASSERT_EQ(run_job(c.lines), 0) << c.lines << read_file("screen.txt");
    std::string file = "tabulon.cif";
    if (c.on_screen) {
      // The lines from the block's first frame to the end of the run's output, as a user copies them.
      std::istringstream screen(read_file("screen.txt"));
      std::ofstream copy("block.cif");
      copy << "data_block\n";
      bool in_block = false;
      for (std::string l; std::getline(screen, l);) {
        if (l.find("All TABULON results") != std::string::npos) break;
        in_block = in_block || l.starts_with("  #---");
        if (in_block) copy << (l.size() > 2 ? l.substr(2) : std::string()) << "\n";
      }
      file = "block.cif";
    }
    EXPECT_EQ(python_check(check, file + " " + c.wavelength), "") << c.lines << read_file(file);
  }
}

// The results CIF of ACTA states the diffractometer that the settings name,
// each with its own texts and programs (the CrysAlis ones on the line after
// their tags), read back by gemmi and strict iotbx; a REF keyword names the
// diffractometer of the data instead, and no second block follows it.
TEST(CifReadBack, SettingsDiffractometerStatedInResultsCif) {
  if (!suite_testing::have_python_module("gemmi") || !suite_testing::have_python_module("iotbx.cif"))
    GTEST_SKIP() << "python3-gemmi or python3-cctbx absent";
  const char* check = R"(import gemmi, iotbx.cif, sys
iotbx.cif.reader(file_path=sys.argv[1], strict=True)
b = gemmi.cif.read_file(sys.argv[1]).sole_block()
tags = ['_diffrn_measurement_device_type', '_diffrn_measurement_method', '_diffrn_detector',
        '_diffrn_detector_area_resol_mean', '_computing_data_collection', '_computing_cell_refinement',
        '_computing_data_reduction', '_diffrn_radiation_wavelength']
got = [b.find_value(t) for t in tags]
got = [gemmi.cif.as_string(v) if v is not None else 'None' for v in got]
want = sys.argv[2].split('|')
assert got == want, (got, want)
)";
  const std::string crysalis = "CrysAlis CCD, Oxford Diffraction Ltd.,Version 1.171.26";
  const std::string crysalis_pro = "CrysAlisPro, Agilent Technologies,Version 1.171.36";
  const std::string apex = "Bruker APEX2 (Bruker, 2014)";
  const std::string xcalibur = "CCD Saphire 3 Xcalibur|omega scan|CCD plate|19.64|";
  const std::string supernova = "SuperNova, Dual, Cu at zero, Atlas|omega scans|CCD plate|5.2474|";
  const auto programs = [](const std::string& p) { return p + "|" + p + "|" + p + "|"; };
  const struct {
    const char* diffractometer;
    const char* lines;
    std::string expected;  // the eight items, "None" where there is none
  } cases[] = {
      {"Excalibur", "", xcalibur + programs(crysalis) + "0.71073"},
      {"Saphire", "", xcalibur + programs(crysalis) + "0.71073"},
      {"Sapphire", "", xcalibur + programs(crysalis) + "0.71073"},
      {"Xcalibur", "", xcalibur + programs(crysalis) + "0.71073"},
      {"SuperNova", "", supernova + programs(crysalis_pro) + "0.71073"},
      {"APEX", "", "APEXII, Bruker-AXS|CCD rotation images, thin slices|CCD plate|None|" + programs(apex) + "0.71073"},
      // A name that no diffractometer begins with: no block.
      {"Nova", "", "None|None|None|None|None|None|None|0.71073"},
      // The diffractometer of a REF keyword is the one of the data.
      {"SuperNova", "REF_XCALIBUR\n", xcalibur + programs(crysalis) + "0.71073"},
      {"Excalibur", "REF_SUPERNOVA\n", supernova + programs(crysalis_pro) + "0.71073"},
      {"Excalibur", "REF_APEX\n", "APEXII, Bruker-AXS|CCD rotation images, thin slices|CCD plate|None|" + programs(apex) + "0.71073"},
      {"SuperNova", "REF_SUPERNOVA\nREF_ABS_CRYSALIS\n", supernova + programs(crysalis_pro) + "0.71073"},
  };
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    std::ofstream("tabulon.ini") << "[DEVICE]\ndiffractometer = " << c.diffractometer << "\n";
    const std::string lines = std::string("CELL 5.1 6.2 7.3 90 95 90\nSPGR P 21/c\nATOM Fe1 Fe 0.1 0.2 0.3 0.5\n"
                                          "WAVE 0.71073\nACTA\nWRITE_DEVICE\n") + c.lines;
    ASSERT_EQ(run_job(lines), 0) << c.diffractometer << read_file("screen.txt");
    EXPECT_NE(read_file("screen.txt").find("  > DIFFRACTOMETER: " + std::string(c.diffractometer) + "\n"), std::string::npos);
    const std::string cif = read_file("tabulon.cif");
    EXPECT_EQ(python_check(check, "tabulon.cif '" + c.expected + "'"), "") << c.diffractometer << " " << c.lines << cif;
    EXPECT_LE(tabulon_runs::count_of(cif, "DATA COLLECTION"), 1) << cif;
    if (std::string(c.lines).find("ABS_CRYSALIS") != std::string::npos) {
      EXPECT_NE(cif.find("\n  CrysAlisPro, Agilent Technologies, Version 1.171.36.28c\n"), std::string::npos) << cif;
    }
  }
}

// Values too wide for the columns of the files' layouts (cell edges of
// 1234.5678 and 10234.5 A, a B of 157.9 A2 from a U of 2.0, a U of 150 A2)
// take the columns they need, never asterisks: gemmi reads the values of the
// CIF from the results CIF, and the CFL and instruction files hold every value
// whole, apart from the one before it.
TEST(CifReadBack, ValuesTooWideForTheirColumnsReadBack) {
  if (!suite_testing::have_python_module("gemmi")) GTEST_SKIP() << "python3-gemmi absent";
  suite_testing::in_scratch_dir here;
  std::ofstream("wide.cif") << "data_wide\n_cell_length_a 1234.5678\n_cell_length_b 10234.5\n_cell_length_c 6.0\n"
                               "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
                               "_symmetry_space_group_name_H-M 'P 1'\nloop_\n_symmetry_equiv_pos_as_xyz\n'x,y,z'\n"
                               "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n"
                               "_atom_site_fract_y\n_atom_site_fract_z\n_atom_site_U_iso_or_equiv\n"
                               "_atom_site_adp_type\n_atom_site_occupancy\n"
                               "Fe1 Fe 0.1000 0.2000 0.3000 2.0 Uiso 1\n"
                               "O2 O 0.5000 0.5000 0.5000 150.0 Uiso 0.5\n";
  const char* check = R"(import gemmi, sys
b = gemmi.cif.read_file(sys.argv[1]).sole_block()
s = gemmi.make_small_structure_from_block(b)
assert abs(s.cell.a - 1234.5678) < 2e-3 and abs(s.cell.b - 10234.5) < 2e-2, s.cell
got = [(x.label, round(x.u_iso, 3), round(x.occ, 3), [round(v, 4) for v in x.fract.tolist()]) for x in s.sites]
assert got == [('Fe1', 2.0, 1.0, [0.1, 0.2, 0.3]), ('O2', 150.0, 0.5, [0.5, 0.5, 0.5])], got
)";
  ASSERT_EQ(run_job("ACTA\nREAD_CIF wide.cif\nCREATE_CFL\nCREATE_INS\n"), 0) << read_file("screen.txt");
  for (const char* file : {"wide_CIF.CFL", "wide_CIF.INS", "tabulon.cif"})
    EXPECT_EQ(read_file(file).find('*'), std::string::npos) << file << ":\n" << read_file(file);
  EXPECT_EQ(python_check(check, "tabulon.cif"), "") << read_file("tabulon.cif");
  // The instruction file holds U whole after the occupancy, apart from it.
  EXPECT_NE(read_file("wide_CIF.INS").find("  10.50000 150.00000\n"), std::string::npos) << read_file("wide_CIF.INS");
  // The CFL file: its ATOM lines hold B and occupancy whole, in the columns they take.
  const std::string cfl = read_file("wide_CIF.CFL");
  EXPECT_NE(cfl.find("CELL   1234.5677 10234.5000   6.0000   90.000"), std::string::npos) << cfl;
  EXPECT_NE(cfl.find("  0.30000 157.91368  1.00000\n"), std::string::npos) << cfl;
  EXPECT_NE(cfl.find("  0.50000 11843.52637  0.50000\n"), std::string::npos) << cfl;
  // tabulon reads its own CFL and instruction files back: the same B's,
  // said to be unusually large, and the CIF written from them gives gemmi
  // the U's of the first (the labels in capitals, as these files hold them).
  const struct {
    const char* file;
    std::string job;
    const char* note;
  } back[] = {
      {"wide_CIF.CFL", "ACTA\n" + cfl, "  Note: the B of atom FE1, 157.91368 A2, is unusually large"},
      {"wide_CIF.INS", "ACTA\nREAD_INS wide_CIF.INS\n", " > Atom Fe1 of wide_CIF.INS: its B, 157.91368 A2, is unusually large"},
  };
  std::string capitals = check;
  capitals.replace(capitals.find("(x.label,"), 9, "(x.label.upper(),");
  capitals.replace(capitals.find("('Fe1'"), 6, "('FE1'");
  for (const auto& b : back) {
    fs::remove("tabulon.cif");
    ASSERT_EQ(run_job(b.job), 0) << b.file << "\n" << read_file("screen.txt");
    EXPECT_NE(read_file("screen.txt").find(b.note), std::string::npos) << b.file << "\n" << read_file("screen.txt");
    EXPECT_EQ(python_check(capitals, "tabulon.cif"), "") << b.file << "\n" << read_file("tabulon.cif");
  }
}

// The D8 VENTURE that REF_D8V_CU or REF_D8V_MO names states the radiation of
// its anode beside a wavelength of that anode, with or without a
// diffractometer in the settings (CuK\\a stood beside 0.71073), as gemmi reads
// the results CIF.
TEST(CifReadBack, D8VentureOfARefKeywordStatesTheRadiationOfItsAnode) {
  if (!suite_testing::have_python_module("gemmi")) GTEST_SKIP() << "python3-gemmi absent";
  const char* check = R"(import gemmi, sys
b = gemmi.cif.read_file(sys.argv[1]).sole_block()
kind, centre = {'CU': ('CuK\\a', 1.5418), 'MO': ('MoK\\a', 0.7107)}[sys.argv[2]]
assert b.find_value('_diffrn_radiation_type') == kind, b.find_value('_diffrn_radiation_type')
assert abs(float(b.find_value('_diffrn_radiation_wavelength')) - centre) < 0.002, b.find_value('_diffrn_radiation_wavelength')
)";
  for (const char* anode : {"CU", "MO"})
    for (const char* settings : {"", "[DEVICE]\ndiffracto = APEX\n"}) {
      SCOPED_TRACE(std::string(anode) + " " + settings);
      suite_testing::in_scratch_dir here;
      tabulon_runs::empty_folder();
      if (*settings) std::ofstream("tabulon.ini") << settings;
      ASSERT_EQ(run_job(std::string("ACTA\nCELL 5 6 7 90 90 90\nSPGR P 1\nREF_D8V_") + anode + "\n"), 0)
          << read_file("screen.txt");
      EXPECT_EQ(python_check(check, "tabulon.cif " + std::string(anode)), "") << read_file("tabulon.cif");
    }
}

}  // namespace
