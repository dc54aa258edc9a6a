// The CIF files of qvrun runs read back: those of a phase described by a
// magnetic space group (Jbt 10, Isy 2), the magnetic CIF and the structure
// CIF, read by gemmi (an independent parser) and by the suite's magnetic CIF
// reader, with the run's group, parent group, cell and moments; the
// equivalent isotropic U of anisotropic atoms in oblique cells; runs whose
// CIF files once did not parse; and the runs of the control files of the
// suite's tests and examples with every CIF output on, each file read by
// gemmi and by iotbx's strict reader and checked against the run's listing.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "latx_crystallographic_symmetry.h"
#include "latx_magnetic_groups.h"
#include "latx_magnetic_structures.h"
#include "latx_string_utilities.h"
#include "occupancy_cases.h"
#include "runtime_system.h"
#include "suite_testing.h"

namespace {

namespace fs = std::filesystem;
namespace lsu = latx_string_utilities;

struct Magnetic_Run {
  const char* code;        // the control file CODE.pcr of the tests' data
  const char* parent;      // the parent group the files give
  const char* bns_name;    // the BNS symbol of the control file's group line
  const char* bns_number;
  std::vector<const char*> operators;  // every operator with its time reversal, as the magnetic CIF lists them
  std::array<double, 3> cell;
  const char* magnetic_atom;
  std::array<double, 3> moment;  // along the crystal axes
  std::vector<const char*> labels;
};

const Magnetic_Run runs[] = {
    {"p2m_magnetic_group", "P 1 2/m 1", "P 2'/m'", "10.46",
     {"x,y,z,+1", "-x,y,-z,-1", "-x,-y,-z,+1", "x,-y,z,-1"}, {5.0, 6.0, 7.0}, "Co", {1.0, 2.0, 0.5}, {"Co"}},
    {"lcmo_magnetic_group", "P n m a", "P n' m a'", "62.448",
     {"x,y,z,+1", "-x+1/2,-y,z+1/2,-1", "-x,y+1/2,-z,+1", "x+1/2,-y+1/2,-z+1/2,-1", "-x,-y,-z,+1",
      "x+1/2,y,-z+1/2,-1", "x,-y+1/2,z,+1", "-x+1/2,y+1/2,z+1/2,-1"},
     {5.4717, 7.7330, 5.4842}, "Mn", {0.0, 3.5, 0.0}, {"La", "Ca", "Mn", "O1", "O2"}},
};

// Runs qvrun on the control file of the tests' data in the test's scratch
// folder, its simulation's 2-theta range in the data file named; true when it ends well.
bool run_qvrun(const std::string& code, const std::string& data = "sim_in.dat") {
  const fs::path dir = suite_testing::scratch_path();
  fs::copy_file(fs::path(SUITE_TEST_DATA) / (code + ".pcr"), dir / (code + ".pcr"), fs::copy_options::overwrite_existing);
  std::ofstream(dir / data) << "   10.0 0.05 120.0\n";
  suite_testing::in_scratch_dir here;
  int status = -1;
  return runtime_system::execute_program_to_file(QVRUN_PROGRAM, {code}, "screen.log", &status) && status == 0;
}

std::string python_list(const std::vector<const char*>& texts) {
  std::string list = "[";
  for (const char* t : texts) list += std::string(list.size() > 1 ? ", " : "") + "\"" + t + "\"";
  return list + "]";
}

// A path as the shell that starts the check takes it whole.
std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// Every CIF and magnetic CIF of the scratch folder parses with gemmi, and
// with iotbx's strict reader where it is installed.
void expect_every_cif_parses() {
  const bool iotbx = suite_testing::have_python_module("iotbx.cif");
  int files = 0;
  for (const auto& entry : fs::directory_iterator(suite_testing::scratch_path())) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".cif" && ext != ".mcif") continue;
    ++files;
    EXPECT_EQ(suite_testing::python_check("import gemmi, sys\ngemmi.cif.read_file(sys.argv[1])\n", quoted(entry.path())),
              "")
        << entry.path().filename();
    if (iotbx) {
      EXPECT_EQ(suite_testing::python_check("import iotbx.cif, sys\niotbx.cif.reader(file_path=sys.argv[1], strict=True)\n",
                                            quoted(entry.path())),
                "")
          << entry.path().filename();
    }
  }
  EXPECT_GT(files, 0);
}

