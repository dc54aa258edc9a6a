// gmodevec in-process, offscreen: the form and its checks, the atom grid, the
// .smb file written from the form and read back, the reader's keywords, the
// command line, and Run through the real Modevec with its listing shown.
#include <gtest/gtest.h>

#include <QAction>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gmodevec_main_window.h"
#include "gmodevec_resources.h"
#include "gmodevec_smb_file.h"
#include "gmodevec_state.h"
#include "gui_kit.h"
#include "gui_testing.h"
#include "latx_string_utilities.h"
#include "runtime_system.h"
#include "suite_testing.h"

namespace {

namespace fs = std::filesystem;
namespace gs = gmodevec_state;
namespace gm = gmodevec_main_window;
namespace gr = gmodevec_resources;
namespace kt = gui::testing;
namespace lsu = latx_string_utilities;

void write_file(const std::string& name, const std::string& text) { std::ofstream(name) << text; }

// The handle of the editor window, 0 when none is open.
int editor_window() {
  for (int h = 1; h < 200; ++h)
    if (kt::WindowWidget(h) && kt::WindowTitle(h) == "Modevec Text Editor") return h;
  return 0;
}

// Acts on the messages that the test's input posted, as the main loop does.
void dispatch_pending() {
  for (int type; (type = kt::WaitMessageFor(gs::event, 50)) != gui::MsgNone;) gm::main_window_message(type);
}

// Posts a command as the main loop receives it and acts on it.
bool command(int id) {
  gs::event = {.value1 = id};
  return gm::main_window_message(gui::MsgCommand);
}

// What the editor window shows once it opens, then closed by its close box; looked for again
// and again, since a run of Modevec comes first.
void close_editor_when_open(std::shared_ptr<std::string> shown, int tries) {
  QTimer::singleShot(100, [shown, tries] {
    if (const int h = editor_window()) {
      *shown = kt::EditorText(h);
      kt::RequestClose(h);
    } else if (tries > 0) {
      close_editor_when_open(shown, tries - 1);
    }
  });
}

std::shared_ptr<std::string> read_and_close_editor() {
  auto shown = std::make_shared<std::string>("(no editor window)");
  close_editor_when_open(shown, 200);
  return shown;
}

// Sets the command line as the program receives it.
void command_line(const std::vector<std::string>& args) {
  std::vector<const char*> argv{"gmodevec"};
  for (const auto& a : args) argv.push_back(a.c_str());
  runtime_system::set_command_line(static_cast<int>(argv.size()), argv.data());
}

class Gmodevec : public testing::Test {
 protected:
  void SetUp() override {
    start_ = fs::current_path();
    fs::current_path(suite_testing::scratch_path());
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    unsetenv("QUARVEL");
    gs::form = {};
    gm::open_main_window();
    gui::WMessageAccept(gui::MsgFieldChanged, true);
  }
  void TearDown() override {
    gui::WKitShutdown();
    fs::current_path(start_);
  }

