// The set-up of the rigid-body groups of a phase: atom pass, placing, centres
// of mass, TLS tensors and the free atoms' anisotropic factors.
#include "rigid_body_groups.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "control_model.h"
#include "latx_geometry.h"
#include "latx_math_3d.h"
#include "latx_string_utilities.h"
#include "rigid_body_listing.h"
#include "rigid_molecules.h"
#include "run_files.h"
#include "run_messages.h"
#include "runtime_format.h"
#include "runtime_units.h"

namespace rigid_body_groups {

namespace {

namespace cm = control_model;
namespace m3 = latx_math_3d;
namespace lsu = latx_string_utilities;
using runtime_format::format_line;

constexpr double pi = 3.14159265358979323846;

// Rounds halves away from zero. The packed slots below depend on it: it absorbs the float error of
// a value such as 5.01 when its whole and hundredth parts are separated.
int nint(double x) { return static_cast<int>(std::lround(x)); }

// Callers have no return path after this call and rely on the run ending here, so the code after a
// failed test may assume that the test passed.
[[noreturn]] void stop(std::string_view text) {
  run_messages::Stop_Warning(text, 1);
  run_messages::Stop_Program();
}

vec3<double> to_double(const vec3<float>& v) { return {v[0], v[1], v[2]}; }
// The sum is carried in double although the cell matrices are float. Matrices are indexed from 1
// and vectors from 0, hence the shifted indices here and below.
vec3<double> mul(const mat3<float>& m, const vec3<double>& v) {
  vec3<double> r{};
  for (int i = 1; i <= 3; ++i) r[i - 1] = m(i, 1) * v[0] + m(i, 2) * v[1] + m(i, 3) * v[2];
  return r;
}
vec3<double> mul(const mat3<double>& m, const vec3<double>& v) { return m3::matmul(m, v); }

vec3<float> position(int row) {
  const cm::Atom_Type& a = cm::Atoms(row);
  return {a.Atom_Par(1), a.Atom_Par(2), a.Atom_Par(3)};
}

// Fractional coordinates O c + origin written into slots 1-3.
void place(int row, const mat3<float>& O, const vec3<double>& c, const vec3<float>& origin) {
  // c is Cartesian and origin is fractional, so the origin is added only after O has turned c into
  // fractional coordinates.
  const vec3<double> x = mul(O, c);
  for (int i = 1; i <= 3; ++i) cm::Atoms(row).Atom_Par(i) = static_cast<float>(x[i - 1] + origin[i - 1]);
}

// The 98-entry mass table: symbols as two-character fields, masses in order.
constexpr std::string_view Mass_Symbols =
    "H D LIBEB C N O F NAMGALSIP S CLK CASCTIV CRMNFECONICUZNGAGEASSEBRRBSRY ZRNBMOTCRURHPDAGCDINSNSBTEI "
    "CSBALAHFTAW REOSIRPTAUHGTLPBBIPOATFRRAACCEPRNDPMSMEUGDTBDYHOERTMYBLUTHPAU NPPUAMCMBKCFESFMMDNOLR";
// Entry i belongs to characters 2i and 2i+1 of Mass_Symbols: entry 0 is "H " with 1.0, entry 23 is
// "FE" with 55.85. A new element needs its symbol and its mass at the same place in both tables.
constexpr std::array<float, 98> Masses = {
    1.0f,    2.0f,    6.94f,   9.01f,   10.81f,  12.01f,  14.01f,  16.0f,   19.0f,   22.99f,  24.31f,  26.98f,
    28.09f,  30.97f,  32.06f,  35.45f,  39.1f,   40.08f,  44.96f,  47.9f,   50.94f,  52.0f,   54.94f,  55.85f,
    58.93f,  58.71f,  63.55f,  65.38f,  69.74f,  72.59f,  74.92f,  78.96f,  79.9f,   85.47f,  87.62f,  88.91f,
    91.22f,  92.91f,  95.94f,  98.91f,  101.07f, 102.91f, 106.4f,  107.87f, 112.41f, 114.82f, 118.69f, 121.75f,
    127.6f,  126.9f,  132.91f, 137.33f, 138.91f, 178.49f, 180.95f, 183.85f, 186.21f, 190.2f,  192.22f, 195.09f,
    196.97f, 200.59f, 204.37f, 207.2f,  208.98f, 209.0f,  210.0f,  223.0f,  226.03f, 227.0f,  140.12f, 140.91f,
    144.24f, 145.0f,  150.4f,  151.96f, 157.25f, 158.93f, 162.5f,  164.93f, 167.26f, 168.93f, 173.04f, 174.97f,
    232.04f, 231.04f, 238.03f, 237.05f, 244.0f,  243.0f,  247.0f,  247.0f,  251.0f,  254.0f,  257.0f,  258.0f,
    259.0f,  260.0f};
// Compares the lengths only; a mass in the wrong order would still compile.
static_assert(Mass_Symbols.size() == 2 * Masses.size());

// ------------------------------------------------------------ the atom pass

struct Setup {
  // The atoms of the phase are the rows Iat0 + 1 to Iat0 + Nat. The group count and zmat_position
  // run on across phases, while tls_groups and zmat_groups start from 0 in each phase. G holds one
  // frame at a time, so the atoms of an option-3 group must be handled before another such group
  // is opened.
  int pattern, phase, Nat, Iat0;
  bool listing;  // the refinement set-up (false: the value twin)
  mat3<float> C{}, O{};
  int count = 0;      // the group count
  int tls_groups = 0; // TLS groups of the phase so far
  int zmat_position = 0;
  int zmat_groups = 0;
  mat3<double> G{};   // frame of the current option-3 group
  bool option3 = false;
};

// Q and the qualifier of a P6 value.
void decode_p6(float p6, int& Q, int& qualifier) {
  // Q is the nearest whole number and the qualifier is the distance from it in hundredths, without
  // sign: 5.01 gives 5 and 1, -2.03 gives -2 and 3. Because Q is rounded and not truncated, this
  // packing holds for qualifiers up to 49.
  Q = nint(p6);
  qualifier = std::abs(nint((p6 - Q) * 100.0));
}

// The TLS block of the k-th TLS group loaded into the record, S22 constrained.
void load_tls(Setup& s, Rbg_Record& g, int k) {
  // Block k keeps T in the slots first + 1 to 6, L in 7 to 12 and S in 13 to 21.
  // TLS_Exponent_Derivatives returns its 21 values in this same order, so the two must change
  // together.
  const int first = TLS_First_Slot + TLS_Block * k;
  if (first > Max_Prof_Slot - TLS_Block) {
    run_messages::Put_Message(format_line("(a,i5,a,i5)", "==> Dimension of MPAR = ", Max_Prof_Slot,
                                          " too low ! Dimension required : ", first + TLS_Block));
    stop("Dimension out of range with TLS option");
  }
  cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(s.phase, std::max(s.pattern, 1));
  for (int i = 0; i < 6; ++i) g.T[i] = kp.Prof_Par(first + 1 + i), g.L[i] = kp.Prof_Par(first + 7 + i);
  for (int i = 0; i < 9; ++i) g.S[i] = kp.Prof_Par(first + 13 + i);
  // Diffraction data do not determine the trace of S, so it is held at zero: with S11 = 0.2 and
  // S33 = 0.1, S22 becomes -0.3. The value is written back to its slot so that the stored
  // parameters agree with the tensor in use.
  g.S[1] = -(g.S[0] + g.S[2]);
  kp.Prof_Par(first + 14) = static_cast<float>(g.S[1]);
  g.TLS = true;
  g.TLS_Index = k;
}

// Opens a group at its first atom (row).
void open_group(Setup& s, int row) {
  cm::Atom_Type& a = cm::Atoms(row);
  latx::barray1<float>& P = a.Atom_Par;
  // The count continues from the groups of the earlier phases, so Max_Groups limits all phases
  // together.
  if (++s.count > Max_Groups) {
    run_messages::Put_Message(format_line("(a,i4)", "  Number of groups greater than maximum: ", Max_Groups + 1));
    stop(format_line("(a,i4)", "  Number of groups greater than maximum: ", Max_Groups + 1));
  }
  Rbg_Record& g = Rbg(s.count);
  // The set-up runs again in later cycles. Without a fresh record, add_to_centre would go on from
  // the centre and mass sum of the previous pass.
  g = Rbg_Record{};
  g.Prefix = Rbg_Atoms(row).Prefix;
  g.First_Atom = row;
  g.Phase = s.phase;
  // Dropped before decoding, so that g.Option is positive too in these modes.
  if (std::abs(cm::Job_Options.Cry) >= 2) P(6) = std::abs(P(6));
  int Q = 0;
  decode_p6(P(6), Q, g.Qualifier);
  // An empty slot 6 means option 1; the slot is rewritten to match the option in use.
  if (Q == 0) {
    Q = 1;
    P(6) = 1.0f;
  }
  g.Option = Q;
  s.option3 = false;
  switch (std::abs(Q)) {
    case 1: g.Chi = P(15); break;
    case 5:
      g.Chi = P(15);
      // Blocks are handed out in the order in which the option-5 groups appear in the phase, the
      // first one taking block 0. Reordering the groups in the atom list therefore reassigns their
      // tensors.
      load_tls(s, g, s.tls_groups++);
      break;
    case 2: {
      // For a satellite the qualifier is the number of its main group, not the centre-of-mass
      // switch it is for the other options.
      const int reference = g.Qualifier;
      // Slot 16 packs two rows of the atom table in the same way as slot 6: 12.07 gives a1 = 12,
      // the atom the satellite is attached to, and a2 = 7, the second atom of the axis.
      int a1 = nint(P(16));
      int a2 = nint((P(16) - a1) * 100.0);
      bool found = false;
      // Counts the groups of the phase again by their atoms numbered 1, to verify that row a1
      // really lies in the group named by the qualifier. The walk starts from the last group of
      // the earlier phases because group numbers run across phases.
      int walk = Rbg_First_Group(s.phase);
      for (int i = 1; i <= s.Nat && !found; ++i) {
        const int r = s.Iat0 + i;
        std::string prefix;
        int number = 0;
        Split_Atom_Label(cm::Atoms(r).Atom, prefix, number);
        if (number == 1) ++walk;
        if (r == a1 && walk == reference) found = true;
      }
      if (!found) {
        run_messages::Put_Message(
            format_line("(a,i3,a)", " => The satellite group No", s.count, " has not a reference group"));
        run_messages::Put_Message("   or the reference group is not correct");
        stop(" Satellite group without ref. group");
      }
      // The record of the main group is read below and receives the masses of the satellite's
      // atoms, so it must have been opened earlier in the pass.
      if (reference >= s.count) stop("Put Main Group before its satellites");
      // a2 that names no atom of the run (a negative remainder, a number past
      // the table) is taken as 0: the axis comes from the reference group.
      if (a2 < 0 || a2 > run_dimensions::NATS) a2 = 0;
      g.Ref_Atom1 = a1;
      g.Ref_Atom2 = a2;
      g.Ref_Point1 = position(a1);
      for (int i = 1; i <= 3; ++i) P(11 + i) = g.Ref_Point1[i - 1];
      if (a2 != 0) {
        g.Ref_Point2 = position(a2);
        vec3<float> d{};
        // The axis points from a2 to a1. The difference is taken to Cartesian axes before its
        // angles are formed, since angles in the fractional axes of an oblique cell are not true
        // angles.
        for (int i = 0; i < 3; ++i) d[i] = g.Ref_Point1[i] - g.Ref_Point2[i];
        const vec3<double> dc = mul(s.C, to_double(d));
        float r = 0, theta = 0, phi = 0;
        m3::get_spheric_coord_sp({float(dc[0]), float(dc[1]), float(dc[2])}, r, theta, phi);
        P(7) = theta;
        P(8) = phi;
      } else {
        g.Ref_Point2 = g.Ref_Point1;
        // With no second atom the satellite takes over the axis direction of its main group and
        // keeps only its own Chi.
        P(7) = Rbg(reference).Theta;
        P(8) = Rbg(reference).Phi;
      }
      g.Chi = P(15);
      break;
    }
    case 3: {
      const vec3<float> C0{P(12), P(13), P(14)};
      float phi = 0, theta = 0, chi = 0;
      mat3<float> frame{};
      // Cleared first, because the flag is tested right after the call and an error left by an
      // earlier geometry call would stop the run here.
      latx_geometry::init_err_geom();
      latx_geometry::Euler_Frame_From_Atoms(position(row), {P(9), P(10), P(11)}, C0, s.C, phi, theta, chi, &frame);
      // The first atom, the point of slots 9 to 11 and the centre place the group only when they span a plane.
      if (latx_geometry::geom_error_flag)
        stop(format_line("(a,i3,a)", " => Group No", s.count,
                         ": its first atom, its reference point and its centre do not define a plane"));
      // The frame is kept in double for the rest of the group: internal_coordinates uses its
      // transpose to get the local coordinates, and run_setup uses it in place of g.R to place the
      // atoms again.
      for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) s.G(i, j) = frame(i, j);
      P(7) = theta;
      P(8) = phi;
      P(15) = chi;
      g.Chi = chi;
      // From the next set-up on the group is read as option 1: its angles now stand in slots 7, 8
      // and 15, and internal_coordinates leaves spherical coordinates in slots 9 to 11. The
      // conversion is thus done once, while g.Option stays 3 for the present pass.
      P(6) = P(6) < 0.0f ? -1.0f : 1.0f;
      s.option3 = true;
      break;
    }
    case 4:
      // Only the first row and, later, the number of atoms are recorded here. The coordinates come
      // from Zmatrix_Group_Positions, which Ensure_Rigid_Body_Setup calls after the pass.
      ++s.zmat_groups;
      ++s.zmat_position;
      if (s.zmat_position <= Max_Groups) {
        molecule_first_atom(s.zmat_position) = row;
        molecule_atom_count(s.zmat_position) = 0;
      }
      g.Chi = P(15);
      break;
    default:
      run_messages::Put_Message(format_line("(a,i3,a)", " => Group No", s.count, " unknown option"));
      stop(" abs(P6) must be equal to: 1, 2, 3, 4 OR 5");
  }
  // Read after the switch, because options 2 and 3 have just rewritten slots 7 and 8.
  // Build_Group_Matrices needs all three angles in the record.
  g.Theta = P(7);
  g.Phi = P(8);
  Build_Group_Matrices(g);
  g.Origin = std::abs(Q) == 2 ? g.Ref_Point1 : vec3<float>{P(12), P(13), P(14)};
}

// Internal coordinates as (r, theta, phi) and the local vector u of a group atom.
void internal_coordinates(Setup& s, const Rbg_Record& g, int row) {
  cm::Atom_Type& a = cm::Atoms(row);
  Rbg_Atom& at = Rbg_Atoms(row);
  latx::barray1<float>& P = a.Atom_Par;
  if (std::abs(g.Option) == 3) {
    const cm::Atom_Type& first = cm::Atoms(g.First_Atom);
    vec3<double> d{};
    // Takes the atom's position relative to the group's centre, held in slots 12 to 14 of the
    // first atom. C makes it Cartesian and the transpose of G, which is its inverse for a
    // rotation, brings it into the group's frame.
    for (int i = 1; i <= 3; ++i) d[i - 1] = P(i) - first.Atom_Par(11 + i);
    const vec3<double> v = mul(m3::transpose(s.G), mul(s.C, d));
    m3::get_spheric_coord_sp({float(v[0]), float(v[1]), float(v[2])}, at.Spherical[0], at.Spherical[1],
                             at.Spherical[2]);
    // On the first atom these slots held the reference point of the frame, so this may happen only
    // after open_group has read them.
    for (int i = 0; i < 3; ++i) P(9 + i) = at.Spherical[i];
    // The written values are spherical: the atom is read and listed as such from now on.
    a.Mag = 0;
    cm::Lsq_Atoms(row).Rb_Coord = 0;
    return;
  }
  // Slots 9 to 11 are spherical for 0, Cartesian for 1 and cylindrical for 2. They keep their own
  // type; only at.Spherical is brought to the common form that local_vector expects.
  switch (a.Mag) {
    case 0: at.Spherical = {P(9), P(10), P(11)}; break;
    case 1: m3::get_spheric_coord_sp({P(9), P(10), P(11)}, at.Spherical[0], at.Spherical[1], at.Spherical[2]); break;
    case 2: {
      vec3<float> c{};
      m3::get_cart_from_cylin_sp(P(9), P(10), P(11), c);
      m3::get_spheric_coord_sp(c, at.Spherical[0], at.Spherical[1], at.Spherical[2]);
      break;
    }
    default: {
      // KIND 3 belongs to Z-matrix groups; any other value names no coordinate
      // type, and the atom would sit at stale (or zero) coordinates.
      run_messages::Put_Message(format_line("(a,a,a,i3,a,i4,a)", " => Atom ", lsu::trim(a.Atom), " of group No",
                                            at.Group, ": KIND", a.Mag, " is not 0, 1 or 2"));
      stop(" KIND must be 0, 1 or 2 outside Z-matrix groups");
    }
  }
}

vec3<double> local_vector(const vec3<float>& sph) {
  // The angles are in radians, t measured from the local z axis and p from x towards y: (2, pi/2,
  // 0) gives (2, 0, 0).
  const double r = sph[0], t = sph[1], p = sph[2];
  return {r * std::sin(t) * std::cos(p), r * std::sin(t) * std::sin(p), r * std::cos(t)};
}

// Mass of the atom's element for a centre-of-mass group.
double atom_mass(int row) {
  float mass = 0.0f;
  int error = 0;
  const std::string& typ = cm::Atoms(row).Typ;
  // Only the first two characters of the type are looked up. An unknown element stops the run,
  // since a zero mass would shift the centre without notice.
  Atomic_Mass(typ.substr(0, 2), mass, error);
  if (error != 0) {
    run_messages::Put_Message(
        " => Undefined atom : " + lsu::fit_width(typ, 4) + " in centre of mass calculations");
    stop(" Problem with IPG=1 option");
  }
  return mass;
}

void add_to_centre(Rbg_Record& g, const vec3<double>& p, double m) {
  // Running weighted mean, so the centre is valid after each atom. A mass of 1 at x = 0 followed
  // by a mass of 2 at x = 3 gives (0 * 1 + 3 * 2) / 3 = 2. Centre must be updated before Mass_Sum,
  // which still has to be the old sum here.
  for (int i = 0; i < 3; ++i) g.Centre[i] = (g.Centre[i] * g.Mass_Sum + p[i] * m) / (g.Mass_Sum + m);
  g.Mass_Sum += m;
}

// U (Angstrom^2, Cartesian) to beta = 2 pi^2 O U O^T.
std::array<double, 6> beta_of_u(const std::array<double, 6>& U, const mat3<float>& O) {
  // Both the input and the result are in the order 11, 22, 33, 12, 13, 23. In a cubic cell of 10
  // Angstrom O is 0.1 on the diagonal, so U11 = 0.01 gives beta11 = 19.739 * 0.01 * 0.01 =
  // 0.00197.
  mat3<double> u{};
  u(1, 1) = U[0], u(2, 2) = U[1], u(3, 3) = U[2];
  u(1, 2) = u(2, 1) = U[3], u(1, 3) = u(3, 1) = U[4], u(2, 3) = u(3, 2) = U[5];
  mat3<double> o{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) o(i, j) = O(i, j);
  const mat3<double> b = m3::matmul(m3::matmul(o, u), m3::transpose(o));
  const double f = 2.0 * pi * pi;
  return {f * b(1, 1), f * b(2, 2), f * b(3, 3), f * b(1, 2), f * b(1, 3), f * b(2, 3)};
}

// The free atom's six values of slots 13-18 converted from U when slot 7 asks.
void convert_free_atom(Setup& s, int row) {
  latx::barray1<float>& P = cm::Atoms(row).Atom_Par;
  double sum = 0;
  for (int k = 13; k <= 18; ++k) sum += std::abs(P(k));
  // Atoms without anisotropic values are left alone, whatever slot 7 holds.
  if (sum < 1e-7) return;
  const int f = nint(P(7));
  if (f == 0) return;
  if (f != 1) {
    run_messages::Put_Message("Error in converting atomic temperature factors");
    stop("Parameter xl(iat,15) is 1 (Uij)");
  }
  const std::array<double, 6> beta = beta_of_u({P(13), P(14), P(15), P(16), P(17), P(18)}, s.O);
  for (int k = 0; k < 6; ++k) P(13 + k) = static_cast<float>(beta[k]);
  if (s.listing && P(8) < 0.0f) rigid_body_listing::List_Beta_Conversion(row);
  // Marks the values as beta. Without this the next cycle's set-up would convert them a second
  // time.
  P(7) = 0.0f;
}

void run_setup(Setup& s) {
  Rbg_Setup_Done(s.phase) = 1;
  if (s.Nat > Max_Phase_Atoms) {
    run_messages::Put_Message(format_line("(a,i5)", " Number of atoms greater than the maximum:", Max_Phase_Atoms));
    stop(format_line("(a,i5)", " Number of atoms greater than the maximum:", Max_Phase_Atoms));
  }
  const latx_crystal_metrics::Cell_Type& cell = cm::Cells.Phase_Cell(s.phase);
  s.C = cell.Cr_Orth_cel;
  s.O = cell.Orth_Cr_cel;
  // Continues the numbering where the previous phase ended. That entry is written at the end of
  // the previous phase's pass, and the sum over molecules_per_phase also needs the earlier phases,
  // so phases have to be set up in ascending order.
  s.count = Rbg_First_Group(s.phase);
  for (int k = 1; k < s.phase; ++k) s.zmat_position += molecules_per_phase(k);
  if (s.listing && !Rbg_Ort_Done && Rbg_Ort_Phase == 0) rigid_body_listing::Open_Ort_File(s.phase);

  int current = 0;  // the current group
  for (int i = 1; i <= s.Nat; ++i) {
    const int row = s.Iat0 + i;
    Rbg_Atom& at = Rbg_Atoms(row);
    at.TLS = false;
    at.Mass = 0;
    Split_Atom_Label(cm::Atoms(row).Atom, at.Prefix, at.Number);
    // A label without a number, or with number 0, is a free atom: it keeps its position and its
    // Cartesian coordinates are measured from the cell origin. The current group stays open, so a
    // free atom may stand between the atoms of a group.
    if (at.Number == 0) {
      at.Group = 0;
      at.Cartesian = mul(s.C, to_double(position(row)));
      convert_free_atom(s, row);
      continue;
    }
    // The number 1 starts a new group even when the prefix repeats: A1, A2, B1 gives two groups.
    // The second test opens a group for a phase whose first numbered atom has another number.
    if (at.Number == 1 || current == 0) {
      open_group(s, row);
      current = s.count;
    }
    at.Group = current;
    Rbg_Record& g = Rbg(current);
    if (at.Prefix != g.Prefix) {
      run_messages::Put_Message(" =>PB : Atoms in a group must have the same label  i.e, \"" + g.Prefix + "\"");
      stop("  Atoms in a group must have the same label");
    }
    const int option = std::abs(g.Option);
    if (option == 4) {
      if (s.zmat_position >= 1 && s.zmat_position <= Max_Groups) ++molecule_atom_count(s.zmat_position);
      continue;
    }
    internal_coordinates(s, g, row);
    const vec3<double> u = local_vector(at.Spherical);
    at.Local = u;
    // For group atoms this vector is relative to the group's origin, unlike that of free atoms;
    // place adds the origin in fractional coordinates.
    at.Cartesian = option == 3 ? mul(s.G, u) : mul(g.R, u);
    place(row, s.O, at.Cartesian, g.Origin);
    const bool satellite = option == 2;
    // The atoms of a satellite count towards the mass centre of its main group. The option test is
    // needed because the qualifier of a satellite is a group number, and a 1 there does not ask
    // for a centre.
    Rbg_Record& target = satellite ? Rbg(g.Qualifier) : g;
    if (target.Qualifier == 1 && std::abs(target.Option) != 2) {
      vec3<double> p = at.Cartesian;
      // The satellite's vector starts at the reference atom, whose own vector starts at the main
      // group's origin. Their sum is measured from the same origin as the main group's atoms.
      if (satellite)
        for (int k = 0; k < 3; ++k) p[k] += Rbg_Atoms(g.Ref_Atom1).Cartesian[k];
      at.Mass = atom_mass(row);
      add_to_centre(target, p, at.Mass);
    }
  }
  // With 3 groups in phase 1, the entry for phase 2 becomes 3 and its groups are numbered from 4.
  // The guard below keeps the last phase from writing past the table.
  Rbg_Phase_Groups(s.phase) = s.count - Rbg_First_Group(s.phase);
  if (s.phase < run_dimensions::NPHT) Rbg_First_Group(s.phase + 1) = s.count;
  Rbg_Count = s.count;
  molecules_per_phase(s.phase) = s.zmat_groups;

  // TLS displacements of the atoms of TLS groups and of their satellites.
  for (int i = 1; i <= s.Nat; ++i) {
    // A second loop is needed because the centre is final only when all atoms of the group and of
    // its satellites have been added, and the satellites come later in the list.
    const int row = s.Iat0 + i;
    Rbg_Atom& at = Rbg_Atoms(row);
    if (at.Group == 0) continue;
    const Rbg_Record& g = Rbg(at.Group);
    const bool satellite = std::abs(g.Option) == 2;
    const Rbg_Record& t = satellite ? Rbg(g.Qualifier) : g;
    if (!t.TLS || std::abs(t.Option) != 5) continue;
    vec3<double> r = at.Cartesian;
    if (satellite)
      for (int k = 0; k < 3; ++k) r[k] += Rbg_Atoms(g.Ref_Atom1).Cartesian[k];
    // Libration acts about the centre. If the group did not ask for a mass centre, nothing was
    // added to g.Centre in the first loop.
    for (int k = 0; k < 3; ++k) r[k] -= t.Centre[k];
    at.TLS = true;
    at.TLS_Position = r;
    at.Beta = beta_of_u(TLS_U(t, r), s.O);
  }
  if (s.listing) rigid_body_listing::List_Groups(s.pattern, s.phase, s.Nat, s.Iat0);
}

}  // namespace

