// The texts of the settings in the archive of `tabulon create_archive`, run
// through the program on the refinement CIF of the fixtures (job.cif, which
// names no program): a program reference of the settings is written as a
// CIF value however it is written in the file, a reference read from the
// CIF is the one written, the radiation of the settings is written with its
// wavelength, and a settings file named but missing gives the archive of no
// settings file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "suite_testing.h"
#include "tabulon_runs.h"

namespace {

using suite_testing::python_check;
using suite_testing::read_file;
using tabulon_runs::run_tabulon;

namespace fs = std::filesystem;

const std::string job_cif = read_file(std::string(SUITE_TEST_DATA) + "/job.cif");

// The archive of job.cif, with the settings given (none when empty) and the
// lines added to the CIF; the screen in screen.txt.
std::string archive_of(const std::string& settings, const std::string& added = "",
                       const std::vector<std::string>& env = {}) {
  tabulon_runs::empty_folder();
  std::ofstream("job.cif") << job_cif << added;
  fs::copy_file(std::string(SUITE_TEST_DATA) + "/import.cif", "import.cif");
  if (!settings.empty()) std::ofstream("tabulon.ini") << settings;
  EXPECT_EQ(run_tabulon({"create_archive", "job.cif"}, "", env), 0) << read_file("screen.txt");
  return read_file("tabulon_archive.cif");
}

// The value of an item on its line of the archive.
std::string value_of(const std::string& archive, const std::string& tag) {
  const std::size_t at = archive.find("\n" + tag + " ");
  if (at == std::string::npos) return "(none)";
  const std::string line = archive.substr(at + 1, archive.find('\n', at + 1) - at - 1);
  const std::size_t value = line.find_first_not_of(' ', tag.size());
  return value == std::string::npos ? "" : line.substr(value);
}

// The program references of the settings are CIF values, quoted where they
// hold blanks, the refinement's as the solution's: the archive reads in
// gemmi, where an unquoted 'SHELXL-2014 (Sheldrick, 2015)' made a line of
// three values.
TEST(SettingsTextsRun, ProgramReferencesOfTheSettingsAreCifValues) {
  suite_testing::in_scratch_dir here;
  const std::string archive = archive_of(
      "[PROGRAMS]\nstructure_solution_cif_ref = SHELXT 2014 (Sheldrick, 2015)\n"
      "structure_refinement_cif_ref = SHELXL-2014 (Sheldrick, 2015)\n");
  EXPECT_EQ(value_of(archive, "_computing_structure_solution"), "'SHELXT 2014 (Sheldrick, 2015)'");
  EXPECT_EQ(value_of(archive, "_computing_structure_refinement"), "'SHELXL-2014 (Sheldrick, 2015)'");
  // A reference of one word stays bare.
  EXPECT_EQ(value_of(archive_of("[PROGRAMS]\nstructure_refinement_cif_ref = SHELXL-2014\n"),
                     "_computing_structure_refinement"),
            "SHELXL-2014");
  if (!suite_testing::have_python_module("gemmi")) GTEST_SKIP() << "python3-gemmi absent";
  archive_of("[PROGRAMS]\nstructure_refinement_cif_ref = SHELXL-2014 (Sheldrick, 2015)\n");
  EXPECT_EQ(python_check("import gemmi, sys\n"
                         "b = gemmi.cif.read_file(sys.argv[1]).sole_block()\n"
                         "v = gemmi.cif.as_string(b.find_value('_computing_structure_refinement'))\n"
                         "assert v == 'SHELXL-2014 (Sheldrick, 2015)', v\n",
                         "tabulon_archive.cif"),
            "");
}

// The refinement reference that the archive says it extracted from the CIF is
// the one it writes, over the settings' one, where it wrote the settings'
// 'SHELXL-97 (Sheldrick, 2008)' after saying it extracted the 1997 one.
TEST(SettingsTextsRun, ReferenceReadFromTheCifIsTheOneWritten) {
  suite_testing::in_scratch_dir here;
  const std::string item = "_computing_structure_refinement   'SHELXL-97 (Sheldrick, 1997)'\n";
  for (const std::string& settings : {std::string(), std::string("[PROGRAMS]\nstructure_refinement_cif_ref = SHELXL-2014\n")}) {
    const std::string archive = archive_of(settings, item);
    EXPECT_NE(read_file("screen.txt").find("extracted from job.cif ['SHELXL-97 (Sheldrick, 1997)']"), std::string::npos)
        << read_file("screen.txt");
    EXPECT_EQ(value_of(archive, "_computing_structure_refinement"), "'SHELXL-97 (Sheldrick, 1997)'") << settings;
  }
  // Without the item in the CIF, the settings' reference.
  EXPECT_EQ(value_of(archive_of(""), "_computing_structure_refinement"), "'SHELXL-97 (Sheldrick, 2008)'");
}

// Where the CIF gives no wavelength, the archive gives the settings' one with
// its radiation type: the [DEVICE] wave as given, or the anode of a radiation
// other than the diffractometer's, where an APEX with X_Cu and 1.5406 gave
// the APEX block's 0.71073 and MoK\a; the diffractometer's own anode keeps
// its block's wavelength.
TEST(SettingsTextsRun, RadiationOfTheSettingsIsOneWithItsWavelength) {
  suite_testing::in_scratch_dir here;
  std::string without = job_cif;
  for (const char* tag : {"\n_diffrn_radiation_wavelength", "\n_diffrn_radiation_type"}) {
    const std::size_t at = without.find(tag);
    without.erase(at, without.find('\n', at + 1) - at);
  }
  const struct {
    const char* device;
    const char* wavelength;
    const char* type;
  } cases[] = {{"radiation = X_Cu\nwave = 1.5406\n", "1.54060", "CuK\\a"},
               {"radiation = X_Cu\n", "1.54060", "CuK\\a"},
               {"radiation = X_Mo\n", "0.71073", "MoK\\a"},
               {"radiation = X_Mo\nwave = 0.71073\n", "0.71073", "MoK\\a"},
               {"wave = 0.5594\n", "0.55940", "AgK\\a"}};
  for (const auto& c : cases) {
    tabulon_runs::empty_folder();
    std::ofstream("job.cif") << without;
    std::ofstream("tabulon.ini") << "[DEVICE]\ndiffractometer = APEX\n" << c.device;
    ASSERT_EQ(run_tabulon({"create_archive", "job.cif"}), 0) << read_file("screen.txt");
    const std::string archive = read_file("tabulon_archive.cif");
    EXPECT_EQ(value_of(archive, "_diffrn_radiation_wavelength"), c.wavelength) << c.device;
    EXPECT_EQ(value_of(archive, "_diffrn_radiation_type"), c.type) << c.device;
  }
}

// A settings file that TABULON names (its folder holds none) is missing: the
// archive is that of no settings file, where it took the texts of the first
// diffractometer (APEX II, MoK\a).
TEST(SettingsTextsRun, MissingSettingsFileGivesTheArchiveOfNone) {
  suite_testing::in_scratch_dir here;
  const std::string none = archive_of("");
  const std::string missing = archive_of("", "", {"TABULON=" + (fs::current_path() / "settings").string()});
  EXPECT_NE(read_file("screen.txt").find("tabulon.ini does not exist. Default values will be used."), std::string::npos);
  EXPECT_EQ(missing, none);
  EXPECT_EQ(missing.find("APEX"), std::string::npos);
  // A file that names the diffractometer gives its texts.
  EXPECT_NE(archive_of("[DEVICE]\ndiffracto = APEX\n").find("APEX"), std::string::npos);
}

}  // namespace
