// Class tables of the refined parameters, the asymmetry factor and the tail of the point routines.
#include "profiles_internal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <immintrin.h>

#include "peak_shapes.h"
#include "profile_arrays.h"
#include "run_dimensions.h"

namespace profiles_internal {

namespace {

namespace pa = profile_arrays;
namespace pc = profile_classes;

struct Table {
  int stamp = -1, nfree = -1;
  std::vector<std::uint8_t> cls;  // n_variants rows of NFREE entries
};

// The parameters of each table row whose class is not the intensity: the
// point routines add every entry with factor 1, then these with the
// difference of their factor.
struct Exceptions {
  std::vector<int> start;        // n_variants + 1 offsets into k
  std::vector<int> k;
  std::vector<std::uint8_t> c;   // the class of each, as in the table row
};
Exceptions exceptions[n_families][run_dimensions::NPHT][run_dimensions::Max_Patterns];
Table tables[n_families][run_dimensions::NPHT][run_dimensions::Max_Patterns];
int pass_stamp[run_dimensions::Max_Patterns + 1] = {};
// The exceptions of the row Class_Row gave last, which Add_Classified uses with it.
thread_local const void* last_exceptions = nullptr;
thread_local int last_variant = 0;

// The parameter tests of one phase in one pattern for parameter k.
struct Tests {
  int k, phase, p;
  const latx::barray1<int>& num;
  bool is(int j) const { return j >= 1 && j <= cm::Prof_Slots && num(j) == k; }
  bool range(int a, int b) const {
    for (int j = a; j <= b; ++j)
      if (num(j) == k) return true;
    return false;
  }
  bool glb(int m) const { return glbnum(m, p) == k; }
  bool pvk() const {
    const cm::Phase_Type& ph = cm::Phases(phase);
    for (int v = 1; v <= std::min(ph.Nvk, cm::Max_Kvectors); ++v)
      for (int c = 1; c <= 3; ++c)
        if (ph.PVK_Lcode(v, c) == k) return true;
    return false;
  }
  bool cw_zero_types() const {
    return glb(1) || glb(2) || glb(3) || glb(9) || range(95, 97) || range(38, 40) ||
           (cm::Phases(phase).Sol != 0 && range(64, 84));
  }
};

bool skip_size(int phase) { return cm::Phases(phase).Size_Model == 0 && cm::Phases(phase).Str <= 1; }

int classify_cw7(const Tests& t, int variant, int g) {
  int c = pc::one;
  if (t.range(3, 5)) c = pc::dg2;
  if (t.range(18, 32)) c = pc::strain7;
  if (t.is(34)) c = pc::dg;
  if (t.range(43, 45)) c = pc::dg2;
  if (t.is(15)) c = pc::dl_tan;
  if (t.is(16)) c = pc::dl;
  if (t.range(51, 59) && !skip_size(t.phase)) c = pc::dl;
  if (t.range(6, 11) || t.pvk()) c = pc::dp_cell;
  if (t.is(33)) c = pc::xi7;
  if (t.cw_zero_types()) c = pc::dp;
  if (g != 0) {
    if (t.is(g) || t.is(g + 3)) c = pc::dg2;
    if (t.is(g + 1) || t.is(g + 4)) c = pc::dl;
    if (t.is(g + 2)) c = pc::dp;
  }
  if (variant & below_bit) {
    if (t.is(41)) c = pc::sl;
    if (t.is(42)) c = pc::dll;
    if (t.is(14) || t.is(36)) c = pc::fa;
    if (t.is(35) || t.is(37)) c = pc::fb;
  }
  return c;
}

int classify_cw12(const Tests& t, int variant, int g) {
  int c = pc::one;
  if (t.range(3, 5) || t.range(18, 32) || t.is(34) || t.range(43, 45)) c = pc::dh;
  if (t.range(6, 11) || t.pvk()) c = pc::dc;
  if (t.is(17) || t.is(15) || t.is(33)) c = pc::de;
  if (t.cw_zero_types()) c = pc::dz;
  if (g != 0) {
    if (t.is(g) || t.is(g + 3)) c = pc::dh;
    if (t.is(g + 1) || t.is(g + 4)) c = pc::de;
    if (t.is(g + 2)) c = pc::dz;
  }
  if (variant & below_bit) {
    if (t.is(41)) c = pc::sl;
    if (t.is(42)) c = pc::dll;
    if (t.is(14) || t.is(36)) c = pc::fa;
    if (t.is(35) || t.is(37)) c = pc::fb;
  }
  return c;
}

int classify_generic(const Tests& t, int variant, int g) {
  const int code = cm::Phase_Patterns(t.phase, t.p).Npr;
  int c = pc::one;
  if (code == 11) {
    // The area of the split peak holds both halves: a width or mixing of one
    // half moves the value on the other side through the normalisation.
    const bool right = variant & right_bit, high = variant & high_angle_bit;
    const int left_width = right ? pc::far_dh : pc::dh, right_width = right ? pc::dh : pc::far_dh;
    if (t.range(3, 5) || t.range(43, 45)) c = left_width;
    if (t.range(46, 48)) c = right_width;
    if (t.range(18, 32) || t.is(34)) c = pc::dh_both;
    if (t.is(41)) c = high ? pc::zero : left_width;
    if (t.is(42)) c = high ? right_width : pc::zero;
  } else if (t.range(3, 5) || t.range(18, 32) || t.is(34) || t.range(43, 45)) {
    c = pc::dh;
  }
  if (t.cw_zero_types()) c = pc::dz;
  if (variant & below_bit) {
    if (t.is(14) || t.is(36)) c = pc::fa;
    if (t.is(35) || t.is(37)) c = pc::fb;
  }
  if (t.range(6, 11) || t.pvk()) c = pc::dc;
  switch (code) {
    case 5:
      if (t.is(17) || t.is(15) || t.is(33)) c = pc::shape;
      break;
    case 11: {
      const bool right = variant & right_bit;
      if (t.is(17) || t.is(15)) c = right ? pc::far_shape : pc::shape;
      if (t.is(49) || t.is(50)) c = right ? pc::shape : pc::far_shape;
      break;
    }
    case 6:
      if (t.is(17) || t.is(15) || t.is(16)) c = pc::shape;
      break;
    case 4:
      if (t.is(17)) c = pc::t4_eta;
      else if (t.is(15)) c = pc::t4_w1;
      else if (t.is(16)) c = pc::t4_w2;
      else if (t.is(41)) c = pc::t4_sl;
      else if (t.is(42)) c = pc::t4_dl;
      break;
    default:
      break;
  }
  // A reflection's own block: its Gaussian width and position terms; the
  // Lorentzian and U, Y corrections take no part in these shapes.
  if (g != 0) {
    if (t.is(g)) c = pc::dh;
    if (t.is(g + 1) || t.is(g + 3) || t.is(g + 4)) c = pc::zero;
    if (t.is(g + 2)) c = pc::dz;
  }
  return c;
}

int classify_tof(const Tests& t, int g) {
  const int code = cm::Phase_Patterns(t.phase, t.p).Npr;
  if (t.range(3, 5)) return pc::sig2;
  if (g != 0) {
    if (t.is(g) || t.is(g + 3)) return pc::sig2;
    if (t.is(g + 1) || t.is(g + 4)) return pc::gam;
    if (t.is(g + 2)) return pc::pos;
  }
  if (t.range(18, 32)) return pc::tstrain;
  if (t.is(34)) return pc::sig2;
  if (t.range(46, 49)) return pc::gam;
  if (t.is(33)) return pc::txi;
  if (t.range(51, 59)) return pc::gam;
  if (t.glb(1) || t.glb(2) || t.glb(3) || t.range(38, 40)) return pc::pos;
  if (t.is(14) || t.is(36)) return pc::alpha;
  if (t.is(35)) return pc::beta;
  if (t.is(37)) return code == 13 ? pc::kappa : pc::beta;
  if (code == 10) {
    if (t.is(60) || t.is(62)) return pc::alpha;
    if (t.is(61) || t.is(63)) return pc::beta;
    if (t.glb(4) || t.glb(5) || t.glb(6) || t.glb(7) || t.glb(8)) return pc::pos;
  }
  if (t.range(6, 11) || t.pvk() || (cm::Phases(t.phase).ModS != 0 && t.range(64, 84))) return pc::pos;
  return pc::one;
}

int classify_edx(const Tests& t) {
  const int code = cm::Phase_Patterns(t.phase, t.p).Npr;
  if (t.range(3, 5) || t.range(18, 32) || t.is(34) || t.range(43, 45)) return pc::dh;
  if (t.glb(1) || t.glb(2) || t.glb(3) || t.range(38, 40) || t.range(95, 97)) return pc::dz;
  if (t.range(6, 11) || t.pvk()) return pc::dz;
  if (code == 5 && (t.is(17) || t.is(15))) return pc::shape;
  return pc::one;
}

int classify_cw_opt(const Tests& t, int variant) {
  const int code = cm::Phase_Patterns(t.phase, t.p).Npr;
  const bool below = variant & below_bit;
  int c = pc::one;
  if (t.range(3, 5)) c = pc::dh;
  if (code == 7 && (t.is(15) || t.is(16))) c = pc::dl;
  if (t.range(43, 45) || t.is(34)) c = pc::dh;
  if (code == 7 && below) {
    if (t.is(41)) c = pc::sl;
    if (t.is(42)) c = pc::dll;
  }
  if (t.glb(1) || t.glb(2) || t.glb(3) || t.glb(9)) c = pc::dz;
  if (below) {
    if (t.is(14) || t.is(36)) c = pc::fa;
    if (t.is(35) || t.is(37)) c = pc::fb;
  }
  if (t.range(6, 11)) c = pc::dc;
  if (code == 5 && (t.is(17) || t.is(15))) c = pc::shape;
  return c;
}

}  // namespace

int Classify(Family f, int k, int phase, int p, int variant, int g) {
  const Tests t{k, phase, p, cm::Phase_Patterns(phase, p).Prof_Lcode};
  switch (f) {
    case cw7: return classify_cw7(t, variant, g);
    case cw12: return classify_cw12(t, variant, g);
    case cw_generic: return classify_generic(t, variant, g);
    case tof: return classify_tof(t, g);
    case edx: return classify_edx(t);
    case cw_opt: return classify_cw_opt(t, variant);
    default: return pc::one;
  }
}

void New_Pass(int p) { ++pass_stamp[p]; }

void Build_Class_Tables(int p) {
  for (int f = 0; f < n_families; ++f)
    for (int phase = 1; phase <= cm::Job_Options.Nph; ++phase) Class_Row(static_cast<Family>(f), phase, p, 0);
}

namespace {

// Builds the class table of family f for the phase in pattern p, and its exceptions, for the pass going on.
[[gnu::noinline]] void build_class_table(Table& table, Family f, int phase, int p, int nfree) {
  table.cls.resize(static_cast<std::size_t>(n_variants) * std::max(nfree, 1));
  for (int v = 0; v < n_variants; ++v)
    for (int k = 1; k <= nfree; ++k)
      table.cls[static_cast<std::size_t>(v) * nfree + k - 1] = static_cast<std::uint8_t>(Classify(f, k, phase, p, v, 0));
  Exceptions& ex = exceptions[f][phase - 1][p - 1];
  ex.start.assign(n_variants + 1, 0);
  ex.k.clear();
  ex.c.clear();
  for (int v = 0; v < n_variants; ++v) {
    ex.start[v] = static_cast<int>(ex.k.size());
    for (int k = 0; k < nfree; ++k) {
      const std::uint8_t c = table.cls[static_cast<std::size_t>(v) * nfree + k];
      if (c != profile_classes::one) ex.k.push_back(k), ex.c.push_back(c);
    }
  }
  ex.start[n_variants] = static_cast<int>(ex.k.size());
  table.stamp = pass_stamp[p];
  table.nfree = nfree;
}

}  // namespace

const std::uint8_t* Class_Row(Family f, int phase, int p, int variant) {
  Table& table = tables[f][phase - 1][p - 1];
  const int nfree = cm::Job_Options.NFREE;
  if (table.stamp != pass_stamp[p] || table.nfree != nfree) build_class_table(table, f, phase, p, nfree);
  last_exceptions = &exceptions[f][phase - 1][p - 1];
  last_variant = variant;
  return table.cls.data() + static_cast<std::size_t>(variant) * nfree;
}

// The inner loop of every point and contributing reflection.
__attribute__((target_clones("avx2", "default"))) void Add_Scaled_Row(float* __restrict d,
                                                                        const float* __restrict row, float w, int n) {
  for (int k = 0; k < n; ++k) d[k] += row[k] * w;
}

namespace {

// (the processor's features are read before the test: this runs among the static initialisers)
const bool has_avx2 = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();

}  // namespace

bool Pv_Lanes_On = has_avx2;

void Make_Class_Slots(const std::uint8_t* cls, int n, Class_Slots& slots) {
  slots.fits = has_avx2;
  slots.cls.fill(profile_classes::one);
  slots.slot.assign(static_cast<std::size_t>(std::max(n, 0) + 8), 0);
  int used = 0;
  for (int k = 0; k < n && slots.fits; ++k) {
    int at = 0;
    while (at < used && slots.cls[static_cast<std::size_t>(at)] != cls[k]) ++at;
    if (at == used) {
      if (used == 8) {
        slots.fits = false;
        return;
      }
      slots.cls[static_cast<std::size_t>(used++)] = cls[k];
    }
    slots.slot[static_cast<std::size_t>(k)] = at;
    if (k < 8) slots.first[static_cast<std::size_t>(k)] = cls[k];
  }
}

namespace {

// G columns of eight entries from entry k, each held in a register while
// the terms are added in turn: G sums that do not wait on each other. With
// Tail, also the column of the row's last eight entries (from n - 8), which
// may overlap the G columns: an entry in both is formed twice from the same
// start by the same operations, so both give the same bits.
template <int G, bool Tail>
__attribute__((target("avx2"), always_inline)) inline void add_columns(float* d, const Classified_Term* batch, int m,
                                                                        const float (*m8)[8],
                                                                        const std::int32_t* slot, int k, int n) {
  constexpr int C = G + (Tail ? 1 : 0);
  int from[C];
  __m256i at[C];
  __m256 acc[C];
  for (int g = 0; g < C; ++g) {
    from[g] = g < G ? k + 8 * g : n - 8;
    at[g] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(slot + from[g]));
    acc[g] = _mm256_loadu_ps(d + from[g]);
  }
  for (int t = 0; t < m; ++t) {
    const __m256 f8 = _mm256_load_ps(m8[t]), w = _mm256_set1_ps(batch[t].w);
    const float* row = batch[t].row;
    for (int g = 0; g < C; ++g) {
      const __m256 f = _mm256_permutevar8x32_ps(f8, at[g]);
      const __m256 r = _mm256_mul_ps(_mm256_loadu_ps(row + from[g]), w);
      acc[g] = _mm256_add_ps(_mm256_add_ps(acc[g], r), _mm256_mul_ps(r, f));
    }
  }
  for (int g = 0; g < C; ++g) _mm256_storeu_ps(d + from[g], acc[g]);
}

template <int G>
__attribute__((target("avx2"), always_inline)) inline void add_last_columns(float* d, const Classified_Term* batch,
                                                                             int m, const float (*m8)[8],
                                                                             const std::int32_t* slot, int k, int n,
                                                                             bool tail) {
  if (tail) add_columns<G, true>(d, batch, m, m8, slot, k, n);
  else add_columns<G, false>(d, batch, m, m8, slot, k, n);
}

// A row of N < 8 entries: four in a vector, the rest one by one, each
// term's factors less 1 taken straight by the entries' classes.
template <int N>
__attribute__((target("avx2"))) void add_short_rows(float* d, const Classified_Term* terms, int count,
                                                    const std::uint8_t* c) {
  constexpr bool four = N >= 4;
  constexpr int s = four ? 4 : 0, singles = N - s;
  const __m128 one = _mm_set1_ps(1.0f);
  __m128 acc = four ? _mm_loadu_ps(d) : _mm_setzero_ps();
  float sum[3] = {};
  for (int j = 0; j < singles; ++j) sum[j] = d[s + j];
  for (int t = 0; t < count; ++t) {
    const float* row = terms[t].row;
    const float* f = terms[t].factor;
    const float w = terms[t].w;
    if constexpr (four) {
      const __m128 m = _mm_sub_ps(_mm_setr_ps(f[c[0]], f[c[1]], f[c[2]], f[c[3]]), one);
      const __m128 r = _mm_mul_ps(_mm_loadu_ps(row), _mm_set1_ps(w));
      acc = _mm_add_ps(_mm_add_ps(acc, r), _mm_mul_ps(r, m));
    }
    for (int j = 0; j < singles; ++j) {
      const float r = row[s + j] * w;
      sum[j] = (sum[j] + r) + r * (f[c[s + j]] - 1.0f);
    }
  }
  if constexpr (four) _mm_storeu_ps(d, acc);
  for (int j = 0; j < singles; ++j) d[s + j] = sum[j];
}

}  // namespace