void Reset_Rigid_Body_Groups() {
  Rbg.clear();
  Rbg_Atoms.clear();
  Rbg_Count = 0;
  Rbg_Setup_Done.fill(0);
  Rbg_First_Group.fill(0);
  Rbg_Phase_Groups.fill(0);
  molecules_per_phase.fill(0);
  molecule_first_atom.fill(0);
  molecule_atom_count.fill(0);
  // A value no cycle counter is expected to have, so that the next Ensure_Rigid_Body_Setup sees a
  // new cycle and clears the set-up flags.
  Rbg_Cycle_Stamp = -2147483647;
  Rbg_Ort_Done = false;
  // The unit number is derived from Rbg_Ort_Phase, so the file has to be closed before that is set
  // to 0.
  if (Rbg_Ort_Phase != 0) runtime_units::close(Ort_Unit_Base + Rbg_Ort_Phase);
  Rbg_Ort_Phase = 0;
  Rbg_Banner_Done = false;
}

void Set_Rigid_Body_Groups(int pattern, int phase, int Nat, int Iat0) {
  if (!Rbg_Banner_Done) {
    rigid_body_listing::Write_Banner();
    Rbg_Banner_Done = true;
  }
  Setup s{pattern, phase, Nat, Iat0, true};
  run_setup(s);
}

