// The anomalous-dispersion, magnetic form-factor and X-ray form-factor tables:
// their fixed rows, key order and alignment, the identities their
// coefficients satisfy (<j0>(0) = 1, f(0) = electron count) and the
// fill-and-free cycle.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "atomdata_test_support.h"
#include "latx_atomic_tables.h"
#include "latx_string_utilities.h"

using namespace latx_atomic_tables;
using atomdata_test::find_row;
using atomdata_test::padded;
using atomdata_test::values;

namespace {

using floats = std::vector<float>;

// Electron count of an X-ray species key: Z less the charge of "fe+3", "o-1".
int electron_count(const std::string& key, int z) {
  // The charge is the single digit after the sign, so a sign must be followed by one digit. "fe+3"
  // with z 26 gives 23 and "o-1" with z 8 gives 9. Keys without a sign, such as "siv", count as
  // neutral.
  const std::size_t sign = key.find_first_of("+-");
  if (sign == std::string::npos) return z;
  const int charge = key[sign + 1] - '0';
  return key[sign] == '+' ? z - charge : z + charge;
}

// Sums the constant and four Gaussian terms in double precision. At s = 0 each exponential is 1,
// so the result is c plus the four a values. Large terms may cancel: "sr+2" adds -34.193 and
// 41.4025 among others to reach 35.9996.
double xray_f(const Xray_FF_Type& r, double s) {
  double f = r.c;
  for (int i = 1; i <= 4; ++i) f += r.a(i) * std::exp(-r.b(i) * s * s);
  return f;
}

}  // namespace

// ------------------------------------------------------ anomalous dispersion

TEST(AnomalousTable, FixedRowsAndZeroRows) {
  // These tests have no fixture, so each fills the tables it reads and does not depend on the
  // order in which tests run.
  Fill_Anomalous_Table();
  struct Case {
    int row;
    std::string symbol;
    floats fp, fpp;
  };
  // Each list holds the five columns of a row in table order. Symbols are lower case here, unlike
  // those of the periodic table, and padded to two characters. Rows without data hold zeros.
  const std::vector<Case> cases = {
      {8, "o ", {0.09f, 0.069f, 0.047f, 0.008f, 0.003f}, {0.073f, 0.052f, 0.032f, 0.006f, 0.004f}},
      {26, "fe", {-1.339f, -2.095f, -1.179f, 0.301f, 0.244f}, {0.764f, 0.566f, 3.204f, 0.845f, 0.545f}},
      {29, "cu", {-0.795f, -1.129f, -2.019f, 0.263f, 0.265f}, {1.196f, 0.888f, 0.589f, 1.266f, 0.826f}},
      {42, "mo", {-0.063f, -0.012f, -0.191f, -1.825f, -1.416f}, {5.353f, 4.043f, 2.735f, 0.688f, 3.103f}},
      {64, "gd", {-5.779f, -7.565f, -9.242f, -0.564f, -0.774f}, {5.773f, 4.427f, 11.946f, 3.904f, 2.595f}},
      {97, "bk", {-14.827f, -10.539f, -6.498f, -7.99f, -7.485f}, {26.801f, 21.942f, 16.317f, 4.908f, 7.931f}},
      {1, "h ", floats(5, 0.0f), floats(5, 0.0f)},
      {2, "he", floats(5, 0.0f), floats(5, 0.0f)},
      {98, "ze", floats(5, 0.0f), floats(5, 0.0f)}};
  for (const Case& c : cases) {
    const Anomalous_Data_Type& r = Anomalous_Table(c.row);
    EXPECT_EQ(r.Symbol, c.symbol);
    EXPECT_EQ(values(r.Delta_Fp), c.fp) << c.symbol;
    EXPECT_EQ(values(r.Delta_Fpp), c.fpp) << c.symbol;
  }
}

