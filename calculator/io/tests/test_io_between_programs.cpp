// Structures handed from one program of the suite to the next read as the
// program that wrote them meant them: the occupancies of the CFL files that
// qvrun, the calculator and the library's writer make (site occupation
// factors, m/M for a full site), the Biso that a control file's atom gives
// beside its betas, and the B that the calculator's instruction file gives
// an atom of a B below 1e-5, said where it is changed. The calculator's CFL
// file gives its title, cell and occupancies to every reader whole.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "latx_atoms.h"
#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_structure_files.h"
#include "suite_testing.h"
#include "tabulon_runs.h"

namespace {

namespace fs = std::filesystem;
using suite_testing::read_file;

fs::path source_root() { return fs::path(SUITE_TEST_DATA).parent_path().parent_path().parent_path().parent_path(); }

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// The calculator on a keyword file; the screen.
std::string run_tabulon_on(const std::string& name, const std::string& text) {
  std::ofstream(name) << text;
  EXPECT_EQ(tabulon_runs::run_tabulon({name}), 0) << name << "\n" << read_file("screen.txt");
  return read_file("screen.txt");
}

std::vector<std::string> words_of(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> w;
  for (std::string t; in >> t;) w.push_back(t);
  return w;
}

// The chemical occupancy of each atom, by its name in capitals, of the last
// atom list of a screen: the column Occ(%) of the lists that give Occ and
// Occ(%), the column Occ of the others (the list of a keyword file read
// whole); a row may begin with the atom's number.
std::map<std::string, double> chemical_occupancies(const std::string& screen) {
  std::map<std::string, double> occ;
  std::size_t head = std::string::npos;
  for (std::size_t at = screen.find("NAME     LABEL"); at != std::string::npos; at = screen.find("NAME     LABEL", at + 1))
    if (screen.find("Occ", at) < screen.find('\n', at)) head = at;
  if (head == std::string::npos) return occ;
  const std::vector<std::string> titles = words_of(screen.substr(head, screen.find('\n', head) - head));
  std::size_t column = 0;
  for (std::size_t k = 0; k < titles.size(); ++k)
    if (titles[k] == "Occ(%)" || (titles[k] == "Occ" && column == 0)) column = k;
  std::istringstream rows(screen.substr(screen.find('\n', head) + 1));
  std::string line;
  std::getline(rows, line);
  while (std::getline(rows, line)) {
    const std::vector<std::string> w = words_of(line);
    if (w.size() < titles.size() || w.size() > titles.size() + 1) break;
    const std::size_t shift = w.size() - titles.size();
    std::string name = w[shift];
    for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
    occ[name] = std::stod(w[column + shift]);
  }
  return occ;
}

// Lead sulphate (P n m a) with its lead half occupying its 4c site, as the
// distance step of qvrun's example gives it.
const std::map<std::string, double> half_lead = {{"PB", 0.5}, {"S", 1.0}, {"O1", 1.0}, {"O2", 1.0}, {"O3", 1.0}};

// The control file of qvrun's distance step with the lead half occupying
// its site (Occ 0.25 = 0.5 x m/M), every occupancy times the factor given.
std::string half_lead_control_file(double factor) {
  const std::string pcr = read_file(source_root() / "refinement/exports/tests/data/pbso4_distances.pcr");
  const std::map<std::string, double> site_factors = {{"Pb", 0.25}, {"S", 0.5}, {"O1", 0.5}, {"O2", 0.5}, {"O3", 1.0}};
  std::istringstream in(pcr);
  std::string text;
  for (std::string line; std::getline(in, line);) {
    const std::vector<std::string> w = words_of(line);
    // an atom line: label, type, x, y, z, Biso, Occ and its codes
    if (w.size() >= 11 && site_factors.count(w[0])) {
      const std::size_t occ = line.find(w[6], line.find(w[5], line.find(w[4]) + w[4].size()) + w[5].size());
      std::ostringstream value;
      value.setf(std::ios::fixed);
      value.precision(5);
      value << site_factors.at(w[0]) * factor;
      line.replace(occ, w[6].size(), value.str());
    }
    text += line + "\n";
  }
  return text;
}

// The CFL file that qvrun's distance step writes of a control file.
std::string qvrun_cfl(const std::string& pcr) {
  std::ofstream("pbso4_distances.pcr") << pcr;
  fs::copy_file(source_root() / "refinement/exports/tests/data/PBSO4.CWN", "PBSO4.CWN",
                fs::copy_options::overwrite_existing);
  EXPECT_EQ(suite_testing::run_program(QVRUN_PROGRAM, {"pbso4_distances"}, {.output = "qvrun.txt"}), 0);
  return read_file("pbso4_distances_1.cfl");
}

}  // namespace

