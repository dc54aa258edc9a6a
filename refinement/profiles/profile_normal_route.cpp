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
#include <cmath>
#include <cstddef>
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
void dsyrk_(const char* uplo, const char* trans, const int* n, const int* k, const double* alpha, const double* a,
            const int* lda, const double* beta, double* c, const int* ldc, std::size_t, std::size_t);
}

namespace profiles_internal {

namespace {

namespace pa = profile_arrays;
namespace pc = profile_classes;
namespace rd = run_dimensions;

constexpr int Block_Points = 256;

struct Route_State {
  bool decided = false;
  int p = 0, nfree = 0, nref = 0, width = 0;
  std::vector<int> point_k, intensity_k;  // parameter indices from 0, ascending
  // Reflection n (from 0): B row n (B(n, n + j) at [n * width + j]), its last
  // partner, b_n, C column n (no entries), D row n (ni entries).
  std::vector<double> B, b, C, D, E;
  std::vector<int> last_partner;
  std::vector<std::uint8_t> stored;
  // The reflections recorded at the current point and their weights.
  int count = 0;
  std::vector<int> refl;
  std::vector<float> weight;
  // The other parameters' terms: blocks of rows sqrt(W) d, matrix and gradient.
  int rows_count = 0;
  std::vector<double> rows, Mo, go, dp;
};
Route_State route;

void flush_rows() {
  const int no = static_cast<int>(route.point_k.size()), k = route.rows_count;
  if (k > 0 && no > 0) {
    const double one = 1.0;
    dsyrk_("U", "N", &no, &k, &one, route.rows.data(), &no, &one, route.Mo.data(), &no, 1, 1);
  }
  route.rows_count = 0;
}

// Arithmetic of one pass by either route, in multiply-adds weighted by how
// fast each kind runs (vector loops and dense products well above scalar ones).
bool reflections_cheaper(double points, double contributions, double n, double no, double ni, double nref,
                         double width) {
  const double per_point = contributions * n * 0.5 + points * n * n * 0.125;
  const double per_reflection = contributions * no * 2.0 + contributions * contributions / points * 0.5 +
                                points * no * no * 0.125 + nref * width * ni + (nref * ni * ni + nref * no * ni) * 0.25;
  return per_reflection < per_point;
}

// Chooses the route of pattern p's pass and sets it up.
void decide(int p, Family_Of_Phase family) {
  route.decided = true;
  route.p = p;
  Route_On = false;
  if (pa::Normal_Route_Choice == pa::Normal_Route::points) return;
  const cm::Pattern_Type& pat = cm::Patterns(p);
  const int nfree = cm::Job_Options.NFREE;
  if (std::abs(pat.Job) >= 2 || nfree <= 0) return;
  long long contributions = 0;
  int points = 0, nref = 0, width = 0;
  for (int i = 1; i <= pat.NPTS; ++i) {
    const int K = wa::KR(i, p);
    if (K == rd::MaxREFLX) continue;
    const int first = pa::Kr_First(K), last = pa::Kr_Last(K);
    if (first == 0 || last == 0) continue;
    ++points;
    contributions += last - first + 1;
    nref = std::max(nref, last);
    width = std::max(width, last - first + 1);
  }
  if (points == 0) return;
  // A parameter takes the route when it is of the intensity class for every
  // phase and variant, and no point term (background, a reflection's own
  // profile block) reaches it.
  std::vector<char> intensity(static_cast<std::size_t>(nfree), 1);
  const latx::barray1<int>& glb = pat.Glb_Lcode;
  for (int m = glb.lbound(1); m <= glb.ubound(1); ++m)
    if (glb(m) >= 1 && glb(m) <= nfree) intensity[glb(m) - 1] = 0;
  for (int n = 1; n <= nref; ++n) {
    if (!wa::SPEC_REF(n, p)) continue;
    const int g = wa::ICOD(n, p), phase = pa::Reflection_Phase(wa::IREFS(n, p));
    for (int s = 0; s < 5; ++s)
      if (g + s >= 1 && g + s <= cm::Prof_Slots) {
        const int k = phnum(phase, g + s, p);
        if (k >= 1 && k <= nfree) intensity[k - 1] = 0;
      }
  }
  for (int phase = 1; phase <= cm::Job_Options.Nph; ++phase) {
    const Family f = family(phase, p);
    for (int k = 1; k <= nfree; ++k)
      for (int v = 0; v < n_variants && intensity[k - 1]; ++v)
        if (Classify(f, k, phase, p, v, 0) != pc::one) intensity[k - 1] = 0;
  }
  route.point_k.clear(), route.intensity_k.clear();
  for (int k = 0; k < nfree; ++k) (intensity[k] ? route.intensity_k : route.point_k).push_back(k);
  const int no = static_cast<int>(route.point_k.size()), ni = static_cast<int>(route.intensity_k.size());
  if (ni == 0) return;
  if (pa::Normal_Route_Choice == pa::Normal_Route::automatic &&
      !reflections_cheaper(points, static_cast<double>(contributions), nfree, no, ni, nref, width))
    return;
  route.nfree = nfree, route.nref = nref, route.width = width;
  route.B.assign(static_cast<std::size_t>(nref) * width, 0.0);
  route.b.assign(static_cast<std::size_t>(nref), 0.0);
  route.C.assign(static_cast<std::size_t>(nref) * no, 0.0);
  route.D.resize(static_cast<std::size_t>(nref) * ni);
  route.last_partner.assign(static_cast<std::size_t>(nref), -1);
  route.stored.assign(static_cast<std::size_t>(nref), 0);
  route.refl.resize(static_cast<std::size_t>(width));
  route.weight.resize(static_cast<std::size_t>(width));
  route.count = 0;
  route.rows.resize(static_cast<std::size_t>(Block_Points) * std::max(no, 1));
  route.rows_count = 0;
  route.Mo.assign(static_cast<std::size_t>(no) * no, 0.0);
  route.go.assign(static_cast<std::size_t>(no), 0.0);
  route.dp.resize(static_cast<std::size_t>(no));
  Route_On = true;
}

// D row of reflection n (from 0) from its ring row, while the ring holds it.
void store_row(int n) {
  const float* row = pa::Dersto_Row(pa::Ring_Slot(n + 1));
  double* d = route.D.data() + static_cast<std::size_t>(n) * route.intensity_k.size();
  for (std::size_t c = 0; c < route.intensity_k.size(); ++c) d[c] = row[route.intensity_k[c]];
  route.stored[n] = 1;
}

}  // namespace

void Route_Point_Start(int p, Family_Of_Phase family) {
  if (pa::Normal_Route_Choice == pa::Normal_Route::points && !route.decided) return;
  if (route.decided && route.p != p) Finish_Route();
  if (!route.decided) decide(p, family);
  route.count = 0;
}

void Route_Add(int n, const float* row, float w, const float* factor, const std::uint8_t* cls) {
  float* d = wa::DERIV.data();
  // As Add_Classified forms them: the intensity term, then the class's difference.
  for (const int k : route.point_k) {
    d[k] += row[k] * w;
    if (cls[k] != pc::one) d[k] += row[k] * w * (factor[cls[k]] - 1.0f);
  }
  route.refl[route.count] = n - 1;
  route.weight[route.count] = w;
  ++route.count;
}

void Route_Point_Tail(double scale, double wd) {
  const int no = static_cast<int>(route.point_k.size()), count = route.count;
  route.count = 0;
  const float* deriv = wa::DERIV.data();
  double* dp = route.dp.data();
  for (int j = 0; j < no; ++j) {
    dp[j] = deriv[route.point_k[j]];
    route.go[j] += wd * dp[j];
  }
  if (scale == 0.0) return;
  if (no > 0) {
    if (scale > 0.0) {
      const double s = std::sqrt(scale);
      double* row = route.rows.data() + static_cast<std::size_t>(route.rows_count) * no;
      for (int j = 0; j < no; ++j) row[j] = s * dp[j];
      if (++route.rows_count == Block_Points) flush_rows();
    } else {
      // A point of negative weight subtracts its terms at once.
      for (int l = 0; l < no; ++l)
        for (int k = 0; k <= l; ++k) route.Mo[static_cast<std::size_t>(l) * no + k] += scale * dp[k] * dp[l];
    }
  }
  if (count == 0) return;
  const int width = route.width, last = route.refl[count - 1];
  for (int a = 0; a < count; ++a) {
    const int n = route.refl[a];
    if (!route.stored[n]) store_row(n);
    const double wa_ = route.weight[a], sw = scale * wa_;
    route.b[n] += wd * wa_;
    double* c = route.C.data() + static_cast<std::size_t>(n) * no;
    for (int j = 0; j < no; ++j) c[j] += sw * dp[j];
    double* Bn = route.B.data() + static_cast<std::size_t>(n) * width - n;
    for (int e = a; e < count; ++e) Bn[route.refl[e]] += sw * route.weight[e];
    route.last_partner[n] = std::max(route.last_partner[n], last);
  }
}

void Finish_Route() {
  const bool was_on = Route_On;
  Route_On = false;
  route.decided = false;
  route.count = 0;
  if (!was_on) return;
  flush_rows();
  const int no = static_cast<int>(route.point_k.size()), ni = static_cast<int>(route.intensity_k.size());
  const int nref = route.nref, width = route.width;
  const std::size_t sni = static_cast<std::size_t>(ni);
  for (int n = 0; n < nref; ++n)
    if (!route.stored[n]) std::fill_n(route.D.data() + n * sni, sni, 0.0);
  // E = B D with B symmetric, from its upper band.
  route.E.assign(static_cast<std::size_t>(nref) * sni, 0.0);
  double* E = route.E.data();
  const double* D = route.D.data();
  for (int n = 0; n < nref; ++n) {
    const double* Bn = route.B.data() + static_cast<std::size_t>(n) * width - n;
    double* __restrict En = E + n * sni;
    const double* __restrict Dn = D + n * sni;
    for (int m = n; m <= route.last_partner[n]; ++m) {
      const double v = Bn[m];
      if (v == 0.0) continue;
      double* __restrict Em = E + m * sni;
      const double* __restrict Dm = D + m * sni;
      for (int c = 0; c < ni; ++c) En[c] += v * Dm[c];
      if (m != n)
        for (int c = 0; c < ni; ++c) Em[c] += v * Dn[c];
    }
  }
  // Columns of D, E and C are the reflections: N_qq' = D E^T, N_kq = C D^T, g_q = D b.
  std::vector<double> Nii(sni * sni), Noi(static_cast<std::size_t>(no) * sni), gi(sni);
  const double one = 1.0, zero = 0.0;
  const int inc = 1;
  dgemm_("N", "T", &ni, &ni, &nref, &one, D, &ni, E, &ni, &zero, Nii.data(), &ni, 1, 1);
  if (no > 0) dgemm_("N", "T", &no, &ni, &nref, &one, route.C.data(), &no, D, &ni, &zero, Noi.data(), &no, 1, 1);
  dgemv_("N", &ni, &nref, &one, D, &ni, route.b.data(), &inc, &zero, gi.data(), &inc, 1);
  int ld = 0;
  double* M = Normal_Work_Matrix(route.nfree, ld);
  double* G = pa::Gradient_Work(route.nfree);
  const auto at = [&](int k, int l) -> double& {
    return k <= l ? M[static_cast<std::size_t>(l) * ld + k] : M[static_cast<std::size_t>(k) * ld + l];
  };
  for (int b = 0; b < no; ++b) {
    for (int a = 0; a <= b; ++a) at(route.point_k[a], route.point_k[b]) += route.Mo[static_cast<std::size_t>(b) * no + a];
    G[route.point_k[b]] += route.go[b];
  }
  for (int c = 0; c < ni; ++c) {
    for (int a = 0; a < no; ++a) at(route.point_k[a], route.intensity_k[c]) += Noi[c * static_cast<std::size_t>(no) + a];
    for (int a = 0; a <= c; ++a) at(route.intensity_k[a], route.intensity_k[c]) += Nii[c * sni + a];
    G[route.intensity_k[c]] += gi[c];
  }
}

void Drop_Route() {
  Route_On = false;
  route.decided = false;
  route.count = 0;
  route.rows_count = 0;
}

bool Route_Taken() { return Route_On; }

}  // namespace profiles_internal
