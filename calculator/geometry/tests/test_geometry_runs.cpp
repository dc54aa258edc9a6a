// The cell and connectivity commands run through the program: the
// reciprocal angles of a right-angled cell, the cell listed with its esds,
// the short connectivity listing numbered with its rows in the CIF bond
// loop, the bond types in their columns (so that NO_X and SELF select their
// blocks), and
// the scratch listing kept by the expert setting, the cell of an
// orientation matrix written to the results without the file's deviations,
// the geometry requests of one keyword file, each listed once however the
// file is opened, and the connectivity window of the settings.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "latx_string_utilities.h"
#include "suite_testing.h"
#include "tabulon_runs.h"

namespace {

namespace fs = std::filesystem;
using tabulon_runs::empty_folder;
using tabulon_runs::run_tabulon;

struct Run {
  const char* what;
  std::string lines;
  std::vector<std::string> held, not_held;
};

void run_files(const std::vector<Run>& cases, const std::string& common = "") {
  for (const Run& c : cases) {
    suite_testing::in_scratch_dir here;
    empty_folder();
    std::ofstream("cell.cif") << "data_x\n_cell_length_a 5.1234(3)\n_cell_length_b 6.2(1)\n_cell_length_c 7.3456(12)\n"
                                 "_cell_angle_alpha 90\n_cell_angle_beta 101.23(4)\n_cell_angle_gamma 90\n";
    std::ofstream("job.cfl") << common << c.lines;
    EXPECT_EQ(run_tabulon({"job.cfl"}), 0) << c.what << "\n" << suite_testing::read_file("screen.txt");
    const std::string screen = suite_testing::read_file("screen.txt");
    for (const std::string& text : c.held) EXPECT_NE(screen.find(text), std::string::npos) << c.what << ": " << text << "\n" << screen;
    for (const std::string& text : c.not_held) EXPECT_EQ(screen.find(text), std::string::npos) << c.what << ": " << text;
  }
}

TEST(GeometryRuns, CellListings) {
  run_files({
      {"right angles", "CELL 10 10 10 90 90 90\n",
       {"                 .  alfa* =   90.00000 (deg)\n", "                 . gamma* =   90.00000 (deg)\n",
        "                 . unit cell volume :         1000.00 A3\n"},
       {"89.99999"}},
      {"with esds", "CELL cell.cif\n",
       {"                 .     a =     5.1234(3) A\n", "                 .     c =     7.3456(12) A\n",
        "                 .  alfa =    90.0000 deg\n", "                 .  beta =     101.23(4) deg\n",
        "      . unit cell volume =    "},
       {"unit cell volume :"}},
  });
}

// One keyword file gives one result however it is opened: named on the
// command line or from the start menu (read whole, each request of its lines
// added to the list of its kind) and run line by line (.cfl, each request its
// line's alone). Every distance, angle and centroid is listed once, and only
// the requests of DIST_X and DIST_+ place a new atom, each on its own pair:
// the second of two DIST lines was lost by a file named on the command line,
// a DIST_X line took the place of the distances before it and lent its
// factor to those after it, and a second ANG line took the place of the first.
TEST(GeometryRuns, OneKeywordFileGivesItsRequestsHoweverItIsOpened) {
  // C1 at the origin of a cube of 5 A, O1, O2 and O3 1, 1.5 and 2 A from it along a, b and c.
  const std::string lines =
      "CELL 5 5 5 90 90 90\nSPGR P 1\nATOM C1 C 0 0 0\nATOM O1 O 0.2 0 0\nATOM O2 O 0 0.3 0\nATOM O3 O 0 0 0.4\n"
      "DIST C1 O1\nDIST_X C1 O3 1.2\nDIST C1 O2\nDIST_+ C1 O2 0.5\nANG O1 C1 O2\nANG O1 O2 O3\n"
      "DIR_ANG 1 0 0 1 1 0\nDIR_ANG 1 0 0 1 0 1\nREC_ANG 1 0 0 1 1 1\nBARY C1 O1\nBARY O2 O3\n";
  // Each line of the results and how many times it is listed: 1.2 times C1-O3
  // (0 0 0.48); 0.5 A beyond O2 (0 0.4 0); the angle at O2 of O1 and O3,
  // acos(2.25 / (sqrt(3.25) 2.5)); a* ^ (a* + b* + c*) in a cube, acos(1 / sqrt(3)).
  const std::pair<const char*, int> listed[] = {
      {"                . d(C1     - O1    ) =    1.00000 A\n", 1},
      {"                . d(C1     - O2    ) =    1.50000 A\n", 2},
      {"                . d(C1     - O3    ) =    2.00000 A\n", 1},
      {"Coordinates of the new atom:", 2},
      {"                  > Coordinates of the new atom:   0.00000   0.00000   0.48000\n", 1},
      {"                  > Distance from O2:    0.50000\n", 1},
      {"                  > Coordinates of the new atom:   0.00000   0.40000   0.00000\n", 1},
      {"                . O1               - C1               - O2               =   90.00 deg.\n", 1},
      {"                . O1               - O2               - O3               =   60.05 deg.\n", 1},
      {"   -> Angle between them:  45.0000 degrees\n", 2},
      {"   -> Angle between them:  54.7356 degrees\n", 1},
      {"     centroid coordinates:    0.10000   0.00000   0.00000\n", 1},
      {"     centroid coordinates:    0.00000   0.15000   0.20000\n", 1},
  };
  for (const char* way : {"job.txt", "menu", "job.cfl"}) {
    suite_testing::in_scratch_dir here;
    empty_folder();
    const bool menu = std::string(way) == "menu";
    std::ofstream(menu ? "job.txt" : way) << lines;
    EXPECT_EQ(menu ? run_tabulon({}, "X\n2\njob.txt\n0\n") : run_tabulon({way}), 0) << way;
    const std::string screen = suite_testing::read_file("screen.txt");
    for (const auto& [text, times] : listed) EXPECT_EQ(tabulon_runs::count_of(screen, text), times) << way << ": " << text << "\n" << screen;
  }
}

const char* const Lead_Sulfate =
    "CELL   8.46685 5.38953 6.94872  90.000   90.000   90.000\nSPGR   P n m a\n"
    "ATOM   Pb    Pb2+    0.18738    0.25000    0.16728    1.510    1.0\n"
    "ATOM   S     S6+     0.06480    0.25000    0.68241    0.459    1.0\n"
    "ATOM   O1    O2-    -0.09249    0.25000    0.59558    2.116    1.0\n"
    "ATOM   O2    O2-     0.19404    0.25000    0.54368    1.617    1.0\n"
    "ATOM   O3    O2-     0.08081    0.02706    0.80929    1.432    1.0\n";

TEST(GeometryRuns, ConnectivityListings) {
  run_files(
      {
          {"short form numbered", "CONN PB SHORT\n",
           {"\n         1. ( PB   )-( O1   ): 2.60960\n         2. ( PB   )-( O2   ): 2.61611\n",
            "         8. ( PB   )-( O3   ): 2.90618\n"},
           {"Bond type:"}},
          {"bond types in their columns", "CONN O1\n", {"   Bond type: O  - PB      Num:    5\n", "   Bond type: O  - S       Num:    3\n"}, {}},
          {"excluded species", "CONN O1 NO_O 3.0\n",
           {"      !! O atoms are excluded from listing !!", "   Bond type: O  - PB      Num:    5\n"}, {"Bond type: O  - O"}},
          {"self bonds", "CONN O1 SELF\n", {"   Bond type: O  - O       Num:   18\n"}, {"Bond type: O  - PB", "Bond type: O  - S "}},
      },
      Lead_Sulfate);
  // Labels of seven and eight characters, which the listing cuts: the atom
  // named whole has its distances and its bond-valence block.
  run_files({{"bond valences of a long label", "CONN S_long1 BVS\n",
              {"   Number of ligands    =   4\n", "   => Bond-valence and coordination of atom: S_LO occupancy:", "Sums:"},
              {"Wrong atom"}}},
            "CELL   8.46685 5.38953 6.94872  90.000   90.000   90.000\nSPGR   P n m a\n"
            "ATOM   Pb_long1 Pb2+    0.18738    0.25000    0.16728    1.510    1.0\n"
            "ATOM   S_long1  S6+     0.06480    0.25000    0.68241    0.459    1.0\n"
            "ATOM   O1_long1 O2-    -0.09249    0.25000    0.59558    2.116    1.0\n"
            "ATOM   O2_long1 O2-     0.19404    0.25000    0.54368    1.617    1.0\n"
            "ATOM   O3_long1 O2-     0.08081    0.02706    0.80929    1.432    1.0\n");
  // A half-occupied lead gives half its bond valence to the oxygen:
  // exp((1.963 - 2.6096) / 0.49) / 2, where the sums took every site as full.
  std::string half_lead = Lead_Sulfate;
  half_lead.replace(half_lead.find("1.510    1.0"), 12, "1.510    0.5");
  run_files({{"bond valences of a half-occupied neighbour", "CONN O1 BVS\n",
              {"   (O1  )-(PB  ) :  2.6096(   0)   0.134(  0)\n", "Eff.Coor. number:  1.50", "Sums:    1.683(  0)"},
              {"Sums:    1.816"}}},
            half_lead);
}

// The bond-valence sums take the occupancies on the scale of the fullest
// site, full, and the listing says a factor other than 1 with that site,
// where it said nothing: lead sulphate with O3 doubled (the factor 2, of O3)
// gives the sums of the structure with the other sites half occupied, and the
// structure as given says nothing. The species of a control file keep their
// charges (PB+2, S+6, O-2), which the sums need, where the element alone was
// kept and the sums failed, "The Atom Pb has not charge"; the factor of its
// occupancies is said as it is read.
TEST(GeometryRuns, BondValencesSayTheFactorOfTheOccupanciesAndTakeTheSpeciesOfAControlFile) {
  std::string doubled = Lead_Sulfate;
  doubled.replace(doubled.find("1.432    1.0"), 12, "1.432    2.0");
  run_files({{"O3 doubled", "CONN ALL BVS\n",
              {"   => The occupancies are the site fraction m/M times 2.00000 times the chemical occupancy: the "
               "fullest site, of O3, is taken as full\n   Bond-Valence parameters",
               "   => Bond-valence and coordination of atom: PB   occupancy:  0.500(  0)"},
              {}},
             {"O3 doubled, one atom", "CONN S BVS\n",
              {"{--- BOND-VALENCE AND POLYHEDRA DISTORTIONS ---}\n   \n   => The occupancies are the site fraction m/M "
               "times 2.00000 times the chemical occupancy: the fullest site, of O3, is taken as full\n"},
              {}}},
            doubled);
  run_files({{"as given", "CONN ALL BVS\n", {"Bond-valence and coordination of atom: PB   occupancy:  1.000(  0)"},
              {"The occupancies are"}}},
            Lead_Sulfate);

  suite_testing::in_scratch_dir here;
  empty_folder();
  std::ofstream("lead.pcr")
      << "COMM lead sulphate\n!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor\n"
         "   0   7   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0\n"
         "   0   0   1   0   1   0   0   0   0   1   0   0   0   0   0   0   0\n"
         " 1.540560 1.544390  0.50000   40.000  8.0000  0.8000  0.0000   40.00    0.0000  0.0000\n"
         "  1  0.10  1.00  1.00  1.00  1.00   10.0000   0.0500  120.0000   0.000   0.000\n"
         "       0    !Number of refined parameters\n"
         "  0.00000    0.0  0.00000    0.0  0.00000    0.0 0.000000    0.00   0\n"
         "    10.000       0.000       0.000       0.000       0.000       0.000\n"
         "      0.00        0.00        0.00        0.00        0.00        0.00\n!  Data for PHASE number:   1\nPbSO4\n"
         "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth ATZ Nvk Npr More\n"
         "   5   0   0 0.0 0.0 1.0   0   0   0   0   0  0.000   0   7   0\nP n m a                  <--Space group symbol\n"
         "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n"
         "Pb     PB+2    0.18738  0.25000  0.16728  1.51000  1.00000   0   0   0    0\n                0.00 0.00\n"
         "S      S+6     0.06480  0.25000  0.68241  0.45900  1.00000   0   0   0    0\n                0.00 0.00\n"
         "O1     O-2    -0.09249  0.25000  0.59558  2.11600  1.00000   0   0   0    0\n                0.00 0.00\n"
         "O2     O-2     0.19404  0.25000  0.54368  1.61700  1.00000   0   0   0    0\n                0.00 0.00\n"
         "O3     O-2     0.08081  0.02706  0.80929  1.43200  2.00000   0   0   0    0\n                0.00 0.00\n"
         "  1.0000       0.00000   0.00000   0.00000   0.00000   0.00000       0\n"
         "     0.00000     0.000     0.000     0.000     0.000     0.000\n"
         "   0.010000  -0.010000   0.010000   0.000000   0.000000   0.000000   0.000000    0\n"
         "      0.000      0.000      0.000      0.000      0.000      0.000      0.000\n"
         "!     a          b         c        alpha      beta       gamma\n"
         "   8.466850   5.389530   6.948720  90.000000  90.000000  90.000000\n";
  std::ofstream("job.cfl") << "READ_PCR lead.pcr\nCONN ALL BVS\n";
  EXPECT_EQ(run_tabulon({"job.cfl"}), 0) << suite_testing::read_file("screen.txt");
  const std::string screen = suite_testing::read_file("screen.txt");
  EXPECT_NE(screen.find("    > The occupancies are the site fraction m/M times 2.00000 times the chemical occupancy: "
                        "the fullest site, of Pb, is taken as full\n"),
            std::string::npos)
      << screen;
  EXPECT_EQ(screen.find("has not charge"), std::string::npos) << screen;
  EXPECT_NE(screen.find("     Type  1: PB+2 with type  3: O-2  d0= 1.963"), std::string::npos) << screen;
  EXPECT_NE(screen.find("   => Bond-valence and coordination of atom: Pb   occupancy:  1.000(  0)"), std::string::npos);
  EXPECT_EQ(screen.find("=> The occupancies are"), std::string::npos) << "the sums take them as read: no factor";
}

// With CIF output, the rows of the short form are those of the bond loop.
TEST(GeometryRuns, ShortConnectivityTableOpensItsLoop) {
  suite_testing::in_scratch_dir here;
  empty_folder();
  std::ofstream("job.cfl") << Lead_Sulfate << "ACTA\nCONN PB SHORT\n";
  ASSERT_EQ(run_tabulon({"job.cfl"}), 0);
  const std::string cif = suite_testing::read_file("tabulon.cif");
  EXPECT_NE(cif.find("\nloop_\n_geom_bond_atom_site_label_1\n_geom_bond_atom_site_label_2\n_geom_bond_distance\n"
                     "_geom_bond_site_symmetry_2\n_geom_bond_publ_flag\nPB    O1       2.60960   2_555 ?\n"),
            std::string::npos)
      << cif;
}

// The results CIF's geometry loops read by gemmi: every bond and angle row a
// number, with the deviation in one or two digits (2 to 20 units of its last
// decimal, as the cell is written), equal to gemmi's own distance or angle of
// the atoms at their site symmetry codes within the value's last decimal.
const std::string Geometry_Rows_Check = R"(import sys, re, math, gemmi
b = gemmi.cif.read(sys.argv[1]).sole_block()
ss = gemmi.make_small_structure_from_block(b)
ops = [gemmi.Op(gemmi.cif.as_string(o)) for o in b.find_values('_space_group_symop_operation_xyz')]
sites = {s.label.upper(): s.fract for s in ss.sites}
def at(label, code):
    f = sites[label.upper()]
    if code == '.':
        return ss.cell.orthogonalize(f)
    n, t = code.split('_')
    g = ops[int(n) - 1].apply_to_xyz([f.x, f.y, f.z])
    return ss.cell.orthogonalize(gemmi.Fractional(*[g[k] + int(t[k]) - 5 for k in range(3)]))
def check(row, text, truth):
    m = re.fullmatch(r'\d+\.(\d+)(?:\((\d+)\))?', text)
    assert m and not math.isnan(gemmi.cif.as_number(text)), (row, text)
    assert m.group(2) is None or 2 <= int(m.group(2)) <= 20, (row, text)
    assert abs(float(gemmi.cif.as_number(text)) - truth) <= 0.5 * 10 ** -len(m.group(1)) + 2e-6, (row, text, truth)
bonds = b.find('_geom_bond_', ['atom_site_label_1', 'atom_site_label_2', 'distance', 'site_symmetry_2'])
for r in bonds:
    check(list(r), r[2], at(r[0], '.').dist(at(r[1], r[3])))
angles = b.find('_geom_angle', ['_atom_site_label_1', '_atom_site_label_2', '_atom_site_label_3', '',
                                '_site_symmetry_1', '_site_symmetry_3'])
for r in angles:
    u, w = at(r[0], r[4]) - at(r[1], '.'), at(r[2], r[5]) - at(r[1], '.')
    check(list(r), r[3], math.degrees(math.acos(u.dot(w) / (u.length() * w.length()))))
print(len(bonds), len(angles))
)";

