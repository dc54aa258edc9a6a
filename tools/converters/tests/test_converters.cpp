// pcrmake and Bodyfix run as programs in a scratch directory; their control
// file and rigid-body lines read back with the control-file reader.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "control_defaults.h"
#include "control_model.h"
#include "control_reader.h"
#include "latx_string_utilities.h"
#include "run_dimensions.h"
#include "runtime_iostat.h"
#include "runtime_system.h"
#include "runtime_units.h"
#include "suite_testing.h"

namespace {

namespace fs = std::filesystem;
namespace cm = control_model;
namespace lsu = latx_string_utilities;

std::string read_file(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs a program in the scratch directory; its exit status and console text.
int run(const std::string& program, const std::vector<std::string>& args, std::string* console = nullptr) {
  suite_testing::in_scratch_dir here;
  int status = -1;
  runtime_system::execute_program_to_file(program, args, "console.txt", &status);
  if (console) *console = read_file("console.txt");
  return status;
}

void copy_fixture(const std::string& name) {
  fs::copy_file(fs::path(SUITE_TEST_DATA) / name, suite_testing::scratch_path() / name,
                fs::copy_options::overwrite_existing);
}

// Reads a control file with the control-file reader; false on a reading error.
bool read_control_file(const std::string& path) {
  control_reader::Ask_Data_File = false;
  runtime_units::open_options options;
  options.status = "old";
  options.action = "read";
  if (runtime_units::open(1, path, options) != runtime_iostat::iostat_ok) return false;
  lsu::findfmt_error = 0;
  control_defaults::Reset_Control_Defaults();
  control_reader::Read_Control_File();
  runtime_units::close(1);
  for (int k = 0; k < lsu::findfmt_messages.nlines; ++k)
    ADD_FAILURE() << lsu::trim(lsu::findfmt_messages.lines[static_cast<std::size_t>(k)]);
  return lsu::findfmt_error == 0;
}

TEST(Pcrmake, LeadSulphateCifGivesAControlFileTheReaderTakesBack) {
  copy_fixture("pbso4-start.cif");
  std::string console;
  ASSERT_EQ(run(PCRMAKE_PROGRAM, {"pbso4-start.cif"}, &console), 0);
  EXPECT_EQ(console, "");
  ASSERT_TRUE(read_control_file(suite_testing::scratch_file("pbso4-start.pcr")));
  EXPECT_EQ(run_dimensions::NPATT, 1);
  EXPECT_EQ(cm::Job_Options.Nph, 1);
  EXPECT_EQ(lsu::trim(cm::Head.Title), "COMM  Phases extracted from file: pbso4-start");
  const cm::Phase_Type& phase = cm::Phases(1);
  EXPECT_EQ(phase.Nat, 5);
  EXPECT_EQ(lsu::trim(phase.Phase_Name), "pbso4-start.cif");
  EXPECT_EQ(lsu::trim(phase.SpG_Symbol), "P n m a");
  EXPECT_NEAR(cm::Phase_Patterns(1, 1).Cell_Par(1), 8.48f, 1e-4f);
  EXPECT_NEAR(cm::Phase_Patterns(1, 1).Cell_Par(3), 6.958f, 1e-4f);
  EXPECT_NEAR(cm::Phase_Patterns(1, 1).Prof_Par(3), 0.004133f, 1e-6f);  // U without a resolution file
  EXPECT_EQ(cm::Patterns(1).Nba, 5);  // the Chebychev background, its sign kept apart
  EXPECT_EQ(cm::Patterns(1).Nba_Sign, -1);
  // The atoms: label, species, coordinates; Uiso 0.01 is B = 8 pi^2 0.01.
  const cm::Atom_Type& o3 = cm::Atoms(5);
  EXPECT_EQ(lsu::trim(o3.Atom), "O3");
  EXPECT_EQ(lsu::trim(o3.Typ), "O");
  EXPECT_NEAR(o3.Atom_Par(1), 0.085f, 1e-5f);
  EXPECT_NEAR(o3.Atom_Par(2), 0.026f, 1e-5f);
  EXPECT_NEAR(o3.Atom_Par(3), 0.806f, 1e-5f);
  EXPECT_NEAR(o3.Atom_Par(4), 8.0 * M_PI * M_PI * 0.01, 1e-3);
  EXPECT_EQ(lsu::trim(cm::Atoms(1).Atom), "Pb");
}

TEST(Pcrmake, BufferFileListsPhasesAndReportsTheOnesItCannotRead) {
  copy_fixture("pbso4-start.cif");
  std::ofstream(suite_testing::scratch_path() / "bad.buf") << "pbso4-start.cif\nmissing_extension\n";
  std::string console;
  ASSERT_EQ(run(PCRMAKE_PROGRAM, {"bad.buf"}, &console), 0);
  EXPECT_NE(console.find(" => Phase #  2  file: missing_extension"), std::string::npos);
  EXPECT_NE(console.find(" => TOTAL number of phases:   2"), std::string::npos);
  EXPECT_NE(console.find(" => ERROR: Impossible to detect the type of atoms data"), std::string::npos);
  std::ofstream(suite_testing::scratch_path() / "two.buf") << "pbso4-start.cif\npbso4-start.cif\n";
  ASSERT_EQ(run(PCRMAKE_PROGRAM, {"two.buf"}), 0);
  ASSERT_TRUE(read_control_file(suite_testing::scratch_file("two.pcr")));
  EXPECT_EQ(cm::Job_Options.Nph, 2);
  EXPECT_EQ(cm::Phases(2).Nat, 5);
  EXPECT_EQ(lsu::trim(cm::Atoms(6).Atom), "Pb");  // phase 3 follows phase 1 in the atom slots
}

TEST(Pcrmake, AResolutionCodeZeroesTheStartingWidths) {
  copy_fixture("pbso4-start.cif");
  ASSERT_EQ(run(PCRMAKE_PROGRAM, {"pbso4-start.cif", "3", "d1a.irf"}), 0);
  const std::string pcr = read_file(suite_testing::scratch_path() / "pbso4-start.pcr");
  const std::size_t u = pcr.find("!       U         V          W           X");
  ASSERT_NE(u, std::string::npos);
  const std::size_t next = pcr.find('\n', u) + 1;
  EXPECT_EQ(pcr.substr(next, 44), "   0.000000   0.000000   0.000000   0.000000");
  const std::size_t job = pcr.find("!Job Npr Nph");
  const std::string job_line = pcr.substr(pcr.find('\n', job) + 1, 76);
  EXPECT_EQ(job_line.substr(44, 4), "   3");  // Res
}

TEST(Pcrmake, RejectsArgumentsItCannotUse) {
  std::string console;
  EXPECT_NE(run(PCRMAKE_PROGRAM, {"X.CIF"}, &console), 0);
  EXPECT_NE(console.find("should be invoked with the name of a CIF file or a buffer file"), std::string::npos);
  EXPECT_NE(run(PCRMAKE_PROGRAM, {"a.cif", "two"}, &console), 0);
  EXPECT_NE(console.find(" => Bad number for the IRF file !"), std::string::npos);
  EXPECT_FALSE(fs::exists(suite_testing::scratch_path() / "a.pcr"));
}

// A water-like molecule of three atoms given in fractional coordinates of a
// cubic cell, with the frame of its three atoms.
constexpr const char* Molecule_File =
    "TITLE test molecule\n"
    "CELL 10.0 10.0 10.0 90 90 90\n"
    "MOLE 3 WAT F\n"
    "O1  O  0.10 0.10 0.10 0 0 0 1.0 1.0\n"
    "H1  H  0.19 0.10 0.10 1 0 0 1.5 1.0\n"
    "H2  H  0.10 0.19 0.13 1 2 0 1.5 1.0\n"
    "XYZ_Frame 0.19 0.10 0.10  0.10 0.19 0.13  0.10 0.10 0.10\n";

TEST(Bodyfix, RigidBodyLinesReadBackIntoTheSameMolecule) {
  std::ofstream(suite_testing::scratch_path() / "wat.cfl") << Molecule_File;
  std::string console;
  ASSERT_EQ(run(BODYFIX_PROGRAM, {"wat"}, &console), 0) << console;
  const std::string tpcr = read_file(suite_testing::scratch_path() / "wat.tpcr");
  const std::size_t start = tpcr.find(" => Cartesian internal coordinates xc,yc,zc");
  ASSERT_NE(start, std::string::npos) << tpcr;
  // The Cartesian section: after its title and two comment lines, 4 lines per atom.
  std::istringstream in(tpcr.substr(start));
  std::string line;
  std::vector<std::string> block;
  std::getline(in, line);
  std::getline(in, line);
  while (std::getline(in, line) && !line.empty())
    if (line[0] != '!') block.push_back(line);
  ASSERT_EQ(block.size(), 12u);
  std::ofstream rb(suite_testing::scratch_path() / "rb.txt");
  for (const std::string& l : block) rb << l << "\n";
  rb.close();

  control_defaults::Reset_Control_Defaults();
  cm::Phases(1).Jbt = 4;
  runtime_units::open_options options;
  options.status = "old";
  options.action = "read";
  ASSERT_EQ(runtime_units::open(1, suite_testing::scratch_file("rb.txt"), options), runtime_iostat::iostat_ok);
  lsu::findfmt_error = 0;
  control_reader::Read_Atom_Block(1, 3);
  runtime_units::close(1);
  ASSERT_EQ(lsu::findfmt_error, 0);
  // Atom 1 sits at the frame's origin P3; the internal Cartesian coordinates
  // of the others are their positions in the frame: z along P1 - P3.
  EXPECT_EQ(cm::Atoms(1).Mag, 1);  // KIND 1: Cartesian
  EXPECT_NEAR(cm::Atoms(1).Atom_Par(9), 0.0f, 1e-4f);
  EXPECT_NEAR(cm::Atoms(1).Atom_Par(12), 0.10f, 1e-5f);  // X0 of the centre
  const float d_h1 = 0.9f, d_h2 = std::sqrt(0.81f + 0.09f);
  const auto length = [](int a) {
    return std::sqrt(cm::Atoms(a).Atom_Par(9) * cm::Atoms(a).Atom_Par(9) +
                     cm::Atoms(a).Atom_Par(10) * cm::Atoms(a).Atom_Par(10) +
                     cm::Atoms(a).Atom_Par(11) * cm::Atoms(a).Atom_Par(11));
  };
  EXPECT_NEAR(length(2), d_h1, 1e-3f);
  EXPECT_NEAR(cm::Atoms(2).Atom_Par(11), d_h1, 1e-3f);  // H1 lies on the frame's z axis
  EXPECT_NEAR(length(3), d_h2, 1e-3f);
  EXPECT_NEAR(cm::Atoms(3).Atom_Par(1), 0.10f, 1e-5f);
  EXPECT_NEAR(cm::Atoms(3).Atom_Par(2), 0.19f, 1e-5f);
  EXPECT_NEAR(cm::Atoms(3).Atom_Par(3), 0.13f, 1e-5f);
}

TEST(Bodyfix, WithoutAMoleculeOrWithTooManyArgumentsNothingIsConverted) {
  std::string console;
  EXPECT_NE(run(BODYFIX_PROGRAM, {"a", "b", "c"}, &console), 0);
  EXPECT_NE(console.find(" => No molecule is loaded!... program interrupted!"), std::string::npos);
  std::ofstream(suite_testing::scratch_path() / "empty.cfl") << "CELL 5 5 5 90 90 90\n";
  EXPECT_NE(run(BODYFIX_PROGRAM, {"empty.cfl", "out"}, &console), 0);
  EXPECT_NE(console.find("  Error in read_molecule: Molecule not found in file!"), std::string::npos);
  EXPECT_TRUE(fs::exists(suite_testing::scratch_path() / "out.tpcr"));
}

}  // namespace
