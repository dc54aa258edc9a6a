// The pair-distribution program run from the plotter: the CFL file of rock
// salt prepared in the dialog, run by the real program and its G(r) shown,
// whose first peak stands at the Na-Cl distance; the dialog's defaults and
// its memory; a file without a .prf.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gui_testing.h"
#include "latx_string_utilities.h"
#include "lumq_dialogs_pdf.h"
#include "lumq_graph_modes.h"
#include "lumq_initialize.h"
#include "lumq_preferences.h"
#include "lumq_profiles.h"
#include "plotter_fixture.h"

namespace {

namespace fs = std::filesystem;
namespace ld = lumq_dialogs;
namespace lp = lumq_preferences;
namespace lpr = lumq_profiles;
namespace lsu = latx_string_utilities;
using gui::testing::Responder;
using plotter_testing::Plotter;

constexpr int dialog = ld::Pdf_Dialog;

std::vector<std::string> lines_of(const fs::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

class Pdf : public Plotter {
 protected:
  void SetUp() override {
    Plotter::SetUp();
    // The console program the window starts waits for Enter at its end: it
    // reads the end of its input here, whatever input the test run was given.
    ASSERT_NE(std::freopen("/dev/null", "r", stdin), nullptr);
    ld::Pdf_Cell_Text = ld::Pdf_SpGr_Text = ld::Pdf_Atoms_Text = "";
    ld::Pdf_Cfl_Name = "PDF_CFL_File.cfl";
    ld::Pdf_Radiation = 1;
    start();
    fs::create_symlink(RADIOG_PROGRAM, suite_ / "Radiog");
    lsu::assign_text(lp::Refinement_Dir, suite_.string());
  }
  // Types rock salt into the dialog and presses the button: each occupancy
  // that of a full site, its multiplicity 4 over the 192 positions of the group.
  static void nacl_then(int button) {
    QTimer::singleShot(50, [button] {
      gui::testing::TypeText(dialog, 1709, "5.64 5.64 5.64 90 90 90");
      gui::testing::TypeText(dialog, 1373, "F m -3 m");
      gui::testing::TypeText(dialog, 1687,
                             "Atom Na Na 0 0 0 0.5 0.0208333\r\nsome other text\r\natom Cl Cl 0.5 0.5 0.5 0.5 0.0208333\r\n");
      gui::testing::ClickCheck(dialog, 1701);
      gui::testing::TypeText(dialog, 1707, "nacl.cfl");
      gui::testing::PressButton(dialog, button);
    });
  }
};

TEST_F(Pdf, RockSaltIsWrittenRunAndItsFirstPairPeakStandsAtTheNaClDistance) {
  nacl_then(1708);
  ASSERT_TRUE(command(40213));
  const fs::path cfl = suite_testing::scratch_path() / "nacl.cfl";
  const std::vector<std::string> lines = lines_of(cfl);
  ASSERT_GT(lines.size(), 12u);
  const std::vector<std::string> head(lines.begin(), lines.begin() + 9);
  EXPECT_EQ(head, (std::vector<std::string>{"PATTERN_1   1.00", "Title   CFL-file created by Lumeo-2006:",
                                            "!           Rmin    Rstep     Rmax ", "PDF_RANGE    0.5000   0.0100  20.0000",
                                            "QMAX    30.0000", "DAMP     0.0120", "BROAD    0.0200", "JOBTYPE X-rays",
                                            "PHASE_01   1.00"}));
  EXPECT_EQ(lines.back(), "DELTAS   0.1000   0.2000");
  int atoms = 0;
  for (const std::string& l : lines) atoms += lsu::u_case(lsu::adjustl(l)).rfind("ATOM", 0) == 0;
  EXPECT_EQ(atoms, 2);
  // The program's G(r) is the only profile; its first maximum is the Na-Cl distance a/2.
  ASSERT_EQ(lpr::nprof, 1);
  EXPECT_TRUE(lumq_graph_modes::Mode_Is("single"));
  const auto& p = lpr::profiles(1);
  float best = 0, at = 0;
  for (int i = 1; i <= p.npts; ++i)
    if (p.x(i) > 2.0f && p.x(i) < 3.5f && p.y(i) > best) best = p.y(i), at = p.x(i);
  EXPECT_NEAR(at, 2.82f, 0.03f);
  // With the console prefix of the program's start, which no terminal program needs.
  EXPECT_EQ(lsu::trim(ld::Pdf_Command), (suite_ / "Radiog").string() + " nacl.cfl");
}

TEST_F(Pdf, TheDialogShowsItsDefaultsThenItsMemoryAndCancelWritesNothing) {
  std::vector<std::string> shown;
  QTimer::singleShot(50, [&] {
    for (const int f : {1689, 1691, 1693, 1695, 1697, 1699, 1703, 1705, 1707})
      shown.push_back(lsu::trim(lsu::adjustl(gui::testing::FieldText(dialog, f))));
    shown.push_back(std::to_string(gui::testing::FieldChecked(dialog, 1700)));
    gui::testing::PressButton(dialog, 2);
  });
  ASSERT_TRUE(command(40213));
  EXPECT_EQ(shown, (std::vector<std::string>{"0.5000", "20.0000", "0.0100", "30.0000", "0.0120", "0.0200", "0.1000",
                                             "0.2000", "PDF_CFL_File.cfl", "1"}));
  EXPECT_FALSE(fs::exists(suite_testing::scratch_path() / "PDF_CFL_File.cfl"));
  // Saved without a run: no profile; reopened, the dialog shows the structure and choices saved.
  nacl_then(1706);
  ASSERT_TRUE(command(40213));
  EXPECT_TRUE(fs::exists(suite_testing::scratch_path() / "nacl.cfl"));
  EXPECT_EQ(lpr::nprof, 0);
  shown.clear();
  QTimer::singleShot(50, [&] {
    for (const int f : {1709, 1373, 1707}) shown.push_back(lsu::trim(gui::testing::FieldText(dialog, f)));
    shown.push_back(std::to_string(gui::testing::FieldChecked(dialog, 1701)));
    gui::testing::PressButton(dialog, 2);
  });
  ASSERT_TRUE(command(40213));
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(lsu::trim(lsu::adjustl(shown[0])), "5.64000     5.64000     5.64000   90.0000   90.0000   90.0000");
  EXPECT_EQ(lsu::trim(lsu::adjustl(shown[1])), "F m -3 m");
  EXPECT_EQ(shown[2], "nacl.cfl");
  EXPECT_EQ(shown[3], "1");
}

// A control file's atom with betas (N_t 2) has its Biso beside them, as the
// refinement takes the two: imported, the CFL file written for the
// pair-distribution program, which takes an atom's betas alone, gives their
// sum (cctbx's, for Ca1 of C 2/c with Biso 1.0 beside its betas), where it
// gave the betas alone.
TEST_F(Pdf, AControlFileAtomGivesItsBisoBesideItsBetas) {
  if (!suite_testing::have_python_module("cctbx")) GTEST_SKIP() << "python3-cctbx absent";
  const fs::path root = fs::path(SUITE_TEST_DATA).parent_path().parent_path().parent_path().parent_path();
  std::string pcr = suite_testing::read_file(root / "calculator/io/tests/data/readers/special.pcr");
  const std::string ca1 = "Ca1    Ca    0.00000  0.30110  0.25000  0.00000";
  ASSERT_NE(pcr.find(ca1), std::string::npos);
  pcr.replace(pcr.find(ca1), ca1.size(), "Ca1    Ca    0.00000  0.30110  0.25000  1.00000");
  const std::string file = suite_testing::scratch_file("both.pcr");
  std::ofstream(file) << pcr;
  // Import PCR, the file chosen in its dialog, then Save once the atoms are in the panel.
  int step = 0;
  QTimer user;
  user.setInterval(20);
  QObject::connect(&user, &QTimer::timeout, [&] {
    auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (step == 0 && gui::testing::DialogShown(dialog)) {
      step = 1;
      gui::testing::PressButton(dialog, 1685);
    } else if (step == 1 && files) {
      step = 2;
      gui::testing::ChooseInFileDialog(*files, {file});
    } else if (step == 2 && !files && !lsu::trim(gui::testing::FieldText(dialog, 1687)).empty()) {
      step = 3;
      gui::testing::TypeText(dialog, 1707, "both.cfl");
      gui::testing::PressButton(dialog, 1706);
    }
  });
  user.start();
  ASSERT_TRUE(command(40213));
  user.stop();
  ASSERT_EQ(step, 3);
  const std::vector<std::string> lines = lines_of(suite_testing::scratch_path() / "both.cfl");
  std::vector<double> betas;
  for (std::size_t k = 0; k + 1 < lines.size() && betas.empty(); ++k) {
    std::istringstream atom(lines[k]);
    std::string keyword, label;
    if (!(atom >> keyword >> label) || keyword != "Atom" || label != "Ca1") continue;
    std::istringstream words(lines[k + 1]);
    std::string kind, value;
    words >> kind;
    EXPECT_EQ(kind, "Beta") << lines[k + 1];
    while (words >> value) betas.push_back(std::stod(value.substr(0, value.find('('))));
  }
  ASSERT_EQ(betas.size(), 6u) << suite_testing::read_file(suite_testing::scratch_path() / "both.cfl");
  std::ofstream(suite_testing::scratch_file("truth.py"))
      << "from cctbx import adptbx, uctbx\nimport math\n"
         "uc = uctbx.unit_cell((9.75, 8.90, 5.25, 90.0, 105.8, 90.0))\n"
         "b = (0.002243, 0.002990, 0.006962, 0.000000, 0.001250, 0.000000)\n"
         "print(*[x + y for x, y in zip(b, adptbx.u_iso_as_beta(uc, 1.0 / (8 * math.pi ** 2)))])\n";
  const std::string out = suite_testing::scratch_file("truth.txt");
  ASSERT_EQ(std::system(("/usr/bin/python3 " + suite_testing::scratch_file("truth.py") + " > " + out).c_str()), 0);
  std::istringstream truth(suite_testing::read_file(out));
  for (double& b : betas) {
    double t = 0.0;
    truth >> t;
    EXPECT_NEAR(b, t, 6e-6);  // the five decimals of the file
  }
}

// Without a folder of the suite in the settings the program is found by its name on the search
// path, as the other programs are, and its profile loaded.
TEST_F(Pdf, WithoutTheSuitesFolderTheProgramIsFoundOnTheSearchPath) {
  lsu::assign_text(lp::Refinement_Dir, "");
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (suite_.string() + ":" + path).c_str(), 1);
  nacl_then(1708);
  const bool ran = command(40213);
  setenv("PATH", path.c_str(), 1);
  ASSERT_TRUE(ran);
  EXPECT_TRUE(fs::exists(suite_testing::scratch_path() / "nacl.prf"));
  EXPECT_EQ(lpr::nprof, 1);
}

// A console prefix whose program cannot be started is said by its name, before the profile that
// could not be made.
TEST_F(Pdf, AConsolePrefixThatCannotBeStartedIsSaid) {
  lsu::assign_text(lp::Console_Prefix, "no-such-terminal -e");
  std::ofstream(suite_testing::scratch_file("x.cfl")) << "TITLE nothing\n";
  Responder responder({{.kind = gui::testing::RespondFile, .paths = {suite_testing::scratch_file("x.cfl")}},
                       {.kind = gui::testing::RespondBox},
                       {.kind = gui::testing::RespondBox}});
  ASSERT_TRUE(command(40207));
  ASSERT_EQ(responder.seen().size(), 3u);
  EXPECT_EQ(responder.seen()[1].text, "The program no-such-terminal could not be started");
  EXPECT_EQ(responder.seen()[2].text, "Error loading PRF file ...");
  EXPECT_EQ(lpr::nprof, 0);
}

TEST_F(Pdf, ACflFileWithoutResultIsReported) {
  // A file the program refuses: no .prf is written.
  std::ofstream(suite_testing::scratch_file("bad.cfl")) << "TITLE nothing\n";
  Responder responder({{.kind = gui::testing::RespondFile, .paths = {suite_testing::scratch_file("bad.cfl")}},
                       {.kind = gui::testing::RespondBox},
                       {.kind = gui::testing::RespondBox}});
  ASSERT_TRUE(command(40207));
  ASSERT_EQ(responder.seen().size(), 3u);
  EXPECT_EQ(responder.seen()[1].text, "PRF File not found");
  EXPECT_EQ(responder.seen()[2].text, "Error loading PRF file ...");
  EXPECT_EQ(lpr::nprof, 0);
}

}  // namespace
