// The reflection list of a phase in a pattern: generated from the space group
// (or the magnetic group, or with the satellites of the propagation vectors),
// read from a reflection file, stored and sorted.
#include "reflection_lists.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>
#include <utility>

#include "control_model.h"
#include "latx_reflections_utilities.h"
#include "latx_string_utilities.h"
#include "magnetic_structure_factors.h"
#include "reflections_internal.h"
#include "run_dimensions.h"
#include "run_files.h"
#include "run_messages.h"
#include "runtime_format.h"
#include "runtime_iostat.h"
#include "runtime_units.h"
#include "work_arrays.h"

namespace reflection_lists {

namespace {

namespace cm = control_model;
namespace ri = reflections_internal;
namespace lru = latx_reflections_utilities;
namespace lsu = latx_string_utilities;
namespace wa = work_arrays;
using latx_crystal_metrics::Cell_Type;

constexpr int Reflection_Unit = 15;  // unit of file code 6
constexpr int Max_Index = 127;       // largest index the packed code holds

// What bounds the smallest d-spacings of the list being generated (time of
// flight and energy: the windows of the peaks that reach the first time or
// the last energy), said before a stop on their indices; empty for a list
// read from a file.
std::string Range_Reach;
// For such a list, the sin(theta)/lambda of the range's own smallest
// d-spacing (its first time or its last energy), beyond which the windows of
// the peaks alone bring reflections in, and what narrows those windows; 0
// and empty for the others.
double Range_Own_S = 0.0;
std::string Window_Remedy;

// Stops the run on Miller indices beyond what the packed code holds, after
// what bounds the list: the remedy is the windows of the peaks where they
// alone reach down to such indices (from s beyond the range's own), else the
// range or the cell.
void stop_on_indices(std::string_view text, bool by_windows) {
  std::vector<std::string> reasons;
  if (!Range_Reach.empty()) reasons.push_back(Range_Reach);
  if (by_windows && !Window_Remedy.empty())
    run_messages::Stop_With_Reasons(reasons, " Miller indices beyond 127: the windows of the peaks reach the range from"
                                             " d-spacings far below it: " + Window_Remedy + " ");
  run_messages::Stop_With_Reasons(reasons, text);
}

// A reflection of the list before it is placed in the pattern.
struct Candidate {
  vec3<int> h{};
  int ivk = 0;
  int mult = 0;
  double value = 0, value2 = 0;
};

// The unique reflections of the group with smin <= s <= smax. A sphere that
// holds more lattice points than there are indices up to 127 (the estimate
// with a margin of two) holds indices beyond what the packed code keeps, and
// stops the run before the list is made.
std::vector<lru::Reflect_Type> unique_reflections(const Cell_Type& cell,
                                                  const latx_crystallographic_symmetry::Space_Group_Type& group,
                                                  double smin, double smax) {
  std::vector<lru::Reflect_Type> found;
  if (!(smax > 0.0)) return found;
  constexpr int index_count = 2 * Max_Index + 1;
  constexpr int most = 2 * index_count * index_count * index_count;
  const auto estimate_to = [&](double s) {
    return lru::get_maxnumref(static_cast<float>(s), cell.volume, static_cast<float>(smin));
  };
  const int estimate = estimate_to(smax);
  if (estimate > most)
    stop_on_indices(" Miller indices beyond 127: reduce the range of the pattern or check the cell ",
                    Range_Own_S > 0.0 && Range_Own_S < smax && estimate_to(Range_Own_S) <= most);
  int capacity = std::max(64, estimate + 64);
  for (;;) {
    latx::barray1<lru::Reflect_Type> list(capacity);
    int num = 0;
    lru::hkl_uni_reflect(cell, group, true, static_cast<float>(smin), static_cast<float>(smax), "s", num, list, true);
    if (num < capacity) {
      for (int i = 1; i <= num; ++i) found.push_back(list(i));
      return found;
    }
    capacity *= 2;
  }
}

// s = sin(theta)/lambda of the scattering vector.
double s_of(const ri::Metric& m, const vec3<double>& H) { return 0.5 * std::sqrt(std::max(0.0, m.inverse_d2(H))); }

// The reflections of phase k that can fall in the s range: the unique
// reflections of its group and, with propagation vectors, their satellites
// h + k_v (h = 0 included); Irf -1 keeps the satellites alone. A vector that
// the set-up marks unused (the opposite of a vector equivalent to its
// opposite, in a list augmented with the opposites) has no satellites of its
// own: they are those of the vector it repeats. A phase of a magnetic space
// group takes the list of its group with the contribution codes.
std::vector<Candidate> candidates(int p, int k, const Cell_Type& cell, const ri::Metric& m, double smin,
                                  double smax) {
  const cm::Phase_Type& ph = cm::Phases(k);
  std::vector<Candidate> list;
  if (ph.Isy == 2 && std::abs(ph.Jbt) == 10) {
    latx::barray1<lru::Reflect_Type> shub;
    int num = 0;
    lru::hkl_gen_shub(cell, magnetic_structure_factors::Phase_MGp(k), static_cast<float>(smax), num, shub);
    for (int i = 1; i <= num; ++i)
      if (shub(i).s >= smin) list.push_back({shub(i).h, shub(i).nuc_mag, shub(i).mult});
    return list;
  }
  const int nvk = std::clamp(ph.Nvk, 0, run_dimensions::Max_Kvectors);
  if (nvk == 0 || cm::Phase_Patterns(k, p).Irf != -1)
    for (const lru::Reflect_Type& r : unique_reflections(cell, ph.Space_Group, smin, smax))
      list.push_back({r.h, 0, r.mult});
  for (int v = 1; v <= nvk; ++v) {
    if (ph.Kvec_Used(v) == 0) continue;
    const double sk = s_of(m, ri::Scattering_Vector(k, {0, 0, 0}, v));
    std::vector<lru::Reflect_Type> base = unique_reflections(cell, ph.Space_Group, 0.0, smax + sk);
    base.insert(base.begin(), lru::Reflect_Type{{0, 0, 0}, 1, 0.0f, 0});
    for (const lru::Reflect_Type& r : base) {
      const double s = s_of(m, ri::Scattering_Vector(k, r.h, v));
      if (s > 0.0 && s >= smin && s <= smax) list.push_back({r.h, v, r.mult});
    }
  }
  return list;
}

// The cell of the working metric of phase k in pattern p; a metric that is
// not positive definite stops the run.
Cell_Type phase_cell(int p, int k, const ri::Metric& m) {
  Cell_Type cell;
  if (!ri::Cell_Of_Metric(m, cell)) {
    run_messages::Stop_With_Reasons({runtime_format::format_line("(a,i8)", " => Cell parameters of phase:", k),
                                     runtime_format::format_line("(a,i8)", " => in pattern:", p)},
                                    " Wrong cell parameters: no reflection can be generated ");
  }
  return cell;
}

// Places every candidate at every wavelength of the pattern; indices beyond
// what the packed code holds stop the run.
std::vector<ri::Placed> place_all(int p, int k, const ri::Metric& m, const std::vector<Candidate>& list) {
  std::vector<ri::Placed> placed;
  const ri::Reach_Bound bound = ri::Phase_Reach_Bound(p, k);
  for (int w = 1; w <= ri::Wavelength_Count(p); ++w)
    for (const Candidate& c : list) {
      ri::Placed r;
      r.h = c.h;
      r.ivk = c.ivk;
      r.mult = c.mult;
      r.w = w;
      r.value = c.value;
      r.value2 = c.value2;
      if (!ri::Place_Reflection(p, k, m, r, &bound)) continue;
      if (std::abs(r.h[0]) > Max_Index || std::abs(r.h[1]) > Max_Index || std::abs(r.h[2]) > Max_Index)
        stop_on_indices(" Miller indices beyond 127: reduce the range of the pattern ",
                        Range_Own_S > 0.0 && 0.5 / r.d > Range_Own_S);
      placed.push_back(r);
    }
  return placed;
}

// ------------------------------------------------------------ reflection files

// The numbers of a line of a reflection file: the leading integers and reals.
struct Record {
  std::vector<double> values;
};

// The values of the line read one after another until one is not a number.
Record numbers_of(const std::string& line) {
  Record r;
  std::string word;
  auto flush = [&]() {
    if (word.empty()) return;
    double x = 0.0;
    if (r.values.size() < 16 && runtime_format::read_list(word, x) == runtime_iostat::iostat_ok)
      r.values.push_back(x);
    else
      r.values.push_back(std::nan(""));
    word.clear();
  };
  for (const char c : line) {
    if (c == ' ' || c == ',' || c == '\t') flush();
    else word += c;
  }
  flush();
  return r;
}

// The value is an integer of the line.
bool integral(double x) { return std::isfinite(x) && x == std::trunc(x); }

// A record of the reflection file of phase k with Irf irf: h k l (ivk with
// propagation vectors) mult, then the intensity or F^2 (|Irf| 2) or the
// partial structure factor A, B (|Irf| 3). Header lines and lines of other
// content give false.
bool read_record(const std::string& line, int k, int irf, Candidate& c) {
  const Record r = numbers_of(line);
  const int ints = cm::Phases(k).Nvk > 0 ? 5 : 4;
  const int reals = std::abs(irf) == 3 ? 2 : std::abs(irf) == 2 ? 1 : 0;
  if (static_cast<int>(r.values.size()) < ints + reals) return false;
  for (int i = 0; i < ints; ++i)
    if (!integral(r.values[i])) return false;
  for (int i = ints; i < ints + reals; ++i)
    if (!std::isfinite(r.values[i])) return false;
  c.h = {static_cast<int>(r.values[0]), static_cast<int>(r.values[1]), static_cast<int>(r.values[2])};
  c.ivk = ints == 5 ? static_cast<int>(r.values[3]) : 0;
  c.mult = static_cast<int>(r.values[ints - 1]);
  if (reals >= 1) c.value = r.values[ints];
  if (reals == 2) c.value2 = r.values[ints + 1];
  return c.ivk >= 0 && c.ivk <= cm::Phases(k).Nvk && c.mult >= 1;
}

// The records of the reflection file of phase k in pattern p, opened by file code 6.
std::vector<Candidate> read_file(int p, int k) {
  const int before = run_files::Run_Error_Flag;
  run_files::Run_Error_Flag = 0;
  run_files::Open_File_By_Code(6, p, k);
  if (run_files::Run_Error_Flag != 0) run_messages::Stop_Warning(lsu::trim(run_files::Run_Error_Text), 1);
  run_files::Run_Error_Flag = before;
  const int irf = cm::Phase_Patterns(k, p).Irf;
  std::vector<Candidate> list;
  std::string line;
  while (runtime_units::read_line(Reflection_Unit, line) == runtime_iostat::iostat_ok) {
    const std::string text = lsu::adjustl(line);
    if (text.empty() || text[0] == '!' || text[0] == '#' || text[0] == '>') continue;
    Candidate c;
    if (read_record(text, k, irf, c)) list.push_back(c);
  }
  runtime_units::close(Reflection_Unit);
  if (list.empty())
    run_messages::Put_Message(" => No reflection read from the file: " + lsu::trim(run_files::Opened_File_Name));
  return list;
}

// ------------------------------------------------------------------ sorting

template <class T>
void permute(latx::barray2<T>& a, int p, int lo, const std::vector<int>& order) {
  std::vector<T> v(order.size());
  for (std::size_t i = 0; i < order.size(); ++i) v[i] = a(lo + order[i], p);
  for (std::size_t i = 0; i < order.size(); ++i) a(lo + static_cast<int>(i), p) = v[i];
}

}  // namespace

void Generate_Reflections(int Ipat, int MaxREFLX, int Iph) {
  (void)MaxREFLX;
  const ri::Metric m = ri::Phase_Metric(Iph, Ipat);
  const Cell_Type cell = phase_cell(Ipat, Iph, m);
  double smin = 0.0, smax = 0.0;
  ri::S_Range(Ipat, Iph, smin, smax, &Range_Reach, &Range_Own_S);
  const int uni = cm::Patterns(Ipat).Uni;
  Window_Remedy = uni == 1   ? "give a smaller Wdt or faster decays (larger beta0, beta1)"
                  : uni == 2 ? "give a smaller Wdt or narrower peaks"
                             : "";
  std::vector<ri::Placed> placed = place_all(Ipat, Iph, m, candidates(Ipat, Iph, cell, m, smin, smax));
  Range_Reach.clear();
  Range_Own_S = 0.0;
  Window_Remedy.clear();
  ri::Store_Reflections(Ipat, Iph, First_Reflection(Iph, Ipat), placed);
}

void Read_Reflection_List(int Ipat, int MaxREFLX, int Iph) {
  (void)MaxREFLX;
  Range_Reach.clear();
  Range_Own_S = 0.0;
  Window_Remedy.clear();
  const ri::Metric m = ri::Phase_Metric(Iph, Ipat);
  phase_cell(Ipat, Iph, m);
  std::vector<ri::Placed> placed = place_all(Ipat, Iph, m, read_file(Ipat, Iph));
  const int irf = cm::Phase_Patterns(Iph, Ipat).Irf;
  const double phase_scale = cm::Phase_Patterns(Iph, Ipat).Prof_Par(1);
  const double scale = phase_scale > 0.0 ? phase_scale : 1.0;
  for (ri::Placed& r : placed) {
    if (std::abs(irf) == 2) {
      r.given = 1;
      // intensities (Jbt 2, 3) carry the multiplicity and the L-factor of the
      // first wavelength; those of profile matching, as the run writes them,
      // the fixed scale of the phase too
      if (cm::Phases(Iph).Jbt > 0) {
        ri::Placed first = r;
        first.w = 1;
        ri::Place_Reflection(Ipat, Iph, m, first);
        const double jl = r.mult * first.lfac * (cm::Phases(Iph).Jbt == 2 ? scale : 1.0);
        r.value = jl > 0.0 && std::isfinite(r.value / jl) ? r.value / jl : 0.0;
      }
    } else if (std::abs(irf) == 3) {
      r.given = 2;
    }
  }
  ri::Store_Reflections(Ipat, Iph, First_Reflection(Iph, Ipat), placed);
}

void Sort_Reflections(int Ipat, int MaxREFLX, int code) {
  int lo = 1, hi = 0;
  if (code == 1000) {
    for (int k = 1; k <= run_dimensions::NPHT; ++k) hi += std::as_const(cm::Phase_Patterns)(k, Ipat).Nref;
  } else if (code >= 1 && code <= run_dimensions::NPHT) {
    lo = First_Reflection(code, Ipat) + 1;
    hi = lo - 1 + cm::Phase_Patterns(code, Ipat).Nref;
  }
  hi = std::min({hi, MaxREFLX, run_dimensions::MaxREFLX});
  if (hi - lo < 1) return;
  std::vector<int> order(static_cast<std::size_t>(hi - lo + 1));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return wa::REFS(lo + a, 2, Ipat) < wa::REFS(lo + b, 2, Ipat); });
  permute(wa::SPEC_REF, Ipat, lo, order);
  permute(wa::IREFS, Ipat, lo, order);
  if (wa::extraSXinfo.allocated()) permute(wa::extraSXinfo, Ipat, lo, order);
  permute(wa::MLT, Ipat, lo, order);
  permute(wa::ICOD, Ipat, lo, order);
  permute(wa::IHKL, Ipat, lo, order);
  for (latx::barray2<float>* a : {&wa::FF, &wa::FHASEN, &wa::HALFL, &wa::HALFG, &wa::GAM, &wa::GGI, &wa::CCI,
                                  &wa::ALFI, &wa::BETI, &wa::SL_I, &wa::DL_I, &wa::ASFA, &wa::BSFA, &wa::FOBS,
                                  &wa::SIGM, &wa::CORR})
    permute(*a, Ipat, lo, order);
  std::vector<float> v(order.size());
  for (int s = 1; s <= 6; ++s) {
    for (std::size_t i = 0; i < order.size(); ++i) v[i] = wa::REFS(lo + order[i], s, Ipat);
    for (std::size_t i = 0; i < order.size(); ++i) wa::REFS(lo + static_cast<int>(i), s, Ipat) = v[i];
  }
  // the magnetic parts, in their rows of BK where these lie outside the points
  const int tail = wa::Magnetic_Row(0);
  if (tail + hi < 1 || tail + lo > cm::Patterns(Ipat).NPTS) {
    for (std::size_t i = 0; i < order.size(); ++i) v[i] = wa::BK(tail + lo + order[i], Ipat);
    for (std::size_t i = 0; i < order.size(); ++i) wa::BK(tail + lo + static_cast<int>(i), Ipat) = v[i];
  }
}

