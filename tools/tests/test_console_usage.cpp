// Every console program of the suite answers "--help" and "-h" with its
// usage on standard output and exits 0, without a prompt and without writing
// a file in its working folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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
        status = suite_testing::run_program(p.path, {option}, {.output = output, .timeout_seconds = 20});
      }
      const std::string text = suite_testing::read_file(output);
      EXPECT_EQ(status, 0) << p.path << " " << option << "\n" << text;
      EXPECT_NE(text.find(p.usage), std::string::npos) << p.path << " " << option << "\n" << text;
      EXPECT_TRUE(std::filesystem::is_empty(folder)) << p.path << " " << option << " wrote a file";
      std::filesystem::remove_all(folder);
      std::filesystem::create_directory(folder);
    }
}

}  // namespace
