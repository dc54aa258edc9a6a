// G(r) of a phase as a sum of unit-area Gaussians over the pairs made of an
// asymmetric-unit atom and a super-cell atom shifted by lattice translations,
// normalised, damped and, for a finite Q range, filtered; and the pair
// histogram that codes every accepted pair and groups the distances of each kind.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "latx_fft.h"
#include "latx_math_general.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "radiog_pdf.h"
#include "radiog_pdf_internal.h"
#include "runtime_system.h"
#include "runtime_units.h"

namespace radiog_pdf {

namespace {

namespace m3 = latx_math_3d;
using detail::nint;

// Gives the squared length, so range tests can compare squares and take a root just for accepted
// pairs.
float norm2(const m3::vec3<float>& c) { return c[0] * c[0] + c[1] * c[1] + c[2] * c[2]; }

// T = GD (N U N) GD with N = diag(a*, b*, c*): the tensor that projected on a
// fractional vector divided by its length gives the mean-square displacement.
m3::mat3<float> pair_tensor(const std::array<float, 6>& u, const Cell_Type& cell) {
  // The six values come in the order U11, U22, U33, U12, U13, U23, so u[3] fills elements (1,2)
  // and (2,1). Another order would still give a symmetric matrix, with the wrong displacements.
  const m3::mat3<float> U{{u[0], u[3], u[4], u[3], u[1], u[5], u[4], u[5], u[2]}};
  m3::mat3<float> N{};
  for (int k = 1; k <= 3; ++k) N(k, k) = cell.rec_lengths[static_cast<std::size_t>(k - 1)];
  return m3::matmul(m3::matmul(cell.GD, m3::matmul(m3::matmul(N, U), N)), cell.GD);
}

// Evaluates u T u. The vector must already be divided by its Cartesian length, or the result
// scales with the square of the distance. A tensor that is not positive definite can give a
// negative value, which compute_pdf skips.
float project(const m3::mat3<float>& T, const m3::vec3<float>& u) {
  float s = 0.0f;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) s += u[static_cast<std::size_t>(i - 1)] * T(i, j) * u[static_cast<std::size_t>(j - 1)];
  return s;
}

// The longest body diagonal of the cell and the index bounds na, nb, nc of
// the translation search up to rmax.
struct Translation_Box {
  float diagonal = 0.0f;
  // Kept as doubles so that the size of a search can be judged even when the bounds are too large
  // for an int; build_translation_list converts them and needs them to fit.
  double na = 0.0, nb = 0.0, nc = 0.0;
};

Translation_Box translation_box(const Cell_Type& cell, float rmax) {
  Translation_Box box;
  // The eight corner directions come in opposite pairs of equal length, so four are enough. Two
  // points of one cell are never further apart than the longest of them.
  for (const m3::vec3<float>& v : {m3::vec3<float>{1, 1, 1}, {-1, 1, 1}, {1, -1, 1}, {1, 1, -1}})
    box.diagonal = std::max(box.diagonal, std::sqrt(norm2(m3::matmul(cell.Cr_Orth_cel, v))));
  // The range grows by that diagonal because a lattice vector can be longer than the pair distance
  // it leads to. For a cubic cell of 5 A and rmax 20, the diagonal is 8.66, hi is 28.66 and each
  // bound is round(5.73) = 6.
  const float hi = rmax + box.diagonal;
  box.na = std::round(static_cast<double>(hi / cell.lengths[0]));
  box.nb = std::round(static_cast<double>(hi / cell.lengths[1]));
  box.nc = std::round(static_cast<double>(hi / cell.lengths[2]));
  return box;
}

// The low-pass filter of a finite Q range: frequencies beyond qmax removed.
void termination_filter(PDF_Pattern& pattern) {
  const int np = pattern.npoints;
  // G(r) is followed by np - 1 zeros, so that in the periodic transform its high-r end does not
  // run straight on into its low-r start.
  const int mp = 2 * np - 1;
  latx_fft::fft_array<1> a;
  a.shape = {mp};
  a.values.assign(static_cast<std::size_t>(mp), {0.0f, 0.0f});
  for (int k = 1; k <= np; ++k) a.values[static_cast<std::size_t>(k - 1)] = {pattern.gcalc(k), 0.0f};
  const float x = pattern.qmax * pattern.dr * static_cast<float>(mp);
  // Element k of the transform belongs to Q = 2 pi (k - 1) / (mp dr). With np = 1000, dr = 0.02
  // and qmax = 20, x is 799.6 and nq is 128.
  const int nq = static_cast<int>(std::ceil(static_cast<double>(x) / (2.0 * std::numbers::pi)));
  latx_fft::fft_array<1> f = latx_fft::Fft_Array1(a);
  // Zeroes a block that is symmetric in positive and negative frequency, which keeps the filtered
  // curve real; in the example it is elements 128 to 1873 of 1999. When nq exceeds np the grid
  // holds no frequency that high and nothing is removed.
  if (2 * np - 2 * nq + 1 >= 0)
    for (int k = std::max(nq, 1); k <= std::min(2 * np - nq + 1, mp); ++k) f.values[static_cast<std::size_t>(k - 1)] = 0.0f;
  const latx_fft::fft_array<1> back = latx_fft::Fft_Array1(f, std::nullopt, true);
  for (int k = 1; k <= np; ++k) pattern.gcalc(k) = back.values[static_cast<std::size_t>(k - 1)].real();
}

// Says, for each pair kind, how many of its pairs were given the narrowest width.
void note_narrow_pairs(const Pair_Table_Type& table, const std::vector<int>& narrow_pairs) {
  // Slot 0 is passed over because pair kinds count from 1.
  for (std::size_t kind = 1; kind < narrow_pairs.size(); ++kind) {
    if (narrow_pairs[kind] == 0) continue;
    const std::string note = runtime_format::format_line(
        "(A,I0,A,A,A,F6.4,A)", " => Note: ", narrow_pairs[kind], " pairs ",
        latx_string_utilities::trim(table.label(static_cast<int>(kind))), " are narrower than ",
        detail::narrowest_pair_width,
        " A (no displacement along the pair, or a width factor near 0): G(r) gives them that width");
    detail::console(note);
    detail::listing(note);
  }
}

}  // namespace

