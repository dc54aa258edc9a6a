// The README's table of the programs, run as it says: for each program, a copy
// of the example folder its row names, and the commands of its row run there
// one after another, as a user types them, from the build tree's programs
// (no QUARVEL, a HOME of its own). A console program must end with status 0
// and write the files its example's notes name; a graphical program is driven
// by its event script (docs/screenshots/<program>.events), which grabs its
// window: the picture, made small, is the README's picture of the program
// (docs/screenshots/<program>.png) and must still look as it does. With
// SUITE_UPDATE_SCREENSHOTS set, the pictures are written there instead
// (scripts/make-screenshots.sh). A build without the graphical programs has
// no table to run.
#include <gtest/gtest.h>

#if SUITE_HAS_GUI

#include <QColor>
#include <QImage>
#include <QString>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "suite_testing.h"

namespace {

namespace fs = std::filesystem;

const fs::path source = SOURCE_DIR;
const fs::path bin = BUILD_BIN_DIR;

const std::set<std::string> console = {"qvrun",    "tabulon", "fourier", "faults",  "Momlist", "Numfetch", "Propscan",
                                       "celfind06", "Modevec", "Corrinta", "Thermex", "Radiog",  "pcrmake",  "Bodyfix"};
const std::set<std::string> graphical = {"wqvrun", "lumeo-2006", "parmora",  "Orbiscope", "densivue",
                                         "tridraw", "Difsim",    "sgpick",   "gnexdist",  "gmodevec",
                                         "symtool", "gcorrinta", "tqv",      "lumeo",     "Overlatt"};

// The files that a console program's example writes (its notes name them).
const std::map<std::string, std::vector<std::string>> written = {
    {"qvrun", {"pbso4.sum", "pbso4.prf", "pbso4.out"}},
    {"tabulon", {"tabulon.log"}},
    {"fourier", {"pbso4.fout", "pbso4.bin"}},
    {"faults", {"zns1.dat", "zns1.out"}},
    {"Momlist", {}},
    {"Numfetch", {"pbso4_0001.xys", "numfetch.log"}},
    {"Propscan", {"pbso4.kup"}},
    {"celfind06", {"pbso4.ucp", "pbso4.ind"}},
    {"Modevec", {"lamno3.mvb"}},
    {"Corrinta", {"pbso4.int", "pbso4.out"}},
    {"Thermex", {"pbso4_sol.cfl", "pbso4.out"}},
    {"Radiog", {"pbso4.xys", "pbso4_pdf.out"}},
    {"pcrmake", {"pbso4-start.pcr"}},
    {"Bodyfix", {"so4.tpcr"}},
};

// What the examples of the graphical programs must find, where the event
// script lets them write it: sgpick lists P n m a among the groups that the
// absences of the PbSO4 reflections allow, and Overlatt's best cell
// by its figure of merit is the cell of PbSO4, twice the halved one along a.
const std::map<std::string, std::vector<std::pair<std::string, std::string>>> found = {
    {"sgpick", {{"absences.spg", "        62                   P n m a"}}},
    {"Overlatt", {{"pbso4.sup", " => The best cell is: 2a x 1b x 1c  (R_factor"}}},
};

// One command of a row: the program and its arguments, and the file its
// standard input comes from ("< file"), if any.
struct Command {
  std::vector<std::string> words;
  std::string input;
};

struct Row {
  std::string program, folder;
  std::vector<Command> commands;
};

std::vector<std::string> words_of(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The rows of the README's table: the program of the first cell, and of the
// last cell the texts in backquotes: the first the example's folder, then
// every one that begins with the name of a program (the others name files).
std::vector<Row> readme_rows() {
  std::ifstream readme(source / "README.md");
  std::vector<Row> rows;
  for (std::string line; std::getline(readme, line);) {
    if (!line.starts_with("| `")) continue;
    Row row;
    row.program = line.substr(3, line.find('`', 3) - 3);
    const std::string example = line.substr(line.rfind(" | ") + 3);
    std::vector<std::string> quoted;
    for (std::size_t at = example.find('`'); at != std::string::npos;) {
      const std::size_t end = example.find('`', at + 1);
      if (end == std::string::npos) break;
      quoted.push_back(example.substr(at + 1, end - at - 1));
      at = example.find('`', end + 1);
    }
    if (!quoted.empty() && quoted.front().starts_with("examples/")) row.folder = quoted.front().substr(9);
    for (std::size_t i = 1; i < quoted.size(); ++i) {
      std::vector<std::string> words = words_of(quoted[i]);
      if (words.empty() || (!console.contains(words[0]) && !graphical.contains(words[0]))) continue;
      Command command;
      const auto from = std::find(words.begin(), words.end(), "<");
      if (from != words.end() && from + 1 != words.end()) command.input = *(from + 1);
      command.words.assign(words.begin(), from);
      row.commands.push_back(command);
    }
    rows.push_back(row);
  }
  return rows;
}

// A row as a test's parameter is shown by its program.
void PrintTo(const Row& row, std::ostream* out) { *out << row.program; }

std::string row_name(const ::testing::TestParamInfo<Row>& info) {
  std::string name = info.param.program;
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

// The picture made small for the README: at most 400 pixels wide, its
// colours reduced to a palette, so that the PNG stays a few tens of
// kilobytes.
QImage small_picture(const QImage& grabbed) {
  const QImage scaled = grabbed.width() > 400 ? grabbed.scaledToWidth(400, Qt::SmoothTransformation) : grabbed;
  return scaled.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
}

// The share of the pixels of two pictures of one size that differ visibly.
double differing(const QImage& a, const QImage& b) {
  long n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
      n += std::abs(p.red() - q.red()) > 48 || std::abs(p.green() - q.green()) > 48 || std::abs(p.blue() - q.blue()) > 48;
    }
  return double(n) / (double(a.width()) * a.height());
}

class ReadmeExample : public ::testing::TestWithParam<Row> {};

TEST(ReadmeTable, EveryProgramHasAnExampleWithItsCommand) {
  std::set<std::string> programs;
  for (const Row& row : readme_rows()) {
    programs.insert(row.program);
    EXPECT_TRUE(fs::is_directory(source / "examples" / row.folder) && !row.folder.empty()) << row.program;
    EXPECT_TRUE(fs::is_regular_file(source / "examples" / row.folder / "SOURCES.md")) << row.program;
    const bool own = std::any_of(row.commands.begin(), row.commands.end(),
                                 [&](const Command& c) { return c.words.front() == row.program; });
    EXPECT_TRUE(own) << row.program << ": no command line of its own in its example";
  }
  std::set<std::string> all(console);
  all.insert(graphical.begin(), graphical.end());
  EXPECT_EQ(programs, all);
}

TEST_P(ReadmeExample, RunsAsTheReadmeSays) {
  const Row& row = GetParam();
  const fs::path work = suite_testing::scratch_path() / row.folder;
  fs::copy(source / "examples" / row.folder, work, fs::copy_options::recursive);
  fs::create_directories(suite_testing::scratch_path() / "home");
  const std::string picture = suite_testing::scratch_file("grabbed.png");
  // The row's last command of its own program is the one the picture is of.
  std::size_t shown = row.commands.size();
  for (std::size_t i = 0; i < row.commands.size(); ++i)
    if (row.commands[i].words.front() == row.program) shown = i;
  ASSERT_LT(shown, row.commands.size());
  const bool window = graphical.contains(row.program);
  for (std::size_t i = 0; i < row.commands.size(); ++i) {
    const Command& command = row.commands[i];
    SCOPED_TRACE(command.words.front());
    suite_testing::program_run how;
    how.output = suite_testing::scratch_file("screen.txt");
    how.timeout_seconds = 200;
    if (!command.input.empty()) {
      how.input = (work / command.input).string();
    } else {
      how.input = suite_testing::scratch_file("enter.txt");
      std::ofstream(how.input) << "\n\n\n";
    }
    how.unset = {"QUARVEL", "LUMEO", "GUI_EVENT_SCRIPT"};
    how.set = {"HOME=" + (suite_testing::scratch_path() / "home").string(), "PATH=" + bin.string() + ":/usr/bin:/bin"};
    std::string program = (bin / command.words.front()).string();
    std::vector<std::string> args(command.words.begin() + 1, command.words.end());
    if (window && i == shown) {
      std::string script = suite_testing::read_file(source / "docs" / "screenshots" / (row.program + ".events"));
      ASSERT_FALSE(script.empty()) << "no event script for " << row.program;
      script.replace(script.find("@PICTURE@"), 9, picture);
      std::ofstream(suite_testing::scratch_file("events.txt")) << script;
      how.set.push_back("GUI_EVENT_SCRIPT=" + suite_testing::scratch_file("events.txt"));
      if (row.program == "Overlatt") {
        // It shows its results to a user only: a private X server shows them here.
        args.insert(args.begin(), program);
        args.insert(args.begin(), (source / "platform" / "gui" / "tests" / "xcb" / "run_under_xvfb.sh").string());
        program = "/bin/bash";
        how.unset.push_back("QT_QPA_PLATFORM");
      } else {
        how.set.push_back("QT_QPA_PLATFORM=offscreen");
      }
    } else {
      how.set.push_back("QT_QPA_PLATFORM=offscreen");
    }
    int status = 0;
    {
      const suite_testing::in_scratch_dir here;
      fs::current_path(work);
      status = suite_testing::run_program(program, args, how);
    }
    if (status == 77 && row.program == "Overlatt") GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_EQ(status, 0) << suite_testing::read_file(how.output);
  }
  if (const auto files = written.find(row.program); files != written.end()) {
    for (const std::string& file : files->second) EXPECT_TRUE(fs::exists(work / file)) << file;
  }
  if (const auto expected = found.find(row.program); expected != found.end()) {
    for (const auto& [file, text] : expected->second)
      EXPECT_NE(suite_testing::read_file(work / file).find(text), std::string::npos) << file << ": " << text;
  }
  if (!window) return;

  const QImage grabbed(QString::fromStdString(picture));
  ASSERT_FALSE(grabbed.isNull()) << "the event script grabbed no picture";
  const QImage small = small_picture(grabbed);
  const fs::path kept = source / "docs" / "screenshots" / (row.program + ".png");
  if (std::getenv("SUITE_UPDATE_SCREENSHOTS") != nullptr) {
    ASSERT_TRUE(small.save(QString::fromStdString(kept.string()), "PNG", 9)) << kept;
    return;
  }
  const QImage readme(QString::fromStdString(kept.string()));
  ASSERT_FALSE(readme.isNull()) << kept << " is missing: bash scripts/make-screenshots.sh makes it";
  ASSERT_EQ(readme.size(), small.size()) << kept << " is no longer the picture the program shows";
  EXPECT_LT(differing(readme.convertToFormat(QImage::Format_RGB32), small.convertToFormat(QImage::Format_RGB32)), 0.05)
      << kept << " is no longer the picture the program shows: bash scripts/make-screenshots.sh remakes it";
  EXPECT_LT(fs::file_size(kept), 60u * 1024u) << kept;
}

INSTANTIATE_TEST_SUITE_P(Readme, ReadmeExample, ::testing::ValuesIn(readme_rows()), row_name);

}  // namespace

#endif  // SUITE_HAS_GUI
