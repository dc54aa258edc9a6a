// Codewords: decoding and encoding, the automatic numbering, the rules that
// tie codes to the run, and the phases without refined atoms.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "codewords.h"
#include "control_defaults.h"
#include "control_model.h"
#include "latx_string_utilities.h"
#include "reader_test_support.h"
#include "run_dimensions.h"
#include "work_arrays.h"

namespace cw = codewords;
namespace lsu = latx_string_utilities;
namespace rd = run_dimensions;
namespace wa = work_arrays;
using namespace control_model;

namespace {

// A model of one phase of two atoms in one pattern, every code 0.
class Codewords : public testing::Test {
 protected:
  void SetUp() override {
    rd::NUM_PATT = 1;
    wa::Deallocate_Work_Arrays();
    wa::Allocate_Work_Arrays();
    control_defaults::Reset_Control_Defaults();
    Head.Patt_Flag.fill(1);
    lsu::findfmt_error = 0;
    Job_Options.Nph = 1;
    Phases(1).Nat = 2;
    Phase_Patterns(1, 1).Cont = 1;
  }
  void TearDown() override { wa::Deallocate_Work_Arrays(); }
};

// The distinct parameter numbers that the entries of the model carry after decoding.
std::set<int> numbers_in_use() {
  std::set<int> n;
  for (int a = 1; a <= 2; ++a)
    for (const int l : Atoms(a).Atom_Lcode)
      if (l != 0) n.insert(l);
  for (const int l : Phase_Patterns(1, 1).Prof_Lcode)
    if (l != 0) n.insert(l);
  for (const int l : Patterns(1).Glb_Lcode)
    if (l != 0) n.insert(l);
  return n;
}

}  // namespace

TEST_F(Codewords, DecodeAndEncodeSingleCodewords) {
  struct Case {
    float code;
    int n;
    float m;
  };
  const Case cases[] = {{31.0f, 3, 1.0f}, {-31.0f, 3, -1.0f}, {30.5f, 3, 0.5f}, {0.0f, 0, 0.0f},
                        {30.0f, 3, 0.0f}, {0.5f, 0, 0.5f},    {39.99f, 3, 9.99f}};
  for (const Case& c : cases) {
    int n = -1;
    float m = -1.0f;
    ASSERT_TRUE(cw::Decode_Codeword(c.code, n, m));
    EXPECT_EQ(n, c.n) << c.code;
    EXPECT_NEAR(m, c.m, 2e-5) << c.code;
    if (n > 0) {
      EXPECT_NEAR(cw::Encode_Codeword(n, m), c.code, 2e-5);
    }
  }
  EXPECT_FLOAT_EQ(cw::Encode_Codeword(3, -0.5f), -30.5f);
  int n = 0;
  float m = 0.0f;
  EXPECT_FALSE(cw::Decode_Codeword(1.0e30f, n, m));
}

TEST_F(Codewords, DecodingThenEncodingKeepsTheCodewords) {
  Atoms(1).Atom_Code(1) = 31.0f;
  Atoms(1).Atom_Code(2) = -31.0f;
  Atoms(2).Atom_Code(4) = 40.5f;
  Atoms(2).Atom_Code(5) = 0.5f;  // a multiplier without a number: dropped when Aut is off
  Phase_Patterns(1, 1).Prof_Code(1) = 11.0f;
  Patterns(1).Glb_Code(1) = 21.0f;
  Job_Options.N_Refined = 4;
  cw::Codes_To_Parameters();
  ASSERT_EQ(lsu::findfmt_error, 0);
  EXPECT_TRUE(Job_Options.Codes_Decoded);
  EXPECT_EQ(Atoms(1).Atom_Lcode(2), 3);
  EXPECT_FLOAT_EQ(Atoms(1).Atom_Code(2), -1.0f);
  EXPECT_EQ(Job_Options.Max_Lcode, 4);
  EXPECT_EQ(numbers_in_use(), (std::set<int>{1, 2, 3, 4}));
  cw::Parameters_To_Codes();
  EXPECT_FALSE(Job_Options.Codes_Decoded);
  EXPECT_FLOAT_EQ(Atoms(1).Atom_Code(1), 31.0f);
  EXPECT_FLOAT_EQ(Atoms(1).Atom_Code(2), -31.0f);
  EXPECT_FLOAT_EQ(Atoms(2).Atom_Code(4), 40.5f);
  EXPECT_FLOAT_EQ(Atoms(2).Atom_Code(5), 0.0f);
  EXPECT_FLOAT_EQ(Phase_Patterns(1, 1).Prof_Code(1), 11.0f);
}