// A distance or angle whose text with its deviation passes the twelve
// columns of the listing ("1.462053(18)" of a cell of five decimals with
// their deviations, "109.0046(16)") is written whole in the listing and in
// the results CIF, where it was cut after its twelfth character ("1.462053(18",
// which no row of the bond loop then took, and which gemmi reads as no
// number in the angle loop): each listed distance and angle is a row of its
// loop, and every row agrees with gemmi.
TEST(GeometryRuns, DistancesAndAnglesWithTheirDeviationsAreWrittenWhole) {
  const bool gemmi = suite_testing::have_python_module("gemmi");
  std::string with_esds = Lead_Sulfate;
  with_esds.replace(with_esds.find("8.46685 5.38953 6.94872"), 23, "8.46685(12) 5.38953(8) 6.94872(11)");
  struct Case {
    const char* command;
    std::size_t distances, angles;
  };
  for (const Case& c : {Case{"CONN S 3.2 ANG", 4, 6}, Case{"CONN ALL SHORT 3.2 ANG", 50, 249}}) {
    suite_testing::in_scratch_dir here;
    empty_folder();
    std::ofstream("job.cfl") << with_esds << "ACTA\n" << c.command << "\n";
    ASSERT_EQ(run_tabulon({"job.cfl"}), 0) << suite_testing::read_file("screen.txt");
    const std::string screen = suite_testing::read_file("screen.txt");
    EXPECT_NE(screen.find("(  S   )-( O1   ): 1.462053(18)"), std::string::npos) << c.command << "\n" << screen;
    EXPECT_NE(screen.find("( O1   )-(  S   )-( O3   ): 109.0046(4)\n"), std::string::npos) << c.command;
    // every value of a listed distance or angle closes its deviation
    std::istringstream lines(screen);
    for (std::string line; std::getline(lines, line);) {
      const std::size_t colon = line.find("): ");
      if (colon == std::string::npos || line.find(")-(") == std::string::npos) continue;
      std::istringstream value(line.substr(colon + 3));
      std::string word;
      value >> word;
      EXPECT_TRUE(word.find('(') == std::string::npos || word.back() == ')') << c.command << ": " << line;
    }
    const std::string cif = suite_testing::read_file("tabulon.cif");
    if (!gemmi) continue;
    EXPECT_EQ(suite_testing::python_check(Geometry_Rows_Check, "tabulon.cif"), "") << c.command << "\n" << cif;
    EXPECT_EQ(suite_testing::read_file(suite_testing::scratch_file("check.out")),
              std::to_string(c.distances) + " " + std::to_string(c.angles) + "\n")
        << c.command << "\n" << cif;
  }
  if (!gemmi) GTEST_SKIP() << "python3-gemmi absent: the CIF rows were not read";
}

