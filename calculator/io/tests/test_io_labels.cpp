// Labels cut to the width a file keeps stay apart: the calculator holds
// eight characters of a label, a CFL, viewer or control file six, a TIDY
// file four; where two labels would be cut alike, the later one takes a
// number in its last places, and each atom a file names otherwise is listed; the label as
// given still names its atom. gemmi reads the results CIF with one label
// per atom, its bond loop naming them, and the calculator reads its own CFL
// file back with every atom apart.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "suite_testing.h"
#include "tabulon_runs.h"

namespace {

namespace fs = std::filesystem;
using suite_testing::read_file;
using tabulon_runs::run_tabulon;

// PbSO4-like cell of P n m a with two lead and two oxygen atoms whose labels
// share their first eight and their first six characters.
const std::string structure =
    "TITL labels\nCELL 8.4 5.4 6.9 90 90 90\nSPGR P n m a\n"
    "ATOM Pb_site11 Pb 0.1874 0.25 0.1673 1.5\nATOM Pb_site12 Pb 0.6874 0.25 0.6673 1.5\n"
    "ATOM O1_long O 0.0808 0.0271 0.8093 1.4\nATOM O1_lonx O 0.2808 0.0271 0.3093 1.4\n";

// The words after the keyword of each line that begins with it.
std::vector<std::string> labels_after(const std::string& text, const std::string& keyword) {
  std::vector<std::string> labels;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string first, label;
    if ((words >> first) && first == keyword && (words >> label)) labels.push_back(label);
  }
  return labels;
}

// The first word of each line after the first skip lines, END left out.
std::vector<std::string> first_words(const std::string& text, std::size_t skip) {
  std::vector<std::string> words;
  std::istringstream in(text);
  std::size_t n = 0;
  for (std::string line; std::getline(in, line);) {
    std::istringstream w(line);
    std::string first;
    if (++n > skip && (w >> first) && first != "END") words.push_back(first);
  }
  return words;
}

TEST(Labels, CutLabelsStayApartInEveryFileWritten) {
  suite_testing::in_scratch_dir here;
  // The atom named by the label it was given: the lead atom held as PB_SITE2.
  std::ofstream("job.cfl") << "ACTA\n" << structure << "CONN Pb_site12 2.0\nCREATE_CFL\nCREATE_TIDY\nCREATE_TDW\n";
  ASSERT_EQ(run_tabulon({"job.cfl"}), 0) << read_file("screen.txt");
  const std::string screen = read_file("screen.txt");
  for (const char* line : {"   > Atom PB_SITE11 is PB_SITE1: a label keeps 8 characters\n",
                           "   > Atom PB_SITE12 is PB_SITE2: a label keeps 8 characters\n",
                           "   > The labels of a CFL file keep six characters:\n", "   > Atom O1_LONX is O1_LO1 in tabulon_.CFL\n",
                           "   > Atom PB_SITE2 is PB_1 in tabulon_tidy.dat\n", "   > Atom O1_LONG is O1_LON in tabulon.TDW\n"})
    EXPECT_NE(screen.find(line), std::string::npos) << line << screen;
  const std::vector<std::string> six = {"PB_SIT", "PB_SI1", "O1_LON", "O1_LO1"};
  EXPECT_EQ(labels_after(read_file("tabulon_.CFL"), "ATOM"), six);
  EXPECT_EQ(labels_after(read_file("tabulon.TDW"), "ATOM"), six);
  EXPECT_EQ(first_words(read_file("tabulon_tidy.dat"), 3), (std::vector<std::string>{"PB_S", "PB_1", "O1_L", "O1_1"}));

  if (suite_testing::have_python_module("gemmi")) {
    const char* check = R"(import gemmi, sys
b = gemmi.cif.read_file(sys.argv[1]).sole_block()
labels = list(b.find_values('_atom_site_label'))
assert labels == ['PB_SITE1', 'PB_SITE2', 'O1_LONG', 'O1_LONX'], labels
bonds = [(r[0], r[1]) for r in b.find('_geom_bond_', ['atom_site_label_1', 'atom_site_label_2'])]
assert bonds and all(a == 'PB_SITE2' for a, _ in bonds), bonds
assert {x for _, x in bonds} == {'O1_LONG', 'O1_LONX'}, bonds
)";
    EXPECT_EQ(suite_testing::python_check(check, "tabulon.cif"), "") << read_file("tabulon.cif");
  }

  // The CFL file read back: four atoms, each under its own label.
  fs::rename("tabulon_.CFL", "back.cfl");
  ASSERT_EQ(run_tabulon({"back.cfl"}), 0) << read_file("screen.txt");
  for (const std::string& label : six)
    EXPECT_EQ(tabulon_runs::count_of(read_file("screen.txt"), "  > ATOM: " + label + " "), 1) << label;
}

