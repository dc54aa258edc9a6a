// The reflection route of the normal equations: the parameters that act only
// through the reflections' intensities gathered in reflection space.
//
// At point i the derivative by such a parameter q is sum_n w_in D_nq, w_in
// the weight of reflection n at the point (its peak value times scale and
// factors) and D_nq the reflection's stored factor dI_n/dq. With W_i the
// point's weight and r_i its residual, the normal equations take
//   N_qq' = sum_nm D_nq B_nm D_mq',  B_nm = sum_i W_i w_in w_im (banded),
//   N_kq  = sum_n C_kn D_nq,         C_kn = sum_i W_i d_ik w_in,
//   g_q   = sum_n D_nq b_n,          b_n  = sum_i W_i r_i w_in,
// for k the other parameters, whose point derivatives d_ik and products
// stay point by point. B has the width of the largest count of reflections
// at one point; the products with D are formed once per pattern.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "profile_arrays.h"
#include "profiles_internal.h"
#include "run_dimensions.h"

extern "C" {
void dgemm_(const char* ta, const char* tb, const int* m, const int* n, const int* k, const double* alpha,
            const double* a, const int* lda, const double* b, const int* ldb, const double* beta, double* c,
            const int* ldc, std::size_t, std::size_t);
void dgemv_(const char* t, const int* m, const int* n, const double* alpha, const double* a, const int* lda,
            const double* x, const int* incx, const double* beta, double* y, const int* incy, std::size_t);
void dsyr2k_(const char* uplo, const char* trans, const int* n, const int* k, const double* alpha, const double* a,
             const int* lda, const double* b, const int* ldb, const double* beta, double* c, const int* ldc, std::size_t,
             std::size_t);
void dsyrk_(const char* uplo, const char* trans, const int* n, const int* k, const double* alpha, const double* a,
            const int* lda, const double* beta, double* c, const int* ldc, std::size_t, std::size_t);
}

