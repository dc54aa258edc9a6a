// The calculator's tables of published data, listed by the program itself,
// against their sources: the neutron lengths and cross sections of the
// elements (Sears 1992, as periodictable and cctbx carry them), Shannon's
// ionic radii (as pymatgen carries them), the magnetic moments of the ions
// (the Lande factor of each ground level) and the neutron velocity h / m_n
// lambda; the fixtures are made by scripts/gen_calc_atomdata_fixtures.py.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "suite_testing.h"

namespace {

std::string run_on(const std::string& keyword_lines) {
  std::ofstream("job.cfl") << keyword_lines;
  std::system(("env -u TABULON HOME=\"$PWD\" " + std::string(TABULON_PROGRAM) + " job.cfl < /dev/null > run.txt 2>&1").c_str());
  return suite_testing::read_file("run.txt");
}

std::vector<std::string> words_of(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

std::vector<std::vector<std::string>> fixture(const std::string& name) {
  std::ifstream in(std::string(SUITE_TEST_DATA) + "/" + name);
  EXPECT_TRUE(in) << name;
  std::vector<std::vector<std::string>> rows;
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') rows.push_back(words_of(line));
  return rows;
}

// The listed rows whose first word is a whole number: DATA_NEUTRONS by atomic number.
std::map<int, std::vector<std::string>> numbered_rows(const std::string& out) {
  std::map<int, std::vector<std::string>> rows;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    const std::vector<std::string> w = words_of(line);
    if (w.size() == 5 && w[0].find_first_not_of("0123456789") == std::string::npos) rows[std::stoi(w[0])] = w;
  }
  return rows;
}

bool within(double value, double reference, double relative, double absolute = 0.0) {
  return std::fabs(value - reference) <= std::max(relative * std::fabs(reference), absolute);
}

// Every element's coherent length, incoherent and absorption cross section
// is that of Sears' table (the length as cctbx carries it, the cross sections
// as periodictable does), where the table held 0.0039 b for the absorption
// of Ne (0.039), Lu's 74 b for Hf (104.1), 0 for the incoherent cross section
// of Gd (151) and 0.17 b for Ge's (0.18), and plutonium held the values of
// 238Pu (239Pu's, as periodictable's element). An element of no published
// data lists zeros.
TEST(PublishedTables, NeutronDataOfTheElements) {
  suite_testing::in_scratch_dir here;
  const auto listed = numbered_rows(run_on("DATA_NEUTRONS\n"));
  int compared = 0;
  for (const auto& f : fixture("neutron_elements.txt")) {
    const int z = std::stoi(f[0]);
    if (z > 96) continue;
    ASSERT_TRUE(listed.count(z)) << f[1];
    const std::vector<std::string>& row = listed.at(z);
    const double b = std::stod(row[2]), inc = std::stod(row[3]), abs = std::stod(row[4]);
    if (f[2] == "-") {
      EXPECT_EQ(b + inc + abs, 0.0) << f[1];
      continue;
    }
    const double b_sears = std::stod(f[5] != "-" ? f[5] : f[2]) / 10;
    EXPECT_TRUE(within(b, b_sears, 0.01)) << f[1] << ": b " << b << " against " << b_sears;
    EXPECT_TRUE(within(inc, std::stod(f[3]), 0.01, 0.0005)) << f[1] << ": incoherent " << inc << " against " << f[3];
    EXPECT_TRUE(within(abs, std::stod(f[4]), 0.01)) << f[1] << ": absorption " << abs << " against " << f[4];
    ++compared;
  }
  EXPECT_EQ(compared, 91);
}

// The neutron velocity of an absorption listing is h / (m_n lambda), 3956.03
// m/s at 1 A, where it was 3952 / lambda; the absorption cross sections
// scaled to the wavelength follow it (sigma_a 2200 / v).
TEST(PublishedTables, NeutronVelocityOfTheWavelength) {
  suite_testing::in_scratch_dir here;
  for (const auto& [wave, velocity] : {std::pair{"1.0", "3956.03"}, {"1.798", "2200.24"}}) {
    const std::string out = run_on(std::string("BEAM NEUTRONS\nWAVE ") + wave + "\nCELL 10 10 10 90 90 90\nCONT B 1\n");
    EXPECT_NE(out.find(std::string("    neutron velocity (m/s): ") + velocity + "\n"), std::string::npos) << wave << out;
  }
  // Boron at 1 A: 767 b x 2200 / 3956.034 = 426.538 b.
  const std::string out = run_on("BEAM NEUTRONS\nWAVE 1.0\nCELL 10 10 10 90 90 90\nCONT B 1\n");
  EXPECT_NE(out.find("  767.000           426.538"), std::string::npos) << out;
}

// SHANNON lists every radius of Shannon's table, the crystal and the
// effective ionic radius of each ion, coordination and spin state, with the
// rows of D+1 and OH-1 that the table adds, where Ag+1 VII and Ag+3 VI were
// missing and Ru+7 stood in coordination VI (the published row is IV).
TEST(PublishedTables, ShannonRadiiOfEveryIon) {
  suite_testing::in_scratch_dir here;
  const std::string out = run_on("SHANNON\n");
  std::map<std::string, std::pair<double, double>> listed;
  std::istringstream lines(out);
  // A row: the ion, its configuration (none for OH-1), the coordination, the
  // spin state if any, the crystal and the ionic radius.
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> w = words_of(line);
    if (w.size() < 4 || w[0].find_first_of("+-") == std::string::npos || w[0].find_first_of("0123456789") == std::string::npos)
      continue;
    const bool spin = w[w.size() - 3] == "HS" || w[w.size() - 3] == "LS";
    std::string cn = w[w.size() - (spin ? 4 : 3)];
    for (char& c : cn) c = char(std::toupper(static_cast<unsigned char>(c)));
    listed[w[0] + " " + cn + " " + (spin ? w[w.size() - 3] : "-")] = {std::stod(w[w.size() - 2]), std::stod(w.back())};
  }
  std::set<std::string> published;
  for (const auto& f : fixture("shannon_radii.txt")) {
    const std::string key = f[0] + " " + f[1] + " " + f[2];
    published.insert(key);
    ASSERT_TRUE(listed.count(key)) << key;
    EXPECT_NEAR(listed[key].first, std::stod(f[3]), 0.0006) << key;
    EXPECT_NEAR(listed[key].second, std::stod(f[4]), 0.0006) << key;
  }
  std::set<std::string> added;
  for (const auto& [key, radii] : listed)
    if (!published.count(key)) added.insert(key);
  EXPECT_EQ(added, (std::set<std::string>{"D+1 II -", "OH-1 II -", "OH-1 III -", "OH-1 IV -", "OH-1 VI -"}));
  EXPECT_EQ(listed.size(), 497u);
}

