// Radiog run as a program on a job file: its G(r) file, pair list and listing,
// G(r) of a super-cell against a direct pair sum, and the failure status and
// message of bad job files, each refused within a short time.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <regex>
#include <string>
#include <vector>

#include "radiog_direct_sum.h"
#include "suite_testing.h"

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

int run_radiog(const std::vector<std::string>& args, std::string& console) {
  suite_testing::in_scratch_dir here;
  const int status = suite_testing::run_program(RADIOG_PROGRAM, args, {.output = "console.txt"});
  console = read_file("console.txt");
  return status;
}

// The r and G(r) columns of an XYDATA file.
void read_xys(const fs::path& file, std::vector<double>& r, std::vector<double>& g) {
  std::istringstream xys(read_file(file));
  std::string line;
  r.clear(), g.clear();
  while (std::getline(xys, line)) {
    std::istringstream values(line);
    double x = 0, y = 0;
    if (values >> x >> y) r.push_back(x), g.push_back(y);
  }
}

// Rock salt: Na at the face-centred positions, Cl shifted by (1/2, 1/2, 1/2).
constexpr double nacl_a = 5.64, nacl_B = 0.5;
const std::string nacl_job =
    "TITLE NaCl\nJOBTYPE X\nPDF_RANGE 0.1 0.01 8.0\nCELL 5.64 5.64 5.64 90 90 90\nSPGR F m -3 m\n"
    "ATOM Na Na 0.0 0.0 0.0 0.5 0.0208333\nATOM Cl Cl 0.5 0.5 0.5 0.5 0.0208333\n";

// The direct pair sum of NaCl (Z = 11 and 17) over the eight atoms of the cubic cell.
double nacl_direct_sum(double r) {
  std::vector<radiog_testing::cubic_atom> cell;
  for (const auto& f : {std::array<double, 3>{0, 0, 0}, {0, 0.5, 0.5}, {0.5, 0, 0.5}, {0.5, 0.5, 0}}) {
    cell.push_back({f[0], f[1], f[2], 11.0});
    cell.push_back({f[0] + 0.5, f[1] + 0.5, f[2] + 0.5, 17.0});
  }
  return radiog_testing::direct_pdf(cell, nacl_a, nacl_B, 8.0, r);
}

TEST(RadiogProgram, CaesiumChlorideJobWritesGofRWithItsPeaksAndDensityLine) {
  constexpr double a = 4.12;
  std::ofstream(suite_testing::scratch_path() / "cscl.cfl")
      << "TITLE CsCl\nJOBTYPE X\nPDF_RANGE 0.1 0.01 8.0\nCELL 4.12 4.12 4.12 90 90 90\nSPGR P m -3 m\n"
         "ATOM Cs Cs 0.0 0.0 0.0 0.5 0.0208333\nATOM Cl Cl 0.5 0.5 0.5 0.5 0.0208333\n";
  std::string console;
  ASSERT_EQ(run_radiog({"cscl"}, console), 0) << console;
  EXPECT_NE(console.find(" => Writing Files: cscl_pairs.lst, cscl.xys, cscl.prf"), std::string::npos) << console;
  for (const char* file : {"cscl_pdf.out", "cscl.prf", "cscl_pairs.lst"})
    EXPECT_TRUE(fs::exists(suite_testing::scratch_path() / file)) << file;
  // The banner, on the console and at the head of the listing: two empty lines, six lines (the
  // credit line of 59 characters), an empty line.
  const std::string stars = "    " + std::string(70, '*');
  const std::string banner = "\n\n" + std::string(22, ' ') + "------ PROGRAM: RADIOG ------\n" + std::string(22, ' ') +
                             "---- Version 0.4 June 2014----\n" + stars +
                             "\n    *          Calculation of PDF patterns from *.CFL files              *\n" + stars +
                             "\n    (Program written by the Quarvel suite developers, 2014)\n\n";
  EXPECT_TRUE(console.starts_with(banner)) << console;
  EXPECT_TRUE(read_file(suite_testing::scratch_path() / "cscl_pdf.out").starts_with(banner));
  EXPECT_EQ(std::string("    (Program written by the Quarvel suite developers, 2014)").size(), 59u);

  // The XYDATA file: header, then r and G(r) columns.
  std::istringstream xys(read_file(suite_testing::scratch_path() / "cscl.xys"));
  std::string line;
  std::vector<double> r, g;
  int npoints = 0;
  while (std::getline(xys, line)) {
    if (line.rfind("NPOINTS:", 0) == 0) npoints = std::stoi(line.substr(8));
    std::istringstream values(line);
    double x = 0, y = 0;
    if (values >> x >> y) r.push_back(x), g.push_back(y);
  }
  ASSERT_EQ(npoints, 791);
  ASSERT_EQ(r.size(), 791u);
  EXPECT_DOUBLE_EQ(r.front(), 0.1);
  EXPECT_NEAR(r.back(), 8.0, 1e-9);

  // Below the shortest distance G(r) is the density line -4 pi rho0 r.
  const double rho0 = 2.0 / (a * a * a);
  for (std::size_t i = 0; r[i] < 2.5; i += 20)
    EXPECT_NEAR(g[i], -4.0 * std::numbers::pi * rho0 * r[i], 2e-4) << "r = " << r[i];
  // The first peak is the Cs-Cl distance a sqrt(3)/2, the second the cell edge.
  auto peak_between = [&](double lo, double hi) {
    std::size_t best = 0;
    for (std::size_t i = 0; i < r.size(); ++i)
      if (r[i] > lo && r[i] < hi && (best == 0 || g[i] > g[best])) best = i;
    return r[best];
  };
  EXPECT_NEAR(peak_between(3.0, 3.9), a * std::sqrt(3.0) / 2.0, 0.011);
  EXPECT_NEAR(peak_between(3.9, 4.5), a, 0.011);

  const std::string pairs = read_file(suite_testing::scratch_path() / "cscl_pairs.lst");
  EXPECT_NE(pairs.find("     1    3.568000"), std::string::npos) << pairs;
}

