// The archive CIF of `tabulon create_archive` and the files for other
// programs (the PyMOL CIF, struct.cif, the SHAPE input), run through the program on the refinement CIF of the fixtures
// (job.cif: cell 5.4321(5) 7.6543(7) 10.9876(9) 101.234(3), 2345 reflections
// of the cell between 3.12 and 27.45 degrees, wavelength 0.71073) and the
// data-collection CIF (import.cif).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "latx_crystallographic_symmetry.h"
#include "latx_string_utilities.h"
#include "suite_testing.h"
#include "tabulon_runs.h"

namespace {

using suite_testing::python_check;
using suite_testing::read_file;
using tabulon_runs::run_tabulon;

namespace fs = std::filesystem;
namespace lsu = latx_string_utilities;

const std::string job_cif = read_file(std::string(SUITE_TEST_DATA) + "/job.cif");

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// A determination folder "<job>_<date>" of the scratch folder, made the
// current one, with the main CIF given, the data-collection CIF and a
// settings file of an APEX diffractometer that embeds the .res file (there
// is none).
void enter_determination(const std::string& name, const std::string& main_cif) {
  fs::current_path(suite_testing::scratch_path());
  fs::remove_all(name);
  fs::create_directories(name);
  fs::current_path(name);
  std::ofstream("job.cif") << main_cif;
  fs::copy_file(std::string(SUITE_TEST_DATA) + "/import.cif", "import.cif");
  std::ofstream("tabulon.ini") << "[DEVICE]\ndiffracto = APEX\n[OPTIONS]\ninclude_RES_file = 1\n";
}

// The numbers of the cell measurement stand in their fields (I6 after the
// tag of 39, F6.2, and the wavelength in F10.5 after the tag of 36), the
// radiation that no input CIF gives is the diffractometer's, a value of two
// words written bare in the input is quoted as one, the item names
// of the reflection averages are those of the archive's table, and a .res
// file that is missing only leaves out its block.
TEST(ArchiveRun, ItemsInTheirFieldsAndTheDiffractometersRadiation) {
  suite_testing::in_scratch_dir here;
  enter_determination("tr7_0101", replaced(job_cif, "MoK\\a", "Mo K\\a"));
  ASSERT_EQ(run_tabulon({"create_archive"}), 0) << read_file("screen.txt");
  EXPECT_NE(read_file("screen.txt").find(" >>> job.res does not exist !"), std::string::npos);
  const std::string archive = read_file("tabulon_archive.cif");
  for (const std::string& line :
       {std::string("\ndata_TR7\n"), "\n_cell_measurement_reflns_used" + std::string(10, ' ') + "  2345\n",
        "\n_cell_measurement_theta_min" + std::string(12, ' ') + "  3.12\n",
        "\n_cell_measurement_theta_max" + std::string(12, ' ') + " 27.45\n",
        "\n_cell_measurement_wavelength" + std::string(8, ' ') + "   0.71073\n",
        std::string("\n_diffrn_radiation_type                  'Mo K\\a'\n"),
        std::string("\n_diffrn_radiation_probe                 x-ray\n"),
        std::string("\n_diffrn_radiation_source                'fine-focus sealed tube'\n"),
        std::string("\n_diffrn_reflns_av_r_equivalents         0.0312\n"), std::string("\n_diffrn_reflns_av_uneti/neti            ?\n")})
    EXPECT_NE(archive.find(line), std::string::npos) << line << "\n" << archive;
  if (!suite_testing::have_python_module("gemmi")) GTEST_SKIP() << "python3-gemmi absent";
  EXPECT_EQ(python_check("import gemmi, sys\n"
                         "b = gemmi.cif.read_file(sys.argv[1]).sole_block()\n"
                         "assert b.find_value('_cell_measurement_reflns_used') == '2345'\n"
                         "assert b.find_value('_cell_measurement_wavelength') == '0.71073'\n"
                         "assert b.find_value('_diffrn_radiation_probe') == 'x-ray'\n"
                         "assert gemmi.cif.as_string(b.find_value('_diffrn_radiation_type')) == 'Mo K\\\\a'\n",
                         (fs::current_path() / "tabulon_archive.cif").string()),
            "");
}

// The radiation type that no input CIF gives is the one of the wavelength
// written beside it, the diffractometer's own when its anode is the
// wavelength's: MoK\a of the APEX of the settings stood beside a copper
// wavelength.
TEST(ArchiveRun, RadiationTypeOfTheSettingsGoesWithTheWavelength) {
  const struct {
    const char* wavelength;
    const char* type;
  } cases[] = {{"1.54178", "CuK\\a"}, {"0.71073", "MoK\\a"}, {"0.65000", "?"}};
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    std::string cif = replaced(job_cif, "_diffrn_radiation_type             MoK\\a\n", "");
    enter_determination("tr7_0101", replaced(cif, "_diffrn_radiation_wavelength       0.71073",
                                             std::string("_diffrn_radiation_wavelength       ") + c.wavelength));
    ASSERT_EQ(run_tabulon({"create_archive"}), 0) << read_file("screen.txt");
    const std::string archive = read_file("tabulon_archive.cif");
    EXPECT_NE(archive.find(std::string("\n_diffrn_radiation_wavelength            ") + c.wavelength + "\n"),
              std::string::npos) << archive;
    EXPECT_NE(archive.find(std::string("\n_diffrn_radiation_type                  ") + c.type + "\n"), std::string::npos)
        << c.wavelength << "\n" << archive;
  }
}

