// The magnetic section of the cycle report: shifts of the magnetic-domain
// populations and of the magnetic slots (6 and up) of the atoms of a magnetic
// phase, the conventions of each moment description, the derived moments with
// their standard deviations, and their listings.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "control_model.h"
#include "cycle_report.h"
#include "lsq_shifts.h"
#include "lsq_state.h"
#include "run_dimensions.h"
#include "run_messages.h"
#include "runtime_format.h"
#include "runtime_io.h"
#include "runtime_units.h"
#include "work_arrays.h"

namespace lsq_report {

namespace {

using control_model::Atoms;
using control_model::Job_Options;
using control_model::Phases;
using runtime_io::write_formatted;
using work_arrays::RJAC;

// The listing gets its lines under Lprint and the summary under Lfinal; the run-parameter unit
// also needs Lfinal and a positive Rpa option.
constexpr int Rpa_Unit = 2, Listing = 7, Summary = 8;
// Dividing by it turns radians back into degrees, as perpendicular_parts does with its acos.
constexpr float Rho = 0.017453292f;  // degrees to radians

// Shift of one refined value x with parameter number k, multiplier mu and
// relaxation factor R. The value is recorded separately (record_value), after
// the rules of its description.
void shift_value(float& x, int k, float mu, float R, float& shift, float& sigma, Report_Flags& flags) {
  // Parameter number 0 means the value is not refined: x stays as it is, and the zeros let the
  // listings print a shift and deviation for it all the same.
  if (k == 0) {
    shift = sigma = 0.0f;
    return;
  }
  // The diagonal element of RJAC serves as the variance of parameter k, and the multiplier scales
  // its root to this value: an element of 0.0004 with mu = -0.5 gives 0.5 * 0.02 = 0.01. The inner
  // abs keeps the root real.
  sigma = std::abs(mu) * std::sqrt(std::abs(RJAC(k, k)));
  shift = lsq_shifts::Cycle_Shift(R, mu, k);
  lsq_shifts::Shift_Value(x, shift, mu, k, flags.Nout);
}

void record_value(float x, int k, float mu, float shift, float sigma, Report_Flags& flags) {
  // k indexes Par_Done directly, so a number outside the array is turned away before any access.
  if (k <= 0 || static_cast<std::size_t>(k) >= flags.Par_Done.size()) return;
  // Several values may share one parameter number; the first to arrive with a positive multiplier
  // is the one recorded. With multipliers -1 and then 1 on the same number, the second value is
  // stored. The others are still shifted, since shift_value does not look at Par_Done.
  if (flags.Par_Done[k] || mu <= 0.0f) return;
  flags.Par_Done[k] = 1;
  work_arrays::VALX(k) = x;
  work_arrays::SVALX(k) = sigma;
  work_arrays::DVX(k) = shift;
}

void write_lines(int unit, std::initializer_list<const char*> lines) {
  // Each string becomes a record of its own, so an empty string in a list gives a blank line.
  for (const char* line : lines) write_formatted(unit, "(A)", line);
}

// Domain populations: shifts, normalisation and their lines.
void domain_populations(int Iph, Report_Flags& flags) {
  const int set = Phases(Iph).Dom_Set;
  if (set <= 0) return;
  auto& dom = control_model::Mag_Domains(set);
  const int n = dom.N_Dom;
  if (n < 1) return;  // a record without domains has nothing to normalise
  // Domains count from 1, so row 0 stays unused; within a row, entry 0 belongs to Pop(1, d) and
  // entry 1 to Pop(2, d). The number of domains must not exceed Max_Domains.
  std::array<std::array<float, 2>, run_dimensions::Max_Domains + 1> shift{}, sigma{};
  // All shifts are applied before the sums below are formed, because the closing population
  // depends on every other shifted one. Both rows are shifted here whether or not the set is
  // chiral.
  for (int d = 1; d <= n; ++d)
    for (int i = 1; i <= 2; ++i) {
      const int k = static_cast<int>(dom.Pop_Lcode(i, d));
      const float mu = dom.Pop_Code(i, d);
      shift_value(dom.Pop(i, d), k, mu, Job_Options.R_pr, shift[d][i - 1], sigma[d][i - 1], flags);
      record_value(dom.Pop(i, d), k, mu, shift[d][i - 1], sigma[d][i - 1], flags);
    }
  // The last population is not free: it takes what the others leave of 1, replacing whatever its
  // own shift gave. Three domains with 0.2 and 0.3 in the first two leave 0.5 for the third; a
  // single domain gets 1.
  if (!dom.Chiral) {
    float sum = 0.0f;
    for (int d = 1; d < n; ++d) sum += dom.Pop(1, d);
    dom.Pop(1, n) = 1.0f - sum;
  } else {
    // With chiral domains both rows share the total of 1, and the last entry of the second row
    // closes it. For two domains with 0.3 and 0.2 in the first row and 0.1 in Pop(2, 1), Pop(2, 2)
    // becomes 0.4.
    float sum = 0.0f;
    for (int d = 1; d <= n; ++d) sum += dom.Pop(1, d);
    for (int d = 1; d < n; ++d) sum += dom.Pop(2, d);
    dom.Pop(2, n) = 1.0f - sum;
  }
  if (flags.Lprint) {
    write_formatted(Listing, "(/,/,A,/)", " ==>  MAGNETIC DOMAIN POPULATIONS (value, shift, sigma): ");
    for (int d = 1; d <= n; ++d) {
      write_formatted(Listing, "(A,I2,A,3F12.5)", "      Domain #", d, " Pop:", dom.Pop(1, d), shift[d][0],
                      sigma[d][0]);
      if (dom.Chiral)
        write_formatted(Listing, "(A,I2,A,3F12.5)", " Chir-Domain #", d, " Pop:", dom.Pop(2, d), shift[d][1],
                        sigma[d][1]);
    }
    write_formatted(Listing, "(A)", " ");
  }
  if (flags.Lfinal) {
    write_formatted(Summary, "(/,/,A,/)", " ==>  MAGNETIC DOMAIN POPULATIONS (value, sigma): ");
    for (int d = 1; d <= n; ++d) {
      write_formatted(Summary, "(A,I2,A,2F12.5)", "      Domain #", d, " Pop:", dom.Pop(1, d), sigma[d][0]);
      if (dom.Chiral)
        write_formatted(Summary, "(A,I2,A,2F12.5)", " Chir-Domain #", d, " Pop:", dom.Pop(2, d), sigma[d][1]);
    }
    write_formatted(Summary, "(A)", " ");
  }
}

// The indicator lines of the basis functions: nine groups to a line, the
// first line after six blanks.
void basis_indicators(int Iph) {
  const auto& phase = Phases(Iph);
  std::string line = "      ";
  for (int n = 1; n <= phase.N_Bas; ++n) {
    line += runtime_format::format_line("(A,I1,A,I1,A)", "  C", n, ":", phase.Real_Imag(n), "  ");
    // A line goes out when it is full or when the functions end, so nothing is left in the buffer.
    // After clear() the next line starts without the six blanks. With no basis functions the loop
    // writes nothing, and the blank line below remains.
    if (n % 9 == 0 || n == phase.N_Bas) {
      runtime_units::write_line(Summary, line);
      line.clear();
    }
  }
  write_formatted(Summary, "(A)", " ");
}

// The tests run from the most particular description to the general one, and Lspher is asked
// before Isy, so a spherical phase gets moment headings even with Isy = -2. The titles are spaced
// for the formats in atom_lines; widths or column order changed in one place must be changed in
// the other.
void column_headers(int Iph, int Lspher, const Report_Flags& flags) {
  const auto& phase = Phases(Iph);
  if (std::abs(phase.Jbt) == 5) {
    if (flags.Lprint)
      write_lines(Listing,
                  {"", " =>   User-defined Magnetic Parameters :",
                   " Atom          P6       dP6       sp6        P7       dP7       sp7        P8       dP8       sp8",
                   "               P9       dP9       sp9       P10      dP10      sP10       P11      dP11      sP11",
                   "              P12      dP12      sP12       P13      dP13      sP13       P14      dP14      sP14",
                   "              P15      dP15      sP15", ""});
    if (flags.Lfinal)
      write_lines(Summary, {"", " ==>  User-defined Magnetic Parameters", "",
                            " Name       P6       P7        P8        P9       P10       P11",
                            "           sP6      sP7       sP8       sP9      sP10      sP11",
                            "           P12      P13       P14       P15                    ",
                            "          sP12     sP13      sP14      sP15     ", ""});
  } else if (Lspher != 0 && phase.Hel == 2) {
    if (flags.Lprint)
      write_lines(Listing,
                  {"", "", " => Magnetic moment parameters, shifts, and standard deviations",
                   "  Atom     Mr       dMr       sMr        Mi       dMi       sMi       Chi      dChi      sChi",
                   "          Phi      dPhi      sPhi      Theta     dThet    sTheta      Phas    dPhas     sPhas"});
    if (flags.Lfinal)
      write_lines(Summary, {"", "", " => Magnetic moment parameters and standard deviations",
                            "   Atom       Mr        Mi       Chi       Phi     Theta      Phas",
                            "             sMr       sMi      sChi      sPhi    sTheta     sPhas"});
  } else if (Lspher != 0) {
    if (flags.Lprint)
      write_lines(Listing, {"", "", " => Magnetic moment parameters, shifts, and standard deviations", "",
                            " Atom         Mom     dMo     sMo      Ph      dPh     sPh     Tet      dTe     sTe   "
                            "MPhas dMPhas sMPhas "});
    if (flags.Lfinal)
      write_lines(Summary, {"", " ==> MAGNETIC MOMENT PARAMETERS:", "",
                            "  Name        Mom     sMo     Phi     sPhi     Tet     sTet     MPhas   sMPhas",
                            "          Mx      sMx      My      sMy      Mz      sMz", ""});
  } else if (phase.Isy == -2) {
    if (flags.Lprint)
      write_lines(Listing,
                  {"", " =>   Coefficients of basis vectors, shifts, and standard deviations:",
                   " Atom        C1       dC1       sC1       C2       dC2       sC2        C3       dC3       sC3",
                   "             C4       dC4       sC4       C5       dC5       sC5        C6       dC6       sC6",
                   "             C7       dC7       sC7       C8       dC8       sC8        C9       dC9       sC9",
                   "          MPhas     dMPhas   sMPhas", ""});
    if (flags.Lfinal) {
      write_lines(Summary, {"", "", " ==>  COEFFICIENTS OF BASIS VECTORS: ", "",
                            "  =>  Real(0)-Imaginary(1) indicators of basis functions coefficients"});
      // basis_indicators writes to the summary without testing a flag, so this call has to stay
      // under Lfinal.
      basis_indicators(Iph);
    }
  } else {
    if (flags.Lprint)
      write_lines(Listing, {"", "", " => Magnetic moment parameters, shifts, and standard deviations", "",
                            " Atom        Mx     dMx    sMx     My     dMy    sMy     Mz     dMz    sMz      M    "
                            "     sM   MPhas dMPhas sMPhas"});
    if (flags.Lfinal)
      write_lines(Summary, {"", " ==> MAGNETIC MOMENT PARAMETERS:", "",
                            "  Name     Mx   sMx    My    sMy    Mz    sMz       M    sM     MPhas   sMPhas", ""});
  }
}

// Value, shift and standard deviation of the slots of the atom in hand.
struct Slot_Work {
  // Sixteen entries let the slot numbers 6 to 15 serve as indices directly; entries of slots that
  // are not refined or not visited stay 0.
  std::array<float, 16> Shift_M{}, Sigma_M{};
};

// Cell angles of the phase: those of the first pattern in use to which it
// contributes; the phase's own cell when it contributes to none.
std::array<float, 3> cell_cosines(int Iph) {
  std::array<float, 3> angle = {control_model::Cells.Phase_Cell(Iph).angles[0],
                                control_model::Cells.Phase_Cell(Iph).angles[1],
                                control_model::Cells.Phase_Cell(Iph).angles[2]};
  for (int p = 1; p <= run_dimensions::NUM_PATT; ++p) {
    const auto& pp = control_model::Phase_Patterns(Iph, p);
    // A pattern that is switched off or to which the phase does not contribute is passed over.
    if (control_model::Head.Patt_Flag(p) == 0 || pp.Cont == 0) continue;
    // The first pattern that qualifies ends the search even if its alpha is not positive; in that
    // case the phase's own angles, set above, remain in force.
    if (pp.Cell_Par(4) > 0.0f) angle = {pp.Cell_Par(4), pp.Cell_Par(5), pp.Cell_Par(6)};
    break;
  }
  // The order is cos(alpha), cos(beta), cos(gamma), which the callers unpack as ca, cb, cg.
  return {std::cos(angle[0] * Rho), std::cos(angle[1] * Rho), std::cos(angle[2] * Rho)};
}

// Total moment of the Cartesian components in slots first..first+2 with the
// standard deviation of its length; message_and_cap for the real part.
void moment_length(int v, int Iph, int first, const std::array<float, 3>& c, bool real_part, float& M,
                   float& sigma) {
  const auto& atom = Atoms(v);
  const auto& cell = control_model::Cells.Phase_Cell(Iph);
  const std::array<float, 3> m = {atom.Atom_Par(first), atom.Atom_Par(first + 1), atom.Atom_Par(first + 2)};
  // The components are in moment units along the cell axes. Dividing each by its axis length makes
  // it a fractional coordinate, which Cr_Orth_cel takes to Cartesian axes, where the length is a
  // plain root of squares: (3, 4, 0) on orthogonal axes gives 5.
  double X[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) X[i] += cell.Cr_Orth_cel(i + 1, j + 1) * (m[j] / cell.lengths[j]);
  M = static_cast<float>(std::sqrt(X[0] * X[0] + X[1] * X[1] + X[2] * X[2]));
  // A vanishing moment has no defined direction, and the deviation below divides by M, so both
  // results are set to 0 here.
  if (M < 1.0e-12f) {
    M = sigma = 0.0f;
    return;
  }
  const float ca = c[0], cb = c[1], cg = c[2];
  // G is the metric of unit vectors along the cell axes, so M squared is m.G.m and the derivative
  // of M with respect to component p is g[p] / M. The division by M is left to the end.
  const float G[3][3] = {{1.0f, cg, cb}, {cg, 1.0f, ca}, {cb, ca, 1.0f}};
  float g[3];
  for (int i = 0; i < 3; ++i) g[i] = G[i][0] * m[0] + G[i][1] * m[1] + G[i][2] * m[2];
  float Q = 0.0f;
  // Q sums g[p] g[q] times the covariance of the two components, their multipliers included, so
  // correlated components are treated together. On orthogonal axes, m = (3, 4, 0) with the first
  // component alone refined, multiplier 1 and variance 0.01 gives Q = 9 * 0.01 = 0.09 and sigma =
  // 0.3 / 5 = 0.06.
  for (int p = 0; p < 3; ++p) {
    const int kp = atom.Atom_Lcode(first + p);
    if (kp == 0) continue;
    for (int q = 0; q < 3; ++q) {
      const int kq = atom.Atom_Lcode(first + q);
      if (kq == 0) continue;
      Q += g[p] * g[q] * atom.Atom_Code(first + p) * atom.Atom_Code(first + q) * RJAC(kp, kq);
    }
  }
  if (Q < 0.0f && real_part) run_messages::Put_Message(" Something is going wrong in magnetic moment!");
  sigma = std::sqrt(std::abs(Q)) / M;
  // The summary prints this deviation as an integer in units of 0.0001 in four columns; a value
  // above 0.9 is replaced by 0.9999 to fit. A printed 9999 therefore means "too large" and is no
  // estimate.
  if (real_part && std::abs(sigma) > 0.9f) sigma = 0.9999f;
}

// Components along the cell axes of a moment given as (m, phi, theta) in slots
// first..first+2, with their standard deviations.
void spherical_components(int v, int Iph, int first, std::array<float, 3>& M, std::array<float, 3>& sigma) {
  const auto& atom = Atoms(v);
  const auto& cell = control_model::Cells.Phase_Cell(Iph);
  const float m = atom.Atom_Par(first), phi = atom.Atom_Par(first + 1) * Rho,
              theta = atom.Atom_Par(first + 2) * Rho;
  const float st = std::sin(theta), ct = std::cos(theta), sp = std::sin(phi), cp = std::cos(phi);
  const std::array<std::array<float, 3>, 3> u = {{{m * st * cp, m * st * sp, m * ct},
                                                  {0, 0, 0},
                                                  {0, 0, 0}}};
  // The angles are refined in degrees, so their derivatives carry the factor Rho; without it the
  // deviations would be those of angles in radians.
  const std::array<float, 3> du_phi = {Rho * -m * st * sp, Rho * m * st * cp, 0.0f};
  const std::array<float, 3> du_theta = {Rho * m * ct * cp, Rho * m * ct * sp, Rho * -m * st};
  // Orth_Cr_cel gives fractional coordinates, and the axis length brings them back to moment
  // units. The step is linear, so the same function converts the moment and its derivatives.
  auto to_cell = [&](const std::array<float, 3>& w) {
    std::array<float, 3> r{};
    for (int i = 0; i < 3; ++i) {
      float s = 0.0f;
      for (int j = 0; j < 3; ++j) s += cell.Orth_Cr_cel(i + 1, j + 1) * w[j];
      r[i] = cell.lengths[i] * s;
    }
    return r;
  };
  M = to_cell(u[0]);
  const auto dphi = to_cell(du_phi), dtheta = to_cell(du_theta);
  float C[3][3];
  for (int p = 0; p < 3; ++p)
    for (int q = 0; q < 3; ++q) {
      const int kp = atom.Atom_Lcode(first + p), kq = atom.Atom_Lcode(first + q);
      // Covariance of the refined moment and angles, scaled by their multipliers; a slot without a
      // parameter number counts as exact and contributes 0.
      C[p][q] = kp == 0 || kq == 0 ? 0.0f : atom.Atom_Code(first + p) * atom.Atom_Code(first + q) * RJAC(kp, kq);
    }
  for (int i = 0; i < 3; ++i) {
    // Each component is proportional to m, so its derivative with respect to m is M[i] / m: a
    // component of 1 for m = 2 gives 0.5. The guard avoids 0 / 0, and a zero moment then gets zero
    // deviations, as its angle derivatives also vanish.
    const float J[3] = {std::abs(m) < 1.0e-12f ? 0.0f : M[i] / m, dphi[i], dtheta[i]};
    float s = 0.0f;
    for (int p = 0; p < 3; ++p)
      for (int q = 0; q < 3; ++q) s += J[p] * C[p][q] * J[q];
    sigma[i] = std::sqrt(std::abs(s));
  }
}

// Makes the imaginary part perpendicular to the real part (general branch, Hel 1).
void perpendicular_parts(int v, int Iph, const std::array<float, 3>& c) {
  auto& atom = Atoms(v);
  auto& P = atom.Atom_Par;
  const int jbt = Phases(Iph).Jbt;
  if (jbt == 1 && atom.Atom_Lcode(8) != 0) {
    const float Rx = P(6), Ry = P(7), Rz = P(8), Ix = P(9), Iy = P(10);
    const float ca = c[0], cb = c[1], cg = c[2];
    // Setting the scalar product of both parts to zero on oblique axes is a linear equation for
    // Iz, and den is the factor of Iz in it. On orthogonal axes with R = (1, 0, 2) and Ix = 4, Iy
    // = 0, den is 2 and Iz becomes -2, since 1 * 4 + 2 * (-2) = 0.
    const float den = Rx * cb + Ry * ca + Rz;
    // a real part perpendicular to no direction of the plane leaves Iz as it is
    if (std::abs(den) > 1.0e-12f) P(11) = -(Ix * Rx + Iy * Ry + (Iy * Rx + Ix * Ry) * cg + (Ix * cb + Iy * ca) * Rz) / den;
  } else if (jbt == -1 && atom.Atom_Lcode(7) != 0) {
    const float rthet = P(8), ithet = P(11);
    // Two directions are at least as far apart as their polar angles, so a difference above 90
    // degrees rules out a right angle for any azimuth. The imaginary part is then placed 90
    // degrees further along the same azimuth: polar angles 20 and 130 become 20 and 110.
    if (std::abs(rthet - ithet) > 90.0f) {
      P(11) = rthet + 90.0f;
      P(10) = P(7);
    } else {
      const float tr = std::tan(rthet * Rho), ti = std::tan(ithet * Rho);
      // a polar angle of 0 or 180 (infinite cotangent) leaves the imaginary angles as they are
      if (std::abs(tr) > 1.0e-12f && std::abs(ti) > 1.0e-12f) {
        // Perpendicular directions satisfy cos(phi difference) = -cot(theta real) * cot(theta
        // imaginary). With both polar angles at 45 degrees arg is -1, and the imaginary azimuth
        // ends 180 degrees from the real one.
        float arg = -(1.0f / tr) * (1.0f / ti);
        // Two polar angles near the same pole give a product beyond 1, for which acos would return
        // NaN: 20 and 30 degrees give about -4.76, which is cut to -1 and so to an offset of 180
        // degrees.
        arg = std::max(-1.0f, std::min(1.0f, arg));
        P(10) = P(7) + std::acos(arg) / Rho;
      }
    }
  }
}

void run_record(const char* key, const std::string& label, std::span<const float> values,
                std::span<const float> sigmas) {
  // The repeat counts follow the sizes of the two spans, so the format has one field for each
  // number; five values give (A,A,5F10.5).
  const std::string n = std::to_string(values.size()), m = std::to_string(sigmas.size());
  write_formatted(Rpa_Unit, "(A,A," + n + "F10.5)", key, label, values);
  write_formatted(Rpa_Unit, "(A," + m + "F10.5)", "SIGM     ", sigmas);
}

// The lines of one atom in the branch that its phase's description selects.
void atom_lines(int v, int Iph, int Lspher, bool imag_listed, const Slot_Work& w, const std::array<float, 3>& c,
                const Report_Flags& flags) {
  const auto& phase = Phases(Iph);
  auto& atom = Atoms(v);
  const auto& P = atom.Atom_Par;
  const std::string& label = atom.Atom;
  // Lays out value, shift, deviation for each slot in the order asked for, so a format must supply
  // three fields a slot. Ten slots give 30 numbers, printed as 9 + 9 + 9 + 3.
  auto triples = [&](std::initializer_list<int> slots) {
    std::vector<float> t;
    for (int j : slots) {
      t.push_back(P(j));
      t.push_back(w.Shift_M[j]);
      t.push_back(w.Sigma_M[j]);
    }
    return t;
  };
  const bool rpa = flags.Lfinal && Job_Options.Rpa > 0;
  const auto& s = w.Sigma_M;
  if (std::abs(phase.Jbt) == 5) {
    if (flags.Lprint)
      write_formatted(Listing, "(1X,A,9F10.6,/,9X,9F10.6,/,9X,9F10.6,/,9X,9F10.6)", label,
                      triples({6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
    if (flags.Lfinal)
      write_formatted(Summary, "(1X,A,6(1X,F9.4),/,9X,6(1X,F9.4),/,9X,4(1X,F9.4),/,9X,4(1X,F9.4))", label, P(6),
                      P(7), P(8), P(9), P(10), P(11), s[6], s[7], s[8], s[9], s[10], s[11], P(12), P(13), P(14),
                      P(15), s[12], s[13], s[14], s[15]);
    return;
  }
  // Slot 11 is left out in this description, and the phase in slot 12 takes the sixth place.
  if (phase.Hel == 2) {
    if (flags.Lprint)
      write_formatted(Listing, "(1X,A,9F10.6,/,9X,9F10.6,/,9X,9F10.6,/,9X,9F10.6)", label,
                      triples({6, 7, 8, 9, 10, 12}));
    if (flags.Lfinal)
      write_formatted(Summary, "(1X,A,6(1X,F9.4),/,9X,6(1X,F9.4))", label, P(6), P(7), P(8), P(9), P(10), P(12),
                      s[6], s[7], s[8], s[9], s[10], s[12]);
    return;
  }
  if (std::abs(phase.Jbt) == 1 && phase.Isy == -2) {
    if (flags.Lprint)
      write_formatted(Listing, "(3X,A,9F10.6,/,9X,9F10.6,/,9X,9F10.6,/,9X,9F10.6)", label,
                      triples({6, 7, 8, 9, 10, 11, 13, 14, 15, 12}));
    if (flags.Lfinal) {
      auto group = [&](int n, int j) {
        // The deviation is printed in units of the last decimal of the value, rounded to nearest:
        // 0.0123 appears as (123) after an F9.4 value.
        return runtime_format::format_line("(1X,A,I1,A,F9.4,A,I4,A)", "C", n, "=", P(j), "(",
                                           static_cast<int>(std::lround(10000.0f * s[j])), ")");
      };
      // Entry 0 is a filler, so that coefficient number n indexes its slot directly. Slot 12 holds
      // the phase, hence C7 to C9 are in slots 13 to 15, and the phase gets its own line
      // afterwards.
      const int slot_of[10] = {0, 6, 7, 8, 9, 10, 11, 13, 14, 15};
      for (int line = 0; line < 3; ++line) {
        std::string text = line == 0 ? "   " + label : std::string(9, ' ');
        for (int g = 1; g <= 3; ++g) text += group(3 * line + g, slot_of[3 * line + g]);
        runtime_units::write_line(Summary, text);
      }
      write_formatted(Summary, "(10X,A,F9.4,A,I4,A)", "Phase/2pi=", P(12), "(",
                      static_cast<int>(std::lround(10000.0f * s[12])), ")");
    }
    return;
  }
  if (Lspher != 1) {
    float M = 0.0f, sM = 0.0f, I = 0.0f, sI = 0.0f;
    moment_length(v, Iph, 6, c, true, M, sM);
    if (imag_listed) moment_length(v, Iph, 9, c, false, I, sI);
    // Deviations in units of the last decimal: thousandths beside F7.3 values, and ten-thousandths
    // from tenk beside F7.4 ones. The casts cut instead of rounding, so 0.0129 prints as 12.
    auto mil = [&](int j) { return static_cast<int>(1000.0f * s[j]); };
    auto tenk = [](float x) { return static_cast<int>(10000.0f * x); };
    if (flags.Lfinal) {
      write_formatted(Summary, "(1X,A,1X,3(F7.3,'(',I3,')',1X),2X,2(F7.4,'(',I4,')',3X))", label, P(6), mil(6),
                      P(7), mil(7), P(8), mil(8), M, tenk(sM), P(12), tenk(s[12]));
      if (rpa) {
        const float values[5] = {P(6), P(7), P(8), M, P(12)}, sigmas[5] = {s[6], s[7], s[8], sM, s[12]};
        run_record("MOMR ", label, values, sigmas);
      }
    }
    if (flags.Lprint) {
      std::vector<float> t = triples({6, 7, 8});
      // The derived moment has a deviation but no shift, so two numbers are added for it and three
      // for the phase: 9 + 2 + 3 = 14, the number of fields in the format.
      t.insert(t.end(), {M, sM, P(12), w.Shift_M[12], s[12]});
      write_formatted(Listing, "(1X,A,2X,3(3F7.3,1X),2(F8.4,1X),3F7.4)", label, t);
    }
    if (!imag_listed) return;
    if (flags.Lfinal) {
      write_formatted(Summary, "(6X,3(F7.3,'(',I3,')',1X),2X,F7.4,'(',I4,')',A)", P(9), mil(9), P(10), mil(10),
                      P(11), mil(11), I, tenk(sI), "-> Imag. components");
      if (rpa) {
        const float values[4] = {P(9), P(10), P(11), I}, sigmas[4] = {s[9], s[10], s[11], sI};
        run_record("MOMI ", label, values, sigmas);
      }
    }
    if (flags.Lprint) {
      std::vector<float> t = triples({9, 10, 11});
      t.insert(t.end(), {I, sI, P(12), w.Shift_M[12], s[12]});
      write_formatted(Listing, "(9X,3(3F7.3,1X),2(F8.4,1X),3F7.4,A)", t, "-> Imaginary components");
    }
    return;
  }
  // spherical description
  if (flags.Lprint) {
    std::vector<float> t = triples({6, 7, 8, 12});
    write_formatted(Listing, "(1X,A,2X,3(3F8.3,1X),3F7.4)", label, t);
  }
  std::array<float, 3> Mc{}, sMc{}, Ic{}, sIc{};
  if (flags.Lfinal) {
    // The components along the cell axes are needed in the summary alone, so they are worked out
    // under Lfinal; they go below the line with moment and angles, while the run-parameter record
    // keeps the refined quantities.
    spherical_components(v, Iph, 6, Mc, sMc);
    write_formatted(Summary, "(1X,A,1X,3(F8.3,'(',F6.3,')',1X),2X,F7.4,'(',I4,')')", label, P(6), s[6], P(7), s[7],
                    P(8), s[8], P(12), static_cast<int>(10000.0f * s[12]));
    if (rpa) {
      const float values[4] = {P(6), P(7), P(8), P(12)}, sigmas[4] = {s[6], s[7], s[8], s[12]};
      run_record("SPHR ", label, values, sigmas);
    }
    write_formatted(Summary, "(1X,A,1X,3(F8.3,'(',F6.3,')',1X))", "    ", Mc[0], sMc[0], Mc[1], sMc[1], Mc[2], sMc[2]);
  }
  if (!imag_listed) return;
  if (flags.Lprint) write_formatted(Listing, "(9X,3(3F8.3,1X),A)", triples({9, 10, 11}), "-> Imaginary components");
  if (flags.Lfinal) {
    spherical_components(v, Iph, 9, Ic, sIc);
    write_formatted(Summary, "(8X,3(F8.3,'(',F6.3,')',1X),'-> Imag. components')", P(9), s[9], P(10), s[10], P(11),
                    s[11]);
    if (rpa) {
      const float values[3] = {P(9), P(10), P(11)}, sigmas[3] = {s[9], s[10], s[11]};
      run_record("SPHI ", label, values, sigmas);
    }
    write_formatted(Summary, "(6X,3(F8.3,'(',F6.3,')',1X),'-> Imag. components',/)", Ic[0], sIc[0], Ic[1], sIc[1],
                    Ic[2], sIc[2]);
  }
}

void moment_restraints(int Iph, const Report_Flags& flags) {
  using namespace lsq_state;
  const int N = Mom_Used(Iph);
  const float A = Mom_Chi2(Iph);
  // A is the restraint sum divided by N, so A * N recovers the sum, and Chi2 scales it. With A =
  // 2.5, N = 4 and Chi2 = 3, SM is 30; against a Chi2_Sum of 600 the printed ratio is 0.05.
  const float SM = Chi2 * A * static_cast<float>(N);
  for (int unit : {Listing, Summary}) {
    // One body serves both outputs, each skipped unless its own flag is set.
    if ((unit == Listing && !flags.Lprint) || (unit == Summary && !flags.Lfinal)) continue;
    write_formatted(unit, "(/,A,/,A,I2,A,E12.3,4X,A,F12.5,/,A,E12.3,/,A,E12.3)", " => Restraints(mag):",
                    "         Sum{W(Mobs-Mcal)**2}/", N, " =", A, " SM/S2 =", SM / Chi2_Sum,
                    "    SM=Chi2*Sum{W(Mobs-Mcal)**2} =", SM, "    S2=     Sum{w(yobs-ycal)**2} =", Chi2_Sum);
    write_formatted(unit, "(A,I2,A,F10.4)", "   Rms=Sqrt{Sum[Mobs-Mcal]**2/", N, "}=", Mom_Rms(Iph));
  }
}

// The atoms of the symmetry-mode phase linked to magnetic phase Iph: an
// earlier phase of |Jbt| 6 whose name contains "magph" and the phase number
// (one digit and a blank, or two digits). Their labels and positions
// displaced by the mode amplitudes.
struct Mode_Link {
  // The two vectors run in parallel: positions[m] belongs to labels[m].
  std::vector<std::string> labels;
  std::vector<std::array<float, 3>> positions;
};

// An empty result means there is no phase with modes or none linked to Iph; the caller's loop over
// the labels then does nothing and the atoms keep their positions.
Mode_Link linked_mode_positions(int Iph) {
  Mode_Link link;
  bool present = false;
  for (int i = 1; i <= Job_Options.Nph; ++i) present = present || Phases(i).N_Vmodes > 0;
  if (!present) return link;
  // The blank after a single digit keeps phase 1 from matching a name with "magph12".
  const std::string text = Iph < 10 ? "magph" + std::to_string(Iph) + " " : "magph" + std::to_string(Iph);
  int linked = 0;
  for (int i = 1; i < Iph && linked == 0; ++i) {
    std::string name = Phases(i).Phase_Name;
    // Padding supplies that blank when the name ends right after the digit.
    name.resize(164, ' ');
    if (std::abs(Phases(i).Jbt) == 6 && name.find(text) != std::string::npos) linked = i;
  }
  if (linked == 0) return link;
  const auto& mode_phase = Phases(linked);
  const int offset = control_model::Atom_Offset(linked);
  const auto& amplitudes = control_model::Phase_Patterns(linked, 1).Prof_Par;
  const auto& table = control_model::Vmode_Table;
  // The number of modes is limited by the rows of the table, and is 0 when the table is empty or
  // has no column for the linked phase, so table(c, linked) stays within its bounds.
  const int vmodes = table.size() == 0 || linked > table.ubound(2) ? 0 : std::min(mode_phase.N_Vmodes, table.ubound(1));
  for (int a = offset + 1; a <= offset + mode_phase.Nat; ++a) {
    const auto& atom = Atoms(a);
    std::array<float, 3> x = {atom.Atom_Par(1), atom.Atom_Par(2), atom.Atom_Par(3)};
    for (int c = 1; c <= vmodes; ++c) {
      const auto& m = table(c, linked);
      if (m.Atm != atom.Atom) continue;
      const int slot = run_dimensions::First_Further_Slot - 1 + m.Nm;  // slot 97 + mode index
      // A mode whose amplitude would lie outside the further slots is passed over, not read from
      // another parameter.
      if (m.Nm < 1 || slot > run_dimensions::Prof_Slots) continue;
      const float amplitude = amplitudes(slot);
      // Contributions of all modes acting on the atom add up: a coefficient of 0.5, a component of
      // 0.2 and an amplitude of 0.1 move x by 0.01.
      x[0] += m.Coeff * m.Vx * amplitude;
      x[1] += m.Coeff * m.Vy * amplitude;
      x[2] += m.Coeff * m.Vz * amplitude;
    }
    // An atom that no mode touches is entered too, so its magnetic partner takes over the plain
    // position of the linked phase.
    link.labels.push_back(atom.Atom);
    link.positions.push_back(x);
  }
  return link;
}

}  // namespace

// Besides writing, this call updates the model: populations, moment slots and linked positions
// change even when neither output flag is set. It therefore belongs once in a cycle for each
// magnetic phase, as a repeated call would apply the shifts again.
void Magnetic_Report(int N_Atoms, int Iph, int Atom_Offset, int Lspher, Report_Flags& flags) {
  const auto& phase = Phases(Iph);
  const int jbt = phase.Jbt;
  domain_populations(Iph, flags);
  column_headers(Iph, Lspher, flags);
  // The last slot to shift: 15 for user-defined parameters and for basis-vector coefficients, 12
  // otherwise. Lspher is tested before Isy, so a spherical phase stops at 12 even with Isy = -2.
  const int o = std::abs(jbt) == 5 ? 15 : Lspher != 0 ? 12 : phase.Isy == -2 ? 15 : 12;
  const auto& lsq_phase = control_model::Lsq_Phases(Iph);
  const auto c = cell_cosines(Iph);
  const Mode_Link link = linked_mode_positions(Iph);
  for (int v = Atom_Offset + 1; v <= Atom_Offset + N_Atoms; ++v) {
    auto& atom = Atoms(v);
    // Atoms of these two kinds are neither shifted nor listed here.
    if (atom.N_t == 0 || atom.N_t == 2) continue;
    // the imaginary components are listed for a vector not equivalent to its opposite
    bool equivalent = false;
    if (atom.Vek != 0) {
      int index = atom.Vek;
      if (atom.Vek < 0)
        index = phase.Nvk_Neg == "Y" ? std::abs(atom.Vek) + std::abs(phase.Nvk) / 2 : std::abs(atom.Vek) + 1;
      // An index outside the table counts as not equivalent, as does an atom without a vector;
      // whether its imaginary part is listed then rests on Aniso_Level.
      equivalent = index >= 1 && index <= run_dimensions::Max_Kvectors && lsq_phase.Kvec_Equiv(index) == 1;
    }
    const bool imag_listed = !equivalent && phase.Aniso_Level == 2;
    Slot_Work w;
    auto& P = atom.Atom_Par;
    // Atoms are matched by label, and the first match wins; an atom without a partner keeps its
    // coordinates.
    for (std::size_t m = 0; m < link.labels.size(); ++m)
      if (link.labels[m] == atom.Atom) {
        for (int i = 0; i < 3; ++i) P(i + 1) = link.positions[m][i];
        break;
      }
    for (int j = 6; j <= o; ++j) {
      const int k = atom.Atom_Lcode(j);
      const float mu = atom.Atom_Code(j);
      shift_value(P(j), k, mu, Job_Options.R_at, w.Shift_M[j], w.Sigma_M[j], flags);
      // The limits below apply when the slot is refined; a fixed value stays as it was given,
      // apart from slots 6 and 7 under Hel 2, which any refined slot of the atom checks.
      if (k == 0) continue;
      if (phase.Hel == 2) {
        for (int m : {6, 7})
          if (std::abs(P(m)) < 0.0001f) P(m) = 0.0001f;
        // fmod takes off whole turns and keeps the sign: 725 becomes 5 and -370 becomes -10.
        if (j >= 8 && j <= 10) P(j) = std::fmod(P(j), 360.0f);
      } else {
        // Slots 6 and 9 hold moments and 12 a phase, so they are left out of the reduction to one
        // turn.
        if (Lspher == 1 && j > 6 && j != 9 && j != 12) P(j) = std::fmod(P(j), 360.0f);
        if (jbt < 0 && j == 6 && std::abs(P(6)) < 0.001f) P(6) = 0.001f;
        if (jbt == 5) {
          // For this description slot 12 is reduced like the other angles and does not reach the
          // cut to a fraction below.
          if (j == 7 || j >= 9) P(j) = std::fmod(P(j), 360.0f);
        } else if (j == 12) {
          // The phase counts in whole cycles, of which the fraction matters; trunc keeps the sign,
          // so 1.25 becomes 0.25 and -1.25 becomes -0.25.
          P(j) -= std::trunc(P(j));
        }
      }
      // Recording comes after the limits and reductions, so VALX holds the adjusted value, while
      // DVX holds the shift as calculated.
      record_value(P(j), k, mu, w.Shift_M[j], w.Sigma_M[j], flags);
    }
    // These are the cases that atom_lines does not finish in its first three branches; the
    // conditions must stay in step with the tests there.
    const bool general = std::abs(jbt) != 5 && phase.Hel != 2 && !(std::abs(jbt) == 1 && phase.Isy == -2);
    // The imaginary part is adjusted once all slots of the atom are shifted and before its lines
    // are written, so that the derived moments and the listing show the adjusted part.
    if (general && phase.Hel == 1 && std::abs(phase.Isy) != 2) perpendicular_parts(v, Iph, c);
    atom_lines(v, Iph, Lspher, imag_listed, w, c, flags);
  }
  if (phase.Mom != 0) moment_restraints(Iph, flags);
}

}  // namespace lsq_report
