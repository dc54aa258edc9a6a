// The editor run from its main program: start-up with and without a control
// file on the command line, the enable groups, the commands of the menu and
// the panel, and the settings written at both ways of leaving.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "control_model.h"
#include "editor_front.h"
#include "editor_main_window.h"
#include "editor_state.h"
#include "editor_test_support.h"
#include "gui_testing.h"
#include "latx_string_utilities.h"
#include "run_dimensions.h"
#include "runtime_system.h"

namespace {

namespace es = editor_state;
namespace kt = gui::testing;
namespace mw = editor_main_window;
using editor_test_support::read_file;
using editor_test_support::User;

class EditorFront : public editor_test_support::Editor_Test {
 protected:
  // Runs the editor with the arguments while the user carries out the steps.
  static void run(std::vector<std::string> args, std::vector<User::Step> steps) {
    args.insert(args.begin(), "parmora");
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    runtime_system::set_command_line(static_cast<int>(argv.size()), argv.data());
    const User user(std::move(steps));
    editor_front::Editor_Main();
  }
  static User::Step command(int id) {
    return [id] { return kt::TriggerCommand(0, id); };
  }
  static User::Step check(std::function<void()> expectations) {
    return [expectations] {
      expectations();
      return true;
    };
  }
  static std::string settings() { return read_file(suite_testing::scratch_file(".qvs/parmora.set")); }
};

TEST_F(EditorFront, StartsWithoutAFileAndNewEnablesTheEditing) {
  run({}, {check([] {
             EXPECT_EQ(kt::WindowTitle(0), "Editor of PCR Files");
             EXPECT_FALSE(kt::MenuState(0, mw::Cmd_Save).enabled);
             EXPECT_FALSE(kt::MenuState(0, mw::Cmd_Quarvel).enabled);
             EXPECT_EQ(kt::FieldState(mw::Main_Panel, mw::Panel_General), gui::FieldDisabled);
             EXPECT_EQ(kt::StatusText(0, 1), "");
             EXPECT_EQ(kt::StatusText(0, 2), "Profiles:  0");
             EXPECT_EQ(kt::StatusText(0, 3), "Phases:  0") << "the reset's one phase is not held";
           }),
           command(mw::Cmd_New), check([] {
             EXPECT_TRUE(kt::MenuState(0, mw::Cmd_Save).enabled);
             EXPECT_EQ(kt::FieldState(mw::Main_Panel, mw::Panel_General), gui::FieldEnabled);
             EXPECT_TRUE(es::New_File_Flag);
           }),
           command(mw::Cmd_Exit)});
  EXPECT_NE(settings().find("! Last Directory Worked"), std::string::npos) << "Exit writes the settings";
}

// The command line's name loses its folder, which becomes the working
// directory, and its extension from the last dot.
TEST_F(EditorFront, ReadsTheFileOfTheCommandLineAndLeavesByTheCloseBox) {
  std::filesystem::create_directory("runs");
  std::filesystem::copy_file(editor_test_support::example("pbso4/pbso4.pcr"), "runs/test.old.pcr");
  std::filesystem::copy_file(editor_test_support::example("pbso4/PBSO4.CWN"), "runs/PBSO4.CWN");
  run({suite_testing::scratch_file("runs/test.old.pcr")},
      {check([] {
         EXPECT_EQ(es::Code(), "test.old");
         EXPECT_EQ(std::filesystem::current_path(), suite_testing::scratch_path() / "runs");
         EXPECT_EQ(kt::StatusText(0, 1), "test.old");
         EXPECT_EQ(kt::StatusText(0, 2), "Profiles:  1");
         EXPECT_EQ(kt::StatusText(0, 3), "Phases:  1");
         EXPECT_TRUE(kt::MenuState(0, mw::Cmd_Save).enabled);
         EXPECT_TRUE(kt::MenuState(0, mw::Cmd_View_Pcr).enabled) << "test.old.pcr is there";
         EXPECT_FALSE(kt::MenuState(0, mw::Cmd_View_Sum).enabled);
       }),
       [] {
         kt::RequestClose(0);
         return true;
       }});
  EXPECT_NE(settings().find("LastDirectory = " + (suite_testing::scratch_path() / "runs").string()), std::string::npos);
}

// Commands that are not there yet say so and change nothing.
TEST_F(EditorFront, CommandsUnderConstructionSaySo) {
  const kt::Responder boxes({{.kind = kt::RespondBox}, {.kind = kt::RespondDialog, .button = 1}});
  run({}, {command(mw::Cmd_Tabulo), command(mw::Cmd_Empty_Tool), command(mw::Cmd_About), command(mw::Cmd_Exit)});
  ASSERT_EQ(boxes.seen().size(), 2u);
  EXPECT_EQ(boxes.seen()[1].dialog, mw::About_Dialog_Id);
  EXPECT_TRUE(boxes.seen()[1].matched);
  EXPECT_EQ(boxes.seen()[0].text, "Sorry! This option is under construction!");
  EXPECT_EQ(boxes.seen()[0].title, "Information Message");
}

}  // namespace

