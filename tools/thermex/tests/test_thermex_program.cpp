// Thermex run as a program on input files of its own, in a scratch directory.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "latx_geometry.h"
#include "latx_string_utilities.h"
#include "latx_structure_files.h"
#include "runtime_format.h"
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

// Runs the program in the scratch directory with the arguments, its standard
// input from the text and its standard output into console.txt; the exit status.
int run_program(const char* program, const std::vector<std::string>& args, const std::string& input = "\n") {
  const fs::path dir = suite_testing::scratch_path();
  std::ofstream(dir / "stdin.txt") << input;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, (dir / "stdin.txt").c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, (dir / "console.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> argv_text{program};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  suite_testing::in_scratch_dir here;
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs Thermex in the scratch directory on the code, no file it writes allowed
// beyond the size limit (bytes); standard output and error are returned
// through a pipe, so that the console is not limited itself.
int run_thermex_limited(const std::string& code, rlim_t limit, std::string& screen) {
  const fs::path dir = suite_testing::scratch_path();
  std::ofstream(dir / "stdin.txt") << "\n";
  const std::string dir_text = dir.string();
  const std::string input = (dir / "stdin.txt").string();
  std::string program = THERMEX_PROGRAM;
  std::string argument = code;
  char* argv[] = {program.data(), argument.data(), nullptr};
  int screen_pipe[2];
  if (pipe(screen_pipe) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    close(screen_pipe[0]);
    const int in = open(input.c_str(), O_RDONLY);
    if (in < 0 || chdir(dir_text.c_str()) != 0) _exit(127);
    dup2(in, 0);
    dup2(screen_pipe[1], 1);
    dup2(screen_pipe[1], 2);
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit r;
    getrlimit(RLIMIT_FSIZE, &r);
    r.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &r);
    execv(argv[0], argv);
    _exit(127);
  }
  close(screen_pipe[1]);
  if (pid < 0) {
    close(screen_pipe[0]);
    return -1;
  }
  screen.clear();
  std::array<char, 4096> buffer;
  for (ssize_t n; (n = read(screen_pipe[0], buffer.data(), buffer.size())) > 0;) screen.append(buffer.data(), n);
  close(screen_pipe[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int run_thermex(const std::vector<std::string>& args, const std::string& input = "\n") {
  return run_program(THERMEX_PROGRAM, args, input);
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

// A structure read from a CFL file.
struct Structure {
  latx_crystal_metrics::Cell_Type cell;
  latx_crystallographic_symmetry::Space_Group_Type spg;
  latx_atoms::Atom_List_Type atoms;
};

Structure read_structure(const fs::path& path) {
  Structure s;
  latx_structure_files::Read_Structure_File(path.string(), s.cell, s.spg, s.atoms, "CFL");
  EXPECT_FALSE(latx_structure_files::err_strfiles) << latx_structure_files::err_strfiles_mess;
  return s;
}

// The distance (angstrom) from x to the nearest point of the orbit of the
// reference position under the group and the lattice translations.
double distance_to_orbit(const Structure& s, const latx_math_3d::vec3<float>& reference,
                         const latx_math_3d::vec3<float>& x) {
  int mult = 0;
  latx::barray2<float> orbit;
  latx_crystallographic_symmetry::get_orbit(reference, s.spg, mult, orbit);
  double nearest = 1.0e30;
  for (int k = 1; k <= mult; ++k) {
    latx_math_3d::vec3<float> image{};
    for (int j = 0; j < 3; ++j) {
      const float p = orbit(j + 1, k);
      image[static_cast<std::size_t>(j)] = p + std::round(x[static_cast<std::size_t>(j)] - p);
    }
    nearest = std::min(nearest, static_cast<double>(latx_geometry::Distance_Fractional(image, x, s.cell)));
  }
  return nearest;
}

// The number that follows a text in a console or listing.
double number_after(const std::string& text, const std::string& label) {
  const std::size_t p = text.find(label);
  if (p == std::string::npos) return 1.0e30;
  return std::stod(text.substr(p + label.size()));
}

}  // namespace

TEST(ThermexProgram, SeededAnnealFromRandomPositionsReturnsThePublishedLeadSulphate) {
  // The known minimum: the cost of the published structure, which a run
  // started from the given positions reports as its initial cost.
  write_fixture("pbso4.cfl", "known.cfl",
                {{"INITCON   random", "INITCON"}, {"TEMPARM   100.0  0.75  35", "TEMPARM   100.0  0.75  1"},
                 {"ALGOR_T   0  1  10  0  0.01", "ALGOR_T   0  1  2  0  0.01"}});
  ASSERT_EQ(run_thermex({"known"}), 0) << console();
  const double known = number_after(console(), " => Initial configuration cost:");
  ASSERT_LT(known, 10.0);

  write_fixture("pbso4.cfl", "pbso4.cfl");
  ASSERT_EQ(run_thermex({"pbso4.cfl"}), 0) << console();
  const std::string out = console();
  EXPECT_NE(out.find(" Normal End of: PROGRAM FOR OPTIMIZING X-TAL STRUCTURES"), std::string::npos);
  // The random start is far from the minimum; the anneal ends at it.
  EXPECT_GT(number_after(out, " => Initial configuration cost:"), 100.0 * known);
  const double found = number_after(out, " -> Best Solution Cost (before eventual local optimization)=");
  EXPECT_NEAR(found, known, 0.25);

  // Every atom of the solution lies on the orbit of its published position.
  const fs::path dir = suite_testing::scratch_path();
  const Structure published = read_structure(fs::path(SUITE_TEST_DATA) / "pbso4.cfl");
  const Structure solution = read_structure(dir / "pbso4_sol.cfl");
  ASSERT_EQ(solution.atoms.natoms, 5);
  for (int i = 1; i <= 5; ++i)
    EXPECT_LT(distance_to_orbit(published, published.atoms.atoms(i).x, solution.atoms.atoms(i).x), 0.01)
        << published.atoms.atoms(i).label;
  // The listing shows every restraint met to within 0.01 A.
  const std::string listing = read_file(dir / "pbso4.out");
  const std::regex restraint(R"(\n +\d+ +(?:Pb|S) +O\S* +(\d\.\d+) +(\d\.\d+) +0\.0\d+ )");
  int restraints = 0;
  for (std::sregex_iterator i(listing.begin(), listing.end(), restraint), end; i != end; ++i, ++restraints)
    EXPECT_NEAR(std::stod((*i)[2]), std::stod((*i)[1]), 0.01) << (*i)[0];
  EXPECT_EQ(restraints, 10);

  for (const char* file : {"pbso4.out", "pbso4_sol.cfl", "pbso4_gen.cif", "pbso4.vesta", "pbso4.tdw"})
    EXPECT_TRUE(fs::exists(dir / file)) << file;
  EXPECT_NE(read_file(dir / "pbso4_sol.cfl").find("Best Configuration found by Simanneal_Gen,  cost="),
            std::string::npos);
  EXPECT_NE(read_file(dir / "pbso4_gen.cif").find("\ndata_CIF_file_generated_by_Thermex\n"), std::string::npos);
  // The viewer files carry the drawing instructions of TDW_CMD.
  const std::string vesta = read_file(dir / "pbso4.vesta");
  EXPECT_NE(vesta.find("\nBOUND\n -0.2 1.2 -0.2 1.2 -0.2 1.2\n"), std::string::npos) << vesta;
  EXPECT_NE(vesta.find("\n  1  S O 0.0 1.8  0  1  1  0  1\n"), std::string::npos) << vesta;
  EXPECT_NE(vesta.find("\nPOLYS  1"), std::string::npos);
  const std::string tdw = read_file(dir / "pbso4.tdw");
  EXPECT_NE(tdw.find("SPACEG P n m a"), std::string::npos) << tdw;
  EXPECT_NE(tdw.find("\nPOLY S\n!\n"), std::string::npos) << tdw;
}

// An anti-bump relation written after leading blanks is read from its
// keyword on, like one written at the start of its line.
// The solution file, with the job lines put back after it, is a job of its
// own: forty runs on the solution of the run before keep the information
// texts of the atoms as they were given (the reader and the writer of the
// file gained a blank at each cycle, and the text was lost after about 35)
// and the occupancies, m/M of each site. The calculator reads the last
// solution with the chemical occupancy 1 of every site.
TEST(ThermexProgram, SolutionFilesRunAgainKeepTheirAtomTextsAndOccupancies) {
  write_fixture("pbso4.cfl", "cycle.cfl",
                {{"Atom  Pb    PB+2    0.18820  0.25000  0.16700  1.40  0.5",
                  "Atom  Pb    PB+2    0.18820  0.25000  0.16700  1.40  0.5  # lead, on the mirror"},
                 {"Atom  O3    O-2     0.08500  0.02600  0.80600  1.40  1.0",
                  "Atom  O3    O-2     0.08500  0.02600  0.80600  1.40  1.0  #  general"},
                 {"TEMPARM   100.0  0.75  35", "TEMPARM   100.0  0.75  1"},
                 {"ALGOR_T   0  1  10  0  0.01", "ALGOR_T   0  1  2  0  0.01"}});
  const fs::path dir = suite_testing::scratch_path();
  const std::string fixture = read_file(dir / "cycle.cfl");
  const std::string job = fixture.substr(fixture.find("\nOPTI"));
  for (int cycle = 1; cycle <= 40; ++cycle) {
    ASSERT_EQ(run_thermex({"cycle"}), 0) << "cycle " << cycle << "\n" << console();
    const std::string solution = read_file(dir / "cycle_sol.cfl");
    ASSERT_NE(solution.find("Atom      Pb  Pb  "), std::string::npos) << solution;
    std::ofstream(dir / "cycle.cfl") << solution << job;
  }
  const Structure last = read_structure(dir / "cycle_sol.cfl");
  ASSERT_EQ(last.atoms.natoms, 5);
  EXPECT_EQ(latx_string_utilities::trim(last.atoms.atoms(1).info), "lead, on the mirror");
  EXPECT_EQ(latx_string_utilities::trim(last.atoms.atoms(5).info), " general");
  EXPECT_EQ(latx_string_utilities::trim(last.atoms.atoms(2).info), "None");
  const float occupancy[] = {0.5f, 0.5f, 0.5f, 0.5f, 1.0f};
  for (int i = 1; i <= 5; ++i) EXPECT_FLOAT_EQ(last.atoms.atoms(i).occ, occupancy[i - 1]) << i;

  // The calculator's atom list: the site occupation factor, then the chemical occupancy.
  fs::copy_file(dir / "cycle_sol.cfl", dir / "solution.cfl", fs::copy_options::overwrite_existing);
  std::ofstream(dir / "solution.cfl", std::ios::app) << "LST_ATOMS\n";
  ASSERT_EQ(run_program(TABULON_PROGRAM, {"solution.cfl"}), 0) << console();
  const std::string listing = console();
  const std::regex row(R"( +(\d) +(PB|S|O\d) +\S+ +\S+ +\S+ +\S+ +\S+ +(\d\.\d+) +(\d\.\d+) +(\d+))");
  int rows = 0;
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (!std::regex_match(line, m, row)) continue;
    ++rows;
    const int n = std::stoi(m[1]);
    EXPECT_NEAR(std::stod(m[3]), occupancy[n - 1], 1e-5) << line;
    EXPECT_NEAR(std::stod(m[4]), 1.0, 1e-5) << line;
  }
  EXPECT_EQ(rows, 5) << listing;
}

TEST(ThermexProgram, AnAntiBumpLineWithLeadingBlanksIsRead) {
  write_fixture("pbso4.cfl", "bump.cfl",
                {{"TEMPARM   100.0  0.75  35", "TEMPARM   100.0  0.75  1"},
                 {"ALGOR_T   0  1  10  0  0.01", "ALGOR_T   0  1  2  0  0.01"},
                 {"OPTI  bond-valence 0.2  dis-restr 1.0", "OPTI  bond-valence 0.2  dis-restr 1.0  anti_bump 0.1"},
                 {"DMAX  3.4", "DMAX  3.4\n   DAMIN  O  O   2.3  4\nDAMIN  Pb Pb  3.5  6"}});
  ASSERT_EQ(run_thermex({"bump"}), 0) << console();
  EXPECT_EQ(console().find("anti-bump relations are badly written"), std::string::npos) << console();
  const std::string listing = read_file(suite_testing::scratch_path() / "bump.out");
  EXPECT_NE(listing.find(" =>   Anti-Bump relations:     2\n"), std::string::npos) << listing;
  EXPECT_NE(listing.find("\n      1          2.3000          4         O          O \n"), std::string::npos) << listing;
  EXPECT_NE(listing.find("\n      2          3.5000          6         Pb         Pb\n"), std::string::npos) << listing;
}

// The coordination cost counts the coordinations it compares whatever cost
// goes with it: with the distance restraints alone, with the bond-valence
// cost that counts them too, and with the anti-bump cost, the published lead
// sulphate (its positions kept, only the B values annealed) gives one C8 and
// one set of Obs-Calc lines, where alone it gave 0 with no lines and with
// the anti-bump cost 100. It needs the charges of the atoms as those costs do.
TEST(ThermexProgram, TheCoordinationCostCountsTheCoordinationsWhateverGoesWithIt) {
  const auto job = [](const std::string& opti) {
    return std::vector<std::pair<std::string, std::string>>{
        {"TEMPARM   100.0  0.75  35", "TEMPARM   100.0  0.75  1"},
        {"ALGOR_T   0  1  10  0  0.01", "ALGOR_T   0  1  2  0  0.01"},
        {"INITCON   random", "INITCON"},
        {"vary xyz 0.0 1.0 0.1 1\nfix xyz O3", "vary biso 0.5 2.0 0.1 1"},
        {"OPTI  bond-valence 0.2  dis-restr 1.0", "COORDINATION 9 4 3 3 3\nOPTI " + opti}};
  };
  const std::string lines[] = {"  Obs-Calc Coordination for Atom Pb                    9.0000 10.0000",
                               "  Obs-Calc Coordination for Atom S                     4.0000  4.0000",
                               "  Obs-Calc Coordination for Atom O1                    3.0000  2.0000",
                               "  Obs-Calc Coordination for Atom O2                    3.0000  4.0000",
                               "  Obs-Calc Coordination for Atom O3                    3.0000  4.0000"};
  std::string block;
  for (const std::string& line : lines) block += line + "\n";
  // 100 x (1 + 1 + 1 + 1) / 22.
  const std::string c8 = "C8=Sum|Coord-Efcn|/Sum|Coord|, with weight:   0.5000  Final Cost:      18.1818\n\n";
  for (const char* opti : {"coordination 1 dis-restr 1", "coordination 1 dis-restr 1 bond-valence 0",
                           "coordination 1 dis-restr 1 anti_bump 0\nDAMIN O O 2.3 4"}) {
    SCOPED_TRACE(opti);
    write_fixture("pbso4.cfl", "coord.cfl", job(opti));
    ASSERT_EQ(run_thermex({"coord"}), 0) << console();
    const std::string listing = read_file(suite_testing::scratch_path() / "coord.out");
    const std::size_t final_costs = listing.find("= Final Cost of minimized functions =");
    ASSERT_NE(final_costs, std::string::npos) << listing;
    EXPECT_NE(listing.find(c8 + block, final_costs), std::string::npos) << listing.substr(final_costs, 1200);
  }
  write_fixture("pbso4.cfl", "coord.cfl", job("coordination 1 dis-restr 1"));
  std::string text = read_file(suite_testing::scratch_path() / "coord.cfl");
  text.replace(text.find("PB+2"), 4, "PB  ");
  std::ofstream(suite_testing::scratch_path() / "coord.cfl") << text;
  EXPECT_EQ(run_thermex({"coord"}), 1);
  EXPECT_NE(console().find(" The Atom Pb                  has not charge"), std::string::npos) << console();
}

// The occupancies of a job are read on the scale of its fullest site, taken
// as full, and a factor other than 1 is said with that site on the console
// and in the listing, the run going on: lead refined 5 % over its site, the
// chemical occupancies 1.0 on every site (the sites 4c full), 1.0 for lead
// alone. A negative occupancy is refused before anything is annealed, the
// reason in the listing too.
TEST(ThermexProgram, OccupanciesAreReadOnTheScaleOfTheFullestSite) {
  const std::pair<std::string, std::string> short_run[] = {{"TEMPARM   100.0  0.75  35", "TEMPARM   100.0  0.75  1"},
                                                           {"ALGOR_T   0  1  10  0  0.01", "ALGOR_T   0  1  2  0  0.01"}};
  const auto factor = [](const char* q) {
    return std::string(" => The occupancies are the site fraction m/M times ") + q +
           " times the chemical occupancy: the fullest site, of Pb, is taken as full\n";
  };
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> edits;
    std::string note;
  } cases[] = {
      {"over", {{"0.16700  1.40  0.5", "0.16700  1.40  0.525"}}, factor("1.05000")},
      {"chemical",
       {{"1.40  0.5", "1.40  1.0"}, {"0.70  0.5", "0.70  1.0"}, {"1.90  0.5", "1.90  1.0"}, {"1.60  0.5", "1.60  1.0"}},
       factor("2.00000")},
      {"lead", {{"0.16700  1.40  0.5", "0.16700  1.40  1.0"}}, factor("2.00000")},
  };
  const fs::path dir = suite_testing::scratch_path();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::pair<std::string, std::string>> edits(std::begin(short_run), std::end(short_run));
    edits.insert(edits.end(), c.edits.begin(), c.edits.end());
    write_fixture("pbso4.cfl", std::string(c.name) + ".cfl", edits);
    ASSERT_EQ(run_thermex({c.name}), 0) << console();
    EXPECT_NE(console().find(c.note), std::string::npos) << console();
    EXPECT_NE(read_file(dir / (std::string(c.name) + ".out")).find(c.note), std::string::npos);
  }

  write_fixture("pbso4.cfl", "negative.cfl", {short_run[0], short_run[1], {"0.80600  1.40  1.0", "0.80600  1.40  -1.0"}});
  EXPECT_EQ(run_thermex({"negative"}), 1);
  const std::string refusal = " Error in negative.cfl: Atom O3 (line 16) has a negative occupancy (the occupancy "
                              "-1.00000 on its site of m/M = 8/8), where no site holds less than nothing\n";
  EXPECT_NE(console().find(refusal), std::string::npos) << console();
  EXPECT_NE(read_file(dir / "negative.out").find(refusal), std::string::npos) << read_file(dir / "negative.out");
  EXPECT_EQ(console().find("Initial configuration cost"), std::string::npos) << console();
}

TEST(ThermexProgram, SameSeedSameSolution) {
  const std::vector<std::pair<std::string, std::string>> short_run = {{"TEMPARM   100.0  0.75  35", "TEMPARM   100.0  0.75  2"}};
  write_fixture("pbso4.cfl", "a.cfl", short_run);
  write_fixture("pbso4.cfl", "b.cfl", short_run);
  ASSERT_EQ(run_thermex({"a"}), 0) << console();
  ASSERT_EQ(run_thermex({"b"}), 0) << console();
  const fs::path dir = suite_testing::scratch_path();
  const std::string a = read_file(dir / "a_sol.cfl");
  EXPECT_FALSE(a.empty());
  EXPECT_EQ(a, read_file(dir / "b_sol.cfl"));
}

// The solution file made the structure of the job again (its atoms started
// where they are): the run starts from the cost the first run ended at, and
// writes a solution file of the same lines, atoms of the same species,
// charges and information text, only the positions and the cost moved.
TEST(ThermexProgram, ASolutionRunAgainIsWrittenAlike) {
  write_fixture("pbso4.cfl", "first.cfl", {{"TEMPARM   100.0  0.75  35", "TEMPARM   100.0  0.75  3"}});
  ASSERT_EQ(run_thermex({"first"}), 0) << console();
  const double ended = number_after(console(), " -> Best Solution Cost (before eventual local optimization)=");
  const fs::path dir = suite_testing::scratch_path();
  const std::string solution = read_file(dir / "first_sol.cfl");
  // the job's keywords after the solution's structure, the start from the given positions
  std::istringstream job(read_file(dir / "first.cfl"));
  std::string again = "TITLE  Lead sulphate again\n" + solution.substr(solution.find('\n') + 1);
  for (std::string line; std::getline(job, line);) {
    const std::string word = line.substr(0, line.find(' '));
    if (word == "TITLE" || word == "Spgr" || word == "Cell" || word == "Atom") continue;
    again += (line == "INITCON   random" ? "INITCON" : line) + "\n";
  }
  std::ofstream(dir / "again.cfl") << again;
  ASSERT_EQ(run_thermex({"again"}), 0) << console();
  EXPECT_NEAR(number_after(console(), " => Initial configuration cost:"), ended, 1e-3 * ended);
  std::istringstream first(solution), second(read_file(dir / "again_sol.cfl"));
  std::string a, b;
  ASSERT_TRUE(std::getline(first, a) && std::getline(second, b));  // the titles, with their costs
  while (std::getline(first, a)) {
    ASSERT_TRUE(std::getline(second, b)) << "the second solution is shorter";
    if (a.rfind("Atom", 0) != 0) {
      EXPECT_EQ(b, a);
      continue;
    }
    std::istringstream x(a), y(b);
    std::string kind, label, type, label2, type2;
    x >> kind >> label >> type;
    y >> kind >> label2 >> type2;
    EXPECT_EQ(label2 + " " + type2, label + " " + type);
    EXPECT_EQ(b.substr(b.find('#')), a.substr(a.find('#'))) << "information text of " << label;
    EXPECT_EQ(b.substr(b.find('#') - 30), a.substr(a.find('#') - 30)) << "spin and charge of " << label;
  }
  EXPECT_FALSE(std::getline(second, b)) << "the second solution is longer";
}

TEST(ThermexProgram, SeveralConfigurationsGiveOneFileEach) {
  write_fixture("pbso4.cfl", "multi.cfl",
                {{"TEMPARM   100.0  0.75  35", "TEMPARM   100.0  0.75  2"}, {"ALGOR_T   0  1  10  0  0.01", "ALGOR_T   0  3  4  0  0.01"}});
  ASSERT_EQ(run_thermex({"multi"}), 0) << console();
  const fs::path dir = suite_testing::scratch_path();
  for (const char* file : {"multi_sol01.cfl", "multi_sol02.cfl", "multi_sol03.cfl"})
    EXPECT_TRUE(fs::exists(dir / file)) << file;
  EXPECT_FALSE(fs::exists(dir / "multi_sol.cfl"));
  EXPECT_NE(read_file(dir / "multi_sol02.cfl").find("Configuration # 2 found by SimAnneal_MultiConf"), std::string::npos);
}

// With LOCAL_OPT every configuration whose average cost falls below the
// threshold is polished and retired; the best is the lowest polished cost, and
// the closing block names the configuration that gave it.
TEST(ThermexProgram, ConfigurationsBelowTheThresholdAreLocallyOptimisedAndRetired) {
  write_fixture("pbso4.cfl", "polish.cfl",
                {{"TEMPARM   100.0  0.75  35", "TEMPARM   100.0  0.75  6"},
                 {"ALGOR_T   0  1  10  0  0.01", "ALGOR_T   0  3  4  0  0.01\nTHRESHOLD 1e6\nLOCAL_OPT"}});
  ASSERT_EQ(run_thermex({"polish"}), 0) << console();
  const std::string out = console();
  const std::string becomes_best = " => It becomes the best configuration for the moment!\n";
  double best = 1e30;
  int best_conf = 0;
  for (int k = 1; k <= 3; ++k) {
    EXPECT_NE(out.find(runtime_format::format_line("(A,I3,A)", " => Local Optimization of Configuration #", k,
                                                   "   Average Cost: ")),
              std::string::npos) << k << "\n" << out;
    const std::string dead = runtime_format::format_line(
        "(A,I3,A)", " => Configuration #", k, " dead, because it has been locally optimized (cost < Threshold). Final cost: ");
    const std::size_t at = out.find(dead);
    ASSERT_NE(at, std::string::npos) << k << "\n" << out;
    const double cost = std::stod(out.substr(at + dead.size(), 8));
    // The line after it says whether the polished configuration became the best.
    EXPECT_EQ(out.compare(out.find('\n', at) + 1, becomes_best.size(), becomes_best) == 0, cost < best) << k;
    if (cost < best) {
      best = cost;
      best_conf = k;
    }
  }
  const std::string closing = runtime_format::format_line(
      "(A,F16.4,A,I2)", " -> Best Solution Cost (before eventual local optimization) = ", best, " :: from configuration: ",
      best_conf);
  const std::size_t at = out.find(closing.substr(0, 62));
  ASSERT_NE(at, std::string::npos) << out;
  EXPECT_NEAR(std::stod(out.substr(at + 62, 16)), best, 0.006);  // the listed cost has two decimals
  EXPECT_EQ(out.substr(at + 78, closing.size() - 78), closing.substr(78)) << out;
  EXPECT_NE(out.find(" => Convergence reached, look the list of configurations"), std::string::npos);
}

// A cost of more digits than its sixteen columns (the distances of a cell
// 100000 A long, far off their restraints) is listed whole, by one
// configuration and by several, where it was sixteen asterisks.
TEST(ThermexProgram, ACostOfManyDigitsIsListedWhole) {
  const fs::path dir = suite_testing::scratch_path();
  for (const char* algorithm : {"ALGOR_T   0  1  2  0  0.01", "ALGOR_T   0  3  2  0  0.01"}) {
    SCOPED_TRACE(algorithm);
    write_fixture("pbso4.cfl", "wide.cfl",
                  {{"Cell  8.480", "Cell  1E+5"}, {"TEMPARM   100.0  0.75  35", "TEMPARM   100.0  0.75  1"},
                   {"ALGOR_T   0  1  10  0  0.01", algorithm}});
    ASSERT_EQ(run_thermex({"wide"}), 0) << console();
    const std::string listing = read_file(dir / "wide.out");
    const std::size_t at = listing.find(" -> Best Solution Cost (before eventual local optimization)");
    ASSERT_NE(at, std::string::npos) << listing;
    const std::string line = listing.substr(at, listing.find('\n', at) - at);
    EXPECT_EQ(line.find('*'), std::string::npos) << line;
    EXPECT_GT(std::stod(line.substr(line.find('=') + 1)), 1.0e11) << line;
  }
}

TEST(ThermexProgram, ObservationsAndRestraintsFromFilesOfTheirOwn) {
  const fs::path dir = suite_testing::scratch_path();
  const std::vector<std::pair<std::string, std::string>> short_run = {
      {"TEMPARM   100.0  0.75  35", "TEMPARM   100.0  0.75  1"}, {"ALGOR_T   0  1  10  0  0.01", "ALGOR_T   0  1  2  0  0.01"}};
  // Reflections given in no order; with d >= 2 A (sin(theta)/lambda up to
  // 0.2525) the four of 011, 200, 020 and 400 lie inside the limit; 222, the
  // first beyond it, is kept as well, and those after it are left out.
  std::ofstream(dir / "obs.hkl") << "0 0 4 30.0 1.0\n2 2 2 40.0 1.0\n0 1 1 50.0 1.0\n4 0 0 60.0 1.0\n"
                                    "2 0 0 70.0 1.0\n0 2 0 80.0 1.0\n4 0 2 90.0 1.0\n";
  auto with_observations = short_run;
  with_observations.push_back({"OPTI  bond-valence 0.2  dis-restr 1.0",
                               "OPTI  fobs-fcal 1.0  dis-restr 1.0\nHKL-OBS  obs.hkl\nMIN-DSPACING 2.0"});
  write_fixture("pbso4.cfl", "limit.cfl", with_observations);
  ASSERT_EQ(run_thermex({"limit"}), 0) << console();
  EXPECT_NE(console().find(" => Number of reflections to consider:     5\n    Resolution:   2.0000"), std::string::npos)
      << console();
  const std::string listing = read_file(dir / "limit.out");
  const std::size_t table = listing.find("LIST OF REFLECTIONS AND STRUCTURE FACTORS(NEUTRONS)");
  ASSERT_NE(table, std::string::npos);
  const std::regex row(R"(\n +(\d) +(\d) +(\d) +\d+ +0\.(\d+))");
  std::vector<std::string> kept;
  for (std::sregex_iterator i(listing.begin() + static_cast<std::ptrdiff_t>(table), listing.end(), row), end; i != end; ++i)
    kept.push_back((*i)[1].str() + (*i)[2].str() + (*i)[3].str());
  EXPECT_EQ(kept, (std::vector<std::string>{"011", "200", "020", "400", "222"}));

  // Without the reflection file the diffraction cost is switched off and the run goes on.
  std::vector<std::pair<std::string, std::string>> missing = short_run;
  missing.push_back({"OPTI  bond-valence 0.2  dis-restr 1.0", "OPTI  fobs-fcal 1.0  dis-restr 1.0\nHKL-OBS  none.hkl"});
  write_fixture("pbso4.cfl", "nohkl.cfl", missing);
  EXPECT_EQ(run_thermex({"nohkl"}), 0) << console();
  EXPECT_NE(console().find(" => No hkl-file (or wrong name!) has been provided! "), std::string::npos);
  const std::string no_hkl = read_file(dir / "nohkl.out");
  EXPECT_EQ(no_hkl.find("Cost(Fobs-Fcal)", no_hkl.find("= Final Cost")), std::string::npos);

  // Restraints read from a file named in lower case.
  std::string cfl, restraints;
  std::istringstream in(read_file(fs::path(SUITE_TEST_DATA) / "pbso4.cfl"));
  for (std::string line; std::getline(in, line);) (line.starts_with("DFIX") ? restraints : cfl) += line + "\n";
  for (const auto& [from, to] : short_run) cfl.replace(cfl.find(from), from.size(), to);
  std::ofstream(dir / "sulphate_restraints.txt") << restraints;
  std::ofstream(dir / "restr.cfl") << "RESTR_FILE  sulphate_restraints.txt\n" << cfl;
  ASSERT_EQ(run_thermex({"restr"}), 0) << console();
  EXPECT_NE(read_file(dir / "restr.out").find(" => Distance Restraints relations:    10"), std::string::npos);
}

TEST(ThermexProgram, FailuresEndNonZeroWithTheirMessage) {
  EXPECT_EQ(run_thermex({"nothere"}), 1);
  EXPECT_NE(console().find(" File: nothere.cif (or .cfl) does'nt exist!"), std::string::npos);
  EXPECT_NE(console().find(" => Press <Enter> to finish ..."), std::string::npos);
  EXPECT_FALSE(fs::exists(suite_testing::scratch_path() / "nothere.out"));
  // A folder or an empty file in place of the job file is said to be one, and
  // the listing of an earlier run is left as it was.
  fs::create_directories(suite_testing::scratch_path() / "folder.cfl");
  std::ofstream(suite_testing::scratch_path() / "empty.cfl");
  for (const auto& [code, said] : {std::pair{"folder", " File: folder.cfl is a directory!"},
                                   std::pair{"empty", " File: empty.cfl is empty!"}}) {
    std::ofstream(suite_testing::scratch_path() / (std::string(code) + ".out")) << "an earlier listing\n";
    EXPECT_EQ(run_thermex({code}), 1);
    EXPECT_NE(console().find(said), std::string::npos) << console();
    EXPECT_EQ(console().find("does'nt exist"), std::string::npos) << console();
    EXPECT_EQ(read_file(suite_testing::scratch_path() / (std::string(code) + ".out")), "an earlier listing\n");
  }

  write_fixture("pbso4.cfl", "nosa.cfl", {{"SIM_ANN", "! no annealing block"}});
  EXPECT_EQ(run_thermex({"nosa"}), 1);
  EXPECT_NE(console().find(" => Error setting Simulated Annealing conditions"), std::string::npos);
  EXPECT_NE(console().find(" => No Simulated Annealing conditions in input file"), std::string::npos);

  // Numbers that give no finite cost or temperature: the run stops before any solution is
  // written, and no file holds a NaN or an infinity.
  struct Case {
    const char* what;
    std::string from, to, message;
  };
  const Case cases[] = {
      {"an atom line that cannot be read", "Atom  Pb    PB+2    0.18820", "Atom  Pb    PB+2    abc",
       " Error in bad.cfl: Error reading parameters of atom:Pb, field x: 'abc', line 12"},
      // The spin and the charge after the occupancy are numbers too: a word there begins no note.
      {"a spin that does not read", "0.06300  0.25000  0.68600  0.70  0.5", "0.06300  0.25000  0.68600  0.70  0.5 junk",
       " Error in bad.cfl: Error reading parameters of atom:S, field spin: 'junk', line 13"},
      // A charge written in a species reads whole, or the atom is refused.
      {"a species charge written +2..5", "Atom  Pb    PB+2 ", "Atom  Pb    PB+2..5 ",
       " => Line 12: the species PB+2..5 of atom Pb holds a charge that does not read whole in bad.cfl"},
      {"a species charge written +NaN", "Atom  Pb    PB+2 ", "Atom  Pb    PB+NaN ",
       " => Line 12: the species PB+NaN of atom Pb holds a charge that does not read whole in bad.cfl"},
      {"a DFIX distance of 1e308", "DFIX  1.4674", "DFIX  1e308",
       " => Error in DFIX line: 1e308  0.005  S  O1_1.455 (line 20) in bad.cfl"},
      {"a DFIX distance of 1e30", "DFIX  1.4674", "DFIX  1e30",
       " => DFIX restraint 1 (S O1): its target and sigma give no finite cost in bad.cfl"},
      {"a TEMPARM factor of Inf", "TEMPARM   100.0  0.75", "TEMPARM   100.0  Inf",
       " => Unable to set Simulated Annealing conditions (Error in line: TemParM T_ini anneal num_temps num_therm) "
       "(line 37: value 2, 'Inf', is not a finite number) in bad.cfl"},
      {"a count of Monte Carlo cycles of 10.5", "ALGOR_T   0  1  10 ", "ALGOR_T   0  1  10.5 ",
       "(line 38: value 3, '10.5', is not a whole number) in bad.cfl"},
      {"an ALGOR_T line cut short", "ALGOR_T   0  1  10  0  0.01", "ALGOR_T   0  1  10",
       "(line 38: 3 values, it needs 5) in bad.cfl"},
      // A sigma that begins as a number is no atom name.
      {"a DFIX sigma of 1e39", "DFIX  1.4674  0.005", "DFIX  1.4674  1e39",
       " => DFIX, line 20: its sigma, '1e39', is not a finite number in bad.cfl"},
      {"a cost weight of Inf", "dis-restr 1.0", "dis-restr Inf",
       " => OPTI, line 18: Bad real number (not finite, or beyond range) for item 1 of list input: 'inf'"},
      {"a parameter limit of 1e308", "vary xyz 0.0 1.0", "vary xyz 0.0 1e308",
       " => VARY, line 31: the value '1e308' is not a finite number in bad.cfl"},
      {"a DFIX distance written 1.46.74", "DFIX  1.4674", "DFIX  1.46.74",
       " => Error in DFIX line: 1.46.74  0.005  S  O1_1.455 (line 20) in bad.cfl"},
      // A value that is there but cannot be read is refused, not passed over for the one before.
      {"a DMAX of abc", "DMAX  3.4", "DMAX  abc", " => DMAX, line 19: Bad real number for item 1 of list input: 'abc'"},
      {"a SEEDVAL of abc", "SEEDVAL   2015", "SEEDVAL   abc",
       " => The value of SEEDVAL cannot be read (line 39) in bad.cfl"},
      {"a THRESHOLD of abc", "SEEDVAL   2015", "SEEDVAL   2015\nTHRESHOLD abc",
       " => The value of THRESHOLD cannot be read (line 40) in bad.cfl"},
      // A viewer sub-command is kept to 30 characters: a longer one would lose its last values.
      {"a viewer box of 31 characters", "BOX -0.2 1.2 -0.2 1.2 -0.2 1.2", "BOX -0.2 1.2 -0.2 1.2 -0.2 1.25",
       " => a sub-command of TDW_CMD is longer than 30 characters: BOX -0.2 1.2 -0.2 1.2 -0.2 1.25 (line 33) in "
       "bad.cfl"},
      {"a DAMIN distance of 2.5.1", "DMAX  3.4", "DMAX  3.4\n   DAMIN  Pb O  2.5.1  4",
       " => DAMIN, line 20: Bad real number for item 3 of list input: '2.5.1'"},
      // Numbers that would give results beyond a real or too wide for their
      // fields are refused by line and field before the annealing starts.
      {"a cell edge of 1e-45", "Cell  8.480", "Cell  1e-45",
       " Error in bad.cfl: Bad Cell Parameters... line 10: the cell volume or its inverse is zero or beyond the range "
       "of a real"},
      {"a cell edge of 1e-10", "Cell  8.480", "Cell  1e-10",
       " => CELL, line 10: a = 1.000000E-10 is below 0.001 A, the shortest edge the results hold in bad.cfl"},
      {"a cell edge of 3.4e38", "Cell  8.480", "Cell  3.4e38",
       " Error in bad.cfl: Bad Cell Parameters... line 10: the cell volume or its inverse is zero or beyond the range "
       "of a real"},
      {"a cell edge of 2147483647", "Cell  8.480", "Cell  2147483647",
       " => CELL, line 10: its volume, 8.065796E+10 A**3, is not below 1E+09 A**3, what the results hold in bad.cfl"},
      {"an occupancy of 3.4e38", "1.40  0.5", "1.40  3.4e38",
       " => ATOM Pb, line 12: its occupancy, 3.400000E+38, is 100 or more, what its bond-valence sums hold in "
       "bad.cfl"},
      {"a Biso of -10", "0.70  0.5", "-10  0.5",
       " => ATOM S, line 13: its Biso, -10.00000, is -10 or less, no value of an atom in bad.cfl"},
      {"a TEMPARM temperature of 3.4e38", "TEMPARM   100.0", "TEMPARM   3.4e38",
       " => TEMPARM, line 37: the temperatures that start at 3.400000E+38 with the factor 0.7500000 go beyond the "
       "range of a real in bad.cfl"},
      {"a TEMPARM temperature of 1e-45", "TEMPARM   100.0", "TEMPARM   1e-45",
       " => TEMPARM, line 37: the starting temperature 1.401298E-45 is below 0.001 in bad.cfl"},
      {"a TEMPARM factor of 100000 over 35 temperatures", "TEMPARM   100.0  0.75", "TEMPARM   100.0  100000",
       " => TEMPARM, line 37: the temperatures that start at 100.0000 with the factor 100000.0 go beyond the range "
       "of a real in bad.cfl"},
      {"a DFIX sigma of 150", "DFIX  1.4674  0.005", "DFIX  1.4674  150",
       " => DFIX restraint 1 (S O1): its sigma, 150.0000, is too wide for the restraint listing (f6.3) in bad.cfl"},
      {"a parameter limit of 2147483647", "vary xyz 0.0 1.0", "vary xyz 0.0 2147483647",
       " => VARY: the value, limits or step of the parameter X_Pb (2.147484E+09) are outside -100 to 1000, the "
       "values that the listing of the parameters holds in bad.cfl"},
      // The profile file bad.spr, written below, whose second point announces coefficients it lacks.
      {"a profile file short of its coefficients", "OPTI  bond-valence 0.2  dis-restr 1.0",
       "OPTI  powder_wprofile 1.0  dis-restr 0.1\nHKL-OBS  profile.int\nPROFILE-OBS  profile.spr",
       " Error reading the profile intensity file: profile.spr, line 8: coefficient 2 (columns 37-48) is not a "
       "number: ''"}};
  std::ofstream(suite_testing::scratch_path() / "profile.int")
      << "PbSO4\nfour reflections\n1.909\n1 0 1 10 1 0 0 0 20.0\n0 1 1 20 1 0 0 0 25.0\n"
         "2 0 0 30 1 0 0 0 26.0\n1 1 1 40 1 0 0 0 27.0\n";
  std::ofstream(suite_testing::scratch_path() / "profile.spr")
      << "title\n  2   4\nx\nx\n0 0 1 2 100.0 4.0 0.0 5.0 20.0\n" << std::string(24, ' ')
      << "      0.5000      0.2500\n0 0 3 4 50.0 2.0 0.0 5.0 20.1\n" << std::string(24, ' ') << "      0.1000\n";
  const fs::path dir = suite_testing::scratch_path();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : fs::directory_iterator(dir))
      if (entry.path().filename().string().starts_with("bad")) fs::remove(entry.path());
    write_fixture("pbso4.cfl", "bad.cfl", {{c.from, c.to}});
    EXPECT_EQ(run_thermex({"bad"}), 1);
    EXPECT_NE(console().find(c.message), std::string::npos) << console();
    // the listing, once made, says why the run stopped
    EXPECT_NE(read_file(dir / "bad.out").find(c.message), std::string::npos) << read_file(dir / "bad.out");
    EXPECT_FALSE(fs::exists(dir / "bad_sol.cfl"));
    // No number beyond a real, and no number too wide for its field (the banner's rules aside).
    const std::regex non_finite("(^|[^A-Za-z])(NaN|Inf|Infinity)([^A-Za-z]|$)|[^*\\n]\\*{3,}[^*\\n]");
    // The console echoes values of the input ('Inf', PB+NaN): a result of NaN or Inf stands after a blank or a colon.
    EXPECT_FALSE(std::regex_search(console(), std::regex("[:\\s](NaN|Inf|Infinity)(\\s|$)|[^*\\n]\\*{3,}[^*\\n]")))
        << console();
    for (const auto& entry : fs::directory_iterator(dir)) {
      if (!entry.path().filename().string().starts_with("bad") || entry.path().extension() == ".cfl") continue;
      // the reason the listing gives quotes the input as the console does
      std::string text = read_file(entry.path());
      if (const std::size_t at = text.find(c.message); at != std::string::npos) text.erase(at, c.message.size());
      EXPECT_FALSE(std::regex_search(text, non_finite)) << entry.path();
    }
  }

  // A blank answer to the prompt ends the program at once.
  EXPECT_EQ(run_thermex({}, "\n"), 0);
  EXPECT_NE(console().find(" => Code of the file xx.cfl (give xx): "), std::string::npos);
  EXPECT_EQ(console().find("Press <Enter>"), std::string::npos);
  // An input that ends before any answer is a failure, and it says so.
  EXPECT_EQ(run_thermex({}, ""), 1);
  EXPECT_NE(console().find(" => The input ended before the code of a file was given: nothing is done"),
            std::string::npos)
      << console();
  EXPECT_FALSE(fs::exists(dir / ".out"));
}