// The formula of the main CIF is written as the structure readers read it,
// each symbol begun by its capital, whether the file runs its symbols
// together or not.
TEST(ArchiveRun, FormulaOfSymbolsRunTogetherIsWrittenSymbolBySymbol) {
  const struct {
    const char* given;
    const char* written;
  } cases[] = {{"'PbSO4'", "'Pb S O4'"},
               {"CH4", "'C H4'"},
               {"'NaCl'", "'Na Cl'"},
               {"'C2 H4 O2'", "'C2 H4 O2'"},
               // symbols in capitals or small letters, read case-blind ('C12 H10 CL2 O' became 'C13 H10 L2 O')
               {"'C12 H10 CL2 O'", "'C12 H10 Cl2 O'"},
               {"'c8 h8 cl2 o'", "'C8 H8 Cl2 O'"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    suite_testing::in_scratch_dir here;
    enter_determination("f_0101", replaced(job_cif, "'C2 H4 O2'", c.given));
    ASSERT_EQ(run_tabulon({"create_archive"}), 0) << read_file("screen.txt");
    const std::string archive = read_file("tabulon_archive.cif");
    EXPECT_NE(archive.find("\n_chemical_formula_sum                 " + std::string(c.written) + "\n"), std::string::npos)
        << archive;
    EXPECT_NE(archive.find("\n_chemical_formula_moiety              " + std::string(c.written) + "\n"), std::string::npos)
        << archive;
  }
}

// The moiety of the main CIF is the archive's, a hydrate's water apart (given
// on its line or as a text field), where the sum formula was written in its
// place; without one the sum stands for it.
TEST(ArchiveRun, MoietyOfTheMainCifStands) {
  const struct {
    const char* given;
    const char* written;
  } cases[] = {{"_chemical_formula_moiety 'C2 H4 O2, H2 O'\n", "'C2 H4 O2, H2 O'"},
               {"_chemical_formula_moiety\n;\nC2 H4 O2, H2 O\n;\n", "'C2 H4 O2, H2 O'"},
               {"_chemical_formula_moiety ?\n", "'C2 H4 O2'"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    suite_testing::in_scratch_dir here;
    enter_determination("m_0101", job_cif + c.given);
    ASSERT_EQ(run_tabulon({"create_archive"}), 0) << read_file("screen.txt");
    const std::string archive = read_file("tabulon_archive.cif");
    EXPECT_NE(archive.find("\n_chemical_formula_moiety              " + std::string(c.written) + "\n"), std::string::npos)
        << archive;
    EXPECT_NE(archive.find("\n_chemical_formula_sum                 'C2 H4 O2'\n"), std::string::npos) << archive;
  }
}

// The archive is of the structure of one data block of the main CIF, the
// first with atoms (after a block without any): a second block with an atom
// loop of its own is said and left out, where its loops were copied into the one
// archive block (two _atom_site_label loops, which no CIF reader takes).
TEST(ArchiveRun, LoopsOfOneDataBlockAreArchived) {
  const std::string other = "data_second\nloop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n"
                            "_atom_site_fract_y\n_atom_site_fract_z\nX9 C 0.1 0.2 0.3\n";
  for (const std::string& cif : {job_cif + "\n" + other, "data_global\n_journal_name_full ?\n\n" + job_cif + "\n" + other}) {
    suite_testing::in_scratch_dir here;
    enter_determination("b_0101", cif);
    ASSERT_EQ(run_tabulon({"create_archive"}), 0) << read_file("screen.txt");
    const std::string archive = read_file("tabulon_archive.cif");
    EXPECT_EQ(tabulon_runs::count_of(archive, "_atom_site_label\n"), 1) << archive;
    EXPECT_NE(archive.find("\nO1 "), std::string::npos) << archive;
    EXPECT_EQ(archive.find("X9"), std::string::npos) << archive;
    EXPECT_NE(read_file("screen.txt").find(": the loops of data_"), std::string::npos) << read_file("screen.txt");
  }
}

// The operator lines come from the main CIF's _space_group_symop_operation_xyz
// loop, as written there (in a loop with an id column, its operator column),
// else from the space group; the absolute-structure details of a text field
// keep their lines between the two ";" lines.
TEST(ArchiveRun, OperatorLinesAndTheAbsoluteStructureTextField) {
  const std::string current = " _space_group_symop_operation_xyz\n 'x, y, z'\n '-x, y+1/2, -z+1/2'\n '-x, -y, -z'\n"
                              " 'x, -y-1/2, z-1/2'\n";
  const struct {
    const char* loop;
    std::string main_cif;
    const char* first_operators;
  } cases[] = {
      {"current loop", job_cif, "  _space_group_symop_operation_xyz\n'x, y, z'\n'-x, y+1/2, -z+1/2'\n'-x, -y, -z'\n"},
      {"with an id column",
       replaced(job_cif, current,
                " _space_group_symop_id\n _space_group_symop_operation_xyz\n 1 'x, y, z'\n 2 '-x, y+1/2, -z+1/2'\n"
                " 3 '-x, -y, -z'\n 4 'x, -y-1/2, z-1/2'\n"),
       "  _space_group_symop_operation_xyz\n'x, y, z'\n'-x, y+1/2, -z+1/2'\n'-x, -y, -z'\n'x, -y-1/2, z-1/2'\n\n"},
      {"older loop", replaced(job_cif, current, " _symmetry_equiv_pos_as_xyz\n 'x, y, z'\n 'x, -y-1/2, z-1/2'\n"),
       "  _space_group_symop_operation_xyz\n'x,y,z'\n'-x,y+1/2,-z+1/2'\n'-x,-y,-z'\n'x,-y+1/2,z+1/2'\n\n"},
  };
  suite_testing::in_scratch_dir here;
  for (const auto& c : cases) {
    const std::string details = "_refine_ls_abs_structure_details\n;\nFlack H D (1983), Acta Cryst. A39, 876-881\n"
                                "1234 Friedel pairs\n;\n_refine_ls_abs_structure_Flack      0.02(3)\n";
    enter_determination("tr8_0202", c.main_cif + details);
    ASSERT_EQ(run_tabulon({"create_archive"}), 0) << c.loop << read_file("screen.txt");
    const std::string archive = read_file("tabulon_archive.cif");
    EXPECT_NE(archive.find(c.first_operators), std::string::npos) << c.loop << "\n" << archive;
    EXPECT_NE(archive.find("\n_refine_ls_abs_structure_details\n;\nFlack H D (1983), Acta Cryst. A39, 876-881\n"
                           "1234 Friedel pairs\n;\n_refine_ls_abs_structure_Flack          0.02(3)\n"),
              std::string::npos)
        << c.loop << "\n" << archive;
    if (!suite_testing::have_python_module("gemmi")) continue;
    EXPECT_EQ(python_check("import gemmi, sys\n"
                           "b = gemmi.cif.read_file(sys.argv[1]).sole_block()\n"
                           "ops = list(b.find_loop('_space_group_symop_operation_xyz'))\n"
                           "assert len(ops) == 4, ops\n"
                           "d = gemmi.cif.as_string(b.find_value('_refine_ls_abs_structure_details'))\n"
                           "assert d.strip() == 'Flack H D (1983), Acta Cryst. A39, 876-881\\n1234 Friedel pairs', d\n",
                           (fs::current_path() / "tabulon_archive.cif").string()),
              "")
        << c.loop;
  }
}

// A main CIF whose group only its operator loop gives, the 96 operators of
// I m -3 m (its 48 rotations, then their copies by the centring), is
// archived as that group, as every CIF reader takes it: all of the
// operators, where the first 48 alone gave P m -3 m.
TEST(ArchiveRun, GroupOfAnOperatorLoopLongerThanFortyEight) {
  std::string loop = "loop_\n_space_group_symop_operation_xyz\n";
  latx_crystallographic_symmetry::Space_Group_Type g;
  latx_crystallographic_symmetry::Set_SpaceGroup("I m -3 m", g);
  ASSERT_EQ(g.Multiplicity, 96);
  for (int k = 1; k <= g.Multiplicity; ++k) loop += "'" + lsu::trim(g.SymopSymb(k)) + "'\n";
  std::string cif = job_cif;
  for (const char* item : {"_space_group_name_H-M_alt          'P 21/c'\n", "_space_group_name_Hall             '-P 2ybc'\n"})
    cif = replaced(cif, item, "");
  const std::string current = " _space_group_symop_operation_xyz\n 'x, y, z'\n '-x, y+1/2, -z+1/2'\n '-x, -y, -z'\n"
                              " 'x, -y-1/2, z-1/2'\n";
  cif = replaced(cif, "loop_\n" + current, loop);
  suite_testing::in_scratch_dir here;
  enter_determination("tr9_0303", cif);
  ASSERT_EQ(run_tabulon({"create_archive"}), 0) << read_file("screen.txt");
  const std::string archive = read_file("tabulon_archive.cif");
  EXPECT_NE(archive.find("\n_space_group_name_H-M_alt                'I m -3 m'\n"), std::string::npos) << archive;
}

// The volume text of a CIF read stands as read in the results CIF and the
// PyMOL CIF while its cell stands, also when the cell gives another volume
// (447.0(3) for the 448.10 of the cell); a cell typed since without
// deviations writes its own plain volume.
TEST(CifForOtherPrograms, VolumeTextAsReadWhileItsCellStands) {
  const struct {
    std::vector<std::string> arguments;
    const char* keywords;
    const char* file;
    std::string volume;  // the text after the tag
  } cases[] = {
      {{"k.txt"}, "CIF\nREAD_CIF job.cif\n", "tabulon.cif", std::string(27, ' ') + "447.0(3)"},
      {{"job.cif", "pymol"}, "", "job_pml.cif", std::string(27, ' ') + "447.0(3)"},
      {{"k.cfl"}, "CIF\nREAD_CIF job.cif\nCELL 5 6 7 90 95 90\n", "tabulon.cif", std::string(29, ' ') + "209.20089"},
  };
  suite_testing::in_scratch_dir here;
  for (const auto& c : cases) {
    tabulon_runs::empty_folder();
    std::ofstream("job.cif") << replaced(job_cif, "448.12(7)", "447.0(3)");
    if (*c.keywords) std::ofstream(c.arguments[0]) << c.keywords;
    ASSERT_EQ(run_tabulon(c.arguments), 0) << c.keywords << read_file("screen.txt");
    const std::string cif = read_file(c.file);
    EXPECT_NE(cif.find("\n_cell_volume" + c.volume + "\n"), std::string::npos) << c.keywords << cif;
  }
}

// The PyMOL CIF names its block after the first data block of the CIF read:
// a comment line that names a block stands before it (data_ of a comment
// line gave the block the name "m the database: data_1234 is its block").
TEST(CifForOtherPrograms, PymolBlockIsNamedAfterTheFirstDataBlock) {
  suite_testing::in_scratch_dir here;
  std::ofstream("job.cif") << "# from the database: data_1234 is its block\n  #data_old\n" << job_cif;
  ASSERT_EQ(run_tabulon({"job.cif", "pymol"}), 0) << read_file("screen.txt");
  const std::string pymol = read_file("job_pml.cif");
  EXPECT_NE(pymol.find("\ndata_job\n"), std::string::npos) << pymol;
  EXPECT_EQ(tabulon_runs::count_of(pymol, "data_"), 1) << pymol;
}

// The PyMOL CIF of a CIF read on the command line keeps the input's cell
// texts, the volume too: 1058.0(3) stands for the 1058.08 that its rounded
// cell gives. struct.cif of CREATE_SOLVE carries the formula of the formula
// unit, whatever order CHEM and ZUNIT came in.
TEST(CifForOtherPrograms, PymolVolumeAsReadAndStructFormulaOfTheUnit) {
  suite_testing::in_scratch_dir here;
  enter_determination("pymol", replaced(replaced(replaced(replaced(replaced(job_cif, "5.4321(5)", "12.345(2)"),
                                                                   "7.6543(7)", "7.8901(12)"),
                                                           "10.9876(9)", "11.2233(18)"),
                                                   "101.234(3)", "104.56(3)"),
                                          "448.12(7)", "1058.0(3)"));
  ASSERT_EQ(run_tabulon({"job.cif", "pymol"}), 0) << read_file("screen.txt");
  EXPECT_NE(read_file("job_pml.cif").find("\n_cell_volume" + std::string(27, ' ') + "1058.0(3)\n"), std::string::npos)
      << read_file("job_pml.cif");
  for (const char* order : {"CHEM C12 H10 Cl2 O\nZUNIT 4\n", "ZUNIT 4\nCHEM C12 H10 Cl2 O\n"}) {
    std::ofstream("s.hkl") << "   1   0   0  100.00    1.00\n   0   1   1   50.00    2.00\n";
    std::ofstream("s.cfl") << "CELL 12.345 7.8901 11.2233 90 104.56 90\nSPGR P 21/c\n" << order << "FILE s.hkl\nCREATE_SOLVE\n";
    EXPECT_EQ(run_tabulon({"s.cfl"}), 0) << read_file("screen.txt");
    const std::string text = read_file("struct.cif");
    EXPECT_NE(text.find("\n_chemical_formula_sum                  'C12 H10 Cl2 O'\n"), std::string::npos) << order << text;
    EXPECT_NE(text.find("\n_chemical_formula_moiety               'C12 H10 Cl2 O'\n"), std::string::npos) << order;
    EXPECT_NE(text.find("\nC       48\n"), std::string::npos) << order;  // the cell content stays in the type loop
  }
}

// struct.cif of CREATE_SOLVE gives the wavelength of the run, the one of the
// settings' diffractometer without one: it gave the APEX's 0.71073 beside a
// run of copper radiation.
TEST(CifForOtherPrograms, StructWavelengthIsTheRunsWavelength) {
  const struct {
    const char* wave;
    const char* written;
  } cases[] = {{"WAVE 1.5406\n", "1.54060"}, {"WAVE XCU\n", "1.54060"}, {"", "0.71073"}};
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    tabulon_runs::empty_folder();
    std::ofstream("tabulon.ini") << "[DEVICE]\ndiffracto = APEX\n";
    std::ofstream("s.hkl") << "   1   0   0  100.00    1.00\n   0   1   1   50.00    2.00\n";
    std::ofstream("s.cfl") << "CELL 12.345 7.8901 11.2233 90 104.56 90\nSPGR P 21/c\n" << c.wave
                           << "CHEM C12 H10 Cl2 O\nZUNIT 4\nFILE s.hkl\nCREATE_SOLVE\n";
    EXPECT_EQ(run_tabulon({"s.cfl"}), 0) << read_file("screen.txt");
    const std::string text = read_file("struct.cif");
    EXPECT_NE(text.find(std::string("\n_cell_measurement_wavelength           ") + c.written + "\n"), std::string::npos)
        << c.wave << "\n" << text;
  }
}

// The SHAPE input of LST_ATOMS CART after CONN ... SHAPE: the counts of
// ligands and central atom left-adjusted in a line of 12, its blanks kept.
TEST(CifForOtherPrograms, ShapeInputCountsInALineOfTwelve) {
  suite_testing::in_scratch_dir here;
  tabulon_runs::empty_folder();
  ASSERT_EQ(run_tabulon({}, "CELL 5 6 7 90 90 90\nSPGR P 1\nATOM Ni1 Ni 0.1 0.1 0.1 1.0 1.0\n"
                            "ATOM O2 O 0.4 0.1 0.1 1.0 1.0\nCONN Ni1 SHAPE\nLST_ATOMS CART\nEND\n0\n"),
            0);
  EXPECT_NE(read_file("tabulon_shape.dat").find("\n! Ligands    central atom (line 1 in the atoms list)\n1   1       \n"),
            std::string::npos)
      << read_file("tabulon_shape.dat");
}

// Without the data-collection CIF the archive is made all the same, and its
// absence is said once.
// Every text of the settings that the archive of CIFDEP holds (the header
// line of the experimenter, the contact author's name, both addresses, the
// author loop) is written in ASCII: an accented letter in its CIF code, in
// Latin-1, Windows-1252 or UTF-8, a letter outside the accented-character
// table too (o umlaut, a ring, l stroke), and a sign of no code in letters.
// The header keeps its frame, and independent readers take the file.
TEST(ArchiveRun, TextsOfTheSettingsAreWrittenInCifCodes) {
  suite_testing::in_scratch_dir here;
  enter_determination("struct_0101", job_cif);
  std::ofstream("tabulon.ini") << "[USER]\nname = Gar\xe7on J\xf6rg\nfirst_name = Fran\xe7oise\nteam = ZOLTA\n"
                                  "address = 12 rue de l\x92\xc9" "cole, \xc5ngstr\xc3\xb6m \xc5\x81\xc3\xb3" "d\xc5\xba 2 \xe2\x82\xac\n"
                                  "[OPTIONS]\ninclude_experimenter = 1\n";
  ASSERT_EQ(run_tabulon({"create_archive", "job", "cifdep"}), 0) << read_file("screen.txt");
  const std::string archive = read_file("tabulon_archive.cif");
  EXPECT_TRUE(std::all_of(archive.begin(), archive.end(), [](char c) { return static_cast<unsigned char>(c) < 128; }));
  const std::string header = "# Experimenter : Fran\\,coise Gar\\,con J\\\"org [ZOLTA]";
  const std::size_t at = archive.find(header);
  ASSERT_NE(at, std::string::npos) << archive.substr(0, 2000);
  EXPECT_EQ(archive.substr(at, archive.find('\n', at) - at), header + std::string(78 - 1 - header.size(), ' ') + "#");
  const std::string address = ";\n     12 rue de l'\\'Ecole\n     \\%Angstr\\\"om \\/L\\'od\\'z 2 EUR\n;\n";
  EXPECT_EQ(tabulon_runs::count_of(archive, address), 2) << archive.substr(0, 3000);
  EXPECT_EQ(tabulon_runs::count_of(archive, "'Gar\\,con J\\\"org, Fran\\,coise'"), 2);
  if (!suite_testing::have_python_module("gemmi") || !suite_testing::have_python_module("iotbx.cif"))
    GTEST_SKIP() << "python3-gemmi or python3-cctbx absent";
  EXPECT_EQ(python_check("import gemmi, iotbx.cif, sys\n"
                         "iotbx.cif.reader(file_path=sys.argv[1], strict=True)\n"
                         "g = gemmi.cif.read_file(sys.argv[1]).find_block('global')\n"
                         "name = gemmi.cif.as_string(g.find_value('_publ_contact_author_name'))\n"
                         "assert name == 'Gar\\\\,con J\\\\\"org, Fran\\\\,coise', name\n"
                         "assert list(g.find_loop('_publ_author_name')) == [\"'\" + name + \"'\"]\n",
                         "tabulon_archive.cif"),
            "");
}

// A cell of the main CIF that is none fails the run, which keeps no archive:
// the file, line and item are said once, before the archive is begun.
TEST(ArchiveRun, CellThatIsNoneIsSaidOnceWithItsLine) {
  suite_testing::in_scratch_dir here;
  const struct {
    const char *from, *to, *said;
  } cases[] = {
      {"7.6543(7)", "-7.6543", "job.cif line 18: _cell_length_b -7.6543 is not a length above 0"},
      {"5.4321(5)", "0", "job.cif line 17: _cell_length_a 0 is not a length above 0"},
      {"101.234(3)", "200", "job.cif line 21: _cell_angle_beta 200 is not an angle between 0 and 180 degrees"},
      {"101.234(3)", "0.0", "job.cif line 21: _cell_angle_beta 0.0 is not an angle between 0 and 180 degrees"},
      {"_cell_angle_alpha                  90", "_cell_angle_alpha                  170",
       "job.cif line 20, line 21, line 22: "},
  };
  for (const auto& c : cases) {
    enter_determination("tr10_0101", replaced(job_cif, c.from, c.to));
    EXPECT_NE(run_tabulon({"create_archive"}), 0) << c.to;
    const std::string screen = read_file("screen.txt");
    EXPECT_EQ(tabulon_runs::count_of(screen, c.said), 1) << screen;
    EXPECT_EQ(screen.find("Bad cell parameters"), std::string::npos) << screen;
    EXPECT_FALSE(fs::exists("tabulon_archive.cif")) << c.to;
  }
}

TEST(ArchiveRun, MissingImportFileIsSaidOnce) {
  suite_testing::in_scratch_dir here;
  enter_determination("tr8_0101", job_cif);
  fs::remove("import.cif");
  ASSERT_EQ(run_tabulon({"create_archive"}), 0) << read_file("screen.txt");
  EXPECT_EQ(tabulon_runs::count_of(read_file("screen.txt"), " >>> import.cif does not exist !"), 1) << read_file("screen.txt");
  EXPECT_TRUE(fs::exists("tabulon_archive.cif"));
}

// The dispersion corrections of the main CIF's atom types are numbers read
// whole: one that is not fails the run, which keeps no archive; one wider
// than its column is copied whole and reads back as it was.
TEST(ArchiveRun, DispersionCorrectionsAreNumbersReadWhole) {
  suite_testing::in_scratch_dir here;
  for (const char* bad : {"1.2.3", "1/0"}) {
    enter_determination("tr9_0101", replaced(job_cif, "0.0033   0.0016", std::string("0.0033   ") + bad));
    EXPECT_NE(run_tabulon({"create_archive"}), 0) << bad;
    EXPECT_NE(read_file("screen.txt").find(std::string("_atom_type_scat_dispersion_imag '") + bad + "' is no number"),
              std::string::npos)
        << read_file("screen.txt");
    EXPECT_FALSE(fs::exists("tabulon_archive.cif")) << bad;
  }
  enter_determination("tr9_0101", replaced(job_cif, "-0.0106   0.0060", "-0.01062(3)   0.0060"));
  ASSERT_EQ(run_tabulon({"create_archive"}), 0) << read_file("screen.txt");
  EXPECT_NE(read_file("tabulon_archive.cif").find("\nO   O   -0.01062(3)  0.0060  'International Tables"),
            std::string::npos)
      << read_file("tabulon_archive.cif");
  if (!suite_testing::have_python_module("gemmi")) GTEST_SKIP() << "python3-gemmi absent";
  EXPECT_EQ(python_check("import gemmi, sys\n"
                         "b = gemmi.cif.read_file(sys.argv[1]).sole_block()\n"
                         "t = [list(r) for r in b.find('_atom_type_', ['symbol', 'scat_dispersion_real', "
                         "'scat_dispersion_imag'])]\n"
                         "assert t == [['C', '0.0033', '0.0016'], ['O', '-0.01062(3)', '0.0060']], t\n",
                         (fs::current_path() / "tabulon_archive.cif").string()),
            "");
}

// The loops of a main CIF in another layout than SHELXL's are mapped by their
// item names: an atom-site loop of eight items, an aniso loop in the order
// 11 22 33 12 13 23, an atom-type loop of three items and rows split over
// lines give an archive whose atoms, U's and types (gemmi) are those of the
// input, the items of the input that the archive's header lacks kept under
// their own names. A loop whose values do not make whole rows is named and
// fails the run.
TEST(ArchiveRun, LoopsAreMappedByTheirItemNames) {
  const std::string main_cif =
      "data_bi2te3\n_cell_length_a 4.3835\n_cell_length_b 4.3835\n_cell_length_c 30.487\n_cell_angle_alpha 90\n"
      "_cell_angle_beta 90\n_cell_angle_gamma 120\n_symmetry_space_group_name_H-M 'R -3 m'\n"
      "loop_\n_atom_type_symbol\n_atom_type_scat_length_neutron\n_atom_type_scat_source\n"
      "Bi 0.8532 'Sears (1992)'\nTe 0.58 'Sears (1992)'\n"
      "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
      "_atom_site_occupancy\n_atom_site_U_iso_or_equiv\n_atom_site_adp_type\n"
      "Bi1 Bi 0 0 0.4001 1 0.010 Uani\nTe1 Te 0 0 0 1 0.009(1) Uiso\nTe2 Te\n 0 0 0.2095 1 0.011 Uani\n"
      "loop_\n_atom_site_aniso_label\n_atom_site_aniso_U_11\n_atom_site_aniso_U_22\n_atom_site_aniso_U_33\n"
      "_atom_site_aniso_U_12\n_atom_site_aniso_U_13\n_atom_site_aniso_U_23\n"
      "Bi1 0.0100 0.0100 0.0120 0.0050 0 0\nTe2 0.0110 0.0110 0.0130 0.0055 0.0001 0.0002\n";
  suite_testing::in_scratch_dir here;
  std::ofstream("hexa.cif") << main_cif;
  ASSERT_EQ(run_tabulon({"create_archive", "hexa.cif"}), 0) << read_file("screen.txt");
  const std::string archive = read_file("tabulon_archive.cif");
  // The archive's order of the aniso items, the values under their names.
  EXPECT_NE(archive.find("    _atom_site_aniso_U_23\n    _atom_site_aniso_U_13\n    _atom_site_aniso_U_12\n"),
            std::string::npos)
      << archive;
  if (suite_testing::have_python_module("gemmi")) {
    EXPECT_EQ(python_check(
                  "import gemmi, sys\n"
                  "a = gemmi.cif.read_file('hexa.cif').sole_block()\n"
                  "b = gemmi.cif.read_file(sys.argv[1]).sole_block()\n"
                  "for cat, tags in (('_atom_site_', ['label', 'type_symbol', 'fract_x', 'fract_y', 'fract_z',\n"
                  "                                   'occupancy', 'U_iso_or_equiv', 'adp_type']),\n"
                  "                  ('_atom_site_aniso_', ['label', 'U_11', 'U_22', 'U_33', 'U_12', 'U_13', 'U_23']),\n"
                  "                  ('_atom_type_', ['symbol', 'scat_length_neutron', 'scat_source'])):\n"
                  "    x = [[gemmi.cif.as_string(v) for v in r] for r in a.find(cat, tags)]\n"
                  "    y = [[gemmi.cif.as_string(v) for v in r] for r in b.find(cat, tags)]\n"
                  "    assert len(x) > 1 and x == y, (cat, x, y)\n",
                  (fs::current_path() / "tabulon_archive.cif").string()),
              "");
  }
  // A row cut short: a bond loop of three items holding five values.
  std::ofstream("hexa.cif") << main_cif + "loop_\n_geom_bond_atom_site_label_1\n_geom_bond_atom_site_label_2\n"
                                          "_geom_bond_distance\nBi1 Te1 3.07\nBi1 Te2\n";
  fs::remove("tabulon_archive.cif");
  EXPECT_NE(run_tabulon({"create_archive", "hexa.cif"}), 0);
  EXPECT_NE(read_file("screen.txt").find("hexa.cif line 38: the loop of _geom_bond_atom_site_label_1 holds 5 values, "
                                         "which do not make rows of its 3 items"),
            std::string::npos)
      << read_file("screen.txt");
  EXPECT_FALSE(fs::exists("tabulon_archive.cif"));
}

// The text block of an archive made with CIFDEP tells of the structure of
// its input CIFs, which it was written before: the compound by its moiety
// formula (by its sum formula without one), the hydrogen atoms of a mixed
// treatment (as the archive writes it from the atom loop, whatever the
// input's item says), and the SQUEEZE results of a result file of the folder, whose
// block the archive holds once; NO_SQUEEZE leaves both out. The abstract
// named the compound "?" and the refinement had neither sentence.
TEST(ArchiveRun, TextBlockTellsOfTheStructureRead) {
  const std::string last_atom = "C1 C 0.23457(15) 0.34568(11) 0.45679(8) 0.0210(3) Uiso 0.5 1 d P . .\n";
  const struct {
    const char* added;
    const char* hydrogen;  // the row of a hydrogen atom added to the atom loop
    bool squeeze_file;
    std::vector<std::string> options;
    const char* compound;
    bool mixed, squeeze;
  } cases[] = {
      {"_chemical_formula_moiety 'C2 H4 O2, H2 O'\n_refine_ls_hydrogen_treatment constr\n",
       "H1 H 0.131(3) 0.2 0.3 0.03(1) Uiso 1 1 d . . .\n", true, {}, "C~2~H~4~O~2~,H~2~O", true, true},
      {"_refine_ls_hydrogen_treatment mixed\n", "H1 H 0.1 0.2 0.3 0.03 Uiso 1 1 calc R . .\n", true, {"no_squeeze"},
       "C~2~H~4~O~2~", false, false},
      {"_refine_ls_hydrogen_treatment mixed\n", "", false, {}, "C~2~H~4~O~2~", false, false},
      {"", "", false, {}, "C~2~H~4~O~2~", false, false},
  };
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    enter_determination("tb_0101", replaced(job_cif, last_atom, last_atom + c.hydrogen) + c.added);
    if (c.squeeze_file)
      std::ofstream("platon.sqf") << "# SQUEEZE RESULTS (APPEND TO CIF)\nloop_\n  _platon_squeeze_void_nr\n"
                                     "  _platon_squeeze_void_volume\n  _platon_squeeze_void_count_electrons\n   1  123  45\n";
    std::vector<std::string> arguments = {"create_archive", "job", "cifdep"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    ASSERT_EQ(run_tabulon(arguments), 0) << read_file("screen.txt");
    const std::string archive = read_file("tabulon_archive.cif");
    const std::string about = c.added + std::string(c.squeeze_file ? " with platon.sqf" : "") + "\n" + archive.substr(0, 4000);
    EXPECT_NE(archive.find("\n;\nThe molecule of the title compound " + std::string(c.compound) + "\n;\n"), std::string::npos)
        << about;
    // The sentence goes with the treatment that the archive writes, that of its atoms.
    EXPECT_EQ(archive.find("Except XXX linked atoms") != std::string::npos, c.mixed) << about;
    EXPECT_NE(archive.find(std::string("\n_refine_ls_hydrogen_treatment           ") + (c.mixed ? "mixed\n" : "constr\n")),
              std::string::npos)
        << about;
    EXPECT_EQ(archive.find("was estimated following the BYPASS algorithm") != std::string::npos, c.squeeze) << about;
    EXPECT_EQ(tabulon_runs::count_of(archive, "_platon_squeeze_void_nr"), c.squeeze ? 1 : 0) << about;
    if (!suite_testing::have_python_module("gemmi")) continue;
    EXPECT_EQ(python_check("import gemmi, sys\n"
                           "d = gemmi.cif.read_file(sys.argv[1])\n"
                           "g = d.find_block('global')\n"
                           "assert g.find_value('_publ_section_abstract') is not None\n"
                           "assert d.find_block('TB') is not None\n",
                           "tabulon_archive.cif"),
              "")
        << about;
  }
}

// An archive completed with CIFDEP and ACTA that has a global block of its
// own (a published CIF: its structure's block, then data_global with the
// journal and the authors) gets no second data_global, which no reader
// takes: its authors stand, and the text sections go into its global block,
// naming the compound by the archive's moiety and the hydrogen atoms that
// its atom loop holds refined, whose treatment a "constr" of the archive
// does not state: it is written "mixed", as the text says. An
// archive without one gets the author block as its global block.
TEST(ArchiveRun, CompletedArchiveKeepsOneGlobalBlock) {
  const std::string real = read_file(std::string(SUITE_TEST_DATA) + "/cu3182sup1.cif");
  const std::string header = "#  CIF produced by WinGX routine CIF_UPDATE\n#  CIF files read  : struct dreduc abs\n\n";
  const struct {
    std::string archive;
    const char* contact;  // the global block's contact author
  } cases[] = {
      {header + real, "Frank Seela"},
      {header + replaced(real, "_refine_ls_hydrogen_treatment     mixed", "_refine_ls_hydrogen_treatment     constr"),
       "Frank Seela"},
      {header + real.substr(0, real.find("data_global")), "?, ?"},
  };
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    fs::remove_all("cu_20261219");
    fs::create_directory("cu_20261219");
    fs::current_path("cu_20261219");
    std::ofstream("archive.cif") << c.archive;
    ASSERT_EQ(run_tabulon({"archive.cif", "cifdep", "acta"}), 0) << read_file("screen.txt");
    const std::string completed = read_file("archive_tabulon.cif");
    EXPECT_EQ(tabulon_runs::count_of(completed, "\ndata_global\n"), 1) << c.contact;
    EXPECT_NE(completed.find("\nThe molecule of the title compound C~17~H~18~N~4~O~4~,H~2~O\n"), std::string::npos)
        << c.contact << completed.substr(0, 3000);
    EXPECT_EQ(tabulon_runs::count_of(completed, "Except XXX linked atoms"), 1) << c.contact;
    // The item says what the text says: a "constr" of refined hydrogen atoms is "mixed".
    const std::size_t item = completed.find("\n_refine_ls_hydrogen_treatment ");
    ASSERT_NE(item, std::string::npos);
    EXPECT_EQ(lsu::trim(lsu::adjustl(completed.substr(item + 31, completed.find('\n', item + 1) - item - 31))), "mixed")
        << c.contact;
    if (!suite_testing::have_python_module("gemmi")) continue;
    EXPECT_EQ(python_check("import gemmi, sys\n"
                           "g = gemmi.cif.read_file('archive_tabulon.cif').find_block('global')\n"
                           "assert gemmi.cif.as_string(g.find_value('_publ_contact_author_name')) == sys.argv[1]\n"
                           "assert 'C~17~H~18~' in gemmi.cif.as_string(g.find_value('_publ_section_abstract'))\n",
                           "'" + std::string(c.contact) + "'"),
              "")
        << c.contact;
  }
}

