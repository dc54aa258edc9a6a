// The further operations on one pattern and one phase (the context cur_*):
// the update of G(r) from the stored pair codes, the pair displacement
// tensors, a sum of Gaussians from distance tables, and the sine Fourier
// transform of Q-space data into an observed G(r).
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "latx_math_general.h"
#include "radiog_pdf.h"
#include "radiog_pdf_internal.h"
#include "radiog_text.h"
#include "runtime_format.h"
#include "runtime_system.h"

namespace radiog_pdf {

namespace {

namespace m3 = latx_math_3d;
using detail::nint;

}  // namespace

// Computes G(r) curves on the r grid of cur_pattern, as sums of Gaussians over atom pairs into
// gcalc or as a transform of measured data into gobs. update_pdf takes the pairs from the codes in
// Pairs_PDF, their tensors and amplitudes from cur_pairs, and positions from the current cell and
// atoms. The tensors of set_pair_displacements and the amplitudes must therefore be in cur_pairs
// before it runs. sum_gaussians needs no codes, since it is given distances and widths.
void gaussian_profile(std::span<const float> x, float fwhm, latx::barray1<float>& result) {
  result = pair_gaussian(x, fwhm);
}

// Adds the U of both atoms and forms G N U N G, with N the reciprocal lengths, so that update_pdf
// can apply it to fractional vectors. In a cubic cell of edge 4 with a summed U of 0.01, P11 is
// 0.16; a pair 2 long along a has v / d = 0.25, which gives back 0.16 x 0.0625 = 0.01. The order
// 11, 22, 33, 12, 13, 23 must match the one read there.
void set_pair_displacements(const Atom_List_Type& asym, const Cell_Type& cell, Pair_Table_Type& pairs) {
  m3::mat3<float> N{};
  for (int k = 1; k <= 3; ++k) N(k, k) = cell.rec_lengths[static_cast<std::size_t>(k - 1)];
  for (int i = 1; i <= asym.natoms; ++i)
    for (int j = i; j <= asym.natoms; ++j) {
      const int k = pairs.pair_index(i, j);
      std::array<float, 6> u{};
      for (std::size_t e = 0; e < 6; ++e) u[e] = asym.atoms(i).u[e] + asym.atoms(j).u[e];
      const m3::mat3<float> U{{u[0], u[3], u[4], u[3], u[1], u[5], u[4], u[5], u[2]}};
      const m3::mat3<float> P = m3::matmul(m3::matmul(cell.GD, m3::matmul(m3::matmul(N, U), N)), cell.GD);
      const float par[6] = {P(1, 1), P(2, 2), P(3, 3), P(1, 2), P(1, 3), P(2, 3)};
      for (int e = 1; e <= 6; ++e) pairs.pair_par(e, k) = par[e - 1];
    }
}

void update_pdf() {
  const double t0 = runtime_system::cpu_time();
  PDF_Pattern& pat = cur_pattern;
  const PDF_Phase& ph = cur_phase;
  // The pairs are added to gcalc below, so the previous curve has to go first.
  for (int p = 1; p <= pat.npoints; ++p) pat.gcalc(p) = 0.0f;
  for (int k = 1; k <= ph.npair_kinds && k <= Pairs_PDF.nkinds; ++k) {
    const Pair_Kind_Histogram& h = Pairs_PDF.kinds(k);
    const float P11 = cur_pairs.pair_par(1, k), P22 = cur_pairs.pair_par(2, k), P33 = cur_pairs.pair_par(3, k),
                P12 = cur_pairs.pair_par(4, k), P13 = cur_pairs.pair_par(5, k), P23 = cur_pairs.pair_par(6, k);
    for (int m = 1; m <= h.ndist; ++m) {
      const radiog_text::Pair_Code_Fields f = radiog_text::unpack_pair_code(h.codes(m));
      const m3::vec3<float>& xj = cur_sc_atoms.atoms(f.jat).x;
      const m3::vec3<float> xi = detail::centre_position(cur_atoms.atoms(f.iat).x, ph.supcel);
      const m3::vec3<float> v{translations(1, f.itr) + xj[0] - xi[0], translations(2, f.itr) + xj[1] - xi[1],
                              translations(3, f.itr) + xj[2] - xi[2]};
      const m3::vec3<float> c = m3::matmul(cur_cell.Cr_Orth_cel, v);
      // The distance is worked out anew, so changed positions and cell edges take effect. The list
      // of pairs stays as stored: none is added that a change brings into range.
      const float d = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
      const float u1 = v[0] / d, u2 = v[1] / d, u3 = v[2] / d;
      const float s2 = P11 * u1 * u1 + P22 * u2 * u2 + P33 * u3 * u3 + 2.0f * (P12 * u1 * u2 + P13 * u1 * u3 + P23 * u2 * u3);
      // delta1 and delta2 narrow close pairs and qbroad widens distant ones. With delta2 = 2, d =
      // 2 and the others 0, F is 0.5 and sigma falls by a factor of 0.707.
      const float F = 1.0f - ph.delta1 / d - ph.delta2 / (d * d) + pat.qbroad * pat.qbroad * d * d;
      // A negative value has no square root, and the NaN would spread over gcalc; such a pair adds
      // nothing.
      if (s2 < 0.0f || F < 0.0f) continue;
      const float sigma = std::sqrt(s2 * F);
      // 2.35482 turns sigma into a full width at half maximum; up to rcut the width is also scaled
      // by sratio.
      const float H = detail::resolved_pair_width(d <= ph.rcut ? sigma * (ph.sratio * 2.35482f) : sigma * 2.35482f);
      // Points up to 2.12 H from the peak, about 5 sigma, are summed. With rmin 1, dr 0.01, d 2
      // and H 0.1 they are 80 to 122. A peak wholly off the grid gives i1 > i2 and an empty loop.
      const int i1 = std::max(nint(((d - 2.12f * H) - pat.rmin) / pat.dr + 1.0f), 1);
      const int i2 = std::min(nint(((d + 2.12f * H) - pat.rmin) / pat.dr + 1.0f), pat.npoints);
      const float a = static_cast<float>(f.fourth) * cur_pairs.amp(k);
      for (int p = i1; p <= i2; ++p) pat.gcalc(p) += a * detail::unit_gaussian(pat.r(p) - d, H);
    }
  }
  // 32 super-cell atoms in a 2 x 2 x 2 super-cell give 4 centres.
  const float n = detail::centre_count(cur_sc_atoms.natoms, ph.supcel);
  const double four_pi = 4.0 * std::numbers::pi;
  for (int p = 1; p <= pat.npoints; ++p) {
    const float density = (pat.gcalc(p) / n) / pat.r(p);
    // The baseline of the mean density comes off before the scale, so scalef acts on both terms,
    // as does the damping that follows.
    pat.gcalc(p) = static_cast<float>((density - four_pi * ph.rho0 * pat.r(p)) * pat.scalef);
  }
  if (pat.qdamp > 0.0f)
    for (int p = 1; p <= pat.npoints; ++p) {
      // With qdamp 0.05 and r = 20, q is 1 and the curve is multiplied by 0.607.
      const float q = pat.qdamp * pat.r(p);
      pat.gcalc(p) *= std::exp(-0.5f * q * q);
    }
  if (pat.termination) detail::apply_termination(pat);
  detail::console(detail::cpu_time_line(" => CPU-time used to update PDF: ", runtime_system::cpu_time() - t0));
}

// Adds to gcalc without clearing or normalising it, so the caller sets the starting curve. Column
// k is a pair kind, of which the first ndist(k) rows are used.
void sum_gaussians(const latx::barray2<float>& rij, const latx::barray2<float>& fwhm, const latx::barray1<float>& amp,
                   const latx::barray2<int>& mult, const latx::barray1<int>& ndist) {
  const double t0 = runtime_system::cpu_time();
  PDF_Pattern& pat = cur_pattern;
  const std::span<const float> r(pat.r.data(), static_cast<std::size_t>(pat.npoints));
  for (int k = 1; k <= rij.extent(2); ++k)
    for (int m = 1; m <= ndist(k); ++m) {
      const float R = rij(m, k), H = detail::resolved_pair_width(fwhm(m, k)), a = static_cast<float>(mult(m, k)) * amp(k);
      const int i1 = std::max(latx_math_general::locate_r(r, pat.npoints, R - 5.0f * H), 1);
      const int i2 = std::min(latx_math_general::locate_r(r, pat.npoints, R + 5.0f * H), pat.npoints);
      for (int p = i1; p <= i2; ++p) pat.gcalc(p) += a * detail::unit_gaussian(pat.r(p) - R, H);
    }
  if (cur_phase.debug) {
    float factor = 1.0f;
    std::string unit(8, ' ');
    const float dt = static_cast<float>(runtime_system::cpu_time() - t0);
    cpu_time_units(dt, factor, unit);
    detail::console(runtime_format::list_directed(" => CPU-time used to calculate all gaussians: ", dt * factor, unit));
  }
}

latx::barray2<float> outer_product(std::span<const float> a, std::span<const float> b) {
  latx::barray2<float> p(static_cast<int>(a.size()), static_cast<int>(b.size()));
  for (std::size_t i = 0; i < a.size(); ++i)
    for (std::size_t j = 0; j < b.size(); ++j) p(static_cast<int>(i) + 1, static_cast<int>(j) + 1) = a[i] * b[j];
  return p;
}

namespace {

// The sine transform G(r) = (2 / pi) sum_i Q_i dQ y_i sin(Q_i r) W(Q_i, r);
// products_by_matrix chooses how the Q r products are formed.
void sine_transform(const latx::barray2<float>& data, bool products_by_matrix) {
  const double t0 = runtime_system::cpu_time();
  detail::console(" => Fourier transforming the data... please be patient!");
  PDF_Pattern& pat = cur_pattern;
  const int n = data.extent(1), np = pat.npoints;
  const int r0 = data.lbound(1), c0 = data.lbound(2);
  std::vector<float> q(static_cast<std::size_t>(n)), r(static_cast<std::size_t>(np));
  for (int i = 0; i < n; ++i) q[static_cast<std::size_t>(i)] = data(r0 + i, c0);
  for (int p = 0; p < np; ++p) r[static_cast<std::size_t>(p)] = pat.r(p + 1);
  // The step of the first two rows serves for the whole sum, so Q must be evenly spaced. A single
  // row gives a step of 0 and a gobs of zeros.
  const float dq = n >= 2 ? data(r0 + 1, c0) - data(r0, c0) : 0.0f;
  // The last Q stands in for a missing qmax and stays in cur_pattern after the call.
  if (pat.termination && pat.qmax < 0.1f && n >= 1) pat.qmax = q.back();
  const auto product = [&](std::span<const float> row) {
    if (!products_by_matrix) return outer_product(q, row);
    latx::barray2<float> m(n, np);
    for (int i = 1; i <= n; ++i)
      for (int p = 1; p <= np; ++p) m(i, p) = q[static_cast<std::size_t>(i - 1)] * row[static_cast<std::size_t>(p - 1)];
    return m;
  };
  latx::barray2<float> W(n, np);
  W.fill(1.0f);
  if (pat.modif_on && n >= 1) {
    const float lambda = static_cast<float>(2.0 * std::numbers::pi / q.back());
    std::vector<float> delta(static_cast<std::size_t>(np));
    for (int p = 0; p < np; ++p) {
      const float x = r[static_cast<std::size_t>(p)] - pat.modif[2];
      delta[static_cast<std::size_t>(p)] = lambda * (1.0f - pat.modif[0] * std::exp(-2.7725887f * x * x / pat.modif[1]));
    }
    const latx::barray2<float> X = product(delta);
    for (int i = 1; i <= n; ++i)
      for (int p = 1; p <= np; ++p) {
        const float x = X(i, p);
        // At x = 0 the formula is 0 / 0, and its limit 1 is used instead.
        W(i, p) = x == 0.0f ? 1.0f : (3.0f / (x * x * x)) * (std::sin(x) - x * std::cos(x));
      }
  }
  const latx::barray2<float> QR = product(r);
  for (int p = 1; p <= np; ++p) {
    float g = 0.0f;
    for (int i = 1; i <= n; ++i)
      g += q[static_cast<std::size_t>(i - 1)] * dq * data(r0 + i - 1, c0 + 1) * std::sin(QR(i, p)) * W(i, p);
    pat.gobs(p) = static_cast<float>(static_cast<double>(g * 2.0f) / std::numbers::pi);
  }
  detail::console(detail::cpu_time_line(" => CPU-time used to calculate FT: ", runtime_system::cpu_time() - t0));
}

}  // namespace

// Both entries give the same gobs; they differ in how the Q r products are formed.
void fourier_data(const latx::barray2<float>& data) { sine_transform(data, false); }
void fourier_data_mm(const latx::barray2<float>& data) { sine_transform(data, true); }

}  // namespace radiog_pdf
