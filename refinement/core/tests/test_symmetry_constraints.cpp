// The constraints applied at the end of a reading: instructions of the phase
// name and command lines, cell codewords by Laue class, atoms on one site and
// opposite propagation vectors.
#include <gtest/gtest.h>

#include <string>

#include "control_defaults.h"
#include "control_model.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_string_utilities.h"
#include "run_dimensions.h"
#include "symmetry_constraints.h"
#include "work_arrays.h"

namespace lsu = latx_string_utilities;
namespace rd = run_dimensions;
namespace sym = latx_crystallographic_symmetry;
using namespace control_model;

namespace {

// One phase of the group with automatic numbering on.
class Symmetry_Constraints_Test : public testing::Test {
 protected:
  void SetUp() override {
    rd::NUM_PATT = 1;
    control_defaults::Reset_Control_Defaults();
    Job_Options.Aut = true;
    Job_Options.Nph = 1;
    Phase_Patterns(1, 1).Cont = 1;
  }
  static void phase(const char* group, int laue, int nat) {
    Phase_Type& ph = Phases(1);
    sym::Set_SpaceGroup(group, ph.Space_Group);
    ph.Laue = laue;
    ph.Nat = nat;
    latx_crystal_metrics::set_crystal_cell({5.0f, 5.0f, 5.0f}, {90.0f, 90.0f, 90.0f}, Cells.Phase_Cell(1), "A");
  }
  static void atom(int i, const char* label, const char* typ, vec3<float> x, int n_t = 0) {
    Atom_Type& a = Atoms(i);
    lsu::assign_text(a.Atom, label);
    lsu::assign_text(a.Typ, typ);
    for (int s = 1; s <= 3; ++s) a.Atom_Par(s) = x[s - 1];
    a.Atom_Par(4) = 0.5f;
    a.N_t = n_t;
  }
};

}  // namespace

TEST_F(Symmetry_Constraints_Test, VaryAndFixInThePhaseName) {
  phase("P 1", 1, 1);
  lsu::assign_text(Phases(1).Phase_Name, "Test VARY xyz 0.5 FIX b");
  atom(1, "Fe1", "FE", {0.1f, 0.2f, 0.3f});
  Atoms(1).Atom_Code(4) = 41.0f;
  symmetry_constraints::Symmetry_Constraints(false);
  EXPECT_FLOAT_EQ(Atoms(1).Atom_Code(1), 50.5f);  // numbered after the largest number in use, multiplier 0.5
  EXPECT_FLOAT_EQ(Atoms(1).Atom_Code(2), 60.5f);
  EXPECT_FLOAT_EQ(Atoms(1).Atom_Code(3), 70.5f);
  EXPECT_FLOAT_EQ(Atoms(1).Atom_Code(4), 0.0f);

  SetUp();
  phase("P 1", 1, 1);
  lsu::assign_text(Phases(1).Phase_Name, "Test FIX b VARY xyz");
  atom(1, "Fe1", "FE", {0.1f, 0.2f, 0.3f});
  Atoms(1).Atom_Code(1) = 11.0f;
  symmetry_constraints::Symmetry_Constraints(false);
  EXPECT_FLOAT_EQ(Atoms(1).Atom_Code(1), 0.0f);  // the FIX window runs to the end and fixes xyz

  // The keywords are words: the b of a label in the window is no b.
  SetUp();
  phase("P 1", 1, 1);
  lsu::assign_text(Phases(1).Phase_Name, "Test VARY xyz of Pb_1 FIX y_Pb");
  atom(1, "Pb_1", "PB", {0.1f, 0.2f, 0.3f});
  symmetry_constraints::Symmetry_Constraints(false);
  EXPECT_FLOAT_EQ(Atoms(1).Atom_Code(1), 11.0f);
  EXPECT_FLOAT_EQ(Atoms(1).Atom_Code(4), 0.0f);
}

TEST_F(Symmetry_Constraints_Test, HexagonalCellCodes) {
  phase("P 6/m", 11, 0);
  Phase_Patterns(1, 1).Prof_Code(6) = 21.0f;
  Phase_Patterns(1, 1).Prof_Code(9) = 31.0f;
  symmetry_constraints::Symmetry_Constraints(false);
  const latx::barray1<float>& c = Phase_Patterns(1, 1).Prof_Code;
  EXPECT_FLOAT_EQ(c(7), 21.0f);
  EXPECT_FLOAT_EQ(c(11), 21.0f);
  EXPECT_FLOAT_EQ(c(9), 0.0f);
  EXPECT_FLOAT_EQ(c(10), 0.0f);
}

