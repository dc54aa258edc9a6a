// The shell's keyword parsers and decoders: batch and scripted interactive
// input give one state, the aliases are known, formulas, fractions and
// matrices decode as tabulated, and bad input is reported without a crash.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "calc_shell.h"
#include "latx_string_utilities.h"
#include "runtime_units.h"
#include "suite_testing.h"

namespace {

namespace cs = calc_state;
namespace sh = calc_shell;

const char* const Keyword_File =
    "CELL 5.1 6.2 7.3 90 95 90\nSPGR P 21/c\nATOM FE1 FE 1/2 0 1/4 0.8\nATOM O1 O 0.1234(5) 0.25 0.5\n"
    "WAVE XMO\nCHEM C6 H6\nZ 4\nQVEC 0 0 1/2\n";

struct State {
  std::array<float, 6> cell;
  std::string group;
  int atoms;
  std::vector<std::array<float, 5>> atom_values;
  float wavelength, z, content_c;
  std::array<float, 3> qvec;
};

State snapshot() {
  State s{cs::current_cell.par, latx_string_utilities::trim(cs::current_space_group_symbol), cs::nb_atoms, {},
          cs::current_wavelength, cs::current_z_unit, cs::current_formula.cell_content(1), cs::current_qvec};
  for (int j = 1; j <= cs::nb_atoms; ++j) {
    const cs::Atom_Entry& a = cs::current_atoms(j);
    s.atom_values.push_back({a.x[0], a.x[1], a.x[2], a.biso, a.occ});
  }
  return s;
}

// A fixture of the CIF output tests, beside this module's tests.
std::filesystem::path cifout_fixture(const char* name) {
  return std::filesystem::path(SUITE_TEST_DATA).parent_path().parent_path().parent_path() / "cifout" / "tests" / "data" /
         name;
}

void fresh() {
  sh::init_global_defaults();
  cs::input_errors = cs::unavailable_calls = 0;
}

TEST(Shell, BatchFileAndTypedKeywordsGiveTheSameState) {
  fresh();
  const std::string file = suite_testing::scratch_file("batch.cfl");
  std::ofstream(file) << Keyword_File;
  runtime_units::open(cs::keyword_unit, file, {.status = "old"});
  sh::READ_CFL_INPUT_FILE(cs::keyword_unit);
  const State batch = snapshot();
  EXPECT_EQ(batch.group, "P 21/C");
  EXPECT_EQ(batch.atoms, 2);
  EXPECT_FLOAT_EQ(batch.atom_values[0][2], 0.25f);
  EXPECT_FLOAT_EQ(batch.atom_values[1][0], 0.1234f);
  EXPECT_FLOAT_EQ(batch.wavelength, 0.70932f);
  EXPECT_FLOAT_EQ(batch.content_c, 24.0f);
  EXPECT_FLOAT_EQ(batch.qvec[2], 0.5f);

  fresh();
  {
    suite_testing::in_scratch_dir here;
    std::istringstream typed(std::string(Keyword_File) + "exit\n");
    cs::keyboard = &typed;
    cs::keyboard_input = true;
    sh::interactive_mode("keyboard");
    cs::keyboard = nullptr;
  }
  const State typed = snapshot();
  EXPECT_EQ(typed.cell, batch.cell);
  EXPECT_EQ(typed.group, batch.group);
  EXPECT_EQ(typed.atom_values, batch.atom_values);
  EXPECT_EQ(typed.wavelength, batch.wavelength);
  EXPECT_EQ(typed.content_c, batch.content_c);
  EXPECT_EQ(typed.qvec, batch.qvec);
}

TEST(Shell, EveryAliasOfTheParsersIsKnown) {
  const char* const aliases[] = {
      "EXPERT_MODE", "EXPERT", "EXPERT_ON", "USER_MODE", "USER", "EXPERT_OFF", "DEBUG", "DEBUG_ON", "&DEBUG",
      "DEBUG_2", "&DEBUG_3", "DEBUG_OFF", "&DEBUG_OFF", "ACTA", "CIF", "CREATE_CIF", "ACTA_OFF", "CIF_OFF",
      "CREATE_ACE", "CREATE_CEL", "CREATE_CFL", "CREATE_TDW", "CREATE_INS", "CREATE_PCR", "CREATE_SOLVE", "SOLVE",
      "CREATE_TIDY", "LST_ATOMS", "ATOM_LST", "LIST_ATOMS", "WRITE_ATOMS", "WRITE_ATMS", "WRITE_ADP", "FCF_FILE",
      "FILE_FCF", "READ_FCF", "P4P", "READ_P4P", "SEARCH_EXTI", "FIND_EXTI", "SEARCH_SPGR", "SGPICK", "&GSG",
      "SEARCH_MONO", "GET_MONOCLINIC_ANGLE", "SEARCH_TETRA", "GET_TETRAGONAL", "ABSENT_HKL", "HKL_ABSENT", "HKL_NEG",
      "NEGATIVE_HKL", "HKL_POS", "POSITIVE_HKL", "STRUCT", "FSTR", "RINT", "R_INT", "MERGE", "FRIEDEL",
      "FRIEDEL_PAIRS", "LIST_EXTI", "LST_EXTI_RULE", "MATMUL", "LST_MAT", "MATR_LIST", "SETTING", "SETTINGS",
      "REPORT", "CREATE_REPORT", "GEN_SAT", "INSIDE", "RESET", "RAZ", "INITIALIZE", "INIT", "DIR", "SG_ALL",
      "SP_ALL", "SG_INFO", "SG_EXTI", "SG_SUB", "WRITE_SYM_OP", "WRITE_SYMOP", "APPLY_OP", "APPLY_SYMOP", "STAR_K",
      "SITE_INFO", "GEN_EQUIV_ATOMS", "HELP", "MAN", "MAN_HTML", "HTML", "&MAN_EXPERT", "NEWS", "HEADER", "HEAD",
      "KEY", "KEYS", "LIST_KEYWORDS", "LIST_SG", "LST_LAUE", "LIST_LAUE_CLASS", "PAUSE", "PERMUT",
      "PERMUTATION_ABC", "TRICLINIC", "TRICL", "MONOCLINIC", "MONOCL", "HEXA_TWIN", "TWINNING_HEXAGONAL",
      "TWIN_PSEUDO_HEXA", "OBV_REV", "TWINNING_OBV_REV", "RHOMB_HEX", "RHOMB_TO_HEXA", "HEX_RHOMB", "HEXA_TO_RHOMB",
      "SHAN", "SHANNON", "MAG", "MAGNETIC", "DATA_NEUTRONS", "NEUTRONS_DATA", "DATA_XRAYS", "XRAY_DATA",
      "DATA_DENSITY", "ATOMIC_DENSITY", "DATA_RADIUS", "ATOMIC_RADIUS", "DATA_WEIGHT", "ATOMIC_WEIGHT", "UPDATE",
      "DOWNLOAD", "WRITE_CELL", "OUTPUT_CELL", "&WC", "WRITE_DEVICE", "DIFFRACTOMETER", "WRITE_BEAM",
      "WRITE_INCIDENT_BEAM", "REF_KCCD", "KCCD", "REF_APEX", "APEXII", "REF_D8V_CU", "REF_D8V_MO", "REF_X2S",
      "REF_SMART_X2S", "REF_SUPERNOVA", "REF_XCALIBUR", "REF_EVAL", "EVALCCD", "REF_DENZO", "DENZO", "REF_SADABS",
      "SADABS", "REF_ABS_CRYSALIS", "READ_NREPORT", "READ_HTMLREPORT", "SIR", "SIR97", "XRAYS_WAVELENGTH", "X_WAVE",
      "VER", "VERSION", "END", "EXIT", "QUIT", "CELL", "CELL_PARAMETERS", "SIZE", "WAVE", "WL", "LAMBDA", "BEAM",
      "JOBTYP", "SPGR", "SG", "SPACE_GROUP", "Z", "ZUNIT", "Z_UNIT", "SFAC", "CONT", "CHEM", "CHEMICAL_FORMULA",
      "MU", "CALC_ABSORPTION", "ATOM", "ATM", "HKL", "SF_HKL", "SFAC_HKL", "QVEC", "K_VECTOR", "MODULATION_VECTOR",
      "SUPERCELL", "SYMM", "SYM", "SYMMETRY_OPERATOR", "TITL", "TITLE"};
  std::vector<std::string> unknown;
  // DEBUG opens its trace file by its bare name.
  suite_testing::in_scratch_dir here;
  testing::internal::CaptureStdout();
  for (const char* alias : aliases) {
    fresh();
    cs::unknown_keyword = cs::unknown_CFL_keyword = false;
    sh::IDENTIFICATION_CFL_KEYWORDS(alias);
    sh::identification_keywords(alias);
    if (cs::unknown_keyword && cs::unknown_CFL_keyword) unknown.push_back(alias);
  }
  cs::unknown_keyword = cs::unknown_CFL_keyword = false;
  sh::IDENTIFICATION_CFL_KEYWORDS("CELLPARAM 5 5 5");
  sh::identification_keywords("CELLPARAM 5 5 5");
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(unknown, std::vector<std::string>{});
  EXPECT_TRUE(cs::unknown_keyword && cs::unknown_CFL_keyword);
}

// CELL naming a file records the kind of file and its name before the reader
// runs; a CELL of numbers clears the record, and a refused one (a name of no
// known kind is no number) keeps it with the cell it tells of.
TEST(Shell, CellFromAFileRecordsItsKind) {
  struct Case {
    const char* line;
    int kind;  // -1: no file
    const char* name;
    bool refused = false;  // the line is refused: the record of the earlier line stays
  };
  const Case cases[] = {{"CELL JOB.P4P", cs::cell_P4P, "JOB.P4P"}, {"CELL A.M50", cs::cell_M50, "A.M50"},
                        {"CELL A.CIF_OD", cs::cell_CIF, "A.CIF_OD"}, {"CELL A.RES", cs::cell_INS, "A.RES"},
                        {"CELL A.X", cs::cell_X, "A.X"},         {"CELL A.RMAT", cs::cell_RMAT, "A.RMAT"},
                        {"CELL A.RED", cs::cell_RED, "A.RED"},   {"CELL A.TXT 5", cs::cell_P4P, "A.P4P", true},
                        {"CELL 5 6 7", -1, ""}};
  static int reader_runs;
  static bool recorded_before_reader;
  const sh::Calc_Handler previous = sh::registered_handler("reading the cell from a file");
  sh::register_handler("reading the cell from a file", [] {
    ++reader_runs;
    recorded_before_reader = cs::cell_source.from_file;
    cs::cell_source.reader_went_on = true;  // a reader that takes the file
  });
  testing::internal::CaptureStdout();
  for (const Case& c : cases) {
    fresh();
    sh::IDENTIFICATION_CFL_KEYWORDS("CELL A.P4P");  // an earlier file kind, to be cleared
    reader_runs = 0;
    sh::IDENTIFICATION_CFL_KEYWORDS(c.line);
    int set = 0;
    for (bool k : cs::cell_source.kind) set += k;
    if (c.kind < 0) {
      EXPECT_FALSE(cs::cell_source.from_file) << c.line;
      EXPECT_EQ(set, 0) << c.line;
      EXPECT_EQ(reader_runs, 0) << c.line;
    } else {
      EXPECT_TRUE(cs::cell_source.from_file && cs::cell_source.kind[std::size_t(c.kind)]) << c.line;
      EXPECT_EQ(set, 1) << c.line;
      EXPECT_EQ(cs::cell_source_file[std::size_t(c.kind)], c.name) << c.line;
      EXPECT_EQ(reader_runs, c.refused ? 0 : 1) << c.line;
      EXPECT_TRUE(recorded_before_reader) << c.line;
    }
  }
  testing::internal::GetCapturedStdout();
  sh::register_handler("reading the cell from a file", previous);
}

// The one reader of a number word: a decimal number read whole (a comma may
// close it, as in free format), in the range of a real; a whole one for an int.
TEST(Shell, NumberWordsReadOnlyAsWholeDecimalNumbers) {
  const struct {
    const char* word;
    bool real;
    float value;
    bool whole;
  } cases[] = {
      {"1", true, 1.0f, true},        {"-1.5", true, -1.5f, false}, {".5", true, 0.5f, false},
      {"5.", true, 5.0f, true},       {"+2E3", true, 2000.0f, true}, {"1e-3", true, 0.001f, false},
      {"7,", true, 7.0f, true},       {" 3 ", true, 3.0f, true},     {"0x10", false, 0, false},
      {"0x1p3", false, 0, false},     {"inf", false, 0, false},      {"-Infinity", false, 0, false},
      {"nan", false, 0, false},       {"1e39", false, 0, false},     {"1e", false, 0, false},
      {"1.2.3", false, 0, false},     {"1/0", false, 0, false},      {"+-1", false, 0, false},
      {"-", false, 0, false},         {".", false, 0, false},        {"1,5", false, 0, false},
      {"1d3", false, 0, false},       {"3e9", true, 3.0e9f, false},
  };
  for (const auto& c : cases) {
    float v = -99.0f;
    EXPECT_EQ(sh::read_real(c.word, v), c.real) << c.word;
    if (c.real) {
      EXPECT_FLOAT_EQ(v, c.value) << c.word;
    }
    int n = -99;
    EXPECT_EQ(sh::read_int(c.word, n), c.whole) << c.word;
    if (c.whole) {
      EXPECT_EQ(n, int(c.value)) << c.word;
    }
  }
}

TEST(Shell, DecodersOfFormulasFractionsAndMatrices) {
  testing::internal::CaptureStdout();
  struct Formula {
    const char* text;
    int words;
    std::vector<std::pair<std::string, float>> elements;
  };
  // The symbols are kept in capitals, as the table holds them.
  const Formula formulas[] = {{"C12H10N2", 1, {{"C", 12}, {"H", 10}, {"N", 2}}},
                              {"C6 H6", 2, {{"C", 6}, {"H", 6}}},
                              {"CH4", 1, {{"C", 1}, {"H", 4}}},
                              {"C6H5NO2", 1, {{"C", 6}, {"H", 5}, {"N", 1}, {"O", 2}}},
                              {"C12 H22 O11", 3, {{"C", 12}, {"H", 22}, {"O", 11}}},
                              {"Fe6.1 F0.5", 2, {{"FE", 6.1f}, {"F", 0.5f}}},
                              {"Fe6.1F.5", 1, {{"FE", 6.1f}, {"F", 0.5f}}},
                              {"PB S O4", 3, {{"PB", 1}, {"S", 1}, {"O", 4}}},
                              {"CuSO4(H2O)5", 1, {{"CU", 1}, {"S", 1}, {"O", 9}, {"H", 10}}},
                              {"CuSO4*5H2O", 1, {{"CU", 1}, {"S", 1}, {"O", 9}, {"H", 10}}},
                              {"Ca3(PO4)2", 1, {{"CA", 3}, {"P", 2}, {"O", 8}}},
                              // A count standing alone after a symbol is its count.
                              {"F 0.50 Fe 6.10 Si8 O", 6, {{"F", 0.5f}, {"FE", 6.1f}, {"SI", 8}, {"O", 1}}}};
  for (const Formula& f : formulas) {
    fresh();
    std::string text = f.text;
    int words = f.words;
    sh::DECODE_CHEM_STRING(text, words);
    ASSERT_EQ(cs::current_formula.formula_n_elements, static_cast<int>(f.elements.size())) << f.text;
    for (std::size_t i = 0; i < f.elements.size(); ++i) {
      EXPECT_EQ(cs::current_formula.formula_element(int(i) + 1), f.elements[i].first) << f.text;
      EXPECT_FLOAT_EQ(cs::current_formula.formula_count(int(i) + 1), f.elements[i].second) << f.text;
    }
    EXPECT_TRUE(sh::flag("CHEM"));
  }
  // A rejected formula leaves the content given before it whole.
  fresh();
  std::string good = "C6 H12";
  int two = 2;
  sh::DECODE_CHEM_STRING(good, two);
  for (std::string bad : {"2H2O", "2 H2O", "Cu(SO4", "CuSO4)", "Fe3+ O", "cuso4", "CuSO4*"}) {
    int words = bad.find(' ') == std::string::npos ? 1 : 2;
    sh::flag("CHEM") = false;
    sh::DECODE_CHEM_STRING(bad, words);
    EXPECT_FALSE(sh::flag("CHEM")) << bad;
  }
  ASSERT_EQ(cs::current_formula.formula_n_elements, 2);
  EXPECT_EQ(cs::current_formula.formula_element(1), "C");
  EXPECT_EQ(cs::current_formula.formula_count(2), 12.0f);

  fresh();
  cs::nb_atoms = 1;
  sh::GET_ATOM_COORD("-1/4 1/2 0.125 1.2 0.5");
  EXPECT_FLOAT_EQ(cs::current_atoms(1).x[0], -0.25f);
  EXPECT_FLOAT_EQ(cs::current_atoms(1).x[1], 0.5f);
  EXPECT_FLOAT_EQ(cs::current_atoms(1).occ, 0.5f);
  EXPECT_TRUE(sh::GET_QVEC_COORD("+1/2 0 -1/3", cs::current_qvec));
  EXPECT_FLOAT_EQ(cs::current_qvec[2], -1.0f / 3.0f);
  EXPECT_TRUE(sh::read_matrix_text("1/2 -1/2 0 +1 1 0 0 0 1", cs::current_matrix));
  EXPECT_FLOAT_EQ(cs::current_matrix(1, 2), -0.5f);
  EXPECT_FLOAT_EQ(cs::current_matrix(2, 1), 1.0f);
  sh::identification_keywords("MAT -C B A");
  EXPECT_EQ(cs::current_matrix(1, 3), -1.0f);
  EXPECT_EQ(cs::current_matrix(3, 1), 1.0f);
  EXPECT_FLOAT_EQ(cs::matrix_determinant, 1.0f);
  // Signed and one-digit coefficients of the axis letters.
  sh::identification_keywords("MAT A-B A+B -2C");
  const float rows[3][3] = {{1, -1, 0}, {1, 1, 0}, {0, 0, -2}};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(cs::current_matrix(i, j), rows[i - 1][j - 1]) << i << j;
  EXPECT_FLOAT_EQ(cs::matrix_determinant, -4.0f);
  sh::identification_keywords("MAT -C B A");
  cs::current_matrix(3, 3) = 0.9995f;
  cs::current_matrix(1, 1) = 1, cs::current_matrix(1, 3) = 0, cs::current_matrix(3, 1) = 0, cs::current_matrix(2, 2) = 1;
  sh::CHECK_MATRICE(cs::current_matrix);
  EXPECT_TRUE(cs::matrix_integral);
  cs::current_wavelength = 1.53f;
  sh::INCIDENT_BEAM();
  EXPECT_FLOAT_EQ(cs::current_wavelength, 1.5406f);
  testing::internal::GetCapturedStdout();
}

TEST(Shell, BadInputIsReportedAndTheRunGoesOn) {
  fresh();
  testing::internal::CaptureStdout();
  sh::IDENTIFICATION_CFL_KEYWORDS("ATOM C1 C 0.1 0.2");
  sh::IDENTIFICATION_CFL_KEYWORDS("CELL 5.0 X 6");
  sh::identification_keywords("FILE missing.hkl");
  sh::identification_keywords("EDIT");
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Warning: 5 arguments are mandatory for ATOM keyword ..."), std::string::npos);
  EXPECT_NE(out.find(">> Error reading the typed line: CELL !"), std::string::npos);
  EXPECT_NE(out.find(">>> missing.hkl does not exist !"), std::string::npos);  // a file name keeps its case
  EXPECT_NE(out.find("Warning: Argument(s) is(are) mandatory for EDIT keyword ..."), std::string::npos);
  EXPECT_EQ(cs::nb_atoms, 0);
  EXPECT_FALSE(sh::flag("CELL"));
  EXPECT_FALSE(sh::flag("FILE"));
  EXPECT_EQ(cs::input_errors, 4);
}

// A request that its keyword refused runs nothing after its message: no
// empty table, no listing of zeros, no program started, no expert command
// typed in user mode; structure factors and a weight that cannot be computed
// are said to be so, not shown as 0. Each case: the lines, the message and a text of the work that must
// not follow.
TEST(Shell, RefusedRequestsRunNothing) {
  const struct {
    const char* line;
    const char* message;
    const char* work;
  } cases[] = {
      {"STL", "Warning: Argument(s) is(are) mandatory for STL keyword ...", "STL(A-1)"},
      {"WEB", "Warning: Argument(s) is(are) mandatory for WEB keyword ...", "could not be started"},
      {"NIGGLI", " CELL paramters has to be known", "Niggli cell parameters"},
      {"WRITE_QVEC", "QVEC has to be known for WRITE_QVEC keyword", "Modulation wave vector"},
      {"WC", " > Unknown WC keyword !", "Cell parameters has to be known"},
      {"CELL 5 5 5\nSPGR P 1\nATOM C1 C 0.1 0.2 0.3\nGEN_HKL STL_min=0.1 STL_max=0.15 OUT",
       "  > No structure factors: the wavelength (WAVE) is not known.", "|Fc|"},
      {"CELL 5 5 5\nATOM C1 C 0.1 0.2 0.3\nSF_HKL 1 0 0",
       "   SPACE GROUP has to be known for structure factor calculation ...", "|Fc|"},
      {"CELL 5 6 7 90 90 90\nCONT C 24 H 48\nWRITE_CHEM",
       "    . weight                                      :        ? (the number of formula units Z is not known)",
       "weight                                      :     0.00"},
  };
  suite_testing::in_scratch_dir here;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::ofstream("job.cfl") << c.line << "\n";
    std::system((std::string(TABULON_PROGRAM) + " job > out.txt 2>&1").c_str());
    std::ifstream in("out.txt");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find(c.message), std::string::npos) << text.str();
    EXPECT_EQ(text.str().find(c.work), std::string::npos) << text.str();
  }
}