// By columns of eight entries, up to four columns at a time, the last
// entries in a column that ends with the row: each column is added every
// term's part in turn, the factors less 1 of each term picked from its eight
// in a register (at most Batch terms at a time). A row of fewer than eight
// entries takes them in a vector of four and one by one.
__attribute__((target("avx2"))) void Add_Classified_Rows(float* d, const Classified_Term* terms, int count,
                                                          const Class_Slots& slots, int n) {
  const std::uint8_t* const first = slots.first.data();
  switch (n) {
    case 1: return add_short_rows<1>(d, terms, count, first);
    case 2: return add_short_rows<2>(d, terms, count, first);
    case 3: return add_short_rows<3>(d, terms, count, first);
    case 4: return add_short_rows<4>(d, terms, count, first);
    case 5: return add_short_rows<5>(d, terms, count, first);
    case 6: return add_short_rows<6>(d, terms, count, first);
    case 7: return add_short_rows<7>(d, terms, count, first);
    default:
      if (n <= 0) return;
      break;
  }
  constexpr int Batch = 32;
  const std::array<std::uint8_t, 8>& c = slots.cls;
  const std::int32_t* slot = slots.slot.data();
  alignas(32) float m8[Batch][8];
  for (int t0 = 0; t0 < count; t0 += Batch) {
    const int m = std::min(Batch, count - t0);
    const Classified_Term* batch = terms + t0;
    for (int t = 0; t < m; ++t) {
      const float* f = batch[t].factor;
      _mm256_store_ps(m8[t], _mm256_sub_ps(_mm256_setr_ps(f[c[0]], f[c[1]], f[c[2]], f[c[3]], f[c[4]], f[c[5]], f[c[6]],
                                                          f[c[7]]),
                                           _mm256_set1_ps(1.0f)));
    }
    // The n / 8 whole columns four at a time, the last (one to four) with
    // the column of the last entries when n is not a multiple of eight.
    const int columns = n / 8;
    const bool tail = n % 8 != 0;
    int c = 0;
    for (; columns - c > 4; c += 4) add_columns<4, false>(d, batch, m, m8, slot, 8 * c, n);
    switch (columns - c) {
      case 4: add_last_columns<4>(d, batch, m, m8, slot, 8 * c, n, tail); break;
      case 3: add_last_columns<3>(d, batch, m, m8, slot, 8 * c, n, tail); break;
      case 2: add_last_columns<2>(d, batch, m, m8, slot, 8 * c, n, tail); break;
      default: add_last_columns<1>(d, batch, m, m8, slot, 8 * c, n, tail); break;
    }
  }
}