namespace profiles_internal {

namespace {

namespace pa = profile_arrays;
namespace pc = profile_classes;
namespace rd = run_dimensions;

// Points gathered before their products enter the sums, and the widest
// range of reflections a block spans beyond the widest point.
constexpr int Block_Points = 128;
constexpr int Block_Margin = 32;
// Reflections per block of the final products.
constexpr int Final_Block = 64;
// The most reals the sums of the route may take (B, C, D and F: 256 MB).
constexpr double Max_Route_Entries = 32.0 * 1024 * 1024;

struct Route_State {
  bool decided = false;
  // The route's reflections are lo + 1..lo + nref of the pattern, entry n
  // (from 0) of its sums being reflection lo + n + 1.
  int p = 0, nfree = 0, lo = 0, nref = 0, width = 0;
  std::vector<int> point_k, intensity_k;  // parameter indices from 0, ascending
  // Reflection n (from 0): B row n (B(n, n + j) at [n * width + j]), its last
  // partner, b_n, C column n (no entries), D row n (ni entries).
  pa::Aligned_Doubles B, b, C, D, F;
  std::vector<int> last_partner;
  std::vector<std::uint8_t> stored;
  // The factors of the other parameters of reflection n (from 0), no of
  // them at [n * no], gathered from its ring row at its first point.
  std::vector<float> point_rows;
  std::vector<std::uint8_t> gathered;
  // For the class rows met in the pass: the class of each entry j of point_k.
  struct Other_Classes {
    const std::uint8_t* cls = nullptr;
    std::vector<std::uint8_t> c;
  };
  std::vector<Other_Classes> other;
  // The point's derivatives by the other parameters while its reflections
  // are added (entry j: parameter point_k[j]), kept apart from DERIV so
  // that each reflection adds to one contiguous row; live from the point's
  // start until they are written back.
  std::vector<float> acc;
  bool live = false;
  // The reflections recorded at the current point and their weights.
  int count = 0;
  std::vector<int> refl;
  std::vector<float> weight;
  // A block of points of positive weight, column j its point: sqrt(W) d of
  // the other parameters (rows), sqrt(W) w_n of reflections base..base +
  // span - 1 (P, leading dimension cap) and sqrt(W) r (residual).
  int columns = 0, base = 0, span = 0, cap = 0;
  pa::Aligned_Doubles rows, P, residual, T;
  // The rows of P that column j holds: from..to - 1.
  std::vector<std::pair<int, int>> written;
  // The other parameters' matrix (upper triangle) and gradient.
  pa::Aligned_Doubles Mo, go, dp;
};
// Each thread takes the route for the points it works on.
thread_local Route_State route;

// The block's products: B += P P^T (into the band), C += rows P^T, b += P residual, Mo += rows rows^T.
void flush_block() {
  const int k = route.columns, no = static_cast<int>(route.point_k.size());
  route.columns = 0;
  if (k == 0) return;
  const double one = 1.0, zero = 0.0;
  const int inc = 1, cap = route.cap;
  pa::Blas_On_Calling_Thread();
  if (no > 0) dsyrk_("U", "N", &no, &k, &one, route.rows.data(), &no, &one, route.Mo.data(), &no, 1, 1);
  const int span = route.span, base = route.base, width = route.width;
  if (span == 0) return;
  dsyrk_("U", "N", &span, &k, &one, route.P.data(), &cap, &zero, route.T.data(), &span, 1, 1);
  for (int a = 0; a < span; ++a) {
    const int n = base + a, top = std::min(span - 1, a + width - 1);
    double* Bn = route.B.data() + static_cast<std::size_t>(n) * width - a;
    const double* Ta = route.T.data() + a;
    for (int e = a; e <= top; ++e) Bn[e] += Ta[static_cast<std::size_t>(e) * span];
    route.last_partner[n] = std::max(route.last_partner[n], base + top);
  }
  if (no > 0)
    dgemm_("N", "T", &no, &span, &k, &one, route.rows.data(), &no, route.P.data(), &cap, &one,
           route.C.data() + static_cast<std::size_t>(base) * no, &no, 1, 1);
  dgemv_("N", &span, &k, &one, route.P.data(), &cap, route.residual.data(), &inc, &one, route.b.data() + base, &inc, 1);
  // P stays zero but for the entries the points write.
  for (int j = 0; j < k; ++j) {
    const auto [from, to] = route.written[static_cast<std::size_t>(j)];
    std::fill(route.P.data() + static_cast<std::size_t>(j) * cap + from, route.P.data() + static_cast<std::size_t>(j) * cap + to, 0.0);
  }
}

// Arithmetic of one pass by either route, in multiply-adds weighted by how
// fast each kind runs (vector loops and dense products well above scalar ones).
bool reflections_cheaper(double points, double contributions, double n, double no, double ni, double nref,
                         double width) {
  const double per_point = contributions * n * 0.5 + points * n * n * 0.125;
  const double span = width + Block_Margin / 2.0;
  const double per_reflection = contributions * no + points * (span * span * 0.125 + no * no * 0.125 + no * span * 0.25) +
                                nref * ((Final_Block + width) * ni + ni * ni + no * ni) * 0.25;
  return per_reflection < per_point;
}

// Whether each parameter is of the intensity class for every phase and
// variant of pattern p, by the class tables of the pass going on: formed at
// the first part of each pass that a thread takes, for its later parts.
const std::vector<char>& intensity_classes(int p, Family_Of_Phase family, int nfree) {
  thread_local struct {
    int stamp = -1, p = 0, nfree = -1;
    Family_Of_Phase family = nullptr;
    std::vector<char> one;
  } held;
  if (held.stamp == Pass_Stamp(p) && held.p == p && held.nfree == nfree && held.family == family) return held.one;
  held.stamp = Pass_Stamp(p), held.p = p, held.nfree = nfree, held.family = family;
  held.one.assign(static_cast<std::size_t>(nfree), 1);
  for (int phase = 1; phase <= cm::Job_Options.Nph; ++phase) {
    const Family f = family(phase, p);
    for (int k = 1; k <= nfree; ++k)
      for (int v = 0; v < n_variants && held.one[k - 1]; ++v)
        if (Classify(f, k, phase, p, v, 0) != pc::one) held.one[k - 1] = 0;
  }
  return held.one;
}

// Chooses the route of pattern p's pass and sets it up.
void decide(int p, Family_Of_Phase family) {
  route.decided = true;
  route.p = p;
  Route_On = false;
  if (!pa::Reflection_Route_Allowed || pa::Normal_Route_Choice == pa::Normal_Route::points) return;
  const cm::Pattern_Type& pat = cm::Patterns(p);
  const int nfree = cm::Job_Options.NFREE;
  if (std::abs(pat.Job) >= 2 || nfree <= 0) return;
  long long contributions = 0;
  int points = 0, nref = 0, width = 0, lo = rd::MaxREFLX;
  const bool part = Pass_Points.first > 0;
  const int i0 = part ? Pass_Points.first : 1, i1 = part ? Pass_Points.last : pat.NPTS;
  for (int i = i0; i <= i1; ++i) {
    const std::int64_t K = wa::KR(i, p);
    if (pa::Kr_Excluded(K)) continue;
    const int first = pa::Kr_First(K), last = pa::Kr_Last(K);
    if (first == 0 || last == 0) continue;
    ++points;
    contributions += last - first + 1;
    nref = std::max(nref, last);
    lo = std::min(lo, first);
    width = std::max(width, last - first + 1);
  }
  if (points == 0) return;
  // A part of the pass keeps the sums of its own reflections only.
  lo = part ? lo - 1 : 0;
  nref -= lo;
  // A parameter takes the route when it is of the intensity class for every
  // phase and variant, and no point term (background, a reflection's own
  // profile block) reaches it.
  std::vector<char> intensity(static_cast<std::size_t>(nfree), 1);
  const latx::barray1<int>& glb = pat.Glb_Lcode;
  for (int m = glb.lbound(1); m <= glb.ubound(1); ++m)
    if (glb(m) >= 1 && glb(m) <= nfree) intensity[glb(m) - 1] = 0;
  for (int n = lo + 1; n <= lo + nref; ++n) {
    if (!wa::SPEC_REF(n, p)) continue;
    const int g = wa::ICOD(n, p), phase = pa::Reflection_Phase(wa::IREFS(n, p));
    for (int s = 0; s < 5; ++s)
      if (g + s >= 1 && g + s <= cm::Prof_Slots) {
        const int k = phnum(phase, g + s, p);
        if (k >= 1 && k <= nfree) intensity[k - 1] = 0;
      }
  }
  const std::vector<char>& classes = intensity_classes(p, family, nfree);
  for (int k = 0; k < nfree; ++k) intensity[k] = intensity[k] && classes[k];
  route.point_k.clear(), route.intensity_k.clear();
  for (int k = 0; k < nfree; ++k) (intensity[k] ? route.intensity_k : route.point_k).push_back(k);
  const int no = static_cast<int>(route.point_k.size()), ni = static_cast<int>(route.intensity_k.size());
  if (ni == 0) return;
  // The sums in reflection space must fit beside the work arrays.
  const double entries = static_cast<double>(nref) * (width + 2.0 * ni + no + 1);
  if (entries > Max_Route_Entries) return;
  if (pa::Normal_Route_Choice == pa::Normal_Route::automatic &&
      !reflections_cheaper(points, static_cast<double>(contributions), nfree, no, ni, nref, width))
    return;
  route.nfree = nfree, route.lo = lo, route.nref = nref, route.width = width;
  route.B.assign(static_cast<std::size_t>(nref) * width, 0.0);
  route.b.assign(static_cast<std::size_t>(nref), 0.0);
  route.C.assign(static_cast<std::size_t>(nref) * no, 0.0);
  // A kept route takes its factors from the whole ring at the end of the pass.
  route.D.resize(Keep_Route_Sums ? 0 : static_cast<std::size_t>(nref) * ni);
  route.last_partner.assign(static_cast<std::size_t>(nref), -1);
  route.stored.assign(static_cast<std::size_t>(nref), 0);
  route.point_rows.resize(static_cast<std::size_t>(nref) * no);
  route.gathered.assign(static_cast<std::size_t>(nref), 0);
  route.other.clear();
  route.acc.assign(static_cast<std::size_t>(no), 0.0f);
  route.live = false;
  route.refl.resize(static_cast<std::size_t>(width));
  route.weight.resize(static_cast<std::size_t>(width));
  route.count = 0;
  route.cap = std::min(nref, width + Block_Margin);
  // The first block starts afresh: its range is not the last pass's.
  route.columns = 0, route.base = 0, route.span = 0;
  route.rows.resize(static_cast<std::size_t>(Block_Points) * std::max(no, 1));
  route.P.assign(static_cast<std::size_t>(Block_Points) * route.cap, 0.0);
  route.written.assign(static_cast<std::size_t>(Block_Points), {0, 0});
  route.residual.resize(static_cast<std::size_t>(Block_Points));
  route.T.resize(static_cast<std::size_t>(route.cap) * route.cap);
  route.Mo.assign(static_cast<std::size_t>(no) * no, 0.0);
  route.go.assign(static_cast<std::size_t>(no), 0.0);
  route.dp.resize(static_cast<std::size_t>(no));
  Route_On = true;
}

// The classes of the entries of point_k in the class row (the rows stay as
// they are through a pass).
const std::uint8_t* point_classes(const std::uint8_t* cls) {
  for (const Route_State::Other_Classes& o : route.other)
    if (o.cls == cls) return o.c.data();
  Route_State::Other_Classes& o = route.other.emplace_back();
  o.cls = cls;
  for (const int k : route.point_k) o.c.push_back(cls[k]);
  return o.c.data();
}

// D row of reflection n (from 0) from its ring row, while the ring holds it.
void store_row(int n) {
  route.stored[n] = 1;
  if (Keep_Route_Sums) return;
  const float* row = pa::Dersto_Row(pa::Ring_Slot(route.lo + n + 1));
  double* d = route.D.data() + static_cast<std::size_t>(n) * route.intensity_k.size();
  for (std::size_t c = 0; c < route.intensity_k.size(); ++c) d[c] = row[route.intensity_k[c]];
}

// The sums of a route as the products read them: reflections 0..nref - 1,
// of which B, last_partner, C and b hold rows row0 on.
struct Band {
  int nref, width, no, ni;
  const double* B;
  const int* last_partner;
  const double* C;
  const double* b;
  int row0 = 0;
};

// The products of reflections j0..j1 - 1: Nii (upper triangle), Noi and gi.
struct Products {
  pa::Aligned_Doubles Nii, Noi, gi;
};

// The products of the reflections j0..j1 - 1 of the band, D column n - d0
// holding the factors of reflection n (for the columns j0 up to the last
// partner of j1 - 1). With B = U + U^T, U the upper band with half the
// diagonal: N_qq' = D^T B D = D^T F + F^T D for F = U D, formed by blocks of
// reflections from dense pieces of the band. Columns of D, F and C are the
// reflections (D row n is column n of the ni x nref matrix).
void form_products(const Band& s, const double* D, int d0, int j0, int j1, Products& out) {
  const int ni = s.ni, no = s.no, width = s.width, k = j1 - j0;
  const std::size_t sni = static_cast<std::size_t>(ni);
  const double one = 1.0, zero = 0.0;
  const int inc = 1;
  thread_local pa::Aligned_Doubles F, U;
  F.resize(static_cast<std::size_t>(k) * sni);
  pa::Blas_On_Calling_Thread();
  for (int c0 = j0; c0 < j1; c0 += Final_Block) {
    const int nb = std::min(Final_Block, j1 - c0), rows = std::min(nb + width - 1, s.nref - c0);
    U.assign(static_cast<std::size_t>(rows) * nb, 0.0);  // U(m - c0, n - c0) = B(n, m), m >= n
    for (int c = 0; c < nb; ++c) {
      const int n = c0 + c, top = std::min(s.last_partner[n - s.row0], c0 + rows - 1);
      const double* Bn = s.B + static_cast<std::size_t>(n - s.row0) * width - n;
      double* Uc = U.data() + static_cast<std::size_t>(c) * rows - c0;
      for (int m = n; m <= top; ++m) Uc[m] = Bn[m];
      Uc[n] *= 0.5;
    }
    dgemm_("N", "N", &ni, &nb, &rows, &one, D + (c0 - d0) * sni, &ni, U.data(), &rows, &zero,
           F.data() + (c0 - j0) * sni, &ni, 1, 1);
  }
  out.Nii.assign(sni * sni, 0.0), out.Noi.resize(static_cast<std::size_t>(no) * sni), out.gi.resize(sni);
  const double* Dj = D + (j0 - d0) * sni;
  dsyr2k_("U", "N", &ni, &k, &one, Dj, &ni, F.data(), &ni, &zero, out.Nii.data(), &ni, 1, 1);
  if (no > 0)
    dgemm_("N", "T", &no, &ni, &k, &one, s.C + static_cast<std::size_t>(j0 - s.row0) * no, &no, Dj, &ni, &zero,
           out.Noi.data(), &no, 1, 1);
  dgemv_("N", &ni, &k, &one, Dj, &ni, s.b + (j0 - s.row0), &inc, &zero, out.gi.data(), &inc, 1);
}

// Adds the route's terms into the upper triangle M (leading dimension ld) and gradient G.
void scatter(const std::vector<int>& point_k, const std::vector<int>& intensity_k, const double* Mo, const double* go,
             const Products& out, double* M, int ld, double* G) {
  const int no = static_cast<int>(point_k.size()), ni = static_cast<int>(intensity_k.size());
  const std::size_t sni = static_cast<std::size_t>(ni);
  const auto at = [&](int k, int l) -> double& {
    return k <= l ? M[static_cast<std::size_t>(l) * ld + k] : M[static_cast<std::size_t>(k) * ld + l];
  };
  for (int b = 0; b < no; ++b) {
    for (int a = 0; a <= b; ++a) at(point_k[a], point_k[b]) += Mo[static_cast<std::size_t>(b) * no + a];
    G[point_k[b]] += go[b];
  }
  for (int c = 0; c < ni; ++c) {
    for (int a = 0; a < no; ++a) at(point_k[a], intensity_k[c]) += out.Noi[c * static_cast<std::size_t>(no) + a];
    for (int a = 0; a <= c; ++a) at(intensity_k[a], intensity_k[c]) += out.Nii[c * sni + a];
    G[intensity_k[c]] += out.gi[c];
  }
}

// The sums the last route of the thread kept.
thread_local Route_Sums kept;

}  // namespace

void Route_Point_Begin(int p, Family_Of_Phase family) {
  if (!route.decided && (!pa::Reflection_Route_Allowed || pa::Normal_Route_Choice == pa::Normal_Route::points)) return;
  if (route.decided && route.p != p) Finish_Route();
  if (!route.decided) decide(p, family);
  route.count = 0;
  route.live = false;
  if (!Route_On) {
    Route_Off_For = p;  // until the pass is finished
    return;
  }
  const float* d = wa::DERIV.data();
  for (std::size_t j = 0; j < route.point_k.size(); ++j) route.acc[j] = d[route.point_k[j]];
  route.live = true;
}

bool Route_Derivatives_Out() {
  if (!Route_On || !route.live) return false;
  route.live = false;
  float* d = wa::DERIV.data();
  for (std::size_t j = 0; j < route.point_k.size(); ++j) d[route.point_k[j]] = route.acc[j];
  return true;
}

void Route_Derivatives_In() {
  const float* d = wa::DERIV.data();
  for (std::size_t j = 0; j < route.point_k.size(); ++j) route.acc[j] = d[route.point_k[j]];
  route.live = true;
}

void Route_Add(int n, const float* row, float w, const float* factor, const std::uint8_t* cls) {
  const int m = n - 1 - route.lo, no = static_cast<int>(route.point_k.size());
  const int* point_k = route.point_k.data();
  float* factors = route.point_rows.data() + static_cast<std::size_t>(m) * no;
  if (!route.gathered[m]) {
    for (int j = 0; j < no; ++j) factors[j] = row[point_k[j]];
    route.gathered[m] = 1;
  }
  // As Add_Classified forms them: the intensity term, then the class's
  // difference for the parameters of another class than the intensity's.
  // The intensity's factor is 1, so that its entries add r * 0, which leaves
  // the sum as it is (never -0: it starts from +0).
  float* const acc = route.acc.data();
  const std::uint8_t* const c = point_classes(cls);
  for (int j = 0; j < no; ++j) {
    const float r = factors[j] * w;
    acc[j] = (acc[j] + r) + r * (factor[c[j]] - 1.0f);
  }
  route.refl[route.count] = m;
  route.weight[route.count] = w;
  ++route.count;
}

bool Route_Point_Tail(int p, double scale, double wd, double r) {
  if (p != route.p) {
    Finish_Route();
    return false;
  }
  const int no = static_cast<int>(route.point_k.size()), count = route.count;
  route.count = 0;
  const float* deriv = wa::DERIV.data();
  double* dp = route.dp.data();
  for (int j = 0; j < no; ++j) {
    dp[j] = deriv[route.point_k[j]];
    route.go[j] += wd * dp[j];
  }
  if (scale == 0.0) return true;
  for (int a = 0; a < count; ++a)
    if (!route.stored[route.refl[a]]) store_row(route.refl[a]);
  if (scale < 0.0) {
    // A point of negative weight subtracts its terms at once.
    for (int l = 0; l < no; ++l)
      for (int k = 0; k <= l; ++k) route.Mo[static_cast<std::size_t>(l) * no + k] += scale * dp[k] * dp[l];
    const int width = route.width;
    for (int a = 0; a < count; ++a) {
      const int n = route.refl[a];
      const double sw = scale * route.weight[a];
      route.b[n] += wd * route.weight[a];
      double* c = route.C.data() + static_cast<std::size_t>(n) * no;
      for (int j = 0; j < no; ++j) c[j] += sw * dp[j];
      double* Bn = route.B.data() + static_cast<std::size_t>(n) * width - n;
      for (int e = a; e < count; ++e) Bn[route.refl[e]] += sw * route.weight[e];
      route.last_partner[n] = std::max(route.last_partner[n], route.refl[count - 1]);
    }
    return true;
  }
  // The point's reflections (ascending) must lie in the block's range.
  if (count > 0) {
    const int low = route.refl[0], high = route.refl[count - 1];
    if (route.columns > 0 && (low < route.base || high - route.base >= route.cap)) flush_block();
    if (route.columns == 0) route.base = low, route.span = 0;
    route.span = std::max(route.span, high - route.base + 1);
  }
  const int j = route.columns;
  const double s = std::sqrt(scale);
  double* row = route.rows.data() + static_cast<std::size_t>(j) * no;
  for (int q = 0; q < no; ++q) row[q] = s * dp[q];
  double* column = route.P.data() + static_cast<std::size_t>(j) * route.cap;
  for (int a = 0; a < count; ++a) column[route.refl[a] - route.base] = s * route.weight[a];
  route.written[static_cast<std::size_t>(j)] =
      count > 0 ? std::pair<int, int>{route.refl[0] - route.base, route.refl[count - 1] - route.base + 1}
                : std::pair<int, int>{0, 0};
  route.residual[j] = s * r;
  if (++route.columns == Block_Points) flush_block();
  return true;
}

void Finish_Route() {
  const bool was_on = Route_On;
  Route_On = false;
  route.decided = false;
  Route_Off_For = 0;
  route.count = 0;
  route.live = false;
  if (!was_on) return;
  flush_block();
  const int no = static_cast<int>(route.point_k.size()), ni = static_cast<int>(route.intensity_k.size());
  const int nref = route.nref;
  if (Keep_Route_Sums) {
    kept.on = true;
    kept.nfree = route.nfree, kept.lo = route.lo, kept.nref = nref, kept.width = route.width;
    kept.point_k = route.point_k, kept.intensity_k = route.intensity_k;
    kept.B = std::move(route.B), kept.b = std::move(route.b), kept.C = std::move(route.C);
    kept.Mo = std::move(route.Mo), kept.go = std::move(route.go);
    kept.last_partner = std::move(route.last_partner), kept.stored = std::move(route.stored);
    return;
  }
  const std::size_t sni = static_cast<std::size_t>(ni);
  for (int n = 0; n < nref; ++n)
    if (!route.stored[n]) std::fill_n(route.D.data() + n * sni, sni, 0.0);
  const Band band{nref, route.width, no, ni, route.B.data(), route.last_partner.data(), route.C.data(), route.b.data()};
  Products out;
  form_products(band, route.D.data(), 0, 0, nref, out);
  int ld = 0;
  double* M = Normal_Work_Matrix(route.nfree, ld);
  double* G = pa::Gradient_Work(route.nfree);
  scatter(route.point_k, route.intensity_k, route.Mo.data(), route.go.data(), out, M, ld, G);
}

void Drop_Route() {
  kept = Route_Sums{};
  Route_On = false;
  route.decided = false;
  Route_Off_For = 0;
  route.count = 0;
  route.live = false;
  route.columns = 0;
}

bool Route_Taken() { return Route_On; }

Route_Sums Take_Route_Sums() {
  Route_Sums s = std::move(kept);
  kept = Route_Sums{};
  return s;
}

bool Same_Route(const Route_Sums& first, const Route_Sums& part) {
  return part.nfree == first.nfree && part.point_k == first.point_k && part.intensity_k == first.intensity_k &&
         part.lo >= first.lo;
}

namespace {

// The reflections of a chunk of the products.
constexpr int Sums_Chunk = 32;

// The parts of a run of blocks and the layout of their total: reflections
// lo + 1..lo + nref of the pattern, a band of width entries.
struct Parts_Work {
  Route_Sums* const* parts = nullptr;
  std::size_t count = 0;
  int lo = 0, nref = 0, width = 0, no = 0, ni = 0;
  const std::vector<int>* intensity_k = nullptr;
  std::vector<Products> out;
  std::unique_ptr<Fixed_Tree> tree;
};

void add_products(Products& total, const Products& o) {
  for (std::size_t e = 0; e < total.Nii.size(); ++e) total.Nii[e] += o.Nii[e];
  for (std::size_t e = 0; e < total.Noi.size(); ++e) total.Noi[e] += o.Noi[e];
  for (std::size_t e = 0; e < total.gi.size(); ++e) total.gi[e] += o.gi[e];
}

// The sums of the chunk's rows j0..j1 - 1 in a run's total, each the parts'
// rows added in the parts' order, and which reflections up to d1 - 1 the
// parts met at a point of weight.
struct Chunk_Rows {
  pa::Aligned_Doubles B, b, C;
  std::vector<int> last_partner;
  std::vector<std::uint8_t> stored;
};

void add_rows(const Parts_Work& w, int j0, int j1, int d1, Chunk_Rows& r) {
  const std::size_t rows = static_cast<std::size_t>(j1 - j0), sno = static_cast<std::size_t>(w.no);
  r.B.assign(rows * w.width, 0.0), r.b.assign(rows, 0.0), r.C.assign(rows * sno, 0.0);
  r.last_partner.assign(rows, -1), r.stored.assign(static_cast<std::size_t>(d1 - j0), 0);
  for (std::size_t k = 0; k < w.count; ++k) {
    const Route_Sums& part = *w.parts[k];
    const int shift = part.lo - w.lo;
    for (int n = std::max(j0 - shift, 0); n < std::min(d1 - shift, part.nref); ++n)
      r.stored[static_cast<std::size_t>(shift + n - j0)] |= part.stored[n];
    for (int n = std::max(j0 - shift, 0); n < std::min(j1 - shift, part.nref); ++n) {
      const std::size_t at = static_cast<std::size_t>(shift + n - j0);
      const double* from = part.B.data() + static_cast<std::size_t>(n) * part.width;
      double* to = r.B.data() + at * w.width;
      for (int j = 0; j < part.width; ++j) to[j] += from[j];
      r.b[at] += part.b[n];
      const double* c = part.C.data() + n * sno;
      double* C = r.C.data() + at * sno;
      for (std::size_t j = 0; j < sno; ++j) C[j] += c[j];
      if (part.last_partner[n] >= 0) r.last_partner[at] = std::max(r.last_partner[at], shift + part.last_partner[n]);
    }
  }
}

void chunk_products(int c, void* context) {
  Parts_Work& w = *static_cast<Parts_Work*>(context);
  const int j0 = c * Sums_Chunk, j1 = std::min(w.nref, j0 + Sums_Chunk);
  // The factors of the chunk's reflections and of their partners beyond it.
  const int d1 = std::min(w.nref, j1 + w.width - 1);
  thread_local Chunk_Rows rows;
  add_rows(w, j0, j1, d1, rows);
  const std::size_t sni = static_cast<std::size_t>(w.ni);
  thread_local pa::Aligned_Doubles D;
  D.assign(static_cast<std::size_t>(d1 - j0) * sni, 0.0);
  for (int n = j0; n < d1; ++n) {
    if (!rows.stored[static_cast<std::size_t>(n - j0)]) continue;
    const float* row = pa::Dersto_Row(pa::Ring_Slot(w.lo + n + 1));
    double* d = D.data() + static_cast<std::size_t>(n - j0) * sni;
    for (std::size_t q = 0; q < sni; ++q) d[q] = row[(*w.intensity_k)[q]];
  }
  const Band band{w.nref,        w.width,        w.no,          w.ni, rows.B.data(), rows.last_partner.data(),
                  rows.C.data(), rows.b.data(), j0};
  form_products(band, D.data(), j0, j0, j1, w.out[static_cast<std::size_t>(c)]);
  w.tree->arrive(c, [&](int into, int from) {
    add_products(w.out[static_cast<std::size_t>(into)], w.out[static_cast<std::size_t>(from)]);
    w.out[static_cast<std::size_t>(from)] = Products{};
  });
}

}  // namespace

pa::Normal_Part Route_Parts_Products(Route_Sums* const* parts, std::size_t count, int pass_width, Chunk_Runner run) {
  if (count == 0) return {};
  const Route_Sums& first = *parts[0];
  Parts_Work w;
  w.parts = parts, w.count = count;
  w.lo = first.lo, w.width = pass_width;
  w.no = static_cast<int>(first.point_k.size()), w.ni = static_cast<int>(first.intensity_k.size());
  w.intensity_k = &first.intensity_k;
  for (std::size_t k = 0; k < count; ++k) {
    w.width = std::max(w.width, parts[k]->width);
    w.nref = std::max(w.nref, parts[k]->lo - w.lo + parts[k]->nref);
  }
  if (w.nref == 0) return {};
  pa::Aligned_Doubles Mo(first.Mo.size(), 0.0), go(first.go.size(), 0.0);
  for (std::size_t k = 0; k < count; ++k) {
    for (std::size_t e = 0; e < Mo.size(); ++e) Mo[e] += parts[k]->Mo[e];
    for (std::size_t j = 0; j < go.size(); ++j) go[j] += parts[k]->go[j];
  }
  const int chunks = (w.nref + Sums_Chunk - 1) / Sums_Chunk;
  w.out.resize(static_cast<std::size_t>(chunks));
  w.tree = std::make_unique<Fixed_Tree>(chunks);
  run(chunks, chunk_products, &w);
  pa::Normal_Part part{first.nfree, first.nfree,
                       pa::Aligned_Doubles(static_cast<std::size_t>(first.nfree) * first.nfree, 0.0),
                       pa::Aligned_Doubles(static_cast<std::size_t>(first.nfree), 0.0)};
  scatter(first.point_k, first.intensity_k, Mo.data(), go.data(), w.out[0], part.matrix.data(), first.nfree,
          part.vector.data());
  for (std::size_t k = 0; k < count; ++k) *parts[k] = Route_Sums{};
  return part;
}

}  // namespace profiles_internal
