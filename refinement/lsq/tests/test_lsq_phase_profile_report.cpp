// The phase-and-profile section of the cycle report: the listing, summary and
// run-parameter records of the profile parameters, single-crystal scales,
// further parameters, preferred orientation, shifts, size and strain and the
// special reflections hold the model's values (read back from the text), the
// preferred-orientation fractions obey their sum rule, and a final cycle
// writes the run-parameter records in their order.
#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "cycle_report.h"
#include "lsq_test_support.h"
#include "runtime_format.h"

namespace {

using namespace control_model;
using work_arrays::RJAC;
using work_arrays::VX;

std::vector<double> numbers_of(const std::string& line) {
  std::istringstream in(line);
  std::vector<double> out;
  std::string word;
  while (in >> word) {
    try {
      std::size_t used = 0;
      const double x = std::stod(word, &used);
      if (used == word.size()) out.push_back(x);
    } catch (...) {
    }
  }
  return out;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Index of the first line at or after from that starts with prefix; -1 when none.
int find_line(const std::vector<std::string>& lines, const std::string& prefix, int from = 0) {
  for (int i = from; i < static_cast<int>(lines.size()); ++i)
    if (lines[i].rfind(prefix, 0) == 0) return i;
  return -1;
}

class Phase_Profile_Test : public lsq_test_support::Lsq_Test {
 protected:
  void SetUp() override {
    Lsq_Test::SetUp();
    runtime_units::open_options replace;
    replace.status = "replace";
    runtime_units::open(2, suite_testing::scratch_file("profile.rpa"), replace);
    fresh();
  }
  // A model of phase 1, cubic with a = 5, in pattern 1, nothing refined.
  void fresh() {
    Job_Options = {};
    Patterns(1) = {};
    for (int k = 1; k <= 2; ++k) {
      Phases(k) = {};
      Lsq_Phases(k) = {};
      Phase_Patterns(k, 1) = {};
      Cells.Phase_Cell(k) = {};
    }
    for (int n = 1; n <= 40; ++n) {
      VX(n) = 0.0f;
      for (int m = 1; m <= 40; ++m) RJAC(n, m) = 0.0f;
    }
    Job_Options.Nph = 1;
    Job_Options.N_Refined = 10;
    Job_Options.R_pr = 1.0f;
    Job_Options.Rpa = 1;
    auto& pp = Phase_Patterns(1, 1);
    pp.Cont = 1;
    pp.Npr = 7;
    Phases(1).Laue = 13;
    for (int l = 6; l <= 8; ++l) pp.Prof_Par(l) = 0.04f;  // a = b = c = 5
    flags.Lprint = flags.Lfinal = true;
  }
  // Slot l refined as parameter n with the given value, shift and variance.
  static void refine(int l, int n, float value, float shift, float variance) {
    auto& pp = Phase_Patterns(1, 1);
    pp.Prof_Par(l) = value - shift;
    pp.Prof_Lcode(l) = n;
    pp.Prof_Code(l) = 1.0f;
    VX(n) = shift;
    RJAC(n, n) = variance;
  }
  // The report of phase Iph in pattern 1; out, sum and rec receive the lines
  // that it adds to the listing, the summary and the run-parameter file.
  void report(int Iph = 1) {
    const std::size_t out0 = written(7).size(), sum0 = written(8).size(), rec0 = rpa_text().size();
    flags.Par_Done.assign(1801, 0);
    lsq_report::Phase_Profile_Report(1, Iph, flags);
    out = lines_of(written(7).substr(out0));
    sum = lines_of(written(8).substr(sum0));
    rec = lines_of(rpa_text().substr(rec0));
  }
  static std::string rpa_text() {
    runtime_units::flush(2);
    std::ifstream in(suite_testing::scratch_file("profile.rpa"));
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  lsq_report::Report_Flags flags;
  std::vector<std::string> out, sum, rec;
};

// The listing prints each slot with its shift and sigma under its heading; the
// summary prints value and sigma; the run-parameter block pairs them in its
// fixed order. With Str not 0 the strain items are absent and the block ends
// on a bare "STRA " line.
TEST_F(Phase_Profile_Test, ProfileBlockListedSummarisedAndRecorded) {
  struct Case {
    int Str;
    int Npr;
    const char* eta_line;  // the Eta line of the listing
    bool strain_block, split_block;
  };
  const Case cases[] = {
      {0, 11, " => Eta(p-Voigt) or m(Pearson VII):   0.400000  0.000000  0.000000", true, true},
      {2, 11, " => Eta(p-Voigt) or m(Pearson VII):     0.400000    0.000000    0.000000", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Str);
    fresh();
    Phases(1).Str = c.Str;
    Phase_Patterns(1, 1).Npr = c.Npr;
    auto& v = Phase_Patterns(1, 1).Prof_Par;
    refine(1, 1, 2.5f, 0.5f, 0.0004f);  // scale 2.5, shift 0.5, sigma 0.02
    v(17) = 0.4f;
    v(2) = 0.75f;
    v(3) = 0.05f, v(4) = -0.1f, v(5) = 0.2f;
    v(18) = 0.11f, v(34) = 0.3f, v(51) = 0.6f;
    v(12) = 1.1f;
    v(46) = 0.07f;
    report();
    const auto listing = out;
    const auto summary = sum;
    int i = find_line(listing, " => Overall scale factor: ");
    ASSERT_GE(i, 0);
    EXPECT_EQ(numbers_of(listing[i].substr(27)), (std::vector<double>{2.5, 0.5, 0.02}));
    EXPECT_EQ(listing[i + 1], c.eta_line);
    i = find_line(listing, " => Halfwidth parameters: ");
    EXPECT_EQ(numbers_of(listing[i + 2]), (std::vector<double>{-0.1, 0, 0}));
    i = find_line(listing, " => Cell parameters: ");
    EXPECT_EQ(numbers_of(listing[i + 1]), (std::vector<double>{5, 5, 0}));
    EXPECT_EQ(numbers_of(listing[i + 4]), (std::vector<double>{90, 90, 0}));
    EXPECT_EQ(find_line(listing, " => Strain parameters: ") >= 0, c.strain_block);
    EXPECT_EQ(find_line(listing, " => SPLIT PV PARAMS.") >= 0, c.split_block);
    i = find_line(listing, " => Size   parameters (G,L): ");
    ASSERT_GE(i, 0);
    EXPECT_EQ(numbers_of(listing[i + 1]), (std::vector<double>{0.3, 0, 0}));
    EXPECT_EQ(numbers_of(listing[i + 2]), (std::vector<double>{0.6, 0, 0}));
    EXPECT_GE(find_line(listing, " => Further shape parameters : "), 0);

    i = find_line(summary, " => overall scale factor : ");
    ASSERT_GE(i, 0);
    EXPECT_EQ(numbers_of(summary[i].substr(28)), (std::vector<double>{2.5, 0.02}));
    i = find_line(summary, " => Preferred orientation: ");
    EXPECT_EQ(numbers_of(summary[i].substr(28)), (std::vector<double>{1.1, 0}));
    EXPECT_EQ(find_line(summary, " => Split PV parameters") >= 0, c.split_block);
    EXPECT_EQ(find_line(summary, " => Cell parameters      :") >= 0, true);

    const auto records = rec;
    i = find_line(records, "SCAL ");
    ASSERT_GE(i, 0);
    EXPECT_EQ(numbers_of(records[i].substr(5)), (std::vector<double>{2.5, 0.02}));
    EXPECT_EQ(records[i + 1].substr(0, 5), "SHAP ");
    EXPECT_EQ(numbers_of(records[i + 3].substr(5)), (std::vector<double>{0.05, 0, -0.1, 0, 0.2, 0}));
    EXPECT_EQ(records[i + 7].substr(0, 5), "STRA ");
    if (c.Str == 0) {
      EXPECT_EQ(numbers_of(records[i + 7].substr(5))[0], 0.11);
      EXPECT_EQ(numbers_of(records[i + 8].substr(5)), (std::vector<double>{0.3, 0, 0.6, 0}));
    } else {
      EXPECT_EQ(records[i + 7], "STRA ");
      EXPECT_EQ(static_cast<int>(records.size()), i + 8);
    }
  }
}

// The profile blocks of the listing and the summary, laid out field by field,
// are the records that the general formatter writes for their format texts
// with the numbers read back from the lines, for both geometries, with and
// without the isotropic strain.
TEST_F(Phase_Profile_Test, ProfileBlocksMatchTheirFormatTexts) {
  for (const bool tof : {false, true}) {
    for (const int Str : {0, 2}) {
      SCOPED_TRACE(std::to_string(tof) + " " + std::to_string(Str));
      fresh();
      Patterns(1).Uni = tof ? 1 : 0;
      Phases(1).Str = Str;
      auto& v = Phase_Patterns(1, 1).Prof_Par;
      for (int l = 1; l <= 51; ++l)
        if (l < 6 || l > 11) v(l) = static_cast<float>((l % 7) - 3) * 0.1234567f + 0.001f * static_cast<float>(l);
      refine(1, 1, 2.5f, 0.5f, 0.0004f);
      refine(3, 2, -0.0312f, -0.0102f, 1.0e-6f);
      report();
      const bool str0 = Str == 0;
      std::string listing_format =
          tof    ? "(/' => Overall scale factor: ',3F16.9/' => T.O.F. extinct. parameter : ',3F12.6/"
          : !str0 ? "(/' => Overall scale factor: ',3F16.9/' => Eta(p-Voigt) or m(Pearson VII): ',3F12.6/"
                  : "(/' => Overall scale factor: ',3F16.9/' => Eta(p-Voigt) or m(Pearson VII): ',3F10.6/";
      listing_format += "' => Overall tem. factor: ',3f12.6/";
      listing_format += tof ? "' => T.O.F. FWHM: sig2,sig1,sig0: ',/,3(5X,3F12.6,/),"
                            : "' => Halfwidth parameters: ',/,3(5X,3F12.6,/),";
      listing_format += "' => Cell parameters: ',/,6(4x,3F12.6,/),' => Preferred orientation: ',/,2(5X,3F12.6,/),";
      listing_format += tof ? "' => T.O.F. shape a0,b0,a1,b1/kappa: ',/,4(5X,3F12.6,/),"
                            : "' => Asymmetry parameters: ',/,4(5X,3F12.6,/),";
      listing_format +=
          tof ? "' => Xtof and Ytof parameters: ',/,2(5X,3F12.6,/)," : "' => X and Y parameters: ',/,2(5X,3F12.6,/),";
      if (str0)
        listing_format +=
            tof ? "' => Strain parameters s2,s1,s0: ',/,3(5X,3F12.6,/)," : "' => Strain parameters: ',/,3(5x,3F12.6,/),";
      listing_format +=
          tof ? "' => Size   parameters z1,z0: ',2(/5x,3F12.6) )" : "' => Size   parameters (G,L): ',2(/5x,3F12.6) )";
      std::string summary_format = tof ? "(' => Overall scale factor : ',2F16.9/,' => T.O.F. extinction    : ',2F10.5/,"
                                       : "(' => overall scale factor : ',2F16.9/,' => Eta(p-v) or m(p-vii) : ',2F10.5/,";
      summary_format += "' => Overall tem. factor  : ',2F10.5/,";
      summary_format += tof ? "' => T.O.F. FWHM sig-2,1,0: ',2F10.5/2(27X,2F10.5,/),"
                            : "' => Halfwidth parameters : ',2F10.5/2(27X,2F10.5,/),";
      summary_format += "' => Preferred orientation: ',2F10.5/27X,2F10.5/,";
      summary_format += tof ? "' => T.O.F.   a0,b0,a1,b1 : ',2F10.5/3(27X,2F10.5,/),"
                            : "' => Asymmetry parameters : ',2F10.5/3(27X,2F10.5,/),";
      summary_format += tof ? "' => Xtof and ytof params : ',2F10.5/27X,2F10.5/,"
                            : "' => X and y parameters   : ',2F10.5/27X,2F10.5/,";
      if (str0)
        summary_format += tof ? "' => Strain par. s2,s1,s0 : ',2F10.5/2(27X,2F10.5/),"
                              : "' => Strain parameters    : ',2F10.5/2(27X,2F10.5,/),";
      summary_format +=
          tof ? "' => Size parameters z1,z0: ',2F10.5/27X,2F10.5)" : "' => Size parameters (G,L): ',2F10.5/27X,2F10.5)";

      // Value, shift and deviation of 25 slots (22 without the strain) in the
      // listing; value and deviation of all but the six of the cell in the summary.
      const std::size_t slots = str0 ? 25 : 22;
      const auto check = [](const std::vector<std::string>& lines, int first, const std::string& format,
                            std::size_t items) {
        const auto expected_count =
            static_cast<int>(runtime_format::format_records(format, std::vector<float>(items)).size());
        ASSERT_GE(first, 0);
        ASSERT_LE(first + expected_count, static_cast<int>(lines.size()));
        const std::vector<std::string> block(lines.begin() + first, lines.begin() + first + expected_count);
        std::vector<float> numbers;
        for (const auto& line : block)
          for (double x : numbers_of(line)) numbers.push_back(static_cast<float>(x));
        ASSERT_EQ(numbers.size(), items);
        EXPECT_EQ(runtime_format::format_records(format, numbers), block);
      };
      check(out, find_line(out, " => Overall scale factor: ") - 1, listing_format, 3 * slots);
      check(sum, find_line(sum, tof ? " => Overall scale factor : " : " => overall scale factor : "), summary_format,
            2 * (slots - 6));
    }
  }
}

// A time-of-flight phase with Npr 9: the TOF headings, the gamma block and the
// absorption block in both files; the second wavelength's U, V, W when asked.
TEST_F(Phase_Profile_Test, TimeOfFlightAndSecondWavelengthBlocks) {
  Patterns(1).Uni = 1;
  Patterns(1).Ratio_Neg = 1;
  Phase_Patterns(1, 1).Npr = 9;
  auto& v = Phase_Patterns(1, 1).Prof_Par;
  v(47) = 2.25f, v(41) = 0.5f, v(44) = 0.125f;
  report();
  const auto listing = out, summary = sum;
  int i = find_line(listing, " => T.O.F. FWHM: GAM2,GAM1,GAM0: ");
  ASSERT_GE(i, 0);
  EXPECT_EQ(numbers_of(listing[i + 2]), (std::vector<double>{2.25, 0, 0}));
  i = find_line(listing, " => U,V,W for Lambda(2): ");
  ASSERT_GE(i, 0);
  EXPECT_EQ(listing[i + 2], "      0.12500 0.00000 0.00000");
  i = find_line(listing, " => Absorption parameters: ");
  ASSERT_GE(i, 0);
  EXPECT_EQ(numbers_of(listing[i + 1]), (std::vector<double>{0.5, 0, 0}));
  EXPECT_GE(find_line(listing, " => T.O.F. extinct. parameter : "), 0);
  i = find_line(summary, " => T.O.F. FWHM gam-2,1,0: ");
  ASSERT_GE(i, 0);
  EXPECT_EQ(numbers_of(summary[i + 1]), (std::vector<double>{2.25, 0}));
  EXPECT_GE(find_line(summary, " => Absorption parameters: "), 0);
  EXPECT_GE(find_line(summary, " => U,V,W for Lambda(2)  : "), 0);
}

// Single-crystal phases: with three domains the third fraction is 1 minus the
// others with the root of their summed variances; seven independent scale
// factors list two groups; a Laue pattern has no Lambda/2 line; Str 0 gives
// no profile block, and no cell summary or CELL record is written.
TEST_F(Phase_Profile_Test, SingleCrystalScalesAndDomains) {
  auto& pp = Phase_Patterns(1, 1);
  pp.Irf = 4;
  Phases(1).N_Domains = 3;
  refine(2, 1, 0.25f, 0.0f, 0.0009f);  // fraction 1, sigma 0.03
  refine(3, 2, 0.5f, 0.0f, 0.0016f);   // fraction 2, sigma 0.04
  pp.Prof_Par(1) = 1.5f;
  report();
  const auto listing = out, summary = sum;
  EXPECT_GE(find_line(listing, " ==> SCALE, EXTINCTION, CELL PARAMETERS FOR PATTERN#  1"), 0);
  EXPECT_EQ(find_line(listing, " => Overall scale factor: "), -1);
  int i = find_line(listing, " => Domain Fractions ( 1: 5): ");
  ASSERT_GE(i, 0);
  EXPECT_EQ(numbers_of(listing[i + 1]), (std::vector<double>{0.25, 0, 0.03}));
  i = find_line(listing, " => Domain Fraction  (  3): ");
  ASSERT_GE(i, 0);
  EXPECT_EQ(numbers_of(listing[i].substr(28)), (std::vector<double>{0.25, 0.05}));
  EXPECT_GE(find_line(listing, " => Lambda/2 param: "), 0);
  i = find_line(summary, " => Domain fraction (  3):  ");
  ASSERT_GE(i, 0);
  EXPECT_EQ(numbers_of(summary[i].substr(28)), (std::vector<double>{0.25, 0.05}));
  EXPECT_GE(find_line(summary, " ==> OVERALL PARAMETERS:"), 0);
  EXPECT_EQ(find_line(summary, " => Cell parameters"), -1);
  EXPECT_EQ(find_line(rec, "CELL "), -1);

  fresh();
  Phase_Patterns(1, 1).Irf = -4;
  Phase_Patterns(1, 1).Num_ScaleFact = 7;
  Patterns(1).Uni = 10;
  Phase_Patterns(1, 1).Prof_Par(20) = 0.375f;
  report();
  const auto laue = out;
  EXPECT_GE(find_line(laue, " ==> PROFILE PARAMETERS FOR PATTERN#  1"), 0);
  i = find_line(laue, " => Scale factors ( 7:12): ");
  ASSERT_GE(i, 0);
  EXPECT_EQ(numbers_of(laue[i + 1]), (std::vector<double>{0.375, 0, 0}));
  EXPECT_EQ(find_line(laue, " => Scale factors (13:18): "), -1);
  EXPECT_EQ(find_line(laue, " => Lambda/2 param: "), -1);
}

// Symmetry-mode amplitudes: clamped to the limit, flagged in the summary when
// twice their sigma exceeds them, written to the run-parameter file by name.
TEST_F(Phase_Profile_Test, FurtherParametersClampedAndFlagged) {
  auto& ph = Phases(1);
  ph.Jbt = 6;
  ph.Furth = 3;
  ph.Has_Max_Amplitude = true;
  ph.Furth_Name(1) = "A1            ";
  ph.Furth_Name(2) = "A2            ";
  ph.Furth_Name(3) = "A3            ";
  refine(98, 1, 2.5f, 0.0f, 0.0f);
  refine(99, 2, 0.05f, 0.0f, 0.0009f);    // ratio 1.2: a candidate
  refine(100, 3, -0.05f, 0.0f, 0.0004f);  // ratio 0.8
  report();
  EXPECT_FLOAT_EQ(Phase_Patterns(1, 1).Prof_Par(98), 2.0f);
  const auto listing = out, summary = sum;
  int i = find_line(listing, " => Amplitudes of symmetry modes ==>");
  ASSERT_GE(i, 0);
  EXPECT_EQ(listing[i + 2], "    A1                  2.000000      0.000000      0.000000");
  i = find_line(summary, " => Amplitudes of symmetry modes  ==>");
  ASSERT_GE(i, 0);
  EXPECT_EQ(summary[i + 3], "     A2                  0.050000      0.030000 => Amplitude candidate to be nullified");
  EXPECT_EQ(summary[i + 4], "     A3                 -0.050000      0.020000");
  const auto records = rec;
  ASSERT_GE(records.size(), 3u);
  EXPECT_EQ(records[0], "A1                  2.000000      0.000000");
}

// The multi-axial preferred orientation: the last fraction is 1 minus the
// others; a diverging value is reset to its value before the shift with its
// multiplier halved, and a negative last fraction resets all to 1/naxes; the
// table lists the values the shift produced.
TEST_F(Phase_Profile_Test, MultiAxialFractionsObeyTheirSum) {
  struct Case {
    float f1, r1;
    float final_f1, final_f2;
    const char* listed_f2;
    int warnings;
  };
  const Case cases[] = {
      {0.7f, 3.0f, 0.7f, 0.3f, "0.3000", 0},
      {1.3f, 1.0f, 0.5f, 0.5f, "-0.3000", 2},
      {0.6f, 3.0001f, 0.6f, 0.4f, "0.4000", 1},
      {0.6f, -0.0001f, 0.6f, 0.4f, "0.4000", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.f1);
    fresh();
    Patterns(1).Nor = 3;
    auto& pp = Phase_Patterns(1, 1);
    pp.naxes = 2;
    pp.N_Int_steps = 12;
    pp.PO_Axis(3, 1) = 1.0f;
    pp.PO_Axis(1, 2) = 1.0f;
    refine(85, 1, c.r1, 0.25f, 0.0f);
    refine(86, 2, c.f1, 0.25f, 0.0f);
    pp.Prof_Par(88) = 0.5f;
    report();
    EXPECT_FLOAT_EQ(pp.Prof_Par(86), c.final_f1);
    EXPECT_FLOAT_EQ(pp.Prof_Par(88), c.final_f2);
    int warnings = 0;
    for (const auto& line : out) warnings += line.rfind(" WARNING", 0) == 0;
    EXPECT_EQ(warnings, c.warnings);
    const auto listing = out;
    int i = find_line(listing, "     Pref-hkl ");
    ASSERT_GE(i, 0);
    EXPECT_NE(listing[i + 2].find(c.listed_f2), std::string::npos) << listing[i + 2];
    EXPECT_GE(find_line(listing, "     Number of Steps for Integration of cones around (hkl):    12"), 0);
    if (c.r1 > 3.0f) {
      EXPECT_FLOAT_EQ(pp.Prof_Code(85), 0.5f);
    }
  }
}

// Additional shifts: a Laue-class model lists its rows (four quadratic
// coefficients on one line for 2/m), the hkl-condition model one line per
// condition in both files, and another model only its frame.
TEST_F(Phase_Profile_Test, AdditionalShiftModels) {
  auto& ph = Phases(1);
  ph.Sol = 1;
  ph.ModS = 102;
  auto& v = Phase_Patterns(1, 1).Prof_Par;
  for (int l = 64; l <= 67; ++l) v(l) = 0.01f * static_cast<float>(l - 63);
  report();
  auto listing = out;
  int i = find_line(listing, " =>        D2_200              D2_020              D2_002              D2_101");
  ASSERT_GE(i, 0);
  EXPECT_EQ(numbers_of(listing[i + 1]).size(), 12u);
  EXPECT_EQ(numbers_of(listing[i + 1])[9], 0.04);
  EXPECT_EQ(find_line(listing, " =>        D4_022                   D4_121"), i + 4);

  fresh();
  Phases(1).Sol = 1;
  Phases(1).ModS = -2;
  Phases(1).Shift_Cond(1, 2) = 1, Phases(1).Shift_Cond(4, 2) = 2;
  refine(65, 1, 0.125f, 0.0f, 0.0001f);
  report();
  listing = out;
  const auto summary = sum;
  i = find_line(listing, " => Additional Shift Parameters");
  ASSERT_GE(i, 0);
  EXPECT_EQ(listing[i + 3], "     1H +   0K +   0L =   2n +/-   0   Shift-param:     0.12500     0.00000     0.01000");
  i = find_line(summary, " => Additional Shift Parameters");
  EXPECT_EQ(summary[i + 3], "     1H +   0K +   0L =   2n +/-   0   Shift-param:     0.12500     0.01000");

  fresh();
  Phases(1).Sol = 1;
  Phases(1).ModS = 3;
  report();
  listing = out;
  i = find_line(listing, " => Additional Shift Parameters");
  ASSERT_GE(i, 2);
  EXPECT_EQ(listing[i - 1], "");
  EXPECT_EQ(listing[i - 2], "");
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(listing[i + k], "");
}

// Size and strain: Str 3 with the triclinic S_HKL model and Npr 7 lists the
// three coefficient rows, the mixing parameter and the generalized size, in
// that order, with GSTR/SIGM records per row; the generalized strain of Str 1
// and model 0 gives two GSTR pairs in 5F10.5; Str 4 none.
TEST_F(Phase_Profile_Test, SizeAndStrainSectionsInOrder) {
  Phases(1).Str = 3;
  Phases(1).Strain_Model = 1;
  auto& v = Phase_Patterns(1, 1).Prof_Par;
  refine(23, 1, 1.5f, 0.5f, 0.01f);
  v(33) = 0.25f;
  v(56) = 7.0f;
  report();
  const auto listing = out;
  const int rows = find_line(listing, " =>           S_022");
  const int mixing = find_line(listing, " =>   Lorentzian-Anisotropic-Strain Mixing Parameter");
  const int size = find_line(listing, " => Generalized size parameters ==>");
  ASSERT_GE(rows, 0);
  EXPECT_LT(rows, mixing);
  EXPECT_LT(mixing, size);
  EXPECT_EQ(numbers_of(listing[rows + 1])[0], 1.5);
  EXPECT_EQ(numbers_of(listing[mixing + 1]), (std::vector<double>{0.25, 0, 0}));
  EXPECT_EQ(numbers_of(listing[size + 4])[6], 7.0);
  auto records = rec;
  int i = find_line(records, "GSTR ");
  ASSERT_GE(i, 0);
  EXPECT_EQ(records[i + 2].substr(0, 5), "GSTR ");
  EXPECT_EQ(numbers_of(records[i + 2].substr(5))[0], 1.5);
  EXPECT_EQ(numbers_of(records[i + 3].substr(5))[0], 0.1);
  EXPECT_EQ(find_line(records, "GSTR ", i + 6), -1);

  fresh();
  Phases(1).Str = 1;
  Phases(1).Strain_Model = 0;
  Phase_Patterns(1, 1).Prof_Par(27) = 3.25f;
  report();
  records = rec;
  i = find_line(records, "GSTR ");
  ASSERT_GE(i, 0);
  EXPECT_EQ(records[i + 2], "GSTR    0.00000   0.00000   0.00000   0.00000   3.25000");
  EXPECT_EQ(find_line(out, " =>   Lorentzian"), -1);

  fresh();
  Phases(1).Str = 4;
  Phases(1).Size_Model = 30;
  Phase_Patterns(1, 1).Prof_Par(59) = 0.5f;
  report();
  EXPECT_EQ(find_line(rec, "GSTR "), -1);
  const auto quadratic = sum;
  i = find_line(quadratic, " => Quadratic form coefficients (size): h2  k2  l2  2hk  2hl  2kl");
  ASSERT_GE(i, 0);
  EXPECT_EQ(numbers_of(quadratic[i + 4]), (std::vector<double>{0, 0, 0, 0, 0.5, 0}));
}

// Special reflections follow those of the earlier phases in the pattern: with
// two for phase 1, phase 2's first reflection takes the slots 11 to 15 after
// its base; they are listed only.
TEST_F(Phase_Profile_Test, SpecialReflectionsOfTheSecondPhase) {
  Phase_Patterns(1, 1).Nsp_Ref = 2;
  Phases(2).Laue = 13;
  Phases(2).Last_Prof_Slot = 97;
  auto& pp = Phase_Patterns(2, 1);
  pp.Cont = 1;
  for (int l = 6; l <= 8; ++l) pp.Prof_Par(l) = 0.04f;
  pp.Nsp_Ref = 3;
  pp.Spec_Ref_Hkl = latx::barray2<int>(4, 3);
  pp.Spec_Ref_Hkl(1, 1) = 1, pp.Spec_Ref_Hkl(2, 1) = 1, pp.Spec_Ref_Hkl(3, 1) = 0, pp.Spec_Ref_Hkl(4, 1) = 0;
  for (int j = 1; j <= 5; ++j) pp.Prof_Par(97 + 10 + j) = 0.5f * static_cast<float>(j);
  report(2);
  const auto listing = out;
  const int i = find_line(listing, "   h   k   l  nvk      D-HG^2");
  ASSERT_GE(i, 0);
  EXPECT_EQ(numbers_of(listing[i + 1]), (std::vector<double>{1, 1, 0, 0, 0.5, 0, 1, 0, 1.5, 0, 2, 0, 2.5, 0}));
  for (const auto& line : sum) EXPECT_EQ(line.find("special reflections"), std::string::npos);
}

}  // namespace

namespace {

// The run-parameter records of a final cycle report, in their order: the phase
// block (header, atom, further parameter, cell, vectors, profile block, strain),
// then the pattern block (zero point, microabsorption, background, agreement).
class Run_Parameter_Records_Test : public lsq_test_support::Lsq_Test {};

TEST_F(Run_Parameter_Records_Test, FinalCycleWritesEveryRecordInOrder) {
  lsq_test_support::make_pattern(200, {5000.0, 50.0, 2.0, 10.0}, {5000.0, 50.0, 2.0, 10.0}, 7);
  Head.Patt_Flag(1) = 1;
  Job_Options.N_Refined = 0;
  Job_Options.NCY = 1;
  Job_Options.Rpa = 1;
  Job_Options.Nph = 1;
  auto& pat = Patterns(1);
  pat.Patt_More = 1;  // microabsorption
  pat.Nba = 0;
  auto& ph = Phases(1);
  ph.Phase_Name = std::string("Test phase").append(154, ' ');  // as the model pads it
  ph.SpG_Symbol = "P m -3 m            ";
  ph.Nat = 1;
  ph.Jbt = 0;
  ph.Str = 1;
  ph.Furth = 1;
  ph.Furth_Name(1) = "T11           ";
  ph.Nvk = 1;
  ph.PVK(1, 3) = 0.5f;
  ph.Laue = 14;
  Atoms(1).Atom = "Cu    ";
  Atoms(1).Atom_Par(5) = 1.0f;
  auto& pp = Phase_Patterns(1, 1);
  pp.Cont = 1;
  pp.Npr = 7;
  for (int l = 6; l <= 8; ++l) pp.Prof_Par(l) = 1.0f / 16.0f;  // a = 4
  pp.Prof_Par(1) = 0.5f;
  runtime_units::open_options replace;
  replace.status = "replace";
  runtime_units::open(2, suite_testing::scratch_file("run.rpa"), replace);
  lsq_report::Cycle_Report(1, 0);
  runtime_units::close(2);

  std::ifstream in(suite_testing::scratch_file("run.rpa"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  const std::vector<std::string> keys = {
      "PHAS",  "SPGR ", "NATM ", "COND ", "ATOM ", "SIGM     ", "T11 ",  "CELL ", "SIGM ", "NNVK ", "VECK",  "SIGM ",
      "SCAL ", "SHAP ", "BOVE ", "HUVW ", "PREF ", "ASYM ",     "XYPA ", "STRA",  "GSTR ", "SIGM ", "GSTR ", "SIGM ",
      "ZERO ", "MICR ", "BACK ", "SIGM ", "RFAR ", "RFAC ",     "DEVA ", "RFBR ", "RFBC ", "DEVB "};
  ASSERT_EQ(lines.size(), keys.size()) << lines.front();
  for (std::size_t k = 0; k < keys.size(); ++k) EXPECT_EQ(lines[k].rfind(keys[k], 0), 0u) << k << ": " << lines[k];
  EXPECT_EQ(lines[0], "PHAS1 Test phase                    ");
  EXPECT_EQ(lines[4], "ATOM Cu       0.00000   0.00000   0.00000   0.00000   1.00000  0  0    0");
  EXPECT_EQ(lines[5].substr(0, 19), "SIGM        0.00000");  // the atoms' nine-character key
  EXPECT_EQ(lines[7], "CELL    4.00000   4.00000   4.00000  90.00000  90.00000  90.00000");
  EXPECT_EQ(lines[8].substr(0, 15), "SIGM    0.00000");  // the cell's five-character key
  EXPECT_EQ(lines[10], "VECK 1   0.00000   0.00000   0.50000");
  EXPECT_EQ(lines[19], "STRA ");
}

}  // namespace
