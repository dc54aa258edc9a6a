// The settings file parmora.set in the suite's settings folder, the user
// tools of the "User Defined" submenu, and the outside programs: the text
// viewer and the refinement program, started without a shell.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "editor_main_window.h"
#include "editor_settings.h"
#include "editor_state.h"
#include "editor_test_support.h"
#include "gui_testing.h"

namespace {

namespace set = editor_settings;
namespace es = editor_state;
namespace kt = gui::testing;
using editor_test_support::read_file;
using editor_test_support::write_file;

// Reads a settings file into the variables of editor_settings, then checks those variables, the
// menu built from them, the file written back and the programs started. The variables are shared
// state, so each test calls Read_Settings before it looks at them or overrides them. Files lie in
// the scratch folder, which is also the working directory, so relative names and LastDirectory
// refer to it.
class EditorSettings : public editor_test_support::Editor_Test {
 protected:
  static std::string settings_file() { return suite_testing::scratch_file(".qvs/parmora.set"); }
  static void write_settings(const std::string& text) {
    std::filesystem::create_directories(suite_testing::scratch_file(".qvs"));
    write_file(settings_file(), text);
  }
};

TEST_F(EditorSettings, MissingFileGivesTheDefaults) {
  set::Read_Settings();
  EXPECT_EQ(set::Os_Name, "UNIX");
  EXPECT_EQ(set::Settings_Path, settings_file());
  EXPECT_EQ(set::Quarvel, "qvrun");
  EXPECT_EQ(set::Editor, "");
  EXPECT_EQ(set::Tool_Count, 0);
}

TEST_F(EditorSettings, LinesAreToldByTheirFirstFiveCharactersAndToolsByTheirText) {
  std::string tools;
  // With the long command ahead of them these make twelve tool lines for ten places: prog1 lands
  // in User_Tools[2], prog9 in User_Tools[10], and prog10 is the eleventh that stops the reading.
  for (int k = 1; k <= 11; ++k) tools += "  Tools Defined = prog" + std::to_string(k) + " -x Text= Tool " + std::to_string(k) + "\n";
  write_settings("! comment\n\n   Editor = notepad\nQuarvel=  /opt/qv/wqvrun\nbrowser = firefox\n"
                 "  LastDirectory = /data/runs\nTools without equal sign\n"
                 "Tools Defined = /usr/bin/a-very-long-program-name --flag\n" + tools +
                 "  Editor = never read\n");
  set::Read_Settings();
  // The last Editor line stands after the stop, so it cannot replace this value.
  EXPECT_EQ(set::Editor, "notepad");
  EXPECT_EQ(set::Quarvel, "/opt/qv/wqvrun");
  EXPECT_EQ(set::Browser, "") << "compared exactly: \"brows\" is no setting";
  EXPECT_EQ(set::LastDirectory, "/data/runs");
  ASSERT_EQ(set::Tool_Count, 10) << "the eleventh tool line ends the reading";
  EXPECT_EQ(set::User_Tools[1].Command, "/usr/bin/a-very-long-program-name --flag");
  EXPECT_EQ(set::User_Tools[1].Menu_Text, "/usr/bin/a-very-long") << "the command's first 20 characters";
  // The command ends before Text=, with the blank between them dropped.
  EXPECT_EQ(set::User_Tools[2].Command, "prog1 -x");
  EXPECT_EQ(set::User_Tools[2].Menu_Text, "Tool 1");
  EXPECT_EQ(set::Help_Folder, "/parmora_htman/");
}

TEST_F(EditorSettings, ToolsFillTheUserSubmenuAndTheFileIsWrittenBack) {
  write_settings("Quarvel = wqvrun\nTools Defined = a Text= A\nTools Defined = b Text= B\nTools Defined = c Text= C\n");
  set::Read_Settings();
  editor_main_window::Open_Main_Window();
  set::Build_Tools_Menu();
  // The ids do not run on from the first tool to the second (40043, then 40145 and 40146), so a
  // tool is found by its Menu_Id, not by adding its index to a base.
  EXPECT_EQ(kt::MenuState(0, 40043).text, "A");
  EXPECT_EQ(kt::MenuState(0, 40146).text, "C");
  EXPECT_EQ(kt::MenuState(0, 40145).text, "B");
  EXPECT_EQ(set::User_Tools[3].Menu_Id, 40146);
  // A value that must not reach the file: Write_Settings puts the working directory there instead.
  set::LastDirectory = "/somewhere/else";
  set::Write_Settings();
  EXPECT_EQ(read_file(settings_file()),
            "! External ASCII Editor for Parmora\n  Editor =\n \n! Executable Quarvel program\n  Quarvel = wqvrun\n \n"
            "! Browser for Linux version\n  Browser =\n \n! Last Directory Worked\n  LastDirectory = " +
                suite_testing::scratch_path().string() +
                "\n \n! External Programs\n  Tools Defined = a Text= A\n  Tools Defined = b Text= B\n"
                "  Tools Defined = c Text= C\n \n");
  // Reading again over three held tools must give three, not six: the list is replaced, not
  // extended.
  set::Read_Settings();
  EXPECT_EQ(set::Tool_Count, 3);
  EXPECT_EQ(set::LastDirectory, suite_testing::scratch_path().string()) << "the working directory at exit";
}

// The viewer starts the Editor program with the quoted name of the first
// matching file and waits; the refinement program runs on the control file
// held, by its name, with no data name when its data file is there.
TEST_F(EditorSettings, OutsideProgramsGetTheFileNamesAsArguments) {
  // The script writes one bracketed line per argument, so a split name or a leftover quote would
  // show. Each start overwrites the record.
  const std::string record = suite_testing::scratch_file("args.txt");
  write_file("record.sh", "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done > " + record + "\n");
  std::filesystem::permissions("record.sh", std::filesystem::perms::owner_all);
  write_file("abc.sum", "summary\n");
  write_file("abc_1.sum", "summary 2\n");
  write_file("abc.int", "intensities\n");
  write_file("abc.pcr", "COMM\n");
  set::Read_Settings();
  // Set after Read_Settings, so that the reading does not replace them.
  set::Editor = "./record.sh";
  set::Quarvel = "./record.sh";
  es::Set_File_Code("abc");
  es::File_Saved = true;
  set::View_File_By_Extension("sum");
  EXPECT_EQ(read_file(record), "[abc.sum]\n");
  // Must exist before Run_Refinement, because the question opens during that call; button 2
  // declines the reload.
  const kt::Responder no(std::vector<kt::Response>{{.kind = kt::RespondBox, .button = 2}});
  set::Run_Refinement();
  EXPECT_EQ(read_file(record), "[abc]\n");
  ASSERT_EQ(no.seen().size(), 1u);
  EXPECT_EQ(no.seen()[0].text, "Re-load PCR File?");
}

}  // namespace
