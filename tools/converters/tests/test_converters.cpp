// pcrmake and Bodyfix run as programs in a scratch directory; their control
// file and rigid-body lines read back with the control-file reader.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "control_defaults.h"
#include "control_model.h"
#include "control_reader.h"
#include "latx_string_utilities.h"
#include "run_dimensions.h"
#include "runtime_iostat.h"
#include "runtime_system.h"
#include "runtime_format.h"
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
  EXPECT_EQ(run_dimensions::NUM_PATT, 1);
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
  ASSERT_EQ(run(PCRMAKE_PROGRAM, {"bad.buf"}, &console), 1);
  EXPECT_NE(console.find(" => Phase #  2  file: missing_extension"), std::string::npos);
  EXPECT_NE(console.find(" => TOTAL number of phases:   2"), std::string::npos);
  EXPECT_NE(console.find(" => ERROR: Impossible to detect the type of atoms data"), std::string::npos);
  EXPECT_NE(console.find(" => The control file bad.pcr is not written: 1 of the 2 structures cannot be read"),
            std::string::npos);
  EXPECT_FALSE(fs::exists(suite_testing::scratch_path() / "bad.pcr"));
  std::ofstream(suite_testing::scratch_path() / "two.buf") << "pbso4-start.cif\npbso4-start.cif\n";
  ASSERT_EQ(run(PCRMAKE_PROGRAM, {"two.buf"}), 0);
  ASSERT_TRUE(read_control_file(suite_testing::scratch_file("two.pcr")));
  EXPECT_EQ(cm::Job_Options.Nph, 2);
  EXPECT_EQ(cm::Phases(2).Nat, 5);
  EXPECT_EQ(lsu::trim(cm::Atoms(6).Atom), "Pb");  // phase 3 follows phase 1 in the atom slots
}

TEST(Pcrmake, ACifThatCannotBeReadFailsAndLeavesTheControlFileAsItWas) {
  struct bad_case {
    const char* cif;
    const char* message;
  };
  const bad_case cases[] = {
      {"", " => ERROR: bad.cif: The file bad.cif contains nothing"},
      {"hello\n", " => ERROR: bad.cif: => The cell length _cell_length_a is missing"},
      {"data_x\n_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\n", " => ERROR: bad.cif: Error reading atoms"},
      // a reason of more than 180 characters, whole
      {"data_x\n_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\n_space_group_name_Hall '-P 2ybc (x+y,x-y,z)'\n"
       "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\nC1 0 0 0\n",
       "of a Hall symbol is no operator of whole coefficients of determinant 1 or -1 with a translation in 144ths, "
       "as (x-z,y,z) or (x+1/8,y,z))"},
  };
  for (const bad_case& c : cases) {
    std::ofstream(suite_testing::scratch_path() / "bad.pcr") << "a control file of an earlier run\n";
    std::ofstream(suite_testing::scratch_path() / "bad.cif") << c.cif;
    std::string console;
    EXPECT_EQ(run(PCRMAKE_PROGRAM, {"bad.cif"}, &console), 1) << c.cif;
    EXPECT_NE(console.find(c.message), std::string::npos) << console;
    EXPECT_NE(console.find(" => The control file bad.pcr is not written: 1 of the 1 structures cannot be read"),
              std::string::npos);
    EXPECT_EQ(read_file(suite_testing::scratch_path() / "bad.pcr"), "a control file of an earlier run\n");
  }
}

// An operator of the lead sulphate CIF whose translation does not read whole
// is refused, not taken as the sum of its pieces.
TEST(Pcrmake, AnOperatorWhoseTranslationDoesNotReadWholeIsRefused) {
  copy_fixture("pbso4-start.cif");
  std::string cif = read_file(suite_testing::scratch_path() / "pbso4-start.cif");
  for (const char* op : {"1/2+x,y,1/1.2.3-z", "1/2+x,y,1/2.5-z", "1/2+x,y,1/-z", "1/2+x,y,1/2--z", "1/2+x,y,---z",
                         "1/2+x,y,1/2-z,x", "1/2+x,y,1/2-z,"}) {
    std::string text = cif;
    text.replace(text.find("1/2+x,y,1/2-z"), 13, op);
    std::ofstream(suite_testing::scratch_path() / "bad.cif") << text;
    std::string console;
    EXPECT_EQ(run(PCRMAKE_PROGRAM, {"bad.cif"}, &console), 1) << op;
    EXPECT_NE(console.find(std::string(" => ERROR: bad.cif: => Unreadable symmetry operator '") + op + "'"),
              std::string::npos)
        << console;
    EXPECT_FALSE(fs::exists(suite_testing::scratch_path() / "bad.pcr")) << op;
  }
}

// A cell edge that no refinement has (3.4e38, which a 32-bit real holds,
// written out whole in 39 digits; an edge that the cell line's six decimals
// write as 0) is refused naming the file, the item and its line; edges from
// 1e-5 to 1000 A are taken. An angle of 0 is refused too, where it was taken
// as 90 degrees and a monoclinic or triclinic cell became another.
TEST(Pcrmake, ACellEdgeBeyondAnyRefinementIsRefused) {
  copy_fixture("pbso4-start.cif");
  const std::string cif = read_file(suite_testing::scratch_path() / "pbso4-start.cif");
  const auto with = [&](const std::string& item, const std::string& value) {
    std::string text = cif;
    const std::size_t at = text.find(item + "  ");
    text.replace(at, text.find('\n', at) - at, item + "  " + value);
    std::ofstream(suite_testing::scratch_path() / "bad.cif") << text;
  };
  struct Case {
    const char* item;
    const char* value;
    const char* message;
  };
  const Case cases[] = {
      {"_cell_length_a", "3.4e38",
       "_cell_length_a = 3.400000E+38 is beyond 1000 A: no cell edge of a refinement (line 7)"},
      {"_cell_length_b", "1000.5", "_cell_length_b = 1000.500 is beyond 1000 A: no cell edge of a refinement (line 8)"},
      {"_cell_length_c", "1e-45",
       "_cell_length_c = 1.401298E-45 is below 0.00001 A: no cell edge of a refinement (line 9)"},
  };
  for (const Case& c : cases) {
    with(c.item, c.value);
    std::string console;
    EXPECT_EQ(run(PCRMAKE_PROGRAM, {"bad.cif"}, &console), 1) << c.value;
    // An edge whose metric no real holds is refused by the CIF reader's own cell check first.
    EXPECT_TRUE(console.find(std::string(" => ERROR: bad.cif: The cell length ") + c.message) != std::string::npos ||
                console.find(" => ERROR: bad.cif: => No usable cell: the cell volume or its inverse is zero or "
                             "beyond the range of a real (lines 7 to 12)") != std::string::npos)
        << console;
    EXPECT_FALSE(fs::exists(suite_testing::scratch_path() / "bad.pcr")) << c.value;
  }
  for (const char* value : {"1000", "0.00001"}) {
    with("_cell_length_a", value);
    std::string console;
    ASSERT_EQ(run(PCRMAKE_PROGRAM, {"bad.cif"}, &console), 0) << console;
    ASSERT_TRUE(read_control_file(suite_testing::scratch_file("bad.pcr")));
    EXPECT_FLOAT_EQ(cm::Phase_Patterns(1, 1).Cell_Par(1), std::stof(value));
  }
  fs::remove(suite_testing::scratch_path() / "bad.pcr");
  with("_cell_angle_gamma", "0");
  std::string console;
  ASSERT_EQ(run(PCRMAKE_PROGRAM, {"bad.cif"}, &console), 1);
  EXPECT_NE(console.find(" => ERROR: bad.cif: => No usable cell: gamma = 0.000000 is not an angle between 0 and 180 "
                         "degrees (_cell_angle_gamma, line 12)"),
            std::string::npos)
      << console;
  EXPECT_FALSE(fs::exists(suite_testing::scratch_path() / "bad.pcr"));
}

