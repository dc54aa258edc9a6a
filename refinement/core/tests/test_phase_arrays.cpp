// Phase array management: the atom blocks and phase slots of a deletion or a
// copy, the refusals, and deleting and copying phases of control files,
// checked by writing the model and reading it back.
#include <gtest/gtest.h>

#include <string>

#include "arrays_test_support.h"
#include "codewords.h"
#include "control_model.h"
#include "latx_string_utilities.h"
#include "phase_arrays.h"
#include "reader_test_support.h"

namespace lsu = latx_string_utilities;
namespace ph = phase_arrays;
using namespace control_model;
using arrays_test_support::messages_of;
using arrays_test_support::written;

namespace {

// Three phases of 2, 3 and 4 atoms; every atom slot labelled by its number,
// every phase slot named by its number; the species of the atoms in the last
// pattern slot and the moment cache follow the atom numbers too.
void three_phases() {
  Job_Options.Nph = 3;
  for (int k = 1; k <= NPHT; ++k) {
    Phases(k) = Phase_Type{};
    Phases(k).Nat = k <= 3 ? k + 1 : 0;
    lsu::assign_text(Phases(k).Phase_Name, "phase " + std::to_string(k));
    Phase_Patterns(k, Max_Patterns).Irf = k;
  }
  for (int g = 1; g <= NATS; ++g) {
    lsu::assign_text(Atoms(g).Atom, std::to_string(g));
    Atoms(g).Atom_Par(1) = float(g);
    Patterns(Max_Patterns).ATOM_SPE(g) = g;
    Calc.Moment(3, g) = float(g);
  }
}

int atom_number(int slot) { return lsu::is_blank(Atoms(slot).Atom) ? 0 : std::stoi(lsu::trim(Atoms(slot).Atom)); }

std::string phase_name(int k) { return lsu::trim(Phases(k).Phase_Name); }

class Phase_Arrays : public reader_test_support::Reader_Test {};

}  // namespace

TEST_F(Phase_Arrays, DeletingAMiddlePhaseClosesItsAtomBlock) {
  three_phases();
  ASSERT_TRUE(ph::Delete_Phase(2));
  EXPECT_EQ(Job_Options.Nph, 3);  // the caller lowers the count
  EXPECT_EQ(Phases(1).Nat, 2);
  EXPECT_EQ(Phases(2).Nat, 4);
  EXPECT_EQ(Phases(3).Nat, 4);  // the last slot repeats the new last phase
  EXPECT_EQ(phase_name(2), "phase 3");
  EXPECT_EQ(phase_name(4), "phase 4");
  EXPECT_EQ(Phase_Patterns(2, Max_Patterns).Irf, 3);  // every pattern slot moves
  for (const int slot : {1, 2}) EXPECT_EQ(atom_number(slot), slot);
  for (const int slot : {3, 6, NATS - 3}) {
    EXPECT_EQ(atom_number(slot), slot + 3);
    EXPECT_EQ(Atoms(slot).Atom_Par(1), float(slot + 3));
    EXPECT_EQ(Patterns(Max_Patterns).ATOM_SPE(slot), slot + 3);
    EXPECT_EQ(Calc.Moment(3, slot), float(slot + 3));
  }
  EXPECT_EQ(Atoms(NATS), Atom_Type{});  // the freed last slots are blank atoms
}

TEST_F(Phase_Arrays, DeletingTheLastPhaseStillMovesTheAtomsBehindIt) {
  three_phases();
  ASSERT_TRUE(ph::Delete_Phase(3));
  EXPECT_EQ(phase_name(3), "phase 3");
  EXPECT_EQ(atom_number(5), 5);
  EXPECT_EQ(atom_number(6), 10);
}

TEST_F(Phase_Arrays, CopyingAPhaseAppendsItsAtoms) {
  three_phases();
  ASSERT_TRUE(ph::Copy_Phase(2));
  EXPECT_EQ(Job_Options.Nph, 3);
  EXPECT_EQ(Phases(4), Phases(2));
  EXPECT_EQ(Phase_Patterns(4, Max_Patterns).Irf, 2);
  for (const int k : {1, 2, 3}) EXPECT_EQ(atom_number(9 + k), 2 + k);
  EXPECT_EQ(Patterns(Max_Patterns).ATOM_SPE(10), 3);
  EXPECT_EQ(atom_number(13), 13);  // behind the copy nothing changes
}

TEST_F(Phase_Arrays, RefusalsChangeNothing) {
  three_phases();
  const Atom_Type last = Atoms(NATS);
  struct Case {
    int nph, nat3;
    bool copy;
    int phase;
    std::string message;
  };
  for (const Case& c :
       {Case{0, 4, false, 1, " => Error deleting Phase. None phase is defined at the moment!\n"},
        Case{16, 4, true, 1, " => Error copying the Phase. You already have the maximum number of phases allowed!\n"},
        Case{3, 823, true, 2,
             " => Error copying the Phase. The maximum number of atoms allowed was superada!\n"}}) {
    SCOPED_TRACE(c.message);
    Job_Options.Nph = c.nph;
    Phases(3).Nat = c.nat3;
    Phases(16).Nat = 0;
    EXPECT_EQ(messages_of([&] { EXPECT_FALSE(c.copy ? ph::Copy_Phase(c.phase) : ph::Delete_Phase(c.phase)); }),
          c.message);
    EXPECT_EQ(Atoms(NATS), last);
    EXPECT_EQ(phase_name(16), "phase 16");
  }
  // Exactly NATS atoms after the copy is accepted: 2 + 3 + 822 + 3.
  Job_Options.Nph = 3;
  Phases(3).Nat = 822;
  EXPECT_EQ(messages_of([] { EXPECT_TRUE(ph::Copy_Phase(2)); }), "");
  EXPECT_EQ(atom_number(NATS), 5);
  EXPECT_FALSE(messages_of([] { EXPECT_FALSE(ph::Delete_Phase(4)); }).empty());
}

