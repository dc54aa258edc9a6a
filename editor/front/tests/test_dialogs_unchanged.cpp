// Every dialog of the editor confirmed without a change leaves the control
// file as it was: the file saved after it is the file saved before it, also
// for numbers that a field shows rounded; and every one fits a small screen.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "background_dialogs.h"
#include "background_pages.h"
#include "control_file_commands.h"
#include "control_model.h"
#include "editor_sections.h"
#include "editor_test_support.h"
#include "general_dialog.h"
#include "gui_testing.h"
#include "hkl_shifts_dialog.h"
#include "pattern_geometry_dialog.h"
#include "patterns_dialog.h"
#include "phase_contribution_dialog.h"
#include "phases_dialog.h"
#include "profile_data_dialog.h"
#include "profile_params_dialog.h"
#include "refinement_dialogs.h"
#include "refinement_notebook.h"
#include "scattering_sets_dialog.h"
#include "size_strain_dialog.h"
#include "symmetry_dialog.h"

namespace {

namespace kt = gui::testing;
using editor_test_support::User;
using editor_test_support::press;
using editor_test_support::read_file;

// An editor dialog: its name, its number and how it is opened, for phase n and pattern p.
struct Dialog {
  const char* name;
  int id;
  std::function<void()> run;
};

// Every dialog of the editor.
std::vector<Dialog> editor_dialogs(int& p, int& n, int& type) {
  return {
      {"General", 103, [] { general_dialog::General_Dialog(); }},
      {"Simulated Annealing", 146, [] { general_dialog::Sim_Annealing_Dialog(); }},
      {"Patterns", 107, [] { patterns_dialog::Patterns_Dialog(); }},
      {"Profile Data", 300, [&p] { profile_data_dialog::Profile_Data_Dialog(p); }},
      {"Diffraction Geometry", 302, [&p] { pattern_geometry_dialog::Pattern_Geometry_Dialog(p); }},
      {"Scattering Sets", 122, [&p] { scattering_sets_dialog::Scattering_Sets_Dialog(p); }},
      {"Background mode", 118, [&p] { background_dialogs::Background_Mode_Dialog(p); }},
      {"Excluded Regions", 119, [&p] { background_dialogs::Exclude_Regions_Dialog(p); }},
      {"Phases", 101, [] { phases_dialog::Phases_Dialog(); }},
      {"Pattern Contribution", 168, [&n] { phase_contribution_dialog::Phase_Contribution_Dialog(n); }},
      {"Symmetry", 148, [&n, &type] { symmetry_dialog::Symmetry_Dialog(n, type); }},
      {"Refinement Information", 104, [] { refinement_notebook::Refinement_Dialog(); }},
      {"Background coefficients", 128, [&p] { background_pages::Background_Coefficients_Dialog(p); }},
      {"Instrumental", 131, [&p] { refinement_dialogs::Instrumental_Params_Dialog(p); }},
      {"Micro-absorption", 132, [&p] { refinement_dialogs::Microabsorption_Dialog(p); }},
      {"Propagation vectors", 170, [&n] { refinement_dialogs::Propagation_Vectors_Dialog(n); }},
      {"Further parameters", 172, [&p, &n] { refinement_dialogs::Further_Params_Dialog(n, p); }},
      {"HKL shifts", 199, [&p, &n] { hkl_shifts_dialog::Hkl_Shifts_Dialog(n, p); }},
      {"Size and strain", 198, [&p, &n] { size_strain_dialog::Size_Strain_Dialog(n, p); }},
      {"Profile parameters", 200, [&p, &n] { profile_params_dialog::Profile_Parameters_Dialog(n, p); }},
      {"Integrated intensities", 194, [&p, &n] { refinement_dialogs::Integrated_Intensities_Dialog(n, p); }},
      {"Atoms of a crystal phase", 174, [&n] { editor_sections::Atoms_Page_Crystal(n); }},
      {"Atoms of a magnetic phase", 178, [&n] { editor_sections::Atoms_Page_Magnetic(n); }},
      {"Atoms of a conical phase", 183, [&n] { editor_sections::Atoms_Page_Conical(n); }},
  };
}

class DialogsUnchanged : public editor_test_support::Editor_Test {};

TEST_F(DialogsUnchanged, OkWithoutAChangeKeepsTheFile) {
  for (const char* data : {"pbso4/PBSO4.XRA", "pbso4/INST_XRY.PRM"}) copy_example(data);
  for (const char* file : {"pbso4/pbso4.pcr", "pbso4/pbso4x.pcr"}) {
    load_example(file, "pbso4/PBSO4.CWN");
    // Numbers with more decimals than their fields and cells show keep them.
    control_model::Phases(1).ATZ = 1213.5237f;
    control_model::Phase_Patterns(1, 1).Cell_Par(1) = 8.4801234f;
    ASSERT_TRUE(control_file_commands::Save_Sequence("before.pcr"));
    const std::string before = read_file("before.pcr");
    int p = 1, n = 1, type = control_model::Phases(1).Jbt;
    const std::vector<Dialog> dialogs = editor_dialogs(p, n, type);
    for (const Dialog& d : dialogs) {
      const kt::Responder boxes(std::vector<kt::Response>(3, {.kind = kt::RespondBox}));
      {
        const User user({press(d.id, 1)});
        d.run();
      }
      for (const kt::Seen& box : boxes.seen()) ADD_FAILURE() << file << ", " << d.name << ": " << box.text;
      ASSERT_TRUE(control_file_commands::Save_Sequence("after.pcr"));
      EXPECT_EQ(read_file("after.pcr"), before) << file << ", " << d.name;
    }
  }
}

// Codes of the refinement program that a dialog's buttons do not offer stay
// as they are when the dialog is confirmed: the Laue scattering variable (10)
// with its incident angle, the weighting 3, a tabulated form factor of kind 1.
TEST_F(DialogsUnchanged, CodesTheButtonsDoNotOfferAreKept) {
  using namespace control_model;
  copy_example("pbso4/INST_XRY.PRM");
  load_example("pbso4/pbso4x.pcr", "pbso4/PBSO4.XRA");
  Pattern_Type& pat = Patterns(1);
  pat.Uni = 10;
  pat.PSD = 5.0f;
  pat.Iwg = 3;
  pat.Nsc = -1;
  pat.Nsc_Abs = 1;
  latx_string_utilities::assign_text(pat.Sf_Name(1), "Ox");
  pat.Sf_Type(1) = 1;
  pat.Sf_Count(1) = 3;
  const float table[][2] = {{0.0f, 8.0f}, {0.2f, 6.5f}, {0.4f, 4.1f}};
  for (int i = 1; i <= 3; ++i) {
    pat.Sf_X(i, 1) = table[i - 1][0];
    pat.Sf_Coef(i, 1) = table[i - 1][1];
  }
  int p = 1;
  {
    const User user({press(300, 1)});
    profile_data_dialog::Profile_Data_Dialog(p);
  }
  {
    const User user({press(104, 1)});
    refinement_notebook::Refinement_Dialog();
  }
  {
    const User user({press(122, 1)});
    scattering_sets_dialog::Scattering_Sets_Dialog(p);
  }
  EXPECT_EQ(pat.Uni, 10);
  EXPECT_FLOAT_EQ(pat.PSD, 5.0f);
  EXPECT_EQ(pat.Iwg, 3);
  EXPECT_EQ(pat.Nsc, -1) << "the set stays tabulated";
  EXPECT_EQ(pat.Sf_Type(1), 1);
  ASSERT_EQ(pat.Sf_Count(1), 3);
  EXPECT_FLOAT_EQ(pat.Sf_X(3, 1), 0.4f);
  EXPECT_FLOAT_EQ(pat.Sf_Coef(3, 1), 4.1f);
}

// A file that numbers its codes itself (Aut 0) marks its background for a later stage with
// multipliers alone (1.00), which its run leaves fixed and which show ticked. A box of them that
// the user clears and ticks again asks for the refinement: the save numbers that code after the
// file's own parameter, the others stay as the file gives them; a box cleared and left so is fixed.
TEST_F(DialogsUnchanged, AMarkOfTheFileThatTheUserTicksIsNumbered) {
  constexpr int grid = 1042;  // the polynomial coefficients, each with its box
  const auto click = [](int column) -> User::Step { return [=] { return kt::ToggleCell(128, grid, column, 1); }; };
  copy_example("pbso4/PBSO4.CWN");
  editor_main_window::Open_Main_Window();
  load_data("pbso4-marked");
  int p = 1;
  {
    const User user({click(2), click(2), click(6), press(128, 1)});
    background_pages::Background_Coefficients_Dialog(p);
  }
  ASSERT_TRUE(control_file_commands::Save_Sequence("saved.pcr"));
  const std::string saved = read_file("saved.pcr");
  EXPECT_NE(saved.find("\n       21.00        1.00        0.00        0.00        0.00        0.00\n"), std::string::npos)
      << saved;
  EXPECT_NE(saved.find("\n       2    !Number of refined parameters\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("\n     1.00000     0.000"), std::string::npos) << "the scale's mark stays\n" << saved;
}

// On a screen of 1366 by 768 the main window and every dialog, as it is shown, lie on the screen
// with all their fields in view.
TEST_F(DialogsUnchanged, EveryDialogFitsASmallScreen) {
  const kt::SmallScreen screen;
  gui::WKitStart();
  copy_example("pbso4/INST_XRY.PRM");
  load_example("pbso4/pbso4.pcr", "pbso4/PBSO4.CWN");
  const kt::ScreenFit window = kt::WindowFit(0);
  EXPECT_TRUE(window.on_screen);
  EXPECT_FALSE(window.scrolls);
  int p = 1, n = 1, type = control_model::Phases(1).Jbt;
  for (const Dialog& d : editor_dialogs(p, n, type)) {
    const User user({[&d] {
                       if (!kt::DialogShown(d.id)) return false;
                       const kt::ScreenFit fit = kt::DialogFit(d.id);
                       EXPECT_TRUE(fit.on_screen) << d.name << ": " << fit.size.width() << " x " << fit.size.height();
                       EXPECT_FALSE(fit.scrolls) << d.name << ": " << fit.size.width() << " x " << fit.size.height();
                       return true;
                     },
                     press(d.id, 2)});
    d.run();
  }
}

}  // namespace