// The occupancy column of a job file is the site fraction m / M of the
// atom's site times one factor of the file times its chemical occupancy, the
// factor that makes the fullest site full: sites on the 2-fold axis and on
// the inversion centre of C 2/c (m = 4, M = 8) and a partly occupied general
// site give the formula of the cell, and so does the same column halved.
TEST(RadiogProgram, OccupanciesAreTheSiteFractionTimesTheChemicalOccupancy) {
  const std::string head = "TITLE special\nJOBTYPE X\nPDF_RANGE 0.1 0.01 6.0\nCELL 9.75 8.90 5.25 90 105.8 90\n"
                           "SPGR C 2/c\n";
  const char* atoms[] = {"Ca1 Ca 0.0 0.3011 0.25 0.8", "Fe1 Fe 0.25 0.25 0.0 0.55", "Si1 Si 0.287 0.093 0.229 0.47",
                         "O1 O 0.115 0.087 0.142 0.87", "O2 O 0.361 0.251 0.319 1.0", "Na1 Na 0.0 0.8 0.25 1.2"};
  const double occupancy[] = {0.5, 0.5, 1.0, 1.0, 0.5, 0.125};
  for (const double scale : {1.0, 0.5}) {
    SCOPED_TRACE(scale);
    std::ostringstream job;
    job << head;
    for (std::size_t i = 0; i < std::size(atoms); ++i)
      job << "ATOM " << atoms[i] << " " << scale * occupancy[i] << "\n";
    std::ofstream(suite_testing::scratch_path() / "special.cfl") << job.str();
    std::string console;
    ASSERT_EQ(run_radiog({"special"}, console), 0) << console;
    EXPECT_NE(console.find(" => The calculated formula is: Ca4.000Fe4.000Si8.000O12.000Na1.000"), std::string::npos)
        << console;
  }
}

