// The command lines of the programs the toolbar starts, what reaches the
// programs, the editor and browser, the file-type items and the working file.
#include "gui_testing.h"
#include "toolbar_test_support.h"

namespace {

using namespace toolbar;
using toolbar_test_support::Toolbar_Test;
namespace fs = std::filesystem;
namespace kt = gui::testing;

class Toolbar_Launch : public Toolbar_Test {};

TEST_F(Toolbar_Launch, CommandLinesOfConsoleAndGraphicalPrograms) {
  const struct {
    const char* prefix;
    const char* suite;
    const char* name;
    std::optional<std::string> arguments;
    bool console;
    const char* line;
  } cases[] = {
      {"cmd /t:0e /c", "C:\\Q\\", "qvrun", "sample", true, "cmd /t:0e /c \"C:\\Q\\qvrun\"  sample"},
      {"cmd /t:0e /c", "C:\\Q\\", "wqvrun", "sample", false, "\"wqvrun\"  sample"},
      {"xterm -e", "/q/", "\"my qvrun\"", "  a b  ", true, "xterm -e /q/\"my qvrun\"  a b"},
      {"xterm -e", "/q/", "\"/opt/vesta/VESTA\"", "x.cif", false, "\"/opt/vesta/VESTA\"  x.cif"},
      {"", "/q/", "Momlist", std::nullopt, true, " \"/q/Momlist\""},
      {"", "", "tridraw", std::nullopt, false, "\"tridraw\""},
  };
  // A console program gets the prefix, one blank, then the suite directory joined to its name; a
  // graphical one gets its name alone. Quotes are added unless the name already has them, and
  // trimmed arguments follow after two blanks. With an empty prefix the separating blank stays,
  // hence the leading blank in the Momlist row.
  for (const auto& c : cases) {
    toolbar_state.prefix = c.prefix;
    toolbar_state.suite_dir = c.suite;
    EXPECT_EQ(program_command_line(c.name, c.arguments, c.console), c.line) << c.name;
  }
}

TEST_F(Toolbar_Launch, ProgramsReceiveTheirArgumentsWordForWord) {
  Stand_In({"qvrun", "wqvrun", "xterm"});
  run_program("qvrun", Wait, "sample sample lprompt", true);
  toolbar_state.prefix = Suite() + "xterm -e";
  run_program("qvrun", Wait, "sample sample lprompt", true);
  run_program("wqvrun", Wait, "\"my sample\" \"run 7.xys\"");
  // A blank name starts nothing: five calls are made in this test and four starts are expected.
  run_program("", Wait);
  // Without the suite's folder the prefix is given the path of the program found, and the words as they were.
  toolbar_state.suite_dir.clear();
  // Covers the splitting rules in one line: quotes hold a blank together, a backslash before a
  // quote yields the quote, other backslashes are kept, and an empty pair of quotes is still an
  // argument. That last one shows as the bare bar ending the fourth record.
  run_program("qvrun", Wait, "\"my sample\" a\\\"b c:\\x\\ \"\"", true);
  EXPECT_EQ(Started(4), (std::vector<std::string>{"qvrun|sample|sample|lprompt",
                                                   "xterm|-e|" + Suite() + "qvrun|sample|sample|lprompt",
                                                   "wqvrun|my sample|run 7.xys",
                                                   "xterm|-e|" + Suite() + "qvrun|my sample|a\"b|c:\\x\\|"}));
}

TEST_F(Toolbar_Launch, AProgramThatCannotBeStartedIsNamed) {
  const kt::Responder responder(std::vector<kt::Response>{{.kind = kt::RespondBox}});
  run_program("tabulonk", No_Wait, "x.cfl", true);
  ASSERT_EQ(responder.seen().size(), 1u);
  EXPECT_EQ(responder.seen()[0].text, "The program " + Suite() + "tabulonk could not be started");
}

TEST_F(Toolbar_Launch, EditorBrowserAndTheToolbarsOwnEditorWindow) {
  Stand_In({"ed", "browse"});
  toolbar_state.editor = Suite() + "ed";
  open_in_editor("sample.pcr");
  // The editor setting may be a command with options of its own; the quotes keep the path apart
  // from -n, and the file name is added after both.
  toolbar_state.editor = "\"" + Suite() + "ed\" -n";
  open_in_editor("sample.pcr");
  toolbar_state.browser = Suite() + "browse";
  open_in_browser("https://www.example.org/");
  toolbar_state.browser.clear();
  open_in_browser("https://www.example.org/");
  // These programs run side by side, so the records are looked up one by one instead of being
  // compared in a fixed order. The browser call made with a blank setting adds no record.
  const std::vector<std::string> started = Started(3);
  EXPECT_EQ(started.size(), 3u);
  EXPECT_NE(std::find(started.begin(), started.end(), "ed|sample.pcr"), started.end());
  EXPECT_NE(std::find(started.begin(), started.end(), "ed|-n|sample.pcr"), started.end());
  EXPECT_NE(std::find(started.begin(), started.end(), "browse|https://www.example.org/"), started.end());

  Make({"notes.txt"}, "first line\n");
  toolbar_state.editor.clear();
  open_in_editor("notes.txt");
  // The id is kept so that the second open can be shown to reuse this window: edit_window_id would
  // change if another one were opened.
  const int window = edit_window_id;
  ASSERT_NE(window, -1);
  EXPECT_EQ(kt::WindowTitle(window), "Quarvel Suite Editor");
  EXPECT_NE(kt::EditorText(window).find("first line"), std::string::npos);
  open_in_editor("notes.txt");
  EXPECT_EQ(edit_window_id, window) << "one editor window at a time";
}

TEST_F(Toolbar_Launch, FileTypeItemsFollowTheDirectory) {
  open_toolbar_frame();
  Make({"a.xy", "b.pcr"});
  update_file_menu();
  // The item's own filter in the command table lists *.xy as well, but enabling it depends on an
  // .xys file being there. The menu changes only when update_file_menu is called again.
  EXPECT_FALSE(kt::MenuState(0, 40059).enabled) << "an .xy file does not enable the XY, XYS item";
  EXPECT_TRUE(kt::MenuState(0, 40018).enabled);
  EXPECT_FALSE(kt::MenuState(0, 40024).enabled);
  Make({"c.xys"});
  update_file_menu();
  EXPECT_TRUE(kt::MenuState(0, 40059).enabled);
}

TEST_F(Toolbar_Launch, ChosenWorkingFileAndItsRemoval) {
  open_toolbar_frame();
  fs::create_directories(Scratch("runs"));
  std::ofstream(Scratch("runs") / "test.old.pcr") << "x\n";
  {
    // The inner block ends this responder's life before the later one is set up for the cancelled
    // dialog.
    const kt::Responder responder({{.kind = kt::RespondFile, .paths = {(Scratch("runs") / "test.old.pcr").string()}}});
    select_working_file();
    EXPECT_EQ(responder.seen().at(0).title, "Select Quarvel Suite Files");
  }
  EXPECT_EQ(toolbar_state.working_dir, Scratch("runs").string() + "/");
  EXPECT_EQ(toolbar_state.file_name, "test.old.pcr");
  // Only the last extension is cut off, so test.old.pcr gives the code test.old, and the type is
  // stored in upper case without its dot.
  EXPECT_EQ(toolbar_state.code_file, "test.old");
  EXPECT_EQ(toolbar_state.file_type, "PCR");
  EXPECT_EQ(kt::StatusText(0, 4), "test.old");
  EXPECT_EQ(kt::StatusText(0, 6), "PCR");
  EXPECT_TRUE(fs::equivalent(fs::current_path(), Scratch("runs")));
  clear_working_file();
  EXPECT_EQ(toolbar_state.code_file, "");
  // Clearing drops the code and the status text but leaves file_name, which the editor command
  // still uses.
  EXPECT_EQ(toolbar_state.file_name, "test.old.pcr");
  EXPECT_EQ(kt::StatusText(0, 4), "");
  {
    const kt::Responder responder(std::vector<kt::Response>{{.kind = kt::RespondFile, .confirm = false}});
    select_file_by_type("Info to be Pasted in PCR Files|*.tpcr|");
  }
  EXPECT_EQ(toolbar_state.file_name, "test.old.pcr") << "a cancelled dialog changes nothing";
}

}  // namespace
