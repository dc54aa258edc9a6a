// The CIF files of qvrun runs whose phase is described by a magnetic space
// group (Jbt 10, Isy 2): the magnetic CIF and the structure CIF of each run,
// read by gemmi (an independent parser) and by the suite's magnetic CIF
// reader, with the run's group, parent group, cell and moments.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "latx_crystallographic_symmetry.h"
#include "latx_magnetic_groups.h"
#include "latx_magnetic_structures.h"
#include "latx_string_utilities.h"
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

// Runs qvrun on the control file in the test's scratch folder; true when it ends well.
bool run_qvrun(const std::string& code) {
  const fs::path dir = suite_testing::scratch_path();
  for (const std::string& file : {code + ".pcr", std::string("sim_in.dat")})
    fs::copy_file(fs::path(SUITE_TEST_DATA) / file, dir / file, fs::copy_options::overwrite_existing);
  suite_testing::in_scratch_dir here;
  int status = -1;
  return runtime_system::execute_program_to_file(QVRUN_PROGRAM, {code}, "screen.log", &status) && status == 0;
}

std::string python_list(const std::vector<const char*>& texts) {
  std::string list = "[";
  for (const char* t : texts) list += std::string(list.size() > 1 ? ", " : "") + "\"" + t + "\"";
  return list + "]";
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
    // Every CIF of the run parses.
    for (const auto& entry : fs::directory_iterator(suite_testing::scratch_path())) {
      const std::string ext = entry.path().extension().string();
      if (ext != ".cif" && ext != ".mcif") continue;
      EXPECT_EQ(suite_testing::python_check("import gemmi, sys\ngemmi.cif.read_file(sys.argv[1])\n", entry.path().string()),
                "")
          << entry.path().filename();
    }
  }
}

}  // namespace