// The archive options are taken out of the command line wherever they stand:
// before the job word they give the archive they give after it (the job word
// was taken for the main CIF, "CREATE_ARCHIVE.cif does not exist"), and the
// command line without them is not shown on the screen line by line.
TEST(ArchiveRun, OptionsBeforeTheJobWordAreOptions) {
  for (const char* option : {"NO_HKL", "INCLUDE_HKL", "CIFDEP"}) {
    SCOPED_TRACE(option);
    suite_testing::in_scratch_dir here;
    enter_determination("tr4_0404", job_cif);
    ASSERT_EQ(run_tabulon({"create_archive", "job.cif", option}), 0) << read_file("screen.txt");
    const std::string archive = std::string(option) == "INCLUDE_HKL" ? "tabulon_archive_hkl.cif" : "tabulon_archive.cif";
    const std::string after = read_file(archive);
    fs::remove(archive);
    ASSERT_EQ(run_tabulon({option, "create_archive", "job.cif"}), 0) << read_file("screen.txt");
    EXPECT_EQ(read_file(archive), after);
    EXPECT_EQ(tabulon_runs::lines_holding(read_file("screen.txt"), {".cif does not exist"}), "") << read_file("screen.txt");
    EXPECT_EQ(read_file("screen.txt").find("\n  create_archive\n"), std::string::npos) << read_file("screen.txt");
    EXPECT_NE(read_file("screen.txt").find("       . arg.  1: create_archive\n"), std::string::npos)
        << read_file("screen.txt");
  }
}