TEST(ExportsMagneticGroupRuns, MagneticAndStructureCifsCarryTheGroupCellAndMoments) {
  for (const Magnetic_Run& r : runs) {
    SCOPED_TRACE(r.code);
    ASSERT_TRUE(run_qvrun(r.code)) << suite_testing::read_file(suite_testing::scratch_path() / "screen.log");
    const std::string mcif = suite_testing::scratch_file(std::string(r.code) + "1.mcif");
    ASSERT_TRUE(fs::exists(mcif));

    // The suite's reader: the group, completed from the operators, the cell and the moment.
    latx_magnetic_structures::Cell_Type cell;
    latx_magnetic_groups::Magnetic_Space_Group_Type group;
    latx_magnetic_structures::mAtom_List_Type atoms;
    latx_magnetic_structures::Read_Magnetic_CIF(mcif, cell, group, atoms);
    ASSERT_FALSE(latx_magnetic_groups::err_magnetic) << latx_magnetic_groups::err_magnetic_mess;
    EXPECT_EQ(lsu::trim(group.name_bns), r.bns_name);
    EXPECT_EQ(lsu::trim(group.number_bns), r.bns_number);
    EXPECT_EQ(lsu::trim(group.parent_name), r.parent);
    ASSERT_EQ(group.multiplicity, static_cast<int>(r.operators.size()));
    for (const char* text : r.operators) {
      const std::string op(text);
      const std::size_t sign = op.rfind(',');
      latx_crystallographic_symmetry::Sym_Oper_Type expected;
      latx_crystallographic_symmetry::read_xsym(op.substr(0, sign), 1, expected.Rot_Mat, &expected.Transl);
      bool found = false;
      for (int k = 1; k <= group.multiplicity && !found; ++k) {
        const auto& o = group.ops(k);
        bool same = o.Rot_Mat == expected.Rot_Mat;
        for (int i = 0; i < 3 && same; ++i) {
          const float d = o.Transl[i] - expected.Transl[i];
          same = std::abs(d - std::round(d)) < 1e-4f;
        }
        found = same && (group.mag_ops(k).phase > 0) == (op.substr(sign + 1) == "+1");
      }
      EXPECT_TRUE(found) << op;
    }
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(cell.lengths[k], r.cell[k], 1e-4);
    ASSERT_EQ(atoms.natoms, static_cast<int>(r.labels.size()));
    for (int i = 1; i <= atoms.natoms; ++i) {
      const auto& a = atoms.atoms(i);
      EXPECT_EQ(lsu::trim(a.label), r.labels[static_cast<std::size_t>(i - 1)]);
      const bool magnetic = lsu::trim(a.label) == r.magnetic_atom;
      for (int k = 1; k <= 3; ++k)
        EXPECT_NEAR(a.fc_real(k, 1), magnetic ? r.moment[k - 1] : 0.0, 1e-5) << lsu::trim(a.label) << " m" << k;
    }

    if (!suite_testing::have_python_module("gemmi")) continue;
    // gemmi: the magnetic CIF's named block with its group, parent, cell and
    // moment; the structure CIF with the group of the positions.
    const std::string magnetic_check =
        "import gemmi, sys\n"
        "b = gemmi.cif.read_file(sys.argv[1])[-1]\n"
        "n = gemmi.cif.as_number\n"
        "s = gemmi.cif.as_string\n"
        "assert b.name == '" + std::string(r.code) + "1', b.name\n"
        "assert s(b.find_value('_parent_space_group_name_H-M')) == '" + r.parent + "'\n"
        "assert s(b.find_value('_magnetic_space_group.transform_from_parent_Pp_abc')) == 'a,b,c;0,0,0'\n"
        "assert s(b.find_value('_space_group.magn_name_BNS')) == \"" + r.bns_name + "\"\n"
        "assert s(b.find_value('_space_group.magn_number_BNS')) == '" + r.bns_number + "'\n"
        "ops = [s(v) for v in b.find_loop('_space_group_symop.magn_operation_xyz')]\n"
        "assert sorted(ops) == sorted(" + python_list(r.operators) + "), ops\n"
        "assert abs(n(b.find_value('_cell_length_a')) - " + std::to_string(r.cell[0]) + ") < 1e-4\n"
        "assert abs(n(b.find_value('_cell_length_c')) - " + std::to_string(r.cell[2]) + ") < 1e-4\n"
        "assert [s(v) for v in b.find_loop('_atom_site_label')] == " + python_list(r.labels) + "\n"
        "assert [s(v) for v in b.find_loop('_atom_site_moment_label')] == ['" + r.magnetic_atom + "']\n"
        "m = [n(b.find_loop('_atom_site_moment_crystalaxis_' + c)[0]) for c in 'xyz']\n"
        "assert max(abs(u - v) for u, v in zip(m, [" + std::to_string(r.moment[0]) + ", " +
        std::to_string(r.moment[1]) + ", " + std::to_string(r.moment[2]) + "])) < 1e-5, m\n";
    EXPECT_EQ(suite_testing::python_check(magnetic_check, mcif), "");
    const std::string structure_check =
        "import gemmi, sys\n"
        "b = gemmi.cif.read_file(sys.argv[1])[-1]\n"
        "s = gemmi.cif.as_string\n"
        "assert s(b.find_value('_symmetry_space_group_name_H-M')) == '" + std::string(r.parent) + "'\n"
        "assert gemmi.find_spacegroup_by_name('" + r.parent + "').hall.strip() == "
        "s(b.find_value('_symmetry_space_group_name_Hall')).strip()\n"
        "assert len(b.find_loop('_symmetry_equiv_pos_as_xyz')) == " + std::to_string(r.operators.size()) + "\n"
        "assert [s(v) for v in b.find_loop('_atom_site_label')] == " + python_list(r.labels) + "\n";
    EXPECT_EQ(suite_testing::python_check(structure_check, suite_testing::scratch_file(std::string(r.code) + ".cif")),
              "");
    expect_every_cif_parses();
  }
}

// Runs that once wrote CIF files gemmi could not read: phases without a name
// or of one name (blocks without a name, or of the same name), a phase whose
// species an earlier one listed (a loop without rows), a data file named with
// a blank (a block name cut by it); a magnetic-group phase and a
// propagation-vector phase whose anisotropic switch is set without an
// anisotropic atom (a loop without rows).
TEST(ExportsCifRuns, EveryCifOfTheRunParses) {
  if (!suite_testing::have_python_module("gemmi")) GTEST_SKIP() << "python3-gemmi absent";
  ASSERT_TRUE(run_qvrun("phase_names", "iron pattern.dat"))
      << suite_testing::read_file(suite_testing::scratch_path() / "screen.log");
  const std::string blocks =
      "import gemmi, sys\n"
      "d = gemmi.cif.read_file(sys.argv[1])\n"
      "assert [b.name for b in d] == ['global', 'phase_1', 'Iron', 'Iron_3'], [b.name for b in d]\n"
      "assert [len(b.find_loop('_atom_type_symbol')) for b in d] == [0, 1, 0, 0]\n"
      "assert [gemmi.cif.as_number(b.find_value('_cell_length_a')) for b in d[1:]] == [2.87, 2.9, 2.93]\n";
  EXPECT_EQ(suite_testing::python_check(blocks, suite_testing::scratch_file("phase_names.cif")), "");
  const std::string profile =
      "import gemmi, sys\n"
      "b = gemmi.cif.read_file(sys.argv[1]).sole_block()\n"
      "assert b.name == 'iron_pattern', b.name\n"
      "assert gemmi.cif.as_string(b.find_value('_pd_block_id')) == 'iron pattern'\n";
  EXPECT_EQ(suite_testing::python_check(profile, quoted(suite_testing::scratch_path() / "iron pattern_prof.cif")), "");
  ASSERT_TRUE(run_qvrun("magnetic_two_kinds", "magnetic_two_kinds.dat"))
      << suite_testing::read_file(suite_testing::scratch_path() / "screen.log");
  EXPECT_TRUE(fs::exists(suite_testing::scratch_path() / "magnetic_two_kinds1.mcif"));
  expect_every_cif_parses();
}