// The deviations of the distances and angles around S and Pb in lead
// sulphate, whose cell has deviations and its coordinates none, are those of
// an exact propagation (tests/data/pbso4_geometry_sigmas.txt,
// scripts/gen_geometry_sigma_fixture.py), where the angles took their
// deviations from those of three distances as if independent, two to four
// times too large (O1-S-O2 114.248(2) for 114.2481(11)).
TEST(GeometryRuns, DeviationsAreThoseOfAnExactPropagation) {
  std::string with_esds = Lead_Sulfate;
  with_esds.replace(with_esds.find("8.46685 5.38953 6.94872"), 23, "8.46685(12) 5.38953(8) 6.94872(11)");
  suite_testing::in_scratch_dir here;
  empty_folder();
  std::ofstream("job.cfl") << with_esds << "CONN S 3.2 ANG\nCONN PB 3.0 ANG\n";
  ASSERT_EQ(run_tabulon({"job.cfl"}), 0) << suite_testing::read_file("screen.txt");
  // What the listing gives for each centre: its distances and the angles at it.
  std::map<std::string, std::multiset<std::string>> listed, expected;
  std::istringstream screen(suite_testing::read_file("screen.txt"));
  const auto value_after_colon = [](const std::string& line) {
    std::istringstream rest(line.substr(line.find("): ") + 3));
    std::string word;
    rest >> word;
    return word;
  };
  for (std::string line; std::getline(screen, line);)
    for (const char* centre : {"S", "PB"}) {
      const std::string name = std::string(centre).size() == 1 ? "  S   " : " PB   ";
      const bool distance = line.find("  (" + name + ")-(") != std::string::npos && line.find(")-(", line.find(")-(") + 1) == std::string::npos;
      const bool angle = line.find(")-(" + name + ")-(") != std::string::npos;
      if (distance) listed[std::string("D ") + centre].insert(value_after_colon(line));
      if (angle) listed[std::string("A ") + centre].insert(value_after_colon(line));
    }
  std::ifstream in(SUITE_TEST_DATA "/pbso4_geometry_sigmas.txt");
  ASSERT_TRUE(in) << "pbso4_geometry_sigmas.txt";
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string kind, centre, a, b;
    fields >> kind >> centre >> a;
    if (kind != "D" && kind != "A") continue;
    if (kind == "A") fields >> b;
    double value = 0;
    float sigma = 0;
    fields >> value >> sigma;
    std::string text;
    latx_string_utilities::setnum_std(value, sigma, text);
    std::istringstream word(text);
    word >> text;
    expected[kind + " " + latx_string_utilities::u_case(centre)].insert(text);
  }
  ASSERT_EQ(expected.size(), 4u);
  for (const auto& [what, values] : expected) EXPECT_EQ(listed[what], values) << what;
}

