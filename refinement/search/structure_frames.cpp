/*
 * Turns the current atom parameters of a phase into viewer text along two paths. The nuclear path
 * shifts each atom by its mode amplitudes and splits its comment text into a drawing instruction
 * and connection lines. The magnetic path expands each magnetic atom over an operator list, folds
 * the positions into the cell and carries every whole-cell shift into the phase as k.t. The
 * operator list is built while the header is written and reused by later frames, so the header
 * must come first for each phase. Resetting clears only the header flags, which makes the next
 * frame rebuild the list.
 */
#include "structure_frames.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "control_model.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_io.h"
#include "runtime_units.h"

namespace structure_frames {

namespace cm = control_model;
namespace lsu = latx_string_utilities;
using latx_math_3d::mat3;
using latx_math_3d::vec3;

namespace {

struct Colour {
  const char* name;
  float r, g, b;
};
// A name that ends in another name must stand after it: DARKGREEN and SEAGREEN after GREEN,
// DEEPPINK after PINK. instruction_part searches from the last entry down, starts at the fixed
// index 18 and compares 9 characters, so a new entry has to respect all three.
constexpr Colour Colours[19] = {
    {"BLACK", 0.00f, 0.00f, 0.00f},   {"WHITE", 1.00f, 1.00f, 1.00f},     {"YELLOW", 1.00f, 1.00f, 0.00f},
    {"RED", 1.00f, 0.00f, 0.00f},     {"GREEN", 0.00f, 1.00f, 0.00f},     {"BLUE", 0.00f, 0.00f, 1.00f},
    {"GREY", 0.50f, 0.50f, 0.50f},    {"VIOLET", 0.90f, 0.50f, 0.90f},    {"CYAN", 0.00f, 1.00f, 1.00f},
    {"BROWN", 0.54f, 0.27f, 0.07f},   {"DARKGREEN", 0.00f, 0.39f, 0.00f}, {"SEAGREEN", 0.18f, 0.54f, 0.34f},
    {"ORANGE", 1.00f, 0.64f, 0.00f},  {"SALMON", 0.97f, 0.50f, 0.44f},    {"PINK", 1.00f, 0.75f, 0.79f},
    {"DEEPPINK", 1.00f, 0.08f, 0.57f}, {"MAGENTA", 1.00f, 0.00f, 1.00f},  {"PURPLE", 0.63f, 0.12f, 0.94f},
    {"GOLD", 1.00f, 0.84f, 0.00f}};

// The position of the atom with its mode displacements.
vec3<float> displaced_position(int k, const cm::Atom_Type& atom) {
  vec3<float> x{atom.Atom_Par(1), atom.Atom_Par(2), atom.Atom_Par(3)};
  const cm::Phase_Type& ph = cm::Phases(k);
  const std::string label = lsu::fit_width(atom.Atom, 6);
  for (int e = 1; e <= ph.N_Vmodes && e <= cm::Vmode_Table.ubound(1); ++e) {
    const cm::Vmode_Type& mode = cm::Vmode_Table(e, k);
    // Modes are tied to atoms by label, compared over 6 characters, so atoms of the phase that
    // share a label all get the same displacement.
    if (lsu::fit_width(mode.Atm, 6) != label) continue;
    // The amplitude of mode number Nm sits in profile slot 97 + Nm of pattern 1, so mode 1 reads
    // slot 98. A slot outside the profile range counts as zero amplitude and leaves the atom where
    // it is.
    const int slot = 97 + mode.Nm;
    const float amplitude = slot >= 1 && slot <= run_dimensions::Prof_Slots ? cm::Phase_Patterns(k, 1).Prof_Par(slot) : 0.0f;
    x[0] += mode.Coeff * mode.Vx * amplitude;
    x[1] += mode.Coeff * mode.Vy * amplitude;
    x[2] += mode.Coeff * mode.Vz * amplitude;
  }
  return x;
}

// The instruction part of a viewer text: after its first "#", up to BOND, else CONN, else POLY.
std::string instruction_part(const std::string& text) {
  const std::string up = lsu::u_case(text);
  const std::size_t hash = text.find('#');
  const std::size_t start = hash == std::string::npos ? 0 : hash + 1;
  std::size_t end = text.size();
  // The order of the keys decides, not their place in the text: CONN is looked for only when BOND
  // is absent.
  for (const char* key : {"BOND", "CONN", "POLY"}) {
    const std::size_t at = up.find(key);
    if (at != std::string::npos) {
      end = at;
      break;
    }
  }
  // Also covers a keyword that stands before the "#", where no instruction is left.
  if (end <= start) return "";
  std::string part = text.substr(start, end - start);
  const std::string part_up = lsu::u_case(part);
  if (part_up.find("COLOR") == std::string::npos) return part;
  // Going down the table finds DEEPPINK before PINK, whose padded form would match inside it.
  for (int c = 18; c >= 0; --c) {
    const std::string padded = lsu::fit_width(Colours[c].name, 9);
    // The name is padded to 9 characters, so a shorter one matches only when blanks follow it; the
    // 9 blanks appended here let a name at the very end of the text match too.
    const std::size_t at = (part_up + std::string(9, ' ')).find(padded);
    if (at == std::string::npos || at >= part.size()) continue;
    const std::size_t from = at > 0 && part[at - 1] == ' ' ? at - 1 : at;  // the blank before the name
    // Whatever follows the name is dropped: "COLOR RED" becomes "COLOR" followed by 1.00 0.00 0.00
    // 1.00.
    return part.substr(0, from) + " " +
           runtime_format::format_line("(4f5.2)", Colours[c].r, Colours[c].g, Colours[c].b, 1.0f);
  }
  return part;
}

// The fractional part of x in [0, 0.99999), with the whole translation t taken off.
vec3<float> into_cell(vec3<float> x, vec3<float>& t) {
  // t is the shift that was added, so result = input + t: -0.25 gives 0.75 with t = 1, and 1.25
  // gives 0.25 with t = -1. The callers rely on this sign when they add k.t to a phase.
  t = {0.0f, 0.0f, 0.0f};
  for (int i = 0; i < 3; ++i) {
    // The bound ends the loop for values so large, such as 1e10, that a step of 1 no longer
    // changes them.
    for (int guard = 0; guard < 1000; ++guard) {
      if (x[i] < 0.0f) x[i] += 1.0f, t[i] += 1.0f;
      else if (x[i] >= 0.99999f) x[i] -= 1.0f, t[i] -= 1.0f;
      else break;
    }
  }
  return x;
}

struct Frame_Operator {
  mat3<int> rot{};
  vec3<float> tr{};
  int mag = 1;          // signed entry of the standard rotations: the magnetic matrix
  float mag_phase = 0.0f;
};

// Indexed directly by the phase number, hence the extra element. The content stays valid between
// frames until write_header refills it.
std::vector<std::vector<Frame_Operator>> operator_lists(cm::NPHT + 1);
std::vector<bool> header_written(cm::NPHT + 1, false);

// The matrix for a signed table entry: -3 gives entry 3 with all elements negated. Zero or an
// entry beyond the table gives the identity.
mat3<float> magnetic_matrix(int c) {
  const auto& table = latx_crystallographic_symmetry::Standard_Rotation_Table;
  mat3<float> m{};
  if (c == 0 || std::abs(c) > table.extent(1)) {
    for (int i = 1; i <= 3; ++i) m(i, i) = 1.0f;
    return m;
  }
  const mat3<int>& r = table(std::abs(c));
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) m(i, j) = static_cast<float>(c < 0 ? -r(i, j) : r(i, j));
  return m;
}

vec3<float> times(const mat3<float>& m, const vec3<float>& v) {
  vec3<float> r{};
  for (int i = 1; i <= 3; ++i) r[i - 1] = m(i, 1) * v[0] + m(i, 2) * v[1] + m(i, 3) * v[2];
  return r;
}

void write_header(int k, int unit) {
  const cm::Phase_Type& ph = cm::Phases(k);
  const auto& SpG = ph.Space_Group;
  std::vector<Frame_Operator>& ops = operator_lists[static_cast<std::size_t>(k)];
  ops.clear();
  int g = SpG.Multiplicity;
  // Phases with |Jbt| = 5, or without symmetry operators, are written with the identity alone, and
  // the centre of symmetry is then ignored.
  if (std::abs(ph.Jbt) == 5 || g < 1) {
    Frame_Operator identity;
    for (int i = 1; i <= 3; ++i) identity.rot(i, i) = 1;
    ops.push_back(identity);
    g = 1;
  } else {
    for (int i = 1; i <= g; ++i) {
      Frame_Operator op;
      op.rot = SpG.SymOp(i).Rot_Mat;
      op.tr = SpG.SymOp(i).Transl;
      // A zero Mag_Rot keeps the defaults, entry 1 and no extra phase.
      if (i <= cm::Max_Sym_Ops && ph.Mag_Rot(1, i) != 0) op.mag = ph.Mag_Rot(1, i), op.mag_phase = ph.Mag_Phase(1, i);
      ops.push_back(op);
    }
    if (ph.Cen == 2)
      for (int i = 0; i < g; ++i) {
        // The inverted copy keeps the magnetic entry and phase of its partner; only the rotation
        // and translation change sign.
        Frame_Operator op = ops[static_cast<std::size_t>(i)];
        for (int a = 1; a <= 3; ++a)
          for (int b = 1; b <= 3; ++b) op.rot(a, b) = -op.rot(a, b);
        for (float& t : op.tr) t = -t;
        ops.push_back(op);
      }
  }
  // The first number counts the inverted operators, the second does not: 4 operators with Cen 2
  // give 8 and 4, followed by 4 SYMM lines.
  runtime_io::write_formatted(unit, "(a,2i3)", "MULT ", static_cast<int>(ops.size()), g);
  for (int i = 1; i <= g; ++i)
    runtime_io::write_formatted(unit, "(a,a)", "SYMM ",
                                i <= SpG.Multiplicity ? lsu::fit_width(SpG.SymopSymb(i), 50) : std::string("x,y,z"));
  header_written[static_cast<std::size_t>(k)] = true;
}

}  // namespace