 private:
  fs::path start_;
};

// The form of the example: P 1 21/c 1, k = (1/2, 0, 1/2) at T, axial, two Fe atoms as sublattices.
void example_form() {
  auto& f = gs::form;
  lsu::assign_text(f.title, "test");
  lsu::assign_text(f.space_group, "P 1 21/c 1");
  f.kvec = {0.5f, 0.0f, 0.5f};
  lsu::assign_text(f.zone_label, "T");
  f.polar = 0;
  f.subl = 1;
  f.n_atoms = 2;
  f.atoms[0] = {lsu::fit_width("Fe_1", 4), 0.1f, 0.2f, 0.3f};
  f.atoms[1] = {lsu::fit_width("Fe_2", 4), 0.6f, 0.7f, 0.8f};
}

// What the status bar says of each command, on its menu entry and on its
// toolbar button alike (those without a text say nothing).
TEST_F(Gmodevec, EveryCommandShowsItsStatusText) {
  const std::pair<int, const char*> commands[] = {
      {40005, "New Data"},  {40006, "Open file"},  {40008, "Save data"}, {40009, "Save data as..."},
      {40011, "Exit of the  program"}, {40002, "Run Calculations"}, {40007, "View a MVB extension files"},
      {40010, "View a QV extenxion files"}, {40003, "Help"}, {40004, "Quit of the Program"},
      {40012, "View Calculations"}, {40102, ""}};
  for (const auto& [id, status] : commands) {
    int actions = 0;
    for (QAction* action : kt::WindowWidget(0)->findChildren<QAction*>())
      if (action->property("kitCommand").toInt() == id) {
        ++actions;
        EXPECT_EQ(action->statusTip().toStdString(), status) << id << " " << action->text().toStdString();
      }
    EXPECT_GE(actions, 1) << id;
    EXPECT_EQ(kt::MenuAction(id)->statusTip().toStdString(), status) << id;
  }
}

TEST_F(Gmodevec, FormOfSublatticesIsWrittenAsItsSevenLinesAndReadsBackTheSame) {
  example_form();
  gs::form.codefil = "test";
  gmodevec_smb_file::write_smb_file();
  EXPECT_EQ(suite_testing::read_file("test.smb"),
            "TITLE test\nSPGR  P 1 21/c 1\nKVEC   0.5000  0.0000  0.5000 T \nBASIR AXIAL\nSUBL Fe       2\n"
            "At     0.10000  0.20000  0.30000\nAt     0.60000  0.70000  0.80000\n");
  gm::clear_form_data();
  gs::form.full_code = "test";
  gmodevec_smb_file::read_smb_file();
  const auto& f = gs::form;
  EXPECT_EQ(lsu::trim(f.title), "test");
  EXPECT_EQ(lsu::trim(f.space_group), "P 1 21/c 1");
  EXPECT_EQ(f.kvec, (std::array<float, 3>{0.5f, 0.0f, 0.5f}));
  EXPECT_EQ(f.zone_label, "T ");
  EXPECT_EQ(f.polar, 0);
  EXPECT_EQ(f.subl, 1);
  ASSERT_EQ(f.n_atoms, 2);
  EXPECT_EQ(f.atoms[1].symbol, "Fe_2");
  EXPECT_FLOAT_EQ(f.atoms[1].z, 0.8f);
  // The form shows the record, the working directory the current one.
  EXPECT_EQ(kt::FieldText(101, gr::Fld_Space_Group), "P 1 21/c 1");
  EXPECT_EQ(kt::FieldText(101, gr::Fld_Working_Dir), runtime_system::current_directory());
  EXPECT_EQ(kt::CellText(101, gr::Fld_Kvec_Grid, 1, 1), "0.50000");
  EXPECT_EQ(kt::GridRows(101, gr::Fld_Atom_Grid), 2);
  EXPECT_EQ(kt::CellText(101, gr::Fld_Atom_Grid, 1, 2), "Fe_2");
  EXPECT_EQ(kt::FieldChecked(101, gr::Fld_Axial), 1);
  // Written again from what was read: the same file.
  gmodevec_smb_file::write_smb_file();
  EXPECT_EQ(suite_testing::read_file("test.smb").substr(0, 11), "TITLE test\n");
  const std::string again = suite_testing::read_file("test.smb");
  gs::form.full_code = "test";
  gmodevec_smb_file::read_smb_file();
  gmodevec_smb_file::write_smb_file();
  EXPECT_EQ(suite_testing::read_file("test.smb"), again);
}

TEST_F(Gmodevec, AtomsWithoutSublatticesAndGeneratorsGiveAtomAndGenLines) {
  auto& f = gs::form;
  lsu::assign_text(f.title, "gen");
  lsu::assign_text(f.space_group, "x+1/2,-y,z;-x,-y,-z");
  lsu::assign_text(f.zone_label, "GM");
  f.polar = 1;
  f.cel = 1;
  f.full_irreps = 1;
  f.n_atoms = 2;
  f.atoms[0] = {lsu::fit_width("Mn", 4), 0.1f, 0.25f, 0.3f};
  f.atoms[1] = {lsu::fit_width("O1", 4), 0.0f, 0.0f, 0.5f};
  EXPECT_EQ(gmodevec_smb_file::smb_lines(),
            (std::vector<std::string>{"TITLE gen", "GEN  x+1/2,-y,z;-x,-y,-z",
                                      "! Warning! The writing of the Irreps from the database PIR_data failed! ",
                                      "KVEC   0.0000  0.0000  0.0000 GM", "BASIR CEL",
                                      "ATOM Mn   Mn    0.10000  0.25000  0.30000",
                                      "ATOM O1   O1    0.00000  0.00000  0.50000"}));
  // Sublattices of symbols without "_": one group of an empty name; a name coming back starts a new group.
  f.subl = 1;
  f.n_atoms = 3;
  f.atoms[2] = {lsu::fit_width("Mn", 4), 0.5f, 0.5f, 0.5f};
  const auto lines = gmodevec_smb_file::smb_lines();
  EXPECT_EQ(lines[5], "SUBL          3");
  f.atoms[0].symbol = "A_1 ";
  f.atoms[1].symbol = "B_1 ";
  f.atoms[2].symbol = "A_2 ";
  const auto groups = gmodevec_smb_file::smb_lines();
  ASSERT_EQ(groups.size(), 11u);
  EXPECT_EQ(groups[5], "SUBL A        1");
  EXPECT_EQ(groups[7], "SUBL B        1");
  EXPECT_EQ(groups[9], "SUBL A        1");
}

// Each file read into a fresh record: what the reader takes, and the lines it leaves out, each
// shown in one message naming the file and kept to be asked about before the form is written.
TEST_F(Gmodevec, ReaderTakesKeywordsInAnyCaseAndShowsWhatItCannotRead) {
  struct Case {
    std::string name, text;
    std::string shown;  // the message of the lines left out, none when every line was taken
    std::function<void(const gs::Irreps_Form_Type&)> check;
  };
  const std::string head = "The file case.smb holds a line that the form cannot read; the form leaves out:\n";
  const std::vector<Case> cases{
      {"lower-case keywords", "kvec 0.1 0.2 0.3 X\nbasir\n", "",
       [](const auto& f) {
         EXPECT_FLOAT_EQ(f.kvec[2], 0.3f);
         EXPECT_EQ(f.zone_label, "X ");
         EXPECT_EQ(f.polar, 1);
       }},
      {"lines indented by a tab, a tab between words", "\tSPGR\tP n m a\n\tKVEC\t0.1 0.2\t0.3 X\n\tSUBL\tFe 1\n\tFe  0.1\t0.2 0.3\n", "",
       [](const auto& f) {
         EXPECT_EQ(lsu::trim(f.space_group), "P n m a");
         EXPECT_FLOAT_EQ(f.kvec[2], 0.3f);
         ASSERT_EQ(f.n_atoms, 1);
         EXPECT_FLOAT_EQ(f.atoms[0].y, 0.2f);
       }},
      {"a KVEC line without label", "KVEC 0.1 0.2 0.3\n",
       head + "line 1: KVEC 0.1 0.2 0.3 (the k-vector needs three numbers and the zone label)",
       [](const auto& f) {
         EXPECT_EQ(f.kvec, (std::array<float, 3>{0.25f, 0.0f, 0.0f})) << "refused whole: unchanged";
         EXPECT_EQ(f.zone_label, "  ");
       }},
      {"a KVEC line of a word", "KVEC 0.5 0.0 abc\n",
       head + "line 1: KVEC 0.5 0.0 abc (the k-vector needs three numbers and the zone label)",
       [](const auto& f) { EXPECT_FLOAT_EQ(f.kvec[0], 0.25f); }},
      {"a KVEC line of four numbers", "KVEC 0.1 0.2 0.3 0.4 X\n",
       head + "line 1: KVEC 0.1 0.2 0.3 0.4 X (the k-vector needs three numbers and the zone label)",
       [](const auto& f) { EXPECT_FLOAT_EQ(f.kvec[0], 0.25f); }},
      // Modevec refuses it when it runs: the form keeps the vector it had.
      {"a KVEC component of 10 or more", "KVEC 0.5 -12 0 X\n",
       head + "line 1: KVEC 0.5 -12 0 X (the component 2 of the k-vector, -12.00000, is not between -10 and 10, as "
              "Modevec takes it)",
       [](const auto& f) { EXPECT_FLOAT_EQ(f.kvec[0], 0.25f); }},
      {"BASIR with CELL and lower-case axial", "BASIR axial CELL\n", "",
       [](const auto& f) {
         EXPECT_EQ(f.polar, 1);
         EXPECT_EQ(f.cel, 1);
       }},
      {"ATOM then SUBL", "ATOM Fe Fe 0 0 0\nSUBL Co 1\nAt   0.5 0.5 0.5\n", "",
       [](const auto& f) {
         EXPECT_EQ(f.subl, 1);
         ASSERT_EQ(f.n_atoms, 2);
         EXPECT_EQ(f.atoms[1].symbol, "Co_1");
       }},
      {"an ATOM line of a word", "ATOM Mn Mn 0.1 abc 0.3\nATOM Ni Ni 0.5 0 0\n",
       head + "line 1: ATOM Mn Mn 0.1 abc 0.3 (the atom needs three numbers x, y, z)",
       [](const auto& f) {
         ASSERT_EQ(f.n_atoms, 1);
         EXPECT_EQ(f.atoms[0].symbol, "Ni  ");
       }},
      {"a misspelt keyword", "TITLE t\nKEVC 0 0 0 GM\n",
       head + "line 2: KEVC 0 0 0 GM (no line of a Modevec input file begins so)",
       [](const auto& f) { EXPECT_EQ(lsu::trim(f.title), "t"); }},
      {"a group name of four letters", "SUBL Fe12 1\nAt   0.5 0.5 0.5\n",
       head + "line 1: SUBL Fe12 1 (a group name of more than 3 characters is cut)",
       [](const auto& f) { EXPECT_EQ(f.n_atoms, 1); }},
      {"only a title", "TITLE just a title\n", "",
       [](const auto& f) {
         EXPECT_EQ(lsu::trim(f.title), "just a title");
         EXPECT_EQ(lsu::trim(f.space_group), "kept");
         EXPECT_EQ(f.n_atoms, 0);
         EXPECT_EQ(f.full_irreps, 0);
       }},
      {"a block of full irreps without the data file", "SPGR P 1\n!\nFULL_GROUP_IR   1   1  1\nSG_SYMM: x,y,z\nIRREPR#1  1\n",
       head + "line 3: FULL_GROUP_IR   1   1  1 (the form writes the irreps block again only from PIR_data.txt, "
              "which is not installed)",
       [](const auto& f) { EXPECT_EQ(f.full_irreps, 1); }},
      {"the warning line", "! Warning! The writing of the Irreps from the database PIR_data failed! \n", "",
       [](const auto& f) { EXPECT_EQ(f.full_irreps, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gs::form = {};
    gs::form.kvec = {0.25f, 0.0f, 0.0f};
    gs::form.full_irreps = 1;
    lsu::assign_text(gs::form.space_group, "kept");
    gs::form.full_code = "case";
    write_file("case.smb", c.text);
    kt::Responder answers(std::vector<kt::Response>(c.shown.empty() ? 0 : 1));
    gmodevec_smb_file::read_smb_file();
    ASSERT_EQ(answers.seen().size(), c.shown.empty() ? 0u : 1u);
    if (!c.shown.empty()) {
      EXPECT_EQ(answers.seen()[0].text, c.shown);
    }
    EXPECT_EQ(gs::unread.lines.size(), c.shown.empty() ? 0u : 1u);
    c.check(gs::form);
  }
}

// Save asks before the form is written without the lines left out: No writes nothing, Yes
// writes the form and forgets them; New forgets them too.
TEST_F(Gmodevec, SaveAsksBeforeItWritesTheFormWithoutTheLinesLeftOut) {
  write_file("job.smb", "TITLE t\nSPGR P 1\nKVEC 0 0 0 GM\nATOM Mn Mn 0.1 abc 0.3\n");
  gs::form.full_code = "job";
  gs::form.codefil = "job";
  {
    kt::Responder shown({kt::Response{}});
    gmodevec_smb_file::read_smb_file();
  }
  {
    kt::Responder no({kt::Response{.button = 2}});
    command(gr::Cmd_Save);
    ASSERT_EQ(no.seen().size(), 1u);
    EXPECT_EQ(no.seen()[0].title, "Lines not read");
    EXPECT_EQ(no.seen()[0].text, "The file job.smb holds a line that the form could not read:\n"
                                 "line 4: ATOM Mn Mn 0.1 abc 0.3\nWriting the form leaves it out. Write it all the same?");
  }
  EXPECT_EQ(suite_testing::read_file("job.smb"), "TITLE t\nSPGR P 1\nKVEC 0 0 0 GM\nATOM Mn Mn 0.1 abc 0.3\n");
  {
    kt::Responder yes({kt::Response{.button = 1}});
    command(gr::Cmd_Save);
    EXPECT_EQ(yes.seen().size(), 1u);
  }
  EXPECT_EQ(suite_testing::read_file("job.smb"), "TITLE t\nSPGR  P 1\nKVEC   0.0000  0.0000  0.0000 GM\nBASIR AXIAL\n");
  EXPECT_TRUE(gs::unread.lines.empty());
  command(gr::Cmd_Save);  // asks no more
  gs::form.full_code = "job";
  write_file("job.smb", "junk\nTITLE t\n");
  {
    kt::Responder shown({kt::Response{}});
    gmodevec_smb_file::read_smb_file();
  }
  command(gr::Cmd_New);
  EXPECT_TRUE(gs::unread.lines.empty());
}

TEST_F(Gmodevec, ReaderKeepsTenAtomsAndStopsAShortGroupNamingTheLine) {
  std::string text = "SUBL Fe 12\n";
  for (int p = 1; p <= 12; ++p) text += "At   0.1 0.2 0.3\n";
  write_file("many.smb", text);
  write_file("short.smb", "TITLE t\nSUBL Fe 3\nAt   0.1 0.2 0.3\nAt   0.1 0.2\n");
  write_file("cut.smb", "SUBL Fe 3\nAt   0.1 0.2 0.3\n");
  write_file("slash.smb", "SUBL Fe 1\nAt   1/0 0 0\n");
  kt::Responder answers({{}, {}, {}, {}, {}});
  for (const char* code : {"many", "short", "cut", "slash", "none"}) {
    gs::form.full_code = code;
    gmodevec_smb_file::read_smb_file();
    if (std::string(code) == "many") {
      EXPECT_EQ(gs::form.n_atoms, 10);
      EXPECT_EQ(gs::form.atoms[9].symbol, "Fe_1") << "the symbol of position 10 (Fe_10) is cut to 4 characters";
    } else if (std::string(code) != "none") {
      EXPECT_EQ(gs::form.n_atoms, std::string(code) == "slash" ? 0 : 1) << code;
    }
  }
  const auto& seen = answers.seen();
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0].text, "The file many.smb holds 2 lines that the form cannot read; the form leaves out:\n"
                          "line 12: At   0.1 0.2 0.3 (the form holds 10 atoms)\n"
                          "line 13: At   0.1 0.2 0.3 (the form holds 10 atoms)");
  EXPECT_EQ(seen[1].text, "The file short.smb holds a line that the form cannot read; the form leaves out:\n"
                          "line 4: At   0.1 0.2 (a position needs three numbers x, y, z)");
  EXPECT_EQ(seen[2].text, "The file cut.smb holds a line that the form cannot read; the form leaves out:\n"
                          "line 1: SUBL Fe 3 (the group ends with the file after 1 of its 3 positions)");
  EXPECT_EQ(seen[3].text, "The file slash.smb holds a line that the form cannot read; the form leaves out:\n"
                          "line 2: At   1/0 0 0 (a position needs three numbers x, y, z)");
  EXPECT_EQ(seen[4].title, "Error Message");
  EXPECT_EQ(seen[4].text, "File not exists");
}

// The positions of a SUBL group are read as Modevec reads them, from column 5 of the line as
// written, else of the line left-adjusted where a word runs into column 5: the form takes the
// position wherever Modevec runs on the file, and refuses the line wherever Modevec refuses it, so
// that no part of a number is taken for x (a line of numbers alone, or indented by a TAB, gave x 0).
TEST_F(Gmodevec, SublatticePositionsAreReadAsModevecReadsThem) {
  const struct {
    const char* what;
    const char* line;  // the first of the two positions, (0.1, 0.2, 0.3)
    bool read;
  } cases[] = {
      {"the layout the form writes", "At     0.10000  0.20000  0.30000", true},
      {"columns 1-4 blank", "    0.10000 0.20000 0.30000", true},
      {"an indented label", "  Mn 0.10000 0.20000 0.30000", true},
      {"an indented label that runs into column 5", "  Mn1 0.10000 0.20000 0.30000", true},
      {"columns 1-4 holding a number", "1234 0.10000 0.20000 0.30000", true},
      {"a note after the position", "At     0.10000  0.20000  0.30000 ! note", true},
      {"a word joined to z", "At     0.10000  0.20000  0.30000abc", false},
      {"no label", "0.10000  0.20000  0.30000", false},
      {"a TAB before the numbers", "\t0.10000  0.20000  0.30000", false},
      {"a label and a TAB", "At\t0.10000  0.20000  0.30000", false},
      {"x from column 4", "At 0.10000 0.20000 0.30000", false},
      {"a label that runs into x", "AtomA 0.10000 0.20000 0.30000", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string code = "subl" + std::to_string(&c - cases);
    write_file(code + ".smb", "TITLE t\nSPGR P -1\nKVEC 0 0 0 GM\nBASIR AXIAL\nSUBL Mn 2\n" + std::string(c.line) +
                                  "\nAt     0.90000  0.80000  0.70000\n");
    const int modevec = suite_testing::run_program(std::string(MODEVEC_FOLDER) + "/Modevec", {code}, {});
    EXPECT_EQ(modevec == 0, c.read) << suite_testing::read_file(code + ".mvb");
    gs::form = {};
    gs::form.full_code = code;
    kt::Responder answers(std::vector<kt::Response>(c.read ? 0 : 1));
    gmodevec_smb_file::read_smb_file();
    if (c.read) {
      EXPECT_TRUE(answers.seen().empty());
      ASSERT_EQ(gs::form.n_atoms, 2);
      EXPECT_FLOAT_EQ(gs::form.atoms[0].x, 0.1f);
      EXPECT_FLOAT_EQ(gs::form.atoms[0].y, 0.2f);
      EXPECT_FLOAT_EQ(gs::form.atoms[0].z, 0.3f);
      EXPECT_EQ(gs::form.atoms[1].symbol, "Mn_2");
    } else {
      ASSERT_EQ(answers.seen().size(), 1u);
      std::string shown = c.line;  // as the message shows it, a TAB read as a blank
      std::replace(shown.begin(), shown.end(), '\t', ' ');
      const std::string why = shown.ends_with("abc") ? "a position needs three numbers x, y, z"
                                                     : "a word runs into column 5, where x begins";
      EXPECT_NE(answers.seen()[0].text.find("line 6: " + shown + " (" + why + ")"), std::string::npos)
          << answers.seen()[0].text;
      EXPECT_EQ(gs::form.n_atoms, 0);
    }
  }
}

// Unknown lines are shown, and a file of none that is known is said to be no input file.
TEST_F(Gmodevec, AFileOfNoKnownLineIsSaidToBeNoInputFile) {
  write_file("garbage.smb", std::string("\x7f\x45\x4c\x46\x02\x01\nno keyword\n\n", 19));
  write_file("empty.smb", "");
  write_file("one.smb", "junk\nkvec 0.5 0 0 X\n");
  kt::Responder answers({{}, {}, {}});
  for (const char* code : {"garbage", "empty", "one"}) {
    gs::form.full_code = code;
    gmodevec_smb_file::read_smb_file();
  }
  const auto& seen = answers.seen();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].title, "Error Message");
  EXPECT_EQ(seen[0].text, "No line of the file garbage.smb is a line of a Modevec input file");
  EXPECT_EQ(seen[1].text, "No line of the file empty.smb is a line of a Modevec input file");
  EXPECT_EQ(seen[2].text, "The file one.smb holds a line that the form cannot read; the form leaves out:\n"
                          "line 1: junk (no line of a Modevec input file begins so)");
  EXPECT_EQ(gs::form.kvec, (std::array<float, 3>{0.5f, 0.0f, 0.0f}));
}

TEST_F(Gmodevec, CommandLineCodeIsCutAtTheExtensionOfTheFileName) {
  const std::vector<std::vector<std::string>> cases{
      {"abc.smb", "abc", "abc"}, {"abc", "", ""}, {"job.v2/abc.smb", "job.v2/abc", "abc"},
      {"job.v2/abc", "", ""}, {"/tmp/x/mn.4c.smb", "/tmp/x/mn.4c", "mn.4c"}};
  for (const auto& c : cases) {
    command_line({c[0]});
    gm::get_command_line_code();
    EXPECT_EQ(lsu::trim(gs::form.full_code), c[1]) << c[0];
    EXPECT_EQ(lsu::trim(gs::form.codefil), c[2]) << c[0];
  }
  command_line({});
  gm::get_command_line_code();
  EXPECT_TRUE(lsu::is_blank(gs::form.full_code));
}

TEST_F(Gmodevec, ChecksOfTheFormReportEveryMissingFieldAndNothingIsWrittenOrRun) {
  auto answers = std::make_unique<kt::Responder>(std::vector<kt::Response>(4));
  command(gr::Cmd_Run);
  EXPECT_EQ(gs::form.input_error, -1);
  const auto& seen = answers->seen();
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].text, "Codefil isn't defined, please enter a code for files!");
  EXPECT_EQ(seen[1].text, "Space Group isn't defined");
  EXPECT_EQ(seen[2].text, "K-Vector isn't defined") << "the cells of a new form are empty";
  EXPECT_EQ(seen[3].text, "Brillouin zone isn't defined");
  answers.reset();
  // A k-vector of one empty cell, and an atom without symbol.
  kt::EditCell(101, gr::Fld_Kvec_Grid, 1, 1, "0");
  kt::EditCell(101, gr::Fld_Kvec_Grid, 3, 1, "0");
  EXPECT_EQ(editor_window(), 0);
  kt::TypeText(101, gr::Fld_Code, "job");
  kt::TypeText(101, gr::Fld_Space_Group, "P 1");
  kt::TypeText(101, gr::Fld_Zone_Label, "gm");
  kt::SetValue(101, gr::Fld_Atom_Count, 1);
  dispatch_pending();
  {
    kt::Responder more({{}, {}});
    command(gr::Cmd_Save);
    ASSERT_EQ(more.seen().size(), 2u);
    EXPECT_EQ(more.seen()[0].text, "K-Vector isn't defined");
    EXPECT_EQ(more.seen()[1].text, "Maybe some cells on Atoms informations aren't defined");
  }
  EXPECT_EQ(gs::form.zone_label, "GM") << "typed letters turn to upper case";
  EXPECT_FALSE(fs::exists("job.smb"));
  // A component that Modevec refuses, whose F8.4 field of the file would be asterisks.
  kt::EditCell(101, gr::Fld_Kvec_Grid, 2, 1, "1e5");
  kt::EditCell(101, gr::Fld_Atom_Grid, 1, 1, "Fe");
  for (int column = 2; column <= 4; ++column) kt::EditCell(101, gr::Fld_Atom_Grid, column, 1, "0");
  dispatch_pending();
  kt::Responder refused(std::vector<kt::Response>(1));
  command(gr::Cmd_Save);
  ASSERT_EQ(refused.seen().size(), 1u);
  EXPECT_EQ(refused.seen()[0].text,
            "K-Vector: the component 2 of the k-vector, 100000.0, is not between -10 and 10, as Modevec takes it");
  EXPECT_FALSE(fs::exists("job.smb"));
}

