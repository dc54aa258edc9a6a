// The files lumeo writes from its menus, run as the program by its event script, where the file
// cannot be written: a folder of its name in its place, or a file-size limit that stops it midway.
// Each writer says which file and why (the box the script answers, and the log), puts nothing in
// the folder or beside it, leaves an earlier file of that name as it was, and shows no box of
// success: a box more or less than the script answers ends the run before its exit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "suite_testing.h"

namespace {

namespace fs = std::filesystem;

// A 2theta pattern of three peaks on a flat background, from 20 to 26 degrees.
void write_pattern(const fs::path& file, int points) {
  std::ofstream out(file);
  out << "! WAVE = 1.5406\n";
  char line[64];
  for (int i = 0; i < points; ++i) {
    const double x = 20.0 + 6.0 * i / points;
    double y = 100.0;
    for (const auto& [position, height] : {std::pair{22.0, 600.0}, {23.0, 1000.0}, {24.5, 800.0}})
      y += height * std::exp(-std::pow((x - position) / 0.05, 2));
    std::snprintf(line, sizeof line, "%.4f %.1f\n", x, y);
    out << line;
  }
}

// Records of the refinement program's microstructure table: d* 0.25 and 0.5.
const char* const microstructure_table =
    "!  MICRO-STRUCTURAL ANALYSIS FROM QUARVEL (still under development!)\n"
    "!    s=1/d     HGo       HGi       HLo       HLi       betaG     betaL      beta    betaVo  App-size"
    " Max-strain    h     k     l\n"
    "    0.2500    0.1000    0.0800    0.0500    0.0200    1.1000    1.9250    2.7500    3.0250    363.64"
    "    0.0500     1     0     0   22.2062  0.1200  0.4000   1000.00    990.00    2.7500\n"
    "    0.5000    0.1000    0.0800    0.0500    0.0200    1.2000    2.1000    3.0000    3.3000    333.33"
    "    0.0500     2     0     0   45.3061  0.1200  0.4000   1000.00    990.00    3.0000\n"
    "\n"
    "  Average apparent size   and standard deviation (anisotropy):    400.00 (     0.00)\n";

struct run_result {
  int status = -1;
  std::string errors, log;
};

// Runs lumeo in the folder on a.xy, driven by the script and then to its exit (with the answers
// the exit asks for); `limit`, when given, is the largest file in 512-byte blocks it may write.
run_result run_lumeo(const fs::path& dir, const std::string& script, const std::string& exit_answers,
                     const std::vector<std::string>& arguments = {"a.xy"}, int limit = 0) {
  suite_testing::in_scratch_dir here;
  fs::current_path(dir);
  const std::string box = "button \"Lumeo message:\" 1\n";
  std::ofstream(dir / "script.txt") << "timeout 20\nwait window 0\n"
                                    << script << "command 0 16385\n" << box << exit_answers << "wait exit\n";
  // A write beyond the limit is refused (the signal it would raise is ignored).
  const std::string limited = limit > 0 ? "trap '' XFSZ; ulimit -f " + std::to_string(limit) + "; " : "";
  std::vector<std::string> args = {"-c", limited + "exec \"$0\" \"$@\" 2>errors.txt", LUMEO_PROGRAM};
  args.insert(args.end(), arguments.begin(), arguments.end());
  run_result run;
  run.status = suite_testing::run_program(
      "/bin/sh", args,
      {.set = {"LUMEO=" + dir.string(), "HOME=" + dir.string(), "GUI_EVENT_SCRIPT=" + (dir / "script.txt").string()},
       .timeout_seconds = 60});
  run.errors = suite_testing::read_file(dir / "errors.txt");
  if (fs::is_regular_file(dir / "lumeo.log")) run.log = suite_testing::read_file(dir / "lumeo.log");
  return run;
}

fs::path fresh_folder(const std::string& name) {
  const fs::path dir = suite_testing::scratch_path() / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

const std::string box = "button \"Lumeo message:\" 1\n";
const std::string columns = "\"Select X and Y columns to save:\"";
const std::string orientation = "button \"      Orientation\" 3\n";
// The peak search with its default thresholds, its result box answered.
const std::string peak_search =
    "command 0 401\nbutton \"\" 16\nbutton \"Lumeo message: Automatic peaks search results:\" 1\n";
// Three points picked on the plot, the right button ending the picking.
const std::string picked = "mouse 0 click 0.45 0.5\nmouse 0 click 0.55 0.4\nmouse 0 click 0.5 0.5 right\n";
const std::string microstructure_plot =
    "command 0 105\nfile small.mic\nbutton \"- Select microstructural plot -\" 3\n";
// A tetragonal cell of 4, 5 and 6 angstroms in P 4/m, 2theta up to 180 degrees.
const std::string hkl_parameters = [] {
  const std::string d = "\"Enter HKL generation parameters:\"";
  std::string text;
  for (const auto& [field, value] : {std::pair{4, "4"}, {6, "5"}, {8, "6"}, {16, "1.5406"}, {18, "0"}, {20, "180"}})
    text += "text " + d + " " + std::to_string(field) + " " + value + "\n";
  return text + "option " + d + " 22 221\n";
}();
// The background points picked with the mouse, left pending, not saved at the exit.
const std::string no_background = "button \"\" 2\n";

struct writer_case {
  const char* name;          // the test's name: the command and its file
  std::string script;        // the command up to the box of its failure, answered
  std::string blocked;       // the file written, a folder in its place
  std::string exit_answers = {};  // what the exit asks beyond its question
  bool logged = true;        // the run keeps a log (not when the settings file is the folder)
};

void PrintTo(const writer_case& c, std::ostream* out) { *out << c.name; }

class MenuWriter : public testing::TestWithParam<writer_case> {};

// The writer with a folder of its file's name in the place of the file: the failure is said
// (logged naming the file and "is a directory"), the folder stays empty and nothing is written
// beside it, no success is logged, and the run ends well at its exit.
TEST_P(MenuWriter, WithAFolderInPlaceOfItsFileSaysSoAndWritesNothing) {
  const writer_case& c = GetParam();
  const fs::path dir = fresh_folder(std::string("blocked_") + c.name);
  write_pattern(dir / "a.xy", 300);
  std::ofstream(dir / "small.mic") << microstructure_table;
  if (c.logged) std::ofstream(dir / "lumeo.set") << "[OPTIONS]\n write_log_file = y\n";
  fs::create_directories(dir / c.blocked);
  const bool plot_arguments = c.script.rfind(microstructure_plot, 0) != 0;
  const run_result run = run_lumeo(dir, c.script, c.exit_answers, plot_arguments ? std::vector<std::string>{"a.xy"}
                                                                                 : std::vector<std::string>{});
  ASSERT_EQ(run.status, 0) << run.errors << run.log;
  if (c.logged) {
    EXPECT_NE(run.log.find(c.blocked + " cannot be written: is a directory !\n"), std::string::npos) << run.log;
    EXPECT_NE(run.log.find(" => ! The file "), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find(c.blocked + " written"), std::string::npos) << run.log;
  }
  EXPECT_TRUE(fs::is_directory(dir / c.blocked));
  EXPECT_TRUE(fs::is_empty(dir / c.blocked));
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == c.blocked || name.find(c.blocked) == std::string::npos) << name << " beside " << c.blocked;
  }
}