// A CIF of the job's name that no run wrote (the structure a control file was
// made from under the same name) is kept under a name of its own when the run
// writes its CIF report; a report of an earlier run is replaced.
TEST(ExportsCifRuns, TheReportKeepsAUsersCifOfItsName) {
  const fs::path dir = suite_testing::scratch_path();
  const std::string mine = "data_mine\n_cell_length_a 2.87\n";
  std::ofstream(dir / "phase_names.cif") << mine;
  ASSERT_TRUE(run_qvrun("phase_names", "iron pattern.dat")) << suite_testing::read_file(dir / "screen.log");
  EXPECT_EQ(suite_testing::read_file(dir / "phase_names.cif.orig"), mine);
  EXPECT_NE(suite_testing::read_file(dir / "screen.log")
                .find("The file phase_names.cif, which no run wrote, is kept as phase_names.cif.orig"),
            std::string::npos)
      << suite_testing::read_file(dir / "screen.log");
  const std::string report = suite_testing::read_file(dir / "phase_names.cif");
  EXPECT_NE(report.find("data_Iron"), std::string::npos);
  ASSERT_TRUE(run_qvrun("phase_names", "iron pattern.dat")) << suite_testing::read_file(dir / "screen.log");
  EXPECT_FALSE(fs::exists(dir / "phase_names.cif.orig1"));
  EXPECT_EQ(suite_testing::read_file(dir / "screen.log").find("which no run wrote"), std::string::npos);
  EXPECT_EQ(suite_testing::read_file(dir / "phase_names.cif.orig"), mine);
}

// The magnetic CIF in P1 of a propagation-vector phase: a named block that
// strict readers take, the parent group quoted, and each of the 64 sites of
// the magnetic cell (8 x 2 cells, two operators and the centre) under a
// label of its own, the atom's long label whole before its counter, where
// labels cut to eight characters named ten sites alike.
TEST(ExportsCifRuns, P1MagneticCifNamesItsBlockAndEverySiteOnce) {
  if (!suite_testing::have_python_module("gemmi")) GTEST_SKIP() << "python3-gemmi absent";
  ASSERT_TRUE(run_qvrun("p1_long_labels", "p1_long_labels.dat"))
      << suite_testing::read_file(suite_testing::scratch_path() / "screen.log");
  const std::string check =
      "import gemmi, sys\n"
      "b = gemmi.cif.read_file(sys.argv[1]).sole_block()\n"
      "s = gemmi.cif.as_string\n"
      "n = gemmi.cif.as_number\n"
      "assert b.name == 'p1_long_labels1', b.name\n"
      "assert s(b.find_value('_parent_space_group.name_H-M')) == 'P 21/c'\n"
      "labels = [s(v) for v in b.find_values('_atom_site_label')]\n"
      "assert labels == ['Fe12ab_%d' % i for i in range(1, 65)], labels\n"
      "assert [s(v) for v in b.find_values('_atom_site_moment_label')] == labels\n"
      "assert [n(b.find_value('_cell_length_' + c)) for c in 'abc'] == [10.0, 48.0, 7.0]\n"
      "sites = {tuple(round(n(b.find_values('_atom_site_fract_' + c)[i]), 4) for c in 'xyz') for i in range(64)}\n"
      "assert len(sites) == 64\n";
  EXPECT_EQ(suite_testing::python_check(check, suite_testing::scratch_file("p1_long_labels1.mcif")), "");
  expect_every_cif_parses();
}