int Pass_Stamp(int p) { return pass_stamp[p]; }

__attribute__((target_clones("avx2", "default"))) void Add_Weighted_Derivatives(double* __restrict gradient,
                                                                                 const float* __restrict deriv,
                                                                                 double wd, int n) {
  for (int k = 0; k < n; ++k) gradient[k] += wd * deriv[k];
}

Row_Exceptions Last_Row_Exceptions() {
  const Exceptions* ex = static_cast<const Exceptions*>(last_exceptions);
  if (ex == nullptr) return {};
  const int e0 = ex->start[static_cast<std::size_t>(last_variant)];
  const int e1 = ex->start[static_cast<std::size_t>(last_variant) + 1];
  return {ex->k.data() + e0, ex->c.data() + e0, e1 - e0};
}

void Add_Classified(const float* row, float w, const float* factor, const std::uint8_t* cls, int n) {
  float* d = wa::DERIV.data();
  if (last_exceptions == nullptr) {
    Add_Classified_To(d, row, w, factor, {}, n);
    for (int k = 0; k < n; ++k) d[k] += row[k] * w * (factor[cls[k]] - 1.0f);
    return;
  }
  Add_Classified_To(d, row, w, factor, Last_Row_Exceptions(), n);
}

void Add_Special_Corrections(Family f, const float* row, float w, const float* factor, const std::uint8_t* cls,
                             int phase, int p, int variant, int g) {
  if (g == 0) return;
  const bool held = Route_Derivatives_Out();
  int done[5] = {0, 0, 0, 0, 0};
  for (int s = 0; s < 5; ++s) {
    const int k = phnum(phase, g + s, p);
    if (k == 0 || std::find(done, done + s, k) != done + s) continue;
    done[s] = k;
    const int c = Classify(f, k, phase, p, variant, g);
    wa::DERIV(k) += row[k - 1] * w * (factor[c] - factor[cls[k - 1]]);
  }
  if (held) Route_Derivatives_In();
}