namespace detail {

// Makes the filter, which is local to this source, callable from the other sources of the module.
void apply_termination(PDF_Pattern& pattern) { termination_filter(pattern); }

}  // namespace detail

latx::barray1<float> pair_gaussian(std::span<const float> x, float fwhm) {
  latx::barray1<float> g(static_cast<int>(x.size()));
  for (std::size_t k = 0; k < x.size(); ++k) g(static_cast<int>(k) + 1) = detail::unit_gaussian(x[k], fwhm);
  return g;
}

double translation_search_size(const Cell_Type& cell, float rmax) {
  const Translation_Box box = translation_box(cell, rmax);
  // Each index runs from -(n + 2) to n + 2, which is 2n + 5 values. Bounds of 6 give 17 x 17 x 17
  // = 4913 vectors. This must change together with the loops of build_translation_list.
  return (2.0 * box.na + 5.0) * (2.0 * box.nb + 5.0) * (2.0 * box.nc + 5.0);
}

std::string pair_search_refusal(int iph, const PDF_Pattern& pattern) {
  const Cell_Type& cell = cells(iph);
  const double vectors = translation_search_size(cell, pattern.rmax);
  // Counts one trial per lattice vector, asymmetric atom and super-cell atom, as the loops of
  // compute_pdf do: 4913 vectors with 4 and 32 atoms make 628864 trials.
  const double pairs = vectors * atoms(iph).natoms * sc_atoms(iph).natoms;
  // A cell length of 0 makes the count infinite or not a number, and such a job is refused too.
  if (std::isfinite(pairs) && pairs <= Max_Pair_Search) return {};
  return runtime_format::format_line("(A,F8.2,A,3ES12.4,A,ES9.2,A,ES9.2,A)", "The pairs up to r =", pattern.rmax,
                                     " A in the cell", cell.lengths[0], cell.lengths[1], cell.lengths[2],
                                     " need", pairs, " trials, more than the", Max_Pair_Search,
                                     " that can be made: reduce PDF_RANGE or SUPCEL, or check the cell");
}

