// Codewords in the editor's grids: their arithmetic, the state that colours
// a value, the refine boxes, and the lists of refined parameters by name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codeword_grids.h"
#include "control_model.h"
#include "editor_state.h"
#include "editor_test_support.h"
#include "gui_kit.h"
#include "gui_testing.h"
#include "refined_param_lists.h"
#include "run_dimensions.h"

namespace {

namespace cg = codeword_grids;
namespace rp = refined_param_lists;
namespace kt = gui::testing;
using namespace control_model;

// A small model with two patterns and two phases of one atom each, so Atoms(1) belongs to phase 1
// and Atoms(2) to phase 2. Each test sets the few codewords it needs.
class CodewordGrids : public editor_test_support::Editor_Test {
 protected:
  void SetUp() override {
    Editor_Test::SetUp();
    run_dimensions::NUM_PATT = 2;
    Job_Options.Nph = 2;
    Phases(1).Nat = 1;
    Phases(2).Nat = 1;
    Phases(1).Nvk = 1;
    // Sharing is judged over the whole model, so one codeword left from elsewhere could turn an
    // expected "refin" into "refco"; hence every category starts at zero.
    for (int p = 1; p <= 2; ++p) {
      Patterns(p).Glb_Code.fill(0.0f);
      for (int k = 1; k <= 2; ++k) Phase_Patterns(k, p).Prof_Code.fill(0.0f);
    }
    for (int a = 1; a <= 2; ++a) Atoms(a).Atom_Code.fill(0.0f);
    Phases(1).PVK_Code.fill(0.0f);
  }
};

TEST_F(CodewordGrids, CodewordsSplitIntoNumberAndMultiplier) {
  struct Case {
    float code;
    int n;
    float m;
    const char* state;  // with no other codeword in the model
  };
  // The number comes from the rounded magnitude, the multiplier from what remains above the full
  // tens, with the sign of the codeword. So 29.6 gives number 3, since it rounds to 30, but
  // multiplier 9.6. Magnitudes up to 0.001 are fixed; the larger ones in the table are refined,
  // with or without a number.
  for (const Case c : {Case{0.0f, 0, 0.0f, "fixed"}, Case{0.0005f, 0, 0.0005f, "fixed"}, Case{-0.001f, 0, -0.001f, "fixed"},
                       Case{0.999f, 0, 0.999f, "refin"}, Case{-1.0f, 0, -1.0f, "refin"}, Case{5.0f, 0, 5.0f, "refin"},
                       Case{11.0f, 1, 1.0f, "refin"}, Case{21.5f, 2, 1.5f, "refin"}, Case{-31.0f, 3, -1.0f, "refin"},
                       Case{10.0f, 1, 0.0f, "refin"}, Case{20.5f, 2, 0.5f, "refin"}, Case{-30.5f, 3, -0.5f, "refin"},
                       Case{29.6f, 3, 9.6f, "refin"}, Case{0.5f, 0, 0.5f, "refin"}}) {
    // Start values that no case expects, so an output that was not written would show.
    int n = -1;
    float m = -99.0f;
    cg::Split_Codeword(c.code, n, m);
    EXPECT_EQ(n, c.n) << c.code;
    EXPECT_NEAR(m, c.m, 1e-5) << c.code;
    EXPECT_EQ(cg::Codeword_State(c.code), c.state) << c.code;
  }
  // The sign of the multiplier goes to the whole codeword: number 3 with -0.5 is -30.5, not 29.5.
  EXPECT_FLOAT_EQ(cg::Make_Codeword(3, 0.0f), 30.0f);
  EXPECT_FLOAT_EQ(cg::Make_Codeword(3, -0.5f), -30.5f);
  EXPECT_FLOAT_EQ(cg::Make_Codeword(2, 1.5f), 21.5f);
}

// A parameter number shared by two codewords of the model makes both "refco";
// the model's codewords count by their truncated tenth.
TEST_F(CodewordGrids, SharedParameterNumbersAreRefinedTogether) {
  Patterns(1).Glb_Code(1) = 21.0f;
  // A codeword is not counted as its own partner: alone in the model it has 0 others and stays
  // "refin".
  EXPECT_EQ(cg::Codeword_State(21.0f), "refin");
  EXPECT_EQ(cg::Count_Shared_Codewords(21.0f), 0);
  // Another category, the opposite sign and another multiplier: only the number 2 has to agree for
  // the two to be tied.
  Phase_Patterns(2, 2).Prof_Code(40) = -20.5f;
  EXPECT_EQ(cg::Codeword_State(21.0f), "refco");
  EXPECT_EQ(cg::Codeword_State(-20.5f), "refco");
  EXPECT_EQ(cg::Count_Shared_Codewords(21.0f), 1);
  Atoms(2).Atom_Code(64) = 22.0f;
  Phases(1).PVK_Code(1, 3) = 29.6f;  // truncated: parameter 2 in the model
  // Four codewords now carry number 2, namely 21.0, -20.5, 22.0 and 29.6, which makes three
  // besides the one asked about.
  EXPECT_EQ(cg::Count_Shared_Codewords(21.0f), 3);
  // A codeword below 10 has no number to share, which is reported as -1 and not as 0.
  EXPECT_EQ(cg::Count_Shared_Codewords(0.7f), -1);
  EXPECT_EQ(cg::Count_Shared_Codewords(31.0f), -1) << "no codeword of parameter 3";
}

TEST_F(CodewordGrids, RefineBoxesShowAndSetTheCodeword) {
  // Two pairs of columns, each a value followed by its refine box: the first pair serves the
  // direct calls, the second the click further down.
  gui::WDialogRegister({.id = 500, .title = "Grid",
                        .fields = {{.id = 600, .kind = gui::FieldGrid,
                                    .columns = {{.kind = gui::FieldReal, .heading = "X"}, {.kind = gui::FieldCheckBox},
                                                {.kind = gui::FieldReal, .heading = "Y"}, {.kind = gui::FieldCheckBox}},
                                    .rows = 1},
                                   {.id = 1, .kind = gui::FieldPushButton, .caption = "OK"}}});
  gui::WDialogLoad(500);
  Patterns(1).Glb_Code(1) = 31.0f;
  Patterns(1).Glb_Code(2) = 31.0f;
  // The state decides both the colour of the value in column 1 and the tick in column 2, while the
  // number itself is shown alike in each case.
  for (const auto& [state, colour, tick] : {std::tuple{"refco", 0x0000ff, 1}, std::tuple{"refin", 0xff0000, 1},
                                            std::tuple{"fixed", 0, 0}}) {
    cg::Put_Grid_Refinable(600, 1, 1, 1.25f, state, "(f8.3)");
    EXPECT_EQ(kt::CellText(500, 600, 1, 1), "1.250") << state;
    EXPECT_EQ(kt::CellTextColour(500, 600, 1, 1), colour) << state;
    EXPECT_EQ(kt::CellChecked(500, 600, 2, 1), tick) << state;
  }
  float code = 0.0f;
  // Ticking a value whose codeword is 0 gives 1.0, that is refined with multiplier 1 but without a
  // parameter number yet.
  gui::WGridPutCellCheckBox(600, 2, 1, 1);
  cg::Get_Grid_Refine_Check(600, 2, 1, code);
  EXPECT_FLOAT_EQ(code, 1.0f) << "a tick on a fixed number";
  code = 0.001f;
  cg::Get_Grid_Refine_Check(600, 2, 1, code);
  EXPECT_FLOAT_EQ(code, 0.001f) << "strictly below 0.001 only";
  code = 41.5f;
  cg::Get_Grid_Refine_Check(600, 2, 1, code);
  EXPECT_FLOAT_EQ(code, 41.5f) << "a ticked codeword keeps its number and multiplier";
  // Clearing the box drops number and multiplier together: 41.5 becomes 0.
  gui::WGridPutCellCheckBox(600, 2, 1, 0);
  cg::Get_Grid_Refine_Check(600, 2, 1, code);
  EXPECT_FLOAT_EQ(code, 0.0f);

  // A click on a box recolours its value; a click elsewhere changes nothing.
  gui::WDialogShow(gui::DialogSemiModeless);
  const editor_state::Accepting changes({gui::MsgFieldChanged});
  gui::WGridPutCellReal(600, 3, 1, 2.5, "(f8.3)");
  // Reset first, so that the 1.0 expected below can only come from the handler.
  cg::Grid_Code = 0.0f;
  ASSERT_TRUE(kt::ToggleCell(500, 600, 4, 1));
  ASSERT_EQ(kt::WaitMessageFor(editor_state::Event, 2000), gui::MsgFieldChanged);
  cg::On_Grid_Refine_Check(2, "(f10.4)");
  // The value is written again in the format passed to the handler, so 2.5 now shows four
  // decimals.
  EXPECT_EQ(kt::CellText(500, 600, 3, 1), "2.5000");
  EXPECT_EQ(kt::CellTextColour(500, 600, 3, 1), cg::Colour_Refin);
  EXPECT_FLOAT_EQ(cg::Grid_Code, 1.0f);
  editor_state::Event.value3 = 3;  // the cell left is another
  cg::Grid_Code = 0.0f;
  // The different format is deliberate: had the handler acted, the cell would read 2.500000
  // instead of keeping its four decimals.
  cg::On_Grid_Refine_Check(2, "(f12.6)");
  EXPECT_FLOAT_EQ(cg::Grid_Code, 0.0f);
  EXPECT_EQ(kt::CellText(500, 600, 3, 1), "2.5000");
}

TEST_F(CodewordGrids, RefinedParametersAreListedByCategoryInModelOrder) {
  // The lists are global and may hold names from an earlier test; the check for an empty list
  // needs them cleared.
  rp::Free_Param_Lists();
  rp::Collect_Refined_Params("glb");
  EXPECT_EQ(rp::Refined_Param_Count[rp::Global_Params], 0);
  EXPECT_TRUE(rp::Refined_Param_Names[rp::Global_Params].empty());
  Patterns(1).Glb_Code(1) = 1.0f;   // ticked, not numbered
  Patterns(2).Glb_Code(1) = 11.0f;
  Patterns(1).Glb_Code(2) = 9.6f;   // rounds to 10
  Patterns(1).Glb_Code(3) = 9.4f;
  rp::Collect_Refined_Params("GL");
  // Slot 2 of pattern 1 (9.6) and slot 1 of pattern 2 (11.0) count; 1.0 and 9.4 stay below 10
  // after rounding. Patterns are the outer loop, so the one of pattern 1 comes first although its
  // slot is higher.
  ASSERT_EQ(rp::Refined_Param_Count[rp::Global_Params], 2);
  EXPECT_EQ(rp::Refined_Param_Names[rp::Global_Params][0].size(), 20u);
  EXPECT_NE(rp::Refined_Param_Names[rp::Global_Params][0].find("_pat1"), std::string::npos);
  EXPECT_NE(rp::Refined_Param_Names[rp::Global_Params][1].find("Zero_pat2"), std::string::npos);
  Patterns(1).Glb_Code.fill(0.0f);
  Patterns(2).Glb_Code.fill(0.0f);
  rp::Collect_Refined_Params("gl");
  EXPECT_EQ(rp::Refined_Param_Count[rp::Global_Params], 0);
  EXPECT_EQ(rp::Refined_Param_Names[rp::Global_Params].size(), 2u) << "a list of no parameter is not rebuilt";

  // The magnitude of -10.5 gives number 1 in four places. Each codeword is listed, so a shared
  // number does not shorten the list.
  for (int p = 1; p <= 2; ++p)
    for (int k = 1; k <= 2; ++k) Phase_Patterns(k, p).Prof_Code(1) = -10.5f;
  rp::Collect_Refined_Params("par");
  ASSERT_EQ(rp::Refined_Param_Count[rp::Profile_Params], 4);
  // The phase runs faster than the pattern.
  const std::vector<std::string> order = {"_ph1_pat1", "_ph2_pat1", "_ph1_pat2", "_ph2_pat2"};
  for (int i = 0; i < 4; ++i)
    EXPECT_NE(rp::Refined_Param_Names[rp::Profile_Params][static_cast<std::size_t>(i)].find(order[static_cast<std::size_t>(i)]),
              std::string::npos) << rp::Refined_Param_Names[rp::Profile_Params][static_cast<std::size_t>(i)];
  Phases(1).PVK_Code(1, 2) = 20.0f;
  rp::Collect_Refined_Params("NV");
  EXPECT_EQ(rp::Refined_Param_Count[rp::Kvector_Params], 1);
  // A one-letter key matches no category, so the count of the preceding call must survive.
  rp::Collect_Refined_Params("x");
  EXPECT_EQ(rp::Refined_Param_Count[rp::Kvector_Params], 1) << "no key: nothing changes";
  rp::Free_Param_Lists();
  EXPECT_TRUE(rp::Refined_Param_Names[rp::Profile_Params].empty());
  // Freeing empties the names but not the counts, so a count alone does not show that its list is
  // filled.
  EXPECT_EQ(rp::Refined_Param_Count[rp::Profile_Params], 4);
}

}  // namespace