void Set_Rigid_Body_Groups_Value(int phase, int Nat, int Iat0) {
  // Pattern 1 supplies the slots of the TLS tensors here, and the false flag suppresses the
  // listings; the computation is otherwise that of the refinement set-up.
  Setup s{1, phase, Nat, Iat0, false};
  run_setup(s);
}

void Ensure_Rigid_Body_Setup(int pattern, int phase, int Nat, int Iat0, bool value_only) {
  const int cycle = cm::Job_Options.Cycle_Number;
  // A new cycle invalidates all phases at once, because the refined parameters may have changed.
  // Within a cycle each phase is set up by the first call only, and that call's value_only decides
  // whether listings are written.
  if (cycle != Rbg_Cycle_Stamp) {
    Rbg_Setup_Done.fill(0);
    Rbg_Cycle_Stamp = cycle;
  }
  if (Rbg_Setup_Done(phase) != 0) return;
  if (value_only)
    Set_Rigid_Body_Groups_Value(phase, Nat, Iat0);
  else
    Set_Rigid_Body_Groups(pattern, phase, Nat, Iat0);
  // Has to follow the set-up, which fills the first rows, atom counts and number of molecules of
  // the Z-matrix groups.
  if (molecules_per_phase(phase) != 0) rigid_molecules::Zmatrix_Group_Positions(phase);
}

