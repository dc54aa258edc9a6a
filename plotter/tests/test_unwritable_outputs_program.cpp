// The files lumeo-2006 writes from its menus, run as the program by its event script, where the
// file cannot be written: a folder of its name in its place, or a file-size limit that stops it
// midway. Each writer shows its error box (the script waits for it, so that a box of success in
// its place ends the run), puts nothing in the folder or beside it, and leaves an earlier file of
// that name as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "suite_scripted.h"

namespace {

namespace fs = std::filesystem;

// A pattern of two peaks from 10 to 100 degrees with its deviations.
void write_pattern(const fs::path& file) {
  std::ofstream xy(file);
  xy << "Two peaks\n";
  for (int i = 0; i <= 1800; ++i) {
    const double x = 10.0 + 0.05 * i;
    xy << x << " " << 100.0 + 1000.0 * (std::exp(-std::pow((x - 30) / 0.3, 2)) + std::exp(-std::pow((x - 60) / 0.3, 2)))
       << " 10\n";
  }
}

// Runs the program on a.xy in the scratch folder, the script between its start and its end;
// `limit`, when given, is the largest file in 512-byte blocks it may write.
suite_testing::scripted_run run_on_pattern(const std::string& script, int limit = 0) {
  const fs::path dir = suite_testing::scratch_path();
  fs::create_directories(dir / "suite");
  const std::string whole = "timeout 60\nwait window 0\nbutton \"Loading preferences file\" 1\n" + script +
                            "close window 0\nwait exit\n";
  const std::vector<std::string> set = {"HOME=" + dir.string(), "QUARVEL=" + (dir / "suite").string()};
  if (limit == 0) return suite_testing::run_scripted(LUMEO_PROGRAM, whole, {"a.xy"}, set);
  // A write beyond the limit is refused (the signal it would raise is ignored).
  return suite_testing::run_scripted(
      "/bin/sh", whole, {"-c", "trap '' XFSZ; ulimit -f " + std::to_string(limit) + "; exec \"$0\" \"$@\"",
                         LUMEO_PROGRAM, "a.xy"},
      set);
}

const std::string error_box = "wait dialog \"Error Message\"\nbutton \"Error Message\" 1\n";
// Two peaks picked on the plot.
const std::string picked_peaks = "command 0 40096\ncommand 0 40093\nmouse 0 move 0.3 0.4\nmouse 0 click 0.3 0.4\n"
                                 "mouse 0 move 0.55 0.4\nmouse 0 click 0.55 0.4\n";

struct writer_case {
  const char* what;
  std::string script;   // the command up to the file typed without its extension
  std::string file;     // the file it writes
  std::string replace;  // the title of the box that asks before an earlier file is replaced
};

const std::vector<writer_case>& writers() {
  static const std::vector<writer_case> cases = {
      {"XY data file (40209)", "command 0 40209\nwait dialog 183\nbutton 183 1\nfile p\n", "p.xys",
       "Overwrite XY file?"},
      {"free-format file (40208)", "command 0 40208\nfile p\n", "p.dat", "Overwrite DAT file?"},
      {"buffer file (40009)", "command 0 40009\nfile p\n", "p.buf", "Over Write BUF file?"},
      {"peaks as an ITO input (40160)",
       picked_peaks + "command 0 40160\nwait dialog 167\nbutton 167 1\nwait dialog \"Ito15 Data File\"\nfile p\n",
       "p.ito", "Over Write this file?"},
      {"background points (40002)", "command 0 40138\ncommand 0 40159\nbutton 149 1\ncommand 0 40002\nfile p\n",
       "p.bgr", "Over Write this file?"},
  };
  return cases;
}

// Nothing but the file itself carries its name in the folder: no temporary beside it.
void expect_nothing_beside(const fs::path& dir, const std::string& file) {
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == file || name.find(file) == std::string::npos) << name << " beside " << file;
  }
}

TEST(UnwritableOutputs, EachMenuWriterWithAFolderInPlaceOfItsFileShowsItsErrorAndWritesNothing) {
  const fs::path dir = suite_testing::scratch_path();
  write_pattern(dir / "a.xy");
  for (const writer_case& c : writers()) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir / c.file);
    fs::create_directories(dir / c.file);
    const suite_testing::scripted_run run = run_on_pattern(c.script + error_box);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(fs::is_directory(dir / c.file));
    EXPECT_TRUE(fs::is_empty(dir / c.file));
    expect_nothing_beside(dir, c.file);
    fs::remove_all(dir / c.file);
  }
}

// An earlier pattern file survives a write that fails midway, with nothing left beside it; the
// error box says so, and the run time names the file again on standard error as the program ends,
// in failure.
TEST(UnwritableOutputs, AnEarlierFileSurvivesAWriteThatFailsMidway) {
  const fs::path dir = suite_testing::scratch_path();
  write_pattern(dir / "a.xy");
  for (const writer_case& c : writers()) {
    if (c.file != "p.xys" && c.file != "p.dat") continue;  // the others are shorter than any limit
    SCOPED_TRACE(c.what);
    std::ofstream(dir / c.file) << "the earlier " << c.file << "\n";
    const suite_testing::scripted_run run =
        run_on_pattern(c.script + "button \"" + c.replace + "\" 1\n" + error_box, 8);
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_EQ(suite_testing::read_file(dir / c.file), "the earlier " + c.file + "\n");
    expect_nothing_beside(dir, c.file);
  }
}

}  // namespace