TEST_F(Gmodevec, AtomCountResizesTheGridAndNewKeepsTheTwoOptions) {
  EXPECT_EQ(kt::FieldState(101, gr::Fld_Atom_Grid), gui::FieldDisabled);
  kt::SetValue(101, gr::Fld_Atom_Count, 5);
  dispatch_pending();
  EXPECT_EQ(kt::FieldState(101, gr::Fld_Atom_Grid), gui::FieldEnabled);
  EXPECT_EQ(kt::GridRows(101, gr::Fld_Atom_Grid), 5);
  EXPECT_EQ(kt::RowLabel(101, gr::Fld_Atom_Grid, 5), "Atom #           5");
  kt::EditCell(101, gr::Fld_Atom_Grid, 1, 2, "Cr");
  kt::SetValue(101, gr::Fld_Atom_Count, 0);
  dispatch_pending();
  EXPECT_EQ(kt::GridRows(101, gr::Fld_Atom_Grid), 3);
  EXPECT_EQ(kt::FieldState(101, gr::Fld_Atom_Grid), gui::FieldDisabled);
  kt::SetValue(101, gr::Fld_Atom_Count, 4);
  dispatch_pending();
  EXPECT_EQ(kt::CellText(101, gr::Fld_Atom_Grid, 1, 2), "Cr") << "the cells keep what they held";

  gs::form.full_irreps = 1;
  gs::form.subl = 1;
  lsu::assign_text(gs::form.title, "old");
  command(gr::Cmd_New);
  EXPECT_EQ(gs::form.full_irreps, 1);
  EXPECT_EQ(gs::form.subl, 1);
  EXPECT_TRUE(lsu::is_blank(gs::form.title));
  EXPECT_EQ(kt::FieldChecked(101, gr::Fld_Subl), 1);
  EXPECT_EQ(kt::FieldText(101, gr::Fld_Working_Dir), runtime_system::current_directory());
  // Open cancelled: the record cleared, the window as it was.
  lsu::assign_text(gs::form.title, "shown");
  kt::TypeText(101, gr::Fld_Title, "shown");
  kt::Responder cancel({{.kind = kt::RespondFile, .confirm = false}});
  command(gr::Cmd_Open);
  EXPECT_TRUE(lsu::is_blank(gs::form.title));
  EXPECT_EQ(kt::FieldText(101, gr::Fld_Title), "shown");
  EXPECT_TRUE(cancel.seen().at(0).matched);
  EXPECT_EQ(cancel.seen()[0].filters, std::vector<std::string>{"Modevec Input File (*.smb)"});
}