// The archive's Z is its main CIF's: a data-collection CIF read after it
// gives no other (import.cif's Z 1 of a formula alone stood in the archive,
// and a density of 0.348 read back for 1.392); the first file that gives a Z
// gives it. Read back by gemmi.
TEST(ArchiveRun, ZIsThatOfTheFirstFileThatGivesOne) {
  const struct {
    const char* main_z;
    const char* import_z;
    const char* written;
  } cases[] = {{"4", "1", "4"}, {"4", "8", "4"}, {"?", "8", "8"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.main_z) + " " + c.import_z);
    suite_testing::in_scratch_dir here;
    enter_determination("tr1_0101", replaced(job_cif, "_cell_formula_units_Z              4",
                                             std::string("_cell_formula_units_Z              ") + c.main_z));
    std::ofstream("import.cif", std::ios::app) << "_cell_formula_units_Z                 " << c.import_z << "\n";
    ASSERT_EQ(run_tabulon({"create_archive"}), 0) << read_file("screen.txt");
    EXPECT_NE(read_file("tabulon_archive.cif").find(std::string("\n_cell_formula_units_Z                 ") + c.written + "\n"),
              std::string::npos)
        << read_file("tabulon_archive.cif");
    if (!suite_testing::have_python_module("gemmi")) continue;
    EXPECT_EQ(python_check("import gemmi, sys\n"
                           "b = gemmi.cif.read_file(sys.argv[1]).sole_block()\n"
                           "assert b.find_value('_cell_formula_units_Z') == '" + std::string(c.written) + "'\n",
                           (fs::current_path() / "tabulon_archive.cif").string()),
              "");
  }
}