// Rule: a CFL file that a program of the suite writes says so on a comment
// line (the mark of the calculator's and the library's files, the atom line
// heading of qvrun's distance step and gnexdist's jobs), and its occupancies
// are then site occupation factors, m/M times the chemical occupancy on the
// scale of the fullest site, as every CFL reader of the suite takes them;
// the calculator's own job files give the chemical occupancy. qvrun's file,
// read as chemical occupancies, halved every atom on a special position (Pb
// 0.25, the full S and O 0.5). Each route gives lead sulphate with its lead
// half occupying its site: qvrun's file in the calculator, run line by line
// and read whole, the control file itself, the calculator's own file of it,
// and that file in Radiog and in pcrmake, whose control file the calculator
// reads back.
TEST(BetweenPrograms, CflOccupanciesReadAsTheProgramThatWroteThemMeantThem) {
  suite_testing::in_scratch_dir here;
  tabulon_runs::empty_folder();
  const std::string qvrun_file = qvrun_cfl(half_lead_control_file(1.0));
  ASSERT_NE(qvrun_file.find("\nAtom Pb     PB+2   0.18820       0.25000       0.16700       0.79000       0.25000\n"),
            std::string::npos)
      << qvrun_file;
  EXPECT_EQ(chemical_occupancies(run_tabulon_on("qvrun.cfl", qvrun_file + "LST_ATOMS\n")), half_lead);
  EXPECT_EQ(chemical_occupancies(run_tabulon_on("qvrun.txt", qvrun_file + "LST_ATOMS\n")), half_lead);
  EXPECT_EQ(chemical_occupancies(run_tabulon_on("control.cfl", "READ_PCR pbso4_distances.pcr\nLST_ATOMS\nCREATE_CFL\n")),
            half_lead);
  const std::string own_file = read_file("pbso4_distances_PCR.CFL");
  EXPECT_EQ(chemical_occupancies(run_tabulon_on("own.cfl", own_file + "LST_ATOMS\n")), half_lead);

  // The calculator's file in the library's readers.
  std::ofstream("pdf.cfl") << own_file << "JOBTYPE X\nPDF_RANGE 0.5 0.01 6.0\n";
  ASSERT_EQ(suite_testing::run_program(RADIOG_PROGRAM, {"pdf"}, {.output = "radiog.txt"}), 0) << read_file("radiog.txt");
  EXPECT_NE(read_file("radiog.txt").find(" => The calculated formula is: Pb2.000S4.000O16.000\n"), std::string::npos)
      << read_file("radiog.txt");
  std::ofstream("made.buf") << "pbso4_distances_PCR.CFL\n";
  ASSERT_EQ(suite_testing::run_program(PCRMAKE_PROGRAM, {"made.buf"}, {.output = "pcrmake.txt"}), 0)
      << read_file("pcrmake.txt");
  EXPECT_EQ(chemical_occupancies(run_tabulon_on("made.cfl", "READ_PCR made.pcr\nLST_ATOMS\n")), half_lead);

  // The calculator's own job file gives the chemical occupancy.
  EXPECT_EQ(chemical_occupancies(run_tabulon_on(
                "job.cfl", "CELL 8.48 5.398 6.958 90 90 90\nSPGR P n m a\nATOM Pb Pb 0.1882 0.25 0.167 0.79 0.5\n"
                           "ATOM S S 0.063 0.25 0.686 0.79 1\nATOM O1 O -0.095 0.25 0.6 0.79 1\n"
                           "ATOM O2 O 0.181 0.25 0.543 0.79 1\nATOM O3 O 0.085 0.026 0.806 0.79 1\nLST_ATOMS\n")),
            half_lead);
}