void build_translation_list(const Cell_Type& cell, float rmin, float rmax, int& n, latx::barray2<float>& list) {
  const Translation_Box box = translation_box(cell, rmax);
  // The lower limit of at least 0.1 keeps the zero vector out of the loops below. It is entered
  // beforehand instead, so it is listed exactly once, whatever rmin is.
  const float lo = std::max(rmin - box.diagonal, 0.1f), hi = rmax + box.diagonal;
  const int na = static_cast<int>(box.na), nb = static_cast<int>(box.nb), nc = static_cast<int>(box.nc);
  std::vector<m3::vec3<float>> vectors{{0, 0, 0}};
  std::vector<float> length2{0.0f};
  for (int ka = -(na + 2); ka <= na + 2; ++ka)
    for (int kb = -(nb + 2); kb <= nb + 2; ++kb)
      for (int kc = -(nc + 2); kc <= nc + 2; ++kc) {
        const m3::vec3<float> t{static_cast<float>(ka), static_cast<float>(kb), static_cast<float>(kc)};
        const float l2 = norm2(m3::matmul(cell.Cr_Orth_cel, t));
        if (l2 >= lo * lo && l2 <= hi * hi) {
          vectors.push_back(t);
          length2.push_back(l2);
        }
      }
  n = static_cast<int>(vectors.size());
  std::vector<int> index(vectors.size());
  // The sorted position becomes the number t of a vector, which the pair codes store. Codes can
  // therefore be read only against the list they were made with.
  latx_math_general::sort_r(length2, n, index);
  list = latx::barray2<float>(3, n);
  for (int k = 1; k <= n; ++k)
    for (int c = 1; c <= 3; ++c) list(c, k) = vectors[static_cast<std::size_t>(index[static_cast<std::size_t>(k - 1)] - 1)][static_cast<std::size_t>(c - 1)];
}