// The equivalent isotropic U of an anisotropic atom in the structure CIF is
// that of the whole tensor in the cell's metric, U_eq = 1/3 sum_ij U^ij a*_i
// a*_j a_i.a_j, as cctbx gives it from the betas of the control file, in a
// monoclinic and a triclinic cell, where the mean of U11, U22 and U33 was
// written (0.01117 for 0.01075, 0.00808 for 0.00962); the U^ij of the
// anisotropic loop are cctbx's too.
TEST(ExportsCifRuns, UequivOfAnisotropicAtomsIsThatOfTheWholeTensor) {
  if (!suite_testing::have_python_module("cctbx")) GTEST_SKIP() << "python3-cctbx absent";
  using occupancy_cases::site;
  const struct {
    const char* name;
    const char* symbol;
    std::array<float, 6> cell;
    std::vector<site> atoms;
  } cases[] = {
      {"monoclinic", "P 1 21/c 1", {7.512f, 6.231f, 9.104f, 90, 112.5f, 90},
       {{"Fe1", "FE", 0.1234f, 0.2345f, 0.3456f, 1.0f, {0.00451f, 0.00483f, 0.00363f, 0.00046f, 0.00203f, -0.0003f}},
        {"O1", "O", 0.4321f, 0.1111f, 0.2222f, 1.0f, {0.01025f, 0.00915f, 0.00419f, -0.00091f, 0.00372f, 0.00113f}}}},
      {"triclinic", "P -1", {5.1f, 6.3f, 7.4f, 79.3f, 85.2f, 72.4f},
       {{"Cu1", "CU", 0.0f, 0.0f, 0.0f, 0.5f, {0.0062f, 0.0048f, 0.0031f, 0.0017f, -0.0009f, 0.0012f}},
        {"O1", "O", 0.21f, 0.33f, 0.17f, 1.0f, {0.0105f, 0.0071f, 0.0052f, 0.0031f, -0.0014f, 0.0020f}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = suite_testing::scratch_path();
    occupancy_cases::write_structure_file(dir, c.name, c.name, c.symbol, c.cell, c.atoms, -1, 0);
    occupancy_cases::run_qvrun_simulation(dir, c.name);
    if (HasFatalFailure()) return;
    std::string betas = "betas = [";
    for (const site& a : c.atoms) {
      betas += "(";
      for (const float b : a.beta) betas += std::to_string(b) + ", ";
      betas += "), ";
    }
    const std::string check = betas + "]\n" + R"(import gemmi, math, sys
from cctbx import adptbx, uctbx
b = gemmi.cif.read_file(sys.argv[1])[-1]
n = gemmi.cif.as_number
uc = uctbx.unit_cell([n(b.find_value('_cell_' + k)) for k in
                      ('length_a', 'length_b', 'length_c', 'angle_alpha', 'angle_beta', 'angle_gamma')])
ueq = [n(v) for v in b.find_values('_atom_site_U_iso_or_equiv')]
assert list(b.find_values('_atom_site_adp_type')) == ['Uani'] * len(betas)
aniso = [[n(v) for v in b.find_values('_atom_site_aniso_U_' + ij)] for ij in ('11', '22', '33', '12', '13', '23')]
for i, beta in enumerate(betas):
    u_star = [v / (2 * math.pi ** 2) for v in beta]
    want = adptbx.u_star_as_u_iso(uc, u_star)
    assert abs(ueq[i] - want) < 6e-6, (i, ueq[i], want)
    u_cif = adptbx.u_star_as_u_cif(uc, u_star)
    assert abs(sum(u_cif[:3]) / 3 - want) > 2e-4, 'the cell does not tell the mean of the diagonal from Ueq'
    assert all(abs(aniso[k][i] - u_cif[k]) < 6e-6 for k in range(6)), (i, [a[i] for a in aniso], u_cif)
)";
    EXPECT_EQ(suite_testing::python_check(check, (dir / (std::string(c.name) + ".cif")).string()), "");
  }
}

// An anisotropic atom whose control file gives it a B beside its betas is
// exported with the tensor its structure factor takes, exp(-B s^2) among
// it: U = U(betas) + B / (8 pi^2) on the metric's isotropic tensor, as cctbx
// adds them, in the structure CIF (U^ij and Ueq) and in the SHELX file, where
// B was left out (Fe1's U11 0.01100 for 0.02620, Ueq 0.01075 for 0.02595).
// The run of the atoms with that whole tensor in their betas and B = 0
// computes the same structure factors.
TEST(ExportsCifRuns, AnAtomWithBetasAndBIsExportedWithTheTensorOfItsStructureFactor) {
  if (!suite_testing::have_python_module("iotbx.shelx")) GTEST_SKIP() << "python3-cctbx absent";
  using occupancy_cases::site;
  const std::array<float, 6> cell = {7.512f, 6.231f, 9.104f, 90, 112.5f, 90};
  const std::vector<site> atoms = {
      {"Fe1", "FE", 0.1234f, 0.2345f, 0.3456f, 1.0f, {0.00451f, 0.00483f, 0.00363f, 0.00046f, 0.00203f, -0.0003f}, 1.2f},
      {"O1", "O", 0.4321f, 0.1111f, 0.2222f, 1.0f, {0.01025f, 0.00915f, 0.00419f, -0.00091f, 0.00372f, 0.00113f}, 0.0f}};
  const fs::path dir = suite_testing::scratch_path();
  occupancy_cases::write_structure_file(dir, "with_b", "with_b", "P 1 21/c 1", cell, atoms, -1, 2);
  occupancy_cases::run_qvrun_simulation(dir, "with_b");
  if (HasFatalFailure()) return;
  std::string given = "given = [";
  for (const site& a : atoms) {
    given += "((";
    for (const float b : a.beta) given += std::to_string(b) + ", ";
    given += "), " + std::to_string(a.b_with_betas) + "), ";
  }
  const std::string check = given + "]\n" + R"(import gemmi, math, sys
from cctbx import adptbx, uctbx
from iotbx import shelx, builders
b = gemmi.cif.read_file(sys.argv[1] + '.cif')[-1]
n = gemmi.cif.as_number
uc = uctbx.unit_cell([n(b.find_value('_cell_' + k)) for k in
                      ('length_a', 'length_b', 'length_c', 'angle_alpha', 'angle_beta', 'angle_gamma')])
ueq = [n(v) for v in b.find_values('_atom_site_U_iso_or_equiv')]
aniso = [[n(v) for v in b.find_values('_atom_site_aniso_U_' + ij)] for ij in ('11', '22', '33', '12', '13', '23')]
builder = builders.crystal_structure_builder()
p = shelx.crystal_symmetry_parser(shelx.command_stream(file=open(sys.argv[1] + '.ins')), builder=builder)
shelx.atom_parser(p.filtered_commands(), builder=builder, strictly_shelxl=False).parse()
ins = builder.structure.scatterers()
for i, (beta, biso) in enumerate(given):
    u_star = [v / (2 * math.pi ** 2) + w for v, w in zip(beta, adptbx.u_iso_as_u_star(uc, adptbx.b_as_u(biso)))]
    want = adptbx.u_star_as_u_cif(uc, u_star)
    assert abs(ueq[i] - adptbx.u_star_as_u_iso(uc, u_star)) < 6e-6, (i, ueq[i], adptbx.u_star_as_u_iso(uc, u_star))
    assert all(abs(aniso[k][i] - want[k]) < 6e-6 for k in range(6)), (i, [a[i] for a in aniso], want)
    got = adptbx.u_star_as_u_cif(uc, ins[i].u_star)
    assert ins[i].flags.use_u_aniso() and all(abs(g - w) < 2e-5 for g, w in zip(got, want)), (i, got, want)
)";
  EXPECT_EQ(suite_testing::python_check(check, (dir / "with_b").string()), "");

  // The same atoms with the whole tensor in their betas, B / 4 G* added (G* the reciprocal metric), and B = 0.
  const double pi = std::acos(-1.0), beta_angle = cell[4] * pi / 180.0, sin_b = std::sin(beta_angle);
  const std::array<double, 6> g_star = {1 / std::pow(cell[0] * sin_b, 2), 1 / std::pow(cell[1], 2),
                                        1 / std::pow(cell[2] * sin_b, 2), 0,
                                        -std::cos(beta_angle) / (cell[0] * cell[2] * sin_b * sin_b), 0};
  std::vector<site> whole = atoms;
  for (site& a : whole) {
    for (int k = 0; k < 6; ++k) a.beta[std::size_t(k)] += float(a.b_with_betas / 4 * g_star[std::size_t(k)]);
    a.b_with_betas = 0.0f;
  }
  occupancy_cases::write_structure_file(dir, "in_betas", "with_b", "P 1 21/c 1", cell, whole, -1, 2);
  occupancy_cases::run_qvrun_simulation(dir, "in_betas");
  if (HasFatalFailure()) return;
  // The structure factors of the two runs, in their reflection files for a Fourier map: h k l F and phase.
  const auto structure_factors = [&](const std::string& name) {
    std::istringstream lines(suite_testing::read_file(dir / (name + ".fou")));
    std::vector<double> values;
    for (std::string line; std::getline(lines, line);) {
      std::istringstream words(line);
      for (double v; words >> v;) values.push_back(v);
    }
    return values;
  };
  const std::vector<double> a = structure_factors("with_b"), b = structure_factors("in_betas");
  ASSERT_GT(a.size(), 1000u);
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], 2e-5 + 1e-4 * std::abs(a[i])) << i;
}