// An entry coded 0 or -0 is not refined: its number (even one left from an
// earlier decoding) becomes 0 and its multiplier +0, it seeds no value, and
// it leaves the largest number to the coded entries beside it.
TEST_F(Codewords, ZeroCodesOfEitherSignAreNotRefined) {
  Atoms(1).Atom_Code(1) = -0.0f;
  Atoms(1).Atom_Lcode(1) = 7;
  Atoms(1).Atom_Par(1) = 0.25f;
  Atoms(1).Atom_Code(2) = 0.0f;
  Atoms(1).Atom_Lcode(2) = 9;
  Atoms(2).Atom_Code(3) = 21.0f;
  Phase_Patterns(1, 1).Prof_Code(1) = -0.0f;
  Phase_Patterns(1, 1).Prof_Lcode(1) = 3;
  Patterns(1).Glb_Code(1) = -0.0f;
  Patterns(1).Glb_Lcode(1) = 4;
  Job_Options.N_Refined = 2;
  int largest = -1;
  cw::Max_Code_Number(largest);
  EXPECT_EQ(largest, 2);
  cw::Codes_To_Parameters();
  ASSERT_EQ(lsu::findfmt_error, 0);
  for (float* code : {&Atoms(1).Atom_Code(1), &Atoms(1).Atom_Code(2), &Phase_Patterns(1, 1).Prof_Code(1),
                      &Patterns(1).Glb_Code(1)}) {
    EXPECT_EQ(*code, 0.0f);
    EXPECT_FALSE(std::signbit(*code));
  }
  EXPECT_EQ(Atoms(1).Atom_Lcode(1), 0);
  EXPECT_EQ(Atoms(1).Atom_Lcode(2), 0);
  EXPECT_EQ(Phase_Patterns(1, 1).Prof_Lcode(1), 0);
  EXPECT_EQ(Patterns(1).Glb_Lcode(1), 0);
  EXPECT_EQ(Atoms(2).Atom_Lcode(3), 2);
  EXPECT_EQ(Job_Options.Max_Lcode, 2);
  EXPECT_EQ(numbers_in_use(), (std::set<int>{2}));
}

// The first and last slots of every family take part in the decoding, the
// automatic numbering and the encoding.
TEST_F(Codewords, EdgeSlotsOfEveryFamilyAreNumberedAndEncoded) {
  Job_Options.Aut = true;
  Atoms(1).Atom_Code(1) = 11.0f;
  Atoms(2).Atom_Code(rd::Atom_Slots) = 1.0f;  // refine, number to be given
  Phase_Patterns(1, 1).Prof_Code(1) = -21.0f;
  Phase_Patterns(1, 1).Prof_Code(rd::Prof_Slots) = 1.0f;
  Phase_Patterns(1, 1).Prof_Par(rd::Prof_Slots) = 0.5f;
  Patterns(1).Glb_Code(1) = 31.0f;
  Patterns(1).Glb_Code(rd::Glb_Slots) = 41.0f;
  cw::Codes_To_Parameters();
  ASSERT_EQ(lsu::findfmt_error, 0);
  EXPECT_EQ(Patterns(1).Glb_Lcode(rd::Glb_Slots), 4);
  EXPECT_EQ(Phase_Patterns(1, 1).Prof_Lcode(rd::Prof_Slots), 5);  // numbered in the walk's order
  EXPECT_FLOAT_EQ(wa::VALX(5), 0.5f);
  EXPECT_EQ(Atoms(2).Atom_Lcode(rd::Atom_Slots), 6);
  EXPECT_EQ(Job_Options.N_Refined, 6);
  cw::Parameters_To_Codes();
  EXPECT_FLOAT_EQ(Atoms(1).Atom_Code(1), 11.0f);
  EXPECT_FLOAT_EQ(Atoms(2).Atom_Code(rd::Atom_Slots), 61.0f);
  EXPECT_FLOAT_EQ(Phase_Patterns(1, 1).Prof_Code(1), -21.0f);
  EXPECT_FLOAT_EQ(Phase_Patterns(1, 1).Prof_Code(rd::Prof_Slots), 51.0f);
  EXPECT_FLOAT_EQ(Patterns(1).Glb_Code(1), 31.0f);
  EXPECT_FLOAT_EQ(Patterns(1).Glb_Code(rd::Glb_Slots), 41.0f);
}