// The occupancies of a job are read on the scale of its fullest site, taken
// as full (the atoms at one position summed), and a factor other than 1 is
// said with that site, on the console and in the listing: lead sulphate as
// m/M, with its lead refined 5 % over its site (the factor 1.05), with the
// chemical occupancies 1.0 on every site (the sites 4c full, O3 on 8d half),
// with its general site written twice full, every occupancy halved (the
// job's own G(r)), caesium chloride and rock salt with 1.0 on each site
// (refused as sites 48 times too full, where they are Cs1 Cl1 and Na4 Cl4),
// caesium chloride with caesium alone so written, and a site shared by two
// atoms. A value is its value within the precision it is typed to:
// fluorapatite, Ca10(PO4)6F2 in P 63/m, with m/M typed to three to six
// decimals (1/3 on 4f for Ca1, 1/6 on 2a for F), in either order of its
// atoms and F written .1667 or 1.667E-01, is full (at four decimals the
// 0.1667 of F, summed digit by digit one real below 0.1667, set the factor
// 1.0002 and made the formula Ca9.998P5.999O23.995F2.000). A negative
// occupancy is refused, naming the atom.
TEST(RadiogProgram, OccupanciesAreReadOnTheScaleOfTheFullestSite) {
  const std::string lead_sulphate = "TITLE PbSO4\nJOBTYPE N\nPDF_RANGE 0.5 0.01 6.0\n"
                                    "CELL 8.46685 5.38953 6.94872 90.0 90.0 90.0\nSPGR P n m a\n";
  const auto atoms = [](const std::string& lead, const std::string& fourc, const std::string& eightd) {
    return "ATOM Pb Pb 0.18738 0.25000 0.16728 1.510 " + lead + "\nATOM S S 0.06480 0.25000 0.68241 0.459 " + fourc +
           "\nATOM O1 O -0.09249 0.25000 0.59558 2.116 " + fourc + "\nATOM O2 O 0.19404 0.25000 0.54368 1.617 " +
           fourc + "\nATOM O3 O 0.08081 0.02706 0.80929 1.432 " + eightd + "\n";
  };
  const auto cubic = [](const char* title, const char* a, const char* group) {
    return std::string("TITLE ") + title + "\nJOBTYPE X\nPDF_RANGE 0.1 0.01 8.0\nCELL " + a + " " + a + " " + a +
           " 90 90 90\nSPGR " + group + "\n";
  };
  const auto factor = [](const char* title, const char* q, const char* site) {
    return std::string(" => Phase 1 ('") + title + "'): The occupancies are the site fraction m/M times " + q +
           " times the chemical occupancy: the fullest site, of " + site + ", is taken as full";
  };
  // fluorapatite with 1/3 and 1/6 typed as given, its atoms as listed or reversed
  const auto apatite = [](const std::string& third, const std::string& sixth, const std::string& half,
                          bool reversed) {
    const std::vector<std::string> atoms = {
        "ATOM Ca1 Ca 0.33333 0.66667 0.00100 0.79 " + third, "ATOM Ca2 Ca -0.00712 0.24227 0.25 0.79 " + half,
        "ATOM P P 0.36895 0.39850 0.25 0.79 " + half,       "ATOM O1 O 0.48500 0.32725 0.25 0.79 " + half,
        "ATOM O2 O 0.46670 0.58837 0.25 0.79 " + half,      "ATOM O3 O 0.25762 0.34175 0.07044 0.79 1.0",
        "ATOM F F 0.0 0.0 0.25 0.79 " + sixth};
    std::string job = "TITLE fluorapatite\nJOBTYPE X\nPDF_RANGE 0.5 0.01 6.0\nCELL 9.3684 9.3684 6.8841 90 90 120\n"
                      "SPGR P 63/m\n";
    for (std::size_t k = 0; k < atoms.size(); ++k) job += atoms[reversed ? atoms.size() - 1 - k : k] + "\n";
    return job;
  };
  const std::string fluorapatite = "Ca10.000P6.000O24.000F2.000", reversed = "F2.000O24.000P6.000Ca10.000";
  const struct {
    const char* what;
    std::string job;
    int status;
    std::string said, note;
  } cases[] = {
      {"fluorapatite to three decimals", apatite("0.333", "0.167", "0.500", false), 0, fluorapatite, ""},
      {"fluorapatite to four decimals", apatite("0.3333", "0.1667", "0.5000", false), 0, fluorapatite, ""},
      {"fluorapatite to four decimals, reversed", apatite("0.3333", "0.1667", "0.5000", true), 0, reversed, ""},
      {"fluorapatite to five decimals", apatite("0.33333", "0.16667", "0.50000", false), 0, fluorapatite, ""},
      {"fluorapatite to six decimals", apatite("0.333333", "0.166667", "0.500000", true), 0, reversed, ""},
      {"fluorapatite, F written .1667", apatite("0.33333", ".1667", "0.5", false), 0, fluorapatite, ""},
      {"fluorapatite, F written 1.667E-01", apatite("0.33333", "1.667E-01", "0.5", false), 0, fluorapatite, ""},
      {"site fractions", lead_sulphate + atoms("0.5", "0.5", "1.0"), 0, "Pb4.000S4.000O16.000", ""},
      {"lead refined 5 % over its site", lead_sulphate + atoms("0.525", "0.5", "1.0"), 0, "Pb4.000S3.810O15.238",
       factor("PbSO4", "1.05000", "Pb")},
      {"chemical occupancies of lead sulphate", lead_sulphate + atoms("1.0", "1.0", "1.0"), 0, "Pb4.000S4.000O12.000",
       factor("PbSO4", "2.00000", "Pb")},
      {"a general site filled twice", lead_sulphate + atoms("0.5", "0.5", "2.0"), 0, "Pb2.000S2.000O12.000",
       factor("PbSO4", "2.00000", "O3")},
      {"every occupancy halved", lead_sulphate + atoms("0.25", "0.25", "0.5"), 0, "Pb4.000S4.000O16.000",
       factor("PbSO4", "0.50000", "Pb")},
      {"caesium chloride with 1.0 on each site",
       cubic("CsCl", "4.12", "P m -3 m") + "ATOM Cs Cs 0.0 0.0 0.0 0.5 1.0\nATOM Cl Cl 0.5 0.5 0.5 0.5 1.0\n", 0,
       "Cs1.000Cl1.000", factor("CsCl", "48.00000", "Cs")},
      {"caesium alone so written",
       cubic("CsCl", "4.12", "P m -3 m") + "ATOM Cs Cs 0.0 0.0 0.0 0.5 1.0\nATOM Cl Cl 0.5 0.5 0.5 0.5 0.020833\n", 0,
       "Cs1.000Cl0.021", factor("CsCl", "48.00000", "Cs")},
      {"rock salt with 1.0 on each site",
       cubic("NaCl", "5.64", "F m -3 m") + "ATOM Na Na 0.0 0.0 0.0 0.5 1.0\nATOM Cl Cl 0.5 0.5 0.5 0.5 1.0\n", 0,
       "Na4.000Cl4.000", factor("NaCl", "48.00000", "Na")},
      {"a site shared by two atoms",
       cubic("NaKCl", "5.64", "F m -3 m") +
           "ATOM Na Na 0.0 0.0 0.0 0.5 0.5\nATOM K K 0.0 0.0 0.0 0.5 0.5\nATOM Cl Cl 0.5 0.5 0.5 0.5 1.0\n",
       0, "Na2.000K2.000Cl4.000", factor("NaKCl", "48.00000", "Na, K")},
      {"a negative occupancy, once taken as the whole site", lead_sulphate + atoms("0.5", "0.5", "-0.5"), 1,
       " => Error in job.cfl, phase 1 (lines 1 to 10): Atom O3 (line 10) has a negative occupancy (the occupancy "
       "-0.50000 on its site of m/M = 8/8), where no site holds less than nothing\n",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(suite_testing::scratch_path() / "job.cfl") << c.job;
    std::string console;
    EXPECT_EQ(run_radiog({"job"}, console), c.status) << console;
    EXPECT_NE(console.find(c.status == 0 ? " => The calculated formula is: " + c.said + "\n" : c.said),
              std::string::npos)
        << console;
    const std::string listing = read_file(suite_testing::scratch_path() / "job_pdf.out");
    if (c.said == fluorapatite || c.said == reversed) {
      // the atoms listed with the occupancies taken: the full sites of Ca1 and F, 1/3 and 1/6
      for (const auto& [label, taken] : {std::pair{"Ca1", "0.33333"}, std::pair{"F", "0.16667"}}) {
        std::smatch row;
        ASSERT_TRUE(std::regex_search(listing, row, std::regex(std::string("\nAtom +") + label + " +[A-Z][a-z]? +(\\S+ +){4}(\\S+)")))
            << label << "\n" << listing;
        EXPECT_EQ(row[2].str(), taken) << label;
      }
    }
    if (!c.note.empty()) {
      EXPECT_NE(console.find(c.note + "\n"), std::string::npos) << console;
      EXPECT_NE(listing.find(c.note + "\n"), std::string::npos) << "the listing holds the note too";
    } else {
      EXPECT_EQ(console.find("The occupancies are "), std::string::npos) << console;
    }
  }
}

// In a job of two phases the factor of each phase's occupancies is said
// within that phase, naming it: on the console after the phase's
// concentration, in the listing under its heading, where the note of phase 2
// came after the formula of phase 1 on the console and before the heading of
// phase 2 in the listing, naming no phase.
TEST(RadiogProgram, TheFactorOfAPhaseIsSaidWithinThatPhase) {
  const std::string cell = "CELL 8.46685 5.38953 6.94872 90.0 90.0 90.0\nSPGR P n m a\n";
  const auto atoms = [](const char* fourc, const char* eightd) {
    return std::string("ATOM Pb Pb 0.18738 0.25 0.16728 1.51 ") + fourc + "\nATOM S S 0.0648 0.25 0.68241 0.459 " +
           fourc + "\nATOM O1 O -0.09249 0.25 0.59558 2.116 " + fourc + "\nATOM O2 O 0.19404 0.25 0.54368 1.617 " +
           fourc + "\nATOM O3 O 0.08081 0.02706 0.80929 1.432 " + eightd + "\n";
  };
  std::ofstream(suite_testing::scratch_path() / "two.cfl")
      << "TITLE two phases\nJOBTYPE N\nPDF_RANGE 0.5 0.01 6.0\nPHASE_1 0.5\nTITLE plain\n" << cell
      << atoms("0.5", "1.0") << "PHASE_2 0.5\nTITLE doubled\n" << cell << atoms("1.0", "2.0");
  std::string console;
  ASSERT_EQ(run_radiog({"two"}, console), 0) << console;
  const std::string note = " => Phase 2 ('doubled'): The occupancies are the site fraction m/M times 2.00000 times "
                           "the chemical occupancy: the fullest site, of Pb, is taken as full\n";
  const std::string listing = read_file(suite_testing::scratch_path() / "two_pdf.out");
  for (const auto& [text, within] : {std::pair{console, std::string(" => Concentration of the phase 'doubled'")},
                                     std::pair{listing, std::string(" ==============> Phase  2 :")}}) {
    const std::size_t at = text.find(note), phase = text.find(within);
    ASSERT_NE(at, std::string::npos) << text;
    ASSERT_NE(phase, std::string::npos) << text;
    EXPECT_GT(at, phase) << text;
    EXPECT_EQ(text.find("The occupancies are"), at + note.find("The occupancies are")) << "said of phase 2 alone";
  }
  const std::size_t formula = console.find(" => The calculated formula is: Pb4.000S4.000O16.000\n");
  EXPECT_LT(formula, console.find(" => Concentration of the phase 'doubled'")) << console;
}

// No result depends on the order of the atoms: lead sulphate with half its
// lead (0.25 on 4c of P n m a), the lead listed first, among the others or
// last, gives the cell contents that gemmi expands from the same job file
// (2 Pb, 4 S, 16 O), and the same G(r). Scaled on the first atom, the lead
// first made the cell Pb4 S8 O32 and G(r) 25 apart from the others.
TEST(RadiogProgram, TheFormulaAndGofRAreThoseOfTheCellWhateverTheOrderOfTheAtoms) {
  if (!suite_testing::have_python_module("gemmi")) GTEST_SKIP() << "python3-gemmi absent";
  const std::string head = "TITLE PbSO4 with half its lead\nJOBTYPE N\nPDF_RANGE 0.5 0.01 10.0\n"
                           "CELL 8.46685 5.38953 6.94872 90.0 90.0 90.0\nSPGR P n m a\n";
  const std::string lead = "ATOM Pb Pb 0.18738 0.25000 0.16728 1.510 0.25\n";
  const std::vector<std::string> others = {"ATOM S S 0.06480 0.25000 0.68241 0.459 0.5\n",
                                           "ATOM O1 O -0.09249 0.25000 0.59558 2.116 0.5\n",
                                           "ATOM O2 O 0.19404 0.25000 0.54368 1.617 0.5\n",
                                           "ATOM O3 O 0.08081 0.02706 0.80929 1.432 1.0\n"};
  // The cell contents of the job's ATOM lines, each occupancy over the site
  // fraction of its own site, as gemmi expands the sites.
  const std::string gemmi_cell = suite_testing::gemmi_cfl_structure + R"(import sys
s, M, atoms, multiplicity = cfl_structure(open(sys.argv[1]).read())
for site, (label, symbol, x, y, z, b, occ) in zip(s.sites, atoms):
    site.element, site.occ = gemmi.Element(symbol), float(occ) * M / multiplicity[label]
contents = {}
for image in s.get_all_unit_cell_sites():
    contents[image.element.name] = contents.get(image.element.name, 0) + image.occ
formula = re.search(r'The calculated formula is: (\S+)', open(sys.argv[1] + '.console').read()).group(1)
amounts = {e: float(n) for e, n in re.findall(r'([A-Z][a-z]?)([0-9.]+)', formula)}
assert all(abs(contents[e] - n) < 1e-6 for e, n in {'Pb': 2, 'S': 4, 'O': 16}.items()), contents
assert set(amounts) == set(contents) and all(abs(amounts[e] - contents[e]) < 1e-3 for e in contents), (formula, contents)
)";
  std::vector<double> r0, g0;
  for (const std::size_t place : {0u, 2u, 4u}) {
    SCOPED_TRACE(place);
    std::vector<std::string> lines = others;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(place), lead);
    std::string job = head;
    for (const std::string& line : lines) job += line;
    const fs::path cfl = suite_testing::scratch_path() / "half.cfl";
    std::ofstream(cfl) << job;
    std::string console;
    ASSERT_EQ(run_radiog({"half"}, console), 0) << console;
    std::ofstream(cfl.string() + ".console") << console;
    EXPECT_EQ(suite_testing::python_check(gemmi_cell, cfl.string()), "");
    std::vector<double> r, g;
    read_xys(suite_testing::scratch_path() / "half.xys", r, g);
    ASSERT_EQ(r.size(), 951u);
    if (r0.empty()) r0 = r, g0 = g;
    for (std::size_t i = 0; i < r.size(); ++i) ASSERT_NEAR(g[i], g0[i], 1e-4) << "r = " << r[i];
  }
}

