// The density form factor of SASH atoms, the form factors of the spherical
// objects and of the anomalous-term object, and the per-cycle set-up of the
// oriented objects with its listing.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <string>
#include <string_view>

#include "control_model.h"
#include "form_factor_objects.h"
#include "latx_bounded_array.h"
#include "latx_crystal_metrics.h"
#include "latx_math_3d.h"
#include "latx_reflections_utilities.h"
#include "latx_spherical_harmonics.h"
#include "latx_string_utilities.h"
#include "run_messages.h"
#include "runtime_format.h"
#include "runtime_units.h"
#include "scattering_species.h"

namespace form_factor_objects {

namespace {

namespace cm = control_model;
namespace lsh = latx_spherical_harmonics;
namespace lsu = latx_string_utilities;
namespace ss = scattering_species;
using latx_math_3d::mat3;
using latx_math_3d::matmul;

constexpr double pi = 3.14159265358979323846;
constexpr double two_sqrt_pi = 3.5449077018110318;
// This is the highest order that fits the Bessel arrays of Density_Form_Factor, which run 0..19;
// each l read from a SASH record is clamped to this range before it indexes them.
constexpr int Max_Bessel_Order = 19;

// Derivatives of the atom parameters are formed for the phase.
bool derivatives_on(int Iph) {
  // All three conditions must hold: a nonzero NFREE, Cry of -1, 0 or 1, and the lowest bit of the
  // phase's NOATREF clear. An odd NOATREF therefore switches the derivatives off for that phase
  // alone.
  return cm::Job_Options.NFREE != 0 && std::abs(cm::Job_Options.Cry) < 2 && (cm::Phases(Iph).NOATREF & 1) == 0;
}

bool refined(int Iat, int slot) { return cm::Atoms(Iat).Atom_Lcode(slot) != 0; }

// The derivative vectors are optional, so a null pointer is accepted here and the callers can
// clear without testing first.
void clear(latx::barray1<float>* d) {
  if (d) d->fill(0.0f);
}

// f (with f') and f'' of species s in the pattern, the electron factor for |Jtyp| = 4.
std::complex<double> species_factor(int s, int Ipat, int Iph, double Ss) {
  // f' is added before the electron conversion, so Electron_Form_Factor receives the corrected
  // real part, while f'' goes out unconverted. The species index must be positive here; callers
  // pass the absolute value of their signed Isp.
  double f = ss::Coefficient_Form_Factor(s, Ipat, Ss) + ss::SPE_DFP(s, Ipat);
  if (std::abs(cm::Phase_Patterns(Iph, Ipat).Jtyp) == 4) f = ss::Electron_Form_Factor(s, Ipat, f, Ss);
  return {f, ss::SPE_DFPP(s, Ipat)};
}

// i^l.
std::complex<double> i_power(int l) {
  static const std::complex<double> cycle[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  // The second modulo brings a negative remainder back into 0..3: l = 6 gives index 2, hence -1,
  // and l = -1 gives index 3, hence -i.
  return cycle[((l % 4) + 4) % 4];
}

// sin(x)/x and its derivative.
double sinc(double x) { return std::abs(x) < 1e-4 ? 1.0 - x * x / 6.0 : std::sin(x) / x; }
// Near zero the bracket subtracts two numbers close to 1 and x = 0 would give 0/0, so the leading
// series term -x/3 takes over there.
double sinc_prime(double x) { return std::abs(x) < 1e-4 ? -x / 3.0 : (std::cos(x) - std::sin(x) / x) / x; }

// Phi(x) = 3 (sin x - x cos x)/x^3 of a solid sphere, Psi(x) = 60 (x cos x - 3 sin x + 2 x)/x^5
// of the second sphere model, and their derivatives.
struct sphere_terms {
  // The slope is taken with respect to x = Q R; a caller that wants the derivative by the radius
  // multiplies it by Q.
  double value, slope;
};
// Model 1 selects Phi and any other number Psi, so the caller has to reject other models first.
// Both tend to 1 at x = 0. The series branches are needed because the closed forms cancel badly:
// at x = 0.05 the numerator of Psi is about x^5/60 = 5e-9, left over from terms as large as 0.1.
sphere_terms sphere_model(int model, double x) {
  const double s = std::sin(x), c = std::cos(x);
  if (model == 1) {
    if (std::abs(x) < 0.05) return {1.0 - x * x / 10.0 + x * x * x * x / 280.0, -x / 5.0 + x * x * x / 70.0};
    return {3.0 * (s - x * c) / (x * x * x), 3.0 * s / (x * x) - 9.0 * s / (x * x * x * x) + 9.0 * c / (x * x * x)};
  }
  if (std::abs(x) < 0.05) return {1.0 - x * x / 21.0 + x * x * x * x / 1008.0, -2.0 * x / 21.0 + x * x * x / 252.0};
  const double x5 = x * x * x * x * x;
  const double psi = 60.0 * (x * c - 3.0 * s + 2.0 * x) / x5;
  return {psi, 60.0 * (2.0 - 2.0 * c - x * s) / x5 - 5.0 * psi / x};
}

// ------------------------------------------------------------- object set-up

void listing(std::string_view line) { runtime_units::write_line(ss::Listing_Unit, line); }

std::string fields(std::string_view format, std::initializer_list<std::pair<const char*, float>> items) {
  std::string line;
  for (const auto& [label, value] : items) line += label + runtime_format::format_line(format, value);
  return line;
}

// Sizes, angles and densities are printed from the set-up copy, which is what the amplitude uses;
// only the name and the position come from the atom. A keyword other than the three handled here
// gets just that first line.
void list_object(const cm::Atom_Type& atom, std::string_view keyword, const cm::Object_Setup_Type& o) {
  const auto& P = atom.Atom_Par;
  auto shape = [&](int slot) { return o.Shape(slot - 18); };
  listing("");
  listing(" ==> " + lsu::fit_width(atom.Atom, 6) + "    " +
          runtime_format::format_line("(3f8.5)", P(1), P(2), P(3)));
  // The stored order is alpha1, alpha2, alpha3, whereas the listing prints the tilt alpha2 first,
  // as Th., then alpha1 as Phi and alpha3 as Chi.
  const float th = o.Angles[1], ph = o.Angles[0], chi = o.Angles[2];
  if (keyword == "ELLI") {
    listing(fields("(f6.3)", {{"       R1=", shape(19)}, {"   R2=", shape(20)}, {"   R3=", shape(21)}}) +
            fields("(f7.3)", {{"   Exc.=", shape(22)}}));
    listing(fields("(f6.3)", {{"       Th.=", th}, {"   Phi=", ph}, {"   Chi=", chi}}));
    listing(fields("(f8.3)", {{"       D.sh1.=", shape(29)}, {"   D.sh2=", shape(30)}, {"   D.sh3=", shape(31)}}));
  } else if (keyword == "CYLI") {
    listing(fields("(f7.3)", {{"         Rint.=", shape(19)}, {"   Rext.=", shape(20)}, {"   Height=", shape(21)}}));
    listing(fields("(f6.3)", {{"         Th.=", th}, {"   Phi=", ph}, {"   Chi=", chi}}));
    listing(fields("(f8.3)", {{"         D.Sh1=", shape(29)}, {"   D.sh2=", shape(30)}}));
  } else if (keyword == "PARA") {
    listing(fields("(f6.3)", {{"         XL1=", shape(19)}, {"   YL1=", shape(20)}, {"   ZL1=", shape(21)}}));
    listing(fields("(f6.3)", {{"         XL2=", shape(22)}, {"   YL2=", shape(23)}, {"   ZL2=", shape(24)}}));
    listing(fields("(f6.3)", {{"         Th.=", th}, {"   Phi=", ph}, {"   Chi=", chi}}));
    listing(fields("(f8.3)", {{"         D.Sh1=", shape(29)}, {"   D.sh2=", shape(30)}}));
  }
}

// The first two rotations carry the direction with azimuth a[0] and polar angle a[1] onto the
// third axis, and the last one turns about that axis by -a[2]. So a[0] and a[1] say where the
// object's axis points and a[2] is the spin about it. angle_partials in the shapes file
// differentiates this same product, so the order and signs must be changed in both places
// together.
mat3<float> orientation(const vec3<float>& a) {
  auto rz = [](double t) {
    mat3<double> m{};
    m(1, 1) = std::cos(t), m(1, 2) = -std::sin(t), m(2, 1) = std::sin(t), m(2, 2) = std::cos(t), m(3, 3) = 1.0;
    return m;
  };
  auto ry = [](double t) {
    mat3<double> m{};
    m(1, 1) = std::cos(t), m(1, 3) = std::sin(t), m(2, 2) = 1.0, m(3, 1) = -std::sin(t), m(3, 3) = std::cos(t);
    return m;
  };
  const mat3<double> m = matmul(rz(-a[2]), matmul(ry(-a[1]), rz(-a[0])));
  mat3<float> f{};
  for (int i = 0; i < 9; ++i) f.e[i] = static_cast<float>(m.e[i]);
  return f;
}

// The polar angles of v: theta from the object's third axis, phi in its first two.
void polar_angles(const vec3<float>& v, float Q, float& theta, float& phi) {
  const double vx = v[0], vy = v[1], vz = v[2];
  const double r = std::sqrt(vx * vx + vy * vy + vz * vz);
  // Rounding can push vz/r just past 1 in size, where acos would return NaN, hence the clamp. Q
  // serves only as a test for a vanishing scattering vector, for which theta is set to 0.
  theta = Q > 1e-8f && r > 0.0 ? static_cast<float>(std::acos(std::clamp(vz / r, -1.0, 1.0))) : 0.0f;
  // atan covers only half a turn, so pi is added for negative vx: v = (-1, 1, 0) gives -pi/4 + pi
  // = 3 pi/4. Phi thus runs from -pi/2 to 3 pi/2, and a vector on the third axis, where phi has no
  // meaning, gets -pi/2.
  if (std::abs(vx) <= 1e-8)
    phi = static_cast<float>(vy > 0.0 ? pi / 2.0 : -pi / 2.0);
  else
    phi = static_cast<float>(std::atan(vy / vx) + (vx < 0.0 ? pi : 0.0));
}

}  // namespace

void Setup_Object_Table(int Iat, std::string_view keyword) {
  listing("");
  listing("Form factor option");
  listing("");
  listing(std::string(52, '='));
  // The row is tested before Calc.Objects is indexed with it, because that table is addressed
  // directly by atom row.
  if (Iat > cm::Max_Objects) {
    run_messages::Put_Message(" => Number of objects greater than the maximum:" +
                              runtime_format::format_line("(i3)", cm::Max_Objects));
    run_messages::Stop_Warning(" Too many form factors ", 1);
    return;
  }
  const cm::Atom_Type& atom = cm::Atoms(Iat);
  cm::Object_Setup_Type& o = cm::Calc.Objects(Iat);
  // Object_Form_Factor tests this flag and skips the set-up while it stays true, which also keeps
  // the listing to one block per object and cycle.
  o.Done = true;
  o.Angles = {atom.Atom_Par(26), atom.Atom_Par(27), atom.Atom_Par(28)};
  o.Orientation = orientation(o.Angles);
  // Slots 19..31 land in Shape(1)..Shape(13), so slot 22 is Shape(4) and slot 29 is Shape(11). The
  // angles in slots 26..28 are copied along too, but the amplitude takes them from Angles.
  for (int slot = 19; slot <= 31; ++slot) o.Shape(slot - 18) = atom.Atom_Par(slot);
  list_object(atom, keyword, o);
}

void Density_Form_Factor(int Ipat, int Iph, int Isp, int Iat, float Ss, const vec3<float>& Hr, float& Gr,
                         float& Gi, latx::barray1<float>* DGr, latx::barray1<float>* DGi) {
  // The neutral amplitude 1 + 0i is set first, so the early return for an atom whose Spc points to
  // no SASH record leaves valid results and cleared derivatives.
  Gr = 1.0f;
  Gi = 0.0f;
  clear(DGr);
  clear(DGi);
  const cm::Atom_Type& atom = cm::Atoms(Iat);
  if (atom.Spc < 1 || atom.Spc > cm::Form_Factors.Sash.ubound(1)) return;
  const cm::Sash_Record_Type& sash = cm::Form_Factors.Sash(atom.Spc);
  // Twelve is the size of the term array below; the coefficients then occupy at most slots 21..32.
  const int n = std::min(sash.N_Terms, 12);
  const auto& P = atom.Atom_Par;
  // 2 sqrt(pi) is the inverse of a normalised Y00, so with such harmonics a single l = 0 term of
  // coefficient 1 reduces to j0(x) times the scale and the species factor.
  const std::complex<double> scale = two_sqrt_pi * species_factor(std::abs(Isp), Ipat, Iph, Ss);
  // The scale parameter is kept out of the variable scale, so that the derivative by slot 20 is
  // simply Z * scale and needs no division by P(20), which may be zero.
  const std::complex<double> W = static_cast<double>(P(20)) * scale;
  // Ss is already squared, hence the root: Ss = 0.01 gives Q = 4 pi * 0.1 = 1.257.
  const double Q = 4.0 * pi * std::sqrt(static_cast<double>(Ss));
  const double x = P(19) * Q;
  const vec3<float> u = latx_reflections_utilities::unit_cart_hklr(Hr, cm::Cells.Phase_Cell(Iph));
  const vec3<float> v = matmul(sash.frame, u);
  const bool ylm = lsu::trim(sash.kind) == "ylmp";
  // The order of the last term sets how far the Bessel functions are requested, so the record must
  // list its terms with the highest l last.
  const int L = n >= 1 ? std::clamp(sash.terms(1, n), 0, Max_Bessel_Order) : 0;
  latx::barray1<double> jl(latx::bounds{0, Max_Bessel_Order}), djl(latx::bounds{0, Max_Bessel_Order});
  int nm = 0;
  lsh::Spherical_Bessel_Jn(L, x, nm, jl, djl);
  std::complex<double> Z = 0.0, dZ = 0.0;
  latx::barray1<std::complex<double>> term(12);
  for (int i = 1; i <= n; ++i) {
    const int l = std::clamp(sash.terms(1, i), 0, Max_Bessel_Order);
    const float y = ylm ? lsh::Real_Spher_Harm_Ang(l, sash.terms(2, i), sash.terms(3, i), v)
                        : lsh::Cubic_Harm_Ang(l, sash.terms(2, i), v);
    // The coefficient is left out of the stored term; the derivative by that coefficient can then
    // be formed even when its present value is zero.
    term(i) = i_power(l) * static_cast<double>(y);
    Z += term(i) * static_cast<double>(P(20 + i)) * jl(l);
    dZ += term(i) * static_cast<double>(P(20 + i)) * djl(l);
  }
  const std::complex<double> G = Z * W;
  Gr = static_cast<float>(G.real());
  Gi = static_cast<float>(G.imag());
  // Both vectors are required here, since each derivative is complex and put writes its real and
  // imaginary parts together.
  if (!DGr || !DGi || !derivatives_on(Iph)) return;
  auto put = [&](int slot, std::complex<double> d) {
    (*DGr)(slot) = static_cast<float>(d.real());
    (*DGi)(slot) = static_cast<float>(d.imag());
  };
  // Chain rule for x = r Q: the Bessel derivatives summed in dZ are multiplied by dx/dr = Q.
  if (refined(Iat, 19)) put(19, Q * dZ * W);
  if (refined(Iat, 20)) put(20, Z * scale);
  // G is linear in the coefficients, so each derivative is the term's own contribution without its
  // coefficient.
  for (int i = 1; i <= n; ++i)
    if (refined(Iat, 20 + i)) put(20 + i, term(i) * jl(std::clamp(sash.terms(1, i), 0, Max_Bessel_Order)) * W);
}

void Object_Form_Factor(int Ipat, int Iph, int Isp, int Iat, float Ss, const vec3<float>& Hr, float& Gr,
                        float& Gi, latx::barray1<float>* DGr, latx::barray1<float>* DGi) {
  Gr = 1.0f;
  Gi = 0.0f;
  clear(DGr);
  clear(DGi);
  const cm::Atom_Type& atom = cm::Atoms(Iat);
  const auto& P = atom.Atom_Par;
  const std::string keyword = lsu::fit_width(atom.Typ, 4);
  const double Q = 4.0 * pi * std::sqrt(static_cast<double>(Ss));
  const bool on = derivatives_on(Iph);
  const int s = std::abs(Isp);
  if (keyword == "SPHS") {
    const std::complex<double> f = species_factor(s, Ipat, Iph, Ss);
    const double R = P(19), c20 = P(20), x = Q * R;
    Gr = static_cast<float>(f.real() * c20 * sinc(x));
    Gi = static_cast<float>(f.imag());
    if (!on || !DGr) return;
    if (refined(Iat, 19)) (*DGr)(19) = static_cast<float>(f.real() * c20 * Q * sinc_prime(x));
    if (refined(Iat, 20)) (*DGr)(20) = static_cast<float>(f.real() * sinc(x));
    return;
  }
  if (keyword == "ANOM") {
    // The refined P(19) takes the place of the tabulated f' here, and P(20) that of f''. Both
    // enter additively, which is why their derivatives below are exactly 1.
    Gr = static_cast<float>(ss::Coefficient_Form_Factor(s, Ipat, Ss) + P(19));
    Gi = P(20);
    if (!on) return;
    if (DGr && refined(Iat, 19)) (*DGr)(19) = 1.0f;
    if (DGi && refined(Iat, 20)) (*DGi)(20) = 1.0f;
    return;
  }
  // Keywords numbered 9 and above keep the amplitude 1 and the zero derivatives set on entry.
  if (ss::Keyword_Number(keyword) >= 9) return;
  if (keyword == "SPHE") {
    // The model number is stored as a float parameter and truncated; anything but 1 or 2 leaves
    // the amplitude at 1.
    const int model = static_cast<int>(P(21));
    if (model != 1 && model != 2) return;
    const sphere_terms t = sphere_model(model, Q * P(19));
    Gr = static_cast<float>(P(20) * t.value);
    if (DGr && refined(Iat, 20)) (*DGr)(20) = static_cast<float>(t.value);
    if (DGr && refined(Iat, 19)) (*DGr)(19) = static_cast<float>(P(20) * Q * t.slope);
    return;
  }
  // oriented objects
  if (cm::Calc.Object_Cycle != cm::Job_Options.Cycle_Number) {
    for (cm::Object_Setup_Type& o : cm::Calc.Objects) o.Done = false;
    cm::Calc.Object_Cycle = cm::Job_Options.Cycle_Number;
  }
  if (Iat > cm::Max_Objects || !cm::Calc.Objects(Iat).Done) Setup_Object_Table(Iat, keyword);
  const cm::Object_Setup_Type& o = cm::Calc.Objects(Iat);
  const mat3<float> G = latx_math_3d::transpose(cm::Cells.Phase_Cell(Iph).Orth_Cr_cel);
  const vec3<float> c = matmul(G, Hr);
  // Hr already contains the symmetry operator, so the stored orientation is shared by all
  // operators and only the vector changes.
  const vec3<float> v = matmul(o.Orientation, c);
  float theta = 0.0f, phi = 0.0f;
  polar_angles(v, static_cast<float>(Q), theta, phi);
  Object_Shape shape;
  shape.alpha = o.Angles;
  for (int i = 0; i < 6; ++i) shape.size[i] = o.Shape(1 + i);
  // Slot 22 is passed twice, as epsilon for ELLI and as size[3], the first edge of the second box,
  // for PARA.
  shape.epsilon = o.Shape(22 - 18);
  shape.rho = {o.Shape(29 - 18), o.Shape(30 - 18), o.Shape(31 - 18)};
  const int flag = std::abs(cm::Job_Options.Cry) < 2 ? cm::Job_Options.NFREE : 0;
  // The value starts at 1 because Object_Amplitude leaves it untouched for a keyword it does not
  // handle.
  float value = Gr;
  latx::barray1<float> record(12);
  Object_Amplitude(keyword, shape, static_cast<float>(Q), theta, phi, flag, c, value, record);
  Gr = value;
  if (!on || !DGr) return;
  // This table maps the record order to parameter slots and must follow the layout of d in
  // Object_Amplitude. Record 7, for example, goes to slot 22, which is the eccentricity of ELLI or
  // X2 of PARA.
  static constexpr int slots[12] = {26, 27, 28, 19, 20, 21, 22, 23, 24, 29, 30, 31};
  for (int i = 0; i < 12; ++i) (*DGr)(slots[i]) = record(i + 1);
}

}  // namespace form_factor_objects
