/*
 * Writes the solutions kept by a search as text that follows the control-file layout.
 * Write_Best_Configurations opens one file per solution and runs write_phase_block for each phase,
 * which puts out the heading, commands, control lines and symmetry, then loads the solution into
 * the model and writes the atoms with the routine suited to Jbt. The writers take their values
 * from the model, so atom lines are right only after Apply_Solution. They all print through one
 * shared unit number, so only one file can be in progress at a time.
 */
#include "best_configurations.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <span>

#include "codewords.h"
#include "control_model.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_string_utilities.h"
#include "run_files.h"
#include "run_messages.h"
#include "runtime_format.h"
#include "runtime_io.h"
#include "runtime_units.h"
#include "search_common.h"
#include "work_arrays.h"

namespace best_configurations {

namespace cm = control_model;
namespace wa = work_arrays;
namespace sc = search_common;
namespace lsu = latx_string_utilities;

namespace {

// Set by Write_Best_Configurations before any block is written; line and put have no other way to
// know their file.
int unit = 0;

void line(std::string_view text) { runtime_units::write_line(unit, text); }

template <class... Items>
void put(std::string_view format, const Items&... items) {
  runtime_io::write_formatted(unit, format, items...);
}

float code_of(const cm::Atom_Type& atom, int q) { return codewords::Encode_Codeword(atom.Atom_Lcode(q), atom.Atom_Code(q)); }

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The command lines, with the populations of the domain set in its MAGDOM lines.
void write_commands(int k) {
  const cm::Phase_Type& ph = cm::Phases(k);
  if (ph.N_Cmd <= 0) return;
  line("COMMANDS");
  const cm::Mag_Domain_Type* set = sc::Domain_Set(k);
  int domain = 0;
  for (int c = 1; c <= ph.N_Cmd; ++c) {
    std::string text = ph.Cmd_Lines(c);
    const std::size_t colon = text.find(':');
    if (set && upper(text).find("MAGDOM") != std::string::npos && colon != std::string::npos) {
      // Domains are matched to MAGDOM lines by count alone: the second such line receives the
      // populations in column 2. The order of the command lines must therefore follow the order of
      // the domains.
      ++domain;
      std::string tail;
      if (domain <= set->N_Dom) {
        const auto code = [&](int row) {
          return codewords::Encode_Codeword(static_cast<int>(set->Pop_Lcode(row, domain)), set->Pop_Code(row, domain));
        };
        // A chiral set carries two populations per domain, so both values come first and then both
        // codes.
        tail = set->Chiral ? runtime_format::format_line("(2f10.5,2f8.2)", set->Pop(1, domain), set->Pop(2, domain),
                                                         code(1), code(2))
                           : runtime_format::format_line("(f10.5,f8.2)", set->Pop(1, domain), code(1));
      }
      // The text up to and including the colon is kept and everything after it replaced by the
      // current populations. Padding goes to 132 characters, and a longer line is not cut.
      text = text.substr(0, colon + 1) + tail;
      text.resize(std::max<std::size_t>(text.size(), 132), ' ');
    }
    line(text);
  }
  line("END COMMANDS");
}

void write_control_lines(int p, int k) {
  const cm::Phase_Type& ph = cm::Phases(k);
  const cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(k, p);
  const int jbt = std::abs(ph.Jbt);
  // One column serves two settings: the moment restraints for kinds 1 and 5, and Ang for the
  // others.
  const int field3 = jbt == 1 || jbt == 5 ? ph.Mom_Restr : ph.Ang;
  // When Nvk_Neg is Y the vectors are counted in pairs, and the file takes half the number with a
  // minus sign; 4 stored vectors are written as -2.
  const int nvk = ph.Nvk_Neg == "Y" ? -ph.Nvk / 2 : ph.Nvk;
  line("!Nat Dis Mom Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth     ATZ   Nvk Npr More");
  put("(3I4,3F4.1,5I4,F12.2,3I4)", ph.Nat, ph.Dis, field3, kp.PO_Axis(1, 1), kp.PO_Axis(2, 1), kp.PO_Axis(3, 1),
      ph.Jbt, 0, ph.Isy, ph.Str, ph.Furth, ph.ATZ, nvk, kp.Npr, ph.More);
  line("!");
  // More is the last field of the line above, so a reader knows from it whether this second line
  // follows.
  if (ph.More != 0) {
    line("!Jvi Jdi Hel Sol Mom Ter  Brind   RMua    RMub    RMuc   Jtyp");
    put("(6I4,4F8.4,I4)", ph.Jvi, ph.Jdi, ph.Hel, ph.Sol, ph.Mom, ph.Ter, kp.Brind, kp.RMua, kp.RMub, kp.RMuc,
        kp.Jtyp);
    line("!");
  }
}

void write_symmetry(int k) {
  const cm::Phase_Type& ph = cm::Phases(k);
  const bool magnetic_symmetry = ph.Mag_Symbol_Flag == 1;
  line(lsu::fit_width(ph.SpG_Symbol, 20) + (magnetic_symmetry ? " Magnetic symmetry below" : "     <--Space group symbol"));
  const int jbt = std::abs(ph.Jbt);
  if (ph.Isy != 0) {
    line("!Nsym Cen Laue MagMat");
    put("(4I4)", ph.Nsym, ph.Cen, ph.Laue, ph.MagMat);
    if (ph.Isy == 1) {
      if (ph.Nsym != 0) {
        line("!S11 S12 S13     T1        S21 S22 S23     T2    S31 S32 S33       T3");
        if (ph.MagMat != 0) line("!M11 M12 M13  M21 M22 M23  M31 M32 M33     Ph");
      }
      const auto& SpG = ph.Space_Group;
      // Bounded by both counts, so that no operator beyond the space group's own list is read.
      for (int i = 1; i <= std::min(ph.Nsym, SpG.Multiplicity); ++i) {
        const auto& op = SpG.SymOp(i);
        put("(3(3I4,F12.6))", op.Rot_Mat(1, 1), op.Rot_Mat(1, 2), op.Rot_Mat(1, 3), op.Transl[0], op.Rot_Mat(2, 1),
            op.Rot_Mat(2, 2), op.Rot_Mat(2, 3), op.Transl[1], op.Rot_Mat(3, 1), op.Rot_Mat(3, 2), op.Rot_Mat(3, 3),
            op.Transl[2]);
        // Only kinds 1, 5 and 10 have magnetic matrices after each operator.
        if (jbt != 1 && jbt != 5 && jbt != 10) continue;
        const auto& table = latx_crystallographic_symmetry::Standard_Rotation_Table;
        for (int j = 1; j <= std::min(ph.MagMat, cm::Max_Mag_Matrices); ++j) {
          // The entry is a signed index into the standard rotation table: -3 writes matrix 3 with
          // all nine elements negated. Zero, or an index past the end of the table, writes a zero
          // matrix.
          const int c = ph.Mag_Rot(j, i);
          latx_math_3d::mat3<int> m{};
          if (c != 0 && std::abs(c) <= table.extent(1)) m = table(std::abs(c));
          const int sign = c < 0 ? -1 : 1;
          put("(9I4,F12.6)", sign * m(1, 1), sign * m(1, 2), sign * m(1, 3), sign * m(2, 1), sign * m(2, 2),
              sign * m(2, 3), sign * m(3, 1), sign * m(3, 2), sign * m(3, 3), ph.Mag_Phase(j, i));
        }
      }
    } else {
      for (int i = 1; i <= ph.N_Sym_Lines; ++i) line(lsu::trim(ph.Sym_Lines(i)));
      line("!");
    }
  } else if (jbt == 10 && magnetic_symmetry) {
    line("! Time Reversal Operations on Crystal Space Group");
    // One flag per operator, plus one more when Cen is not 1: Nsym 8 with Cen 2 gives 9 flags. The
    // cap keeps the count within Max_Sym_Ops + 1.
    const int count = std::min(ph.Nsym + (ph.Cen != 1 ? 1 : 0), cm::Max_Sym_Ops + 1);
    if (count > 0)
      put("(24I3)", std::span<const int>(&ph.Time_Rev(1), static_cast<std::size_t>(count)));
  }
}

// The values of slots of an atom and their codes.
std::vector<float> values(const cm::Atom_Type& atom, std::initializer_list<int> slots) {
  std::vector<float> v;
  for (int q : slots) v.push_back(atom.Atom_Par(q));
  return v;
}
std::vector<float> codes(const cm::Atom_Type& atom, std::initializer_list<int> slots) {
  std::vector<float> v;
  for (int q : slots) v.push_back(code_of(atom, q));
  return v;
}
// The view does not own its numbers. It may be taken of a temporary vector only inside the call
// that uses it, as the atom writers do.
std::span<const float> all(const std::vector<float>& v) { return {v.data(), v.size()}; }

void write_crystal_atoms(int k, int offset) {
  const cm::Phase_Type& ph = cm::Phases(k);
  line("!Atom   Typ       X        Y        Z     Biso      Occ     In Fin N_t  /Codes");
  if (ph.Aniso_Level >= 1) line("!      beta11   beta22   beta33   beta12   beta13   beta23  /Codes");
  // Stands in the code lines of the thermal and form-factor parameters, which are written as zeros
  // here; only slots 1 to 5 of a crystal atom carry their real codes.
  const std::vector<float> zeros(7, 0.0f);
  for (int a = offset + 1; a <= offset + ph.Nat; ++a) {
    const cm::Atom_Type& atom = cm::Atoms(a);
    put("(a,1x,a,2x,5f9.5,3i4/13x,5f9.2)", lsu::fit_width(atom.Atom, 6), lsu::fit_width(atom.Typ, 4),
        all(values(atom, {1, 2, 3, 4, 5})), atom.In, atom.Fin, atom.N_t, all(codes(atom, {1, 2, 3, 4, 5})));
    // The size of N_t decides what follows the atom: 2 adds the betas, 4 adds fourteen form-factor
    // parameters, and 5 adds both with the betas last. A reader relies on the same order.
    const int nt = std::abs(atom.N_t);
    const auto betas = [&] {
      put("(4X,6F9.5,/,4X,6F9.2)", all(values(atom, {13, 14, 15, 16, 17, 18})),
          std::span<const float>(zeros.data(), 6));
    };
    if (nt == 2) betas();
    if (nt == 4 || nt == 5) {
      line("! Form-factor refinable parameters");
      put("(4X,7F9.5,/,4X,7F9.2)", all(values(atom, {19, 20, 21, 22, 23, 24, 25})), all(zeros));
      put("(4X,7F9.5,/,4X,7F9.2)", all(values(atom, {26, 27, 28, 29, 30, 31, 32})), all(zeros));
      if (nt == 5) betas();
    }
  }
}

void write_magnetic_crystal_atoms(int k, int offset) {
  const cm::Phase_Type& ph = cm::Phases(k);
  put("(A,A,/,A)", "!Atom   Typ    Mag Vek      X         Y    ", "     Z       Biso      Occ    N_type",
      "!Line below:Codes");
  // The sign of Jbt changes the column titles only, from spherical to Cartesian components; the
  // slots written below are the same.
  if (ph.Jbt < 0)
    put("(A,A,/,A)", "!       Rm      Rphi   Rtheta        Im   ", "    Rphi     Rtheta      MagPh",
        "!Line below:Codes or...");
  else
    put("(A,A,/,A)", "!       Rx       Ry        Rz        Ix   ", "     Iy        Iz      MagPh",
        "!Line below:Codes or...");
  put("(A,A)", "!    beta11   beta22   beta33   beta12", "   beta13   beta23  /Line below:Codes");
  for (int a = offset + 1; a <= offset + ph.Nat; ++a) {
    const cm::Atom_Type& atom = cm::Atoms(a);
    put("(A,1X,A,3X,I4,1X,I2,1X,5F10.5,I5)", lsu::fit_width(atom.Atom, 6), lsu::fit_width(atom.Typ, 4), atom.Mag,
        atom.Vek, all(values(atom, {1, 2, 3, 4, 5})), atom.N_t);
    put("(22X,5F10.2)", all(codes(atom, {1, 2, 3, 4, 5})));
    // N_t 1 adds the magnetic parameters, 2 the betas and 3 both, magnetic first. Unlike in the
    // crystal layout, these lines carry the atom's own codes.
    if (atom.N_t == 1 || atom.N_t == 3) {
      put("(7F10.5,A)", all(values(atom, {6, 7, 8, 9, 10, 11, 12})), " <-MagPar");
      put("(7F10.2)", all(codes(atom, {6, 7, 8, 9, 10, 11, 12})));
    }
    if (atom.N_t == 2 || atom.N_t == 3) {
      put("(6F10.5,A)", all(values(atom, {13, 14, 15, 16, 17, 18})), " <-Betas");
      put("(6F10.2)", all(codes(atom, {13, 14, 15, 16, 17, 18})));
    }
  }
}

void write_magnetic_atoms(int k, int offset) {
  const cm::Phase_Type& ph = cm::Phases(k);
  const std::string first = "!Atom   Typ  Mag Vek    X      Y      Z    ";
  if (ph.Jbt == 1 && ph.Isy == -2) {
    line(first + "   Biso   Occ      C1      C2      C3");
    line("!       C4     C5     C6      C7      C8      C9     MagPh");
  } else if (ph.Jbt == 1) {
    line(first + "   Biso   Occ      Rx      Ry      Rz");
    line("!       Ix     Iy     Iz    beta11  beta22  beta33   MagPh");
  } else if (ph.Jbt == -1) {
    line(first + "   Biso   Occ      Rm      Rphi  Rtheta");
    line("!       Im   Iphi   Itheta  beta11  beta22  beta33   MagPh");
  } else {
    line(first + "   Biso   Occ      Mom     Phic   Phase");
    line("!     Phi & Theta  of Cone-axis + unused params");
  }
  if (ph.Nat < 1) line("");
  for (int a = offset + 1; a <= offset + ph.Nat; ++a) {
    const cm::Atom_Type& atom = cm::Atoms(a);
    // Four records per atom: eight values, their codes, seven values, their codes. Slot 12 is
    // written after 13, 14 and 15 because the magnetic phase is the last column of the layout, and
    // the codes must keep the same order.
    put("(a,1x,a,i3,1x,i2,1x,5f8.5,3f8.3/18x,8f8.2/2x,6f8.3,f8.5/2x,7f8.2)", lsu::fit_width(atom.Atom, 6),
        lsu::fit_width(atom.Typ, 4), atom.Mag, atom.Vek, all(values(atom, {1, 2, 3, 4, 5, 6, 7, 8})),
        all(codes(atom, {1, 2, 3, 4, 5, 6, 7, 8})), all(values(atom, {9, 10, 11, 13, 14, 15, 12})),
        all(codes(atom, {9, 10, 11, 13, 14, 15, 12})));
  }
}

// The integer after the first one or two characters of a label.
int group_number(const std::string& label) {
  // The number starts after one letter, or after two when the second character is not a digit: C12
  // gives 12 and Fe3 gives 3. A label with no digit there gives -1, which matches no group.
  std::size_t at = 1;
  if (label.size() > 1 && !std::isdigit(static_cast<unsigned char>(label[1]))) at = 2;
  int n = 0;
  bool any = false;
  for (std::size_t i = at; i < label.size() && std::isdigit(static_cast<unsigned char>(label[i])); ++i)
    n = 10 * n + (label[i] - '0'), any = true;
  return any ? n : -1;
}

bool has_digit(const std::string& label) {
  // Zero does not count as a digit, so a label such as O0 is written as an atom outside any group.
  return std::any_of(label.begin(), label.end(), [](char c) { return c >= '1' && c <= '9'; });
}

void write_rigid_atoms(int k, int offset) {
  const cm::Phase_Type& ph = cm::Phases(k);
  line("!Atom   Typ       x        y        z         B      Occ       P6     THETA     PHI  Spc");
  bool zmatrix = false;
  for (int a = offset + 1; a <= offset + ph.Nat; ++a)
    if (std::lround(std::abs(cm::Atoms(a).Atom_Par(6))) == 4) zmatrix = true;
  line(zmatrix ? "!     dist   Bond-ang  Torsion-ang  X0       Y0       Z0      CHI    Connectiv DEG  KIND"
               : "!    r/xc/rho the/yc/phi phi/zc/z   X0       Y0       Z0      CHI    P16:SAT   DEG  KIND");
  const std::vector<float> zeros(8, 0.0f);
  for (int a = offset + 1; a <= offset + ph.Nat; ++a) {
    const cm::Atom_Type& atom = cm::Atoms(a);
    const std::string label = lsu::fit_width(atom.Atom, 6), typ = lsu::fit_width(atom.Typ, 4);
    const std::string text = lsu::trim(atom.Atom_Comment);
    const int deg = atom.Vek, kind = atom.Mag;
    // P counts from zero while the slots count from one: P + 8 begins at slot 9 and P + 12 at slot
    // 13. This needs the parameters to lie next to each other in memory.
    const float* P = &atom.Atom_Par(1);
    // The atom numbered 1 carries the full sixteen parameters of its group. The other numbered
    // atoms need only slots 9 to 11 besides their main line.
    if (group_number(lsu::trim(label)) == 1) {
      std::string f1, f3;
      // With deg below 1 all values get five decimals. Otherwise kind decides which of slots 10
      // and 11 drop to three: both for 0 and 3, neither for 1, and only slot 10 for 2.
      if (deg < 1) f1 = "8f9.5", f3 = "8f9.5";
      else if (kind == 0 || kind == 3) f1 = "6f9.5,2f9.3", f3 = "f9.5,2f9.3,3f9.5,2f9.3";
      else if (kind == 1) f1 = "6f9.5,2f9.3", f3 = "6f9.5,2f9.3";
      else if (kind == 2) f1 = "6f9.5,2f9.3", f3 = "f9.5,f9.3,4f9.5,2f9.3";
      else continue;
      put("(a,1x,a,2x," + f1 + ",i3,2x,a/13x,8f9.2/4x," + f3 + ",2i6/4x,7f9.2)", label, typ,
          std::span<const float>(P, 8), atom.Spc, text, std::span<const float>(zeros.data(), 8),
          std::span<const float>(P + 8, 8), deg, kind, std::span<const float>(zeros.data(), 7));
    } else if (has_digit(lsu::trim(label))) {
      // Slots 6 to 8 are held as floats but used as whole numbers here, so they are rounded to the
      // nearest integer; a plain cast would turn 2.9999 into 2.
      put("(A,1X,A,2X,5F9.5,8X,3I4,7X,I3,2X,A)", label, typ, std::span<const float>(P, 5),
          static_cast<int>(std::lround(P[5])), static_cast<int>(std::lround(P[6])),
          static_cast<int>(std::lround(P[7])), atom.Spc, text);
      std::string f;
      if (deg < 1 || kind == 1) f = "3F9.5";
      else if (kind == 0 || kind == 3) f = "F9.5,2F9.3";
      else if (kind == 2) f = "F9.5,F9.3,F9.5";
      else continue;
      put("(13X,5F9.2)", std::span<const float>(zeros.data(), 5));
      put("(4X," + f + ")", std::span<const float>(P + 8, 3));
      put("(4X,3F9.2)", std::span<const float>(zeros.data(), 3));
    } else {
      put("(A,1X,A,2X,5F9.5,20X,4I3,2X,A,/,13X,5F9.2)", label, typ, std::span<const float>(P, 5), atom.N_t, 0, 0,
          atom.Spc, text, std::span<const float>(zeros.data(), 5));
      if (atom.N_t == 2)
        put("(4X,6F9.5,/,4X,6F9.2)", std::span<const float>(P + 12, 6), std::span<const float>(zeros.data(), 6));
    }
  }
}

void write_phase_block(int p, int k, int s) {
  cm::Phase_Type& ph = cm::Phases(k);
  line("!");
  put("(a,i3,a,f8.2)", "!  Data for PHASE number: ", k, "  ==> Current R_Bragg: ", sc::BEST_RF(s));
  // This changes the model itself and stays in force after the file is written; the Irf column of
  // the control line is a constant 0 either way.
  if (std::abs(ph.Jbt) == 2) cm::Phase_Patterns(k, p).Irf = 2;
  line(ph.Phase_Name);
  line("!");
  write_commands(k);
  write_control_lines(p, k);
  write_symmetry(k);
  const int offset = cm::Atom_Offset(k);
  // Must come before the atom writers, which read the model directly; placed after them, each file
  // would show the atoms of whatever was loaded before.
  sc::Apply_Solution(p, k, offset, ph.Nat, s, 1);
  const int jbt = std::abs(ph.Jbt);
  if (ph.Jbt == 0)
    write_crystal_atoms(k, offset);
  else if (jbt == 10)
    write_magnetic_crystal_atoms(k, offset);
  else if (jbt == 4)
    write_rigid_atoms(k, offset);
  else
    write_magnetic_atoms(k, offset);
}

}  // namespace

std::string Solution_File_Name(int s) { return lsu::trim(run_files::codfil) + ".so" + std::to_string(s); }

void Write_Best_Configurations(int p) {
  // Counting down makes solution 1 the last one applied. Nsolu 12 writes files 9 to 1, and Nsolu 0
  // writes none.
  for (int s = std::min(cm::Job_Options.Nsolu, 9); s >= 1; --s) {
    lsu::get_logunit(unit);
    const std::string name = Solution_File_Name(s);
    // A failed unit or open skips this solution before it is applied to the model, and the loop
    // goes on with the next.
    if (unit < 1 || runtime_units::open(unit, name, {.status = "replace", .action = "write"}) != 0) {
      run_messages::Output_Not_Written(" => Error opening the file of best configurations: " + name, name);
      continue;
    }
    for (int k = 1; k <= cm::Job_Options.Nph; ++k) write_phase_block(p, k, s);
    runtime_units::close(unit);
  }
}

}  // namespace best_configurations
