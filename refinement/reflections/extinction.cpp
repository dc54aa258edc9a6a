// Extinction factors of single-crystal reflections and the run's warning.
#include "extinction.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "control_model.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "work_arrays.h"

namespace extinction {

namespace {

namespace cm = control_model;
namespace lsu = latx_string_utilities;
namespace wa = work_arrays;

constexpr int First_Ext_Slot = 13;  // Ext1; Ext2..Ext6 follow

// y and dy/dx of (1 + 2x + A x^2 / (1 + B x))^(-1/2); y = 1 where the base is not positive.
void becker_coppens(double x, double a, double b, double& y, double& dy) {
  const double q = 1.0 + b * x;
  // Where 1 + Bx vanishes the quadratic term is dropped, here and in the derivative alike, so the
  // two still belong to the same function.
  const double base = 1.0 + 2.0 * x + (std::abs(q) > 1.0e-12 ? a * x * x / q : 0.0);
  // Written as a negation so that a base that is not a number also gives y = 1 with no slope.
  if (!(base > 0.0)) {
    y = 1.0;
    dy = 0.0;
    return;
  }
  const double dbase = 2.0 + (std::abs(q) > 1.0e-12 ? a * x * (2.0 + b * x) / (q * q) : 0.0);
  y = 1.0 / std::sqrt(base);
  // This is -1/2 base^(-3/2) dbase. With A = B = 0 and x = 1.5 the base is 4, y is 0.5 and dy is
  // -0.125.
  dy = -0.5 * y / base * dbase;
}

// A number outside DERIV is ignored, so 0, the mark of an unrefined parameter, writes nothing.
void set_derivative(int n, double value) {
  if (n >= 1 && static_cast<std::size_t>(n) <= wa::DERIV.size()) wa::DERIV(n) = static_cast<float>(value);
}

// There is one text and one flag for all reflections, so the text names the last reflection that
// failed.
void warn(const vec3<float>& H) {
  lsu::set_text(Extinction_Warning_Text,
                runtime_format::format_line("(a,3f8.3,a)",
                                            " ----> WARNING!: Extinction correction fixed to 1.0 for reflection:",
                                            H[0], H[1], H[2], "  Check cell parameters !!!"),
                Warning_Width);
  Extinction_Warning = true;
}

}  // namespace

// Joins the two parameters into one r and applies the chain rule through x = g r. For Ext1 = 3 and
// Ext2 = 4, type 2 gives 3/1.75 = 1.71 and any other type 3/1.25 = 2.4. With Ext2 at 0, r is Ext1
// alone and the derivative by Ext2 is 0. Either derivative pointer may be null.
void Extinction_Mosaic(float I, const std::array<float, 4>& record, float Ext1, float Ext2, int type, float& y,
                       float* dy_dext1, float* dy_dext2) {
  const double a = Ext1, b = Ext2;
  double r = a, dra = 1.0, drb = 0.0;
  if (std::abs(b) > 1.0e-12) {
    const double u = a / b;
    if (type == 2) {
      r = a / (1.0 + u);
      dra = 1.0 / ((1.0 + u) * (1.0 + u));
      drb = u * u / ((1.0 + u) * (1.0 + u));
    } else {
      const double f = std::pow(1.0 + u * u, -1.5);
      r = a / std::sqrt(1.0 + u * u);
      dra = f;
      drb = u * u * u * f;
    }
  }
  const double g = static_cast<double>(I) * record[0] * record[1];
  double yy = 1.0, dy = 0.0;
  becker_coppens(g * r, record[2], record[3], yy, dy);
  y = static_cast<float>(yy);
  if (dy_dext1) *dy_dext1 = static_cast<float>(dy * g * dra);
  if (dy_dext2) *dy_dext2 = static_cast<float>(dy * g * drb);
}

void Extinction_Correction(int Ipat, int Iref, int Iph, const vec3<float>& H, float Ss, float lambda) {
  float& corr = wa::CORR(Iref, Ipat);
  // Set first, so that the return for 0 0 0 just below leaves a factor of 1.
  corr = 1.0f;
  if (std::abs(H[0]) + std::abs(H[1]) + std::abs(H[2]) <= 1.0e-5f) return;
  cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(Iph, Ipat);
  const cm::Phase_Type& ph = cm::Phases(Iph);
  // Here the factor is read ready-made from REFS and no model is evaluated.
  if (std::abs(kp.ipow) >= 2) {
    corr = wa::REFS(Iref, 1, Ipat);
    return;
  }
  const int model = ph.Ext_Model;
  std::array<double, 6> ext{};
  for (int i = 0; i < 6; ++i) ext[static_cast<std::size_t>(i)] = kp.Prof_Par(First_Ext_Slot + i);
  // A model number outside 1 to 4 uses no parameters, so it can never become active.
  const int used = model == 1 ? 1 : model == 2 || model == 3 ? 2 : model == 4 ? 6 : 0;
  // the model acts when one of its parameters is not 0 or is refined: a
  // refinement may start from 0, where y = 1 but dy/dp is not 0
  bool active = false;
  for (int i = 0; i < used; ++i)
    active = active || ext[static_cast<std::size_t>(i)] != 0.0 ||
             (cm::Job_Options.NFREE > 0 && kp.Prof_Lcode(First_Ext_Slot + i) != 0);
  double y = 1.0;
  std::array<double, 6> dy{};  // dy / dExt_i
  if (active) {
    const double sin_t = lambda * std::sqrt(std::max(0.0f, Ss));
    // No angle has a sine above 1: a wavelength of 2 with sqrt(Ss) = 0.6 gives 1.2. The factor
    // stays 1 and no derivative is written.
    if (sin_t > 1.0) {
      warn(H);
    } else {
      const double sin_2t = 2.0 * sin_t * std::sqrt(1.0 - sin_t * sin_t);
      const double f2 = wa::FF(Iref, Ipat), l3 = static_cast<double>(lambda) * lambda * lambda;
      // Both branches divide by sin 2theta, so near 0 and 180 degrees y keeps its 1 and the
      // derivatives their zeros.
      if (sin_2t > 1.0e-12) {
        if (model == 1 || model == 4) {
          // Clearing this bit makes 2 count as 0 and 3 as 1; -1 becomes -3, so it takes the 0.001.
          const int jtyp = kp.Jtyp & ~2;
          const double a = model == 4 && jtyp == 0 ? 1.0e-6 : 0.001;
          const std::array<double, 6> q = {H[0] * H[0], H[1] * H[1], H[2] * H[2],
                                           H[0] * H[1], H[0] * H[2], H[1] * H[2]};
          double c = a * f2 * l3 / sin_2t, e = ext[0];
          if (model == 4) {
            // 0.25/Ss is d². Ss cannot be 0 here, because sin 2theta has already been found
            // positive.
            c *= 0.25 / Ss;
            e = 0.0;
            for (int i = 0; i < 6; ++i) e += ext[static_cast<std::size_t>(i)] * q[static_cast<std::size_t>(i)];
          }
          const double base = 1.0 + e * c;
          if (base > 0.0) {
            y = 1.0 / std::sqrt(base);
            const double dy_de = -0.5 * c * y * y * y;
            if (model == 1) dy[0] = dy_de;
            else
              for (int i = 0; i < 6; ++i) dy[static_cast<std::size_t>(i)] = dy_de * q[static_cast<std::size_t>(i)];
          }
        } else {
          // The last two entries are the A and B of becker_coppens; g is formed from the first two
          // and f2.
          const std::array<float, 4> record = {wa::REFS(Iref, 1, Ipat), static_cast<float>(lambda / sin_2t),
                                               wa::REFS(Iref, 2, Ipat), wa::REFS(Iref, 3, Ipat)};
          float yf = 1.0f, d1 = 0.0f, d2 = 0.0f;
          Extinction_Mosaic(static_cast<float>(f2), record, static_cast<float>(ext[0]), static_cast<float>(ext[1]),
                            model == 2 ? 1 : 2, yf, &d1, &d2);
          y = yf;
          dy[0] = d1;
          dy[1] = d2;
        }
      }
      // What is stored is f2 times the derivative of ln y, hence the division and the lower bound
      // on y. The factors applied to y below do not depend on these parameters and would cancel in
      // the ratio.
      if (cm::Job_Options.NFREE > 0 && y > 1.0e-10)
        for (int i = 0; i < used; ++i)
          if (kp.Prof_Lcode(First_Ext_Slot + i) != 0)
            set_derivative(kp.Prof_Lcode(First_Ext_Slot + i), f2 * dy[static_cast<std::size_t>(i)] / y);
    }
  }
  // These last factors apply whether or not a model was active.
  if (kp.Jtyp == -1 && wa::REFS(Iref, 6, Ipat) > 0.0f) y *= wa::REFS(Iref, 6, Ipat);
  if (wa::IHKL(Iref, Ipat) != 0 && ph.Nvk_Neg == "Y" && ph.Eff_Moment) y *= ph.Nvk;
  corr = static_cast<float>(y);
}

}  // namespace extinction
