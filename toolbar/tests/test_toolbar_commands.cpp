// The toolbar as its user meets it: the command line, the window and its
// status bar, the event loop with its tools and exit, the programs its
// commands start on the working code, and the refinement run with the
// follow-up programs its switches select.
#include "gui_testing.h"
#include "toolbar_test_support.h"

namespace {

using namespace toolbar;
using toolbar_test_support::Toolbar_Test;
namespace fs = std::filesystem;
namespace kt = gui::testing;

class Toolbar_Commands : public Toolbar_Test {
 protected:
  // Posting only queues the command; it is handled once toolbar_event_loop runs. Tests therefore
  // post Cmd_Exit before they enter the loop, which would otherwise have nothing to end it.
  static void Post(int command) { gui::WMessagePost(gui::MsgCommand, {.value1 = command}); }
  // The working code of the working folder, as a chosen file would give it.
  static void Work_On(const std::string& code) {
    // Only the code and the file name are set: no file is created, and working_dir and file_type
    // keep their values. A test that needs sample.pcr on disk has to make it as well.
    toolbar_state.code_file = code;
    toolbar_state.file_name = code + ".pcr";
  }
};

TEST_F(Toolbar_Commands, TheCommandLineNamesTheWorkingFile) {
  fs::create_directories(Scratch("data") / "lab");
  const struct {
    std::vector<std::string> arguments;
    std::string directory, code, type;
  } cases[] = {
      {{(Scratch("data") / "lab" / "sample.pcr").string()}, (Scratch("data") / "lab").string() + "/", "sample", "pcr"},
      {{"sample"}, Scratch("work").string() + "/", "sample", ""},
      {{"run.1.pcr", "ignored"}, Scratch("work").string() + "/", "run", "1.pcr"},
      {{"test.old.pcr"}, Scratch("work").string() + "/", "test", "old.p"},
      {{"a", "b", "c"}, Scratch("work").string() + "/", "", ""},
  };
  // The name is split at its first dot and the type holds at most five characters: "run.1.pcr"
  // gives "run" and "1.pcr", while "test.old.pcr" gives "test" and "old.p". A second argument is
  // ignored. Three arguments leave code and type empty, and as the case before set both, this also
  // shows that old values are cleared.
  for (const auto& c : cases) {
    // read_command_line moves the process into the folder of the file it is given, as the first
    // case does with data/lab. Without this reset the bare names that follow would be resolved
    // there instead of in work.
    fs::current_path(Scratch("work"));
    read_command_line(c.arguments);
    EXPECT_EQ(toolbar_state.working_dir, c.directory) << c.arguments.front();
    EXPECT_EQ(toolbar_state.code_file, c.code) << c.arguments.front();
    EXPECT_EQ(toolbar_state.file_type, c.type) << c.arguments.front();
  }
  // The last case left the process in work, so finding it in data/lab afterwards shows that this
  // call changed the folder.
  read_command_line(cases[0].arguments);
  EXPECT_TRUE(fs::equivalent(fs::current_path(), Scratch("data") / "lab"));
  // The limit is 75 characters. A path of 80 becomes its first 5, three dots and its last 67,
  // which is 75 again; a path of exactly 75 is left as it is.
  EXPECT_EQ(shortened_directory(std::string(80, 'd')), "ddddd..." + std::string(67, 'd'));
  EXPECT_EQ(shortened_directory(std::string(75, 'd')), std::string(75, 'd'));
}

TEST_F(Toolbar_Commands, TheWindowShowsTheWorkingFileAndTheDate) {
  read_command_line({"sample.pcr"});
  open_toolbar_frame();
  EXPECT_EQ(kt::WindowTitle(0), "Quarvel Suite ToolBar");
  ASSERT_EQ(kt::StatusParts(0), 8);
  // the folder as the status line shows it, shortened when the scratch folder is long
  const std::vector<std::string> texts = {"Working Directory:", shortened_directory(Scratch("work").string() + "/"),
                                          "Code File:", "sample", "Type:", "pcr", "Date:"};
  // Status parts are counted from 1 and the vector from 0, hence the shift by one. These are parts
  // 1 to 7; the date in part 8 is compared below.
  for (std::size_t k = 0; k < texts.size(); ++k) EXPECT_EQ(kt::StatusText(0, static_cast<int>(k) + 1), texts[k]);
  int year = 0, month = 0, day = 0;
  gui::IOsDate(year, month, day);
  char date[16];
  std::snprintf(date, sizeof date, "%02d/%02d/%04d", day, month, year);
  EXPECT_EQ(kt::StatusText(0, 8), date);
  const std::vector<int> buttons = kt::ToolbarButtons(0);
  // Entries with id 0 carry no command and are left out, so a change in their number does not
  // disturb the count of 24.
  EXPECT_EQ(std::count_if(buttons.begin(), buttons.end(), [](int id) { return id != 0; }), 24);
  EXPECT_EQ(kt::MenuState(0, 40118).tooltip, "Run  propscan");
}

// The user tools are labelled when the loop starts; Exit quits at once and
// the settings are written; the close box asks first.
TEST_F(Toolbar_Commands, ToolsExitAndTheCloseBox) {
  // The settings have to be on disk before toolbar_main runs, and the stream below does not create
  // missing folders.
  fs::create_directories(Scratch("home") / ".qvs");
  std::ofstream(Scratch("home") / ".qvs" / "tqv.set")
      << "  Tools Defined = /usr/bin/xcalc Text= " << std::string(20, 'L') << "\n  Tools Defined = xterm Text= Term\n";
  // The two close requests below are answered in this order: button 2 keeps the toolbar running,
  // so the second request is reached, and button 1 lets it quit. Two boxes seen and a return of 0
  // prove both steps.
  const kt::Responder responder({{.kind = kt::RespondBox, .button = 2}, {.kind = kt::RespondBox, .button = 1}});
  gui::WMessagePost(gui::MsgCloseRequest, {.win = 0});
  gui::WMessagePost(gui::MsgCloseRequest, {.win = 0});
  EXPECT_EQ(toolbar_main({}), 0);
  ASSERT_EQ(responder.seen().size(), 2u);
  EXPECT_EQ(responder.seen()[0].title, "Exit");
  EXPECT_EQ(responder.seen()[0].text, "Do you really want to quit the Quarvel Suite toolbar ?");
  EXPECT_EQ(responder.seen()[0].buttons, 2);

  // The second run takes opening and loop as separate steps with Exit already queued. The loop
  // still labels the tools before it returns, so the menu can be examined afterwards.
  init_toolbar();
  open_toolbar_frame();
  Post(Cmd_Exit);
  toolbar_event_loop();
  EXPECT_EQ(kt::MenuState(0, Cmd_Tool_1).text, std::string(20, 'L'));
  EXPECT_TRUE(kt::MenuState(0, Cmd_Tool_1).enabled);
  EXPECT_EQ(kt::MenuState(0, Cmd_Tool_2).text, "Term");
  // The settings define two tools, so the third entry keeps the placeholder text and is greyed.
  // The External Programs menu is enabled because there are tools to offer; the next test shows it
  // greyed when there are none.
  EXPECT_EQ(kt::MenuState(0, Cmd_Tool_3).text, Undefined_Tool);
  EXPECT_FALSE(kt::MenuState(0, Cmd_Tool_3).enabled);
  EXPECT_TRUE(kt::MenuState(0, Cmd_External_Programs).enabled);
  EXPECT_EQ(exit_requested, 1);
}

TEST_F(Toolbar_Commands, NoToolsAndAbsentProgramsAreGreyed) {
  // Spinport is the one program put into the suite folder, and no settings file defines a tool.
  // The entries checked below therefore differ only in whether their program is present.
  Stand_In({"Spinport"});
  open_toolbar_frame();
  Post(Cmd_Exit);
  toolbar_event_loop();
  for (const int tool : {Cmd_Tool_1, Cmd_Tool_2, Cmd_Tool_3}) {
    EXPECT_EQ(kt::MenuState(0, tool).text, Undefined_Tool);
    EXPECT_FALSE(kt::MenuState(0, tool).enabled);
  }
  EXPECT_FALSE(kt::MenuState(0, Cmd_External_Programs).enabled);
  EXPECT_FALSE(kt::MenuState(0, 40069).enabled) << "tabulonk is not there";
  EXPECT_FALSE(kt::MenuState(0, 40113).enabled) << "tabulo is not there";
  EXPECT_TRUE(kt::MenuState(0, 40119).enabled) << "without nparmora the button says it is missing";
  EXPECT_TRUE(kt::MenuState(0, 40123).enabled) << "Spinport is in the suite folder";
}

TEST_F(Toolbar_Commands, ProgramsStartOnTheWorkingCode) {
  Stand_In({"gcorrinta", "Propscan", "sgpick", "lumeo-2006"});
  open_toolbar_frame();
  // The same command is given three times. Without a working code, and again with a code whose
  // sample.red is absent, gcorrinta starts with no argument; once the file exists it is handed
  // over as "sample.red".
  toolbar_command(40006);  // no working code
  Work_On("sample");
  toolbar_command(40006);  // sample.red missing
  // There is no sample.prf here, only the numbered sample1.prf, and command 40111 is expected to
  // pass that one to lumeo-2006.
  Make({"sample.red", "sample1.prf"});
  toolbar_command(40006);
  toolbar_command(40118);
  toolbar_command(40007);
  toolbar_command(40111);
  const std::vector<std::string> started = Started(6);
  ASSERT_EQ(started.size(), 6u);
  EXPECT_EQ(started, (std::vector<std::string>{"gcorrinta", "gcorrinta", "gcorrinta|sample.red", "Propscan",
                                                "sgpick", "lumeo-2006|sample1.prf"}));
  EXPECT_TRUE(kt::MenuState(0, 40037).enabled) << "the File menu follows the started program";
}

TEST_F(Toolbar_Commands, ViewersFromTheToolbarSayWhatIsMissing) {
  Stand_In({"lumeo-2006", "tridraw"});
  Work_On("sample");
  // A single answer is queued, for the box about the missing Lumeo-2006 file. The box does not
  // stop the start: the program is still expected in the log, without an argument.
  const kt::Responder responder(std::vector<kt::Response>{{.kind = kt::RespondBox}});
  run_lumeo_2006(true);
  run_tridraw(true);
  run_tridraw();  // the follow-up form starts nothing without a file
  EXPECT_EQ(responder.seen().at(0).text, "Sorry, good file for Lumeo-2006 not found!");
  const std::vector<std::string> started = Started(2);
  EXPECT_EQ(started.size(), 2u);
  // The names are searched for instead of compared in sequence, so the order of the two starts is
  // left open. An entry equal to the bare name also shows that no file was passed.
  EXPECT_NE(std::find(started.begin(), started.end(), "lumeo-2006"), started.end());
  EXPECT_NE(std::find(started.begin(), started.end(), "tridraw"), started.end());
}

// The refinement program, waited for, then the follow-ups in the order of the
// switches: the Fourier maps one after another before the viewers.
TEST_F(Toolbar_Commands, RefinementRunAndItsFollowUps) {
  Stand_In({"wqvrun", "qvrun", "fourier", "lumeo-2006", "lumeo", "tridraw", "vesta"});
  // sample_3.inp is absent, and the Fourier runs end with sample_2.inp although sample_4.inp
  // exists. With sample.dat present the refinement has its data file and needs no dialog.
  Make({"sample.pcr", "sample.dat", "sample_1.inp", "sample_2.inp", "sample_4.inp", "sample.prf", "sample.tdw",
        "sample.cif", "sample.vesta"});
  Work_On("sample");
  toolbar_state.vesta = Suite() + "vesta";
  toolbar_state.r_fourier = toolbar_state.r_l2006 = toolbar_state.r_lum = toolbar_state.r_tdw = true;
  toolbar_state.r_vesta = true;
  run_refinement();
  EXPECT_EQ(Started(7), (std::vector<std::string>{"wqvrun|sample", "fourier|sample_1.inp", "fourier|sample_2.inp",
                                                   "lumeo-2006|sample.prf", "lumeo|sample.prf", "tridraw|sample.tdw",
                                                   "vesta|sample.vesta"}));
  fs::remove(Scratch("started.log"));
  toolbar_state.r_fourier = toolbar_state.r_l2006 = toolbar_state.r_lum = toolbar_state.r_tdw = false;
  toolbar_state.r_vesta = false;
  toolbar_state.refinement_program = "qvrun";
  // sample.inp now lies beside the numbered inputs and takes their place: one Fourier start is
  // expected instead of two. qvrun also differs from wqvrun in its arguments, receiving the code
  // twice and then lprompt.
  Make({"sample.inp"});
  toolbar_state.r_fourier = true;
  run_refinement();
  EXPECT_EQ(Started(2), (std::vector<std::string>{"qvrun|sample|sample|lprompt", "fourier|sample.inp"}));
}

TEST_F(Toolbar_Commands, TheControlFileSaysWhetherItNeedsADataFile) {
  Stand_In({"wqvrun"});
  Work_On("sample");
  const struct {
    std::string control;
    bool named;
  } cases[] = {
      {"Title\nNPATT 1 1\n", true},
      {"Title\n!Job Npr\n  -2   5\n", true},
      {"Title\n!Job Npr\n   1   5\n", false},
      {"Title\n!Job Npr\n   0   5\n", false},
      {"Title\n" + std::string(20, ' ') + "NPATT 1\n", false},
      {"1\n2\n3\n4\n5\nNPATT 1\n", false},
      {"Title\n!Job Npr\nnone\n", false},
      {"", false},
  };
  // NPATT counts near the start of a line among the first lines: indented by 20 blanks, or on the
  // sixth line, it is not seen. Otherwise the first number under the Job line decides: -2 means
  // that the data is named, 0 and 1 that it is not. Text in place of the number, or an empty file,
  // gives false.
  for (const auto& c : cases) {
    std::ofstream(Scratch("work") / "sample.pcr") << c.control;
    EXPECT_EQ(data_named_in_pcr(), c.named) << c.control;
  }
  // A data file chosen in another folder keeps its folder; Cancel starts nothing.
  fs::create_directories(Scratch("other"));
  std::ofstream(Scratch("other") / "run7.xys") << "x\n";
  {
    // The last case left sample.pcr empty and there is no sample.dat, so each run below has to ask
    // for the data file. That just two starts are logged at the end shows that this cancelled run
    // started nothing.
    const kt::Responder responder(std::vector<kt::Response>{{.kind = kt::RespondFile, .confirm = false}});
    run_refinement();
    EXPECT_EQ(responder.seen().at(0).title, "Select data file");
  }
  {
    const kt::Responder responder({{.kind = kt::RespondFile, .paths = {(Scratch("other") / "run7.xys").string()}}});
    run_refinement();
  }
  Make({"run8.xys"});
  {
    // A file chosen in the working folder is passed by its bare name, "run8.xys", whereas run7.xys
    // from the other folder was passed with its full path.
    const kt::Responder responder({{.kind = kt::RespondFile, .paths = {(Scratch("work") / "run8.xys").string()}}});
    run_refinement();
  }
  EXPECT_EQ(Started(2), (std::vector<std::string>{"wqvrun|sample|" + (Scratch("other") / "run7.xys").string(),
                                                   "wqvrun|sample|run8.xys"}));
  // Choosing a file elsewhere must not move the process: the code is passed as a bare name, which
  // the started program looks up in the current folder.
  EXPECT_TRUE(fs::equivalent(fs::current_path(), Scratch("work")));
}

TEST_F(Toolbar_Commands, WithoutAControlFileTheProgramStartsAlone) {
  Stand_In({"wqvrun"});
  Work_On("sample");
  toolbar_state.r_tdw = true;
  // With no sample.pcr on disk the first run starts wqvrun without arguments and clears the
  // working code. The second run then begins with no code at all and ends in the same bare start.
  run_refinement();
  EXPECT_EQ(toolbar_state.code_file, "");
  run_refinement();
  EXPECT_EQ(Started(2), (std::vector<std::string>{"wqvrun", "wqvrun"}));
}

TEST_F(Toolbar_Commands, DocumentsOfTheHelpMenu) {
  EXPECT_EQ(toolbar_state.help_dir, Suite() + "Html/");
  EXPECT_EQ(toolbar_state.docs_dir, Suite() + "Docs/");
  const struct {
    int command;
    std::string file;
  } cases[] = {
      {40092, Suite() + "Html/parmora.html"},
      {40050, Suite() + "parmora_htman/index.htm"},
      {40093, Suite() + "Docs/parmora.pdf"},
      {40072, Suite() + "Html/Tabulon/tabulon.html"},
      {40060, Suite() + "Docs/Quarvel_News.htm"},
  };
  // The expected paths show that not all documents lie under help_dir or docs_dir: 40050 opens a
  // folder directly below the suite folder.
  for (const auto& c : cases) {
    toolbar_command(c.command);
    EXPECT_EQ(kt::HelpFile(), c.file) << c.command;
  }
  // Text documents open in the toolbar's own editor window; closing it asks nothing.
  open_toolbar_frame();
  toolbar_command(40061);
  ASSERT_NE(edit_window_id, -1);
  // The request is addressed to the editor window, not to window 0, and is queued ahead of Exit so
  // that the loop handles it first. Closing resets edit_window_id to -1, the value that stands for
  // no editor.
  gui::WMessagePost(gui::MsgCloseRequest, {.win = edit_window_id});
  Post(Cmd_Exit);
  toolbar_event_loop();
  EXPECT_EQ(edit_window_id, -1);
}

TEST_F(Toolbar_Commands, CommandsThatSayWhyTheyStartNothing) {
  // One answer is queued for each command. No frame is opened, so these commands have to work
  // without a toolbar window.
  const kt::Responder responder({{.kind = kt::RespondBox}, {.kind = kt::RespondBox}});
  toolbar_command(40108);
  toolbar_command(40119);
  ASSERT_EQ(responder.seen().size(), 2u);
  EXPECT_EQ(responder.seen()[0].text, "Sorry, this version of Lumeo is not running under Linux/MacOS!");
  EXPECT_EQ(responder.seen()[0].title, "Information Message");
  EXPECT_EQ(responder.seen()[1].text, "Sorry, this version of Parmora is not implemented yet!");
  EXPECT_TRUE(Started().empty());
}

TEST_F(Toolbar_Commands, ACancelledWorkingDirectoryGetsItsSeparator) {
  open_toolbar_frame();
  // The folder is set without its closing slash, which read_command_line would have added, so that
  // the slash found after Cancel can only come from the command.
  toolbar_state.working_dir = Scratch("work").string();
  {
    const kt::Responder responder(std::vector<kt::Response>{{.kind = kt::RespondDirectory, .confirm = false}});
    toolbar_command(Cmd_Working_Directory);
  }
  EXPECT_EQ(toolbar_state.working_dir, Scratch("work").string() + "/");
  EXPECT_FALSE(fs::exists(Scratch("home") / ".qvs" / "tqv.set")) << "nothing saved after Cancel";
  fs::create_directories(Scratch("other"));
  {
    // A confirmed choice has four effects, checked below: working_dir with its slash, the current
    // folder of the process, the second status part and the written settings file. Cancel above
    // changed the slash alone and saved nothing.
    const kt::Responder responder(
        std::vector<kt::Response>{{.kind = kt::RespondDirectory, .paths = {Scratch("other").string()}}});
    toolbar_command(Cmd_Working_Directory);
  }
  EXPECT_EQ(toolbar_state.working_dir, Scratch("other").string() + "/");
  EXPECT_TRUE(fs::equivalent(fs::current_path(), Scratch("other")));
  EXPECT_EQ(kt::StatusText(0, 2), shortened_directory(Scratch("other").string() + "/"));
  EXPECT_TRUE(fs::exists(Scratch("home") / ".qvs" / "tqv.set"));
}

}  // namespace
