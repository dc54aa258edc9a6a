// The later sections of the phase-and-profile report: phase-dependent and
// additional peak shifts, the multi-axial preferred orientation, the size and
// strain models and the special reflections. They print the slots as the
// shift loop left them; only the preferred-orientation checks change values.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "control_model.h"
#include "phase_profile_internal.h"
#include "run_messages.h"
#include "runtime_io.h"

namespace lsq_report::detail {

namespace {

using control_model::Job_Options;
using control_model::Patterns;
using control_model::Phase_Patterns;
using control_model::Phases;
using runtime_io::write_formatted;

void empty_lines(int unit, int n) {
  for (int i = 0; i < n; ++i) runtime_units::write_line(unit, "");
}

// The triples (or pairs) of the slots first .. first + n - 1.
std::vector<float> triples(int Ipat, int Iph, const Slot_Work& w, int first, int n) {
  // The items go to layouts that read three numbers a slot, such as 5(3f8.4,1x), so the slots must
  // be added in rising order and n must match the labels of the header above.
  std::vector<float> items;
  for (int l = first; l < first + n; ++l) add_triple(items, Ipat, Iph, w, l);
  return items;
}
// Copies n floats starting at the address of slot first, which relies on Prof_Par keeping its
// slots next to each other in memory. The range first to first + n - 1 must lie inside the array,
// as nothing here checks it.
std::vector<float> values(int Ipat, int Iph, int first, int n) {
  const auto& v = Phase_Patterns(Iph, Ipat).Prof_Par;
  return std::vector<float>(&v(first), &v(first) + n);
}
// Sigma_P is indexed by the slot number itself, as in w.Sigma_P[95 + j], so begin() + first is
// already slot first and no 1 is subtracted.
std::vector<float> sigmas(const Slot_Work& w, int first, int n) {
  return std::vector<float>(w.Sigma_P.begin() + first, w.Sigma_P.begin() + first + n);
}

// A warning of the preferred-orientation checks: on screen and as a listing line.
void warn(const char* text) {
  run_messages::Put_Message(text);
  runtime_units::write_line(Listing, text);
}

// Prints slots 95 to 97, one a line. The listing shows value, shift and sigma, while the summary
// leaves the shift out and so uses 2f14.6 instead of 3f14.6; the format and the arguments have to
// change together.
void phase_dependent_shifts(int Ipat, int Iph, const Slot_Work& w, const Report_Flags& flags) {
  static constexpr const char* labels[3] = {"       Zero_Ph: ", "      SyCos_Ph: ", "      SySin_Ph: "};
  const char* title = " =>  Phase-dependent shift parameters ";
  const auto& v = Phase_Patterns(Iph, Ipat).Prof_Par;
  if (flags.Lprint) {
    write_formatted(Listing, "(/,/,a)", title);
    for (int j = 0; j < 3; ++j)
      write_formatted(Listing, "(a,3f14.6)", labels[j], v(95 + j), w.Shift_P[95 + j], w.Sigma_P[95 + j]);
  }
  if (flags.Lfinal) {
    write_formatted(Summary, "(/,/,a)", title);
    for (int j = 0; j < 3; ++j) write_formatted(Summary, "(a,2f14.6)", labels[j], v(95 + j), w.Sigma_P[95 + j]);
  }
}

// The multi-axial March-Dollase model: r of axis i in slot 2i + 83, its
// fraction in slot 2i + 84; the last fraction is 1 minus the others.
void multi_axial_orientation(int Ipat, int Iph, const Slot_Work& w, const Report_Flags& flags) {
  // These references are not const because the checks below write back into the parameter slots
  // and their multipliers. This happens whatever the print flags say.
  auto& pp = Phase_Patterns(Iph, Ipat);
  auto& v = pp.Prof_Par;
  auto& mult = pp.Prof_Code;
  // Five axes fill slots 85 to 94. A sixth would land on slots 95 and 96, which
  // phase_dependent_shifts prints as Zero_Ph and SyCos_Ph, so the cap protects those values as
  // well as the size of the copy array.
  const int N = std::min(pp.naxes, 5);
  if (N < 1) return;
  struct Axis_Copy {
    float r, sr, f, sf;
  };
  // Six elements let the axis number 1 to 5 serve as the index; element 0 stays unused.
  std::array<Axis_Copy, 6> copy{};
  for (int i = 1; i <= N; ++i) {
    const int lr = 2 * i + 83, lf = 2 * i + 84;
    // The copy is taken before any correction, so the table shows the values the shift loop
    // produced even when the slot is then put back. For N = 3 and i = 2, r is in slot 87 and the
    // fraction in slot 88.
    copy[i] = {v(lr), w.Sigma_P[lr], v(lf), w.Sigma_P[lf]};
    if (copy[i].r < 0.0f || copy[i].r > 3.0f) {
      warn(" WARNING, March-Dollase parameter diverging, fixed to previous value: Multiplier divided by 2");
      // Subtracting the shift restores the value from before it was applied: r = 3.2 reached with
      // a shift of 0.5 goes back to 2.7. Halving the multiplier as well damps the next shift,
      // which could otherwise overshoot in the same way. The limits 0 and 3 themselves are
      // accepted.
      v(lr) -= w.Shift_P[lr];
      mult(lr) *= 0.5f;
    }
    // The fraction of axis N is tested here too, but its slot is overwritten after the loop by the
    // remainder, so for that axis the halved multiplier is what lasts from this branch.
    if (copy[i].f < 0.0f || copy[i].f > 1.0f) {
      warn(" WARNING, Multi-axial MD fraction parameter diverging, fixed to previous value: Multiplier divided by 2");
      v(lf) -= w.Shift_P[lf];
      mult(lf) *= 0.5f;
    }
  }
  float S = 0.0f;
  // Axis N is left out of the sum because its fraction is derived, not free. With N = 3 and
  // fractions 0.5 and 0.3 the last becomes 0.2; with N = 1 the loop does not run and the single
  // fraction is 1.
  for (int i = 1; i < N; ++i) S += copy[i].f;
  copy[N].f = 1.0f - S;
  v(2 * N + 84) = 1.0f - S;
  // A negative remainder means the free fractions add up to more than 1. For N = 3 with 0.7 and
  // 0.6 it is -0.3, and all three slots are set to 1/3. The copies are not touched, so the table
  // still shows the fractions that led to the warning.
  if (1.0f - S < 0.0f) {
    warn(" WARNING, Inconsistent Multi-axial MD fraction parameters, fixing all to 1.0/naxes");
    for (int i = 1; i <= N; ++i) v(2 * i + 84) = 1.0f / static_cast<float>(N);
  }
  // Reads r, the fractions and their sigmas from the copies, not from the slots, and is called
  // after the remainder has been stored in copy[N].f. Called earlier, it would show the unadjusted
  // last fraction.
  auto list = [&](int unit) {
    write_formatted(unit, "(/,/,a)", " =>  March-Dollase multi-axial model for preferred orientation ");
    write_formatted(unit, "(a,i5)", "     Number of Preferred Orientation Directions: ", N);
    if (Patterns(Ipat).Nor == 3)
      write_formatted(unit, "(a,i5)", "     Number of Steps for Integration of cones around (hkl): ", pp.N_Int_steps);
    runtime_units::write_line(unit, "     Pref-hkl         March-Dollase(r)          Fraction  ");
    for (int i = 1; i <= N; ++i)
      write_formatted(unit, "(3f6.2,f12.4,f9.4,f12.4,f9.4)", pp.PO_Axis(1, i), pp.PO_Axis(2, i), pp.PO_Axis(3, i),
                      copy[i].r, copy[i].sr, copy[i].f, copy[i].sf);
  };
  if (flags.Lprint) list(Listing);
  if (flags.Lfinal) list(Summary);
}

// One row of the quadratic and quartic shift coefficients: its header and slots.
struct Coefficient_Row {
  const char* header;
  // The count drives both the number of slots read and the repeat count of the layout, so it must
  // equal the number of labels in the header.
  int first, count;
};

// Chooses the table from M, which is 100 plus a class number from 1 to 14. Quadratic terms start
// at slot 64 and quartic ones at slot 70 in each table, even where fewer than six quadratic terms
// leave a gap. The triclinic table ends at slot 84, just below the preferred-orientation slots.
// The arrays are static, so the returned span stays valid after the call; an unknown M gives an
// empty span.
std::span<const Coefficient_Row> shift_coefficient_rows(int M) {
  static constexpr Coefficient_Row triclinic[] = {
      {" =>        D2_200              D2_020              D2_002              D2_011              D2_101              D2_110", 64, 6},
      {" =>        D4_400                   D4_040                   D4_004                   D4_220                     D4_202 ", 70, 5},
      {" =>        D4_022                   D4_211                   D4_121                   D4_112                     D4_310", 75, 5},
      {" =>        D4_301                   D4_130                   D4_103                   D4_013                     D4_031", 80, 5}};
  static constexpr Coefficient_Row monoclinic_b[] = {
      {" =>        D2_200              D2_020              D2_002              D2_101", 64, 4},
      {" =>        D4_400                   D4_040                   D4_004                   D4_220                     D4_202 ", 70, 5},
      {" =>        D4_022                   D4_121                   D4_301                   D4_103", 75, 4}};
  static constexpr Coefficient_Row monoclinic_c[] = {
      {" =>        D2_200              D2_020              D2_002              D2_110", 64, 4},
      {" =>        D4_400                   D4_040                   D4_004                   D4_220                     D4_202 ", 70, 5},
      {" =>        D4_022                   D4_112                   D4_310                   D4_130", 75, 4}};
  static constexpr Coefficient_Row orthorhombic[] = {
      {" =>        D2_200              D2_020              D2_002", 64, 3},
      {" =>        D4_400                   D4_040                   D4_004                   D4_220                     D4_202 ", 70, 5},
      {" =>        D4_022                 ", 75, 1}};
  static constexpr Coefficient_Row tetragonal[] = {
      {" =>        D2_200              D2_002", 64, 2},
      {" =>        D4_400                   D4_004                   D4_220                     D4_202 ", 70, 4}};
  static constexpr Coefficient_Row rhombohedral[] = {
      {" =>        D2_200              D2_002", 64, 2},
      {" =>        D4_400                   D4_004                   D4_112                    D4_211 ", 70, 4}};
  static constexpr Coefficient_Row hexagonal[] = {
      {" =>        D2_200              D2_002", 64, 2},
      {" =>        D4_400                   D4_004                   D4_112", 70, 3}};
  static constexpr Coefficient_Row cubic[] = {{" =>        D2_200", 64, 1}, {" =>        D4_400                   D4_220", 70, 2}};
  // This must come before the switch: -102 minus 100 is -202, which would fall to the default and
  // return no rows.
  if (M == -102) return monoclinic_c;
  switch (M - 100) {
    case 1: return triclinic;
    case 2: return monoclinic_b;
    case 3: return orthorhombic;
    case 4: case 5: return tetragonal;
    case 6: case 7: return rhombohedral;
    case 8: case 9: case 10: case 11: case 12: return hexagonal;
    case 13: case 14: return cubic;
    default: return {};
  }
}

void additional_shifts(int Ipat, int Iph, const Slot_Work& w, const Report_Flags& flags) {
  const auto& phase = Phases(Iph);
  const auto& v = Phase_Patterns(Iph, Ipat).Prof_Par;
  // ModS selects one of three forms: 1 or 2 for three shifts in slots 38 to 40, -10 to -2 for a
  // list of -M conditions, and the values known to shift_coefficient_rows for coefficient tables.
  // The ranges do not overlap, so the order of the tests below does not matter.
  const int M = phase.ModS;
  const bool three_shifts = M == 1 || M == 2;
  const bool conditions = M >= -10 && M <= -2;
  const auto rows = shift_coefficient_rows(M);
  // Condition m of the shifted reflection classes and the items of its line.
  auto condition = [&](int unit, int m, bool with_shift) {
    const auto& c = phase.Shift_Cond;
    // Condition 1 uses slot 64 and condition 10 slot 73. The coefficient tables use these slots
    // too, which works because one phase has a single ModS value and so a single form.
    const int l = 63 + m;
    if (with_shift)
      write_formatted(unit, "(3x,5(i3,a),3f12.5)", c(1, m), "H + ", c(2, m), "K + ", c(3, m), "L = ", c(4, m),
                      "n +/- ", c(5, m), "   Shift-param:", v(l), w.Shift_P[l], w.Sigma_P[l]);
    else
      write_formatted(unit, "(3x,5(i3,a),2f12.5)", c(1, m), "H + ", c(2, m), "K + ", c(3, m), "L = ", c(4, m),
                      "n +/- ", c(5, m), "   Shift-param:", v(l), w.Sigma_P[l]);
  };
  if (flags.Lprint) {
    // The title is written before the form is known, so it also appears when ModS matches none of
    // the three.
    write_formatted(Listing, "(/,/,a,/)", " => Additional Shift Parameters");
    if (three_shifts) {
      runtime_units::write_line(
          Listing, "    Shift1   delta   Sigma   Shift2   delta   Sigma   Shift3   delta   Sigma ");
      // The layout has room for five triples but three are passed; under Fortran format rules the
      // output ends when the items run out.
      write_formatted(Listing, "(1x,5(3f8.4,1x))", triples(Ipat, Iph, w, 38, 3));
    } else if (!rows.empty()) {
      for (std::size_t r = 0; r < rows.size(); ++r) {
        runtime_units::write_line(Listing, rows[r].header);
        // The first triclinic row has six triples. With f8.4 it would take 1 + 6 * 25 = 151
        // characters; f7.3 brings it down to 1 + 6 * 22 = 133, close to the 126 of a five-triple
        // row.
        const std::string layout = M == 101 && r == 0 ? "(1x,6(3f7.3,1x))"
                                                      : "(1x," + std::to_string(rows[r].count) + "(3f8.4,1x))";
        write_formatted(Listing, layout, triples(Ipat, Iph, w, rows[r].first, rows[r].count));
      }
    } else if (conditions) {
      // M is negative here, so -M is the number of conditions: M = -3 prints conditions 1 to 3
      // from slots 64 to 66.
      for (int m = 1; m <= -M; ++m) condition(Listing, m, true);
    }
    empty_lines(Listing, 3);
  }
  if (flags.Lfinal) {
    write_formatted(Summary, "(/,a,/)", " => Additional Shift Parameters");
    if (three_shifts) {
      write_formatted(Summary, "(22x,a)", " Shift1    Shift2    Shift3");
      write_formatted(Summary, "(22x,3f10.5)", values(Ipat, Iph, 38, 3));
      write_formatted(Summary, "(22x,3f10.5)", sigmas(w, 38, 3));
    } else if (conditions) {
      for (int m = 1; m <= -M; ++m) condition(Summary, m, false);
    }
  }
}

// --------------------------------------------------------- size and strain

// One row of the S_HKL strain coefficients: its two headers and slots.
struct Strain_Row {
  // Two headers are needed because the listing prints three numbers under each label and the
  // summary one, so the label spacing differs.
  const char* listing;
  const char* summary;
  int first, count;
};

// Maps the strain model to its rows, which start at slot 18 in each table. The triclinic one fills
// 18 to 32, right up to the mixing parameter in slot 33, so it has no room to grow. The numbers
// are not offset by 100 as in shift_coefficient_rows, and the second monoclinic setting is -2.
// Other models give an empty span over no rows.
std::span<const Strain_Row> strain_rows(int G) {
  static constexpr Strain_Row triclinic[] = {
      {" =>           S_400                      S_040                      S_004                      S_220                        S_202 ",
       " =>    S_400       S_040       S_004       S_220       S_202 ", 18, 5},
      {" =>           S_022                      S_211                      S_121                      S_112                        S_310",
       " =>    S_022       S_211       S_121       S_112       S_310", 23, 5},
      {" =>           S_301                      S_130                      S_103                      S_013                        S_031",
       " =>    S_301       S_130       S_103       S_013       S_031", 28, 5}};
  static constexpr Strain_Row monoclinic_b[] = {
      {" =>           S_400                      S_040                      S_004                      S_220                      S_202 ",
       " =>    S_400       S_040       S_004       S_220       S_202 ", 18, 5},
      {" =>           S_022                      S_121                      S_301                      S_103",
       " =>    S_022       S_121       S_301       S_103", 23, 4}};
  static constexpr Strain_Row monoclinic_c[] = {
      {" =>           S_400                      S_040                      S_004                      S_220                        S_202 ",
       " =>    S_400       S_040       S_004       S_220       S_202 ", 18, 5},
      {" =>           S_022                      S_112                      S_310                      S_130",
       " =>    S_022       S_112       S_310       S_130", 23, 4}};
  static constexpr Strain_Row orthorhombic[] = {
      {" =>            S_400                       S_040                       S_004                       S_220                         "
       "S_202                       S_022",
       " =>    S_400       S_040       S_004       S_220       S_202       S_022", 18, 6}};
  static constexpr Strain_Row tetragonal[] = {
      {" =>             S_400                        S_004                        S_220                        S_202",
       " =>    S_400       S_004       S_220       S_202", 18, 4}};
  static constexpr Strain_Row rhombohedral[] = {
      {" =>             S_400                        S_004                        S_112                        S_211",
       " =>    S_400       S_004       S_112       S_211", 18, 4}};
  static constexpr Strain_Row hexagonal[] = {
      {" =>             S_400                        S_004                        S_112",
       " =>    S_400       S_004       S_112", 18, 3}};
  static constexpr Strain_Row cubic[] = {
      {" =>             S_400                        S_220", " =>    S_400       S_220", 18, 2}};
  switch (G) {
    case 1: return triclinic;
    case 2: return monoclinic_b;
    case -2: return monoclinic_c;
    case 3: return orthorhombic;
    case 4: case 5: return tetragonal;
    case 6: case 7: return rhombohedral;
    case 8: case 9: case 10: case 11: case 12: return hexagonal;
    case 13: case 14: return cubic;
    default: return {};
  }
}

// Builds a format from a count and a descriptor: 5 and f12.6 give (5f12.6).
std::string repeated(int n, const char* descriptor) { return "(" + std::to_string(n) + descriptor + ")"; }

// Slots 21 to 25 lie inside the range that strain() prints under other names. The caller comes
// here when Str is 0, a value for which strain() prints nothing, so the slots are not reported
// twice.
void additional_strain(int Ipat, int Iph, const Slot_Work& w, const Report_Flags& flags) {
  if (flags.Lprint) {
    write_formatted(Listing, "(/,/,a,/,/)", " => Additional strain parameters:");
    write_formatted(Listing, "(1x,5(3f8.2,1x))", triples(Ipat, Iph, w, 21, 5));
    empty_lines(Listing, 3);
  }
  if (flags.Lfinal) {
    write_formatted(Summary, "(/,a,/)", " => Additional strain parameters ==>");
    write_formatted(Summary, "(5f10.5)", values(Ipat, Iph, 21, 5));
    write_formatted(Summary, "(5f10.5)", sigmas(w, 21, 5));
  }
}

void size_broadening(int Ipat, int Iph, const Slot_Work& w, const Report_Flags& flags) {
  const auto& phase = Phases(Iph);
  const auto& v = Phase_Patterns(Iph, Ipat).Prof_Par;
  // Values from -9 to -2 give a list of -Z conditions, and 15 or more gives nine coefficients. Any
  // other value, including 0 and -1, prints nothing, which is why the caller needs no test of its
  // own.
  const int Z = phase.Size_Model;
  if (Z >= -9 && Z <= -2) {
    const char* title = " => Size-broadening parameters + hkl-conditions:";
    const auto& n = phase.Size_Cond_N;
    auto condition = [&](int unit, int m, bool with_shift) {
      // Condition 1 uses slot 51 and condition 9 slot 59, the same nine slots that the coefficient
      // branch prints.
      const int l = 50 + m;
      if (with_shift)
        write_formatted(unit, "(3x,5(f6.2,a),3f12.5)", n(1, m), " H + ", n(2, m), " K + ", n(3, m), " L = ", n(4, m),
                        " n +/- ", n(5, m), "   Size-param:", v(l), w.Shift_P[l], w.Sigma_P[l]);
      else
        write_formatted(unit, "(3x,5(f6.2,a),2f12.5)", n(1, m), " H + ", n(2, m), " K + ", n(3, m), " L = ", n(4, m),
                        " n +/- ", n(5, m), "   Size-param:", v(l), w.Sigma_P[l]);
    };
    if (flags.Lprint) {
      write_formatted(Listing, "(/,a)", title);
      for (int m = 1; m <= -Z; ++m) condition(Listing, m, true);
    }
    if (flags.Lfinal) {
      write_formatted(Summary, "(/,a)", title);
      for (int m = 1; m <= -Z; ++m) condition(Summary, m, false);
    }
  } else if (Z >= 15) {
    const char* title = Z == 30 ? " => Quadratic form coefficients (size): h2  k2  l2  2hk  2hl  2kl"
                                : " => Spherical Harmonics coeff.(size):";
    if (flags.Lprint) {
      write_formatted(Listing, "(/,a,/)", title);
      // Nine triples are 27 numbers, but the layout holds nine. Fortran formats are reused on a
      // new line when items remain, so this gives three lines of three slots each.
      write_formatted(Listing, "(3(1x,3f14.6))", triples(Ipat, Iph, w, 51, 9));
    }
    if (flags.Lfinal) {
      std::vector<float> pairs;
      for (int l = 51; l <= 59; ++l) add_pair(pairs, Ipat, Iph, w, l);
      write_formatted(Summary, "(/,a,/)", title);
      write_formatted(Summary, "(3(1x,2f11.5))", pairs);
    }
  }
}

void generalized_strain_coefficients(int Ipat, int Iph, const Slot_Work& w, const Report_Flags& flags) {
  const int G = Phases(Iph).Strain_Model;
  // When the model has no table, rows is empty: the loops below do nothing and just the titles
  // appear.
  const auto rows = strain_rows(G);
  if (flags.Lprint) {
    write_formatted(Listing, "(/,a,/)", " => Generalized S_HKL strain parameters:");
    for (const Strain_Row& row : rows) {
      runtime_units::write_line(Listing, row.listing);
      write_formatted(Listing, "(1x," + std::to_string(row.count) + "(3f12.6,1x))",
                      triples(Ipat, Iph, w, row.first, row.count));
    }
  }
  // The GSTR and SIGM records further down also depend on this return, so they are written on the
  // final report and not on a listing alone.
  if (!flags.Lfinal) return;
  write_formatted(Summary, "(/,a,/)", " => Generalized S_HKL strain parameters ==>");
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const Strain_Row& row = rows[r];
    runtime_units::write_line(Summary, row.summary);
    const std::string plain = repeated(row.count, "f12.6");
    // For the triclinic model the values of the second row and the sigmas of the first row use
    // f12.5 instead of f12.6. The width stays 12, so the columns still line up. The two exceptions
    // fall on different rows, so the lines cannot share one layout.
    write_formatted(Summary, G == 1 && r == 1 ? repeated(row.count, "f12.5") : plain,
                    values(Ipat, Iph, row.first, row.count));
    write_formatted(Summary, G == 1 && r == 0 ? repeated(row.count, "f12.5") : plain,
                    sigmas(w, row.first, row.count));
  }
  if (Job_Options.Rpa < 1) return;
  // Each table row gives a GSTR record of values followed by a SIGM record of sigmas. A reader of
  // these records meets as many pairs as the symmetry has rows: three for triclinic, one for
  // cubic.
  for (const Strain_Row& row : rows) {
    const std::string layout = "(a," + std::to_string(row.count) + "f12.6)";
    write_formatted(Rpa_Unit, layout, "GSTR ", values(Ipat, Iph, row.first, row.count));
    write_formatted(Rpa_Unit, layout, "SIGM ", sigmas(w, row.first, row.count));
  }
}

// The two blocks of five strain slots (18 to 22, 23 to 27) of the generalized
// or spherical-harmonics strain; fields of width f with d decimals.
void strain_blocks(int Ipat, int Iph, const Slot_Work& w, const Report_Flags& flags, const char* listing_title,
                   const char* summary_title, const char* listing_field, const char* summary_field, bool records) {
  if (flags.Lprint) {
    write_formatted(Listing, "(/,/,a,/,/)", listing_title);
    // The 3 is placed in front of the field to make a triple: f8.2 becomes (1x,5(3f8.2,1x)). The
    // field must therefore be passed without a repeat count of its own.
    const std::string layout = std::string("(1x,5(3") + listing_field + ",1x))";
    write_formatted(Listing, layout, triples(Ipat, Iph, w, 18, 5));
    empty_lines(Listing, 3);
    write_formatted(Listing, layout, triples(Ipat, Iph, w, 23, 5));
  }
  if (!flags.Lfinal) return;
  const std::string layout = std::string("(5") + summary_field + ")";
  write_formatted(Summary, "(/,a,/)", summary_title);
  for (int first : {18, 23}) {
    write_formatted(Summary, layout, values(Ipat, Iph, first, 5));
    write_formatted(Summary, layout, sigmas(w, first, 5));
  }
  runtime_units::write_line(Summary, " ");
  // The spherical-harmonics caller passes records as false and so writes no GSTR or SIGM lines,
  // whatever Rpa is.
  if (!records || Job_Options.Rpa < 1) return;
  for (int first : {18, 23}) {
    write_formatted(Rpa_Unit, "(a,5f10.5)", "GSTR ", values(Ipat, Iph, first, 5));
    write_formatted(Rpa_Unit, "(a,5f10.5)", "SIGM ", sigmas(w, first, 5));
  }
}

void strain(int Ipat, int Iph, const Slot_Work& w, const Report_Flags& flags) {
  const auto& phase = Phases(Iph);
  // Str 1 and 3 share both strain forms, and a nonzero Strain_Model picks the S_HKL tables. The
  // next branch relies on this one having failed, so there Strain_Model is 0. Str values other
  // than 1, 3 and 4 print nothing.
  if ((phase.Str == 1 || phase.Str == 3) && phase.Strain_Model != 0)
    generalized_strain_coefficients(Ipat, Iph, w, flags);
  else if (phase.Str == 1 || phase.Str == 3)
    strain_blocks(Ipat, Iph, w, flags, " => Generalized strain parameters:", " => Generalized strain parameters ==>",
                  "f8.2", "f10.5", true);
  else if (phase.Str == 4)
    strain_blocks(Ipat, Iph, w, flags, " => Spherical harmonics strain parameters:",
                  " => Spherical harmonics strain parameters ==>", "f12.6", "f12.6", false);
}

void anisotropic_strain_mixing(int Ipat, int Iph, const Slot_Work& w, const Report_Flags& flags) {
  const char* title = " =>   Lorentzian-Anisotropic-Strain Mixing Parameter";
  // Slot 33 directly follows the last slot of the triclinic S_HKL table.
  const float v = Phase_Patterns(Iph, Ipat).Prof_Par(33);
  if (flags.Lprint) {
    write_formatted(Listing, "(/,a)", title);
    write_formatted(Listing, "(5x,3f12.6)", v, w.Shift_P[33], w.Sigma_P[33]);
  }
  if (flags.Lfinal) {
    write_formatted(Summary, "(/,a)", title);
    write_formatted(Summary, "(5x,2f12.6)", v, w.Sigma_P[33]);
  }
}

void generalized_size(int Ipat, int Iph, const Slot_Work& w, const Report_Flags& flags) {
  const char* title = " => Generalized size parameters ==>";
  if (flags.Lprint) {
    write_formatted(Listing, "(/,/,a,/,/)", title);
    // Six triples are 18 numbers and the layout takes nine, so the format is used twice and gives
    // two lines of three slots each.
    write_formatted(Listing, "(2x,9f12.4)", triples(Ipat, Iph, w, 51, 6));
  }
  if (flags.Lfinal) {
    write_formatted(Summary, "(/,a,/)", title);
    write_formatted(Summary, "(6f12.6)", values(Ipat, Iph, 51, 6));
    write_formatted(Summary, "(6f12.6)", sigmas(w, 51, 6));
    runtime_units::write_line(Summary, " ");
  }
}

}  // namespace