// Control files of one or several phases: phase 1 copied to the end and then
// deleted, once per phase, gives back the phases in their order and the file
// byte for byte; the phase records carry their space groups, restraints,
// symmetry modes and magnetic lines with them.
class Phase_Files : public Phase_Arrays, public testing::WithParamInterface<const char*> {};

TEST_P(Phase_Files, CopyingEachPhaseAndDeletingTheOriginalGivesBackTheFile) {
  ASSERT_EQ(read_fixture(GetParam()), 0) << reader_test_support::error_report();
  const std::string original = written("original.pcr");
  const int n = Job_Options.Nph;
  for (int turn = 1; turn <= n; ++turn) {
    ASSERT_TRUE(ph::Copy_Phase(1));
    ++Job_Options.Nph;
    ASSERT_TRUE(ph::Delete_Phase(1));
    --Job_Options.Nph;
  }
  EXPECT_EQ(written("rotated.pcr"), original);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Phase_Files,
                         testing::Values("broadening.pcr", "operators.pcr", "magnetic_lines.pcr", "domains.pcr",
                                         "restraints.pcr", "modes.pcr", "molecule.pcr", "mixed.pcr", "special.pcr",
                                         "magnetic.pcr", "nuclear.pcr"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           const std::string name = info.param;
                           return name.substr(0, name.find('.'));
                         });

// A copied phase is written, read back and decoded as the original; deleting
// phase 2 of six leaves a file whose phases 2 .. 5 are the former 3 .. 6.
TEST_F(Phase_Arrays, CopiesAndDeletionsReadBackFromTheWrittenFile) {
  ASSERT_EQ(read_fixture("broadening.pcr"), 0) << reader_test_support::error_report();
  const int n = Job_Options.Nph;
  ASSERT_TRUE(ph::Copy_Phase(3));
  ++Job_Options.Nph;
  written("copied.pcr");
  ASSERT_EQ(read_control("copied.pcr"), 0) << reader_test_support::error_report();
  ASSERT_EQ(Job_Options.Nph, n + 1);
  EXPECT_EQ(Phases(n + 1), Phases(3));
  EXPECT_EQ(Phase_Patterns(n + 1, 1), Phase_Patterns(3, 1));
  for (int a = 1; a <= Phases(3).Nat; ++a) EXPECT_EQ(Atoms(Atom_Offset(n + 1) + a), Atoms(Atom_Offset(3) + a));
  codewords::Codes_To_Parameters();
  EXPECT_EQ(lsu::findfmt_error, 0) << reader_test_support::error_report();

  ASSERT_EQ(read_control("broadening.pcr"), 0) << reader_test_support::error_report();
  const auto before = Phases;
  const auto before_patterns = Phase_Patterns;
  ASSERT_TRUE(ph::Delete_Phase(2));
  --Job_Options.Nph;
  written("deleted.pcr");
  ASSERT_EQ(read_control("deleted.pcr"), 0) << reader_test_support::error_report();
  ASSERT_EQ(Job_Options.Nph, n - 1);
  for (int k = 2; k < n; ++k) {
    EXPECT_EQ(Phases(k), before(k + 1)) << k;
    EXPECT_EQ(Phase_Patterns(k, 1), before_patterns(k + 1, 1)) << k;
  }
  codewords::Codes_To_Parameters();
  EXPECT_EQ(lsu::findfmt_error, 0) << reader_test_support::error_report();
}

// The SASH and multipole records of a copied phase are its own, written and
// read back with it; deleting the original leaves one record of each again.
TEST_F(Phase_Arrays, FormFactorRecordsFollowTheirAtoms) {
  ASSERT_EQ(read_fixture("mixed.pcr"), 0) << reader_test_support::error_report();
  const Form_Factor_Type records = Form_Factors;
  ASSERT_EQ(records.Sash_Count, 1);
  ASSERT_EQ(records.Orbital_Count, 1);
  const int nat = Phases(1).Nat;
  ASSERT_TRUE(ph::Copy_Phase(1));
  ++Job_Options.Nph;
  written("copied.pcr");
  ASSERT_EQ(read_control("copied.pcr"), 0) << reader_test_support::error_report();
  EXPECT_EQ(Form_Factors.Sash_Count, 2);
  EXPECT_EQ(Form_Factors.Orbital_Count, 2);
  EXPECT_EQ(Form_Factors.Sash(2), records.Sash(1));
  EXPECT_EQ(Form_Factors.Orbital(2), records.Orbital(1));
  for (int a = 1; a <= nat; ++a) EXPECT_EQ(Atoms(nat + a).Typ, Atoms(a).Typ);

  ASSERT_TRUE(ph::Delete_Phase(1));
  --Job_Options.Nph;
  EXPECT_EQ(Form_Factors.Sash_Count, 1);
  EXPECT_EQ(Form_Factors.Orbital_Count, 1);
  EXPECT_EQ(Form_Factors.Sash(1), records.Sash(1));
  EXPECT_EQ(Form_Factors.Sash(2), Sash_Record_Type{});
  ASSERT_EQ(read_fixture("mixed.pcr"), 0);
  const auto original = Atoms;
  ASSERT_TRUE(ph::Copy_Phase(1));
  ++Job_Options.Nph;
  ASSERT_TRUE(ph::Delete_Phase(1));
  --Job_Options.Nph;
  for (int a = 1; a <= nat; ++a) EXPECT_EQ(Atoms(a).Spc, original(a).Spc) << a;
}
