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
#include <cstdio>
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
       {", line 4, field 1 (C): \"3.4e38\" is no count of atoms per formula unit: a number from 0 to 99999.99\n"},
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
  // said; the formula alone says that its coefficient waits for one, and
  // says it again for the cell content its Z gives.
  suite_testing::in_scratch_dir here;
  const std::string crystal = "CELL 8.48 5.397 6.958 90 90 90\nBEAM NEUTRONS\nCHEM Pb S O4\nZUNIT 4\n";
  for (const bool mu : {false, true}) {
    std::ofstream("n.cfl") << crystal << (mu ? "MU\n" : "");
    EXPECT_EQ(tabulon_runs::run_tabulon({"n.cfl"}), mu ? 1 : 0) << read_file("screen.txt");
    const std::string screen = read_file("screen.txt");
    EXPECT_EQ(count_of(screen, "  > The neutron absorption coefficient needs a wavelength: it is computed once WAVE gives one\n"), 2)
        << screen;
    EXPECT_EQ(count_of(screen, " Wavelength value of incident beam is mandatory for a absorption coefficient calculation."),
              mu ? 1 : 0)
        << screen;
  }
}

// The absorption coefficient of a content is listed once what it needs is
// known, whichever line gives that last: a wavelength, a cell, a beam or a Z
// after the content. The coefficient listed last, its transmissions and its
// F(000) are the ones of the results CIF (mu there in mm-1), and the same in
// a keyword file run line by line, typed at the prompt or read whole.
// Silicon, 8 atoms in a = 5.431 A (N = 0.049940e24 cm-3). Neutrons of
// 1.798 A, v = h/(m_n lambda) = 2200.24 m/s, with Sears' b = 4.1491 fm,
// sigma_inc 0.004 and sigma_abs 0.171 barns at 2200 m/s: 4 pi b^2 + 0.004 +
// 0.171 x 2200/2200.24 = 2.33826 barns, mu = 0.116773 cm-1 (periodictable's
// neutron_scattering for Si of that density gives 0.11676). X-rays, Cu
// K-alpha, 2970 barns: mu = 148.322 cm-1, F(000) = 8 x 14 = 112; through
// 0.1 and 0.3 mm, exp(-14.8322 x 0.1) = 0.2269 and exp(-14.8322 x 0.3) =
// 0.0117. Run line by line the neutron coefficient was never listed after
// its WAVE line, the results CIF held the Cu coefficient of a listed Mo one,
// an X-ray F(000) after the beam became neutrons, and a Z or crystal size
// typed after the formula a coefficient or transmissions never listed, or,
// opened by ACTA after them, none; a neutron beam declared after its
// wavelength kept it on the Co line (0.11673 cm-1 from 1.789 A), and an
// X-ray beam after a neutron one gave the CIF the Co line for the
// wavelength given; an X-ray beam declared after the content at 1.5 A left
// the seven anode lines and the CIF's Cu coefficient, 14.832 mm-1, where read
// whole it took the Mo line.
TEST(AtomdataRuns, AbsorptionIsListedAsTheResultsFileTakesItInEveryWayOfGivingTheLines) {
  const std::string cell = "CELL 5.431 5.431 5.431 90 90 90\n";
  const struct {
    std::string lines;
    const char* mu;  // the last listed, cm-1
    const char* mu_cif;
    const char* F000;
    const char* T_min;
  } cases[] = {
      {"ACTA\nBEAM NEUTRONS\n" + cell + "CONT Si 8\nWAVE 1.798\n", "0.11677", "0.012", "none", "none"},
      {"ACTA\nBEAM NEUTRONS\nWAVE 1.798\nCONT Si 8\n" + cell, "0.11677", "0.012", "none", "none"},
      {"ACTA\nBEAM NEUTRONS\n" + cell + "CHEM Si\nZUNIT 8\nWAVE 1.798\n", "0.11677", "0.012", "?", "none"},
      {"ACTA\n" + cell + "WAVE 1.798\nCONT Si 8\nBEAM NEUTRONS\n", "0.11677", "0.012", "none", "none"},
      {"ACTA\nBEAM XRAYS\n" + cell + "CONT Si 8\nWAVE 1.5406\n", "148.32249", "14.832", "112.0", "none"},
      {"ACTA\nWAVE 1.5406\n" + cell + "CHEM Si\nZUNIT 8\n", "148.32249", "14.832", "112.0", "none"},
      {"ACTA\n" + cell + "WAVE 1.5406\nCONT Si 8\nSIZE 0.3 0.2 0.1\n", "148.32249", "14.832", "112.0", "0.012"},
      {cell + "WAVE 1.5406\nCONT Si 8\nSIZE 0.3 0.2 0.1\nACTA\n", "148.32249", "14.832", "112.0", "0.012"},
      // X-rays after the neutrons: 1.798 A takes the Co line, 4550 barns, and the CIF the wavelength as given.
      {"ACTA\nBEAM NEUTRONS\n" + cell + "CONT Si 8\nWAVE 1.798\nBEAM X\n", "227.22807", "22.723", "112.0", "none"},
      // X-rays declared after a content at 1.5 A, no anode line: the Mo cross
      // section, 310 barns (8 x 310 / 160.19 A3), in place of the seven lines.
      {"ACTA\n" + cell + "WAVE 1.5\nCONT Si 8\nBEAM XRAYS\n", "15.48147", "1.548", "112.0", "none"},
      {"ACTA\n" + cell + "WAVE 1.5\nCHEM Si\nZUNIT 8\nBEAM XRAYS\n", "15.48147", "1.548", "112.0", "none"},
  };
  auto item = [](const std::string& cif, const std::string& name) {
    const std::size_t at = cif.find("\n" + name + " ");
    if (at == std::string::npos) return std::string("none");
    const std::string line = cif.substr(at + 1, cif.find('\n', at + 1) - at - 1);
    return line.substr(line.find_last_of(' ') + 1);
  };
  // The last line holding a text, from it on, without the blanks before the number.
  auto last = [](const std::string& out, const std::string& text) {
    const std::size_t at = out.rfind(text);
    if (at == std::string::npos) return std::string("none");
    std::string rest = out.substr(at + text.size(), out.find('\n', at) - at - text.size());
    return rest.substr(rest.find_first_not_of(' '));
  };
  for (const auto& c : cases) {
    std::string whole;  // the listing's results of the file read whole
    for (const char* way : {"job.cfl", "typed", "job.txt"}) {
      suite_testing::in_scratch_dir here;
      const std::string typed = way == std::string("typed") ? "1\n" + c.lines + "END\n0\n" : "";
      if (typed.empty()) std::ofstream(way) << c.lines;
      EXPECT_EQ(tabulon_runs::run_tabulon(typed.empty() ? std::vector<std::string>{way} : std::vector<std::string>{}, typed),
                0)
          << way << "\n" << c.lines << read_file("screen.txt");
      const std::string screen = read_file("screen.txt"), cif = read_file("tabulon.cif");
      // The last calculation listed.
      const std::size_t calculation = screen.rfind("Absorption coefficient calculation  (mu)");
      ASSERT_NE(calculation, std::string::npos) << way << "\n" << c.lines << screen;
      const std::string out = screen.substr(calculation);
      const std::string listed = last(out, "   > mu:   ");
      EXPECT_EQ(listed, std::string(c.mu) + " cm-1") << way << "\n" << c.lines << out;
      EXPECT_EQ(item(cif, "_exptl_absorpt_coefficient_mu"), c.mu_cif) << way << "\n" << c.lines << cif;
      EXPECT_EQ(item(cif, "_exptl_crystal_F_000"), c.F000) << way << "\n" << c.lines << cif;
      EXPECT_EQ(item(cif, "_exptl_absorpt_correction_T_min"), c.T_min) << way << "\n" << c.lines << cif;
      // The CIF gives the wavelength as WAVE gave it.
      const std::string wave = c.lines.substr(c.lines.find("WAVE ") + 5, c.lines.find('\n', c.lines.find("WAVE ")) - c.lines.find("WAVE ") - 5);
      char given[16];
      std::snprintf(given, sizeof given, "%.5f", std::stod(wave));
      EXPECT_EQ(item(cif, "_diffrn_radiation_wavelength"), given) << way << "\n" << c.lines << cif;
      const std::string results = listed + "|" + last(out, ">> F000 =") + "|" + last(out, "Min of transmission") + "|" +
                                  last(out, "Max of transmission");
      if (whole.empty()) whole = results;
      EXPECT_EQ(results, whole) << way << "\n" << c.lines << out;
    }
  }
}