void Reset_Moment_Frames() { std::fill(header_written.begin(), header_written.end(), false); }

void Write_Current_Structure(int phase) {
  const cm::Phase_Type& ph = cm::Phases(phase);
  if (ph.Nat < 1) return;
  const int u = Frame_Unit;
  const cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(phase, 1);
  runtime_units::write_line(u, "!Title: Current Structure output by Simulated Annealing");
  runtime_units::write_line(u, lsu::fit_width("SPACEG " + lsu::fit_width(ph.SpG_Symbol, 20), 80));
  runtime_units::write_line(u, lsu::fit_width(runtime_format::format_line("(a,3f12.5,3f12.3)", "CELL ", kp.Cell_Par(1),
                                                                          kp.Cell_Par(2), kp.Cell_Par(3),
                                                                          kp.Cell_Par(4), kp.Cell_Par(5),
                                                                          kp.Cell_Par(6)),
                                               80));
  runtime_units::write_line(u, "box -0.29 1.29  -0.31 1.31 -0.25 1.25");
  const int offset = cm::Atom_Offset(phase);
  for (int a = offset + 1; a <= offset + ph.Nat; ++a) {
    const cm::Atom_Type& atom = cm::Atoms(a);
    std::string text = "Atom " + lsu::fit_width(atom.Atom, 6) + " " + lsu::fit_width(atom.Typ, 4);
    const vec3<float> x = displaced_position(phase, atom);
    for (int c = 0; c < 3; ++c) {
      std::string number;
      lsu::setnum_std(x[c], 0.0f, number);
      // The label and type fill 16 columns, so the coordinates start in columns 17, 29 and 41.
      text = lsu::fit_width(text, 16 + 12 * c) + lsu::trim(number);
    }
    text = lsu::trim(text) + "  " + lsu::trim(instruction_part(lsu::fit_width(atom.Atom_Comment, 80)));
    runtime_units::write_line(u, text);
  }
  for (int a = offset + 1; a <= offset + ph.Nat; ++a) {
    const std::string text = lsu::fit_width(cm::Atoms(a).Atom_Comment, 80);
    if (lsu::trim(text).empty()) continue;
    // The upper-case copy serves only to find the keywords; the text is written in its own case.
    const std::string up = lsu::u_case(text);
    for (const char* key : {"BOND", "CONN", "POLY"}) {
      const std::size_t at = up.find(key);
      if (at != std::string::npos) runtime_units::write_line(u, text.substr(at));
    }
  }
}

