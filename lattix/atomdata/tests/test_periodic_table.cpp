// The periodic table: its fixed rows, row order and zero fields, the symbol
// lookups with their key rules and defaults, the chemical symbol of a label,
// and neutron scattering lengths against the published table.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "atomdata_test_support.h"
#include "latx_atomic_tables.h"

using namespace latx_atomic_tables;
using atomdata_test::values;

namespace {

// One expected row. The symbol is compared as it stands and so carries its trailing blank ("H "),
// while the name is written bare and padded to 12 characters by the test. The states and radii are
// parallel lists of five, and slot k of one belongs to slot k of the other.
struct Element_Case {
  int row;
  std::string symbol, name;
  int z;
  float weight, covalent, waals, volume;
  std::vector<int> states;
  std::vector<float> radii;
  float fermi, incoherent, absorption;
};

// The floats are compared for exact equality, so each literal must round to the same float as the
// table's own. From row 106 on, the row number and z part ways: row 106 has z 5, rows 107 and 108
// have z 1.
const std::vector<Element_Case> fixed_rows = {
    {1, "H ", "Hydrogen", 1, 1.00797f, 0.32f, 1.33f, 14.1f, {-1, 1, 0, 0, 0}, {2.08f, 0, 0, 0, 0}, -0.3739f, 80.26f, 0.3326f},
    {6, "C ", "Carbon", 6, 12.011f, 0.77f, 1.7f, 5.3f, {2, -4, 4, 0, 0}, {2.6f, 0.15f, 0, 0, 0}, 0.6646f, 0.001f, 0.0035f},
    {25, "MN", "Manganese", 25, 54.938f, 1.17f, 2.45f, 7.4f, {2, 3, 4, 6, 7}, {0.8f, 0.72f, 0.53f, 0.46f, 0.46f}, -0.373f, 0.4f, 13.3f},
    {26, "FE", "Iron", 26, 55.847f, 1.17f, 2.44f, 7.1f, {2, 3, 0, 0, 0}, {0.76f, 0.64f, 0, 0, 0}, 0.945f, 0.4f, 2.56f},
    {64, "GD", "Gadolinium", 64, 157.25f, 1.61f, 2.89f, 19.9f, {3, 0, 0, 0, 0}, {1.02f, 0, 0, 0, 0}, 0.65f, 151, 49700},
    {104, "KU", "", 104, 261, 0, 0, 0, {4, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, 0, 0, 0},
    {106, "BS", "Boron-11", 5, 10.81f, 0.82f, 1.93f, 4.6f, {3, 0, 0, 0, 0}, {0.2f, 0, 0, 0, 0}, 0.665f, 1.7f, 767},
    {107, "ZE", "Zero-scatter", 1, 0, 0.82f, 1.93f, 4.6f, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, 0, 0, 0},
    {108, "D ", "Deuterium", 1, 2.01410f, 0.32f, 1.33f, 14.1f, {-1, 1, 0, 0, 0}, {2.08f, 0, 0, 0, 0}, 0.6671f, 0, 0},
};

// The keys stand in row order with exactly one blank between them and no padding, because the
// row-order test rebuilds this text from the table and compares it as a whole. Inserting a row
// shifts every later key.
const char* const row_keys =
    "H HE LI BE B C N O F NE NA MG AL SI P S CL AR K CA SC TI V CR MN FE CO NI CU ZN GA GE AS SE "
    "BR KR RB SR Y ZR NB MO TC RU RH PD AG CD IN SN SB TE I XE CS BA LA CE PR ND PM SM EU GD TB "
    "DY HO ER TM YB LU HF TA W RE OS IR PT AU HG TL PB BI PO AT RN FR RA AC TH PA U NP PU AM CM "
    "BK CF ES FM MD NO LR KU HA BS ZE D";

// Splits a blank-separated list and pads each key to two characters, so that "W" becomes "W " and
// can be found with a row's Symbol unchanged. Keys must be parted by a single blank: two in a row
// would add an all-blank key.
std::set<std::string> keys_of(const std::string& list) {
  std::set<std::string> out;
  std::size_t pos = 0;
  while (pos < list.size()) {
    std::size_t end = list.find(' ', pos);
    // The last key has no blank after it. Taking the end of the list instead puts pos past the end
    // and closes the loop.
    if (end == std::string::npos) end = list.size();
    out.insert(atomdata_test::padded(list.substr(pos, end - pos), 2));
    pos = end + 1;
  }
  return out;
}

class PeriodicTable : public ::testing::Test {
 protected:
  // Refills the table before each test of this fixture, so a value changed or a table freed by
  // another test cannot reach it.
  void SetUp() override { Fill_Periodic_Table(); }
};

}  // namespace

TEST_F(PeriodicTable, FixedRowsHoldTheirValues) {
  for (const Element_Case& c : fixed_rows) {
    SCOPED_TRACE(c.symbol);
    const Element_Data_Type& e = Periodic_Table(c.row);
    EXPECT_EQ(e.Symbol, c.symbol);
    EXPECT_EQ(e.Name, atomdata_test::padded(c.name, 12));
    EXPECT_EQ(e.Z, c.z);
    EXPECT_EQ(e.Atomic_Weight, c.weight);
    EXPECT_EQ(e.Covalent_Radius, c.covalent);
    EXPECT_EQ(e.Waals_Radius, c.waals);
    EXPECT_EQ(e.Atomic_Volume, c.volume);
    EXPECT_EQ(values(e.Oxidation_States), c.states);
    EXPECT_EQ(values(e.Ionic_Radii), c.radii);
    EXPECT_EQ(e.Fermi_Length, c.fermi);
    EXPECT_EQ(e.Incoherent_Xs, c.incoherent);
    EXPECT_EQ(e.Absorption_Xs, c.absorption);
  }
}

TEST_F(PeriodicTable, RowsFollowAtomicNumberAndKeyList) {
  ASSERT_EQ(Periodic_Table.lbound(1), 1);
  ASSERT_EQ(Periodic_Table.ubound(1), num_periodic_rows);
  std::string keys;
  std::set<std::string> distinct;
  for (int i = 1; i <= num_periodic_rows; ++i) {
    const Element_Data_Type& e = Periodic_Table(i);
    // The fixed-width symbols are trimmed before joining, as padding would double the blank after
    // one-letter keys: "H " and "HE" must give "H HE".
    keys += (i > 1 ? " " : "") + atomdata_test::trimmed(e.Symbol);
    distinct.insert(e.Symbol);
    // Only the first 105 rows are indexed by atomic number. The rows after them reuse the number
    // of a real element, as row 106 does with 5.
    if (i <= 105) {
      EXPECT_EQ(e.Z, i) << e.Symbol;
    }
    // used oxidation-state slots come first; empty slots carry no radius
    bool empty_seen = false;
    // A state of 0 marks an empty slot. Hydrogen's -1, 1, 0, 0, 0 passes, whereas 2, 0, 3 would
    // fail at slot 3. A used slot may still have radius 0, as hydrogen's second does, so only
    // empty slots have their radius checked.
    for (int k = 1; k <= 5; ++k) {
      if (e.Oxidation_States(k) == 0) {
        empty_seen = true;
        EXPECT_EQ(e.Ionic_Radii(k), 0.0f) << e.Symbol;
      } else {
        EXPECT_FALSE(empty_seen) << e.Symbol << " slot " << k;
      }
    }
  }
  EXPECT_EQ(keys, row_keys);
  EXPECT_EQ(distinct.size(), 108u);
  // boron-11 is boron but for its Fermi length; deuterium is hydrogen's radii and states
  const Element_Data_Type &b = Periodic_Table(5), &bs = Periodic_Table(106);
  EXPECT_EQ(b.Fermi_Length, 0.53f);
  EXPECT_EQ(b.Covalent_Radius, bs.Covalent_Radius);
  EXPECT_EQ(b.Atomic_Volume, bs.Atomic_Volume);
  EXPECT_EQ(b.Absorption_Xs, bs.Absorption_Xs);
  // A missing name is twelve blanks, not an empty string.
  EXPECT_EQ(Periodic_Table(105).Name, std::string(12, ' '));
}

TEST_F(PeriodicTable, UntabulatedFieldsAreZeroWhereTheTableSaysSo) {
  const std::set<std::string> no_covalent =
      keys_of("YB AT RN FR RA AC PA NP PU AM CM BK CF ES FM MD NO LR KU HA");
  const std::set<std::string> no_volume = keys_of("TC PM AT RN FR AC PU CM BK CF ES FM MD NO LR KU HA");
  const std::set<std::string> no_neutron = keys_of("PO AT RN FR AC BK CF ES FM MD NO LR KU HA ZE");
  for (int i = 1; i <= num_periodic_rows; ++i) {
    const Element_Data_Type& e = Periodic_Table(i);
    SCOPED_TRACE(e.Symbol);
    // Comparing two truth values checks both directions: a listed symbol with a value fails, and
    // so does an unlisted symbol with a zero.
    EXPECT_EQ(e.Covalent_Radius == 0.0f, no_covalent.count(e.Symbol) == 1);
    EXPECT_EQ(e.Atomic_Volume == 0.0f, no_volume.count(e.Symbol) == 1);
    // A row counts as having no neutron data only if all three fields are zero. Deuterium has zero
    // cross sections but a Fermi length of 0.6671, so it stays off the list.
    const bool no_n = e.Fermi_Length == 0 && e.Incoherent_Xs == 0 && e.Absorption_Xs == 0;
    EXPECT_EQ(no_n, no_neutron.count(e.Symbol) == 1);
    if (e.Symbol == "D ") {
      EXPECT_NE(e.Fermi_Length, 0.0f);
    }
  }
}

TEST(PeriodicLookups, KeyRulesAndDefaults) {
  Free_Periodic_Table();  // every lookup fills the table on first use
  float v = -1;
  // Case and a trailing charge do not matter for "Fe3+". "O2-" expects 0 here but 0.73 from the
  // covalent radius lookup below, so the two do not share one key rule. The 0 must really be
  // written, since v still holds the mass of iron.
  const std::vector<std::pair<std::string, float>> mass = {
      {"Fe", 55.847f}, {"fe", 55.847f}, {"Fe3+", 55.847f}, {"O2-", 0.0f}};
  for (const auto& [symbol, expected] : mass) {
    Get_Atomic_Mass(symbol, v);
    EXPECT_EQ(v, expected) << symbol;
  }
  EXPECT_TRUE(Periodic_Table.allocated());
  // An unknown key yields 1.4, but a known element without a tabulated radius, such as Yb, yields
  // its stored 0. Leading blanks are not skipped: " Fe" counts as unknown.
  const std::vector<std::pair<std::string, float>> covalent = {
      {"O2-", 0.73f}, {"Yb", 0.0f}, {"Xx", 1.4f}, {" Fe", 1.4f}, {"Cl", 0.99f}, {"Fe3+", 1.17f}};
  for (const auto& [symbol, expected] : covalent) {
    Get_Covalent_Radius(symbol, v);
    EXPECT_EQ(v, expected) << symbol;
  }
  // The valence picks the slot with the equal oxidation state: iron's 3 is in slot 2, giving 0.64,
  // and manganese's 7 is in slot 5, giving 0.46. A valence without a slot gives 0. The charge in
  // "Fe3+" does not override the argument 2, which gives 0.76.
  const std::vector<std::tuple<std::string, int, float>> ionic = {
      {"Fe", 3, 0.64f}, {"Fe", 4, 0.0f}, {"Fe", 0, 0.0f}, {"Mn", 7, 0.46f}, {"Fe3+", 2, 0.76f},
      {"Xx", 3, 0.0f}};
  for (const auto& [symbol, valence, expected] : ionic) {
    Get_Ionic_Radius(symbol, valence, v);
    EXPECT_EQ(v, expected) << symbol << valence;
  }
  // A result of 0 does not tell a known row from an unknown key: "ZE" is in the table and "Xx" is
  // not.
  const std::vector<std::pair<std::string, float>> fermi = {
      {"H", -0.3739f}, {"D", 0.6671f}, {"BS", 0.665f}, {"ZE", 0.0f}, {"Xx", 0.0f}};
  for (const auto& [symbol, expected] : fermi) {
    Get_Fermi_Length(symbol, v);
    EXPECT_EQ(v, expected) << symbol;
  }
  Get_Atomic_Volume("fe", v);
  EXPECT_EQ(v, 7.1f);
  Get_Incoherent_Xs("H1", v);
  EXPECT_EQ(v, 80.26f);
  Get_Absorption_Xs("Gd3+", v);
  EXPECT_EQ(v, 49700.0f);
  Get_Absorption_Xs("", v);
  EXPECT_EQ(v, 0.0f);
}

TEST(PeriodicLookups, ChemicalSymbolOfALabel) {
  struct Case {
    std::string label, symbol;
    int z;  // -7: left unchanged
  };
  // Leading blanks are skipped and the case is normalised. A digit or sign in second place becomes
  // a blank, but another character is kept: "C_1" gives "C_", which matches no row and leaves z
  // alone.
  const std::vector<Case> cases = {
      {"  fe12", "Fe", 26}, {"CA1", "Ca", 20}, {"O1", "O ", 8}, {"O-", "O ", 8}, {"Cl-", "Cl", 17},
      {"", "  ", -7},       {"   ", "  ", -7}, {"Xy", "Xy", -7}, {"D1", "D ", 1}, {"Ze", "Ze", 1},
      {"C_1", "C_", -7},    {"c", "C ", 6}};
  for (const Case& c : cases) {
    // Filled with asterisks so that a character the call fails to write shows up in the
    // comparison.
    std::string symbol(2, '*');
    int32_t z = -7;
    Get_Chemical_Symbol(c.label, symbol, &z);
    EXPECT_EQ(symbol, c.symbol) << '"' << c.label << '"';
    EXPECT_EQ(z, c.z) << '"' << c.label << '"';
  }
  // a chemical symbol is two characters, whatever the caller's text held;
  // without z the table is not needed
  Free_Periodic_Table();
  std::string wide(4, '*');
  Get_Chemical_Symbol("mn2+", wide);
  EXPECT_EQ(wide, "Mn");
  // The loop above asked for z and so had the table filled. Without the free before this call, the
  // check would fail whatever the call did.
  EXPECT_FALSE(Periodic_Table.allocated());
}

TEST(PeriodicLifecycle, FillFreeAndRefill) {
  Free_Periodic_Table();
  Free_Periodic_Table();  // harmless when unallocated
  EXPECT_FALSE(Periodic_Table.allocated());
  float mass = 0;
  Get_Atomic_Mass("Gd", mass);
  EXPECT_EQ(mass, 157.25f);
  const Element_Data_Type* storage = Periodic_Table.data();
  // Spoils one value so that the refill has to write the rows again, not merely notice that the
  // table is allocated.
  Periodic_Table(64).Atomic_Weight = 1.0f;
  Fill_Periodic_Table();  // same storage, values back
  EXPECT_EQ(Periodic_Table.data(), storage);
  EXPECT_EQ(Periodic_Table(64).Atomic_Weight, 157.25f);
  Free_Periodic_Table();
  Get_Atomic_Mass("Gd", mass);
  EXPECT_EQ(mass, 157.25f);
}

// Bound coherent scattering lengths of Sears, Neutron News 3 (1992) 26, in fm;
// the table holds them in units of 10^-12 cm (10 fm).
TEST(PeriodicNeutron, FermiLengthsMatchThePublishedTable) {
  const std::vector<std::pair<std::string, double>> sears = {
      {"O", 5.803}, {"Al", 3.449}, {"Si", 4.1491}, {"Ti", -3.438}, {"V", -0.3824}, {"Ni", 10.3},
      {"Cu", 7.718}, {"Zn", 5.680}, {"Fe", 9.45}, {"Co", 2.49}, {"N", 9.36}, {"U", 8.417}};
  for (const auto& [symbol, fm] : sears) {
    // Starts from 0 for each symbol, so a lookup that wrote nothing could not pass on the previous
    // element's value.
    float length = 0;
    Get_Fermi_Length(symbol, length);
    // Oxygen's 5.803 fm becomes 0.5803 in table units. The tolerance of 1e-4 corresponds to 0.001
    // fm.
    EXPECT_NEAR(length, fm / 10, 1e-4) << symbol;
  }
  // absorption cross sections at 2200 m/s, barn
  float xs = 0;
  Get_Absorption_Xs("Cd", xs);
  EXPECT_NEAR(xs, 2520, 1);
  Get_Absorption_Xs("Ni", xs);
  EXPECT_NEAR(xs, 4.49, 0.01);
}

// The elements 1 to 98 against python3-cctbx's tables
// (tests/data/element_data.txt, scripts/gen_element_data_fixture.py): the
// atomic weights, and Sears' bound coherent scattering lengths (fm; the table
// holds 10^-12 cm) and absorption cross sections (barn) where cctbx has them.
TEST(PeriodicNeutron, EveryElementAgreesWithCctbx) {
  std::ifstream in(SUITE_TEST_DATA "/element_data.txt");
  ASSERT_TRUE(in) << "element_data.txt";
  int elements = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string symbol, b, sigma;
    int z = 0;
    double weight = 0;
    // The last two columns are read as text because "-" stands for a missing value there. Testing
    // the stream after all five reads stops the test at a line with too few fields or a malformed
    // number.
    fields >> symbol >> z >> weight >> b >> sigma;
    ASSERT_TRUE(fields) << line;
    SCOPED_TRACE(line);
    float mass = 0, length = 0, xs = 0;
    Get_Atomic_Mass(symbol, mass);
    EXPECT_NEAR(mass, weight, 2.0e-3 * weight) << "weight";
    if (b != "-") {
      Get_Fermi_Length(symbol, length);
      EXPECT_NEAR(length, std::stod(b) / 10.0, 1.0e-4) << "scattering length";
      Get_Absorption_Xs(symbol, xs);
      // The tolerance is relative with a small fixed part, so tiny cross sections are not held to
      // an impossibly narrow band. For 2520 barn it is about 2.52.
      EXPECT_NEAR(xs, std::stod(sigma), 1.0e-3 * std::stod(sigma) + 1.0e-4) << "absorption";
    }
    ++elements;
  }
  // Without this count, a fixture holding only comments or cut short would pass, since the loop
  // would simply check fewer elements.
  EXPECT_EQ(elements, 98);
}
