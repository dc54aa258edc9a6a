// The chi-square, the box constraint and the listings that close a fit.
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "lsq_test_support.h"

using namespace lsq_test;
using namespace latx_optimization_lsq;

namespace {

// Puts the module matrices in the state a fit of two free parameters leaves:
// curvature diagonal (c11, c22), inverted scaled matrix with unit diagonal
// and off-diagonal r.
void set_two_parameter_fit(float c11, float c22, float r) {
  // The matrices must exist before the assignments below, which write straight into their
  // elements.
  allocate_lsq_matrices();
  curvature(1, 1) = c11;
  curvature(2, 2) = c22;
  curvature(1, 2) = curvature(2, 1) = 0.0f;
  // With a unit diagonal, r itself is the coefficient the reports turn into a percentage: 0.95 is
  // printed as 95.
  correl(1, 1) = correl(2, 2) = 1.0f;
  correl(1, 2) = correl(2, 1) = r;
}

// Changes the working directory for the life of the object.
class in_directory {
 public:
  // The initializer list stores the starting directory before the body changes it, so the
  // destructor has the right place to return to. Missing parent directories are created too.
  explicit in_directory(const std::filesystem::path& dir) : previous_(std::filesystem::current_path()) {
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
  }
  ~in_directory() { std::filesystem::current_path(previous_); }

 private:
  std::filesystem::path previous_;
};

}  // namespace

TEST(Fchisq, WeightedSumOverDegreesOfFreedom) {
  const std::vector<float> y{1, 2, 3, 4}, w{1, 2, 0.5f, 4}, yc{1.5f, 2, 2, 4};
  // The first argument is the divisor and the second the number of points. The squared residuals
  // are 0.25, 0, 1 and 0, with weights 1, 2, 0.5 and 4, so the sum is 0.25 + 0.5 = 0.75 and the
  // result 0.375.
  EXPECT_FLOAT_EQ(fchisq(2, 4, y, w, yc), (0.25f + 0.5f) / 2.0f);
  // Only the first two points count although the vectors hold four: the third residual would add
  // 0.5 to the sum.
  EXPECT_FLOAT_EQ(fchisq(1, 2, y, w, yc), 0.25f);
}

TEST(BoxConstraints, RestoresOnlyParametersMovingBeyondThePercentage) {
  reset_module();
  const std::string long_name(40, 'L');
  LSQ_State_Vector_Type vs = state_vector(
      {{"Neg", -2.0f, 1}, {"Fixed", 3.0f, 0}, {"Tiny", 5.0e-8f, 1}, {"Small", 1.0f, 1}, {long_name, 4.0f, 1}});
  // The names are B, C, D and the long one, unlike those in the state vector, so the assertions
  // show that the mark goes on free_names.
  for (int k = 1; k <= 4; ++k) free_names(k) = name40(k == 4 ? long_name : std::string(1, char('A' + k)));
  LSQ_Conditions_Type cond;
  cond.percent = 10.0f;
  // The entries follow the free parameters and skip "Fixed": a[1] belongs to "Tiny", a[2] to
  // "Small" and a[3] to the long name. The last moves from 4 to 8, a change of 100 % against a
  // limit of 10.
  std::vector<float> a{-2.5f, 1.0f, 1.05f, 8.0f};
  std::vector<float> sa{0.1f, 0.2f, 0.3f, 0.4f};
  new_values(1) = -2.5f;
  changes(1) = -0.5f;
  // Starting from false shows that the call itself raises the flag.
  bool restored = false;
  box_constraints(a, sa, restored, cond, vs);
  EXPECT_TRUE(restored);
  // -2.0 -> -2.5 is a change of 25 %: restored and marked.
  EXPECT_FLOAT_EQ(a[0], -2.0f);
  // A restored parameter also loses its standard deviation and its recorded change, so that the
  // listings agree with the value put back.
  EXPECT_FLOAT_EQ(sa[0], 0.0f);
  EXPECT_FLOAT_EQ(new_values(1), -2.0f);
  EXPECT_FLOAT_EQ(changes(1), 0.0f);
  EXPECT_EQ(free_names(1), name40("B-*"));
  // A value below 1e-7 is never restored; a change of 5 % stays.
  EXPECT_FLOAT_EQ(a[1], 1.0f);
  EXPECT_EQ(free_names(2), name40("C"));
  EXPECT_FLOAT_EQ(a[2], 1.05f);
  EXPECT_FLOAT_EQ(sa[2], 0.3f);
  // A full-width name keeps its 40 characters and loses the mark.
  EXPECT_FLOAT_EQ(a[3], 4.0f);
  EXPECT_EQ(free_names(4), long_name);

  // Only the first parameter moves too far this time, as a[3] already equals its old value of 4.
  // The mark is appended to whatever name is there, so a parameter restored in two calls carries
  // it twice.
  box_constraints(a = {-2.5f, 1.0f, 1.05f, 4.0f}, sa, restored, cond, vs);
  EXPECT_EQ(free_names(1), name40("B-*-*"));
}

