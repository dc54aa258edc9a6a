// The exports fourier writes in every run, byte for byte as its earlier writer wrote them one
// record at a time: the VTK structured grid, the binary grid, the binary map file and the PDB
// file of a small PbSO4 map (tests/data/exports, SOURCES.md there).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "runtime_system.h"
#include "suite_testing.h"

namespace {

namespace fs = std::filesystem;

TEST(FourierExports, AreTheBytesOfTheEarlierWriter) {
  const fs::path data = fs::path(FOURIER_EXPORTS_DATA);
  const fs::path dir = suite_testing::scratch_path();
  for (const char* name : {"small.inp", "small.fou"})
    fs::copy_file(data / name, dir / name, fs::copy_options::overwrite_existing);
  const auto cwd = fs::current_path();
  fs::current_path(dir);
  int status = -1;
  runtime_system::execute_program_to_file(FOURIER_PROGRAM, {"small"}, "screen.log", &status);
  fs::current_path(cwd);
  ASSERT_EQ(status, 0) << suite_testing::read_file(dir / "small.fout");
  for (const char* name : {"small.vts", "small.pgrid", "small.bin", "small.pdb"}) {
    const std::string written = suite_testing::read_file(dir / name);
    const std::string earlier = suite_testing::read_file(data / name);
    ASSERT_EQ(written.size(), earlier.size()) << name;
    const auto differ = std::mismatch(written.begin(), written.end(), earlier.begin());
    EXPECT_TRUE(differ.first == written.end()) << name << ": first different byte at offset "
                                               << (differ.first - written.begin());
  }
}

}  // namespace
