// The atom-coordinates file of a qvrun run read back: that of a magnetic
// phase whose operators carry magnetic matrices, and fourier given it as its
// atom list.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "runtime_system.h"
#include "suite_testing.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> words_of(const std::string& line) {
  std::istringstream in(line);
  return {std::istream_iterator<std::string>(in), {}};
}

std::vector<std::string> lines_of(const fs::path& file) {
  std::istringstream in(suite_testing::read_file(file));
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// One image of an atom in the file's magnetic layout: its position, the real and imaginary
// parts of its moment, and its magnetic phase.
struct Image {
  std::string label;
  std::vector<double> x, real, imaginary;
  double phase = 0.0;
};

// The images of the magnetic layout, four lines each after the propagation vectors.
std::vector<Image> magnetic_images(const std::vector<std::string>& lines) {
  std::vector<Image> images;
  std::size_t k = 0;
  while (k < lines.size() && !lines[k].starts_with("Vk_")) ++k;
  for (++k; k + 3 < lines.size(); k += 4) {
    const std::vector<std::string> first = words_of(lines[k]), third = words_of(lines[k + 2]);
    if (first.size() != 12 || third.size() != 7) break;
    Image image;
    image.label = first[0];
    for (int c = 4; c < 7; ++c) image.x.push_back(std::stod(first[c]));
    for (int c = 9; c < 12; ++c) image.real.push_back(std::stod(first[c]));
    for (int c = 0; c < 3; ++c) image.imaginary.push_back(std::stod(third[c]));
    image.phase = std::stod(third[6]);
    images.push_back(image);
  }
  return images;
}

// The label and x, y, z of each atom of a fourier listing's table of atoms.
std::vector<std::vector<std::string>> listed_atoms(const fs::path& listing_file) {
  std::vector<std::vector<std::string>> atoms;
  const std::vector<std::string> listing = lines_of(listing_file);
  std::size_t k = 0;
  while (k < listing.size() && listing[k].find("Atoms information:") == std::string::npos) ++k;
  while (k < listing.size() && listing[k].find("=====") == std::string::npos) ++k;
  for (++k; k < listing.size() && listing[k].find_first_not_of(' ') != std::string::npos; ++k) {
    const std::vector<std::string> w = words_of(listing[k]);
    if (w.size() >= 5) atoms.push_back({w[0], w[2], w[3], w[4]});
  }
  return atoms;
}

// Two magnetic atoms of one site on one propagation vector (Mn1 and Fe1 at
// 0.1 0.2 0.3, each with its moment) are two atoms of the structure-viewer
// file, each MATOM line with its own SKP line, as the magnetic CIF gives
// them, where the Fe line was taken for a second Fourier component of Mn1
// (one MATOM with two SKP lines, which the viewer added into one moment).
TEST(ExportsAtomFileRuns, TwoMagneticAtomsOfOneSiteAreTwoAtomsOfTheViewerFile) {
  const fs::path dir = suite_testing::scratch_path();
  std::string pcr = suite_testing::read_file(fs::path(SUITE_TEST_DATA) / "mn_moments.pcr");
  const std::string mn = "Mn1    MMN2   1  0 0.10000 0.20000 0.30000 0.50000 1.00000   4.500   1.000   2.000\n"
                         "                  0.00    0.00    0.00    0.00    0.00    0.00    0.00    0.00\n"
                         "     0.000   0.000   0.000   0.000   0.000   0.000  0.00000\n"
                         "      0.00    0.00    0.00    0.00    0.00    0.00     0.00\n";
  const std::string fe = "Fe1    MFE3   1  0 0.10000 0.20000 0.30000 0.50000 1.00000   3.000   0.500   0.000\n"
                         "                  0.00    0.00    0.00    0.00    0.00    0.00    0.00    0.00\n"
                         "     0.000   0.000   0.000   0.000   0.000   0.000  0.00000\n"
                         "      0.00    0.00    0.00    0.00    0.00    0.00     0.00\n";
  ASSERT_NE(pcr.find(mn), std::string::npos);
  pcr.replace(pcr.find(mn), mn.size(), mn + fe);
  const std::string phase_line = "\n   1   0   0 0.0 0.0 0.0   1   0  -1";
  ASSERT_NE(pcr.find(phase_line), std::string::npos);
  pcr.replace(pcr.find(phase_line), phase_line.size(), "\n   2   0   0 0.0 0.0 0.0   1   0  -1");
  std::ofstream(dir / "two.pcr") << pcr;
  std::ofstream(dir / "two.dat") << "   10.0 0.05 120.0\n";
  const suite_testing::in_scratch_dir here;
  int status = -1;
  ASSERT_TRUE(runtime_system::execute_program_to_file(QVRUN_PROGRAM, {"two"}, "screen.log", &status));
  ASSERT_EQ(status, 0) << suite_testing::read_file(dir / "screen.log");
  const std::vector<std::string> lines = lines_of(dir / "two1.tdw");
  std::vector<std::string> atoms;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("MATOM ", 0) != 0) continue;
    std::istringstream in(lines[i].substr(6));
    std::string label;
    in >> label;
    atoms.push_back(label);
    ASSERT_LT(i + 1, lines.size());
    EXPECT_EQ(lines[i + 1].rfind("SKP ", 0), 0u) << lines[i + 1];
    EXPECT_TRUE(i + 2 >= lines.size() || lines[i + 2].rfind("SKP ", 0) != 0) << "one component for " << label;
  }
  EXPECT_EQ(atoms, (std::vector<std::string>{"Mn1", "Fe1"})) << suite_testing::read_file(dir / "two1.tdw");
}

