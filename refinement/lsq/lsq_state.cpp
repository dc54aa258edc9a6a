#include "lsq_state.h"

#include <algorithm>
#include <cmath>

#include "lsq_blas.h"
#include "profile_arrays.h"
#include "work_arrays.h"

namespace lsq_state {

namespace {

// Observations gathered before they enter the matrix: column b of Block_Rows
// holds sqrt(w) d of observation b, Block_Rhs(b) sqrt(w) delta. A parameter
// that some observation of the block touches is marked in Touched.
constexpr int Block_Length = 128;
std::vector<double> Block_Rows;
std::vector<double> Block_Rhs;
std::vector<char> Touched;
int Block_Count = 0;
// Work of the compressed update: the touched parameters (zero-based), their rows and their product.
std::vector<int> Touched_List;
std::vector<double> Packed_Rows;
std::vector<double> Packed_Product;
std::vector<double> Packed_Vector;

double& element(int j, int k) {
  return Normal_Matrix[static_cast<std::size_t>(k - 1) * Normal_Size + (j - 1)];
}

// The matrix gains w x x^T directly (a negative weight cannot enter a block of sqrt(w) rows).
template <class T>
void add_direct(double w, double delta, std::span<const T> deriv) {
  std::vector<double> x(static_cast<std::size_t>(Normal_Size));
  for (int j = 0; j < Normal_Size; ++j) x[j] = j < static_cast<int>(deriv.size()) ? deriv[j] : 0.0;
  const int n = Normal_Size, one = 1;
  profile_arrays::Blas_On_Calling_Thread();
  dsyr_("U", &n, &w, x.data(), &one, Normal_Matrix.data(), &n, 1);
  for (int j = 0; j < n; ++j) Normal_Vector[j] += w * x[j] * delta;
}

template <class T>
void add_observation(double w, double delta, std::span<const T> deriv) {
  if (Normal_Size <= 0 || w == 0.0) return;
  if (w < 0.0) {
    add_direct(w, delta, deriv);
    return;
  }
  if (Block_Rows.empty()) {  // the first observation of the cycle to go through a block
    Block_Rows.assign(static_cast<std::size_t>(Normal_Size) * Block_Length, 0.0);
    Block_Rhs.assign(Block_Length, 0.0);
    Touched.assign(static_cast<std::size_t>(Normal_Size), 0);
  }
  const double s = std::sqrt(w);
  double* row = Block_Rows.data() + static_cast<std::size_t>(Block_Count) * Normal_Size;
  const int m = std::min(Normal_Size, static_cast<int>(deriv.size()));
  for (int j = 0; j < m; ++j) {
    const double d = deriv[j];
    row[j] = s * d;
    if (d != 0.0) Touched[j] = 1;
  }
  std::fill(row + m, row + Normal_Size, 0.0);
  Block_Rhs[Block_Count] = s * delta;
  if (++Block_Count == Block_Length) Flush_Observations();
}

}  // namespace

void init_err_lsq() {
  err_lsq = false;
  err_lsq_mess.clear();
}

void Begin_Normal_Equations(int npar) {
  Normal_Size = std::max(npar, 0);
  const std::size_t n = static_cast<std::size_t>(Normal_Size);
  Normal_Matrix.assign(n * n, 0.0);
  Normal_Vector.assign(n, 0.0);
  // The block is made at the first observation that needs it: most runs
  // bring their points in through the profile routines' own blocks.
  Block_Rows.clear();
  Block_Rhs.clear();
  Touched.clear();
  Block_Count = 0;
}

void Add_Observation(double w, double delta, std::span<const float> deriv) { add_observation(w, delta, deriv); }

void Add_Observation(double w, double delta, std::span<const double> deriv) { add_observation(w, delta, deriv); }

void Add_Matrix_Element(int j, int k, double value) {
  if (j < 1 || k < 1 || j > Normal_Size || k > Normal_Size) return;
  if (j > k) std::swap(j, k);
  element(j, k) += value;
}

void Add_Vector_Element(int j, double value) {
  if (j < 1 || j > Normal_Size) return;
  Normal_Vector[j - 1] += value;
}

void Flush_Observations() {
  if (Block_Count == 0) return;
  const int n = Normal_Size, k = Block_Count, one = 1;
  const double unit = 1.0;
  Touched_List.clear();
  for (int j = 0; j < n; ++j)
    if (Touched[j]) Touched_List.push_back(j);
  const int t = static_cast<int>(Touched_List.size());
  profile_arrays::Blas_On_Calling_Thread();
  if (t > 0 && 4 * t >= 3 * n) {
    // Dense block: one update of the whole matrix.
    dsyrk_("U", "N", &n, &k, &unit, Block_Rows.data(), &n, &unit, Normal_Matrix.data(), &n, 1, 1);
    dgemv_("N", &n, &k, &unit, Block_Rows.data(), &n, Block_Rhs.data(), &one, &unit, Normal_Vector.data(), &one, 1);
  } else if (t > 0) {
    // Sparse block: the update over the touched parameters only, added back into place.
    Packed_Rows.resize(static_cast<std::size_t>(t) * k);
    for (int b = 0; b < k; ++b) {
      const double* row = Block_Rows.data() + static_cast<std::size_t>(b) * n;
      double* packed = Packed_Rows.data() + static_cast<std::size_t>(b) * t;
      for (int a = 0; a < t; ++a) packed[a] = row[Touched_List[a]];
    }
    const double zero = 0.0;
    Packed_Product.resize(static_cast<std::size_t>(t) * t);
    Packed_Vector.resize(static_cast<std::size_t>(t));
    dsyrk_("U", "N", &t, &k, &unit, Packed_Rows.data(), &t, &zero, Packed_Product.data(), &t, 1, 1);
    dgemv_("N", &t, &k, &unit, Packed_Rows.data(), &t, Block_Rhs.data(), &one, &zero, Packed_Vector.data(), &one, 1);
    for (int b = 0; b < t; ++b) {
      const int col = Touched_List[b];
      double* target = Normal_Matrix.data() + static_cast<std::size_t>(col) * n;
      const double* source = Packed_Product.data() + static_cast<std::size_t>(b) * t;
      for (int a = 0; a <= b; ++a) target[Touched_List[a]] += source[a];
      Normal_Vector[col] += Packed_Vector[b];
    }
  }
  for (int j : Touched_List) Touched[j] = 0;
  Block_Count = 0;
}

void Absorb_Work_Equations() {
  using work_arrays::RJAC;
  using work_arrays::VX;
  if (Normal_Size > 0) profile_arrays::Absorb_Normal_Equations(Normal_Matrix.data(), Normal_Size, Normal_Vector.data());
  if (!RJAC.allocated() || !VX.allocated()) return;
  const int n = std::min({Normal_Size, RJAC.extent(1), RJAC.extent(2), VX.extent(1)});
  for (int k = 1; k <= n; ++k) {
    float* column = &RJAC(1, k);
    double* target = Normal_Matrix.data() + static_cast<std::size_t>(k - 1) * Normal_Size;
    for (int j = 0; j < k; ++j) {
      target[j] += column[j];
      column[j] = 0.0f;
    }
    Normal_Vector[k - 1] += VX(k);
    VX(k) = 0.0f;
  }
}

double Normal_Element(int j, int k) {
  Flush_Observations();
  if (j > k) std::swap(j, k);
  return element(j, k);
}

}  // namespace lsq_state