// Without Aut a multiplier without a number is dropped on encoding, unless
// kept: then it is written back as it was. Marked, the codes without a
// number are found again after a move of their entries, and the automatic
// numbering passes over them while it numbers the others.
TEST_F(Codewords, CodesWithoutANumberKeptMarkedAndPassedOverByTheNumbering) {
  Patterns(1).Glb_Code(2) = 1.0f;
  Phase_Patterns(1, 1).Prof_Code(1) = 11.0f;
  Atoms(1).Atom_Code(4) = 0.5f;
  Job_Options.N_Refined = 1;
  cw::Codes_To_Parameters();
  ASSERT_EQ(lsu::findfmt_error, 0);
  cw::Parameters_To_Codes(/*keep_unnumbered=*/true);
  EXPECT_FLOAT_EQ(Patterns(1).Glb_Code(2), 1.0f);
  EXPECT_FLOAT_EQ(Atoms(1).Atom_Code(4), 0.5f);
  EXPECT_FLOAT_EQ(Phase_Patterns(1, 1).Prof_Code(1), 11.0f);
  const std::vector<int> unnumbered = cw::Unnumbered_Places(/*marked_only=*/false);
  ASSERT_EQ(unnumbered.size(), 2u);
  EXPECT_TRUE(cw::Unnumbered_Places(/*marked_only=*/true).empty());
  cw::Mark_Places(unnumbered);
  // the atoms change places, and a box is ticked on the other atom
  std::swap(Atoms(1), Atoms(2));
  Atoms(1).Atom_Code(1) = 1.0f;
  const std::vector<int> marked = cw::Unnumbered_Places(/*marked_only=*/true);
  ASSERT_EQ(marked.size(), 2u);
  cw::Codes_To_Parameters();
  ASSERT_EQ(lsu::findfmt_error, 0);
  EXPECT_EQ(cw::Unnumbered_Codes(), 3);
  EXPECT_EQ(cw::Unnumbered_Codes(marked), 1);
  cw::Auto_Number_Codes(Job_Options.Max_Lcode, marked);
  EXPECT_EQ(Atoms(1).Atom_Lcode(1), 2);
  EXPECT_EQ(Atoms(2).Atom_Lcode(4), 0);
  EXPECT_EQ(Patterns(1).Glb_Lcode(2), 0);
  EXPECT_EQ(Job_Options.N_Refined, 2);
  cw::Parameters_To_Codes();
  EXPECT_FLOAT_EQ(Atoms(1).Atom_Code(1), 21.0f);
  EXPECT_FLOAT_EQ(Atoms(2).Atom_Code(4), 0.0f);
  EXPECT_FLOAT_EQ(Patterns(1).Glb_Code(2), 0.0f);
}

TEST_F(Codewords, AutomaticNumberingFillsTheHoles) {
  Job_Options.Aut = true;
  Atoms(1).Atom_Code(1) = 11.0f;
  Atoms(1).Atom_Code(2) = 21.0f;
  Atoms(1).Atom_Code(3) = 51.0f;
  Atoms(2).Atom_Code(1) = 91.0f;
  Atoms(2).Atom_Code(2) = -91.0f;
  Atoms(2).Atom_Par(3) = 0.7f;
  Atoms(2).Atom_Code(3) = 1.0f;  // refine, number to be given
  Atoms(2).Atom_Code(4) = 2.0f;  // refine with multiplier 1
  cw::Codes_To_Parameters();
  ASSERT_EQ(lsu::findfmt_error, 0);
  EXPECT_EQ(Atoms(2).Atom_Lcode(3), 3);
  EXPECT_FLOAT_EQ(wa::VALX(3), 0.7f);
  EXPECT_EQ(Atoms(2).Atom_Lcode(4), 4);
  EXPECT_FLOAT_EQ(Atoms(2).Atom_Code(4), 1.0f);
  EXPECT_EQ(Atoms(1).Atom_Lcode(3), 5);
  EXPECT_EQ(Atoms(2).Atom_Lcode(1), 6);  // 9 renumbered into the last hole
  EXPECT_EQ(Atoms(2).Atom_Lcode(2), 6);
  EXPECT_EQ(Job_Options.N_Refined, 6);
  // The number of refined parameters is the count of distinct numbers, which are 1..N_Refined.
  const std::set<int> used = numbers_in_use();
  EXPECT_EQ(static_cast<int>(used.size()), Job_Options.N_Refined);
  EXPECT_EQ(*used.rbegin(), Job_Options.N_Refined);
}