void Split_Atom_Label(std::string_view label, std::string& prefix, int& number) {
  const std::string text = lsu::trim(std::string(label));
  // Splits at the first digit and reads only the digits that follow directly: "CA12" gives "CA"
  // and 12, "C1B2" gives "C " and 1, "ABC3" gives "AB" and 3. The prefix is padded to two
  // characters so that prefixes compare equal by plain string comparison.
  const std::size_t digit = text.find_first_of("0123456789");
  number = 0;
  if (digit == std::string::npos) {
    prefix = lsu::fit_width(text.substr(0, std::min<std::size_t>(2, text.size())), 2);
    return;
  }
  prefix = lsu::fit_width(text.substr(0, std::min<std::size_t>(digit, 2)), 2);
  for (std::size_t i = digit; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
    number = number * 10 + (text[i] - '0');
}

void Atomic_Mass(std::string_view symbol, float& mass, int& error) {
  // One-letter symbols are padded and lower case is raised, to match the table: "Fe" becomes "FE",
  // "C" becomes "C ". Fields are compared at even offsets only, so "IB" does not match across LI
  // and BE. On failure error is 1 and mass keeps the caller's value.
  std::string key = lsu::fit_width(std::string(symbol.substr(0, std::min<std::size_t>(2, symbol.size()))), 2);
  for (char& c : key)
    if (c != ' ' && static_cast<unsigned char>(c) > 96) c = static_cast<char>(c - 32);
  for (std::size_t i = 0; i < Masses.size(); ++i)
    if (Mass_Symbols.substr(2 * i, 2) == key) {
      mass = Masses[i];
      error = 0;
      return;
    }
  error = 1;
}

void Build_Group_Matrices(Rbg_Record& g) {
  const double ct = std::cos(g.Theta), st = std::sin(g.Theta);
  const double cp = std::cos(g.Phi), sp = std::sin(g.Phi);
  const double cc = std::cos(g.Chi), sc = std::sin(g.Chi);
  const auto rows = [](const std::array<double, 9>& v) {
    mat3<double> m{};
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) m(i, j) = v[3 * (i - 1) + (j - 1)];
    return m;
  };
  // M turns by Theta about y and then by Phi about z, so its third column is the direction (Theta,
  // Phi). R = M Rz(Chi) first turns the group about its own z axis and then points that axis along
  // this direction; zero angles give the identity.
  g.M = rows({cp * ct, -sp, cp * st, sp * ct, cp, sp * st, -st, 0, ct});
  g.Rz_Chi = rows({cc, -sc, 0, sc, cc, 0, 0, 0, 1});
  g.R = m3::matmul(g.M, g.Rz_Chi);
  // Element-by-element derivatives of M and Rz_Chi by their angles, per radian. A change in either
  // matrix above must be repeated here, or the refinement would follow wrong slopes.
  const mat3<double> dM_dTheta = rows({-cp * st, 0, cp * ct, -sp * st, 0, sp * ct, -ct, 0, -st});
  const mat3<double> dM_dPhi = rows({-sp * ct, -cp, -sp * st, cp * ct, -sp, cp * st, 0, 0, 0});
  const mat3<double> dRz = rows({-sc, -cc, 0, cc, -sc, 0, 0, 0, 0});
  g.dR_dTheta = m3::matmul(dM_dTheta, g.Rz_Chi);
  g.dR_dPhi = m3::matmul(dM_dPhi, g.Rz_Chi);
  g.dR_dChi = m3::matmul(g.M, dRz);
}