Asymmetry Asymmetry_Factor(int phase, int p, float delta, float H, float tan_theta, float tan_2theta) {
  const latx::barray1<float>& P = cm::Phase_Patterns(phase, p).Prof_Par;
  const float c_a = P(14) / tan_theta + P(36) / tan_2theta, c_b = P(35) / tan_theta + P(37) / tan_2theta;
  return Asymmetry_Factor_Of(delta, H, c_a, c_b);
}

Asymmetry Asymmetry_Factor_Of(float delta, float H, float c_a, float c_b) {
  Asymmetry a;
  const float z = delta / H, e = peak_shapes::Exp_Tail(-z * z);
  a.Fa = 2.0f * z * e;
  a.Fb = (4.0f * z * z - 3.0f) * a.Fa;
  a.Z = c_a * a.Fa + c_b * a.Fb;
  a.A = 1.0f - a.Z;
  if (a.A <= 0.0f) {
    a.A = 1.0e-4f;
    return a;
  }
  const float dFa = 2.0f * e * (1.0f - 2.0f * z * z), dFb = 8.0f * z * a.Fa + (4.0f * z * z - 3.0f) * dFa;
  const float dZ_dz = c_a * dFa + c_b * dFb;
  a.dlnA_dpos = dZ_dz / (H * a.A);       // z = (x - pos)/H
  a.dlnA_dH = dZ_dz * z / (H * a.A);
  return a;
}