// The bond distribution of a centre counts every bond of each listed length:
// S has its four O (one O1, one O2, two O3 at one length) and Pb its twelve
// within 3.3 A, n_eff is the number of ligands and <r> the mean distance the
// listing gives above it, where each length counted once (n_eff 3 and <r>
// 1.47230 for S, whose mean distance is 1.4783).
TEST(GeometryRuns, BondDistributionsCountEveryBond) {
  const auto number_after = [](const std::string& text, const std::string& label) {
    const std::size_t at = text.find(label);
    return at == std::string::npos ? -1.0 : std::stod(text.substr(at + label.size()));
  };
  for (const char* request : {"CONN S", "CONN PB 3.3"}) {
    suite_testing::in_scratch_dir here;
    empty_folder();
    std::ofstream("job.cfl") << Lead_Sulfate << request << "\n";
    ASSERT_EQ(run_tabulon({"job.cfl"}), 0) << request;
    const std::string screen = suite_testing::read_file("screen.txt");
    const double ligands = number_after(screen, "Number of ligands    =");
    EXPECT_EQ(number_after(screen, ">> n_eff ="), ligands) << request << "\n" << screen;
    EXPECT_NEAR(number_after(screen, ">> <r>   ="), number_after(screen, "Mean distance        ="), 1e-4) << request;
    EXPECT_EQ(ligands, std::string(request) == "CONN S" ? 4 : 12) << request;
  }
}