TEST(RadiogProgram, SuperCellGivesTheGofRAndPairsOfTheCellAndTheDirectPairSum) {
  std::string console;
  std::vector<double> r1, g1, direct;
  std::string pairs1;
  for (const char* supcel : {"", "SUPCEL 2 2 2 N\n", "SUPCEL 3 3 3 N\n"}) {
    std::ofstream(suite_testing::scratch_path() / "nacl.cfl") << nacl_job << supcel;
    ASSERT_EQ(run_radiog({"nacl"}, console), 0) << supcel << console;
    std::vector<double> r, g;
    read_xys(suite_testing::scratch_path() / "nacl.xys", r, g);
    ASSERT_EQ(r.size(), 791u) << supcel;
    if (direct.empty())
      for (const double x : r) direct.push_back(nacl_direct_sum(x));
    double worst = 0.0;
    for (std::size_t i = 0; i < r.size(); ++i) worst = std::max(worst, std::abs(g[i] - direct[i]));
    EXPECT_LT(worst, 2e-3) << supcel;
    const std::string pairs = read_file(suite_testing::scratch_path() / "nacl_pairs.lst");
    if (r1.empty()) {
      r1 = r, g1 = g, pairs1 = pairs;
      // Each Na has 6 Cl neighbours at a/2 and each Cl 6 Na: 48 pairs of the
      // four Na and four Cl of the cell.
      EXPECT_NE(pairs.find("  Na-Cl   "), std::string::npos) << pairs;
      EXPECT_NE(pairs.find("     1    2.820000    0.265010    48"), std::string::npos) << pairs;
    } else {
      for (std::size_t i = 0; i < r.size(); ++i) EXPECT_NEAR(g[i], g1[i], 2e-4) << supcel << " r = " << r[i];
      EXPECT_EQ(pairs, pairs1) << supcel;
    }
  }
}