// The control file's names hold six characters, set off from the species:
// the labels cut to them stay apart, each rename listed, and the refinement
// program runs the file with every atom under its name.
TEST(Labels, ControlFileNamesAreSixCharactersApart) {
  suite_testing::in_scratch_dir here;
  std::ofstream("job.cfl") << structure << "ATOM Pb7site Pb 0.4 0.25 0.9 1.5\nCREATE_PCR\n";
  ASSERT_EQ(run_tabulon({"job.cfl"}), 0) << read_file("screen.txt");
  const std::string screen = read_file("screen.txt");
  for (const char* line : {"   > The labels of a control file keep six characters:\n",
                           "   > Atom PB_SITE1 is PB_SIT in tabulon.pcr\n", "   > Atom PB_SITE2 is PB_SI1 in tabulon.pcr\n",
                           "   > Atom O1_LONX is O1_LO1 in tabulon.pcr\n", "   > Atom PB7SITE is PB7SIT in tabulon.pcr\n"})
    EXPECT_NE(screen.find(line), std::string::npos) << line << screen;
  const std::vector<std::string> names = {"PB_SIT", "PB_SI1", "O1_LON", "O1_LO1", "PB7SIT"};
  const std::string pcr = read_file("tabulon.pcr");
  for (const std::string& name : names)
    EXPECT_NE(pcr.find("\n" + name + std::string(8 - name.size(), ' ')), std::string::npos) << name << pcr;
  ASSERT_EQ(suite_testing::run_program(QVRUN_PROGRAM, {"tabulon"}, {.output = "qvrun.txt", .errors_to_output = true}), 0)
      << read_file("qvrun.txt") << pcr;
  for (const std::string& name : names)
    EXPECT_EQ(tabulon_runs::count_of(read_file("tabulon.out"), "\n " + name + " "), 1) << name << read_file("tabulon.out");
}

// A CIF whose atoms repeat their labels (Ni, Ni, S, S, as a published file
// gives them) is held with a label to each atom, each rename said as the
// file is read, and written to an instruction file with one SHELX name to
// each atom, where the file repeated the names and SHELX's readers (cctbx's
// among them) refused it.
TEST(Labels, RepeatedLabelsTakeOneShelxNameEach) {
  suite_testing::in_scratch_dir here;
  fs::copy_file(fs::path(SUITE_TEST_DATA) / "real_compact_hm_Cm.cif", "nis.cif", fs::copy_options::overwrite_existing);
  std::ofstream("job.cfl") << "READ_CIF nis.cif\nCREATE_INS\n";
  ASSERT_EQ(run_tabulon({"job.cfl"}), 0) << read_file("screen.txt");
  const std::string screen = read_file("screen.txt");
  for (const char* line : {"   > Atom Ni (atom 2) is Ni_2: an atom before it is labelled Ni too\n",
                           "   > Atom S (atom 4) is S_2: an atom before it is labelled S too\n",
                           "   > SHELX atom names hold at most four letters and digits, one name to each atom:\n",
                           "   > Atom Ni_2 is Ni2 in nis_CIF.INS\n", "   > Atom S_2 is S2 in nis_CIF.INS\n"})
    EXPECT_NE(screen.find(line), std::string::npos) << line << screen;
  EXPECT_EQ(first_words(read_file("nis_CIF.INS"), 12), (std::vector<std::string>{"Ni", "Ni2", "S", "S2", "HKLF"}));
  if (!suite_testing::have_python_module("iotbx.shelx")) GTEST_SKIP() << "python3-cctbx absent";
  const char* check = R"(import sys
import iotbx.shelx, cctbx.xray
xs = cctbx.xray.structure.from_shelx(filename=sys.argv[1])
rows = [(s.label, round(s.site[0], 5), round(s.site[2], 5)) for s in xs.scatterers()]
assert rows == [('NI', 0.36265, 0.38856), ('NI2', 0.24699, 0.64318), ('S', 0.20658, 0.10571),
                ('S2', 0.64606, 0.77156)], rows
)";
  EXPECT_EQ(suite_testing::python_check(check, "nis_CIF.INS"), "") << read_file("nis_CIF.INS");
}

// A structure file whose labels are longer than the eight characters the
// calculator holds: each atom keeps a label of its own, in every loop of the
// results CIF, and each rename is listed.
TEST(Labels, LongLabelsOfACifStayApart) {
  suite_testing::in_scratch_dir here;
  std::ofstream("long.cif") << "data_long\n_cell_length_a 8.4\n_cell_length_b 5.4\n_cell_length_c 6.9\n"
                               "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
                               "_symmetry_space_group_name_H-M 'P n m a'\n"
                               "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n"
                               "_atom_site_fract_y\n_atom_site_fract_z\n_atom_site_U_iso_or_equiv\n_atom_site_adp_type\n"
                               "Pb_site11 Pb 0.1874 0.25 0.1673 0.019 Uani\nPb_site12 Pb 0.6874 0.25 0.6673 0.019 Uani\n"
                               "loop_\n_atom_site_aniso_label\n_atom_site_aniso_U_11\n_atom_site_aniso_U_22\n"
                               "_atom_site_aniso_U_33\n_atom_site_aniso_U_23\n_atom_site_aniso_U_13\n_atom_site_aniso_U_12\n"
                               "Pb_site11 0.011 0.012 0.013 0 0.001 0\nPb_site12 0.021 0.022 0.023 0 0.002 0\n";
  std::ofstream("job.cfl") << "ACTA\nREAD_CIF long.cif\n";
  ASSERT_EQ(run_tabulon({"job.cfl"}), 0) << read_file("screen.txt");
  EXPECT_NE(read_file("screen.txt").find("   > Atom Pb_site12 is Pb_site2: a label keeps 8 characters\n"),
            std::string::npos)
      << read_file("screen.txt");
  if (!suite_testing::have_python_module("gemmi")) GTEST_SKIP() << "python3-gemmi absent";
  const char* check = R"(import gemmi, sys
b = gemmi.cif.read_file(sys.argv[1]).sole_block()
assert list(b.find_values('_atom_site_label')) == ['Pb_site1', 'Pb_site2'], list(b.find_values('_atom_site_label'))
rows = [(r[0], r[1]) for r in b.find('_atom_site_aniso_', ['label', 'U_11'])]
assert rows == [('Pb_site1', '0.01100'), ('Pb_site2', '0.02100')], rows
)";
  EXPECT_EQ(suite_testing::python_check(check, "tabulon.cif"), "") << read_file("tabulon.cif");
}

}  // namespace
