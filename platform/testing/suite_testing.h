// Test support shared by every test executable of the suite: a scratch
// directory of the running test's own, so that tests never share a fixed
// temporary name and two builds can run their tests at the same time, a
// scoped change of the working directory into it, the run of a program
// with its standard input, environment and a time limit, and a body run
// as on a full disk.
#ifndef SUITE_TESTING_H
#define SUITE_TESTING_H

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

extern char** environ;

namespace suite_testing {

namespace detail {

// The scratch directory of the running test, empty until first asked for.
inline std::filesystem::path current_scratch;

// The directory of a test run by the process pid: named after the test and
// the process, under TMPDIR (or the system's temporary directory).
inline std::filesystem::path test_directory(const ::testing::TestInfo* info, pid_t pid) {
  std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : std::string("suite");
  for (char& c : name)
    if (c == '/' || c == ' ') c = '_';
  const char* tmp = std::getenv("TMPDIR");
  const std::filesystem::path base = tmp && *tmp ? std::filesystem::path(tmp) : std::filesystem::temp_directory_path();
  return base / (name + "." + std::to_string(pid));
}

// Removes the running test's directory when the test ends, with the
// directories of the death tests' children inside it: a child ends by its
// exit before its test does, so nothing removes them in the child.
class scratch_cleaner : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo& info) override {
    std::error_code ignored;
    std::filesystem::remove_all(test_directory(&info, ::getpid()), ignored);
    current_scratch.clear();
  }
};

inline const bool cleaner_registered = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new scratch_cleaner);
  return true;
}();

}  // namespace detail

// The running test's own directory, made empty on the first call of a test
// and removed with all it holds when the test ends. A death test's child
// started anew (the "threadsafe" style) has its own directory inside that of
// the test that started it.
inline const std::filesystem::path& scratch_path() {
  if (detail::current_scratch.empty()) {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    detail::current_scratch =
        GTEST_FLAG_GET(internal_run_death_test).empty()
            ? detail::test_directory(info, ::getpid())
            : detail::test_directory(info, ::getppid()) / ("child." + std::to_string(::getpid()));
    std::filesystem::remove_all(detail::current_scratch);
    std::filesystem::create_directories(detail::current_scratch);
  }
  return detail::current_scratch;
}

// The path of a file in the running test's scratch directory, as a text.
inline std::string scratch_file(const std::string& name) { return (scratch_path() / name).string(); }

// Makes the running test's scratch directory the working directory for the
// object's lifetime, for code that writes files by bare names.
class in_scratch_dir {
 public:
  in_scratch_dir() : previous_(std::filesystem::current_path()) { std::filesystem::current_path(scratch_path()); }
  in_scratch_dir(const in_scratch_dir&) = delete;
  in_scratch_dir& operator=(const in_scratch_dir&) = delete;
  ~in_scratch_dir() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
  }

 private:
  std::filesystem::path previous_;
};

