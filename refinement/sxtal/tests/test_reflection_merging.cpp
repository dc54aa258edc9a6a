// Merging of equivalent reflections against values worked by hand: the
// weighted mean, the group sigma, R-internal and R-weighted of a small set, the
// Friedel rule by the kind of radiation, the rewritten Fourier file, and the
// magnetic merge with its merged integrated-intensity file.
#include "reflection_merging.h"
#include "runtime_format.h"
#include "sxtal_internal.h"
#include "sxtal_test_support.h"

namespace {

using namespace sxtal_test;
namespace rm = reflection_merging;
using runtime_format::format_line;

class Merging : public Sxtal_Test {
 protected:
  static constexpr int Fou = sxtal_intensities::detail::Fou_Unit;
  // The Fourier file of the run with the given lines (h k l Fc Ph F sig s).
  void fourier_file(const std::vector<rm::Merge_Reflection>& r) {
    runtime_units::open(Fou, code_ + ".fou", {.status = "replace"});
    for (const auto& m : r)
      runtime_units::write_line(Fou, format_line("(3I4,5F14.6)", m.hkl[0], m.hkl[1], m.hkl[2], m.Fc, m.Ph, m.F, m.sig, m.s));
  }
  static rm::Merge_Reflection refl(vec3<int> h, float F, float sig, float s, float Fc = 1.0f) {
    rm::Merge_Reflection m;
    m.hkl = h;
    m.F = F;
    m.sig = sig;
    m.s = s;
    m.Fc = Fc;
    return m;
  }
  static std::string stat_value(const std::vector<std::string>& lines, const std::string& label) {
    for (const std::string& l : lines)
      if (l.rfind(label, 0) == 0) return l.substr(label.size());
    return "missing";
  }
};

TEST_F(Merging, TwoEquivalentsGiveTheHandWorkedMeanSigmaAndAgreement) {
  set_phase(1, "P 1 2/m 1", {5.0f, 6.0f, 7.0f}, {90.0f, 100.0f, 90.0f});
  cm::Patterns(1).Job = 1;  // neutrons
  fourier_file({refl({1, 2, 3}, 10.0f, 0.5f, 0.3f, 9.0f), refl({2, 0, 0}, 5.0f, 0.2f, 0.2f, 4.0f),
                refl({-1, 2, -3}, 12.0f, 0.5f, 0.3f, 9.0f)});
  rm::Merge_Fourier_Reflections(Fou, 1);
  const std::vector<std::string> merged = lines_of(run_file(".fou", Fou));
  ASSERT_EQ(merged.size(), 2u);
  EXPECT_EQ(merged[0], "   2   0   0    5.00000000    4.00000000      0.0000");
  EXPECT_EQ(merged[1], "   1   2   3   11.00000000    9.00000000      0.0000");
  const std::vector<std::string> listing = lines_of(run_file(".mrg"));
  // group of two: mean 11, D = 1, A = (0.5 + 0.5) / 1 = 1, sigma = 1
  bool group_line = false;
  for (const std::string& l : listing)
    group_line = group_line || l == "   =>   1   2   3     2     2     3      11.000       1.000";
  EXPECT_TRUE(group_line);
  EXPECT_EQ(stat_value(listing, " => Number of reflections read               : "), "     3");
  EXPECT_EQ(stat_value(listing, " => Number of valid independent   reflections: "), "     2");
  EXPECT_EQ(stat_value(listing, " => Number of equivalent          reflections: "), "     2");
  EXPECT_EQ(stat_value(listing, " => R-internal for equivalent reflections (%): "), "  9.09");
  EXPECT_EQ(stat_value(listing, " => R-weighted for equivalent reflections (%): "), "  9.05");
  EXPECT_EQ(stat_value(listing, " => Average sigfob  equivalent reflections   : "), "  0.60");
}

TEST_F(Merging, FriedelMatesMergeForNeutronsOnly) {
  set_phase(1, "P 1", {5.0f, 6.0f, 7.0f});
  struct Case {
    int job;
    std::size_t groups;
  };
  for (const Case c : {Case{0, 2}, Case{1, 1}}) {
    cm::Patterns(1).Job = c.job;
    fourier_file({refl({1, 2, 3}, 10.0f, 1.0f, 0.3f), refl({-1, -2, -3}, 12.0f, 1.0f, 0.3f)});
    rm::Merge_Fourier_Reflections(Fou, 1);
    EXPECT_EQ(lines_of(run_file(".fou", Fou)).size(), c.groups) << "Job " << c.job;
  }
}

TEST_F(Merging, GroupingScanStopsAtTheFirstDifferentS) {
  // (0 0 1) lies between the two equivalents in s: they stay apart; a non-member
  // inside a group enters the group's A (sigma sum over Ini..Fin)
  set_phase(1, "P 1", {5.0f, 6.0f, 7.0f});
  std::vector<rm::Merge_Reflection> r = {refl({1, 0, 0}, 10.0f, 1.0f, 0.3f), refl({0, 1, 0}, 11.0f, 3.0f, 0.3f),
                                         refl({-1, 0, 0}, 12.0f, 1.0f, 0.3f), refl({-1, 0, 0}, 14.0f, 1.0f, 0.30002f)};
  const auto result = rm::Group_Reflections(
      r, [&](int i, int j) { return r[i - 1].hkl == r[j - 1].hkl || r[i - 1].hkl[0] == -r[j - 1].hkl[0]; }, nullptr,
      nullptr);
  ASSERT_EQ(result.groups.size(), 3u);
  const rm::Merge_Group& g = result.groups[0];
  EXPECT_EQ(g.Ini, 1);
  EXPECT_EQ(g.Fin, 3);
  EXPECT_EQ(g.NEqv, 2);
  EXPECT_FLOAT_EQ(g.mean, 11.0f);
  EXPECT_FLOAT_EQ(g.sigma, (1.0f + 3.0f + 1.0f) / 2.0f);
  EXPECT_EQ(result.groups[2].Ini, 4);  // beyond 1e-5 in s: a group of its own
}

TEST_F(Merging, MagneticMergeAveragesEqualCalculatedIntensities) {
  set_phase(1, "P 1", {5.0f, 5.0f, 7.0f}, {90, 90, 90}, 1);
  cm::Phase_Patterns(1, 1).Prof_Par(1) = 2.0f;
  struct R {
    vec3<int> h;
    float obs, sig, ff;
  };
  const R rows[] = {{{1, 0, 0}, 10.0f, 1.0f, 5.0f}, {{0, 1, 0}, 12.0f, 1.0f, 5.0f}, {{0, 0, 1}, 3.0f, 1.0f, 0.004f}};
  for (const R& r : rows) {
    const int f = add_reflection(1, r.h, r.obs, r.sig);
    wa::FF(f, 1) = r.ff;
    wa::CORR(f, 1) = 1.0f;
  }
  float rf = 0.0f;
  rm::Merge_Magnetic_Reflections(1, 1, rf);
  // groups: (1 0 0)+(0 1 0) with mean 11 against 10 (sigma (1 + 1) / 1), and (0 0 1) with 3 against 0.008
  EXPECT_NEAR(rf, 100.0f * (1.0f + 2.992f) / 14.0f, 1e-3f);
  const std::vector<std::string> merged =
      lines_of(run_file("_1_1_merged.int", sxtal_intensities::detail::Merged_Unit));
  ASSERT_EQ(merged.size(), 5u);  // four header lines and the one group above 0.01
  EXPECT_EQ(merged[1], "(3i4,2f13.4,i3,4f8.4)");
  EXPECT_EQ(merged[2], "!  Lambda  Itypdata  iPow ");
  EXPECT_EQ(merged[4].substr(0, 12), "   1   0   0");
  EXPECT_EQ(merged[4].substr(12, 26), "      11.0000       2.0000");
}

}  // namespace
