// The preferences file: written and read back whole, older files without the
// two program lines, and the messages of a file that ends early.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "latx_string_utilities.h"
#include "lumq_initialize.h"
#include "lumq_preferences.h"
#include "suite_testing.h"

namespace {

namespace fs = std::filesystem;
namespace lp = lumq_preferences;
namespace lsu = latx_string_utilities;

class Preferences : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("HOME", suite_testing::scratch_path().c_str(), 1);
    lumq_initialize::init_configure();
    lp::Default_Graph_Preferences();
  }
  std::string file() const { return (suite_testing::scratch_path() / ".qvs" / "vintra050.set").string(); }
  std::vector<std::string> lines() const {
    std::ifstream in(file());
    std::vector<std::string> l;
    for (std::string line; std::getline(in, line);) l.push_back(line);
    return l;
  }
  void rewrite(const std::vector<std::string>& l) const {
    std::ofstream out(file());
    for (const std::string& line : l) out << line << "\n";
  }
  // Every preference set away from its default.
  static lp::Graph_Preferences changed() {
    lp::Graph_Preferences p;
    p.Always_Save_Context = true;
    p.Use_Internal_Editor = false;
    int colour = 1000;
    for (lp::Profile_Style& s : p.Profile_Styles) s = {colour++, 2, 3, colour++, 4, 7, false};
    lsu::assign_text(p.G2D_Title_Single, "NaCl at 300 K");
    lsu::assign_text(p.G2D_Title_Multi, "Several");
    p.G2D_Back_Colour = colour++;
    p.G2D_Fore_Colour = colour++;
    p.G2D_Title = {colour++, 2, 3, 4, 25};
    p.G2D_Label_X = {colour++, 4, 2, 6, 11};
    p.G2D_Label_Y = {colour++, 5, 4, 9, 13};
    p.G2D_Legend = {4, 2, 3, 8};
    p.G2D_Scale_X = {colour++, 1, 3, 2, 9};
    p.G2D_Scale_Y = {colour++, 2, 2, 3, 14};
    p.Prf_Ycalc = {colour++, 1, 2, 3, 6};
    p.Prf_Ydif = {colour++, 3, 4, 5, 8};
    p.Prf_Refl_Colour = colour++;
    p.Prf_Refl_Width = 3;
    p.Prf_Live_Reflections = true;
    p.Excl_Colour = colour++;
    p.Excl_Show = false;
    p.Excl_Ignore_Sides = true;
    p.Excl_Match_Fore = false;
    p.Hide_Negative = false;
    lsu::assign_text(p.C2D_Title_Multi, "Contours");
    p.C2D_Back_Colour = colour++;
    p.C2D_Fore_Colour = colour++;
    p.C2D_Zmin_Colour = colour++;
    p.C2D_Zmax_Colour = colour++;
    p.C2D_Type = 5;
    p.C2D_Fill_Count = 12;
    p.C2D_Levels = 17;
    for (int& c : p.C2D_Palette) c = colour++;
    lsu::assign_text(p.G3D_Title_Multi, "Lines");
    p.G3D_Back_Colour = colour++;
    lsu::assign_text(p.S3D_Title_Multi, "Surface");
    p.S3D_Back_Colour = colour++;
    p.S3D_Lattice_Colour = colour++;
    p.S3D_Zmin_Colour = colour++;
    p.S3D_Zmax_Colour = colour++;
    p.S3D_Type = 3;
    p.Qvprf_Back_Colour = colour++;
    p.Qvprf_Plot_Colour = colour++;
    p.Qvprf_Mask_Excluded = false;
    p.Qvprf_Excl_Colour = colour++;
    return p;
  }
  static void read(const std::string& path, bool& failed, std::string& message) {
    lp::Read_Preferences_File(path, failed, message);
  }
};

