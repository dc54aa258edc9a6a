// The reflections contributing to each point (the KR codes) against a plain
// search of every reflection's window at every point: the least and the
// greatest reflection whose window holds the point, with windows of uneven
// widths, so that a later reflection's window may start before an earlier
// one's or lie inside it, and a split peak whose right half is wider.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "profile_test_support.h"

namespace {

using namespace profile_test;

struct Window_Case {
  const char* name;
  int code;
  float wdt;
  int excluded;  // points of an excluded region in the middle of the pattern (none: 0)
};

class Contributing_Reflections : public Profile_Test, public testing::WithParamInterface<Window_Case> {};

TEST_P(Contributing_Reflections, AreTheLeastAndGreatestWhoseWindowHoldsThePoint) {
  const Window_Case c = GetParam();
  build(c.code, 20.0f, 120.0f, 0.05f);
  cm::Pattern_Type& pat = cm::Patterns(1);
  pat.Wdt = c.wdt;
  const int N = cm::Phase_Patterns(1, 1).Nref, npts = pat.NPTS;
  ASSERT_GE(N, 12);
  // Widths from 0.05 to 1.6 degrees in no order of the reflections.
  for (int n = 1; n <= N; ++n) {
    wa::REFS(n, 1, 1) = 0.05f + 0.25f * static_cast<float>((n * 37) % 7);
    wa::HALFL(n, 1) = 1.5f * wa::REFS(n, 1, 1);
  }
  float excl_lo = 0.0f, excl_hi = 0.0f;
  if (c.excluded > 0) {
    pat.Nex = 1;
    excl_lo = wa::TXV(npts / 2, 1), excl_hi = wa::TXV(npts / 2 + c.excluded - 1, 1);
    pat.Excl_Low(1) = excl_lo, pat.Excl_High(1) = excl_hi;
  }
  pf::Order_Contributing_Reflections(1);

  // The windows, point by point.
  const auto index = [&](float x) { return static_cast<int>((x - pat.Thmin) / pat.Step + 1.5f); };
  std::vector<int> first(npts + 1, 0), last(npts + 1, 0);
  for (int n = 1; n <= N; ++n) {
    const float left = pat.Wdt * wa::REFS(n, 1, 1);
    const float right = c.code == 11 ? pat.Wdt * wa::HALFL(n, 1) : left;
    const int lo = std::min(std::max(index(wa::REFS(n, 2, 1) - left), 1), npts);
    const int hi = std::min(index(wa::REFS(n, 2, 1) + right), npts);
    for (int i = lo; i <= hi; ++i) {
      if (first[i] == 0 || n < first[i]) first[i] = n;
      last[i] = std::max(last[i], n);
    }
  }
  if (c.excluded > 0)
    for (int i = std::max(index(excl_lo), 1); i <= std::min(index(excl_hi), npts); ++i) first[i] = 0, last[i] = 1;
  // The first point reached by a reflection past the first starts from the first.
  for (int i = 1; i <= npts; ++i)
    if (first[i] >= 2) {
      first[i] = 1;
      break;
    }
  int overlapping = 0;
  for (int i = 1; i <= npts; ++i) {
    ASSERT_EQ(wa::KR(i, 1), first[i] + (run_dimensions::MaxREFLX + 1) * last[i]) << c.name << " point " << i;
    if (first[i] != 0 && last[i] > first[i] + 1) ++overlapping;
  }
  EXPECT_GT(overlapping, 0) << "the windows should overlap";
}

INSTANTIATE_TEST_SUITE_P(Windows, Contributing_Reflections,
                         testing::Values(Window_Case{"pseudo_voigt", 5, 8.0f, 0},
                                         Window_Case{"split_peak", 11, 6.0f, 0},
                                         Window_Case{"wide_with_excluded_region", 5, 20.0f, 40}),
                         [](const testing::TestParamInfo<Window_Case>& info) { return info.param.name; });

}  // namespace
