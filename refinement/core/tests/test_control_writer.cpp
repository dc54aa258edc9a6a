// The control-file writer: the output file, what a second write of the same
// model gives, the layout of a one-pattern file, the A_MODES forms and the
// molecule angles kept in radians during a run.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "control_model.h"
#include "control_reader.h"
#include "control_writer.h"
#include "control_writer_internal.h"
#include "latx_string_utilities.h"
#include "reader_test_support.h"
#include "run_files.h"
#include "runtime_format.h"
#include "runtime_units.h"

namespace lsu = latx_string_utilities;
using namespace control_model;
using reader_test_support::error_report;
using reader_test_support::read_file;

namespace {

class Control_Writer : public reader_test_support::Reader_Test {
 protected:
  static std::string written(const std::string& name) {
    EXPECT_EQ(runtime_units::open(1, name, {.status = "replace"}), 0);
    control_writer::Write_Control_File();
    runtime_units::close(1);
    EXPECT_EQ(lsu::findfmt_error, 0) << error_report();
    return read_file(name);
  }
  // The line of a text that begins with the start.
  static std::string line_starting(const std::string& text, const std::string& start) {
    const std::size_t k = text.find("\n" + start);
    if (k == std::string::npos) return "";
    return text.substr(k + 1, text.find('\n', k + 1) - k - 1);
  }
};

}  // namespace

TEST_F(Control_Writer, SecondWriteOfTheSameModelGivesTheSameFile) {
  copy_fixtures({"multi_n.dat", "multi_x.xy"});
  ASSERT_EQ(read_fixture("multi.pcr"), 0) << error_report();
  const std::string first = written("a.pcr");
  EXPECT_EQ(written("b.pcr"), first);  // signs of Nba, Ratio and muR given back once, not twice
  EXPECT_NE(first.find("  -5"), std::string::npos);
  EXPECT_NE(first.find(" 1.540560 1.544390 -0.50000"), std::string::npos);
  EXPECT_NE(first.find("-1.2000"), std::string::npos);
  EXPECT_EQ(Patterns(1).Nba, 5);
  EXPECT_FLOAT_EQ(Patterns(2).Lambda_Ratio(2), 0.5f);
}

// The texts that the reading changes in the model are written as the file gave them: the name of a
// symmetry-mode phase without the "FIX xyz" that the reading adds, the connectivity note with its
// species as written (charges and case); read back, the model is the same, and a second write
// gives the same file. A name edited in the model is written as edited.
TEST_F(Control_Writer, TheTextsThatTheReadingChangesAreWrittenAsTheFileGaveThem) {
  ASSERT_EQ(read_fixture("modes.pcr"), 0) << error_report();
  const std::string model_name = Phases(1).Phase_Name, model_comment = Atoms(1).Atom_Comment;
  const std::string first = written("a.pcr");
  EXPECT_NE(first.find("\nDistorted perovskite by symmetry modes\n"), std::string::npos) << first;
  EXPECT_EQ(first.find("FIX xyz"), std::string::npos) << first;
  EXPECT_NE(first.find("# conn FE+3 o-2 2.1\n"), std::string::npos) << first;
  ASSERT_EQ(read_control("a.pcr"), 0) << error_report();
  EXPECT_EQ(Phases(1).Phase_Name, model_name);
  EXPECT_EQ(Atoms(1).Atom_Comment, model_comment);
  EXPECT_EQ(written("b.pcr"), first);
  lsu::assign_text(Phases(1).Phase_Name, "Perovskite renamed");
  EXPECT_NE(written("c.pcr").find("\nPerovskite renamed\n"), std::string::npos);
}