// A result file that cannot be written whole (here: larger than the file-size
// limit of the run) is not committed: the earlier file keeps its contents, no
// temporary is left, the console names the file and the run ends with status 1
// and no "Normal End". The solution (1234 bytes) fails under 1000 bytes and
// ends the run at once; under 1400 bytes it is written and the CIF file
// (1658 bytes) is the one that fails.
TEST(ThermexProgram, AResultFileThatCannotBeWrittenKeepsItsOldContentsAndFailsTheRun) {
  struct Case {
    rlim_t limit;
    const char* failed;
    const char* written;
  };
  const Case cases[] = {{1000, "lim_sol.cfl", nullptr}, {1400, "lim_gen.cif", "lim_sol.cfl"}};
  const fs::path dir = suite_testing::scratch_path();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    for (const auto& entry : fs::directory_iterator(dir))
      if (entry.path().filename().string().starts_with("lim")) fs::remove(entry.path());
    write_fixture("pbso4.cfl", "lim.cfl", {{"TEMPARM   100.0  0.75  35", "TEMPARM   100.0  0.75  2"}});
    for (const char* file : {"lim_sol.cfl", "lim_gen.cif"}) std::ofstream(dir / file) << "previous\n";
    std::string screen;
    EXPECT_EQ(run_thermex_limited("lim", c.limit, screen), 1) << screen;
    EXPECT_NE(screen.find(std::string(" => Error writing the file: ") + c.failed + " (File too large)"),
              std::string::npos)
        << screen;
    EXPECT_EQ(screen.find("Normal End"), std::string::npos) << screen;
    EXPECT_EQ(read_file(dir / c.failed), "previous\n");
    if (c.written != nullptr) {
      EXPECT_NE(read_file(dir / c.written), "previous\n");
      EXPECT_NE(screen.find(" => End of: PROGRAM FOR OPTIMIZING X-TAL STRUCTURES, but not every result file could be written"),
                std::string::npos)
          << screen;
    }
    for (const auto& entry : fs::directory_iterator(dir))
      EXPECT_FALSE(entry.path().filename().string().starts_with(".lim")) << entry.path();
  }
}