namespace {

// A control file that another program rewrote is offered for reading again
// before a command can write over it: Save after Yes writes what the other
// program wrote, not the model held before.
TEST_F(EditorFront, ChangeByAnotherProgramIsOfferedBeforeSaveWritesOverIt) {
  copy_example("pbso4/pbso4.pcr");
  copy_example("pbso4/PBSO4.CWN");
  std::string text = read_file("pbso4.pcr");
  text.replace(0, text.find('\n'), "Written by another program");
  const kt::Responder yes(std::vector<kt::Response>{{.kind = kt::RespondBox, .button = 1}});
  run({"pbso4.pcr"}, {[&] {
                        editor_test_support::write_file("pbso4.pcr", text);
                        const auto later = std::filesystem::last_write_time("pbso4.pcr") + std::chrono::seconds(5);
                        std::filesystem::last_write_time("pbso4.pcr", later);
                        return true;
                      },
                      command(mw::Cmd_Save), command(mw::Cmd_Exit)});
  ASSERT_EQ(yes.seen().size(), 1u);
  EXPECT_EQ(yes.seen()[0].text, "The PCR File was modified by external program\r\nRe-load PCR File?");
  EXPECT_EQ(read_file("pbso4.pcr").substr(0, 26), "Written by another program");
}

}  // namespace

namespace {

// Tools > Conversions > CIF -> PCR: the CIF chosen becomes the model, which can then be edited.
TEST_F(EditorFront, CifConversionGivesAModelToEdit) {
  std::filesystem::copy_file(std::string(EDITOR_DATA) + "/pbso4-start.cif", "start.cif");
  // The model made from the CIF was never saved: Exit asks, and No drops it.
  const kt::Responder file(std::vector<kt::Response>{{.kind = kt::RespondFile, .paths = {suite_testing::scratch_file("start.cif")}},
                                                     {.kind = kt::RespondBox, .button = 2}});
  run({}, {command(mw::Cmd_Cif_To_Pcr), editor_test_support::press(213, 1), check([] {
             EXPECT_EQ(kt::FieldState(mw::Main_Panel, mw::Panel_Phases), gui::FieldEnabled);
             EXPECT_EQ(kt::StatusText(0, 3), "Phases:  1");
             EXPECT_EQ(control_model::Phases(1).Nat, 5);
           }),
           command(mw::Cmd_Exit)});
  ASSERT_EQ(file.seen().size(), 2u);
  EXPECT_EQ(file.seen()[0].filters, std::vector<std::string>{"Crystallographic Input File (*.cif)"});
  EXPECT_EQ(file.seen()[1].title, "Unsaved changes");
  EXPECT_FALSE(std::filesystem::exists("start.pcr")) << "No writes nothing";
}

}  // namespace