// The pairs of an atom whose U has no component along their vector (the
// translations along b and c of an atom with U11 alone) would be deltas: they
// are given the narrowest width, that of two atoms of Biso 0.001, and said so;
// G(r) is then the direct sum over the pairs with each width so bounded, and
// every point of the .xys and .prf files a number. In P 4 the same atom (as
// the issue's job gives it) writes numbers too.
TEST(RadiogProgram, APairWithoutDisplacementAlongItIsGivenTheNarrowestWidth) {
  constexpr double pi = std::numbers::pi, U11 = 0.02, a = 5.0, c = 6.0, narrowest = 0.011851624;
  const auto job = [](const char* group, const char* x) {
    return std::string("TITLE flat\nJOBTYPE X\nPDF_RANGE 0.1 0.01 8.0\nCELL 5.0 5.0 6.0 90 90 90\nSPGR ") + group +
           "\nATOM Fe Fe " + x + " 0.5 1.0\nU_IJ 0.02 0 0 0 0 0\n";
  };
  std::string console;
  std::ofstream(suite_testing::scratch_path() / "flat.cfl") << job("P 1", "0 0 0");
  ASSERT_EQ(run_radiog({"flat"}, console), 0) << console;
  const std::string note = " => Note: 8 pairs Fe-Fe are narrower than 0.0119 A (no displacement along the pair, or a "
                           "width factor near 0): G(r) gives them that width";
  EXPECT_NE(console.find(note), std::string::npos) << console;
  EXPECT_NE(read_file(suite_testing::scratch_path() / "flat_pdf.out").find(note), std::string::npos);
  // The translations b, c and b + c, either way, are the eight; along c (6 A) only +c and -c.
  EXPECT_NE(read_file(suite_testing::scratch_path() / "flat_pairs.lst").find("    6.000000    0.011852     2"),
            std::string::npos);

  std::vector<double> r, g;
  read_xys(suite_testing::scratch_path() / "flat.xys", r, g);
  ASSERT_EQ(r.size(), 791u);
  std::vector<double> direct(r.size(), 0.0);
  for (int u = -3; u <= 3; ++u)
    for (int v = -3; v <= 3; ++v)
      for (int w = -3; w <= 3; ++w) {
        const double d = std::sqrt(a * a * (u * u + v * v) + c * c * w * w);
        if (d < 0.1 || d > 8.5) continue;
        const double s2 = 2.0 * U11 * (a * u / d) * (a * u / d);
        const double h = std::max(2.35482 * std::sqrt(s2), narrowest);
        for (std::size_t k = 0; k < r.size(); ++k)
          direct[k] += 0.93943727 / h * std::exp(-2.7725887 / (h * h) * (r[k] - d) * (r[k] - d)) / r[k];
      }
  double largest = 0.0;
  for (std::size_t k = 0; k < r.size(); ++k) {
    direct[k] -= 4.0 * pi / (a * a * c) * r[k];
    largest = std::max(largest, std::abs(direct[k]));
  }
  for (std::size_t k = 0; k < r.size(); ++k) ASSERT_NEAR(g[k], direct[k], 1e-3 * largest) << "r = " << r[k];

  std::ofstream(suite_testing::scratch_path() / "flat.cfl") << job("P 4", "0.1 0.2 0.3");
  ASSERT_EQ(run_radiog({"flat"}, console), 0) << console;
  EXPECT_NE(console.find(" are narrower than 0.0119 A"), std::string::npos) << console;
  // Each data line of the .xys holds r and G(r), of the .prf r, Gobs, sigma and Gcalc: numbers all.
  for (const auto& [file, columns] : {std::pair{"flat.xys", 2}, std::pair{"flat.prf", 4}}) {
    std::istringstream lines(read_file(suite_testing::scratch_path() / file));
    int data = 0;
    for (std::string line; std::getline(lines, line);) {
      if (line.empty() || !(std::isdigit(static_cast<unsigned char>(line[line.find_first_not_of(' ')])))) continue;
      std::istringstream values(line);
      std::vector<double> v;
      for (double x = 0; values >> x;) v.push_back(x);
      ASSERT_EQ(static_cast<int>(v.size()), columns) << file << ": " << line;
      EXPECT_TRUE(values.eof()) << file << ": " << line;
      ++data;
    }
    EXPECT_EQ(data, 791) << file;
  }
}