TEST_F(Symmetry_Constraints_Test, AtomsOnOneSiteShareTheirCodewordsAndAreNamed) {
  phase("P m -3 m", 14, 2);
  atom(1, "Fe1", "FE", {0.23f, 0.23f, 0.23f});
  atom(2, "Co1", "CO", {0.23f, 0.23f, 0.2305f});
  Atoms(1).Atom_Code(1) = 1.0f;
  Atoms(1).Atom_Code(4) = 31.0f;
  testing::internal::CaptureStdout();
  symmetry_constraints::Symmetry_Constraints(false);
  const std::string messages = testing::internal::GetCapturedStdout();
  // the message names the two atoms and how far the second moves in the cell of 5 A
  EXPECT_NE(messages.find("Atoms Co1 and Fe1 share a site: Co1 takes the position and codes of Fe1, moving by 0.00250 A"),
            std::string::npos)
      << messages;
  EXPECT_FLOAT_EQ(Atoms(1).Atom_Code(1), 41.0f);  // x, x, x on the 3-fold axis
  EXPECT_FLOAT_EQ(Atoms(1).Atom_Code(3), 41.0f);
  EXPECT_FLOAT_EQ(Atoms(2).Atom_Code(1), 41.0f);  // the second atom takes the first one's codewords
  EXPECT_FLOAT_EQ(Atoms(2).Atom_Code(4), 31.0f);
  EXPECT_FLOAT_EQ(Atoms(2).Atom_Par(3), 0.23f);
}

TEST_F(Symmetry_Constraints_Test, SameBisoForOneAtomType) {
  phase("P 1", 1, 3);
  Phases(1).N_Cmd = 1;
  lsu::assign_text(Phases(1).Cmd_Lines(1), "SAME Fe -0.5 O 1.0");
  atom(1, "Fe1", "Fe", {0.1f, 0.2f, 0.3f});
  atom(2, "Fe2", "Fe", {0.4f, 0.2f, 0.3f});
  atom(3, "O1", "O", {0.7f, 0.2f, 0.3f});
  symmetry_constraints::Symmetry_Constraints(false);
  EXPECT_FLOAT_EQ(Atoms(1).Atom_Par(4), 0.5f);
  EXPECT_FLOAT_EQ(Atoms(1).Atom_Code(4), 11.0f);
  EXPECT_FLOAT_EQ(Atoms(2).Atom_Code(4), 11.0f);
  EXPECT_FLOAT_EQ(Atoms(3).Atom_Code(4), 21.0f);
  EXPECT_FLOAT_EQ(Atoms(3).Atom_Par(4), 0.5f);  // a positive value leaves Biso as it was
  EXPECT_EQ(lsu::trim(Phases(1).Cmd_Lines(1)), "SAME Fe  0.5 O 1.0");
}

TEST_F(Symmetry_Constraints_Test, OppositePropagationVectors) {
  phase("P 1", 1, 0);
  Phases(1).Nvk = 2;
  Phases(1).Nvk_Neg = "Y";
  Phases(1).PVK(1, 1) = 0.1f;
  Phases(1).PVK_Code(1, 1) = 1.0f;
  Phases(1).PVK(2, 3) = 0.25f;
  Phases(1).PVK_Code(2, 3) = 21.0f;
  symmetry_constraints::Symmetry_Constraints(false);
  EXPECT_EQ(Phases(1).Nvk, 4);
  EXPECT_FLOAT_EQ(Phases(1).PVK(3, 1), -0.1f);
  EXPECT_FLOAT_EQ(Phases(1).PVK_Code(1, 1), 31.0f);
  EXPECT_FLOAT_EQ(Phases(1).PVK_Code(3, 1), -31.0f);
  EXPECT_FLOAT_EQ(Phases(1).PVK(4, 3), -0.25f);
  EXPECT_FLOAT_EQ(Phases(1).PVK_Code(4, 3), -21.0f);
}