TEST_F(Codewords, PatternOutOfUseZeroesItsCodes) {
  rd::NUM_PATT = 2;
  Head.Patt_Flag(2) = 0;
  Phase_Patterns(1, 1).Cont = 0;
  Phase_Patterns(1, 2).Cont = 1;  // the phase contributes only to the pattern switched off
  Atoms(1).Atom_Code(1) = 11.0f;
  Phase_Patterns(1, 2).Prof_Code(1) = 21.0f;
  Patterns(2).Glb_Code(1) = 31.0f;
  Patterns(1).Glb_Code(1) = 41.0f;
  cw::Codes_To_Parameters();
  ASSERT_EQ(lsu::findfmt_error, 0);
  EXPECT_TRUE(Phases(1).Phase_Off);
  EXPECT_EQ(Atoms(1).Atom_Lcode(1), 0);
  EXPECT_EQ(Phase_Patterns(1, 2).Prof_Lcode(1), 0);
  EXPECT_EQ(Patterns(2).Glb_Lcode(1), 0);
  EXPECT_EQ(Patterns(1).Glb_Lcode(1), 1);  // renumbered from 4 by the automatic numbering
  EXPECT_FALSE(Job_Options.Aut);           // a one-off numbering
  EXPECT_EQ(Job_Options.N_Refined, 0);
}

TEST_F(Codewords, LastDomainPopulationIsNotRefined) {
  Phases(1).Dom_Set = 1;
  Mag_Domain_Type& d = Mag_Domains(1);
  d.N_Dom = 3;
  for (int i = 1; i <= 3; ++i) {
    d.Pop_Code(1, i) = 10.0f * i + 1.0f;
    d.Pop_Code(2, i) = 51.0f;
  }
  Job_Options.N_Refined = 5;
  cw::Codes_To_Parameters();
  EXPECT_FLOAT_EQ(d.Pop_Lcode(1, 2), 2.0f);
  EXPECT_FLOAT_EQ(d.Pop_Lcode(1, 3), 0.0f);
  EXPECT_FLOAT_EQ(d.Pop_Code(2, 1), 0.0f);
}

TEST_F(Codewords, CodeBeyondTheParameterLimit) {
  Atoms(1).Atom_Code(1) = 10.0f * (rd::MaxPARAM + 1) + 1.0f;
  cw::Codes_To_Parameters();
  EXPECT_EQ(lsu::findfmt_error, 100);
  EXPECT_EQ(lsu::findfmt_messages.nlines, 2);
  EXPECT_EQ(lsu::trim(lsu::findfmt_messages.lines[1]), "    The maximum number of parameters is:  500");
}

TEST_F(Codewords, PhasesWithoutRefinedAtoms) {
  Job_Options.Nph = 2;
  Phases(2).Nat = 1;
  Phases(2).Jbt = 6;
  Phases(2).Furth = 2;
  Atoms(2).Atom_Code(5) = 11.0f;      // an occupancy of phase 1
  Phase_Patterns(2, 1).Prof_Code(99) = 21.0f;  // a mode amplitude of phase 2
  Job_Options.N_Refined = 2;
  cw::Codes_To_Parameters();
  cw::Flag_Refined_Atoms();
  EXPECT_EQ(Phases(1).NOATREF & 1, 0);
  EXPECT_EQ(Phases(2).NOATREF & 1, 0);
  Phase_Patterns(2, 1).Prof_Lcode(99) = 0;
  cw::Flag_Refined_Atoms();
  EXPECT_EQ(Phases(2).NOATREF & 1, 1);
}