TEST(AnomalousTable, RowsFollowThePeriodicTableAndSearchIgnoresCase) {
  Fill_Anomalous_Table();
  Fill_Periodic_Table();
  ASSERT_EQ(Anomalous_Table.ubound(1), num_anomalous_rows);
  // The symbols differ in case between the two tables, so one side is raised before comparing. The
  // loop stops at 97 because row 98 is "ze" here but "CF" in the periodic table.
  for (int z = 1; z <= 97; ++z)
    EXPECT_EQ(latx_string_utilities::u_case(Anomalous_Table(z).Symbol), Periodic_Table(z).Symbol);
  // Rows are numbered from 1, which leaves 0 free to mean not found. The loop condition ends the
  // scan at the first match.
  int found = 0;
  for (int i = 1; i <= num_anomalous_rows && !found; ++i)
    if (latx_string_utilities::u_case(Anomalous_Table(i).Symbol) == latx_string_utilities::u_case("Fe"))
      found = i;
  EXPECT_EQ(found, 26);
  // f'' is an absorption term: never negative; heavier elements at Mo K-alpha absorb more
  for (int z = 1; z <= num_anomalous_rows; ++z)
    for (int k = 1; k <= num_anomalous_columns; ++k) EXPECT_GE(Anomalous_Table(z).Delta_Fpp(k), 0.0f);
  EXPECT_GT(Anomalous_Table(82).Delta_Fpp(4), Anomalous_Table(29).Delta_Fpp(4));
}

TEST(AnomalousTable, FreeAndRefill) {
  Free_Anomalous_Table();
  // Freeing twice must do no harm, so the second call runs on a table that is already unallocated.
  Free_Anomalous_Table();
  EXPECT_FALSE(Anomalous_Table.allocated());
  Fill_Anomalous_Table();
  const Anomalous_Data_Type* storage = Anomalous_Table.data();
  // Changes one value so that the refill must restore it in place: the storage pointer stays the
  // same and the entry returns to -1.179.
  Anomalous_Table(26).Delta_Fp(3) = 9.0f;
  Fill_Anomalous_Table();
  EXPECT_EQ(Anomalous_Table.data(), storage);
  EXPECT_EQ(Anomalous_Table(26).Delta_Fp(3), -1.179f);
}

// ---------------------------------------------------- magnetic form factors

namespace {

// Entry i - 1 is the key of row i, so order matters as much as spelling. Keys are padded to four
// characters. "JHO2" stands twice, in rows 111 and 112, and a search by key reaches only the
// first.
const char* const j0_keys[num_j0_rows] = {
    "MSC0", "MSC1", "MSC2", "MTI0", "MTI1", "MTI2", "MTI3", "MV0 ", "MV1 ", "MV2 ", "MV3 ", "MV4 ",
    "MCR0", "MCR1", "MCR2", "MCR3", "MCR4", "MMN0", "MMN1", "MMN2", "MMN3", "MMN4", "MMN5", "MFE0",
    "MFE1", "MFE2", "MFE3", "MFE4", "MCO0", "MCO1", "MCO2", "MCO3", "MCO4", "MNI0", "MNI1", "MNI2",
    "MNI3", "MNI4", "MCU0", "MCU1", "MCU2", "MCU3", "MCU4", "MY0 ", "MZR0", "MZR1", "MNB0", "MNB1",
    "MMO0", "MMO1", "MTC0", "MTC1", "MRU0", "MRU1", "MRH0", "MRH1", "MPD0", "MPD1", "MCE2", "MND2",
    "MND3", "MSM2", "MSM3", "MEU2", "MEU3", "MGD2", "MGD3", "MTB2", "MTB3", "MDY2", "MDY3", "MHO2",
    "MHO3", "MER2", "MER3", "MTM2", "MTM3", "MYB2", "MYB3", "MU3 ", "MU4 ", "MU5 ", "MNP3", "MNP4",
    "MNP5", "MNP6", "MPU3", "MPU4", "MPU5", "MPU6", "MAM2", "MAM3", "MAM4", "MAM5", "MAM6", "MAM7",
    "MPR3", "MO1 ", "MXX1", "MXX2", "JCE2", "JCE3", "JPR3", "JND2", "JND3", "JGD3", "JTB2", "JTB3",
    "JDY2", "JDY3", "JHO2", "JHO2", "JHO3", "JER2", "JER3", "JTM2", "JTM3", "JYB3", "JO1 "};

// Rows that no published table at hand gives: their coefficients are all zero.
bool without_data(const Magnetic_Form_Type& r) {
  // Seven coefficients make up a row: three pairs of amplitude and exponent, then a constant. One
  // nonzero value is enough to count as data, so a row such as MSC2, whose constant is exactly 0,
  // is not taken for an empty one.
  for (int k = 1; k <= 7; ++k)
    if (r.Coeff(k) != 0.0f) return false;
  return true;
}

}  // namespace

