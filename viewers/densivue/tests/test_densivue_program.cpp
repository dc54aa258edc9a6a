// densivue as a program on an X server, driven by the kit's event script:
// started on the Fourier control file that qvrun writes for the bundled PbSO4
// example, it runs fourier on it, reads the map back and shows it in each of
// the plot window's views; the input dialog is shown; Quit ends it. A garbage
// binary map is said so in a message box.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QString>

#include <cstdint>
#include <cstdlib>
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

// The control file of the example with the Fourier output (Fou 4) switched on and no refinement cycles.
void fourier_output_without_cycles(const fs::path& pcr) {
  std::ifstream in(pcr);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    std::istringstream words(lines[i + 1]);
    std::vector<std::string> w{std::istream_iterator<std::string>(words), {}};
    if (lines[i].starts_with("!Ipr")) w[9] = "4";
    else if (lines[i].starts_with("!NCY")) w[0] = "0";
    else continue;
    std::string row;
    for (const auto& word : w) row += "  " + word;
    lines[i + 1] = row;
  }
  std::ofstream out(pcr);
  for (const auto& l : lines) out << l << "\n";
}

// Pixels that are neither the black background nor the white of the frame.
int coloured(const QImage& picture) {
  int n = 0;
  for (int y = 0; y < picture.height(); y += 2)
    for (int x = 0; x < picture.width(); x += 2) {
      const QColor c = picture.pixelColor(x, y);
      n += c.saturation() > 80 && c.value() > 60;
    }
  return n;
}

TEST(DensivueProgram, RunsFourierOnTheJobAndShowsEveryViewOfItsMap) {
  const fs::path dir = suite_testing::scratch_path();
  for (const char* file : {"pbso4.pcr", "PBSO4.CWN"}) fs::copy_file(fs::path(PBSO4_EXAMPLE) / file, dir / file);
  fourier_output_without_cycles(dir / "pbso4.pcr");
  const suite_testing::in_scratch_dir here;
  int status = -1;
  ASSERT_TRUE(runtime_system::execute_program_to_file(QVRUN_PROGRAM, {"pbso4"}, "qvrun.log", &status));
  ASSERT_EQ(status, 0);
  ASSERT_TRUE(fs::exists("pbso4.inp"));
  fs::create_directories(dir / "home");
  const auto picture = [&](const std::string& name) { return (dir / name).string(); };
  std::ofstream(dir / "script.txt") << "timeout 120\n"
                                       "wait window 0\n"
                                       "grab window 0 " << picture("contour.png") << "\n"
                                       "command 0 40074\n"
                                       "grab window 0 " << picture("filled.png") << "\n"
                                       "command 0 40075\n"
                                       "grab window 0 " << picture("surface.png") << "\n"
                                       "command 0 40076\n"
                                       "grab window 0 " << picture("isosurface.png") << "\n"
                                       "command 0 40072\n"
                                       "command 0 40049\n"
                                       "grab window 0 " << picture("legend.png") << "\n"
                                       "command 0 40033\n"
                                       "command 0 40010\n"
                                       "wait dialog 116\n"
                                       "grab dialog 116 " << picture("input.png") << "\n"
                                       "button 116 2\n"
                                       "grab window 0 " << picture("main.png") << "\n"
                                       "command 0 40024\n"
                                       "wait exit\n";
  setenv("HOME", (dir / "home").c_str(), 1);
  setenv("GUI_EVENT_SCRIPT", (dir / "script.txt").c_str(), 1);
  unsetenv("QUARVEL");
  ASSERT_TRUE(runtime_system::execute_program_to_file(DENSIVUE_PROGRAM, {"pbso4.inp"}, "screen.log", &status));
  EXPECT_EQ(status, 0) << suite_testing::read_file(dir / "screen.log");
  EXPECT_NE(suite_testing::read_file(dir / "pbso4.fout").find("Fourier Program finished OK"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir / "pbso4.bin"));
  for (const char* view : {"contour.png", "filled.png", "surface.png", "isosurface.png", "legend.png"}) {
    const QImage shown(QString::fromStdString(picture(view)));
    ASSERT_FALSE(shown.isNull()) << view;
    EXPECT_GT(coloured(shown), 300) << view;
  }
  EXPECT_FALSE(QImage(QString::fromStdString(picture("input.png"))).isNull());
  EXPECT_FALSE(QImage(QString::fromStdString(picture("main.png"))).isNull());
}

// A map whose space-group record is garbage (a count of 2139062143 centring vectors) and one with
// an atom count of 2^30: the program says so in a message box, shows no map and ends normally.
TEST(DensivueProgram, AGarbageBinaryMapIsSaidSoAndTheProgramGoesOn) {
  const fs::path dir = suite_testing::scratch_path();
  const suite_testing::in_scratch_dir here;
  std::ofstream("wave.fou") << " 1 0 0 1 1 0\n 0 1 0 0.5 0.5 0\n 0 0 1 0.25 0.25 0\n";
  std::ofstream("wave.inp") << "Title t\nCell 4 4 4 90 90 90\nSpgr P 1\nAtom C1 0.1 0.2 0.3\nFourier fobs\nGrid 8 8 8\n"
                               "File fou wave.fou\nFile bin\nEnd\n";
  int status = -1;
  ASSERT_TRUE(runtime_system::execute_program_to_file(FOURIER_PROGRAM, {"wave"}, "fourier.log", &status));
  ASSERT_EQ(status, 0);
  const std::string good = suite_testing::read_file("wave.bin");
  fs::create_directories(dir / "home");
  // Title and version, the cell record, then the space group of P 1 (465 bytes) and the atom count.
  for (const auto& [at, value] : {std::pair{85 + 297 + 164, 0x7f7f7f7f}, std::pair{85 + 297 + 465, 1 << 30}}) {
    std::string bad = good;
    const std::int32_t v = value;
    bad.replace(static_cast<std::size_t>(at), 4, reinterpret_cast<const char*>(&v), 4);
    std::ofstream("bad.bin", std::ios::binary) << bad;
    const std::string box = (dir / ("box" + std::to_string(at) + ".png")).string();
    std::ofstream("script.txt") << "timeout 120\n"
                                   "wait dialog \"Error Message\"\n"
                                   "grab dialog \"Error Message\" " << box << "\n"
                                   "button \"Error Message\" 1\n"
                                   "wait window 0\n"
                                   "command 0 40024\n"
                                   "wait exit\n";
    setenv("HOME", (dir / "home").c_str(), 1);
    setenv("GUI_EVENT_SCRIPT", (dir / "script.txt").c_str(), 1);
    unsetenv("QUARVEL");
    ASSERT_TRUE(runtime_system::execute_program_to_file(DENSIVUE_PROGRAM, {"bad.bin"}, "screen.log", &status));
    EXPECT_EQ(status, 0) << at << "\n" << suite_testing::read_file(dir / "screen.log");
    EXPECT_FALSE(QImage(QString::fromStdString(box)).isNull()) << at;
  }
}

}  // namespace
