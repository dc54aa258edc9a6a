// The command line and the command files of lumeo: format numbers from
// extensions and INSTRM codes, the three-slot command line and its messages,
// the keyword table and the lines of a command file.
#include <gtest/gtest.h>

#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "store_fixture.h"
#include "suite_testing.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>

namespace {

namespace lp = lumeo_params;
namespace lc = lumeo_commands;

// run_failed is a global, so it is cleared before each test lest a failed run in one test show up
// in the next.
class LumeoCommandFiles : public lumeo_store_testing::LumeoStoreTest {
 protected:
  void SetUp() override {
    LumeoStoreTest::SetUp();
    lp::run_failed = false;
  }
};

// The table mixes upper and lower case because the extension is matched without regard to it. An
// unknown extension gives 999, and so does a dot that belongs to a directory name, as in
// "dir.v2/x".
TEST_F(LumeoCommandFiles, FormatNumbersFromExtensionsAndInstrmCodes) {
  const struct {
    const char* name;
    int format;
  } cases[] = {{"a.xy", 1},        {"A.INT", 1},     {"b.sub", 2},   {"b.sim", 2},   {"c.dat", 1},   {"c.uxd", 56},
               {"d.DQL", 9},       {"e.cpi", 12},    {"f.udf", 13},  {"f.jcp", 13},  {"f.csv", 13},  {"f.xrdml", 13},
               {"g.txt", 15},      {"g.asc", 15},    {"h.spc", 16},  {"i.7m5", 52},  {"j.mpd", 53},  {"k.00", 54},
               {"l.pmf", 100},     {"m.PRF", 101},   {"n.pat", 103}, {"o.gra", 104}, {"p.cif", 105}, {"q.plg", 106},
               {"r.mic", 201},     {"s.whp", 202},   {"t.ass", 203}, {"u.pgf", -1},  {"v.xyy", -2},  {"w.seq", -10},
               {"PBSO4.XRA", 999}, {"dir.v2/x", 999}};
  for (const auto& c : cases) {
    // No row expects -5, so a call that left the number untouched would be noticed.
    int format = -5;
    lc::get_numero_format(c.name, format);
    EXPECT_EQ(format, c.format) << c.name;
  }
  // A name without a dot leaves the caller's number alone, unlike an unknown extension, which sets
  // 999.
  int format = 7;
  lc::get_numero_format("no_extension", format);
  EXPECT_EQ(format, 7);
  // These settings override the defaults of the table above: .dat goes from 1 to 4, .uxd from 56
  // to 58 and .prf from 101 to 102.
  lp::command_line_formats = {4, 58};
  lp::rietveld_file_format = 102;
  lc::get_numero_format("x.dat", format);
  EXPECT_EQ(format, 4);
  lc::get_numero_format("x.uxd", format);
  EXPECT_EQ(format, 58);
  lc::get_numero_format("x.prf", format);
  EXPECT_EQ(format, 102);

  // The set holds the accepted numbers among those tried, mostly the ends of ranges, not every
  // valid format. Neighbours such as 0, 17, 50 and 59 must be refused, and so must -10, although
  // the extension .seq yields it.
  const std::set<int> valid = {-2, -1, 1, 16, 51, 58, 100, 106, 201, 204};
  for (const int f : {-10, -2, -1, 0, 1, 16, 17, 50, 51, 58, 59, 99, 100, 106, 107, 200, 201, 204, 205, 999}) {
    // The flag starts at the opposite of the expected answer, so test_format has to write it both
    // for a valid and for an invalid number.
    bool ok = !valid.contains(f);
    lc::test_format(f, ok);
    EXPECT_EQ(ok, valid.contains(f)) << f;
  }
  // Pairs of INSTRM code and format number; -999 marks a code that has no format. The command
  // lines below rely on two of them: code 10 is format 1, and code 2 is erroneous.
  const int codes[][2] = {{0, 2}, {1, 3}, {2, -999}, {3, 4},   {4, 5},   {5, 6},   {6, 7},   {7, -999},
                          {8, 8}, {9, 9}, {10, 1},   {11, 10}, {12, 11}, {13, 13}, {14, 14}, {15, -999}};
  for (const auto& c : codes) EXPECT_EQ(lc::instrm_format(c[0]), c[1]) << c[0];
}

TEST_F(LumeoCommandFiles, CommandLineMessages) {
  // This file holds nothing but a comment, so the message "contains no data" proves that a command
  // line got past every check and reached a reader. Its lower-case name also matters: the X.DAT
  // row expects a file system that tells case apart.
  std::ofstream("x.dat") << "! no data\n";
  std::ofstream("my x.dat") << "1 2\n";
  std::ofstream("noext") << "1 2\n";
  std::ofstream("list.buf") << "x.dat\n";
  const struct {
    std::vector<std::string> words;
    const char* message;
  } cases[] = {
      {{"x.dat", "17"}, "! Erroneous Lumeo format number !"},
      {{"x.dat", "INSTRM=2"}, "! Erroneous Lumeo format number !"},
      {{"x.dat", "instrm=0"}, "! Problem in reading second command line argument !"},
      {{"x.dat", "abc"}, "! Problem in reading second command line argument !"},
      {{"x.dat", "1", "third"}, "! Problem in reading third command line argument !"},
      {{"noext"}, "! No extension in the data file name !"},
      {{"noext", "1"}, "! No extension in the data file name !"},
      {{"missing.dat", "INSTR=10"}, " ==> missing.dat does not exist in the current directory"},
      {{"x.dat", "0"}, "! Erroneous Lumeo format number !"},
      {{"X.DAT"}, " ==> X.DAT does not exist in the current directory"},
      {{"x.dat", "INSTRM=10", "2"}, "x.dat file contains no data !!"},
      {{"x.dat"}, "x.dat file contains no data !!"},
      {{"x.dat,3"}, "x.dat file contains no data !!"},
      // The 7M5 reader reaches the file named: a line of numbers is no 7M5 header.
      {{"x.dat,", "52"}, "x.dat file contains no data !!"},
      {{"my x.dat", "52"}, " line #2"},
      {{"'my x.dat'", "52"}, " line #2"},
      {{"x.seq"}, " ==> x.seq does not exist in the current directory"},
      {{"list.buf"}, "x.dat file contains no data !!"},
  };
  for (const auto& c : cases) {
    // Neighbouring rows often expect the same text, so a message left by the previous row would
    // hide a call that reports nothing.
    lp::message.clear();
    lc::ligne_commande(c.words);
    EXPECT_EQ(lp::message, c.message) << c.words[0] << " " << (c.words.size() > 1 ? c.words[1] : "");
    EXPECT_FALSE(lp::command_line_plot) << "the ordinary window opens after a message";
  }
  // This has to come before last.pgf is written below, since the message expected is that the file
  // is missing. The capital L shows that the word is taken in any case.
  lc::ligne_commande({"Last"});
  EXPECT_EQ(lp::message, " ==> " + (suite_testing::scratch_path() / "last.pgf").string() +
                             " does not exist in the current directory")
      << "the word last names the last plot file of the program's folder";
  std::ofstream("last.pgf") << "# plot\n";
  lp::message.clear();
  // The file now exists, so the command line passes the existence check and stops at format -1,
  // which the extension .pgf gives.
  lc::ligne_commande({(suite_testing::scratch_path() / "last.pgf").string()});
  EXPECT_NE(lp::message.find("(format -1): not available yet"), std::string::npos) << lp::message;
  lc::ligne_commande({"x.dat", "-NaN"});
  EXPECT_EQ(lp::message, " ==> Error reading: string  2 is -NaN !!!");
  // The same word was reported as a missing file in the table above. Once the file exists, the run
  // gets as far as the format, and the -10 of .seq is refused.
  std::ofstream("x.seq") << "\n";
  lc::ligne_commande({"x.seq"});
  EXPECT_EQ(lp::message, "! Erroneous (or unknown) format in command line !");
  // The third word selects the pattern. Both values are stored even though x.dat has no data to
  // load.
  lc::ligne_commande({"x.dat", "INSTRM=10", "2"});
  EXPECT_EQ(lp::selected_pattern, 2);
  EXPECT_EQ(lp::current_format, 1);
}

TEST_F(LumeoCommandFiles, EveryKeywordIsRecognised) {
  const auto& table = lc::keyword_table();
  // One term for each group of keywords, 84 in all. A keyword added to the table or taken from it
  // needs this sum changed too.
  EXPECT_EQ(table.size(), 6u + 8u + 12u + 10u + 6u + 5u + 1u + 36u);
  std::set<std::string> names;
  for (const auto& entry : table) {
    // A repeated keyword makes insert return false. Lookup by name could reach only one of two
    // equal entries.
    EXPECT_TRUE(names.insert(entry.keyword).second) << entry.keyword;
    std::string lower = entry.keyword;
    // tolower is undefined for negative values, hence the cast through unsigned char.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Addresses are compared, so the lookup must return the table's own entry and not an equal
    // one.
    EXPECT_EQ(lc::find_keyword(lower), &entry) << lower;
  }
  // Joins the two units of an entry as "from>to", or gives "none" when the lookup finds nothing,
  // so that a null entry is not dereferenced.
  const auto transf = [](const char* keyword) {
    const lc::keyword_entry* entry = lc::find_keyword(keyword);
    return entry ? std::string(entry->from) + ">" + entry->to : std::string("none");
  };
  EXPECT_EQ(transf("TRANSF_2THETA_TO_D"), "2theta>d");
  EXPECT_EQ(transf("TRANSF_2THETA_D"), "2theta>d");
  EXPECT_EQ(transf("TRANSF_Q_2THETA"), "q>2theta");
  EXPECT_EQ(transf("TRANSF_Q_TO_2THETA"), "none") << "into 2theta the short form only";
  EXPECT_EQ(transf("TRANSF_S_TO_STL"), "1sd>stl");
  EXPECT_EQ(transf("TRANSF_STL_TO_S"), "stl>1sd");
  EXPECT_EQ(lc::find_keyword("! a comment"), nullptr);
  // needs_file marks the commands that are passed over while no file is loaded; the command-file
  // test below runs SAVE_AS_XY in that state.
  EXPECT_TRUE(lc::find_keyword("SAVE_AS_XY")->needs_file);
  EXPECT_FALSE(lc::find_keyword("MULTIPLY_Y")->needs_file);
  EXPECT_EQ(std::string(lc::find_keyword("FIT_SINGLE_DOUBLET_MO")->from), "CMD_MO");
}

// Runs the lines as a command file; returns whether the run failed.
bool run(const std::string& lines) {
  // The stream is a temporary, closed at the end of the statement, so the text is on disk before
  // the run opens it. Each call replaces the previous job.cmd.
  std::ofstream("job.cmd") << lines;
  // Flag and message are cleared so that they belong to this run alone. The patterns are not:
  // values set by one call are still there in the next.
  lp::run_failed = false;
  lp::message.clear();
  lc::run_command_file("job.cmd");
  return lp::run_failed;
}

// The runs build on one another, since the store is shared: many expected values come from an
// earlier run, so moving or removing one changes what later lines should find.
TEST_F(LumeoCommandFiles, LinesOfACommandFile) {
  // A pattern in memory, as a reader leaves it.
  lp::nb_patterns = 1;
  // Points are present but no file has been loaded. That is enough for MULTIPLY_Y and WAVE, while
  // the commands that need a file are still skipped.
  lp::nombre_de_points(1) = 3;
  for (int i = 1; i <= 3; ++i) lp::X(i, 1) = 10.0f * i, lp::Y(i, 1) = static_cast<float>(i);

  // Y(3) goes from 3 to 6. The factor for X, 5e-7, lies under 1e-6 and leaves X(3) at 30.
  EXPECT_FALSE(run("multiply_y 2\nMULTIPLY_X 0.0000005\nwave 0.0005\n"));
  EXPECT_FLOAT_EQ(lp::Y(3, 1), 6.0f);
  EXPECT_FLOAT_EQ(lp::X(3, 1), 30.0f) << "a factor within 1e-6 of 0 is ignored";
  EXPECT_FLOAT_EQ(lp::longueur_d_onde(1), 1.540598f) << "a wavelength below 0.001: the default";

  EXPECT_FALSE(run("MULTIPLY_Y abc\nWAVE 0.7093\n"));
  // The 2 is left from the doubling in the run before, so Y(1) becomes 1998.
  EXPECT_FLOAT_EQ(lp::Y(1, 1), 2.0f * 999.0f) << "a factor that does not read is 999";
  EXPECT_FLOAT_EQ(lp::longueur_d_onde(1), 0.7093f);

  EXPECT_FALSE(run("WAVE\n\n  \nWAVE 2.5\n"));
  EXPECT_FLOAT_EQ(lp::longueur_d_onde(1), 2.5f) << "blank lines are passed over";

  // Shifts this small are accepted and stored, yet do not call for the analysis routines that the
  // larger shift below needs.
  EXPECT_FALSE(run("SHIFT_X 5.0E-7\nOFFSET_Y -0.0000009\n"));
  EXPECT_FLOAT_EQ(lp::shift_x, 5.0e-7f);
  EXPECT_TRUE(run("SHIFT_X 0.01\n")) << "a shift above the threshold needs the analysis routines";
  EXPECT_NE(lp::message.find("SHIFT_X (job.cmd, line 1): not available yet"), std::string::npos) << lp::message;

  EXPECT_FALSE(run("! a comment line\nSAVE_AS_XY\nPLOT 40 10\nTRANSF_2THETA_TO_D\n"))
      << "without a file loaded these lines are skipped";

  EXPECT_TRUE(run("FILE 1 2 3 4 5 6 7 8 9 10 11\nWAVE 3\n"));
  EXPECT_EQ(lp::message, " Too much arguments in the commandFILE !!");
  EXPECT_FLOAT_EQ(lp::longueur_d_onde(1), 2.5f) << "the run ended at the line with too many arguments";

  EXPECT_TRUE(run("SUBSTRACT a.xy b.xy\n"));
  EXPECT_EQ(lp::message, " ! \"SUBSTRACT\" keyword needs at least 3 arguments (file_1, file_2, common format) !");
  // Two points, which is the count that the FILE runs further down expect.
  std::ofstream("a.xy") << "1 2\n2 3\n";
  // b.xy is not written by this test, so the message also shows that the format is judged before
  // the second file is missed.
  EXPECT_TRUE(run("SUBSTRACT a.xy b.xy 14\n"));
  EXPECT_EQ(lp::message, "! Wrong format (#14) for SUBSTRACT routine !");

  EXPECT_TRUE(run("FILE Missing.xy 1\n"));
  EXPECT_EQ(lp::message, " ==> Missing.xy does not exist in the current directory");
  EXPECT_TRUE(run("FILE a.xy 77\n"));
  EXPECT_EQ(lp::message, "! Erroneous Lumeo format number ! (job.cmd, line 1)");
  EXPECT_TRUE(run("FILE a.xy\n"));
  EXPECT_EQ(lp::message, " ! Error reading 'FILE' arguments in job.cmd !");
  // Four spellings of one load: keyword in lower case, format before name, quoted name with a
  // comma, and a name with a path, which short_name drops.
  for (const char* line : {"file a.xy 1\n", "FILE 1 a.xy\n", "FILE 'a.xy', 1\n", "FILE ./a.xy 1\n"}) {
    const int before = lp::nb_patterns;
    EXPECT_FALSE(run(line)) << line;
    EXPECT_EQ(lp::message, "") << line;
    // The checks that follow use nb_patterns as an index, so a load that added no pattern ends the
    // test here.
    ASSERT_EQ(lp::nb_patterns, before + 1) << line;
    EXPECT_EQ(lp::nombre_de_points(lp::nb_patterns), 2) << line;
    EXPECT_EQ(lp::data_file_features(lp::nb_patterns).short_name, "a.xy") << line;
  }

  EXPECT_FALSE(run("RESET\n"));
  EXPECT_EQ(lp::nb_patterns, 0);
  EXPECT_TRUE(lp::command_file_run) << "after a reset the run still has no window";
  // Called directly because run() would write job.cmd, whereas this case needs a file that does
  // not exist. The flag therefore has to be cleared by hand.
  lp::run_failed = false;
  lc::run_command_file("none.cmd");
  EXPECT_TRUE(lp::run_failed);
  EXPECT_EQ(lp::message, "! none.cmd command file does not exist !");

  // A file of no command does nothing and says so; a range to save that does not read is refused.
  for (const char* lines : {"", "! a comment only\n", "\n\n"}) {
    EXPECT_TRUE(run(lines)) << lines;
    EXPECT_EQ(lp::message, "! job.cmd command file holds no command !");
  }
  EXPECT_TRUE(run("FILE a.xy 1\nSAVE_AS_XY -Inf 2\n"));
  EXPECT_EQ(lp::message, "! The argument of SAVE_AS_XY is not a finite number ! (job.cmd, line 2)");
  EXPECT_TRUE(run("FILE a.xy 1\nSAVE_AS_XY 1 abc\n"));
  EXPECT_EQ(lp::message, "! The argument of SAVE_AS_XY is not a finite number ! (job.cmd, line 2)");
  // A number that no finite real holds is refused; a word that is no number keeps the command's fallback.
  // So is a word that begins as a number but does not read whole as one.
  for (const std::string line : {"WAVE NaN", "WAVE -Inf", "SHIFT_X Inf", "OFFSET_Y 1e39", "MULTIPLY_Y -1d40",
                                 "PLOT NaN 20", "FIT_SINGLE_PEAK 10 Infinity", "WAVE 1.2.3", "WAVE 1/0",
                                 "MULTIPLY_Y 1.2.3", "SHIFT_X -", "OFFSET_X .", "PLOT 10 2O"}) {
    // The loaded file keeps PLOT from being skipped. Among the words, 1e39 is beyond the largest
    // float, about 3.4e38, and "2O" ends in the letter O, not in a zero.
    EXPECT_TRUE(run("FILE a.xy 1\n" + line + "\n")) << line;
    // The text up to the first blank is the keyword, so "WAVE 1/0" expects a message that names
    // WAVE.
    EXPECT_EQ(lp::message, "! The argument of " + line.substr(0, line.find(' ')) +
                               " is not a finite number ! (job.cmd, line 2)");
  }
  // A word that is no keyword fails the run before any line of it is carried out, named with its
  // line and the nearest keyword; comment lines pass.
  const struct {
    const char *lines, *message;
  } unknown[] = {
      {"WAVE 2\nSAVE_AS_YX\n", "! Unknown keyword SAVE_AS_YX (SAVE_AS_XY?) ! (job.cmd, line 2)"},
      {"# note\n  ! note\n\nwave 2\ntransf_2theta_to_dd\n",
       "! Unknown keyword transf_2theta_to_dd (TRANSF_2THETA_TO_D?) ! (job.cmd, line 5)"},
      {"REM note\nWAVE 2\n", "! Unknown keyword REM ! (job.cmd, line 1)"},
      {"WAVE 2\n,WAVE 3\n", "! Unknown keyword ,WAVE 3 ! (job.cmd, line 2)"},
  };
  for (const auto& c : unknown) {
    // In three of the four rows a valid WAVE 2 stands beside the unknown word and would set 2.
    // Finding 1 afterwards shows that the whole file is checked before its first command runs.
    lp::longueur_d_onde(lp::nb_patterns) = 1.0f;
    EXPECT_TRUE(run(c.lines)) << c.lines;
    EXPECT_EQ(lp::message, c.message);
    EXPECT_FLOAT_EQ(lp::longueur_d_onde(lp::nb_patterns), 1.0f) << c.lines;
  }
  EXPECT_FALSE(run("# the wavelength\n  ! of the pattern\nWAVE 2\n"));
  EXPECT_FLOAT_EQ(lp::longueur_d_onde(lp::nb_patterns), 2.0f);

  // Drops the patterns of the runs above, so that the wavelength is checked on a freshly loaded
  // one.
  EXPECT_FALSE(run("RESET\n"));
  EXPECT_FALSE(run("FILE a.xy 1\nWAVE abc\n"));
  EXPECT_FLOAT_EQ(lp::longueur_d_onde(lp::nb_patterns), 1.540598f);
  // A sign and an exponent are part of a number that reads whole, unlike "1.2.3" above.
  EXPECT_FALSE(run("FILE a.xy 1\nWAVE +1.2E0\n"));
  EXPECT_FLOAT_EQ(lp::longueur_d_onde(lp::nb_patterns), 1.2f);
}

TEST(LumeoPermutReal, PutsTwoRealsInOrder) {
  float a = 40, b = 10;
  lc::permut_real(a, b);
  EXPECT_EQ(a, 10);
  EXPECT_EQ(b, 40);
  // A comparison with NaN is false, so nothing is exchanged and c keeps its 1. n is not checked,
  // since NaN does not equal even itself.
  float n = std::nanf(""), c = 1;
  lc::permut_real(n, c);
  EXPECT_EQ(c, 1);
}

}  // namespace
