// Edits made through the editor's dialogs reach the control file: for each
// field the user sets a value in its dialog, presses OK and saves, and the
// refinement program's reader finds exactly that value in the file; pressing
// Cancel instead leaves the file's value. The edited file still refines with
// the refinement program, which the editor starts.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "control_model.h"
#include "editor_front.h"
#include "editor_main_window.h"
#include "editor_test_support.h"
#include "gui_testing.h"
#include "latx_string_utilities.h"
#include "run_dimensions.h"
#include "runtime_system.h"

namespace {

namespace kt = gui::testing;
namespace lsu = latx_string_utilities;
namespace mw = editor_main_window;
using namespace control_model;
using editor_test_support::User;
using editor_test_support::press;
using editor_test_support::write_file;

// Turns a lambda into a User::Step, so that it can stand beside press() in the braced step lists
// below.
User::Step act(std::function<bool()> f) { return f; }

// One field: the steps that set it in its dialog up to the button that ends
// the dialog (OK, or Cancel in place of it), and the value the reader finds.
struct Edit {
  // Also names the test instance, with blanks turned into underscores, so it must be unique and
  // hold only letters, digits and blanks.
  const char* field;
  // Called with 1 for OK or 2 for Cancel. Only the dialog that holds the edited value gets this
  // button; the dialogs around it are closed with 1 either way, so an outer OK must not bring back
  // what Cancel dropped.
  std::function<std::vector<User::Step>(int end)> steps;
  // Reads the shared control model, so it means something only after a reader has filled that
  // model from the file.
  std::function<double()> value;
  // What value() gives after OK. Where an entry checks two things at once, both are packed into
  // this one number.
  double edited;
};

// The place of an entry matters: EditedFileStillRefines takes the cycles by index 1, so a new
// field belongs at the end.
std::vector<Edit> edits() {
  constexpr int notebook = 104, pattern_page = 124, phase_page = 263;
  return {
      {"title", [](int end) { return std::vector<User::Step>{press(181, 1002), act([] { return kt::TypeText(103, 1023, "Edited title"); }), press(103, end)}; },
       [] { return lsu::trim(Head.Title) == "Edited title" ? 1.0 : 0.0; }, 1.0},
      {"cycles", [](int end) { return std::vector<User::Step>{press(181, 1030), act([] { return kt::SetValue(notebook, 1045, 3); }), press(notebook, end)}; },
       [] { return Job_Options.NCY; }, 3},
      {"wavelength",
       [](int end) {
         return std::vector<User::Step>{press(181, 1004), press(107, 1022), act([] { return kt::TypeText(303, 1159, "1.6"); }),
                                        press(300, end), press(107, 1)};
       },
       [] { return Patterns(1).Lambda(1); }, 1.6},
      {"background point",
       [](int end) {
         // The mode is changed in dialog 118 and confirmed even when end is Cancel; only the point
         // typed in 127 depends on end. The check packs both cells: 1000 * 21.5 + 180.25 =
         // 21680.25.
         return std::vector<User::Step>{press(181, 1004), press(107, 1133), act([] { return kt::ClickCheck(118, 1173); }),
                                        press(118, 1), press(107, 1), press(181, 1030), press(pattern_page, 1125),
                                        act([] { return kt::EditCell(127, 1201, 1, 1, "21.5") && kt::EditCell(127, 1201, 2, 1, "180.25"); }),
                                        press(127, end), press(notebook, 1)};
       },
       [] { return Patterns(1).Glb_Par(14) + 1000.0 * Patterns(1).Bck_Pos(1); }, 180.25 + 21500.0},
      {"cell parameter with its codeword",
       [](int end) {
         // The value adds 100 when the codeword's size is above 10, so 8.49 with its box ticked
         // gives 108.49, and a lost tick would give 8.49.
         return std::vector<User::Step>{press(181, 1030), press(phase_page, 1271),
                                        act([] { return kt::EditCell(200, 1378, 1, 1, "8.49") && kt::ToggleCell(200, 1378, 2, 1); }),
                                        press(200, end), press(notebook, 1)};
       },
       [] { return Phase_Patterns(1, 1).Cell_Par(1) + (std::fabs(Phase_Patterns(1, 1).Prof_Code(6)) > 10.0f ? 100.0 : 0.0); },
       108.49},
      {"size parameter by Laue class",
       [](int end) {
         // The check combines the model number and one parameter: 18 * 10 + 0.125 = 180.125, so a
         // wrong model shows even if the parameter is right.
         return std::vector<User::Step>{press(181, 1030), press(phase_page, 1346),
                                        act([] { return kt::ChooseOption(134, 1255, 4); }), act([] { return kt::ChooseOption(280, 1393, 6); }),
                                        act([] {
                                          bool ok = true;
                                          // Fills the odd columns 1 to 11, with 0.125 in column 3
                                          // and 0 elsewhere. After the first refused cell the rest
                                          // are skipped and the step reports false.
                                          for (int c = 1; c <= 11; c += 2) ok = ok && kt::EditCell(280, 1391, c, 1, c == 3 ? "0.125" : "0");
                                          return ok;
                                        }),
                                        press(198, end), press(notebook, 1)};
       },
       [] { return Phases(1).Size_Model * 10.0 + Phase_Patterns(1, 1).Prof_Par(52); }, 180.125},
  };
}

class EditorEdits : public editor_test_support::Editor_Test {
 protected:
  void SetUp() override {
    Editor_Test::SetUp();
    copy_example("pbso4/pbso4.pcr");
    copy_example("pbso4/PBSO4.CWN");
  }
  // One whole editor session on pbso4.pcr. Save comes after the caller's steps even when they
  // ended in Cancel, so the file is written in both cases; it must precede Exit, which asks about
  // unsaved changes.
  static void run(std::vector<User::Step> steps) {
    const char* argv[] = {"parmora", "pbso4.pcr"};
    runtime_system::set_command_line(2, argv);
    steps.push_back([] { return kt::TriggerCommand(0, mw::Cmd_Save); });
    steps.push_back([] { return kt::TriggerCommand(0, mw::Cmd_Exit); });
    // Must exist before Editor_Main, which returns only once the steps have led to Exit.
    const User user(std::move(steps));
    editor_front::Editor_Main();
  }
  static double read_back(const Edit& e) {
    // Refills the model from the saved file, so that value() does not see what the editor left in
    // memory. EXPECT is used because ASSERT cannot stand in a function that returns a value.
    EXPECT_EQ(read_with_reader("pbso4.pcr"), 0) << e.field << editor_test_support::reader_report();
    return e.value();
  }
};

// Separate from EditorEdits because a fixture class cannot serve both TEST_F and TEST_P. The
// parameter is an index into edits().
class EditorEditsByField : public EditorEdits, public testing::WithParamInterface<int> {};

TEST_P(EditorEditsByField, OkWritesTheValueAndCancelKeepsTheFiles) {
  const Edit e = edits()[static_cast<std::size_t>(GetParam())];
  const std::string original = editor_test_support::read_file("pbso4.pcr");
  ASSERT_EQ(read_with_reader("pbso4.pcr"), 0);
  const double before = e.value();
  run(e.steps(2));
  EXPECT_NEAR(read_back(e), before, 1e-5) << e.field << ": Cancel";
  // The session that ended in Cancel saved the file too, so OK starts again from the original
  // text.
  write_file("pbso4.pcr", original);
  run(e.steps(1));
  EXPECT_NEAR(read_back(e), e.edited, 1e-4) << e.field << ": OK";
}

// edits() runs here while tests are being registered, before any fixture exists, so it may build
// its lambdas but must not read the model.
INSTANTIATE_TEST_SUITE_P(Fields, EditorEditsByField, testing::Range(0, static_cast<int>(edits().size())),
                         [](const testing::TestParamInfo<int>& info) {
                           std::string name = edits()[static_cast<std::size_t>(info.param)].field;
                           for (char& c : name)
                             if (c == ' ') c = '_';
                           return name;
                         });

// The edited file refines: the editor's Tools > Quarvel runs the refinement program on it.
TEST_F(EditorEdits, EditedFileStillRefines) {
  // The settings must be on disk before run() starts the editor, since they name the program that
  // the Quarvel command launches.
  std::filesystem::create_directories(".qvs");
  write_file(".qvs/parmora.set", std::string("Quarvel = ") + QVRUN_PROGRAM + "\n");
  const kt::Responder no_reload({{.kind = kt::RespondBox, .button = 2}, {.kind = kt::RespondBox, .button = 2}});
  std::vector<User::Step> steps = edits()[1].steps(1);  // three cycles
  // No Save is queued between the edit and this command, so the three cycles found in the listing
  // show that the program was given the edited file.
  steps.push_back([] { return kt::TriggerCommand(0, mw::Cmd_Quarvel); });
  run(std::move(steps));
  ASSERT_EQ(no_reload.seen().size(), 2u);
  EXPECT_EQ(no_reload.seen()[0].text, "Re-load PCR File?");
  EXPECT_EQ(no_reload.seen()[1].text, "The PCR File was modified by external program\r\nRe-load PCR File?")
      << "the file the refinement program wrote";
  const std::string listing = editor_test_support::read_file("pbso4.sum");
  EXPECT_NE(listing.find("=> Cycle:  3 => MaxCycle:  3"), std::string::npos) << listing.substr(0, 2000);
  ASSERT_EQ(read_with_reader("pbso4.pcr"), 0) << editor_test_support::reader_report();
  EXPECT_EQ(Job_Options.NCY, 3);
  EXPECT_GT(Phase_Patterns(1, 1).Prof_Par(1), 0.0f) << "a refined scale";
}

}  // namespace