INSTANTIATE_TEST_SUITE_P(
    LumeoUnwritableOutputs, MenuWriter,
    testing::Values(
        writer_case{"multicolumns_119",
                    "command 0 119\nwait dialog " + columns + "\nbutton " + columns + " 5\nfile a\n" + box, "a.XYN"},
        writer_case{"xyy_120", "command 0 120\nbutton \"Select Y columns to save:\" 4\nfile a\n" + box, "a.XYY"},
        writer_case{"xy_121", "command 0 121\nbutton \"Save data as XY file in a selected X range:\" 7\n" + box,
                    "a_xy.XY"},
        writer_case{"instrm0_122", "command 0 122\nbutton \"Create INSTRM_0 file:\" 9\n" + box, "a_INSTRM0.dat"},
        writer_case{"lmo_125", "command 0 125\nfile p\n" + box, "p.LMO"},
        writer_case{"pgf_126", "command 0 126\nfile p\n" + box, "p.PGF"},
        writer_case{"settings_129", "command 0 129\n" + box + box, "lumeo.set", "", false},
        writer_case{"print_130", "command 0 130\nfile p\n" + box, "p.pdf"},
        writer_case{"postscript_132", "command 0 132\n" + orientation + "file p\n" + box, "p.EPS"},
        writer_case{"hpgl_133", "command 0 133\n" + orientation + "file p\n" + box, "p.HGL"},
        writer_case{"bitmap_134", "command 0 134\nfile p\n" + box, "p.BMP"},
        writer_case{"peaks_403", peak_search + "command 0 403\nfile p\n" + box, "p.aps"},
        writer_case{"peaks_prn_404", peak_search + "command 0 404\nfile p\n" + box, "p.prn"},
        // The points stay pending when their file is not written: the exit asks again.
        writer_case{"background_407", "command 0 406\n" + picked + "command 0 407\nbutton \"\" 1\nfile p\n" + box,
                    "p.BGR", no_background},
        writer_case{"selected_409", "command 0 408\n" + picked + "command 0 409\n" + box + "file p\n" + box, "p.PIC",
                    "button \"Lumeo message:\" 2\n"},
        writer_case{"celfind_411",
                    peak_search +
                        "command 0 411\nbutton \"Input parameters for CELFIND\" 51\n"
                        "button \"Lumeo message: CELFIND input file\" 1\n",
                    "a.cfd"},
        // The background points of the search, kept beside the data file for celfind06.
        writer_case{"celfind_background_411", peak_search + "command 0 411\n" + box, "a_background.xy"},
        writer_case{"treor_412",
                    peak_search +
                        "command 0 412\nbutton \"Input parameters for TREOR\" 22\n"
                        "button \"Lumeo message: TREOR input file\" 1\n",
                    "a.inp"},
        writer_case{"integration_611", "command 0 611\n" + box, "a_INT"},
        writer_case{"williamson_hall_509", microstructure_plot + "command 0 509\nfile back\n" + box, "back.WHP"},
        writer_case{"size_strain_511", microstructure_plot + "command 0 510\ncommand 0 511\nfile back\n" + box,
                    "back.ASS"},
        writer_case{"wavelength_512",
                    "command 0 512\ntext \" Enter new wavelength (\u00c5):\" 2 0.7093\n"
                    "button \" Enter new wavelength (\u00c5):\" 3\n" +
                        box,
                    "a.NWL"},
        writer_case{"buffer_1001",
                    "command 0 1001\ntext \"Lumeo: create buffer file\" 2 *.xy\n"
                    "button \"Lumeo: create buffer file\" 3\nbutton \"Lumeo\" 1\n",
                    "data_xy.buf"},
        writer_case{"hkl_list_1006",
                    "command 0 1006\n" + hkl_parameters + "button \"Enter HKL generation parameters:\" 23\n" + box,
                    "gen_hkl.out"},
        writer_case{"no_blank_lines_1009", "command 0 1009\nfile a.xy\nbutton \"Lumeo\" 1\n", "a_noemptylines.xy"},
        // The folder and file of the last session, kept at the exit.
        writer_case{"exit_16385", "", "lumeo.dir", box}),
    [](const testing::TestParamInfo<writer_case>& info) { return std::string(info.param.name); });

