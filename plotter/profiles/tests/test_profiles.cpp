// The profile store: clearing, deep copies, trimming, exchange and sorting.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "latx_string_utilities.h"
#include "lumq_profiles.h"

namespace {

namespace lpr = lumq_profiles;
namespace lsu = latx_string_utilities;
using lpr::Diffraction_Pattern;
using lpr::Profile_Refl_Type;

// Point i holds x = i and y = 10 i, so point 3 is (3, 30) and a copied or cut array shows at once
// which points it kept. Without ycalc both the array and its flag go, as the two are separate.
Diffraction_Pattern pattern(int n, bool with_ycalc = true) {
  Diffraction_Pattern p;
  latx_diffraction_patterns::Allocate_Diffraction_Pattern(p, n);
  for (int i = 1; i <= n; ++i) {
    p.x(i) = static_cast<float>(i);
    p.y(i) = static_cast<float>(10 * i);
  }
  if (!with_ycalc) {
    p.ycalc.deallocate();
    p.has_ycalc = false;
  }
  return p;
}

TEST(ProfileStore, ClearingAndDeepCopies) {
  const Diffraction_Pattern fresh;
  EXPECT_TRUE(fresh.sigma_is_variance);
  EXPECT_FALSE(fresh.x.allocated() || fresh.y.allocated() || fresh.ycalc.allocated() || fresh.has_x || fresh.constant_step);

  Diffraction_Pattern source = pattern(5, false);
  lsu::assign_text(source.source_file, "a.dat");
  source.step = 0.05f;
  source.t_sample = 300.0f;
  // The target starts larger and with a ycalc of its own, so the copy has to shrink arrays and
  // release one, not just fill them.
  Diffraction_Pattern target = pattern(8);
  lpr::Copy_Profile(source, target);
  EXPECT_FALSE(target.ycalc.allocated());  // the source had none
  EXPECT_EQ(target.x.size(), 5u);
  target.y(2) = -1.0f;
  EXPECT_EQ(source.y(2), 20.0f);  // independent copies

  // Bounds 1 to 0 give an array that is allocated but has no elements; the copy must keep that
  // apart from an array not allocated at all.
  Diffraction_Pattern empty;
  empty.x.allocate(latx::bounds{1, 0});
  lpr::Copy_Profile(empty, target);
  EXPECT_TRUE(target.x.allocated());
  EXPECT_EQ(target.x.size(), 0u);

  // Clearing drops the points and their flags, yet point_status and n_contrib stay allocated, and
  // the file name, step and temperature survive.
  lpr::Clear_Profile(source);
  EXPECT_EQ(source.npts, 0);
  EXPECT_FALSE(source.x.allocated() || source.y.allocated() || source.has_y);
  EXPECT_TRUE(source.point_status.allocated());
  EXPECT_TRUE(source.n_contrib.allocated());
  EXPECT_EQ(lsu::trim(source.source_file), "a.dat");
  EXPECT_EQ(source.step, 0.05f);
  EXPECT_EQ(source.t_sample, 300.0f);

  Profile_Refl_Type two, five;
  two.nexcl = 2;
  two.excl_low(1) = 1.0f;
  two.excl_high(2) = 9.0f;
  two.excl_low(3) = 7.0f;  // beyond nexcl, copied as well
  five.nexcl = 5;
  // Entry 5 is set in the target alone. That it reads 0 afterwards shows that the whole limit
  // arrays are copied, not just the first nexcl entries.
  five.excl_high(5) = 50.0f;
  five.ref_pos.allocate(latx::bounds{1, 3});
  lpr::Copy_Profile_Refl(two, five);
  EXPECT_EQ(five.nexcl, 2);
  EXPECT_EQ(five.excl_low(3), 7.0f);
  EXPECT_EQ(five.excl_high(5), 0.0f);
  EXPECT_FALSE(five.ref_pos.allocated());
}

TEST(ProfileStore, NewProfilesAreCutToTheirPoints) {
  Diffraction_Pattern p = pattern(10000, false);
  // Only 3210 of the 10000 allocated points are in use: x and y are cut to that number, while
  // sigma keeps its 10000.
  p.npts = 3210;
  lpr::Store_New_Profile(p);
  EXPECT_EQ(p.x.size(), 3210u);
  EXPECT_EQ(p.y.size(), 3210u);
  EXPECT_EQ(p.y(3210), 32100.0f);
  EXPECT_FALSE(p.ycalc.allocated());
  EXPECT_EQ(p.sigma.size(), 10000u);
  p.npts = 0;
  lpr::Store_New_Profile(p);
  EXPECT_TRUE(p.x.allocated());
  EXPECT_EQ(p.x.size(), 0u);
}

TEST(ProfileStore, ExchangeAndSortKeepBothRecordsOfAProfileTogether) {
  Diffraction_Pattern a = pattern(3, false), b = pattern(500);
  lpr::Swap_Profiles(a, b);
  EXPECT_EQ(a.ycalc.size(), 500u);
  EXPECT_FALSE(b.ycalc.allocated());
  Profile_Refl_Type ra, rb;
  ra.nexcl = 1;
  ra.excl_low(1) = 4.0f;
  lpr::Swap_Profile_Refl(ra, rb);
  EXPECT_EQ(rb.nexcl, 1);
  EXPECT_EQ(rb.excl_low(1), 4.0f);
  EXPECT_EQ(ra.nexcl, 0);

  // Profile k gets k points and the name "k", so both records tell where they were loaded,
  // whatever the sort does with them.
  const auto load = [](std::initializer_list<float> keys) {
    lpr::nprof = 0;
    latx::barray1<float> k(static_cast<int>(keys.size()));
    for (const float key : keys) {
      ++lpr::nprof;
      lpr::profiles(lpr::nprof) = pattern(lpr::nprof);
      lsu::assign_text(lpr::profile_refl(lpr::nprof).source_name, std::to_string(lpr::nprof));
      k(lpr::nprof) = key;
    }
    return k;
  };
  const auto names = [] {
    std::string s;
    for (int i = 1; i <= lpr::nprof; ++i) s += lsu::trim(lpr::profile_refl(i).source_name);
    return s;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // With option 1 the keys 3, 1, 2 rise in the order of profiles 2, 3, 1, hence "231"; option 2
  // sorts downwards. Equal keys keep their loading order, options 0 and 3 move nothing, and the
  // NaN case also stays as loaded.
  const struct {
    std::initializer_list<float> keys;
    int option;
    const char* order;
  } cases[] = {
      {{3.0f, 1.0f, 2.0f}, 1, "231"}, {{3.0f, 1.0f, 2.0f}, 2, "132"}, {{2.0f, 1.0f, 2.0f}, 1, "213"},
      {{2.0f, 3.0f, 2.0f}, 2, "213"}, {{3.0f, 1.0f, 2.0f}, 0, "123"}, {{3.0f, 1.0f, 2.0f}, 3, "123"},
      {{2.0f, nan, 1.0f}, 1, "123"}, {{5.0f}, 1, "1"},
  };
  for (const auto& c : cases) {
    latx::barray1<float> keys = load(c.keys);
    lpr::Sort_Profiles(c.option, keys);
    EXPECT_EQ(names(), c.order) << c.option;
    // The points moved with their companion records.
    for (int i = 1; i <= lpr::nprof; ++i)
      EXPECT_EQ(lpr::profiles(i).npts, std::stoi(lsu::trim(lpr::profile_refl(i).source_name)));
  }
  // The store is global, so it is left empty for whatever runs next.
  lpr::nprof = 0;
}

}  // namespace
