// The refinement dialogs of the notebook's pages: values and codewords shown
// and stored, the layouts by the model, and what a refused OK keeps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "background_pages.h"
#include "codeword_grids.h"
#include "control_model.h"
#include "editor_test_support.h"
#include "gui_testing.h"
#include "hkl_shifts_dialog.h"
#include "latx_string_utilities.h"
#include "profile_params_dialog.h"
#include "refinement_dialogs.h"
#include "runtime_format.h"
#include "size_strain_dialog.h"

namespace {

namespace bp = background_pages;
namespace cg = codeword_grids;
namespace hs = hkl_shifts_dialog;
namespace kt = gui::testing;
namespace lsu = latx_string_utilities;
namespace rdl = refinement_dialogs;
namespace ss = size_strain_dialog;
using namespace control_model;
using editor_test_support::User;
using editor_test_support::press;
using editor_test_support::write_file;

// Runs each refinement dialog against a loaded example, with a script in place of the person at
// the screen. A test first sets the model directly, then builds a User holding the steps to
// perform, then calls the dialog, and last reads the model again to see what was stored. Button 1
// stands for OK and button 2 for Cancel, so a script has to end with a press that the dialog
// accepts. Message boxes are answered and recorded by a Responder, which has to exist before the
// dialog that raises them. Expectations inside a step see the dialog while it is open; those after
// the call see only the model.
class RefinementDialogs : public editor_test_support::Editor_Test {
 protected:
  void SetUp() override {
    Editor_Test::SetUp();
    load_example("pbso4/pbso4x.pcr", "pbso4/PBSO4.XRA");
  }
  // The pattern number p and the phase number n handed to the dialogs. They are variables rather
  // than literals because Size_Strain_Dialog takes its numbers by non-const reference.
  int p = 1, n = 1;
};

// Three dialogs run in turn on the same pattern, and each starts from what the one before it left:
// first an edit closed with OK, then a points file closed with Cancel, then a refused change of
// type. Reordering the blocks would change the starting values of the later ones.
TEST_F(RefinementDialogs, BackgroundPointsAreHeightsWithRefineBoxes) {
  Pattern_Type& pat = Patterns(1);
  pat.Nba = 3;
  for (int i = 1; i <= 3; ++i) {
    // Point i has its position in Bck_Pos(i) and its height in global slot 13 + i, so the three
    // points lie at 20, 40 and 60 with heights 101, 102 and 103 in slots 14 to 16.
    pat.Bck_Pos(i) = 20.0f * i;
    pat.Glb_Par(13 + i) = 100.0f + i;
  }
  // Codes 41, 0 and 51 give a ticked, an unticked and a ticked box. The script unticks the third,
  // so OK has to turn 51 into 0, while the first, left ticked, loses its 41 and comes back as
  // plain 1.
  pat.Glb_Code(14) = 41.0f;
  pat.Glb_Code(15) = 0.0f;
  pat.Glb_Code(16) = 51.0f;
  {
    const User user({[] {
                       EXPECT_EQ(kt::GridRows(bp::Points_Id, 1201), 3);
                       EXPECT_EQ(kt::CellText(bp::Points_Id, 1201, 2, 1), "101.000");
                       EXPECT_EQ(kt::CellTextColour(bp::Points_Id, 1201, 2, 1), cg::Colour_Refin);
                       EXPECT_EQ(kt::CellChecked(bp::Points_Id, 1201, 3, 2), 0);
                       return kt::ToggleCell(bp::Points_Id, 1201, 3, 3);
                     },
                     press(bp::Points_Id, 1)});
    bp::Background_Points_Dialog(p);
  }
  EXPECT_FLOAT_EQ(pat.Glb_Code(14), 1.0f) << "a ticked height becomes 1";
  EXPECT_FLOAT_EQ(pat.Glb_Code(16), 0.0f);
  // Three of the six lines count as points: 10 with 200, 30 with 150 and 50 with 120. The third
  // number on the middle one is its code, which is why slot 15 becomes 1 and slot 14 is cleared
  // below.
  EXPECT_EQ(pat.Nba, 3);
  // A points file: blank-led and comment lines and lines of four numbers skipped; a code makes it cubic.
  write_file("back.bgr", "! points\n 5 6\n10.0 200\n30.0 150 1.0\n40 1 2 3\n50 120\n");
  {
    // The file responder answers the file selection raised by button 1506, so it is set up before
    // the script that presses the button.
    const kt::Responder file(std::vector<kt::Response>{{.kind = kt::RespondFile, .paths = {suite_testing::scratch_file("back.bgr")}}});
    const User user({press(bp::Points_Id, 1506),
                     [] {
                       EXPECT_EQ(kt::FieldChecked(bp::Points_Id, 1199), 1) << "a point with its code";
                       EXPECT_EQ(kt::GridRows(bp::Points_Id, 1201), 3);
                       EXPECT_EQ(kt::FieldState(bp::Points_Id, 1342), gui::FieldDisabled);
                       return true;
                     },
                     press(bp::Points_Id, 2)});
    bp::Background_Points_Dialog(p);
  }
  // Reading the file writes positions and codes into the pattern at once, whereas the type waits
  // for OK. Cancel therefore leaves Nba at 3 even though box 1199 was ticked by the file.
  EXPECT_EQ(pat.Nba, 3) << "Cancel keeps the type";
  EXPECT_FLOAT_EQ(pat.Bck_Pos(2), 30.0f) << "the points read stay";
  EXPECT_FLOAT_EQ(pat.Glb_Code(15), 1.0f);
  EXPECT_FLOAT_EQ(pat.Glb_Code(14), 0.0f);
  // Cubic splines chosen with 3 points: refused when chosen and again on OK, since Nba -3 is the
  // 12-coefficient polynomial (and -5 Chebychev polynomials).
  const kt::Responder box(std::vector<kt::Response>{{.kind = kt::RespondBox}, {.kind = kt::RespondBox}});
  // Because OK is refused, the dialog stays open and the script needs the closing Cancel. The two
  // boxes recorded are one for the tick and one for the OK.
  const User user({[] { return kt::ClickCheck(bp::Points_Id, 1199); }, press(bp::Points_Id, 1), press(bp::Points_Id, 2)});
  bp::Background_Points_Dialog(p);
  ASSERT_EQ(box.seen().size(), 2u);
  EXPECT_EQ(box.seen()[0].text, "You need 6 points as minimum");
  EXPECT_EQ(box.seen()[1].text, "You need 6 points as minimum");
  EXPECT_EQ(pat.Nba, 3) << "three points stay linear";
}

// Checks first how grid cells map to global slots, then the longer series, whose last coefficient
// lies in a different row for each type. The first part stores only what it edits, so the values
// filled in here still serve the loop.
TEST_F(RefinementDialogs, BackgroundCoefficientsByTheirType) {
  Pattern_Type& pat = Patterns(1);
  pat.Nba = -1;
  // Each slot holds its own number, so the text of a cell tells which slot it shows. A value takes
  // every second column with its box beside it: in grid 1042, column 11 of row 1 is the sixth
  // value, slot 14 + 5 = 19.
  for (int k = 14; k <= 37; ++k) pat.Glb_Par(k) = static_cast<float>(k);
  const User user({[] {
                     EXPECT_EQ(kt::CellText(bp::Coefficients_Id, 1042, 11, 1), "19.000");
                     EXPECT_EQ(kt::CellText(bp::Coefficients_Id, 1106, 1, 1), "26.000");
                     EXPECT_EQ(kt::CellText(bp::Coefficients_Id, 1197, 11, 1), "37.000");
                     // Row 1 of grid 1197 runs from slot 32 to slot 37 for this type, so the edit
                     // in column 1 and the tick in column 2 both belong to slot 32.
                     return kt::EditCell(bp::Coefficients_Id, 1197, 1, 1, "3.5") && kt::ToggleCell(bp::Coefficients_Id, 1197, 2, 1);
                   },
                   press(bp::Coefficients_Id, 1)});
  bp::Background_Coefficients_Dialog(p);
  EXPECT_FLOAT_EQ(pat.Glb_Par(32), 3.5f);
  EXPECT_FLOAT_EQ(pat.Glb_Code(32), 1.0f);
  // A Fourier-cosine series of up to 18 coefficients and Chebychev polynomials of up to 24, as the
  // control file holds them: past the twelfth they go on in the lower grid, its rows numbered by
  // their coefficients; the last is shown and stored, and Fix All reaches it.
  struct Series {
    int nba, row;
    std::string title, label;
  };
  const std::string on_pattern = " background: Pattern 1";
  for (const Series& s : {Series{-4, 1, "18 Coefficients Fourier-Cosine series" + on_pattern, "Coeff. 13-18"},
                          Series{-5, 2, "24 Coefficients Chebychev polynomials" + on_pattern, "Coeff. 19-24"}}) {
    pat.Nba = s.nba;
    // Coefficients start at slot 14, so the last slot is 13 plus their number. For Nba -4 that is
    // 13 + 6 + 12 = 31, coefficient 18; for -5 it is 13 + 6 + 18 = 37, coefficient 24.
    const int last = 13 + 6 + 6 * (s.nba == -4 ? 2 : 3);
    pat.Glb_Code(last) = 41.0f;
    // The lambda captures by reference, which holds because s and last live until the dialog has
    // returned. The value expected in the last cell is still the slot number from the fill above,
    // since the first pass changes slot 31 and the second looks at slot 37.
    const User edit({[&] {
                       EXPECT_EQ(kt::DialogTitle(bp::Coefficients_Id), s.title);
                       EXPECT_EQ(kt::RowLabel(bp::Coefficients_Id, 1197, 1), "Coeff. 7-12");
                       EXPECT_EQ(kt::RowLabel(bp::Coefficients_Id, 1042, s.row), s.label);
                       EXPECT_EQ(kt::CellText(bp::Coefficients_Id, 1042, 11, s.row), std::to_string(last) + ".000");
                       EXPECT_EQ(kt::CellChecked(bp::Coefficients_Id, 1042, 12, s.row), 1);
                       return kt::EditCell(bp::Coefficients_Id, 1042, 11, s.row, "2.5");
                     },
                     press(bp::Coefficients_Id, 1)});
    bp::Background_Coefficients_Dialog(p);
    EXPECT_FLOAT_EQ(pat.Glb_Par(last), 2.5f) << s.nba;
    // A codeword whose box is not touched keeps its full value here, 41, unlike the heights of
    // background points, where a ticked box is stored as 1.
    EXPECT_FLOAT_EQ(pat.Glb_Code(last), 41.0f) << s.nba;
    // A second visit to the dialog presses Fix All and then OK, so the cleared box has to reach
    // the model through the ordinary store.
    const User fix({press(bp::Coefficients_Id, cg::Fix_All), press(bp::Coefficients_Id, 1)});
    bp::Background_Coefficients_Dialog(p);
    EXPECT_FLOAT_EQ(pat.Glb_Code(last), 0.0f) << s.nba;
  }
}

// Covers two dialogs that share the global slots: the wavelength in slot 9 with its code, and the
// microabsorption coefficients from slot 10 on, which Patt_More switches on and off.
TEST_F(RefinementDialogs, InstrumentalAndMicroabsorption) {
  Pattern_Type& pat = Patterns(1);
  pat.Glb_Par(9) = 1.5405f;
  {
    const User user({[] {
                       EXPECT_EQ(kt::ColumnLabel(rdl::Instrumental_Id, 1415, 7), "Wavelength");
                       EXPECT_EQ(kt::CellText(rdl::Instrumental_Id, 1415, 7, 1), "1.540500");
                       EXPECT_EQ(kt::FieldState(rdl::Instrumental_Id, 1416), gui::FieldHidden);
                       return kt::ToggleCell(rdl::Instrumental_Id, 1415, 8, 1);
                     },
                     press(rdl::Instrumental_Id, 1)});
    rdl::Instrumental_Params_Dialog(p);
  }
  EXPECT_FLOAT_EQ(pat.Glb_Code(9), 1.0f);
  pat.Patt_More = 0;
  pat.Glb_Par(10) = 0.25f;
  // The single answer is for the first OK of the microabsorption dialog. Ticking box 1344 enables
  // the grid but leaves it incomplete, even with 0.25 in slot 10, so that OK is refused until
  // columns 1, 3 and 5 are filled.
  const kt::Responder box(std::vector<kt::Response>{{.kind = kt::RespondBox}});
  {
    const User user({[] {
                       EXPECT_EQ(kt::FieldState(rdl::Microabsorption_Id, 1103), gui::FieldDisabled);
                       return kt::ClickCheck(rdl::Microabsorption_Id, 1344);
                     },
                     press(rdl::Microabsorption_Id, 1),
                     [] { return kt::EditCell(rdl::Microabsorption_Id, 1103, 1, 1, "0.5") &&
                                 kt::EditCell(rdl::Microabsorption_Id, 1103, 3, 1, "1") &&
                                 kt::EditCell(rdl::Microabsorption_Id, 1103, 5, 1, "2"); },
                     press(rdl::Microabsorption_Id, 1)});
    rdl::Microabsorption_Dialog(p);
  }
  ASSERT_EQ(box.seen().size(), 1u);
  EXPECT_EQ(box.seen()[0].text, "Some fields are undefined");
  EXPECT_EQ(pat.Patt_More, 1);
  EXPECT_FLOAT_EQ(pat.Glb_Par(10), 0.5f);
  // Patt_More is 1 by now, so the same click that ticked the box before now unticks it. Storing
  // that clears the flag only and leaves slot 10 at 0.5.
  const User user({[] { return kt::ClickCheck(rdl::Microabsorption_Id, 1344); }, press(rdl::Microabsorption_Id, 1)});
  rdl::Microabsorption_Dialog(p);
  EXPECT_EQ(pat.Patt_More, 0);
  EXPECT_FLOAT_EQ(pat.Glb_Par(10), 0.5f) << "the coefficients stay";
}

// Both dialogs let the user raise a count, which adds empty rows, and both have to refuse OK while
// such rows are unfilled. The boxes of the two dialogs go to one responder, so their order in
// seen() is the order of the calls.
TEST_F(RefinementDialogs, PropagationVectorsAndFurtherParameters) {
  Phase_Type& ph = Phases(1);
  // With Nvk_Neg set to Y, Nvk counts each vector together with its negative, so 4 is shown as 2
  // vectors with box 1348 ticked.
  ph.Nvk = 4;
  ph.Nvk_Neg = "Y";
  ph.PVK(2, 3) = 0.5f;
  const kt::Responder box(std::vector<kt::Response>{{.kind = kt::RespondBox}, {.kind = kt::RespondBox}});
  {
    const User user({[] {
                       EXPECT_EQ(kt::FieldText(rdl::Kvectors_Id, 1347), "2");
                       EXPECT_EQ(kt::FieldChecked(rdl::Kvectors_Id, 1348), 1);
                       EXPECT_EQ(kt::RowLabel(rdl::Kvectors_Id, 1349, 2), "Vec #  2");
                       return kt::SetValue(rdl::Kvectors_Id, 1347, 3);
                     },
                     press(rdl::Kvectors_Id, 1), [] { return kt::ClickCheck(rdl::Kvectors_Id, 1348) && kt::SetValue(rdl::Kvectors_Id, 1347, 2); },
                     press(rdl::Kvectors_Id, 1)});
    rdl::Propagation_Vectors_Dialog(n);
  }
  EXPECT_EQ(ph.Nvk, 2);
  EXPECT_EQ(ph.Nvk_Neg, "N");
  EXPECT_FLOAT_EQ(ph.PVK(2, 3), 0.5f);
  ph.Jbt = 4;  // a rigid-body phase: its file holds further parameters
  ph.Furth = 2;
  lsu::assign_text(ph.Furth_Name(1), "Tau");
  lsu::assign_text(ph.Furth_Name(2), "Phi");
  Phase_Patterns(1, 1).Prof_Par(98) = 3.0f;
  {
    const User user({[] {
                       EXPECT_EQ(kt::CellText(rdl::Further_Id, 1350, 1, 1), "Tau");
                       EXPECT_EQ(kt::RowLabel(rdl::Further_Id, 1350, 1), "Parameter #1");
                       // Going from 2 to 4 parameters leaves rows 3 and 4 without names, and the
                       // message reports the first of them. The count and slot 98 must survive, so
                       // nothing may be stored before the names have been checked.
                       return kt::SetValue(rdl::Further_Id, 1274, 4);
                     },
                     press(rdl::Further_Id, 1), press(rdl::Further_Id, 2)});
    rdl::Further_Params_Dialog(n, p);
  }
  ASSERT_EQ(box.seen().size(), 2u);
  EXPECT_EQ(box.seen()[0].text, "Some fields are undefined") << "a new vector without components";
  EXPECT_EQ(box.seen()[1].text, "Parameter #3 has no name") << "new parameter rows left empty";
  EXPECT_EQ(ph.Furth, 2) << "a refused OK, then Cancel, leaves the phase as it was";
  EXPECT_FLOAT_EQ(Phase_Patterns(1, 1).Prof_Par(98), 3.0f);
  // a name with a blank inside would end at the blank where the file is read
  {
    const User user({[] { return kt::SetValue(rdl::Further_Id, 1274, 1) && kt::EditCell(rdl::Further_Id, 1350, 1, 1, "a b"); },
                     press(rdl::Further_Id, 1), press(rdl::Further_Id, 2)});
    rdl::Further_Params_Dialog(n, p);
  }
  ASSERT_EQ(box.seen().size(), 3u);
  EXPECT_EQ(box.seen()[2].text, "The name of a further parameter holds no blank");
}

// Starts with a shift model of the general form and moves the same phase to the rules page, so
// that OK has to replace the model as well as store the new grid.
TEST_F(RefinementDialogs, ShiftRulesAndGeneralFormulation) {
  Phase_Type& ph = Phases(1);
  ph.Sol = 1;
  ph.ModS = 114;
  const kt::Responder box(std::vector<kt::Response>{{.kind = kt::RespondBox}});
  {
    const User user({[] {
                       EXPECT_TRUE(kt::DialogShown(hs::General_Page));
                       // ModS 114 opens the dialog on the general page with option 15 chosen.
                       // Column 7 is read-only there, so the grid locks cells for which this model
                       // has no coefficient.
                       EXPECT_EQ(kt::FieldOption(hs::General_Page, 1284), 15);
                       EXPECT_EQ(kt::ColumnLabel(hs::General_Page, 1412, 3), "D4_400");
                       EXPECT_EQ(kt::CellState(hs::General_Page, 1412, 7, 1), gui::FieldReadOnly);
                       return kt::SelectTab(hs::Shifts_Id, 1204, hs::Rules_Page);
                     },
                     [] {
                       bool ok = true;
                       // Rule 1 gets all six columns, but rule 2 only its first. A half-filled row
                       // must not pass as a rule, so the following OK is refused; zeros typed into
                       // columns 2 to 6 complete it.
                       for (int c = 1; c <= 6; ++c) ok = ok && kt::EditCell(hs::Rules_Page, 1277, c, 1, c == 6 ? "0.25" : "1");
                       return ok && kt::EditCell(hs::Rules_Page, 1277, 1, 2, "2");
                     },
                     press(hs::Shifts_Id, 1),
                     [] {
                       bool ok = true;
                       for (int c = 2; c <= 6; ++c) ok = ok && kt::EditCell(hs::Rules_Page, 1277, c, 2, "0");
                       return ok;
                     },
                     press(hs::Shifts_Id, 1)});
    int i = 1;
    hs::Hkl_Shifts_Dialog(n, i);
  }
  ASSERT_EQ(box.seen().size(), 1u);
  EXPECT_EQ(box.seen()[0].text, "Insufficient number of relations");
  // With two complete rules ModS becomes -2. The sixth column of rule 1 went to profile slot 64,
  // and the first column of rule 2 to Shift_Cond(1, 2).
  EXPECT_EQ(ph.ModS, -2);
  EXPECT_FLOAT_EQ(Phase_Patterns(1, 1).Prof_Par(64), 0.25f);
  EXPECT_EQ(ph.Shift_Cond(1, 2), 2);
}

// The refinement program knows microstructure and shift models that the
// dialogs do not offer: such a phase keeps its model, the dialog saying so
// instead of opening; the cosine form of the shift-axis model stays the
// cosine form when its page is confirmed.
TEST_F(RefinementDialogs, ModelsTheDialogsDoNotOfferAreKept) {
  Phase_Type& ph = Phases(1);
  // The model numbers of a phase that has to be refused. A nonzero mods sends the case to the
  // shifts dialog, any other to the size and strain dialog.
  struct Case {
    int str, strain, size, mods;
  };
  for (const Case& c : {Case{4, 1, 0, 0}, Case{3, 0, 30, 0}, Case{-1, 4, 0, 0}, Case{0, 3, 0, 0}, Case{0, 0, 0, 2}}) {
    ph.Str = c.str;
    ph.Strain_Model = c.strain;
    ph.Size_Model = c.size;
    ph.Sol = c.mods != 0;
    ph.ModS = c.mods;
    // A fresh responder for each case keeps the count at one box. No User is needed, since the
    // dialog is expected to return after the message without opening.
    const kt::Responder box(std::vector<kt::Response>{{.kind = kt::RespondBox}});
    int i = 1;
    if (c.mods != 0)
      hs::Hkl_Shifts_Dialog(n, i);
    else
      ss::Size_Strain_Dialog(n, i);
    ASSERT_EQ(box.seen().size(), 1u) << c.str << " " << c.strain << " " << c.size << " " << c.mods;
    EXPECT_NE(box.seen()[0].text.find("is not one this dialog edits"), std::string::npos) << box.seen()[0].text;
    EXPECT_EQ(ph.Str, c.str);
    EXPECT_EQ(ph.Strain_Model, c.strain);
    EXPECT_EQ(ph.Size_Model, c.size);
    EXPECT_EQ(ph.ModS, c.mods);
  }
  // Both signs show the same page, so a store that wrote one fixed number for that page would pass
  // for one sign and fail for the other.
  for (const int mods : {1, -1}) {
    ph.Sol = 1;
    ph.ModS = mods;
    {
      const User user({[] { return kt::DialogShown(hs::Axis_Page); }, press(hs::Shifts_Id, 1)});
      int i = 1;
      hs::Hkl_Shifts_Dialog(n, i);
    }
    EXPECT_EQ(ph.ModS, mods) << "the cosine (1) and sine (-1) forms of the axis model";
  }
}

// Goes through strain and size models in a single visit and checks which page wins when two write
// the same slot, and that slots outside the chosen models are left alone.
TEST_F(RefinementDialogs, SizeAndStrainModelsShareTheirSlots) {
  Phase_Type& ph = Phases(1);
  Phase_Pattern_Type& kp = Phase_Patterns(1, 1);
  ph.Str = 0;
  ph.Strain_Model = 0;
  ph.Size_Model = 0;
  // Slots 18 to 32 hold their own numbers, so a slot written by the wrong model is recognised by
  // its value afterwards.
  for (int s = 18; s <= 32; ++s) kp.Prof_Par(s) = static_cast<float>(s);
  const User user({[] { return kt::ChooseOption(ss::Strain_Page, 1310, 4); },
                   [] { return kt::ChooseOption(ss::Quartic_Page, 1392, 15); },
                   [] {
                     EXPECT_EQ(kt::ColumnLabel(ss::Quartic_Page, 1402, 3), "S_220");
                     EXPECT_EQ(kt::CellState(ss::Quartic_Page, 1402, 5, 1), gui::FieldReadOnly);
                     return kt::EditCell(ss::Quartic_Page, 1402, 1, 1, "7") && kt::EditCell(ss::Quartic_Page, 1402, 3, 1, "8") &&
                            kt::ChooseOption(ss::Size_Page, 1255, 4);
                   },
                   [] { return kt::ChooseOption(ss::Harmonics_Page, 1393, 5); },
                   [] {
                     bool ok = true;
                     // Five harmonics coefficients stand in the odd columns 1 to 9. All are filled
                     // before OK, and slot 55 is checked as one of those that receive 0.5.
                     for (int c = 1; c <= 9; c += 2) ok = ok && kt::EditCell(ss::Harmonics_Page, 1391, c, 1, "0.5");
                     return ok;
                   },
                   press(ss::Size_Strain_Id, 1)});
  ss::Size_Strain_Dialog(n, p);
  EXPECT_EQ(ph.Strain_Model, 14);
  // The 7 and 8 typed into the quartic grid do not remain in slots 18 and 19, because the strain
  // parameters, still 18 and 19, are stored after them.
  EXPECT_FLOAT_EQ(kp.Prof_Par(18), 18.0f) << "the quartic coefficients, then the three strain parameters over them";
  EXPECT_FLOAT_EQ(kp.Prof_Par(19), 19.0f);
  EXPECT_EQ(ph.Size_Model, 17) << "m3m shares the model of m3";
  EXPECT_FLOAT_EQ(kp.Prof_Par(55), 0.5f);
  EXPECT_FLOAT_EQ(kp.Prof_Par(25), 25.0f) << "the slots of other models stay";
}

// Confirming the profile dialog unchanged leaves every value and codeword.
TEST_F(RefinementDialogs, ProfileDialogConfirmedUnchangedChangesNothing) {
  Patterns(1).Nor = 2;
  Phase_Patterns(1, 1).naxes = 2;
  Phase_Patterns(1, 1).Prof_Par(87) = 0.75f;
  Phase_Patterns(1, 1).Prof_Code(87) = 31.0f;
  Phase_Patterns(1, 1).Prof_Code(1) = 11.0f;
  // Taken by value before the dialog runs; a reference would follow the stored values and compare
  // the entry with itself.
  const Phase_Pattern_Type before = Phase_Patterns(1, 1);
  const User user({[] {
                     EXPECT_EQ(kt::DialogTitle(profile_params_dialog::Profile_Id),
                               "Profile Parameters: Phase  1   Pattern 1");
                     EXPECT_EQ(kt::CellState(profile_params_dialog::Orientation_Page, 1069, 7, 2), gui::FieldReadOnly);
                     EXPECT_EQ(kt::CellState(profile_params_dialog::Orientation_Page, 1069, 1, 3), gui::FieldReadOnly);
                     EXPECT_EQ(kt::ColumnLabel(profile_params_dialog::Width_Page, 1380, 1), "Eta_0") << "pseudo-Voigt";
                     return true;
                   },
                   press(profile_params_dialog::Profile_Id, 1)});
  profile_params_dialog::Profile_Parameters_Dialog(n, p);
  const Phase_Pattern_Type& after = Phase_Patterns(1, 1);
  for (int s = 1; s <= 97; ++s) {
    // Values pass through cell text with a limited number of decimals, so they may return slightly
    // rounded. The tolerance grows with the value: for 0.75 it is 1.75e-5. Codewords are compared
    // without such a margin, so 31 and 11 may not turn into 1.
    EXPECT_NEAR(after.Prof_Par(s), before.Prof_Par(s), 1e-5 * (1 + std::abs(before.Prof_Par(s)))) << s;
    EXPECT_FLOAT_EQ(after.Prof_Code(s), before.Prof_Code(s)) << s;
  }
  for (int c = 1; c <= 6; ++c) EXPECT_NEAR(after.Cell_Par(c), before.Cell_Par(c), 1e-5) << c;
}

// Where the profile dialog shows each profile slot, by the pattern's scattering variable (Uni 0
// 2theta, 1 time of flight) and the phase's profile function Npr, and that it stores each slot from
// there: every slot holds a value of its own (its number and a quarter), shown with six decimals
// in its cell of the page; a value typed into each such cell (the slot and a half) is what OK
// stores in that slot.
TEST_F(RefinementDialogs, ProfileDialogShowsAndStoresEachSlotInTheCellOfItsLayout) {
  namespace pp = profile_params_dialog;
  // One value cell, always in row 1 of its grid, and the profile slot it has to show and store.
  struct Place {
    int page, grid, column, slot;
  };
  struct Layout {
    int uni, npr;
    std::vector<Place> places;
  };
  constexpr int W = pp::Width_Page, A = pp::Asymmetry_Page;
  constexpr int Widths = 1381, Shapes = 1380, Asymmetry = 1382, Sl_Dl = 1383, Thermal = 1384;
  const std::vector<Place> widths = {{W, Widths, 1, 3}, {W, Widths, 3, 4}, {W, Widths, 5, 5}, {W, Widths, 7, 34}};
  const std::vector<Place> asymmetry = {{A, Asymmetry, 1, 14}, {A, Asymmetry, 3, 35}, {A, Asymmetry, 5, 36},
                                        {A, Asymmetry, 7, 37}};
  // Joins the four width cells and four asymmetry cells common to all layouts with those of one
  // layout. Slots such as 41 and 42 are left to the extra part, since they move: asymmetry page
  // for Npr 7, widths grid for 11, shapes grid for 10.
  const auto with = [&](std::vector<Place> extra) {
    std::vector<Place> all = widths;
    all.insert(all.end(), asymmetry.begin(), asymmetry.end());
    all.insert(all.end(), extra.begin(), extra.end());
    return all;
  };
  const std::vector<Layout> layouts = {
      {0, 5, with({{W, Shapes, 1, 17}, {W, Shapes, 3, 15}})},
      {0, 7, with({{W, Shapes, 1, 15}, {W, Shapes, 3, 16}, {W, Shapes, 5, 51}, {A, Sl_Dl, 1, 41}, {A, Sl_Dl, 3, 42}})},
      {0, 11, with({{W, Widths, 9, 46}, {W, Widths, 11, 47}, {W, Widths, 13, 48}, {W, Widths, 15, 41},
                    {W, Widths, 17, 42}, {W, Shapes, 1, 17}, {W, Shapes, 3, 15}, {W, Shapes, 5, 49}, {W, Shapes, 7, 50}})},
      {1, 10, with({{W, Widths, 9, 46}, {W, Widths, 11, 47}, {W, Widths, 13, 48}, {W, Widths, 15, 49},
                    {W, Widths, 17, 50}, {W, Shapes, 1, 17}, {W, Shapes, 3, 41}, {W, Shapes, 5, 42},
                    {A, Thermal, 1, 60}, {A, Thermal, 3, 61}, {A, Thermal, 5, 62}, {A, Thermal, 7, 63}})},
  };
  for (const Layout& layout : layouts) {
    SCOPED_TRACE("Uni " + std::to_string(layout.uni) + ", Npr " + std::to_string(layout.npr));
    Patterns(1).Uni = layout.uni;
    Phase_Pattern_Type& kp = Phase_Patterns(1, 1);
    kp.Npr = layout.npr;
    // Refilled for every layout, as the previous OK left values ending in .5. A quarter is exact
    // in binary, so slot 34 shows as 34.250000 with no rounding to allow for.
    for (int slot = 1; slot <= 97; ++slot) kp.Prof_Par(slot) = slot + 0.25f;
    const std::vector<Place> places = layout.places;
    const User user({[places] {
                       for (const Place& at : places) {
                         const std::string shown = runtime_format::format_line("(f12.6)", at.slot + 0.25);
                         EXPECT_EQ(kt::CellText(at.page, at.grid, at.column, 1), lsu::trim(lsu::adjustl(shown)))
                             << "slot " << at.slot;
                         // A cell that cannot be edited ends the step with false, naming a layout
                         // mismatch at the first wrong place instead of going on to the remaining
                         // cells.
                         if (!kt::EditCell(at.page, at.grid, at.column, 1, std::to_string(at.slot) + ".5")) return false;
                       }
                       return true;
                     },
                     press(profile_params_dialog::Profile_Id, 1)});
    profile_params_dialog::Profile_Parameters_Dialog(n, p);
    for (const Place& at : places) EXPECT_FLOAT_EQ(kp.Prof_Par(at.slot), at.slot + 0.5f) << "slot " << at.slot;
  }
}

// The second wavelength's widths follow the pattern's flag: shown when it is set, and unticking the
// box clears the flag and leaves the three slots as they were. For a time-of-flight pattern with
// Npr 12 slots 41 and 42 are shown on both pages, and the asymmetry page's values are stored last.
TEST_F(RefinementDialogs, ProfileDialogSecondWavelengthAndTheSlotsOfTwoPages) {
  namespace pp = profile_params_dialog;
  Phase_Pattern_Type& kp = Phase_Patterns(1, 1);
  Patterns(1).Ratio_Neg = 1;
  // The three slots lie in columns 1, 3 and 5 of grid 1222, so column 3 has to show slot 44 as
  // 44.250000.
  for (int slot = 43; slot <= 45; ++slot) kp.Prof_Par(slot) = slot + 0.25f;
  {
    const User user({[] {
                       EXPECT_EQ(kt::FieldChecked(pp::Width_Page, 1104), 1);
                       EXPECT_EQ(kt::CellText(pp::Width_Page, 1222, 3, 1), "44.250000");
                       return kt::ClickCheck(pp::Width_Page, 1104);
                     },
                     press(pp::Profile_Id, 1)});
    pp::Profile_Parameters_Dialog(n, p);
  }
  EXPECT_EQ(Patterns(1).Ratio_Neg, 0);
  for (int slot = 43; slot <= 45; ++slot) EXPECT_FLOAT_EQ(kp.Prof_Par(slot), slot + 0.25f) << slot;

  Patterns(1).Uni = 1;
  kp.Npr = 12;
  {
    const User user({[] {
                       EXPECT_EQ(kt::ColumnLabel(pp::Width_Page, 1380, 3), "Abs1");
                       // Both cells belong to slot 41 and receive different values, so the result,
                       // 2.5, tells which page was stored last.
                       return kt::EditCell(pp::Width_Page, 1380, 3, 1, "1.5") &&
                              kt::EditCell(pp::Asymmetry_Page, 1383, 1, 1, "2.5");
                     },
                     press(pp::Profile_Id, 1)});
    pp::Profile_Parameters_Dialog(n, p);
  }
  EXPECT_FLOAT_EQ(kp.Prof_Par(41), 2.5f);
}

}  // namespace