TEST(MagneticTables, KeysAndRowAlignment) {
  Fill_Magnetic_FF_Tables();
  // The sizes are asserted first because the loops below index up to these constants and would
  // otherwise run past a shorter table.
  ASSERT_EQ(Magnetic_j0.ubound(1), num_j0_rows);
  ASSERT_EQ(Magnetic_j2.ubound(1), num_j2_rows);
  ASSERT_EQ(Magnetic_j4.ubound(1), num_j4_rows);
  ASSERT_EQ(Magnetic_j6.ubound(1), num_j6_rows);
  for (int i = 1; i <= num_j0_rows; ++i) EXPECT_EQ(Magnetic_j0(i).Symb, j0_keys[i - 1]);
  for (int i = 1; i <= num_j2_rows; ++i) {
    // The higher tables share the row order of the first but drop the leading letter of its key:
    // "MFE3" becomes "FE3 ". Padding restores the width of four lost by cutting.
    const std::string ion = padded(Magnetic_j0(i).Symb.substr(1), 4);
    EXPECT_EQ(Magnetic_j2(i).Symb, ion);
    EXPECT_EQ(Magnetic_j4(i).Symb, ion);
  }
  // This table covers only part of the ions, so its row i goes with row i + j6_row_offset of the
  // j0 table. Code that maps a j0 row to this table must subtract the same offset.
  for (int i = 1; i <= num_j6_rows; ++i)
    EXPECT_EQ(Magnetic_j6(i).Symb, padded(Magnetic_j0(i + j6_row_offset).Symb.substr(1), 4));
}

TEST(MagneticTables, FixedRows) {
  Fill_Magnetic_FF_Tables();
  const floats mo1 = {0.115285f, 85.1973f, 0.556229f, 25.2522f, 0.332476f, 6.36207f, -0.00460676f};
  EXPECT_EQ(values(Magnetic_j0(27).Coeff), (floats{0.3972f, 13.2442f, 0.6295f, 4.9034f, -0.0314f, 0.3496f, 0.0044f}));
  EXPECT_EQ(values(Magnetic_j2(27).Coeff), (floats{1.3602f, 11.998f, 1.5188f, 5.003f, 0.4705f, 1.991f, 0.0038f}));
  EXPECT_EQ(values(Magnetic_j4(27).Coeff), (floats{-0.5507f, 11.493f, 0.2153f, 4.906f, 0.3468f, 1.523f, 0.0095f}));
  EXPECT_EQ(values(Magnetic_j0(73).Coeff), (floats{0.0566f, 18.3176f, 0.3365f, 7.688f, 0.6317f, 2.9427f, -0.0248f}));
  EXPECT_EQ(values(Magnetic_j2(73).Coeff), (floats{0.2188f, 18.516f, 1.024f, 6.707f, 0.9251f, 2.161f, 0.0268f}));
  EXPECT_EQ(values(Magnetic_j4(73).Coeff), (floats{-0.2717f, 9.731f, 0.0474f, 4.638f, 0.2292f, 1.047f, 0.0124f}));
  EXPECT_EQ(values(Magnetic_j6(15).Coeff), (floats{-0.0289f, 6.05f, -0.1545f, 2.23f, 0.155f, 1.26f, 0.0177f}));
  EXPECT_EQ(values(Magnetic_j0(113).Coeff),
            (floats{0.043204f, 0.910121f, 0.279392f, 8.683387f, 0.668537f, 2.417518f, 0.008207f}));
  // The keys MO1, MXX1, MXX2 and JO1 carry the same coefficients, so a change to one of these rows
  // has to be made in all four.
  for (int row : {98, 99, 100, 119}) EXPECT_EQ(values(Magnetic_j0(row).Coeff), mo1) << row;
  // coefficients of exactly 0 are ordinary values
  EXPECT_EQ(Magnetic_j0(3).Coeff(7), 0.0f);
  for (const char* ion : {"PU3 ", "PU5 ", "AM2 ", "AM5 "})
    EXPECT_EQ(Magnetic_j4(find_row(Magnetic_j4, &Magnetic_Form_Type::Symb, ion)).Coeff(7), 0.0f) << ion;
}

