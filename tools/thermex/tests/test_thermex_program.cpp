// Thermex run as a program on input files of its own, in a scratch directory.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "suite_testing.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs Thermex in the scratch directory with the arguments, its standard
// input from the text and its standard output into console.txt; the exit status.
int run_thermex(const std::vector<std::string>& args, const std::string& input = "\n") {
  const fs::path dir = suite_testing::scratch_path();
  std::ofstream(dir / "stdin.txt") << input;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, (dir / "stdin.txt").c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, (dir / "console.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> argv_text{THERMEX_PROGRAM};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  suite_testing::in_scratch_dir here;
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, THERMEX_PROGRAM, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string console() { return read_file(suite_testing::scratch_path() / "console.txt"); }

// The fixture written into the scratch directory with some lines replaced.
void write_fixture(const std::string& name, const std::string& as,
                   const std::vector<std::pair<std::string, std::string>>& replacements = {}) {
  std::string text = read_file(fs::path(SUITE_TEST_DATA) / name);
  for (const auto& [from, to] : replacements) {
    const std::size_t p = text.find(from);
    ASSERT_NE(p, std::string::npos) << from;
    text.replace(p, from.size(), to);
  }
  std::ofstream(suite_testing::scratch_path() / as) << text;
}

// The number that follows a text in a console or listing.
double number_after(const std::string& text, const std::string& label) {
  const std::size_t p = text.find(label);
  if (p == std::string::npos) return 1.0e30;
  return std::stod(text.substr(p + label.size()));
}

}  // namespace

TEST(ThermexProgram, AnnealsLeadSulphateToTheKnownMinimum) {
  // The cost of the known structure: the annealing starting from the given
  // positions reports it as its initial cost.
  write_fixture("pbso4.cfl", "known.cfl",
                {{"INITCON   random", "INITCON"}, {"TEMPARM   3.0  0.85  16", "TEMPARM   3.0  0.85  1"},
                 {"ALGOR_T   0  1  8  0  0.01", "ALGOR_T   0  1  2  0  0.01"}});
  ASSERT_EQ(run_thermex({"known"}), 0) << console();
  const double known = number_after(console(), " => Initial configuration cost:");
  ASSERT_LT(known, 20.0);

  write_fixture("pbso4.cfl", "pbso4.cfl");
  ASSERT_EQ(run_thermex({"pbso4.cfl"}), 0) << console();
  const std::string out = console();
  EXPECT_NE(out.find(" Normal End of: PROGRAM FOR OPTIMIZING X-TAL STRUCTURES"), std::string::npos);
  const double found = number_after(out, " -> Best Solution Cost (before eventual local optimization)=");
  EXPECT_LE(found, known + 0.5) << "known minimum " << known;

  const fs::path dir = suite_testing::scratch_path();
  for (const char* file : {"pbso4.out", "pbso4_sol.cfl", "pbso4_gen.cif", "pbso4.vesta", "pbso4.tdw"})
    EXPECT_TRUE(fs::exists(dir / file)) << file;
  // The sulphate group keeps its S-O distances.
  const std::string listing = read_file(dir / "pbso4.out");
  const std::regex restraint(R"(\n +[1-4] +S +O\S* +1\.47300 +(\d\.\d+))");
  int restraints = 0;
  for (std::sregex_iterator i(listing.begin(), listing.end(), restraint), end; i != end; ++i, ++restraints)
    EXPECT_NEAR(std::stod((*i)[1]), 1.473, 0.05);
  EXPECT_EQ(restraints, 4);
  const std::string solution = read_file(dir / "pbso4_sol.cfl");
  EXPECT_NE(solution.find("Best Configuration found by Simanneal_Gen,  cost="), std::string::npos);
  // The viewer files carry the drawing instructions of TDW_CMD.
  const std::string vesta = read_file(dir / "pbso4.vesta");
  EXPECT_NE(vesta.find("\nBOUND\n -0.2 1.2 -0.2 1.2 -0.2 1.2\n"), std::string::npos) << vesta;
  EXPECT_NE(vesta.find("\n  1  S O 0.0 1.8  0  1  1  0  1\n"), std::string::npos) << vesta;
  EXPECT_NE(vesta.find("\nPOLYS  1"), std::string::npos);
  const std::string tdw = read_file(dir / "pbso4.tdw");
  EXPECT_NE(tdw.find("SPACEG P n m a"), std::string::npos) << tdw;
  EXPECT_NE(tdw.find("\nPOLY S\n!\n"), std::string::npos) << tdw;
}

TEST(ThermexProgram, SameSeedSameSolution) {
  const std::vector<std::pair<std::string, std::string>> short_run = {{"TEMPARM   3.0  0.85  16", "TEMPARM   3.0  0.85  2"}};
  write_fixture("pbso4.cfl", "a.cfl", short_run);
  write_fixture("pbso4.cfl", "b.cfl", short_run);
  ASSERT_EQ(run_thermex({"a"}), 0) << console();
  ASSERT_EQ(run_thermex({"b"}), 0) << console();
  const fs::path dir = suite_testing::scratch_path();
  const std::string a = read_file(dir / "a_sol.cfl");
  EXPECT_FALSE(a.empty());
  EXPECT_EQ(a, read_file(dir / "b_sol.cfl"));
}

TEST(ThermexProgram, SeveralConfigurationsGiveOneFileEach) {
  write_fixture("pbso4.cfl", "multi.cfl",
                {{"TEMPARM   3.0  0.85  16", "TEMPARM   3.0  0.85  2"}, {"ALGOR_T   0  1  8  0  0.01", "ALGOR_T   0  3  4  0  0.01"}});
  ASSERT_EQ(run_thermex({"multi"}), 0) << console();
  const fs::path dir = suite_testing::scratch_path();
  for (const char* file : {"multi_sol01.cfl", "multi_sol02.cfl", "multi_sol03.cfl"})
    EXPECT_TRUE(fs::exists(dir / file)) << file;
  EXPECT_FALSE(fs::exists(dir / "multi_sol.cfl"));
  EXPECT_NE(read_file(dir / "multi_sol02.cfl").find("Configuration # 2 found by SimAnneal_MultiConf"), std::string::npos);
}

TEST(ThermexProgram, FailuresEndNonZeroWithTheirMessage) {
  EXPECT_EQ(run_thermex({"nothere"}), 1);
  EXPECT_NE(console().find(" File: nothere.cif (or .cfl) does'nt exist!"), std::string::npos);
  EXPECT_NE(console().find(" => Press <Enter> to finish ..."), std::string::npos);

  write_fixture("pbso4.cfl", "nosa.cfl", {{"SIM_ANN", "! no annealing block"}});
  EXPECT_EQ(run_thermex({"nosa"}), 1);
  EXPECT_NE(console().find(" => Error setting Simulated Annealing conditions"), std::string::npos);
  EXPECT_NE(console().find(" => No Simulated Annealing conditions in input file"), std::string::npos);

  // A blank answer to the prompt ends the program at once.
  EXPECT_EQ(run_thermex({}, "\n"), 0);
  EXPECT_NE(console().find(" => Code of the file xx.cfl (give xx): "), std::string::npos);
  EXPECT_EQ(console().find("Press <Enter>"), std::string::npos);
}
