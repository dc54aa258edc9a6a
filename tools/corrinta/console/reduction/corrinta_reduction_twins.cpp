// Twin laws in the reduction: the listing of a law and the final matrices
// of its domains, the domains that contribute to a reflection, and the two
// geometry calculations of the reduction (bisecting angles of a reciprocal
// vector, the scattering vector of a normal-beam measurement).
#include <cmath>

#include "corrinta_reduction.h"
#include "latx_console_messages.h"
#include "latx_math_general.h"
#include "latx_reflections_utilities.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_units.h"

namespace corrinta_reduction {

namespace lsu = latx_string_utilities;
namespace lmg = latx_math_general;
namespace rf = runtime_format;
using latx_math_3d::invert_sp;
using latx_math_3d::matmul;
using latx_math_3d::transpose;

namespace {

// Whether the final matrices of a type-4 law were built from its rotations.
bool rotation_matrices_built = false;

// The three values of row i of a matrix in fixed-point fields of width 10 with 5 decimals.
std::string row_text(const mat3<float>& m, int i) { return rf::format_line("(3f10.5)", m(i, 1), m(i, 2), m(i, 3)); }

// Rows count from 1, as the matrices index them. The 19 blanks set the three fields of 10 in
// columns 20 to 49, under the headings that set_twin_law writes.
void write_rows(int unit, const mat3<float>& m) {
  for (int i = 1; i <= 3; ++i) runtime_units::write_line(unit, std::string(19, ' ') + row_text(m, i));
}

// The explanation of the type of a law, each line padded to the width of its type.
void write_type_explanation(int unit, int type) {
  static const char* const type1[] = {
      "         The domains contributing to an observation have indices",
      "         obtained from the input (h,k,l) by multiplying the vector",
      "         (hkl) by the matrix P, so (hkl)n = P (hkl) {n=1, ndomains}",
      "         The domains contributing to each observation are those that",
      "         give integer indices (hkl)n after applying the matrix P.", "         The new indices are (hkl)n."};
  static const char* const type2[] = {"         The input indices are given w.r.t. the super-lattice. It is",
                                      "         supposed that a sub-lattice exist and the orientation of the",
                                      "         superlattice could have different orientational domains.",
                                      "         Each domain is entered as a matrix relating the superlattice",
                                      "         direct cell to the parent sub-lattice."};
  static const char* const type3[] = {"         The input indices correspond to the first domain. The orientation",
                                      "         of the first domain with respect to a cartesian frame is given",
                                      "         by the user as well as for the other domains.",
                                      "         Each domain is given by the orientation in the Cartesian frame",
                                      "         of each cell parameter a, b, c. Only the direction is needed."};
  static const char* const type4[] = {
      "         The input indices correspond to the first domain. The orientation",
      "         of the n-domain (n/=1) is obtained by a rotation matrix for which",
      "         only the direction in the Busing-Levy cartesian frame attached to the",
      "         crystal and the value of the angle are given. The program calculates",
      "         the Cartesian vectors  z1(n)= U R(n) B h for h indices corresponding to",
      "         all equivalent reflections plus those that have a close value of",
      "         d-spacing. If |z1(n)-z1(1)| < delta the corresponding indices may",
      "         contribute to the total intensity."};
  // The counts given to this helper are written by hand and must match the arrays: a line added to
  // a text without raising its count is not written, and a count too high reads past the array.
  // The last line has its own width because the type 3 text ends with a line one column wider than
  // the rest.
  const auto put = [&](const char* const* lines, std::size_t n, std::size_t width, std::size_t last_width) {
    for (std::size_t i = 0; i < n; ++i)
      runtime_units::write_line(unit, lsu::fit_width(lines[i], i + 1 == n ? last_width : width));
  };
  runtime_units::write_line(unit, " => Type of the twin-law:  TWIN_typ=" + std::to_string(type) + " ");
  if (type == 1) put(type1, 6, 70, 70);
  if (type == 2) put(type2, 5, 71, 71);
  if (type == 3) put(type3, 5, 75, 76);
  if (type == 4) {
    put(type4, 8, 81, 81);
    runtime_units::write_line(unit, std::string(10, ' '));
  }
}

// The direct matrix of domain n of a type-3 law: row j of its input matrix
// scaled to the length of cell edge j.
mat3<float> edge_matrix(const mat3<float>& p, const Cell_Type& c) {
  // Only the direction of a row counts, since its length is divided out: with an edge of 5, the
  // row (0, 0, 2) becomes (0, 0, 5). A row of zeros has no direction and stays zero instead of
  // dividing by zero.
  mat3<float> m{};
  for (int j = 1; j <= 3; ++j) {
    const vec3<float> r = latx_math_3d::row(p, j);
    const float length = std::sqrt(latx_math_3d::dot_product(r, r));
    for (int i = 1; i <= 3; ++i) m(j, i) = length > 0.0f ? r[i - 1] / length * c.lengths[j - 1] : 0.0f;
  }
  return m;
}

bool integral(const vec3<float>& h) { return lmg::zbelongv(h); }

}  // namespace

// Lists the law as it was given, then turns it in place into the matrices that
// twin_domain_contributions applies to (hkl), so it has to run before that function. The input
// matrices of types 2 and 3 and the UB matrix are overwritten. A second call on the same settings
// would therefore start from converted values and multiply UB by its transformation again.
void set_twin_law(int unit, const Cell_Type* cell_given) {
  Twin_Law_Type& t = settings.twin_law;
  // Cleared before the early return, so that the flag of a former type 4 law cannot outlive it
  // when the present run has no law or no cell.
  rotation_matrices_built = false;
  if (!t.twin_read) return;
  const auto put = [unit](std::string_view text) { runtime_units::write_line(unit, text); };
  put("");
  put("    INFORMATION GIVEN IN THE TWIN-LAW COMMANDS");
  put("    ------------------------------------------");
  put("");
  put(" => Name of the twin-law: " + lsu::trim(t.twin_name));
  write_type_explanation(unit, t.twin_type);
  latx_math_3d::set_eps(0.001f);
  put(rf::format_line("(a,f6.3)", " => Epsilon for real/integer comparisons set to: ", 0.001f));
  put(rf::format_line("(a,i3)", " => Number of matrices describing the twin-law: ", t.domain_count));
  if (t.twin_type == 4) {
    // Starts at 2 because domain 1 is the reference of a type 4 law and gets the identity further
    // down; its axis and angle are not used.
    for (int n = 2; n <= t.domain_count; ++n) {
      put("");
      put(rf::format_line("(a,i3)", " => Input axis and angle for domain Number: ", n));
      put(rf::format_line("(a,3f10.5,a,f10.5)", "            [uvw]=[", t.rotation_axis(n), "]   ang=",
                          t.rotation_angle(n)));
      put("    Rotation matrix: ");
      write_rows(unit, t.domain_rotation(n));
    }
  } else {
    for (int n = 1; n <= t.domain_count; ++n) {
      put(rf::format_line("(a,i3)", " => Input matrix for domain Number: ", n));
      write_rows(unit, t.domain_direct(n));
    }
  }
  if (t.ub_given) {
    put("");
    put("");
    put(" => Input UB-Matrix:   ");
    write_rows(unit, t.ub_matrix);
    if (t.trf_given) {
      put(" => Transformation Matrix:   ");
      write_rows(unit, t.ub_transform);
      // The product replaces UB before the inverse is taken, so ub_inverse and the angles computed
      // later from ub_matrix both belong to the transformed setting.
      t.ub_matrix = matmul(t.ub_matrix, t.ub_transform);
      put(" => Transformed UB-Matrix:   ");
      write_rows(unit, t.ub_matrix);
    }
    t.ub_inverse = invert_sp(t.ub_matrix);
    put(" => Inverse of UB-Matrix:   ");
    write_rows(unit, t.ub_inverse);
  }
  const char* const heading = " => Final direct and inverse matrices acting on (hkl): ";
  switch (t.twin_type) {
    case 1:
      put(heading);
      // The input matrices of type 1 already act on (hkl) and stay as given; only their inverses
      // are added.
      for (int n = 1; n <= t.domain_count; ++n) t.domain_inverse(n) = invert_sp(t.domain_direct(n));
      break;
    case 2: {
      // The inverse of the first matrix is taken before the loop because the loop overwrites that
      // matrix at n = 1, where the product becomes the identity. With diag(2,1,1) for domain 1 and
      // diag(1,2,1) for domain 2, the final matrix of domain 2 is diag(0.5,2,1): (2,0,0) gives the
      // integral (1,0,0), while (1,0,0) gives (0.5,0,0) and does not.
      const mat3<float> q = invert_sp(t.domain_direct(1));
      put(heading);
      for (int n = 1; n <= t.domain_count; ++n) {
        t.domain_direct(n) = matmul(t.domain_direct(n), q);
        t.domain_inverse(n) = invert_sp(t.domain_direct(n));
      }
      break;
    }
    case 3: {
      if (!cell_given) {
        latx_console_messages::Error_Message(" => Error: fow TWIN_typ=3, cell must be given!");
        return;
      }
      put(heading);
      mat3<float> s{};
      for (int n = 1; n <= t.domain_count; ++n) {
        const mat3<float> m = edge_matrix(t.domain_direct(n), *cell_given);
        // Built once, from the first domain, and kept for the others: s takes indices of domain 1
        // to the Cartesian frame, and r below takes a Cartesian vector to the indices of domain n.
        // For n = 1 the two edge matrices cancel and GD times GR is left, which is the identity
        // when the two are inverse to each other.
        if (n == 1) s = matmul(transpose(m), cell_given->GR);
        const mat3<float> r = matmul(cell_given->GD, transpose(invert_sp(m)));
        t.domain_direct(n) = matmul(r, s);
        t.domain_inverse(n) = invert_sp(t.domain_direct(n));
      }
      break;
    }
    case 4: {
      // The domains of rotations, built for the domain test but not listed: a
      // reflection h of domain n lies where the reflection B^-1 R(n)^T B h of
      // the reference domain lies.
      if (!cell_given) {
        latx_console_messages::Error_Message(
            " => Error: for TWIN_typ=4, cell must be given! Only the reference domain is used");
        return;
      }
      const mat3<float>& b = cell_given->BL_M;
      const mat3<float>& b_inverse = cell_given->BL_Minv;
      for (int n = 1; n <= t.domain_count; ++n) {
        // The transpose stands for the inverse of the rotation. In a cubic cell B is a multiple of
        // the identity and cancels, so the matrix of the domain is simply the transposed rotation.
        t.domain_direct(n) = n == 1 ? latx_math_3d::identity3<float>()
                                    : matmul(b_inverse, matmul(transpose(t.domain_rotation(n)), b));
        t.domain_inverse(n) = invert_sp(t.domain_direct(n));
      }
      // Set only once all the domains are built; twin_domain_contributions tests no domain but the
      // first of a type 4 law without it. The return that follows keeps these matrices out of the
      // listing below.
      rotation_matrices_built = true;
      return;
    }
    default: return;
  }
  // Reached by types 1, 2 and 3 only. Each line holds the same row of both matrices, the direct
  // one on the left and its inverse on the right.
  for (int n = 1; n <= t.domain_count; ++n) {
    put(rf::format_line("(a,i3)", " => Matrices for domain Number: ", n));
    for (int i = 1; i <= 3; ++i)
      put(std::string(9, ' ') + row_text(t.domain_direct(n), i) + std::string(5, ' ') +
          row_text(t.domain_inverse(n), i));
  }
}

// Angles in degrees that bring the reciprocal vector z, of length 1/d, to reflection. With z =
// (0.3, 0.4, 0) and lambda = 2, q is 0.5 and s is 0.5, so theta is 30, two_theta 60, phi about
// 53.13 and chi 0.
Bisecting_Angles bisecting_angles(const vec3<float>& z, float lambda) {
  Bisecting_Angles a;
  const float q = std::sqrt(latx_math_3d::dot_product(z, z));
  // A vector of nearly no length has no direction; returning here keeps the division by q below
  // from being done with zero.
  if (q < 1.0e-5f) return a;
  const vec3<float> u{z[0] / q, z[1] / q, z[2] / q};
  const float s = lambda * q / 2.0f;
  // By Bragg's law s is the sine of theta, so above 1 the wavelength is too long to reach the
  // vector and the arcsine has no value.
  if (s > 1.0f) {
    latx_console_messages::Error_Message(" => Reciprocal vector outside resolution sphere!");
    return a;
  }
  a.theta = lmg::asind_sp(s);
  a.two_theta = 2.0f * a.theta;
  lmg::rtan_sp(u[1], u[0], a.phi, "d");
  lmg::rtan_sp(u[2], std::sqrt(u[0] * u[0] + u[1] * u[1]), a.chi, "d");
  return a;
}

// The diffracted beam less the incident beam, which runs along y with length 1/lambda, turned
// about z by omega. With lambda = 1, gamma = 90 and nu = 0 the difference is (1, -1, 0); omega =
// 90 turns it to (1, 1, 0). At gamma = nu = 0 the beams coincide and the result is zero. Angles
// are in degrees and lambda must not be zero.
vec3<float> normal_beam_vector(float lambda, float gamma, float omega, float nu) {
  const float x = lmg::sind_sp(gamma) * lmg::cosd_sp(nu) / lambda;
  const float y = (lmg::cosd_sp(gamma) * lmg::cosd_sp(nu) - 1.0f) / lambda;
  const float z = lmg::sind_sp(nu) / lambda;
  return {x * lmg::cosd_sp(omega) - y * lmg::sind_sp(omega), x * lmg::sind_sp(omega) + y * lmg::cosd_sp(omega), z};
}

// Gives the indices of h in each domain and whether that domain takes part in the observation. The
// four observed angles must come in the order two-theta, theta, chi, phi, and they matter only
// when a UB matrix was given.
Domain_Contributions twin_domain_contributions(const vec3<float>& h, const std::array<float, 4>& observed) {
  const Twin_Law_Type& t = settings.twin_law;
  Domain_Contributions c;
  // Without a law the count is zero, so no domain is tested and the result stays as declared.
  const int nd = t.twin_read ? t.domain_count : 0;
  switch (t.twin_type) {
    case 1:
      for (int d = 1; d <= nd; ++d) {
        c.h(d) = matmul(t.domain_direct(d), h);
        if (integral(c.h(d))) c.state(d) = Contributes;
      }
      break;
    case 2:
    case 3:
    case 4:
      if (nd < 1) break;
      // The input indices of these types are those of the first domain, so it contributes without
      // an integer test.
      c.h(1) = h;
      c.state(1) = Contributes;
      if (t.twin_type == 4 && !rotation_matrices_built) break;
      for (int d = nd; d >= 2; --d) {
        c.h(d) = matmul(t.domain_direct(d), h);
        if (integral(c.h(d))) {
          c.state(d) = Contributes;
        } else if (t.ub_given) {
          // Indices that are not integral may still lie close enough to a node to be measured with
          // it. The nearest node, say (1,0,0) for (1.04,0,0), is taken back to the first domain
          // with the inverse matrix, then through UB to angles, and the domain contributes if all
          // four lie within half a degree of the observed ones.
          const vec3<int> r = rounded(c.h(d));
          const vec3<float> v = matmul(t.domain_inverse(d), vec3<float>{float(r[0]), float(r[1]), float(r[2])});
          const Bisecting_Angles a = bisecting_angles(matmul(t.ub_matrix, v), t.twin_wavelength);
          if (std::abs(observed[0] - a.two_theta) < 0.5f && std::abs(observed[1] - a.theta) < 0.5f &&
              std::abs(observed[2] - a.chi) < 0.5f && std::abs(observed[3] - a.phi) < 0.5f)
            c.state(d) = Contributes;
        }
      }
      break;
    default: break;
  }
  // Runs last so that a systematic absence overrides a contribution found above. It also marks
  // absent domains that did not contribute, which the reject listing then reports.
  for (int d = 1; d <= nd; ++d)
    if (latx_reflections_utilities::hkl_absentr(c.h(d), domain_group)) c.state(d) = Forbidden;
  return c;
}

// Writes one group of lines for each independent reflection with a contributing domain, and sends
// the others to the reject listing. Indices and angles come from the first raw reflection of the
// group, intensity and sigma from the independent one.
void write_twin_records() {
  const Twin_Law_Type& t = settings.twin_law;
  const int nd = t.twin_read ? t.domain_count : 0;
  for (int i = 1; i <= independent_count; ++i) {
    const Independent_Reflection_Type& g = independent_reflection_table(i);
    const Raw_Reflection_Type& first = raw_reflection_table(g.Ini);
    const Domain_Contributions c =
        twin_domain_contributions(first.hkl, {first.two_theta, first.angle1, first.angle2, first.angle3});
    int f = 0;
    // f is the lowest contributing domain, or 0 when there is none, which leads to the rejection
    // below.
    for (int d = 1; d <= nd && f == 0; ++d)
      if (c.state(d) == Contributes) f = d;
    if (f > 0) {
      // The other contributors come first, from the highest number down, with -1 in place of an
      // intensity; the line of f closes the group with the measured value. If domains 1 and 3
      // contribute, the line of 3 with -1 precedes that of 1.
      for (int d = nd; d > f; --d)
        if (c.state(d) == Contributes)
          runtime_units::write_line(Reflex_Unit,
                                    rf::format_line("(3i4,2" + intensity_edit + ",i5)", rounded(c.h(d)), -1.0f, 0.0f, d));
      runtime_units::write_line(Reflex_Unit,
                                rf::format_line("(3i4,2" + intensity_edit + ",i5,4f8.2,a)", rounded(c.h(f)), g.intensity, g.sigma, f,
                                                first.two_theta, first.angle1, first.angle2, first.angle3,
                                                dubious_text(g)));
      continue;
    }
    // The heading is written with the first rejection only, so the test has to stay ahead of the
    // increment.
    if (twin_rejected_count == 0) {
      runtime_units::write_line(Reject_Unit, "");
      runtime_units::write_line(Reject_Unit, " => LIST OF REJECTED REFLECTIONS FOR DOMAIN CONTRIBUTION:");
      runtime_units::write_line(Reject_Unit, "");
    }
    ++twin_rejected_count;
    twin_rejected_sum += g.intensity;
    runtime_units::write_line(Reject_Unit, "");
    runtime_units::write_line(Reject_Unit, rf::format_line_widened("(a,3f6.2,2f10.2,a)", " => Reflection:", first.hkl,
                                                           g.intensity, g.sigma,
                                                           " has been rejected for the present TWIN LAW"));
    // Lists the indices in every domain, so that a reader can see whether each one failed by its
    // indices or by an absence.
    for (int d = 1; d <= nd; ++d) {
      std::string line = rf::format_line("(a,i3,a,3f6.2)", "                Domain:", d, "    -> ", c.h(d));
      if (c.state(d) == Forbidden) line += " Forbidden in " + lsu::trim(t.domain_space_group);
      runtime_units::write_line(Reject_Unit, line);
    }
  }
}

}  // namespace corrinta_reduction
