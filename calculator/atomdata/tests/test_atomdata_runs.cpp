// The element data of a formula, through the calculator run on a keyword
// file: every symbol is looked up in the calculator's own atomic data table
// (its symbols, LW for element 103, and its atomic weights), a refused symbol
// leaves nothing of the formula before it, an element without tabulated
// cross sections gives no absorption coefficient rather than a wrong one, and
// MENDEL refuses a symbol that no element bears and a number that is no atomic
// number; counts of thousands fit the listings, the formula and the results
// CIF up to 99999.99, and WRITE_CHEM, and larger counts are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "suite_testing.h"
#include "tabulon_runs.h"

namespace {

using suite_testing::read_file;

std::string run_on(const std::string& keyword_lines) {
  std::ofstream("job.cfl") << keyword_lines;
  std::system(("env -u TABULON HOME=\"$PWD\" " + std::string(TABULON_PROGRAM) + " job.cfl < /dev/null > run.txt 2>&1").c_str());
  return suite_testing::read_file("run.txt");
}

int count_of(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++n;
  return n;
}

TEST(AtomdataRuns, FormulasTakeTheCalculatorsTable) {
  const std::string cell = "CELL 10 10 10 90 90 90\nWAVE 0.70930\nZ 4\n";
  const struct {
    const char* name;
    std::string lines;
    std::vector<std::string> said, not_said, cif = {};  // cif: lines of tabulon.cif
  } cases[] = {
      // 207.2 + 32.06 + 4 x 15.9994 of the table (the current weights give 303.27).
      {"weights of the table", cell + "CHEM Pb S O4\n", {"  >> Molecular weight:   303.26\n"}, {"incorrect atomic symbol"}},
      {"element 103 is LW", cell + "CHEM LW O2\n", {"  >> Molecular weight:   292.00\n"}, {"incorrect atomic symbol"}},
      {"no LR in the table", cell + "CHEM LR O2\n", {"   !!! LR: incorrect atomic symbol !!\n"}, {"  >> Molecular weight:   "}},
      {"deuterium", cell + "CHEM C6 D6\n", {"  >> Molecular weight:    84.15\n"}, {"incorrect atomic symbol"}},
      // The second formula, refused for its first symbol, keeps nothing of the first.
      {"refused symbol after a formula", cell + "CHEM Fe2 O3\nCHEM Xx2 O3\n",
       {"   !!! XX: incorrect atomic symbol !!\n", "  >> Molecular weight: unknown (the formula holds an element that is not known)\n"},
       {}},
      {"every refused symbol said", cell + "CHEM Qq Xx2 O3\n",
       {"   !!! QQ: incorrect atomic symbol !!\n", "   !!! XX: incorrect atomic symbol !!\n"}, {"  >> Molecular weight:   "}},
      // Counts and a weight wider than their columns take a column more, where
      // they were asterisks or ran into the number before them; a count of 1000
      // or more is written whole in the formula, where it was "?" and the
      // results CIF had no weight.
      {"counts of thousands", "ACTA\nCELL 100 100 100 90 90 90\nWAVE 0.70930\nZ 4\nCHEM C10000 H2000.5 O12\n",
       {"  >> Molecular formula:  C10000 H2000.5 O12\n", "  >> Molecular weight: 122318.30\n",
        "       C       6            12.0110           10000.00           83.25           98.19\n",
        "       H       1             1.0079           2000.50           16.65            1.65\n",
        "       O       8            15.9994            12.00            0.10            0.16\n",
        "\n    C            6 40000.00                11.700\n", "\n    H            1 8002.00                 0.624\n",
        "   >> F000 = 248386.0\n"},
       {"weight: ***", "           ******           "},
       {"\n_chemical_formula_sum                  'C10000 H2000.5 O12'\n",
        "\n_chemical_formula_weight                 122318.30\n", "\n_exptl_crystal_F_000                          248386.0\n"}},
      // A count is below 100000, two decimals in eight characters; a larger
      // one, or one whose weight a real cannot hold, is refused as the line
      // is read, before any of it is listed.
      {"the largest count", "ACTA\nCELL 100 100 100 90 90 90\nWAVE 0.70930\nZ 1\nCHEM C99999.99 H2\n",
       {"  >> Molecular formula:  C99999.99 H2\n",
        "       C       6            12.0110           99999.99          100.00          100.00\n"},
       {"is no count", "weight: ***", "           ******"},
       {"\n_chemical_formula_sum                  'C99999.99 H2'\n"}},
      // WRITE_CHEM lists a weight or a number of electrons too wide for its column in a wider one.
      {"WRITE_CHEM of a wide weight", "CELL 100 100 100 90 90 90\nZ 1\nCHEM C9000\nWRITE_CHEM\n",
       {"  . weight                                      : 108099.00\n"}, {": ***"}},
      {"WRITE_CHEM of wide counts", "CELL 100 100 100 90 90 90\nZ 1\nCHEM U99999\nWRITE_CHEM\n",
       {"  . weight                                      : 23802662.00\n",
        "  . total number of electrons in the molecule   : 9199908\n"},
       {": ***"}},
      // A content of more than 10 atoms per A3 of the cell is kept, its weight
      // computed, but gives no density nor absorption: not those of the content before it.
      {"a content the cell does not hold", "CELL 10 10 10 90 90 90\nWAVE 0.70930\nZ 1\nCONT C 24 H 40\nCONT C 1200 H 20000\nWRITE_CHEM\n",
       {"  >> Density (g/cm3)    =     0.546\n",
        "  !! The cell content of H, 20000.00 atoms, is no count of atoms in a cell of 1000.00 A3: no atomic density, "
        "density or absorption !!\n",
        "  . formula                                     : C1200 H20000\n",
        "  . weight                                      : 34571.20\n"},
       {"  . density "}},
      {"a count of 100000", cell + "CHEM C100000 H2\n",
       {", line 4, field 1 (C): \"100000\" is no count of atoms per formula unit: a number from 0 to 99999.99\n"},
       {"  >> Molecular weight: ", "The cell content of C"}},
      {"a count of 3.4e38", cell + "CHEM C3.4e38 H2\n",
       {", line 4, field 1 (C): \"3.4E38\" is no count of atoms per formula unit: a number from 0 to 99999.99\n"},
       {"Infinity", "Inf", "NaN", "  >> Molecular weight: ", "The cell content of C"}},
  };
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    const std::string out = run_on(c.lines);
    for (const std::string& s : c.said) EXPECT_NE(out.find(s), std::string::npos) << c.name << ": " << s << "\n" << out;
    for (const std::string& s : c.not_said) EXPECT_EQ(out.find(s), std::string::npos) << c.name << ": " << s;
    const std::string cif = c.cif.empty() ? "" : suite_testing::read_file("tabulon.cif");
    for (const std::string& s : c.cif) EXPECT_NE(cif.find(s), std::string::npos) << c.name << ": " << s << "\n" << cif;
  }
  // Fe2 O3 is computed once, and its weight is not given to the refused formula.
  suite_testing::in_scratch_dir here;
  EXPECT_EQ(count_of(run_on(cell + "CHEM Fe2 O3\nCHEM Xx2 O3\n"), "  >> Molecular weight:   159.69\n"), 1);
}

