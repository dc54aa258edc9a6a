// The structure-viewer file of one phase: header with cell, box and viewer
// commands, the nuclear atoms with their bond, connection and polyhedron
// lines, and the magnetic block of magnetic phases (propagation vectors,
// magnetic symmetry, sites and Fourier components of their moments).
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "control_model.h"
#include "exports_internal.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_math_3d.h"
#include "latx_math_general.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_units.h"
#include "structure_exports.h"
#include "viewer_internal.h"

namespace structure_exports {

namespace {

using namespace control_model;
namespace lsu = latx_string_utilities;
namespace sym = latx_crystallographic_symmetry;
using latx_math_general::cosd_sp;
using latx_math_general::sind_sp;
using runtime_format::format_line;

struct Colour {
  const char* name;
  float red, green, blue;
};

const std::array<Colour, 19> Colours = {{{"BLACK", 0.00f, 0.00f, 0.00f},     {"WHITE", 1.00f, 1.00f, 1.00f},
                                         {"YELLOW", 1.00f, 1.00f, 0.00f},    {"RED", 1.00f, 0.00f, 0.00f},
                                         {"GREEN", 0.00f, 1.00f, 0.00f},     {"BLUE", 0.00f, 0.00f, 1.00f},
                                         {"GREY", 0.50f, 0.50f, 0.50f},      {"VIOLET", 0.90f, 0.50f, 0.90f},
                                         {"CYAN", 0.00f, 1.00f, 1.00f},      {"BROWN", 0.54f, 0.27f, 0.07f},
                                         {"DARKGREEN", 0.00f, 0.39f, 0.00f}, {"SEAGREEN", 0.18f, 0.54f, 0.34f},
                                         {"ORANGE", 1.00f, 0.64f, 0.00f},    {"SALMON", 0.97f, 0.50f, 0.44f},
                                         {"PINK", 1.00f, 0.75f, 0.79f},      {"DEEPPINK", 1.00f, 0.08f, 0.57f},
                                         {"MAGENTA", 1.00f, 0.00f, 1.00f},   {"PURPLE", 0.63f, 0.12f, 0.94f},
                                         {"GOLD", 1.00f, 0.84f, 0.00f}}};

// The four numbers of a colour, each F5.2.
std::string colour_numbers(const Colour& c) { return format_line("(4F5.2)", c.red, c.green, c.blue, 1.0f); }

// Position (from 0) of the first colour name, its field of 9 characters, tried from number 19 down.
const Colour* find_colour(const std::string& text, std::size_t& at) {
  for (int k = 18; k >= 0; --k) {
    at = text.find(latx_string_utilities::fit_width(Colours[k].name, 9));
    if (at != std::string::npos) return &Colours[k];
  }
  return nullptr;
}

std::string at_most(std::string_view text, std::size_t n) { return std::string(text.substr(0, std::min(n, text.size()))); }

// State of one call: the phase's cell and the envelope text carried from atom to atom.
struct Viewer_State {
  int unit = 0;
  vec3<float> lengths{};
  mat3<float> orth_cr{};
  std::string envelope;
  const Domain_Operator* domain = nullptr;  // the operator of a domain file, else none
};

vec3<float> rotated(const mat3<float>& r, const vec3<float>& v) { return latx_math_3d::matmul(r, v); }

// A stored position as the domain file shows it: moved by the domain operator of a set with translations.
vec3<float> domain_position(const Viewer_State& s, const vec3<float>& r) {
  if (!s.domain || !s.domain->translations) return r;
  const vec3<float> q = rotated(s.domain->rotation, r);
  return {q[0] + s.domain->translation[0], q[1] + s.domain->translation[1], q[2] + s.domain->translation[2]};
}

// The Fourier component rotated by the domain operator, in every set.
void domain_moment(const Viewer_State& s, vec3<float>& r1, vec3<float>& r2) {
  if (!s.domain) return;
  r1 = rotated(s.domain->rotation, r1);
  r2 = rotated(s.domain->rotation, r2);
}

// Cartesian vector of the orthonormal frame on the unit vectors along a, b, c.
vec3<float> conv(const Viewer_State& s, const vec3<float>& v) {
  vec3<float> r{};
  for (int i = 1; i <= 3; ++i)
    r[i - 1] = s.lengths[i - 1] * (s.orth_cr(i, 1) * v[0] + s.orth_cr(i, 2) * v[1] + s.orth_cr(i, 3) * v[2]);
  return r;
}

}  // namespace

std::string Viewer_Colour_Text(const std::string& work) {
  // The colour name is a whole word: followed by blanks up to its field of
  // 9, or by the end of a text cut before a BOND, CONN or POLY request.
  const std::string upper = lsu::u_case(work) + std::string(9, ' ');
  if (upper.find("COLOR") == std::string::npos) return work;
  std::size_t at = 0;
  const Colour* c = find_colour(upper, at);
  if (!c) return work;
  return work.substr(0, at) + colour_numbers(*c);
}

std::string Viewer_Species(const std::string& typ) {
  const std::string t = latx_string_utilities::fit_width(typ, 2);
  std::string s = lsu::u_case(t.substr(0, 1)) + lsu::l_case(t.substr(1, 1));
  if (s[1] >= '0' && s[1] <= '9') s[1] = ' ';
  return s + "  ";
}

std::string Viewer_Magnetic_Species(const std::string& typ) {
  const std::string element = Magnetic_Form_Factor_Element(typ);
  return Viewer_Species(element.empty() ? typ : element);
}

std::string Viewer_Display_Text(const std::string& atom_text, std::initializer_list<const char*> stops) {
  const std::string text = latx_string_utilities::fit_width(atom_text, 80);
  const std::string upper = lsu::u_case(text);
  const std::size_t hash = upper.find('#');
  const std::size_t start = hash == std::string::npos ? 0 : hash + 1;
  std::size_t end = 80;
  for (const char* key : stops) {
    const std::size_t p = upper.find(key);
    if (p != std::string::npos) {
      end = p;
      break;
    }
  }
  return end > start ? text.substr(start, end - start) : std::string();
}

std::string Magnetic_Operator_Text(const mat3<int>& rot, int sign) {
  const int d = latx_math_3d::determ_a_i(rot);
  const int s = d < 0 ? -sign : sign;
  mat3<int> m{};
  for (int k = 0; k < 9; ++k) m.e[k] = s * rot.e[k];
  std::string text(40, ' ');
  sym::get_symsymbi(m, {0.0f, 0.0f, 0.0f}, text);
  text = lsu::trim(text);
  for (char& c : text) c = c == 'x' ? 'u' : c == 'y' ? 'v' : c == 'z' ? 'w' : c;
  return text;
}

namespace {

// The CELL and BOX lines from the phase's cell and the cell-line annotation.
void cell_and_box(const Viewer_State& s, int phase, bool trimmed) {
  const auto& c = Phase_Patterns(phase, 1).Cell_Par;
  const std::string note = latx_string_utilities::fit_width(Phases(phase).Cell_Info, 80);
  const std::string upper = lsu::u_case(note);
  const std::size_t b = upper.find("BOX");
  const std::size_t h = upper.find('#');
  const std::string cell = "CELL " + format_line("(3F12.6,3F9.4)", c(1), c(2), c(3), c(4), c(5), c(6)) + "  ";
  const std::string default_box = "BOX   -0.15  1.15   -0.15  1.15    -0.15  1.15 ";
  const auto part = [&](std::string t) { return trimmed ? trim(t) : t; };
  if (b == std::string::npos && h == std::string::npos) {
    Put(s.unit, "CELL " + format_line("(3F12.6,3F9.4)", c(1), c(2), c(3), c(4), c(5), c(6)) + " DISPLAY MULTIPLE");
    Put(s.unit, default_box);
  } else if (b == std::string::npos) {
    Put(s.unit, cell + part(note.substr(h + 1)));
    Put(s.unit, default_box);
  } else {
    const std::size_t from = h == std::string::npos ? 0 : h + 1;
    Put(s.unit, cell + part(b > from ? note.substr(from, b - from) : std::string()));
    Put(s.unit, part(note.substr(b)));
  }
}

// The ATOM lines of the nuclear atoms, then their BOND, CONN and POLY lines; the atoms of a nuclear
// and magnetic phase, whose types may be magnetic form factors, with the species of magnetic sites.
void nuclear_atoms(const Viewer_State& s, int nat, int offset, bool magnetic_phase = false) {
  for (int i = 1; i <= nat; ++i) {
    const Atom_Type& a = Atoms(offset + i);
    const std::string display = Viewer_Colour_Text(Viewer_Display_Text(a.Atom_Comment, {"BOND", "CONN", "POLY"}));
    const std::string species = magnetic_phase ? Viewer_Magnetic_Species(a.Typ) : Viewer_Species(a.Typ);
    Put(s.unit, "ATOM " + latx_string_utilities::fit_width(a.Atom, 6) + "  " + species + "  " +
                    format_line("(3F9.5)", a.Atom_Par(1), a.Atom_Par(2), a.Atom_Par(3)) + "  " + lsu::trim(display));
  }
  for (int i = 1; i <= nat; ++i) {
    const std::string text = latx_string_utilities::fit_width(Atoms(offset + i).Atom_Comment, 80);
    if (lsu::trim(text).empty()) continue;
    const std::string upper = lsu::u_case(text);
    for (const char* key : {"BOND", "CONN", "POLY"}) {
      const std::size_t p = upper.find(key);
      if (p != std::string::npos) Put(s.unit, text.substr(p));
    }
  }
}

// Display text of a magnetic atom, or the envelope text it sets.
std::string magnetic_display(Viewer_State& s, const Atom_Type& a, bool with_poly) {
  const std::string text = latx_string_utilities::fit_width(a.Atom_Comment, 80);
  const std::size_t e = lsu::u_case(text).find("ENVELOP");
  if (e != std::string::npos) {
    s.envelope = text.substr(e);
    return std::string();
  }
  const std::string cut = with_poly ? Viewer_Display_Text(text, {"BOND", "CONN", "POLY"})
                                    : Viewer_Display_Text(text, {"BOND", "CONN"});
  return Viewer_Colour_Text(cut);
}

void matom_line(const Viewer_State& s, const std::string& label, const Atom_Type& a, const vec3<float>& r) {
  Put(s.unit, "MATOM " + label + "  " + Viewer_Magnetic_Species(a.Typ) + "  " +
                  format_line("(3F9.5)", r[0], r[1], r[2]) + "  SCALE 1.0 GROUP " + lsu::trim(s.envelope));
}

std::string skp_line(int i1, int i2, const vec3<float>& r1, const vec3<float>& r2, float phase) {
  return "SKP         " + format_line("(2I3,3F9.5,2X,3F9.5,2X,F9.5)", i1, i2, r1[0], r1[1], r1[2], r2[0], r2[1], r2[2], phase);
}

const std::string Zero_K = "K     0.00000   0.00000   0.00000";

void identity_lines(int unit) {
  Put(unit, "SYMM  x,y,z");
  Put(unit, "MSYM  u,v,w,0.0");
}

void conical_block(Viewer_State& s, int phase, int offset, int mode) {
  const Phase_Type& ph = Phases(phase);
  const bool irf0 = Phase_Patterns(phase, 1).Irf == 0;
  const vec3<float> k{ph.PVK(1, 1), ph.PVK(1, 2), ph.PVK(1, 3)};
  if (irf0) Put(s.unit, Zero_K);
  Put(s.unit, "K  " + format_line("(3F10.5)", k[0], k[1], k[2]));
  identity_lines(s.unit);
  s.envelope.clear();
  vec3<float> e1{}, e2{}, e3{};
  for (int i = 1; i <= ph.Nat; ++i) {
    const Atom_Type& a = Atoms(offset + i);
    const std::string display = magnetic_display(s, a, mode >= 1 || mode < -1);
    if (i == 1) {
      const float phi = a.Atom_Par(9), theta = a.Atom_Par(10);
      e1 = {cosd_sp(phi) * cosd_sp(theta), sind_sp(phi) * cosd_sp(theta), -sind_sp(theta)};
      e2 = {-sind_sp(phi), cosd_sp(phi), 0.0f};
      e3 = {cosd_sp(phi) * sind_sp(theta), sind_sp(phi) * sind_sp(theta), cosd_sp(theta)};
    }
    const float m = a.Atom_Par(6), alpha = a.Atom_Par(7);
    const auto scaled = [](const vec3<float>& v, float f) { return vec3<float>{v[0] * f, v[1] * f, v[2] * f}; };
    const vec3<float> r1 = conv(s, scaled(e1, m * sind_sp(alpha)));
    const vec3<float> r2 = conv(s, scaled(e2, m * sind_sp(alpha)));
    const vec3<float> r3 = conv(s, scaled(e3, m * cosd_sp(alpha)));
    const vec3<float> r{a.Atom_Par(1), a.Atom_Par(2), a.Atom_Par(3)};
    const float p = k[0] * r[0] + k[1] * r[1] + k[2] * r[2] + a.Atom_Par(8) + a.Atom_Par(12);
    matom_line(s, latx_string_utilities::fit_width(a.Atom, 6), a, r);
    const std::string tail = "  " + lsu::trim(display);
    if (irf0) {
      Put(s.unit, skp_line(1, 1, r3, {0, 0, 0}, 0.0f) + tail);
      Put(s.unit, skp_line(2, 1, r1, r2, p) + (mode == -1 ? std::string() : tail));
    } else {
      Put(s.unit, skp_line(1, 1, r1, r2, p) + tail);
    }
  }
}

void symmetry_lines(const Viewer_State& s, int phase, int mode) {
  const Phase_Type& ph = Phases(phase);
  const auto& g = ph.Space_Group;
  if (ph.N_Sym_Lines == 0 || ph.Isy == -2) {
    if (mode == -10 && ph.Time_Rev(1) == 1) {
      const int count = std::min(ph.Nsym, g.Multiplicity);
      for (int o = 1; o <= count; ++o) {
        Put(s.unit, "SYMM " + latx_string_utilities::fit_width(g.SymopSymb(o), 50));
        Put(s.unit, "MSYM " + Magnetic_Operator_Text(g.SymOp(o).Rot_Mat, ph.Time_Rev(o)) + ",0.0");
      }
      if (ph.Cen == 2)
        for (int o = 1; o <= count && count + o <= g.Multiplicity; ++o) {
          Put(s.unit, "SYMM " + latx_string_utilities::fit_width(g.SymopSymb(count + o), 50));
          Put(s.unit, "MSYM " +
                          Magnetic_Operator_Text(g.SymOp(count + o).Rot_Mat, ph.Time_Rev(count + 1) * ph.Time_Rev(o)) +
                          ",0.0");
        }
    } else {
      identity_lines(s.unit);
    }
    return;
  }
  for (int l = 1; l <= ph.N_Sym_Lines; ++l) Put(s.unit, lsu::trim(ph.Sym_Lines(l)));
  if (ph.Cen != 2 || s.domain) return;
  for (int l = 1; l <= ph.N_Sym_Lines; ++l) {
    std::string line = lsu::adjustl(ph.Sym_Lines(l));
    if (lsu::u_case(at_most(line, 4)) == "SYMM") {
      mat3<int> rot{};
      vec3<float> t{};
      sym::read_xsym(line, 5, rot, &t);
      for (int& e : rot.e) e = -e;
      std::string text(40, ' ');
      sym::get_symsymbi(rot, t, text);
      line = "SYMM " + lsu::trim(text);
    }
    Put(s.unit, lsu::trim(line));
  }
}

void standard_sites(Viewer_State& s, int phase, int offset, int mode) {
  const Phase_Type& ph = Phases(phase);
  s.envelope.clear();
  for (int i = 1; i <= ph.Nat; ++i) {
    const Atom_Type& a = Atoms(offset + i);
    const bool appended = mode >= 1 || mode < -10 || (mode < -1 && mode > -10);
    const std::string display = magnetic_display(s, a, appended && !s.domain);
    const auto P = [&](int k) { return a.Atom_Par(k); };
    vec3<float> r1{P(6), P(7), P(8)}, r2{P(9), P(10), P(11)};
    if (ph.Hel == 2) {
      const float chi = P(8), phi = P(9), theta = P(10);
      const vec3<float> u1{cosd_sp(phi) * cosd_sp(theta) * cosd_sp(chi) - sind_sp(phi) * sind_sp(chi),
                           sind_sp(phi) * cosd_sp(theta) * cosd_sp(chi) + cosd_sp(phi) * sind_sp(chi),
                           -sind_sp(theta) * cosd_sp(chi)};
      const vec3<float> u2{-cosd_sp(phi) * cosd_sp(theta) * sind_sp(chi) - sind_sp(phi) * cosd_sp(chi),
                           cosd_sp(phi) * cosd_sp(chi) - sind_sp(phi) * cosd_sp(theta) * sind_sp(chi),
                           sind_sp(theta) * sind_sp(chi)};
      r1 = conv(s, {P(6) * u1[0], P(6) * u1[1], P(6) * u1[2]});
      r2 = conv(s, {P(7) * u2[0], P(7) * u2[1], P(7) * u2[2]});
    } else if ((ph.Jbt == -1 && mode != -10) || (ph.Jbt == -10 && mode == -10)) {
      Spherical_To_Crystal_Moment(P(6), P(7), P(8), s.orth_cr, s.lengths, r1);
      Spherical_To_Crystal_Moment(P(9), P(10), P(11), s.orth_cr, s.lengths, r2);
    }
    domain_moment(s, r1, r2);
    // One atom given on several propagation vectors (its lines at one
    // position, of one species, each on a vector of its own) is one site
    // with a Fourier component for each vector; two atoms of one site (of
    // other species, or on one vector) are atoms of their own.
    bool repeated = false;
    for (int j = 1; j < i && !repeated && !s.domain; ++j) {
      const Atom_Type& b = Atoms(offset + j);
      repeated = std::abs(P(1) - b.Atom_Par(1)) + std::abs(P(2) - b.Atom_Par(2)) + std::abs(P(3) - b.Atom_Par(3)) < 0.001f &&
                 lsu::u_case(trim(a.Typ)) == lsu::u_case(trim(b.Typ)) &&
                 std::max(1, std::abs(a.Vek)) != std::max(1, std::abs(b.Vek));
    }
    if (!repeated) matom_line(s, latx_string_utilities::fit_width(a.Atom, 6), a, domain_position(s, {P(1), P(2), P(3)}));
    Put(s.unit, skp_line(std::max(1, std::abs(a.Vek)), a.Mag, r1, r2, P(12)) + "  " + lsu::trim(display));
  }
}

void basis_function_sites(Viewer_State& s, int phase, int offset, int mode) {
  const Phase_Type& ph = Phases(phase);
  const auto& g = ph.Space_Group;
  int s0 = 0;
  for (int q = 1; q < phase; ++q) s0 += std::abs(Phases(q).Ireps);
  s.envelope.clear();
  for (int i = 1; i <= ph.Nat; ++i) {
    const Atom_Type& a = Atoms(offset + i);
    if (a.N_t == 0 || a.N_t == 2) continue;
    const std::string display = magnetic_display(s, a, mode != -1 && !s.domain);
    std::array<float, 12> coef{};
    const int slots[9] = {6, 7, 8, 9, 10, 11, 13, 14, 15};
    for (int n = 0; n < 9; ++n) coef[n] = a.Atom_Par(slots[n]);
    const vec3<float> r = domain_position(s, {a.Atom_Par(1), a.Atom_Par(2), a.Atom_Par(3)});
    const int set = s0 + a.Mag;
    for (int o = 1; o <= std::min(ph.Nsym, g.Multiplicity); ++o) {
      vec3<float> rp{};
      Apply_Sym_Op(Real_Rotation(g.SymOp(o).Rot_Mat), r, rp, g.SymOp(o).Transl, 1);
      const std::string label = latx_string_utilities::fit_width(lsu::pack_string(trim(a.Atom) + "_" + format_line("(I3)", o)), 10);
      vec3<float> re{}, im{};
      const bool set_ok = set >= 1 && set <= Max_Irreps && o <= Max_Sym_Ops;
      for (int n = 1; set_ok && n <= std::min(ph.N_Bas, Max_Basis_Functions); ++n) {
        const float c = coef[n - 1];
        const bool imaginary = ph.Real_Imag(n) == 1;
        const vec3<float>& br = Irrep_Basis.Bas_Real(n, set, o);
        const vec3<float>& bi = Irrep_Basis.Bas_Imag(n, set, o);
        for (int j = 0; j < 3; ++j) {
          // (c_re + i c_im)(br + i bi)
          const float cr = imaginary ? 0.0f : c, ci = imaginary ? c : 0.0f;
          re[j] += cr * br[j] - ci * bi[j];
          im[j] += cr * bi[j] + ci * br[j];
        }
      }
      domain_moment(s, re, im);
      matom_line(s, label, a, rp);
      Put(s.unit, skp_line(std::max(1, std::abs(a.Vek)), 1, re, im, a.Atom_Par(12)) + "  " + lsu::trim(display));
    }
  }
}

}  // namespace

void Write_Cell_And_Box(int unit, int phase, bool trimmed) {
  Viewer_State s;
  s.unit = unit;
  cell_and_box(s, phase, trimmed);
}

void Write_Magnetic_Block(int phase, int offset, int unit, int mode, const Domain_Operator* domain) {
  Viewer_State s;
  s.unit = unit;
  s.domain = domain;
  const auto& cell = Cells.Phase_Cell(phase);
  s.lengths = cell.lengths;
  s.orth_cr = cell.Orth_Cr_cel;
  const Phase_Type& ph = Phases(phase);
  Put(unit, " ");
  Put(unit, "{");
  Put(unit, "LATTICE " + at_most(ph.SpG_Symbol, 1));
  if (std::abs(ph.Jbt) == 5 && mode != -10 && !domain) {
    conical_block(s, phase, offset, mode);
  } else {
    if (ph.Nvk == 0) {
      Put(unit, Zero_K);
    } else {
      const int n = ph.Nvk_Neg == "Y" ? ph.Nvk / 2 : ph.Nvk;
      for (int v = 1; v <= std::min(n, Max_Kvectors); ++v)
        Put(unit, "K  " + format_line("(3F10.5)", ph.PVK(v, 1), ph.PVK(v, 2), ph.PVK(v, 3)));
    }
    symmetry_lines(s, phase, mode);
    if (ph.Isy == -2)
      basis_function_sites(s, phase, offset, mode);
    else
      standard_sites(s, phase, offset, mode);
  }
  Put(unit, "}");
}

void Write_Viewer_File(int phase, int atom_offset, int unit, int mode) {
  const Phase_Type& ph = Phases(phase);
  // A block to append to the file of a phase that got none (a drawing-file or Patterson phase) is skipped.
  if (mode != 0 && mode != -1 && mode != -10 && !runtime_units::unit_opened(unit)) return;
  Viewer_State s;
  s.unit = unit;
  // Viewer commands and background from the phase title.
  const std::string title = latx_string_utilities::fit_width(ph.Phase_Name, 164);
  const std::string upper = at_most(lsu::u_case(title), 132);
  std::string command, background;
  for (const char* key : {"ROTAX", "VIEW", "SVIEW", "ROTXYZ"}) {
    const std::size_t p = upper.find(key);
    if (p != std::string::npos) command = at_most(title.substr(p), 132);
  }
  if (!trim(command).empty()) {
    const std::size_t p = command.find("BKG");
    if (p != std::string::npos) {
      background = command.substr(p + 3);
      command = command.substr(0, p);
    }
  } else {
    const std::size_t p = upper.find("BKG");
    if (p != std::string::npos) background = upper.substr(p + 3);
  }
  const auto commands = [&] {
    if (!trim(command).empty()) Put(unit, lsu::trim(command));
    if (!trim(background).empty()) {
      std::size_t at = 0;
      const Colour* c = find_colour(background, at);
      if (c) background = colour_numbers(*c);
      Put(unit, "BKG " + lsu::trim(background));
    }
  };

  if (mode == 0 || mode == -1) {
    Put(unit, "!   FILE for Tridraw: generated automatically by Quarvel ");
    Put(unit, "!Title: " + title);
    if (mode == 0 || ph.Cen == 2)
      Put(unit, "SPACEG " + latx_string_utilities::fit_width(ph.SpG_Symbol, 20));
    else
      Put(unit, "SPACEG " + at_most(ph.SpG_Symbol, 1) + " 1");
    cell_and_box(s, phase, false);
    commands();
    if (mode == 0)
      nuclear_atoms(s, ph.Nat, atom_offset);
    else
      Write_Magnetic_Block(phase, atom_offset, unit, mode);
    return;
  }
  if (mode != -10) {
    Write_Magnetic_Block(phase, atom_offset, unit, mode);
    return;
  }
  Put(unit, "!   FILE for Tridraw: generated automatically by Quarvel ");
  Put(unit, "!Title: " + lsu::trim(title));
  if (ph.Isy == -1 || ph.Isy == 2) {
    for (int l = 1; l <= ph.N_Sym_Lines; ++l) {
      const std::string line = lsu::adjustl(ph.Sym_Lines(l));
      if (line.find("MSYM") != std::string::npos) continue;
      const std::size_t blank = line.find(' ');
      const std::string rest = lsu::adjustl(blank == std::string::npos ? std::string() : line.substr(blank));
      Put(unit, "GENR " + rest.substr(0, rest.find(' ')));
    }
    if (ph.Cen == 2) Put(unit, "GENR -x,-y,-z");
    switch (at_most(ph.SpG_Symbol, 1)[0]) {
      case 'A': Put(unit, "GENR x,y+1/2,z+1/2"); break;
      case 'B': Put(unit, "GENR x+1/2,y,z+1/2"); break;
      case 'C': Put(unit, "GENR x+1/2,y+1/2,z"); break;
      case 'I': Put(unit, "GENR x+1/2,y+1/2,z+1/2"); break;
      case 'R':
        Put(unit, "GENR x+2/3,y+1/3,z+1/3");
        Put(unit, "GENR x+1/3 ,y+2/3,z+2/3");
        break;
      case 'F':
        Put(unit, "GENR x+1/2,y+1/2,z");
        Put(unit, "GENR x+1/2,y,z+1/2");
        break;
      default: break;
    }
  } else {
    Put(unit, "SPACEG " + latx_string_utilities::fit_width(ph.SpG_Symbol, 20));
  }
  cell_and_box(s, phase, true);
  commands();
  nuclear_atoms(s, ph.Nat, atom_offset, true);
  Write_Magnetic_Block(phase, atom_offset, unit, mode);
}

}  // namespace structure_exports