// A result file that cannot be made (a folder stands in its place: the
// structure CIF, the VESTA file, the viewer file) is said and fails the run,
// the other result files written.
TEST(ThermexProgram, AResultFileThatCannotBeMadeFailsTheRun) {
  const fs::path dir = suite_testing::scratch_path();
  write_fixture("pbso4.cfl", "dir.cfl", {{"TEMPARM   100.0  0.75  35", "TEMPARM   100.0  0.75  2"}});
  const std::pair<const char*, const char*> cases[] = {
      {"dir_gen.cif", " => The file dir_gen.cif cannot be written"},
      {"dir.vesta", " => Error creating the file: dir.vesta"},
      {"dir.tdw", " => Error creating the file: dir.tdw"},
  };
  for (const auto& [blocked, said] : cases) {
    SCOPED_TRACE(blocked);
    fs::remove(dir / blocked);  // the file a run before wrote
    fs::create_directory(dir / blocked);
    EXPECT_NE(run_thermex({"dir"}), 0) << console();
    EXPECT_NE(console().find(said), std::string::npos) << console();
    EXPECT_NE(console().find("but not every result file could be written"), std::string::npos) << console();
    EXPECT_TRUE(fs::exists(dir / "dir_sol.cfl"));
    fs::remove_all(dir / blocked);
  }
  // Without its CIF no VESTA file is written: it would import a file that is not there.
  fs::remove(dir / "dir.vesta");
  fs::remove(dir / "dir_gen.cif");
  fs::create_directory(dir / "dir_gen.cif");
  EXPECT_NE(run_thermex({"dir"}), 0) << console();
  EXPECT_NE(console().find(" => No file dir.vesta is written: the structure it imports, dir_gen.cif, was not written"),
            std::string::npos)
      << console();
  EXPECT_FALSE(fs::exists(dir / "dir.vesta"));
  EXPECT_TRUE(fs::exists(dir / "dir.tdw"));
}