// The content of a SHELX file (SFAC and UNIT) or of a CIF (its formula and
// Z), with the cell and the wavelength of the file, gives its F(000) and
// absorption coefficient in a keyword file run line by line and at the
// prompt as read whole. The file's wavelength takes the anode line it lies
// on, whatever the file: the SHELX file at 0.71073 A the Mo line,
// 8 x 310 / 160.19 A3 = 15.481 cm-1 (where it listed the seven anode lines),
// at 1.54060 A with X-rays declared the Cu line, 8 x 2970 / 160.19 A3 =
// 148.32 cm-1 (where it fell back on Mo's 15.481 as "not tabulated"), the
// CIF at 1.54056 A the Cu line. Run line by line, a WAVE line before the
// file gives way to the file's wavelength, and a WAVE or BEAM line after it
// wins. Read whole, the order of the lines does not matter: the WAVE or BEAM
// line wins wherever it stands, and the file's wavelength not taken is said
// as given: Co 8 x 4550 / 160.19 A3 = 227.23 cm-1, neutrons of 1.798 A
// 8 x (2.163 + 0.004 + 0.171) / 160.19 A3 = 0.11677 cm-1, where before the
// file the line was replaced by the file's wavelength without a word.
TEST(AtomdataRuns, AStructureFileGivesItsAbsorptionInEveryWayOfGivingTheLines) {
  const std::string ins = "TITL si\nCELL 0.71073 5.431 5.431 5.431 90 90 90\nZERR 8 0.001 0.001 0.001 0 0 0\n"
                          "LATT 4\nSYMM -X,-Y,Z\nSFAC SI\nUNIT 8\nSI1 1 0 0 0 10.04167 0.01\nEND\n";
  std::string ins_cu = ins;
  ins_cu.replace(ins_cu.find("0.71073"), 7, "1.54060");
  const std::string cif = "data_si\n_cell_length_a 5.431\n_cell_length_b 5.431\n_cell_length_c 5.431\n"
                          "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n_cell_formula_units_Z 8\n"
                          "_chemical_formula_sum 'Si'\n_diffrn_radiation_wavelength 1.54056\n"
                          "_space_group_name_H-M_alt 'F d -3 m'\nloop_\n_atom_site_label\n_atom_site_type_symbol\n"
                          "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\nSi1 Si 0 0 0\n";
  struct Result {
    const char* mu;  // cm-1
    const char* mu_cif;
    const char* wavelength;  // of the results CIF
  };
  const struct {
    const char* lines;
    Result by_line;                     // a .cfl file run line by line, and the prompt
    Result whole;                       // the same lines read whole
    const char* not_taken = nullptr;    // what the file read whole says it does not take
  } cases[] = {
      {"ACTA\nREAD_INS si.ins\n", {"15.48147", "1.548", "0.71073"}, {"15.48147", "1.548", "0.71073"}},
      {"ACTA\nREAD_CIF si.cif\n", {"148.32248", "14.832", "1.54056"}, {"148.32248", "14.832", "1.54056"}},
      {"ACTA\nBEAM XRAYS\nREAD_INS sicu.ins\n", {"148.32248", "14.832", "1.54060"}, {"148.32248", "14.832", "1.54060"}},
      {"ACTA\nREAD_INS sicu.ins\nBEAM XRAYS\n", {"148.32248", "14.832", "1.54060"}, {"148.32248", "14.832", "1.54060"}},
      {"ACTA\nWAVE 1.54060\nREAD_INS si.ins\n", {"15.48147", "1.548", "0.71073"}, {"148.32248", "14.832", "1.54060"},
       "The wavelength of si.ins, 0.71073 A, is not taken: the 1.54060 A of job.txt, line 2 is kept"},
      {"ACTA\nWAVE 1.54060\nREAD_CIF si.cif\n", {"148.32248", "14.832", "1.54056"}, {"148.32248", "14.832", "1.54060"},
       "The wavelength of si.cif, 1.54056 A, is not taken: the 1.54060 A of job.txt, line 2 is kept"},
      {"ACTA\nWAVE 1.798\nREAD_CIF si.cif\n", {"148.32248", "14.832", "1.54056"}, {"227.22804", "22.723", "1.79800"},
       "The wavelength of si.cif, 1.54056 A, is not taken: the 1.79800 A of job.txt, line 2 is kept"},
      {"ACTA\nREAD_CIF si.cif\nWAVE 1.798\n", {"227.22804", "22.723", "1.79800"}, {"227.22804", "22.723", "1.79800"},
       "The wavelength of si.cif, 1.54056 A, is not taken: the 1.79800 A of job.txt, line 3 is kept"},
      {"ACTA\nBEAM NEUTRONS 1.798\nREAD_CIF si.cif\n", {"0.11555", "0.012", "1.54056"}, {"0.11677", "0.012", "1.79800"},
       "The wavelength of si.cif, 1.54056 A, is not taken: the 1.79800 A of job.txt, line 2 is kept"},
      {"ACTA\nREAD_CIF si.cif\nBEAM NEUTRONS 1.798\n", {"0.11677", "0.012", "1.79800"}, {"0.11677", "0.012", "1.79800"},
       "The wavelength of si.cif, 1.54056 A, is not taken: the 1.79800 A of job.txt, line 3 is kept"},
      {"ACTA\nREAD_CIF si.cif\nBEAM NEUTRONS\nWAVE 1.798\n", {"0.11677", "0.012", "1.79800"},
       {"0.11677", "0.012", "1.79800"},
       "The wavelength of si.cif, 1.54056 A, is not taken: the 1.79800 A of job.txt, line 4 is kept"},
      {"ACTA\nREAD_INS si.ins\nWAVE 1.54060\n", {"148.32248", "14.832", "1.54060"}, {"148.32248", "14.832", "1.54060"},
       "The wavelength of si.ins, 0.71073 A, is not taken: the 1.54060 A of job.txt, line 3 is kept"},
      // X-rays declared after the file lock the thetas to the Mo line; the
      // wavelength stays the file's (it was the line's 0.70932).
      {"ACTA\nREAD_INS si.ins\nBEAM XRAYS\n", {"15.48147", "1.548", "0.71073"}, {"15.48147", "1.548", "0.71073"}},
      // The neutrons' wavelength is the one given for the X-rays declared
      // after it (it was the Co line's 1.78900).
      {"ACTA\nBEAM NEUTRONS 1.798\nREAD_CIF si.cif\nBEAM XRAYS\n", {"148.32248", "14.832", "1.54056"},
       {"227.22804", "22.723", "1.79800"},
       "The wavelength of si.cif, 1.54056 A, is not taken: the 1.79800 A of job.txt, line 2 is kept"}};
  for (const auto& c : cases) {
    for (const char* way : {"job.cfl", "typed", "job.txt"}) {
      suite_testing::in_scratch_dir here;
      std::ofstream("si.ins") << ins;
      std::ofstream("sicu.ins") << ins_cu;
      std::ofstream("si.cif") << cif;
      const bool whole = way == std::string("job.txt");
      const Result& r = whole ? c.whole : c.by_line;
      const std::string typed = way == std::string("typed") ? "1\n" + std::string(c.lines) + "END\n0\n" : "";
      if (typed.empty()) std::ofstream(way) << c.lines;
      EXPECT_EQ(tabulon_runs::run_tabulon(typed.empty() ? std::vector<std::string>{way} : std::vector<std::string>{}, typed),
                0)
          << way << "\n" << c.lines << read_file("screen.txt");
      const std::string screen = read_file("screen.txt"), results = read_file("tabulon.cif");
      const bool neutrons = std::string(c.lines).find("NEUTRONS") != std::string::npos;
      if (!neutrons) {
        EXPECT_NE(screen.find(">> F000 =    112.0"), std::string::npos) << way << "\n" << c.lines << screen;
        // One anode line for each listing of the absorption.
        std::size_t blocks = 0, listings = 0;
        for (std::size_t at = 0; (at = screen.find("----  Wavelength Ka_", at)) != std::string::npos; ++at) ++blocks;
        for (std::size_t at = 0; (at = screen.find("> mu:", at)) != std::string::npos; ++at) ++listings;
        EXPECT_EQ(blocks, listings) << way << "\n" << c.lines << screen;
        EXPECT_EQ(screen.find("not tabulated"), std::string::npos) << way << "\n" << c.lines << screen;
      }
      EXPECT_NE(screen.find("> mu:  " + std::string(r.mu).insert(0, 11 - std::string(r.mu).size(), ' ') + " cm-1"),
                std::string::npos)
          << way << "\n" << c.lines << screen;
      EXPECT_EQ(tabulon_runs::lines_holding(results, {"_exptl_absorpt_coefficient_mu"}),
                "_exptl_absorpt_coefficient_mu" + std::string(32 - std::string(r.mu_cif).size(), ' ') + r.mu_cif + "\n")
          << way << "\n" << c.lines << results;
      if (whole && c.not_taken)
        EXPECT_NE(screen.find(std::string("  > ") + c.not_taken + "\n"), std::string::npos)
            << way << "\n" << c.lines << screen;
      else
        EXPECT_EQ(screen.find(", is not taken: the "), std::string::npos) << way << "\n" << c.lines << screen;
      EXPECT_EQ(tabulon_runs::lines_holding(results, {"_diffrn_radiation_wavelength"}),
                "_diffrn_radiation_wavelength               " + std::string(r.wavelength) + "\n")
          << way << "\n" << c.lines << results;
    }
  }
}

