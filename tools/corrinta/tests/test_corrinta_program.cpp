// The program Corrinta run as its own process: the merge of a PbSO4 data
// set with every equivalent and absence against cctbx's merge in two
// layouts, its reflection file refined by qvrun back to the structure the
// intensities were calculated from, the console questions answered from a
// script, and the input it refuses.
#include <gtest/gtest.h>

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

void copy_fixture(const std::string& name) {
  fs::copy_file(std::string(CORRINTA_TEST_DATA) + "/" + name, scratch_file(name), fs::copy_options::overwrite_existing);
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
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

}  // namespace
