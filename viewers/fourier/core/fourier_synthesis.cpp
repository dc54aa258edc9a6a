// The Fourier synthesis: the coefficients of the reflections for the kind of
// map, spread over the reciprocal lattice by the operators of the group and
// transformed on the grid, rho(x) = (scale/V) (F000 + sum_h F(h) exp(-2 pi i h.x)).
#include <cmath>
#include <new>
#include <numbers>

#include "fourier_run.h"
#include "latx_fft.h"
#include "latx_maps.h"
#include "latx_math_general.h"

namespace fourier_run {

namespace {

using latx_fft::cmpl_sp;

// The remainder of i by n from 0 to n - 1.
int wrap(int i, int n) { return ((i % n) + n) % n; }

// The map statistics of rho.
void map_statistics() {
  latx_maps::Density_Map_Statistics(run.rho, run.rho_max, run.rho_min, run.rho_mean, run.rho_sigma);
}

}  // namespace

// Covers every reflection read, before any cut: the limits on s and sigma and the division by the
// volume follow in calculate_density_map. With fo 12, fc 10 and phase 90, a difference map gets
// coef_a 0 and coef_b 2.
void compute_coefficients() {
  namespace mg = latx_math_general;
  for (int r = 1; r <= run.nref; ++r) {
    Fourier_Reflection& f = run.reflections(r);
    const float c = mg::cosd_sp(f.phase), s = mg::sind_sp(f.phase);
    switch (run.fourier_type) {
      case Fourier_Fobs: f.coef_a = f.weight * f.fo * c, f.coef_b = f.weight * f.fo * s; break;
      case Fourier_Fcal: f.coef_a = f.weight * f.fc * c, f.coef_b = f.weight * f.fc * s; break;
      case Fourier_Difference: f.coef_a = (f.fo - f.fc) * c, f.coef_b = (f.fo - f.fc) * s; break;
      case Patterson_Fobs: f.coef_a = f.fo * f.fo, f.coef_b = 0.0f; break;
      case Patterson_Fcal: f.coef_a = f.fc * f.fc, f.coef_b = 0.0f; break;
      default: f.coef_a = f.a, f.coef_b = f.b; break;
    }
  }
}

// The grid and the cell volume must be nonzero, as both are divisors here. A failure returns with
// run_error set and map_ready still false.
void calculate_density_map() {
  run.run_error = false;
  run.map_ready = false;
  run.nref_used = 0;
  const int nx = run.grid[0], ny = run.grid[1], nz = run.grid[2];
  run.map_limits = {0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f};
  run.grid_step = {1.0f / static_cast<float>(nx), 1.0f / static_cast<float>(ny), 1.0f / static_cast<float>(nz)};
  const float inverse_volume = 1.0f / run.cell.volume;
  compute_coefficients();
  try {
    run.rho.deallocate();
    run.rho.allocate(latx::bounds{1, nx}, latx::bounds{1, ny}, latx::bounds{1, nz});
  } catch (const std::bad_alloc&) {
    run.rho.deallocate();
    return run_failure("Allocating memory for RHO array");
  }
  latx::barray3<cmpl_sp> work;
  try {
    // Counted from 0, unlike rho, so that a wrapped h, k, l is itself the position in the array.
    work.allocate(latx::bounds{0, nx - 1}, latx::bounds{0, ny - 1}, latx::bounds{0, nz - 1});
  } catch (const std::bad_alloc&) {
    return run_failure("Allocating memory for Re[RHO]");
  }
  // A Patterson synthesis puts |F|^2 at every equivalent index: the squared
  // amplitude takes no phase from the operators' translations.
  const bool patterson = run.fourier_type == Patterson_Fobs || run.fourier_type == Patterson_Fcal;
  const auto& spg = run.spg;
  for (int r = 1; r <= run.nref; ++r) {
    const Fourier_Reflection& f = run.reflections(r);
    // Both limits on s are inclusive. With sigma_cut 3 and sigma 2, an fo of 5 is dropped and an
    // fo of 6 kept; the test uses fo for every kind of map.
    if (f.s < run.s_min || f.s > run.s_max || f.fo < run.sigma_cut * f.sigma) continue;
    ++run.nref_used;
    const float a = f.coef_a * inverse_volume, b = f.coef_b * inverse_volume;
    for (int k = 1; k <= spg.Multiplicity; ++k) {
      const auto& op = spg.SymOp(k);
      const auto& R = op.Rot_Mat;
      // The indices multiply the rotation from the left, as a row vector, so the sums run down its
      // columns. For -y, x-y, z the reflection 1 0 0 goes to 0 -1 0.
      const int h = f.h * R(1, 1) + f.k * R(2, 1) + f.l * R(3, 1);
      const int kk = f.h * R(1, 2) + f.k * R(2, 2) + f.l * R(3, 2);
      const int l = f.h * R(1, 3) + f.k * R(2, 3) + f.l * R(3, 3);
      cmpl_sp c(a, b);
      if (!patterson) {
        // The phase shift takes the indices before rotation. A translation of 1/2 along y with k =
        // 1 gives p = -pi, which reverses the sign of the coefficient.
        const float ht = static_cast<float>(f.h) * op.Transl[0] + static_cast<float>(f.k) * op.Transl[1] +
                         static_cast<float>(f.l) * op.Transl[2];
        const float p = static_cast<float>(-2.0 * std::numbers::pi * static_cast<double>(ht));
        const float cp = std::cos(p), sp = std::sin(p);
        c = cmpl_sp(a * cp - b * sp, a * sp + b * cp);
      }
      // Assigned, not added: operators that bring a reflection to the same index must not count it
      // twice. On 8 points, index -1 wraps to 7.
      work(wrap(h, nx), wrap(kk, ny), wrap(l, nz)) = c;
      // The conjugate at the opposite index makes the density real, which is why the real part
      // alone is kept below.
      work(wrap(-h, nx), wrap(-kk, ny), wrap(-l, nz)) = std::conj(c);
    }
  }
  int status = 0;
  latx_fft::Fft_3D(work, -1, status);
  if (status != 0)
    return run_failure("The FFT grid must be a power of two from 8 to 1048576 along each axis");
  // Multiplied as floats, because three long axes would overflow an int.
  const float points = static_cast<float>(nx) * static_cast<float>(ny) * static_cast<float>(nz);
  // F000 is added here and not through the transform. When the cuts leave no reflection the map is
  // zero throughout, whatever F000 is.
  const float offset = run.nref_used > 0 ? run.f000 * inverse_volume : 0.0f;
  for (int k = 1; k <= nz; ++k)
    for (int j = 1; j <= ny; ++j)
      for (int i = 1; i <= nx; ++i)
        run.rho(i, j, k) = run.nref_used > 0 ? run.scale * (offset + points * work(i - 1, j - 1, k - 1).real()) : 0.0f;
  work.deallocate();
  map_statistics();
  run.map_ready = true;
}

}  // namespace fourier_run