TEST(MagneticTables, J0IsOneAtZeroAngle) {
  Fill_Magnetic_FF_Tables();
  int with_data = 0;
  for (int i = 1; i <= num_j0_rows; ++i) {
    const Magnetic_Form_Type& r = Magnetic_j0(i);
    // An all-zero row would sum to 0 and fail the check against 1. It is skipped here, and the
    // count after the loop keeps the number of skipped rows fixed.
    if (without_data(r)) continue;
    ++with_data;
    // At s = 0 the exponentials are 1, so only the amplitudes and the constant remain. For MFE3
    // that is 0.3972 + 0.6295 - 0.0314 + 0.0044 = 0.9997.
    EXPECT_NEAR(r.Coeff(1) + r.Coeff(3) + r.Coeff(5) + r.Coeff(7), 1.0, 0.01) << r.Symb;
  }
  // rows without a source here: Mn5+ and the "J" rows other than JHO3 and JO1
  EXPECT_EQ(with_data, num_j0_rows - 18);
  // the higher integrals vanish at s = 0 and rise from there: <j2>(s) > 0 at small s
  for (int i = 1; i <= num_j2_rows; ++i) {
    const Magnetic_Form_Type& r = Magnetic_j2(i);
    if (without_data(r)) continue;
    // This is s squared already, so it stands for s = 0.1.
    const double s2 = 0.01;
    double g = r.Coeff(7);
    // Steps through the amplitude and exponent pairs at 1-2, 3-4 and 5-6. Only the bracket is
    // summed: the factor s squared in front of it is positive and cannot change the sign being
    // tested.
    for (int k = 1; k <= 5; k += 2) g += r.Coeff(k) * std::exp(-r.Coeff(k + 1) * s2);
    EXPECT_GT(g, 0.0) << r.Symb;
  }
}

TEST(MagneticTables, LookupByKeyTakesTheFirstEqualRow) {
  Fill_Magnetic_FF_Tables();
  // Brings a code to the form of the stored keys, upper case and four characters wide. Without the
  // padding "MV3" would not equal "MV3 ".
  const auto j0_row = [](const std::string& code) {
    return find_row(Magnetic_j0, &Magnetic_Form_Type::Symb, padded(latx_string_utilities::u_case(code), 4));
  };
  EXPECT_EQ(j0_row("mfe3"), 27);
  EXPECT_EQ(j0_row("MHO3"), 73);
  EXPECT_EQ(j0_row("MV3"), 11);
  EXPECT_EQ(j0_row("JHO2"), 111);
  EXPECT_EQ(j0_row("MXX1"), 99);
  // A key that matches no row gives 0, which is not a valid row number, so callers must test for
  // it before indexing.
  EXPECT_EQ(j0_row("MFE7"), 0);
  EXPECT_EQ(Magnetic_j6(73 - j6_row_offset).Symb, "HO3 ");
}

TEST(MagneticTables, FillTwiceAndFree) {
  Free_Magnetic_FF_Tables();
  Free_Magnetic_FF_Tables();
  EXPECT_FALSE(Magnetic_j0.allocated() || Magnetic_j2.allocated() || Magnetic_j4.allocated() ||
               Magnetic_j6.allocated());
  Fill_Magnetic_FF_Tables();
  // Only the j6 table is followed here, as a sample of the four that one call fills. The changed
  // first coefficient must come back as -0.1212 in the same storage.
  const Magnetic_Form_Type* storage = Magnetic_j6.data();
  Magnetic_j6(1).Coeff(1) = 5.0f;
  Fill_Magnetic_FF_Tables();
  EXPECT_EQ(Magnetic_j6.data(), storage);
  EXPECT_EQ(Magnetic_j6(1).Coeff(1), -0.1212f);
}

// ------------------------------------------------------- X-ray form factors