void Spherical_Atom_Derivatives(float theta, float phi, float chi, float r, float t, float p,
                                latx_math_3d::matrix<double, 3, 6>& out) {
  Rbg_Record g;
  g.Theta = theta, g.Phi = phi, g.Chi = chi;
  Build_Group_Matrices(g);
  const vec3<double> u = local_vector({r, t, p});
  const double st = std::sin(t), ct = std::cos(t), sp = std::sin(p), cp = std::cos(p);
  // Columns of the derivative of x = R u, in the order Theta, Phi, Chi, r, t, p: the first three
  // differentiate R, the others u. For an atom at r = 0 all but the r column vanish, so its angles
  // have no effect.
  const std::array<vec3<double>, 6> columns = {
      mul(g.dR_dTheta, u), mul(g.dR_dPhi, u), mul(g.dR_dChi, u), mul(g.R, vec3<double>{st * cp, st * sp, ct}),
      mul(g.R, vec3<double>{r * ct * cp, r * ct * sp, -r * st}), mul(g.R, vec3<double>{-r * st * sp, r * st * cp, 0})};
  for (int j = 0; j < 6; ++j)
    for (int i = 0; i < 3; ++i) out(i + 1, j + 1) = columns[j][i];
}

namespace {

// A = ((0, z, -y), (-z, 0, x), (y, -x, 0)) by rows.
mat3<double> tls_a(const vec3<double>& r) {
  // A w equals w x r, the displacement of a point at r under a small rotation w. The transpose
  // therefore gives r x k, as used in the derivatives below.
  mat3<double> A{};
  A(1, 2) = r[2], A(1, 3) = -r[1];
  A(2, 1) = -r[2], A(2, 3) = r[0];
  A(3, 1) = r[1], A(3, 2) = -r[0];
  return A;
}

mat3<double> symmetric(const std::array<double, 6>& v) {
  // Serves T and L, both stored in the order 11, 22, 33, 12, 13, 23.
  mat3<double> m{};
  m(1, 1) = v[0], m(2, 2) = v[1], m(3, 3) = v[2];
  m(1, 2) = m(2, 1) = v[3], m(1, 3) = m(3, 1) = v[4], m(2, 3) = m(3, 2) = v[5];
  return m;
}

// (row, column) of the S slots in order S11 S22 S33 S12 S13 S23 S21 S31 S32.
constexpr std::array<std::array<int, 2>, 9> S_Place = {
    {{1, 1}, {2, 2}, {3, 3}, {1, 2}, {1, 3}, {2, 3}, {2, 1}, {3, 1}, {3, 2}}};

}  // namespace