TEST(FinalReports, StateVectorReportLines) {
  reset_module();
  LSQ_State_Vector_Type vs = state_vector({{"Scale", 1.5f, 1}, {"Bkg", 7.0f, 0}, {"Width", 0.25f, 2}});
  // Sigma is indexed by place in the whole state vector, free_names by free parameter: "Width" is
  // 3 in the first and 2 in the second. The report prints both numbers on its line.
  vs.sigma(1) = 0.01234f;
  vs.sigma(3) = 0.001f;
  free_names(1) = name40("Scale");
  free_names(2) = name40("Width");
  LSQ_Conditions_Type cond;
  cond.nfree = 2;
  // The diagonal values 4 and 9 leave no trace in the expected text, since the standard deviations
  // printed are those in vs.sigma.
  set_two_parameter_fit(4.0f, 9.0f, 0.95f);

  listing out("lm_vs.txt");
  info_lsq_lm_vs(1.2345f, out.unit(), cond, vs);
  // Calling twice on the same state would expose a report that rescales or overwrites the module
  // matrices while it prints.
  info_lsq_lm_vs(1.2345f, out.unit(), cond, vs);
  const std::vector<std::string> lines = out.lines();
  // Each report takes 18 lines, hence 36 for the two and the offset of 18 in the loop below.
  ASSERT_EQ(lines.size(), 36u);
  const std::vector<std::string> expected{
      "",
      " => Correlation Matrix: ",
      "",
      "    Correlation:  95 > 50% for parameters:   " + std::string(35, ' ') + "Scale & " + name40("Width"),
      "",
      " => There are   1 values of Correlation > 50%",
      "",
      "",
      "      FINAL LIST OF REFINED PARAMETERS AND STANDARD DEVIATIONS",
      "      --------------------------------------------------------",
      "",
      "",
      "    #   Parameter name                       No.(Model)         Final-Value   Standard Deviation",
      "",
      "    1    " + name40("Scale") + "     1             1.50000             0.01234",
      "    2    " + name40("Width") + "     3             0.25000             0.00100",
      "",
      " => Final value of Chi2:    1.2345    "};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
    // The second report on the same module state prints the same correlations.
    EXPECT_EQ(lines[i + 18], expected[i]) << "line " << i + 1 << " of the second report";
  }
}

// Runs the same report on one coefficient at a time. The comparison with 50 % is strict and keeps
// the sign, so neither 0.50 nor -0.95 is listed.
TEST(FinalReports, CorrelationListingThreshold) {
  struct listing_case {
    int nfree;
    float r;
    std::string listed;  // the line after the pairs
    std::string pair;    // the pair line, empty when none is listed
  };
  const std::string none = " => There is no correlations greater than 50% ";
  const std::string one = " => There are   1 values of Correlation > 50%";
  const std::string pair = "% for parameters:      A & B   ";
  const std::vector<listing_case> cases{
      {2, 0.95f, one, "    Correlation:  95 > 50" + pair},
      {2, -0.95f, none, ""},                                    // a large negative correlation is not listed
      {2, 0.50f, none, ""},                                     // equal to the threshold: not listed
      {2, 1.004f, one, "    Correlation: 100 > 50" + pair},     // above 100 by rounding: printed as 100
      {1, 0.95f, none, ""},                                     // one free parameter: nothing to list
  };
  const std::vector<std::string> names{"A   ", "B   "};
  const std::vector<float> v{1.0f, 2.0f}, sv{0.5f, 0.25f};
  for (const listing_case& c : cases) {
    SCOPED_TRACE(c.r);
    set_two_parameter_fit(1.0f, 1.0f, c.r);
    LSQ_Conditions_Type cond;
    cond.nfree = c.nfree;
    listing out("lm_v.txt");
    info_lsq_lm_v(2.5f, out.unit(), cond, v, sv, names);
    const std::vector<std::string> lines = out.lines();
    const int blank_before = c.pair.empty() ? 3 : 4;
    if (!c.pair.empty()) {
      EXPECT_EQ(lines[3], c.pair);
    }
    ASSERT_GT(lines.size(), static_cast<std::size_t>(blank_before + 1));
    EXPECT_EQ(lines[blank_before + 1], c.listed);
    // The table is found by its header because a listed pair shifts everything after it by one
    // line. One line separates the header from the first row.
    const int header = find_line(lines, "    Parameter name     No.(LSQ)");
    ASSERT_GE(header, 0);
    EXPECT_EQ(lines[header + 2], "    A        1             1.00000             0.50000");
    EXPECT_EQ(lines.back(), " => Final value of Chi2:    2.5000    ");
  }
}