TEST_F(Gmodevec, IrrepsOptionIsGreyedWithANoteWithoutTheDataFile) {
  EXPECT_EQ(kt::FieldState(101, gr::Fld_Full_Irreps), gui::FieldDisabled);
  EXPECT_NE(kt::FieldText(101, gr::Fld_Irreps_Note).find("PIR_data.txt"), std::string::npos);
  command(gr::Cmd_Help);
  EXPECT_EQ(kt::HelpFile(), "") << "without QUARVEL Help does nothing";
  gui::WKitShutdown();
  fs::create_directories("suite/Html");
  write_file("suite/PIR_data.txt", "");
  setenv("QUARVEL", suite_testing::scratch_file("suite").c_str(), 1);
  gm::open_main_window();
  unsetenv("QUARVEL");
  EXPECT_EQ(kt::FieldState(101, gr::Fld_Full_Irreps), gui::FieldEnabled);
  command(gr::Cmd_Help);
  EXPECT_EQ(kt::HelpFile(), suite_testing::scratch_file("suite") + "/Html/modevec.html");
}

// The job of Modevec's bundled example typed into the form and run: Modevec's listing of that job.
TEST_F(Gmodevec, RunWritesTheInputRunsModevecAndShowsItsListing) {
  const std::string path = std::getenv("PATH");
  setenv("PATH", (std::string(MODEVEC_FOLDER) + ":" + path).c_str(), 1);
  kt::TypeText(101, gr::Fld_Code, "pnma_mn");
  kt::TypeText(101, gr::Fld_Title, "Pnma, magnetic moments of an atom on 4c, k = 0");
  kt::TypeText(101, gr::Fld_Space_Group, "P n m a");
  for (int j = 1; j <= 3; ++j) kt::EditCell(101, gr::Fld_Kvec_Grid, j, 1, "0");
  kt::TypeText(101, gr::Fld_Zone_Label, "GM");
  kt::ClickCheck(101, gr::Fld_Axial);
  kt::SetValue(101, gr::Fld_Atom_Count, 1);
  dispatch_pending();
  for (const auto& [column, text] : std::vector<std::pair<int, std::string>>{{1, "Mn"}, {2, "0.1"}, {3, "0.25"}, {4, "0.3"}})
    kt::EditCell(101, gr::Fld_Atom_Grid, column, 1, text);
  const auto shown = read_and_close_editor();
  EXPECT_TRUE(command(gr::Cmd_Run));
  EXPECT_EQ(suite_testing::read_file("pnma_mn.smb"), suite_testing::read_file(std::string(SUITE_TEST_DATA) + "/pnma_mn.smb"));
  const std::string listing = suite_testing::read_file("pnma_mn.mvb");
  const std::string gamma = " -> GAMMA(Magnetic):   1 Irep_k( 1) + 2 Irep_k( 2) + 2 Irep_k( 3) + 1 Irep_k( 4) + "
                            "1 Irep_k( 5) + 2 Irep_k( 6) + 2 Irep_k( 7) + 1 Irep_k( 8)";
  EXPECT_NE(listing.find(gamma), std::string::npos);
  EXPECT_NE(shown->find(gamma), std::string::npos) << "the listing is shown in the editor window";
  EXPECT_TRUE(fs::exists("pnma_mn.qv"));
  EXPECT_EQ(editor_window(), 0) << "closed again";
  // Without Modevec: said so, and no listing of an earlier run is shown as this one's.
  setenv("PATH", "/nonexistent", 1);
  kt::Responder missing({kt::Response{}});
  command(gr::Cmd_Run);
  ASSERT_EQ(missing.seen().size(), 1u);
  EXPECT_NE(missing.seen()[0].text.find("Modevec could not be started"), std::string::npos);
  setenv("PATH", path.c_str(), 1);
}