float Cw_Peak_Position(int phase, int p, float two_theta, bool with_phase) {
  const cm::Pattern_Type& pat = cm::Patterns(p);
  const latx::barray1<float>& P = cm::Phase_Patterns(phase, p).Prof_Par;
  const float t = two_theta / 57.2958f;
  const float zero = pat.Glb_Par(1) + (with_phase ? P(95) : 0.0f);
  const float sycos = pat.Glb_Par(2) + (with_phase ? P(96) : 0.0f);
  const float sysin = pat.Glb_Par(3) + (with_phase ? P(97) : 0.0f);
  const float c = pat.Shift_Form_Flag ? std::cos(t) : std::cos(0.5f * t);
  return zero + two_theta + sysin * std::sin(t) + sycos * c;
}

void Point_Tail(int i, int p, float yc, profile_background::Variable variable,
                profile_background::Interval_State& state) {
  if (Route_On) Route_Derivatives_Out();
  profile_background::Background_Derivatives(i, p, wa::TXV(i, p), variable, state);
  wa::YC(i, p) = yc;
  const cm::Pattern_Type& pat = cm::Patterns(p);
  if (std::abs(pat.Job) >= 2) return;
  const float b = profile_background::Background_At_Point(i, p);
  const float d = wa::Y(i, p) - yc - b, y_c = yc + b;
  float w = 0.0f;
  switch (pat.Iwg) {
    case 1: {
      const float v = std::abs(y_c / static_cast<float>(wa::IWW(i, p))) * pat.Var_Counts_Factor;
      wa::VAR(i, p) = v;
      w = 1.0f / v;
      break;
    }
    case 2: {
      const float s = 0.2f * (2.0f * y_c + wa::Y(i, p)) / 3.0f;
      w = 1.0f / (s * s + wa::VAR(i, p));
      break;
    }
    case 3: {
      // The coefficients a, b, d, f of the weighting line are entries 2, 3, 5 and 7
      // of the record whose first entry is the refinement switch.
      const latx::barray1<float>& c = wa::WGHT(p).Wght_Coef;
      const float P = wa::Y(i, p) * c(6) + y_c * (1.0f - c(6));
      w = 1.0f / ((c(1) * P) * (c(1) * P) + wa::VAR(i, p) + c(2) * P + c(4));
      break;
    }
    default:
      w = 1.0f / wa::VAR(i, p);
      break;
  }
  const int n = cm::Job_Options.NFREE;
  if (n <= 0) return;
  const double scale = static_cast<double>(w) * pat.RelContrib, wd = scale * d;
  if (Route_On && Route_Point_Tail(p, scale, wd, d)) return;
  pa::Add_Point(wa::DERIV.data(), scale, wd, n);
}

}  // namespace profiles_internal
