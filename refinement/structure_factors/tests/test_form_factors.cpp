// Density and object form factors: their limits and degenerate directions,
// the orientation of objects in an oblique cell, the set-up listing, and the
// derivatives by every object parameter against central finite differences.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>

#include "form_factor_objects.h"
#include "sf_test_support.h"

namespace {

using namespace sf_test;
namespace ffo = form_factor_objects;
namespace lsu = latx_string_utilities;

constexpr double pi = 3.14159265358979323846;

// Slots 19 and up of Atom_Par hold the shape parameters. What a slot means depends on the type
// name in Typ, so a test can switch the type of one atom and keep its species.
class Form_Factors : public Structure_Factor_Test {
 protected:
  // One atom of the keyword in phase 1 of the cell, species set for X-rays in pattern 2.
  int object(const char* typ, const vec3<float>& angles = {90.0f, 90.0f, 90.0f}, const char* label = "Fe1") {
    set_phase(1, "P 1", {6.0f, 7.0f, 8.0f}, angles);
    const int g = add_atom(1, label, typ, {0.1f, 0.2f, 0.3f});
    cm::Atoms(g).N_t = 2;
    cm::Phase_Patterns(1, 2).Jtyp = 0;
    ss::Set_Scattering_Factors(2, 1, 1, 0, 3, 0);
    return g;
  }
  // The form factor at h, after a new cycle so that oriented objects take their slots again.
  std::complex<double> ff(int g, const vec3<float>& h, latx::barray1<float>* dgr = nullptr,
                          latx::barray1<float>* dgi = nullptr, float ss = -1.0f) {
    ++cm::Job_Options.Cycle_Number;
    float gr = 0.0f, gi = 0.0f;
    // The two functions share one signature, so SASH atoms go to the density routine and every
    // other type to the object routine with the same arguments.
    const auto f = lsu::trim(cm::Atoms(g).Typ) == "SASH" ? ffo::Density_Form_Factor : ffo::Object_Form_Factor;
    // A negative ss means that it is derived from h. A value passed in fixes Q = 4 pi sqrt(ss) on
    // its own, and h then matters only for direction: 1e-12 gives Q of about 1.3e-5, close enough
    // to zero for the volume limits.
    f(2, 1, ss::ATOM_SPE(g, 2), g, ss < 0.0f ? ss_of(1, h) : ss, h, gr, gi, dgr, dgi);
    return {gr, gi};
  }
  // Every listed slot's derivative against the central difference of the form factor.
  void expect_derivatives(int g, const vec3<float>& h, std::initializer_list<std::pair<int, float>> slots) {
    latx::barray1<float> dgr(64), dgi(64);
    int n = 0;
    // The slots are numbered as refined parameters before the call below, which fills dgr and dgi
    // at the undisturbed values. The difference loop then calls ff without the arrays.
    for (const auto& [slot, step] : slots) refine(g, slot, ++n);
    ff(g, h, &dgr, &dgi);
    for (const auto& [slot, step] : slots) {
      const double re = central_difference(cm::Atoms(g).Atom_Par(slot), step, [&] { return ff(g, h).real(); });
      const double im = central_difference(cm::Atoms(g).Atom_Par(slot), step, [&] { return ff(g, h).imag(); });
      // The tolerance is absolute below a derivative of 1 and relative above it: 0.01 may be off
      // by 0.002, 50 by 0.1.
      EXPECT_NEAR(dgr(slot), re, 2e-3 * std::max(1.0, std::abs(re))) << lsu::trim(cm::Atoms(g).Typ) << " slot " << slot;
      EXPECT_NEAR(dgi(slot), im, 2e-3 * std::max(1.0, std::abs(im))) << lsu::trim(cm::Atoms(g).Typ) << " slot " << slot;
    }
  }
  // Slots that are not named keep their values, which the tests use to change a single parameter
  // between two calls.
  static void set(int g, std::initializer_list<std::pair<int, float>> values) {
    for (const auto& [slot, v] : values) cm::Atoms(g).Atom_Par(slot) = v;
  }
};

TEST_F(Form_Factors, SpheresAndShellsAndAnomalousTerms) {
  const int g = object("SPHE");
  set(g, {{19, 2.0f}, {20, 3.0f}, {21, 1.0f}});
  const vec3<float> h{1.0f, 0.0f, 0.0f};
  EXPECT_NEAR(ff(g, h, nullptr, nullptr, 1e-12f).real(), 3.0, 1e-6);  // c20 as Q -> 0
  expect_derivatives(g, h, {{19, 1e-3f}, {20, 1e-3f}});
  set(g, {{21, 2.0f}});
  // Slot 21 selects the variant of SPHE. Variants 1 and 2 share the limit c20, while 3 gives an
  // amplitude of exactly 1.
  EXPECT_NEAR(ff(g, h, nullptr, nullptr, 1e-12f).real(), 3.0, 1e-6);
  expect_derivatives(g, {2.0f, 1.0f, 0.0f}, {{19, 1e-3f}, {20, 1e-3f}});
  set(g, {{21, 3.0f}});
  EXPECT_EQ(ff(g, h), std::complex<double>(1.0, 0.0));

  latx_string_utilities::assign_text(cm::Atoms(g).Typ, "SPHS");
  set(g, {{19, 1.5f}, {20, 0.8f}});
  // ATOM_SPE holds the species number negated here, so the sign is turned before it indexes the
  // species tables.
  const int s = -ss::ATOM_SPE(g, 2);
  // x is Q times the radius in slot 19. With a = 6 and h = (1,0,0), Q = 2 pi / 6, so x = pi / 2
  // and sin(x)/x = 0.637.
  const double Ss = ss_of(1, h), x = 4.0 * pi * std::sqrt(Ss) * 1.5;
  const double f = ss::Coefficient_Form_Factor(s, 2, Ss) + ss::SPE_DFP(s, 2);
  EXPECT_NEAR(ff(g, h).real(), f * 0.8 * std::sin(x) / x, 1e-5);
  // The shell factor and the 0.8 of slot 20 scale only f0 + f'; f'' enters the imaginary part
  // unscaled.
  EXPECT_NEAR(ff(g, h).imag(), ss::SPE_DFPP(s, 2), 1e-6);
  expect_derivatives(g, {1.0f, 2.0f, 1.0f}, {{19, 1e-3f}, {20, 1e-3f}});

  latx_string_utilities::assign_text(cm::Atoms(g).Typ, "ANOM");
  set(g, {{19, -2.0f}, {20, 1.25f}});
  cm::Phase_Patterns(1, 2).Jtyp = 4;  // no electron conversion, no f' of the species
  EXPECT_NEAR(ff(g, h).real(), ss::Coefficient_Form_Factor(s, 2, Ss) - 2.0, 1e-5);
  EXPECT_EQ(ff(g, h).imag(), 1.25);
  expect_derivatives(g, h, {{19, 0.1f}, {20, 0.1f}});
}

TEST_F(Form_Factors, OrientedObjectsTendToTheirVolumesAtSmallQ) {
  const vec3<float> h{1.0f, 1.0f, 1.0f};
  const float tiny = 1e-12f;
  int g = object("ELLI");
  set(g, {{19, 1.0f}, {20, 2.0f}, {21, 3.0f}, {22, 0.5f}, {29, 1.0f}, {30, -0.5f}, {31, 0.25f}});
  // The semi-axes are R, R and 0.5 R, so each shell adds its contrast times 4 pi / 3 * 0.5 * R^3.
  // The weights sum to 1 - 4 + 6.75 = 3.75, which gives 7.854.
  EXPECT_NEAR(ff(g, h, nullptr, nullptr, tiny).real(), 4.0 * pi / 3.0 * 0.5 * (1.0 - 0.5 * 8.0 + 0.25 * 27.0), 1e-4);
  g = object("CYLI");
  set(g, {{19, 1.0f}, {20, 2.0f}, {21, 3.0f}, {29, 1.0f}, {30, 0.5f}});
  // Both cylinders share the full length 3 of slot 21: pi * 3 * (1 + 0.5 * 4) = 9 pi.
  EXPECT_NEAR(ff(g, h, nullptr, nullptr, tiny).real(), pi * 3.0 * (1.0 + 0.5 * 4.0), 1e-4);
  g = object("PARA");
  set(g, {{19, 1.0f}, {20, 2.0f}, {21, 3.0f}, {22, 0.5f}, {23, 0.5f}, {24, 0.5f}, {29, 2.0f}, {30, 1.0f}});
  // The slots hold half edges, hence the factor 8 in each volume. The outer box gives 2 * 8 * 6 =
  // 96 and the inner one 1 * 8 * 0.125 = 1, together 97.
  EXPECT_NEAR(ff(g, h, nullptr, nullptr, tiny).real(), 2.0 * 8.0 * 6.0 + 8.0 * 0.125, 1e-4);
  g = object("TORE");  // no shape: amplitude 1 after the set-up
  latx::barray1<float> dgr(64);
  EXPECT_EQ(ff(g, h, &dgr), std::complex<double>(1.0, 0.0));
  for (float d : dgr) EXPECT_EQ(d, 0.0f);
  EXPECT_NE(listing().find("Form factor option\n\n" + std::string(52, '=')), std::string::npos);
}

TEST_F(Form_Factors, DirectionsAlongAndAcrossTheObjectAxesAreLimitsOfTheirNeighbours) {
  int g = object("CYLI");
  set(g, {{19, 0.5f}, {20, 1.0f}, {21, 2.0f}, {29, 1.0f}, {30, 1.0f}});
  // On an axis, factors such as sin(x)/x or J1(x)/x become 0/0 and need their limit. A NaN fails
  // EXPECT_NEAR, and a limit wrongly set to zero fails the first check.
  auto near_and_on = [&](const vec3<float>& on, const vec3<float>& near) {
    const double a = ff(g, on).real(), b = ff(g, near).real();
    EXPECT_NE(a, 0.0);
    EXPECT_NEAR(a, b, 1e-3 * std::abs(b) + 1e-4);
  };
  near_and_on({0.0f, 0.0f, 2.0f}, {1e-4f, 0.0f, 2.0f});   // along the axis
  near_and_on({2.0f, 1.0f, 0.0f}, {2.0f, 1.0f, 1e-4f});   // across it: the hk0 reflections
  g = object("PARA");
  set(g, {{19, 1.0f}, {20, 0.7f}, {21, 0.4f}, {29, 1.0f}});
  // Two of the three edge factors have a zero argument here, and again for (1,0,0) below, so each
  // edge's limit is reached.
  near_and_on({0.0f, 0.0f, 1.0f}, {1e-4f, 1e-4f, 1.0f});
  near_and_on({1.0f, 0.0f, 0.0f}, {1.0f, 1e-4f, 1e-4f});
}

TEST_F(Form_Factors, ObjectsAreOrientedByTheReciprocalDirectionsOfAnObliqueCell) {
  const int g = object("CYLI", {90.0f, 110.0f, 90.0f});
  set(g, {{19, 1.0f}, {21, 1.5f}, {29, 1.0f}});
  // h0l is perpendicular to b, hk0 to c: a cylinder along c sees every hk0 across its axis
  const vec3<float> h{2.0f, 1.0f, 0.0f};
  const double Q = 4.0 * pi * std::sqrt(ss_of(1, h)), z = Q * 1.0;
  // This is the volume pi R^2 L times 2 J1(z)/z, with no factor for the length. That holds only if
  // hk0 is exactly perpendicular to the axis; with beta = 110 degrees, an axis laid along c*
  // instead of c would add one below 1.
  const double across = pi * 1.5 * 1.0 * 2.0 * std::cyl_bessel_j(1.0, z) / z;
  EXPECT_NEAR(ff(g, h).real(), across, 1e-4);
}

TEST_F(Form_Factors, DerivativesOfTheOrientedObjects) {
  const vec3<float> h{1.0f, -2.0f, 1.5f};
  int g = object("ELLI", {90.0f, 100.0f, 90.0f});
  set(g, {{19, 1.0f}, {20, 1.4f}, {21, 1.8f}, {22, 0.6f}, {26, 0.3f}, {27, 0.7f}, {28, -0.4f},
          {29, 1.0f}, {30, -0.6f}, {31, 0.3f}});
  // The form factor is linear in the contrasts from slot 29 on, so their larger step costs no
  // truncation error and reduces the rounding of float differences. Radii and angles need the
  // smaller step.
  expect_derivatives(g, h, {{19, 1e-3f}, {20, 1e-3f}, {21, 1e-3f}, {22, 1e-3f}, {26, 1e-3f}, {27, 1e-3f},
                            {28, 1e-3f}, {29, 1e-2f}, {30, 1e-2f}, {31, 1e-2f}});
  g = object("CYLI");
  set(g, {{19, 0.6f}, {20, 1.1f}, {21, 1.7f}, {26, 0.5f}, {27, 1.1f}, {28, 0.2f}, {29, 1.0f}, {30, 0.5f}});
  expect_derivatives(g, h, {{19, 1e-3f}, {20, 1e-3f}, {21, 1e-3f}, {26, 1e-3f}, {27, 1e-3f}, {28, 1e-3f},
                            {29, 1e-2f}, {30, 1e-2f}});
  g = object("PARA");
  set(g, {{19, 1.0f}, {20, 0.8f}, {21, 0.6f}, {22, 0.5f}, {23, 0.4f}, {24, 0.3f}, {26, 0.2f}, {27, 0.9f},
          {28, 0.4f}, {29, 1.0f}, {30, 0.5f}});
  expect_derivatives(g, h, {{19, 1e-3f}, {20, 1e-3f}, {21, 1e-3f}, {22, 1e-3f}, {23, 1e-3f}, {24, 1e-3f},
                            {26, 1e-3f}, {27, 1e-3f}, {28, 1e-3f}, {29, 1e-2f}, {30, 1e-2f}});
}

TEST_F(Form_Factors, ListingOfAnObjectAndTheLimitOfObjectRows) {
  const int g = object("ELLI");
  set(g, {{19, 1.0f}, {20, 1.5f}, {21, 2.0f}, {22, 0.75f}, {26, 0.1f}, {27, 0.2f}, {28, 0.3f}, {29, 1.0f}});
  ff(g, {1.0f, 0.0f, 0.0f});
  ff(g, {1.0f, 0.0f, 0.0f});
  const std::string text = listing();
  // The angles are not printed in slot order: Th. comes from slot 27, Phi from 26 and Chi from 28.
  // Spacing counts, since the block is searched as one string.
  const std::string block = "\n ==> Fe1        0.10000 0.20000 0.30000\n"
                            "       R1= 1.000   R2= 1.500   R3= 2.000   Exc.=  0.750\n"
                            "       Th.= 0.200   Phi= 0.100   Chi= 0.300\n"
                            "       D.sh1.=   1.000   D.sh2=   0.000   D.sh3=   0.000\n";
  const std::size_t first = text.find(block);
  ASSERT_NE(first, std::string::npos) << text;
  EXPECT_NE(text.find(block, first + 1), std::string::npos);  // once per object and cycle
  cm::Phases(1).Nat = 0;
  for (int k = 1; k <= 101; ++k) add_atom(1, "C", "C", {0.0f, 0.0f, 0.0f});
  // Only the last of the 101 atoms is an object, so the exit is expected from its row number and
  // not from the number of objects.
  latx_string_utilities::assign_text(cm::Atoms(101).Typ, "ELLI");
  ss::Set_Scattering_Factors(2, 1, 101, 0, 3, 0);
  // The call runs in a child process, so the exit does not end the test program. The empty pattern
  // accepts any error output.
  EXPECT_EXIT(ff(101, {1.0f, 0.0f, 0.0f}), testing::ExitedWithCode(1), "");
}

// ------------------------------------------------------------ SASH densities

class Densities : public Form_Factors {
 protected:
  // Fills density record 1 and ties the atom to it through Spc. Each triple becomes one column of
  // terms, and its meaning depends on kind.
  int shell(std::initializer_list<std::array<int, 3>> terms, const char* kind = "ylmp") {
    const int g = object("SASH");
    cm::Atoms(g).Spc = 1;
    cm::Sash_Record_Type& r = cm::Form_Factors.Sash(1);
    lsu::assign_text(r.kind, kind);
    // The count restarts at zero because it also serves as the 1-based column index in the loop.
    r.N_Terms = 0;
    for (const auto& t : terms) {
      ++r.N_Terms;
      for (int i = 1; i <= 3; ++i) r.terms(i, r.N_Terms) = t[i - 1];
    }
    r.frame = latx_math_3d::identity3<float>();
    set(g, {{19, 0.8f}, {20, 1.3f}});
    // Term i has its coefficient in slot 20 + i, here 0.75, 1.0, 1.25 and 1.5 for up to four
    // terms. Slot 19 is the radius and slot 20 the overall scale.
    for (int i = 1; i <= r.N_Terms; ++i) set(g, {{20 + i, 0.5f + 0.25f * i}});
    return g;
  }
};

TEST_F(Densities, SphericalTermIsTheSameInEveryDirection) {
  const int g = shell({{0, 0, 1}});
  const int s = -ss::ATOM_SPE(g, 2);
  for (const vec3<float>& h : {vec3<float>{2, 0, 0}, vec3<float>{0, 0, 2}, vec3<float>{1.2f, 1.1f, 0.9f}}) {
    const double Ss = 1.0 / 9.0;  // the same |Q| for every direction
    const std::complex<double> f(ss::Coefficient_Form_Factor(s, 2, Ss) + ss::SPE_DFP(s, 2), ss::SPE_DFPP(s, 2));
    const double x = 0.8 * 4.0 * pi / 3.0;
    // 1/sqrt(4 pi) and 2 sqrt(pi) cancel, leaving 0.75 * 1.3 * sin(x)/x * f with x = 3.351. Unlike
    // in SPHS, the complex f is multiplied as a whole, f'' included.
    const std::complex<double> expected = 0.75 * (1.0 / std::sqrt(4.0 * pi)) * (std::sin(x) / x) * 2.0 *
                                          std::sqrt(pi) * 1.3 * f;
    const std::complex<double> got = ff(g, h, nullptr, nullptr, static_cast<float>(Ss));
    EXPECT_NEAR(got.real(), expected.real(), 1e-4);
    EXPECT_NEAR(got.imag(), expected.imag(), 1e-4);
  }
}

TEST_F(Densities, HigherOrdersVanishAtZeroRadiusAndOddOrdersAreImaginary) {
  const int g = shell({{0, 0, 1}, {1, 0, 1}, {2, 0, 1}});
  // A term of order l carries the phase i^l. With f'' at zero the species factor is real, so even
  // orders fall wholly into the real part and odd ones into the imaginary part.
  for (int s = 1; s <= ss::NSPEC(2); ++s) ss::SPE_DFPP(s, 2) = 0.0f;
  const vec3<float> h{0.5f, 0.3f, 1.5f};
  const std::complex<double> all = ff(g, h);
  set(g, {{21, 0.0f}, {23, 0.0f}});
  // Only the l = 1 term in slot 22 is left. Its m = 0 harmonic vanishes at right angles to the
  // polar axis, so h needs its component along c.
  const std::complex<double> odd = ff(g, h);
  EXPECT_EQ(odd.real(), 0.0);
  EXPECT_NE(odd.imag(), 0.0);
  set(g, {{19, 0.0f}});
  EXPECT_EQ(ff(g, h), std::complex<double>(0.0, 0.0));  // only l = 0 at r = 0, and its coefficient is 0
  // Taken before the even coefficients were cleared, this shows that they do feed the real part,
  // so the zero found for odd is no accident.
  EXPECT_NE(all.real(), 0.0);
}

TEST_F(Densities, DerivativesAndTheElectronFactor) {
  const int g = shell({{0, 1, 0}, {3, 1, 0}, {4, 1, 0}, {6, 1, 0}}, "klj");
  expect_derivatives(g, {1.0f, 2.0f, 0.5f}, {{19, 1e-3f}, {20, 1e-3f}, {21, 1e-3f}, {22, 1e-3f}, {23, 1e-3f}, {24, 1e-3f}});
  const vec3<float> h{1.0f, 0.0f, 0.0f};
  const std::complex<double> xray = ff(g, h);
  cm::Phase_Patterns(1, 2).Jtyp = 4;
  const int s = -ss::ATOM_SPE(g, 2);
  const double Ss = ss_of(1, h);
  const double fx = ss::Coefficient_Form_Factor(s, 2, Ss) + ss::SPE_DFP(s, 2);
  const std::complex<double> electron = ff(g, h);
  // Radius, scale and angular terms are the same in both calls and cancel, so the ratio tests the
  // species factor alone.
  const std::complex<double> ratio = electron / xray;
  // For electrons only the real part is converted, with f' already inside fx; f'' stays as it is.
  // The division by Ss needs a nonzero h.
  const std::complex<double> expected =
      std::complex<double>(0.023934 * (ss::SPE_FF(11, s, 2) - fx) / Ss, ss::SPE_DFPP(s, 2)) /
      std::complex<double>(fx, ss::SPE_DFPP(s, 2));
  // Both parts are measured against the modulus, so a small imaginary part is not held to its own
  // relative error.
  EXPECT_NEAR(ratio.real(), expected.real(), 1e-4 * std::abs(expected));
  EXPECT_NEAR(ratio.imag(), expected.imag(), 1e-4 * std::abs(expected));
}

}  // namespace
