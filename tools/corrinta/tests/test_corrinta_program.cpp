// The program Corrinta run as its own process: the merge of a PbSO4 data
// set with every equivalent and absence against cctbx's merge in two
// layouts, the classes of data sets measured without Friedel's law in
// every form of the reflection file against cctbx's merge with the Friedel
// mates apart, its reflection file refined by qvrun back to the structure the
// intensities were calculated from, the console questions answered from a
// script, and the input it refuses: bad control files, reflections, scales
// and twin laws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "suite_testing.h"

namespace {

namespace fs = std::filesystem;
using suite_testing::read_file;
using suite_testing::scratch_file;
using Key = std::tuple<int, int, int>;

struct Program_Run {
  int status = -1;
  std::string screen;
};

// Runs Corrinta in the scratch folder with the arguments and the standard input given.
Program_Run corrinta(const std::vector<std::string>& args, const std::string& input = "") {
  std::ofstream(scratch_file("keyboard.txt")) << input;
  suite_testing::program_run how;
  how.input = scratch_file("keyboard.txt");
  how.output = scratch_file("screen.txt");
  suite_testing::in_scratch_dir here;
  Program_Run run;
  run.status = suite_testing::run_program(CORRINTA_PROGRAM, args, how);
  run.screen = read_file(how.output);
  return run;
}

void write(const std::string& name, const std::string& text) { std::ofstream(scratch_file(name)) << text; }

// Runs the control file <code>.red on the reflections in.hkl, after an earlier run that left the
// text given in each of the three output files.
Program_Run reduce_after(const std::string& code, const std::string& control, const std::string& reflections,
                         const std::string& earlier) {
  for (const char* ext : {".out", ".int", ".rej"}) write(code + ext, earlier);
  write(code + ".red", control);
  write("in.hkl", reflections);
  return corrinta({code});
}

void copy_fixture(const std::string& name) {
  fs::copy_file(std::string(CORRINTA_TEST_DATA) + "/" + name, scratch_file(name), fs::copy_options::overwrite_existing);
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string rtrim(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// The control file of the PbSO4 data in the layout given.
std::string pbso4_control(const std::string& file, int type) {
  return "TITLE PbSO4 neutron intensities\nINPFIL " + file +
         "\nOUTFIL pbso4\nCELL     8.480000    5.398000    6.958000     90.0000     90.0000     90.0000\n"
         "SPGR P n m a\nWAVE      0.80000\nHKL_T    " +
         std::to_string(type) + "\nSTATI\n";
}

// cctbx's merge: intensity, sigma and members by (|h|, |k|, |l|), and the absences.
struct Oracle {
  std::map<Key, std::tuple<double, double, int>> merged;
  std::set<Key> absent;
};

Oracle read_oracle() {
  Oracle o;
  for (const std::string& line : lines_of(read_file(std::string(CORRINTA_TEST_DATA) + "/pbso4_merged.txt"))) {
    std::istringstream in(line);
    std::string first;
    in >> first;
    if (first == "absent") {
      int h, k, l;
      in >> h >> k >> l;
      o.absent.insert({h, k, l});
    } else if (first != "#" && first != "rint") {
      int k, l, n;
      double i, s;
      in >> k >> l >> i >> s >> n;
      o.merged[{std::stoi(first), k, l}] = {i, s, n};
    }
  }
  return o;
}

// The reflection records of a plain reflection file (after its three header lines).
std::map<Key, std::pair<double, double>> int_records(const std::string& text) {
  std::map<Key, std::pair<double, double>> records;
  const std::vector<std::string> lines = lines_of(text);
  for (std::size_t n = 3; n < lines.size(); ++n) {
    std::istringstream in(lines[n]);
    int h, k, l;
    double i, s;
    in >> h >> k >> l >> i >> s;
    records[{std::abs(h), std::abs(k), std::abs(l)}] = {i, s};
  }
  return records;
}

TEST(CorrintaProgram, MergesEveryEquivalentAsCctbxInTwoLayoutsAndRejectsTheAbsences) {
  const Oracle oracle = read_oracle();
  ASSERT_EQ(oracle.merged.size(), 186u);
  for (const auto& [file, type] : {std::pair<std::string, int>{"pbso4_all.hkl", 0}, {"pbso4_all.col", 4}}) {
    SCOPED_TRACE(file);
    copy_fixture(file);
    write("pbso4.red", pbso4_control(file, type));
    const Program_Run run = corrinta({"pbso4"});
    ASSERT_EQ(run.status, 0) << run.screen;
    const std::string reflex = read_file(scratch_file("pbso4.int"));
    const std::vector<std::string> head = lines_of(reflex);
    ASSERT_GE(head.size(), 3u);
    EXPECT_EQ(head[1], "(3i4,2F14.4,i5,4f8.2)");
    EXPECT_EQ(head[2], "  0.80000   0   0");
    const auto records = int_records(reflex);
    ASSERT_EQ(records.size(), oracle.merged.size());
    for (const auto& [key, expected] : oracle.merged) {
      const auto found = records.find(key);
      ASSERT_NE(found, records.end()) << std::get<0>(key) << " " << std::get<1>(key) << " " << std::get<2>(key);
      // the file's four decimals of single-precision values
      const auto tolerance = [](double v) { return 5e-5 + 2e-7 * v; };
      EXPECT_NEAR(found->second.first, std::get<0>(expected), tolerance(std::get<0>(expected)));
      EXPECT_NEAR(found->second.second, std::get<1>(expected), tolerance(std::get<1>(expected)));
    }
    std::set<Key> rejected;
    for (const std::string& line : lines_of(read_file(scratch_file("pbso4.rej")))) {
      std::istringstream in(line);
      int h, k, l;
      in >> h >> k >> l;
      rejected.insert({h, k, l});
    }
    EXPECT_EQ(rejected, oracle.absent);
    EXPECT_NE(run.screen.find(" => Number of rejected (absences) reflections:        132"), std::string::npos);
    EXPECT_NE(run.screen.find(" => R-internal for equivalent reflections (%):       0.88"), std::string::npos)
        << run.screen;
  }
}

// cctbx's merge of a data set measured without Friedel's law: the classes
// of equivalents under the group's own operators (the Friedel mates apart
// in an acentric group), each with its <I> and sigma, and the absences.
struct Class_Oracle {
  std::vector<std::pair<double, double>> classes;
  std::map<Key, std::size_t> class_of;  // every index of every class
  std::set<Key> absent;
};

Class_Oracle read_class_oracle(const std::string& name) {
  Class_Oracle o;
  for (const std::string& line : lines_of(read_file(std::string(CORRINTA_TEST_DATA) + "/" + name))) {
    std::istringstream in(line);
    std::string first;
    in >> first;
    if (first == "#") continue;
    int h, k, l;
    if (first == "absent") {
      in >> h >> k >> l;
      o.absent.insert({h, k, l});
      continue;
    }
    double i, s;
    int n;
    in >> k >> l >> i >> s >> n;
    while (in >> h >> k >> l) o.class_of[{h, k, l}] = o.classes.size();
    o.classes.push_back({i, s});
  }
  return o;
}

// One data set of each kind, P 21, P 21 21 2 and P 21/c (every equivalent
// and Friedel mate, with the anomalous scattering of Cl or S at Cu K-alpha),
// reduced without Friedel's law in each form of the reflection file that
// gives an index for a class of reflections: every record carries an index
// of its own class, with that class's intensity and sigma, and each class
// has one record; an acentric group keeps h and -h apart, the centric one
// merges them.
TEST(CorrintaProgram, WithoutFriedelsLawEachFormWritesEveryClassOnceUnderAnIndexOfItsOwn) {
  struct Data_Set {
    const char* code;
    const char* cell;
    const char* group;
  };
  const Data_Set sets[] = {{"p21", "7.76 8.70 10.86 90 102.9 90", "P 1 21 1"},
                           {"p21212", "8.20 12.40 5.90 90 90 90", "P 21 21 2"},
                           {"p21c", "6.10 9.30 11.20 90 98.0 90", "P 1 21/c 1"}};
  struct Form {
    const char* name;
    std::string keywords;
    std::size_t header;  // lines before the records
  };
  const Form forms[] = {
      {"plain", "", 3},
      {"powder", "POWDER\n", 2},
      // a second domain by the twofold along a, whose records carry -1 and the domain number 2
      {"twin", "TWIN\nTWIN_typ 1\nTWIN_mat 1 0 0 0 1 0 0 0 1\nTWIN_mat 1 0 0 0 -1 0 0 0 -1\nTWIN_end\n", 3},
      // a vector whose satellites were not measured: every record is of a main reflection
      {"propagation vector", "KVEC 0.5 0 0\n", 5},
  };
  for (const Data_Set& d : sets) {
    const Class_Oracle oracle = read_class_oracle(std::string(d.code) + "_merged.txt");
    ASSERT_GT(oracle.classes.size(), 290u) << d.code;
    copy_fixture(std::string(d.code) + "_all.hkl");
    for (const Form& f : forms) {
      SCOPED_TRACE(std::string(d.code) + ", " + f.name);
      write("nf.red", "TITLE " + std::string(d.code) + " without Friedel's law\nINPFIL " + d.code +
                          "_all.hkl\nOUTFIL nf\nCELL " + d.cell + "\nSPGR " + d.group +
                          "\nWAVE 1.5418\nHKL_T 0\nSTATI\nNFRDL\n" + f.keywords);
      const Program_Run run = corrinta({"nf"});
      ASSERT_EQ(run.status, 0) << run.screen;
      const std::vector<std::string> lines = lines_of(read_file(scratch_file("nf.int")));
      ASSERT_GT(lines.size(), f.header);
      std::vector<int> records(oracle.classes.size(), 0);
      for (std::size_t n = f.header; n < lines.size(); ++n) {
        std::istringstream in(lines[n]);
        int h, k, l, column = 0;
        double i, s;
        in >> h >> k >> l;
        const bool powder = f.name == std::string("powder");
        if (powder) {
          in >> column >> i >> s;  // the multiplicity, F and 0.5 sigma / F
        } else if (f.name == std::string("propagation vector")) {
          in >> column >> i >> s;  // the arm of the star
          EXPECT_EQ(column, 0) << lines[n];
        } else {
          in >> i >> s >> column;  // the domain, 1 in the plain form
          if (f.name == std::string("twin") && i == -1.0) {
            EXPECT_EQ(column, 2) << lines[n];
            continue;
          }
          EXPECT_EQ(column, 1) << lines[n];
        }
        ASSERT_FALSE(in.fail()) << lines[n];
        // a propagation-vector run keeps the absences
        if (oracle.absent.count({h, k, l}) && f.name == std::string("propagation vector")) continue;
        const auto found = oracle.class_of.find({h, k, l});
        ASSERT_NE(found, oracle.class_of.end()) << lines[n];
        ++records[found->second];
        const auto [mean, sigma] = oracle.classes[found->second];
        const double expected_i = powder ? std::sqrt(mean) : mean;
        const double expected_s = powder ? 0.5 * sigma / expected_i : sigma;
        // four decimals of single-precision values
        EXPECT_NEAR(i, expected_i, 5e-5 + 2e-6 * expected_i) << lines[n];
        EXPECT_NEAR(s, expected_s, 5e-5 + 2e-6 * expected_i) << lines[n];
      }
      EXPECT_EQ(std::count(records.begin(), records.end(), 1), static_cast<long>(records.size()));
    }
  }
}

// A scale that takes the intensities past the 14 columns of the reflection
// file, up to the largest the program takes (the largest intensity read,
// 2859.91, just below 1E+15), widens the two columns in the file's own format
// line: each record, read by the fields of that format, gives the scaled
// merge of cctbx, and no two fields run together.
TEST(CorrintaProgram, AScaleBeyondTheColumnsWidensThemInTheFormatTheFileDeclares) {
  const Oracle oracle = read_oracle();
  copy_fixture("pbso4_all.hkl");
  for (const double scale : {2e11, 3.49e11}) {
    SCOPED_TRACE(scale);
    std::ostringstream control;
    control << pbso4_control("pbso4_all.hkl", 0) << "SCALE " << scale << "\n";
    write("pbso4.red", control.str());
    const Program_Run run = corrinta({"pbso4"});
    ASSERT_EQ(run.status, 0) << run.screen;
    const std::vector<std::string> lines = lines_of(read_file(scratch_file("pbso4.int")));
    ASSERT_GE(lines.size(), 3u);
    std::smatch format;
    ASSERT_TRUE(std::regex_match(lines[1], format, std::regex(R"(\(3i4,2F(\d+)\.4,i5,4f8\.2\))"))) << lines[1];
    const std::size_t w = std::stoul(format[1]);
    EXPECT_GT(w, 14u);
    std::size_t read = 0;
    for (std::size_t n = 3; n < lines.size(); ++n) {
      const std::string& line = lines[n];
      ASSERT_GE(line.size(), 12 + 2 * w + 5) << line;
      const auto field = [&](std::size_t at, std::size_t width) { return line.substr(at, width); };
      const Key key = {std::abs(std::stoi(field(0, 4))), std::abs(std::stoi(field(4, 4))),
                       std::abs(std::stoi(field(8, 4)))};
      const std::string intensity = field(12, w), sigma = field(12 + w, w);
      EXPECT_EQ(intensity[0], ' ') << line;
      EXPECT_EQ(sigma[0], ' ') << line;
      EXPECT_EQ(std::stoi(field(12 + 2 * w, 5)), 1) << line;
      const auto expected = oracle.merged.find(key);
      ASSERT_NE(expected, oracle.merged.end()) << line;
      // the oracle's four decimals and the single-precision values, scaled
      const auto tolerance = [scale](double v) { return scale * 5e-5 + 1e-6 * v; };
      const double i_scaled = scale * std::get<0>(expected->second), s_scaled = scale * std::get<1>(expected->second);
      EXPECT_NEAR(std::stod(intensity), i_scaled, tolerance(i_scaled)) << line;
      EXPECT_NEAR(std::stod(sigma), s_scaled, tolerance(s_scaled)) << line;
      ++read;
    }
    EXPECT_EQ(read, oracle.merged.size());
  }
}

// A reflection file and an output code in a folder deep enough that their lines of the control
// file pass 132 characters are read whole: the run reduces as the run on the same file beside the
// control file does, and writes its outputs in that folder. A name longer than the 256 characters
// a name holds is refused where it is given, not cut into the name of another file.
TEST(CorrintaProgram, NamesDeepInFoldersAreReadWholeAndTooLongOnesRefused) {
  copy_fixture("pbso4_all.hkl");
  write("short.red", pbso4_control("pbso4_all.hkl", 0));
  ASSERT_EQ(corrinta({"short"}).status, 0);
  // a name of 200 to 220 characters below the job's folder, whatever the
  // length of the scratch folder's own path
  fs::path deep;
  for (int n = 10; (deep / "pbso4_all.hkl").string().size() < 200; ++n) deep /= "long_folder_name_" + std::to_string(n);
  fs::create_directories(suite_testing::scratch_path() / deep);
  fs::copy_file(scratch_file("pbso4_all.hkl"), suite_testing::scratch_path() / deep / "pbso4_all.hkl");
  const std::string reflections = (deep / "pbso4_all.hkl").string(), code = (deep / "deep").string();
  ASSERT_GT(reflections.size(), 200u);
  std::string control = pbso4_control(reflections, 0);
  control.replace(control.find("OUTFIL pbso4"), 12, "OUTFIL " + code);
  write("deep.red", control);
  const Program_Run run = corrinta({"deep"});
  ASSERT_EQ(run.status, 0) << run.screen;
  EXPECT_NE(run.screen.find(" => Name of the input file: " + reflections + "\n"), std::string::npos) << run.screen;
  EXPECT_NE(run.screen.find(" => Code of the output file: " + code + "\n"), std::string::npos) << run.screen;
  EXPECT_NE(run.screen.find(" => Total number of reflections read:   1314"), std::string::npos);
  for (const char* ext : {".int", ".rej"})
    EXPECT_EQ(read_file(scratch_file(code + ext)), read_file(scratch_file(std::string("pbso4") + ext))) << ext;
  for (const auto& [line, key] : {std::pair{2, "INPFIL"}, {3, "OUTFIL"}}) {
    std::vector<std::string> lines = lines_of(control);
    lines[std::size_t(line - 1)] = std::string(key) + " " + std::string(257, 'x');
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    write("deep.red", text);
    const Program_Run refused = corrinta({"deep"});
    EXPECT_NE(refused.status, 0);
    EXPECT_NE(refused.screen.find(" => Error in the control file deep.red, line " + std::to_string(line) + ": " + key +
                                  ": the name has 257 characters, more than the 256 it may hold"),
              std::string::npos)
        << refused.screen;
  }
}

// The positions of an atom line of a refined control file.
std::vector<double> atom_position(const std::string& pcr, const std::string& label) {
  for (const std::string& line : lines_of(pcr)) {
    std::istringstream in(line);
    std::string first, type;
    double x, y, z;
    if (in >> first >> type >> x >> y >> z && first == label) return {x, y, z};
  }
  return {};
}

TEST(CorrintaProgram, ItsReflectionFileRefinesInQvrunToTheStructureOfTheIntensities) {
  copy_fixture("pbso4_all.hkl");
  write("pbso4.red", pbso4_control("pbso4_all.hkl", 0));
  ASSERT_EQ(corrinta({"pbso4"}).status, 0);
  fs::copy_file(scratch_file("pbso4.int"), scratch_file("sxtal1.hkl"));
  // the positions start off by up to 0.007; 11 of them and the scale are refined
  fs::copy_file(std::string(CORRINTA_TEST_DATA) + "/pbso4_sxtal.pcr", scratch_file("sxtal.pcr"));
  suite_testing::program_run how;
  how.output = scratch_file("qvrun.txt");
  int status = -1;
  {
    suite_testing::in_scratch_dir here;
    status = suite_testing::run_program(QVRUN_PROGRAM, {"sxtal"}, how);
  }
  ASSERT_EQ(status, 0) << read_file(how.output);
  const std::string pcr = read_file(scratch_file("sxtal.pcr"));
  const std::map<std::string, std::vector<double>> known = {{"Pb", {0.1882, 0.25, 0.167}},
                                                            {"S", {0.063, 0.25, 0.686}},
                                                            {"O1", {-0.095, 0.25, 0.600}},
                                                            {"O2", {0.181, 0.25, 0.543}},
                                                            {"O3", {0.085, 0.026, 0.806}}};
  for (const auto& [label, xyz] : known) {
    const std::vector<double> refined = atom_position(pcr, label);
    ASSERT_EQ(refined.size(), 3u) << label << "\n" << pcr;
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(refined[c], xyz[c], 0.001) << label << " coordinate " << c;
  }
}

TEST(CorrintaProgram, TheConsoleQuestionsGiveTheOutputsOfTheEquivalentControlFile) {
  copy_fixture("pbso4_all.col");
  // input file, output code, no propagation vector, no new indexation, data type 4, then the space group
  const Program_Run asked = corrinta({}, "pbso4_all.col\npbso4\nn\nn\n4\nP n m a\n\n");
  ASSERT_EQ(asked.status, 0) << asked.screen;
  EXPECT_NE(asked.screen.find(" => Give the symbol (H-M,Hall,number) of the space group: "), std::string::npos);
  std::map<std::string, std::string> by_questions;
  for (const char* ext : {".out", ".int", ".rej"}) by_questions[ext] = read_file(scratch_file(std::string("pbso4") + ext));
  // the title of a console run is the first line of the control file
  write("pbso4.red", " Data reduction on the file: \nINPFIL pbso4_all.col\nOUTFIL pbso4\nSPGR P n m a\nHKL_T 4\n");
  ASSERT_EQ(corrinta({"pbso4"}).status, 0);
  EXPECT_EQ(read_file(scratch_file("pbso4.int")), by_questions[".int"]);
  EXPECT_EQ(read_file(scratch_file("pbso4.rej")), by_questions[".rej"]);
  std::vector<std::string> from_file = lines_of(read_file(scratch_file("pbso4.out")));
  std::vector<std::string> asked_lines = lines_of(by_questions[".out"]);
  ASSERT_EQ(from_file.size(), asked_lines.size());
  ASSERT_GT(from_file.size(), 6u);
  EXPECT_EQ(from_file[5], " Control file: pbso4.red");
  EXPECT_EQ(asked_lines[5], " Control file: interactive");
  from_file.erase(from_file.begin() + 5);
  asked_lines.erase(asked_lines.begin() + 5);
  EXPECT_EQ(from_file, asked_lines);
}

// Satellites of k = (1/2, 0, 0) in P 21/c, whose star has the one arm k
// (equivalent to -k), and main reflections, worked by hand: the weights of
// the satellite group 4/9, 4/9, 1/9 give (400 + 440 + 90)/9 = 103.3333 and
// sigma_w = sigma_m = 6.6667; (0.5,0,1) and (0.5,0,-1) are not related by 2/m.
constexpr const char* Satellites = "  1.5  1  0  100.0  5.0\n -1.5  1  0  110.0  5.0\n  1.5 -1  0   90.0 10.0\n"
                                   "  1    1  0   50.0  2.0\n -1    1  0   54.0  2.0\n  0.5  0  1   30.0  3.0\n"
                                   "  0.5  0 -1   36.0  3.0\n  0    1  0    5.0  1.0\n";

std::string satellite_control(bool domains) {
  return std::string("TITLE k = (1/2,0,0) in P 21/c\nINPFIL kv.hkl\nOUTFIL kv\nCELL 5.0 6.0 7.0 90 100 90\n"
                     "SPGR P 21/c\nWAVE 1.0\nHKL_T 1\nKVEC 0.5 0 0\n") +
         (domains ? "DOMAIN\n" : "");
}

TEST(CorrintaProgram, SatellitesAreClassifiedByTheArmOfTheStarAndAveragedOverDomains) {
  write("kv.hkl", Satellites);
  write("kv.red", satellite_control(false));
  const Program_Run run = corrinta({"kv"});
  ASSERT_EQ(run.status, 0) << run.screen;
  const std::vector<std::string> reflex = lines_of(read_file(scratch_file("kv.int")));
  const std::vector<std::string> expected = {
      "(3i4,i5,2F14.4,i5,4f8.2)",
      "  1.00000   0   0",
      "     1  ! Number of Propagation vectors (star_k)",
      "   1    0.5000    0.0000    0.0000",
      "   0   0  -1    1       36.0000        3.0000    1    9.29    0.00    0.00    0.00",
      "   0   1   0    0        5.0000        1.0000    1    9.56    0.00    0.00    0.00",
      "   0   0   1    1       30.0000        3.0000    1   10.96    0.00    0.00    0.00",
      "   1   1   0    0       52.0000        2.0000    1   15.10    0.00    0.00    0.00",
      "    1      103.3333        6.6667    1   20.00    0.00    0.00    0.00"};
  ASSERT_EQ(reflex.size(), expected.size() + 1);
  // the three satellites have one two-theta: any of them may open the group, with its own integer part
  const std::set<std::string> openers = {"   1   1   0", "  -2   1   0", "   1  -1   0"};
  std::vector<std::string> records;
  for (std::size_t n = 1; n < reflex.size(); ++n) records.push_back(rtrim(reflex[n]));
  std::sort(records.begin() + 4, records.end(), [](const std::string& a, const std::string& b) {
    return a.substr(60) < b.substr(60);  // by two-theta, as the reduction orders them
  });
  EXPECT_EQ(openers.count(records.back().substr(0, 12)), 1u) << records.back();
  records.back().erase(0, 12);
  EXPECT_EQ(records, expected);
  // the members keep their own integer part and arm; the absent 0 1 0 is kept in a propagation-vector run
  const std::string out = read_file(scratch_file("kv.out"));
  EXPECT_NE(out.find("-1.5000  1.0000  0.0000                       110.000       5.000     -2   1   0    1"),
            std::string::npos);
  EXPECT_NE(out.find(" 1.5000 -1.0000  0.0000                        90.000      10.000      1  -1   0    1"),
            std::string::npos);
  EXPECT_NE(run.screen.find(" => Number of rejected (absences) reflections:          0"), std::string::npos);
  EXPECT_EQ(read_file(scratch_file("kv.rej")), "");

  write("kv.red", satellite_control(true));
  const Program_Run averaged = corrinta({"kv"});
  ASSERT_EQ(averaged.status, 0) << averaged.screen;
  const std::vector<std::string> folded = lines_of(read_file(scratch_file("kv.int")));
  ASSERT_EQ(folded.size(), 10u);
  EXPECT_EQ(folded[3], "     1  ! Number of Propagation vectors (Domain averaged for all k in the star)");
  EXPECT_EQ(folded[4], "   1    0.5000    0.0000    0.0000");
  // one arm: F = 1, every record its own domain average of one reflection with no spread
  EXPECT_NE(read_file(scratch_file("kv.int"))
                .find("    1      103.3333        6.6667    1   20.00    0.00    0.00    0.00         0.00    1"),
            std::string::npos);
  EXPECT_NE(averaged.screen.find(" => Number of domain-averaged reflections    :      5"), std::string::npos);
}

// k = (0.3, 0.1, 0) in P 4 is not equivalent to -k: the domain-averaged file names k and -k, a
// component that shows as zero written without a sign.
TEST(CorrintaProgram, ADomainRunWhoseKIsNotMinusKWritesBothVectors) {
  write("k4.hkl", "1.3 0.1 0 100 5\n0.7 -0.1 0 90 5\n1 0 0 50 2\n0.9 1.3 0 40 2\n1 2 3 10 1\n");
  write("k4.red", "TITLE k4\nINPFIL k4.hkl\nOUTFIL k4\nCELL 10 10 10 90 90 90\nSPGR P 4\nWAVE 1.0\nHKL_T 1\n"
                  "KVEC 0.3 0.1 0\nDOMAIN\n");
  const Program_Run run = corrinta({"k4"});
  ASSERT_EQ(run.status, 0) << run.screen;
  const std::vector<std::string> reflex = lines_of(read_file(scratch_file("k4.int")));
  ASSERT_GE(reflex.size(), 6u);
  EXPECT_EQ(reflex[3], "     2  ! Number of Propagation vectors (Domain averaged: only k,-k)");
  EXPECT_EQ(reflex[4], "   1    0.3000    0.1000    0.0000");
  EXPECT_EQ(reflex[5], "   2   -0.3000   -0.1000    0.0000");
}

// A merohedral twin of P 4/m by the twofold along [110], (h,k,l) -> (k,h,-l),
// with the domains in I 4/m: every reflection has integral indices in both
// domains; those with h+k+l odd are forbidden in both and rejected.
TEST(CorrintaProgram, ATwinLawSendsOverlappingReflectionsToBothDomainsAndRejectsTheForbidden) {
  write("tw.hkl", "  1  0  0  100.0  5.0\n  0  1  0  104.0  5.0\n  1  1  0   80.0  4.0\n  2  1  0   60.0  3.0\n"
                  "  1  2  1   40.0  2.0\n  2  0  0   20.0  2.0\n");
  write("tw.red", "TITLE twin\nINPFIL tw.hkl\nOUTFIL tw\nCELL 5.0 5.0 7.0 90 90 90\nSPGR P 4/m\nWAVE 1.0\nHKL_T 1\n"
                  "TWIN\nTWIN_nam twofold along [110]\nTWIN_typ 1\nTWIN_mat 1 0 0  0 1 0  0 0 1\n"
                  "TWIN_mat 0 1 0  1 0 0  0 0 -1\nTWIN_mac D9\nTWIN_spg I 4/m\nTWIN_end\n");
  const Program_Run run = corrinta({"tw"});
  ASSERT_EQ(run.status, 0) << run.screen;
  std::vector<std::string> reflex = lines_of(read_file(scratch_file("tw.int")));
  for (std::string& line : reflex) line = rtrim(line);
  const std::vector<std::string> expected = {
      "(3i4,2F14.4,i5,4f8.2)",
      "  1.00000   0   1",
      "   1   1   0       -1.0000        0.0000    2",
      "   1   1   0       80.0000        4.0000    1   16.26    0.00    0.00    0.00",
      "   0   2   0       -1.0000        0.0000    2",
      "   2   0   0       20.0000        2.0000    1   23.07    0.00    0.00    0.00",
      "   2   1  -1       -1.0000        0.0000    2",
      "   1   2   1       40.0000        2.0000    1   27.15    0.00    0.00    0.00"};
  EXPECT_EQ(std::vector<std::string>(reflex.begin() + 1, reflex.end()), expected);
  const std::string rejected = read_file(scratch_file("tw.rej"));
  EXPECT_NE(rejected.find(" => LIST OF REJECTED REFLECTIONS FOR DOMAIN CONTRIBUTION:"), std::string::npos);
  EXPECT_NE(rejected.find(" => Reflection:  1.00  0.00  0.00    102.00      5.00 has been rejected for the present "
                          "TWIN LAW\n                Domain:  1    ->   1.00  0.00  0.00 Forbidden in I 4/m\n"
                          "                Domain:  2    ->   0.00  1.00  0.00 Forbidden in I 4/m\n"),
            std::string::npos)
      << rejected;
  EXPECT_NE(rejected.find(" => Reflection:  2.00  1.00  0.00     60.00      3.00 has been rejected"), std::string::npos);
  EXPECT_NE(run.screen.find(" => Number of domain rejected reflections    :          2\n"
                            " => Average intensity of domain rejected ref.:      81.00"),
            std::string::npos);
}

TEST(CorrintaProgram, BadControlFilesNameTheirFaultAndLeaveNoOutputFiles) {
  write("fr.hkl", "   1   0   0  100.0  5.0\n   0   1   0  100.0  5.0\n   0   0   1  100.0  5.0\n");
  const std::string head = "TITLE x\nINPFIL fr.hkl\nOUTFIL bad\n";
  const std::pair<std::string, std::string> cases[] = {
      {head + "SPGR P 1\nCELL 5 5\n",
       " => Error in the control file bad.red, line 5: CELL needs 6 numbers (a, b, c, alpha, beta, gamma)"},
      {head + "SPGR P 1\nHKL_T one\n", " => Error in the control file bad.red, line 5: HKL_T needs an integer"},
      // A type no reader has is refused where it is given, before any file is made.
      {head + "SPGR P 1\nHKL_T 10\n",
       " => Error in the control file bad.red, line 5: HKL_T: the type of reflection file is one of 0 to 9"},
      {head + "SPGR P 1\nHKL_T -1\n",
       " => Error in the control file bad.red, line 5: HKL_T: the type of reflection file is one of 0 to 9"},
      {head + "KVEC 0.5 0\nSPGR P 1\n", " => Error reading the propagation vector"},
      {head + "HKL_T 1\n", " => No space group given (keyword SPGR): the equivalent reflections cannot be merged"},
      {head + "SPGR Q 7 7\n", " => Space group Q 7 7: "},
      {head + "SPGR P 1\nCELL 0 5 5 90 90 90\n",
       " => Error in the control file bad.red, line 5: CELL: a = 0.000000 is not a length above 0"},
      {head + "SPGR P 1\nCELL 5 5 5 90 90 200\n",
       " => Error in the control file bad.red, line 5: CELL: gamma = 200.0000 is not an angle between 0 and 180 "
       "degrees"},
      {head + "SPGR P 1\nCELL 5 5 5 120 120 120\n",
       " => Error in the control file bad.red, line 5: CELL: the three angles close no cell"},
      {head + "SPGR P 1\nWAVE 0\n", " => Error in the control file bad.red, line 5: WAVE needs a wavelength above 0"},
      // Finite edges whose metric is not: a^2 of 1e40 is beyond a real.
      {head + "SPGR P 1\nCELL 1e20 5 5 90 90 90\n",
       " => Error in the control file bad.red, line 5: CELL: the metric of the cell is beyond the range of a real"},
      {head + "SPGR P 1\nCELL 5 5 5.0.0 90 90 90\n",
       " => Error in the control file bad.red, line 5: CELL needs 6 numbers (a, b, c, alpha, beta, gamma)"},
      {"TITLE x\nINPFIL fr.hkl\n", " => Error in the control file bad.red: it ends before line 3"},
      {"TITLE x\nINPFIL none.hkl\nOUTFIL bad\nSPGR P 1\n", " => File: none.hkl not found!"}};
  for (const auto& [control, message] : cases) {
    SCOPED_TRACE(control);
    for (const char* ext : {".out", ".int", ".rej"}) fs::remove(scratch_file(std::string("bad") + ext));
    write("bad.red", control);
    const Program_Run run = corrinta({"bad"});
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.screen.find(message), std::string::npos) << run.screen;
    for (const char* ext : {".out", ".int", ".rej"}) EXPECT_FALSE(fs::exists(scratch_file(std::string("bad") + ext)));
  }
  const Program_Run missing = corrinta({"none"});
  EXPECT_NE(missing.status, 0);
  EXPECT_NE(missing.screen.find(" => File: none.red not found!"), std::string::npos);
  // A folder in place of the control file or of the reflection file is named as one, not as missing.
  fs::create_directories(scratch_file("folder.red"));
  fs::create_directories(scratch_file("folder.hkl"));
  const Program_Run folder = corrinta({"folder"});
  EXPECT_NE(folder.status, 0);
  EXPECT_NE(folder.screen.find(" => File: folder.red cannot be read: \"folder.red\" is a directory"), std::string::npos)
      << folder.screen;
  write("bad.red", "TITLE x\nINPFIL folder.hkl\nOUTFIL bad\nSPGR P 1\n");
  const Program_Run hkl = corrinta({"bad"});
  EXPECT_NE(hkl.status, 0);
  EXPECT_NE(hkl.screen.find(" => File: folder.hkl cannot be read: \"folder.hkl\" is a directory"), std::string::npos)
      << hkl.screen;
  EXPECT_EQ(hkl.screen.find("not found"), std::string::npos) << hkl.screen;
}

// Values that are not finite numbers, indices that a transformation takes
// beyond what the files hold, a scale that overflows and a twin law that
// cannot be read stop the run with the line named; an earlier good
// reflection and rejection file stay as they were, the listing says why the
// run stopped (it was left as the earlier run wrote it, or empty: the SXD
// line that does not read), and no output holds a NaN or an infinity. A stop
// on the control file comes before the files are made: the earlier listing
// stays too.
TEST(CorrintaProgram, BadReflectionsScalesAndTwinLawsStopTheRunNamingTheLine) {
  const std::string head = "TITLE x\nINPFIL in.hkl\nOUTFIL bad\nCELL 5 6 7 90 90 90\nSPGR P 1\nWAVE 0.84\n";
  const std::string plain = "1 0 0 100 5\n0 1 0 100 5\n0 0 1 50 2\n1 1 0 20 1\n";
  const std::string flipping = "       1   1.000   0.000   0.000  10.000  30.000   0.000      1.20      0.01\n"
                               "       2   0.000   1.000   0.000   1e308   5.000   0.000      1.10      0.02\n"
                               "       3   0.000   0.000   1.000  30.000   0.000  10.000      0.90      0.03\n";
  struct Case {
    const char* what;
    std::string control, reflections;
    std::vector<std::string> messages;
    bool before_files = false;
  };
  const Case cases[] = {
      {"an intensity of Inf", head + "HKL_T 1\n", "1 0 0 100 5\n0 1 0 Inf 5\n0 0 1 50 2\n1 1 0 20 1\n",
       {" => Line 2 of the reflection file in.hkl is a reflection whose numbers cannot be read", " =>   0 1 0 Inf 5"}},
      // A line that begins with a number that is not finite is a reflection, not the end of the data.
      {"an index of NaN", head + "HKL_T 0\n", "   1   0   0  100.00    5.00\n   NaN   1   0  100.00    5.00\n",
       {" => Line 2 of the reflection file in.hkl is a reflection whose numbers cannot be read"}},
      {"an index of -Inf", head + "HKL_T 1\n", "1 0 0 100 5\n-Inf 1 0 100 5\n0 0 1 50 2\n",
       {" => Line 2 of the reflection file in.hkl is a reflection whose numbers cannot be read"}},
      {"an SXD intensity of NaN", head + "HKL_T 7\n",
       "# SXD\n(3i4,2f12.2,i5,4f10.4)\ntitle\n"
       "   1   0   0      400.00       40.00    1    1.0000   30.0000    0.9000    0.1000\n"
       "   0   1   0         NaN       40.00    1    1.0000   30.0000    0.9000    0.1000\n",
       {" => Line 5 of the SXD file in.hkl: the reflection cannot be read with the format (3i4,2f12.2,i5,4f10.4): ",
        "'         NaN'"}},
      {"a gamma of 1e308", head + "HKL_T 8\n", flipping,
       {" => Line 2 of the reflection file in.hkl is a reflection whose numbers cannot be read"}},
      {"a TRANSF element of 2147483647", head + "HKL_T 1\nTRANSF 2147483647 0 0 0 1 0 0 0 1\n", plain,
       {" => Line 1 of the reflection file in.hkl: the indices after TRANSF 2.147484E+09 0.000000 0.000000 lie "
        "beyond 9999"}},
      {"an index of 1e10", head + "HKL_T 1\n", "1 0 0 100 5\n1e10 1 0 100 5\n0 0 1 50 2\n",
       {" => Line 2 of the reflection file in.hkl: the indices 1.000000E+10 1.000000 0.000000 lie beyond 9999"}},
      {"a scale that overflows", head + "HKL_T 1\nSCALE 1e38\n", plain,
       {" => Error in the control file bad.red, line 8: SCALE: the scale factor 1.0000E+38 takes intensities beyond "
        "1.0E+15: the run stops"}},
      {"a scale that takes an SXD intensity beyond its column", head + "HKL_T 7\nSCALE 1e9\n",
       "# SXD\n(3i4,2f12.2,i5,4f10.4)\ntitle\n"
       "   1   0   0      400.00       40.00    1    1.0000   30.0000    0.9000    0.1000\n"
       "   0   1   0      300.00       30.00    1    1.0000   30.0000    0.9000    0.1000\n"
       "   0   0   1      200.00       20.00    1    1.0000   30.0000    0.9000    0.1000\n",
       {" (with SCALE of bad.red, line 8) does not fit the columns of the format (3i4,2f12.2,i5,4f10.4) of the SXD "
        "file in.hkl: the run stops"}},
      // A scale of 0 or below leaves no intensity or negative sigmas; one that takes the sigmas below
      // the smallest normal real gives weights that overflow.
      {"a scale of -0.0", head + "HKL_T 1\nSCALE -0.0\n", plain,
       {" => Error in the control file bad.red, line 8: SCALE needs a scale factor above 0"}, true},
      {"a scale of 1e-45", head + "HKL_T 1\nSCALE 1e-45\n", plain,
       {" => Error in the control file bad.red, line 8: SCALE: the scale factor 1.4013E-45 takes intensities or "
        "sigmas below the range of a real: the run stops"}},
      // No reflection of the cell lies within the limiting sphere of a wavelength longer than twice its
      // largest spacing (2 x 7 A).
      {"a wavelength of 1E+5", "TITLE x\nINPFIL in.hkl\nOUTFIL bad\nCELL 5 6 7 90 90 90\nSPGR P 1\nWAVE 1E+5\nHKL_T 1\n",
       plain,
       {" => Error in the control file bad.red, line 6: WAVE: a wavelength of 100000.0 A is longer than twice the "
        "largest spacing of the cell (14.00000 A): no reflection lies within the limiting sphere"},
       true},
      {"a reflection file's wavelength of 3.4e38", head + "HKL_T 3\n",
       "title\n(3i4,2F14.4,i5,4f8.2)\n  3.4e38   0   0\n   1   0   0      100.0000        5.0000    1   11.00\n",
       {" => Line 3 of the reflection file in.hkl: a wavelength of 3.400000E+38 A is longer than twice the largest "
        "spacing of the cell (14.00000 A)"}},
      {"intensities whose squares overflow", head + "HKL_T 1\n", "1 0 0 3e38 1e37\n-1 0 0 3e38 1e37\n" + plain,
       {" => Line 1 of the reflection file in.hkl: the intensity 3.000000E+38 lies beyond 1.000000E+15, where its "
        "square leaves the range of a real"}},
      // The propagation vectors of an SXD file: as many as it announces, each read whole.
      {"an SXD file short of its propagation vectors", head + "HKL_T 7\nKVEC 0.5 0 0\n",
       "# SXD\n(3i4,i4,2f12.2,i5,4f10.4)\ntitle\n2\n1 0.5 0 0\n",
       {" => Line 5 of the SXD file in.hkl: the file ends before the 2 propagation vectors it announces"}},
      {"an SXD propagation vector written 0.5.1", head + "HKL_T 7\nKVEC 0.5 0 0\n",
       "# SXD\n(3i4,i4,2f12.2,i5,4f10.4)\ntitle\n1\n1 0.5.1 0 0\n"
       "   1   0   0   1      400.00       40.00    1    1.0000   30.0000    0.9000    0.1000\n",
       {" => Line 5 of the SXD file in.hkl: propagation vector 1 cannot be read: Bad real number for item 2 of list "
        "input: '0.5.1'"}},
      // A number glued to a slash is no number, not the number before it.
      {"an intensity written 1/0", head + "HKL_T 1\n", "1 0 0 100 5\n0 1 0 1/0 5\n0 0 1 50 2\n1 1 0 20 1\n",
       {" => Line 2 of the reflection file in.hkl is a reflection whose numbers cannot be read", " =>   0 1 0 1/0 5"}},
      {"an SXD propagation vector written 1/2", head + "HKL_T 7\nKVEC 0.5 0 0\n",
       "# SXD\n(3i4,i4,2f12.2,i5,4f10.4)\ntitle\n1\n1 1/2 0 0\n"
       "   1   0   0   1      400.00       40.00    1    1.0000   30.0000    0.9000    0.1000\n",
       {" => Line 5 of the SXD file in.hkl: propagation vector 1 cannot be read: Bad real number for item 2 of list "
        "input: '1/2'"}},
      {"an SXD intensity written 4.0.0", head + "HKL_T 7\n",
       "# SXD\n(3i4,2f12.2,i5,4f10.4)\ntitle\n"
       "   1   0   0       400.0       40.00    1    1.0000   30.0000    0.9000    0.1000\n"
       "   0   1   0       4.0.0       40.00    1    1.0000   30.0000    0.9000    0.1000\n",
       {" => Line 5 of the SXD file in.hkl: the reflection cannot be read with the format (3i4,2f12.2,i5,4f10.4): ",
        "4.0.0"}},
      // A field that is a sign or a point alone holds no number; an exponent overrides the
      // implied decimals, so that 1e39 is beyond a real's range, not 1e35.
      {"an intensity written -", head + "HKL_T 0\n", "   1   0   0  100.00    5.00\n   0   1   0       -    5.00\n",
       {" => Line 2 of the reflection file in.hkl is a reflection whose numbers cannot be read"}},
      {"a sigma written .", head + "HKL_T 0\n", "   1   0   0  100.00    5.00\n   0   1   0  100.00       .\n",
       {" => Line 2 of the reflection file in.hkl is a reflection whose numbers cannot be read"}},
      {"an intensity written +", head + "HKL_T 0\n", "   1   0   0  100.00    5.00\n   0   1   0       +    5.00\n",
       {" => Line 2 of the reflection file in.hkl is a reflection whose numbers cannot be read"}},
      {"an SXD wavelength written -", head + "HKL_T 7\n",
       "# SXD\n(3i4,2f12.2,i5,4f10.4)\ntitle\n"
       "   1   0   0      400.00       40.00    1    1.0000   30.0000    0.9000    0.1000\n"
       "   0   1   0      400.00       40.00    1         -   30.0000    0.9000    0.1000\n",
       {" => Line 5 of the SXD file in.hkl: the reflection cannot be read with the format (3i4,2f12.2,i5,4f10.4): "
        "the field F10.4 '-' holds no number"}},
      {"an SXD sigma written -", head + "HKL_T 7\n",
       "# SXD\n(3i4,2f12.2,i5,4f10.4)\ntitle\n"
       "   1   0   0      400.00       40.00    1    1.0000   30.0000    0.9000    0.1000\n"
       "   0   1   0      400.00           -    1    1.0000   30.0000    0.9000    0.1000\n",
       {"the field F12.2 '-' holds no number"}},
      {"an SXD absorption of 1e39", head + "HKL_T 7\n",
       "# SXD\n(3i4,2f12.2,i5,4f10.4)\ntitle\n"
       "   1   0   0      400.00       40.00    1    1.0000   30.0000    0.9000    0.1000\n"
       "   0   1   0      400.00       40.00    1    1.0000   30.0000      1e39    0.1000\n",
       {"the field F10.4 '1e39' holds a real number beyond range"}},
      {"an SXD two-theta of 1e39", head + "HKL_T 7\n",
       "# SXD\n(3i4,2f12.2,i5,4f10.4)\ntitle\n"
       "   1   0   0      400.00       40.00    1    1.0000   30.0000    0.9000    0.1000\n"
       "   0   1   0      400.00       40.00    1    1.0000      1e39    0.9000    0.1000\n",
       {"the field F10.4 '1e39' holds a real number beyond range"}},
      {"an unreadable TWIN_mat", head + "HKL_T 1\nTWIN\nTWIN_typ 1\nTWIN_mat 1 0 x 0 1 0 0 0 1\nTWIN_end\n", plain,
       {" => Message Error:  => Error reading the TWIN law file, item: TWIN_mat",
        " => Line 10 of bad.red: TWIN_mat 1 0 x 0 1 0 0 0 1"},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Program_Run run = reduce_after("bad", c.control, c.reflections, "kept\n");
    EXPECT_EQ(run.status, 1);
    const std::string listing = read_file(scratch_file("bad.out"));
    for (const std::string& m : c.messages) {
      EXPECT_NE(run.screen.find(m), std::string::npos) << m << "\n" << run.screen;
      if (!c.before_files) {
        EXPECT_NE(listing.find(m), std::string::npos) << m << "\n" << listing;
      }
    }
    if (c.before_files) {
      EXPECT_EQ(listing, "kept\n");
    }
    EXPECT_EQ(run.screen.find("Program finished O.K."), std::string::npos);
    for (const char* ext : {".int", ".rej"}) EXPECT_EQ(read_file(scratch_file(std::string("bad") + ext)), "kept\n") << ext;
  }
}

// The fixed fields of a reflection file: implied decimals where the field has
// no point, a written point or exponent overriding them, a blank field zero.
TEST(CorrintaProgram, AnExponentOrAPointOverridesTheImpliedDecimals) {
  write("fix.red", "TITLE x\nINPFIL fix.hkl\nOUTFIL fix\nCELL 5 6 7 90 90 90\nSPGR P 1\nWAVE 0.84\nHKL_T 0\n");
  write("fix.hkl", "   1   0   0   725e0   1.5e1\n   0   1   0   12345    50.0\n   0   0   1  2.5e+2       7\n");
  const Program_Run run = corrinta({"fix"});
  ASSERT_EQ(run.status, 0) << run.screen;
  const std::string reflex = read_file(scratch_file("fix.int"));
  for (const char* record : {"   1   0   0      725.0000       15.0000", "   0   1   0      123.4500       50.0000",
                             "   0   0   1      250.0000        0.0700"})
    EXPECT_NE(reflex.find(record), std::string::npos) << record << "\n" << reflex;
}

// A reflection line that the run cannot take stops it, naming the line and
// the field, in every layout read by columns and in the free format: a field
// holding two numbers of a line out of its columns ("  2147483648   0  -3"
// read as 21 4748 3648), a blank line with reflections after it, and a
// free-format reflection that the end of the file or a slash leaves short. An
// earlier good reflection and rejection file stay as they were, and the
// listing says why the run stopped.
TEST(CorrintaProgram, AReflectionLineOutOfItsColumnsOrShortOfItsFreeNumbersStopsTheRun) {
  const std::string head = "TITLE x\nINPFIL in.hkl\nOUTFIL bad\nCELL 5 6 7 90 90 90\nSPGR P 1\nWAVE 0.84\nHKL_T ";
  const std::string shelx = "   1   0   0  100.00    5.00\n   0   1   0  200.00    6.00\n   0   0   1   50.00    2.00\n";
  const struct {
    const char* what;
    std::string type, reflections, message;
  } cases[] = {
      {"a line out of its columns", "0", "   1   0   0  100.00    5.00\n  2147483648   0  -3  297.75    3.25\n" + shelx,
       " => Line 2 of the reflection file in.hkl: the field of the intensity (columns 13-20, F8.2) holds '0  -3', "
       "two numbers where one is read: the line does not keep the columns of its format"},
      {"a KORB4 line of real indices out of its columns", "9",
       "     1    1.0000    2.0000    3.0000    100.00   5 0.0\n",
       " => Line 1 of the reflection file in.hkl: the field of the sigma (columns 47-56, F10.2) holds '5 0.0', two "
       "numbers where one is read: the line does not keep the columns of its format"},
      {"a blank line before reflections", "9",
       "     1    1.0000    0.0000    0.0000    100.00      5.00   12.34    6.00    1.00    2.00\n\n"
       "     2    0.0000    1.0000    0.0000    200.00      6.00   13.34    7.00    1.00    2.00\n",
       " => Line 2 of the reflection file in.hkl is blank, and line 3 after it holds a reflection"},
      {"a free-format file cut after h k", "1", "1 0 0 100 5\n0 1 0 100 5\n0 0 1 50 2\n1 1",
       " => Line 4 of the reflection file in.hkl: the reflection begun on line 4 has no index l: the file ends "
       "before it"},
      {"a free-format reflection ended by a slash", "1", "1 0 0 100 5\n0 1 0 100 /\n0 0 1 50 2\n",
       " => Line 2 of the reflection file in.hkl: the reflection begun on line 2 has no sigma"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Program_Run run = reduce_after("bad", head + c.type + "\n", c.reflections, "kept\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.screen.find(c.message), std::string::npos) << c.message << "\n" << run.screen;
    EXPECT_NE(read_file(scratch_file("bad.out")).find(c.message), std::string::npos) << read_file(scratch_file("bad.out"));
    EXPECT_EQ(run.screen.find("Program finished O.K."), std::string::npos);
    for (const char* ext : {".int", ".rej"}) EXPECT_EQ(read_file(scratch_file(std::string("bad") + ext)), "kept\n") << ext;
  }
}

// A line of a layout read by columns that ends before its last fields, in
// one of them or before it (a line "  -4", a file cut in the middle of a
// line), or that leaves a field blank, reads them as 0, as the format pads
// the line with blanks: the run writes what the same line with the zeros
// written gives, in each layout.
TEST(CorrintaProgram, AFixedFormatLineCutOrLeftBlankReadsTheMissingFieldsAsZero) {
  const std::string head = "TITLE x\nINPFIL in.hkl\nOUTFIL cut\nCELL 5 6 7 90 90 90\nSPGR P 1\nWAVE 0.84\nHKL_T ";
  const std::string shelx = "   1   0   0  100.00    5.00\n   0   1   0  200.00    6.00\n   0   0   1   50.00    2.00\n";
  const std::string korb = "     1   1   0   0    100.00      5.00   12.34    6.00    1.00    2.00\n"
                           "     2   0   1   0    200.00      6.00   13.34    7.00    1.00    2.00\n";
  const std::string korb9 = "     1    1.0000    0.0000    0.0000    100.00      5.00   12.34    6.00    1.00    2.00\n"
                            "     2    0.0000    1.0000    0.0000    200.00      6.00   13.34    7.00    1.00    2.00\n";
  const std::string two_line = "     1  1.000  0.000  0.000     10.00      1.00   10.00   20.00   30.00\nsecond\n"
                               "     2  0.000  1.000  0.000     20.00      2.00   11.00   21.00   31.00\nsecond\n";
  const std::string flipping = "       1   1.000   0.000   0.000  10.000  30.000   0.000      1.20      0.02\n"
                               "       2   0.000   1.000   0.000  11.000  31.000   0.000      0.80      0.02\n";
  const std::string refinement = "title\n(3i4,2F14.4,i5,4f8.2)\n  0.84   0   0\n"
                                 "   1   0   0      100.0000        5.0000    1   11.00    5.50    0.00    0.00\n"
                                 "   0   1   0      200.0000        6.0000    1   12.00    6.00    0.00    0.00\n";
  const std::string sxd = "# SXD\n(3i4,2f12.2,i5,4f10.4)\ntitle\n"
                          "   1   0   0      400.00       40.00    1    1.0000   30.0000    0.9000    0.1000\n"
                          "   0   1   0      300.00       30.00    1    1.1000   31.0000    0.9000    0.1000\n";
  const struct {
    const char* what;
    std::string type, cut, written;
  } cases[] = {
      {"a SHELX line without its sigma", "0", shelx + "   1   1   0  100.00\n", shelx + "   1   1   0  100.00    0.00\n"},
      {"a SHELX file cut in the sigma's field", "0", shelx + "   1   1   0  100.00  ",
       shelx + "   1   1   0  100.00    0.00\n"},
      {"a SHELX line of h k l", "0", shelx + "   1   2   3\n", shelx + "   1   2   3    0.00    0.00\n"},
      {"a SHELX line of h alone", "0", shelx + "  -4\n", shelx + "  -4   0   0    0.00    0.00\n"},
      {"a SHELX intensity left blank", "0", shelx + "   1   1   0            5.00\n",
       shelx + "   1   1   0    0.00    5.00\n"},
      {"a KORB4 line without its angles", "4", korb + "     3   1   1   0    100.00      5.00\n",
       korb + "     3   1   1   0    100.00      5.00    0.00    0.00    0.00    0.00\n"},
      {"a KORB4 line of real indices without its sigma", "9",
       korb9 + "     3    1.0000    2.0000    3.0000    100.00\n",
       korb9 + "     3    1.0000    2.0000    3.0000    100.00      0.00    0.00    0.00    0.00    0.00\n"},
      {"a two-line KORB4 reflection without its angles", "2",
       two_line + "     3  1.000  1.000  0.000     10.00      1.00\nsecond\n",
       two_line + "     3  1.000  1.000  0.000     10.00      1.00    0.00    0.00    0.00\nsecond\n"},
      {"a flipping ratio without its sigma", "8",
       flipping + "       3   1.000   1.000   0.000  10.000  30.000   0.000      1.20\n",
       flipping + "       3   1.000   1.000   0.000  10.000  30.000   0.000      1.20      0.00\n"},
      {"a refinement reflection file's line of h k l", "3", refinement + "   0   0   1\n",
       refinement + "   0   0   1        0.0000        0.0000    0    0.00    0.00    0.00    0.00\n"},
      {"an SXD line without its Tbar", "7",
       sxd + "   0   0   1      200.00       20.00    1    1.2000   32.0000    0.9000\n",
       sxd + "   0   0   1      200.00       20.00    1    1.2000   32.0000    0.9000    0.0000\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write("cut.red", head + c.type + "\n");
    std::map<std::string, std::string> outputs[2];
    int status[2] = {-1, -1};
    for (int k = 0; k < 2; ++k) {
      write("in.hkl", k == 0 ? c.cut : c.written);
      const Program_Run run = corrinta({"cut"});
      status[k] = run.status;
      for (const char* ext : {".out", ".int", ".rej"})
        outputs[k][ext] = read_file(scratch_file(std::string("cut") + ext));
    }
    EXPECT_EQ(status[0], 0) << read_file(scratch_file("screen.txt"));
    EXPECT_EQ(status[1], 0);
    for (const char* ext : {".out", ".int", ".rej"}) EXPECT_EQ(outputs[0][ext], outputs[1][ext]) << ext;
  }
}

// What the layouts allow beside full lines still reads: the end markers of
// the SHELX and KORB4 files, short (a line 0 0 0, a scan number 0) or blank,
// blank lines at the end of a file without end marker, a note after a line's
// fields, a free-format reflection over several lines; each run reads the
// reflections before the end.
TEST(CorrintaProgram, EndMarkersNotesAndTrailingBlankLinesStillRead) {
  const std::string head = "TITLE x\nINPFIL in.hkl\nOUTFIL ok\nCELL 5 6 7 90 90 90\nSPGR P 1\nWAVE 0.84\nHKL_T ";
  const std::string shelx = "   1   0   0  100.00    5.00\n   0   1   0  200.00    6.00\n   0   0   1   50.00    2.00\n";
  const std::string korb = "     1    1.0000    0.0000    0.0000    100.00      5.00   12.34    6.00    1.00    2.00\n"
                           "     2    0.0000    1.0000    0.0000    200.00      6.00   13.34    7.00    1.00    2.00\n"
                           "     3    0.0000    0.0000    1.0000     50.00      2.00   14.34    8.00    1.00    2.00\n";
  const struct {
    const char* what;
    std::string type, reflections;
  } cases[] = {
      {"a SHELX file ended by a short 0 0 0", "0", shelx + "   0   0   0\n   1   1   1   10.00    1.00\n"},
      {"a SHELX file ended by a blank line", "0", shelx + "\n   1   1   1   10.00    1.00\n"},
      {"a SHELX file with a batch number and a note", "0",
       "   1   0   0  100.00    5.00   1 first\n   0   1   0  200.00    6.00\n   0   0   1   50.00    2.00\n"},
      {"a KORB4 file ended by a scan number 0", "4",
       "     1   1   0   0    100.00      5.00   12.34    6.00    1.00    2.00\n"
       "     2   0   1   0    200.00      6.00   13.34    7.00    1.00    2.00\n"
       "     3   0   0   1     50.00      2.00   14.34    8.00    1.00    2.00\n     0\n"},
      {"a KORB4 file of real indices with blank lines at its end", "9", korb + "\n  \n"},
      {"a free-format file over lines with a blank line", "1", "1 0 0\n100\n5\n\n0 1 0 200 6\n0 0 1 50 2\n"},
      {"a free-format file ended by the line 0 0 0", "1", "1 0 0 100 5\n0 1 0 200 6\n0 0 1 50 2\n0 0 0\n"},
      // the end line of a SHELX file, whole: no reflection 0 0 0 goes into the run, nor what follows it
      {"a free-format file ended by the line 0 0 0 0.00 0.00", "1", shelx + "   0   0   0    0.00    0.00\n"},
      {"a free-format file with lines after its end line", "1", shelx + "   0   0   0    0.00    0.00\n2 0 0 9 1\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write("ok.red", head + c.type + "\n");
    write("in.hkl", c.reflections);
    const Program_Run run = corrinta({"ok"});
    EXPECT_EQ(run.status, 0) << run.screen;
    EXPECT_NE(run.screen.find(" => Total number of reflections read:      3"), std::string::npos) << run.screen;
    EXPECT_EQ(int_records(read_file(scratch_file("ok.int"))).count({0, 0, 0}), 0u);
  }
}

// Flipping ratios (data type 8): q = 1 - Qz^2/|Q|^2 of the normal-beam
// scattering vector; gamma = nu = 0 gives no vector, and that reflection goes
// to the rejection file with its reason instead of a q of 0/0.
TEST(CorrintaProgram, FlippingRatiosCarryTheirScatteringVectorOrAreRejectedWithout) {
  write("fr.hkl", "       1   1.000   0.000   0.000  10.000  30.000   0.000      1.20      0.01\n"
                  "       2   0.000   1.000   0.000  20.000   0.000   0.000      1.10      0.02\n"
                  "       3   0.000   0.000   1.000  30.000   0.000  10.000      0.90      0.03\n");
  write("fr.red", "TITLE flipping ratios\nINPFIL fr.hkl\nOUTFIL fr\nCELL 5.0 6.0 7.0 90 90 90\nSPGR P 1\nWAVE 0.84\n"
                  "HKL_T 8\n");
  const Program_Run run = corrinta({"fr"});
  ASSERT_EQ(run.status, 0) << run.screen;
  std::vector<std::string> reflex = lines_of(read_file(scratch_file("fr.int")));
  for (std::string& line : reflex) line = rtrim(line);
  const std::vector<std::string> expected = {
      "(3i4,2f10.6,i5,f8.5,3f8.2,a)", "! Lambda   itypd    ipow    Polarp    Polarm  UB_mat  Ext  read_strf",
      "  0.84000    2       0      0.9400    0.9400    0      0       0",
      "   0   0   1  0.900000  0.030000    1 0.00760    0.00    0.00    0.00",
      "   1   0   0  1.200000  0.010000    1 1.00000    0.00    0.00    0.00"};
  EXPECT_EQ(std::vector<std::string>(reflex.begin() + 1, reflex.end()), expected);
  EXPECT_EQ(read_file(scratch_file("fr.rej")),
            "   0   1   0       1.100       0.020    8.03   20.00    0.00    0.00           2"
            "  rejected: gamma = nu = 0 gives no scattering vector\n");
}

TEST(CorrintaProgram, SxdRunsKeepTheirHeaderAndFormatAndPowderRunsWriteF) {
  // data type 7: the header copied first, the records in the file's own format with the dubious
  // text added; equivalents measured 0.2 angstrom apart in wavelength are not merged
  write("sxd.hkl", "# SXD test\n(3i4,2f12.2,i5,4f10.4)\nwavelengths per reflection\n"
                   "   1   0   0      400.00       40.00    1    1.0000   30.0000    0.9000    0.1000\n"
                   "  -1   0   0      404.00       40.00    1    1.0500   30.0000    0.9000    0.1000\n"
                   "   0   1   0      100.00        5.00    1    1.0000   40.0000    0.8000    0.2000\n"
                   "   0  -1   0      120.00        5.00    2    1.2000   41.0000    0.8000    0.2000\n");
  write("sxd.red", "TITLE sxd\nINPFIL sxd.hkl\nOUTFIL sxd\nCELL 4 5 6 90 90 90\nSPGR P m m m\nHKL_T 7\n");
  const Program_Run sxd = corrinta({"sxd"});
  ASSERT_EQ(sxd.status, 0) << sxd.screen;
  std::vector<std::string> reflex = lines_of(read_file(scratch_file("sxd.int")));
  ASSERT_EQ(reflex.size(), 6u);
  EXPECT_EQ(reflex[0], "# SXD test" + std::string(122, ' '));
  EXPECT_EQ(rtrim(reflex[1]), "(3i4,2f12.2,i5,4f10.4)");
  EXPECT_EQ(rtrim(reflex[2]), "wavelengths per reflection");
  const std::set<std::string> records(reflex.begin() + 3, reflex.end());
  const std::string blanks(22, ' ');
  EXPECT_EQ(records,
            (std::set<std::string>{
                "   0   1   0      100.00        5.00    1    1.0000   40.0000    0.8000    0.2000" + blanks,
                "   0  -1   0      120.00        5.00    2    1.2000   41.0000    0.8000    0.2000" + blanks,
                "   1   0   0      402.00       40.00    1    1.0000   30.0000    0.9000    0.1000" + blanks}))
      << read_file(scratch_file("sxd.int"));

  // the powder form, chosen before the twin form: F = sqrt(400) and 0.5 sigma / F with the multiplicity
  write("pow.hkl", "2 0 0 400 40\n-2 0 0 400 40\n0 0 1 100 5\n");
  write("pow.red", "TITLE powder\nINPFIL pow.hkl\nOUTFIL pow\nCELL 4 5 6 90 90 90\nSPGR P m m m\nWAVE 1.0\n"
                   "HKL_T 1\nPOWDER\nTWIN\nTWIN_typ 1\nTWIN_mat 1 0 0 0 1 0 0 0 1\nTWIN_end\n");
  const Program_Run powder = corrinta({"pow"});
  ASSERT_EQ(powder.status, 0) << powder.screen;
  reflex = lines_of(read_file(scratch_file("pow.int")));
  ASSERT_EQ(reflex.size(), 4u);
  EXPECT_EQ(reflex[1], "Intensities to be read from Quarvel JBT=-3, IRF=2");
  EXPECT_EQ(reflex[2], "   0   0   1     2       10.0000        0.2500");
  EXPECT_EQ(reflex[3], "   2   0   0     2       20.0000        1.0000");
  EXPECT_NE(powder.screen.find(" => Number of domain rejected reflections    :          0"), std::string::npos);
}

// The lines of an SXD file that a run passes over are said in the listing as on the screen, each
// with its line: a reflection of a propagation vector that the file does not give (the screen
// alone said it), and the line that ends the data; the reflections after the first are reduced.
TEST(CorrintaProgram, TheSxdLinesPassedOverAreSaidInTheListing) {
  const std::string reflection = "    1.0000   30.0000    0.9000    0.1000\n";
  write("sxdk.hkl", "# SXD\n(3i4,i4,2f12.2,i5,4f10.4)\ntitle\n1\n1 0.5 0 0\n"
                    "   1   0   0   0      400.00       40.00    1" + reflection +
                    "   0   1   0   0      100.00        5.00    1" + reflection +
                    "   0   0   1   1      120.00        5.00    1" + reflection +
                    "   1   1   0   5      150.00        5.00    1" + reflection +
                    "   1   1   1   0      200.00        5.00    1" + reflection +
                    "end of the reflections\n"
                    "   2   0   0   0      300.00        5.00    1" + reflection);
  write("sxdk.red", "TITLE sxd\nINPFIL sxdk.hkl\nOUTFIL sxdk\nCELL 4 5 6 90 90 90\nSPGR P m m m\nHKL_T 7\nKVEC 0.5 0 0\n");
  const Program_Run run = corrinta({"sxdk"});
  ASSERT_EQ(run.status, 0) << run.screen;
  const std::string listing = read_file(scratch_file("sxdk.out"));
  for (const char* said : {" => Line 9 of the SXD file names propagation vector 5, which the file does not give: the "
                           "line is skipped",
                           " => Line 11 of the SXD file cannot be read as a reflection: the data end there"}) {
    EXPECT_NE(run.screen.find(said), std::string::npos) << said << "\n" << run.screen;
    EXPECT_NE(listing.find(said), std::string::npos) << said << "\n" << listing;
  }
  EXPECT_NE(run.screen.find(" => Total number of reflections read:      4"), std::string::npos) << run.screen;
}

// The stops that a run reports after its output files were made: a data type without the cell
// or the wavelength it needs, and fewer than 3 reflections read. The three files are left as the
// run made them, empty but for the header that data type 7 copies and the listing's message of
// the stop (it was empty), and the status says the run failed.
TEST(CorrintaProgram, StopsAfterTheFilesAreMadeLeaveThemEmptyButForTheSxdHeader) {
  const std::string head = "TITLE stop\nINPFIL in.hkl\nOUTFIL stop\nSPGR P 1\n";
  const std::string cell = "CELL 5 6 7 90 90 90\n";
  const std::string sxd_head = "# SXD\n(3i4,2f12.2,i5,4f10.4)\none line copied as it stands\n";
  const std::string sxd_line = "   1   0   0      400.00       40.00    1    1.0000   30.0000    0.9000    0.1000\n";
  const auto padded = [](const std::string& text) {
    std::string out;
    for (const std::string& line : lines_of(text)) out += line + std::string(132 - line.size(), ' ') + "\n";
    return out;
  };
  struct Case {
    const char* what;
    std::string control, reflections;
    std::vector<std::string> messages;
    std::string reflex;  // what the .int holds
  };
  const Case cases[] = {
      {"type 0 without a cell", head + "WAVE 1.0\nHKL_T 0\n", "   1   0   0  100.00    5.00\n",
       {"  => UNIT CELL not GIVEN! Modify your input file."}, ""},
      {"type 1 without a wavelength", head + cell + "HKL_T 1\n", "1 0 0 100 5\n",
       {"  => WAVELENGTH not GIVEN! Modify your input file."}, ""},
      {"type 7 without a cell", head + "HKL_T 7\n", sxd_head + sxd_line,
       {"  => UNIT CELL not GIVEN! Modify your input file."}, ""},
      {"two reflections", head + cell + "WAVE 1.0\nHKL_T 1\n", "1 0 0 100 5\n0 1 0 90 5\n",
       {" => Total number of reflections read:      2",
        " => The number of reflections is TOO LOW! ... there is a problem!", " => Last read line: HKL_T 1"},
       ""},
      {"an empty reflection file", head + cell + "WAVE 1.0\nHKL_T 1\n", "",
       {" => The number of reflections is TOO LOW! ... there is a problem!", " => The file in.hkl is empty"}, ""},
      {"one SXD reflection", head + cell + "HKL_T 7\n", sxd_head + sxd_line,
       {" => Total number of reflections read:      1", " => The number of reflections is TOO LOW! ... there is a problem!"},
       padded(sxd_head)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Program_Run run = reduce_after("stop", c.control, c.reflections, "an earlier run\n");
    EXPECT_EQ(run.status, 1);
    for (const std::string& m : c.messages) EXPECT_NE(run.screen.find(m), std::string::npos) << m << "\n" << run.screen;
    const std::string listing = read_file(scratch_file("stop.out"));
    for (const std::string& m : c.messages) EXPECT_NE(listing.find(m + "\n"), std::string::npos) << m << "\n" << listing;
    EXPECT_EQ(read_file(scratch_file("stop.int")), c.reflex);
    EXPECT_EQ(read_file(scratch_file("stop.rej")), "");
  }
}

}  // namespace