// The files written from a structure file give its wavelength as it gives
// it, whatever anode line the thetas are locked to: a CIF at 1.54178 A and a
// SHELX file at 0.71073 A, with X-rays declared after them, write their own
// wavelength in the results CIF, the SHELX file and the keyword file, where
// the SHELX file took the Cu line's 1.54060 (0.70932 after BEAM XRAYS) and
// the results CIF 0.70932 after the SHELX file.
TEST(AtomdataRuns, TheFilesWrittenFromAStructureFileGiveItsWavelength) {
  const std::string ins = "TITL si\nCELL 0.71073 5.431 5.431 5.431 90 90 90\nZERR 8 0.001 0.001 0.001 0 0 0\n"
                          "LATT 4\nSYMM -X,-Y,Z\nSFAC SI\nUNIT 8\nSI1 1 0 0 0 10.04167 0.01\nEND\n";
  const std::string cif = "data_si\n_cell_length_a 5.431\n_cell_length_b 5.431\n_cell_length_c 5.431\n"
                          "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n_cell_formula_units_Z 8\n"
                          "_chemical_formula_sum 'Si'\n_diffrn_radiation_wavelength 1.54178\n"
                          "_space_group_name_H-M_alt 'F d -3 m'\nloop_\n_atom_site_label\n_atom_site_type_symbol\n"
                          "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\nSi1 Si 0 0 0\n";
  const struct {
    const char* read;
    const char* wavelength;
  } cases[] = {{"READ_CIF si.cif", "1.54178"}, {"READ_INS si.ins", "0.71073"}};
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    std::ofstream("si.ins") << ins;
    std::ofstream("si.cif") << cif;
    std::ofstream("job.cfl") << "ACTA\n" << c.read << "\nBEAM XRAYS\nCREATE_INS\nCREATE_CFL\n";
    EXPECT_EQ(tabulon_runs::run_tabulon({"job.cfl"}), 0) << read_file("screen.txt");
    const std::string stem = std::string(c.read).find("CIF") != std::string::npos ? "si_CIF" : "si_INS";
    EXPECT_EQ(tabulon_runs::lines_holding(read_file("tabulon.cif"), {"_diffrn_radiation_wavelength"}),
              "_diffrn_radiation_wavelength               " + std::string(c.wavelength) + "\n")
        << c.read;
    EXPECT_NE(read_file(stem + ".INS").find("\nCELL  " + std::string(c.wavelength) + " "), std::string::npos)
        << c.read << "\n" << read_file(stem + ".INS");
    EXPECT_NE(read_file(stem + ".CFL").find("\nWAVE   " + std::string(c.wavelength) + "\n"), std::string::npos)
        << c.read << "\n" << read_file(stem + ".CFL");
  }
}

