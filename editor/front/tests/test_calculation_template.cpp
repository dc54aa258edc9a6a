// The simple-calculation template of the main menu: OK at once gives the
// default calculation job; PbSO4 converted from its CIF with a resolution
// file becomes a neutron calculation that the refinement program runs to a
// calculated profile; a time-of-flight file of type 6; a file without a type;
// the refusals; Cancel after an import keeps the structure.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "calculation_template.h"
#include "control_file_commands.h"
#include "control_model.h"
#include "editor_front.h"
#include "editor_main_window.h"
#include "editor_state.h"
#include "editor_test_support.h"
#include "gui_testing.h"
#include "latx_string_utilities.h"
#include "run_dimensions.h"
#include "run_files.h"
#include "suite_testing.h"

namespace {

namespace kt = gui::testing;
namespace ct = calculation_template;
namespace mw = editor_main_window;
namespace lsu = latx_string_utilities;
using namespace control_model;
using editor_test_support::User;
using editor_test_support::press;
using editor_test_support::write_file;

constexpr int Main = ct::Dialog_Id, Neutron = 1379, Tof = 1384, Irf_File = 1450, Irf_Name = 1370, Cif = 1452;

const char* Irf_D1a =
    "D1A neutrons ireso 3\n!         Lambda_1    Lambda_2    Ratio\nWAVE       1.9090      1.9090      0.0000\n"
    "!         Th_min       Step        Th_max\nTHRG      10.0000      0.0500    155.9000\n"
    "!    U-inst      V-inst      W-inst      X-inst     Y-inst     Z-inst\n"
    "     0.10000    -0.20000     0.30000     0.00000     0.00000     0.00000\n";

class CalculationTemplate : public editor_test_support::Editor_Test {
 protected:
  void SetUp() override {
    Editor_Test::SetUp();
    mw::Open_Main_Window();
    std::filesystem::copy_file(std::string(EDITOR_DATA) + "/pbso4-start.cif", "pbso4-start.cif");
  }
  static void run(int command, std::vector<User::Step> steps) {
    const User user(std::move(steps));
    editor_front::Menu_Command(command);
  }
  static kt::Response choose(const std::string& file) {
    return {.kind = kt::RespondFile, .paths = {suite_testing::scratch_file(file)}};
  }
  static User::Step check(int field) {
    return [=] { return kt::ClickCheck(Main, field); };
  }
  static User::Step type(int field, const std::string& text) {
    return [=] { return kt::TypeText(Main, field, text); };
  }
};

// The reset keeps the title line: a blank one becomes the marker alone.
TEST_F(CalculationTemplate, OkAtOnceGivesTheDefaultCalculation) {
  lsu::assign_text(Head.Title, "");
  run(mw::Cmd_Template, {press(Main, 1)});
  EXPECT_EQ(Job_Options.Nph, 1);
  EXPECT_EQ(run_dimensions::NUM_PATT, 1);
  EXPECT_EQ(Phase_Patterns(1, 1).Cont, 1);
  EXPECT_TRUE(Head.Single_Layout);
  EXPECT_EQ(lsu::trim(Head.Title), "COMM");
  EXPECT_EQ(Patterns(1).Job, 2);
  EXPECT_EQ(Patterns(1).Ls2, 4);
  EXPECT_EQ(Patterns(1).Prf, 3);
  EXPECT_EQ(Patterns(1).Res, 0);
  EXPECT_EQ(Job_Options.Pcr, 1);
  EXPECT_TRUE(editor_state::New_File_Flag);
  EXPECT_TRUE(kt::MenuState(0, mw::Cmd_Save).enabled) << "the main window takes the new job";
}

// CIF -> PCR: the template shows the imported phase; a neutron calculation
// with a resolution file of type 3, saved, read back by the refinement
// program's reader and run by the refinement program to its .prf.
TEST_F(CalculationTemplate, CifToCalculationThatQvrunRuns) {
  write_file("d1a.irf", Irf_D1a);
  const kt::Responder file(std::vector<kt::Response>{choose("pbso4-start.cif")});
  run(mw::Cmd_Cif_To_Pcr,
      {[] {
         if (kt::GridRows(ct::Atoms_Page, 1374) != 5) return false;
         EXPECT_EQ(lsu::trim(kt::CellText(ct::Atoms_Page, 1374, 1, 1)), "Pb");
         EXPECT_EQ(lsu::trim(kt::CellText(ct::Cell_Page, 1372, 1, 1)), "8.480000");
         EXPECT_EQ(lsu::trim(kt::FieldText(ct::Cell_Page, 1373)), "P n m a");
         EXPECT_EQ(kt::FieldState(Main, Irf_Name), gui::FieldDisabled);
         return kt::ClickCheck(Main, Neutron);
       },
       check(Irf_File), [] { return kt::FieldState(Main, Irf_Name) == gui::FieldEnabled; }, type(Irf_Name, "d1a.irf"),
       press(Main, 1)});
  EXPECT_EQ(Phases(1).Nat, 5);
  EXPECT_EQ(Patterns(1).Job, 3);
  EXPECT_EQ(Patterns(1).Res, 3);
  EXPECT_EQ(Patterns(1).Prf, 3);
  EXPECT_EQ(lsu::trim(run_files::Resolution_File_Name(1)), "d1a.irf");
  ASSERT_TRUE(control_file_commands::Save_Sequence("pbso4calc.pcr"));
  ASSERT_EQ(read_with_reader("pbso4calc.pcr"), 0) << editor_test_support::reader_report();
  EXPECT_EQ(Patterns(1).Job, 3);
  EXPECT_EQ(Patterns(1).Res, 3);
  EXPECT_EQ(Phases(1).Nat, 5);
  std::string output;
  EXPECT_EQ(run_qvrun("pbso4calc", output), 0) << output;
  EXPECT_TRUE(std::filesystem::exists(suite_testing::scratch_path() / "pbso4calc.prf"));
}

// Time of flight with a file of type 6: the job, the units, the profile
// function and the instrumental slots of phase 1; a file whose title has no
// type is named but not read.
TEST_F(CalculationTemplate, ResolutionTypeFromTheFile) {
  write_file("bank.irf", "Bank 1 ireso 6\nTOFRG 3000 5 19000\nD2TOF 7476.9\nSIGMA 0 60 0\n");
  write_file("plain.irf", "no type\nWAVE 1.5 1.5 0\n");
  const kt::Responder file(std::vector<kt::Response>{choose("pbso4-start.cif")});
  run(mw::Cmd_Cif_To_Pcr, {[] {
                             Phase_Patterns(1, 1).Prof_Par(5) = 0.25f;
                             Phase_Patterns(1, 1).Prof_Par(63) = 0.5f;
                             return kt::ClickCheck(Main, Tof);
                           },
                           check(Irf_File), type(Irf_Name, "bank.irf"), press(Main, 1)});
  EXPECT_EQ(Patterns(1).Job, -3);
  EXPECT_EQ(Patterns(1).Uni, 1);
  EXPECT_EQ(Patterns(1).Res, 6);
  EXPECT_EQ(Phase_Patterns(1, 1).Npr, 10);
  EXPECT_EQ(Phase_Patterns(1, 1).Prof_Par(5), 0.0f);
  EXPECT_EQ(Phase_Patterns(1, 1).Prof_Par(63), 0.0f);
  EXPECT_EQ(Phases(1).Nat, 5) << "the structure kept";

  run(mw::Cmd_Template, {check(Irf_File), type(Irf_Name, "plain.irf"), press(Main, 1)});
  EXPECT_EQ(Patterns(1).Res, 0);
  EXPECT_EQ(Patterns(1).Prf, 3);
  EXPECT_EQ(lsu::trim(run_files::Resolution_File_Name(1)), "plain.irf");
  EXPECT_EQ(Phases(1).Nat, 0) << "a fresh model without a structure";
}

// An empty, missing or unreadable resolution file keeps the dialog open (the
// last reported with its line); Browse names the file chosen, with the
// extension added; Cancel after the Cif button keeps the imported structure.
TEST_F(CalculationTemplate, RefusalsAndCancel) {
  write_file("short.irf", "Short ireso 3\nWAVE 1.5\n");
  const kt::Responder responses(std::vector<kt::Response>{{.kind = kt::RespondBox}, {.kind = kt::RespondBox},
                                                          {.kind = kt::RespondBox}, choose("chosen"),
                                                          choose("pbso4-start.cif")});
  run(mw::Cmd_Template, {check(Irf_File), press(Main, 1), [] { return kt::DialogShown(Main); }, type(Irf_Name, "none.irf"),
                         press(Main, 1), [] { return kt::DialogShown(Main); }, type(Irf_Name, "short.irf"),
                         press(Main, 1), [] { return kt::DialogShown(Main); }, press(Main, 1105),
                         [] { return kt::FieldText(Main, Irf_Name) == suite_testing::scratch_file("chosen") + ".irf"; },
                         press(Main, Cif), [] { return kt::GridRows(ct::Atoms_Page, 1374) == 5; }, press(Main, 2)});
  ASSERT_EQ(responses.seen().size(), 5u);
  EXPECT_EQ(responses.seen()[0].text, "Instrumental Resolution File is neccesary...");
  EXPECT_NE(responses.seen()[1].text.find("none.irf"), std::string::npos);
  EXPECT_NE(responses.seen()[2].text.find("at line 2: WAVE 1.5"), std::string::npos) << responses.seen()[2].text;
  EXPECT_EQ(Phases(1).Nat, 5);
  EXPECT_EQ(lsu::trim(Phases(1).SpG_Symbol), "P n m a");
}

// The Ascii button imports a free-format structure, which OK keeps.
TEST_F(CalculationTemplate, AsciiButtonImportsAFreeFormatStructure) {
  write_file("spinel.txt", "Title  Spinel\ncell 8.08 8.08 8.08 90 90 90\nspgr F d -3 m\natom Mg1 Mg 0.125 0.125 0.125\n"
                           "atom O1 O 0.26 0.26 0.26 0.5\n");
  const kt::Responder file(std::vector<kt::Response>{choose("spinel.txt")});
  run(mw::Cmd_Template, {press(Main, 1456),
                         [] {
                           if (kt::GridRows(ct::Atoms_Page, 1374) != 2) return false;
                           EXPECT_EQ(lsu::trim(kt::CellText(ct::Atoms_Page, 1374, 2, 2)), "O");
                           EXPECT_EQ(lsu::trim(kt::CellText(ct::Atoms_Page, 1374, 6, 2)), "0.50000");
                           EXPECT_EQ(kt::RowLabel(ct::Atoms_Page, 1374, 2), "Atom #2");
                           return true;
                         },
                         press(Main, 1)});
  EXPECT_EQ(Phases(1).Nat, 2);
  EXPECT_EQ(lsu::trim(Phases(1).SpG_Symbol), "F d -3 m");
  EXPECT_EQ(Patterns(1).Job, 2);
  EXPECT_EQ(editor_state::Code(), suite_testing::scratch_file("spinel"));
}

}  // namespace
