// The point loop of the pseudo-Voigt forming eight reflections at a time
// against the same loop taking them one at a time: the calculated pattern,
// every derivative and the formed peak values the same bit for bit, over
// many reflections per point, at the Gaussian and Lorentzian ends of the
// mixing, with the asymmetry off, on and clamped, with and without
// derivatives, and at points outside the peaks' windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "profile_test_support.h"
#include "profiles_internal.h"

namespace {

using namespace profile_test;
namespace pi_ = profiles_internal;

struct Lanes_Case {
  const char* name;
  float shape1, x;       // the mixing: Shape1 + X 2theta
  float asy_lim;         // 0: no peak takes the asymmetry
  float asy1, asy2;      // P14 and P35, over tan(theta); P36 and P37 take half of them
  float wdt;             // the window in widths
  bool derivatives;
};

struct Walked {
  Pattern_Result result;
  std::vector<float> formed;
};

bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class Pv_Lanes : public Profile_Test, public testing::WithParamInterface<Lanes_Case> {
 protected:
  Walked walk_with(bool lanes) {
    pi_::Pv_Lanes_On = lanes;
    pa::Set_Background_Flags();
    pf::Order_Contributing_Reflections(1);
    pa::Begin_Formed_Peaks(1, true);
    Walked w;
    w.result = walk(pf::Reflection_Profile_Cw, pf::Point_Profile_Cw);
    w.formed = pa::Formed_Peaks(1).value;
    pa::End_Formed_Peaks(1);
    return w;
  }
};

TEST_P(Pv_Lanes, GiveTheValuesOfTheLoopOneReflectionAtATime) {
  const bool machine_lanes = pi_::Pv_Lanes_On;
  if (!machine_lanes) GTEST_SKIP() << "no 256-bit vectors on this machine: the loop takes one reflection at a time";
  const Lanes_Case& c = GetParam();
  // A short wavelength and broad peaks: some forty reflections from 10 to
  // 100 degrees, a dozen or more at each point.
  build(5, 10.0f, 100.0f, 0.03f);
  cm::Patterns(1).Lambda(1) = 0.7f;
  generate_cw();
  cm::Pattern_Type& pat = cm::Patterns(1);
  pat.Wdt = c.wdt, pat.AsyLim = c.asy_lim;
  latx::barray1<float>& P = cm::Phase_Patterns(1, 1).Prof_Par;
  P(3) = 0.9f, P(4) = -0.3f, P(5) = 0.4f;  // U, V, W
  P(17) = c.shape1, P(15) = c.x;
  P(14) = c.asy1, P(35) = c.asy2, P(36) = 0.5f * c.asy1, P(37) = 0.5f * c.asy2;
  if (c.derivatives) {
    refine(1, 1), refine_global(1, 2), refine(3, 3), refine(5, 4), refine(17, 5), refine(15, 6), refine(6, 7);
    refine_atom(1, 4, 8);
    if (c.asy_lim > 0.0f) refine(14, 9), refine(35, 10), refine(36, 11);
  }
  walk_with(false);  // the reflections' widths, by which the points' windows are laid out
  const Walked one = walk_with(false);
  const Walked eight = walk_with(true);
  pi_::Pv_Lanes_On = machine_lanes;
  ASSERT_GT(*std::max_element(one.result.yc.begin(), one.result.yc.end()), 0.0f);
  ASSERT_EQ(one.formed.size(), eight.formed.size());
  ASSERT_GT(one.formed.size(), (c.wdt >= 10.0f ? 10u : 2u) * one.result.yc.size()) << "too few reflections at a point";
  for (std::size_t i = 1; i < one.result.yc.size(); ++i) {
    ASSERT_TRUE(same_bits(one.result.yc[i], eight.result.yc[i]))
        << c.name << " point " << i << ": " << one.result.yc[i] << " " << eight.result.yc[i];
    for (std::size_t k = 1; k < one.result.deriv[i].size(); ++k)
      ASSERT_TRUE(same_bits(one.result.deriv[i][k], eight.result.deriv[i][k]))
          << c.name << " point " << i << " parameter " << k << ": " << one.result.deriv[i][k] << " "
          << eight.result.deriv[i][k];
  }
  for (std::size_t e = 0; e < one.formed.size(); ++e)
    ASSERT_TRUE(same_bits(one.formed[e], eight.formed[e])) << c.name << " formed value " << e;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Pv_Lanes,
    testing::Values(Lanes_Case{"Gaussian", 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 12.0f, true},
                    Lanes_Case{"Lorentzian", 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 12.0f, true},
                    Lanes_Case{"mixed, asymmetric below 60", 0.3f, 0.004f, 60.0f, 0.05f, 0.02f, 12.0f, true},
                    Lanes_Case{"asymmetric without coefficients", 0.5f, 0.0f, 100.0f, 0.0f, 0.0f, 12.0f, true},
                    Lanes_Case{"asymmetry clamped", 0.6f, 0.0f, 100.0f, 3.0f, -2.0f, 12.0f, true},
                    Lanes_Case{"narrow window", 0.4f, 0.0f, 45.0f, 0.05f, 0.0f, 2.5f, true},
                    Lanes_Case{"no derivatives", 0.4f, 0.002f, 60.0f, 0.05f, 0.02f, 12.0f, false}),
    [](const testing::TestParamInfo<Lanes_Case>& info) {
      std::string name = info.param.name;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

}  // namespace