// A control file whose occupancies all carry a factor (every one doubled)
// gives qvrun's file the same factor: the calculator takes its fullest site
// as full, as it reads the control file itself and as the library's readers
// take the file, and says the factor; its own files give the factors of the
// chemical occupancies as they are, a fullest site half full kept so.
TEST(BetweenPrograms, CflOccupanciesOfAFactorTakeTheFullestSiteAsFull) {
  suite_testing::in_scratch_dir here;
  tabulon_runs::empty_folder();
  const std::string qvrun_file = qvrun_cfl(half_lead_control_file(2.0));
  ASSERT_NE(qvrun_file.find("       0.50000\nAtom S "), std::string::npos) << qvrun_file;
  for (const char* name : {"doubled.cfl", "doubled.txt"}) {
    const std::string screen = run_tabulon_on(name, qvrun_file + "LST_ATOMS\n");
    EXPECT_EQ(chemical_occupancies(screen), half_lead) << name;
    EXPECT_EQ(tabulon_runs::count_of(screen, "  > The occupancies are the site fraction m/M times 2.00000 times the "
                                             "chemical occupancy: the fullest site, of "),
              1)
        << name << "\n" << screen;
  }
  EXPECT_EQ(chemical_occupancies(run_tabulon_on("control.cfl", "READ_PCR pbso4_distances.pcr\nLST_ATOMS\n")), half_lead);

  // The calculator's own file gives the factors of its chemical occupancies
  // as they are: a structure whose fullest site is half full reads back so.
  const std::map<std::string, double> halved = {{"PB", 0.25}, {"S", 0.5}, {"O1", 0.5}, {"O2", 0.5}, {"O3", 0.5}};
  ASSERT_EQ(chemical_occupancies(run_tabulon_on(
                "halved.cfl", "CELL 8.48 5.398 6.958 90 90 90\nSPGR P n m a\nATOM Pb Pb 0.1882 0.25 0.167 0.79 0.25\n"
                              "ATOM S S 0.063 0.25 0.686 0.79 0.5\nATOM O1 O -0.095 0.25 0.6 0.79 0.5\n"
                              "ATOM O2 O 0.181 0.25 0.543 0.79 0.5\nATOM O3 O 0.085 0.026 0.806 0.79 0.5\nLST_ATOMS\n"
                              "CREATE_CFL\n")),
            halved);
  EXPECT_EQ(chemical_occupancies(run_tabulon_on("back.cfl", read_file("tabulon_.CFL") + "LST_ATOMS\n")), halved);
}

