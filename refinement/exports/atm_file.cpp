// The atom-coordinates file of a phase for the Fourier map programs: cell,
// group, propagation vectors and every symmetry image of every atom, with
// the Fourier components of the moments of magnetic phases.
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "control_model.h"
#include "exports_internal.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_math_3d.h"
#include "latx_math_general.h"
#include "latx_string_utilities.h"
#include "run_files.h"
#include "runtime_format.h"
#include "runtime_units.h"
#include "structure_exports.h"

namespace structure_exports {

namespace {

using namespace control_model;
namespace lsu = latx_string_utilities;
namespace sym = latx_crystallographic_symmetry;
using latx_math_general::cosd_sp;
using latx_math_general::sind_sp;
using runtime_format::format_line;

// Writes one phase's header, then walks its atoms and, for each, the symmetry operators, printing
// every distinct image in the layout that Jbt and Jdi select. Each image is reduced into the cell,
// compared with those already kept for the atom, and numbered by its place among them. For
// magnetic phases the cell shift found by the reduction feeds the phase, and coded rotations turn
// the moment components. Writing the file can also change the phase itself, since its space group,
// magnetic codes and first operator may be rewritten on the way.
constexpr int Atm_Unit = 22;
constexpr int Max_Positions = 384;
constexpr float Same = 0.0002f;

// The rotations of m-3m (1 to 24) and 6/mmm (25 to 36) as images of x, y, z.
constexpr const char* Rotation_Images[36] = {
    "x,y,z",      "-x,-y,z",  "-x,y,-z",   "x,-y,-z",  "z,x,y",     "z,-x,-y",  "-z,-x,y",  "-z,x,-y",  "y,z,x",
    "-y,z,-x",    "y,-z,-x",  "-y,-z,x",   "y,x,-z",   "-y,-x,-z",  "y,-x,z",   "-y,x,z",   "x,z,-y",   "-x,z,y",
    "-x,-z,-y",   "x,-z,y",   "z,y,-x",    "z,-y,x",   "-z,y,x",    "-z,-y,-x", "x,y,z",    "-y,x-y,z", "-x+y,-x,z",
    "-x,-y,z",    "y,-x+y,z", "x-y,x,z",   "y,x,-z",   "x-y,-y,-z", "-x,-x+y,-z", "-y,-x,-z", "-x+y,y,-z", "x,x-y,-z"};

// The signed rotation of a magnetic code: sign(d) times rotation |d| of the table; zero for 0.
mat3<float> code_rotation(int d) {
  mat3<float> a{};
  // Code 0 or one beyond the table gives a zero matrix, which wipes out the moment instead of
  // leaving it unturned. Code -2 takes -x,-y,z and negates it, giving x,y,-z.
  if (d == 0 || std::abs(d) > 36) return a;
  mat3<int> r{};
  sym::read_xsym(Rotation_Images[std::abs(d) - 1], 1, r, nullptr, false);
  a = Real_Rotation(r);
  if (d < 0)
    for (float& e : a.e) e = -e;
  return a;
}

// Brings a position into the cell, 0 <= x < 0.99999, keeping the net whole-cell shift per axis.
void reduce(vec3<float>& q, vec3<float>& shift) {
  shift = {0.0f, 0.0f, 0.0f};
  // A pass moves a coordinate by at most one cell: -1.25 becomes -0.25, then 0.75, with a shift of
  // 2. The cap on passes ends the loop for a coordinate that never settles.
  for (int pass = 0; pass < 64; ++pass) {
    bool changed = false;
    for (int k = 0; k < 3; ++k) {
      if (q[k] < 0.0f) {
        q[k] += 1.0f;
        shift[k] += 1.0f;
        changed = true;
        // A value just below a whole number rounds up to it: leave it there.
        if (q[k] >= 0.99999f) {
          q[k] = 0.0f;
          continue;
        }
      }
      if (q[k] >= 0.99999f) {
        q[k] -= 1.0f;
        shift[k] -= 1.0f;
        changed = true;
      }
    }
    if (!changed) break;
  }
}

// The comparison does not wrap round the cell, so both positions must be reduced first: 1.25 and
// 0.25 would count as different.
bool known(const std::vector<vec3<float>>& list, const vec3<float>& r) {
  for (const auto& p : list)
    if (std::abs(p[0] - r[0]) <= Same && std::abs(p[1] - r[1]) <= Same && std::abs(p[2] - r[2]) <= Same) return true;
  return false;
}

// y reduced by one step per axis for the inversion and centring images.
vec3<float> one_step(vec3<float> y) {
  // One step is enough because the callers pass the negative of a reduced position, or a reduced
  // position plus a centring translation: -0.25 becomes 0.75, and 0.75 + 0.5 becomes 0.25.
  for (float& c : y)
    if (c >= 0.99999f) c -= 1.0f;
  for (float& c : y)
    if (c < 0.0f) c += 1.0f;
  return y;
}

std::string numbered_label(const std::string& label, int n) {
  return latx_string_utilities::fit_width(latx_string_utilities::fit_width(trim(label) + "_" + std::to_string(n), 10), 8);
}

}  // namespace

void Write_Atm_File(int phase, int atom_offset) {
  Phase_Type& ph = Phases(phase);
  const auto& cell = Cells.Phase_Cell(phase);
  const int jbt = std::abs(ph.Jbt);
  const bool modulated = jbt == 15;
  const bool conical = jbt == 5;
  // A phase with |Jbt| of 15 and Jdi of 2 counts as modulated but not magnetic, so it gets the
  // vector header and the plain list of positions.
  const bool magnetic = jbt == 1 || jbt == 5 || jbt == 10 || (jbt == 15 && ph.Jdi != 2);
  const bool irf0 = Phase_Patterns(phase, 1).Irf == 0;
  const bool nvk_neg = ph.Nvk_Neg == "Y";
  // The centring translations of the group itself (the null one first), not
  // of its symbol's letter: an R group on rhombohedral axes is primitive.
  const latx::barray2<float> centrings = ph.Space_Group.Latt_trans;
  const int nlatt = centrings.allocated() ? std::min(ph.Space_Group.Num_Latt, centrings.ubound(2)) : 1;
  const bool primitive = nlatt <= 1;

  run_files::Open_File_By_Code(18, 1, phase);
  if (run_files::Run_Error_Flag != 0 || !runtime_units::unit_opened(Atm_Unit)) return;
  const auto put = [](std::string_view text) { Put(Atm_Unit, text); };
  put("TITLE  Atom coordinates of phase no:" + format_line("(I3)", phase));
  put("CELL " + format_line("(6F11.6)", cell.lengths[0], cell.lengths[1], cell.lengths[2], cell.angles[0],
                            cell.angles[1], cell.angles[2]));
  put("SPGR " + latx_string_utilities::fit_width(ph.SpG_Symbol, 20));
  // When Nvk_Neg is Y, only the first half of the vectors is listed; the second half is reached
  // through negative Vek values below.
  const int n = nvk_neg ? ph.Nvk / 2 : ph.Nvk;
  const auto vk = [](int j, float x, float y, float z) {
    // The vector number has a single column, so numbers from 10 on are shown as an asterisk.
    return "Vk_" + (j < 10 ? std::to_string(j) : std::string("*")) + " " + format_line("(3F9.5)", x, y, z);
  };
  if (magnetic || modulated) {
    put("JBTV " + format_line("(I3)", 1));
    // The extra vector is the null one, which carries the moment component along the cone axis.
    // With n of 1 the count is 2, matching the two Vk lines that follow.
    put("VECK " + format_line("(I3)", conical && irf0 ? n + 1 : n));
    if (conical && irf0) {
      put(vk(1, 0.0f, 0.0f, 0.0f));
      put(vk(2, ph.PVK(1, 1), ph.PVK(1, 2), ph.PVK(1, 3)));
    } else {
      for (int j = 1; j <= std::min(n, Max_Kvectors); ++j) {
        const bool dep = ph.Dep_Kvec_Used(j) != 0, mag = ph.Kvec_Used(j) != 0;
        // The four tags are padded to the same 16 characters. A vector with neither flag set is
        // still tagged as magnetic.
        const std::string tag = dep && mag ? "DEP MAG" + std::string(9, ' ')
                                : mag      ? "  MAG" + std::string(11, ' ')
                                : dep      ? "  DEP" + std::string(11, ' ')
                                           : " MAG" + std::string(12, ' ');
        put(vk(j, ph.PVK(j, 1), ph.PVK(j, 2), ph.PVK(j, 3)) + "   " + tag);
      }
    }
  }

  // The operators: a magnetic phase with its centre at the origin gets the whole group.
  auto& g = ph.Space_Group;
  int count = g.Num_Red_Ops;
  if (magnetic && ph.Cen == 2) {
    const int nred = g.Num_Red_Ops;
    std::vector<std::string> generators;
    for (int j = 1; j <= nred; ++j) generators.push_back(latx_string_utilities::fit_width(g.SymopSymb(j), 80));
    generators.push_back(latx_string_utilities::fit_width("-x,-y,-z", 80));
    // The group is rebuilt in place from its reduced operators plus the inversion, so the caller's
    // phase keeps the larger group. The old operator count is held in nred because the codes are
    // copied by it afterwards.
    sym::Set_SpaceGroup(ph.SpG_Symbol, g, std::span<const std::string>(generators), static_cast<int>(generators.size()),
                        "GEN");
    for (int j = 1; j <= nred && j + nred <= Max_Sym_Ops; ++j)
      for (int i = 1; i <= ph.Nat; ++i) {
        const int m = Atoms(atom_offset + i).Mag;
        if (m >= 1 && m <= Max_Mag_Matrices) {
          // Operator j + nred takes the code and phase of operator j, which relies on the rebuilt
          // list holding the inverted operators in that order. With 4 reduced operators, codes 1
          // to 4 are repeated as 5 to 8. Atoms that share a Mag simply repeat the same copy.
          ph.Mag_Rot(m, j + nred) = ph.Mag_Rot(m, j);
          ph.Mag_Phase(m, j + nred) = ph.Mag_Phase(m, j);
        }
      }
    count = g.Multiplicity;
  }
  if (ph.Jbt == 5 || count == 0) {
    count = 1;
    // The first operator is then the only one used, and its translation is cleared in the phase's
    // own group, not in a copy.
    if (g.SymOp.size() >= 1) g.SymOp(1).Transl = {0.0f, 0.0f, 0.0f};
  }
  count = std::min(count, g.Multiplicity >= 1 ? g.Multiplicity : 1);
  // With no operators there are no images to list, so the file is closed holding its header alone.
  if (g.SymOp.size() == 0) {
    runtime_units::close(Atm_Unit);
    return;
  }

  const mat3<float>& G = cell.Orth_Cr_cel;
  vec3<float> e1{}, e2{}, e3{};
  for (int i = 1; i <= ph.Nat; ++i) {
    const Atom_Type& a = Atoms(atom_offset + i);
    // This filter applies only to |Jbt| of 10 or 15, so a conical phase never skips its first
    // atom, on which the frame below depends.
    if ((jbt == 10 || jbt == 15) && std::abs(ph.Jdi) == 1 && a.N_t != 1 && a.N_t != 3) continue;
    const auto P = [&](int k) { return a.Atom_Par(k); };
    const vec3<float> p{P(1), P(2), P(3)};
    vec3<float> R{P(6), P(7), P(8)}, I{P(9), P(10), P(11)}, A{};
    if (conical) {
      // The first atom alone gives the cone axis, through P(9) and P(10); later atoms reuse the
      // frame. e3 follows the axis, and e1 and e2 span the plane across it.
      if (i == 1) {
        const float phi = P(9), theta = P(10);
        const auto& L = cell.lengths;
        e1 = {L[0] * cosd_sp(phi) * cosd_sp(theta), L[1] * sind_sp(phi) * cosd_sp(theta), -L[2] * sind_sp(theta)};
        e2 = {-L[0] * sind_sp(phi), L[1] * cosd_sp(phi), 0.0f};
        e3 = {L[0] * cosd_sp(phi) * sind_sp(theta), L[1] * sind_sp(phi) * sind_sp(theta), L[2] * cosd_sp(theta)};
      }
      const float mom = P(6), phic = P(7);
      const auto scaled = [](const vec3<float>& v, float f) { return vec3<float>{v[0] * f, v[1] * f, v[2] * f}; };
      // The moment is split by the cone's half angle: with mom 4 and phic 30 degrees, 2 goes to
      // each in-plane vector and 3.464 along the axis.
      R = latx_math_3d::matmul(G, scaled(e1, sind_sp(phic) * mom));
      I = latx_math_3d::matmul(G, scaled(e2, sind_sp(phic) * mom));
      if (irf0) A = latx_math_3d::matmul(G, scaled(e3, cosd_sp(phic) * mom));
    }
    if (ph.Jbt == -1 || ph.Jbt == -10 || ph.Jbt == -15) {
      Spherical_To_Crystal_Moment(P(6), P(7), P(8), G, cell.lengths, R);
      Spherical_To_Crystal_Moment(P(9), P(10), P(11), G, cell.lengths, I);
    }
    int v = a.Vek;
    // A negative Vek points to the opposite vector. With Nvk of 4 and Nvk_Neg set, -1 becomes 3;
    // without Nvk_Neg it becomes 2. Zero and numbers past the table fall back to vector 1.
    if (v < 0) v = nvk_neg ? std::abs(v) + ph.Nvk / 2 : std::abs(v) + 1;
    if (v == 0) v = 1;
    if (v > Max_Kvectors) v = 1;

    // The species of the numbered images, from the atom's chemical type: the
    // numbered label ("S_1") does not give it.
    const std::string species = " " + lsu::fit_width(Cif_Type_Symbol(a.Atom, a.Typ, false, modulated), 4);
    std::vector<vec3<float>> kept;
    for (int j = 1; j <= count; ++j) {
      const auto& op = g.SymOp(j);
      vec3<float> q = p;
      if (!conical) Apply_Sym_Op(Real_Rotation(op.Rot_Mat), p, q, op.Transl, 1);
      vec3<float> s{};
      reduce(q, s);
      // Images that repeat a kept position are dropped in every lattice: a special position of a
      // centred group would otherwise list the same point once per operator.
      if (j > 1 && known(kept, q)) continue;
      if (static_cast<int>(kept.size()) >= Max_Positions) break;
      kept.push_back(q);
      const int number = static_cast<int>(kept.size());
      vec3<float> Rp = R, Ip = I;
      float phase_value = 0.0f;
      if (magnetic) {
        const vec3<float> K{ph.PVK(v, 1), ph.PVK(v, 2), ph.PVK(v, 3)};
        // Moving an image by whole cells changes its phase by the shift times K. With K of (0.5,
        // 0, 0), an image moved from x = -0.25 to 0.75 gains 0.5.
        if (ph.Nvk != 0) phase_value = s[0] * K[0] + s[1] * K[1] + s[2] * K[2];
        phase_value += P(12);
        if (conical) {
          phase_value = P(8) + phase_value - (q[0] * K[0] + q[1] * K[1] + q[2] * K[2]);
        } else {
          // a Mag of 0 turns the moment by no matrix and takes the phases of
          // set 1, as the magnetic structure factor does
          mat3<float> rot = latx_math_3d::identity3<float>();
          if (a.Mag >= 1 && a.Mag <= Max_Mag_Matrices && j <= Max_Sym_Ops) {
            rot = code_rotation(ph.Mag_Rot(a.Mag, j));
            phase_value += ph.Mag_Phase(a.Mag, j);
          } else if (a.Mag < 1 && j <= Max_Sym_Ops) {
            phase_value += ph.Mag_Phase(1, j);
          }
          Apply_Sym_Op(rot, R, Rp, {0, 0, 0}, 0);
          Apply_Sym_Op(rot, I, Ip, {0, 0, 0}, 0);
        }
      }
      if (!magnetic) Rp = Ip = {0.0f, 0.0f, 0.0f};
      if (ph.Jdi == -1) {
        const std::string atom_line = "ATOM " + latx_string_utilities::fit_width(a.Atom, 6) + " " +
                                      format_line("(5F9.5)", q[0], q[1], q[2], P(4), 1.0f) + "     " + a.Typ;
        const auto mk = [&](int vector, const vec3<float>& r1, const vec3<float>& r2, float ph_value) {
          put("MK_P " + format_line("(I3)", vector) + " " +
              format_line("(6F9.3,F9.5)", r1[0], r1[1], r1[2], r2[0], r2[1], r2[2], ph_value));
        };
        if (conical) {
          put(atom_line);
          if (!irf0) {
            mk(std::max(std::abs(a.Vek), 1), Rp, Ip, phase_value);
          } else {
            // Vectors 1 and 2 here must agree with the header, where Vk_1 is null and Vk_2 is the
            // propagation vector.
            mk(1, A, {0, 0, 0}, 0.0f);
            mk(2, Rp, Ip, phase_value);
          }
        } else if (std::abs(a.Vek) <= 1) {
          put(atom_line);
          mk(1, Rp, Ip, magnetic ? phase_value : 0.0f);
        } else {
          mk(std::abs(a.Vek), Rp, Ip, magnetic ? phase_value : 0.0f);
        }
      } else if (magnetic) {
        put(latx_string_utilities::fit_width(a.Atom, 6) + " " + latx_string_utilities::fit_width(a.Typ, 4) + format_line("(I3)", a.Mag) + " " + format_line("(I2)", a.Vek) +
            " " + format_line("(5F8.5,3F8.3)", q[0], q[1], q[2], P(4), 1.0f, Rp[0], Rp[1], Rp[2]));
        put(std::string(16, ' ') + format_line("(8F8.2)", a.Atom_Code(1), a.Atom_Code(2), a.Atom_Code(3),
                                               a.Atom_Code(4), a.Atom_Code(5), a.Atom_Code(6), a.Atom_Code(7),
                                               a.Atom_Code(8)));
        put(format_line("(6F8.3,F8.5)", Ip[0], Ip[1], Ip[2], P(13), P(14), P(15), phase_value));
        // Code 12 comes last because the phase, which includes P(12), ends the row of values
        // above.
        put(format_line("(7F8.2)", a.Atom_Code(9), a.Atom_Code(10), a.Atom_Code(11), a.Atom_Code(13),
                        a.Atom_Code(14), a.Atom_Code(15), a.Atom_Code(12)));
      } else {
        put(numbered_label(a.Atom, number) + species + format_line("(3F8.5)", q[0], q[1], q[2]));
      }
    }
    if (!magnetic && std::abs(ph.Jdi) == 2) {
      const auto add = [&](const vec3<float>& y) {
        if (known(kept, y) || static_cast<int>(kept.size()) >= Max_Positions) return;
        kept.push_back(y);
        put(numbered_label(a.Atom, static_cast<int>(kept.size())) + species + format_line("(3F8.5)", y[0], y[1], y[2]));
      };
      if (ph.Cen == 2) {
        // The count is fixed before the loop because add appends to kept; otherwise the new images
        // would be inverted as well.
        const std::size_t before = kept.size();
        for (std::size_t m = 0; m < before; ++m) add(one_step({-kept[m][0], -kept[m][1], -kept[m][2]}));
      }
      if (!primitive) {
        // Taken after the inversion, this count includes the inverted images: 4 positions can
        // become 8, then 16 with one centring translation. The loop starts at 2 because the first
        // translation is null.
        const std::size_t before = kept.size();
        for (int c = 2; c <= nlatt && c <= centrings.extent(2); ++c)
          for (std::size_t m = 0; m < before; ++m)
            add(one_step({kept[m][0] + centrings(1, c), kept[m][1] + centrings(2, c), kept[m][2] + centrings(3, c)}));
      }
    }
  }
  runtime_units::close(Atm_Unit);
}

}  // namespace structure_exports