// An input item is its whole name and its value that of CIF: a text field
// is its text, and a name followed by another name has none (the value of
// _refine_ls_shift/su_max was taken from _refine_ls_shift/su_max_lt, that of
// a text field was ";", and a name alone took the next name for its value).
// Read back by gemmi.
TEST(ArchiveRun, ItemsAreTheirWholeNamesAndTextFieldsTheirText) {
  suite_testing::in_scratch_dir here;
  enter_determination("tr9_0909",
                      replaced(job_cif, "_refine_diff_density_max           0.234\n",
                               "_refine_ls_shift/su_max_lt         0.999\n_refine_ls_shift/su_max            0.002\n"
                               "_refine_ls_shift/su_mean\n_refine_diff_density_max           0.234\n"
                               "_computing_structure_refinement\n;\nSHELXTL (Sheldrick, 2008)\n;\n"));
  ASSERT_EQ(run_tabulon({"create_archive"}), 0) << read_file("screen.txt");
  const std::string screen = read_file("screen.txt");
  EXPECT_NE(screen.find("  > _refine_ls_shift/su_max                         extracted from job.cif [0.002]"),
            std::string::npos)
      << screen;
  EXPECT_NE(screen.find("extracted from job.cif [SHELXTL (Sheldrick, 2008)]"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("[;]"), std::string::npos) << screen;
  if (!suite_testing::have_python_module("gemmi")) GTEST_SKIP() << "python3-gemmi absent";
  EXPECT_EQ(python_check("import gemmi, sys\n"
                         "b = gemmi.cif.read_file(sys.argv[1]).sole_block()\n"
                         "assert b.find_value('_refine_ls_shift/su_max') == '0.002', b.find_value('_refine_ls_shift/su_max')\n"
                         "assert b.find_value('_refine_ls_shift/su_mean') == '?', b.find_value('_refine_ls_shift/su_mean')\n"
                         "assert b.find_value('_refine_diff_density_max') == '0.234'\n",
                         (fs::current_path() / "tabulon_archive.cif").string()),
            "");
}

// The crystal's texts given as text fields are written whole, as values that
// read back (quoted: a bare "word one" would be two values), and a comment
// after a value is no part of it: the numbers stay numbers.
TEST(ArchiveRun, TextFieldsAreQuotedWholeAndCommentsLeftOut) {
  suite_testing::in_scratch_dir here;
  const std::string long_text = "thin needle grown from ethanol over three weeks";
  std::string cif = replaced(job_cif, "_exptl_crystal_description         prism\n",
                             "_exptl_crystal_description\n;\n" + long_text + "\n;\n");
  cif = replaced(cif, "_exptl_crystal_colour              colourless\n",
                 "_exptl_crystal_colour\n;\npale yellow\n;\n");
  cif = replaced(cif, "_reflns_number_gt                  876\n", "_reflns_number_gt                  876   # of 2345\n");
  cif = replaced(cif, "_refine_ls_R_factor_gt             0.0378\n", "_refine_ls_R_factor_gt             0.0378 #final\n");
  enter_determination("tr10_1010", cif);
  ASSERT_EQ(run_tabulon({"create_archive"}), 0) << read_file("screen.txt");
  const std::string archive = read_file("tabulon_archive.cif");
  for (const std::string& line : {"\n_exptl_crystal_description             '" + long_text + "'\n",
                                  std::string("\n_exptl_crystal_colour                  'pale yellow'\n"),
                                  std::string("\n_reflns_number_gt                       876\n"),
                                  std::string("\n_refine_ls_R_factor_gt                  0.0378\n")})
    EXPECT_NE(archive.find(line), std::string::npos) << line << "\n" << archive;
  EXPECT_EQ(archive.find('#' + std::string("final")), std::string::npos) << archive;
}

// The absolute-structure details stand without a Flack parameter (they were
// dropped with it), and the aniso loop is said by its own category name.
TEST(ArchiveRun, AbsoluteStructureDetailsWithoutFlack) {
  suite_testing::in_scratch_dir here;
  enter_determination("ad_0101", job_cif + "_refine_ls_abs_structure_details 'Known configuration'\n"
                                           "_refine_ls_abs_structure_Flack ?\n");
  ASSERT_EQ(run_tabulon({"create_archive"}), 0) << read_file("screen.txt");
  const std::string archive = read_file("tabulon_archive.cif");
  EXPECT_NE(archive.find("\n_refine_ls_abs_structure_details        'Known configuration'\n"), std::string::npos) << archive;
  EXPECT_EQ(archive.find("_refine_ls_abs_structure_Flack"), std::string::npos) << archive;
  EXPECT_NE(read_file("screen.txt").find("  > _atom_site_aniso_                      features extracted from job.cif"),
            std::string::npos)
      << read_file("screen.txt");
}

// The programs that the input CIFs name are the archive's, the settings'
// standing for those they leave unknown: the refinement program said to be
// extracted is the one written (the settings' SHELXL-97 stood in its place).
// Read back by gemmi.
TEST(ArchiveRun, ProgramsOfTheInputStand) {
  suite_testing::in_scratch_dir here;
  enter_determination("tr5_0505",
                      replaced(job_cif, "_shelx_res_checksum",
                               "_computing_structure_refinement   'SHELXL-2018/3 (Sheldrick, 2018)'\n"
                               "_computing_structure_solution\n;\nSHELXT 2018/2 (Sheldrick, 2018)\n;\n"
                               "_computing_molecular_graphics     ?\n_shelx_res_checksum"));
  ASSERT_EQ(run_tabulon({"create_archive"}), 0) << read_file("screen.txt");
  EXPECT_NE(read_file("screen.txt").find("extracted from job.cif ['SHELXL-2018/3 (Sheldrick, 2018)']"), std::string::npos)
      << read_file("screen.txt");
  if (!suite_testing::have_python_module("gemmi")) GTEST_SKIP() << "python3-gemmi absent";
  EXPECT_EQ(python_check("import gemmi, sys\n"
                         "b = gemmi.cif.read_file(sys.argv[1]).sole_block()\n"
                         "v = lambda t: gemmi.cif.as_string(b.find_value(t)).strip()\n"
                         "assert v('_computing_structure_refinement') == 'SHELXL-2018/3 (Sheldrick, 2018)', v('_computing_structure_refinement')\n"
                         "assert v('_computing_structure_solution') == 'SHELXT 2018/2 (Sheldrick, 2018)', v('_computing_structure_solution')\n"
                         "assert v('_computing_molecular_graphics') not in ('', '?'), v('_computing_molecular_graphics')\n"
                         "assert v('_computing_data_collection') not in ('', '?'), v('_computing_data_collection')\n",
                         (fs::current_path() / "tabulon_archive.cif").string()),
            "");
}

// The operators of the main CIF decide its group, and the archive lists one
// operator set, its own as written when they are the group's: the symbol and
// Hall symbol are those of that group, and gemmi builds from the Hall symbol
// the set of the loop (the loop held the file's 96 first lines and then the
// group's operators, 144 distinct of 192; 'F d 3 m' over operators of origin
// choice 1 gave origin 2, and 'R 3 2' on rhombohedral axes the hexagonal
// operators after the six of the file).
TEST(ArchiveRun, TheFilesOperatorsDecideTheGroupAndAreListedOnce) {
  const struct {
    const char* file;
    const char* symbol;
    int operators;
  } cases[] = {{"real_hm_space_colon1.cif", "F d -3 m:1", 192},
               {"real_origin_choice_ops_ignored.cif", "F d -3 m:1", 192},
               {"real_rhombohedral_axes.cif", "R 3 2:r", 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    suite_testing::in_scratch_dir here;
    enter_determination("sg_0606", read_file(std::string(SUITE_TEST_DATA) + "/" + c.file));
    ASSERT_EQ(run_tabulon({"create_archive"}), 0) << read_file("screen.txt");
    const std::string archive = read_file("tabulon_archive.cif");
    EXPECT_NE(archive.find("\n_space_group_name_H-M_alt                '" + std::string(c.symbol) + "'\n"),
              std::string::npos)
        << archive;
    if (!suite_testing::have_python_module("gemmi")) continue;
    EXPECT_EQ(python_check("import gemmi, sys\n"
                           "b = gemmi.cif.read_file(sys.argv[1]).sole_block()\n"
                           "ops = [gemmi.cif.as_string(v) for v in b.find_loop('_space_group_symop_operation_xyz')]\n"
                           "# the file's own loop, by its lines (the file repeats a tag, which gemmi refuses)\n"
                           "lines = [l.strip() for l in open('job.cif')]\n"
                           "rows = lines[lines.index('_space_group_symop_operation_xyz') + 1:]\n"
                           "given = [r.strip(\"'\") for r in rows[:next(i for i, r in enumerate(rows) if r[:1] in '_l')]]\n"
                           "key = lambda o: gemmi.Op(o).wrap().triplet()\n"
                           "written = set(map(key, ops))\n"
                           "assert len(ops) == len(written) == " + std::to_string(c.operators) + ", len(ops)\n"
                           "assert written == set(map(key, given))\n"
                           "hall = gemmi.cif.as_string(b.find_value('_space_group_name_Hall'))\n"
                           "assert written == set(o.wrap().triplet() for o in gemmi.symops_from_hall(hall)), hall\n",
                           (fs::current_path() / "tabulon_archive.cif").string()),
              "");
  }
}

// Operators of no group of the table name a crystal system only when their
// lattice is a Bravais lattice: an origin-shifted P 21/c is monoclinic, a
// translation of a third of an edge names none ("?", where "Triclinic" was
// written).
TEST(ArchiveRun, CrystalSystemOfOperatorsOfNoGroup) {
  const std::string names = "_space_group_crystal_system        monoclinic\n_space_group_IT_number             14\n"
                            "_space_group_name_H-M_alt          'P 21/c'\n_space_group_name_Hall             '-P 2ybc'\n";
  const std::string loop = " 'x, y, z'\n '-x, y+1/2, -z+1/2'\n '-x, -y, -z'\n 'x, -y-1/2, z-1/2'\n";
  const struct {
    const char* operators;
    const char* system;
  } cases[] = {{" 'x, y, z'\n '-x+1/2, y+1/2, -z+1/2'\n '-x+1/2, -y, -z'\n 'x, -y-1/2, z-1/2'\n", "Monoclinic"},
               {" 'x, y, z'\n 'x+1/3, y, z'\n", "?"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.operators);
    suite_testing::in_scratch_dir here;
    enter_determination("ng_0606", replaced(replaced(job_cif, names, ""), loop, c.operators));
    ASSERT_EQ(run_tabulon({"create_archive"}), 0) << read_file("screen.txt");
    const std::string archive = read_file("tabulon_archive.cif");
    EXPECT_NE(archive.find("\n_space_group_crystal_system              " + std::string(c.system) + "\n"), std::string::npos)
        << archive;
    EXPECT_NE(archive.find("\n_space_group_name_H-M_alt                ?\n"), std::string::npos) << archive;
  }
}

// The deviation of the volume propagates those of the independent cell
// parameters: the edges (and angles) that the group's lattice ties are one
// parameter, so that V = a^2 c sin(gamma) of a hexagonal cell has
// s(V) = V sqrt((2 s(a)/a)^2 + (s(c)/c)^2), 0.173 (it was propagated as if a
// and b were two, 0.133). The same cell and group typed give the same volume
// in the listing and the results CIF.
TEST(ArchiveRun, VolumeDeviationOfTheParametersTheLatticeTies) {
  const std::string loop = " _space_group_symop_operation_xyz\n 'x, y, z'\n '-x, y+1/2, -z+1/2'\n '-x, -y, -z'\n"
                           " 'x, -y-1/2, z-1/2'\n";
  const struct {
    const char* symbol;
    const char* cell;  // a b c alpha beta gamma, as the CIF gives them
    const char* volume;
  } cases[] = {
      {"R -3 :H", "12.0000(5) 12.0000(5) 15.0000(6) 90 90 120", "1870.61(17)"},
      {"P 4", "5.0000(5) 5.0000(5) 7.0000(7) 90 90 90", "175.00(4)"},     // 0.0391
      {"F m -3 m", "5.4321(5) 5.4321(5) 5.4321(5) 90 90 90", "160.29(4)"},  // 0.0443
      {"R -3 :R", "5.0000(5) 5.0000(5) 5.0000(5) 80.00(2) 80.00(2) 80.00(2)", "119.90(4)"},  // 0.0408, not 0.0236
      {"P 1 21/c 1", "5.0000(5) 5.0000(5) 7.0000(7) 90 101.00(2) 90", "171.78(3)"},  // a and b apart: 0.0320
  };
  const char* names[] = {"_cell_length_a", "_cell_length_b", "_cell_length_c",
                         "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.symbol);
    suite_testing::in_scratch_dir here;
    std::string cif = replaced(replaced(job_cif, "'P 21/c'", std::string("'") + c.symbol + "'"),
                               "_space_group_name_Hall             '-P 2ybc'\n", "");
    cif = replaced(replaced(cif, loop, ""), "448.12(7)", "?");
    std::istringstream cell(c.cell);
    for (const char* name : names) {
      std::string value;
      cell >> value;
      const std::size_t at = cif.find(std::string("\n") + name + " ");
      ASSERT_NE(at, std::string::npos) << name;
      const std::size_t end = cif.find('\n', at + 1);
      cif.replace(at + 1, end - at - 1, std::string(name) + "   " + value);
    }
    enter_determination("v_0808", cif);
    ASSERT_EQ(run_tabulon({"create_archive"}), 0) << read_file("screen.txt");
    const std::string volume = tabulon_runs::lines_holding(read_file("tabulon_archive.cif"), {"_cell_volume "});
    EXPECT_EQ(volume.substr(volume.find_last_of(' ') + 1), std::string(c.volume) + "\n")
        << tabulon_runs::lines_holding(read_file("tabulon_archive.cif"), {"_cell_", "_space_group_name"});
  }
  // Typed: the listing after the group and the results CIF.
  suite_testing::in_scratch_dir here;
  std::ofstream("v.cfl") << "SPGR P 6\nCELL 12.0000(5) 12.0000(5) 15.0000(6) 90 90 120\nWRITE_CELL\nACTA\n";
  ASSERT_EQ(run_tabulon({"v.cfl"}), 0) << read_file("screen.txt");
  EXPECT_EQ(tabulon_runs::count_of(read_file("screen.txt"), ". unit cell volume =    1870.61(17) A3"), 2)
      << read_file("screen.txt");
  EXPECT_NE(read_file("tabulon.cif").find("\n_cell_volume                           1870.61(17)\n"), std::string::npos)
      << read_file("tabulon.cif");
}

}  // namespace