// The whole content of a file, bytes as they are; empty when it cannot be read.
inline std::string read_file(const std::filesystem::path& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The program of the suite as a file of the folder (a hard link, else a copy),
// so that the programs it starts by name are the ones the test puts beside it
// (stand-ins that record how they were started) instead of its own build
// tree's, as a program takes those of its own folder first.
inline std::string program_in_folder(const std::string& program, const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  const std::filesystem::path copy = folder / std::filesystem::path(program).filename();
  std::error_code error;
  std::filesystem::remove(copy, error);
  std::filesystem::create_hard_link(program, copy, error);
  if (error) std::filesystem::copy_file(program, copy, error);
  return copy.string();
}

// Runs body in a child process whose files may not grow beyond `limit`
// bytes, so that writes beyond it fail as on a full disk (SIGXFSZ ignored);
// the child's exit status, body's result, -1 when it did not exit.
inline int run_with_file_size_limit(rlim_t limit, const std::function<int()>& body) {
  const pid_t child = fork();
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit r;
    getrlimit(RLIMIT_FSIZE, &r);
    r.rlim_cur = limit;
    if (setrlimit(RLIMIT_FSIZE, &r) != 0) _exit(99);
    _exit(body());
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// True when the system's Python 3 imports the module: the independent readers
// (gemmi and others) that some tests check written files with.
inline bool have_python_module(const std::string& module) {
  return std::system(("/usr/bin/python3 -c 'import " + module + "' >/dev/null 2>&1").c_str()) == 0;
}

// The head of a Python check that reads a CFL job with gemmi: cfl_structure(text)
// gives the structure of its CELL, SPGR and ATOM lines (keywords in any case,
// each site labelled and of occupancy 1), the general multiplicity M of the
// group, the seven words of each ATOM line and the multiplicity of each site
// by its label, as gemmi expands it.
inline const std::string gemmi_cfl_structure = R"(import gemmi, re
def cfl_structure(text):
    s = gemmi.SmallStructure()
    s.cell = gemmi.UnitCell(*map(float, re.search(r'^CELL(.*)$', text, re.M | re.I).group(1).split()))
    s.spacegroup_hm = re.search(r'^SPGR\s+(.*)$', text, re.M | re.I).group(1).strip()
    atoms = re.findall(r'^ATOM' + r'\s+(\S+)' * 7, text, re.M | re.I)
    for label, kind, x, y, z, b, occ in atoms:
        site = gemmi.SmallStructure.Site()
        site.label, site.fract, site.occ = label, gemmi.Fractional(float(x), float(y), float(z)), 1.0
        s.add_site(site)
    s.setup_cell_images()
    multiplicity = {}
    for image in s.get_all_unit_cell_sites():
        multiplicity[image.label] = multiplicity.get(image.label, 0) + 1
    return s, len(gemmi.SpaceGroup(s.spacegroup_hm).operations()), atoms, multiplicity
)";

// Runs a Python check on a file (given to the script as its argument, by the
// path the caller uses); empty when every assertion holds, else the check's
// output. The script and its output are kept in the test's scratch directory.
inline std::string python_check(const std::string& script, const std::string& file) {
  const std::string program = scratch_file("check.py"), output = scratch_file("check.out");
  std::ofstream(program) << script;
  const int status = std::system(("/usr/bin/python3 " + program + " " + file + " > " + output + " 2>&1").c_str());
  return status == 0 ? std::string() : "python check failed:\n" + read_file(output);
}

// How run_program starts a program: the file its standard input comes from,
// the file its standard output goes to (created or emptied), the environment
// variables it is started without, those it gets as "NAME=value", the
// seconds after which it is stopped, its working directory and whether its
// standard error joins its output.
struct program_run {
  std::string input = "/dev/null";
  std::string output = "/dev/null";
  std::vector<std::string> unset{}, set{};
  int timeout_seconds = 120;
  std::string directory{};        // the working directory it starts in; empty: the caller's
  bool errors_to_output = false;  // its standard error goes to the output file too
};

// Runs a program (searched on PATH when the name holds no "/") as told, through
// timeout(1) so that a program that hangs ends with status 124; its exit
// status (128 + the signal number when a signal ended it, -1 when it did not start).
inline int run_program(const std::string& program, const std::vector<std::string>& args, const program_run& how) {
  std::vector<std::string> env_text;
  for (char** e = environ; *e; ++e) {
    const std::string entry(*e);
    const std::string name = entry.substr(0, entry.find('='));
    const auto named = [&](const std::string& v) { return v.substr(0, v.find('=')) == name; };
    if (std::none_of(how.unset.begin(), how.unset.end(), named) && std::none_of(how.set.begin(), how.set.end(), named))
      env_text.push_back(entry);
  }
  env_text.insert(env_text.end(), how.set.begin(), how.set.end());
  std::vector<std::string> argv_text{"timeout", "-k", "5", std::to_string(how.timeout_seconds), program};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> envp, argv;
  for (std::string& e : env_text) envp.push_back(e.data());
  for (std::string& a : argv_text) argv.push_back(a.data());
  envp.push_back(nullptr);
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, how.input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, how.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (how.errors_to_output) posix_spawn_file_actions_adddup2(&actions, 1, 2);
  if (!how.directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, how.directory.c_str());
  pid_t pid = 0;
  const int started = posix_spawnp(&pid, "timeout", &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace suite_testing

#endif  // SUITE_TESTING_H