// Einsteinium has no X-ray cross sections in the table (-1: not tabulated),
// berkelium no neutron data: the coefficient is not computed, and says why.
TEST(AtomdataRuns, AnElementWithoutCrossSectionsGivesNoCoefficient) {
  const std::string cell = "CELL 10 10 10 90 90 90\nZ 1\n";
  const struct {
    const char* name;
    std::string lines;
    const char* said;
    int coefficients;
  } cases[] = {
      {"X-rays, Mo", cell + "BEAM XMO\nCHEM Es O\n", "  !! Es: no X-ray cross section for Ka_Mo in the table", 0},
      {"X-rays, every anode", cell + "WAVE 1.2\nCHEM Es O\n", "  !! Es: no X-ray cross section for Ka_Cr in the table", 0},
      {"neutrons", cell + "BEAM NEUTRONS\nWAVE 1.5\nCHEM Bk O2\n", "  !! Bk: no neutron scattering data in the table", 0},
      {"tabulated", cell + "BEAM XMO\nCHEM Pb O\n", "   > mu:  ", 1},
  };
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    const std::string out = run_on(c.lines);
    EXPECT_NE(out.find(c.said), std::string::npos) << c.name << "\n" << out;
    EXPECT_EQ(count_of(out, "   > mu:  "), c.coefficients) << c.name << "\n" << out;
    EXPECT_EQ(out.find("-0."), std::string::npos) << c.name;
  }
}

