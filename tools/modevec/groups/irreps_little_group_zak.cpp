// The small irreducible representations of the little group by the procedure
// of Zak: along the chain G_0 = {1} < G_1 < ... < G_n = G_k, each G_t made of
// the cosets of G_(t-1) = H under the powers of its generator g (index p = 2
// or 3), the representations of G_t come from those of H by extension (a
// representation equivalent to its conjugates gives p of the same dimension)
// or by induction (p conjugate representations give one of p times the
// dimension). Elements are the representatives of Gk_Reps, g^j h_i at
// position j m + i; an element that differs from a representative by a
// lattice translation T carries the extra factor exp(2 pi i k.T).
#include <algorithm>
#include <array>
#include <cmath>
#include <complex>

#include "irreps_little_group.h"

namespace irreps_little_group {

namespace {

using cplx = std::complex<float>;

constexpr float pi_12 = 0.2617994f;  // a phase unit, 2 pi / 24
constexpr float tol = 0.0001f;       // comparisons of moduli, phases and k-phases
constexpr float small = 1.0e-6f;     // parts below this are taken as zero in the intertwining system

// A complex matrix of the construction, at most 6 x 6; element (i, j) from 1.
struct cmatrix {
  std::array<cplx, 36> e{};
  cplx& operator()(int i, int j) { return e[static_cast<std::size_t>((i - 1) + 6 * (j - 1))]; }
  cplx operator()(int i, int j) const { return e[static_cast<std::size_t>((i - 1) + 6 * (j - 1))]; }
};

cmatrix product(const cmatrix& a, const cmatrix& b, int d) {
  cmatrix c;
  for (int i = 1; i <= d; ++i)
    for (int j = 1; j <= d; ++j) {
      cplx s{};
      for (int k = 1; k <= d; ++k) s += a(i, k) * b(k, j);
      c(i, j) = s;
    }
  return c;
}

cplx trace(const cmatrix& a, int d) {
  cplx s{};
  for (int i = 1; i <= d; ++i) s += a(i, i);
  return s;
}

cplx from_polar24(float modulus, float phase) {
  return {modulus * std::cos(phase * pi_12), modulus * std::sin(phase * pi_12)};
}

cplx clean(cplx z) {
  return {std::fabs(z.real()) < small ? 0.0f : z.real(), std::fabs(z.imag()) < small ? 0.0f : z.imag()};
}

// Working storage: operators (g^-1 in 1, g^-2 in 0, g^2 in 49, a product in
// 48, the conjugates of element i in 47 - i), the conjugation table of the
// current generator, the open representations of H and the orbit of one.
latx::barray1<Seitz_Int_Type> Work_Ops(latx::bounds{0, 49});
latx::barray2<int> Conj_Index(3, 24);
latx::barray2<int> Conj_Phase(3, 24);
latx::barray1<bool> Irrep_Open(Max_Level_Irreps);
latx::barray1<int> Orbit_Irrep(latx::bounds{0, 2});
latx::barray2<float> Ext_Mod(3, 3);
latx::barray2<float> Ext_Phase(3, 3);

// The matrix of representation r for element e at level L.
cmatrix matrix_of(int r, int e, int L, int d) {
  cmatrix m;
  for (int i = 1; i <= d; ++i)
    for (int j = 1; j <= d; ++j) m(i, j) = from_polar24(Irrep_Mod_Work(i, j, r, e, L), Irrep_Phase_Work(i, j, r, e, L));
  return m;
}

// Stores the matrix and its character as those of representation r, element e, level L.
void store(const cmatrix& m, int r, int e, int L, int d) {
  for (int i = 1; i <= d; ++i)
    for (int j = 1; j <= d; ++j) polar24(m(i, j), Irrep_Mod_Work(i, j, r, e, L), Irrep_Phase_Work(i, j, r, e, L));
  polar24(trace(m, d), Char_Mod_Work(r, e, L), Char_Phase_Work(r, e, L));
}

// Copies representation x of level L at element e into representation n of level L2.
void copy_element(int x, int L, int n, int L2, int e, int d) {
  for (int i = 1; i <= d; ++i)
    for (int j = 1; j <= d; ++j) {
      Irrep_Mod_Work(i, j, n, e, L2) = Irrep_Mod_Work(i, j, x, e, L);
      Irrep_Phase_Work(i, j, n, e, L2) = Irrep_Phase_Work(i, j, x, e, L);
    }
  Char_Mod_Work(n, e, L2) = Char_Mod_Work(x, e, L);
  Char_Phase_Work(n, e, L2) = Char_Phase_Work(x, e, L);
}

// The inverse {R|t}^-1 = {R^-1|-R^-1 t}, R^-1 the integer adjugate over the determinant.
Seitz_Int_Type seitz_inverse(const Seitz_Int_Type& g) {
  const auto r = [&](int i, int j) { return g(i, j); };
  const int det = r(1, 1) * (r(2, 2) * r(3, 3) - r(2, 3) * r(3, 2)) -
                  r(1, 2) * (r(2, 1) * r(3, 3) - r(2, 3) * r(3, 1)) + r(1, 3) * (r(2, 1) * r(3, 2) - r(2, 2) * r(3, 1));
  Seitz_Int_Type inv{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      // cofactor of element (j, i)
      const int a1 = j % 3 + 1, a2 = (j + 1) % 3 + 1, b1 = i % 3 + 1, b2 = (i + 1) % 3 + 1;
      inv(i, j) = (r(a1, b1) * r(a2, b2) - r(a1, b2) * r(a2, b1)) / (det != 0 ? det : 1);
    }
  for (int i = 1; i <= 3; ++i) {
    int s = 0;
    for (int j = 1; j <= 3; ++j) s -= inv(i, j) * g(j, 4);
    inv(i, 4) = s;
  }
  inv(4, 4) = 1;
  return inv;
}

// The position in 1..m of gk_reps whose rotation is that of op (the last one when several); 0 when none.
int position_of_rotation(const Seitz_Int_Type& op, const latx::barray1<Seitz_Int_Type>& gk_reps, int m) {
  int found = 0;
  for (int j = 1; j <= m; ++j)
    if (same_rotation(op, gk_reps(j))) found = j;
  return found;
}

// The intertwining matrix U of representation x (dimension d = 2 or 3) with
// its conjugate by g: D(h) U = U D(g^-1 h g) for the generators of H, solved
// by row reduction; U normalised to be unitary. (row, col) is the first
// non-zero entry of U^p and psi its phase. False when the system leaves no
// free variable.
bool intertwining_matrix(int n_h_gen, int d, int x, const latx::barray1<int>& gk_gen_pos, int level, int& row, int& col,
                         float& psi, int p) {
  const int nv = d * d;
  const auto var = [d](int k, int l) { return (k - 1) * d + l; };
  std::array<std::array<cplx, 9>, 45> A{};
  int nrow = 0;
  for (int a = 1; a <= n_h_gen && nrow + nv <= 45; ++a) {
    const int q = gk_gen_pos(a);
    const int r = Conj_Index(2, q);
    cmatrix D = matrix_of(x, q, level, d);
    cmatrix Dp = matrix_of(x, r, level, d);
    const cplx factor = from_polar24(1.0f, static_cast<float>(Conj_Phase(2, q)));
    for (int i = 1; i <= d; ++i)
      for (int j = 1; j <= d; ++j) {
        D(i, j) = clean(D(i, j));
        Dp(i, j) = clean(factor * Dp(i, j));
      }
    for (int i = 1; i <= d; ++i)
      for (int j = 1; j <= d; ++j) {
        std::array<cplx, 9>& eq = A[static_cast<std::size_t>(nrow++)];
        for (int k = 1; k <= d; ++k) {
          eq[static_cast<std::size_t>(var(k, j) - 1)] += D(i, k);
          eq[static_cast<std::size_t>(var(i, k) - 1)] -= Dp(k, j);
        }
      }
  }
  std::array<float, 45> scale{};
  for (int i = 0; i < nrow; ++i) {
    float largest = 0.0f;
    for (int v = 0; v < nv; ++v) largest = std::max(largest, std::abs(A[i][v]));
    scale[i] = largest > 0.0f ? 1.0f / largest : 1.0f;
  }
  std::array<int, 9> pivot_row{};  // row of the pivot of each column, -1 for a free column
  int used = 0;
  for (int c = 0; c < nv; ++c) {
    pivot_row[c] = -1;
    int best_row = -1;
    float best = 0.0f;
    for (int i = used; i < nrow; ++i)
      if (const float v = std::abs(A[i][c]) * scale[i]; v > best) {
        best = v;
        best_row = i;
      }
    if (best_row < 0 || best < small) continue;
    std::swap(A[best_row], A[used]);
    std::swap(scale[best_row], scale[used]);
    const cplx pivot = A[used][c];
    for (int v = 0; v < nv; ++v) A[used][v] = clean(A[used][v] / pivot);
    for (int i = used + 1; i < nrow; ++i) {
      const cplx f = A[i][c];
      for (int v = 0; v < nv; ++v) A[i][v] = clean(A[i][v] - f * A[used][v]);
    }
    pivot_row[c] = used++;
  }
  for (int c = nv - 1; c >= 0; --c) {
    const int pr = pivot_row[c];
    if (pr < 0) continue;
    for (int i = 0; i < pr; ++i) {
      const cplx f = A[i][c];
      for (int v = 0; v < nv; ++v) A[i][v] = clean(A[i][v] - f * A[pr][v]);
    }
  }
  int f = -1;
  for (int c = 0; c < nv && f < 0; ++c)
    if (pivot_row[c] < 0) f = c;
  if (f < 0) return false;

  cmatrix U;
  for (int k = 1; k <= d; ++k)
    for (int l = 1; l <= d; ++l) {
      const int c = var(k, l) - 1;
      U(k, l) = c == f ? cplx(-1.0f, 0.0f) : pivot_row[c] >= 0 ? A[pivot_row[c]][f] : cplx{};
    }
  float nu = 0.0f;
  for (int j = 1; j <= d; ++j) nu += std::norm(U(1, j));
  nu = std::sqrt(nu);
  if (nu < small) nu = 1.0f;
  for (int k = 1; k <= d; ++k)
    for (int l = 1; l <= d; ++l) U(k, l) /= nu;

  cmatrix power = U;
  for (int s = 2; s <= p; ++s) power = product(power, U, d);
  row = col = 1;
  psi = 0.0f;
  bool found = false;
  for (int i = 1; i <= d && !found; ++i)
    for (int j = 1; j <= d && !found; ++j) {
      float modulus = 0.0f, phase = 0.0f;
      polar24(power(i, j), modulus, phase);
      if (modulus > tol) {
        row = i;
        col = j;
        psi = phase;
        found = true;
      }
    }
  for (int k = 1; k <= d; ++k)
    for (int l = 1; l <= d; ++l) polar24(U(k, l), Ext_Mod(k, l), Ext_Phase(k, l));
  return true;
}

// The p representations of G_t that extend representation x of H (p = 2 or 3).
bool extend(int x, int d, int m, int p, int k_pos, float phi, int n_h_gen, const latx::barray1<int>& gk_gen_pos, int L,
            int L2) {
  int row = 1, col = 1;
  float psi = 0.0f;
  if (d == 1) {
    Ext_Mod(1, 1) = 1.0f;
    Ext_Phase(1, 1) = 0.0f;
  } else if (!intertwining_matrix(n_h_gen, d, x, gk_gen_pos, L, row, col, psi, p)) {
    return false;
  }
  const float theta = Irrep_Phase_Work(row, col, x, k_pos, L);
  for (int s = 1; s <= p; ++s) {
    if (N_Irreps_Level(L2) >= Max_Level_Irreps) return false;
    const int n = ++N_Irreps_Level(L2);
    Irrep_Dim_Work(n, L2) = d;
    for (int e = 1; e <= m; ++e) copy_element(x, L, n, L2, e, d);
    const float lambda = (24.0f * static_cast<float>(s - 1) + phi - psi + theta) / static_cast<float>(p);
    cmatrix Dg;
    for (int i = 1; i <= d; ++i)
      for (int j = 1; j <= d; ++j) Dg(i, j) = from_polar24(Ext_Mod(i, j), std::fmod(Ext_Phase(i, j) + lambda, 24.0f));
    for (int j = 1; j <= p - 1; ++j)
      for (int i = 1; i <= m; ++i) store(product(Dg, matrix_of(n, (j - 1) * m + i, L2, d), d), n, j * m + i, L2, d);
  }
  return true;
}

// The representation of G_t induced from representation x of H.
bool induce(int x, int d, int m, int p, int k_pos, float phi, int L, int L2) {
  const int dim = p * d;
  if (dim > Max_Work_Dim || N_Irreps_Level(L2) >= Max_Level_Irreps) return false;
  cmatrix B;
  for (int a = 1; a <= d; ++a)
    for (int b = 1; b <= d; ++b)
      B(a, b) = from_polar24(Irrep_Mod_Work(a, b, x, k_pos, L), Irrep_Phase_Work(a, b, x, k_pos, L) + phi);
  const int n = ++N_Irreps_Level(L2);
  Irrep_Dim_Work(n, L2) = dim;
  for (int i = 1; i <= m; ++i) {
    Conj_Index(1, i) = i;
    Conj_Phase(1, i) = 0;
  }
  for (int i = 1; i <= m; ++i) {
    for (int a = 1; a <= dim; ++a)
      for (int b = 1; b <= dim; ++b) {
        Irrep_Mod_Work(a, b, n, i, L2) = 0.0f;
        Irrep_Phase_Work(a, b, n, i, L2) = 0.0f;
      }
    cplx chi{};
    for (int s = 1; s <= p; ++s) {
      const int c = Conj_Index(s, i);
      for (int a = 1; a <= d; ++a)
        for (int b = 1; b <= d; ++b) {
          Irrep_Mod_Work((s - 1) * d + a, (s - 1) * d + b, n, i, L2) = Irrep_Mod_Work(a, b, x, c, L);
          Irrep_Phase_Work((s - 1) * d + a, (s - 1) * d + b, n, i, L2) =
              std::fmod(Irrep_Phase_Work(a, b, x, c, L) + static_cast<float>(Conj_Phase(s, i)), 24.0f);
        }
      for (int a = 1; a <= d; ++a)
        chi += from_polar24(Irrep_Mod_Work(a, a, x, c, L),
                            Irrep_Phase_Work(a, a, x, c, L) + static_cast<float>(Conj_Phase(s, i)));
    }
    polar24(chi, Char_Mod_Work(n, i, L2), Char_Phase_Work(n, i, L2));
  }
  // D(g^j h_i) = D(g) D(g^(j-1) h_i): block rows 2..p are block rows 1..p-1
  // moved down, block row 1 is B times block row p.
  for (int j = 1; j <= p - 1; ++j)
    for (int i = 1; i <= m; ++i) {
      const int from = (j - 1) * m + i;
      const int to = j * m + i;
      const cmatrix prev = matrix_of(n, from, L2, dim);
      for (int a = 1; a <= d; ++a)
        for (int b = 1; b <= dim; ++b) {
          cplx sum{};
          for (int c = 1; c <= d; ++c) sum += B(a, c) * prev((p - 1) * d + c, b);
          polar24(sum, Irrep_Mod_Work(a, b, n, to, L2), Irrep_Phase_Work(a, b, n, to, L2));
        }
      for (int s = 1; s <= p - 1; ++s)
        for (int a = 1; a <= d; ++a)
          for (int b = 1; b <= dim; ++b) {
            Irrep_Mod_Work(s * d + a, b, n, to, L2) = Irrep_Mod_Work((s - 1) * d + a, b, n, from, L2);
            Irrep_Phase_Work(s * d + a, b, n, to, L2) = Irrep_Phase_Work((s - 1) * d + a, b, n, from, L2);
          }
      Char_Mod_Work(n, to, L2) = 0.0f;
      Char_Phase_Work(n, to, L2) = 0.0f;
    }
  return true;
}

// Y is the conjugate of X by g^(s-1): its characters on the tested positions
// are those of X on the conjugated elements, with the lattice phases.
bool conjugate_of(int X, int Y, int s, int d, int t, int m, const latx::barray1<int>& gk_gen_pos, int L) {
  const auto matches = [&](int i) {
    const int c = Conj_Index(s, i);
    if (std::fabs(Char_Mod_Work(X, c, L) - Char_Mod_Work(Y, i, L)) >= tol) return false;
    if (Char_Mod_Work(X, c, L) < tol) return true;
    float q = std::fmod(Char_Phase_Work(X, c, L) + 24.0f + static_cast<float>(Conj_Phase(s, i)), 24.0f);
    if (24.0f - q < tol) q = 0.0f;
    return std::fabs(q - Char_Phase_Work(Y, i, L)) < tol;
  };
  if (d == 1) {
    for (int a = 0; a <= t - 1; ++a)
      if (!matches(gk_gen_pos(a))) return false;
    return true;
  }
  for (int i = 1; i <= m; ++i)
    if (!matches(i)) return false;
  return true;
}

}  // namespace

float k_phase24(const vec3<float>& k, const latx::barray1<Seitz_Int_Type>& A, int a,
                const latx::barray1<Seitz_Int_Type>& B, int b) {
  float x = 0.0f;
  for (int i = 1; i <= 3; ++i) x += k[i - 1] * static_cast<float>(A(a)(i, 4) - B(b)(i, 4));
  x = std::fmod(x, 24.0f);
  if (x < 0.0f) x += 24.0f;
  return 24.0f - x < tol ? 0.0f : x;
}

// The angle comes from both parts at once: taken from the cosine alone it
// loses about sqrt of the precision near the real axis, and its sign would
// have to be guessed from the sine.
void polar24(std::complex<float> z, float& modulus, float& phase) {
  modulus = std::sqrt(z.real() * z.real() + z.imag() * z.imag());
  if (modulus == 0.0f) {
    phase = 0.0f;
    return;
  }
  phase = std::fmod(std::atan2(z.imag(), z.real()) / pi_12 + 24.0f, 24.0f);
  if (phase >= 24.0f) phase = 0.0f;
}

void little_group_irreps(const vec3<float>& k, const latx::barray1<int>& gk_gen_pos, int n_gen, int n_ops,
                         int has_generators, const latx::barray1<Seitz_Int_Type>& gk_reps, int& order, int& irrep_level,
                         latx::barray1<int>& n_irreps_level) {
  irrep_level = 1;
  n_irreps_level(1) = 1;
  Irrep_Dim_Work(1, 1) = 1;
  Char_Mod_Work(1, 1, 1) = 1.0f;
  Char_Phase_Work(1, 1, 1) = 0.0f;
  for (int i = 0; i <= 49; ++i) Work_Ops(i) = Seitz_Int_Type{};
  Irreps_Limits_Exceeded = false;
  order = 1;
  if (has_generators == 0) return;

  for (int t = 1; t <= n_gen; ++t) {
    const int L = irrep_level;
    const int L2 = 3 - L;
    n_irreps_level(L2) = 0;
    const Seitz_Int_Type g = gk_reps(gk_gen_pos(t));
    const int m = gk_gen_pos(t) - 1;
    order = t < n_gen ? gk_gen_pos(t + 1) - 1 : n_ops;
    const int p = order / m;
    Work_Ops(1) = seitz_inverse(g);
    for (int r = 1; r <= n_irreps_level(L); ++r) Irrep_Open(r) = true;

    if (p < 2 || p > 3 || m > 24) {
      // Not a step of index 2 or 3: the chain is outside what the construction handles.
      Irreps_Limits_Exceeded = true;
      return;
    }
    for (int s = 2; s <= p; ++s) {
      if (s == 3) {
        Work_Ops(0) = seitz_mul(Work_Ops(1), Work_Ops(1));
        Work_Ops(49) = seitz_mul(g, g);
      }
      for (int i = 1; i <= m; ++i) {
        if (s == 2) {
          Work_Ops(48) = seitz_mul(gk_reps(i), g);
          Work_Ops(47 - i) = seitz_mul(Work_Ops(1), Work_Ops(48));
        } else {
          Work_Ops(48) = seitz_mul(Work_Ops(0), gk_reps(i));
          Work_Ops(47 - i) = seitz_mul(Work_Ops(48), Work_Ops(49));
        }
      }
      for (int i = 1; i <= m; ++i) {
        const int c = position_of_rotation(Work_Ops(47 - i), gk_reps, m);
        if (c == 0) {
          Irreps_Limits_Exceeded = true;  // H is not normal in G_t
          return;
        }
        Conj_Index(s, i) = c;
        Conj_Phase(s, i) = static_cast<int>(std::lround(k_phase24(k, Work_Ops, 47 - i, gk_reps, c)));
      }
    }

    for (int X = 1; X <= n_irreps_level(L); ++X) {
      if (!Irrep_Open(X)) continue;
      const int d = Irrep_Dim_Work(X, L);
      Orbit_Irrep(0) = X;
      Orbit_Irrep(1) = Orbit_Irrep(2) = 0;
      for (int s = 2; s <= p; ++s)
        for (int Y = X; Y <= n_irreps_level(L); ++Y)
          if (Irrep_Dim_Work(Y, L) == d && conjugate_of(X, Y, s, d, t, m, gk_gen_pos, L)) {
            Irrep_Open(Y) = false;
            Orbit_Irrep(s - 1) = Y;
          }
      Work_Ops(50 - p) = seitz_mul(g, g);
      if (p == 3) Work_Ops(48) = seitz_mul(g, Work_Ops(47));
      const int k_pos = position_of_rotation(Work_Ops(48), gk_reps, m);
      if (k_pos == 0) {
        Irreps_Limits_Exceeded = true;
        return;
      }
      const float phi = k_phase24(k, Work_Ops, 48, gk_reps, k_pos);
      const bool done = Orbit_Irrep(1) == X ? d <= 3 && extend(X, d, m, p, k_pos, phi, t - 1, gk_gen_pos, L, L2)
                                            : induce(X, d, m, p, k_pos, phi, L, L2);
      if (!done) {
        Irreps_Limits_Exceeded = true;
        return;
      }
    }
    irrep_level = L2;
  }
  order = n_ops;
}

}  // namespace irreps_little_group