// The three sections use separate slots: 95 to 97 for the phase shifts, 85 to 94 for the
// orientation, and 38 to 40 or 64 to 84 for the additional shifts. A correction made by the
// orientation checks therefore does not alter what the other two print.
void Shift_And_Orientation_Sections(int Ipat, int Iph, const Slot_Work& w, const Report_Flags& flags) {
  const auto& pp = Phase_Patterns(Iph, Ipat);
  if (pp.Ph_Shift != 0) phase_dependent_shifts(Ipat, Iph, w, flags);
  const int nor = Patterns(Ipat).Nor;
  // This call must not be put behind the print flags: besides printing, it pulls back diverging
  // parameters and sets the last fraction, and that has to happen in cycles that report nothing
  // too.
  if (nor == 2 || nor == 3) multi_axial_orientation(Ipat, Iph, w, flags);
  if (Phases(Iph).Sol != 0) additional_shifts(Ipat, Iph, w, flags);
}

void Size_Strain_Sections(int Ipat, int Iph, const Slot_Work& w, const Report_Flags& flags) {
  const auto& phase = Phases(Iph);
  // Str must be 0 here and nonzero for strain() to print, so at most one of the two reports the
  // strain slots.
  if (phase.Strain_Model > 8 && phase.Str == 0) additional_strain(Ipat, Iph, w, flags);
  size_broadening(Ipat, Iph, w, flags);
  strain(Ipat, Iph, w, flags);
  if (phase.Strain_Model != 0 && Phase_Patterns(Iph, Ipat).Npr >= 7) anisotropic_strain_mixing(Ipat, Iph, w, flags);
  // Str equal to 3 gets both a strain section from strain() and this size section; 2 gets the size
  // section without the strain one.
  if (phase.Str == 2 || phase.Str == 3) generalized_size(Ipat, Iph, w, flags);
}