// Replaces gcalc with the curve of this phase alone, and also overwrites the shared translations,
// ntrans and Pairs_PDF. The point arrays, the super-cell atoms and the pair table must be ready
// beforehand.
void compute_pdf(int ipat, int iph, PDF_Pattern& pattern) {
  const double t0 = runtime_system::cpu_time();
  const int np = pattern.npoints;
  // B is the damping factor, which stays 1 when qdamp is not positive, and C collects the weighted
  // Gaussians. With qdamp 0.05 at r = 20, q is 1 and B is 0.607.
  std::vector<float> B(static_cast<std::size_t>(np), 1.0f), C(static_cast<std::size_t>(np), 0.0f);
  if (pattern.qdamp > 0.0f)
    for (int k = 1; k <= np; ++k) {
      const float q = pattern.qdamp * pattern.r(k);
      B[static_cast<std::size_t>(k - 1)] = std::exp(-(q * q) / 2.0f);
    }
  // The extra 0.5 A on both sides lets peaks centred just outside the grid add their tails. The
  // floor of 0.1 excludes an atom paired with itself, whose distance 0 would be a divisor below.
  const float lo = std::max(pattern.rmin - 0.5f, 0.1f), hi = pattern.rmax + 0.5f;
  const float r_lo2 = lo * lo, r_hi2 = hi * hi;
  for (int k = 1; k <= np; ++k) pattern.gcalc(k) = 0.0f;

  const PDF_Phase& ph = phases(iph);
  const Cell_Type& cell = cells(iph);
  const Atom_List_Type& asym = atoms(iph);
  const Atom_List_Type& sc = sc_atoms(iph);
  const Pair_Table_Type& table = pair_tables(ipat, iph);
  const float M = static_cast<float>(spgs(iph).Multiplicity);
  build_translation_list(cell, pattern.rmin, pattern.rmax, ntrans, translations);

  Pair_List pairs;
  std::vector<int> narrow_pairs(static_cast<std::size_t>(std::max(table.amp.extent(1), 0)) + 1, 0);

  for (int i = 1; i <= asym.natoms; ++i) {
    const latx_atoms::Atom_Record_Type& ai = asym.atoms(i);
    const float mi = static_cast<float>(ai.site_mult);
    // Takes the factor mi / M out of the stored occupancy: with M = 192, mi = 4 and occ =
    // 0.0208333, fi is 1.
    const float fi = ai.occ / (mi / M);
    const m3::vec3<float> xi = detail::centre_position(ai.x, ph.supcel);
    for (int j = 1; j <= sc.natoms; ++j) {
      const latx_atoms::Atom_Record_Type& aj = sc.atoms(j);
      const int p = aj.aux_index[0];
      if (p < 1 || p > asym.natoms) continue;  // an atom of no known parent has no pair kind
      const int kind = table.pair_index(p, i);
      const float w = mi * fi * table.amp(kind) * aj.occ;
      const bool isotropic = ai.thermal_kind.starts_with("isotr") && aj.thermal_kind.starts_with("isotr");
      m3::mat3<float> T{};
      if (!isotropic) {
        std::array<float, 6> u{};
        // A pair with one anisotropic atom also comes here, so the u values of its isotropic
        // partner must be filled in as well.
        for (std::size_t e = 0; e < 6; ++e) u[e] = ai.u[e] + aj.u[e];
        T = pair_tensor(u, cell);
      }
      for (int t = 1; t <= ntrans; ++t) {
        const m3::vec3<float> v{translations(1, t) - xi[0] + aj.x[0], translations(2, t) - xi[1] + aj.x[1],
                                translations(3, t) - xi[2] + aj.x[2]};
        const float d2 = norm2(m3::matmul(cell.Cr_Orth_cel, v));
        if (d2 < r_lo2 || d2 > r_hi2) continue;
        const float d = std::sqrt(d2);
        // Both branches give the mean-square displacement along the pair. Two atoms with biso 0.5
        // give 0.01267, hence a width H of 0.265 A when F is 1.
        const float s2 = isotropic ? 0.012665148f * (ai.biso + aj.biso)
                                   : project(T, {v[0] / d, v[1] / d, v[2] / d});
        if (s2 < 0.0f) continue;
        // The delta terms narrow close pairs and qbroad widens distant ones. With delta2 = 2
        // alone, d = 2.5 gives F = 1 - 2 / 6.25 = 0.68, and a width of 0.265 becomes 0.219.
        const float F = 1.0f + pattern.qbroad * pattern.qbroad * d2 - ph.delta1 / d - ph.delta2 / d2;
        if (F < 0.0f) continue;
        float H = 2.35482f * std::sqrt(s2 * F);
        if (d < ph.rcut) H *= ph.sratio;
        // A width of 0 would be a divisor in the Gaussian. The count per kind feeds the note
        // printed after the loops.
        if (H < detail::narrowest_pair_width) {
          ++narrow_pairs[static_cast<std::size_t>(kind)];
          H = detail::narrowest_pair_width;
        }
        // The steps of r that the pair's peak spans, kept within the pattern before they are counted.
        const auto step = [&](float x) { return nint(std::clamp(x, 0.0f, static_cast<float>(np) + 1.0f)); };
        // At 2.12 H from its centre the Gaussian has dropped to about 4e-6 of its height. With
        // rmin = 1, dr = 0.01, d = 2.5 and H = 0.2, the points run from 109 to 193. A peak wholly
        // off the grid gives i1 > i2 and adds nothing.
        const int i1 = std::max(step(1.0f + (d - pattern.rmin - 2.12f * H) / pattern.dr), 1);
        const int i2 = std::min(step(1.0f + (d - pattern.rmin + 2.12f * H) / pattern.dr), np);
        for (int k = i1; k <= i2; ++k)
          C[static_cast<std::size_t>(k - 1)] += w * detail::unit_gaussian(pattern.r(k) - d, H);
        // The seven columns must grow together, since a pair is one row across them. Pairs in the
        // 0.5 A margins are recorded too, even if their peak reaches no grid point.
        pairs.dist.push_back(d);
        pairs.mult.push_back(ai.site_mult);
        pairs.fwhm.push_back(H);
        pairs.kind.push_back(kind);
        pairs.iat.push_back(i);
        pairs.jat.push_back(j);
        pairs.itr.push_back(t);
      }
    }
  }

  note_narrow_pairs(table, narrow_pairs);

  const float nsc = detail::centre_count(sc.natoms, ph.supcel);
  const double four_pi = 4.0 * std::numbers::pi;
  for (int k = 1; k <= np; ++k) {
    const float r = pattern.r(k);
    // Division by r requires a grid without r = 0.
    const float density = C[static_cast<std::size_t>(k - 1)] / nsc / r;
    const float factor = B[static_cast<std::size_t>(k - 1)] * pattern.scalef * ph.xfract;
    // The average-density line is subtracted before damping and scaling, so both terms get the
    // same factor. Where no peak reaches, rho0 = 0.05 at r = 2 gives -1.257 times that factor.
    pattern.gcalc(k) = static_cast<float>((density - four_pi * ph.rho0 * r) * factor);
  }
  // The filter comes last because it has to act on the complete, damped curve.
  if (pattern.termination) termination_filter(pattern);

  const double t1 = runtime_system::cpu_time();
  detail::console(detail::cpu_time_line(" => CPU-time used to calculate PDF: ", t1 - t0));
  build_pairs_histogram(pairs, iph, pattern, t1);
}

// ------------------------------------------------------------ pair histogram

latx::barray1<std::int64_t> pack_pair_codes(std::span<const int> a, std::span<const int> b, std::span<const int> c,
                                            std::span<const int> d) {
  latx::barray1<std::int64_t> codes(static_cast<int>(a.size()));
  // Masking keeps a large number from spilling into the next field; it wraps instead, so atom 1027
  // is coded as 3. The values 3, 2, 5, 1 give 3 + 2048 + 5242880 + 2^40 = 1099516872707. The other
  // three spans must be at least as long as a.
  for (std::size_t k = 0; k < a.size(); ++k)
    codes(static_cast<int>(k) + 1) = (static_cast<std::int64_t>(a[k]) & 1023) +
                                     ((static_cast<std::int64_t>(b[k]) & 1023) << 10) +
                                     ((static_cast<std::int64_t>(c[k]) & 1048575) << 20) +
                                     ((static_cast<std::int64_t>(d[k]) & 16383) << 40);
  return codes;
}