// The structure CIF of a magnetic phase that is no magnetic-group phase
// gives its atoms the element of their magnetic form factors (MFE3 is Fe,
// MCO2 Co, MMN2 Mn): gemmi takes each for an element, and the calculator
// reads the file with those species.
TEST(ExportsCifRuns, MagneticFormFactorsGiveTheirElementsInTheStructureCif) {
  if (!suite_testing::have_python_module("gemmi")) GTEST_SKIP() << "python3-gemmi absent";
  const struct {
    const char* code;
    std::vector<const char*> species;
  } cases[] = {{"p1_long_labels", {"Fe"}}, {"magnetic_two_kinds", {"Co", "Mn"}}};
  for (const auto& c : cases) {
    ASSERT_TRUE(run_qvrun(c.code, std::string(c.code) + ".dat"))
        << suite_testing::read_file(suite_testing::scratch_path() / "screen.log");
    const std::string check = "import gemmi, sys\n"
                              "d = gemmi.cif.read_file(sys.argv[1])\n"
                              "s = [gemmi.cif.as_string(v) for b in d for v in b.find_values('_atom_site_type_symbol')]\n"
                              "assert s == " + python_list(c.species) + ", s\n"
                              "assert all(gemmi.Element(x).atomic_number > 0 for x in s), s\n";
    const std::string cif = std::string(c.code) + ".cif";
    EXPECT_EQ(suite_testing::python_check(check, suite_testing::scratch_file(cif)), "") << c.code;
    suite_testing::in_scratch_dir here;
    std::ofstream("read.cfl") << "READ_CIF " << cif << "\nATOM_LIST\n";
    int status = -1;
    ASSERT_TRUE(runtime_system::execute_program_to_file(TABULON_PROGRAM, {"read.cfl"}, "tabulon.txt", &status));
    const std::string listing = suite_testing::read_file("tabulon.txt");
    EXPECT_EQ(status, 0) << c.code << "\n" << listing;
    EXPECT_EQ(listing.find("incorrect atomic symbol"), std::string::npos) << c.code << "\n" << listing;
    EXPECT_NE(listing.find(std::string(" ") + c.species.front() + "       0."), std::string::npos)
        << c.code << "\n" << listing;
  }
}

// The geometry CIF of a run with the distances and angles asked (Jdi 3,
// Rpa -1) up to 3 A, its two oxygens named OxygA1 and OxygB2, whose first
// four characters agree: gemmi reads its data block, names each atom by its label
// whole, and gives each bond length and angle it holds from the cell and the
// positions of the structure file of the step, digit for digit to the five
// decimals written, before the refinement (the positions as typed) and after
// it (the refined cell); the O3-O3-O3 angle of the oxygens on a line along b
// is 180 degrees, as written. Angles held in single precision were off in
// their last digit for half of the angles of the start (176.99396 where the
// structure gives 176.993944).
TEST(ExportsCifRuns, TheGeometryCifNamesEachAtomWholeWithTheDistancesAndAnglesOfTheStructure) {
  if (!suite_testing::have_python_module("gemmi")) GTEST_SKIP() << "python3-gemmi absent";
  for (const char* cycles : {"  0", " 25"}) {
    SCOPED_TRACE(std::string("cycles ") + cycles);
    const fs::path dir = suite_testing::scratch_path();
    fs::copy_file(fs::path(SUITE_TEST_DATA) / "PBSO4.CWN", dir / "PBSO4.CWN", fs::copy_options::overwrite_existing);
    std::string pcr = suite_testing::read_file(fs::path(SUITE_TEST_DATA) / "pbso4_distances.pcr");
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"\n   0   1   0   0   0   0\n", "\n   0   1   0  -1   0   0\n"},
                                   {"\nO1     O  ", "\nOxygA1 O  "}, {"\nO2     O  ", "\nOxygB2 O  "},
                                   {"      3.0000      2.0000        BVS", "      3.0000      3.0000        BVS"},
                                   {"\n 25  0.10", "\n" + std::string(cycles) + "  0.10"}}) {
      const auto at = pcr.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      pcr.replace(at, from.size(), to);
    }
    std::ofstream(dir / "geometry.pcr") << pcr;
    {
      suite_testing::in_scratch_dir here;
      int status = -1;
      ASSERT_TRUE(runtime_system::execute_program_to_file(QVRUN_PROGRAM, {"geometry"}, "screen.log", &status));
      ASSERT_EQ(status, 0) << suite_testing::read_file("screen.log");
    }
    const std::string check = R"(import sys, re, gemmi
cif, cfl = sys.argv[1], sys.argv[2]
number = lambda text: float(text.split('(')[0])
# the value rounded to the decimals of the written text
def rounded_as(value, text):
    t = text.split('(')[0]
    return '%.*f' % (len(t.split('.')[1]) if '.' in t else 0, value)
cell, sites = None, {}
for line in open(cfl):
    w = line.split()
    if w and w[0] == 'Cell':
        cell = gemmi.UnitCell(*[number(v) for v in w[1:7]])
    if w and w[0] == 'Atom':
        sites[w[1]] = [number(v) for v in w[3:6]]
assert sorted(sites) == ['O3', 'OxygA1', 'OxygB2', 'Pb', 'S'], sites
b = gemmi.cif.read(cif).sole_block()
assert b.name == 'geometry_1', b.name
s = gemmi.cif.as_string
ops = [gemmi.Op(s(v)) for v in b.find_values('_symmetry_equiv_pos_as_xyz')]
assert len(ops) == 8, ops
def place(label, code):
    n, t = s(code).split('_')
    x = ops[int(n) - 1].apply_to_xyz(sites[label])
    return cell.orthogonalize(gemmi.Fractional(*[x[m] + int(t[m]) - 5 for m in range(3)]))
bonds = b.find(['_geom_bond_atom_site_label_1', '_geom_bond_atom_site_label_2', '_geom_bond_distance',
                '_geom_bond_site_symmetry_2'])
labels = {s(r[0]) for r in bonds} | {s(r[1]) for r in bonds}
assert labels == set(sites), labels
for r in bonds:
    d = place(s(r[1]), r[3]).dist(place(s(r[0]), '1_555'))
    assert rounded_as(d, s(r[2])) == s(r[2]).split('(')[0], (list(r), d)
angles = b.find(['_geom_angle_atom_site_label_1', '_geom_angle_atom_site_label_2', '_geom_angle_atom_site_label_3',
                 '_geom_angle', '_geom_angle_site_symmetry_1', '_geom_angle_site_symmetry_3'])
assert len(angles) > 50, len(angles)
straight = 0
for r in angles:
    assert {s(r[0]), s(r[1]), s(r[2])} <= set(sites), list(r)
    a = gemmi.calculate_angle(place(s(r[0]), r[4]), place(s(r[1]), '1_555'), place(s(r[2]), r[5])) * 57.29577951308232
    assert rounded_as(a, s(r[3])) == s(r[3]).split('(')[0], (list(r), a)
    straight += (s(r[0]), s(r[1]), s(r[2]), s(r[3])) == ('O3', 'O3', 'O3', '180.00000')
assert straight == 1, straight
)";
    EXPECT_EQ(suite_testing::python_check(check, (dir / "geometry_1_dis.cif").string() + " " +
                                                     (dir / "geometry_1.cfl").string()),
              "");
  }
}

