// The run set-up of the PbSO4 example: its mass and density against the
// published values, the site multiplicities against the library, the stops on
// bad input and the calculation modes of the patterns.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include <unistd.h>

#include "control_model.h"
#include "control_reader.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_string_utilities.h"
#include "run_files.h"
#include "run_setup.h"
#include "runtime_units.h"
#include "suite_testing.h"

namespace cm = control_model;
namespace lsu = latx_string_utilities;

namespace {

const std::string Examples = std::string(SUITE_EXAMPLES) + "/pbso4/";

std::string read_file(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Each test in its scratch directory with the PbSO4 example copied there.
class Run_Setup : public testing::Test {
 protected:
  void SetUp() override {
    scratch_.emplace();
    for (const char* name : {"pbso4.pcr", "PBSO4.CWN"})
      std::filesystem::copy_file(Examples + name, name, std::filesystem::copy_options::overwrite_existing);
    control_reader::Ask_Data_File = false;
    lsu::findfmt_error = 0;
    lsu::assign_text(run_files::codfil, "pbso4");
  }
  void TearDown() override {
    runtime_units::close_all_units();
    scratch_.reset();
  }
  // Reads the control file, with an edit of its text when given.
  static void read_control(std::optional<std::pair<std::string, std::string>> edit = std::nullopt) {
    if (edit) {
      std::string text = read_file("pbso4.pcr");
      const std::size_t at = text.find(edit->first);
      ASSERT_NE(at, std::string::npos) << edit->first;
      text.replace(at, edit->first.size(), edit->second);
      std::ofstream("pbso4.pcr", std::ios::binary) << text;
    }
    runtime_units::open(1, "pbso4.pcr", {.status = "old", .action = "read"});
    control_reader::Read_Control_File();
    runtime_units::close(1);
    ASSERT_EQ(lsu::findfmt_error, 0);
  }
  // Runs the set-up with the listing and summary files open; the listing text.
  static std::string set_up() {
    runtime_units::open(7, "pbso4.out", {.status = "replace", .action = "write"});
    runtime_units::open(8, "pbso4.sum", {.status = "replace", .action = "write"});
    run_setup::Preliminary_Calculations();
    runtime_units::close(7);
    runtime_units::close(8);
    return read_file("pbso4.out");
  }

 private:
  std::optional<suite_testing::in_scratch_dir> scratch_;
};

}  // namespace

TEST_F(Run_Setup, PbSO4MassDensityAndMultiplicities) {
  read_control();
  const std::string listing = set_up();
  // Z = 4 formula units of M = 303.26 g/mol in V = 318.5 A^3: 6.32 g/cm3
  float mass = 0.0f, atz = 0.0f;
  run_setup::Calc_Phase_Mass(1, mass, atz);
  EXPECT_NEAR(mass, 4.0f * 303.26f, 0.5f);
  const float volume = cm::Cells.Phase_Cell(1).volume;
  EXPECT_NEAR(volume, 318.5f, 0.2f);
  EXPECT_NEAR(mass * 1.66058f / volume, 6.32f, 0.01f);
  EXPECT_NE(listing.find(" => The density (volumic mass) of the compound is:    6.32"), std::string::npos) << listing;
  EXPECT_NE(read_file("pbso4.sum").find(" => The density (volumic mass) of phase 1 is:    6.32"), std::string::npos);
  // the multiplicities are the library's: Pb, S, O1, O2 on the mirror (4c), O3 general (8d)
  const auto& group = cm::Phases(1).Space_Group;
  for (int k = 1; k <= 5; ++k) {
    const cm::Atom_Type& a = cm::Atoms(k);
    EXPECT_EQ(run_setup::Mult(k),
              latx_crystallographic_symmetry::get_multip_pos({a.Atom_Par(1), a.Atom_Par(2), a.Atom_Par(3)}, group))
        << k;
    EXPECT_EQ(run_setup::Mult(k), k == 5 ? 8 : 4) << k;
  }
  EXPECT_NE(listing.find(" -> The multiplicity of the general position is:   8"), std::string::npos);
  EXPECT_NE(listing.find(" => Data read from GSAS file for pattern:  1"), std::string::npos);
  EXPECT_EQ(cm::Patterns(1).NPTS, 2919);
  EXPECT_NE(listing.find(" => No optimization for routine tasks"), std::string::npos);
}

// A neutron pattern of one simple crystal phase (Npr 5, no size or strain
// model) is in mode 1 once the modes are applied: the comparison runs over
// the contributing phases, not over all sixteen phase slots.
TEST_F(Run_Setup, CalculationModesOfSimplePhases) {
  read_control({{"   1   0   0   0   0   0   1\n", "   1   0   0   0   0   1   1\n"}});
  ASSERT_TRUE(cm::Job_Options.Opt);
  const std::string listing = set_up();
  EXPECT_EQ(cm::Patterns(1).CalcMode, 1);
  EXPECT_NE(listing.find(" => Calculation mode for patter#:   1  CM_NEUTRONS_N"), std::string::npos) << listing;
  // the same phase seen as X-rays is in mode 5
  cm::Phase_Patterns(1, 1).Jtyp = 0;
  run_setup::Set_Calculation_Modes();
  EXPECT_EQ(cm::Patterns(1).CalcMode, 5);
  // a size model makes the phase general
  cm::Phases(1).Size_Model = 1;
  run_setup::Set_Calculation_Modes();
  EXPECT_EQ(cm::Patterns(1).CalcMode, 0);
}

TEST_F(Run_Setup, BadInputStops) {
  struct Case {
    void (*change)();
    std::string message;
  };
  const Case cases[] = {
      {[] { cm::Job_Options.Cry = 2; }, "Montecarlo search for 0 parameters"},
      {[] { cm::Job_Options.Cry = 3; }, "Simulated Annealing for 0 parameters"},
      {[] { cm::Patterns(1).Job = 7; }, "Invalid JOBTYP"},
      {[] { cm::Patterns(1).Ins = 77; }, "Unknown format of the data file"},
  };
  for (const Case& c : cases) {
    read_control();
    c.change();
    // the stop message goes to the message unit (standard output): seen on standard error
    EXPECT_EXIT(
        {
          dup2(2, 1);
          set_up();
        },
        testing::ExitedWithCode(1), c.message)
        << c.message;
  }
}

// The lines of a text without the date-and-time line of a parameter-summary file.
std::string without_date(const std::string& text) {
  std::istringstream lines(text);
  std::string kept;
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("DATE & TIME", 0) != 0) kept += line + "\n";
  return kept;
}

// The listing, symmetry file and parameter-summary header of the PbSO4
// example (with Rpa and Sym on), compared with the reviewed copies in
// tests/data; a difference leaves the new file in the temporary directory.
TEST_F(Run_Setup, ListingOfTheExampleIsStable) {
  read_control({{"!Mat Pcr NLI Rpa Sym Sho\n   0   1   0   0   0   0\n", "!Mat Pcr NLI Rpa Sym Sho\n   0   1   0   1   1   0\n"}});
  set_up();
  runtime_units::close(2);
  for (const char* name : {"pbso4.out", "pbso4.sym", "pbso4.rpa"}) {
    const std::string made = without_date(read_file(name));
    const std::string golden = without_date(read_file(std::string(SETUP_TEST_DATA) + "/golden_" + name));
    if (made != golden) {
      const auto actual = std::filesystem::temp_directory_path() / (std::string("golden_") + name);
      std::ofstream(actual, std::ios::binary) << read_file(name);
      ADD_FAILURE() << name << " differs from tests/data/golden_" << name << "; the new file is " << actual;
    }
  }
}