// A species text whose sign has no digit (Na+, Cl-) is an ion of charge 1 of
// its whole element: rock salt typed so gives the bond-valence sums of Na1+
// and Cl1-, and the structure-viewer file names its atoms NA and CL, where
// the charges were 0 (the sums refused: "The Atom NA1 has not charge") and
// the viewer file held N and C.
TEST(GeometryRuns, ASignWithoutItsDigitIsACharge) {
  const auto run = [](const std::string& na, const std::string& cl, const std::string& request) {
    suite_testing::in_scratch_dir here;
    empty_folder();
    std::ofstream("job.cfl") << "CELL 5.64 5.64 5.64 90 90 90\nSPGR F m -3 m\nATOM NA1 " << na << " 0 0 0 0.5\nATOM CL1 " << cl
                             << " 0.5 0.5 0.5 0.5\n" << request << "\n";
    EXPECT_EQ(run_tabulon({"job.cfl"}), 0) << na << " " << request << "\n" << suite_testing::read_file("screen.txt");
    return request == "CREATE_TDW" ? suite_testing::read_file("tabulon.TDW")
                                   : tabulon_runs::lines_holding(suite_testing::read_file("screen.txt"),
                                                                 {"Bond type:", "Valence:", "Sums:", "Species on list"});
  };
  const std::string sums = run("Na+", "Cl-", "CONN NA1 3.0 BVS");
  EXPECT_NE(sums.find("Valence:    1.000"), std::string::npos) << sums;
  EXPECT_NE(sums.find("Sums:    0.981"), std::string::npos) << sums;
  EXPECT_NE(sums.find("Bond type: NA - CL"), std::string::npos) << sums;
  EXPECT_EQ(sums, run("Na1+", "Cl1-", "CONN NA1 3.0 BVS"));
  const std::string viewer = run("Na+", "Cl-", "CREATE_TDW");
  EXPECT_NE(viewer.find("ATOM NA1   NA    0.00000"), std::string::npos) << viewer;
  EXPECT_NE(viewer.find("ATOM CL1   CL    0.50000"), std::string::npos) << viewer;
  EXPECT_EQ(viewer, run("Na1+", "Cl1-", "CREATE_TDW"));
}