void Special_Reflections_Section(int Ipat, int Iph, const Slot_Work& w, const Report_Flags& flags) {
  const auto& pp = Phase_Patterns(Iph, Ipat);
  // This section goes to the listing alone. The allocation test comes before extent() and the
  // element access below, which need the array to exist.
  if (pp.Nsp_Ref <= 0 || !flags.Lprint || !pp.Spec_Ref_Hkl.allocated()) return;
  int b = 0;
  // Counts the special reflections of the earlier phases in this pattern, as their slots come
  // first. Negative counts are taken as 0 so that they cannot move the start backwards.
  for (int J = 1; J < Iph; ++J) b += std::max(Phase_Patterns(J, Ipat).Nsp_Ref, 0);
  write_formatted(Listing, "(/,/,a)", " => Parameters of special reflections selected by the user:");
  runtime_units::write_line(Listing,
                            std::string("   h   k   l  nvk      D-HG^2      Sigma       D-HL       Sigma       Shift       Sigma") +
                                "     Del_U/sig1    Sigma     Del_Y/gam2    Sigma");
  // When Uni is 1 the first pair is printed with three decimals instead of five. The width stays
  // 12, so one header serves both layouts.
  const char* layout = Patterns(Ipat).Uni == 1 ? "(3i4,i5,2f12.3,8f12.5)" : "(3i4,i5,10f12.5)";
  const int base = Phases(Iph).Last_Prof_Slot;
  // The second index of Spec_Ref_Hkl is the reflection number, so the count is also limited by its
  // extent to keep m inside the array.
  const int count = std::min(pp.Nsp_Ref, pp.Spec_Ref_Hkl.extent(2));
  for (int m = 1; m <= count; ++m) {
    // Each reflection takes five slots in a row. With b = 2 from earlier phases, the first
    // reflection of this phase starts at base + 11 and the second at base + 16.
    const int first = base + 5 * (b + m - 1) + 1;
    // The slots rise with m, so once a group of five does not fit no later one can, and the loop
    // ends instead of skipping.
    if (first + 4 > run_dimensions::Prof_Slots) break;
    std::vector<float> items;
    for (int l = first; l < first + 5; ++l) add_pair(items, Ipat, Iph, w, l);
    // The span takes four integers from the address of element (1, m), which requires the first
    // index to run fastest in memory. They fill the 3i4,i5 part of the layout, and the five value
    // and sigma pairs fill the ten real fields.
    write_formatted(Listing, layout, std::span<const int>(&pp.Spec_Ref_Hkl(1, m), 4), items);
  }
}

}  // namespace lsq_report::detail
