// Listings of the rigid-body set-up and the .ort file.
#include "rigid_body_listing.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "control_model.h"
#include "latx_math_3d.h"
#include "latx_string_utilities.h"
#include "rigid_body_groups.h"
#include "run_files.h"
#include "run_messages.h"
#include "runtime_format.h"
#include "runtime_units.h"

namespace rigid_body_listing {

namespace {

namespace cm = control_model;
namespace rbg = rigid_body_groups;
namespace m3 = latx_math_3d;
namespace lsu = latx_string_utilities;
using runtime_format::format_line;
using m3::mat3;
using m3::vec3;

// The L tensor holds squared angles, so it is listed with 57.29578 * 57.29578 = 3282.8064; an L11
// of 0.001 rad^2 appears as 3.28 degrees^2.
constexpr double Rad2_To_Deg2 = 3282.8064;
constexpr double Rad_To_Deg = 57.29578;

// Writes each record of a (possibly multi-record) text on the unit.
void write_records(int unit, std::string_view text) {
  // Cuts the text at its newlines, because a format with a slash yields several records in one
  // string. Two parts joined by a newline give two lines, and an empty text still gives one blank
  // line, which is how the blocks below are spaced.
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find('\n', start);
    runtime_units::write_line(unit, text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return;
    start = end + 1;
  }
}
void out(std::string_view text) { write_records(rbg::Listing_Unit, text); }
void window(std::string_view text) { run_messages::Put_Message(text); }
void both(std::string_view text) {
  window(text);
  out(text);
}

std::string label(int row) { return lsu::fit_width(cm::Atoms(row).Atom, 6); }

// O c + origin of a Cartesian point c of the group.
vec3<float> fractional(const rbg::Rbg_Record& g, const vec3<double>& c, const mat3<float>& O) {
  // O c is a fractional shift and the group origin is already fractional, so the origin is added
  // after the product. The sum runs in double and is narrowed once at the end.
  vec3<float> x{};
  for (int i = 1; i <= 3; ++i)
    x[i - 1] = static_cast<float>(O(i, 1) * c[0] + O(i, 2) * c[1] + O(i, 3) * c[2] + g.Origin[i - 1]);
  return x;
}

double distance(const mat3<float>& C, const vec3<float>& a, const vec3<float>& b) {
  // The differences are fractional, so they go through C before they are squared: in an orthogonal
  // cell with a = 10 a difference of 0.1 along x gives a length of 1.
  double s = 0;
  for (int i = 1; i <= 3; ++i) {
    double c = 0;
    for (int j = 1; j <= 3; ++j) c += C(i, j) * (a[j - 1] - b[j - 1]);
    s += c * c;
  }
  return std::sqrt(s);
}

vec3<float> xyz(int row) {
  const cm::Atom_Type& a = cm::Atoms(row);
  return {a.Atom_Par(1), a.Atom_Par(2), a.Atom_Par(3)};
}

// Lists the centre of mass and the tensors of a TLS group, then its principal axes. The set-up
// must have filled Centre, T, L and S before. L and S are scaled in copies, so the record stays in
// radians for the structure factor.
void tls_block(int group, const mat3<float>& O) {
  const rbg::Rbg_Record& g = rbg::Rbg(group);
  const vec3<float> c = fractional(g, g.Centre, O);
  out(format_line("(a,a,3f9.4)", " ==> TLS option: coord. ", "of centre of mass:", c[0], c[1], c[2]));
  window(format_line("(a,a,3f9.4)", " ==> TLS option: coord.", " of centre of mass:", c[0], c[1], c[2]));
  const std::array<double, 6>& T = g.T;
  std::array<double, 6> L = g.L;
  for (double& l : L) l *= Rad2_To_Deg2;
  // S couples one angle with one length, so it takes the degree factor once where L takes it
  // twice.
  std::array<double, 9> S = g.S;
  for (double& s : S) s *= Rad_To_Deg;
  // S rows: (S11 S12 S13), (S21 S22 S23), (S31 S32 S33)
  out(format_line("('    |',3(f6.4,' '),'|    |', 3(f6.2,' '),'|    |',3(f6.4,' '),'|',/, ' T= |       ',"
                  "2(f6.4,' '),'| L= |       ',2(f6.2,' '),'| S= |', 3(f6.4,' '),'|'/"
                  " '    |              ',(f6.4,' '),'|    |              ',(f6.2,' '),'|    |', 3(f6.4,' '),'|')",
                  T[0], T[3], T[4], L[0], L[3], L[4], S[0], S[3], S[4], T[1], T[5], L[1], L[5], S[6], S[1], S[5],
                  T[2], L[2], S[7], S[8], S[2]));
  // The window gets the same three rows, one call for a row. The picks follow the record order:
  // the diagonal sits at 0, 1, 2, the terms 12, 13, 23 at 3, 4, 5 and the lower terms of S at 6,
  // 7, 8, so row 2 of S reads 6, 1, 5.
  window(format_line("(1X,2X,'|',3(f6.4,1X),'|',1X,2X,'|', 3(f6.2,1X),'|',1X,2X,'|',3(f6.4,1X),'|')", T[0], T[3],
                     T[4], L[0], L[3], L[4], S[0], S[3], S[4]));
  window(format_line("(1X,'T=|',7X,2(f6.4,1X),'|',1X,'L=|',7X,2(f6.2,1X),'|',1X,'S=|',3(f6.4,1X),'|')", T[1], T[5],
                     L[1], L[5], S[6], S[1], S[5]));
  window(format_line("(1X,2X,'|',14X,(f6.4,1X),'|',1X,2X,'|',14X,(f6.2,1X),'|',1X,2X,'|', 3(f6.4,1X),'|')", T[2],
                     L[2], S[7], S[8], S[2]));
  List_TL_Diagonalisation(group);
}

// Rebuilds the symmetric matrix from its six stored values and lists eigenvalues and vectors. The
// scale multiplies the eigenvalues and leaves the directions alone: with scale 100 a diagonal T of
// 0.02, 0.03, 0.04 has the listed values 2, 3 and 4.
void diagonalisation_block(int unit, std::string_view head, int group, const std::array<double, 6>& t, double scale) {
  const rbg::Rbg_Record& g = rbg::Rbg(group);
  mat3<float> a{};
  a(1, 1) = float(t[0] * scale), a(2, 2) = float(t[1] * scale), a(3, 3) = float(t[2] * scale);
  a(1, 2) = a(2, 1) = float(t[3] * scale), a(1, 3) = a(3, 1) = float(t[4] * scale);
  a(2, 3) = a(3, 2) = float(t[5] * scale);
  vec3<float> values{};
  mat3<float> vectors{};
  m3::matrix_diageigen(a, values, vectors);
  write_records(unit, format_line("(a,i2,a,a,a)", head, group, "(", g.Prefix, ")"));
  write_records(unit, "");
  write_records(unit, "    Eigen Value ---->    Eigen vector(Orth. syst.)");
  write_records(unit, "");
  // Eigenvector i is column i of the result, so its components are read down the rows.
  for (int i = 1; i <= 3; ++i)
    write_records(unit, format_line("(3x,f10.4,a,3(1x,f10.5))", values[i - 1], "   ----", vectors(1, i), vectors(2, i),
                                    vectors(3, i)));
}

}  // namespace

void Write_Banner() {
  const std::string title = "Rigid-body-constraints / TLS option  Version 2.0 (January 2005)";
  const std::string credit = "    Rigid-body groups, satellites, Z-matrix molecules and TLS displacements   ";
  const std::string rule = "    ========================================================================";
  window("");
  window(title);
  window("");
  window(credit.substr(0, 72));
  window(rule);
  out(title);
  out(credit.substr(0, 72));
  out(std::string(72, '='));
}

// Rbg_Ort_Phase doubles as the open flag: the structure factor writes its atoms when this number
// equals its own phase. An existing file of the same name is replaced.
void Open_Ort_File(int phase) {
  // With the code abc, phase 2 gives abc2.ort on unit 141.
  const std::string name = lsu::trim(run_files::codfil) + std::to_string(phase) + ".ort";
  // A file that cannot be opened is not tried again for later phases.
  if (runtime_units::open(rbg::Ort_Unit_Base + phase, name, {.status = "replace"}) == 0)
    rbg::Rbg_Ort_Phase = phase;
  else
    rbg::Rbg_Ort_Done = true;
}

// Without an open file the call does nothing. Beta must come in the order 11, 22, 33, 12, 13, 23.
void Write_Ort_Atom(int row, int number, const std::array<double, 6>& beta) {
  if (rbg::Rbg_Ort_Phase == 0) return;
  const int unit = rbg::Ort_Unit_Base + rbg::Rbg_Ort_Phase;
  const cm::Atom_Type& a = cm::Atoms(row);
  runtime_units::write_line(unit, format_line("(a,a4,i5,3f10.5)", "ATOM      ", a.Typ, number, a.Atom_Par(1),
                                              a.Atom_Par(2), a.Atom_Par(3)));
  runtime_units::write_line(unit, format_line("(a,a4,i5,6f10.6)", "BETA      ", a.Typ, number, beta[0], beta[1],
                                              beta[2], beta[3], beta[4], beta[5]));
}

// Rbg_Ort_Done is set even when no file was open. The structure factor tests it before writing, so
// later reflections do not write the atoms again.
void Close_Ort_File() {
  if (rbg::Rbg_Ort_Phase != 0) runtime_units::close(rbg::Ort_Unit_Base + rbg::Rbg_Ort_Phase);
  rbg::Rbg_Ort_Phase = 0;
  rbg::Rbg_Ort_Done = true;
}

// Slots 13-18 are printed as they stand, so the conversion must be finished before this call.
void List_Beta_Conversion(int row) {
  const latx::barray1<float>& P = cm::Atoms(row).Atom_Par;
  const std::string head = "==> Converting Uij factors into Betaij factors";
  out(head);
  out(format_line("(a,6f10.5)", " Betaij: ", P(13), P(14), P(15), P(16), P(17), P(18)));
  window(head);
  window(format_line("(6f10.5)", P(13), P(14), P(15), P(16), P(17), P(18)));
}

// The listing gets the axes at each call, the summary when the cycle number equals NCY, so the
// summary does not collect a block per cycle. With the factor 100 a T of 0.0123 shows as 1.2300.
void List_TL_Diagonalisation(int group) {
  const rbg::Rbg_Record& g = rbg::Rbg(group);
  const char* t_head = " => Diagonalization of T-tensor(100xAngstroms**2) of RBG no.";
  const char* l_head = " => Diagonalization of L-tensor(degrees**2) of RBG no. ";
  diagonalisation_block(rbg::Listing_Unit, t_head, group, g.T, 100.0);
  diagonalisation_block(rbg::Listing_Unit, l_head, group, g.L, Rad2_To_Deg2);
  if (cm::Job_Options.Cycle_Number == cm::Job_Options.NCY) {
    write_records(rbg::Summary_Unit, " => TL-tensors of RBG defined for the refined phase(s) below:");
    diagonalisation_block(rbg::Summary_Unit, t_head, group, g.T, 100.0);
    diagonalisation_block(rbg::Summary_Unit, l_head, group, g.L, Rad2_To_Deg2);
    write_records(rbg::Summary_Unit, "");
  }
}

// The records of the phase must be complete before this call. Headings of groups are printed
// inside the loop over atoms, when the opening atom is reached, so they stand above the lines of
// their atoms.
void List_Groups(int /*pattern*/, int phase, int Nat, int Iat0) {
  // Rbg_First_Group is the number just before the phase's first group: a value of 4 with 3 groups
  // gives the range 5 to 7. Without groups last is first - 1 and the group loops do nothing.
  const int first = rbg::Rbg_First_Group(phase) + 1;
  const int last = rbg::Rbg_First_Group(phase) + rbg::Rbg_Phase_Groups(phase);
  const latx_crystal_metrics::Cell_Type& cell = cm::Cells.Phase_Cell(phase);
  bool any_negative = false;
  for (int g = first; g <= last; ++g) any_negative = any_negative || rbg::Rbg(g).Option < 0;
  if (any_negative) {
    window("");
    window(format_line("(a,i2)", "==========> Phase ", phase));
    out("");
    out(format_line("(a,i2)", " ==========> Phase ", phase));
  }
  for (int g = first; g <= last; ++g) {
    const rbg::Rbg_Record& r = rbg::Rbg(g);
    // The mass lines depend on the qualifier and not on the listing sign, so a group with option
    // +3 prints them too.
    if (std::abs(r.Option) != 3 || r.Qualifier != 1) continue;
    out("");
    out(format_line("(a,i2,a,f8.1,a)", " => Mass of RBG no.: ", g, " is ", r.Mass_Sum, " atomic units"));
    const vec3<float> c = fractional(r, r.Centre, cell.Orth_Cr_cel);
    out(format_line("(a,3f9.4)", " => Fractional coordinates of the Center of Mass:", c[0], c[1], c[2]));
    out("");
  }
  for (int i = 1; i <= Nat; ++i) {
    const int row = Iat0 + i;
    const rbg::Rbg_Atom& at = rbg::Rbg_Atoms(row);
    const latx::barray1<float>& P = cm::Atoms(row).Atom_Par;
    if (at.Group == 0) {
      if (P(6) < 0.0f)
        both(format_line("(1x,a6,3f6.3,a,f6.3)", cm::Atoms(row).Atom, P(1), P(2), P(3), "  Biso:", P(4)));
      continue;
    }
    const rbg::Rbg_Record& g = rbg::Rbg(at.Group);
    const int option = g.Option;
    if (row == g.First_Atom && option < 0) {
      if (option == -2) {
        // A satellite without a2 shows a1 twice in its heading.
        const int a2 = g.Ref_Atom2 != 0 ? g.Ref_Atom2 : g.Ref_Atom1;
        both(format_line("(a,a,a,i2,a,a,a,a,a,i2)", " ==> Satellite group ", g.Prefix, " Nr ", at.Group,
                         "  -> reference atoms : (", label(g.Ref_Atom1), ",", label(a2), ") of group Nr ",
                         g.Qualifier));
      } else if (option != -4) {
        window("");
        window(format_line("(a,a,a,i2)", "==> Standard option : rigid-body group ", g.Prefix, " Nr ", at.Group));
        out(format_line("(a,a,a,i2)", " ==> Standard option : rigid-body group ", g.Prefix, " Nr ", at.Group));
        if (option == -3) both(" ==> Generating spherical coordinates");
      }
      // A Z-matrix group fails this test and the ones below, so option -4 adds no line here.
      if (option != -4)
        both(format_line("(a,a,a,3f6.3,a,f6.3,a,f6.3,a,f6.3)", " ", g.Prefix, " :", g.Origin[0], g.Origin[1],
                         g.Origin[2], "    Theta :", g.Theta, "  Phi :", g.Phi, "  Chi :", g.Chi));
      if (option == -5) tls_block(at.Group, cell.Orth_Cr_cel);
      if (option == -1 || option == -3 || option == -5)
        both(" Nr   X     Y     Z     Biso      D     Alpha     Rz");
    }
    // The columns D, Alpha and Rz are r, theta and phi in the group frame, with the angles in
    // radians.
    if (option == -1 || option == -3 || option == -5)
      both(format_line("(i2,3f6.3,4f8.3)", at.Number, P(1), P(2), P(3), P(4), at.Spherical[0], at.Spherical[1],
                       at.Spherical[2]));
    if (std::abs(option) != 2) continue;
    // The reference points are those kept at the set-up, while x is read from the atom table.
    // Without a2 the distances d12 and d2 mean nothing, so their uses below test a2 first.
    const vec3<float> p1 = g.Ref_Point1, p2 = g.Ref_Point2, x = xyz(row);
    const double d1 = distance(cell.Cr_Orth_cel, p1, x), d12 = distance(cell.Cr_Orth_cel, p2, p1),
                 d2 = distance(cell.Cr_Orth_cel, p2, x);
    const int a1 = g.Ref_Atom1, a2 = g.Ref_Atom2;
    if (option < 0) {
      const auto zero = [&](double d, int ra, int rb) {
        if (d < 1e-6) both(" **** The distance (" + label(ra) + ")-(" + label(rb) + ") is zero ****");
      };
      zero(d1, row, a1);
      if (a2 != 0) {
        if (d12 < 1e-6) both(" *** PB of distance in the main chain ***");
        zero(d12, a1, a2);
        zero(d2, row, a2);
      }
    }
    // Angle at a1 between the atom and a2 by the cosine rule: d1 = 3, d12 = 4 and d2 = 5 give a
    // cosine of 0 and so 90 degrees. The clamp keeps rounding on a straight line from pushing the
    // cosine past 1 and acos into NaN. When d1 or d12 vanishes the angle stays 0.
    double alpha = 0;
    if (a2 != 0 && d1 >= 1e-6 && d12 >= 1e-6)
      alpha = std::acos(std::clamp((d1 * d1 + d12 * d12 - d2 * d2) / (2 * d12 * d1), -1.0, 1.0)) * Rad_To_Deg;
    if (option >= 0) continue;
    const int n1 = rbg::Rbg_Atoms(a1).Number;
    // An angle of 0, be it undefined or a real alignment, takes the short line without the angle.
    if (std::abs(alpha) > 1e-7 && a2 != 0)
      both(format_line("(' ',i2,3f6.3,f8.3,' D(',i2,'-',i2,') :',f6.3,' (',i2,'-',i2,'-',i2,') :',f8.3,' RZ:',f6.3)",
                       at.Number, P(1), P(2), P(3), P(4), at.Number, n1, d1, at.Number, n1,
                       rbg::Rbg_Atoms(a2).Number, alpha, at.Spherical[2]));
    else
      both(format_line("(' ',i2,3f6.3,f8.3,' D(',i2,'-',i2,') :',f6.3,'                      RZ:',f6.3)", at.Number,
                       P(1), P(2), P(3), P(4), at.Number, n1, d1, at.Spherical[2]));
  }
}

}  // namespace rigid_body_listing