// The scratch listing of the connectivity is removed, unless the expert
// setting keeps it.
// The distance window of CONN is one choice, the settings' [PARAMETERS]
// d_min_a and d_max_a where the line gives no MIN= and MAX=: either way Pb
// has the six O within 2.5 to 2.9 A, and a CONN line without bounds takes the
// settings' bounds whatever an earlier line gave, where it kept the earlier
// line's and the settings' values reached no CONN.
TEST(GeometryRuns, ConnectivityWindowOfTheSettingsOrTheLine) {
  const auto window = [](const std::string& settings, const std::string& lines) {
    suite_testing::in_scratch_dir here;
    empty_folder();
    if (!settings.empty()) std::ofstream("tabulon.ini") << "[PARAMETERS]\n" << settings;
    std::ofstream("job.cfl") << Lead_Sulfate << lines;
    EXPECT_EQ(run_tabulon({"job.cfl"}), 0) << settings << lines;
    return tabulon_runs::lines_holding(suite_testing::read_file("screen.txt"), {"Distances less than", "Bond type:"});
  };
  const std::string given = window("", "CONN Pb MIN=2.5 MAX=2.9\n");
  EXPECT_NE(given.find("      Distances less than  2.9000  to atom:  PB"), std::string::npos) << given;
  EXPECT_NE(given.find("   Bond type: PB - O       Num:    6\n"), std::string::npos) << given;
  EXPECT_EQ(window("d_min_a = 2.5\nd_max_a = 2.9\n", "CONN Pb\n"), given);
  EXPECT_EQ(window("d_min_a = 2.5\nd_max_a = 2.9\n", "CONN Pb MAX=2.7\nCONN Pb\n"),
            window("", "CONN Pb MAX=2.7\nCONN Pb MIN=2.5 MAX=2.9\n"));
  EXPECT_NE(window("", "CONN Pb\n"), given);
}

