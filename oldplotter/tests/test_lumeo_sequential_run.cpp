// lumeo's sequential refinement run as the program, driven by its event script:
// the suite's refinement program refines a copy of the PbSO4 control file
// against a numbered series of copies of its pattern, lumeo puts the starting
// control file back, keeps the refined one, writes the script of the run and
// plots the summary the refinement program wrote.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "suite_testing.h"

namespace {

namespace fs = std::filesystem;

// Runs lumeo in dir on its script.txt (QUARVEL the folder shared when given); its exit status.
int run_lumeo(const fs::path& dir, const fs::path& shared = {}) {
  suite_testing::in_scratch_dir here;
  fs::current_path(dir);
  std::vector<std::string> set = {"GUI_EVENT_SCRIPT=" + (dir / "script.txt").string(), "LUMEO=" + dir.string(),
                                  "HOME=" + dir.string()};
  if (!shared.empty()) set.push_back("QUARVEL=" + shared.string());
  return suite_testing::run_program(LUMEO_PROGRAM, {},
                                    {.output = (dir / "output.txt").string(), .set = set, .timeout_seconds = 60});
}

TEST(LumeoSequentialRun, TheSeriesIsRefinedAndItsSummaryPlotted) {
  const fs::path dir = suite_testing::scratch_path() / "sequential_run";
  const fs::path shared = dir / "qvs";
  fs::remove_all(dir);
  fs::create_directories(shared);
  // The PbSO4 control file (scale, zero point and background refined to
  // convergence), data files 1 and 2 of 1 to 3: each job starts from the last.
  fs::copy_file(fs::path(LUMEO_EXAMPLES) / "pbso4" / "pbso4.pcr", dir / "pbso4.pcr");
  const std::string control = suite_testing::read_file(dir / "pbso4.pcr");
  for (const char* copy : {"pb1.CWN", "pb2.CWN"})
    fs::copy_file(fs::path(LUMEO_EXAMPLES) / "pbso4" / "PBSO4.CWN", dir / copy);
  // The summary of an earlier series, which the refinement program would add to.
  std::ofstream(dir / "pbso4.seq") << "NEW_REFINEMENT an earlier series\n";
  std::ofstream(shared / "quarvel.dir") << "/nowhere/\nold\n";
  std::ofstream(dir / "lumeo.set") << "[OPTIONS]\n write_log_file = y\n[RUN PROGRAMS]\n Quarvel = " << QVRUN_PROGRAM
                                   << "    ! Quarvel program\n";
  const std::string seq = "\"Sequential mode of Quarvel:\"", note = "\"Lumeo message: Sequential Quarvel:\"";
  const std::string picked = "\"SEQ file: pbso4.seq\"";
  std::ofstream(dir / "script.txt") << "timeout 30\n"
                                       "wait window 0\n"
                                       "command 0 918\n"
                                       "file "
                                    << (dir / "pbso4.pcr").string() << "\ntext " << seq << " 4 pb.CWN\ntext " << seq
                                    << " 8 3\ncheck " << seq << " 9\ncheck " << seq << " 19\nbutton " << seq
                                    << " 25\nbutton " << note << " 1\nbutton " << note << " 1\n"
                                    // Background left out, the scale (7) ticked; no temperatures: file order.
                                    << "button \"Lumeo \\ Plot of SEQ file parameters:\" 2\ncheck " << picked
                                    << " 7\nbutton " << picked << " 12\nbutton \"Lumeo message:\" 1\n"
                                    << "command 0 16385\nbutton \"Lumeo message:\" 1\nwait exit\n";
  const int status = run_lumeo(dir, shared);
  ASSERT_EQ(status, 0) << suite_testing::read_file(dir / "output.txt");
  const std::string log = suite_testing::read_file(dir / "lumeo.log");
  EXPECT_NE(log.find(" > pbso4.seq read: 7 curves of 2 refinements\n"), std::string::npos) << log;
  const std::string summary = suite_testing::read_file(dir / "pbso4.seq");
  EXPECT_EQ(summary.find("an earlier series"), std::string::npos) << "the old summary was deleted before the run";
  EXPECT_NE(summary.find("NEW_REFINEMENT       pb2\n"), std::string::npos) << summary;
  // The profiles of both data files kept; the control file is the starting one again, the
  // refined one kept aside.
  EXPECT_TRUE(fs::exists(dir / "pb1.prf") && fs::exists(dir / "pb2.prf"));
  EXPECT_EQ(suite_testing::read_file(dir / "pbso4.pcr"), control);
  EXPECT_EQ(suite_testing::read_file(dir / "pbso4_save.pcr"), control);
  const std::string refined = suite_testing::read_file(dir / "pbso4_final.pcr");
  EXPECT_NE(refined, control);
  EXPECT_NE(refined.find("! Current global Chi2"), std::string::npos) << refined;
  EXPECT_EQ(suite_testing::read_file(dir / "SEQ_pbso4.bat"),
            "\"" + std::string(QVRUN_PROGRAM) + "\" seq pbso4 pb.CWN        1        3 y n n n n\n");
  EXPECT_EQ(suite_testing::read_file(shared / "quarvel.dir"), dir.string() + "/\npbso4\n");
}

TEST(LumeoSequentialRun, AReflectionIsSteppedAlongTheSeries) {
  const fs::path dir = suite_testing::scratch_path() / "sequential_hkl";
  fs::remove_all(dir);
  fs::create_directories(dir);
  {
    std::ofstream out(dir / "run_qvseq.hkl");
    out << "# Sequential Quarvel: \n# Number of data files:     2\n";
    for (int k = 1; k <= 2; ++k)
      out << "#\n#  PCR file: run.pcr\n#  DAT file: run" << k << ".dat\n#  HKL file: run" << k
          << "_1.hkl\n Pattern#  1\n    2    0 " << 100 * k << ".0\n"
          << "   1   0   0   0    2        100.000          1.000       20.000       0.1000\n"
          << "   0   2   0   0    2        200.000          2.000       40.000       0.2000\n";
  }
  std::ofstream(dir / "lumeo.set") << "[OPTIONS]\n write_log_file = y\n";
  std::ofstream(dir / "script.txt") << "timeout 30\nwait window 0\ncommand 0 920\nfile "
                                    << (dir / "run_qvseq.hkl").string()
                                    << "\nbutton \"Select reflexion to plot:\" 7\n"
                                       "command 0 2014\ncommand 0 2014\ncommand 0 2013\n"
                                       "command 0 16385\nbutton \"Lumeo message:\" 1\nwait exit\n";
  const int status = run_lumeo(dir);
  ASSERT_EQ(status, 0) << suite_testing::read_file(dir / "output.txt");
  // The first reflection, the second, no step past the last, then the first again.
  const std::string log = suite_testing::read_file(dir / "lumeo.log");
  const std::string first = "intensity of (   1   0   0)\n", second = " > intensity of (   0   2   0)\n";
  const auto a = log.find("run_qvseq.hkl: " + first), b = log.find(second), c = log.find(" > " + first);
  ASSERT_NE(a, std::string::npos) << log;
  ASSERT_NE(b, std::string::npos) << log;
  ASSERT_NE(c, std::string::npos) << log;
  EXPECT_TRUE(a < b && b < c) << log;
  EXPECT_EQ(log.find(second, b + 1), std::string::npos) << "no step past the last reflection";
}

// The distances of a series: the refinement program computes the bond distances of the refined
// PbSO4 structure for every data file, lumeo gathers them into the phase's distance list, plots
// the chosen distance along the series and steps to the next and previous ones.
TEST(LumeoSequentialRun, ADistanceIsSteppedAlongTheSeries) {
  const fs::path dir = suite_testing::scratch_path() / "sequential_dis";
  const fs::path shared = dir / "qvs";
  fs::remove_all(dir);
  fs::create_directories(shared);
  // One cycle, Pb and S x and z refined, distances up to 3 Å computed (Jdi 3):
  // the jobs stop before they converge, which lumeo says.
  {
    std::ifstream in(fs::path(LUMEO_EXAMPLES) / "pbso4" / "pbso4.pcr");
    std::ofstream out(dir / "pbso4.pcr");
    std::string previous;
    for (std::string line; std::getline(in, line); previous = line) {
      if (line.rfind(" 25  0.10", 0) == 0) line.replace(0, 3, "  1");
      if (line.rfind("   5   0   0   0   0   0   0       1213.0400   0   0", 0) == 0) {
        out << line.substr(0, line.size() - 1) << "1\n!Jvi Jdi Hel Sol Mom Ter  N_Domains\n   0   3   0   0   0   0   0\n";
        continue;
      }
      if (line.rfind("P n m a", 0) == 0) out << "! Max_dst(dist) (angles)  Bond-Valence Calc.\n      3.0000      0.0000        NOB\n";
      if ((previous.rfind("Pb ", 0) == 0 || previous.rfind("S  ", 0) == 0) && line.rfind("                  0.00", 0) == 0)
        line = "                  1.00     0.00     1.00" + line.substr(41);
      out << line << "\n";
    }
  }
  for (const char* copy : {"pb1.CWN", "pb2.CWN"})
    fs::copy_file(fs::path(LUMEO_EXAMPLES) / "pbso4" / "PBSO4.CWN", dir / copy);
  std::ofstream(shared / "quarvel.dir") << dir.string() << "/\npbso4\n";
  std::ofstream(dir / "lumeo.set") << "[OPTIONS]\n write_log_file = y\n[RUN PROGRAMS]\n Quarvel = " << QVRUN_PROGRAM
                                   << "    ! Quarvel program\n";
  const std::string seq = "\"Sequential mode of Quarvel:\"", pick = "\"Select calculated distance to plot for phase #1:\"";
  // Distances saved and plotted; the first distance of the list chosen, then previous (none), next,
  // next and previous.
  std::ofstream(dir / "script.txt") << "timeout 30\nwait window 0\ncommand 0 918\nfile "
                                    << (dir / "pbso4.pcr").string() << "\ntext " << seq << " 4 pb.CWN\ntext " << seq
                                    << " 8 2\ncheck " << seq << " 12\ncheck " << seq << " 15\nbutton " << seq
                                    << " 25\nbutton \"Lumeo warning :\" 1\noption " << pick << " 1 1\nbutton " << pick
                                    << " 4\n"
                                    << "command 0 2018\ncommand 0 2019\ncommand 0 2019\ncommand 0 2018\n"
                                    << "command 0 16385\nbutton \"Lumeo message:\" 1\nwait exit\n";
  const int status = run_lumeo(dir, shared);
  ASSERT_EQ(status, 0) << suite_testing::read_file(dir / "output.txt");
  // Pb's first neighbours: O1 and O2 in the same cell, O3 in the cell below (the Pb block of the
  // refinement program's distance table).
  const std::string log = suite_testing::read_file(dir / "lumeo.log");
  const auto a = log.find(" > pb_1_seq.dis written\n"), b = log.find(" > pb_1_seq.dis: distance (Pb   - O1_555)\n"),
             c = log.find(" > distance (Pb   - O2_555)\n"), d = log.find(" > distance (Pb   - O3_554)\n");
  ASSERT_TRUE(a != std::string::npos && b != std::string::npos && c != std::string::npos && d != std::string::npos)
      << log;
  EXPECT_TRUE(a < b && b < c && c < d) << log;
  EXPECT_NE(log.find(" > distance (Pb   - O2_555)\n", d), std::string::npos) << log;
  EXPECT_EQ(log.find(" > distance (Pb   - O1_555)"), std::string::npos) << "no step below the first";
  const std::string list = suite_testing::read_file(dir / "pb_1_seq.dis");
  EXPECT_EQ(list.rfind("# Sequential Quarvel: \n# Number of data files:     2\n", 0), 0u) << list.substr(0, 200);
}

}  // namespace