// An atom of a control file with N_t 2 has its Biso beside its betas, as the
// refinement takes them (its own CIF gives U = U(betas) + Biso / 8 pi^2 on
// the isotropic tensor of the metric): the U of the calculator's listing and
// the B of its CFL and instruction files are those of the sum, by cctbx,
// where the betas alone were taken (Ca1 of C 2/c with Biso 1.0 beside them).
TEST(BetweenPrograms, ControlFileBisoActsBesideTheBetas) {
  if (!suite_testing::have_python_module("cctbx")) GTEST_SKIP() << "python3-cctbx absent";
  suite_testing::in_scratch_dir here;
  tabulon_runs::empty_folder();
  const std::string pcr = read_file(fs::path(SUITE_TEST_DATA) / "readers/special.pcr");
  std::ofstream("both.pcr") << replaced(pcr, "Ca1    Ca    0.00000  0.30110  0.25000  0.00000",
                                        "Ca1    Ca    0.00000  0.30110  0.25000  1.00000");
  const std::string screen = run_tabulon_on("job.cfl", "READ_PCR both.pcr\nWRITE_ADP\nCREATE_CFL\nCREATE_INS\n");
  // U11 U22 U33 U23 U13 U12, and Ueq, of Ca1 by cctbx: the betas of the file and B = 1.
  std::ofstream("truth.py") << "from cctbx import adptbx, uctbx\nimport math\n"
                               "uc = uctbx.unit_cell((9.75, 8.90, 5.25, 90.0, 105.8, 90.0))\n"
                               "b = (0.002243, 0.002990, 0.006962, 0.000000, 0.001250, 0.000000)\n"
                               "s = [x + y for x, y in zip(adptbx.beta_as_u_star(b), adptbx.u_iso_as_u_star(uc, "
                               "1.0 / (8 * math.pi ** 2)))]\n"
                               "u = adptbx.u_star_as_u_cif(uc, s)\n"
                               "print(u[0], u[1], u[2], u[5], u[4], u[3], adptbx.u_star_as_u_iso(uc, s))\n";
  ASSERT_EQ(std::system("/usr/bin/python3 truth.py > truth.txt 2>&1"), 0) << read_file("truth.txt");
  std::istringstream truth(read_file("truth.txt"));
  std::vector<double> u(7);
  for (double& v : u) truth >> v;
  ASSERT_GT(u[0], 0.02) << read_file("truth.txt");  // the betas alone give 0.010
  // The WRITE_ADP row of Ca1: label, species, U11 U22 U33 U23 U13 U12, the rms amplitudes.
  const std::size_t head = screen.find("NAME     LABEL    U_11");
  ASSERT_NE(head, std::string::npos) << screen;
  std::istringstream rows(screen.substr(head));
  std::vector<std::string> row;
  for (std::string line; std::getline(rows, line) && row.empty();) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string t; words >> t;) w.push_back(t);
    if (w.size() >= 8 && w[0] == "Ca1") row = w;
  }
  ASSERT_GE(row.size(), 8u) << screen;
  for (std::size_t k = 0; k < 6; ++k) EXPECT_NEAR(std::stod(row[2 + k]), u[k], 2e-5) << "U column " << k;
  const double beq = 78.95684 * u[6];  // 8 pi^2 U
  const auto value_after = [](const std::string& text, const std::string& start, std::size_t word) {
    std::istringstream line(text.substr(text.find(start)));
    std::string w;
    for (std::size_t k = 0; k <= word; ++k) line >> w;
    return std::stod(w);
  };
  EXPECT_NEAR(value_after(read_file("both_PCR.CFL"), "\nATOM    Ca1", 6), beq, 2e-5);
  EXPECT_NEAR(value_after(read_file("both_PCR.INS"), "\nCa1 ", 6), u[6], 2e-5);
}

