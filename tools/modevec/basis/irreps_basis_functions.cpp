// Basis functions of the irreps contained in GAMMA of a site, by projection
// operators applied to unit vectors on the first atom of the site, kept when
// linearly independent, scaled to a readable form and listed.
#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "irreps_basis.h"
#include "irreps_basis_internal.h"
#include "irreps_records.h"
#include "latx_math_general.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"

namespace irreps_basis {

namespace lmg = latx_math_general;
namespace lsu = latx_string_utilities;
namespace rec = irreps_records;
using runtime_format::format_line;

namespace {

constexpr double two_pi = 6.283185307179586;

// The projection of the unit vector along axis t on atom 1 by the operator of
// element (a, b) of irrep nu, over the first 3 na components.
std::vector<std::complex<double>> project(int nu, int a, int b, int t, int na) {
  std::vector<std::complex<double>> Trial_Work(static_cast<std::size_t>(3 * na));
  for (int g = 1; g <= rec::N_Oper; ++g) {
    const float angle = static_cast<float>(
        -two_pi * (static_cast<double>(rec::Phase_kR(g, 1)) + static_cast<double>(rec::Irrep_Phase(a, b, nu, g))));
    const float m = rec::Irrep_Mod(a, b, nu, g);
    const std::complex<float> c(m * static_cast<float>(std::cos(angle)), m * static_cast<float>(std::sin(angle)));
    const int j = rec::Image_Atom(g, 1);
    if (j < 1 || j > na) continue;
    for (int i = 1; i <= 3; ++i)
      Trial_Work[static_cast<std::size_t>(3 * (j - 1) + i - 1)] +=
          std::complex<double>(c) * static_cast<double>(rec::Vec_Rep(g)(i, t));
  }
  return Trial_Work;
}

// Whether a is a combination of the functions of Bas_Store, over their first
// m components: the rank of the real image [X -Y; Y X] of the columns [B | a],
// each scaled to unit length, falls short of full. Single-precision
// projections leave noise of about 1.0e-6 in dependent unit vectors, so
// singular values up to 1.0e-4 count as zero.
bool depends_on_stored(const std::vector<std::complex<double>>& a, int m) {
  const int columns = N_Basis + 1;
  if (columns > m) return true;
  latx::barray2<double> image(2 * m, 2 * columns);
  const auto put = [&](int col, const auto& value_of) {
    double norm = 0.0;
    for (int k = 1; k <= m; ++k) norm += std::norm(std::complex<double>(value_of(k)));
    const double scale = norm > 0.0 ? 1.0 / std::sqrt(norm) : 1.0;
    for (int k = 1; k <= m; ++k) {
      const std::complex<double> z = std::complex<double>(value_of(k)) * scale;
      image(k, col) = z.real();
      image(m + k, col) = z.imag();
      image(k, columns + col) = -z.imag();
      image(m + k, columns + col) = z.real();
    }
  };
  for (int n = 1; n <= N_Basis; ++n) put(n, [n](int k) { return Bas_Store(k, n); });
  put(columns, [&a](int k) { return a[static_cast<std::size_t>(k - 1)]; });
  int rank = 0;
  lmg::rank_dp(image, 1.0e-4, rank);
  return rank < 2 * columns;
}

// Keeps the candidate as a new function when it is not null and not a
// combination of those found before.
void select(const std::vector<std::complex<double>>& trial, int na) {
  double s1 = 0.0, s2 = 0.0;
  for (const auto& z : trial) {
    s1 += std::abs(z);
    s2 += std::fabs(z.imag());
  }
  if (s1 <= 0.002) return;
  std::vector<std::complex<double>> candidate(trial.size());
  for (std::size_t k = 0; k < trial.size(); ++k) candidate[k] = std::complex<double>(std::complex<float>(trial[k]));
  if (N_Basis > 0) {
    const bool dependent = depends_on_stored(candidate, 3 * na);
    if (lmg::err_mathgen) {
      rec::write_console(lsu::trim(lmg::err_mathgen_mess));
      lmg::init_err_mathgen();
    }
    if (dependent) return;
  }
  if (N_Basis >= Max_Basis) {
    Basis_Overflow = true;
    return;
  }
  ++N_Basis;
  for (int k = 1; k <= 3 * na; ++k)
    Bas_Store(k, N_Basis) = std::complex<float>(candidate[static_cast<std::size_t>(k - 1)]);
  Bas_Imag(N_Basis) = s2 > 0.002;
}

// Scales function n to a readable form; true when its parts are all
// multiples of 1/6 (such a function adds no real constant).
bool scale(int n, int na) {
  std::vector<float> sixths, parts;
  for (int k = 1; k <= 3 * na; ++k) {
    const std::complex<float> z = Bas_Store(k, n);
    parts.push_back(z.real());
    parts.push_back(z.imag());
  }
  for (float p : parts) sixths.push_back(6.0f * p);
  float divisor = 1.0f;
  const bool by_sixths = lmg::zbelongv(sixths);
  if (by_sixths) {
    float smallest = 0.0f;
    for (float p : parts)
      if (std::fabs(p) > 0.02f && (smallest == 0.0f || std::fabs(p) < smallest)) smallest = std::fabs(p);
    if (smallest > 0.0f) divisor = smallest;
  } else {
    float largest = 1.0f;
    for (float p : parts)
      if (lmg::zbelongn(p)) largest = std::max(largest, std::fabs(p));
    divisor = largest;
  }
  if (divisor != 1.0f)
    for (int k = 1; k <= 3 * na; ++k) Bas_Store(k, n) /= divisor;
  return by_sixths;
}

// The magnitudes of the non-integer parts of function n, as new real constants.
void collect_constants(int n, int na) {
  for (int pass = 0; pass < 2; ++pass)
    for (int k = 1; k <= 3 * na; ++k) {
      const float v = pass == 0 ? Bas_Store(k, n).real() : Bas_Store(k, n).imag();
      if (lmg::zbelongn(v)) continue;
      const float a = std::fabs(v);
      const bool listed =
          std::any_of(Real_Const.begin(), Real_Const.end(), [a](float c) { return std::fabs(c - a) <= 0.001f; });
      if (!listed && static_cast<int>(Real_Const.size()) < Max_Real_Const) Real_Const.push_back(a);
    }
}

// The parts of atoms j1..j2 of function n: integers in 5 columns when every
// part of that kind of the function is one, else reals with 2 decimals.
std::string component_row(int n, int j1, int j2, int na, bool imaginary) {
  std::vector<float> all;
  for (int k = 1; k <= 3 * na; ++k) all.push_back(imaginary ? Bas_Store(k, n).imag() : Bas_Store(k, n).real());
  const bool integers = lmg::zbelongv(all);
  std::string row;
  for (int j = j1; j <= j2; ++j) {
    row += "(";
    for (int c = 1; c <= 3; ++c) {
      const float v = all[static_cast<std::size_t>(3 * (j - 1) + c - 1)];
      row += integers ? format_line("(i5)", static_cast<int>(std::lround(v))) : format_line("(f5.2)", v);
    }
    row += ") ";
  }
  return row;
}

void write_components(int site, int na) {
  for (int j1 = 1; j1 <= na; j1 += 4) {
    const int j2 = std::min(j1 + 3, na);
    std::string symm = "              SYMM  ";
    std::string atoms = "              Atoms:    ";
    for (int j = j1; j <= j2; ++j) {
      symm += lsu::trim(rec::Site_Atom_Symb(j, site)) + "   ";
      atoms += "  " + lsu::fit_width(rec::Site_Atom_Name(j, site), 8) + std::string(8, ' ');
    }
    rec::write_listing(symm);
    rec::write_listing(atoms);
    for (int n = 1; n <= N_Basis; ++n) {
      rec::write_listing(format_line("(a,i2,a,i2,a,i2,a)", " BsV(", n, ",", j1, ":", j2, "):Re ") +
                         component_row(n, j1, j2, na, false));
      if (Bas_Imag(n)) rec::write_listing("               Im " + component_row(n, j1, j2, na, true));
    }
    rec::write_listing(" ");
  }
}

void write_atom_list(int site, int na) {
  rec::write_block(format_line("(a,i2)", "                 X       Y       Z           for site: ", site));
  for (int j = 1; j <= na; ++j) {
    const auto& p = rec::Site_Atom_Pos(j, site);
    rec::write_block(format_line("(3a,3f8.4,2a)", " -> ", lsu::fit_width(rec::Site_Atom_Name(j, site), 8), ": ", p[0],
                                 p[1], p[2], "  : ", lsu::trim(rec::Site_Atom_Oper(j, site))));
  }
}

}  // namespace

void Project_Basis_Functions(int nu, int na) {
  const int d = rec::Irrep_Dim(nu);
  lmg::init_err_mathgen();
  Bas_Store.fill({});
  Bas_Imag.fill(false);
  N_Basis = 0;
  Basis_Overflow = false;
  Real_Const.clear();
  for (int a = 1; a <= d; ++a)
    for (int b = 1; b <= d; ++b)
      for (int t = 1; t <= 3; ++t) select(project(nu, a, b, t, na), na);
  for (int n = 1; n <= N_Basis; ++n)
    if (!scale(n, na)) collect_constants(n, na);
}

void Basis_Functions(int site) {
  const int na = rec::Site_Natoms(site);
  rec::write_listing("");
  rec::write_listing(std::string(80, '-'));
  rec::write_listing("");
  rec::write_listing(" => Atomic components of the BASIS FUNCTIONS using PROJECTION OPERATORS: ");
  rec::write_listing(format_line("(a,i2)", "                    Calculation for SITE number: ", site));
  rec::write_listing("                (Only non-null functions are written) ");
  rec::write_listing("");
  lmg::set_epsg(0.002f);

  for (int nu = 1; nu <= rec::N_Irreps; ++nu) {
    const int N = rec::N_Nu_Mag(nu);
    if (N == 0) continue;
    const int d = rec::Irrep_Dim(nu);
    Project_Basis_Functions(nu, na);

    const std::string heading = format_line("(a,i2,a,i2,a,i2,a)", " => Basis functions of Representation IRrep(", nu,
                                            ") of dimension ", d, " contained", N, " times in GAMMA");
    rec::write_listing("");
    rec::write_listing("   " + std::string(87, '+'));
    rec::write_listing(heading);
    rec::write_listing("   " + std::string(87, '+'));
    rec::write_listing("");
    if (nu == 1) write_atom_list(site, na);
    rec::write_block("");
    rec::write_block(heading);
    rec::write_block(format_line("(a,i2,a,i2)", "    Representation number    : ", nu, " for Site: ", site));
    rec::write_block(format_line("(a,i2)", "    Number of basis functions: ", N_Basis));

    if (Basis_Overflow) {
      const std::string limit = format_line("(a,i2,a)", " => Warning! only the first ", Max_Basis,
                                            " basis functions of this representation are kept ");
      rec::write_both(limit);
      rec::write_block(limit);
    }
    if (!rec::Full_Group_IR) {
      if (N_Basis > N * d) {
        const std::string more = " => Warning! more basis functions than allowed! Look for linear dependencies ...";
        rec::write_console(more);
        rec::write_listing("");
        rec::write_listing(more);
        rec::write_block(more);
      } else if (N_Basis < N * d) {
        const std::string less = " => Warning! less basis functions than expected ... continue ...";
        rec::write_console(less);
        rec::write_listing("");
        rec::write_listing(less);
        rec::write_block(" => Warning! less basis functions than allowed! ");
      }
    }
    write_components(site, na);
    Write_Fourier_Coefficients(site, na);
  }
  rec::write_listing(std::string(80, '-'));
}

}  // namespace irreps_basis