// The chain from the refinement program: qvrun, run on the PbSO4 neutron
// pattern with a control file refined to convergence and Fou = 2, writes
// pbso4.fou (h, k, l, Fo and sigma(Fo) of every reflection, the SHELX
// reflections of HKLF 3); Thermex reads every reflection of it, and the annealing from
// random positions, the structure factors leading (the distance restraints
// only weakly), finds the refined structure: R(F) about 4 %, each atom on
// the orbit of its refined position. The sigmas keep their values, so that
// the listing's Delta/Sigma is of the order of a few units.
TEST(ThermexProgram, AnnealingAgainstTheFourierFileOfQvrunFindsTheRefinedStructure) {
  const fs::path dir = suite_testing::scratch_path();
  fs::copy_file(fs::path(PBSO4_EXAMPLE) / "PBSO4.CWN", dir / "PBSO4.CWN", fs::copy_options::overwrite_existing);
  write_fixture("pbso4_fou2.pcr", "pbso4.pcr");
  ASSERT_EQ(run_program(QVRUN_PROGRAM, {"pbso4"}), 0) << console();
  const std::string fou = read_file(dir / "pbso4.fou");
  ASSERT_EQ(fou.find("Phase"), std::string::npos) << fou.substr(0, 200);
  const int records = static_cast<int>(std::count(fou.begin(), fou.end(), '\n'));
  ASSERT_GT(records, 150);

  write_fixture("pbso4.cfl", "chain.cfl",
                {{"OPTI  bond-valence 0.2  dis-restr 1.0", "OPTI  fobs-fcal 1.0  dis-restr 0.01\nHKL-OBS  pbso4.fou"},
                 {"fix xyz O3\n", ""}});
  ASSERT_EQ(run_thermex({"chain"}), 0) << console();
  const std::string listing = read_file(dir / "chain.out");
  const std::size_t table = listing.rfind("LIST OF REFLECTIONS AND STRUCTURE FACTORS(NEUTRONS)");
  ASSERT_NE(table, std::string::npos) << listing;
  std::istringstream rows(listing.substr(table));
  std::vector<double> delta_over_sigma;
  for (std::string row; std::getline(rows, row) && row.find("R-Factor") == std::string::npos;) {
    std::istringstream words(row);
    int h = 0, k = 0, l = 0, mult = 0;
    double s = 0, fo = 0, sfo = 0, fc = 0, delta = 0, ratio = 0;
    if (words >> h >> k >> l >> mult >> s >> fo >> sfo >> fc >> delta >> ratio) delta_over_sigma.push_back(std::fabs(ratio));
  }
  EXPECT_EQ(static_cast<int>(delta_over_sigma.size()), records) << "every reflection of the file is read";
  ASSERT_FALSE(delta_over_sigma.empty());
  std::nth_element(delta_over_sigma.begin(), delta_over_sigma.begin() + delta_over_sigma.size() / 2,
                   delta_over_sigma.end());
  EXPECT_LT(delta_over_sigma[delta_over_sigma.size() / 2], 30.0) << "median |Delta/Sigma|";
  EXPECT_LT(number_after(listing.substr(table), "  =>  R-Factor(%) (Sum {|Fo-Fc|}/Sum{|Fo|} ="), 5.0);

  // the refined positions, from the control file qvrun rewrote
  const Structure solution = read_structure(dir / "chain_sol.cfl");
  ASSERT_EQ(solution.atoms.natoms, 5);
  std::istringstream pcr(read_file(dir / "pbso4.pcr"));
  int found = 0;
  for (std::string line; std::getline(pcr, line);) {
    std::istringstream words(line);
    std::string label, type;
    float x = 0, y = 0, z = 0;
    if (!(words >> label >> type >> x >> y >> z)) continue;
    for (int i = 1; i <= solution.atoms.natoms; ++i)
      if (latx_string_utilities::trim(solution.atoms.atoms(i).label) == label) {
        ++found;
        EXPECT_LT(distance_to_orbit(solution, {x, y, z}, solution.atoms.atoms(i).x), 0.05) << label;
      }
  }
  EXPECT_EQ(found, 5);
}