// A fraction or a decimal of the listing.
double value_of(const std::string& text) {
  const std::size_t slash = text.find('/');
  return slash == std::string::npos ? std::stod(text) : std::stod(text.substr(0, slash)) / std::stod(text.substr(slash + 1));
}

// Half a unit of the last place a decimal is written to.
double half_unit(const std::string& text) {
  const std::size_t point = text.find('.');
  return point == std::string::npos || text.find('/') != std::string::npos ? 1e-9
                                                                            : 0.5 * std::pow(10.0, -double(text.size() - point - 1));
}

// The ground level 2S+1 L J of a term symbol (6S5/2): S, L and J.
void level_of(const std::string& term, double& s, double& l, double& j) {
  s = (term[0] - '0' - 1) / 2.0;
  l = double(std::string("SPDFGHI").find(term[1]));
  j = value_of(term.substr(2));
}

double lande(double s, double l, double j) { return 1 + (j * (j + 1) + s * (s + 1) - l * (l + 1)) / (2 * j * (j + 1)); }

// Every magnetic moment of the MAG listing is that of the Lande factor of
// the ion's ground level, to the digits it is written with: Cu2+ (2D5/2) has
// g = 6/5, where 13/10 was listed beside its g sqrt(J(J+1)) of 3.55; Gd3+ is
// 8S7/2, where 8S7.2 stood; the measured moment of the d5 ions Fe3+ and Mn2+
// is 5.9, where they had the 4.9 of the d4 ions; the spin of Ho3+ (5I8) is
// 2, where 3 stood beside its g of S = 2; and the last digits of Fe2+, Pr3+,
// Nd3+, Dy3+ and Tm3+ are rounded, where they were cut.
TEST(PublishedTables, MagneticMomentsOfTheLandeFactor) {
  suite_testing::in_scratch_dir here;
  const std::string out = run_on("MAG\n");
  int rows_3d = 0, rows_4f = 0;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    const std::vector<std::string> w = words_of(line);
    if (w.size() < 7 || (w[1].rfind("3d", 0) != 0 && w[1].rfind("4f", 0) != 0)) continue;
    double s = 0, l = 0, j = 0;
    level_of(w[2], s, l, j);
    const double g = j > 0 ? lande(s, l, j) : 0, p = g * std::sqrt(j * (j + 1));
    const auto agrees = [&](const std::string& text, double exact) {
      EXPECT_LE(std::fabs(value_of(text) - exact), half_unit(text) + 1e-9) << w[0] << ": " << text << " for " << exact;
    };
    if (w[1].rfind("3d", 0) == 0) {
      // ion ec level [g] p_calc_g S p_calc_S p_exp
      ++rows_3d;
      const std::size_t k = j > 0 ? 4 : 3;
      if (j > 0) agrees(w[3], g);
      agrees(w[k], p);
      agrees(w[k + 1], s);
      agrees(w[k + 2], 2 * std::sqrt(s * (s + 1)));
      if (w[0] == "Fe3+" || w[0] == "Mn2+") {
        EXPECT_EQ(w[k + 3], "5.9") << w[0];
      }
    } else {
      // ion ec level L S J [g] p [gJ]
      ++rows_4f;
      agrees(w[3], l);
      agrees(w[4], s);
      agrees(w[5], j);
      if (j > 0) {
        agrees(w[6], g);
        agrees(w[7], p);
        agrees(w[8], g * j);
      }
    }
  }
  EXPECT_EQ(rows_3d, 13);
  EXPECT_EQ(rows_4f, 13);
  EXPECT_NE(out.find("   Gd3+   4f7    8S7/2"), std::string::npos) << out;
}

// MAG and SHANNON take the first 4 characters of their argument alike: fe3+x
// lists Fe3+ as fe+3x lists FE+3, where MAG listed nothing.
TEST(PublishedTables, MagAndShannonCutTheirArgumentAlike) {
  suite_testing::in_scratch_dir here;
  EXPECT_NE(run_on("MAG fe3+x\n").find("   Fe3+   3d5   6S5/2"), std::string::npos);
  EXPECT_NE(run_on("MAG gd3+7\n").find("   Gd3+   4f7"), std::string::npos);
  EXPECT_NE(run_on("SHANNON fe+3x\n").find("   FE+3   3d5"), std::string::npos);
}

}  // namespace