// With the optimised calculation modes (Opt 1), whose cycles compute no
// Bragg R-factor, the rewritten control file gives the phase's R_Bragg of
// the final listing, where it gave 0.00; a run without them gives that of
// its last cycle, as before.
TEST(ExportsCifRuns, TheControlFileOfAnOptimisedRunGivesTheBraggRFactorOfTheListing) {
  for (const char* opt : {"0", "1"}) {
    SCOPED_TRACE(std::string("Opt ") + opt);
    const fs::path dir = suite_testing::scratch_path();
    fs::copy_file(fs::path(SUITE_TEST_DATA) / "PBSO4.CWN", dir / "PBSO4.CWN", fs::copy_options::overwrite_existing);
    std::string pcr = suite_testing::read_file(fs::path(SUITE_TEST_DATA) / "pbso4.pcr");
    const std::string flags = "!Nph Dum Ias Nre Cry Opt Aut\n   1   0   0   0   0   0   1\n";
    ASSERT_NE(pcr.find(flags), std::string::npos);
    pcr.replace(pcr.find(flags), flags.size(),
                std::string("!Nph Dum Ias Nre Cry Opt Aut\n   1   0   0   0   0   ") + opt + "   1\n");
    std::ofstream(dir / "opt.pcr") << pcr;
    {
      suite_testing::in_scratch_dir here;
      int status = -1;
      ASSERT_TRUE(runtime_system::execute_program_to_file(QVRUN_PROGRAM, {"opt"}, "screen.log", &status));
      ASSERT_EQ(status, 0) << suite_testing::read_file("screen.log");
    }
    const std::string listing = suite_testing::read_file(dir / "opt.out");
    const std::string label = opt == std::string("1") ? " => Bragg R-factor:" : " =>    Bragg R-factor:";
    const auto at = listing.rfind(label);
    ASSERT_NE(at, std::string::npos);
    const double final_r = std::stod(listing.substr(at + label.size(), 10));
    const std::string written = suite_testing::read_file(dir / "opt.pcr");
    const std::string comment = "==> Current R_Bragg for Pattern#  1:";
    const auto c = written.find(comment);
    ASSERT_NE(c, std::string::npos) << written;
    EXPECT_GT(final_r, 1.0);
    EXPECT_NEAR(std::stod(written.substr(c + comment.size(), 9)), final_r, 0.02) << written.substr(c, 60);
  }
}

// A colour asked in an atom's comment is written as its four numbers in the
// viewer file whether a BOND or CONN request follows it or not, where one
// followed by a request was written as its words (COLOR BLUE) that the
// viewer does not read; the request keeps its own line.
TEST(ExportsCifRuns, TheViewerFileGivesAColourFollowedByARequestAsNumbers) {
  const fs::path dir = suite_testing::scratch_path();
  fs::copy_file(fs::path(SUITE_TEST_DATA) / "PBSO4.CWN", dir / "PBSO4.CWN", fs::copy_options::overwrite_existing);
  std::string pcr = suite_testing::read_file(fs::path(SUITE_TEST_DATA) / "pbso4.pcr");
  for (const auto& [from, to] :
       {std::pair<std::string, std::string>{"O1     O      -0.09500  0.25000  0.60000  0.79000   0.50000   0   0   0    0  ",
                                            "O1     O      -0.09500  0.25000  0.60000  0.79000   0.50000   0   0   0    0  "
                                            "#COLOR BLUE BOND S O 0 1.6"},
        {"O2     O       0.18100  0.25000  0.54300  0.79000   0.50000   0   0   0    0  ",
         "O2     O       0.18100  0.25000  0.54300  0.79000   0.50000   0   0   0    0  # color green CONN S O 0 1.7"},
        {"S      S       0.06300  0.25000  0.68600  0.79000   0.50000   0   0   0    0  ",
         "S      S       0.06300  0.25000  0.68600  0.79000   0.50000   0   0   0    0  # COLOR YELLOW"}}) {
    const auto at = pcr.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    pcr.replace(at, from.size(), to);
  }
  std::ofstream(dir / "colours.pcr") << pcr;
  {
    suite_testing::in_scratch_dir here;
    int status = -1;
    ASSERT_TRUE(runtime_system::execute_program_to_file(QVRUN_PROGRAM, {"colours"}, "screen.log", &status));
    ASSERT_EQ(status, 0) << suite_testing::read_file("screen.log");
  }
  const std::string tdw = suite_testing::read_file(dir / "colours1.tdw");
  auto atom_line = [&](const std::string& label) {
    const auto at = tdw.find("ATOM " + label + " ");
    return at == std::string::npos ? std::string() : tdw.substr(at, tdw.find('\n', at) - at);
  };
  EXPECT_TRUE(atom_line("S").ends_with("COLOR  1.00 1.00 0.00 1.00")) << tdw;
  EXPECT_TRUE(atom_line("O1").ends_with("COLOR  0.00 0.00 1.00 1.00")) << tdw;
  EXPECT_TRUE(atom_line("O2").ends_with("color  0.00 1.00 0.00 1.00")) << tdw;
  EXPECT_NE(tdw.find("\nBOND S O 0 1.6"), std::string::npos) << tdw;
  EXPECT_NE(tdw.find("\nCONN S O 0 1.7"), std::string::npos) << tdw;
  EXPECT_EQ(tdw.find("BLUE"), std::string::npos) << tdw;
}

