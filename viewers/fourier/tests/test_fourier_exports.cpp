// The exports fourier writes in every run, byte for byte as its earlier writer wrote them one
// record at a time: the VTK structured grid, the binary grid, the binary map file and the PDB
// file of a small PbSO4 map (tests/data/exports, SOURCES.md in tests/data), as the optimised
// build wrote them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include "runtime_system.h"
#include "suite_testing.h"

namespace {

namespace fs = std::filesystem;

#ifndef NDEBUG
// Whether two files agree byte for byte but in the last bits of single-precision numbers. The
// references were written by the optimised build: the FFT of a build without optimisation rounds
// the map's last bits otherwise, and the densities, the peaks and their statistics follow.
bool SameButRounding(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t p = 0; p < a.size(); ++p) {
    if (a[p] == b[p]) continue;
    bool near = false;
    for (std::size_t k = p >= 3 ? p - 3 : 0; k <= p && k + 4 <= a.size() && !near; ++k) {
      float x = 0, y = 0;
      std::memcpy(&x, a.data() + k, 4);
      std::memcpy(&y, b.data() + k, 4);
      const float scale = std::max({1.0f, std::abs(x), std::abs(y)});
      near = std::isfinite(x) && std::isfinite(y) && std::abs(x - y) <= 1.0e-5f * scale;
    }
    if (!near) return false;
  }
  return true;
}
#endif

TEST(FourierExports, AreTheBytesOfTheEarlierWriter) {
  const fs::path data = fs::path(FOURIER_TEST_DATA) / "exports";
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
#ifdef NDEBUG
    const auto differ = std::mismatch(written.begin(), written.end(), earlier.begin());
    EXPECT_TRUE(differ.first == written.end()) << name << ": first different byte at offset "
                                               << (differ.first - written.begin());
#else
    EXPECT_TRUE(SameButRounding(written, earlier)) << name;
#endif
  }
}

}  // namespace