void Write_Moment_Frames(int phase, int atom_offset, int unit) {
  const cm::Phase_Type& ph = cm::Phases(phase);
  // Has to precede the use of operator_lists below, which this call fills.
  if (!header_written[static_cast<std::size_t>(phase)]) write_header(phase, unit);
  const std::vector<Frame_Operator>& ops = operator_lists[static_cast<std::size_t>(phase)];
  runtime_io::write_formatted(unit, "(a,i3)", "   ", static_cast<int>(ops.size()));
  const latx_crystal_metrics::Cell_Type& cell = cm::Cells.Phase_Cell(phase);
  const bool spherical = ph.Jbt == -1 || ph.Jbt == -10 || ph.Jbt == -15;
  const bool conical = std::abs(ph.Jbt) == 5;
  for (int a = atom_offset + 1; a <= atom_offset + ph.Nat; ++a) {
    const cm::Atom_Type& atom = cm::Atoms(a);
    if (atom.Mag != 1) continue;
    vec3<float> t{};
    const vec3<float> x = into_cell({atom.Atom_Par(1), atom.Atom_Par(2), atom.Atom_Par(3)}, t);
    // Picks the row of PVK. Zero means the first vector. A negative Vek means the partner of a
    // vector: with Nvk_Neg "Y" and Nvk = 4, Vek = -1 takes row 3; otherwise it takes row 2. A row
    // beyond the table falls back to 1.
    int kv = atom.Vek;
    if (kv == 0) kv = 1;
    else if (kv < 0) kv = ph.Nvk_Neg == "Y" ? std::abs(kv) + ph.Nvk / 2 : std::abs(kv) + 1;
    if (kv > cm::Max_Kvectors) kv = 1;
    const vec3<float> k{ph.PVK(kv, 1), ph.PVK(kv, 2), ph.PVK(kv, 3)};
    // Phases are in cycles, so k.t is added without 2pi: with k = (0.5, 0, 0), moving x from -0.2
    // to 0.8 adds 0.5.
    const float phase0 = atom.Atom_Par(12) + k[0] * t[0] + k[1] * t[1] + k[2] * t[2];
    vec3<float> re{atom.Atom_Par(6), atom.Atom_Par(7), atom.Atom_Par(8)};
    vec3<float> im{atom.Atom_Par(9), atom.Atom_Par(10), atom.Atom_Par(11)};
    if (spherical) {
      // Takes a modulus and two angles in degrees, theta measured from the Cartesian z axis: M =
      // 2, phi = 0, theta = 90 gives (2, 0, 0) before the change to crystal axes.
      const auto crystal = [&](float M, float phi, float theta) {
        const float d = 3.14159265f / 180.0f;
        const vec3<float> c{M * std::sin(theta * d) * std::cos(phi * d), M * std::sin(theta * d) * std::sin(phi * d),
                            M * std::cos(theta * d)};
        vec3<float> r = times(cell.Orth_Cr_cel, c);
        for (int i = 0; i < 3; ++i) r[i] *= cell.lengths[i];
        return r;
      };
      re = crystal(re[0], re[1], re[2]);
      im = crystal(im[0], im[1], im[2]);
    }
    // On a special position several operators lead to the same point. The first of them is written
    // and supplies the moment; the later ones are skipped.
    std::vector<vec3<float>> written;
    for (const Frame_Operator& op : ops) {
      vec3<float> xe = x;
      if (!conical) {
        for (int i = 1; i <= 3; ++i)
          xe[i - 1] = op.rot(i, 1) * x[0] + op.rot(i, 2) * x[1] + op.rot(i, 3) * x[2] + op.tr[i - 1];
      }
      vec3<float> te{};
      xe = into_cell(xe, te);
      const bool seen = std::any_of(written.begin(), written.end(), [&](const vec3<float>& w) {
        return std::abs(w[0] - xe[0]) + std::abs(w[1] - xe[1]) + std::abs(w[2] - xe[2]) < 0.0003f;
      });
      if (seen) continue;
      written.push_back(xe);
      const mat3<float> M = magnetic_matrix(op.mag);
      const vec3<float> r = times(M, re), i = times(M, im);
      // te is the shift of this equivalent position, separate from the atom's own shift already in
      // phase0. Without propagation vectors it adds nothing.
      const float ph_written =
          (ph.Nvk != 0 ? k[0] * te[0] + k[1] * te[1] + k[2] * te[2] + phase0 : phase0) + op.mag_phase;
      const std::string label = lsu::fit_width(atom.Atom, 6), typ = lsu::fit_width(atom.Typ, 4);
      if (conical) {
        runtime_io::write_formatted(unit, "(a,a,1x,3f12.5,5x,a)", "ATOM ", label, xe[0], xe[1], xe[2], typ);
        // The conical form writes the parameters as they stand, not the rotated r and i. The line
        // with parameters 6 to 8 appears only when Irf is 0.
        if (cm::Phase_Patterns(phase, 1).Irf == 0)
          runtime_io::write_formatted(unit, "(a,5x,6f12.5,f9.5)", "Sk_j ", re[0], re[1], re[2], 0.0f, 0.0f, 0.0f,
                                      0.0f);
        runtime_io::write_formatted(unit, "(a,5x,6f12.5,f9.5)", "Sk_j ", im[0], im[1], im[2], atom.Atom_Par(13),
                                    atom.Atom_Par(14), atom.Atom_Par(15), ph_written);
      } else if (atom.Vek == 0 || std::abs(atom.Vek) == 1) {
        runtime_io::write_formatted(unit, "(a,a,1x,3f12.5,5x,a,/,a,5x,6f12.5,f9.5)", "ATOM ", label, xe[0], xe[1],
                                    xe[2], typ, "Sk_j ", r[0], r[1], r[2], i[0], i[1], i[2], ph_written);
      } else {
        // Atoms with |Vek| above 1 get no ATOM line of their own, only the coefficient and phase.
        runtime_io::write_formatted(unit, "(a,5x,6f12.5,f9.5)", "Sk_j ", r[0], r[1], r[2], i[0], i[1], i[2],
                                    ph_written);
      }
    }
  }
}

}  // namespace structure_frames