// A wavelength that is no anode line, with no beam declared, lists the seven
// anodes and gives the results CIF the mu of the nearest, said naming it; a
// declared X-ray beam takes Mo, said too. Silicon, 8 atoms in a = 5.431 A:
// 15.481 cm-1 for Mo, 148.32 for Cu. The CIF's mu was written without a word.
TEST(AtomdataRuns, AWavelengthNoAnodeLineSaysWhoseMuTheResultsTake) {
  const std::string silicon = "CELL 5.431 5.431 5.431 90 90 90\nZUNIT 8\nCHEM Si\n";
  const struct {
    std::string lines;
    const char* said;
    const char* mu;  // in mm-1
    int anodes;
  } cases[] = {
      {"ACTA\nWAVE 1.00000\n" + silicon,
       "           the results CIF takes the mu of the nearest anode line, Ka_Mo (   0.70932 A) !!\n", "1.548", 7},
      {"ACTA\nWAVE 1.3\n" + silicon,
       "           the results CIF takes the mu of the nearest anode line, Ka_Cu (   1.54060 A) !!\n", "14.832", 7},
      {"ACTA\nWAVE 1.00000\nBEAM XRAYS\n" + silicon, "           Molybdenum wavelength values will be used !!\n", "1.548", 1},
  };
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    const std::string out = run_on(c.lines);
    const std::string wave = c.lines.substr(c.lines.find("WAVE 1.") + 5, 3);
    EXPECT_NE(out.find("          !! Xrays cross section are not tabulated for the current wavelength (   " + wave + "0000 A)\n"),
              std::string::npos) << c.lines << out;
    EXPECT_NE(out.find(c.said), std::string::npos) << c.lines << out;
    const std::string cif = suite_testing::read_file("tabulon.cif");
    const std::size_t at = cif.find("\n_exptl_absorpt_coefficient_mu ");
    ASSERT_NE(at, std::string::npos) << c.lines << cif;
    const std::string line = cif.substr(at + 1, cif.find('\n', at + 1) - at - 1);
    EXPECT_EQ(line.substr(line.find_last_of(' ') + 1), c.mu) << c.lines << cif;
    EXPECT_EQ(count_of(out, "----  Wavelength Ka_"), c.anodes) << c.lines;
  }
  // With no results CIF nothing is said of one.
  suite_testing::in_scratch_dir here;
  EXPECT_EQ(run_on("WAVE 1.00000\n" + silicon).find("the results CIF takes"), std::string::npos);
}

// A formula and its Z give one F(000) and one absorption coefficient in the
// results CIF whichever comes first, in a keyword file or typed: F(000) of
// four PbSO4 is 4 x (82 + 16 + 4 x 8) = 520 electrons.
TEST(AtomdataRuns, FormulaAndZGiveOneContentInEitherOrder) {
  const std::string cell = "ACTA\nCELL 8.4800 5.3970 6.9580 90 90 90\nSPGR P n m a\nWAVE 0.71073\n";
  auto item = [](const std::string& cif, const std::string& name) {
    const std::size_t at = cif.find("\n" + name + " ");
    if (at == std::string::npos) return std::string("none");
    const std::string line = cif.substr(at + 1, cif.find('\n', at + 1) - at - 1);
    return line.substr(line.find_last_of(' ') + 1);
  };
  for (const char* order : {"CHEM Pb S O4\nZUNIT 4\n", "ZUNIT 4\nCHEM Pb S O4\n"}) {
    for (const bool typed : {false, true}) {
      suite_testing::in_scratch_dir here;
      if (typed) {
        std::ofstream("typed.txt") << "1\n" << cell << order << "END\n0\n";
        std::system(("env -u TABULON HOME=\"$PWD\" " + std::string(TABULON_PROGRAM) + " < typed.txt > run.txt 2>&1").c_str());
      } else {
        run_on(cell + order);
      }
      const std::string cif = suite_testing::read_file("tabulon.cif");
      EXPECT_EQ(item(cif, "_exptl_crystal_F_000"), "520.0") << order << typed << cif;
      EXPECT_EQ(item(cif, "_exptl_absorpt_coefficient_mu"), "53.465") << order << typed << cif;
    }
  }
}