// The profile chain: qvrun, in profile matching (Jbt 2, no atoms) with
// Ipr -1, writes the observed profile of the PbSO4 pattern in pbso4.spr and
// its integrated intensities in pbso41.hkl; Thermex anneals against that
// profile (C11) with the reflections made into an .int file, and writes
// chain.prf: its header, one line per profile point with the observed values
// of the .spr file, the difference shifted by a quarter of the largest value
// and the baseline at a quarter of the smallest, then one line per reflection.
TEST(ThermexProgram, AnnealingAgainstTheProfileOfQvrunWritesTheCalculatedProfileFile) {
  const fs::path dir = suite_testing::scratch_path();
  fs::copy_file(fs::path(PBSO4_EXAMPLE) / "PBSO4.CWN", dir / "PBSO4.CWN", fs::copy_options::overwrite_existing);
  {
    std::istringstream in(read_file(fs::path(SUITE_TEST_DATA) / "pbso4_fou2.pcr"));
    std::ofstream out(dir / "pbso4.pcr");
    // The output flags with Ipr -1, the phase with no atom and Jbt 2, its atom lines left out.
    for (std::string line; std::getline(in, line);) {
      out << line << "\n";
      const bool flags = line.starts_with("!Ipr Ppl"), phase = line.starts_with("!Nat Dis");
      if ((flags || phase) && std::getline(in, line))
        out << (flags ? "  -1" + line.substr(4) : "   0   0   0   2" + line.substr(16)) << "\n";
      if (line.starts_with("!Atom   Typ"))
        for (int skip = 0; skip < 10; ++skip) std::getline(in, line);
    }
  }
  ASSERT_EQ(run_program(QVRUN_PROGRAM, {"pbso4"}), 0) << console();
  std::vector<std::array<double, 2>> spr;  // 2theta and yobs of each point of the profile file
  {
    std::istringstream in(read_file(dir / "pbso4.spr"));
    for (std::string line; std::getline(in, line);) {
      std::istringstream words(line);
      std::vector<double> v;
      for (double x; words >> x;) v.push_back(x);
      if (v.size() == 11) spr.push_back({v[8], v[4]});
    }
  }
  ASSERT_GT(spr.size(), 100u);
  {
    std::istringstream in(read_file(dir / "pbso41.hkl"));
    std::ofstream out(dir / "chain.int");
    out << "PbSO4 integrated intensities\nof qvrun\n1.909\n";
    std::string line;
    std::getline(in, line);
    std::getline(in, line);
    for (int h, k, l, m; std::getline(in, line);) {
      std::istringstream words(line);
      double value = 0, sigma = 0, two_theta = 0;
      if (words >> h >> k >> l >> m >> value >> sigma >> two_theta)
        out << h << " " << k << " " << l << " " << value << " " << sigma << " 0 0 0 " << two_theta << "\n";
    }
  }
  write_fixture("pbso4.cfl", "chain.cfl",
                {{"OPTI  bond-valence 0.2  dis-restr 1.0", "OPTI  powder_wprofile 1.0  dis-restr 0.1\nHKL-OBS  chain.int\n"
                                                            "PROFILE-OBS  pbso4.spr"},
                 {"TEMPARM   100.0  0.75  35", "TEMPARM   100.0  0.75  4"}});
  ASSERT_EQ(run_thermex({"chain"}), 0) << console();
  std::istringstream prf(read_file(dir / "chain.prf"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(prf, line);) lines.push_back(line);
  ASSERT_GT(lines.size(), 4 + spr.size());
  EXPECT_EQ(lines[0], " Observed and calculated profiles at the end of Thmex");
  EXPECT_EQ(lines[1], runtime_format::format_line("(I3,I7,5F12.5,I5)", 1, static_cast<int>(spr.size()), 1.909, 1.909, 0.0,
                                                  0.0, 0.0, 0));
  const int nref = std::stoi(lines[2].substr(0, 6));
  EXPECT_EQ(lines[2].substr(6), "     0     0");
  EXPECT_EQ(lines[3], " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK");
  ASSERT_EQ(lines.size(), 4 + spr.size() + static_cast<std::size_t>(nref));
  double ymax = 0, ymin = 1e30;
  std::vector<std::array<double, 4>> points;
  for (std::size_t i = 0; i < spr.size(); ++i) {
    std::array<double, 4> v{};
    std::istringstream words(lines[4 + i]);
    double two_theta = 0;
    words >> two_theta >> v[0] >> v[1] >> v[2] >> v[3];
    EXPECT_NEAR(two_theta, spr[i][0], 1e-4) << i;
    EXPECT_NEAR(v[0], spr[i][1], 0.006) << i;
    ymax = std::max({ymax, v[0], v[1]});
    ymin = std::min(ymin, v[0]);
    points.push_back(v);
  }
  // The largest value between 1000 and 10000: no display factor, and 2 decimals.
  ASSERT_GE(ymax, 1e3);
  ASSERT_LT(ymax, 1e4);
  EXPECT_EQ(lines[4].substr(lines[4].find('\t') + 1, 8).find('.'), 5u) << lines[4];
  for (const auto& v : points) {
    EXPECT_NEAR(v[2], v[0] - v[1] - ymax / 4, 0.02);
    EXPECT_NEAR(v[3], -ymin / 4, 0.01);
  }
  EXPECT_EQ(lines[4 + spr.size()], "     20.4724\t        \t        \t        \t        \t       0\t(  1  0  1)\t  0  1");
}

// A reflection file from which no reflection can be read (only a text line,
// nothing at all, or grouped lines of which none closes a group) stops the
// run with a message that names it.
TEST(ThermexProgram, AReflectionFileWithoutReflectionsIsAnError) {
  const struct {
    const char* cost;
    const char* content;
  } cases[] = {
      {"fobs-fcal", " Phase no.:   1 PbSO4\n"},
      {"fobs-fcal", ""},
      {"fofc-powder", "! groups\n 1 0 1 0.0 0.0 1\n 0 1 1 0.0 0.0 1\n"},
  };
  const std::vector<std::pair<std::string, std::string>> short_run = {
      {"TEMPARM   100.0  0.75  35", "TEMPARM   100.0  0.75  1"}, {"ALGOR_T   0  1  10  0  0.01", "ALGOR_T   0  1  2  0  0.01"}};
  for (const auto& c : cases) {
    std::ofstream(suite_testing::scratch_path() / "none.hkl") << c.content;
    auto replacements = short_run;
    replacements.push_back({"OPTI  bond-valence 0.2  dis-restr 1.0",
                            std::string("OPTI  ") + c.cost + " 1.0  dis-restr 1.0\nHKL-OBS  none.hkl"});
    write_fixture("pbso4.cfl", "empty.cfl", replacements);
    EXPECT_EQ(run_thermex({"empty"}), 1) << c.cost << ": " << c.content;
    EXPECT_NE(console().find("  No reflection could be read from the file: none.hkl"), std::string::npos) << console();
  }
}


// The structure CIF of a group in its second origin choice names the setting
// as its operators are (":2"): gemmi finds the group of the name, with the
// Hall symbol written and the operators listed.
TEST(ThermexProgram, TheStructureCifNamesTheOriginChoiceOfItsOperators) {
  if (!suite_testing::have_python_module("gemmi")) GTEST_SKIP() << "python3-gemmi absent";
  struct Case {
    const char* group;
    const char* name;
    const char* cell;
    const char* atoms;
  };
  const Case cases[] = {
      {"P n n n:2", "P n n n:2", "6.000  7.000  8.000  90.0  90.0  90.0",
       "Atom  Cu    CU+2    0.00000  0.00000  0.00000  0.50  0.5\nAtom  O     O-2     0.10000  0.20000  0.30000  0.60  1.0\n"},
      {"F d -3 m:2", "F d -3 m:2", "8.080  8.080  8.080  90.0  90.0  90.0",
       "Atom  Mg    MG+2    0.12500  0.12500  0.12500  0.50  0.041667\n"
       "Atom  O     O-2     0.26000  0.26000  0.26000  0.60  0.166667\n"},
      {"P n m a", "P n m a", "8.480  5.398  6.958  90.0  90.0  90.0",
       "Atom  Pb    PB+2    0.18820  0.25000  0.16700  1.40  0.5\nAtom  O     O-2     0.08500  0.02600  0.80600  1.40  1.0\n"},
  };
  const std::string check = R"(
import sys, gemmi
block = gemmi.cif.read_file(sys.argv[1]).sole_block()
s = gemmi.cif.as_string
name = s(block.find_value('_symmetry_space_group_name_H-M'))
assert name == sys.argv[2], name
group = gemmi.find_spacegroup_by_name(name)
assert group is not None, name
assert group.hall.strip() == s(block.find_value('_symmetry_space_group_name_Hall')).strip(), group.hall
listed = set(gemmi.Op(s(v)).wrap().triplet() for v in block.find_loop('_symmetry_equiv_pos_as_xyz'))
assert listed == set(op.triplet() for op in group.operations()), (sorted(listed), name)
)";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group);
    std::ofstream(suite_testing::scratch_path() / "choice.cfl")
        << "TITLE  Origin choice of the structure CIF\nSpgr  " << c.group << "\nCell  " << c.cell << "\n"
        << c.atoms << "\nOPTI  bond-valence 1.0\nDMAX  3.0\nvary xyz 0.0 1.0 0.1 1\n\nSIM_ANN\nCOSTNAM   bond valence\n"
        << "TEMPARM   100.0  0.75  1\nALGOR_T   0  1  2  0  0.01\nSEEDVAL   2015\nINITCON\n";
    ASSERT_EQ(run_thermex({"choice"}), 0) << console();
    EXPECT_EQ(suite_testing::python_check(check, suite_testing::scratch_file("choice_gen.cif") + " '" + c.name + "'"), "");
  }
}