// The structure file of the distance step gives an anisotropic atom the B of
// its whole tensor, 8 pi^2 Ueq = (4/3) sum beta_ii a_i^2 + B in an
// orthorhombic cell, where it gave its B alone (0.5 for O3 of PbSO4 with
// betas that add 1.1775); the isotropic atoms keep their B.
TEST(ExportsCifRuns, TheDistanceStepStructureGivesAnAnisotropicAtomTheBOfItsTensor) {
  const fs::path dir = suite_testing::scratch_path();
  fs::copy_file(fs::path(SUITE_TEST_DATA) / "PBSO4.CWN", dir / "PBSO4.CWN", fs::copy_options::overwrite_existing);
  std::string pcr = suite_testing::read_file(fs::path(SUITE_TEST_DATA) / "pbso4_distances.pcr");
  for (const auto& [from, to] : {std::pair<std::string, std::string>{
                                     "O3     O       0.08500  0.02600  0.80600  0.79000   1.00000   0   0   0    3  \n"
                                     "                  0.00     0.00     0.00     0.00      0.00\n",
                                     "O3     O       0.08500  0.02600  0.80600  0.50000   1.00000   0   0   2    3  \n"
                                     "                  0.00     0.00     0.00     0.00      0.00\n"
                                     "    0.00500  0.00800  0.00600  0.00000  0.00100   0.00000\n"
                                     "       0.00     0.00     0.00     0.00     0.00      0.00\n"},
                                 {"\n 25  0.10", "\n  0  0.10"}}) {
    const auto at = pcr.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    pcr.replace(at, from.size(), to);
  }
  std::ofstream(dir / "aniso.pcr") << pcr;
  {
    suite_testing::in_scratch_dir here;
    int status = -1;
    ASSERT_TRUE(runtime_system::execute_program_to_file(QVRUN_PROGRAM, {"aniso"}, "screen.log", &status));
    ASSERT_EQ(status, 0) << suite_testing::read_file("screen.log");
  }
  const std::string cfl = suite_testing::read_file(dir / "aniso_1.cfl");
  auto b_of = [&](const std::string& label) {
    const auto at = cfl.find("Atom " + label + " ");
    if (at == std::string::npos) return -1.0;
    return std::stod(cfl.substr(at + 60, 12));
  };
  const double a = 8.48, b = 5.398, c = 6.958;
  const double expected = 4.0 / 3.0 * (0.005 * a * a + 0.008 * b * b + 0.006 * c * c) + 0.5;
  EXPECT_NEAR(b_of("O3"), expected, 2e-3) << cfl;
  EXPECT_NEAR(b_of("O1"), 0.79, 1e-5) << cfl;
}

// The control file of a square net in P 4/n (a = 4, c = 8 A) with the
// distances and angles asked (Jdi 3) within 3 A, of the atoms given (the
// lines of the atom block), in the scratch folder with its pattern; qvrun run on
// it (status 0).
void run_square_net(const std::string& atom_lines, int nat) {
  const fs::path dir = suite_testing::scratch_path();
  fs::copy_file(fs::path(SUITE_TEST_DATA) / "PBSO4.CWN", dir / "PBSO4.CWN", fs::copy_options::overwrite_existing);
  std::string pcr = suite_testing::read_file(fs::path(SUITE_TEST_DATA) / "pbso4_distances.pcr");
  const std::string atoms = pcr.substr(pcr.find("P n m a "), pcr.find("!-------> Profile") - pcr.find("P n m a "));
  const std::string species = pcr.substr(pcr.find("!  N_cations"), pcr.find("!\nP n m a ") - pcr.find("!  N_cations"));
  const std::string phase_line = "   " + std::to_string(nat) + "   0   0   0   0   0   0        100.0000";
  for (const auto& [from, to] :
       {std::pair<std::string, std::string>{"   5   0   0   0   0   0   0       1213.0400", phase_line},
        {"\n 25  0.10", "\n  0  0.10"},
        {"      3.0000      2.0000        BVS", "      3.0000      3.0000           "},
        {species, ""},
        {atoms, "P 4/n                    <--Space group symbol\n"
                "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n" + atom_lines},
        {"   8.480000   5.398000   6.958000", "   4.000000   4.000000   8.000000"}}) {
    const auto at = pcr.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    pcr.replace(at, from.size(), to);
  }
  std::ofstream(dir / "square.pcr") << pcr;
  suite_testing::in_scratch_dir here;
  int status = -1;
  ASSERT_TRUE(runtime_system::execute_program_to_file(QVRUN_PROGRAM, {"square"}, "screen.log", &status));
  ASSERT_EQ(status, 0) << suite_testing::read_file("screen.log");
}

const std::string Square_Fe = "Fe     FE      0.00000  0.00000  0.00000  0.79000   0.25000   0   0   0    0\n"
                              "                  0.00     0.00     0.00     0.00      0.00\n";

// The restraints file of a run with the distances and angles asked (Jdi 3)
// of a square net, Fe at 0,0,0 of P 4/n with its neighbours at 2 and 2.83 A:
// every angle of 45 degrees, the bound of its angle lines, is listed, in both
// orders of a pair, where those that double precision put a hair below the
// bound were dropped (12 of the 24).
TEST(ExportsCifRuns, TheRestraintsOfASquareNetListEveryAngleAtTheBound) {
  run_square_net(Square_Fe, 1);
  std::map<std::string, int> angles;
  std::istringstream lines(suite_testing::read_file(suite_testing::scratch_path() / "LATX_Restraints_1.tpcr"));
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("Fe      Fe     Fe ", 0) == 0) ++angles[line.substr(line.size() - 14, 7)];
  EXPECT_EQ(angles, (std::map<std::string, int>{{"  45.00", 24}, {"  90.00", 8}}));
}

// The same net with an oxygen at 0.10 0.95 0, whose images 0.60 0.45 0 and
// -0.60 -0.45 0 (by x+1/2,y+1/2,-z and -x+1/2,-y+1/2,z and a translation) lie
// exactly 3 A, the distance limit Max_dst, from Fe (2.4^2 + 1.8^2 = 3^2): the
// distance file lists both around Fe, and the restraints file their
// distance, where single precision put both a hair beyond the limit and
// dropped them.
TEST(ExportsCifRuns, TheDistancesOfASquareNetListEveryNeighbourAtTheLimit) {
  run_square_net(Square_Fe + "Oxyg2_ O       0.10000  0.95000  0.00000  0.79000   1.00000   0   0   0    0\n"
                             "                  0.00     0.00     0.00     0.00      0.00\n",
                 2);
  const std::string dis = suite_testing::read_file(suite_testing::scratch_path() / "square_1.dis");
  const std::size_t fe = dis.find("to atom:  Fe"), oxygen = dis.find("to atom: Oxyg2_");
  ASSERT_TRUE(fe != std::string::npos && oxygen != std::string::npos) << dis;
  const std::string around_fe = dis.substr(fe, oxygen - fe);
  int at_limit = 0;
  for (std::size_t at = around_fe.find("( Fe   )-(Oxyg2_): 3.00000"); at != std::string::npos;
       at = around_fe.find("( Fe   )-(Oxyg2_): 3.00000", at + 1))
    ++at_limit;
  EXPECT_EQ(at_limit, 2) << around_fe;
  EXPECT_NE(suite_testing::read_file(suite_testing::scratch_path() / "LATX_Restraints_1.tpcr")
                .find("DFIX   3.00000  0.00000  Fe  Oxyg2_"),
            std::string::npos);
}

// A control file of the suite's tests or examples, run with every CIF output on.
struct Sweep_Run {
  const char* folder;  // from the root of the source tree; every file of it is copied
  const char* code;
  const char* simulation_data;     // when given, the patterns made simulations over the range written to this file
  std::vector<const char*> extra;  // files of other folders that the run reads
};