// The cell, the wavelength, the formula and its Z give one density, F(000)
// and absorption coefficient in the results CIF in every order of their
// lines, run line by line or read whole, for X-rays and for neutrons: a
// formula given before the wavelength waits for it, and one before the cell
// or a Z after it follows them. Four PbSO4 in 318.44 A3: F(000) = 4 x (82 +
// 16 + 4 x 8) = 520, mu(Mo) = 53.465 mm-1; with neutrons of 1.5406 A the
// cross sections of the table (Pb 11.115 + 0.003 + 0.171 x 2200/2565.2, S
// 1.019 + 0.007 + 0.530 x 2200/2565.2, O 4.232 barns) give 0.0373 mm-1.
// The formula given before the wavelength of neutrons failed the run, and
// the results CIF kept the F(000) of one formula unit, or no coefficient.
TEST(AtomdataRuns, ContentGivesOneResultInEveryOrderOfItsLines) {
  auto item = [](const std::string& cif, const std::string& name) {
    const std::size_t at = cif.find("\n" + name + " ");
    if (at == std::string::npos) return std::string("none");
    const std::string line = cif.substr(at + 1, cif.find('\n', at + 1) - at - 1);
    return line.substr(line.find_last_of(' ') + 1);
  };
  const struct {
    const char* beam;
    const char* wave;
    const char* F000;
    const char* mu;
  } beams[] = {{"", "WAVE 0.71073\n", "520.0", "53.465"}, {"BEAM NEUTRONS\n", "WAVE 1.5406\n", "?", "0.037"}};
  for (const auto& b : beams) {
    std::vector<std::string> lines = {"CELL 8.4800 5.3970 6.9580 90 90 90\n", b.wave, "CHEM Pb S O4\n", "ZUNIT 4\n"};
    std::sort(lines.begin(), lines.end());
    do {
      std::string order;
      for (const std::string& l : lines) order += l;
      for (const char* file : {"job.cfl", "job.txt"}) {
        suite_testing::in_scratch_dir here;
        tabulon_runs::empty_folder();
        std::ofstream(file) << "ACTA\n" << b.beam << order;
        EXPECT_EQ(tabulon_runs::run_tabulon({file}), 0) << file << "\n" << b.beam << order << read_file("screen.txt");
        const std::string cif = read_file("tabulon.cif");
        EXPECT_EQ(item(cif, "_exptl_crystal_F_000"), b.F000) << file << "\n" << b.beam << order << cif;
        EXPECT_EQ(item(cif, "_exptl_absorpt_coefficient_mu"), b.mu) << file << "\n" << b.beam << order << cif;
        EXPECT_EQ(item(cif, "_exptl_crystal_density_diffrn"), "6.326") << file << "\n" << b.beam << order << cif;
      }
    } while (std::next_permutation(lines.begin(), lines.end()));
  }
  // MU asks for the coefficient: without a wavelength of neutrons it fails,
  // said; the formula alone says that its coefficient waits for one.
  suite_testing::in_scratch_dir here;
  const std::string crystal = "CELL 8.48 5.397 6.958 90 90 90\nBEAM NEUTRONS\nCHEM Pb S O4\nZUNIT 4\n";
  for (const bool mu : {false, true}) {
    std::ofstream("n.cfl") << crystal << (mu ? "MU\n" : "");
    EXPECT_EQ(tabulon_runs::run_tabulon({"n.cfl"}), mu ? 1 : 0) << read_file("screen.txt");
    const std::string screen = read_file("screen.txt");
    EXPECT_EQ(count_of(screen, "  > The neutron absorption coefficient needs a wavelength: it is computed once WAVE gives one\n"), 1)
        << screen;
    EXPECT_EQ(count_of(screen, " Wavelength value of incident beam is mandatory for a absorption coefficient calculation."),
              mu ? 1 : 0)
        << screen;
  }
}

// MENDEL on a symbol that no element bears, or on a number that is no atomic
// number, says so, lists nothing, and the run fails (0 ends the list without
// a word).
TEST(AtomdataRuns, MendelOfAnUnknownElementFails) {
  const struct {
    const char* arguments;
    const char* said;
  } cases[] = {{"XX FE", "XX: unknown element, neither a chemical symbol of the table nor an atomic number !!"},
               {"99", "99: incorrect atomic number !!"}};
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    std::ofstream("job.cfl") << "MENDEL " << c.arguments << "\n";
    const int status = std::system(
        ("env -u TABULON HOME=\"$PWD\" " + std::string(TABULON_PROGRAM) + " job.cfl < /dev/null > run.txt 2>&1").c_str());
    EXPECT_NE(status, 0) << c.arguments;
    const std::string out = suite_testing::read_file("run.txt");
    EXPECT_NE(out.find(std::string("\n   \n     !!! ") + c.said + "\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("Atomic features"), std::string::npos) << out;
  }
}

}  // namespace

namespace {

// The neutron values of the element table, as DATA_NEUTRONS lists them: the
// published values by element (b in 10^-12 cm, cross sections in barns).
TEST(AtomdataRuns, NeutronTableOfTheElements) {
  suite_testing::in_scratch_dir here;
  const std::string out = run_on("DATA_NEUTRONS\n");
  for (const char* row : {"     10     NE                    0.45660        0.00800        0.00390\n",
                          "     24     CR                    0.36350        1.83700        3.05000\n",
                          "     32     GE                    0.81850        0.17000        2.20000\n",
                          "     64     GD                    0.65000        0.00000    49700.00000\n",
                          "     72     HF                    0.77700        2.60000       74.00000\n",
                          "     88     RA                    1.00000        0.00000       12.80000\n",
                          "     94     PU                    1.41000        0.00000      558.00000\n"})
    EXPECT_NE(out.find(row), std::string::npos) << row << out;
  // Every element of the X-ray listing, neptunium to curium too, has its values.
  const std::string xrays = run_on("DATA_XRAYS\n");
  EXPECT_NE(xrays.find("     93     NP"), std::string::npos) << xrays;
  EXPECT_EQ(xrays.find("-1.00000"), std::string::npos) << xrays;
}

}  // namespace
