// The start-up configuration: identity texts, the operating system, and the
// directories found in the settings folder's files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "latx_string_utilities.h"
#include "lumq_initialize.h"
#include "lumq_preferences.h"
#include "runtime_system.h"
#include "suite_testing.h"

namespace {

namespace fs = std::filesystem;
namespace li = lumq_initialize;
namespace lp = lumq_preferences;
namespace lsu = latx_string_utilities;

TEST(Initialize, ConfigurationOfTheProgramOnLinux) {
  li::init_configure();
  EXPECT_EQ(lsu::trim(li::OS_Code), "LINU");
  EXPECT_EQ(li::Dir_Separator, "/");
  EXPECT_EQ(lsu::trim(li::Pref_File_Name), "vintra050.set");
  EXPECT_EQ(lsu::trim(li::Recent_File_Name), "lumeo.mlf");
  EXPECT_EQ(lsu::trim(li::Program_Name), "Lumeo-2006");
  EXPECT_EQ(lsu::trim(li::Version_Text), "Version: 0.50");
  EXPECT_EQ(lsu::trim(lp::Editor_Program), "gedit");
  EXPECT_EQ(lsu::trim(lp::Console_Prefix), "");  // no terminal program is on every machine
  EXPECT_EQ(li::Programs.Indexing, "celfind06");
  EXPECT_EQ(lsu::trim(li::Pdf_Calc_Program), "Radiog");  // the name the suite builds the program under
  EXPECT_EQ(lp::MainWin_Width, 800);
  EXPECT_EQ(lp::MainWin_Height, 500);
  EXPECT_EQ(lp::MainWin_Back_Colour, 130 + 256 * 200 + 65536 * 130);
  for (const std::string& slot : li::Recent_Files) EXPECT_EQ(lsu::trim(slot), "-");
}

// One case of the settings folder: its files and what Init_Directories finds.
struct Directory_Case {
  const char* name;
  bool quarvel;                  // QUARVEL names the suite's folder
  std::vector<std::string> tqv;  // lines of tqv.set; none: no file
  std::string lumeo_dir;         // line of lumeo.dir; empty: no file
  std::vector<std::string> quarvel_dir;
  std::string last_work;         // the last working directory expected (empty: none)
  std::string control;           // the control file expected
};

TEST(Initialize, DirectoriesFromTheSettingsFolder) {
  const fs::path root = suite_testing::scratch_path();
  fs::create_directories(root / "suite");
  fs::create_directories(root / "work one");
  fs::create_directories(root / "work two");
  const std::string one = (root / "work one").string(), two = (root / "work two").string();
  const std::string data = (root / "data").string();
  const Directory_Case cases[] = {
      {"LASTD after a comment line", true, {"! launcher settings", "", "lastd = " + one}, "/nowhere", {}, one, ""},
      {"tqv.set without LASTD", true, {"EDITOR=gedit"}, two, {}, "", ""},
      {"lumeo.dir alone", true, {}, two, {}, two, ""},
      {"quarvel.dir with a bare name", true, {}, "", {data + "/", "nacl.pcr"}, "", data + "/nacl.pcr"},
      {"quarvel.dir with a path", true, {}, "", {data + "/", "/x/y/nacl.pcr"}, "", "/x/y/nacl.pcr"},
      {"quarvel.dir without line 2", true, {}, "", {data + "/"}, "", ""},
      // The settings folder is HOME's whether or not QUARVEL is set: the same files give the same
      // directories (without it, none of them was read).
      {"no QUARVEL", false, {"LASTD=" + one}, two, {data + "/", "nacl.pcr"}, one, data + "/nacl.pcr"},
      {"no QUARVEL, lumeo.dir alone", false, {}, two, {}, two, ""},
  };
  const std::string original = runtime_system::current_directory();
  for (const Directory_Case& c : cases) {
    const fs::path home = root / ("home " + std::string(c.name));
    const fs::path settings = home / ".qvs";
    fs::create_directories(settings);
    if (!c.tqv.empty()) {
      std::ofstream tqv(settings / "tqv.set");
      for (const std::string& line : c.tqv) tqv << line << "\n";
    }
    if (!c.lumeo_dir.empty()) std::ofstream(settings / "lumeo.dir") << c.lumeo_dir << "\n";
    if (!c.quarvel_dir.empty()) {
      std::ofstream q(settings / "quarvel.dir");
      for (const std::string& line : c.quarvel_dir) q << line << "\n";
    }
    setenv("HOME", home.c_str(), 1);
    if (c.quarvel)
      setenv("QUARVEL", ((root / "suite").string() + "/").c_str(), 1);
    else
      unsetenv("QUARVEL");
    runtime_system::change_directory(original);
    li::init_configure();
    lsu::assign_text(lp::Refinement_Dir, "");
    li::Init_Directories();
    EXPECT_EQ(lsu::trim(li::Last_Work_Dir), c.last_work) << c.name;
    EXPECT_EQ(lsu::trim(li::Last_Pcr_File), c.control) << c.name;
    EXPECT_EQ(lsu::trim(li::Settings_Dir), settings.string()) << c.name;
    EXPECT_EQ(lsu::trim(lp::Refinement_Dir), c.quarvel ? (root / "suite").string() : "") << c.name;
    EXPECT_EQ(runtime_system::current_directory(), c.last_work.empty() ? original : c.last_work) << c.name;
  }
  runtime_system::change_directory(original);
  // A settings folder that does not exist is made.
  setenv("HOME", (root / "fresh home").c_str(), 1);
  fs::create_directories(root / "fresh home");
  li::Init_Directories();
  EXPECT_TRUE(fs::is_directory(root / "fresh home" / ".qvs"));
}

}  // namespace