const Sweep_Run sweep_runs[] = {
    {"examples/pbso4", "pbso4", nullptr, {}},
    {"examples/pbso4", "pbso4x", nullptr, {}},
    {"refinement/console/program/tests/data", "pbso4_matching", nullptr, {"examples/pbso4/PBSO4.CWN"}},
    {"refinement/console/program/tests/data", "rigid_kinds", nullptr, {}},
    {"refinement/core/tests/data", "annealing", nullptr, {"refinement/run/driver/tests/data/annealing1.hkl"}},
    {"refinement/core/tests/data", "magnetic", "magnetic.dat", {}},
    {"refinement/core/tests/data", "magnetic_lines", "magnetic_lines.dat", {}},
    {"refinement/core/tests/data", "modes", "modes.dat", {}},
    {"refinement/core/tests/data", "molecule", "molecule.dat", {}},
    {"refinement/core/tests/data", "nuclear", "nuclear.dat", {}},
    {"refinement/core/tests/data", "operators", "operators.dat", {}},
    {"refinement/core/tests/data", "restraints", "restraints.dat", {}},
    {"refinement/core/tests/data", "special", "special.dat", {}},
    {"refinement/exports/tests/data", "lcmo_magnetic_group", "sim_in.dat", {}},
    {"refinement/exports/tests/data", "p2m_magnetic_group", "sim_in.dat", {}},
    {"refinement/exports/tests/data", "magnetic_two_kinds", "magnetic_two_kinds.dat", {}},
    {"refinement/exports/tests/data", "p1_long_labels", "p1_long_labels.dat", {}},
    {"refinement/exports/tests/data", "phase_names", "iron pattern.dat", {}},
    {"refinement/exports/tests/data", "pbso4_distances", nullptr, {}},
    {"refinement/gui/tests/data", "sx", nullptr, {}},
    {"refinement/run/driver/tests/data", "annealing", nullptr, {}},
    {"refinement/run/driver/tests/data", "cw_neutron", nullptr, {}},
    {"refinement/run/driver/tests/data", "cw_xray", nullptr, {}},
    {"refinement/run/driver/tests/data", "edx", nullptr, {}},
    {"refinement/run/driver/tests/data", "flipping", nullptr, {}},
    {"refinement/run/driver/tests/data", "laue", nullptr, {}},
    {"refinement/run/driver/tests/data", "sxtal", nullptr, {}},
};

std::vector<std::string> words_of(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The control file with Rpa -1 (the CIF report and the profile CIF), at
// most one cycle, and, for a simulation, each pattern's Job 0 or 1 made 2 or 3.
std::string with_cif_outputs(const std::string& text, bool simulation) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    if (lines[i].empty() || lines[i][0] != '!') continue;
    const std::vector<std::string> head = words_of(lines[i].substr(1));
    std::vector<std::string> values = words_of(lines[i + 1]);
    if (head.empty() || values.empty()) continue;
    bool changed = false;
    if (const auto rpa = std::find(head.begin(), head.end(), "Rpa"); rpa != head.end() && head.size() == values.size()) {
      values[static_cast<std::size_t>(rpa - head.begin())] = "-1";
      changed = true;
    }
    if (head[0] == "NCY" && values[0] != "0") values[0] = "1", changed = true;
    if (head[0] == "Job" && simulation && (values[0] == "0" || values[0] == "1"))
      values[0] = values[0] == "0" ? "2" : "3", changed = true;
    if (!changed) continue;
    std::string line;
    for (const std::string& v : values) line += "  " + v;
    lines[i + 1] = line;
  }
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

// Every CIF and magnetic CIF that these runs write is read by gemmi and by
// iotbx's strict reader, and holds what the run's listing gives: the cell of
// each phase (the magnetic cell of a P1 magnetic CIF a multiple of it), a
// group name that names the listed operators, each site label once and no
// number that is not finite or that overflowed its field.
TEST(ExportsCifRuns, EveryCifOfTheSuitesControlFilesParsesAndAgreesWithTheListing) {
  if (!suite_testing::have_python_module("gemmi") || !suite_testing::have_python_module("iotbx.cif"))
    GTEST_SKIP() << "python3-gemmi or python3-cctbx absent";
  const std::string check = suite_testing::read_file(fs::path(SUITE_TEST_DATA) / "check_cif_files.py");
  const fs::path root(SUITE_SOURCE_ROOT);
  for (const Sweep_Run& r : sweep_runs) {
    SCOPED_TRACE(std::string(r.folder) + "/" + r.code);
    const fs::path dir = suite_testing::scratch_path() / (std::string(r.folder) + "/" + r.code);
    fs::create_directories(dir);
    for (const auto& entry : fs::directory_iterator(root / r.folder))
      if (entry.is_regular_file()) fs::copy_file(entry.path(), dir / entry.path().filename());
    for (const char* extra : r.extra)
      fs::copy_file(root / extra, dir / fs::path(extra).filename(), fs::copy_options::overwrite_existing);
    const std::string pcr = std::string(r.code) + ".pcr";
    const std::string control = with_cif_outputs(suite_testing::read_file(dir / pcr), r.simulation_data != nullptr);
    std::ofstream(dir / pcr) << control;
    if (r.simulation_data) std::ofstream(dir / r.simulation_data) << "   10.0 0.05 120.0\n";
    // the files the run writes: those not in the folder before it
    std::vector<fs::path> before;
    for (const auto& entry : fs::directory_iterator(dir)) before.push_back(entry.path());
    int status = -1;
    {
      const fs::path here = fs::current_path();
      fs::current_path(dir);
      runtime_system::execute_program_to_file(QVRUN_PROGRAM, {r.code}, "screen.log", &status);
      fs::current_path(here);
    }
    ASSERT_EQ(status, 0) << suite_testing::read_file(dir / "screen.log");
    std::string files = quoted(dir / (std::string(r.code) + ".out"));
    int written = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
      const std::string ext = entry.path().extension().string();
      if ((ext == ".cif" || ext == ".mcif") && std::find(before.begin(), before.end(), entry.path()) == before.end()) {
        files += " " + quoted(entry.path());
        ++written;
      }
    }
    EXPECT_GT(written, 0);
    const std::string faults = suite_testing::python_check(check, files);
    EXPECT_EQ(faults, "");
    if (faults.empty()) fs::remove_all(dir);  // a run's files are kept only when they show a fault
  }
}

}  // namespace