TEST(GeometryRuns, ScratchListingKeptByTheExpertSetting) {
  for (const bool keep : {false, true}) {
    suite_testing::in_scratch_dir here;
    empty_folder();
    if (keep) std::ofstream("tabulon.ini") << "[OPTIONS]\nexpert_mode = Yes\nnexdist.out = 1\n";
    std::ofstream("job.cfl") << Lead_Sulfate << "CONN S\n";
    ASSERT_EQ(run_tabulon({"job.cfl"}), 0);
    EXPECT_EQ(fs::exists("nexdist.out"), keep);
  }
}

// A cell taken from the orientation matrix of a .P4P file drops the
// deviations of the cell the file gave: the results CIF carries the deduced
// cell as its plain values, and no Z that nothing gave.
TEST(GeometryRuns, CellFromTheOrientationMatrixHasNoDeviationsOfTheFile) {
  suite_testing::in_scratch_dir here;
  empty_folder();
  std::ofstream("t.P4P") << "CELL  5.0 6.0 7.0 90.0 90.0 90.0 210.0\nCELLSD 0.0003 0.0010 0.0012 0.0 0.04 0.0 0.5\n"
                            "ORT1   0.1 0.0 0.0\nORT2   0.0 0.12 0.0\nORT3   0.0 0.0 0.14\n";
  std::ofstream("job.cfl") << "ACTA\nCELL t.P4P\n";
  EXPECT_EQ(run_tabulon({"job.cfl"}), 0) << suite_testing::read_file("screen.txt");
  const std::string cif = suite_testing::read_file("tabulon.cif");
  for (const char* item : {"\n_cell_length_a                        10.00000\n", "\n_cell_length_b                         8.33333\n",
                           "\n_cell_angle_beta                      90.00000\n", "\n_cell_volume                             595.23810\n"})
    EXPECT_NE(cif.find(item), std::string::npos) << item << cif;
  EXPECT_EQ(cif.find("(3)"), std::string::npos) << cif;
  EXPECT_EQ(cif.find("_cell_formula_units_Z"), std::string::npos) << cif;
}

