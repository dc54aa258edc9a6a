// The control-file writer: the atom block of a phase by its kind: nuclear
// atoms, magnetic atoms (general layout, mixed phases, dependent sets),
// molecule atoms in internal coordinates, with their form-factor, multipole,
// orbital and SASH lines, the symmetry-mode lines and the cell transformation.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "control_model.h"
#include "control_reader.h"
#include "control_writer_internal.h"
#include "run_dimensions.h"
#include "runtime_format.h"
#include "work_arrays.h"

namespace control_writer::detail {

namespace {

using namespace control_model;
namespace rd = run_dimensions;
namespace wa = work_arrays;

constexpr double To_Degrees = 180.0 / std::numbers::pi;
// Integers after the count on each line of the A_MODES flags: 99 of the
// widest, I5, keep a line within the reader's 512 columns.
constexpr int Amode_Integers_On_Line = 99;

// The factors of slots 1-5: the cell length along the layer axis of a layer phase.
using Factors = std::array<float, 5>;

Factors output_factors(int k) {
  Factors f{1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
  const int layer = Phases(k).Layer_Type;
  if (layer >= 1 && layer <= 3) f[layer - 1] = Cells.Phase_Cell(k).lengths[layer - 1];
  return f;
}

std::array<float, 5> scaled(const Atom_Type& a, const Factors& f) {
  return {a.Atom_Par(1) * f[0], a.Atom_Par(2) * f[1], a.Atom_Par(3) * f[2], a.Atom_Par(4) * f[3], a.Atom_Par(5) * f[4]};
}

// The comment of atom i: a connectivity note as the file wrote it, its species with their charges,
// while the atom holds what the reading made of it.
std::string comment(int i) {
  return lsu::trim(control_reader::Text_To_Write(control_reader::Atom_Comments_Read, i, Atoms(i).Atom_Comment));
}

// ------------------------------------------------------ form-factor lines

void write_sash_lines(int& sash_counter) {
  if (sash_counter >= Max_Form_Records) return;
  const Sash_Record_Type& r = Form_Factors.Sash(++sash_counter);
  std::array<float, 9> frame{};
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i) frame[3 * (j - 1) + (i - 1)] = r.frame(i, j);
  put("(A,I3,9F8.4)", r.kind, r.N_Terms, frame);
  const int n = std::clamp(r.N_Terms, 0, 12);
  const std::string kind = lsu::trim(r.kind);
  if (kind == "ylmp") {
    std::string terms;
    for (int j = 1; j <= n; ++j) terms += runtime_format::format_line("(1X,3I3)", r.terms(1, j), r.terms(2, j), r.terms(3, j));
    line(terms);
  } else if (kind == "klj") {
    std::string terms;
    for (int j = 1; j <= n; ++j) {
      terms += runtime_format::format_line("(2X,2I3)", r.terms(1, j), r.terms(2, j));
      if (j % 11 == 0 && j < n) {
        line(terms);
        terms.clear();
      }
    }
    line(terms);
  }
}

// The plain form-factor lines of nuclear and free atoms.
void write_plain_form_factors(const Atom_Type& a, int& sash_counter) {
  line("! Form-factor refinable parameters");
  put("(7F10.4)", slots(a.Atom_Par, 19, 7));
  put("(7F10.2)", slots(a.Atom_Code, 19, 7));
  put("(7F10.4)", slots(a.Atom_Par, 26, 7));
  put("(7F10.2)", slots(a.Atom_Code, 26, 7));
  if (a.Typ == "SASH") write_sash_lines(sash_counter);
}

// A pair of value and codeword lines in F10.5 and F10.2, with an optional tag after the values.
void pair10(const Atom_Type& a, int first, int count, std::string_view tag = "") {
  const std::string n = std::to_string(count);
  put("(" + n + "F10.5,A)", slots(a.Atom_Par, first, count), tag);
  put("(" + n + "F10.2)", slots(a.Atom_Code, first, count));
}

void write_orbital_record_tail(const Orbital_Record_Type& r) {
  if (r.Local_Frame_By_Atoms) {
    line("! Ia  Ip   Atom1   Atom2   Atom3   Atom4  <-- Info to calculate local Cartesian frame");
    line(lsu::trim(r.Local_Frame_Text));
  } else {
    line("! Angle and axis of rotation matrix to local orthogonal frame");
    put("(F8.4,2X,3F8.4)", r.Local_Angle, r.Local_Axis[0], r.Local_Axis[1], r.Local_Axis[2]);
  }
}

// The multipole, orbital or form-factor lines of an atom of a phase with Jbt = +-10.
void write_mixed_form_factors(const Atom_Type& a, int& sash_counter, int& orbital_counter) {
  const std::string typ = a.Typ;
  const bool orbital = typ == "MULT" || typ == "DIPO" || typ == "QUAD" || typ == "HXAP" || typ == "DISP";
  const Orbital_Record_Type* record = nullptr;
  if (orbital && orbital_counter < Max_Form_Records) record = &Form_Factors.Orbital(++orbital_counter);
  const std::array<int, 6> ints = record ? record->Orb_Ints : std::array<int, 6>{};
  if (typ == "MULT") {
    line("!   A(00+)   Zed(s1)    B(00+)   Zed(s2)    A(11-)    A(10+)    A(11+)   ");
    pair10(a, 19, 7, " <-Multipole");
    line("!   Zed(1)    A(22-)    A(21-)    A(20+)    A(21+)    A(22+)    Zed(2)  ");
    pair10(a, 26, 7);
    line("!   A(33-)    A(32-)    A(31-)    A(30+)    A(31+)    A(32+)    A(33+) ");
    pair10(a, 33, 7);
    line("!   Zed(3)    A(44-)    A(43-)    A(42-)    A(41-)    A(40+)    A(41+) ");
    pair10(a, 40, 7);
    line("!   A(42+)    A(43+)    A(44+)    Zed(4)");
    pair10(a, 47, 4);
    line("! Exponents of Slater Functions (ns1,ns2,n1,n2,n3,n4):");
    put("(6I3)", ints);
  } else if (typ == "DIPO") {
    line("!     Occ     A(11+)    A(11-)  Phi(11-)    A(10+)  Phi(10+)      Zeff");
    pair10(a, 19, 7, " <- p-orbital");
    pair10(a, 26, 7);
    line("! Exponent(n) & Radial Model :");
    put("(2I3)", ints[0], ints[1]);
  } else if (typ == "QUAD") {
    line("!      Occ    A(22+)    A(22-)  Phi(22-)    A(21+)  Phi(21+)    A(21-)");
    pair10(a, 19, 7, " <- d-orbital");
    line("! Phi(21-)    A(20+)  Phi(20+)      Zeff");
    pair10(a, 26, 4);
    line("! Exponent(n) & Radial Model :");
    put("(2I3)", ints[0], ints[1]);
  } else if (typ == "HXAP") {
    line("!      Occ    A(33+)    A(33-)  Phi(33-)    A(32+)  Phi(32+)    A(32-)");
    pair10(a, 19, 7, " <- f-orbital");
    line("! Phi(32-)    A(31+)  Phi(31+)    A(31-)  Phi(31-)    A(30+)  Phi(30+)");
    pair10(a, 26, 7);
    line("!     Zeff");
    pair10(a, 33, 1);
    line("! Exponent(n) & Radial Model :");
    put("(2I3)", ints[0], ints[1]);
  } else if (typ == "DISP") {
    line("!     Occ     A(11+)    A(11-)  Phi(11-)    A(10+)  Phi(10+)    A(00+) ");
    pair10(a, 19, 7, " <- sp-hybrid orbital");
    line("! Phi(00+)   Zeff(p)   Zeff(s)");
    pair10(a, 26, 3);
    line("! Exponents(np, ns) & Radial Model :");
    put("(3I3)", ints[0], ints[1], ints[2]);
  } else {
    pair10(a, 19, 7, " <-FormFactor");
    pair10(a, 26, 7);
  }
  if (orbital && record) write_orbital_record_tail(*record);
  if (typ == "SASH") write_sash_lines(sash_counter);
}

// ------------------------------------------------------------ nuclear atoms

void write_nuclear_betas(const Atom_Type& a, bool tagged) {
  put("(4X,5F9.5,F10.5,A)", slots(a.Atom_Par, 13, 5), a.Atom_Par(18), tagged ? " <- Betas 11,22,33,12,13,21" : "");
  put("(4X,5F9.2,F10.2)", slots(a.Atom_Code, 13, 5), a.Atom_Code(18));
}

void write_nuclear_atoms(int k, int offset, int& sash_counter) {
  const Phase_Type& ph = Phases(k);
  const Factors f = output_factors(k);
  line("!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes");
  if (ph.Aniso_Level != 0) line("!    beta11   beta22   beta33   beta12   beta13   beta23  /Codes");
  for (int i = offset + 1; i <= offset + ph.Nat; ++i) {
    const Atom_Type& a = Atoms(i);
    const std::array<float, 5> v = scaled(a, f);
    put("(A,1X,A,2X,4F9.5,F10.5,3I4,I5,2X,A)", a.Atom, a.Typ, std::span<const float>(v.data(), 4), v[4], a.In, a.Fin,
        a.N_t, as_given(a.Spc_In_File, a.Spc), comment(i));
    put("(13X,4F9.2,F10.2)", slots(a.Atom_Code, 1, 4), a.Atom_Code(5));
    if (a.N_t == 2) write_nuclear_betas(a, false);
    if (a.N_t == 4 || a.N_t == -4 || a.N_t == 5 || a.N_t == -5) {
      write_plain_form_factors(a, sash_counter);
      if (a.N_t == 5) write_nuclear_betas(a, true);
    }
  }
}

// ----------------------------------------------------------- magnetic atoms

void write_general_magnetic_atoms(int k, int offset) {
  const Phase_Type& ph = Phases(k);
  const Factors f = output_factors(k);
  const std::string start = "!Atom   Typ  Mag Vek    X      Y      Z    ";
  if (ph.Jbt == 1 && ph.Isy == -2) {
    line(start + "   Biso    Occ      C1      C2      C3");
    line("!     C4     C5     C6      C7      C8      C9      MagPh");
  } else if (ph.Jbt == 1) {
    line(start + "   Biso    Occ      Rx      Ry      Rz");
    line("!     Ix     Iy     Iz    beta11  beta22  beta33    MagPh");
  } else if (ph.Jbt != -1) {
    line(start + "   Biso    Occ      Mom     Phic   Phase");
    line("!   Phi & Theta  of Cone-axis + unused params");
  } else if (ph.Hel == 2) {
    line(start + "   Biso    Occ      Mr       Mi     Chi");
    line("!   Phi    Theta  unused  beta11  beta22  beta33    MagPh");
  } else {
    line(start + "   Biso    Occ      Rm      Rphi  Rtheta");
    line("!     Im   Iphi   Itheta  beta11  beta22  beta33    MagPh");
  }
  for (int i = offset + 1; i <= offset + ph.Nat; ++i) {
    const Atom_Type& a = Atoms(i);
    const std::array<float, 5> v = scaled(a, f);
    const latx::barray1<float>& p = a.Atom_Par;
    const latx::barray1<float>& c = a.Atom_Code;
    put("(A,1X,A,I3,1X,I2,1X,4F8.5,F9.5,3F8.3,2X,A)", a.Atom, a.Typ, a.Mag, a.Vek,
        std::span<const float>(v.data(), 4), v[4], slots(p, 6, 3), comment(i));
    put("(18X,4F8.2,F9.2,3F8.2)", slots(c, 1, 4), c(5), slots(c, 6, 3));
    put("(2X,6F8.3,F9.5)", p(9), p(10), p(11), p(13), p(14), p(15), p(12));
    put("(2X,6F8.2,F9.2)", c(9), c(10), c(11), c(13), c(14), c(15), c(12));
  }
}

void write_mixed_atoms(int k, int offset, int& sash_counter, int& orbital_counter) {
  const Phase_Type& ph = Phases(k);
  line("!Atom   Typ    Mag Vek      X         Y         Z       Biso      Occ    N_type  Spc/Fftype /Line below:Codes");
  if (ph.Jbt == -10 && ph.Hel == 2)
    line("!       Mr       Mi        Chi        Phi      Theta   unused      MagPh  / Line below:Codes");
  else if (ph.Jbt == -10)
    line("!       Rm      Rphi   Rtheta        Im       Rphi     Rtheta      MagPh  / Line below:Codes");
  else if (ph.Isy == -2)
    line("!       C1       C2        C3        C4        C5        C6      MagPh  / Line below:Codes");
  else
    line("!       Rx       Ry        Rz        Ix        Iy        Iz      MagPh  / Line below:Codes");
  line("!      beta11   beta22   beta33   beta12   beta13   beta23  / Line below:Codes");
  for (int i = offset + 1; i <= offset + ph.Nat; ++i) {
    const Atom_Type& a = Atoms(i);
    put("(A,1X,A,3X,I4,1X,I2,1X,5F10.5,I5,I5,2X,A)", a.Atom, a.Typ, a.Mag, a.Vek, slots(a.Atom_Par, 1, 5), a.N_t,
        as_given(a.Spc_In_File, a.Spc), comment(i));
    put("(22X,5F10.2)", slots(a.Atom_Code, 1, 5));
    if (a.N_t == 1 || a.N_t == 3) {
      put("(2X,7F10.5,A)", slots(a.Atom_Par, 6, 7), " <-MagPar");
      put("(2X,7F10.2)", slots(a.Atom_Code, 6, 7));
    }
    if (a.N_t == 2 || a.N_t == 3) {
      put("(2X,6F10.5,A)", slots(a.Atom_Par, 13, 6), " <-Betas");
      put("(2X,6F10.2)", slots(a.Atom_Code, 13, 6));
    }
    if (a.N_t == 4 || a.N_t == 5 || a.N_t == -5) {
      write_mixed_form_factors(a, sash_counter, orbital_counter);
      if (a.N_t == 5) {
        line("! Anisotropic displacement parameters (bet11, bet22, bet33, bet12, bet13, bet23)");
        put("(6F10.5,A)", slots(a.Atom_Par, 13, 6), " <-Betas");
        put("(6F10.2)", slots(a.Atom_Code, 13, 6));
      }
    }
  }
}

void write_dependent_atoms(int k, int offset) {
  const Phase_Type& ph = Phases(k);
  line("!Atom   Typ    Mag Vek      X         Y         Z       Biso      Occ    N_type Nki");
  line("!Line below:Codes");
  if (ph.Jbt == -15) {
    line("!       Rm      Rphi   Rtheta        Im       Rphi     Rtheta      MagPh  Dep  Dvek");
    line("!Line below:Codes");
  } else {
    line("!       Rx       Ry        Rz        Ix        Iy        Iz      MagPh  Dep  Dvek");
    line("!Line below:Codes ");
  }
  line("!      beta11   beta22   beta33   beta12   beta13   beta23  /Line below:Codes");
  for (int i = offset + 1; i <= offset + ph.Nat; ++i) {
    const Atom_Type& a = Atoms(i);
    put("(A,1X,A,3X,I4,1X,I2,1X,5F10.5,I5,I5,2X,A)", a.Atom, a.Typ, a.Mag, a.Vek, slots(a.Atom_Par, 1, 5), a.N_t,
        a.Nki, comment(i));
    put("(22X,5F10.2)", slots(a.Atom_Code, 1, 5));
    const auto betas = [&] {
      put("(6F10.5,A)", slots(a.Atom_Par, 13, 6), " <-Betas");
      put("(6F10.2)", slots(a.Atom_Code, 13, 6));
    };
    if (a.N_t == 4 || a.N_t == 5) {
      put("(7F10.5)", slots(a.Atom_Par, 19, 7));
      put("(7F10.2)", slots(a.Atom_Code, 19, 7));
      put("(7F10.5)", slots(a.Atom_Par, 26, 7));
      put("(7F10.2)", slots(a.Atom_Code, 26, 7));
      if (a.N_t == 5) betas();
    } else if (a.N_t == 2) {
      betas();
    } else if (a.N_t != 0) {
      put("(7F10.5,A)", slots(a.Atom_Par, 6, 7), " <-MagPar");
      put("(7F10.2)", slots(a.Atom_Code, 6, 7));
    }
    for (int j = 1; j <= std::min(a.Nki, Max_Mod_Waves); ++j) {
      put("(7F10.5,2I5,A)", slots(a.Atom_Par, 7 * j + 12, 7), a.Dep(j), a.Dvek(j), " <-DepPar");
      put("(7F10.2)", slots(a.Atom_Code, 7 * j + 12, 7));
    }
  }
}

// ----------------------------------------------------------- molecule atoms

// The limits of angle parameters that the run set-up keeps in radians, back in degrees.
void limits_to_degrees() {
  if (iabs(Job_Options.Cry) != 3) return;
  for (int i = 1; i <= Job_Options.Nre; ++i) {
    if (!wa::VL_Ch.allocated() || i > wa::VL_Ch.ubound(1) || i > wa::ILI.ubound(1)) return;
    // the mark is set where the run set-up converted the entry, by the name of its parameter
    if (!wa::VL_Ch(i)) continue;
    wa::VL_Ch(i) = false;
    const int n = wa::ILI(i);
    const auto convert = [](float& x) { x = static_cast<float>(x * To_Degrees); };
    if (n >= 0 && n <= wa::VALX.ubound(1)) {
      convert(wa::VALX(n));
      convert(wa::SVALX(n));
    }
    if (n >= 1 && n <= wa::VLIM1.ubound(1)) {
      convert(wa::VLIM1(n));
      convert(wa::VLIM2(n));
    }
    convert(wa::DVX(i));
  }
}

// The angles of a molecule atom that the run holds in radians, turned into
// degrees once (the atom's mark is cleared).
void angles_to_degrees(Atom_Type& a, bool origin) {
  if (!a.Angles_In_Radians || a.Vek < 1) return;
  const auto convert = [&](int s) { a.Atom_Par(s) = static_cast<float>(a.Atom_Par(s) * To_Degrees); };
  if (origin)
    for (const int s : {7, 8, 15}) convert(s);
  if (a.Mag == 0 || a.Mag == 3) {
    convert(10);
    convert(11);
  } else if (a.Mag == 2) {
    convert(10);
  }
  a.Angles_In_Radians = false;
}

// The KIND whose layout a line of internal coordinates takes: the kind of
// the coordinates written (a negative KIND asks the reading to convert them
// from it: -1 and -2 from spherical, -10 and -12 from Cartesian, -20 and -21
// from cylindrical coordinates).
int written_in(int kind) {
  switch (kind) {
    case -1: case -2: return 0;
    case -10: case -12: return 1;
    case -20: case -21: return 2;
    default: return kind;
  }
}

// The descriptors of slots 9-11 of an atom in degrees by its KIND; empty when none.
std::string internal_format(int kind) {
  switch (written_in(kind)) {
    case 0: case 3: return "F9.5,2F9.3";
    case 1: return "3F9.5";
    case 2: return "F9.5,F9.3,F9.5";
    default: return "";
  }
}

void write_origin_atom(const Atom_Type& a, int i, const Factors& f) {
  const latx::barray1<float>& p = a.Atom_Par;
  const std::array<float, 5> origin{p(12) * f[0], p(13) * f[1], p(14) * f[2], p(15) * f[3], p(16) * f[4]};
  const int deg = a.Vek, kind = a.Mag, layout = written_in(kind);
  std::string first, third;
  if (deg < 1) {
    first = "8F9.5";
    third = "3F9.5,5F9.5";
  } else if (layout == 0 || layout == 3) {
    first = "6F9.5,2F9.3";
    third = "F9.5,2F9.3,3F9.5,2F9.3";
  } else if (layout == 1) {
    first = "6F9.5,2F9.3";
    third = "6F9.5,2F9.3";
  } else if (layout == 2) {
    first = "6F9.5,2F9.3";
    third = "F9.5,F9.3,4F9.5,2F9.3";
  } else {
    return;
  }
  put("(A,1X,A,2X," + first + ",I3,2X,A)", a.Atom, a.Typ, slots(p, 1, 8), a.Spc, comment(i));
  put("(13X,8F9.2)", slots(a.Atom_Code, 1, 8));
  put("(4X," + third + ",2I6)", slots(p, 9, 3), origin, deg, kind);
  put("(4X,7F9.2)", slots(a.Atom_Code, 9, 7));
}

void write_group_atom(const Atom_Type& a, int i) {
  const latx::barray1<float>& p = a.Atom_Par;
  put("(A,1X,A,2X,5F9.5,8X,3I4,7X,I3,2X,A)", a.Atom, a.Typ, slots(p, 1, 5), nint(p(6)), nint(p(7)), nint(p(8)), a.Spc,
      comment(i));
  put("(13X,5F9.2)", slots(a.Atom_Code, 1, 5));
  const std::string internal = a.Vek < 1 ? "3F9.5" : internal_format(a.Mag);
  if (internal.empty()) return;
  put("(4X," + internal + ")", slots(p, 9, 3));
  put("(4X,3F9.2)", slots(a.Atom_Code, 9, 3));
}

void write_free_atom(int i, const Factors& f, int& sash_counter) {
  const Atom_Type& a = Atoms(i);
  const std::array<float, 5> v = scaled(a, f);
  put("(A,1X,A,2X,5F9.5,20X,4I3,2X,A)", a.Atom, a.Typ, v, a.N_t, 0, 0, as_given(a.Spc_In_File, a.Spc), comment(i));
  put("(13X,5F9.2)", slots(a.Atom_Code, 1, 5));
  if (a.N_t == 2) {
    put("(4X,6F9.5)", slots(a.Atom_Par, 13, 6));
    put("(4X,6F9.2)", slots(a.Atom_Code, 13, 6));
  } else if (iabs(a.N_t) == 4 || iabs(a.N_t) == 5) {
    write_plain_form_factors(a, sash_counter);
    if (a.N_t == 5) write_nuclear_betas(a, true);
  }
}

void set_internal_coordinates(Atom_Type& a, const Internal_Coordinates& c) {
  a.Vek = c.deg;
  a.Mag = c.kind;
  for (std::size_t k = 0; k < Internal_Slots.size(); ++k) a.Atom_Par(Internal_Slots[k]) = c.values[k];
}

// For the editor, the atoms of a phase of molecules, from offset + 1, that are
// written with their internal coordinates, DEG and KIND as the file gave them:
// those of a group (its first atom and those after it up to the next group)
// whose every atom holds what the reading converted them to. A group edited,
// or given an atom, is written as the model holds it, and its KIND says so.
std::vector<bool> internal_coordinates_given(int offset, int nat) {
  std::vector<bool> given(static_cast<std::size_t>(std::max(nat, 0)), false);
  if (!For_Editor) return given;
  std::vector<int> group(given.size(), 0);  // first atom of each atom's group, 0 for none
  for (int i = 1, first = 0; i <= nat; ++i) {
    const Atom_Type& a = Atoms(offset + i);
    if (control_reader::Field_Has_No_Digit(a.Atom, 6)) continue;
    if (control_reader::Field_Number_Is_One(a.Atom, 6)) first = i;
    group[static_cast<std::size_t>(i - 1)] = first;
  }
  const auto as_read = [&](int i) {
    const Atom_Type& a = Atoms(offset + i);
    return a.Internal_In_File.value && a.Internal_In_File.value->made == Internal_Coordinates_Of(a);
  };
  std::vector<bool> whole(given.size() + 1, true);  // by the group's first atom
  for (int i = 1; i <= nat; ++i)
    if (const int first = group[static_cast<std::size_t>(i - 1)]; first != 0 && !as_read(i))
      whole[static_cast<std::size_t>(first)] = false;
  for (int i = 1; i <= nat; ++i)
    if (const int first = group[static_cast<std::size_t>(i - 1)]; first != 0)
      given[static_cast<std::size_t>(i - 1)] = whole[static_cast<std::size_t>(first)];
  return given;
}

void write_molecule_atoms(int k, int offset, int& sash_counter) {
  const Phase_Type& ph = Phases(k);
  const Factors f = output_factors(k);
  line("!Atom   Typ       x        y        z         B      Occ       P6     THETA     PHI  Spc");
  bool zmatrix = false;
  for (int i = offset + 1; i <= offset + ph.Nat && !zmatrix; ++i) zmatrix = nint(std::abs(Atoms(i).Atom_Par(6))) == 4;
  line(zmatrix ? "!     dist   Bond-ang  Torsion-ang  X0       Y0       Z0      CHI    Connectiv DEG  KIND"
               : "!    r/xc/rho the/yc/phi phi/zc/z   X0       Y0       Z0      CHI    P16:SAT   DEG  KIND");
  limits_to_degrees();
  const std::vector<bool> given = internal_coordinates_given(offset, ph.Nat);
  for (int i = offset + 1; i <= offset + ph.Nat; ++i) {
    Atom_Type& a = Atoms(i);
    const bool origin = control_reader::Field_Number_Is_One(a.Atom, 6);
    const bool free = control_reader::Field_Has_No_Digit(a.Atom, 6);
    angles_to_degrees(a, origin && !free);
    const Atom_Type* written = &a;
    Atom_Type as_given;
    if (given[static_cast<std::size_t>(i - offset - 1)]) {
      as_given = a;
      set_internal_coordinates(as_given, a.Internal_In_File.value->given);
      written = &as_given;
    }
    if (free) write_free_atom(i, f, sash_counter);
    else if (origin) write_origin_atom(*written, i, f);
    else write_group_atom(*written, i);
  }
}

// ---------------------------------------------------------- symmetry modes

// The A_MODES line. Its short forms say the flags in a few numbers; the
// reader takes a first value below 3 for the first flag rather than for the
// count of a list and fills the flags after a lone first flag of 2 with 0.
// Where a short form would read back as other flags than these, every flag
// is written, each apart from the next. A line of more integers than
// Amode_Integers_On_Line goes on in lines of the same columns, integers
// alone, which the reader takes while the form wants more.
void write_amode_flags(const Phase_Type& ph) {
  const int n = ph.N_Amodes;
  const auto flag = [&](int i) { return i <= NATS ? ph.Amode_Flag(i) : -1; };
  int ones = 0, zeros = 0, unset = 0, after_first = 0;
  for (int i = 1; i <= n; ++i) {
    ones += flag(i) == 1;
    zeros += flag(i) == 0;
    unset += flag(i) == -1;
    after_first += i > 1 && flag(i) != 0;
  }
  const bool plain = ones + zeros + unset == n;  // every flag 1, 0 or -1
  std::vector<int> values;
  const char* field = "(I2)";
  bool reads_back = true;
  if (n >= 1 && iabs(flag(1)) == 2) {
    values = {flag(1)};
    reads_back = after_first == 0;
  } else if (ones == n) {
    values = {n}, field = "(I5)";
  } else if (zeros == n) {
    values = {-n}, field = "(I5)";
  } else if (ones + zeros == n) {
    for (int i = 1; i <= n; ++i) values.push_back(flag(i));
  } else if (ones + zeros > 0) {
    for (int i = 1; i <= n; ++i)
      if (flag(i) >= 0) values.push_back(flag(i) == 0 ? -i : flag(i) == 1 ? i : 0);
    // a shorter list than 3 has its last entry repeated
    reads_back = values.size() >= 3 && plain;
    values.resize(std::max<std::size_t>(values.size(), 3), values.back());
    values.insert(values.begin(), static_cast<int>(values.size()));
    field = "(I5)";
  } else {
    values = {-3};
    reads_back = plain;
  }
  if (!reads_back) {
    values.clear();
    for (int i = 1; i <= n; ++i) values.push_back(flag(i));
    field = "(I3)";
  }
  std::string text = runtime_format::format_line("(A,I4)", "A_MODES ", n) + std::string(4, ' ');
  const std::size_t indent = text.size();
  for (std::size_t k = 0; k < values.size(); ++k) {
    if (k > 0 && k % Amode_Integers_On_Line == 0) {
      line(text);
      text = std::string(indent, ' ');
    }
    text += runtime_format::format_line(field, values[k]);
  }
  line(text);
}

void write_symmetry_modes(int k) {
  const Phase_Type& ph = Phases(k);
  line("! Polarisation Vectors of Symmetry Modes for each atom ");
  put("(A,I4)", "V_MODES ", ph.N_Vmodes);
  line("! Nm  Atm     Irrep               Vx        Vy        Vz         Coeff");
  if (Vmode_Table.allocated() && k <= Vmode_Table.extent(2))
    for (int c = 1; c <= std::min(ph.N_Vmodes, Vmode_Table.extent(1)); ++c) {
      const Vmode_Type& v = Vmode_Table(c, k);
      put("(I4,2X,A,2X,A,2X,3F10.6,F12.6)", v.Nm, v.Atm, v.Irrep, v.Vx, v.Vy, v.Vz, v.Coeff);
    }
  line("! Amplitudes of Symmetry Modes  ");
  write_amode_flags(ph);
  if (ph.Has_Max_Amplitude) put("(A,F9.4)", "Max_Amplitude ", ph.Max_Amplitude);
  const Phase_Pattern_Type& kp = Phase_Patterns(k, 1);
  for (int i = 1; i <= std::min(ph.N_Amodes, Prof_Slots - 97); ++i)
    put("(A,2F14.6)", "      " + ph.Furth_Name(i), kp.Prof_Par(97 + i), kp.Prof_Code(97 + i));
}

void write_cell_transformation(const Phase_Type& ph) {
  line("! Multiple Cell Transformation (origin in old cell)");
  line(ph.Jdi == 2 ? "! IT convention : (a',b',c') = (a, b, c) . M "
                   : "! Transpose of IT convention : (a',b',c')t = M . (a, b, c)t  ");
  for (int i = 1; i <= 3; ++i)
    put("(3F6.1,F9.4)", ph.Cell_Transform(i, 1), ph.Cell_Transform(i, 2), ph.Cell_Transform(i, 3), ph.Origin_Shift[i - 1]);
}

}  // namespace

void write_atom_block(int k, int offset, int& sash_counter, int& orbital_counter) {
  const Phase_Type& ph = Phases(k);
  const int jbt = ph.Jbt;
  if (iabs(jbt) == 3 || (iabs(jbt) == 2 && ph.Nat == 0)) return;
  if (ph.Nat > 0) {
    switch (jbt) {
      case 0: case 2: case -2: case 6: case -6: write_nuclear_atoms(k, offset, sash_counter); break;
      case 4: case -4: write_molecule_atoms(k, offset, sash_counter); break;
      case 10: case -10: write_mixed_atoms(k, offset, sash_counter, orbital_counter); break;
      case 15: case -15: write_dependent_atoms(k, offset); break;
      default: write_general_magnetic_atoms(k, offset); break;
    }
  }
  if (iabs(jbt) == 6) write_symmetry_modes(k);
  if (iabs(ph.Jdi) == 2) write_cell_transformation(ph);
}

}  // namespace control_writer::detail