TEST(XrayTable, FixedRows) {
  Fill_Xray_FF_Table();
  struct Case {
    int row;
    std::string symb;
    int z;
    floats a, b;
    float c;
  };
  // An exponent may be negative, as in "o-1" and "sr+2", where it goes with a large negative
  // amplitude. The fourth term of "mo+6" is zero in both amplitude and exponent and adds nothing.
  const std::vector<Case> cases = {
      {1, "h", 1, {0.493002f, 0.322912f, 0.140191f, 0.040810f}, {10.5109f, 26.1257f, 3.14236f, 57.7997f}, 0.003038f},
      {2, "h-1", 1, {0.897661f, 0.565616f, 0.415815f, 0.116973f}, {53.1368f, 15.1870f, 186.576f, 3.56709f}, 0.002389f},
      {10, "cv", 6, {2.26069f, 1.56165f, 1.05075f, 0.839259f}, {22.6907f, 0.656665f, 9.75618f, 55.5949f}, 0.286977f},
      {13, "o-1", 8, {4.19160f, 1.63969f, 1.52673f, -20.307f}, {12.8573f, 4.17236f, 47.0179f, -0.01404f}, 21.9412f},
      {24, "siv", 14, {5.66269f, 3.07164f, 2.62446f, 1.39320f}, {2.66520f, 38.6634f, 0.916946f, 93.5458f}, 1.24707f},
      {32, "k+1", 19, {7.95780f, 7.49170f, 6.35900f, 1.19150f}, {12.6331f, 0.767400f, -0.00200f, 31.9128f}, -4.9978f},
      {78, "sr+2", 38, {18.0874f, 8.1373f, 2.5654f, -34.193f}, {1.4907f, 12.6963f, 24.5651f, -0.0138f}, 41.4025f},
      {86, "mo", 42, {3.7025f, 17.2356f, 12.8876f, 3.7429f}, {0.2772f, 1.0958f, 11.004f, 61.6584f}, 4.3875f},
      {89, "mo+6", 42, {17.8871f, 11.1750f, 6.57891f, 0}, {1.03649f, 8.48061f, 0.058881f, 0}, 0.344941f},
      {109, "sn+4", 50, {18.9333f, 19.7131f, 3.4182f, 0.0193f}, {5.764f, 0.4655f, 14.0049f, -0.7583f}, 3.9182f},
      {211, "cf", 98, {36.9185f, 25.1995f, 18.3317f, 4.24391f}, {0.437533f, 3.00775f, 12.4044f, 83.7881f}, 13.2674f},
      // O2- of International Tables (1992), ten electrons at s = 0.
      {212, "o-2", 8, {3.7504f, 2.84294f, 1.54298f, 1.62091f}, {16.5151f, 6.59203f, 0.319201f, 43.3486f}, 0.24206f},
      {213, "ze", 1, {0, 0, 0, 0}, {0, 0, 0, 0}, 0}};
  for (const Case& c : cases) {
    const Xray_FF_Type& r = Xray_FF_Table(c.row);
    EXPECT_EQ(r.Symb, padded(c.symb, 4));
    EXPECT_EQ(r.Z, c.z) << c.symb;
    EXPECT_EQ(values(r.a), c.a) << c.symb;
    EXPECT_EQ(values(r.b), c.b) << c.symb;
    EXPECT_EQ(r.c, c.c) << c.symb;
  }
  // Deuterium must match hydrogen field by field, Z included. Only its key differs, so a change to
  // hydrogen's coefficients has to reach row 214 too.
  const Xray_FF_Type &h = Xray_FF_Table(1), &d = Xray_FF_Table(214);
  EXPECT_EQ(d.Symb, "d   ");
  EXPECT_EQ(d.Z, h.Z);
  EXPECT_EQ(d.a, h.a);
  EXPECT_EQ(d.b, h.b);
  EXPECT_EQ(d.c, h.c);
}

TEST(XrayTable, KeysInRowOrder) {
  Fill_Xray_FF_Table();
  const auto keys = atomdata_test::fixture("xray_keys.txt");
  // The size is asserted before the loop because the file's rows are indexed from 0 and the
  // table's from 1: key i - 1 belongs to row i.
  ASSERT_EQ(keys.size(), static_cast<std::size_t>(num_xray_rows));
  for (int i = 1; i <= num_xray_rows; ++i) EXPECT_EQ(Xray_FF_Table(i).Symb, padded(keys[i - 1][0], 4)) << i;
}