// The cell that an orientation matrix gives takes the place of the cell
// entered with its own volume, reciprocal cell and no deviations: the
// spacings are those of the matrix's cell (d(100) 5.7976, d(123) 2.3797, as
// (UB^T UB)^-1 gives them; the matrix's lengths over the volume of the cell
// entered gave 5.7017), and the results CIF holds that cell with its volume.
TEST(GeometryRuns, TheCellOfAnOrientationMatrixComesWithItsVolume) {
  suite_testing::in_scratch_dir here;
  tabulon_runs::empty_folder();
  std::ofstream("t.p4p") << "FILEID test\nTITLE  test crystal\n"
                            "CELL   6.1000 7.2000 8.3000 78.000 84.000 71.000 336.88\n"
                            "CELLSD 0.0005 0.0006 0.0007 0.004 0.005 0.006 0.07\n"
                            "ORT1   0.15173037 -0.08125015 0.04836765\n"
                            "ORT2   0.04442553 0.12333843 -0.00874776\n"
                            "ORT3   -0.06895653 0.01477181 0.11223976\n";
  std::ofstream("job.cfl") << "CELL t.p4p\nHKL 1 0 0\nHKL 1 2 3\nACTA\n";
  ASSERT_EQ(run_tabulon({"job.cfl"}), 0) << suite_testing::read_file("screen.txt");
  const std::string screen = suite_testing::read_file("screen.txt");
  for (const char* row : {"1.00   0.00   0.00              5.7976", "1.00   2.00   3.00              2.3797"})
    EXPECT_NE(screen.find(row), std::string::npos) << row << "\n" << screen;
  if (!suite_testing::have_python_module("gemmi")) GTEST_SKIP() << "python3-gemmi absent";
  EXPECT_EQ(suite_testing::python_check(
                "import gemmi, sys\n"
                "b = gemmi.cif.read_file(sys.argv[1]).sole_block()\n"
                "n = lambda t: gemmi.cif.as_number(b.find_value(t))\n"
                "cell = gemmi.UnitCell(*[n('_cell_length_' + x) for x in 'abc'] +\n"
                "                      [n('_cell_angle_' + x) for x in ('alpha', 'beta', 'gamma')])\n"
                "assert abs(cell.a - 6.1234) < 1e-3, cell.a\n"
                "assert abs(n('_cell_volume') - cell.volume) < 1e-3, (n('_cell_volume'), cell.volume)\n",
                (std::filesystem::current_path() / "tabulon.cif").string()),
            "");
}

// An angle with a vector of zero length, or with an arm whose two atoms stand
// at one place, has no value: it is said and fails the run, where 0.0000
// degrees (0.00 deg.) was listed; a DIR_ANG or REC_ANG line short of its six
// components asks for no angle, where it went on with zeros and its request
// was listed again at the later lines. The other requests are computed.
TEST(GeometryRuns, AnAngleWithAZeroVectorHasNoValue) {
  const std::string cell = "CELL 5 5 5 90 90 90\nSPGR P 1\nATOM C1 C 0 0 0\nATOM C2 C 0.2 0 0\nATOM C3 C 0 0.2 0\n";
  const struct {
    const char* what;
    std::string lines;
    std::vector<std::string> held, not_held;
  } cases[] = {
      {"direct vector of zero length", "DIR_ANG 0 0 0 1 0 0\nDIR_ANG 1 0 0 0 1 0\n",
       {" -> No angle between them: a vector of zero length has no direction\n", " -> Angle between them:  90.0000 degrees\n"},
       {" -> Angle between them:   0.0000 degrees"}},
      {"reciprocal vector of zero length", "REC_ANG 1 1 0 0 0 0\n",
       {" -> No angle between them: a vector of zero length has no direction\n"}, {"Angle between them:"}},
      {"three components", "DIR_ANG 1 0 0\nDIR_ANG 1 0 0 0 0 1\n",
       {"Warning: 6 arguments are mandatory for DIR_ANG keyword ...", " -> Angle between them:  90.0000 degrees\n"},
       {"Vector 2:   0.0000  0.0000  0.0000", "No angle between them"}},
      {"coincident atoms", "ANG C1 C1 C2\nANG C2 C1 C3\n",
       {". C1               - C1               - C2               : no angle, an arm of it joins two atoms at one place\n",
        ". C2               - C1               - C3               =   90.00 deg.\n"},
       {"=    0.00 deg."}},
      {"coincident atoms of the second arm", "ANG C2 C1 C3 C3\n",
       {". C1               - C2               ^ C3               - C3               : no angle, an arm of it joins two atoms at one place\n"},
       {"- C3               ="}},
  };
  for (const auto& c : cases)
    for (const char* way : {"job.cfl", "job.txt"}) {
      suite_testing::in_scratch_dir here;
      empty_folder();
      std::ofstream(way) << cell << c.lines;
      EXPECT_EQ(run_tabulon({way}), 1) << c.what << " " << way;
      const std::string screen = suite_testing::read_file("screen.txt");
      for (const std::string& text : c.held)
        EXPECT_EQ(tabulon_runs::count_of(screen, text), 1) << c.what << " " << way << ": " << text << "\n" << screen;
      for (const std::string& text : c.not_held) EXPECT_EQ(screen.find(text), std::string::npos) << c.what << " " << way << ": " << text;
    }
}

}  // namespace