TEST(RadiogProgram, BadJobFilesAreRefusedNamingTheFileLineAndField) {
  struct bad_case {
    const char* what;
    std::string job, message;
  };
  auto replaced = [](const std::string& from, const std::string& to) {
    std::string job = nacl_job;
    job.replace(job.find(from), from.size(), to);
    return job;
  };
  const bad_case cases[] = {
      {"one byte of garbage", "x", "Error in bad.cfl, phase 1 (lines 1 to 1): Bad Cell Parameters"},
      {"text in the cell", replaced("CELL 5.64 5.64", "CELL 5.64 abc"),
       "Error in bad.cfl, phase 1 (lines 1 to 7): Bad Cell Parameters... line 4: field b: 'abc'"},
      // Only a part of 5.6.4 would read as a number: it is none.
      {"a cell edge written 5.6.4", replaced("CELL 5.64 5.64", "CELL 5.64 5.6.4"),
       "Error in bad.cfl, phase 1 (lines 1 to 7): Bad Cell Parameters... line 4: field b: '5.6.4'"},
      {"a seventh number in the cell", replaced("CELL 5.64 5.64", "CELL 5.64 5.64 5.64"),
       "Error in bad.cfl, phase 1 (lines 1 to 7): Bad Cell Parameters... line 4: 7 numbers where a cell has six"},
      {"an atom coordinate written 0.0.5", replaced("ATOM Na Na 0.0 0.0 0.0", "ATOM Na Na 0.0 0.0.5 0.0"),
       "Error in bad.cfl, phase 1 (lines 1 to 7): Error reading parameters of atom:Na, field y: '0.0.5', line 6"},
      {"a formula amount written 1.2.3", nacl_job + "CHEM_FORM Na1.2.3Cl\n",
       "Error: The chemical formula of phase  1 cannot be used: the amount '1.2.3' is not a number (Na1.2.3Cl)"},
      {"a range written 0.1.5", replaced("0.1 0.01 8.0", "0.1.5 0.01 8.0"),
       "Error in bad.cfl, line 3: PDF_RANGE: Bad real number for item 1 of list input: '0.1.5'"},
      {"an atom line that cannot be read", replaced("ATOM Na Na 0.0 0.0 0.0", "ATOM Na Na abc 0.0 0.0"),
       "Error in bad.cfl, phase 1 (lines 1 to 7): Error reading parameters of atom:Na, field x: 'abc', line 6"},
      // A B that does not read is refused as tabulon refuses it, where it
      // was taken as 0 (then 0.1, with a warning) and the run ended well.
      {"a B that does not read", replaced("ATOM Cl Cl 0.5 0.5 0.5 0.5", "ATOM Cl Cl 0.5 0.5 0.5 abc"),
       "Error in bad.cfl, phase 1 (lines 1 to 7): Error reading parameters of atom:Cl, field Biso: 'abc', line 7"},
      // So is a spin or a charge after the occupancy, where a word there began a note and the run ended well.
      {"a spin that does not read", replaced("ATOM Cl Cl 0.5 0.5 0.5 0.5 0.0208333", "ATOM Cl Cl 0.5 0.5 0.5 0.5 0.0208333 junk"),
       "Error in bad.cfl, phase 1 (lines 1 to 7): Error reading parameters of atom:Cl, field spin: 'junk', line 7"},
      {"no atoms", replaced("ATOM Na Na 0.0 0.0 0.0 0.5 0.0208333\nATOM Cl Cl 0.5 0.5 0.5 0.5 0.0208333\n", ""),
       "Error in bad.cfl, phase 1 (lines 1 to 5): no ATOM lines"},
      {"huge upper limit", replaced("0.01 8.0", "0.01 1e308"), "Error in bad.cfl, line 3: PDF_RANGE: Bad real number (not finite, or beyond range) for item 3 of list input: '1E308'"},
      {"not a number", replaced("0.01 8.0", "nan 8.0"), "Error in bad.cfl, line 3: PDF_RANGE: Bad real number (not finite, or beyond range) for item 2 of list input: 'NAN'"},
      {"upper limit below the lower", replaced("0.1 0.01 8.0", "9.0 0.01 8.0"),
       "Error in bad.cfl, line 3: PDF_RANGE needs 0 <= rmin < rmax and a step dr above 0"},
      {"too many points", replaced("0.01 8.0", "1e-6 8.0"), "Error in bad.cfl, line 3: PDF_RANGE gives more than 1000000 points"},
      {"infinite damping", replaced("JOBTYPE X\n", "JOBTYPE X\nDAMP -inf\n"),
       "Error in bad.cfl, line 3: DAMP: Bad real number (not finite, or beyond range) for item 1 of list input: '-INF'"},
      {"empty super-cell", nacl_job + "SUPCEL 2 0 2 N\n", "Error in bad.cfl, line 8: SUPCEL needs multipliers"},
      {"cell edge of 2^31 - 1", replaced("CELL 5.64", "CELL 2147483647"), "The pairs up to r =    8.00 A in the cell  2.1475E+09  5.6400E+00  5.6400E+00 need 6.50E+19 trials"},
      // A cell that the listing holds, with more pairs up to rmax than a search can make.
      {"pairs beyond the search", replaced("0.01 8.0", "0.01 3000.0"),
       "The pairs up to r = 3000.00 A in the cell  5.6400E+00  5.6400E+00  5.6400E+00 need 1.98E+10 trials"},
      {"radiation", replaced("JOBTYPE X", "JOBTYPE electrons"), "Don't understand the radiation type"},
      // A B that made every pair width infinite, one of no atom, an occupancy
      // that would take the pair weights beyond a real, and an edge whose
      // reciprocal metric is beyond a real.
      {"a Biso of 3.4e38", replaced("ATOM Cl Cl 0.5 0.5 0.5 0.5", "ATOM Cl Cl 0.5 0.5 0.5 3.4e38"),
       "Error in bad.cfl, line 7: ATOM Cl: its Biso, 3.400000E+38, is 1E+06 A2 or more, an rms displacement above "
       "100 A whose pair widths no G(r) resolves"},
      {"a Biso of -10", replaced("ATOM Cl Cl 0.5 0.5 0.5 0.5", "ATOM Cl Cl 0.5 0.5 0.5 -10"),
       "Error in bad.cfl, line 7: ATOM Cl: its Biso, -10.00000, is -10 or less, no value of an atom"},
      // An occupancy of 100 is refused naming its line, before the check of the sites.
      {"an occupancy of 100", replaced("0.0 0.0 0.0 0.5 0.0208333", "0.0 0.0 0.0 0.5 100"),
       "Error in bad.cfl, line 6: ATOM Na: its occupancy, 100.0000, is 100 or more, no occupancy of a site"},
      {"a cell edge of 1e-45", replaced("CELL 5.64", "CELL 1e-45"),
       "Error in bad.cfl, phase 1 (lines 1 to 7): Bad Cell Parameters... line 4: the cell volume or its inverse is "
       "zero or beyond the range of a real"},
  };
  for (const bad_case& c : cases) {
    std::ofstream(suite_testing::scratch_path() / "bad.cfl") << c.job;
    std::string console;
    EXPECT_EQ(run_radiog({"bad"}, console), 1) << c.what << "\n" << console;
    EXPECT_NE(console.find(" => " + c.message), std::string::npos) << c.what << "\n" << console;
    EXPECT_NE(console.find(" => Radiog aborted!"), std::string::npos) << c.what;
    EXPECT_FALSE(fs::exists(suite_testing::scratch_path() / "bad.xys")) << c.what;
    EXPECT_FALSE(fs::exists(suite_testing::scratch_path() / "bad_pairs.lst")) << c.what;
  }
}