// A wavelength typed after a neutron beam keeps the beam: the structure
// factors are the neutron ones (the lock to an X-ray anode line is for X-rays).
TEST(Shell, WavelengthAfterANeutronBeamKeepsTheBeam) {
  suite_testing::in_scratch_dir here;
  std::ofstream("job.cfl") << "CELL 5 5 5\nSPGR P 1\nATOM C1 C 0.1 0.2 0.3\nBEAM NEUTRONS\nWAVE 1.54\nSF_HKL 1 0 0\n";
  ASSERT_EQ(std::system((std::string(TABULON_PROGRAM) + " job > out.txt 2>&1").c_str()), 0);
  std::ifstream in("out.txt");
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("    . Structure factor calculation (neutrons)"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("       . Wavelength :    1.54000"), std::string::npos) << text.str();
}

// The reflections of a narrow shell at low angle are all there (the shell
// estimate of their number rounds to none), with the Friedel mates as lines
// of their own where the group does not make them equivalent, and a
// structure factor asked for in it is computed.
TEST(Shell, NarrowShellsAndFriedelMatesOfTheGeneration) {
  suite_testing::in_scratch_dir here;
  const struct {
    const char* group;
    int count;
  } cases[] = {{"P 1", 6}, {"P -1", 3}, {"P 2 2 2", 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.group);
    std::ofstream("job.cfl") << "CELL 5 5 5\nSPGR " << c.group << "\nATOM C1 C 0.1 0.2 0.3\nWAVE 1.54\n"
                             << "GEN_HKL STL_min=0.099 STL_max=0.101\nSF_HKL 1 0 0\n";
    std::system((std::string(TABULON_PROGRAM) + " job > out.txt 2>&1").c_str());
    std::ifstream in("out.txt");
    std::stringstream text;
    text << in.rdbuf();
    const std::string count = "SinTheta/lambda (A-1) range:" + std::string(c.count < 10 ? "      " : "     ") +
                              std::to_string(c.count);
    EXPECT_NE(text.str().find(count), std::string::npos) << text.str();
    EXPECT_EQ(text.str().find("no structure factor could be computed"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("      1      1   0   0"), std::string::npos) << text.str();
  }
}

// The program runs a keyword file from its command line, through the
// calculations its modules register, and ends with a success status.
TEST(Shell, TabulonRunsAKeywordFileFromItsCommandLine) {
  {
    suite_testing::in_scratch_dir here;
    std::ofstream("job.cfl") << "CELL 5.43\nSPGR F d -3 m\nATOM SI1 SI 0 0 0\n";
    const std::string command = std::string(TABULON_PROGRAM) + " job > out.txt";
    const int status = std::system(command.c_str());
    EXPECT_EQ(status, 0);
    std::ifstream log("tabulon.log");
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_NE(text.str().find("> CELL PARAMETERS:      5.43000     5.43000     5.43000    90.00000"), std::string::npos);
    EXPECT_NE(text.str().find("> HM symbol : F d -3 m"), std::string::npos);
    EXPECT_EQ(text.str().find("not available yet"), std::string::npos);
  }
}

// A species that has no form factor or Fermi length was computed from the
// tables its failed set-up had not filled, and the run ended in a crash: the
// run says which species and fails.
TEST(Shell, StructureFactorsOfASpeciesWithoutScatteringDataFail) {
  const suite_testing::in_scratch_dir here;
  const struct {
    const char* lines;
    const char* message;
  } cases[] = {{"WAVE 1.5406\nGEN_HKL STL=0.0 MAX=0.3 OUT\n", "!! The Species xq   was not found !!"},
               {"WAVE 1.5406\nSF_HKL 1 1 1\n", "!! The Species xq   was not found !!"},
               {"WAVE 1.5406\nBEAM NEUTRONS\nGEN_HKL STL=0.0 MAX=0.3 OUT\n",
                "!! The Fermi Length of Species XQ   was not found !!"}};
  for (const auto& c : cases) {
    std::ofstream("job.cfl") << "CELL 5.43 5.43 5.43 90 90 90\nSPGR F d -3 m\nATOM XQ1 XQ 0.125 0.125 0.125\n" << c.lines;
    const std::string run = std::string(TABULON_PROGRAM) + " job < /dev/null > screen.txt 2>&1";
    const int status = std::system(run.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << c.lines;
    EXPECT_EQ(WEXITSTATUS(status), 1) << c.lines;
    const std::string screen = suite_testing::read_file("screen.txt");
    EXPECT_NE(screen.find(c.message), std::string::npos) << c.lines << screen;
  }
}

// The structure factor of a group whose inversion centre is off the origin
// summed the acentric half of the group only: P n n n in origin choice 1 gave
// another |F| than the same structure in choice 2, shifted by (1/4,1/4,1/4).
TEST(Shell, StructureFactorsDoNotDependOnTheOriginChoice) {
  const suite_testing::in_scratch_dir here;
  const auto modulus_of = [](const char* group, const char* o1, const char* si1) {
    std::ofstream("job.cfl") << "CELL 5.1 6.2 7.3 90 90 90\nSPGR " << group << "\nWAVE 1.5406\nATOM O1 O " << o1
                             << "\nATOM SI1 SI " << si1 << "\nSF_HKL 1 2 3\n";
    const std::string run = std::string(TABULON_PROGRAM) + " job < /dev/null > screen.txt 2>&1";
    EXPECT_EQ(std::system(run.c_str()), 0) << group;
    std::istringstream screen(suite_testing::read_file("screen.txt"));
    for (std::string line; std::getline(screen, line);) {
      std::istringstream words(line);
      std::vector<std::string> w;
      for (std::string x; words >> x;) w.push_back(x);
      if (w.size() >= 9 && w[1] == "1" && w[2] == "2" && w[3] == "3") return std::stod(w[8]);  // |Fc|
    }
    ADD_FAILURE() << "no line of 1 2 3 for " << group << suite_testing::read_file("screen.txt");
    return 0.0;
  };
  const double choice2 = modulus_of("P n n n:2", "0.1 0.2 0.3", "0 0 0");
  EXPECT_GT(choice2, 1.0);
  EXPECT_NEAR(modulus_of("P n n n:1", "0.35 0.45 0.55", "0.25 0.25 0.25"), choice2, 1e-4 * choice2);
}

// A pattern file that cannot be written whole, as on a full disk, is not left
// in place: a new one is not made, an old one keeps its contents, the other
// file is written whole and kept, and the run says so and fails.
TEST(Shell, APatternFileThatCannotBeWrittenWholeIsNotLeft) {
  const suite_testing::in_scratch_dir here;
  std::ofstream("job.cfl") << "CELL 8.48 5.39 6.96 90 90 90\nSPGR P n m a\nATOM PB PB 0.1879 0.25 0.1670\n"
                              "ATOM S S 0.0654 0.25 0.6841\nWAVE 1.5406\nGEN_HKL 2THETA_MIN=10 2THETA_MAX=90 PAT\n";
  const std::string run = std::string(TABULON_PROGRAM) + " job > screen.txt 2>&1";
  ASSERT_EQ(std::system(run.c_str()), 0);
  const auto xy_size = std::filesystem::file_size("tabulon_pat.xy"), prf_size = std::filesystem::file_size("tabulon_pat.prf");
  ASSERT_LT(xy_size, prf_size);
  // Files may grow to a size between the two: the .prf cannot be written whole.
  const std::string limited = "bash -c \"trap '' XFSZ; ulimit -f " + std::to_string((xy_size + prf_size) / 2048) +
                              "; exec " + TABULON_PROGRAM + " job\" > screen.txt 2>&1";
  for (const bool existed : {false, true}) {
    std::filesystem::remove("tabulon_pat.xy");
    std::filesystem::remove("tabulon_pat.prf");
    if (existed) std::ofstream("tabulon_pat.prf") << "the pattern of an earlier run\n";
    EXPECT_NE(std::system(limited.c_str()), 0) << existed;
    // The .xy written whole is kept.
    EXPECT_EQ(std::filesystem::file_size("tabulon_pat.xy"), xy_size) << existed;
    if (existed) {
      EXPECT_EQ(suite_testing::read_file("tabulon_pat.prf"), "the pattern of an earlier run\n");
    } else {
      EXPECT_FALSE(std::filesystem::exists("tabulon_pat.prf"));
    }
    const std::string screen = suite_testing::read_file("screen.txt");
    EXPECT_NE(screen.find("The file tabulon_pat.prf can not be created"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("pattern has been created"), std::string::npos) << screen;
  }
}

// WAVE echoes the wavelength as given, with its derived quantities; a value
// within the lock of an anode line then takes that line for the calculations.
TEST(Shell, WaveEchoesTheValueGivenThenLocksIt) {
  const struct {
    const char* line;
    float used;
    const char* echo;
  } cases[] = {{"WAVE 0.71073", 0.70932f, "  > WAVELENGTH (A):   0.71073"},
               {"WAVE 1.53", 1.5406f, "  > WAVELENGTH (A):   1.53000"},
               {"WAVE XCU", 1.5406f, "  > WAVELENGTH (A):   1.54060"},
               {"WAVE 1.2", 1.2f, "  > WAVELENGTH (A):   1.20000"}};
  for (const auto& c : cases) {
    fresh();
    testing::internal::CaptureStdout();
    sh::IDENTIFICATION_CFL_KEYWORDS(c.line);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FLOAT_EQ(cs::current_wavelength, c.used) << c.line;
    EXPECT_NE(out.find(c.echo), std::string::npos) << c.line << "\n" << out;
    EXPECT_EQ(out.find("is used for the value given"), std::string::npos) << out;
  }
}

// An input file and what the run of it must say.
struct Bad_Input {
  const char* name;
  std::string text;
  const char* message;
};

// Each file run alone, beside the reflection files it may name: the program
// says why and ends in failure, without a fault of the sanitizers.
void expect_failure_of(const std::vector<Bad_Input>& cases) {
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    std::ofstream(c.name) << c.text;
    for (const char* empty : {"empty.hkl", "empty.fcf"}) std::ofstream{empty};
    std::ofstream("blank.hkl") << "   0   0   0    0.00    0.00\n";
    std::ofstream("infinite.hkl") << "   1   0   0 1.0E+39    1.00\n   0   1   0  100.00    1.00\n";
    const std::string command = std::string(TABULON_PROGRAM) + " " + c.name + " < /dev/null > out.txt 2>&1";
    EXPECT_NE(std::system(command.c_str()), 0) << c.name;
    const std::string out = suite_testing::read_file("out.txt");
    EXPECT_NE(out.find(c.message), std::string::npos) << c.name << "\n" << out;
    EXPECT_EQ(out.find("runtime error"), std::string::npos) << out;
  }
}

// Input files that give nothing to work on end in failure, never on a default
// cell nor with the success status (a .res of one quote crashed the program,
// a CIF without a cell ran on a cell of 1 x 1 x 1).
TEST(Shell, InputFilesWithoutAnythingToRunEndInFailure) {
  const std::string res = suite_testing::read_file(cifout_fixture("job.res"));
  expect_failure_of({
      {"job.res", "\"\n", "No usable cell in job.res: a CELL instruction"},
      {"hello.cif", "hello\n", "No usable cell in hello.cif: The cell length _cell_length_a is missing"},
      {"empty.cfl", "", "No TABULON keyword in the input file empty.cfl"},
      {"empty.hkl", "", "No TABULON keyword in the input file empty.hkl"},
      {"empty.fcf", "", "No TABULON keyword in the input file empty.fcf"},
      {"comments.cfl", "! only a comment\n\n", "No TABULON keyword in the input file comments.cfl"},
      {"no_cell.res", res.substr(res.find('\n', res.find("CELL")) + 1), "No usable cell in no_cell.res"},
      {"reflections.cfl", "CELL 5 5 5\nWAVE 0.71073\nSPGR P 1\nFILE empty.hkl\nRINT\n", "Problem reading HKL file"},
      {"one_line.cfl", "CELL 5 5 5\nWAVE 0.71073\nSPGR P 1\nFILE blank.hkl\nRINT\n",
       "No reflection could be read from blank.hkl"},
      {"fcf.cfl", "FCF_FILE empty.fcf\n", "No reflection loop (_refln_observed_status) in empty.fcf"},
  });
}

// A SHELX file whose atom or UNIT line does not read ends in failure naming
// the line and the field: the atom is never dropped, nor the cell contents
// taken as 0 (a UNIT line before SFAC gave NaN), nor beyond any cell (a UNIT
// of 1e20 gave Infinity).
TEST(Shell, ShelxLinesThatCannotBeReadEndInFailure) {
  const std::string res = suite_testing::read_file(cifout_fixture("job.res"));
  const auto with = [&res](const std::string& from, const std::string& to) {
    std::string text = res;
    return text.replace(text.find(from), from.size(), to);
  };
  expect_failure_of({
      {"sfac.res", with("C1    1 ", "C1    x "), "Error in sfac.res: Atom C1: field 2 (SFAC number) cannot be read: 'x', line 15"},
      {"unit.res", with("UNIT 8 16 8", "UNIT 8 1/6 8"), "Error in unit.res: => The UNIT line 7 cannot be read"},
      // A word that begins as no number starts a note: among too few counts it is named.
      {"note.res", with("UNIT 8 16 8", "UNIT 8 abc 8"),
       "The UNIT line 7 of note.res cannot be taken: its field 2, \"abc\", is not a number (of the 3 species of SFAC)"},
      {"before.res", with("SFAC C H O\nUNIT 8 16 8", "UNIT 8 16 8\nSFAC C H O"),
       "The UNIT line 6 of before.res cannot be taken: it comes before the SFAC line of its species"},
      {"short.res", with("UNIT 8 16 8", "UNIT 8 16"),
       "The UNIT line 7 of short.res cannot be taken: it gives 2 numbers for the 3 species of SFAC"},
      {"negative.res", with("UNIT 8 16 8", "UNIT 8 -16 8"),
       "The UNIT line 7 of negative.res cannot be taken: the number of H atoms, -16, is no count of atoms"},
      {"huge.res", with("UNIT 8 16 8", "UNIT 1e20 16 8"),
       "The UNIT line 7 of huge.res cannot be taken: the number of C atoms, 1e20, is beyond 10 atoms per A3"},
      // Values beyond those of an atom or a lattice, which were listed as asterisks or Infinity with success.
      {"latt.res", with("LATT 1", "LATT 2147483647"),
       "Error in latt.res at line 4: the number '2147483647' of LATT is no lattice type (1 to 7, or -1 to -7)"},
      {"sof.res", with("11.00000    0.02100", "-2147483647    0.02100"),
       "Atom C1 of sof.res, line 15, field 6 (sof): \"-2147483647\": its occupancy is -10 or less"},
      {"u23.res", with("0.02567    0.00123", "0.02567    3.4e38"),
       "Atom O1 of u23.res, line 14, field 2 (U23): \"3.4e38\": its B, 8 pi^2 U, is beyond the range of a real"},
      {"cell.res", with("CELL 0.71073   5.4321", "CELL 0.71073   1e-45"),
       "cell.res, line 2 (CELL): the cell volume or its inverse is zero or beyond the range of a real"},
  });
}

// Numbers beyond what they can be end in failure naming the value: the
// operators of a matrix of 2^31 overflowed, a centroid of 1e11 took steps of
// 1 for ever, an intensity of 1E+39 was listed as Infinity.
TEST(Shell, NumbersBeyondWhatTheyCanBeEndInFailure) {
  expect_failure_of({
      {"nan.cif", "data_x\n_cell_length_a 5\n_cell_length_b nan\n_cell_length_c 7\n",
       "No usable cell in nan.cif: Unreadable or non-finite value of _cell_length_b: nan"},
      {"matrix.cfl", "CELL 5 6 7 90 100 90\nSPGR P 21/c\nMAT 1 0 0 2147483647 1 0 0 0 1\n",
       "Element (2,1) of the matrix,   0.214748E+10, is beyond 1000 in magnitude"},
      {"far.cfl", "CELL 5 6 7\nATOM C1 C 1e11 0 0\nATOM C2 C 0.1 0.2 0.3\nBARY C1 C2\n",
       "far.cfl, line 2, field 3 (x): \"1e11\" is no fractional coordinate of atom C1 in a cell: its size is above 1000"},
      {"infinite.cfl", "CELL 5 5 5\nWAVE 0.71073\nSPGR P 1\nFILE infinite.hkl\n",
       "Reflection       1 of infinite.hkl cannot be read: Bad real number (not finite, or beyond range)"},
      {"far.cif", "data_far\n_cell_length_a 5\n_cell_length_b 6\n_cell_length_c 7\nloop_\n_atom_site_label\n"
                  "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\nC1 0.1 -1e11 0.3\n",
       "Fractional coordinate beyond +-1000 for _atom_site_fract_y of atom C1"},
      {"content.cfl", "CELL 10 10 10 90 90 90\nWAVE 0.71073\nCONT C 20000 H 48\nZ 4\n",
       "The cell content of C, 20000.00 atoms, is no count of atoms in a cell of 1000.00 A3"},
      {"count.cfl", "CELL 10 10 10 90 90 90\nWAVE 0.71073\nCONT C 1e20 H 48\nZ 4\n",
       "count.cfl, line 3, field 2: \"1e20\" is no count of atoms in the cell: a number from 0 to 99999.99"},
  });
}

// Whether a line of the output, other than those of the banner framed in
// asterisks, holds the asterisks of a field too narrow for its value.
bool asterisks_outside_banner(const std::string& out) {
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t first = line.find_first_not_of(' ');
    if (first != std::string::npos && line[first] != '*' && line.find("**") != std::string::npos) return true;
  }
  return false;
}

// A cell whose volume, reciprocal cell or metric floats cannot hold, or whose
// angles are none or close none, is refused naming its line and why: an edge
// of 1e-45 A gave a* = Infinity with success, an angle of 3.4e38 degrees a
// cell listed with asterisks. The atom lines name the field they cannot take.
TEST(Shell, CellsAndAtomsBeyondTheRangeOfFloatsAreRefusedNamingTheLine) {
  const std::string atoms = "SPGR P 1\nATOM C1 C 0.1 0.2 0.3 1.0\n";
  expect_failure_of({
      {"tiny.cfl", "CELL 1e-45 5.4 6.9 90 90 90\n" + atoms,
       "tiny.cfl, line 1 (CELL): the cell volume or its inverse is zero or beyond the range of a real"},
      {"huge.cfl", "CELL 3.4e38 5.4 6.9 90 90 90\n" + atoms,
       "huge.cfl, line 1 (CELL): the cell volume or its inverse is zero or beyond the range of a real"},
      {"long.cfl", "CELL 1e20 5.4 6.9 90 90 90\n" + atoms,
       "long.cfl, line 1 (CELL): the metric of the cell is beyond the range of a real"},
      {"angle.cfl", "CELL 8.4 5.4 6.9 3.4e38 90 90\n" + atoms,
       "angle.cfl, line 1 (CELL): alpha = 3.400000E+38 is not an angle between 0 and 180 degrees"},
      {"negative.cfl", "CELL 8.4 5.4 6.9 90 -90 90\n" + atoms,
       "negative.cfl, line 1 (CELL): beta = -90.00000 is not an angle between 0 and 180 degrees"},
      // angles whose sum exceeds 360 degrees, which were turned into 30, 30, 30
      {"obtuse.cfl", "CELL 5 6 7 150 150 150\n" + atoms,
       "obtuse.cfl, line 1 (CELL): the three angles close no cell: alpha = 150.0000, beta = 150.0000, gamma = "
       "150.0000"},
      {"slash.cfl", "CELL 8.4 5.4 6.9\nATOM C1 C 0.1 0.2 0.3 1/0\n",
       "slash.cfl, line 2, field 6 (Biso): \"1/0\" is not a decimal number"},
      {"fraction.cfl", "CELL 8.4 5.4 6.9\nATOM C1 C 1/3 0.2.3 0.3 1.0\n",
       "fraction.cfl, line 2, field 4 (y): \"0.2.3\" is not a decimal number"},
  });
  for (const char* angle : {"3.4e38", "-90"}) {
    suite_testing::in_scratch_dir here;
    std::ofstream("angle.cfl") << "CELL 8.4 5.4 6.9 " << angle << " 90 90\n" << atoms;
    ASSERT_NE(std::system((std::string(TABULON_PROGRAM) + " angle.cfl < /dev/null > out.txt 2>&1").c_str()), 0);
    EXPECT_FALSE(asterisks_outside_banner(suite_testing::read_file("out.txt"))) << angle;
  }
}

// A cell too wide for the fixed columns of its listing, sound all the same,
// is listed in columns that hold it, its Niggli cell too: a = 1E+5 was
// written as asterisks.
TEST(Shell, AWideCellIsListedWithoutAsterisks) {
  for (const char* cell : {"1E+5 5.38953(8) 6.94872(11)", "1e5 5.38953 6.94872", "8.4 5.4 1e6(2)"}) {
    suite_testing::in_scratch_dir here;
    std::ofstream("wide.cfl") << "CELL " << cell << " 90 90 90\nSPGR P 1\nATOM C1 C 0.1 0.2 0.3 1.0\nWRITE_CELL\nNIGGLI\n";
    ASSERT_EQ(std::system((std::string(TABULON_PROGRAM) + " wide.cfl < /dev/null > out.txt 2>&1").c_str()), 0) << cell;
    const std::string out = suite_testing::read_file("out.txt");
    EXPECT_FALSE(asterisks_outside_banner(out)) << out;
    EXPECT_EQ(out.find("Infinity"), std::string::npos) << out;
    EXPECT_EQ(out.find("NaN"), std::string::npos) << out;
    // c with the deviation typed with it, in units of the value's last digit.
    EXPECT_NE(out.find(std::string(cell).starts_with("8.4") ? "    1000000(2) A" : " 100000.0000"), std::string::npos)
        << out;
    EXPECT_NE(out.find(std::string(cell).starts_with("8.4") ? "     c =  1000000.00000 (A)" : "     c =  100000.00000 (A)"),
              std::string::npos)
        << out;
  }
}

// A structure file named on the command line is read once (a CIF and a
// SHELX file were read again by the run of the keywords).
TEST(Shell, StructureFileOfTheCommandLineIsReadOnce) {
  for (const char* name : {"job.cif", "job.res"}) {
    suite_testing::in_scratch_dir here;
    std::filesystem::copy_file(cifout_fixture(name), name);
    const std::string command = std::string(TABULON_PROGRAM) + " " + name + " < /dev/null > out.txt 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << name;
    const std::string out = suite_testing::read_file("out.txt");
    int cells = 0;
    for (std::size_t p = out.find(". CELL: "); p != std::string::npos; p = out.find(". CELL: ", p + 1)) ++cells;
    EXPECT_EQ(cells, 1) << name << "\n" << out;
  }
}

// A SHELX result file is read as the structure, and only its lines that are
// no SHELX instruction or atom are read as calculator keywords: PLAN 5 is no
// PLANE, ACTA no request of the CIF output.
TEST(Shell, ShelxResultFileRunsAsItsStructure) {
  suite_testing::in_scratch_dir here;
  std::string res = suite_testing::read_file(cifout_fixture("job.res"));
  res.insert(res.find("PLAN"), "ACTA\nCONN 12\nMORE 1\n");
  std::ofstream("job.res") << res;
  const std::string command = std::string(TABULON_PROGRAM) + " job.res < /dev/null > out.txt 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << suite_testing::read_file("out.txt");
  const std::string out = suite_testing::read_file("out.txt");
  EXPECT_EQ(out.find("PLANE keyword"), std::string::npos) << out;
  EXPECT_NE(out.find("> HM symbol : P 1 21/c 1"), std::string::npos) << out;
  EXPECT_FALSE(std::filesystem::exists("tabulon.cif"));
  // The calculator's own lines are still taken: CELL and HKL after the atoms.
  std::ofstream("keys.res") << res.substr(0, res.find("HKLF")) << "MAT 0 0 1 0 1 0 1 0 0\nHKLF 4\nEND\n";
  const std::string keys = std::string(TABULON_PROGRAM) + " keys.res < /dev/null > keys.txt 2>&1";
  EXPECT_EQ(std::system(keys.c_str()), 0) << suite_testing::read_file("keys.txt");
  EXPECT_TRUE(std::filesystem::exists("TABULO_new.ins"));
}

TEST(Shell, KeysArgumentWritesTheKeywordListToItsFile) {
  suite_testing::in_scratch_dir here;
  const std::string command = std::string(TABULON_PROGRAM) + " KEYS > out.txt";
  EXPECT_EQ(std::system(command.c_str()), 0);
  std::ifstream keys("TABULON_keys.txt");
  std::stringstream text;
  text << keys.rdbuf();
  EXPECT_NE(text.str().find("   > TABULON keywords list:"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("     . CELL"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("   TABULON keys stored in TABULON_keys.txt file. "), std::string::npos);
}

}  // namespace

namespace {

// The structure name and folder of the WinGX settings file, with its
// trailing separator dropped and the reading ended at the name.
TEST(Shell, WinGXStructureNameFromItsSettingsFile) {
  suite_testing::in_scratch_dir scratch;
  std::ofstream("wingx.ini") << "[Settings]\n  StructureDirectory=C:\\work\\abc_2026\n"
                                "StructureName=abc\nStructureName=later\n";
  const char* old = std::getenv("WINGXDIR");
  const std::string saved = old ? old : "";
  std::string name, folder;
  setenv("WINGXDIR", (std::filesystem::current_path().string() + "\\").c_str(), 1);
  sh::get_WinGX_structure_name(name, folder);
  EXPECT_EQ(name, "abc");
  EXPECT_EQ(folder, "C:\\work\\abc_2026");
  setenv("WINGXDIR", "/no/such/folder", 1);
  sh::get_WinGX_structure_name(name, folder);
  EXPECT_EQ(name, "?");
  EXPECT_EQ(folder, "?");
  unsetenv("WINGXDIR");
  sh::get_WinGX_structure_name(name, folder);
  EXPECT_EQ(name, "?");
  if (old) setenv("WINGXDIR", saved.c_str(), 1);
}

}  // namespace

namespace {

// The text surgery, answers, character classes and folder names of the shell's
// utilities, on the cases they are defined by.
TEST(Shell, TextAnswerAndFolderUtilities) {
  namespace lsu = latx_string_utilities;
  EXPECT_EQ(lsu::trim(sh::remove_substring("'P 21/c'  ", "'")), "P 21/c");
  EXPECT_EQ(sh::remove_quotes("'(3I4,2F8.2)'"), lsu::fit_width("(3I4,2F8.2)", 32));
  EXPECT_EQ(sh::remove_quotes("(3I4)"), lsu::fit_width("(3I4)", 32));
  EXPECT_EQ(sh::remove_quotes(""), lsu::fit_width("()", 32));
  struct Replacement {
    const char* text;
    const char* search;
    const char* replacement;
    const char* result;
  };
  const Replacement replacements[] = {
      {"a_b_c           ", "_", " ", "a b c           "},
      {"banana          ", "a", "aa", "baanaanaa       "},  // through the marker
      {"a/b     ", "a", "aa", "aa/b    "},                  // the text's own "/" kept
      {"a/!b    ", "a", "aa", "aa/!b   "},                  // and its "!" too
  };
  for (const Replacement& r : replacements) {
    EXPECT_EQ(sh::replace_char_by_string(r.text, r.search, r.replacement), r.result) << r.text;
    EXPECT_EQ(sh::replace_char_by_string_marker(r.text, r.search, r.replacement), r.result) << r.text;
  }
  for (const char* yes : {"Yes", "y", "1"}) EXPECT_TRUE(sh::is_yes_answer(yes) && !sh::is_no_answer(yes)) << yes;
  for (const char* no : {"No", "no", "0"}) EXPECT_TRUE(sh::is_no_answer(no) && !sh::is_yes_answer(no)) << no;
  EXPECT_FALSE(sh::is_yes_answer(" ") || sh::is_no_answer(" ") || sh::is_yes_answer(""));
  EXPECT_TRUE(sh::is_multiple(0, 2) && sh::is_multiple(-4, 2) && !sh::is_multiple(3, 2));
  EXPECT_EQ(sh::sign_of(-0.0f), 1.0f);
  EXPECT_EQ(sh::sign_of_integer(-3), -1.0f);
  // A file's extension comes from its own name, never from a folder of its path.
  for (const auto& [path, dot] : {std::pair<const char*, std::size_t>{"job.cfl", 3}, {"./job.cfl", 5}, {"../data/x.P4P", 9},
                                  {"./job", std::string::npos}, {"..\\cells\\a.ins", 10}, {"job", std::string::npos}})
    EXPECT_EQ(sh::name_dot(path), dot) << path;
  EXPECT_EQ(sh::cell_file_kind("../cells/a.p4p"), sh::cell_file_kind("a.p4p"));
  EXPECT_EQ(sh::cell_file_kind("./cell"), -1);
  struct Character {
    char c;
    bool alpha, numeric;
  };
  for (const Character& c : {Character{'_', true, false}, {'\\', true, false}, {'q', true, false}, {'.', false, true},
                             {'-', false, true}, {'7', false, true}, {' ', false, false}, {'+', false, false}}) {
    bool alpha = !c.alpha, numeric = !c.numeric;
    sh::init_alphabet_tables(c.c, alpha, numeric);
    EXPECT_EQ(alpha, c.alpha) << c.c;
    EXPECT_EQ(numeric, c.numeric) << c.c;
  }
  for (const auto& [path, name] : {std::pair{"/home/ana/zn12_2024-03-01", "zn12"}, {"/home/ana/zn12", "job"}}) {
    std::string job;
    sh::get_job_from_folder_name(path, job);
    EXPECT_EQ(job, name) << path;
  }
  struct Path {
    const char* path;
    const char* job;
    const char* folder_a;
    const char* folder_b;
  };
  for (const Path& p : {Path{"C:\\data\\abc_123", "abc", "?", "?"}, {"C:\\data\\abc", "job", "?", "?"},
                        {"abc_123", "job", "?", "?"}, {"C:\\a\\b\\c", "job", "a", "?"}, {"C:\\a\\b\\c\\d", "job", "b", "a"}}) {
    std::string job, a, b;
    sh::get_job_from_folder_name(p.path, job);
    sh::split_folder_path(p.path, a, b);
    EXPECT_EQ(lsu::trim(job), p.job) << p.path;
    EXPECT_EQ(lsu::trim(a), p.folder_a) << p.path;
    EXPECT_EQ(lsu::trim(b), p.folder_b) << p.path;
  }
  // A missing file is reported only in mode "out".
  std::string name = "no_such_file.hkl";
  bool exists = true;
  testing::internal::CaptureStdout();
  sh::check_file_exist(name, exists, "in");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_FALSE(exists);
  testing::internal::CaptureStdout();
  sh::check_file_exist(name, exists, "out");
  EXPECT_NE(testing::internal::GetCapturedStdout().find(" >>> no_such_file.hkl does not exist !"), std::string::npos);
}

}  // namespace

namespace {

// A CIF named archive.cif, alone or at the end of a path, asks for the CIF
// output and opens its files; any other CIF leaves the request as it was.
TEST(Shell, ArchiveCifAsksForTheCifOutput) {
  static int openings;
  const sh::Calc_Handler previous = sh::registered_handler("open_archive_CIF_output");
  sh::register_handler("open_archive_CIF_output", [] { ++openings; });
  const std::pair<const char*, bool> names[] = {{"archive.cif", true},          {"C:\\data\\ARCHIVE.CIF", true},
                                                {"/home/x/archive.cif", true},  {"d:archive.cif", true},
                                                {"my_archive.cif", false},      {"archive.cif.old", false}};
  for (const auto& [name, archive] : names) {
    fresh();
    openings = 0;
    cs::create_CIF_PYMOL = true;
    sh::check_CIF_input_file(name);
    EXPECT_EQ(sh::flag("CREATE_CIF"), archive) << name;
    EXPECT_EQ(cs::create_CIF_PYMOL, !archive) << name;
    EXPECT_EQ(openings, archive ? 1 : 0) << name;
  }
  // Asked for already: any CIF opens the output.
  fresh();
  openings = 0;
  sh::flag("CREATE_CIF") = true;
  sh::check_CIF_input_file("pbso4.cif");
  EXPECT_EQ(openings, 1);
  sh::register_handler("open_archive_CIF_output", previous);
}

// The .p4p file of the folder is named only when it is the only one.
TEST(Shell, SingleP4PFileOfTheFolder) {
  suite_testing::in_scratch_dir scratch;
  std::ofstream("notes.txt") << "x\n";
  EXPECT_EQ(sh::get_P4P_file_name(), "");
  std::ofstream("run.P4P") << "CELL 1 1 1 90 90 90\n";
  EXPECT_EQ(sh::get_P4P_file_name(), "run.P4P");
  std::ofstream("other.p4p") << "CELL 1 1 1 90 90 90\n";
  EXPECT_EQ(sh::get_P4P_file_name(), "");
  EXPECT_FALSE(std::filesystem::exists("p4p.lst"));
}

}  // namespace

namespace {

// The interactive loop: remarks and comment lines skipped, the exit words
// tested before any shortcut, a shortcut standing for a whole command, in a
// .cfl file as at the keyboard, and END closing the input.
TEST(Shell, InteractiveLoopLinesShortcutsAndEnd) {
  const sh::Calc_Handler previous = sh::registered_handler("expand_user_shortcut");
  sh::register_handler("expand_user_shortcut", [] {
    const std::string word = latx_string_utilities::u_case(latx_string_utilities::trim(cs::input_line));
    if (word == "C" || word.rfind("C ", 0) == 0) cs::input_line = "cell 4 5 6";
    if (word == "X") cs::input_line = "cell 9 9 9";
  });
  suite_testing::in_scratch_dir here;
  struct Run {
    const char* lines;
    float a, c;
  };
  const Run runs[] = {
      {"! a remark\n# another\nCELL 3 4 5 ! b and c\nexit\nCELL 7\n", 3.0f, 5.0f},
      {"c\nx\nCELL 7\n", 4.0f, 6.0f},          // "x" ends the input before any shortcut
      {"c 1 2 3\nSTOPPED\nCELL 7\n", 4.0f, 6.0f},  // the rest of a shortcut line is dropped
      {"CELL 2\nENDX\nEND\nCELL 7\n", 2.0f, 2.0f},  // ENDX is a command, END the end
  };
  for (const Run& r : runs) {
    for (const bool keyboard : {true, false}) {
      fresh();
      testing::internal::CaptureStdout();
      std::istringstream typed(r.lines);
      if (keyboard) {
        cs::keyboard = &typed;
        cs::keyboard_input = true;
        sh::interactive_mode("keyboard");
        cs::keyboard = nullptr;
      } else {
        std::ofstream("run.cfl") << r.lines;
        runtime_units::open(cs::keyword_unit, "run.cfl", {.status = "old"});
        sh::interactive_mode("file");
      }
      testing::internal::GetCapturedStdout();
      EXPECT_FLOAT_EQ(cs::current_cell.par[0], r.a) << r.lines << keyboard;
      EXPECT_FLOAT_EQ(cs::current_cell.par[2], r.c) << r.lines << keyboard;
    }
  }
  sh::register_handler("expand_user_shortcut", previous);
}

}  // namespace