// One wavelength gives one theta whatever gives it: a SHELX file, a CIF or a
// WAVE line at 1.54178 A, X-rays declared or not, in a .cfl, at the prompt or
// read whole, all lock it to the Cu line, 2theta(111) of Si 28.4421 deg.
// (d 3.13559 A), where the SHELX file kept 1.54178 (28.4643) unless BEAM XRAYS
// followed it in a .cfl.
TEST(AtomdataRuns, AWavelengthGivesOneThetaWhateverGivesIt) {
  const std::string ins = "TITL si\nCELL 1.54178 5.431 5.431 5.431 90 90 90\nZERR 8 0.001 0.001 0.001 0 0 0\n"
                          "LATT 4\nSYMM -X,-Y,Z\nSFAC SI\nUNIT 8\nSI1 1 0 0 0 10.04167 0.01\nEND\n";
  const std::string cif = "data_si\n_cell_length_a 5.431\n_cell_length_b 5.431\n_cell_length_c 5.431\n"
                          "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
                          "_diffrn_radiation_wavelength 1.54178\n_space_group_name_H-M_alt 'F d -3 m'\n";
  for (const char* lines : {"READ_INS si.ins\nHKL 1 1 1\n", "READ_INS si.ins\nBEAM XRAYS\nHKL 1 1 1\n",
                            "BEAM XRAYS\nREAD_INS si.ins\nHKL 1 1 1\n", "READ_CIF si.cif\nHKL 1 1 1\n",
                            "CELL 5.431 5.431 5.431 90 90 90\nWAVE 1.54178\nHKL 1 1 1\n"}) {
    for (const char* way : {"job.cfl", "typed", "job.txt"}) {
      suite_testing::in_scratch_dir here;
      std::ofstream("si.ins") << ins;
      std::ofstream("si.cif") << cif;
      const std::string typed = way == std::string("typed") ? "1\n" + std::string(lines) + "END\n0\n" : "";
      if (typed.empty()) std::ofstream(way) << lines;
      tabulon_runs::run_tabulon(typed.empty() ? std::vector<std::string>{way} : std::vector<std::string>{}, typed);
      const std::string screen = read_file("screen.txt");
      // (theta is 14.22105: its last digit follows the cell's rounding)
      const std::size_t row = screen.find("   1.00   1.00   1.00              3.1356         0.1595         2.0038");
      ASSERT_NE(row, std::string::npos) << way << "\n" << lines << screen;
      EXPECT_EQ(screen.substr(row, screen.find('\n', row) - row).substr(86), "        28.4421")
          << way << "\n" << lines << screen;
      EXPECT_NE(screen.find("lies within LOCK_wave_value = 0.020 A of the Cu Kalpha1 line: the thetas use 1.54060 A"),
                std::string::npos)
          << way << "\n" << lines << screen;
    }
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

// Every element of the X-ray listing, neptunium to curium too, has its values.
TEST(AtomdataRuns, XrayTableOfTheElements) {
  suite_testing::in_scratch_dir here;
  const std::string xrays = run_on("DATA_XRAYS\n");
  EXPECT_NE(xrays.find("     93     NP"), std::string::npos) << xrays;
  EXPECT_EQ(xrays.find("-1.00000"), std::string::npos) << xrays;
}

}  // namespace

namespace {

std::string run_file(const std::string& name, const std::string& lines, const std::string& options = "") {
  std::ofstream(name) << lines;
  std::system(("env -u TABULON HOME=\"$PWD\" " + std::string(TABULON_PROGRAM) + " " + name + " " + options +
               " < /dev/null > run.txt 2>&1")
                  .c_str());
  return suite_testing::read_file("run.txt");
}

// MENDEL lists every element of its line and takes a final PLOT, however
// many arguments the line has, run line by line or read whole, where the
// elements past the twentieth argument and a PLOT after them were dropped
// without a word.
TEST(AtomdataRuns, MendelTakesEveryElementOfItsLine) {
  const std::string elements = "H He Li Be B C N O F Ne Na Mg Al Si P S Cl Ar K Ca Sc Ti";
  for (const char* file : {"job.cfl", "job.txt"}) {
    suite_testing::in_scratch_dir here;
    const std::string out = run_file(file, "MENDEL " + elements + "\n");
    EXPECT_EQ(count_of(out, "   . Atomic features:"), 22) << file;
    EXPECT_NE(out.find("  >> Ti:"), std::string::npos) << file;
    run_file(file, "MENDEL H H H H H H H H H H H H H H H H H H H H H Fe PLOT\n");
    EXPECT_TRUE(std::ifstream("FE_X_scat_fact_versus_stl.pgf").good()) << file;
  }
}

// A cell content holds every pair of its line: thirteen species of CONT, or
// twenty-six of SFAC, give the F(000) and absorption of the same formula of
// CHEM, where the species past the twelfth pair (the 24 words kept) were
// dropped without a word (mu 9.06 for 88.86 with Pb the thirteenth).
TEST(AtomdataRuns, CellContentsHoldEverySpeciesOfTheirLine) {
  const std::vector<std::string> species = {"H",  "LI", "BE", "B",  "C",  "N",  "O",  "F",  "NA", "MG", "AL", "SI", "PB",
                                            "P",  "S",  "CL", "K",  "CA", "SC", "TI", "V",  "CR", "MN", "FE", "CO", "NI"};
  const auto results = [](const std::string& out) {
    std::string kept;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
      if (line.find("> mu:") != std::string::npos || line.find(">> F000 =") != std::string::npos) kept += line + "\n";
    return kept;
  };
  const std::string cell = "WAVE XCU\nCELL 10 10 10 90 90 90\nZ 1\n";
  for (const std::size_t n : {std::size_t(13), species.size()}) {
    std::string cont = "CONT", chem = "CHEM", sfac = "SFAC", unit = "UNIT";
    for (std::size_t i = 0; i < n; ++i) {
      cont += " " + species[i] + " 1";
      chem += " " + species[i] + "1";
      sfac += " " + species[i];
      unit += " 1";
    }
    suite_testing::in_scratch_dir here;
    const std::string by_chem = results(run_on(cell + chem + "\n"));
    EXPECT_EQ(count_of(by_chem, "> mu:"), 1) << n;
    EXPECT_EQ(results(run_on(cell + cont + "\n")), by_chem) << n;
    EXPECT_EQ(results(run_on(cell + sfac + "\n" + unit + "\n")), by_chem) << n;
  }
  // An element without its count is refused, the content before it kept.
  suite_testing::in_scratch_dir here;
  const std::string out = run_on(cell + "CONT SI 8\nCONT PB 4 S\nWRITE_CHEM\n");
  EXPECT_NE(out.find("field 4: the number of atoms of S in the cell is missing"), std::string::npos) << out;
  EXPECT_NE(out.find("  . formula                                     : Si8"), std::string::npos) << out;
}

// A content line refused as it is read changes nothing and computes nothing:
// the content chain of the formula before it is not run again, where a
// refused CHEM line listed the formula before it once more.
TEST(AtomdataRuns, ARefusedContentLineComputesNothing) {
  const std::string cell = "CELL 10 10 10 90 90 90\nWAVE 0.71073\n";
  for (const char* refused : {"CHEM FE3+ O1", "CONT FE 2 O", "CHEM Fe2(O3"}) {
    suite_testing::in_scratch_dir here;
    const std::string out = run_on(cell + "CHEM LW1\n" + refused + "\n");
    EXPECT_NE(out.find("Error reading file at line: "), std::string::npos) << refused << "\n" << out;
    EXPECT_EQ(count_of(out, "  >> Molecular formula:  Lw\n"), 1) << refused << "\n" << out;
    EXPECT_EQ(count_of(out, "Atomic density ="), 1) << refused;
  }
}

// The element listings write the trace line of each of their routines at
// debug level 2, and none at level 1, where the routines called at the
// prompt (MENDEL's, MAG's, GEN_HKL's) wrote theirs at no level.
TEST(AtomdataRuns, ElementListingsWriteTheirTraceLines) {
  const std::string lines =
      "MENDEL Fe\nMAG Fe\nCELL 5 5 5 90 90 90\nSPGR P m -3 m\nGEN_HKL STL_MIN=0 STL_MAX=0.2 OUT\n";
  const std::vector<std::string> routines = {
      "WRITE_ATOMIC_FEATURES",          "WRITE_ATOMIC_FEATURES_FROM__LATX", "WRITE_ATOMIC_FEATURES_FROM_ATOME_MODULE",
      "WRITE_X_RAYS_SCATT_FACTORS",     "WRITE_X_RAYS_ANOMALOUS_FACTORS",   "WRITE_MAGNETIC_ION_DATA",
      "GENERATE_HKL"};
  for (const char* level : {"DEBUG_2", "DEBUG"}) {
    suite_testing::in_scratch_dir here;
    run_file("job.cfl", lines, level);
    const std::string trace = suite_testing::read_file("tabulon_debug.txt");
    ASSERT_NE(trace.find("TABULON_debug.txt file"), std::string::npos) << level;
    for (const std::string& r : routines)
      EXPECT_EQ(count_of(trace, " . debug_level 2 :  routine = " + r + "\n"), std::string(level) == "DEBUG_2" ? 1 : 0)
          << level << ": " << r;
  }
}

// A formula is read as typed: an upper-case letter begins an element and a
// lower-case one continues it, so that C6H5NO2 is nitrobenzoic acid's and
// not C6 H5 No2 (nobelium), and CH4, NaCl, SiO2, CuSO4, CuSO4(H2O)5 and
// Ca3(PO4)2 read as a chemist writes them, where they were refused or read
// as other elements; the weights are those of periodictable
// (tests/data/formulas.txt, scripts/gen_calc_atomdata_fixtures.py), within
// the older atomic weights of the table. A formula in capitals of words of
// one element each, as a keyword file writes it (PB S O4, C12 H10 CL2 O),
// reads as before, and so does one word in capitals that is one element and
// its count (SI is silicon, CO2 cobalt, said with the way to write C O2).
TEST(AtomdataRuns, FormulasReadAsTyped) {
  std::ifstream in(SUITE_TEST_DATA "/formulas.txt");
  ASSERT_TRUE(in);
  std::vector<std::pair<std::string, double>> formulas = {{"PB S O4", 303.26}, {"C12 H10 CL2 O", 241.12},
                                                          {"CuSO4*5H2O", 249.68}};
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string formula;
    double weight = 0;
    if (line[0] != '#' && fields >> formula >> weight) formulas.emplace_back(formula, weight);
  }
  ASSERT_GT(formulas.size(), 15u);
  for (const auto& [formula, weight] : formulas) {
    suite_testing::in_scratch_dir here;
    const std::string out = run_on("CELL 10 10 10 90 90 90\nZ 1\nCHEM " + formula + "\n");
    const std::size_t at = out.find("  >> Molecular weight: ");
    ASSERT_NE(at, std::string::npos) << formula << "\n" << out;
    EXPECT_NEAR(std::stod(out.substr(at + 23, 10)), weight, 0.03) << formula;
    EXPECT_EQ(out.find("incorrect atomic symbol"), std::string::npos) << formula;
  }
  // A word in capitals whose capitals run together is read so, and said.
  suite_testing::in_scratch_dir here;
  const std::string out = run_on("CELL 10 10 10 90 90 90\nZ 1\nCHEM C6H5NO2\nCHEM Fe CO3\n");
  EXPECT_NE(out.find("  > CHEM: C6H5NO2 is read as C6 H5 N O2 (an upper-case letter begins an element)\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("  > CHEM: CO3 is read as C O3 (an upper-case letter begins an element)\n"), std::string::npos) << out;
  EXPECT_NE(out.find("  >> Molecular formula:  Fe C O3\n"), std::string::npos) << out;
  for (const auto& [formula, weight] : {std::pair<std::string, double>{"SI", 28.09}, {"PB", 207.2}, {"CO2", 117.87}}) {
    const std::string one = run_on("CELL 10 10 10 90 90 90\nZ 1\nCHEM " + formula + "\n");
    const std::size_t at = one.find("  >> Molecular weight: ");
    ASSERT_NE(at, std::string::npos) << formula << "\n" << one;
    EXPECT_NEAR(std::stod(one.substr(at + 23, 10)), weight, 0.03) << formula;
  }
  EXPECT_NE(run_on("CELL 10 10 10 90 90 90\nZ 1\nCHEM CO2\n")
                .find("  > CHEM: CO2 is read as Co2 (one element; the elements C and O2 are written apart: CHEM C O2)\n"),
            std::string::npos);
}

// The X-ray terms of MENDEL: O2- has the coefficients of International
// Tables (1992), ten electrons at s = 0, where another fit gave 9.989; Np to
// Cm, which the published anomalous-dispersion tables do not reach, say so,
// as Cf does, where they listed 0.000 for every term.
TEST(AtomdataRuns, XrayTermsOfTheIonsAndActinides) {
  suite_testing::in_scratch_dir here;
  const std::string out = run_on("MENDEL O-2 Np Pu Am Cm U\n");
  EXPECT_NE(out.find("   coef:       3.7504  16.5151   2.8429   6.5920   1.5430   0.3192   1.6209  43.3486   0.2421\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("     at s = 0 : f(O) =    9.999\n"), std::string::npos) << out;
  for (const char* e : {"NP", "PU", "AM", "CM"})
    EXPECT_NE(out.find(std::string("  . Values of Delta_Fp and Delta_Fpp not tabulated for: ") + e + "\n"), std::string::npos)
        << e;
  EXPECT_EQ(count_of(out, "  . Values of Delta_Fp and Delta_Fpp anomalous dispersion coefficients"), 2) << out;
}

}  // namespace