// A negative Uiso of a SHELX file is no displacement of an atom: the atom
// takes B 1, said as it is read, which the files written after it carry. A
// B below 1e-5 of a typed atom is given U 0.03 (B 2.36871) by the
// instruction file, which says so, the B kept for the files written after
// it; an atom of no B gets the same, said. Nothing is changed unsaid: the
// CFL file written before the instruction file gives the B typed, the one
// after it the B written.
TEST(BetweenPrograms, TheBOfAnAtomIsChangedWhereItIsSaid) {
  suite_testing::in_scratch_dir here;
  tabulon_runs::empty_folder();
  std::ofstream("job.ins") << "TITL job\nCELL 0.71073 5.4321 7.6543 10.9876 90 101.234 90\n"
                              "ZERR 4 0.0005 0.0007 0.0009 0 0.003 0\nLATT 1\nSYMM -X, 0.5+Y, 0.5-Z\nSFAC C O\n"
                              "UNIT 8 8\nFVAR 0.5\nO1 2 0.12346 0.23457 0.34568 11.0 0.02345\n"
                              "C1 1 0.23457 0.34568 0.45679 11.0 -0.001\nHKLF 4\nEND\n";
  std::string screen = run_tabulon_on("read.cfl", "READ_INS job.ins\nCREATE_CFL\nCREATE_INS\n");
  EXPECT_NE(screen.find(" > Atom C1 of job.ins: its Uiso, -0.00100 A2, is negative, no displacement of an atom: its B "
                        "is taken as 1.00000 A2\n"),
            std::string::npos)
      << screen;
  EXPECT_NE(read_file("job_INS.CFL").find("\nATOM     C1     C  0.23457  0.34568  0.45679  1.00000"), std::string::npos)
      << read_file("job_INS.CFL");
  EXPECT_NE(read_file("job_INS.INS").find("\nC1          1   0.23457   0.34568   0.45679  11.00000   0.01267\n"),
            std::string::npos)
      << read_file("job_INS.INS");
  EXPECT_EQ(screen.find("C1: its B"), std::string::npos) << screen;

  const std::string typed = "CELL 5.4321 7.6543 10.9876 90 101.234 90\nSPGR P 21/c\nSFAC C O\nUNIT 8 8\n"
                            "ATOM O1 O 0.12346 0.23457 0.34568 1.85152\nATOM C1 C 0.23457 0.34568 0.45679 -0.07896\n";
  screen = run_tabulon_on("write.cfl", typed + "CREATE_CFL\nCREATE_INS\nCREATE_CFL\n");
  EXPECT_NE(screen.find("   > Atom C1: its B, -0.07896 A2, is below 1e-5: tabulon.ins gives it U 0.03000 (B 2.36871 "
                        "A2), which it keeps\n"),
            std::string::npos)
      << screen;
  EXPECT_NE(read_file("tabulon.ins").find("\nC1          1   0.23457   0.34568   0.45679  11.00000   0.03000\n"),
            std::string::npos)
      << read_file("tabulon.ins");
  EXPECT_NE(read_file("tabulon_.CFL").find("\nATOM     C1     C  0.23457  0.34568  0.45679  2.36871"), std::string::npos)
      << read_file("tabulon_.CFL");
  EXPECT_EQ(screen.find("O1: its B"), std::string::npos) << screen;

  screen = run_tabulon_on("typed.cfl", "CELL 5 6 7\nSPGR P 1\nSFAC C\nUNIT 2\nATOM C1 C 0.1 0.2 0.3\n"
                                       "ATOM C2 C 0.3 0.2 0.1\nCREATE_INS\n");
  EXPECT_NE(screen.find("   > The atoms of no B (C1, C2) are given U 0.03000 (B 2.36871 A2) in tabulon.ins, which "
                        "they keep\n"),
            std::string::npos)
      << screen;
}

// Rock salt with a hydrogen half filling a site of 32f: the cell typed to
// five decimals, the sites of Na and Cl of m/M = 4/192 = 1/48, that of H1
// of 32/192 and its coordinates to six decimals.
const char* const rock_salt_cif =
    "data_rs\n_publ_section_title 'Rock salt'\n_cell_length_a 5.64012(3)\n_cell_length_b 5.64012(3)\n"
    "_cell_length_c 5.64012(3)\n_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
    "_symmetry_space_group_name_H-M 'F m -3 m'\nloop_\n_atom_site_label\n_atom_site_type_symbol\n"
    "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n_atom_site_occupancy\n_atom_site_B_iso_or_equiv\n"
    "Na1 Na 0 0 0 1 1.5\nCl1 Cl 0.5 0.5 0.5 1 1.2\nH1 H 0.123456 0.123456 0.123456 0.5 2.0\n";