int Integrated_Reflection_Kind(int k, const vec3<int>& h, int v) {
  const cm::Phase_Type& ph = cm::Phases(k);
  if (ph.Isy != 2 || std::abs(ph.Jbt) != 10) return v;
  const auto& group = magnetic_structure_factors::Phase_MGp(k);
  if (lru::hkl_absent_sh(h, group)) return 1;
  return lru::mhkl_absent(h, group) ? 0 : 2;
}

}  // namespace reflection_lists

namespace reflections_internal {

namespace cm = control_model;
namespace wa = work_arrays;

namespace {

// The first profile slot of the five parameters of its own that the control
// file gives reflection r of phase k in pattern p (h, k, l and the
// propagation-vector number as listed, or the Friedel opposite), 0 for a
// reflection without them. The blocks of the phase follow its further
// parameters and those of the earlier phases in the pattern.
int special_block(int p, int k, const Placed& r) {
  const cm::Phase_Pattern_Type& kp = std::as_const(cm::Phase_Patterns)(k, p);
  if (kp.Nsp_Ref <= 0 || !kp.Spec_Ref_Hkl.allocated()) return 0;
  int base = std::as_const(cm::Phases)(k).Last_Prof_Slot;
  for (int j = 1; j < k; ++j) base += 5 * std::max(std::as_const(cm::Phase_Patterns)(j, p).Nsp_Ref, 0);
  const int count = std::min(kp.Nsp_Ref, kp.Spec_Ref_Hkl.extent(2));
  for (int m = 1; m <= count; ++m) {
    if (kp.Spec_Ref_Hkl(4, m) != r.ivk) continue;
    const vec3<int> h{kp.Spec_Ref_Hkl(1, m), kp.Spec_Ref_Hkl(2, m), kp.Spec_Ref_Hkl(3, m)};
    if (h == r.h || (h[0] == -r.h[0] && h[1] == -r.h[1] && h[2] == -r.h[2])) {
      const int g = base + 5 * (m - 1) + 1;
      return g + 4 <= run_dimensions::Prof_Slots ? g : 0;
    }
  }
  return 0;
}

// Each array's entries first+1 .. first+n of the pattern lie next to each
// other: their place is worked out once per array, both ends through the
// array's own access.
void store_columns(int p, int k, int first, const std::vector<Placed>& list, float start_ff) {
  const int n = static_cast<int>(list.size());
  const auto column = [&](auto& a, auto... rest) {
    (void)a(first + n, rest..., p);
    return &a(first + 1, rest..., p);
  };
  int* const irefs = column(wa::IREFS);
  int* const ihkl = column(wa::IHKL);
  int* const mlt = column(wa::MLT);
  int* const icod = column(wa::ICOD);
  bool* const spec = column(wa::SPEC_REF);
  float* refs[6];
  for (int s = 1; s <= 6; ++s) refs[s - 1] = column(wa::REFS, s);
  float* const halfg = column(wa::HALFG);
  float* const halfl = column(wa::HALFL);
  float* const gam = column(wa::GAM);
  float* const corr = column(wa::CORR);
  float* const ff = column(wa::FF);
  float* const asfa = column(wa::ASFA);
  float* const bsfa = column(wa::BSFA);
  for (int j = 0; j < n; ++j) {
    const Placed& r = list[static_cast<std::size_t>(j)];
    irefs[j] = reflection_lists::Pack_Reflection(k, r.w, r.h);
    ihkl[j] = r.ivk;
    mlt[j] = r.mult;
    const double values[6] = {r.fwhm, r.pos, r.lfac, r.d, r.alpha, r.beta};
    for (int s = 0; s < 6; ++s) refs[s][j] = static_cast<float>(values[s]);
    halfg[j] = static_cast<float>(r.hg);
    halfl[j] = static_cast<float>(r.hl);
    gam[j] = static_cast<float>(r.eta);
    const int g = special_block(p, k, r);
    spec[j] = g > 0;
    icod[j] = g;
    corr[j] = 1.0f;
    ff[j] = r.given == 1 ? static_cast<float>(r.value) : start_ff;
    asfa[j] = r.given == 2 ? static_cast<float>(r.value) : 0.0f;
    bsfa[j] = r.given == 2 ? static_cast<float>(r.value2) : 0.0f;
  }
  for (latx::barray2<float>* a : {&wa::FHASEN, &wa::FOBS, &wa::SIGM})
    std::fill_n(column(*a), n, 0.0f);
  // the instrumental terms of the resolution file, in the order of its columns
  float* const instrumental[6] = {column(wa::GGI), column(wa::CCI), column(wa::ALFI),
                                  column(wa::BETI), column(wa::SL_I), column(wa::DL_I)};
  for (int j = 0; j < n; ++j) {
    const std::array<float, 6> ins = Instrumental_Terms(p, list[static_cast<std::size_t>(j)]);
    for (std::size_t c = 0; c < ins.size(); ++c) instrumental[c][j] = ins[c];
  }
}

// The FF of a reflection of phase k in pattern p whose value no file gives:
// 0 for a structure, 1 for a phase of constant intensities (Jbt 3) and, in
// profile matching (Jbt 2), the inverse of the phase's fixed scale, so that
// the starting intensities, and with them the whole refinement, are the same
// whatever scale the control file gives.
float starting_intensity(int p, int k) {
  const int jbt = std::abs(cm::Phases(k).Jbt);
  if (jbt == 3) return 1.0f;
  if (jbt != 2) return 0.0f;
  const float scale = cm::Phase_Patterns(k, p).Prof_Par(1);
  return scale > 0.0f && std::isfinite(1.0f / scale) ? 1.0f / scale : 1.0f;
}

}  // namespace

void Store_Reflections(int p, int k, int first, std::vector<Placed>& list) {
  std::stable_sort(list.begin(), list.end(), [](const Placed& a, const Placed& b) { return a.pos < b.pos; });
  int integrated = 0;
  for (int j = 1; j <= run_dimensions::NPHT; ++j) integrated += std::as_const(cm::Phase_Patterns)(j, p).Nref_Int;
  const int room = run_dimensions::MaxREFLX - integrated;
  const int n = static_cast<int>(list.size());
  if (first + n > room) {
    run_messages::Stop_With_Reasons(
        {runtime_format::format_line("(a,i8)", " => Reflections of the phase:", n),
         runtime_format::format_line("(a,i8)", " => Room left in the reflection arrays:", std::max(0, room - first)),
         runtime_format::format_line("(a,i0,a,i0,a)", " => MaxREFLX = ", run_dimensions::MaxREFLX, ": raise it to ",
                                     run_dimensions::MaxREFLX + first + n - room, " or above"),
         " => in the file quarvel.dim (working folder, or the folder named by QUARVEL)"},
        " Too many reflections");
  }
  if (n > 0) store_columns(p, k, first, list, starting_intensity(p, k));
  cm::Phase_Patterns(k, p).Nref = n;
}

}  // namespace reflections_internal