// The structure CIF gives each atom its chemical occupancy, whatever atom 1
// holds: lead sulphate with Pb half occupied reads, by gemmi, as 2 Pb, 4 S and
// 16 O in the cell, where occupancies scaled on atom 1 gave 4 Pb, 8 S and
// 32 O (every other atom at 2.0); the suite's reader takes the file back to
// the occupancies of the solution file.
TEST(ThermexProgram, TheStructureCifGivesTheCellContentsWhateverAtom1Holds) {
  if (!suite_testing::have_python_module("gemmi")) GTEST_SKIP() << "python3-gemmi absent";
  struct Case {
    const char* name;
    const char* pb_line;  // the ATOM line of Pb
    const char* chemical;
    const char* cell_contents;
  };
  const Case cases[] = {
      {"full", "Atom  Pb    PB+2    0.18820  0.25000  0.16700  1.40  0.5\n", "[1, 1, 1, 1, 1]",
       "{'Pb': 4, 'S': 4, 'O': 16}"},
      {"half", "Atom  Pb    PB+2    0.18820  0.25000  0.16700  1.40  0.25\n", "[0.5, 1, 1, 1, 1]",
       "{'Pb': 2, 'S': 4, 'O': 16}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_fixture("pbso4.cfl", std::string(c.name) + ".cfl",
                  {{"Atom  Pb    PB+2    0.18820  0.25000  0.16700  1.40  0.5\n", c.pb_line}});
    ASSERT_EQ(run_thermex({c.name}), 0) << console();
    const fs::path dir = suite_testing::scratch_path();
    const std::string check = std::string("import gemmi, sys\nchemical = ") + c.chemical +
                              "\nwant = " + c.cell_contents + R"(
s = gemmi.make_small_structure_from_block(gemmi.cif.read_file(sys.argv[1]).sole_block())
occ = [site.occ for site in s.sites]
assert len(occ) == len(chemical) and all(abs(o - w) < 1e-5 for o, w in zip(occ, chemical)), occ
counts = {}
for site in s.get_all_unit_cell_sites():
    counts[site.element.name] = counts.get(site.element.name, 0) + site.occ
assert set(counts) == set(want) and all(abs(counts[k] - want[k]) < 1e-3 for k in want), counts
)";
    EXPECT_EQ(suite_testing::python_check(check, (dir / (std::string(c.name) + "_gen.cif")).string()), "");
    const Structure solution = read_structure(dir / (std::string(c.name) + "_sol.cfl"));
    Structure from_cif;
    latx_structure_files::Read_Structure_File((dir / (std::string(c.name) + "_gen.cif")).string(), from_cif.cell,
                                              from_cif.spg, from_cif.atoms, "CIF");
    ASSERT_FALSE(latx_structure_files::err_strfiles) << latx_structure_files::err_strfiles_mess;
    ASSERT_EQ(from_cif.atoms.natoms, solution.atoms.natoms);
    for (int i = 1; i <= solution.atoms.natoms; ++i)
      EXPECT_NEAR(from_cif.atoms.atoms(i).occ, solution.atoms.atoms(i).occ, 1e-5) << solution.atoms.atoms(i).label;
  }
}

