// Every console program of the suite answers "--help" and "-h" with its
// usage on standard output and exits 0, without a prompt and without writing
// a file in its working folder; the tools that ask for their input file end
// in failure, and say so, when their input ends before the answer.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "suite_testing.h"

namespace {

struct Program {
  const char* path;
  const char* usage;  // a text its usage holds
};

const Program Programs[] = {
    {QVRUN_PROGRAM, "Usage: qvrun"},         {TABULON_PROGRAM, "Usage: tabulon"},
    {FOURIER_PROGRAM, "Usage: fourier"},     {FAULTS_PROGRAM, "Usage: faults"},
    {THERMEX_PROGRAM, "Usage: Thermex"},     {CORRINTA_PROGRAM, "Usage: Corrinta"},
    {MODEVEC_PROGRAM, "Usage: Modevec"},     {MOMLIST_PROGRAM, "Usage: Momlist"},
    {CELFIND06_PROGRAM, "Usage: celfind06"}, {PROPSCAN_PROGRAM, "Usage: Propscan"},
    {NUMFETCH_PROGRAM, "NUMFETCH PROGRAM"},  {PCRMAKE_PROGRAM, "Usage: pcrmake"},
    {BODYFIX_PROGRAM, "Usage: Bodyfix"},     {RADIOG_PROGRAM, "Usage: Radiog"},
};

TEST(Console_Usage, EveryConsoleProgramAnswersHelp) {
  const std::filesystem::path folder = suite_testing::scratch_path() / "work";
  std::filesystem::create_directory(folder);
  for (const Program& p : Programs)
    for (const char* option : {"--help", "-h"}) {
      const std::string output = suite_testing::scratch_file("usage.txt");
      int status = -1;
      {
        const suite_testing::in_scratch_dir here;
        std::filesystem::current_path(folder);
        status = suite_testing::run_program(p.path, {option}, {.output = output, .timeout_seconds = 120});
      }
      const std::string text = suite_testing::read_file(output);
      EXPECT_EQ(status, 0) << p.path << " " << option << "\n" << text;
      EXPECT_NE(text.find(p.usage), std::string::npos) << p.path << " " << option << "\n" << text;
      EXPECT_TRUE(std::filesystem::is_empty(folder)) << p.path << " " << option << " wrote a file";
      std::filesystem::remove_all(folder);
      std::filesystem::create_directory(folder);
    }
}

// The time limits only guard against a hang: under the sanitizers on a loaded
// machine Momlist alone takes several seconds to reach its first question.
TEST(Console_Usage, AToolWhoseInputEndsBeforeItsFileNameFailsAndSaysSo) {
  struct Prompting {
    const char* path;
    const char* message;  // what it says at the end of its input
    std::vector<std::string> files;  // what it writes all the same (its Part opens them first)
  };
  const Prompting tools[] = {
      {FAULTS_PROGRAM, " => The input ended before the name of an input file was given: nothing is done", {}},
      {THERMEX_PROGRAM, " => The input ended before the code of a file was given: nothing is done", {}},
      {PROPSCAN_PROGRAM, " => The input ended before the file names were given: nothing is done", {}},
      {CELFIND06_PROGRAM, " => No input file name given", {}},
      {RADIOG_PROGRAM, " => No input file provided!", {}},
      {MODEVEC_PROGRAM, "  => Error opening the input file of code: ", {}},
      {BODYFIX_PROGRAM, " => No molecule is loaded!... program interrupted!", {}},
      {MOMLIST_PROGRAM, " => The input ended before the program did: it stops here", {"momlist_debug.txt"}},
  };
  const std::filesystem::path folder = suite_testing::scratch_path() / "work";
  for (const Prompting& p : tools) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directory(folder);
    const std::string output = suite_testing::scratch_file("screen.txt");
    int status = -1;
    {
      const suite_testing::in_scratch_dir here;
      std::filesystem::current_path(folder);
      status = suite_testing::run_program(p.path, {}, {.output = output, .timeout_seconds = 120});
    }
    const std::string text = suite_testing::read_file(output);
    EXPECT_NE(status, 0) << p.path << "\n" << text;
    EXPECT_NE(text.find(p.message), std::string::npos) << p.path << "\n" << text;
    std::vector<std::string> written;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) written.push_back(entry.path().filename());
    EXPECT_EQ(written, p.files) << p.path;
  }
}

}  // namespace
