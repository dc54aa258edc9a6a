// Search parameters and kept solutions: the places a parameter number moves,
// the domain-population move that keeps the set's total, the undo of a move,
// a whole configuration put in by the first place of each parameter, the
// order of the kept solutions and the best one put back.
#include <gtest/gtest.h>

#include "search_common.h"
#include "search_parameters.h"
#include "search_test_support.h"

namespace {

namespace sp = search_parameters;
namespace sc = search_common;
using search_test::Model_Test;
using search_test::cm::Atoms;
using search_test::cm::Job_Options;
using search_test::cm::Phase_Patterns;
namespace wa = work_arrays;

class Parameters_Test : public Model_Test {
 protected:
  void SetUp() override {
    Model_Test::SetUp();
    set_phase(1, "P 1", {5.0f, 5.0f, 5.0f});
    a1 = add_atom(1, "O1", "O", {0.1f, 0.2f, 0.3f});
    a2 = add_atom(1, "O2", "O", {0.4f, 0.5f, 0.6f});
  }
  int a1 = 0, a2 = 0;
};

TEST_F(Parameters_Test, EachKindOfPlaceMovesByItsMultipliers) {
  refine(a1, 1, 1, 1.0f);
  refine(a2, 2, 1, -1.0f);
  Phase_Patterns(1, 1).Prof_Lcode(1) = 1;  // also a phase slot: the atom places take precedence
  Phase_Patterns(1, 1).Prof_Code(1) = 1.0f;
  Phase_Patterns(1, 1).Prof_Lcode(13) = 2;
  Phase_Patterns(1, 1).Prof_Code(13) = 0.5f;
  search_parameters({1, 2, 3});  // 3 occurs nowhere
  sp::Build_Occurrence_Lists(1, 1, 0);
  EXPECT_EQ(sp::Occurrences[0].count, 2);
  EXPECT_EQ(sp::Occurrences[1].count, -1);
  EXPECT_EQ(sp::Occurrences[2].count, 0);

  float d = 0.1f;
  EXPECT_FALSE(sp::Apply_Parameter_Shift(1, 1, 1, d));
  EXPECT_FLOAT_EQ(Atoms(a1).Atom_Par(1), 0.2f);
  EXPECT_FLOAT_EQ(Atoms(a2).Atom_Par(2), 0.4f);
  EXPECT_FLOAT_EQ(Phase_Patterns(1, 1).Prof_Par(1), 1.0f);
  float e = 0.2f;
  sp::Apply_Parameter_Shift(1, 1, 2, e);
  EXPECT_FLOAT_EQ(Phase_Patterns(1, 1).Prof_Par(13), 0.1f);
  float f = 0.3f;
  sp::Apply_Parameter_Shift(1, 1, 3, f);  // nothing moves
  EXPECT_FLOAT_EQ(Atoms(a1).Atom_Par(3), 0.3f);

  float back = -d;  // the undo takes exactly the forward places back
  sp::Apply_Parameter_Shift(1, 1, 1, back, true);
  EXPECT_FLOAT_EQ(Atoms(a1).Atom_Par(1), 0.1f);
  EXPECT_FLOAT_EQ(Atoms(a2).Atom_Par(2), 0.5f);
}

TEST_F(Parameters_Test, DomainPopulationMoveIsHalvedToKeepTheDependentOneInRange) {
  search_test::cm::Phases(1).Dom_Set = 1;
  auto& set = search_test::cm::Mag_Domains(1);
  set.N_Dom = 2;
  set.Pop(1, 1) = 0.5f, set.Pop_Lcode(1, 1) = 4.0f, set.Pop_Code(1, 1) = 1.0f;
  set.Pop(1, 2) = 0.5f;  // the dependent population
  search_parameters({4});
  sp::Build_Occurrence_Lists(1, 1, 0);
  EXPECT_EQ(sp::Occurrences[0].count, -1);
  float d = 0.8f;
  EXPECT_TRUE(sp::Apply_Parameter_Shift(1, 1, 1, d));
  EXPECT_FLOAT_EQ(d, 0.4f);
  EXPECT_FLOAT_EQ(set.Pop(1, 1), 0.9f);
  EXPECT_FLOAT_EQ(set.Pop(1, 2), 0.1f);
  float back = -d;
  sp::Apply_Parameter_Shift(1, 1, 1, back, true);
  EXPECT_FLOAT_EQ(set.Pop(1, 1), 0.5f);
  EXPECT_FLOAT_EQ(set.Pop(1, 2), 0.5f);

  set.Pop(1, 2) = 1.5f;  // already out of range: no halving helps, the move is refused
  float g = 0.1f;
  EXPECT_TRUE(sp::Apply_Parameter_Shift(1, 1, 1, g));
  EXPECT_FLOAT_EQ(g, 0.0f);
  EXPECT_FLOAT_EQ(set.Pop(1, 1), 0.5f);
}

TEST_F(Parameters_Test, FirstPlaceTakesTheValueAndTheOthersFollow) {
  refine(a1, 1, 1, 1.0f);
  refine(a2, 1, 1, -0.5f);
  search_parameters({1});
  sp::Set_First_Occurrence(1, 1, 0, 1, 0.3f);
  EXPECT_FLOAT_EQ(Atoms(a1).Atom_Par(1), 0.3f);
  EXPECT_FLOAT_EQ(Atoms(a2).Atom_Par(1), 0.4f - 0.5f * 0.2f);
  EXPECT_FLOAT_EQ(wa::DERIV(1), 0.1f);
  EXPECT_FLOAT_EQ(sp::First_Occurrence_Value(1, 1, 0, 1), 0.3f);
}

TEST_F(Parameters_Test, KeptSolutionsInOrderAndTheBestPutBack) {
  refine(a1, 1, 1, 1.0f);
  refine(a2, 1, 1, -0.5f);
  search_parameters({1});
  Job_Options.Nsolu = 3;
  for (int s = 1; s <= 3; ++s) sc::BEST_RF(s) = sc::No_Solution_Cost;
  const float costs[3] = {5.0f, 4.0f, 3.0f}, values[3] = {0.15f, 0.25f, 0.35f};
  for (int t = 0; t < 3; ++t) {
    Atoms(a1).Atom_Par(1) = values[t];
    sp::Store_Solution(1, 1, t + 1, 1, 0, 2, costs[t], 1);
  }
  EXPECT_FLOAT_EQ(sc::BEST_RF(1), 3.0f);
  EXPECT_FLOAT_EQ(sc::BEST_RF(2), 4.0f);
  EXPECT_FLOAT_EQ(sc::BEST_RF(3), 5.0f);
  EXPECT_FLOAT_EQ(wa::SOLUC(1, 1), 0.35f);
  EXPECT_FLOAT_EQ(wa::SOLUC(1, 3), 0.15f);

  Atoms(a1).Atom_Par(1) = 0.05f;
  Atoms(a2).Atom_Par(1) = 0.40f;
  sp::Apply_Best_Solution(1, 1, 0, 2);
  EXPECT_FLOAT_EQ(Atoms(a1).Atom_Par(1), 0.35f);
  EXPECT_FLOAT_EQ(Atoms(a2).Atom_Par(1), 0.40f - 0.5f * 0.30f);

  Job_Options.Nsolu = 1;  // one place: a store replaces it
  sp::Store_Solution(1, 1, 9, 1, 0, 2, 1.0f, 0);
  EXPECT_FLOAT_EQ(sc::BEST_RF(1), 1.0f);
  EXPECT_FLOAT_EQ(sc::BEST_RF(2), 4.0f);
}

}  // namespace