// The CFL file the calculator writes of a structure gives it back to every
// reader of the suite: its title on a TITLE line, which the library's
// readers take (Radiog names its phase by it; TITL, which the file gave,
// they pass over), the cell and the coordinates with the digits typed (the
// cell's 5.64012, where four decimals gave 5.6401) and the site occupation
// factors with those that give them back (1/48 as 0.020833334, where
// 0.02083 read as 0.99984 of a site). The calculator reads its file back to
// the occupancies of the CIF, the library to the factors as floats, and
// Radiog to the formula of the cell. A file of the older TITL line still
// reads as it did: the calculator takes its title (in capitals, as its
// TITL keyword takes one), Radiog runs on it.
TEST(BetweenPrograms, TheCalculatorsCflFileGivesEveryReaderItsTitleCellAndOccupancies) {
  suite_testing::in_scratch_dir here;
  tabulon_runs::empty_folder();
  std::ofstream("rs.cif") << rock_salt_cif;
  run_tabulon_on("write.cfl", "READ_CIF rs.cif\nCREATE_CFL\n");
  const std::string cfl = read_file("rs_CIF.CFL");
  for (const char* line : {"TITLE Rock salt\n", "\nCELL    5.64012  5.64012  5.64012   90.000   90.000   90.000\n",
                           "\nATOM    Na1    Na  0.00000  0.00000  0.00000  1.50000 0.020833334\n",
                           "\nATOM     H1     H 0.123456 0.123456 0.123456  2.00000 0.08333334\n"})
    EXPECT_NE(cfl.find(line), std::string::npos) << line << cfl;

  const std::map<std::string, double> rock_salt = {{"NA1", 1.0}, {"CL1", 1.0}, {"H1", 0.5}};
  std::string screen = run_tabulon_on("back.cfl", cfl + "LST_ATOMS\n");
  EXPECT_EQ(chemical_occupancies(screen), rock_salt) << screen;
  EXPECT_NE(screen.find("  > CELL PARAMETERS:      5.64012     5.64012     5.64012    90.00000"), std::string::npos)
      << screen;

  namespace lsf = latx_structure_files;
  latx_crystal_metrics::Cell_Type cell;
  latx_crystallographic_symmetry::Space_Group_Type spg;
  latx_atoms::Atom_List_Type atoms;
  lsf::Read_Structure_File("rs_CIF.CFL", cell, spg, atoms, "CFL");
  ASSERT_FALSE(lsf::err_strfiles) << lsf::err_strfiles_mess;
  ASSERT_EQ(atoms.natoms, 3);
  EXPECT_EQ(cell.lengths[0], 5.64012f);
  EXPECT_EQ(atoms.atoms(1).occ, 1.0f / 48.0f);
  EXPECT_EQ(atoms.atoms(3).x[0], 0.123456f);
  EXPECT_NEAR(atoms.atoms(3).occ, 0.5 / 6.0, 1e-8);

  const auto radiog = [](const std::string& text) {
    std::ofstream("pdf.cfl") << text << "JOBTYPE X\nPDF_RANGE 0.5 0.01 6.0\n";
    EXPECT_EQ(suite_testing::run_program(RADIOG_PROGRAM, {"pdf"}, {.output = "radiog.txt"}), 0) << read_file("radiog.txt");
    return read_file("radiog.txt");
  };
  std::string listing = radiog(cfl);
  for (const char* line : {" => Concentration of the phase 'Rock salt' is  1.00\n",
                           " => The calculated formula is: Na4.000Cl4.000H16.000\n"})
    EXPECT_NE(listing.find(line), std::string::npos) << line << listing;

  const std::string older = replaced(cfl, "TITLE Rock salt\n", "TITL  Rock salt\n");
  screen = run_tabulon_on("older.cfl", older + "LST_ATOMS\n");
  EXPECT_NE(screen.find("  . TITL: ROCK SALT\n"), std::string::npos) << screen;
  EXPECT_EQ(chemical_occupancies(screen), rock_salt) << screen;
  listing = radiog(older);
  EXPECT_NE(listing.find(" => The calculated formula is: Na4.000Cl4.000H16.000\n"), std::string::npos) << listing;
}