// Every species of International Tables (1992) holds its coefficients
// (tests/data/xray_it1992.txt, scripts/gen_xray_form_factor_fixture.py), O2-
// too, whose row held another fit (4.758 7.831 3.637 30.05, c 1.594, f(0)
// 9.989).
TEST(XrayTable, CoefficientsOfInternationalTables) {
  Fill_Xray_FF_Table();
  const auto rows = atomdata_test::fixture("xray_it1992.txt");
  ASSERT_EQ(rows.size(), 212u);
  for (const auto& f : rows) {
    // Stays 0 if no row matches. The assertion after the scan then ends the test before 0 is used
    // as an index.
    int row = 0;
    for (int i = 1; i <= num_xray_rows && row == 0; ++i)
      if (atomdata_test::trimmed(Xray_FF_Table(i).Symb) == f[0]) row = i;
    ASSERT_NE(row, 0) << f[0];
    const Xray_FF_Type& r = Xray_FF_Table(row);
    // Each fixture row holds the key in field 0, the four a values in fields 1 to 4, the four b
    // values in 5 to 8 and c in 9. For i = 2 the loop reads fields 2 and 6.
    for (int i = 1; i <= 4; ++i) {
      EXPECT_FLOAT_EQ(r.a(i), std::stof(f[std::size_t(i)])) << f[0] << " a" << i;
      EXPECT_FLOAT_EQ(r.b(i), std::stof(f[std::size_t(4 + i)])) << f[0] << " b" << i;
    }
    EXPECT_FLOAT_EQ(r.c, std::stof(f[9])) << f[0];
  }
}

TEST(XrayTable, ScatteringAtZeroAngleIsTheElectronCount) {
  Fill_Xray_FF_Table();
  for (int i = 1; i <= num_xray_rows; ++i) {
    const Xray_FF_Type& r = Xray_FF_Table(i);
    const std::string key = atomdata_test::trimmed(r.Symb);
    // "ze" has Z 1 but scatters nothing, so its expected value cannot come from the electron
    // count.
    const double expected = key == "ze" ? 0 : electron_count(key, r.Z);
    // The coefficients are fits and miss the whole number slightly, hence the wide tolerance.
    // "mo+6" should have 42 - 6 = 36 electrons and its terms sum to 35.986.
    EXPECT_NEAR(xray_f(r, 0.0), expected, 0.1) << key;
  }
  const auto f0 = [](int row) { return xray_f(Xray_FF_Table(row), 0.0); };
  EXPECT_NEAR(f0(212), 9.999, 5e-4);  // O2-, ten electrons
  EXPECT_NEAR(f0(89), 35.986, 5e-4);
  EXPECT_NEAR(f0(78), 36.00, 5e-3);
  for (double s : {0.1, 0.5, 1.2}) {
    // Exact equality is justified here: every term is 0 times a finite exponential. The deuterium
    // check below is exact as well, because equal coefficients go through the same arithmetic.
    EXPECT_EQ(xray_f(Xray_FF_Table(213), s), 0.0);
    EXPECT_EQ(xray_f(Xray_FF_Table(214), s), xray_f(Xray_FF_Table(1), s));
    EXPECT_LT(xray_f(Xray_FF_Table(52), s), xray_f(Xray_FF_Table(52), 0.0));  // fe falls off
  }
}

TEST(XrayTable, LookupLowerCasesTheSymbolAndScansAllRows) {
  Fill_Xray_FF_Table();
  // The symbol is lower-cased and padded, but not otherwise interpreted. The sign must come before
  // a single digit, so "fe3+" and "fe+03" find nothing, and a miss gives 0 rather than the neutral
  // atom.
  const auto row_of = [](const std::string& symbol) {
    return find_row(Xray_FF_Table, &Xray_FF_Type::Symb, padded(latx_string_utilities::l_case(symbol), 4));
  };
  EXPECT_EQ(row_of("FE+3"), 54);
  EXPECT_EQ(row_of("Fe+3"), 54);
  EXPECT_EQ(row_of("fe3+"), 0);
  EXPECT_EQ(row_of("fe3"), 0);
  EXPECT_EQ(row_of("fe+03"), 0);
  EXPECT_EQ(row_of("O-2"), 212);
  EXPECT_EQ(row_of("ZE"), 213);
  EXPECT_EQ(row_of("D"), 214);
}

TEST(XrayTable, FillTwiceAndFree) {
  Free_Xray_FF_Table();
  Free_Xray_FF_Table();
  EXPECT_FALSE(Xray_FF_Table.allocated());
  Fill_Xray_FF_Table();
  const Xray_FF_Type* storage = Xray_FF_Table.data();
  // Sets the constant of the Fe+3 row to 0, a value the refilled row does not have, so the last
  // check fails if the second fill leaves the row untouched.
  Xray_FF_Table(54).c = 0.0f;
  Fill_Xray_FF_Table();
  EXPECT_EQ(Xray_FF_Table.data(), storage);
  EXPECT_EQ(Xray_FF_Table.ubound(1), num_xray_rows);
  EXPECT_NE(Xray_FF_Table(54).c, 0.0f);
}