// An earlier file of each name survives a write that fails midway: the files the writers put in
// place (through one checked writer) may be no larger than a limit that the new ones pass. Each
// writer says why, and the earlier files are as they were, with nothing beside them.
TEST(LumeoUnwritableOutputs, AnEarlierFileSurvivesAWriteThatFailsMidway) {
  const fs::path dir = fresh_folder("earlier_files");
  write_pattern(dir / "a.xy", 3000);
  std::ofstream(dir / "lumeo.set") << "[OPTIONS]\n write_log_file = y\n";
  const std::vector<std::string> earlier = {"a.XYN", "a_xy.XY", "p.EPS", "p.BMP", "p.pdf", "p.PGF"};
  for (const std::string& name : earlier) std::ofstream(dir / name) << "the earlier " << name << "\n";
  const std::string script =
      "command 0 119\nwait dialog " + columns + "\nbutton " + columns + " 5\nfile a\n" + box +
      "command 0 121\nbutton \"Save data as XY file in a selected X range:\" 7\n" + box + box +
      "command 0 132\n" + orientation + "file p\n" + box + "command 0 134\nfile p\n" + box +
      "command 0 130\nfile p\n" + box + "command 0 126\nfile p\n" + box;
  // The plot kept at the exit cannot be written either.
  const run_result run = run_lumeo(dir, script, box, {"a.xy"}, 40);
  ASSERT_EQ(run.status, 0) << run.errors << run.log;
  for (const std::string& name : earlier) {
    EXPECT_EQ(suite_testing::read_file(dir / name), "the earlier " + name + "\n");
    EXPECT_NE(run.log.find(name + " cannot be written: File too large !\n"), std::string::npos) << name << run.log;
  }
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    for (const std::string& file : earlier)
      EXPECT_TRUE(name == file || name.find(file) == std::string::npos) << name << " beside " << file;
  }
}

}  // namespace