std::array<double, 6> TLS_U(const Rbg_Record& g, const vec3<double>& r) {
  // An atom moves by t + A w for translation t and libration w, and its mean square gives T + A L
  // A^T + A S + (A S)^T. The rows of S thus belong to libration and the columns to translation.
  // With only L33 = 0.01 and r = (2, 0, 0), U22 = 4 * 0.01 = 0.04.
  const mat3<double> A = tls_a(r), At = m3::transpose(A);
  mat3<double> S{};
  for (int k = 0; k < 9; ++k) S(S_Place[k][0], S_Place[k][1]) = g.S[k];
  const mat3<double> ALA = m3::matmul(m3::matmul(A, symmetric(g.L)), At);
  const mat3<double> AS = m3::matmul(A, S);
  const mat3<double> T = symmetric(g.T);
  mat3<double> U{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) U(i, j) = T(i, j) + ALA(i, j) + AS(i, j) + AS(j, i);
  return {U(1, 1), U(2, 2), U(3, 3), U(1, 2), U(1, 3), U(2, 3)};
}

void TLS_Exponent_Derivatives(const vec3<double>& h, const mat3<float>& O, const vec3<double>& r,
                              std::array<double, 21>& out) {
  // With k = O^T h the exponent -h^T beta h becomes -2 pi^2 k^T U k, so the tensors can stay in
  // Cartesian axes.
  vec3<double> k{};
  for (int j = 1; j <= 3; ++j) k[j - 1] = O(1, j) * h[0] + O(2, j) * h[1] + O(3, j) * h[2];
  const vec3<double> v = mul(m3::transpose(tls_a(r)), k);  // A^T k
  const double f = 2.0 * pi * pi;
  const std::array<std::array<int, 2>, 6> pairs = {{{0, 0}, {1, 1}, {2, 2}, {0, 1}, {0, 2}, {1, 2}}};
  for (int n = 0; n < 6; ++n) {
    const int i = pairs[n][0], j = pairs[n][1];
    // An off-diagonal element stands twice in the symmetric tensor, so its derivative is doubled.
    const double w = i == j ? f : 2.0 * f;
    out[n] = -w * k[i] * k[j];
    out[6 + n] = -w * v[i] * v[j];
  }
  for (int n = 0; n < 9; ++n) out[12 + n] = -2.0 * f * v[S_Place[n][0] - 1] * k[S_Place[n][1] - 1];
  // S22 = -(S11 + S33) is not free, so its slope is passed on to S11 and S33 with a minus sign. It
  // must be saved before its own element is cleared.
  const double d22 = out[13];
  out[12] -= d22;
  out[14] -= d22;
  out[13] = 0.0;
}