TEST(RadiogProgram, MissingJobFileEndsWithItsMessageAndAFailureStatus) {
  std::string console;
  EXPECT_EQ(run_radiog({"absent"}, console), 1);
  EXPECT_NE(console.find(" File: absent.cfl doesn't exist!"), std::string::npos) << console;
  EXPECT_NE(console.find(" => Radiog aborted!"), std::string::npos);
  EXPECT_FALSE(fs::exists(suite_testing::scratch_path() / "absent_pdf.out"));
  // A folder or an empty file in its place is said to be one, not missing.
  fs::create_directories(suite_testing::scratch_path() / "folder.cfl");
  std::ofstream(suite_testing::scratch_path() / "empty.cfl");
  for (const auto& [code, said] : {std::pair{"folder", " File: folder.cfl is a directory!"},
                                   std::pair{"empty", " File: empty.cfl is empty!"}}) {
    EXPECT_EQ(run_radiog({code}, console), 1);
    EXPECT_NE(console.find(said), std::string::npos) << console;
    EXPECT_FALSE(fs::exists(suite_testing::scratch_path() / (std::string(code) + "_pdf.out")));
  }
}

}  // namespace

// A CFL file of the calculator's older form gives its title on a TITL line:
// it is the phase's title, as a TITLE line's is, and is not copied among the
// lines that the fit file passes on.
TEST(RadiogProgram, AnOldCalculatorFilesTitlLineIsThePhaseTitle) {
  std::ofstream(suite_testing::scratch_path() / "old.cfl") << "TITL SrTiO3 test\n"
      "!  Automatically generated CFL file (tabulon): Occ is the site occupation factor, m/M for a full site\n"
      "CELL   3.905347 3.905347 3.905347   90.000   90.000   90.000\nSPGR P m -3 m\n"
      "ATOM    Sr1    Sr  0.00000  0.00000  0.00000  0.55000 0.020833334\n"
      "ATOM    Ti1    Ti  0.50000  0.50000  0.50000  0.35000 0.020833334\n"
      "ATOM     O1     O  0.50000  0.50000  0.00000  0.60000  0.05625\n";
  std::string console;
  ASSERT_EQ(run_radiog({"old"}, console), 0) << console;
  EXPECT_NE(console.find(" => Concentration of the phase 'SrTiO3 test'"), std::string::npos) << console;
  const std::string fit = read_file(suite_testing::scratch_path() / "old.prf");
  EXPECT_NE(fit.find("Pairs file for phase 'SrTiO3 test'"), std::string::npos) << fit.substr(0, 400);
  EXPECT_EQ(fit.find("TITL SrTiO3"), std::string::npos) << fit.substr(0, 400);
}