TEST_F(Control_Writer, NewFileBesideTheControlFile) {
  ASSERT_EQ(read_fixture("nuclear.pcr"), 0) << error_report();
  const std::string original = read_file("nuclear.pcr");
  Job_Options.Pcr = 2;
  control_writer::Write_Control_File();
  ASSERT_EQ(lsu::findfmt_error, 0) << error_report();
  EXPECT_EQ(read_file("nuclear.pcr"), original);
  const std::string fresh = read_file("test.new");
  EXPECT_EQ(fresh.substr(0, fresh.find('\n')), "COMM Nuclear phase: isotropic and anisotropic atoms");
  EXPECT_NE(line_starting(fresh, "   0   0   1   0   2"), "");  // Pcr = 2 in the output flags

  // On a full disk (here a limit on the size of files) the write fails: the
  // error names the file, which keeps what it held.
  const pid_t child = fork();
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit r;
    getrlimit(RLIMIT_FSIZE, &r);
    r.rlim_cur = 1000;
    setrlimit(RLIMIT_FSIZE, &r);
    control_writer::Write_Control_File();
    const std::string report = error_report();
    r.rlim_cur = r.rlim_max;
    setrlimit(RLIMIT_FSIZE, &r);
    reader_test_support::write_file("report.txt", report);
    _exit(lsu::findfmt_error == 100 ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << read_file("report.txt");
  EXPECT_EQ(read_file("report.txt"), "Error writing the control file: test.new\n");
  EXPECT_EQ(read_file("test.new"), fresh);

  lsu::assign_text(run_files::codfil, "missing_directory/test");
  control_writer::Write_Control_File();
  EXPECT_EQ(lsu::findfmt_error, 100);
  EXPECT_EQ(error_report(), "Error opening file: missing_directory/test.new\n");
}

TEST_F(Control_Writer, OnePatternFileWithoutCommTitleTakesTheMultiPatternLayout) {
  ASSERT_EQ(read_text(reader_test_support::read_file(reader_test_support::fixture_path("nuclear.pcr"))
                          .replace(0, 4, "comm")),
            0)
      << error_report();
  const std::string text = written("out.pcr");
  EXPECT_FALSE(Head.Single_Layout);
  EXPECT_EQ(line_starting(text, "NPATT"), "NPATT      1       1 <- Flags for patterns (1:refined, 0: excluded)");
  EXPECT_EQ(line_starting(text, "W_PAT"), "W_PAT   1.000");
  EXPECT_NE(text.find("!File names of data(patterns) files\ntest.dat\n"), std::string::npos);
  EXPECT_EQ(text.find("! Files => DAT-file"), std::string::npos);
}

TEST_F(Control_Writer, AmplitudeFlagForms) {
  struct Case {
    std::vector<int> flags;
    std::string line;
  };
  const Case cases[] = {
      {{1, 1, 1, 1, 1}, "A_MODES    5        5"},
      {{0, 0, 0, 0, 0}, "A_MODES    5       -5"},
      {{1, 0, 1, 1, 0}, "A_MODES    5     1 0 1 1 0"},
      {{1, -1, 0, 1, -1}, "A_MODES    5        3    1   -3    4"},
      {{-1, -1, -1, -1, -1}, "A_MODES    5    -3"},
      {{-2, 0, 0, 0, 0}, "A_MODES    5    -2"},
      // where a short form would read back otherwise, every flag
      {{1, -1, -1, -1, -1}, "A_MODES    5      1 -1 -1 -1 -1"},
      {{-1, 0, -1, -1, 1}, "A_MODES    5     -1  0 -1 -1  1"},
      {{-2, 1, 0, 1, 0}, "A_MODES    5     -2  1  0  1  0"},
      {{1, -1, 7, 0, 0}, "A_MODES    5      1 -1  7  0  0"},
  };
  ASSERT_EQ(read_fixture("modes.pcr"), 0) << error_report();
  for (const Case& c : cases) {
    for (int i = 1; i <= 5; ++i) Phases(1).Amode_Flag(i) = c.flags[i - 1];
    const std::string text = written("out.pcr");
    EXPECT_EQ(line_starting(text, "A_MODES"), c.line);
    // and the file reads back with these flags
    ASSERT_EQ(read_text(text), 0) << error_report();
    std::vector<int> read(5);
    for (int i = 1; i <= 5; ++i) read[i - 1] = Phases(1).Amode_Flag(i);
    EXPECT_EQ(read, c.flags) << c.line;
  }
}

// Many amplitudes: a list or flags of more integers than a line holds go on
// in lines of the same columns, each line within the reader's 512 columns,
// and the file reads back with every flag and amplitude (the list was cut at
// 99 entries, the flags written on one line of 536 columns for 260, which the
// reader refused). Flags beyond the 830 that the model holds read back as
// "not given".
TEST_F(Control_Writer, AmplitudeFlagsOfManyAmplitudesGoOnInLinesThatReadBack) {
  const std::string fixture = reader_test_support::read_file(reader_test_support::fixture_path("modes.pcr"));
  const std::size_t from = fixture.find("A_MODES"), to = fixture.find("! Multiple Cell Transformation");
  ASSERT_NE(from, std::string::npos);
  ASSERT_NE(to, std::string::npos);
  const struct {
    const char* what;
    int n;
    int (*flag)(int);
    std::size_t lines;  // the A_MODES line and its continuations
  } cases[] = {
      {"a list of 149 entries", 150, [](int i) { return i == 150 ? -1 : i % 2; }, 2},
      {"260 flags", 260, [](int i) { return i % 3 == 0 ? 0 : 1; }, 3},
      {"260 flags written one by one", 260, [](int i) { return i == 7 ? 2 : i % 2; }, 3},
      {"a list beyond the flags held", 900, [](int i) { return i % 5 == 0 ? -1 : 1; }, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string block = "A_MODES " + runtime_format::format_line("(I4)", c.n) + runtime_format::format_line("(I5)", c.n) + "\n";
    for (int i = 1; i <= c.n; ++i)
      block += "      " + lsu::fit_width("A" + std::to_string(i), 14) +
               runtime_format::format_line("(2F14.6)", 0.001 * i, 0.0) + "\n";
    ASSERT_EQ(read_text(fixture.substr(0, from) + block + fixture.substr(to)), 0) << error_report();
    ASSERT_EQ(Phases(1).N_Amodes, c.n);
    for (int i = 1; i <= std::min(c.n, 830); ++i) Phases(1).Amode_Flag(i) = c.flag(i);
    const std::string text = written("out.pcr");
    std::istringstream lines(text);
    std::size_t amode_lines = 0;
    bool in_flags = false;
    for (std::string line; std::getline(lines, line);) {
      EXPECT_LE(line.size(), 512u) << line.substr(0, 40);
      in_flags = line.starts_with("A_MODES") || (in_flags && line.find_first_not_of(" -0123456789") == std::string::npos);
      amode_lines += in_flags;
    }
    EXPECT_EQ(amode_lines, c.lines);
    ASSERT_EQ(read_text(text), 0) << error_report();
    ASSERT_EQ(Phases(1).N_Amodes, c.n);
    for (int i = 1; i <= std::min(c.n, 830); ++i) ASSERT_EQ(Phases(1).Amode_Flag(i), c.flag(i)) << i;
    for (const int i : {1, c.n}) {
      EXPECT_EQ(lsu::trim(Phases(1).Furth_Name(i)), "A" + std::to_string(i));
      EXPECT_NEAR(Phase_Patterns(1, 1).Prof_Par(97 + i), 0.001 * i, 1e-6);
    }
  }
}

TEST_F(Control_Writer, MoleculeAnglesGoBackToDegreesOnce) {
  ASSERT_EQ(read_fixture("molecule.pcr"), 0) << error_report();
  const std::string in_degrees = written("degrees.pcr");
  // What the run set-up does: the angles of the atoms in degrees turned into radians, marked.
  constexpr double to_radians = std::numbers::pi / 180.0;
  for (int i = 1; i <= Phases(1).Nat; ++i) {
    Atom_Type& a = Atoms(i);
    if (a.Vek < 1) continue;
    const bool origin = control_reader::Field_Number_Is_One(a.Atom, 6);
    for (const int s : {7, 8, 15})
      if (origin) a.Atom_Par(s) = static_cast<float>(a.Atom_Par(s) * to_radians);
    for (const int s : {10, 11})
      if (a.Mag == 0 || a.Mag == 3) a.Atom_Par(s) = static_cast<float>(a.Atom_Par(s) * to_radians);
    a.Angles_In_Radians = true;
  }
  EXPECT_EQ(written("first.pcr"), in_degrees);
  EXPECT_EQ(written("second.pcr"), in_degrees);  // a second write converts nothing again
  EXPECT_NEAR(Atoms(2).Atom_Par(10), 109.5f, 1e-3);
}

TEST_F(Control_Writer, SequentialRunsAdvanceTheDataFileNumbers) {
  copy_fixtures({"multi_n.dat", "multi_x.xy"});
  ASSERT_EQ(read_fixture("multi.pcr"), 0) << error_report();
  Shell_Switches.Sequential_Mode = 1;
  Shell_Switches.Multi_Pattern_Input = true;
  const struct {
    const char* name;
    const char* next;
  } cases[] = {{"scan_7", "scan_8"}, {"scan_9", "scan_10"}, {"t_2_99", "t_2_100"}, {"plain", "plain"}, {"a_b", "a_b"}};
  for (const auto& c : cases) {
    lsu::assign_text(run_files::Data_File_Name(1), c.name);
    lsu::assign_text(run_files::Data_File_Ext(1), ".dat");
    const std::string text = written("a.pcr");
    EXPECT_NE(text.find("\n" + std::string(c.next) + ".dat\n"), std::string::npos) << c.name;
    EXPECT_EQ(lsu::trim(run_files::Data_File_Name(1)), c.next);  // the model keeps the new name
  }
  EXPECT_EQ(lsu::trim(run_files::Data_File_Name(2)), "multi_x");  // "x" after the "_" is no number
}

TEST_F(Control_Writer, ControlFileRewrittenInPlace) {
  // Pcr 1: the control file read through unit 1 is rewritten on the same unit; a
  // file that had more lines than the new one ends after the last new line.
  std::string text = reader_test_support::read_file(reader_test_support::fixture_path("nuclear.pcr"));
  text.insert(text.find("!Job Npr"), std::string(40, '!') + "\n" + "! a long head comment that is not kept\n");
  reader_test_support::write_file("test.pcr", text);
  ASSERT_EQ(runtime_units::open(1, "test.pcr", {.status = "old"}), 0);
  control_reader::Read_Control_File();
  ASSERT_EQ(lsu::findfmt_error, 0) << error_report();
  Job_Options.Pcr = 1;
  control_writer::Write_Control_File();
  ASSERT_EQ(lsu::findfmt_error, 0) << error_report();
  runtime_units::close(1);
  const std::string rewritten = read_file("test.pcr");
  EXPECT_EQ(rewritten.find("a long head comment"), std::string::npos);
  EXPECT_EQ(rewritten, written("again.pcr"));
}

// The writer's layout of numbers: a record whose numbers fit is the format's
// own; a number that overflows its field, or fills it right after another
// number, is widened so that the record read as words between blanks gives
// back every value.
TEST(Control_Writer_Fields, EveryNumberReadsBackAsAWordOfItsOwn) {
  using control_writer::detail::fitted_line;
  const struct {
    const char* format;
    std::vector<float> reals;
    int integer;
    bool fits;  // the format's own record holds every number apart
  } cases[] = {
      {"(4F8.4,I5)", {0.0f, 1.0f, -2.0f, 0.5f}, 1, true},
      {"(4F8.4,I5)", {0.0f, 1.0f, -150.0f, 0.5f}, 1, false},          // -150 overflows F8.4
      {"(4F8.4,I5)", {0.0f, 1.0f, -10.0f, 0.5f}, 1, false},           // -10.0000 fills F8.4 after 1.0000
      {"(4F8.4,I5)", {0.0f, 12345.5f, 1.0e9f, 0.5f}, 123456, false},  // several fields at once
      {"(2F7.3,I3)", {1.0f, -3.25f}, 100, false},                     // 100 fills I3 after a number
      {"(2F7.3,I3)", {1.0e20f, -1.0e20f}, 7, false},                  // far beyond the field
  };
  for (const auto& c : cases) {
    const std::string record = fitted_line(c.format, c.reals, c.integer);
    EXPECT_EQ(record.find('*'), std::string::npos) << record;
    std::istringstream words(record);
    for (const float x : c.reals) {
      float v = 0.0f;
      ASSERT_TRUE(words >> v) << c.format << " '" << record << "'";
      EXPECT_NEAR(v, x, std::abs(x) * 1.0e-6f + 1.0e-3f) << record;
    }
    int n = 0;
    ASSERT_TRUE(words >> n) << record;
    EXPECT_EQ(n, c.integer) << record;
    EXPECT_FALSE(words >> n) << record;
    EXPECT_EQ(record == runtime_format::format_line(c.format, c.reals, c.integer), c.fits) << record;
  }
}