// A CFL structure of the buffer file whose CELL line is not six numbers
// read whole is refused, its line and what is wrong named; with six it is a phase.
TEST(Pcrmake, ACflCellLineIsSixNumbersReadWhole) {
  const std::string structure = "TITLE rutile\nCELL 4.5937 4.5937 2.9587 90 90 90\nSPGR P 42/m n m\n"
                                "ATOM Ti Ti 0 0 0 0.4\nATOM O O 0.3048 0.3048 0 0.5\n";
  const auto with_cell = [&](const std::string& cell) {
    std::string text = structure;
    text.replace(text.find("CELL"), text.find('\n', text.find("CELL")) - text.find("CELL"), cell);
    std::ofstream(suite_testing::scratch_path() / "rutile.cfl") << text;
  };
  std::ofstream(suite_testing::scratch_path() / "phases.buf") << "rutile.cfl\n";
  struct Case {
    const char* cell;
    const char* reason;
  };
  const Case cases[] = {
      {"CELL 4.5937 4.5937 2.9587 90 90 90 120", "7 numbers where a cell has six"},
      {"CELL 4.5937 4.5937 2.9587 90 90 1.2.3", "field gamma: '1.2.3'"},
      {"CELL 4.5937 4.5937 2.9587 90 90 9O", "field gamma: '9O'"},
      {"CELL 4.5937 4.5937 2.9587 90 90", "5 numbers where a cell has six"},
  };
  for (const Case& c : cases) {
    with_cell(c.cell);
    std::string console;
    EXPECT_EQ(run(PCRMAKE_PROGRAM, {"phases.buf"}, &console), 1) << c.cell;
    EXPECT_NE(console.find(std::string(" => ERROR: rutile.cfl: Bad Cell Parameters... line 2: ") + c.reason),
              std::string::npos)
        << console;
    EXPECT_FALSE(fs::exists(suite_testing::scratch_path() / "phases.pcr")) << c.cell;
  }
  with_cell("cell 4.5937(2) 4.5937(2) 2.9587(3) 90 90 90");
  std::string console;
  ASSERT_EQ(run(PCRMAKE_PROGRAM, {"phases.buf"}, &console), 0) << console;
  ASSERT_TRUE(read_control_file(suite_testing::scratch_file("phases.pcr")));
  EXPECT_NEAR(cm::Phase_Patterns(1, 1).Cell_Par(3), 2.9587f, 1e-5f);
  EXPECT_EQ(cm::Phases(1).Nat, 2);
}