// The bond-valence cost takes each atom's chemical occupancy from its site
// and the fullest site, so no cost depends on the order of the atoms or on a
// factor common to the occupancies: lead sulphate with half its lead (0.25
// on 4c of P n m a), the lead listed first, among the others or last, and
// the same job with every occupancy halved or doubled, starts at the cost
// that gemmi's expansion of the job gives (the bond valences of every
// neighbour within the bond limit, weighted by its chemical occupancy, over
// the 22 atoms of the cell), anneals alike and lists each atom with its
// chemical occupancy. Scaled on the first atom, the lead first made the
// starting cost 252.5 where the others gave 19.8; taken from each atom's own
// site, the halved job gave the cost of another structure.
TEST(ThermexProgram, TheBondValenceCostIsThatOfTheCellWhateverTheOrderOfTheAtoms) {
  if (!suite_testing::have_python_module("gemmi")) GTEST_SKIP() << "python3-gemmi absent";
  const std::string head =
      "TITLE Lead sulphate with half its lead\nSpgr  P n m a\nCell  8.480  5.398  6.958  90.0  90.0  90.0\n";
  const std::string lead = "Atom  Pb    PB+2    0.18820  0.25000  0.16700  1.40  0.25\n";
  const std::vector<std::string> others = {"Atom  S     S+6     0.06300  0.25000  0.68600  0.70  0.5\n",
                                           "Atom  O1    O-2     0.90500  0.25000  0.60000  1.90  0.5\n",
                                           "Atom  O2    O-2     0.18100  0.25000  0.54300  1.60  0.5\n",
                                           "Atom  O3    O-2     0.08500  0.02600  0.80600  1.40  1.0\n"};
  const std::string tail = "OPTI  bond-valence 1.0\nDMAX  3.4\nvary xyz 0.0 1.0 0.1 1\nfix xyz Pb\nfix xyz S\n"
                           "fix xyz O1\nfix xyz O2\nSIM_ANN\nCOSTNAM   bond valence\nTEMPARM   100.0  0.75  2\n"
                           "ALGOR_T   0  1  10  0  0.01\nSEEDVAL   2015\nINITCON\n";
  // The cost of the job's atoms as they stand: gemmi gives the multiplicity
  // of each site and its images; the bond-valence parameters and radii are
  // those the listing names, the tolerance the default 20 %.
  const std::string gemmi_cost = suite_testing::gemmi_cfl_structure + R"(import itertools, math, sys
text, listing, console = (open(sys.argv[1] + ext).read() for ext in ('.cfl', '.out', '.txt'))
s, M, rows, mult = cfl_structure(text)
atoms = {label: (species.rstrip('+-0123456789').title(), int(re.search(r'[+-]\d$', species).group()), float(occ))
         for label, species, x, y, z, b, occ in rows}
images = s.get_all_unit_cell_sites()
chemical = {label: occ * M / mult[label] for label, (e, q, occ) in atoms.items()}
fullest = max(chemical.values())  # no two atoms share a site here
chemical = {label: c / fullest for label, c in chemical.items()}
radius = {k.title(): float(r) for k, r in re.findall(r'radius\): (\w+?)[+-]\d\s*\(\s*([\d.]+)\)', listing)}
pair = {(c.title(), a.title()): (float(d0), float(b0)) for c, a, d0, b0 in
        re.findall(r'Type +\d+: (\w+?)[+-]\d +with type +\d+: (\w+?)[+-]\d +d0= *([\d.]+) +B0= *([\d.]+)', listing)}
cost = cell_atoms = 0.0
for site in s.sites:
    e, q, occ = atoms[site.label]
    V = 0.0
    for image, t in itertools.product(images, itertools.product(range(-2, 3), repeat=3)):
        e2, q2, occ2 = atoms[image.label]
        f = [image.fract.x + t[0] - site.fract.x, image.fract.y + t[1] - site.fract.y, image.fract.z + t[2] - site.fract.z]
        d = s.cell.orthogonalize(gemmi.Fractional(*f)).length()
        if q * q2 < 0 and 0.01 < d <= min(3.4, 1.2 * (radius[e] + radius[e2])):
            d0, b0 = pair[(e, e2) if q > 0 else (e2, e)]
            V += chemical[image.label] * math.exp((d0 - d) / b0)
    cost += mult[site.label] * chemical[site.label] * abs(V - abs(q))
    cell_atoms += mult[site.label] * chemical[site.label]
assert abs(cell_atoms - 22) < 1e-6, cell_atoms
initial = float(re.search(r'Initial configuration cost: *(\S+)', console).group(1))
assert abs(initial - 100 * cost / cell_atoms) < 2e-3, (initial, 100 * cost / cell_atoms)
listed = dict(re.findall(r'coordination of atom: (\S+) +occupancy: +([\d.]+)', listing))
assert set(listed) == set(chemical) and all(abs(float(listed[k]) - chemical[k]) < 1e-3 for k in listed), listed
)";
  const fs::path dir = suite_testing::scratch_path();
  std::string final_cost;
  const auto scaled = [](std::string line, double factor) {
    const std::size_t at = line.find_last_of(' ') + 1;
    return line.substr(0, at) + std::to_string(factor * std::stod(line.substr(at))) + "\n";
  };
  for (const auto& [place, factor] : {std::pair{0u, 1.0}, {2u, 1.0}, {4u, 1.0}, {0u, 0.5}, {4u, 0.5}, {2u, 2.0}}) {
    SCOPED_TRACE(std::to_string(place) + " x " + std::to_string(factor));
    std::vector<std::string> lines = others;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(place), lead);
    std::string job = head;
    for (const std::string& line : lines) job += scaled(line.substr(0, line.size() - 1), factor);
    std::ofstream(dir / "half.cfl") << job << tail;
    ASSERT_EQ(run_thermex({"half"}), 0) << console();
    fs::copy_file(dir / "console.txt", dir / "half.txt", fs::copy_options::overwrite_existing);
    EXPECT_EQ(suite_testing::python_check(gemmi_cost, (dir / "half").string()), "");
    const std::string out = read_file(dir / "half.out");
    const std::size_t at = out.find("Final Cost:");
    ASSERT_NE(at, std::string::npos) << out;
    if (final_cost.empty()) final_cost = out.substr(at, 30);
    EXPECT_EQ(out.substr(at, 30), final_cost);
  }
}

