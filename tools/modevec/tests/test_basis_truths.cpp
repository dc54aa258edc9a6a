// Independent truths of the site analysis, the decomposition and the basis
// functions: the dimensions of the decomposition add up to 3 times the atoms
// of the site; the basis functions of an irrep are independent, as many as
// its multiplicity times its dimension, and span a subspace that every
// operator of G_k maps onto itself with the character of the irrep times its
// multiplicity; and P n m a, k = 0, an atom on 4c, decomposed by hand.
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "irreps_basis.h"
#include "irreps_records.h"
#include "irreps_sites.h"
#include "irreps_test_support.h"
#include "suite_testing.h"

namespace {

namespace rec = irreps_records;
using cplx = std::complex<double>;
using cvector = std::vector<cplx>;

// The action of operator g on a vector field of the site: the vector of atom
// j goes, rotated by Vec_Rep(g), to atom Image_Atom(g, j) with the phase
// exp(-2 pi i k.L) of its returning vector.
cvector act(int g, const cvector& v, int na) {
  cvector out(v.size());
  for (int j = 1; j <= na; ++j) {
    const int image = rec::Image_Atom(g, j);
    const cplx phase = std::polar(1.0, -2.0 * M_PI * rec::Phase_kR(g, j));
    for (int i = 1; i <= 3; ++i)
      for (int c = 1; c <= 3; ++c)
        out[static_cast<std::size_t>(3 * (image - 1) + i - 1)] +=
            phase * static_cast<double>(rec::Vec_Rep(g)(i, c)) * v[static_cast<std::size_t>(3 * (j - 1) + c - 1)];
  }
  return out;
}

cplx dot(const cvector& a, const cvector& b) {
  cplx s{};
  for (std::size_t i = 0; i < a.size(); ++i) s += std::conj(a[i]) * b[i];
  return s;
}

// Orthonormal basis of the vectors by Gram-Schmidt; vectors that add nothing are dropped.
std::vector<cvector> orthonormal(const std::vector<cvector>& vectors) {
  std::vector<cvector> q;
  for (cvector v : vectors) {
    for (const cvector& e : q) {
      const cplx c = dot(e, v);
      for (std::size_t i = 0; i < v.size(); ++i) v[i] -= c * e[i];
    }
    const double norm = std::sqrt(dot(v, v).real());
    if (norm < 1e-6) continue;
    for (cplx& z : v) z /= norm;
    q.push_back(v);
  }
  return q;
}

struct site_case {
  const char* name;
  const char* input;
};

void PrintTo(const site_case& c, std::ostream* os) { *os << c.name; }

class BasisFunctions : public ::testing::TestWithParam<site_case> {};

TEST_P(BasisFunctions, SpanInvariantSubspacesOfTheirIrreps) {
  suite_testing::in_scratch_dir here;
  irreps_test::input_run run(GetParam().input);
  ASSERT_FALSE(rec::Run_Stopped);
  ASSERT_TRUE(rec::Atoms_Given);
  for (int site = 1; site <= rec::N_Sites; ++site) {
    const int na = rec::Site_Natoms(site);
    irreps_sites::Site_Calculations(site);
    irreps_basis::Decompose_Gamma();
    int dimension = 0;
    for (int nu = 1; nu <= rec::N_Irreps; ++nu) dimension += rec::N_Nu_Mag(nu) * rec::Irrep_Dim(nu);
    EXPECT_EQ(dimension, 3 * na) << "site " << site;

    for (int nu = 1; nu <= rec::N_Irreps; ++nu) {
      const int N = rec::N_Nu_Mag(nu);
      if (N == 0) continue;
      irreps_basis::Project_Basis_Functions(nu, na);
      std::vector<cvector> basis;
      for (int n = 1; n <= irreps_basis::N_Basis; ++n) {
        cvector v(static_cast<std::size_t>(3 * na));
        for (int k = 1; k <= 3 * na; ++k) v[static_cast<std::size_t>(k - 1)] = cplx(irreps_basis::Bas_Store(k, n));
        basis.push_back(v);
      }
      ASSERT_EQ(irreps_basis::N_Basis, N * rec::Irrep_Dim(nu)) << "site " << site << " irrep " << nu;
      const std::vector<cvector> q = orthonormal(basis);
      ASSERT_EQ(static_cast<int>(q.size()), irreps_basis::N_Basis) << "dependent functions, irrep " << nu;
      for (int g = 1; g <= rec::N_Oper; ++g) {
        cplx trace{};
        for (const cvector& e : q) {
          const cvector image = act(g, e, na);
          cvector rest = image;
          for (const cvector& f : q) {
            const cplx c = dot(f, image);
            for (std::size_t i = 0; i < rest.size(); ++i) rest[i] -= c * f[i];
          }
          EXPECT_LT(std::sqrt(dot(rest, rest).real()), 1e-4) << "irrep " << nu << " operator " << g;
          trace += dot(e, image);
        }
        const cplx chi(rec::Irrep_Char_Re(nu, g), rec::Irrep_Char_Im(nu, g));
        EXPECT_NEAR(std::abs(trace - static_cast<double>(N) * chi), 0.0, 1e-3)
            << "site " << site << " irrep " << nu << " operator " << g;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sites, BasisFunctions,
    ::testing::Values(
        site_case{"Pnma_4c_k0_axial", "SPGR P n m a\nKVEC 0 0 0 GM\nBASIR AXI\nATOM Mn Mn 0.1 0.25 0.3\n"},
        site_case{"Pnma_general_X_polar", "SPGR P n m a\nKVEC 0.5 0 0 X\nATOM O O 0.11 0.07 0.31\n"},
        site_case{"Pnma_4a_incommensurate_axial", "SPGR P n m a\nKVEC 0.123 0 0 DT\nBASIR AXI\nATOM Ni Ni 0 0 0\n"},
        site_case{"P63mmc_K_axial",
                  "SPGR P 63/m m c\nKVEC 0.3333 0.3333 0 K\nBASIR AXI\nATOM Co Co 0.3333 0.6667 0.25\n"},
        site_case{"Fd3m_X_axial", "SPGR F d -3 m\nKVEC 1 0 0 X\nBASIR AXI\nATOM Cr Cr 0.5 0.5 0.5\n"},
        site_case{"Ia3d_H_polar", "SPGR I a -3 d\nKVEC 1 1 1 H\nATOM Y Y 0 0 0\n"},
        site_case{"Pm3m_R_axial_cell", "SPGR P m -3 m\nKVEC 0.5 0.5 0.5 R\nBASIR AXI CEL\nATOM Fe Fe 0.5 0 0\n"},
        site_case{"R3m_hex_axial", "SPGR R -3 m\nKVEC 0 0 1.5 T\nBASIR AXI\nATOM Fe Fe 0 0 0.1\n"}));

// The decomposition of GAMMA for an atom on 4c of P n m a with k = 0, from
// the characters by hand: the four atoms stay in place only under the
// identity and the mirror m_y (x,-y+1/2,z), where the vector characters are
// 3 and +1 (polar) or -1 (axial), so GAMMA(E) = 12, GAMMA(m_y) = +-4, and
// N_nu = (12 + GAMMA(m_y) chi_nu(m_y)) / 8.
TEST(Decomposition, PnmaSite4cAtKZeroMatchesTheHandCalculation) {
  for (const char* basir : {"BASIR POLAR\n", "BASIR AXI\n"}) {
    suite_testing::in_scratch_dir here;
    irreps_test::input_run run(std::string("SPGR P n m a\nKVEC 0 0 0 GM\n") + basir + "ATOM Mn Mn 0.1 0.25 0.3\n");
    ASSERT_TRUE(rec::Atoms_Given);
    ASSERT_EQ(rec::Site_Natoms(1), 4);
    irreps_sites::Site_Calculations(1);
    irreps_basis::Decompose_Gamma();
    int m_y = 0;
    for (int g = 1; g <= rec::N_Oper; ++g) {
      const auto& r = rec::Oper_Rot(g);
      if (r(1, 1) == 1 && r(2, 2) == -1 && r(3, 3) == 1 && r(1, 2) == 0 && r(1, 3) == 0 && r(2, 3) == 0) m_y = g;
    }
    ASSERT_NE(m_y, 0);
    const int gamma_my = rec::Polar_Vectors == 1 ? 4 : -4;
    for (int g = 1; g <= rec::N_Oper; ++g) {
      const float gamma = rec::Char_V(g) * rec::Char_P_Re(g);
      EXPECT_EQ(gamma, g == 1 ? 12.0f : g == m_y ? static_cast<float>(gamma_my) : 0.0f) << basir << " operator " << g;
      EXPECT_EQ(rec::Char_P_Im(g), 0.0f);
    }
    ASSERT_EQ(rec::N_Irreps, 8);
    // The eight irreps of mmm are real, one-dimensional, and half of them
    // are even under m_y.
    int even_under_my = 0;
    for (int nu = 1; nu <= 8; ++nu) {
      EXPECT_EQ(rec::Irrep_Char_Re(nu, 1), 1.0f);
      EXPECT_NEAR(std::fabs(rec::Irrep_Char_Re(nu, m_y)), 1.0, 1e-5) << " irrep " << nu;
      EXPECT_NEAR(rec::Irrep_Char_Im(nu, m_y), 0.0, 1e-5) << " irrep " << nu;
      const int chi_my = static_cast<int>(std::lround(rec::Irrep_Char_Re(nu, m_y)));
      if (chi_my == 1) ++even_under_my;
      EXPECT_EQ(rec::N_Nu_Mag(nu), (12 + gamma_my * chi_my) / 8) << basir << " irrep " << nu;
      EXPECT_EQ(rec::N_Nu_Perm(nu), (4 + 4 * chi_my) / 8) << " irrep " << nu;
    }
    EXPECT_EQ(even_under_my, 4) << basir;
  }
}

}  // namespace
