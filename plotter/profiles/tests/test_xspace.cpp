// X spaces: the conversions of one profile checked against the formulas and by
// round trips, the axis titles and menu states, the admission of a new profile
// and the change of every loaded profile, with their dialogs.
#include <gtest/gtest.h>

#include <QTimer>

#include <cmath>
#include <string>
#include <vector>

#include "gui_kit.h"
#include "gui_testing.h"
#include "latx_string_utilities.h"
#include "lumq_profiles.h"
#include "lumq_xspace.h"

namespace {

namespace lpr = lumq_profiles;
namespace lx = lumq_xspace;
namespace lsu = latx_string_utilities;
using gui::testing::Responder;
using gui::testing::Response;
using lpr::Diffraction_Pattern;
using lpr::Profile_Refl_Type;

constexpr double two_pi = 6.283185307179586;

// Each column holds its own multiple of the point number i, so after any reversal the value of y
// tells which point it was: y = 300 belongs to point 3, whose sigma must be 30 and whose n_contrib
// 21. The last two arguments go into conv(1) and conv(2), which are wavelengths for 2theta but
// dtt1 and dtt2 for TOF.
Diffraction_Pattern pattern(const char* scat_var, std::initializer_list<float> x, float lambda1 = 1.5406f,
                            float lambda2 = 0.0f) {
  Diffraction_Pattern p;
  latx_diffraction_patterns::Allocate_Diffraction_Pattern(p, static_cast<int>(x.size()));
  int i = 0;
  for (const float v : x) {
    ++i;
    p.x(i) = v;
    p.y(i) = static_cast<float>(100 * i);
    p.ycalc(i) = static_cast<float>(1000 * i);
    p.sigma(i) = static_cast<float>(10 * i);
    p.bgr(i) = static_cast<float>(50 * i);
    p.point_status(i) = i;
    p.n_contrib(i) = 7 * i;
  }
  lsu::assign_text(p.scat_var, scat_var);
  p.conv(1) = lambda1;
  p.conv(2) = lambda2;
  return p;
}

// The regions are stored as given, without a check of sign or order, so a test can set up an
// invalid one. An empty list of positions gives nref = 0 and an array with bounds 1 to 0.
Profile_Refl_Type reflections(std::initializer_list<float> positions, std::initializer_list<std::pair<float, float>> regions,
                              const char* name = "a.dat") {
  Profile_Refl_Type r;
  lsu::assign_text(r.source_name, name);
  r.nref = static_cast<int>(positions.size());
  r.ref_pos.allocate(latx::bounds{1, r.nref});
  int k = 0;
  for (const float v : positions) r.ref_pos(++k) = v;
  for (const auto& [low, high] : regions) {
    ++r.nexcl;
    r.excl_low(r.nexcl) = low;
    r.excl_high(r.nexcl) = high;
  }
  return r;
}

double d_of(double two_theta, double lambda) { return lambda / (2.0 * std::sin(two_theta / 2.0 * M_PI / 180.0)); }

// Starts the GUI kit for each test with a menu of the X-space items, because the tests read the
// checked and enabled state of these by identifier. The X space, the flag of mixed variables and
// the profile count are globals, so SetUp puts them back before each test.
class Xspace : public ::testing::Test {
 protected:
  void SetUp() override {
    gui::WKitStart();
    gui::WMenuRegister(1, {{.id = 40006, .text = "X space"},
                           {.id = 40042, .text = "2theta", .level = 2},
                           {.id = 40043, .text = "Time (TOF)", .level = 2},
                           {.id = 40017, .text = "d-space", .level = 2},
                           {.id = 40089, .text = "Q-space", .level = 2},
                           {.id = 40081, .text = "s-space", .level = 2},
                           {.id = 40087, .text = "Change wavelength", .level = 2},
                           {.id = 40088, .text = "Change ddt1/dtt2", .level = 2}});
    gui::WindowOpen(gui::WinSysMenu, {.width = 400, .height = 300}, 1, "X space");
    // The dashes stand for no X space chosen yet; in this state the first admitted profile sets
    // it.
    lsu::assign_text(lx::Present_Xspace, "----");
    lx::Diff_Scatvar_Loaded = false;
    lpr::nprof = 0;
  }
  void TearDown() override { gui::WKitShutdown(); }
  // The count goes up first because the store is indexed from 1, and both records go under the
  // same index, which is what ties a pattern to its reflections.
  static void add(Diffraction_Pattern p, Profile_Refl_Type r = reflections({}, {})) {
    ++lpr::nprof;
    lpr::profiles(lpr::nprof) = std::move(p);
    lpr::profile_refl(lpr::nprof) = std::move(r);
  }
  static gui::testing::MenuEntry entry(int id) { return gui::testing::MenuState(0, id); }
};

TEST_F(Xspace, TwoThetaToDAgreesWithTheFormulaAndComesBackThroughQAndS) {
  Diffraction_Pattern p = pattern("2theta", {10.0f, 20.0f, 30.0f, 40.0f});
  Profile_Refl_Type r = reflections({25.0f}, {{12.0f, 18.0f}});
  // The conversions work in place, so the starting values have to be kept for the comparison at
  // the end of the round trip.
  const Diffraction_Pattern original = p;
  lx::Convert_2theta_To_D(p, r);
  // These run from the 40 degree point to the 10 degree one: d falls as the angle grows, so the
  // points are reversed to keep x increasing. For 40 degrees, 1.5406 / (2 sin 20) = 2.25221.
  const double expected[] = {2.25221, 2.97621, 4.43598, 8.83820};
  for (int i = 1; i <= 4; ++i) EXPECT_NEAR(p.x(i), expected[i - 1], 1e-5 * expected[i - 1]);
  EXPECT_EQ(p.y(1), 400.0f);  // reversed with the points
  EXPECT_EQ(p.ycalc(1), 4000.0f);
  // The limits are taken anew after the conversion; with x increasing they are the first and last
  // point.
  EXPECT_EQ(p.xmin, p.x(1));
  EXPECT_EQ(p.xmax, p.x(4));
  EXPECT_NEAR(r.ref_pos(1), d_of(25.0, 1.5406), 1e-5);
  // The limits change places: 12 to 18 degrees becomes about 4.924 to 7.369 in d, where the lower
  // limit comes from the upper angle.
  EXPECT_NEAR(r.excl_low(1), d_of(18.0, 1.5406), 1e-5);
  EXPECT_NEAR(r.excl_high(1), d_of(12.0, 1.5406), 1e-5);

  // The step to Q reverses the points again, so point 1 is once more the one from 10 degrees, with
  // the largest d and the smallest Q, 6.28319 / 8.8382 = 0.7109.
  lx::Convert_D_To_Q(p, r);
  EXPECT_NEAR(p.x(1), two_pi / d_of(10.0, 1.5406), 1e-5);
  lx::Convert_Q_To_D(p, r);
  lx::Convert_D_To_S(p, r);
  EXPECT_NEAR(p.x(4), 1.0 / d_of(40.0, 1.5406), 1e-6);
  // Between s and Q there is only a factor of 2 pi, which keeps the order. The other six steps of
  // the whole trip reverse the points each time, an even number, so the original order is back at
  // the end.
  lx::Convert_S_To_Q(p, r);
  lx::Convert_Q_To_S(p, r);
  lx::Convert_S_To_D(p, r);
  lx::Convert_D_To_2theta(p, r);
  // The positions went through rounded arithmetic and get a relative tolerance; the y values were
  // only moved and must be equal exactly.
  for (int i = 1; i <= 4; ++i) {
    EXPECT_NEAR(p.x(i), original.x(i), 1e-5 * original.x(i)) << i;
    EXPECT_EQ(p.y(i), original.y(i));
  }
  EXPECT_NEAR(r.ref_pos(1), 25.0f, 1e-4);
  EXPECT_NEAR(r.excl_low(1), 12.0f, 1e-4);
  EXPECT_NEAR(r.excl_high(1), 18.0f, 1e-4);
}

// Point i of the pattern made above holds y 100 i, and its other columns their own multiples of i:
// every conversion, those that reverse the order too, keeps them together.
TEST_F(Xspace, EveryColumnOfAPointMovesWithIt) {
  Diffraction_Pattern p = pattern("2theta", {10.0f, 20.0f, 30.0f, 40.0f});
  Profile_Refl_Type r = reflections({}, {});
  using Step = void (*)(Diffraction_Pattern&, Profile_Refl_Type&);
  // Each step starts in the space where the one before ended. The order matters, as the
  // conversions do not look at scat_var and would apply their formula to whatever x holds.
  const struct {
    const char* name;
    Step step;
  } steps[] = {{"2theta to d", lx::Convert_2theta_To_D}, {"d to Q", lx::Convert_D_To_Q},
               {"Q to s", lx::Convert_Q_To_S},         {"s to d", lx::Convert_S_To_D},
               {"d to s", lx::Convert_D_To_S},         {"s to Q", lx::Convert_S_To_Q},
               {"Q to d", lx::Convert_Q_To_D},         {"d to 2theta", lx::Convert_D_To_2theta}};
  for (const auto& s : steps) {
    s.step(p, r);
    for (int k = 1; k <= p.npts; ++k) {
      // The point number is recovered from y, and the other columns must then show their multiples
      // of it. This holds whether or not the step has reversed the points.
      const int i = static_cast<int>(p.y(k)) / 100;
      EXPECT_EQ(p.sigma(k), 10.0f * i) << s.name << ", point " << k;
      EXPECT_EQ(p.ycalc(k), 1000.0f * i) << s.name << ", point " << k;
      EXPECT_EQ(p.bgr(k), 50.0f * i) << s.name << ", point " << k;
      EXPECT_EQ(p.point_status(k), i) << s.name << ", point " << k;
      EXPECT_EQ(p.n_contrib(k), 7 * i) << s.name << ", point " << k;
    }
    // Every space keeps x increasing, which is the purpose of the reversal in the decreasing
    // conversions.
    EXPECT_LT(p.x(1), p.x(4)) << s.name;
  }
  // Six of the eight steps reverse the points, so the first point is the original first one again.
  EXPECT_EQ(p.y(1), 100.0f);
}

// The points of a profile reversed, (1, 2, 3) giving (3, 2, 1) with each point's values; a ycalc
// array that the profile does not hold (its flag off) is left as it was.
TEST_F(Xspace, ReversalOfThePointsTakesOnlyTheArraysTheProfileHolds) {
  for (const bool calculated : {true, false}) {
    Diffraction_Pattern p = pattern("2theta", {1.0f, 2.0f, 3.0f});
    // Only the flag is switched off and the array stays allocated with its values, so the test
    // shows that the flag decides and not the allocation.
    p.has_ycalc = calculated;
    lx::Reverse_Profile_Points(p);
    for (int k = 1; k <= 3; ++k) {
      EXPECT_EQ(p.x(k), 4.0f - k) << k;
      EXPECT_EQ(p.y(k), 100.0f * (4 - k)) << k;
      EXPECT_EQ(p.sigma(k), 10.0f * (4 - k)) << k;
      // With the flag on, the values run 3000, 2000, 1000; with it off they stay 1000, 2000, 3000,
      // while x and y are reversed in both cases.
      EXPECT_EQ(p.ycalc(k), 1000.0f * (calculated ? 4 - k : k)) << calculated << ", point " << k;
    }
  }
}

TEST_F(Xspace, TimeOfFlightToDAndBack) {
  // The times follow t = 5 d^2 + 1000 d for d = 1, 2 and 4. The ratio dtt2 / dtt1^2 is 5e-6, above
  // the limit of 1e-6, so the quadratic is solved: for 2020 the discriminant is 1.0404, its root
  // 1.02, and d = 0.02 / 1e-5 / 1000 = 2.
  Diffraction_Pattern p = pattern("TOF", {1005.0f, 2020.0f, 4080.0f}, 1000.0f, 5.0f);
  Profile_Refl_Type r = reflections({2020.0f}, {{1005.0f, 4080.0f}});
  lx::Convert_TOF_To_D(p, r);
  EXPECT_NEAR(p.x(1), 1.0f, 1e-5);
  EXPECT_NEAR(p.x(2), 2.0f, 1e-5);
  EXPECT_NEAR(p.x(3), 4.0f, 1e-5);
  // Time rises with d here, so neither the points nor the region limits change places: 1005 to
  // 4080 becomes 1 to 4.
  EXPECT_NEAR(r.ref_pos(1), 2.0f, 1e-5);
  EXPECT_NEAR(r.excl_high(1), 4.0f, 1e-5);
  lx::Convert_D_To_TOF(p, r);
  EXPECT_NEAR(p.x(3), 4080.0f, 1e-2);
  EXPECT_NEAR(r.excl_low(1), 1005.0f, 1e-2);
  // Small quadratic terms: d = t / dtt1.
  Diffraction_Pattern linear = pattern("TOF", {20000.0f}, 10000.0f, 50.0f);
  Profile_Refl_Type none = reflections({}, {});
  // Here dtt2 / dtt1^2 is 50 / 1e8 = 5e-7, below the limit, so the quadratic term is dropped and d
  // = 20000 / 10000 = 2. Solving the quadratic would give about 1.98.
  lx::Convert_TOF_To_D(linear, none);
  EXPECT_FLOAT_EQ(linear.x(1), 2.0f);
  // d to Q of 2, and an s region from 2 to 4.
  Diffraction_Pattern d = pattern("2theta", {2.0f});
  Profile_Refl_Type s_regions = reflections({}, {{2.0f, 4.0f}});
  lx::Convert_D_To_Q(d, none);
  EXPECT_FLOAT_EQ(d.x(1), 3.1415927f);
  // Only the region is looked at in this call. The map 1 / x decreases, so 2 to 4 becomes 0.25 to
  // 0.5 with the limits exchanged.
  lx::Convert_D_To_S(d, s_regions);
  EXPECT_FLOAT_EQ(s_regions.excl_low(1), 0.25f);
  EXPECT_FLOAT_EQ(s_regions.excl_high(1), 0.5f);
}

TEST_F(Xspace, PointsAtZeroAngleAndInvalidRegions) {
  Diffraction_Pattern p = pattern("2theta", {0.0f, 10.0f, 20.0f});
  Profile_Refl_Type r = reflections({}, {{-1.0f, 5.0f}, {10.0f, 20.0f}, {30.0f, 40.0f}}, "nacl.dat");
  // The answer is set up before the conversion, because the message about the invalid region
  // appears while the conversion runs.
  Responder responder({{.kind = gui::testing::RespondBox, .button = 1}});
  lx::Convert_2theta_To_D(p, r);
  // The points are converted from the last to the first, so the d of the 10 degree point is ready
  // when the point at 0, for which the formula would divide by zero, takes it over. The reversal
  // then puts the pair at places 2 and 3.
  EXPECT_FLOAT_EQ(p.x(2), p.x(3));  // the point at 0 takes the d of the point at 10
  ASSERT_EQ(responder.seen().size(), 1u);
  EXPECT_EQ(responder.seen()[0].text,
            "The excluded region No.   1 of\rnacl.dat contains an invalid value.\rThis excluded region will be deleted");
  // The regions behind the deleted one move up by one place and keep their order in the list:
  // region 1 is now the one from 10 to 20 degrees, region 2 the one from 30 to 40. Each has its
  // limits exchanged, so the lower one comes from 20 and 40 degrees.
  ASSERT_EQ(r.nexcl, 2);
  EXPECT_NEAR(r.excl_low(1), d_of(20.0, 1.5406), 1e-5);
  EXPECT_NEAR(r.excl_low(2), d_of(40.0, 1.5406), 1e-5);
}

TEST_F(Xspace, AxisTitlesAndTheMenuOfTheXSpace) {
  lx::Set_Axis_Titles("2theta", std::nullopt, "2theta(degrees)");
  EXPECT_EQ(lsu::trim(lx::X_Axis_Title), "2theta(degrees)");
  EXPECT_EQ(lsu::trim(lx::Y_Axis_Title), "Intensity (arb. units)");
  // The present space is the checked item, and only the editor of the constants that belong to it
  // is enabled: wavelengths for 2theta, not dtt1 and dtt2.
  EXPECT_TRUE(entry(40042).checked);
  EXPECT_TRUE(entry(40087).enabled);
  EXPECT_FALSE(entry(40088).enabled);
  lx::Set_Axis_Titles("TOF");
  EXPECT_EQ(lsu::trim(lx::X_Axis_Title).size(), 10u);
  // The cast is needed because plain char may be signed, and this byte lies above 127; it would
  // then compare as a negative number.
  EXPECT_EQ(static_cast<unsigned char>(lx::X_Axis_Title[5]), 181);
  EXPECT_FALSE(entry(40042).checked);
  // Integrated intensities cannot be converted, so the other spaces and both editors of constants
  // are disabled.
  lx::Set_Axis_Titles("mono");
  for (const int id : {40017, 40089, 40081, 40087, 40088}) EXPECT_FALSE(entry(id).enabled) << id;
  EXPECT_TRUE(entry(40042).enabled);
  // The second argument changes the Y title of this variable: "PRF" adds the factor of 1000, and
  // without it the plain title returns.
  lx::Set_Axis_Titles("Distance", "PRF");
  EXPECT_EQ(lsu::trim(lx::Y_Axis_Title), "G(R) x 1000");
  lx::Set_Axis_Titles("Distance");
  EXPECT_EQ(lsu::trim(lx::Y_Axis_Title), "G(R)");
  // Names are matched with their case. The unknown "tof" still becomes the present space, but
  // finds no titles, so those of the call before remain.
  lx::Set_Axis_Titles("tof");
  EXPECT_EQ(lsu::trim(lx::Present_Xspace), "tof");
  EXPECT_EQ(lsu::trim(lx::Y_Axis_Title), "G(R)");  // no row: the titles stay
}

// The admission of a profile of scattering variable sv into the present X space.
struct Admission {
  const char* present;
  const char* scat_var;
  bool refused;
  const char* message;  // nullptr: the message is not looked at
};

TEST_F(Xspace, AdmissionOfANewProfile) {
  // The texts are compared to the letter, with their carriage returns and closing blanks, so any
  // change of wording in the messages has to be made here too. Case counts in the variable as
  // well: "2THETA" is unknown although "2theta" is admitted.
  const Admission cases[] = {
      {"----", "2theta", false, "noerror"},
      {"----", "", true, "Unknown scattering variable: "},
      {"----", "2THETA", true, "Unknown scattering variable: 2THETA"},
      {"2theta", "2theta", false, "noerror"},
      {"2theta", "TOF", true, "Present space: 2theta, file in TOF,\rIt is not possible to merge different scattering variables "},
      {"2theta", "mono", true, "Present Space: 2theta, file type Integrated Intensity,\rconversion of xspace is not permitted"},
      {"TOF", "Energy", true, "Present Space: TOF, file type: General Abcisa,\rIt is not possible to merge different x-spaces"},
      {"mono", "mono", true,
       "Present space: Integrated Intensity, file type Integrated Intensity,\ronly one profile of type Integrated Intensity "
       "can be plotted at same time"},
      {"Energy", "2theta", true, "Present space: Energy, file in 2Theta,\rIt is not possible to merge different x-spaces"},
      {"Energy", "Lambda", true, "Present Space: Energy, file type General Abcisa \rIt is not possible to merge different x-spaces"},
      {"Distance", "Distance", false, "noerror"},
      {"d-space", "mono", true,
       "Present space: d-spacing, file type Integrated Intensity,\ronly a single Integrated Intensity type is allowed at the "
       "same time"},
      {"q-space", "Energy", true, "Present Space: q-space, file type: General Abcisa,\rIt is not possible to merge different x-spaces"},
      {"d-space", "2theta", false, nullptr},
      {"banana", "2theta", true, "Lumeo in unknown X-space "},
  };
  for (const Admission& c : cases) {
    // The present space is set anew for each case, because admitting a profile into the empty
    // space changes it.
    lsu::assign_text(lx::Present_Xspace, c.present);
    Diffraction_Pattern p = pattern(c.scat_var, {10.0f, 20.0f});
    Profile_Refl_Type r = reflections({}, {});
    bool refused = false;
    // A starting text that no message uses shows whether the check has written one. "noerror" is
    // written when the profile goes in as it is; a conversion leaves the text alone.
    std::string message = "given";
    lx::Check_Profile_Xspace(p, r, refused, message);
    EXPECT_EQ(refused, c.refused) << c.present << " " << c.scat_var;
    if (c.message) {
      EXPECT_EQ(message, c.message) << c.present << " " << c.scat_var;
    }
  }
  // The first profile sets the X space; a general abscissa takes its caption as X title.
  lsu::assign_text(lx::Present_Xspace, "----");
  Diffraction_Pattern t = pattern("Temperature", {10.0f, 20.0f});
  lsu::assign_text(t.legend_x, "T (K)");
  Profile_Refl_Type r = reflections({}, {});
  bool refused = true;
  std::string message;
  lx::Check_Profile_Xspace(t, r, refused, message);
  EXPECT_EQ(lsu::trim(lx::Present_Xspace), "Temperature");
  EXPECT_EQ(lsu::trim(lx::X_Axis_Title), "T (K)");
  // Into d: converted without a dialog when lambda1 is known, the message left alone.
  lsu::assign_text(lx::Present_Xspace, "d-space");
  Diffraction_Pattern p = pattern("2theta", {10.0f, 20.0f});
  message = "given";
  lx::Check_Profile_Xspace(p, r, refused, message);
  EXPECT_FALSE(refused);
  EXPECT_EQ(message, "given");
  // Point 2 now comes from 10 degrees, as the conversion to d has reversed the two points.
  EXPECT_NEAR(p.x(2), d_of(10.0, 1.5406), 1e-5);
}

// A wavelength of 0 counts as missing, so the check has to open its dialog before it can convert.
// Each block sets up a fresh pattern and one answer: cancel, an invalid value, a valid one, and
// the same for the time-of-flight constants.
TEST_F(Xspace, AMissingWavelengthIsAskedFor) {
  lsu::assign_text(lx::Present_Xspace, "q-space");
  Profile_Refl_Type r = reflections({}, {}, "zero.dat");
  bool refused = false;
  std::string message;
  {
    Diffraction_Pattern p = pattern("2theta", {10.0f, 20.0f}, 0.0f);
    Responder responder({{.kind = gui::testing::RespondDialog, .button = 2}});
    lx::Check_Profile_Xspace(p, r, refused, message);
    EXPECT_TRUE(refused);
    EXPECT_EQ(message, "Load profile cancelled");
    ASSERT_EQ(responder.seen().size(), 1u);
    EXPECT_EQ(responder.seen()[0].dialog, lx::Lambda_Dialog);
  }
  {
    Diffraction_Pattern p = pattern("2theta", {10.0f, 20.0f}, 0.0f);
    // The dialog is confirmed, but with 0 in the field. The value is tested after the dialog
    // closes, and the refusal names the profile by its source_name.
    Responder responder({{.kind = gui::testing::RespondDialog, .button = 1, .fields = {{1314, "0"}}}});
    lx::Check_Profile_Xspace(p, r, refused, message);
    EXPECT_TRUE(refused);
    EXPECT_EQ(message, "lambda<=0 - Value incorrect for zero.dat\rOperation cancelled.");
  }
  {
    Diffraction_Pattern p = pattern("2theta", {10.0f, 20.0f}, 0.0f);
    Responder responder({{.kind = gui::testing::RespondDialog, .button = 1, .fields = {{1314, "1.54"}}}});
    lx::Check_Profile_Xspace(p, r, refused, message);
    EXPECT_FALSE(refused);
    EXPECT_NEAR(p.x(1), two_pi / d_of(10.0, 1.54), 1e-4);  // reversed twice: ascending Q
  }
  {
    lsu::assign_text(lx::Present_Xspace, "s-space");
    // For TOF the last two arguments are dtt1 = 0, which is missing, and dtt2 = 5. Only the field
    // for the first is typed in, so the value of 5 must come through the dialog unchanged.
    Diffraction_Pattern p = pattern("TOF", {1000.0f, 2000.0f}, 0.0f, 5.0f);
    Responder responder({{.kind = gui::testing::RespondDialog, .button = 1, .fields = {{1316, "1000"}}}});
    lx::Check_Profile_Xspace(p, r, refused, message);
    EXPECT_FALSE(refused);
    ASSERT_EQ(responder.seen().size(), 1u);
    EXPECT_EQ(responder.seen()[0].dialog, lx::Dtt_Dialog);
    EXPECT_FLOAT_EQ(p.conv(2), 5.0f);
  }
}

// Presses buttons of a table dialog while its own loop waits, after typing into a field.
void answer_table(int dialog, int field, const std::string& text, std::vector<int> buttons) {
  // This must be called before the function that opens the table, since that one returns only when
  // the dialog is closed. The lambda copies its arguments because it runs after this function has
  // returned. A field of 0 means that nothing is typed.
  QTimer::singleShot(50, [=] {
    if (field) gui::testing::TypeText(dialog, field, text);
    for (const int b : buttons) gui::testing::PressButton(dialog, b);
  });
}

TEST_F(Xspace, ChangeOfEveryLoadedProfile) {
  // No profile is loaded for these, so each refusal depends on the present space and the target
  // alone.
  const struct {
    const char* present;
    const char* target;
    const char* message;
  } refusals[] = {
      {"2theta", "2theta", "Same xspace..."},
      {"2theta", "banana", "Unknown Xspace target"},
      {"TOF", "2theta", "Fault in Lumeo: Impossible to convert TOF -> 2theta"},
      {"2theta", "TOF", "Fault in Lumeo: Impossible to convert 2theta -> TOF"},
      {"mono", "s-space", "Conversion not posible"},
      {"mono", "d-space", "Conversion not possible"},
      {"Temperature", "q-space", "Lumeo in unknown xspace  : Temperature"},
      {"Temperature", "d-space", "Lumeo in unknown xspace : Temperature"},
  };
  for (const auto& c : refusals) {
    lsu::assign_text(lx::Present_Xspace, c.present);
    bool failed = false;
    std::string message;
    lx::Change_Xspace(c.target, failed, message);
    EXPECT_TRUE(failed) << c.target;
    EXPECT_EQ(message, c.message) << c.present << " -> " << c.target;
  }
  lsu::assign_text(lx::Present_Xspace, "2theta");
  // With this flag set, the change from 2theta to TOF gives another message than in the table
  // above. The flag has to be off again before the conversions below, which are meant to succeed.
  lx::Diff_Scatvar_Loaded = true;
  bool failed = false;
  std::string message;
  lx::Change_Xspace("TOF", failed, message);
  EXPECT_EQ(message.size(), 94u);
  lx::Diff_Scatvar_Loaded = false;

  // Three profiles, the third without a wavelength: the table asks, "Set all" fills it.
  add(pattern("2theta", {10.0f, 20.0f, 30.0f}));
  add(pattern("2theta", {11.0f, 21.0f, 31.0f}, 0.7093f));
  add(pattern("2theta", {12.0f, 22.0f, 32.0f}, 0.0f));
  // The value is typed first, then 1328 copies it to every row and 1 confirms the table.
  answer_table(lx::Wavelength_Table, 1327, "1.54", {1328, 1});
  lx::Change_Xspace("d-space", failed, message);
  ASSERT_FALSE(failed) << message;
  EXPECT_EQ(lsu::trim(lx::Present_Xspace), "d-space");
  EXPECT_FLOAT_EQ(lpr::profiles(3).conv(1), 1.54f);
  EXPECT_FLOAT_EQ(lpr::profiles(2).conv(1), 1.54f);  // "Set all" gives every row the value
  // Point 3 is the one from 12 degrees after the reversal, converted with the wavelength just
  // entered.
  EXPECT_NEAR(lpr::profiles(3).x(3), d_of(12.0, 1.54), 1e-5);
  EXPECT_TRUE(entry(40017).checked);

  // Back to 2theta with each profile's own wavelength: increasing angles again.
  lx::Change_Xspace("2theta", failed, message);
  ASSERT_FALSE(failed) << message;
  EXPECT_NEAR(lpr::profiles(1).x(1), 10.0f, 1e-4);
  EXPECT_NEAR(lpr::profiles(3).x(3), 32.0f, 1e-4);

  // Cancel leaves everything; OK with an invalid value names the profile.
  lpr::profiles(1).conv(1) = 0.0f;
  answer_table(lx::Wavelength_Table, 0, "", {2});
  lx::Change_Xspace("q-space", failed, message);
  EXPECT_TRUE(failed);
  EXPECT_EQ(message, "Conversion of xspace cancelled");
  lsu::assign_text(lpr::profile_refl(1).source_name, "first.dat");
  // Confirming without typing leaves the 0 in place. The change is refused, the message lists the
  // profile, and the present space stays 2theta.
  answer_table(lx::Wavelength_Table, 0, "", {1});
  lx::Change_Xspace("q-space", failed, message);
  EXPECT_TRUE(failed);
  EXPECT_EQ(message, "Invalid value of wavelength found in:\rfirst.dat\r");
  EXPECT_EQ(lsu::trim(lx::Present_Xspace), "2theta");
  lpr::nprof = 0;
}

TEST_F(Xspace, TablesOfTheConstantsAtAnyTime) {
  add(pattern("TOF", {1000.0f, 2000.0f}, 7000.0f, 1.0f));
  add(pattern("TOF", {1000.0f, 2000.0f}, 7100.0f, 2.0f));
  bool failed = false;
  // Two fields have to be filled but answer_table types into one, so this call presses no button.
  // The second timer fires later, fills the other field and closes the table; both are started
  // before the table opens.
  answer_table(lx::Dtt_Table, 1306, "5000", {});
  QTimer::singleShot(100, [] {
    gui::testing::TypeText(lx::Dtt_Table, 1307, "-1.5");
    gui::testing::PressButton(lx::Dtt_Table, 1328);
    gui::testing::PressButton(lx::Dtt_Table, 1);
  });
  lx::Edit_Dtt1_Dtt2(failed);
  EXPECT_FALSE(failed);
  // Checked on the second profile, whose own 7100 and 2 must have given way to the values set for
  // all rows.
  EXPECT_FLOAT_EQ(lpr::profiles(2).conv(1), 5000.0f);
  EXPECT_FLOAT_EQ(lpr::profiles(2).conv(2), -1.5f);
  // Here 1328 puts 9 in every row, but 2 then cancels. The wavelength shares conv(1) with dtt1, so
  // the 5000 entered before must still be there.
  answer_table(lx::Wavelength_Table, 1327, "9", {1328, 2});
  lx::Edit_Wavelengths(failed);
  EXPECT_TRUE(failed);
  EXPECT_FLOAT_EQ(lpr::profiles(1).conv(1), 5000.0f);  // Cancel changes nothing
  lpr::nprof = 0;
}

}  // namespace