// A magnetic phase with the structure output on (Jdi 1), one Mn atom at a general position of
// P 1 2 1 with the moment (4.5, 1, 2), its two operators given with their magnetic matrices
// u,v,w and -u,v,-w: the atom file holds each image with the moment its operator's matrix turns
// it to, as the structure factors take it, (4.5, 1, 2) at x, y, z and (-4.5, 1, -2) at -x, y, -z
// brought back into the cell, whose phase is the shift (1, 0, 1) times k = (1/2, 1/2, 1/2).
// fourier, its atoms named by the file, lists the two images where the file has them.
TEST(ExportsAtomFileRuns, AMagneticPhaseGivesEachImageTheMomentItsOperatorTurnsItTo) {
  const fs::path dir = suite_testing::scratch_path();
  fs::copy_file(fs::path(SUITE_TEST_DATA) / "mn_moments.pcr", dir / "mn_moments.pcr");
  std::ofstream(dir / "mn_moments.dat") << "   10.0 0.05 120.0\n";
  const suite_testing::in_scratch_dir here;
  int status = -1;
  ASSERT_TRUE(runtime_system::execute_program_to_file(QVRUN_PROGRAM, {"mn_moments"}, "screen.log", &status));
  ASSERT_EQ(status, 0) << suite_testing::read_file(dir / "screen.log");

  const std::vector<Image> images = magnetic_images(lines_of(dir / "mn_moments1.atm"));
  ASSERT_EQ(images.size(), 2u) << suite_testing::read_file(dir / "mn_moments1.atm");
  const struct {
    std::vector<double> x, real;
    double phase;
  } expected[] = {{{0.1, 0.2, 0.3}, {4.5, 1.0, 2.0}, 0.0}, {{0.9, 0.2, 0.7}, {-4.5, 1.0, -2.0}, 1.0}};
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(images[i].label, "Mn1");
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR(images[i].x[c], expected[i].x[c], 1e-5) << "image " << i + 1;
      EXPECT_NEAR(images[i].real[c], expected[i].real[c], 1e-3) << "image " << i + 1;
      EXPECT_NEAR(images[i].imaginary[c], 0.0, 1e-3) << "image " << i + 1;
    }
    EXPECT_NEAR(images[i].phase, expected[i].phase, 1e-5) << "image " << i + 1;
  }

  std::ofstream(dir / "mn.fou") << "   1   0   0   10.0   10.0    0.0\n   0   1   0    5.0    5.0    0.0\n"
                                   "   0   0   1    3.0    3.0    0.0\n   1   1   1    2.0    2.0    0.0\n";
  std::ofstream(dir / "mn.inp") << "Title Mn images from the atom file\nCell 4.445 4.445 4.445 90 90 90\nSpgr P 1 2 1\n"
                                   "Fourier fobs\nFile fou mn.fou\nFile atom mn_moments1.atm\nEnd\n";
  ASSERT_TRUE(runtime_system::execute_program_to_file(FOURIER_PROGRAM, {"mn"}, "fourier.log", &status));
  ASSERT_EQ(status, 0) << suite_testing::read_file(dir / "mn.fout");
  const std::vector<std::vector<std::string>> atoms = listed_atoms(dir / "mn.fout");
  ASSERT_EQ(atoms.size(), 2u) << suite_testing::read_file(dir / "mn.fout");
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(atoms[i][0], "Mn1");
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(std::stod(atoms[i][c + 1]), expected[i].x[c], 1e-4) << "atom " << i + 1;
  }
}

}  // namespace
