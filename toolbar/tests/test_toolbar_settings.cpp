// The settings file tqv.set: what the writer writes, what the reader takes
// back, and the settings dialog.
#include "gui_testing.h"
#include "toolbar_test_support.h"

namespace {

using namespace toolbar;
using toolbar_test_support::Toolbar_Test;
namespace fs = std::filesystem;
namespace kt = gui::testing;

// Checks tqv.set in both directions, using the scratch HOME so that the user's own settings are
// not touched. A test either fills toolbar_state and has write_tqv_set write it, or passes text to
// Read_Back, which stores it and runs init_toolbar so that the file is laid over fresh defaults.
// Read_Back returns a reference to the global state, so its result changes with the next call. The
// dialog test joins the two sides by saving from an open dialog, and the last test makes the write
// fail.
class Toolbar_Settings : public Toolbar_Test {
 protected:
  static fs::path Settings_File() { return Scratch("home") / ".qvs" / "tqv.set"; }
  // The state after init_toolbar reads a settings file of these lines.
  static const Toolbar_State_Type& Read_Back(const std::string& text) {
    // The output stream creates a file but no folders, so .qvs has to exist first.
    fs::create_directories(Settings_File().parent_path());
    std::ofstream(Settings_File()) << text;
    init_toolbar();
    return toolbar_state;
  }
};

TEST_F(Toolbar_Settings, WrittenSettingsReadBackTheSame) {
  Toolbar_State_Type& s = toolbar_state;
  s.editor = "/usr/bin/ed it";
  s.vesta = "/opt/VESTA/VESTA";
  s.browser = "firefox --new-window";
  s.pdf_viewer = "evince";
  s.ps_viewer = "gv";
  s.behaviour = "onTop";
  s.prefix = "xterm -e";
  // r_lum is left off on purpose: it must be missing from the file and still be false after
  // reading, although its key resembles the others.
  s.r_fourier = s.r_l2006 = s.r_tdw = s.r_vesta = true;
  s.r_qvrun = true;
  s.n_tools = 2;
  s.tools[0] = {"Calc", "/usr/bin/galculator"};
  s.tools[1] = {"Term", "xterm"};
  // This has to be a copy. s refers to toolbar_state, which Read_Back refills, so comparing
  // against s would compare the new values with themselves.
  const Toolbar_State_Type written = s;
  write_tqv_set("");
  const std::string text = suite_testing::read_file(Settings_File());
  // The lines follow the writer's own order, with r_tdw ahead of r_l2006, and a switch that is off
  // leaves no line.
  EXPECT_NE(text.find("r_fourier     !Run Fourier after Quarvel\nr_tdw         !Run Tridraw after Quarvel\n"
                      "r_l2006       !Run Lumeo -2006 after Quarvel\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("  Tools Defined = /usr/bin/galculator Text= Calc\n"), std::string::npos);
  EXPECT_NE(text.find("! Last Working Directory\n  LastDirectory = " + Scratch("work").string() + "\n \n"),
            std::string::npos);
  const Toolbar_State_Type& back = Read_Back(text);
  EXPECT_EQ(back.editor, written.editor);
  EXPECT_EQ(back.vesta, written.vesta);
  EXPECT_EQ(back.browser, written.browser);
  EXPECT_EQ(back.pdf_viewer, written.pdf_viewer);
  EXPECT_EQ(back.ps_viewer, written.ps_viewer);
  EXPECT_EQ(back.behaviour, "onTop");
  EXPECT_EQ(back.prefix, "xterm -e");
  EXPECT_TRUE(back.r_fourier && back.r_l2006 && back.r_tdw && back.r_vesta && back.r_qvrun && !back.r_lum);
  // The program name is not set by this test; it follows from the r_qvrun switch read back from
  // the file.
  EXPECT_EQ(back.refinement_program, "qvrun");
  EXPECT_EQ(back.n_tools, 2);
  EXPECT_EQ(back.tools[1].label, "Term");
  EXPECT_EQ(back.tools[1].command, "xterm");
  EXPECT_EQ(back.working_dir, Scratch("work").string() + "/");

  // All switches off, no tools: nothing between the first comment and the editor section.
  fs::remove(Settings_File());
  init_toolbar();
  write_tqv_set("");
  EXPECT_TRUE(suite_testing::read_file(Settings_File())
                  .starts_with("! Behaviour of programs after running Quarvel from the Toolbar\n \n"
                               "! External ASCII Editor for the Toolbar\n  Editor = \n"));
}

TEST_F(Toolbar_Settings, ReadingRules) {
  // Each line tries one rule: leading blanks are skipped, a switch is known by how its line
  // begins, so r_lumXYZ sets r_lum, and a value starts after the first equals sign, so the later
  // one in the editor path is kept. A tool line without a sign uses up no slot, and the fourth
  // valid tool is dropped because three are held.
  const Toolbar_State_Type& s = Read_Back(
      "   r_tdw\n"
      "r_lumXYZ anything\n"
      "R_fourier\n"
      "! r_vesta in a comment\n"
      "  Editor = C:\\Tools\\ed=it.exe\n"
      "  Browser = \n"
      "  Prefix = \n"
      "  VESTA = \n"
      "  Behaviour = Expose and more\n"
      "  Tools Defined = C:\\bin\\calc.exe Text= Calc\n"
      "  Tools Defined = notepad\n"
      "  Tools with no sign\n"
      "  Tools Defined = third Text= A label longer than twenty characters\n"
      "  Tools Defined = fourth Text= ignored\n"
      "  PDFViewer = " + std::string(300, 'p') + "\n");
  EXPECT_TRUE(s.r_tdw);
  EXPECT_TRUE(s.r_lum);
  EXPECT_FALSE(s.r_fourier) << "keys are case-sensitive";
  EXPECT_FALSE(s.r_vesta);
  EXPECT_EQ(s.editor, "C:\\Tools\\ed=it.exe");
  EXPECT_EQ(s.browser, "firefox") << "a blank browser keeps the default";
  EXPECT_EQ(s.prefix, "");
  // The value is cut at ten characters: "Expose" is six, the blank one and "and" three.
  EXPECT_EQ(s.behaviour, "Expose and");
  EXPECT_EQ(s.n_tools, 3);
  EXPECT_EQ(s.tools[0].command, "C:\\bin\\calc.exe");
  EXPECT_EQ(s.tools[0].label, "Calc");
  EXPECT_EQ(s.tools[1].command, "notepad");
  // A tool without a Text= part takes its command as its label.
  EXPECT_EQ(s.tools[1].label, "notepad");
  // Twenty characters reach as far as the blank after "than", and that trailing blank is then
  // dropped.
  EXPECT_EQ(s.tools[2].label, "A label longer than");
  // The key with its indent, blanks and equals sign takes 14 characters, which leaves 236 of the
  // 300 letters.
  EXPECT_EQ(s.pdf_viewer, std::string(250 - 14, 'p')) << "the line is cut at 250 characters";

  // The folder has to exist beforehand, since reading the setting also moves the process into it.
  fs::create_directories(Scratch("last"));
  Read_Back("  LastDirectory = " + Scratch("last").string() + "\n");
  EXPECT_EQ(toolbar_state.working_dir, Scratch("last").string() + "/");
  EXPECT_TRUE(fs::equivalent(fs::current_path(), Scratch("last")));
}

// The dialog closes up the tools it is given, relabels the menu, and saves
// the file when asked, staying open.
TEST_F(Toolbar_Settings, DialogAppliesAndSaves) {
  open_toolbar_frame();
  toolbar_state.behaviour = "onTop";
  // Answers are used in order: button 1033 saves and raises the information box, the box is
  // answered, and the dialog, still open, is then closed with OK. Fields 1020 and 1023 hold a
  // tool's command and label, 1045 the console prefix.
  const kt::Responder responder(
      {{.kind = kt::RespondDialog, .button = 1033, .fields = {{1020, "/usr/bin/xcalc"}, {1023, "Calc"}, {1045, "xterm -e"}}},
       {.kind = kt::RespondBox},
       {.kind = kt::RespondDialog, .button = 1}});
  toolbar_settings();
  ASSERT_EQ(responder.pending(), 0);
  EXPECT_EQ(responder.seen()[0].title, "Settings for Quarvel Suite Toolbar");
  EXPECT_EQ(responder.seen()[1].title, "Information Message");
  EXPECT_EQ(responder.seen()[1].text, " Preferences have been saved in " + Settings_File().string() + " setting file");
  EXPECT_EQ(toolbar_state.n_tools, 1);
  EXPECT_EQ(toolbar_state.tools[0].command, "/usr/bin/xcalc");
  EXPECT_EQ(toolbar_state.behaviour, "onTop") << "the box showed the setting";
  EXPECT_EQ(toolbar_state.prefix, "xterm -e");
  EXPECT_EQ(kt::MenuState(0, Cmd_Tool_1).text, "Calc");
  EXPECT_TRUE(kt::MenuState(0, Cmd_Tool_1).enabled);
  EXPECT_EQ(kt::MenuState(0, Cmd_Tool_2).text, Undefined_Tool);
  EXPECT_FALSE(kt::MenuState(0, Cmd_Tool_2).enabled);
  EXPECT_TRUE(kt::MenuState(0, Cmd_External_Programs).enabled);
  EXPECT_NE(suite_testing::read_file(Settings_File()).find("  Tools Defined = /usr/bin/xcalc Text= Calc"),
            std::string::npos);
}

TEST_F(Toolbar_Settings, AFileThatCannotBeWrittenIsSaid) {
  // A directory cannot be opened for writing whatever the user's rights, so this fails even for
  // root, where permission bits would not.
  fs::create_directories(Scratch("home") / ".qvs" / "tqv.set");  // a folder in its place
  const kt::Responder responder(std::vector<kt::Response>{{.kind = kt::RespondBox}});
  write_tqv_set("dialog_box");
  // One box in all: the mode asks for the "saved" message, but after a failure only the error
  // appears.
  ASSERT_EQ(responder.seen().size(), 1u);
  EXPECT_EQ(responder.seen()[0].title, "Error Message");
  EXPECT_NE(responder.seen()[0].text.find("cannot be written"), std::string::npos);
}

}  // namespace