TEST(FinalReports, AgreementFactorsAndFitFile) {
  reset_module();
  const std::filesystem::path dir = temp_path("fitfile");
  // The fit file is written under a bare relative name, so the test works in a directory of its
  // own to keep it apart from other files.
  in_directory cd(dir);
  const std::vector<float> x{1, 2, 3, 4}, y{10, 20, 30, 40}, yc{11, 19, 30, 40}, w{1, 1, 1, 0.25f};
  LSQ_State_Vector_Type vs = state_vector({{"A", 1.0f, 1}, {"B", 2.0f, 2}});
  free_names(1) = name40("A");
  free_names(2) = name40("B");
  set_two_parameter_fit(1.0f, 1.0f, 0.0f);
  LSQ_Conditions_Type cond;
  cond.nfree = 2;
  {
    // The inner block closes the stream, so the three old lines are on disk before the report
    // runs.
    std::ofstream old("LM_fit.xy");
    old << "an older fit\nwith more lines\nthan the new one\n";
  }
  {
    listing out("output.txt");
    info_lsq_output(3.0f, 0.001f, 4, x, y, yc, w, out.unit(), cond, vs);
    const std::vector<std::string> lines = out.lines();
    ASSERT_GE(lines.size(), 4u);
    // S1 = 2, S2 = 2, S3 = 100: Rfact 2, Rwfact = Rex = 100 sqrt(0.02).
    EXPECT_EQ(lines[1], "  Rfact=    2.000   Rwfact=   14.142   Rex=   14.142");
    EXPECT_EQ(lines[3], "  Final value of Marquardt F-Lambda =            0.001");
    EXPECT_EQ(lines[4], "");
    EXPECT_EQ(lines[5], " => Correlation Matrix: ");
    // Without the flag the fit file is left alone.
    EXPECT_EQ(read_lines("LM_fit.xy").size(), 3u);
  }
  {
    // Rex follows the points minus the free parameters: 100 sqrt((4 - 2) / 100) = 14.142 before,
    // and zero now that 4 - 4 = 0. The other two factors do not depend on nfree and stay the same.
    cond.nfree = 4;
    listing out("output2.txt");
    // The presence of the pointer asks for the fit file, not the value behind it: the flag is
    // false and the file is still written.
    const bool flag = false;
    info_lsq_output(3.0f, 0.0f, 4, x, y, yc, w, out.unit(), cond, vs, &flag);
    EXPECT_EQ(out.lines()[1], "  Rfact=    2.000   Rwfact=   14.142   Rex=    0.000");
  }
  const std::vector<std::string> fit = read_lines("LM_fit.xy");
  // One header and four points. Appending to the old file would give eight lines.
  ASSERT_EQ(fit.size(), 5u);
  EXPECT_EQ(fit[0], "!        X             Y-obs          Y-calc           Sigma");
  EXPECT_EQ(fit[1], "          1.0000         10.0000         11.0000          1.0000");
  // The last column is 1 / sqrt(w): the weight 0.25 gives 2, where 1 / w would give 4.
  EXPECT_EQ(fit[4], "          4.0000         40.0000         40.0000          2.0000");
  // Leaves the directory before deleting it, since some platforms refuse to remove the current
  // one. The destructor of cd then goes back to the starting directory.
  std::filesystem::current_path(dir.parent_path());
  std::filesystem::remove_all(dir);
}

TEST(CycleListing, ColumnsAndZeroSigma) {
  reset_module();
  const std::string long_name = "AVeryLongParameterNameOfThirtyC";
  LSQ_State_Vector_Type vs = state_vector({{"Scale", 2.0f, 1}, {"Bkg", 1.0f, 0}, {long_name, -1.0f, 2}});
  free_names(1) = name40("Scale");
  free_names(2) = name40(long_name);
  // A zero sigma must not be divided by: the last column then shows 0 although the change is 0.25.
  vs.sigma(1) = 0.0f;
  vs.sigma(3) = 0.5f;
  new_values(1) = 2.25f;
  changes(1) = 0.25f;
  // These arrays follow the state vector, so the second free parameter is entry 3. Entry 2 belongs
  // to "Bkg", which is fixed and gets no row.
  new_values(3) = -0.5f;
  changes(3) = 0.5f;
  listing out("cyc.txt");
  output_cyc(3, out.unit(), 12.5f, vs);
  const std::vector<std::string> lines = out.lines();
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[2], " => Cycle No.:    3  Chi2 =     12.500000");
  EXPECT_EQ(lines[5], "              Name-Par       No.      Old-Value          Change        New-Value         Sigma"
                      "        Change/Sigma");
  EXPECT_EQ(lines[7], "                    Scale     1         2.000000        0.250000        2.250000"
                      "        0.000000        0.000000");
  // A name longer than the column is cut to its first 25 characters.
  EXPECT_EQ(lines[8], " AVeryLongParameterNameOf     3        -1.000000        0.500000       -0.500000"
                      "        0.500000        1.000000");
}