// The occupancies of a CFL structure are taken as every reader of the suite
// takes them, the fullest site full: rock salt with 1.0 on 4a and 4b (the
// site fraction 1/48 times 48) becomes a phase whose occupancies keep the
// factor, which pcrmake says with the site (the refinement reads Na4 Cl4
// from them), where Radiog refused such a file and pcrmake said nothing; as
// m/M it says nothing; a negative occupancy is refused, and no control file
// written.
TEST(Pcrmake, CflOccupanciesAreTakenAsTheOtherReadersTakeThem) {
  const std::string head = "TITLE rock salt\nCELL 5.64 5.64 5.64 90 90 90\nSPGR F m -3 m\n";
  std::ofstream(suite_testing::scratch_path() / "salt.buf") << "salt.cfl\n";
  const struct {
    const char* na;
    const char* cl;
    int status;
    const char* said;
  } cases[] = {
      {"1.0", "1.0", 0,
       " => salt.cfl: The occupancies are the site fraction m/M times 48.00000 times the chemical occupancy: the "
       "fullest site, of Na, is taken as full\n"},
      {"0.020833", "0.020833", 0, ""},
      {"0.020833", "-0.020833", 1,
       " => ERROR: salt.cfl: Atom Cl (line 5) has a negative occupancy (the occupancy -0.02083 on its site of m/M = "
       "4/192), where no site holds less than nothing\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.na) + " " + c.cl);
    fs::remove(suite_testing::scratch_path() / "salt.pcr");
    std::ofstream(suite_testing::scratch_path() / "salt.cfl")
        << head << "ATOM Na Na 0 0 0 0.5 " << c.na << "\nATOM Cl Cl 0.5 0.5 0.5 0.5 " << c.cl << "\n";
    std::string console;
    ASSERT_EQ(run(PCRMAKE_PROGRAM, {"salt.buf"}, &console), c.status) << console;
    if (*c.said) {
      EXPECT_NE(console.find(c.said), std::string::npos) << console;
    } else {
      EXPECT_EQ(console.find("occupanc"), std::string::npos) << console;
    }
    EXPECT_EQ(fs::exists(suite_testing::scratch_path() / "salt.pcr"), c.status == 0);
    if (c.status != 0) continue;
    ASSERT_TRUE(read_control_file(suite_testing::scratch_file("salt.pcr")));
    EXPECT_NEAR(cm::Atoms(1).Atom_Par(5), std::stof(c.na), 1e-5f);
    EXPECT_NEAR(cm::Atoms(2).Atom_Par(5), std::stof(c.cl), 1e-5f);
  }
}

// The structures of every kind are taken as the readers take them: the
// control file gets the occupancies of the reader (a CIF's chemical ones times
// m/M), and a factor other than 1 that they carry, which the refinement takes
// from the fullest site, is said with that site, where pcrmake said it of CFL
// files alone: a CIF with every occupancy doubled or halved, a control file
// doubled, a SHELX file with 11.0 on the mirror. A negative occupancy is
// refused naming the file, the atom and its line, where a CIF's was written as
// the whole site and the others as they stood; no control file is written.
TEST(Pcrmake, OccupanciesOfEveryKindOfStructureAreTakenAsTheReadersTakeThem) {
  const auto cif = [](const char* pb, const char* o3) {
    return std::string("data_lead\n_cell_length_a 8.48\n_cell_length_b 5.398\n_cell_length_c 6.958\n") +
           "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n_symmetry_space_group_name_H-M 'P n m a'\n"
           "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
           "_atom_site_occupancy\n_atom_site_U_iso_or_equiv\nPb 0.1882 0.25 0.167 " + pb + " 0.01\n"
           "O3 0.085 0.026 0.806 " + o3 + " 0.01\n";
  };
  const auto pcr = [](const char* pb, const char* o3) {
    return std::string("COMM lead\n!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor\n") +
           "   0   7   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0\n"
           "   0   0   1   0   1   0   0   0   0   1   0   0   0   0   0   0   0\n"
           " 1.540560 1.544390  0.50000   40.000  8.0000  0.8000  0.0000   40.00    0.0000  0.0000\n"
           "  1  0.10  1.00  1.00  1.00  1.00   10.0000   0.0500  120.0000   0.000   0.000\n"
           "       0    !Number of refined parameters\n"
           "  0.00000    0.0  0.00000    0.0  0.00000    0.0 0.000000    0.00   0\n"
           "    10.000       0.000       0.000       0.000       0.000       0.000\n"
           "      0.00        0.00        0.00        0.00        0.00        0.00\n!  Data for PHASE number:   1\n"
           "Lead\n!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth ATZ Nvk Npr More\n"
           "   2   0   0 0.0 0.0 1.0   0   0   0   0   0  0.000   0   7   0\nP n m a                  <--Space group\n"
           "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n"
           "Pb     PB+2  0.18820  0.25000  0.16700  1.00000  " + pb + "   0   0   0    0\n"
           "                0.00     0.00     0.00     0.00      0.00\n"
           "O3     O-2   0.08500  0.02600  0.80600  1.00000  " + o3 + "   0   0   0    0\n"
           "                0.00     0.00     0.00     0.00      0.00\n"
           "  1.0000       0.00000   0.00000   0.00000   0.00000   0.00000       0\n"
           "     0.00000     0.000     0.000     0.000     0.000     0.000\n"
           "   0.010000  -0.010000   0.010000   0.000000   0.000000   0.000000   0.000000    0\n"
           "      0.000      0.000      0.000      0.000      0.000      0.000      0.000\n"
           "!     a          b         c        alpha      beta       gamma\n"
           "   8.480000   5.398000   6.958000  90.000000  90.000000  90.000000\n";
  };
  const auto ins = [](const char* pb, const char* o3) {
    return std::string("TITL lead\nCELL 1.5 8.48 5.398 6.958 90 90 90\nLATT 1\nSYMM x+1/2,-y+1/2,-z+1/2\n") +
           "SYMM -x,y+1/2,-z\nSYMM -x+1/2,-y,z+1/2\nSFAC PB O\nFVAR 1.0\nPb 1 0.1882 0.25 0.167 " + pb +
           " 0.01\nO3 2 0.085 0.026 0.806 " + o3 + " 0.01\nHKLF 4\nEND\n";
  };
  const auto factor = [](const char* file, const char* q) {
    return std::string(" => ") + file + ": The occupancies are the site fraction m/M times " + q +
           " times the chemical occupancy: the fullest site, of Pb, is taken as full\n";
  };
  const std::string negative = " has a negative occupancy (the ";
  const struct {
    const char* file;
    std::string text;
    int status;
    std::string said;
    float pb;  // the occupancy written
  } cases[] = {
      {"lead.cif", cif("1.0", "1.0"), 0, "", 0.5f},
      {"lead.cif", cif("2.0", "2.0"), 0, factor("lead.cif", "2.00000"), 1.0f},
      {"lead.cif", cif("0.5", "0.5"), 0, factor("lead.cif", "0.50000"), 0.25f},
      {"lead.cif", cif("1.0", "-0.5"), 1,
       " => ERROR: lead.cif: Atom O3 (line 17)" + negative + "chemical occupancy -0.50000), where no site holds less "
       "than nothing\n", 0.0f},
      {"lead.pcr", pcr("1.00000", "2.00000"), 0, factor("lead.pcr", "2.00000"), 1.0f},
      {"lead.pcr", pcr("0.50000", "-1.0000"), 1,
       " => ERROR: lead.pcr: Atom O3 (line 19)" + negative + "occupancy -1.00000 on its site of m/M = 8/8)", 0.0f},
      {"lead.ins", ins("10.5", "11.0"), 0, "", 0.5f},
      {"lead.ins", ins("11.0", "12.0"), 0, factor("lead.ins", "2.00000"), 1.0f},
      {"lead.ins", ins("10.5", "-10.5"), 1,
       " => ERROR: lead.ins: Atom O3 (line 10)" + negative + "occupancy -10.50000 on its site of m/M = 8/8)", 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    fs::remove(suite_testing::scratch_path() / "phases.pcr");
    std::ofstream(suite_testing::scratch_path() / c.file) << c.text;
    std::ofstream(suite_testing::scratch_path() / "phases.buf") << c.file << "\n";
    std::string console;
    ASSERT_EQ(run(PCRMAKE_PROGRAM, {"phases.buf"}, &console), c.status) << console;
    if (c.said.empty()) {
      EXPECT_EQ(console.find("occupanc"), std::string::npos) << console;
    } else {
      EXPECT_NE(console.find(c.said), std::string::npos) << console;
    }
    EXPECT_EQ(fs::exists(suite_testing::scratch_path() / "phases.pcr"), c.status == 0);
    if (c.status != 0) continue;
    ASSERT_TRUE(read_control_file(suite_testing::scratch_file("phases.pcr")));
    EXPECT_NEAR(cm::Atoms(1).Atom_Par(5), c.pb, 1e-5f);
  }
}

TEST(Pcrmake, AnisotropicDisplacementsAreTheBetasOfTheClosedForm) {
  // An orthorhombic cell 5 x 10 x 20 with U11, U22, U33 = 0.01, 0.02, 0.04:
  // beta_ii = 2 pi^2 U_ii a*_i^2 with a*_i = 1 / a_i, to the five decimals the
  // control file keeps.
  std::ofstream(suite_testing::scratch_path() / "aniso.cif")
      << "data_aniso\n_cell_length_a 5\n_cell_length_b 10\n_cell_length_c 20\n_cell_angle_alpha 90\n"
         "_cell_angle_beta 90\n_cell_angle_gamma 90\n_symmetry_space_group_name_H-M 'P m m m'\n"
         "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
         "_atom_site_fract_z\n_atom_site_occupancy\n_atom_site_U_iso_or_equiv\nFe1 Fe 0.1 0.2 0.3 1.0 0.0233\n"
         "loop_\n_atom_site_aniso_label\n_atom_site_aniso_U_11\n_atom_site_aniso_U_22\n_atom_site_aniso_U_33\n"
         "_atom_site_aniso_U_12\n_atom_site_aniso_U_13\n_atom_site_aniso_U_23\nFe1 0.01 0.02 0.04 0 0 0\n";
  std::string console;
  ASSERT_EQ(run(PCRMAKE_PROGRAM, {"aniso.cif"}, &console), 0) << console;
  ASSERT_TRUE(read_control_file(suite_testing::scratch_file("aniso.pcr")));
  const cm::Atom_Type& fe = cm::Atoms(1);
  EXPECT_EQ(fe.N_t, 2);
  const double edges[3] = {5.0, 10.0, 20.0}, u[3] = {0.01, 0.02, 0.04};
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(fe.Atom_Par(13 + i), 2.0 * M_PI * M_PI * u[i] / (edges[i] * edges[i]), 5.1e-6) << "beta" << i + 1;
  for (int i = 3; i < 6; ++i) EXPECT_EQ(fe.Atom_Par(13 + i), 0.0f);
}

// An isotropic B below 0.005 (a CIF's B or its Uiso) is written as 1.0; from 0.005 on it is kept.
TEST(Pcrmake, IsotropicBBelowTheSmallestIsOne) {
  const struct {
    const char* item;
    const char* value;
    float b;
  } cases[] = {{"_atom_site_B_iso_or_equiv", "0.0", 1.0f},      {"_atom_site_B_iso_or_equiv", "0.0049", 1.0f},
               {"_atom_site_B_iso_or_equiv", "0.005", 0.005f},  {"_atom_site_B_iso_or_equiv", "0.8", 0.8f},
               {"_atom_site_U_iso_or_equiv", "0.00006", 1.0f},  {"_atom_site_U_iso_or_equiv", "0.01", 0.78957f}};
  for (const auto& c : cases) {
    std::ofstream(suite_testing::scratch_path() / "iso.cif")
        << "data_iso\n_cell_length_a 5\n_cell_length_b 6\n_cell_length_c 7\n_cell_angle_alpha 90\n"
           "_cell_angle_beta 90\n_cell_angle_gamma 90\n_symmetry_space_group_name_H-M 'P m m m'\n"
           "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
           "_atom_site_fract_z\n"
        << c.item << "\nNa1 Na 0.1 0.2 0.3 " << c.value << "\n";
    std::string console;
    ASSERT_EQ(run(PCRMAKE_PROGRAM, {"iso.cif"}, &console), 0) << console;
    const std::string pcr = read_file(suite_testing::scratch_path() / "iso.pcr");
    const std::size_t atom = pcr.find("\nNa1 ");
    ASSERT_NE(atom, std::string::npos) << pcr;
    EXPECT_EQ(pcr.substr(atom + 1 + 40, 9), runtime_format::format_line("(F9.5)", c.b)) << c.item << " " << c.value;
  }
}

// Labels cut to the six characters of the control file stay apart, each
// rename said; the control file reads back with three atoms of three names.
TEST(Pcrmake, LabelsThatBeginAlikeAreNamedApart) {
  std::ofstream(suite_testing::scratch_path() / "lab.cif")
      << "data_lab\n_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\n_cell_angle_alpha 90\n"
         "_cell_angle_beta 90\n_cell_angle_gamma 90\n_symmetry_space_group_name_H-M 'P 1'\n"
         "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
         "_atom_site_fract_z\nFe_octahedral_1 Fe 0 0 0\nFe_octahedral_2 Fe 0.5 0.5 0.5\nO1 O 0.25 0.25 0.25\n";
  std::string console;
  ASSERT_EQ(run(PCRMAKE_PROGRAM, {"lab.cif"}, &console), 0) << console;
  EXPECT_NE(console.find("The atom Fe_octahedral_2 of lab.cif is named Fe_oc1 in the control file"),
            std::string::npos)
      << console;
  const std::string pcr = read_file(suite_testing::scratch_path() / "lab.pcr");
  for (const char* name : {"\nFe_oct ", "\nFe_oc1 ", "\nO1 "}) EXPECT_NE(pcr.find(name), std::string::npos) << name;
}

TEST(Pcrmake, AResolutionCodeZeroesTheStartingWidths) {
  copy_fixture("pbso4-start.cif");
  std::ofstream(suite_testing::scratch_path() / "d1a.irf") << "! resolution function\n";
  ASSERT_EQ(run(PCRMAKE_PROGRAM, {"pbso4-start.cif", "3", "d1a.irf"}), 0);
  const std::string pcr = read_file(suite_testing::scratch_path() / "pbso4-start.pcr");
  EXPECT_NE(pcr.find("!  Resolution file for Pattern#   1\nd1a.irf\n"), std::string::npos) << pcr;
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

// A structure or resolution file that is missing or a folder is named with
// what is wrong with it, the run fails, and no control file names it.
TEST(Pcrmake, FilesThatCannotBeReadAreNamedAndMakeNoControlFile) {
  copy_fixture("pbso4-start.cif");
  fs::create_directory(suite_testing::scratch_path() / "folder.cif");
  fs::create_directory(suite_testing::scratch_path() / "folder.irf");
  const struct {
    std::vector<std::string> args;
    const char* said;
    const char* control_file;
  } cases[] = {
      {{"nosuch.cif"}, " => ERROR: The file nosuch.cif does not exist\n", "nosuch.pcr"},
      {{"folder.cif"}, " => ERROR: The file folder.cif is a directory, not a file\n", "folder.pcr"},
      {{"pbso4-start.cif", "1", "nosuch.irf"},
       " => ERROR: the resolution file nosuch.irf does not exist: the control file pbso4-start.pcr is not written\n",
       "pbso4-start.pcr"},
      {{"pbso4-start.cif", "1", "folder.irf"},
       " => ERROR: the resolution file folder.irf is a directory, not a file: the control file pbso4-start.pcr is not "
       "written\n",
       "pbso4-start.pcr"},
  };
  for (const auto& c : cases) {
    std::string console;
    EXPECT_EQ(run(PCRMAKE_PROGRAM, c.args, &console), 1) << c.said;
    EXPECT_NE(console.find(c.said), std::string::npos) << console;
    EXPECT_EQ(console.find("contains nothing"), std::string::npos) << console;
    EXPECT_FALSE(fs::exists(suite_testing::scratch_path() / c.control_file)) << c.said;
  }
  // A code of 0 reads no resolution file: the name given after it is not looked for.
  EXPECT_EQ(run(PCRMAKE_PROGRAM, {"pbso4-start.cif", "0", "nosuch.irf"}), 0);
  EXPECT_EQ(read_file(suite_testing::scratch_path() / "pbso4-start.pcr").find("nosuch.irf"), std::string::npos);
}

// The edits a user makes to pcrmake's X-ray template to refine the neutron
// pattern of the same compound: each replaces one whole line of the template.
struct Line_Edit {
  const char* heading;  // the comment line above the line to replace ("" = match the line itself)
  int below;            // which line under the heading (1 = the next one)
  const char* old_line; // the line as pcrmake writes it, checked before it is replaced ("" = not checked)
  const char* new_line;
};

TEST(Pcrmake, EditedTemplateRefinesTheNeutronPatternWithQvrun) {
  copy_fixture("pbso4-start.cif");
  ASSERT_EQ(run(PCRMAKE_PROGRAM, {"pbso4-start.cif"}), 0);
  const fs::path pcr_path = suite_testing::scratch_path() / "pbso4-start.pcr";
  std::vector<std::string> lines;
  {
    std::istringstream text(read_file(pcr_path));
    for (std::string line; std::getline(text, line);) lines.push_back(line);
  }
  const Line_Edit edits[] = {
      // neutrons, pseudo-Voigt, the data file's format
      {"!Job Npr Nph", 1, "   0   7   1  -5   2   0   1   0   0   0   0   0   0   0   0   0   0   0   1",
       "   1   5   1  -5   2   0   1   0   0   0   0   0   0   0   0   0   0   0   1"},
      {"!Ipr Ppl Ioc", 1, "   0   0   1   0   1   0   0   0   0   3  10   0   0   0   0   0   0",
       "   0   0   1   0   1   0   0   0   0   3  12   0   0   0   0   0   0"},
      {"! Lambda1", 1, "", " 1.909000 1.909000  0.00000   80.000 10.0000  0.0000  0.0000   60.00    0.0000  0.0000"},
      {"!NCY  Eps", 1, "", " 15  0.10  1.00  1.00  1.00  1.00     10.0000   0.050000   155.9000   0.000   0.000"},
      {"! Excluded regions", 1, "", "        0.00       10.00"},
      {"! Excluded regions", 2, "", "      155.90      180.00"},
      {"!  Zero    Code", 1, "", "  0.00000   41.0  0.00000    0.0  0.00000    0.0 0.000000    0.00   0"},
      {"!   Background coefficients", 1, "", "     210.000       0.000       0.000       0.000       0.000       0.000"},
      {"!   Background coefficients", 2, "", "       11.00       21.00       31.00        0.00        0.00        0.00"},
      {"!Nat Dis Ang", 1, "   5   0   0 0.0 0.0 0.0   0   0   0   0   0          0.000   0   7   0",
       "   5   0   0 0.0 0.0 0.0   0   0   0   0   0          0.000   0   5   0"},
      {"Pb     Pb", 1, "", "                 131.00     0.00   141.00   151.00      0.00"},
      {"S      S ", 1, "", "                 161.00     0.00   171.00   181.00      0.00"},
      {"O1     O ", 1, "", "                 191.00     0.00   201.00   211.00      0.00"},
      {"O2     O ", 1, "", "                 221.00     0.00   231.00   241.00      0.00"},
      {"O3     O ", 1, "", "                 251.00   261.00   271.00   281.00      0.00"},
      {"!  Scale ", 1, "", "  1.00000      0.10000   0.00000   0.00000   0.00000   0.00000       0"},
      {"!  Scale ", 2, "", "    51.00000     0.000     0.000     0.000     0.000     0.000"},
      {"!       U ", 1, "", "   0.035400  -0.076000   0.065200   0.000000   0.000000   0.000000   0.000000    0"},
      {"!       U ", 2, "", "     71.000     81.000     91.000      0.000      0.000      0.000      0.000"},
      {"!     a ", 2, "", "  101.00000  111.00000  121.00000    0.00000    0.00000    0.00000"},
  };
  for (const Line_Edit& edit : edits) {
    std::size_t at = lines.size();
    for (std::size_t i = 0; i < lines.size() && at == lines.size(); ++i)
      if (lines[i].rfind(edit.heading, 0) == 0) at = i;
    ASSERT_LT(at + edit.below, lines.size()) << edit.heading;
    std::string& target = lines[at + edit.below];
    if (*edit.old_line) {
      ASSERT_EQ(target, edit.old_line) << "pcrmake's line under " << edit.heading;
    }
    target = edit.new_line;
  }
  {
    std::ofstream out(pcr_path);
    for (const std::string& line : lines) out << line << '\n';
  }
  fs::copy_file(fs::path(PBSO4_EXAMPLE) / "PBSO4.CWN", suite_testing::scratch_path() / "pbso4-start.dat");

  std::string console;
  ASSERT_EQ(run(QVRUN_PROGRAM, {"pbso4-start"}, &console), 0) << console;
  EXPECT_NE(console.find("Convergence reached at this CYCLE"), std::string::npos) << console;
  // Rp and Rwp of the last cycle, not corrected for background: the published
  // structure fits the round-robin pattern to about 5%.
  const std::size_t r_at = console.rfind("=> R-Factors:");
  ASSERT_NE(r_at, std::string::npos) << console;
  std::istringstream r_line(console.substr(r_at + 13));
  double rp = 0, rwp = 0;
  r_line >> rp >> rwp;
  EXPECT_LT(rp, 6.0);
  EXPECT_LT(rwp, 6.0);
  // The rewritten control file holds the refined lead position.
  ASSERT_TRUE(read_control_file(pcr_path.string()));
  EXPECT_NEAR(cm::Atoms(1).Atom_Par(1), 0.1874, 0.002);
  EXPECT_NEAR(cm::Atoms(1).Atom_Par(3), 0.1671, 0.002);
  EXPECT_NEAR(cm::Phase_Patterns(1, 1).Cell_Par(1), 8.465, 0.01);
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

// A CELL line as a structure file writes it, with deviations in parentheses,
// gives the lines of the same cell written plainly.
TEST(Bodyfix, ACellWithDeviationsIsTheCellWithout) {
  std::ofstream(suite_testing::scratch_path() / "wat.cfl") << Molecule_File;
  std::string console;
  ASSERT_EQ(run(BODYFIX_PROGRAM, {"wat"}, &console), 0) << console;
  const std::string plain = read_file(suite_testing::scratch_path() / "wat.tpcr");
  std::string text = Molecule_File;
  const std::string cell = "CELL 10.0 10.0 10.0 90 90 90";
  text.replace(text.find(cell), cell.size(), "cell   10.0(2) 10.000(12) 10.0  90.00(1) 90 90.0");
  std::ofstream(suite_testing::scratch_path() / "esd.cfl") << text;
  ASSERT_EQ(run(BODYFIX_PROGRAM, {"esd"}, &console), 0) << console;
  EXPECT_EQ(console.find("No cell given"), std::string::npos) << console;
  EXPECT_EQ(read_file(suite_testing::scratch_path() / "esd.tpcr"), plain);
}

// The rigid-body lines of the sulphate ion of the example, each section pasted
// as it stands into a control file of its cell (so4-rigid.pcr holds the
// pattern and phase of the PbSO4 example with the atom lines left to the
// test): qvrun reads the five atoms as one group, whatever the molecule's own
// labels (S, O1, O2, O3, O3a: S alone would be an atom outside the group, O1 a
// group of its own), and places them from the body where the molecule has
// them; lines whose labels already read as a group keep them.
TEST(Bodyfix, TheRigidBodyLinesOfTheExampleRunInQvrunAsOneGroup) {
  const std::string cfl = read_file(fs::path(RIGIDBODY_EXAMPLE) / "so4.cfl");
  using Renames = std::vector<std::pair<std::string, std::string>>;
  const struct {
    const char* name;
    Renames renames;  // changes of the example's labels, in order
    std::vector<std::string> labels;
  } inputs[] = {
      {"so4", {}, {"SO1", "SO2", "SO3", "SO4", "SO5"}},
      {"own",
       {{"\nO3a ", "\nO5  "}, {"\nO3  ", "\nO4  "}, {"\nO2  ", "\nO3  "}, {"\nO1  ", "\nO2  "}, {"\nS    S", "\nO1   S"}},
       {"O1", "O2", "O3", "O4", "O5"}},
  };
  const std::vector<std::array<double, 3>> atoms = {{0.06480, 0.25000, 0.68241},
                                                    {-0.09249, 0.25000, 0.59558},
                                                    {0.19404, 0.25000, 0.54368},
                                                    {0.08081, 0.02706, 0.80929},
                                                    {0.08081, 0.47294, 0.80929}};
  for (const auto& input : inputs) {
    SCOPED_TRACE(input.name);
    std::string text = cfl;
    for (const auto& [from, to] : input.renames) {
      const std::size_t at = text.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      text.replace(at, from.size(), to);
    }
    std::ofstream(suite_testing::scratch_path() / (std::string(input.name) + ".cfl")) << text;
    std::string console;
    ASSERT_EQ(run(BODYFIX_PROGRAM, {input.name}, &console), 0) << console;
    const std::string tpcr = read_file(suite_testing::scratch_path() / (std::string(input.name) + ".tpcr"));
    for (const char* title : {" => Spherical internal coordinates r,the,phi", " => Cartesian internal coordinates xc,yc,zc",
                              " => Z-matrix type: distance - bond angle - torsion angle"}) {
      SCOPED_TRACE(title);
      const std::size_t start = tpcr.find(title);
      ASSERT_NE(start, std::string::npos) << tpcr;
      std::istringstream in(tpcr.substr(start));
      std::string line, block;
      std::getline(in, line);
      std::getline(in, line);
      std::vector<std::string> rows;
      while (std::getline(in, line) && !line.empty())
        if (line[0] != '!') {
          block += line + "\n";
          rows.push_back(line);
        }
      // The fixed columns: four lines per atom, the first atom's block carrying
      // the molecule's centre and orientation; on line 1 of the other atoms the
      // connectivity (Z-matrix) or " 0 0 0 " fills columns 57 to 83, then I3 0.
      ASSERT_EQ(rows.size(), 4 * atoms.size()) << block;
      const bool zmatrix = std::string_view(title).find("Z-matrix") != std::string_view::npos;
      for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::size_t widths[2][4] = {{86, 83, 86, 65}, {86, 56, 29, 29}};
        EXPECT_EQ(rows[r].size(), widths[r < 4 ? 0 : 1][r % 4]) << "line " << r + 1 << ": " << rows[r];
        if (r < 4 || r % 4 != 0 || rows[r].size() != 86) continue;
        EXPECT_EQ(rows[r].substr(83), "  0") << rows[r];
        if (zmatrix) {
          EXPECT_EQ(rows[r].substr(56, 8), std::string(8, ' ')) << rows[r];
          int conn[3];
          std::istringstream(rows[r].substr(64, 12)) >> conn[0] >> conn[1] >> conn[2];
          for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(rows[r].substr(64 + 4 * j, 4), runtime_format::format_line("(I4)", conn[j])) << rows[r];
            EXPECT_LT(conn[j], static_cast<int>(r / 4) + 1) << rows[r];  // refers to earlier atoms only
          }
          EXPECT_EQ(rows[r].substr(76, 7), std::string(7, ' ')) << rows[r];
        } else {
          EXPECT_EQ(rows[r].substr(56, 27), std::string(20, ' ') + " 0 0 0 ") << rows[r];
        }
      }
      std::string pcr = read_file(fs::path(SUITE_TEST_DATA) / "so4-rigid.pcr");
      pcr.replace(pcr.find("@ rigid-body lines @\n"), 21, block);
      std::ofstream(suite_testing::scratch_path() / "rigid.pcr") << pcr;
      fs::copy_file(fs::path(PBSO4_EXAMPLE) / "PBSO4.CWN", suite_testing::scratch_path() / "PBSO4.CWN",
                    fs::copy_options::overwrite_existing);
      ASSERT_EQ(run(QVRUN_PROGRAM, {"rigid"}, &console), 0) << block << console;
      // The rewritten control file: each atom where the molecule has it, under its label.
      std::istringstream rewritten(read_file(suite_testing::scratch_path() / "rigid.pcr"));
      std::size_t found = 0;
      while (std::getline(rewritten, line) && found < atoms.size()) {
        std::istringstream fields(line);
        std::string label, type;
        std::array<double, 3> x{};
        if (!(fields >> label >> type >> x[0] >> x[1] >> x[2]) || label != input.labels[found]) continue;
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(x[j], atoms[found][j], 2e-4) << label;
        ++found;
      }
      EXPECT_EQ(found, atoms.size()) << read_file(suite_testing::scratch_path() / "rigid.pcr");
    }
  }
}

// A group placed by its first atom, a reference point and its centre (option
// 3 of P6) where the first atom is the centre has no frame: qvrun stops,
// naming the group, where it put every atom of the group on the centre.
TEST(Bodyfix, AGroupWhoseFrameSpansNoPlaneStopsQvrun) {
  fs::copy_file(fs::path(RIGIDBODY_EXAMPLE) / "so4.cfl", suite_testing::scratch_path() / "so4.cfl",
                fs::copy_options::overwrite_existing);
  std::string console;
  ASSERT_EQ(run(BODYFIX_PROGRAM, {"so4"}, &console), 0) << console;
  const std::string tpcr = read_file(suite_testing::scratch_path() / "so4.tpcr");
  std::istringstream in(tpcr.substr(tpcr.find(" => Spherical internal coordinates")));
  std::string line, block;
  std::getline(in, line);  // the title
  std::getline(in, line);  // and the empty line after it
  while (std::getline(in, line) && !line.empty())
    if (line[0] != '!') block += line + "\n";
  const std::string p6 = "  1.00000  114.373";
  ASSERT_NE(block.find(p6), std::string::npos) << block;
  block.replace(block.find(p6), p6.size(), "  3.00000  114.373");
  std::string pcr = read_file(fs::path(SUITE_TEST_DATA) / "so4-rigid.pcr");
  pcr.replace(pcr.find("@ rigid-body lines @\n"), 21, block);
  std::ofstream(suite_testing::scratch_path() / "rigid.pcr") << pcr;
  fs::copy_file(fs::path(PBSO4_EXAMPLE) / "PBSO4.CWN", suite_testing::scratch_path() / "PBSO4.CWN",
                fs::copy_options::overwrite_existing);
  EXPECT_EQ(run(QVRUN_PROGRAM, {"rigid"}, &console), 1) << console;
  EXPECT_NE(console.find(" => Group No  1: its first atom, its reference point and its centre do not define a plane"),
            std::string::npos)
      << console;
}

TEST(Bodyfix, WithoutAMoleculeOrWithTooManyArgumentsNothingIsConverted) {
  std::string console;
  EXPECT_NE(run(BODYFIX_PROGRAM, {"a", "b", "c"}, &console), 0);
  EXPECT_NE(console.find(" => No molecule is loaded!... program interrupted!"), std::string::npos);
  std::ofstream(suite_testing::scratch_path() / "empty.cfl") << "CELL 5 5 5 90 90 90\n";
  EXPECT_NE(run(BODYFIX_PROGRAM, {"empty.cfl", "out"}, &console), 0);
  EXPECT_NE(console.find("  Error in read_molecule: Molecule not found in file!"), std::string::npos);
  EXPECT_FALSE(fs::exists(suite_testing::scratch_path() / "out.tpcr"));
}

// A molecule block that cannot be read, the first or a later one, stops the
// run naming the file and the line, and nothing is written; the end of the
// file ends the list of molecules without a word.
TEST(Bodyfix, AnUnreadableMoleculeStopsTheRunNamingItsLine) {
  const std::string atoms = "O 0 0 0 0 0 0 1.0 1.0\nH2 H 0.2 0 0 1 0 0 1.0 1.0\nH3 H 0 0.2 0 1 2 0 1.0 1.0\n";
  const std::string first = "CELL 5 5 5 90 90 90\nMOLE 3 W1 F\nO1 " + atoms;
  std::ofstream(suite_testing::scratch_path() / "two.cfl") << first << "MOLE 3 W2 F\nO2 " + atoms;
  std::string console;
  EXPECT_EQ(run(BODYFIX_PROGRAM, {"two.cfl", "two"}, &console), 0) << console;
  EXPECT_NE(console.find(" => Number of molecules read:  2"), std::string::npos) << console;
  EXPECT_EQ(console.find("  Error in read_molecule: "), std::string::npos) << console;
  // An atom's value that does not read is named with its atom and field.
  const struct {
    std::string text;
    const char* said;
    const char* value;  // the atom, field and value named, empty for none
  } cases[] = {
      {first + "  MOLE two W2 F\nO2 " + atoms, " => Error in two.cfl, line 6: molecule #2 cannot be read", ""},
      {first + "MOLE 3 W2 F\nO2 O NaN 0 0 0 0 0 1.0 1.0\n" + atoms.substr(atoms.find('\n') + 1),
       " => Error in two.cfl, line 7: molecule #2 cannot be read", "atom O2, field X, value 'NaN'"},
      {"CELL 5 5 5 90 90 90\nMOLE 3 W1 F\nO1 O 0 0 0 0 0 0 1.0 1.0\nH2 H 1.2.3 0 0 1 0 0 1.0 1.0\n",
       " => Error in two.cfl, line 4: molecule #1 cannot be read", "atom H2, field X, value '1.2.3'"},
      {"CELL 5 5 5 90 90 90\nMOLE 3 W1 F\nO1 O 0 0 0 0 0 0 abc 1.0\n" + atoms.substr(atoms.find('\n') + 1),
       " => Error in two.cfl, line 3: molecule #1 cannot be read", "atom O1, field Biso, value 'abc'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    fs::remove(suite_testing::scratch_path() / "two.tpcr");
    std::ofstream(suite_testing::scratch_path() / "two.cfl") << c.text;
    EXPECT_EQ(run(BODYFIX_PROGRAM, {"two.cfl", "two"}, &console), 1) << console;
    EXPECT_NE(console.find("  Error in read_molecule: "), std::string::npos) << console;
    EXPECT_NE(console.find(c.said), std::string::npos) << console;
    EXPECT_NE(console.find(c.value), std::string::npos) << console;
    EXPECT_EQ(console.find("Program finished"), std::string::npos) << console;
    EXPECT_FALSE(fs::exists(suite_testing::scratch_path() / "two.tpcr"));
  }
}

// A molecule that cannot be converted (a Cartesian one, without a frame, on
// the path that takes it as fractional) is said with the module's message, on
// the screen and in the output file with the listing of the molecule as read,
// and fails the run.
TEST(Bodyfix, AMoleculeThatCannotBeConvertedFailsTheRun) {
  std::string text = Molecule_File;
  text.replace(text.find("MOLE 3 WAT F"), 12, "MOLE 3 WAT C");
  text.erase(text.find("XYZ_Frame"));
  std::ofstream(suite_testing::scratch_path() / "wat.cfl") << text;
  std::ofstream(suite_testing::scratch_path() / "wat.tpcr") << "lines of an earlier run\n";
  std::string console;
  EXPECT_EQ(run(BODYFIX_PROGRAM, {"wat"}, &console), 1) << console;
  EXPECT_NE(console.find(" => ERROR for Molecule # 1\n    Error in Fractional_to_Zmatrix: the input molecule is not in "
                         "Fractional coordinates"),
            std::string::npos)
      << console;
  EXPECT_NE(console.find(" =>  1 molecule(s) could not be converted ... see the errors in: wat.tpcr"),
            std::string::npos);
  EXPECT_EQ(console.find("Program finished"), std::string::npos) << console;
  EXPECT_NE(read_file(suite_testing::scratch_path() / "wat.tpcr").find(" => ERROR for Molecule # 1"), std::string::npos);
}

TEST(Bodyfix, ACellOrFrameThatCannotBeUsedStopsTheRunNamingItsLine) {
  struct bad_case {
    const char* from;
    const char* to;
    const char* message;
  };
  const bad_case cases[] = {
      {"CELL 10.0 10.0 10.0 90 90 90", "CELL abc",
       " => Error in wat.cfl, line 2: CELL needs six finite numbers a, b, c, alpha, beta, gamma"},
      {"CELL 10.0 10.0 10.0 90 90 90", "CELL 10.0 inf 10.0 90 90 90",
       " => Error in wat.cfl, line 2: CELL needs six finite numbers"},
      {"CELL 10.0 10.0 10.0 90 90 90", "CELL 10.0(2 10.0 10.0 90 90 90",
       " => Error in wat.cfl, line 2: CELL needs six finite numbers"},
      {"CELL 10.0 10.0 10.0 90 90 90", "CELL 10.0(2) 10.0(2) 10.0 90 90",
       " => Error in wat.cfl, line 2: CELL needs six finite numbers"},
      {"CELL 10.0 10.0 10.0 90 90 90", "CELL 10.0 10.0 10.0 130 130 130",
       " => Error in wat.cfl, line 2: CELL is not a cell: the three angles close no cell"},
      {"CELL 10.0 10.0 10.0 90 90 90", "CELL 10.0 10.0 10.0 90 90 3.4e38",
       " => Error in wat.cfl, line 2: CELL is not a cell: gamma = 3.400000E+38 is not an angle between 0 and 180 "
       "degrees"},
      {"CELL 10.0 10.0 10.0 90 90 90", "CELL 10.0 1E+5 10.0 90 90 90",
       " => Error in wat.cfl, line 2: CELL: b = 100000.0 is beyond the 1000 A of a cell that holds a rigid body"},
      {"CELL 10.0 10.0 10.0 90 90 90", "CELL 10.0 10.0 10.0 90 90 1/0",
       " => Error in wat.cfl, line 2: CELL needs six finite numbers"},
      // Atom values that floats hold but no structure has.
      {"O1  O  0.10", "O1  O  3.4e38",
       " => Error in wat.cfl, line 4: coordinate 1 of atom O1, \"3.4e38\", is beyond +-1000"},
      {"H1  H  0.19 0.10 0.10 1 0 0", "H1  H  0.19 0.10 0.10 -2147483649 0 0",
       " => Error in wat.cfl, line 5: connectivity index 1 of atom H1, \"-2147483649\", is no atom of the molecule (0 to 3)"},
      {"H2  H  0.10 0.19 0.13 1 2 0 1.5", "H2  H  0.10 0.19 0.13 1 2 0 -10",
       " => Error in wat.cfl, line 6: Biso of atom H2, \"-10\", is -10 or less, no value of an atom"},
      {"H2  H  0.10 0.19 0.13 1 2 0 1.5 1.0", "H2  H  0.10 0.19 0.13 1 2 0 1.5 100.5",
       " => Error in wat.cfl, line 6: occupancy of atom H2, \"100.5\", is 100 or more, no occupancy of a site"},
      {"XYZ_Frame 0.19", "XYZ_Frame 2000", " => Error in wat.cfl, line 7: XYZ_Frame: coordinate 1 of P1 is beyond +-1000"},
      {"XYZ_Frame 0.19", "XYZ_Frame nan", " => Error in wat.cfl, line 7: XYZ_Frame needs nine finite numbers"},
      {"XYZ_Frame 0.19", "XYZ_Frame 1/2", " => Error in wat.cfl, line 7: XYZ_Frame needs nine finite numbers"},
      // P2 on the line through P1 and P3, and a frame with no cell to place it in: no frame at all.
      {"0.10 0.19 0.13  0.10 0.10 0.10\n", "0.145 0.10 0.10  0.10 0.10 0.10\n",
       " => Error in wat.cfl, line 7: XYZ_Frame: the points P1, P2 and P3 do not span a plane in the cell of line 2"},
      {"CELL 10.0 10.0 10.0 90 90 90\n", "",
       " => Error in wat.cfl, line 6: XYZ_Frame needs the cell of a CELL line to place the molecule"},
  };
  for (const bad_case& c : cases) {
    std::string text = Molecule_File;
    text.replace(text.find(c.from), std::string(c.from).size(), c.to);
    std::ofstream(suite_testing::scratch_path() / "wat.cfl") << text;
    std::ofstream(suite_testing::scratch_path() / "wat.tpcr") << "lines of an earlier run\n";
    std::string console;
    EXPECT_EQ(run(BODYFIX_PROGRAM, {"wat"}, &console), 1) << c.to;
    EXPECT_NE(console.find(c.message), std::string::npos) << console;
    EXPECT_EQ(console.find("Program finished"), std::string::npos) << console;
    EXPECT_EQ(read_file(suite_testing::scratch_path() / "wat.tpcr"), "lines of an earlier run\n") << c.to;
  }
}

}  // namespace

namespace {

// A connectivity index written as a real that is not whole stops the run
// naming the file, the line and the atom, where its integer part was taken;
// one written 1.0 is the index 1, and the reals of a line of refinement codes
// after VARY, or of a note, are no indices.
TEST(Bodyfix, AConnectivityIndexThatIsNoWholeNumberStopsTheRun) {
  const std::string head = "CELL 5 5 5 90 90 90\nMOLE 3 W1 F\n! label type x y z connectivity\n";
  const std::string o = "O1 O 0 0 0 0 0 0 1.0 1.0\n";
  const std::string frame = "XYZ_Frame 0 0 0  0.2 0 0  0 0.2 0\n";
  const struct {
    std::string atoms;
    int status;
    const char* said;
  } cases[] = {
      {o + "H2 H 0.2 0 0 1.5 0 0 1.0 1.0\nH3 H 0 0.2 0 1 2 0 1.0 1.0\n", 1,
       " => Error in w.cfl, line 5: connectivity index 1 of atom H2, \"1.5\", is not a whole number"},
      {o + "H2 H 0.2 0 0 1 0 0 1.0 1.0 VARY\n 0.5 0.5 0.5 0.5 0.5\nH3 H 0 0.2 0 1 2.25 0 1.0 1.0 ! 1.5\n", 1,
       " => Error in w.cfl, line 7: connectivity index 2 of atom H3, \"2.25\", is not a whole number"},
      {o + "H2 H 0.2 0 0 1.0 0 0 1.0 1.0 VARY\n 0.5 0.5 0.5 0.5 0.5\nH3 H 0 0.2 0 1 2 0 1.0 1.0 ! 1.5\n", 0,
       " => Program finished ... see output file: w.tpcr"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    fs::remove(suite_testing::scratch_path() / "w.tpcr");
    std::ofstream(suite_testing::scratch_path() / "w.cfl") << head << c.atoms << frame;
    std::string console;
    EXPECT_EQ(run(BODYFIX_PROGRAM, {"w.cfl", "w"}, &console), c.status) << console;
    EXPECT_NE(console.find(c.said), std::string::npos) << console;
    EXPECT_EQ(fs::exists(suite_testing::scratch_path() / "w.tpcr"), c.status == 0);
  }
}

// A tab between the values of a line separates them as a blank does: the
// molecule with tabs in its CELL, atom and frame lines gives the same lines.
TEST(Bodyfix, TabsBetweenValuesReadAsBlanks) {
  const fs::path dir = suite_testing::scratch_path();
  std::string tabbed = Molecule_File;
  for (const char* from : {"CELL 10.0", "0.10 0.10 0.10 0 0 0", "XYZ_Frame 0.19"})
    for (std::size_t at = tabbed.find(from); at != std::string::npos; at = tabbed.find(from, at + 1)) {
      const std::size_t blank = tabbed.find(' ', at);
      tabbed[blank] = '\t';
    }
  ASSERT_NE(tabbed.find("O1  O  0.10\t0.10"), std::string::npos);
  std::ofstream(dir / "blanks.cfl") << Molecule_File;
  std::ofstream(dir / "tabs.cfl") << tabbed;
  ASSERT_EQ(run(BODYFIX_PROGRAM, {"blanks"}), 0);
  ASSERT_EQ(run(BODYFIX_PROGRAM, {"tabs"}), 0);
  EXPECT_EQ(suite_testing::read_file(dir / "tabs.tpcr"), suite_testing::read_file(dir / "blanks.tpcr"));
}

}  // namespace
