// The little group and its irreps checked against independent truths: the
// orthogonality of the characters, the sum of the squared dimensions, the
// multiplication table of the matrices, and the membership rules of G_k.
#include <cmath>
#include <complex>
#include <string>

#include "irreps_little_group.h"
#include "irreps_records.h"
#include "runtime_units.h"
#include "suite_testing.h"

namespace {

namespace lg = irreps_little_group;
namespace rec = irreps_records;
using cplx = std::complex<double>;

// The listing channel opened on a scratch file for the test's lifetime.
class listing_file {
 public:
  listing_file() {
    rec::init_irreps_records();
    runtime_units::open_options options;
    options.status = "replace";
    runtime_units::open(rec::Listing_Unit, suite_testing::scratch_file("listing.mvb"), options);
  }
  ~listing_file() { runtime_units::close(rec::Listing_Unit); }
  listing_file(const listing_file&) = delete;
  listing_file& operator=(const listing_file&) = delete;
};

cplx element(int a, int b, int irrep, int op) {
  return std::polar(static_cast<double>(rec::Irrep_Mod(a, b, irrep, op)),
                    2.0 * M_PI * static_cast<double>(rec::Irrep_Phase(a, b, irrep, op)));
}

cplx character(int irrep, int op) {
  cplx chi{};
  for (int a = 1; a <= rec::Irrep_Dim(irrep); ++a) chi += element(a, a, irrep, op);
  return chi;
}

void compute(const char* symbol, lg::vec3<float> k) {
  lg::little_group_of_k(rec::Listing_Unit, k, 0, "GM   ", symbol, false);
}

struct group_case {
  const char* symbol;
  lg::vec3<float> k;
  int order;  // of the little co-group
  int n_irreps;
};

void PrintTo(const group_case& c, std::ostream* os) {
  *os << c.symbol << " k=(" << c.k[0] << "," << c.k[1] << "," << c.k[2] << ")";
}

class LittleGroupIrreps : public ::testing::TestWithParam<group_case> {};

// Sum of squared dimensions, orthogonality of the characters, and the
// matrices multiplying as the operators do (with the lattice phase of the
// translation between a product and its representative).
TEST_P(LittleGroupIrreps, AreIrreducibleRepresentationsOfGk) {
  const group_case& c = GetParam();
  listing_file listing;
  compute(c.symbol, c.k);
  ASSERT_FALSE(rec::Run_Stopped) << c.symbol;
  ASSERT_EQ(rec::N_Oper, c.order) << c.symbol;
  ASSERT_EQ(rec::N_Irreps, c.n_irreps) << c.symbol;

  int sum_d2 = 0;
  for (int r = 1; r <= rec::N_Irreps; ++r) sum_d2 += rec::Irrep_Dim(r) * rec::Irrep_Dim(r);
  EXPECT_EQ(sum_d2, rec::N_Oper) << c.symbol;

  for (int r = 1; r <= rec::N_Irreps; ++r)
    for (int s = 1; s <= rec::N_Irreps; ++s) {
      cplx sum{};
      for (int g = 1; g <= rec::N_Oper; ++g) sum += std::conj(character(r, g)) * character(s, g);
      EXPECT_NEAR(sum.real(), r == s ? rec::N_Oper : 0.0, 1e-3) << c.symbol << " irreps " << r << ", " << s;
      EXPECT_NEAR(sum.imag(), 0.0, 1e-3) << c.symbol << " irreps " << r << ", " << s;
    }

  for (int g = 1; g <= rec::N_Oper; ++g)
    for (int r = 1; r <= rec::N_Irreps; ++r) {
      const int d = rec::Irrep_Dim(r);
      for (int a = 1; a <= d; ++a)
        for (int b = 1; b <= d; ++b) {
          cplx dot{};
          for (int m = 1; m <= d; ++m) dot += element(a, m, r, g) * std::conj(element(b, m, r, g));
          ASSERT_NEAR(std::abs(dot - cplx(a == b ? 1.0 : 0.0)), 0.0, 2e-5)
              << c.symbol << " irrep " << r << " operator " << g << " is not unitary";
        }
    }

  for (int i = 1; i <= rec::N_Oper; ++i)
    for (int j = 1; j <= rec::N_Oper; ++j) {
      const lg::Seitz_Int_Type p = lg::seitz_mul(lg::Gk_Reps(i), lg::Gk_Reps(j));
      int l = 0;
      for (int m = 1; m <= rec::N_Oper; ++m)
        if (lg::same_rotation(p, lg::Gk_Reps(m))) l = m;
      ASSERT_NE(l, 0);
      double kT = 0.0;
      for (int a = 1; a <= 3; ++a) kT += c.k[a - 1] * (p(a, 4) - lg::Gk_Reps(l)(a, 4)) / 24.0;
      const cplx phase = std::polar(1.0, 2.0 * M_PI * kT);
      for (int r = 1; r <= rec::N_Irreps; ++r) {
        const int d = rec::Irrep_Dim(r);
        for (int a = 1; a <= d; ++a)
          for (int b = 1; b <= d; ++b) {
            cplx prod{};
            for (int m = 1; m <= d; ++m) prod += element(a, m, r, i) * element(m, b, r, j);
            const cplx expected = phase * element(a, b, r, l);
            ASSERT_NEAR(std::abs(prod - expected), 0.0, 2e-5)
                << c.symbol << " irrep " << r << " operators " << i << " x " << j << " entry " << a << b;
          }
      }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Groups, LittleGroupIrreps,
    ::testing::Values(
        group_case{"P 1", {0.123f, 0.31f, 0.07f}, 1, 1}, group_case{"P n m a", {0.0f, 0.0f, 0.0f}, 8, 8},
        group_case{"P n m a", {0.5f, 0.0f, 0.0f}, 8, 2}, group_case{"P n m a", {0.0f, 0.5f, 0.5f}, 8, 2},
        group_case{"P 1 21/c 1", {0.0f, 0.5f, 0.0f}, 4, 1}, group_case{"P m -3 m", {0.0f, 0.0f, 0.0f}, 48, 10},
        group_case{"F m -3 m", {1.0f, 0.0f, 0.0f}, 16, 10}, group_case{"F d -3 m", {1.0f, 0.0f, 0.0f}, 16, 4},
        group_case{"F d -3 m", {0.5f, 0.5f, 0.5f}, 12, 6}, group_case{"I a -3 d", {1.0f, 1.0f, 1.0f}, 48, 4},
        group_case{"P 63/m m c", {0.0f, 0.0f, 0.5f}, 24, 3},
        group_case{"P 63/m m c", {1.0f / 3, 1.0f / 3, 0.0f}, 12, 6}, group_case{"P 61 2 2", {0.0f, 0.0f, 0.0f}, 12, 6},
        group_case{"R -3 m", {0.0f, 0.0f, 1.5f}, 12, 6}, group_case{"P 4/n b m", {0.5f, 0.5f, 0.0f}, 16, 4}));

}  // namespace

namespace {

// Which representatives keep k: kR - k integer within 0.0001, and a vector of
// the reciprocal lattice of the centring.
TEST(LittleGroup, KeepsTheOperatorsThatLeaveKUnchanged) {
  const struct {
    const char* symbol;
    lg::vec3<float> k;
    int order;
  } cases[] = {
      {"P m m m", {0.5f, 0.0f, 0.0f}, 8},
      {"P m m m", {0.50003f, 0.0f, 0.0f}, 8},  // -1 gives kR - k 0.00006 from -1
      {"P m m m", {0.5001f, 0.0f, 0.0f}, 4},   // 0.0002 from it
      {"C m m m", {0.5f, 0.0f, 0.0f}, 4},      // (1, 0, 0) is no vector of the C reciprocal lattice
      {"I m m m", {0.5f, 0.5f, 0.0f}, 4},      // (1, 1, 0) is one, (1, 0, 0) is not
      {"P 1", {0.1f, 0.2f, 0.3f}, 1},
  };
  for (const auto& c : cases) {
    listing_file listing;
    compute(c.symbol, c.k);
    EXPECT_EQ(lg::N_Gk, c.order) << c.symbol << " " << c.k[0];
    EXPECT_EQ(rec::N_Oper, c.order) << c.symbol;
  }
}

// Generators in the order of preference: two-fold axes along the coordinate
// axes, three-fold axes, other two-fold axes, the rest, and last the improper
// one (the inversion when there is one, else a mirror with a diagonal matrix).
TEST(LittleGroup, ChoosesTheGeneratorsAlongTheChain) {
  {
    listing_file listing;
    compute("P m -3 m", {0.0f, 0.0f, 0.0f});
    ASSERT_EQ(lg::N_Gk_Gen, 5);
    const int positions[] = {1, 2, 3, 5, 13, 25};
    for (int t = 0; t <= 5; ++t) EXPECT_EQ(lg::Gk_Gen_Pos(t), positions[t]) << t;
    const lg::Seitz_Int_Type& last = lg::Gk_Reps(lg::Gk_Gen_Pos(5));
    EXPECT_EQ(last(1, 1) + last(2, 2) + last(3, 3), -3);
  }
  {
    listing_file listing;
    compute("P 4 m m", {0.0f, 0.0f, 0.0f});
    ASSERT_EQ(lg::N_Gk_Gen, 3);
    const lg::Seitz_Int_Type& two = lg::Gk_Reps(lg::Gk_Gen_Pos(1));
    const lg::Seitz_Int_Type& mirror = lg::Gk_Reps(lg::Gk_Gen_Pos(3));
    EXPECT_EQ(two(1, 1) + two(2, 2) + two(3, 3), -1);
    EXPECT_EQ(mirror(1, 2), 0);
    EXPECT_EQ(mirror(2, 1), 0);
    EXPECT_EQ(mirror(1, 1) * mirror(2, 2) * mirror(3, 3), -1);
  }
  {
    listing_file listing;
    compute("P 1", {0.1f, 0.2f, 0.3f});
    EXPECT_EQ(lg::N_Gk_Gen, 0);
    EXPECT_EQ(lg::Gk_Gen_Pos(1), 1);
  }
}

}  // namespace