// A value is its value within the precision it is typed to: fluorapatite,
// Ca10(PO4)6F2 in P 63/m, with m/M typed to four decimals (Ca1 0.3333 on 4f,
// F 0.1667 on 2a) is full, as typed to six: the bond-valence sums of its
// atoms are the same (P 5.003 and O2 2.125 where the factor 1.0002 of the
// 0.1667 of F, read one real below 0.1667, scaled every other site), and the
// solution file gives each occupancy as taken, 1/3 and 1/6 (0.33333 and
// 0.16667 where it wrote 0.33330 and 0.16670): each is the site fraction
// m/M of its site, as gemmi expands the sites, to its five decimals.
TEST(ThermexProgram, AStructureFullWithinThePrecisionOfItsOccupanciesIsFull) {
  if (!suite_testing::have_python_module("gemmi")) GTEST_SKIP() << "python3-gemmi absent";
  const auto job = [](const std::string& third, const std::string& sixth) {
    return "TITLE fluorapatite\nSpgr  P 63/m\nCell  9.3684 9.3684 6.8841 90 90 120\n"
           "Atom  Ca1 CA+2 0.33333 0.66667 0.00100 0.79 " + third +
           "\nAtom  Ca2 CA+2 -0.00712 0.24227 0.25 0.79 0.5\nAtom  P P+5 0.36895 0.39850 0.25 0.79 0.5\n"
           "Atom  O1 O-2 0.48500 0.32725 0.25 0.79 0.5\nAtom  O2 O-2 0.46670 0.58837 0.25 0.79 0.5\n"
           "Atom  O3 O-2 0.25762 0.34175 0.07044 0.79 1.0\nAtom  F F-1 0.0 0.0 0.25 0.79 " + sixth +
           "\nOPTI  bond-valence 1.0\nDMAX  3.2\nvary xyz 0.0 1.0 0.1 1\nfix xyz Ca1\nfix xyz Ca2\nfix xyz P\n"
           "fix xyz O1\nfix xyz O2\nfix xyz F\nSIM_ANN\nCOSTNAM   bond valence\nTEMPARM   100.0  0.75  1\n"
           "ALGOR_T   0  1  2  0  0.01\nSEEDVAL   2015\nINITCON\n";
  };
  const fs::path dir = suite_testing::scratch_path();
  // the valence sums of the listing, atom by atom
  const auto sums = [&dir](const std::string& code) {
    std::istringstream listing(read_file(dir / (code + ".out")));
    std::vector<std::string> found;
    for (std::string line; std::getline(listing, line);)
      if (const std::size_t at = line.find("Sums:"); at != std::string::npos) found.push_back(line.substr(at));
    return found;
  };
  std::ofstream(dir / "six.cfl") << job("0.333333", "0.166667");
  ASSERT_EQ(run_thermex({"six"}), 0) << console();
  std::ofstream(dir / "four.cfl") << job("0.3333", "0.1667");
  ASSERT_EQ(run_thermex({"four"}), 0) << console();
  const std::vector<std::string> six = sums("six");
  ASSERT_EQ(six.size(), 7u);
  EXPECT_NE(six[2].find("5.004"), std::string::npos) << six[2];
  EXPECT_EQ(sums("four"), six);
  const std::string check = suite_testing::gemmi_cfl_structure + R"(import sys
text = open(sys.argv[1]).read()
s, M, atoms, multiplicity = cfl_structure(text.replace('Atom ', 'ATOM '))
written = {label: float(occ) for label, kind, x, y, z, b, occ in atoms}
assert len(written) == 7, written
assert all(abs(occ - multiplicity[label] / M) <= 5e-6 + 1e-12 for label, occ in written.items()), (written, multiplicity)
)";
  EXPECT_EQ(suite_testing::python_check(check, (dir / "four_sol.cfl").string()), "");
}