// With the full irreps on and the data file in QUARVEL's folder (the test table of P1, P-1 and
// P2): the block of P-1 at Gamma is written in place of the warning, and Modevec reads it and
// decomposes the axial vectors of two atoms swapped by the inversion into 3 Gamma+ + 3 Gamma-.
TEST_F(Gmodevec, RunWithTheFullIrrepsWritesTheirBlockFromTheDataFileAndModevecReadsIt) {
  const std::string path = std::getenv("PATH");
  setenv("PATH", (std::string(MODEVEC_FOLDER) + ":" + path).c_str(), 1);
  gui::WKitShutdown();
  fs::create_directories("suite");
  fs::copy_file(std::string(PIR_FIXTURE) + "/PIR_data.txt", "suite/PIR_data.txt");
  setenv("QUARVEL", suite_testing::scratch_file("suite").c_str(), 1);
  gm::open_main_window();
  gui::WMessageAccept(gui::MsgFieldChanged, true);
  unsetenv("QUARVEL");
  gs::pir_loaded = false;
  kt::TypeText(101, gr::Fld_Code, "pm1");
  kt::TypeText(101, gr::Fld_Title, "P-1 at Gamma");
  kt::TypeText(101, gr::Fld_Space_Group, "P -1");
  for (int j = 1; j <= 3; ++j) kt::EditCell(101, gr::Fld_Kvec_Grid, j, 1, "0");
  kt::TypeText(101, gr::Fld_Zone_Label, "GM");
  kt::ClickCheck(101, gr::Fld_Axial);
  kt::ClickCheck(101, gr::Fld_Full_Irreps);
  kt::SetValue(101, gr::Fld_Atom_Count, 1);
  dispatch_pending();
  for (const auto& [column, text] : std::vector<std::pair<int, std::string>>{{1, "Fe"}, {2, "0.1"}, {3, "0.2"}, {4, "0.3"}})
    kt::EditCell(101, gr::Fld_Atom_Grid, column, 1, text);
  const auto shown = read_and_close_editor();
  EXPECT_TRUE(command(gr::Cmd_Run));
  setenv("PATH", path.c_str(), 1);
  EXPECT_EQ(suite_testing::read_file("pm1.smb"),
            "TITLE P-1 at Gamma\nSPGR  P -1\n"
            "! Put the number of operators, irreps and dimensions of each irrep   P -1\n"
            "FULL_GROUP_IR    2   2  1  1\n"
            "SG_SYMM: x,y,z\nIRREPR#1    1\nIRREPR#2    1\n"
            "SG_SYMM: -x,-y,-z\nIRREPR#1    1\nIRREPR#2   -1\n"
            "KVEC   0.0000  0.0000  0.0000 GM\nBASIR AXIAL\nATOM Fe   Fe    0.10000  0.20000  0.30000\n");
  const std::string listing = suite_testing::read_file("pm1.mvb");
  EXPECT_NE(listing.find("LIST OF READ GROUP OPERATORS AND PHYSICALLY IRREPS"), std::string::npos);
  EXPECT_NE(listing.find(" -> GAMMA(Magnetic):   3 Irep_k( 1) + 3 Irep_k( 2)"), std::string::npos) << listing;
  // A group the table does not hold: the warning line in place of the block.
  kt::TypeText(101, gr::Fld_Space_Group, "P 21/c");
  gm::get_form_data();
  const auto lines = gmodevec_smb_file::smb_lines();
  EXPECT_EQ(lines.at(2), "! Warning! The writing of the Irreps from the database PIR_data failed! ");
}

