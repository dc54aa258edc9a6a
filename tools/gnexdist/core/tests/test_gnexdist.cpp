// gnexdist in-process, offscreen: the job file written and read back, the
// reader's keywords and fall-backs, the CIF import against an independent
// reader, the dialog's checks and grids, the VESTA line of the settings,
// Run through the stand-in nexdist, or without any, and a window that fits a
// small screen with its texts shown whole.
#include <gtest/gtest.h>

#include <QAction>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "gnexdist_job.h"
#include "gnexdist_main_window.h"
#include "gnexdist_resources.h"
#include "gui_kit.h"
#include "gui_testing.h"
#include "latx_string_utilities.h"
#include "runtime_system.h"
#include "suite_testing.h"

namespace {

namespace fs = std::filesystem;
namespace gj = gnexdist_job;
namespace gm = gnexdist_main_window;
namespace gr = gnexdist_resources;
namespace kt = gui::testing;
namespace lsu = latx_string_utilities;

void write_file(const std::string& name, const std::string& text) { std::ofstream(name) << text; }

bool command(int id) {
  gj::event = {.value1 = id};
  return gm::main_window_message(gui::MsgCommand);
}

void dispatch_pending() {
  for (int type; (type = kt::WaitMessageFor(gj::event, 50)) != gui::MsgNone;) gm::main_window_message(type);
}

int editor_window() {
  for (int h = 1; h < 200; ++h)
    if (kt::WindowWidget(h) && kt::WindowTitle(h) == "Nexdist Text Editor") return h;
  return 0;
}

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

class Gnexdist : public testing::Test {
 protected:
  void SetUp() override {
    start_ = fs::current_path();
    fs::current_path(suite_testing::scratch_path());
    fs::create_directories("home/.qvs");
    setenv("HOME", suite_testing::scratch_file("home").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    unsetenv("QUARVEL");
    gj::job = {};
    gj::state = {};
    gj::Reset_Bond_Job();
    gm::Open_Main_Window();
    gui::WMessageAccept(gui::MsgFieldChanged, true);
  }
  void TearDown() override {
    gui::WKitShutdown();
    fs::current_path(start_);
  }

 private:
  fs::path start_;
};

const std::string job_file =
    "Title Iron oxide\n"
    "Cell 5.035 5.035 13.747 90 90 120\n"
    "Spgr R -3 c\n"
    "Atom Fe Fe+3 0 0 0.3553 0.3 1\n"
    "Atom O O-2 0.3059 0 0.25 0.4 1\n"
    "  bvparm fe+3 o-2 1.760 0.37\n"
    "TDW_CMD conn Fe O 0.0 2.4\n"
    "DIST\n"
    "RESTRAINTS\n"
    "RESTR_FILE fe2o3.tpcr\n"
    "DMAX 2.8\n"
    "TOL 25\n"
    "OUTMAP dvue\n";

TEST_F(Gnexdist, JobFileIsReadWithItsFallBacksAndWrittenBackInItsOrder) {
  write_file("fe2o3.cfl", job_file);
  gj::job.map_kind = 3;
  ASSERT_TRUE(gj::Read_Bond_Job("fe2o3"));
  const auto& j = gj::job;
  EXPECT_EQ(lsu::trim(j.title), "Iron oxide");
  EXPECT_EQ(lsu::trim(j.cell_text), "5.035 5.035 13.747 90 90 120");
  ASSERT_EQ(j.atom_count, 2);
  EXPECT_EQ(lsu::trim(j.atom_lines[1]), "O O-2 0.3059 0 0.25 0.4 1");
  ASSERT_EQ(j.bv_count, 1);
  EXPECT_EQ(lsu::trim(j.bv_lines[0]), "FE+3 O-2 1.760 0.37") << "indented, lower case: counted and upper-cased";
  EXPECT_EQ(lsu::trim(j.tdw_lines[0]), "conn Fe O 0.0 2.4");
  EXPECT_TRUE(j.distances_on);
  EXPECT_TRUE(j.restraints_on);
  EXPECT_EQ(lsu::trim(j.distance_limits_text), " 3.200 0.000") << "one number only: both fall back";
  EXPECT_EQ(lsu::trim(j.tolerance_text), "  25.000");
  EXPECT_EQ(lsu::trim(j.restraint_limits_text), "   2.500  95.000") << "no RESTDA line: the reset value";
  EXPECT_EQ(j.ascii_map_kind, 3);
  EXPECT_EQ(j.map_kind, 3) << "never set to 3 by the reader, kept";
  ASSERT_EQ(j.unread.lines.size(), 1u) << "the DMAX line of one number is said to be left out";
  EXPECT_EQ(j.unread.lines[0].number, 11);
  const auto lines = gj::bond_job_lines();
  const std::vector<std::string> expected{
      "Title Iron oxide", "!   Unit cell parameters:  a, b, c, Alpha, Beta, Gamma", "Cell  5.035 5.035 13.747 90 90 120",
      "!     Space Group", "Spgr  R -3 c",
      "!  Atom-strings in the order: Label, Species, x, y, z, Biso, Occ [,2*Spin, charge]",
      "Atom Fe Fe+3 0 0 0.3553 0.3 1", "Atom O O-2 0.3059 0 0.25 0.4 1", "!   Nexdist instructions ", "DISTANCE ",
      "RESTRAINTS ", "RESTR_FILE   fe2o3.tpcr", "RESTDA      2.500  95.000", "OUTMAP DVUE", "BVPARM FE+3 O-2 1.760 0.37",
      "DMAX " + lsu::fit_width(" 3.200 0.000", 130), "TOL  " + lsu::fit_width("  25.000", 130), "TDW_CMD conn Fe O 0.0 2.4"};
  EXPECT_EQ(lines, expected);
  // Written and read back: the same job, the reset limits of RESTDA too.
  gj::Write_Bond_Job("again");
  gj::Reset_Bond_Job();
  gj::job.map_kind = 3;
  ASSERT_TRUE(gj::Read_Bond_Job("again"));
  EXPECT_EQ(gj::bond_job_lines(), expected);
  // A map job writes its map block instead of distances.
  gj::job.map_kind = 2;
  lsu::assign_text(gj::job.map_spec, "50      50      70      Li+1     8.0    0.2");
  gj::Write_Bond_Job("map");
  gj::job.map_kind = 0;
  ASSERT_TRUE(gj::Read_Bond_Job("map"));
  EXPECT_EQ(gj::job.map_kind, 2);
  EXPECT_EQ(lsu::trim(gj::job.map_spec), "50      50      70      Li+1     8.0    0.2");
  const std::string map = suite_testing::read_file("map.cfl");
  for (const char* absent : {"DISTANCE", "RESTRAINTS", "DMAX", "TOL", "SOFTBVS"})
    EXPECT_EQ(map.find(absent), std::string::npos) << absent;
  EXPECT_NE(map.find("\nBVEL 50      50      70      Li+1     8.0    0.2\n"), std::string::npos);
}

// Each line that the form cannot take, added to the job: the line and why, kept for the
// question before the form is written; the rest of the job is read.
TEST_F(Gnexdist, ReaderKeepsTheLinesItCannotTakeWithTheirReasons) {
  const struct {
    std::string line, why;
  } cases[] = {
      {"DISTANSE", "no line of the form begins so"},
      {"U_ij 0.01 0.01 0.01 0.0 0.0 0.0", "no line of the form begins so"},
      {"BVPARMS fe+3 o-2 1.760 0.37", "no line of the form begins so"},
      {"TOL 2.5.0", "its number cannot be read; the form shows 20.000"},
      {"RESTDA 2.5", "its two numbers cannot be read; the form shows 2.500 45.000"},
      {"TITLE " + std::string(90, 'x'), "only its first 80 characters are kept"},
  };
  const std::string head = "Cell 5.035 5.035 13.747 90 90 120\nSpgr R -3 c\nAtom Fe Fe+3 0 0 0.3553 0.3 1\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    write_file("job.cfl", head + c.line + "\n");
    gj::Reset_Bond_Job();
    ASSERT_TRUE(gj::Read_Bond_Job("job"));
    EXPECT_EQ(gj::job.atom_count, 1);
    EXPECT_EQ(gj::job.bv_count, 0) << "only whole BVPARM keywords are counted";
    ASSERT_EQ(gj::job.unread.lines.size(), 1u);
    EXPECT_EQ(gj::job.unread.file, "job.cfl");
    EXPECT_EQ(gj::job.unread.lines[0].number, 4);
    EXPECT_EQ(gj::job.unread.lines[0].why, c.why);
  }
  // A file the structure reader refuses stands as a whole.
  write_file("bad.cfl", "Cell 5 5 5 90 90 90\nSpgr P 1\nAtom Fe Fe 0 abc 0 0.3 1\n");
  kt::Responder refused({kt::Response{}});
  EXPECT_FALSE(gj::Read_Bond_Job("bad"));
  ASSERT_EQ(gj::job.unread.lines.size(), 1u);
  EXPECT_EQ(gj::job.unread.lines[0].number, 0);
  EXPECT_EQ(gj::job.unread.lines[0].why, refused.seen().at(0).text);
}

// A file in a folder deeper than the 150 characters of the job's fields
// gives the job its own name, where the cut path gave a code of part of it.
TEST_F(Gnexdist, AJobInADeepFolderKeepsItsName) {
  const fs::path deep = fs::current_path() / std::string(80, 'd') / std::string(80, 'e');
  fs::create_directories(deep);
  fs::copy_file(fs::path(SUITE_TEST_DATA) / "pbso4-start.cif", deep / "pbso4-start.cif");
  kt::Responder answers({{.kind = kt::RespondFile, .paths = {(deep / "pbso4-start.cif").string()}}});
  command(gr::Cmd_Import_Cif);
  EXPECT_EQ(lsu::trim(gj::state.job_code), "pbso4-start_cfl");
  EXPECT_TRUE(fs::exists(deep / "pbso4-start_cfl.cfl"));
}

TEST_F(Gnexdist, CifImportWritesAJobWithTheStructureThatGemmiReads) {
  fs::copy_file(fs::path(SUITE_TEST_DATA) / "pbso4-start.cif", "pbso4-start.cif");
  kt::Responder answers({{.kind = kt::RespondFile, .paths = {suite_testing::scratch_file("pbso4-start.cif")}}});
  command(gr::Cmd_Import_Cif);
  EXPECT_EQ(lsu::trim(gj::state.job_code), "pbso4-start_cfl");
  ASSERT_TRUE(fs::exists("pbso4-start_cfl.cfl"));
  EXPECT_EQ(kt::FieldText(101, gr::Fld_Code), "pbso4-start_cfl");
  EXPECT_EQ(lsu::trim(gj::job.title), "CFL-file imported from CIF-file:pbso4-start.cif");
  EXPECT_TRUE(gj::job.distances_on);
  ASSERT_EQ(gj::job.atom_count, 5);
  EXPECT_EQ(kt::GridRows(101, gr::Fld_Atom_Grid), 5);
  // The cell and each atom line are shown whole, on one line each.
  EXPECT_TRUE(kt::FieldShownWhole(101, gr::Fld_Cell)) << kt::FieldText(101, gr::Fld_Cell);
  for (int row = 1; row <= 5; ++row)
    EXPECT_TRUE(kt::CellShownWhole(101, gr::Fld_Atom_Grid, 1, row)) << kt::CellText(101, gr::Fld_Atom_Grid, 1, row);
  if (!suite_testing::have_python_module("gemmi")) GTEST_SKIP() << "python3-gemmi is not installed";
  // gemmi's reading of the CIF: the cell and the atoms by label and position.
  write_file("job_atoms.txt", gj::job.cell_text + "\n");
  std::ofstream atoms("job_atoms.txt", std::ios::app);
  for (const auto& a : gj::job.atom_lines) atoms << lsu::trim(a) << "\n";
  atoms.close();
  const std::string verdict = suite_testing::python_check(
      "import gemmi, sys\n"
      "s = gemmi.read_small_structure('pbso4-start.cif')\n"
      "lines = open(sys.argv[1]).read().split('\\n')\n"
      "cell = [float(v) for v in lines[0].split()[:6]]\n"
      "want = [s.cell.a, s.cell.b, s.cell.c, s.cell.alpha, s.cell.beta, s.cell.gamma]\n"
      "assert all(abs(x - y) < 1e-3 for x, y in zip(cell, want)), (cell, want)\n"
      "rows = [l.split() for l in lines[1:] if l.strip()]\n"
      "assert len(rows) == len(s.sites), len(rows)\n"
      "for r, site in zip(rows, s.sites):\n"
      "    assert r[0] == site.label, (r, site.label)\n"
      "    xyz = [float(v.split('(')[0]) for v in r[2:5]]\n"
      "    assert all(abs(a - b) < 1e-4 for a, b in zip(xyz, site.fract.tolist())), (r, site.fract)\n"
      "",
      "job_atoms.txt");
  EXPECT_EQ(verdict, "");
}

// As the dialog opens, before any job: the grids hold the rows the resource
// labels, greyed, with "No Map" and "No ASCII Map output" selected.
TEST_F(Gnexdist, DialogOpensWithTheResourcesRowsAndChoices) {
  const struct {
    int grid;
    int rows;
    const char* last_label;
  } grids[] = {{gr::Fld_Atom_Grid, 5, "Atom #5"}, {gr::Fld_Bv_Grid, 7, "BVSpar #7"}, {gr::Fld_Tdw_Grid, 7, "Tdw #7"}};
  for (const auto& g : grids) {
    EXPECT_EQ(kt::GridRows(101, g.grid), g.rows) << g.last_label;
    EXPECT_EQ(kt::RowLabel(101, g.grid, g.rows), g.last_label);
    EXPECT_EQ(kt::FieldState(101, g.grid), gui::FieldDisabled) << g.last_label;
  }
  int choice = 0;
  gui::WDialogSelect(101);
  gui::WDialogGetRadioButton(1031, choice);
  EXPECT_EQ(choice, 3) << "No Map";
  gui::WDialogGetRadioButton(1037, choice);
  EXPECT_EQ(choice, 1) << "No ASCII Map output";
}

// What the status bar and the tool tips say of each command, the toolbar-only
// buttons included (those without a text say nothing).
TEST_F(Gnexdist, EveryCommandShowsItsStatusTextAndToolTip) {
  const struct {
    int id;
    const char* status;
    const char* tooltip;  // nullptr: no toolbar button
  } commands[] = {
      {40005, "New Data", "New Data"},
      {40006, "Open file", "Open File"},
      {40013, "", "Import a CIF file"},
      {40008, "Save data", "Save data on File"},
      {40009, "Save data as...", "Save Data File as..."},
      {40011, "Exit of the  program", nullptr},
      {40002, "Run Calculations", "Run Nexdist program"},
      {40015, "", nullptr},
      {40007, "View a BVS extension files", nullptr},
      {40010, "View a Restraint file", nullptr},
      {40014, "", nullptr},
      {40003, "Help", "Help"},
      {40004, "Quit of the Program", "Quit of program"},
      {40012, "View Calculations", "View results of Nexdist calculations"},
      {40102, "", "Edit current input file"},
  };
  for (const auto& c : commands) {
    const QAction* action = kt::MenuAction(c.id);
    ASSERT_NE(action, nullptr) << c.id;
    EXPECT_EQ(action->statusTip().toStdString(), c.status) << c.id;
    if (c.tooltip) {
      EXPECT_EQ(kt::MenuState(0, c.id).tooltip, c.tooltip) << c.id;
    }
  }
}

TEST_F(Gnexdist, ChecksGridsAndSettingsLineOfVesta) {
  {
    kt::Responder answers(std::vector<kt::Response>(3));
    command(gr::Cmd_Save);
    ASSERT_EQ(answers.seen().size(), 2u);
    EXPECT_EQ(answers.seen()[0].text, "Codefil is not defined");
    EXPECT_EQ(answers.seen()[1].text, "Space Group is not defined");
    EXPECT_TRUE(gj::state.check_failed);
  }
  // Atom count 3, texts typed, raised to 5: the texts stay; 0: three disabled rows.
  kt::SetValue(101, gr::Fld_Atom_Count, 3);
  dispatch_pending();
  kt::EditCell(101, gr::Fld_Atom_Grid, 1, 2, "O1 O-2 0 0 0 0.5 1");
  kt::SetValue(101, gr::Fld_Atom_Count, 5);
  dispatch_pending();
  EXPECT_EQ(kt::GridRows(101, gr::Fld_Atom_Grid), 5);
  EXPECT_EQ(kt::RowLabel(101, gr::Fld_Atom_Grid, 5), "Atom #5");
  EXPECT_EQ(kt::CellText(101, gr::Fld_Atom_Grid, 1, 2), "O1 O-2 0 0 0 0.5 1");
  kt::SetValue(101, gr::Fld_Bv_Count, 0);
  kt::SetValue(101, gr::Fld_Atom_Count, 0);
  dispatch_pending();
  EXPECT_EQ(kt::GridRows(101, gr::Fld_Atom_Grid), 3);
  EXPECT_EQ(kt::FieldState(101, gr::Fld_Atom_Grid), gui::FieldDisabled);
  // The first "VESTA" line of the settings, a commented and a lower-case one skipped.
  write_file("home/.qvs/tqv.set", "! VESTA = /wrong\nvesta = /wrong/too\n   VESTA  = /opt/vesta/VESTA\nVESTA=/later\n");
  gm::Read_Toolbar_Settings();
  EXPECT_EQ(lsu::trim(gj::state.vesta_path), "/opt/vesta/VESTA");
  kt::Responder info({kt::Response{}});
  lsu::assign_text(gj::state.job_code, "none");
  command(gr::Cmd_Run_Vesta);
  ASSERT_EQ(info.seen().size(), 1u);
  EXPECT_EQ(info.seen()[0].text, "The file: none_str.vesta does not exist!");
  EXPECT_EQ(info.seen()[0].title, "Info_Message");
}

TEST_F(Gnexdist, RunStartsTheBondDistanceProgramAndShowsItsResultsOrSaysItIsMissing) {
  std::string job = job_file;
  job.replace(job.find("DMAX 2.8\n"), 9, "DMAX 2.8 0.0\n");  // a job the form takes whole: Run asks nothing
  write_file("fe2o3.cfl", job);
  lsu::assign_text(gj::state.job_stem, "fe2o3");
  lsu::assign_text(gj::state.job_code, "fe2o3");
  gm::Load_Job();
  const std::string path = std::getenv("PATH");
  setenv("PATH", (std::string(NEXDIST_STAND_IN) + ":" + path).c_str(), 1);
  auto shown = std::make_shared<std::string>("(no editor window)");
  close_editor_when_open(shown, 200);
  command(gr::Cmd_Run);
  EXPECT_NE(shown->find("Stand-in bond-distance results of fe2o3.cfl: 2 atoms"), std::string::npos) << *shown;
  EXPECT_TRUE(fs::exists("fe2o3_sum.bvs"));
  EXPECT_EQ(editor_window(), 0);
  setenv("PATH", "/nonexistent", 1);
  kt::Responder missing({kt::Response{}});
  command(gr::Cmd_Run);
  setenv("PATH", path.c_str(), 1);
  ASSERT_EQ(missing.seen().size(), 1u);
  EXPECT_EQ(missing.seen()[0].text,
            "The bond-distance program nexdist is not on the search path: the suite does not include it");
}

// On a screen of 1366 by 768 the window and every dialog lie on the screen with all their fields
// in view.
TEST_F(Gnexdist, WindowAndDialogsFitASmallScreen) {
  const kt::SmallScreen screen;
  gm::Open_Main_Window();
  const kt::ScreenFit window = kt::WindowFit(0);
  EXPECT_TRUE(window.on_screen) << window.size.width() << " x " << window.size.height();
  EXPECT_FALSE(window.scrolls);
  for (const auto& [dialog, fit] : kt::RegisteredDialogFits()) {
    EXPECT_TRUE(fit.on_screen) << dialog;
    EXPECT_FALSE(fit.scrolls) << dialog;
  }
}

}  // namespace