void build_pairs_histogram(Pair_List& pairs, int iph, const PDF_Pattern& pattern, double start_time) {
  const int n = static_cast<int>(pairs.dist.size());
  std::vector<int> index(static_cast<std::size_t>(n));
  latx_math_general::sort_r(pairs.dist, n, index);
  std::vector<float> dist(static_cast<std::size_t>(n)), fwhm(dist);
  std::vector<int> mult(static_cast<std::size_t>(n)), kind(mult), iat(mult), jat(mult), itr(mult);
  for (int k = 0; k < n; ++k) {
    // The sort leaves the rows in place and returns positions counted from 1. All columns are
    // copied through the same position, so a pair stays together.
    const std::size_t s = static_cast<std::size_t>(index[static_cast<std::size_t>(k)] - 1);
    const std::size_t at = static_cast<std::size_t>(k);
    dist[at] = pairs.dist[s];
    fwhm[at] = pairs.fwhm[s];
    mult[at] = pairs.mult[s];
    kind[at] = pairs.kind[s];
    iat[at] = pairs.iat[s];
    jat[at] = pairs.jat[s];
    itr[at] = pairs.itr[s];
  }
  Pairs_PDF.codes = pack_pair_codes(jat, iat, itr, kind);
  // Without write_pairs only the codes are renewed; nkinds and kinds keep what an earlier call
  // left there.
  if (!phases(iph).write_pairs) return;

  Pairs_PDF.nkinds = phases(iph).npair_kinds;
  Pairs_PDF.kinds = latx::barray1<Pair_Kind_Histogram>(Pairs_PDF.nkinds);
  // Half a grid step in units of 0.0001 A: dr = 0.02 gives 100, which is 0.01 A. If it rounds to
  // 0, every pair starts a group of its own.
  const int tol = nint(5000.0f * pattern.dr);
  for (int k = 1; k <= Pairs_PDF.nkinds; ++k) {
    std::vector<std::size_t> rows;
    for (std::size_t r = 0; r < dist.size(); ++r)
      if (kind[r] == k) rows.push_back(r);
    std::vector<int> R(rows.size());
    for (std::size_t m = 0; m < rows.size(); ++m) R[m] = nint(10000.0f * dist[rows[m]]);
    std::vector<std::size_t> starts;
    std::vector<int> sums;
    for (std::size_t m = 0; m < rows.size(); ++m) {
      // The comparison is with the first distance of the group, not the previous one, so a chain
      // of close distances cannot stretch it. With tol 100, the values 25000 and 25060 share a
      // group and 25120 opens the next. It relies on rows being in order of distance.
      if (starts.empty() || std::abs(R[m] - R[starts.back()]) >= tol) {
        starts.push_back(m);
        sums.push_back(0);
      }
      sums.back() += mult[rows[m]];
    }
    Pair_Kind_Histogram& h = Pairs_PDF.kinds(k);
    h.kind = k;
    h.ndist = static_cast<int>(starts.size());
    h.mult = latx::barray1<int>(h.ndist);
    h.rij = h.fwhm = latx::barray1<float>(h.ndist);
    std::vector<int> a, b, c;
    for (int g = 1; g <= h.ndist; ++g) {
      const std::size_t first = starts[static_cast<std::size_t>(g - 1)];
      const std::size_t row = rows[first];
      h.mult(g) = sums[static_cast<std::size_t>(g - 1)];
      h.rij(g) = static_cast<float>(R[first]) / 10000.0f;
      // The group takes distance, width and atom numbers from its first, shortest pair; nothing is
      // averaged.
      h.fwhm(g) = fwhm[row];
      a.push_back(jat[row]);
      b.push_back(iat[row]);
      c.push_back(itr[row]);
    }
    // The summed multiplicity takes the field that holds the kind in Pairs_PDF.codes. That field
    // has 14 bits, so a sum of 16384 is coded as 0, while h.mult keeps the full sum.
    std::vector<int> summed(sums.begin(), sums.end());
    h.codes = pack_pair_codes(a, b, c, summed);
  }
  // The span starts at the time passed by the caller, so it includes the sorting and coding above.
  detail::console(detail::cpu_time_line(" => CPU-time used to construct Pairs_PDF histogram: ",
                                        runtime_system::cpu_time() - start_time));
}

}  // namespace radiog_pdf
