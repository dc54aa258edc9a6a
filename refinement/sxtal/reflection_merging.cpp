// Merging of equivalent reflections: the Fourier file of a pattern and the
// integrated reflections of a magnetic phase, with their listings.
#include "reflection_merging.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "control_model.h"
#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_math_general.h"
#include "latx_reflections_utilities.h"
#include "reflection_lists.h"
#include "runtime_format.h"
#include "runtime_units.h"
#include "sxtal_intensities.h"
#include "sxtal_internal.h"
#include "work_arrays.h"

namespace reflection_merging {

namespace {

namespace cm = control_model;
namespace wa = work_arrays;
using runtime_format::format_line;
using sxtal_intensities::detail::Merge_Unit;
using sxtal_intensities::detail::Merged_Unit;

void put(int unit, const std::string& line) { runtime_units::write_line(unit, line); }

// The members of group g as they stand: working numbers Ini..Fin owned by Ini.
std::vector<int> members(const Merge_Group& g, const std::vector<int>& owner) {
  std::vector<int> m;
  // Ini and Fin only bound the group; reflections in between may belong to another one. With Ini 3
  // and Fin 6, number 5 is left out if its owner is 4.
  for (int t = g.Ini; t <= g.Fin; ++t)
    if (owner[static_cast<std::size_t>(t)] == g.Ini) m.push_back(t);
  return m;
}

// Which lines the listing of a merge carries.
struct Layout {
  bool fourier;  // Fourier merge (else magnetic merge)
  bool vectors;  // magnetic merge of a phase with propagation vectors
};

// The 18 blanks take the place of the three counters in group_line(), so F and its deviation stand
// in the same columns as the group mean and sigma.
std::string reflection_line(const Layout& lay, int number, const Merge_Reflection& r) {
  std::string line = format_line("(I5,3I4)", number, r.hkl[0], r.hkl[1], r.hkl[2]);
  if (lay.vectors) line += format_line("(I3)", r.v);
  return line + format_line("(18X,2F12.3,12X,F10.4)", r.F, r.sig, r.s);
}

std::string group_line(const Layout& lay, const Merge_Group& g, const Merge_Reflection& first) {
  std::string line = "   =>" + format_line("(3I4)", first.hkl[0], first.hkl[1], first.hkl[2]);
  if (lay.vectors) line += format_line("(I3)", first.v);
  return line + format_line("(3I6,2F12.3)", g.NEqv, g.Ini, g.Fin, g.mean, g.sigma);
}

void listing_head(const Layout& lay, int phase) {
  put(Merge_Unit, " DATA REDUCTION FILE ");
  put(Merge_Unit, "");
  if (lay.fourier) {
    // The flag is a named variable because write_spacegroup() is given its address.
    const bool full = true;
    latx_crystallographic_symmetry::write_spacegroup(cm::Phases(phase).Space_Group, Merge_Unit, &full);
    latx_crystal_metrics::write_crystal_cell(cm::Cells.Phase_Cell(phase), Merge_Unit);
  }
  put(Merge_Unit, "");
  put(Merge_Unit, "    DETAILED TREATMENT OF REFLECTIONS");
  put(Merge_Unit, "    =================================");
  put(Merge_Unit, "");
  if (lay.fourier)
    put(Merge_Unit, "  No    h   k   l  NEqv   Ini   Fin     <Fobs2>       Sigma       Sin(theta)/lambda");
  else if (!lay.vectors)
    put(Merge_Unit, "  No    h   k   l   NEqv   Ini   Fin     <Fobs2>       Sigma       Sin(theta)/lambda");
  else
    put(Merge_Unit, "  No    h   k   l  ivk NEqv   Ini   Fin     <Fobs2>       Sigma       Sin(theta)/lambda");
}

void final_list_head(const Layout& lay) {
  put(Merge_Unit, "");
  put(Merge_Unit, "  FINAL LIST OF UNIQUE REFLECTIONS");
  put(Merge_Unit, "  ================================");
  put(Merge_Unit, "");
  if (lay.fourier)
    put(Merge_Unit, "   h   k   l       Fobs        SigmaFobs       Fcalc       Phase   Sin(Theta)/Lambda");
  else if (!lay.vectors)
    put(Merge_Unit, "   h   k   l     Fobs        SigmaFobs cod      Fcalc     Sin(Theta)/Lambda");
  else
    put(Merge_Unit, "   h   k   l ivk        Fobs     SigmaFobs cod    Fcalc    SinT/L     h1      h2      h3");
}

// A null rf leaves out the RF line; the Fourier merge has no such factor to report.
void statistics_lines(const Merge_Statistics& st, const float* rf) {
  put(Merge_Unit, "");
  put(Merge_Unit, format_line("(A,I6)", " => Number of reflections read               : ", st.N));
  put(Merge_Unit, format_line("(A,I6)", " => Number of valid independent   reflections: ", st.G));
  put(Merge_Unit, format_line("(A,I6)", " => Number of equivalent          reflections: ", st.n_eq));
  put(Merge_Unit, format_line("(A,F6.2)", " => R-internal for equivalent reflections (%): ", st.R_internal));
  put(Merge_Unit, format_line("(A,F6.2)", " => R-weighted for equivalent reflections (%): ", st.R_weighted));
  put(Merge_Unit, format_line("(A,F6.2)", " => Average sigfob  equivalent reflections   : ", st.average_sigma));
  if (rf) put(Merge_Unit, format_line("(A,F6.2)", " => RF-factor (obs-calc) after averaging     : ", *rf));
}

// The real indices (h, k, l) + Kvec(v) of the phase.
vec3<float> real_indices(int phase, const Merge_Reflection& r) {
  return sxtal_intensities::Scattering_Vector(phase, r.hkl, r.v);
}

}  // namespace

// Group_Reflections() needs this order, since it stops looking for partners at the first clear
// change of s.
void Sort_By_S(std::vector<Merge_Reflection>& r) {
  if (r.size() < 2) return;
  std::vector<float> s(r.size());
  std::vector<int> order(r.size());
  for (std::size_t i = 0; i < r.size(); ++i) s[i] = r[i].s;
  latx_math_general::sort_r(s, static_cast<int>(r.size()), order);
  std::vector<Merge_Reflection> sorted;
  sorted.reserve(r.size());
  // sort_r() returns positions counted from 1, hence the shift.
  for (int i : order) sorted.push_back(r[static_cast<std::size_t>(i - 1)]);
  r = std::move(sorted);
}

// Takes each reflection without an owner as the first of a new group and searches the following
// ones for partners. The input must be sorted by s. The callbacks join and close may be empty,
// equivalent may not. join is called for the first reflection itself and then for each partner;
// close is called once the mean and sigma of the group are set.
Merge_Result Group_Reflections(const std::vector<Merge_Reflection>& r,
                               const std::function<bool(int i, int j)>& equivalent,
                               const std::function<void(int group_first, int t)>& join,
                               const std::function<void(const Merge_Group& g)>& close) {
  // r is indexed from 0; working numbers run from 1
  const int N = static_cast<int>(r.size());
  Merge_Result res;
  // Element 0 is unused; an owner of 0 marks a reflection that is in no group yet.
  res.owner.assign(static_cast<std::size_t>(N) + 1, 0);
  const auto at = [&](int t) -> const Merge_Reflection& { return r[static_cast<std::size_t>(t - 1)]; };
  // Infinite for a zero deviation. The sums that would then be undefined are replaced by the exact
  // weights wherever exact > 0.
  const auto inv2 = [&](int t) { return 1.0f / (at(t).sig * at(t).sig); };
  // A member without a deviation (sigma 0, as a zero value in the Fourier
  // file has it) weighs infinitely: the members without one then share the
  // whole weight, the limit of the weights 1/sigma^2, and the others none.
  const auto exact_members = [&](const std::vector<int>& m) {
    return static_cast<int>(std::count_if(m.begin(), m.end(), [&](int t) { return !(at(t).sig > 0.0f); }));
  };
  // With deviations 0, 0 and 1 and values 4, 6 and 20, exact is 2, the weights are 0.5, 0.5 and 0,
  // and the mean is 5.
  const auto exact_weight = [&](int t, int exact) { return at(t).sig > 0.0f ? 0.0f : 1.0f / static_cast<float>(exact); };
  float sigma_sum = 0.0f;
  for (int i = 1; i <= N; ++i) {
    if (res.owner[static_cast<std::size_t>(i)] != 0) continue;
    Merge_Group g;
    g.Ini = g.Fin = i;
    g.NEqv = 1;
    res.owner[static_cast<std::size_t>(i)] = i;
    float W = inv2(i);
    if (join) join(i, i);
    for (int j = i + 1; j <= N; ++j) {
      // The distance is taken from the first reflection of the group and not from the previous
      // one, so small steps in s cannot add up to a wide group. As s is sorted, nothing further on
      // can match either.
      if (std::abs(at(i).s - at(j).s) > 1.0e-5f) break;
      // A reflection with the same s that is not equivalent is passed over and remains available
      // as the start of a later group.
      if (!equivalent(i, j)) continue;
      ++g.NEqv;
      g.Fin = j;
      res.owner[static_cast<std::size_t>(j)] = i;
      W += inv2(j);
      if (join) join(i, j);
    }
    float mean = 0.0f, spread = 0.0f, sig_sum = 0.0f;
    // Must follow the search loop, because it needs the final Fin and the owners set there.
    const std::vector<int> m = members(g, res.owner);
    const int exact = exact_members(m);
    // Weighted mean with weights 1/sigma^2 scaled to a sum of 1. Values 10 and 13 with deviations
    // 1 and 2 get the weights 0.8 and 0.2, so the mean is 10.6.
    for (int t : m) mean += (exact > 0 ? exact_weight(t, exact) : inv2(t) / W) * at(t).F;
    // Weighted mean square distance from the mean: 0.8*0.36 + 0.2*5.76 = 1.44 in the same example,
    // a spread of 1.2 after the root.
    for (int t : m) spread += (exact > 0 ? exact_weight(t, exact) : inv2(t) / W) * (mean - at(t).F) * (mean - at(t).F);
    for (int t = g.Ini; t <= g.Fin; ++t) sig_sum += at(t).sig;
    g.mean = mean;
    // A lone reflection has no spread and Fin equal to Ini; the divisor is then raised to 1 and
    // the reflection keeps its own deviation.
    g.sigma = std::max(std::sqrt(spread), sig_sum / static_cast<float>(std::max(1, g.Fin - g.Ini)));
    sigma_sum += g.sigma;
    res.groups.push_back(g);
    if (close) close(g);
  }
  Merge_Statistics& st = res.stats;
  st.N = N;
  st.G = static_cast<int>(res.groups.size());
  float T = 0.0f, U = 0.0f, P = 0.0f, Q = 0.0f;
  for (const Merge_Group& g : res.groups) {
    // A lone reflection says nothing about agreement, so it stays out of the R factors, though its
    // sigma does enter the average below.
    if (g.NEqv < 2) continue;
    const std::vector<int> m = members(g, res.owner);
    const int exact = exact_members(m);
    float wsum = 0.0f;
    for (int t : m) wsum += inv2(t);
    // Scales the weights of each group to a sum of 1, so P and Q gain one weighted mean per group
    // whatever its size or precision.
    const float Wp = 1.0f / wsum;
    for (int t : m) {
      const float F = at(t).F, sig = at(t).sig;
      ++st.n_eq;
      T += F;
      U += std::abs(g.mean - F);
      if (exact > 0) {
        P += exact_weight(t, exact) * F * F;
        Q += exact_weight(t, exact) * (g.mean - F) * (g.mean - F);
      } else {
        P += Wp * (F / sig) * (F / sig);
        Q += Wp * (g.mean - F) * (g.mean - F) / (sig * sig);
      }
    }
  }
  // The lower limit of 1 gives 0 instead of 0/0 when there are no equivalents. For values 10 and
  // 13 with the mean 10.6, U is 3 and T is 23, which makes 13.04 %.
  st.R_internal = U * 100.0f / std::max(1.0f, T);
  // The same pair has Q = 1.44 and P = 0.8*100 + 0.2*169 = 113.8, so the result is 11.25 %.
  st.R_weighted = 100.0f * std::sqrt(Q / std::max(1.0f, P));
  st.average_sigma = st.G > 0 ? sigma_sum / static_cast<float>(st.G) : 0.0f;  // no group: 0 rather than 0/0
  return res;
}

// Replaces the reflections on an already open unit by their merged list. The whole file is held in
// memory before anything is written back, because input and output share the unit.
void Merge_Fourier_Reflections(int unit, int phase) {
  // Decides whether h and -h count as equivalent in the symmetry test.
  const bool friedel = cm::Patterns(1).Job != 0;
  std::vector<Merge_Reflection> r;
  runtime_units::rewind(unit);
  std::string line;
  while (runtime_units::read_line(unit, line) == 0) {
    Merge_Reflection m;
    // Three fields of 4 and five of 14 characters make 82; whatever follows on the line is cut
    // off.
    if (line.size() > 82) line.resize(82);
    // Lines that do not fit the format, such as titles, are passed over without a message.
    if (runtime_format::read_formatted(line, "(3I4,5F14.6)", nullptr, m.hkl[0], m.hkl[1], m.hkl[2], m.Fc, m.Ph, m.F,
                                       m.sig, m.s) != 0)
      continue;
    r.push_back(m);
  }
  Sort_By_S(r);
  runtime_units::open_options options;
  options.status = "replace";
  // The listing is optional: if it cannot be opened, the merge still runs and the unit is still
  // rewritten.
  const bool listing = runtime_units::open(Merge_Unit, sxtal_intensities::detail::Run_Code() + ".mrg", options) == 0;
  const Layout lay{true, false};
  if (listing) listing_head(lay, phase);
  const auto& group = cm::Phases(phase).Space_Group;
  // Refers to r itself, so the working numbers are valid only after the sort above and as long as
  // r is not changed.
  const auto at = [&](int t) -> const Merge_Reflection& { return r[static_cast<std::size_t>(t - 1)]; };
  const Merge_Result res = Group_Reflections(
      r, [&](int i, int j) { return latx_reflections_utilities::hkl_equivi(at(i).hkl, at(j).hkl, group, friedel); },
      [&](int, int t) {
        if (listing) put(Merge_Unit, reflection_line(lay, t, at(t)));
      },
      [&](const Merge_Group& g) {
        if (!listing) return;
        put(Merge_Unit, group_line(lay, g, at(g.Ini)));
        put(Merge_Unit, "");
      });
  if (listing) final_list_head(lay);
  // Writing starts again at the top, over the records read above.
  runtime_units::rewind(unit);
  for (const Merge_Group& g : res.groups) {
    const Merge_Reflection& f = at(g.Ini);
    // Only the observed value is averaged. The calculated value and the phase come from the first
    // reflection of the group. The column order also differs from the input, with the observed
    // value now first.
    put(unit, format_line("(3I4,2F14.8,F12.4)", f.hkl[0], f.hkl[1], f.hkl[2], g.mean, f.Fc, f.Ph));
    if (listing)
      put(Merge_Unit, format_line("(3I4,5F14.8)", f.hkl[0], f.hkl[1], f.hkl[2], g.mean, g.sigma, f.Fc, f.Ph, f.s));
  }
  if (listing) {
    statistics_lines(res.stats, nullptr);
    runtime_units::close(Merge_Unit);
  }
}

// Merges the observations of one phase in one pattern and returns the RF factor in rf. The
// calculated values in FF and CORR must be up to date, since they decide both the grouping and the
// factor.
void Merge_Magnetic_Reflections(int pattern, int phase, float& rf) {
  const int p = pattern, k = phase;
  const cm::Phase_Type& ph = cm::Phases(k);
  const cm::Phase_Pattern_Type& pp = cm::Phase_Patterns(k, p);
  // The file of the previous merge is left open at the end of this function, so the unit has to be
  // released here first.
  if (runtime_units::unit_opened(Merged_Unit)) runtime_units::close(Merged_Unit);
  // Phase and pattern are part of the name, so merges of different phases or patterns do not
  // overwrite each other.
  const std::string base = sxtal_intensities::detail::Run_Code() + "_" + std::to_string(k) + "_" + std::to_string(p);
  runtime_units::open_options options;
  options.status = "replace";
  const bool merged = runtime_units::open(Merged_Unit, base + "_merged.int", options) == 0;
  const bool vectors = ph.Nvk != 0;
  if (merged) {
    put(Merged_Unit, sxtal_intensities::detail::Title(false));
    // The second line states the format of the reflection lines; with vectors it has a fourth
    // integer for the vector number.
    put(Merged_Unit, vectors ? "(4i4,2f13.4,i3,4f8.4)" : "(3i4,2f13.4,i3,4f8.4)");
    if (ph.UB_Given) {
      put(Merged_Unit, "!  Lambda  Itypdata  iPow  polarp  polarm  UB_mat ");
      put(Merged_Unit, format_line("(F8.4,2I8,2F10.5,I5)", pp.Lambda_Sx, pp.Itypdata, pp.ipow, cm::Sxtal.Polarp,
                                   cm::Sxtal.Polarm, 1));
      for (int i = 1; i <= 3; ++i)
        put(Merged_Unit, format_line("(3F9.4)", ph.UB_mat(i, 1), ph.UB_mat(i, 2), ph.UB_mat(i, 3)));
    } else {
      put(Merged_Unit, "!  Lambda  Itypdata  iPow ");
      put(Merged_Unit, format_line("(F8.4,2I8)", pp.Lambda_Sx, pp.Itypdata, pp.ipow));
    }
    if (vectors) {
      put(Merged_Unit, format_line("(I5)", ph.Nvk));
      for (int n = 1; n <= ph.Nvk; ++n)
        put(Merged_Unit, format_line("(I5,3F10.5)", n, ph.PVK(n, 1), ph.PVK(n, 2), ph.PVK(n, 3)));
    }
  }
  std::vector<Merge_Reflection> r;
  for (int f = sxtal_intensities::Block_Top(k, p); f >= sxtal_intensities::Block_Bottom(k, p); --f) {
    Merge_Reflection m;
    m.hkl = reflection_lists::Reflection_Indices(wa::IREFS(f, p));
    m.v = wa::IHKL(f, p);
    m.code = wa::ICOD(f, p);
    // Brings the calculated value to the scale of the observed one. The scale is picked by the
    // absolute code, limited to 24, so a code of -1 uses the same slot as 1.
    m.Fc = wa::FF(f, p) * pp.Prof_Par(sxtal_intensities::Scale_Slot(std::min(std::abs(m.code), 24))) * wa::CORR(f, p);
    m.F = wa::FOBS(f, p);
    m.sig = wa::SIGM(f, p);
    m.s = wa::REFS(f, 4, p);
    r.push_back(m);
  }
  Sort_By_S(r);
  const bool listing = runtime_units::open(Merge_Unit, base + ".mrg", options) == 0;
  const Layout lay{false, vectors};
  if (listing) listing_head(lay, k);
  const auto at = [&](int t) -> const Merge_Reflection& { return r[static_cast<std::size_t>(t - 1)]; };
  // No symmetry operators are used here: two reflections are equivalent when they share s and
  // their calculated values differ by less than 0.0001. Values of 12.30004 and 12.30009 merge,
  // 12.3000 and 12.3002 do not. Reflections that agree by chance are merged as well.
  const Merge_Result res = Group_Reflections(
      r, [&](int i, int j) { return std::abs(at(j).Fc - at(i).Fc) < 1.0e-4f; },
      [&](int first, int t) {
        // Every member is printed with the number of the first reflection of its group, whereas
        // the Fourier listing prints the member's own number.
        if (listing) put(Merge_Unit, reflection_line(lay, first, at(t)));
      },
      [&](const Merge_Group& g) {
        if (!listing) return;
        put(Merge_Unit, group_line(lay, g, at(g.Ini)));
        put(Merge_Unit, "");
      });
  if (listing) final_list_head(lay);
  float Sd = 0.0f, Sm = 0.0f;
  for (const Merge_Group& g : res.groups) {
    const Merge_Reflection& f = at(g.Ini);
    // The calculated value of the first member can stand for the group, as the others lie within
    // 0.0001 of it.
    Sd += std::abs(g.mean - f.Fc);
    Sm += g.mean;
    const std::string head = format_line("(3I4)", f.hkl[0], f.hkl[1], f.hkl[2]);
    std::string list_line, file_line;
    if (!vectors) {
      list_line = head + format_line("(2F13.4,I3,2F8.4)", g.mean, g.sigma, f.code, f.Fc, f.s);
      // Without vectors the listing and the file share one line; with vectors the calculated value
      // has four decimals in the listing and two in the file.
      file_line = list_line;
    } else {
      const vec3<float> h = real_indices(k, f);
      list_line = head + format_line("(I4,2F13.4,I3,2F10.4,3F8.2)", f.v, g.mean, g.sigma, f.code, f.Fc, f.s, h[0], h[1], h[2]);
      file_line = head + format_line("(I4,2F13.4,I3,F8.2,F8.4,3F8.2)", f.v, g.mean, g.sigma, f.code, f.Fc, f.s, h[0], h[1], h[2]);
    }
    if (listing) put(Merge_Unit, list_line);
    // Groups with a calculated value of 0.01 or less are left out of the merged file, yet they
    // appear in the listing and count in rf.
    if (merged && f.Fc > 0.01f) put(Merged_Unit, file_line);
  }
  // Means of 100 and 50 against calculated values of 90 and 55 give 15/150, or 10 %. The lower
  // limit keeps the quotient finite when there are no groups or the sum is not positive.
  rf = Sd * 100.0f / std::max(Sm, 1.0e-4f);
  if (listing) {
    statistics_lines(res.stats, &rf);
    runtime_units::close(Merge_Unit);
  }
  // the merged file stays open until the next merge or the end of the program
  if (merged) runtime_units::flush(Merged_Unit);
}

}  // namespace reflection_merging