TEST_F(Preferences, WrittenFileReadsBackEveryValue) {
  const lp::Graph_Preferences set = changed();
  lp::Prefs = set;
  lp::MainWin_Width = 1024;
  lp::MainWin_Height = 700;
  lsu::assign_text(lp::Refinement_Dir, "/opt/quarvel suite");
  lsu::assign_text(lp::Editor_Program, "emacs -nw");
  lsu::assign_text(lp::Refinement_Program, "qvrun");
  lsu::assign_text(lp::Console_Prefix, "konsole -e");
  bool failed = true;
  std::string message;
  lp::Write_Preferences_File(failed, message, "global");
  ASSERT_FALSE(failed) << message;
  ASSERT_EQ(lines().size(), 59u);
  EXPECT_EQ(lines()[0], "<<<<< Preferences setting file (do not edit and modify) >>>>>");
  EXPECT_EQ(lines()[1], "Lumeo-2006 Version: 0.50 June 2013");
  EXPECT_EQ(lines()[3].substr(0, 10), " 1024  700");
  EXPECT_EQ(lines()[7].size(), 200u);

  lp::Default_Graph_Preferences();
  lp::MainWin_Width = 800;
  lsu::assign_text(lp::Refinement_Dir, "");
  lsu::assign_text(lp::Editor_Program, "");
  read(file(), failed, message);
  ASSERT_FALSE(failed) << message;
  EXPECT_TRUE(lp::Prefs == set);
  EXPECT_EQ(lp::MainWin_Width, 1024);
  EXPECT_EQ(lp::MainWin_Height, 700);
  EXPECT_EQ(lsu::trim(lp::Refinement_Dir), "/opt/quarvel suite");
  EXPECT_EQ(lsu::trim(lp::Editor_Program), "emacs -nw");
  EXPECT_EQ(lsu::trim(lp::Refinement_Program), "qvrun");
  EXPECT_EQ(lsu::trim(lp::Console_Prefix), "konsole -e");

  // The excluded-region colour and switch stand twice; the later line wins.
  std::vector<std::string> l = lines();
  l[31].replace(20, 10, "      4321");
  rewrite(l);
  read(file(), failed, message);
  EXPECT_EQ(lp::Prefs.Excl_Colour, set.Excl_Colour);
}

TEST_F(Preferences, OlderFilesWithoutTheProgramLines) {
  bool failed = true;
  std::string message;
  lp::Write_Preferences_File(failed, message, "global");
  ASSERT_FALSE(failed) << message;
  std::vector<std::string> full = lines();
  lsu::assign_text(lp::Refinement_Program, "kept");
  lsu::assign_text(lp::Console_Prefix, "kept too");

  // Lines 14 and 15 missing: the profile section is still found.
  std::vector<std::string> l = full;
  l.erase(l.begin() + 13, l.begin() + 15);
  rewrite(l);
  read(file(), failed, message);
  EXPECT_FALSE(failed) << message;
  EXPECT_EQ(lsu::trim(lp::Refinement_Program), "kept");
  EXPECT_EQ(lsu::trim(lp::Console_Prefix), "kept too");

  // A line 14 naming another program is read as the console prefix; a blank line 15 keeps it.
  l = full;
  l[13] = "/usr/bin/other";
  l.erase(l.begin() + 14);
  rewrite(l);
  read(file(), failed, message);
  EXPECT_FALSE(failed) << message;
  EXPECT_EQ(lsu::trim(lp::Refinement_Program), "kept");
  EXPECT_EQ(lsu::trim(lp::Console_Prefix), "/usr/bin/other");
  l = full;
  l[14] = "";
  rewrite(l);
  read(file(), failed, message);
  EXPECT_EQ(lsu::trim(lp::Console_Prefix), "/usr/bin/other");
}

TEST_F(Preferences, FilesThatEndEarlyFailAtTheNextTestedLine) {
  bool failed = true;
  std::string message;
  lp::Write_Preferences_File(failed, message, "global");
  const std::vector<std::string> full = lines();
  const struct {
    std::size_t kept;
    const char* message;
  } cases[] = {
      {0, "Error reading line 1 of header"},
      {3, "Error reading main window preferences values"},
      {10, "Error reading enviroment preferences values"},
      {20, "Error reading setting of profiles data"},
      {30, "Error reading graphic 2D preferences values"},
      {40, "Error reading PRF preferences values"},
      {50, "Error reading graphic 3D preferences values"},
      {58, "Error reading QuickView preferences values"},
  };
  for (const auto& c : cases) {
    rewrite({full.begin(), full.begin() + static_cast<std::ptrdiff_t>(c.kept)});
    read(file(), failed, message);
    EXPECT_TRUE(failed) << c.kept;
    EXPECT_EQ(message, c.message) << c.kept;
  }
  read((suite_testing::scratch_path() / "missing.set").string(), failed, message);
  EXPECT_EQ(message, "Unable to read setting file");
}

TEST_F(Preferences, DefaultsAndTextSizes) {
  lp::Prefs.G2D_Back_Colour = 1;
  lp::MainWin_Width = 1234;
  lp::Default_Graph_Preferences();
  EXPECT_EQ(lp::Prefs.G2D_Back_Colour, 150 + 256 * 200 + 65536 * 150);
  EXPECT_EQ(lp::MainWin_Width, 1234);  // the main-window group is not a graph preference
  EXPECT_EQ(lp::Prefs.Profile_Styles[0].Line_Colour, 255);
  EXPECT_EQ(lp::Prefs.Profile_Styles[6], lp::Prefs.Profile_Styles[0]);
  EXPECT_EQ(lp::Prefs.C2D_Palette[19], 223);
  EXPECT_FLOAT_EQ(lp::TextSize_Height(15), 0.03f);
  EXPECT_FLOAT_EQ(lp::TextSize_Width(15), 0.015f);
  EXPECT_FLOAT_EQ(lp::TextSize_Width(0), 0.0f);
}

}  // namespace