// E = -2 pi^2 (k^T T k + v^T L v + 2 v^T S k) with k = O^T h' and v = A^T k =
// r x k; v changes by dr x k, so dE/dr = -4 pi^2 k x (L v + S k).
void TLS_Exponent_Position_Derivatives(const vec3<double>& h, const mat3<float>& O, const Rbg_Record& g,
                                       const vec3<double>& r, vec3<double>& out) {
  vec3<double> k{};
  for (int j = 1; j <= 3; ++j) k[j - 1] = O(1, j) * h[0] + O(2, j) * h[1] + O(3, j) * h[2];
  const vec3<double> v = mul(m3::transpose(tls_a(r)), k);
  // g.S must already hold the constrained S22, as load_tls leaves it. T does not depend on the
  // position and does not enter.
  mat3<double> S{};
  for (int n = 0; n < 9; ++n) S(S_Place[n][0], S_Place[n][1]) = g.S[n];
  const vec3<double> Lv = mul(symmetric(g.L), v), Sk = mul(S, k);
  const vec3<double> w{Lv[0] + Sk[0], Lv[1] + Sk[1], Lv[2] + Sk[2]};
  const double f = -4.0 * pi * pi;
  // The result is per unit of Cartesian r, not per fractional coordinate.
  out = {f * (k[1] * w[2] - k[2] * w[1]), f * (k[2] * w[0] - k[0] * w[2]), f * (k[0] * w[1] - k[1] * w[0])};
}

}  // namespace rigid_body_groups