// Folders of any depth are kept whole: the suite's folder that QUARVEL names
// beyond 150 characters gives the irreps option and the help page, a job
// saved as a file of a folder as deep is written there, and a job whose
// working directory is typed as that folder is written, run by Modevec and
// shown there, where the folders were cut at 150 characters and the job went
// nowhere.
TEST_F(Gmodevec, FoldersOfAnyDepthAreKeptWhole) {
  const fs::path deep = fs::current_path() / std::string(80, 'd') / std::string(80, 'e');
  fs::create_directories(deep / "suite" / "Html");
  fs::copy_file(std::string(PIR_FIXTURE) + "/PIR_data.txt", deep / "suite" / "PIR_data.txt");
  gui::WKitShutdown();
  setenv("QUARVEL", (deep / "suite").c_str(), 1);
  gm::open_main_window();
  unsetenv("QUARVEL");
  EXPECT_EQ(kt::FieldState(101, gr::Fld_Full_Irreps), gui::FieldEnabled);
  command(gr::Cmd_Help);
  EXPECT_EQ(kt::HelpFile(), (deep / "suite" / "Html" / "modevec.html").string());

  const std::string path = std::getenv("PATH");
  setenv("PATH", (std::string(MODEVEC_FOLDER) + ":" + path).c_str(), 1);
  example_form();
  gs::form.codefil = "job";
  gm::put_form_data();
  {
    kt::Responder save_as({{.kind = kt::RespondFile, .paths = {(deep / "job.smb").string()}}});
    command(gr::Cmd_Save_As);
  }
  EXPECT_EQ(gs::form.codefil, (deep / "job").string());
  EXPECT_TRUE(fs::exists(deep / "job.smb"));
  // The deep folder typed as the working directory: the field holds it all.
  kt::TypeText(101, gr::Fld_Code, "run");
  kt::TypeText(101, gr::Fld_Working_Dir, deep.string());
  const auto shown = read_and_close_editor();
  command(gr::Cmd_Run);
  setenv("PATH", path.c_str(), 1);
  EXPECT_TRUE(fs::exists(deep / "run.smb"));
  const std::string group = " => Symbol of the space group: P 1 21/c 1";
  EXPECT_NE(suite_testing::read_file(deep / "run.mvb").find(group), std::string::npos);
  EXPECT_NE(shown->find(group), std::string::npos) << "the listing of the run shown\n" << *shown;
}

// On a screen of 1366 by 768 the main window and every dialog lie on the screen with all their
// fields in view.
TEST_F(Gmodevec, TheWindowAndEveryDialogFitASmallScreen) {
  const kt::SmallScreen screen;
  gm::open_main_window();
  const kt::ScreenFit window = kt::WindowFit(0);
  EXPECT_TRUE(window.on_screen) << window.size.width() << " x " << window.size.height();
  EXPECT_FALSE(window.scrolls);
  for (const auto& [dialog, fit] : kt::RegisteredDialogFits()) {
    EXPECT_TRUE(fit.on_screen) << dialog << ": " << fit.size.width() << " x " << fit.size.height();
    EXPECT_FALSE(fit.scrolls) << dialog;
  }
}

}  // namespace
