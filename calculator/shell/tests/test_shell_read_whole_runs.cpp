// A keyword file read whole runs its requests in the fixed order of its
// keywords, after all its lines have been read: the order of its lines does
// not matter, and every request of it is carried out, as the same lines run
// one by one carry it out, or said not to be run, which fails the run.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "suite_testing.h"
#include "tabulon_runs.h"

namespace {

namespace fs = std::filesystem;
using tabulon_runs::count_of;
using tabulon_runs::empty_folder;
using tabulon_runs::run_tabulon;

const fs::path lead_sulfate_reflections = fs::path(SUITE_TEST_DATA).parent_path().parent_path().parent_path().parent_path() /
                                          "tools" / "corrinta" / "tests" / "data" / "pbso4_all.hkl";

const std::string lead_sulfate_atoms =
    "ATOM Pb Pb 0.188 0.25 0.167 1.0\nATOM S S 0.063 0.25 0.686 0.5\nATOM O1 O 0.908 0.25 0.595 1.5\n";

// What a run shows from the start of its requests (the lines echoed while
// the file is read come before), the files it wrote with their contents, and
// its status.
struct Outcome {
  int status = 0;
  std::string requests;
  std::map<std::string, std::string> files;
};

Outcome run_in_scratch(const std::string& file, const std::string& lines, const std::string& reflections = "") {
  empty_folder();
  if (reflections.empty()) fs::copy_file(lead_sulfate_reflections, "pbso4_all.hkl");
  else std::ofstream("pbso4_all.hkl") << reflections;
  std::ofstream(file) << lines;
  Outcome o;
  o.status = run_tabulon({file});
  const std::string screen = suite_testing::read_file("screen.txt");
  o.requests = screen.substr(std::min(screen.find(std::string(68, '%')), screen.size()));
  for (const auto& entry : fs::directory_iterator("."))
    if (const std::string name = entry.path().filename().string();
        name != file && name != "pbso4_all.hkl" && name != "screen.txt" && name != "typed.txt" && name != "tabulon.log")
      o.files[name] = suite_testing::read_file(entry.path());
  return o;
}

// Each request with what it needs given on a line of its own, read whole in
// both orders: one result, the request's listing held as often as given,
// status 0, and the same listing as the lines run one by one, what it needs
// first. A request checked when its line was read was refused before what it
// needs (WRITE_WAVE before WAVE, DIST before CELL), a group, a reflection
// file or the atoms given after it took back what it asked (SG_INFO before
// SPGR, SHELL and SORT before FILE, BARY ALL before the ATOM lines), and a
// selection of reflections took its file's name from no reflection file.
TEST(ReadWholeRuns, TheOrderOfTheLinesDoesNotMatter) {
  const std::string cell = "CELL 8.48 5.398 6.958 90 90 90\n";
  const std::string structure = "SPGR P n m a\n" + lead_sulfate_atoms;
  const struct {
    const char* what;
    std::string common, request, need;
    std::string held;
    int times;
  } cases[] = {
      {"wavelength", "", "WRITE_WAVE\n", "WAVE 1.5406\n", "> WAVELENGTH (A):   1.54060", 1},
      {"Z", "", "WRITE_Z\n", "ZUNIT 4\n", "> Z unit number of molecular unit) =   4", 1},
      {"group", "", "WRITE_SG\n", "SPGR P n m a\n", "> HM symbol : P n m a", 2},
      {"formula", "", "WRITE_CHEM\n", "CHEM Pb S O4\nZUNIT 4\n", ". formula                                     : Pb S O4", 1},
      {"modulation vector", "", "WRITE_QVEC\n", "QVEC 0 0 0.5\n", "> Modulation wave vector Qvec =   0.00  0.00  0.50", 1},
      {"Niggli cell", "", "NIGGLI\n", cell, ">>> Niggli cell parameters:", 1},
      {"distance", structure, "DIST Pb S\n", cell, ". d(PB     - S     ) =", 1},
      {"distance placing an atom", structure, "DIST_X Pb S 0.5\n", cell, "> Coordinates of the new atom:", 1},
      {"angle", structure, "ANG O1 S Pb\n", cell, ". O1               - S                - PB               =   68.59 deg.", 1},
      {"anisotropic ADP", "", "THERM U_IJ 0.01 0.02 0.03 0 0 0\n", cell, ">> ANISOTROPIC THERMAL PARAMETERS CONVERSION:", 1},
      {"connectivity", "SPGR P n m a\n" + cell, "CONN S\n", lead_sulfate_atoms, "Distances less than  3.0000  to atom:   S", 1},
      {"centroid of all the atoms", cell + "SPGR P n m a\n", "BARY ALL\n", lead_sulfate_atoms,
       "centroid coordinates:    0.38633   0.25000   0.48267", 1},
      {"group information", cell, "SG_INFO\n", "SPGR P n m a\n", "=>  Hermann-Mauguin Symbol: P n m a", 1},
      {"group extinctions", cell, "SG_EXTI\n", "SPGR P n m a\n", ">>> Zonal reflections conditions for glide planes:", 1},
      {"shells", cell + "WAVE 0.71073\n", "SHELL D 0.8 1.5\n", "FILE pbso4_all.hkl NO_STAT\n",
       ">>> pbso4_all_shell_d.hkl file has been created.", 1},
      {"order", cell + "WAVE 0.71073\n", "SORT INT\n", "FILE pbso4_all.hkl NO_STAT\n",
       ">>> pbso4_all_sort_i.hkl file has been created.", 1},
      {"reflections of a rule", cell + "SPGR P n m a\n", "FIND_HKL_LIST -5 WRITE\n", "FILE pbso4_all.hkl NO_STAT\n",
       "> The pbso4_all_exti_m5.hkl file has been created.", 1},
      {"positive reflections", cell, "HKL_POS WRITE\n", "FILE pbso4_all.hkl NO_STAT\n",
       "> The pbso4_all_POS.hkl file has been created.", 1},
      // The group of the run is its SPGR line's; the system of RINT is its Rint's.
      {"Rint of a crystal system", cell + "WAVE 0.71073\n", "RINT ORTHO\n", "SPGR P n m a\nFILE pbso4_all.hkl NO_STAT\n",
       "... R_internal calculation in P 2 2 2 ...", 1},
      {"group of the run beside a Rint of a crystal system", cell + "WAVE 0.71073\n", "RINT ORTHO\n", "SPGR P n m a\nFILE pbso4_all.hkl NO_STAT\n",
       "> HM symbol : P n m a", 1},
  };
  suite_testing::in_scratch_dir here;
  for (const auto& c : cases) {
    const Outcome request_first = run_in_scratch("job.txt", c.common + c.request + c.need);
    const Outcome need_first = run_in_scratch("job.txt", c.common + c.need + c.request);
    EXPECT_EQ(request_first.status, 0) << c.what << "\n" << request_first.requests;
    EXPECT_EQ(need_first.status, 0) << c.what;
    EXPECT_EQ(request_first.requests, need_first.requests) << c.what;
    EXPECT_EQ(request_first.files, need_first.files) << c.what;
    EXPECT_EQ(count_of(request_first.requests, c.held), c.times) << c.what << ": " << c.held << "\n" << request_first.requests;
    const Outcome one_by_one = run_in_scratch("job.cfl", c.common + c.need + c.request);
    EXPECT_EQ(one_by_one.status, 0) << c.what;
    EXPECT_NE(suite_testing::read_file("screen.txt").find(c.held), std::string::npos) << c.what << ": " << c.held;
  }
}

// Several selections of the reflections written by one keyword file read
// whole each go to a file of their own, named after the reflection file, as
// the same lines run one by one give them: every reflection of the file that
// meets the selection's criterion, where they all went to the last one's file
// (data_NEG.hkl, an empty data_exti_m5.hkl) and every message named it.
TEST(ReadWholeRuns, EachSelectionOfTheReflectionsHasItsOwnFile) {
  const std::string lines = "CELL 8.48 5.398 6.958 90 90 90\nSPGR P n m a\nFILE pbso4_all.hkl NO_STAT\n"
                            "HKL_POS WRITE\nHKL_NEG WRITE\nABSENT_HKL WRITE ALL\nFIND_HKL_LIST -5 WRITE SUPPRESS\n";
  // The reflections with the intensity of every 20th made negative; the
  // positive ones by the default criterion, F2 >= 3 sigma(F2), and the negative ones.
  std::string reflections;
  int positive = 0, negative = 0, all = 0;
  {
    std::ifstream in(lead_sulfate_reflections);
    for (std::string line; std::getline(in, line) && line.size() >= 28;) {
      double f2 = std::stod(line.substr(12, 8));
      const double sigma = std::stod(line.substr(20, 8));
      if (++all % 20 == 0) {
        f2 = -f2;
        char field[16];
        std::snprintf(field, sizeof field, "%8.2f", f2);
        line.replace(12, 8, field);
      }
      reflections += line + "\n";
      positive += f2 >= 0.01 && f2 >= 3.0 * sigma;
      negative += f2 <= 0.0;
    }
  }
  ASSERT_GT(positive, 1000);
  ASSERT_GT(negative, 10);
  suite_testing::in_scratch_dir here;
  const Outcome one_by_one = run_in_scratch("job.cfl", lines, reflections);
  const Outcome read_whole = run_in_scratch("job.txt", lines, reflections);
  EXPECT_EQ(read_whole.status, 0) << read_whole.requests;
  const std::vector<std::string> names = {"pbso4_all_POS.hkl", "pbso4_all_NEG.hkl", "pbso4_all_ABSENT.hkl",
                                          "pbso4_all_exti_m5.hkl", "pbso4_all_suppress_exti_m5.hkl"};
  for (const std::string& name : names) {
    ASSERT_TRUE(read_whole.files.contains(name)) << name;
    EXPECT_EQ(read_whole.files.at(name), one_by_one.files.at(name)) << name;
    EXPECT_EQ(count_of(read_whole.requests, "> The " + name + " file has been created."), 1) << name;
  }
  EXPECT_EQ(count_of(read_whole.files.at("pbso4_all_POS.hkl"), "\n"), positive);
  EXPECT_EQ(count_of(read_whole.files.at("pbso4_all_NEG.hkl"), "\n"), negative);
  EXPECT_GT(count_of(read_whole.files.at("pbso4_all_ABSENT.hkl"), "\n"), 0);
  EXPECT_EQ(count_of(read_whole.files.at("pbso4_all_exti_m5.hkl"), "\n") +
                count_of(read_whole.files.at("pbso4_all_suppress_exti_m5.hkl"), "\n"),
            all);
}

// The requests that a keyword file read whole had no step for and passed
// over without a word: UB_MAT lists the matrix and the cell it gives;
// REF_SUPERNOVA, REF_XCALIBUR and REF_ABS_CRYSALIS write their items into the
// CIF results with ACTA, and every REF keyword without it lists them, as they
// do typed; WRITE_BEAM lists the beam without a BEAM line (X-rays).
TEST(ReadWholeRuns, RequestsOfNoStepRunAsTheyDoLineByLine) {
  const struct {
    const char* what;
    std::string lines;
    std::vector<std::string> held;
  } cases[] = {
      {"orientation matrix", "UB_MAT 0.2 0 0 0 0.16667 0 0 0 0.142857\n",
       {"UB_matrix 11 12 13:     0.20000    0.00000    0.00000",
        "=> Direct     cell dimensions:      5.00000     5.99988     7.00001      90.0000  90.0000  90.0000"}},
      {"references of a SuperNova", "ACTA\nCELL 5 6 7\nREF_SUPERNOVA\n", {"tabulon.cif"}},
      {"references of an Xcalibur", "ACTA\nCELL 5 6 7\nREF_XCALIBUR\n", {"tabulon.cif"}},
      {"references of a CrysAlis absorption correction", "ACTA\nCELL 5 6 7\nREF_ABS_CRYSALIS\n", {"tabulon.cif"}},
      {"listing of the references of a diffractometer", "REF_APEX\n", {"DATA COLLECTION"}},
      {"listing of the references of a SuperNova", "REF_SUPERNOVA\n", {"DATA COLLECTION"}},
      {"listing of an absorption correction", "REF_ABS_CRYSALIS\n", {"ABSORPTION CORRECTION"}},
      {"listing of the programs of a data reduction", "REF_EVAL\n", {"COMPUTER PROGRAMS USED"}},
      {"beam of no BEAM line", "WRITE_BEAM\n", {"> Incident radiation beam : X-rays"}},
  };
  suite_testing::in_scratch_dir here;
  for (const auto& c : cases) {
    const Outcome one_by_one = run_in_scratch("job.cfl", c.lines);
    const Outcome read_whole = run_in_scratch("job.txt", c.lines);
    EXPECT_EQ(read_whole.status, 0) << c.what << "\n" << read_whole.requests;
    for (const std::string& text : c.held) {
      if (text == "tabulon.cif") {
        // The items of the references, the same whichever way the file was run.
        ASSERT_TRUE(read_whole.files.contains(text)) << c.what;
        const std::vector<std::string> items = {"_diffrn_measurement_device_type", "_diffrn_detector",
                                                "_exptl_absorpt_correction_type", "_exptl_absorpt_process_details"};
        const std::string from_file = tabulon_runs::lines_holding(read_whole.files.at(text), items);
        EXPECT_FALSE(from_file.empty()) << c.what << "\n" << read_whole.files.at(text);
        EXPECT_EQ(from_file, tabulon_runs::lines_holding(one_by_one.files.at(text), items)) << c.what;
      } else {
        EXPECT_NE(read_whole.requests.find(text), std::string::npos) << c.what << ": " << text << "\n" << read_whole.requests;
      }
    }
  }
}

// A request that the fixed order runs once, asked again on a later line of
// a keyword file read whole with other arguments: the earlier line is said
// not to be run and the run fails, where the last line's request took its
// place without a word; the same line twice is one request. Values and
// reflections of lines of their own (THETA, STL, ...) are all converted, as
// the lines run one by one convert them.
TEST(ReadWholeRuns, AnEarlierLineOfARequestRunOnceIsSaidNotToBeRun) {
  const std::string structure = "CELL 8.48 5.398 6.958 90 90 90\nWAVE 1.5406\nSPGR P n m a\n" + lead_sulfate_atoms +
                                "FILE pbso4_all.hkl NO_STAT\n";
  const struct {
    std::string earlier, later;
    const char* step;
  } cases[] = {
      {"FIND_HKL 1 1 1", "FIND_HKL 2 0 0", "FIND_HKL"},
      {"MAT -c b a", "MAT b a -c", "MAT"},
      {"GEN_HKL STL_MIN=0 STL_MAX=0.2 OUT", "&PDP", "GEN_HKL"},
      {"LST_ATOMS CART", "LST_ATOMS", "LST_ATOMS"},
      {"CONN S", "CONN Pb", "CONN"},
      {"FILE pbso4_all.hkl OUT_10", "FILE pbso4_all.hkl NO_STAT", "FILE"},
      {"RINT ORTHO", "RINT", "RINT"},
  };
  suite_testing::in_scratch_dir here;
  for (const auto& c : cases) {
    const Outcome twice = run_in_scratch("job.txt", structure + c.earlier + "\n" + c.later + "\n");
    const std::string screen = suite_testing::read_file("screen.txt");
    EXPECT_EQ(twice.status, 1) << c.earlier;
    EXPECT_EQ(count_of(screen, " > " + c.earlier + " is not run in a keyword file read whole: its one " + c.step +
                                   " step runs the request of the last line, " + c.later + "\n"),
              1)
        << c.earlier << "\n" << screen;
    const Outcome same = run_in_scratch("job.txt", structure + c.later + "\n" + c.later + "\n");
    EXPECT_EQ(suite_testing::read_file("screen.txt").find("is not run"), std::string::npos) << c.later;
  }
  // A later line that asks for nothing (PDP outside expert mode) leaves the earlier request.
  run_in_scratch("job.txt", structure + "GEN_HKL STL_MIN=0 STL_MAX=0.2 OUT\nPDP\n");
  EXPECT_EQ(suite_testing::read_file("screen.txt").find("is not run"), std::string::npos);
  const std::string values = "CELL 5 6 7 90 90 90\nWAVE 1.5406\nTHETA 20\nTHETA 30 40\nSTL 0.3\nSTL 0.4\n";
  const Outcome read_whole = run_in_scratch("job.txt", values);
  EXPECT_EQ(read_whole.status, 0) << read_whole.requests;
  const Outcome one_by_one = run_in_scratch("job.cfl", values);
  for (const char* value : {"20.0000", "30.0000", "40.0000", "0.30000", "0.40000"}) {
    EXPECT_EQ(count_of(read_whole.requests, value), count_of(suite_testing::read_file("screen.txt"), value)) << value;
    EXPECT_GT(count_of(read_whole.requests, value), 0) << value << "\n" << read_whole.requests;
  }
}

// What a run shows of its requests without the closing note of a failed run.
std::string without_failure_note(std::string requests) {
  const std::string note =
      "   \n     A request of the run could not be carried out, as said above: the run ends in failure.\n   \n";
  if (const std::size_t at = requests.find(note); at != std::string::npos) requests.erase(at, note.size());
  return requests;
}

// A line of a request that the fixed order has no step for is not run, and
// changes nothing of what the steps run, on whichever line it stands: MERGE
// leaves the group of the run its SPGR line's (the 132 reflections of the
// lead sulfate data that cctbx finds absent in P n m a violate it), where a
// MERGE after SPGR gave the group of its Laue class and no violation; EQUIV
// leaves FIND_HKL the reflection of its own line, where an EQUIV after it
// gave its own. The file without the line gives the same result.
TEST(ReadWholeRuns, ALineOfNoStepChangesNothingTheStepsRun) {
  const std::string cell = "CELL 8.48 5.398 6.958 90 90 90\nWAVE 1.5406\n";
  const struct {
    const char* what;
    std::string before, no_step, after;
    const char* held;
  } cases[] = {
      {"group of a MERGE", "SPGR P n m a\nFILE pbso4_all.hkl NO_STAT\n", "MERGE mono\n", "ABSENT_HKL ALL\n",
       ">> Systematic absence violations:             132\n"},
      {"group of a MERGE of a Laue class", "SPGR P n m a\nFILE pbso4_all.hkl NO_STAT\n", "MERGE -1\n",
       "ABSENT_HKL ALL\n", ">> Systematic absence violations:             132\n"},
      {"reflection of an EQUIV", "SPGR P n m a\nFILE pbso4_all.hkl NO_STAT\n", "EQUIV 1 2 3\n", "FIND_HKL 1 1 2 EQUIV\n",
       "... Search for reflections:    1   1   2\n"},
  };
  suite_testing::in_scratch_dir here;
  for (const auto& c : cases) {
    const Outcome without = run_in_scratch("job.txt", cell + c.before + c.after);
    ASSERT_EQ(without.status, 0) << c.what << "\n" << without.requests;
    EXPECT_EQ(count_of(without.requests, c.held), 1) << c.what << "\n" << without.requests;
    for (const std::string& lines : {cell + c.no_step + c.before + c.after, cell + c.before + c.no_step + c.after,
                                     cell + c.before + c.after + c.no_step}) {
      const Outcome o = run_in_scratch("job.txt", lines);
      const std::string keyword = c.no_step.substr(0, c.no_step.find(' '));
      EXPECT_EQ(o.status, 1) << c.what;
      EXPECT_EQ(count_of(suite_testing::read_file("screen.txt"), " > " + keyword + " is not run in a keyword file read whole"), 1)
          << c.what;
      EXPECT_EQ(without_failure_note(o.requests), without.requests) << c.what << "\n" << lines;
      EXPECT_EQ(o.files, without.files) << c.what;
    }
  }
}

// A refused line of a request that the fixed order runs once leaves the
// request of the line before it, which runs as the note on the earlier lines
// says: FIND_HKL 2 0 0, FIND_HKL 1 1 0 and a FIND_HKL of two indices search
// 1 1 0, where the refused line took back the request and nothing was
// searched. So for each request of one step; the run fails for the refused
// line, and lists what the file without it lists.
TEST(ReadWholeRuns, ARefusedLineLeavesTheRequestOfTheLineBeforeIt) {
  const std::string structure = "CELL 8.48 5.398 6.958 90 90 90\nWAVE 1.5406\nSPGR P n m a\n" + lead_sulfate_atoms +
                                "FILE pbso4_all.hkl NO_STAT\n";
  const struct {
    std::string taken, refused;
  } cases[] = {
      {"FIND_HKL 2 0 0\nFIND_HKL 1 1 0", "FIND_HKL 1 1"},
      {"FIND_HKL 1 1 0", "FIND_HKL 1 X 0"},
      {"MAT -c b a", "MAT 1 2"},
      {"MAT -c b a", "MAT #50"},
      {"THERM BISO 1.5", "THERM U_IJ 0.01"},
      {"GEN_HKL STL_MIN=0 STL_MAX=0.2 OUT", "GEN_HKL STL_MIN=0.1"},
      {"MENDEL Fe", "MENDEL"},
      {"FIND_HKL_LIST -5", "FIND_HKL_LIST 40"},
      {"UB_MAT 0.2 0 0 0 0.16667 0 0 0 0.142857", "UB_MAT 1 2 3"},
      {"FILE pbso4_all.hkl NO_STAT", "FILE"},
  };
  suite_testing::in_scratch_dir here;
  for (const auto& c : cases) {
    const Outcome taken = run_in_scratch("job.txt", structure + c.taken + "\n");
    const Outcome refused = run_in_scratch("job.txt", structure + c.taken + "\n" + c.refused + "\n");
    EXPECT_EQ(refused.status, 1) << c.refused;
    EXPECT_EQ(without_failure_note(refused.requests), without_failure_note(taken.requests)) << c.refused;
    EXPECT_EQ(refused.files, taken.files) << c.refused;
  }
  const Outcome three = run_in_scratch("job.txt", structure + "FIND_HKL 2 0 0\nFIND_HKL 1 1 0\nFIND_HKL 1 1\n");
  const std::string screen = suite_testing::read_file("screen.txt");
  EXPECT_EQ(count_of(screen, " > FIND_HKL 2 0 0 is not run in a keyword file read whole: its one FIND_HKL step runs "
                             "the request of the last line, FIND_HKL 1 1 0\n"),
            1)
      << screen;
  EXPECT_EQ(count_of(three.requests, "... Search for reflections:    1   1   0 (forbidden reflection)\n"), 1) << three.requests;
  EXPECT_EQ(count_of(three.requests, "... Search for reflections:"), 1);
  // Typed in that order, each line runs at once: the refused one searches nothing.
  const Outcome one_by_one = run_in_scratch("job.cfl", structure + "FIND_HKL 2 0 0\nFIND_HKL 1 1 0\nFIND_HKL 1 1\n");
  const std::string typed = suite_testing::read_file("screen.txt");
  EXPECT_EQ(count_of(typed, "... Search for reflections:"), 2) << typed;
  EXPECT_LT(typed.find("Search for reflections:    1   1   0"), typed.find("Warning: 3 arguments are mandatory"));
}

// HKL and SF_HKL hold their reflections apart: in a keyword file read whole
// the d-spacing of HKL 1 1 1 is listed beside the structure factor of
// SF_HKL 2 0 0, where the second took the first's place in one list.
TEST(ReadWholeRuns, ReflectionsOfHklAndSfHklAreTheirOwn) {
  suite_testing::in_scratch_dir here;
  const Outcome o = run_in_scratch("job.txt", "CELL 8.48 5.398 6.958 90 90 90\nSPGR P n m a\nWAVE 1.5406\n" +
                                                  lead_sulfate_atoms + "HKL 1 1 1\nSF_HKL 2 0 0\n");
  EXPECT_EQ(o.status, 0);
  EXPECT_NE(o.requests.find("1.00   1.00   1.00              3.8102"), std::string::npos) << o.requests;
  EXPECT_NE(o.requests.find("      1      2   0   0"), std::string::npos) << o.requests;
  EXPECT_EQ(o.requests.find("2.00   0.00   0.00              4.2400"), std::string::npos) << o.requests;
}

// A file's kind is its last extension: r.v2.cfl runs its lines one by one as
// r.cfl does, and a SHELX file x.v1.res named on the command line is read as
// x.res is, where the text after the first "." (v2.cfl, v1.res) made the one
// a keyword file read whole and the other no known kind.
TEST(ReadWholeRuns, AFilesKindIsItsLastExtension) {
  suite_testing::in_scratch_dir here;
  const std::string lines = "CELL 5 6 7 90 90 90\nATOM C1 C 0 0 0\nATOM C2 C 0.3 0 0\nDIST C1 C2\nDIST C1 C2\nPLANE C1 C2 C1\n";
  const Outcome plain = run_in_scratch("r.cfl", lines);
  const std::string plain_screen = suite_testing::read_file("screen.txt");
  const Outcome dotted = run_in_scratch("r.v2.cfl", lines);
  const std::string dotted_screen = suite_testing::read_file("screen.txt");
  EXPECT_EQ(dotted.status, plain.status);
  EXPECT_EQ(count_of(dotted_screen, ">> Input command:"), 6) << dotted_screen;
  EXPECT_EQ(count_of(dotted_screen, ". d(C1     - C2    ) =    1.50000 A"), count_of(plain_screen, ". d(C1     - C2    ) =    1.50000 A"));
  EXPECT_EQ(dotted_screen.find("is not run in a keyword file read whole"), std::string::npos) << dotted_screen;
  const std::string res = suite_testing::read_file(fs::path(SUITE_TEST_DATA).parent_path().parent_path().parent_path() / "io" /
                                                  "tests" / "data" / "readers" / "special.res");
  const Outcome shelx = run_in_scratch("x.res", res);
  const std::string as_res = suite_testing::read_file("screen.txt");
  const Outcome shelx_dotted = run_in_scratch("x.v1.res", res);
  const std::string as_dotted = suite_testing::read_file("screen.txt");
  EXPECT_EQ(shelx_dotted.status, shelx.status) << as_dotted;
  for (const char* line : {">> SPACE GROUP : C 1 2/c 1", "1 Ca1  Ca     0.00000   0.30110   0.25000"}) {
    EXPECT_NE(as_res.find(line), std::string::npos) << line << "\n" << as_res;
    EXPECT_NE(as_dotted.find(line), std::string::npos) << line << "\n" << as_dotted;
  }
  EXPECT_EQ(as_dotted.find("Unknown"), std::string::npos) << as_dotted;
}

}  // namespace
