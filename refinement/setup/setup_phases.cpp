// Phase set-up: the job of every phase in every pattern, the symmetry report,
// the atom pass (site multiplicities, occupations, covalent radii, site
// symmetry), the atom listing, and the mass and density of the phase.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "latx_atomic_tables.h"
#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"
#include "control_reader.h"
#include "latx_magnetic_groups.h"
#include "latx_math_general.h"
#include "latx_powderprofiles_finger.h"
#include "run_dimensions.h"
#include "run_files.h"
#include "runtime_iostat.h"
#include "scattering_species.h"
#include "setup_internal.h"
#include "work_arrays.h"

namespace run_setup {

using namespace detail;
namespace rd = run_dimensions;
namespace sym = latx_crystallographic_symmetry;

namespace {

// Only the absolute value of Jbt counts here, because the sign selects the spherical variant of
// the same magnetic types (Jbt = -1 and -10 both pass). operator_list relies on this test to
// decide whether magnetic matrices and the centre of symmetry are listed, so a new magnetic type
// has to be added here as well.
bool magnetic_type(int jbt) {
  const int a = std::abs(jbt);
  return a == 1 || a == 5 || a == 10 || a == 15;
}

std::string phase_line(std::string_view text, int ph) { return with_number(text, ph); }

// Works through a series of independent tests, so one phase can get several headings: a layered
// phase with Jbt = 0 gets both the crystal-structure line and the layer line. It only writes text
// and changes no phase data. Phase_Jobs calls it for each pattern that contains the phase, so the
// text is repeated per pattern.
void structural_model(int ph) {
  const cm::Phase_Type& p = cm::Phases(ph);
  // The listing already stands under the heading of the phase, so its text goes out as it is,
  // while the summary text gets the phase number appended.
  const auto lines = [&](std::string_view listing, std::string_view summary) {
    out(listing);
    sum(phase_line(summary, ph));
  };
  if (p.Jbt == 0) lines(" => Crystal Structure Refinement", " => Crystal Structure Refinement for phase:");
  if (p.Layer_Type >= 1 && p.Layer_Type <= 3) {
    static const char* axes[] = {"a: x", "b: y", "c: z"};
    // Layer_Type runs from 1 to 3 and the array from 0, hence the subtraction: Layer_Type 3 picks
    // "c: z". The range test above keeps the index inside the array.
    const std::string text = std::string(" => Layered structure along ") + axes[p.Layer_Type - 1] +
                             "-coordinates in Angstroms trasformed to fractional ";
    lines(text, text + "for phase:");
  }
  if (std::abs(p.Jbt) == 4) {
    lines(" => Structural model: Rigid-Body refinement", " => Rigid-Body refinement for phase:");
    out("");
    out("");
    out(format_line("(a,i2)", " ==>  Rigid Body constraints for phase ", ph));
    out("==>   General Rigid-Body-constraints/TLS Subroutine for Rietveld Refinements   <==");
    out("     Rigid-body and TLS constraints written for this program by its developers");
    out("                 See Quarvel Manual for more informations");
    out("                 =========================================");
    out("");
  }
  if (std::abs(p.Jbt) == 6)
    lines(" => Structural model: Structure refinement in terms of amplitudes of symmetry modes",
          " => Structure refinement in terms of amplitudes of symmetry modes for phase:");
  if (p.Jbt == 1) lines(" => Magnetic Structure Refinement", " => Magnetic Structure Refinement for phase:");
  if (p.Jbt == -1)
    lines(" => Magnetic Structure Refinement (Spherical)", " => Magnetic Structure Refinement (Spherical) for phase:");
  if (std::abs(p.Jbt) == 10 || std::abs(p.Jbt) == 15) {
    // The extra line marks |Jbt| = 15, which otherwise shares the heading of |Jbt| = 10. The sign
    // then picks the spherical or the plain wording for both.
    if (std::abs(p.Jbt) == 15) out(" => Modulated structure description");
    const std::string text = p.Jbt < 0 ? " => Crystal+Magnetic(Spherical) Structure or Magnetic Form-Factor Refinement"
                                       : " => Crystal+Magnetic Structure or Magnetic Form-Factor Refinement";
    lines(text, text + " for phase:");
  }
  if (p.Hel == 1) {
    both(" => Fourier coefficients: S=1/2 (m1 u+ i m2 v), with u.v=0");
    out("    ( -> M3(imag) or Phi(imag) is calculated to satisfy u.v=0 )");
  } else if (p.Hel == 2) {
    out(" => Multi Helical structure described in real space");
    out("    Parameters/atom: Mr, Mi, Chi, Phi, Theta, Phase (Chi & Phase should not be refined simultaneously)");
    out("    Fourier coefficients: Sk=1/2 (Mr u + i Mi v) exp{-2pii Phase}");
    out("    The angles Chi,Phi,Theta correspond to the orientation of the orthonormal frame (u,v,w)");
    out("    The moment amplitudes Mr and Mi should be equal for a circular enveloppe helix");
    sum(" => Multi Helical structure described in real space: Mr, Mi, Chi, Phi, Theta, Phase ");
  }
  if (std::abs(p.Jbt) == 5) {
    lines(" => Magnetic model provided by user", " => Magnetic model provided by user for phase:");
    out(format_line("(a,i3)", " ==> Comments on Magnetic Refinement of phase:", ph));
    for (const char* text :
         {"    Magnetic structure factor calculated for a conical", "    structure following the reference:", "",
          "    the conical model of the literature of magnetic neutron diffraction", "",
          "  -> P6 is the magnetic moment of the atom (in Bohr magnetons)",
          "  -> P7 is the half-angle cone of the atom (degrees)", "  -> P8 is the magnetic phase of the atom ",
          "  -> P9    of the first atom correspond to Phi", "  -> P10   of the first atom correspond to Theta",
          "  -> P9 and P10 of the other atoms, P11 and P13 to P15 are not used",
          "  (Phi,Theta) are the spherical angles(degrees) of the cone axis", "",
          "   It is recommended to generate the reflections using L-1 as ",
          "   Space group symbol and use for conical structures the value",
          "   IRF=0 (Generates satellites+ fundamentals). For a pure helix", "   IFR=-1 (only satellites are generated)",
          "   L=P,A,B,C,F,I,R is the lattice type -> Primitive or Centered)", "   ", ""})
      out(text);
  }
  // the time-reversal signs that a magnetic phase given by its crystal group's symbol reads
  if ((std::abs(p.Jbt) == 10 || std::abs(p.Jbt) == 15) && p.Isy == 0 && p.Mag_Symbol_Flag == 1)
    out(" => Time reversal operations used to describe magnetic symmetry");
}

// The domain list of a phase's magnetic-domain set; with translations each
// matrix row carries the matching component of the domain's translation.
void domain_list(const cm::Mag_Domain_Type& d, int u, bool translations) {
  // N_Dom is cut to Max_Domains before it serves as an index. A chiral set has two populations and
  // two codes per domain, the second pair for the chirality domain, and a plain set has only the
  // first of each.
  for (int k = 1; k <= std::min(d.N_Dom, rd::Max_Domains); ++k) {
    if (d.Chiral)
      put_on(u, format_line("(a,i2,a,2f12.4,a,2f12.4)", "      Matrix of Magnetic Domain #:", k, " -> Populations: ",
                            d.Pop(1, k), d.Pop(2, k), "  Codes:", d.Pop_Code(1, k), d.Pop_Code(2, k)));
    else
      put_on(u, format_line("(a,i2,a,f12.4,a,f12.4)", "      Matrix of Magnetic Domain #:", k, " -> Population: ",
                            d.Pop(1, k), "  Code:", d.Pop_Code(1, k)));
    for (int i = 1; i <= 3; ++i) {
      std::string row = format_line("(20x,3i4)", d.Dom_Rot(i, 1, k), d.Dom_Rot(i, 2, k), d.Dom_Rot(i, 3, k));
      if (translations) row += format_line("(f8.4)", d.Dom_Tr(i, k));
      put_on(u, row);
    }
  }
}

// The magnetic domains of phase ph in pattern ip; for Hkl 10 the file of the
// domain contributions is created on its unit, left open for the first cycle.
void magnetic_domains(int ph, int ip) {
  const cm::Phase_Type& p = cm::Phases(ph);
  // Dom_Set counts from 1, so 0 or a number beyond the table means that the phase has no domain
  // set, and nothing is written or opened.
  if (p.Dom_Set < 1 || p.Dom_Set > rd::Max_Dom_Sets) return;
  const cm::Mag_Domain_Type& d = cm::Mag_Domains(p.Dom_Set);
  both(phase_line(" => Magnetic Domains read for phase:", ph));
  if (d.Chiral) out("    Chirality domains are included for this phase");
  domain_list(d, Listing_Unit, false);
  if (cm::Patterns(ip).Hkl != 10) return;
  const std::string name = lsu::trim(run_files::Data_File_Name(ip)) + "_mdom.hkl";
  // The unit is shared by all phases and patterns and stays open when this function returns, so it
  // is closed first in case an earlier call left it in use.
  runtime_units::close(Domain_Unit);
  runtime_units::open_options options;
  options.status = "replace";
  options.action = "readwrite";
  // A file that cannot be opened ends the run here, before any line is put on the unit.
  if (runtime_units::open(Domain_Unit, name, options) != runtime_iostat::iostat_ok)
    stop(" => Error opening the file of magnetic-domain contributions: " + name);
  const auto put = [](std::string_view line) { put_on(Domain_Unit, line); };
  put(phase_line(" => Contributions to the square of Magnetic interaction vector of Magnetic Domains for phase:", ph));
  put(" => Calculations displayed only for the first cycle");
  if (d.Chiral) put("  => Chirality domains are included for this phase");
  domain_list(d, Domain_Unit, d.Full_Op);
  put("   ");
  const std::string rule = "  =====================================================================================";
  put(rule);
  put(d.Chiral ? "  = h      k      l      F2mag      F2-for each domain + F2-for each chirality domain ="
               : "  = h      k      l      F2mag                  F2-for each domain                    =");
  put(rule);
  // The 31 blanks stand over the index and F2mag columns. Each label after them is 10 columns
  // wide, so the second domain label starts at column 42. For a chiral set the Ch labels follow
  // after all the D labels and not in pairs with them.
  std::string labels(31, ' ');
  const int n = std::min(d.N_Dom, rd::Max_Domains);
  for (int k = 1; k <= n; ++k) labels += format_line("(a,i2)", "      D:", k);
  if (d.Chiral)
    for (int k = 1; k <= n; ++k) labels += format_line("(a,i2)", "     Ch:", k);
  put(lsu::trim(labels));
}

// The moment form of a magnetic matrix code, or with D for its displacement
// form: 13 significant columns in cubic numbering, 19 in hexagonal.
std::string matrix_form(int m, bool hexagonal, char symbol) {
  // The form table holds the cubic codes first, 1 to 24 for positive codes and 25 to 48 for
  // negative ones, so code -1 reads entry 25. This cubic entry is the default that the hexagonal
  // rule below replaces.
  int entry = m > 0 ? m : std::abs(m) + 24;
  // The hexagonal forms follow the 48 cubic ones: code 25 gives 48 + 1 = 49 and code -25 gives 48
  // + 13 = 61. Smaller codes keep their cubic entry even in a hexagonal phase.
  if (hexagonal && std::abs(m) >= 24) entry = 48 + (m > 0 ? m - 24 : std::abs(m) - 12);
  // An entry outside the table gives 19 blanks instead of an access beyond its bounds, so the line
  // is still written, without a matrix form.
  std::string form =
      entry >= 1 && entry <= sym::Moment_Forms.extent(1) ? sym::Moment_Forms(entry) : std::string(19, ' ');
  std::replace(form.begin(), form.end(), 'M', symbol);
  return hexagonal ? form : form.substr(0, 13);
}

// The basis vectors of operator i for each representation of the phase, six to a line.
void basis_vectors(int ph, int u, int i, bool complex) {
  const cm::Phase_Type& p = cm::Phases(ph);
  // The representations of all phases stand in one table, one phase after the other, so the start
  // for this phase is the sum of |Ireps| over the phases before it. With Ireps of 2 and -1 in
  // phases 1 and 2, the first representation of phase 3 is number 4. The absolute value is needed
  // because a negative Ireps only marks complex basis vectors.
  int first = 0;
  for (int q = 1; q < ph; ++q) first += std::abs(cm::Phases(q).Ireps);
  const int nbas = std::min(p.N_Bas, cm::Max_Basis_Functions);
  for (int r = 1; r <= std::abs(p.Ireps); ++r) {
    const int irrep = first + r;
    if (irrep > cm::Max_Irreps) break;
    // The real parts of a representation are written first and the imaginary ones after them. The
    // second turn is left at once when the phase has real vectors only.
    for (const bool imaginary : {false, true}) {
      if (imaginary && !complex) break;
      std::string line = imaginary ? "   Basis Vectors (Imag) : " : "   Basis Vectors (Real) : ";
      for (int j = 1; j <= nbas; ++j) {
        // The line is flushed before the vectors 7, 13 and so on are added, never after the last
        // one, so no empty continuation is written. The 26 blanks are the width of the label,
        // which keeps continued vectors under the first ones.
        if (j > 1 && (j - 1) % 6 == 0) {
          put_on(u, line);
          line = std::string(26, ' ');
        }
        const latx_math_3d::vec3<float>& b =
            imaginary ? cm::Irrep_Basis.Bas_Imag(j, irrep, i) : cm::Irrep_Basis.Bas_Real(j, irrep, i);
        line += format_line("(a,3f8.4,a)", "(", b[0], b[1], b[2], ") ");
      }
      put_on(u, line);
    }
  }
}

// The operator lines of a phase whose symmetry is listed operator by operator.
void operator_list(int ph, int u, bool hexagonal) {
  const cm::Phase_Type& p = cm::Phases(ph);
  const bool magnetic = magnetic_type(p.Jbt);
  // A magnetic phase with Isy = -2 describes its moments by basis functions. Its operators are
  // then followed by basis vectors in place of matrices, and a negative Ireps adds the imaginary
  // parts.
  const bool basis = magnetic && p.Isy == -2;
  const bool complex = basis && p.Ireps < 0;
  for (int i = 1; i <= std::min(p.Nsym, cm::Max_Sym_Ops); ++i) {
    const int c = p.Sym_Rot_Index(i);
    // Turns the stored rotation code into a number of the operator name table. In the cubic table
    // code 5 stays 5 and -5 becomes 29; in the hexagonal one code 25 becomes 1 and -25 becomes 13.
    // The tables have 48 and 24 names, which the next test checks.
    const int it = hexagonal ? (c > 0 ? c - 24 : std::abs(c) - 12) : (c > 0 ? c : std::abs(c) + 24);
    // A code outside the table leaves out only the operator line. The magnetic matrices or basis
    // vectors of that operator are still listed below.
    if (it >= 1 && it <= (hexagonal ? 24 : 48)) {
      const sym::Operator_Name_Type& name = hexagonal ? sym::Hexagonal_Operator_Names(it) : sym::Cubic_Operator_Names(it);
      // Both branches fill a field of 14 characters, as the a14 of the format expects. The cubic
      // form takes 4 blanks and the first 10 characters of the name, the hexagonal one may use the
      // whole width.
      std::string rotation(14, ' ');
      lsu::assign_text(rotation, name.Coordinate_Form);
      if (!hexagonal) rotation = std::string(4, ' ') + name.Coordinate_Form.substr(0, 10);
      put_on(u, format_line("(i4,a,i2,a,a14,a,a14,a,3f8.4,a)", i, ": (", it, ") ", name.Element_Symbol, " --> ",
                            rotation, " + {", p.Sym_Transl(1, i), p.Sym_Transl(2, i), p.Sym_Transl(3, i), "}"));
    }
    if (basis) {
      basis_vectors(ph, u, i, complex);
      continue;
    }
    if (!magnetic) continue;
    // Only |Jbt| = 15 has displacement matrices. They are written with the letter D and their own
    // phases, ahead of the magnetic matrices of the same operator.
    if (std::abs(p.Jbt) == 15)
      for (int k = 1; k <= std::min(p.DepMat, cm::Max_Mag_Matrices); ++k)
        put_on(u, format_line("(4x,a,i2,a,a,a,f12.4)", "  (", k, "): ", matrix_form(p.Dep_Rot(k, i), hexagonal, 'D'),
                              " DPhas: ", p.Dep_Phase(k, i)));
    for (int k = 1; k <= std::min(p.MagMat, cm::Max_Mag_Matrices); ++k)
      put_on(u, format_line("(4x,a,i2,a,a,a,f12.4)", "  (", k, "): ", matrix_form(p.Mag_Rot(k, i), hexagonal, 'M'),
                            " MPhas: ", p.Mag_Phase(k, i)));
  }
  if (basis) {
    put_on(u, "");
    put_on(u, " => Real(0)-Imaginary(1) indicators of basis functions coefficients");
    std::string line = "    ";
    const int nbas = std::min(p.N_Bas, cm::Max_Basis_Functions);
    for (int j = 1; j <= nbas; ++j) {
      line += format_line("(a,i1,a,i1,a)", "  C", j, ":", p.Real_Imag(j), hexagonal ? "  " : ",");
      // The test j < nbas keeps a list that ends on a multiple of nine from being followed by an
      // empty line: 9 coefficients make one line, 10 make two.
      if (j % 9 == 0 && j < nbas) {
        put_on(u, line);
        line.clear();
      }
    }
    put_on(u, line);
  }
  if (magnetic) {
    // The slot after the last operator holds the sign for the centre of symmetry, so it is read at
    // Nsym + 1, bounded by the size of the table. Values other than -1 and 1 say nothing about the
    // centre, and no line is written.
    const int t = p.Time_Rev(std::min(p.Nsym + 1, cm::Max_Sym_Ops + 1));
    if (t == -1 || t == 1) {
      put_on(u, "");
      put_on(u, t == -1 ? " => The magnetic structure is non-centrosymmetric" : " => The magnetic structure is centrosymmetric");
      put_on(u, "");
    }
  }
}

// The site-symmetry report of atom k of phase ph to the symmetry file.
// The position of an atom in fractions of the cell: a layered phase gives its
// coordinate along the layer axis in angstroms until the set-up divides it by
// the cell length, after the atom listing.
latx_math_3d::vec3<float> fractional_position(int ph, const cm::Atom_Type& a) {
  // Works on a copy, so the atom itself keeps its angstroms for the listing. For Layer_Type 3, a z
  // of 7.5 in a cell with c = 15 comes back as 0.5. A phase whose cell is not set, or has a length
  // of 0, gets its coordinates back unchanged, as does a rigid-body phase.
  const cm::Phase_Type& p = cm::Phases(ph);
  latx_math_3d::vec3<float> x{a.Atom_Par(1), a.Atom_Par(2), a.Atom_Par(3)};
  if (p.Layer_Type >= 1 && p.Layer_Type <= 3 && std::abs(p.Jbt) != 4 && cm::Cells.Phase_Cell_Set(ph)) {
    const float length = cm::Cells.Phase_Cell(ph).lengths[p.Layer_Type - 1];
    if (length > 0.0f) x[p.Layer_Type - 1] /= length;
  }
  return x;
}

// Writes the site symmetry and the complete orbit of atom k to the symmetry file. It prints
// Mult(k) without calculating it, so Phase_Data has to fill that value first, and Phase_Data calls
// it only when the symmetry file is open.
void site_symmetry(int ph, int k) {
  const cm::Phase_Type& p = cm::Phases(ph);
  const cm::Atom_Type& a = cm::Atoms(k);
  const sym::Space_Group_Type& g = p.Space_Group;
  const latx_math_3d::vec3<float> x = fractional_position(ph, a);
  latx_math_3d::vec3<float> xr = x;
  // Brings the coordinate into the range from 0 up to 1 for the orbit and stabiliser searches:
  // -0.25 becomes 9.75 and then 0.75. The shift by 10 covers coordinates down to -10. The heading
  // of the report still shows the position as it was given.
  for (float& c : xr) c = (c + 10.0f) - std::trunc(c + 10.0f);
  int n = 0, s = 0;
  latx::barray2<float> orbit, translations;
  latx::barray1<int> generators, stabiliser;
  sym::get_orbit(xr, g, n, orbit, &generators);
  sym::get_stabilizer(xr, g, s, stabiliser, translations);
  const auto put = [](std::string_view line) { put_on(Symmetry_Unit, line); };
  put("");
  put(format_line("(a,a6,a,3f10.5,a,i3)", "  -> Information on Atom: ", a.Atom, " at position: ", x[0], x[1], x[2],
                  "  Multiplicity: ", Mult(k)));
  // The stabiliser contains the identity, so a count of 1 means a general position. The listing of
  // operators below starts at 2 for the same reason.
  if (s < 2) {
    put("     The above atom is in a general position (no constraints in atom positions)");
  } else {
    put("     List of symmetry operators and symmetry elements of the site point group:");
    for (int i = 2; i <= s; ++i) {
      const sym::Sym_Oper_Type& op = g.SymOp(stabiliser(i));
      latx_math_3d::vec3<float> t = op.Transl;
      // The operator fixes the atom only together with the lattice translation found for it, so
      // both are added before the symbol is derived. Without the added part the symmetry element
      // would be reported at a place that does not pass through the atom.
      for (int c = 0; c < 3; ++c) t[c] += translations(c + 1, i);
      std::string text, symbol;
      sym::get_symsymbi(op.Rot_Mat, t, text);
      sym::symmetry_symbol_xyz(text, symbol);
      std::string line = format_line("(a,i2,a)", "     Operator ", i, ": ");
      line.resize(19, ' ');
      line += lsu::trim(text);
      if (line.size() < 49) line.resize(49, ' ');
      put(line + lsu::trim(symbol));
    }
    if (cm::Job_Options.Aut) {
      put(format_line("(a,3f10.4)", "     Codes for atom coordinates  (Automatic Constraints):", a.Atom_Code(1),
                      a.Atom_Code(2), a.Atom_Code(3)));
      put(format_line("(a,6f10.4)", "     Codes for anisotropic betas (Automatic Constraints):", a.Atom_Code(13),
                      a.Atom_Code(14), a.Atom_Code(15), a.Atom_Code(16), a.Atom_Code(17), a.Atom_Code(18)));
    }
  }
  put("");
  put("     --> Complete orbit of the atom: " + lsu::trim(a.Atom));
  put("");
  for (int i = 1; i <= n; ++i) {
    std::string line = "         " + lsu::trim(a.Atom) + format_line("(a,i3,a)", "(", i, ")");
    line.resize(std::max<std::size_t>(line.size(), 19), ' ');
    line += format_line("(3f9.5)", orbit(1, i), orbit(2, i), orbit(3, i)) + "    ";
    // The generator list may be unallocated or shorter than the orbit. The operator number is then
    // 0, and the position is written without the symbol of the operator that makes it.
    const int op = generators.allocated() && i <= generators.extent(1) ? generators(i) : 0;
    if (op >= 1 && op <= g.Multiplicity) line += lsu::trim(g.SymopSymb(op));
    put(lsu::trim(line));
  }
}

// A labelled row of the values (or the codes) of count slots from first.
std::string slot_row(std::string_view label, const latx::barray1<float>& table, int first, int count,
                     std::string_view descriptor) {
  // The 17 blanks put the label under the columns left free by the atom's name and type. The count
  // includes the first slot: first = 13 with count = 6 writes slots 13 to 18.
  std::string row = std::string(17, ' ') + std::string(label);
  for (int s = first; s < first + count; ++s) row += format_line(descriptor, table(s));
  return row;
}

// The form-factor rows of an atom, each with its codes, from slot 19 on.
void form_factor_rows(const cm::Atom_Type& a, int rows) {
  // Each row takes seven slots, values first and then their codes: row 0 covers slots 19 to 25 and
  // row 1 slots 26 to 32. Five rows, as for a MULT atom, reach slot 53.
  for (int row = 0; row < rows; ++row) {
    out(slot_row("Formf: ", a.Atom_Par, 19 + 7 * row, 7, "(f10.5)"));
    out(slot_row("Codes: ", a.Atom_Code, 19 + 7 * row, 7, "(f10.5)"));
  }
}

// The harmonic set of a SASH atom (its record numbered by Spc).
void sash_lines(const cm::Atom_Type& a) {
  const cm::Form_Factor_Type& ff = cm::Form_Factors;
  // Spc serves as a record number that counts from 1. A number without a record ends the report
  // quietly, since the atom's own rows are already written.
  if (a.Spc < 1 || a.Spc > ff.Sash_Count) return;
  const cm::Sash_Record_Type& r = ff.Sash(a.Spc);
  const std::string kind = lsu::trim(r.kind);
  out("  Symmetry Adapted Spherical Harmonics: " + kind +
      format_line("(a,i3)", "   Number of coefficients: ", r.N_Terms));
  out("  Transformation matrix to local cartesian axes: ");
  for (int i = 1; i <= 3; ++i)
    out(std::string(15, ' ') + format_line("(3f10.4)", r.frame(i, 1), r.frame(i, 2), r.frame(i, 3)));
  // The kind needs only to begin with ylm, while klj has to match exactly. A ylm term has three
  // indices and a klj term two; for other kinds the list of indices is left out.
  const bool ylm = kind.rfind("ylm", 0) == 0;
  if (!ylm && kind != "klj") return;
  const int per = ylm ? 3 : 2;
  std::string line = ylm ? "  Indices of ylmp (l,m,p): " : "  Indices of Klj (l,j): ";
  const std::size_t indent = line.size();
  for (int j = 1; j <= std::min(r.N_Terms, 12); ++j) {
    if (j > 1 && (j - 1) % 12 == 0) {
      out(line);
      line = std::string(indent, ' ');
    }
    for (int i = 1; i <= per; ++i) line += format_line("(i3)", r.terms(i, j));
    line += "  ";
  }
  out(line);
}

// The scattering-density description of an orbital or multipolar atom and its local frame.
void orbital_lines(const cm::Atom_Type& a) {
  const cm::Form_Factor_Type& ff = cm::Form_Factors;
  // The first four letters of the type select the description. The caller does not need to test
  // for an orbital atom, because a type without an entry returns before anything is written.
  const std::string typ = a.Typ.substr(0, 4);
  struct Description {
    const char* type;
    const char* density;
    const char* count;
    std::vector<const char*> names;
    const char* model;
    int integers;
  };
  static const Description descriptions[] = {
      {"MULT", "  Scattering density approximated by multipolar development ", "  List of 32 coefficients read:",
       {"     A(00+), Zed(s1), B(00+), Zed(s2), A(11+), A(11-), A(10+)",
        "     Zed(1), A(22-), A(21-), A(20+), A(21+), A(22+), Zed(2)",
        "     A(33-), A(32-), A(31-), A(30+), A(31+), A(32+), A(33+)",
        "     Zed(3), A(44-), A(43-), A(42-), A(41-), A(40+), A(41+)", "     A(42+), A(43+), A(44+), Zed(4)"},
       "  Exponents of Slater Functions (ns1,ns2,n1,n2,n3,n4):", 6},
      {"DIPO", "  Scattering density from a p-orbital (l=1) ", "  List of 6+1 coefficients read:",
       {"     Occ, A(11+), A(11-), Phi(11-), A(10+), Phi(10+), Zeff"}, "  Radial Model (n):", 1},
      {"QUAD", "  Scattering density from a d-orbital (l=2) ", "  List of 10+1 coefficients read:",
       {"     Occ, A(22+), A(22-), Phi(22-), A(21+), Phi(21+), A(21-)", "     Phi(21-), A(20+), Phi(20+), Zeff"},
       "  Radial Model (n):", 1},
      {"HXAP", "  Scattering density from a f-orbital (l=3) ", "  List of 14+1 coefficients read:",
       {"     Occ, A(33+), A(33-), Phi(33-), A(32+), Phi(32+), A(32-)",
        "     Phi(32-), A(31+), Phi(31+), A(31-), Phi(31-), A(30+), Phi(30+)", "     Zeff"},
       "  Radial Model (n):", 1},
      {"DISP", "  Scattering density from a hybrid sp-orbital ", "  List of 8+1 coefficients read:",
       {"     Occ, A(11+), A(11-), Phi(11-), A(10+), Phi(10+), A(00+)", "     Phi(00+), Zeff(p), Zeff(s)"},
       "  Radial Model (np, ns):", 2},
  };
  const Description* d = nullptr;
  for (const Description& candidate : descriptions)
    if (typ == candidate.type) d = &candidate;
  if (!d) return;
  // A null pointer stands for an atom whose Spc has no record. The names of the coefficients are
  // still listed, the radial integers are written as 0 and the local frame is left out.
  const cm::Orbital_Record_Type* r = a.Spc >= 1 && a.Spc <= ff.Orbital_Count ? &ff.Orbital(a.Spc) : nullptr;
  out(d->density);
  out(d->count);
  for (const char* name : d->names) out(name);
  std::string model = d->model;
  for (int i = 0; i < d->integers; ++i) model += format_line("(i3)", r ? r->Orb_Ints[static_cast<std::size_t>(i)] : 0);
  out(model);
  if (!r) return;
  if (r->Local_Frame_By_Atoms) {
    out("  Local cartesian axes obtained from the following info: ");
    out("   -> V1 V2  Atoms 1->4 : " + lsu::trim(r->Local_Frame_Text));
  } else {
    out("  Rotation to local cartesian axes: ");
    out(std::string(15, ' ') + format_line("(a,f8.4,a,3f8.4)", " -> Angle: ", r->Local_Angle, "    -> Axis: ",
                                           r->Local_Axis[0], r->Local_Axis[1], r->Local_Axis[2]));
  }
}

// An atom of a rigid-body phase: a group atom (Vek non-zero) with its angles
// in 10.3, any other atom with every value in 10.5.
void rigid_atom_lines(int k) {
  const cm::Atom_Type& a = cm::Atoms(k);
  // Vek different from 0 marks an atom of a rigid group. Its slots 7, 8, 10, 11, 15 and 16 are
  // then written with three decimals, as they can hold angles. The four rows are built side by
  // side and put out at the end, values above their codes.
  const bool group = a.Vek != 0;
  // (the blanks after the species are added here: a format's trailing blanks end no record)
  std::string v = format_line("(1x,a6,1x,a4)", a.Atom, a.Typ) + std::string(12, ' '), c, v2, c2;
  for (int s = 1; s <= 8; ++s) v += format_line(group && s >= 7 ? "(f10.3)" : "(f10.5)", a.Atom_Par(s));
  v += format_line("(2i5)", a.Spc, Mult(k));
  for (int s = 1; s <= 8; ++s) c += format_line("(f10.2)", a.Atom_Code(s));
  for (int s = 9; s <= 16; ++s)
    v2 += format_line(group && (s == 10 || s == 11 || s >= 15) ? "(f10.3)" : "(f10.5)", a.Atom_Par(s));
  for (int s = 9; s <= 15; ++s) c2 += format_line("(f10.2)", a.Atom_Code(s));
  out(v);
  out(std::string(17, ' ') + "Codes: " + c);
  out(std::string(17, ' ') + " P9--> " + v2);
  out(std::string(17, ' ') + "Codes: " + c2);
}

// An atom of a nuclear-and-magnetic phase (|Jbt| = 10) or of a modulated one (|Jbt| = 15).
void mixed_atom_lines(int k, bool modulated) {
  const cm::Atom_Type& a = cm::Atoms(k);
  // Nki comes from the input, so it is held between 0 and the number of waves that the tables have
  // room for. The limited value is both printed and used for the loop over the waves.
  const int waves = std::clamp(a.Nki, 0, cm::Max_Mod_Waves);
  out(modulated ? format_line("(1x,a6,1x,a4,i4,i2,5f10.5,2i4,i5)", a.Atom, a.Typ, a.Mag, a.Vek, a.Atom_Par(1),
                              a.Atom_Par(2), a.Atom_Par(3), a.Atom_Par(4), a.Atom_Par(5), a.N_t, waves, Mult(k))
                : format_line("(1x,a6,1x,a4,i4,i2,5f10.5,i8,2i5)", a.Atom, a.Typ, a.Mag, a.Vek, a.Atom_Par(1),
                              a.Atom_Par(2), a.Atom_Par(3), a.Atom_Par(4), a.Atom_Par(5), a.N_t, a.Spc, Mult(k)));
  out(slot_row("Codes: ", a.Atom_Code, 1, 5, "(f10.2)"));
  const auto magnetic = [&] {
    // The label "Mag Par " is one character longer than "Codes: ". Dropping the 17 blanks of
    // slot_row and putting 16 in their place makes the values of both rows start in the same
    // column, as 16 + 8 = 17 + 7.
    out(std::string(16, ' ') + slot_row("Mag Par ", a.Atom_Par, 6, 7, "(f10.5)").substr(17));
    out(slot_row("Codes: ", a.Atom_Code, 6, 7, "(f10.2)"));
  };
  const auto betas = [&] {
    out(slot_row("Betas: ", a.Atom_Par, 13, 6, "(f10.5)"));
    out(slot_row("Codes: ", a.Atom_Code, 13, 6, "(f10.2)"));
  };
  const std::string typ = a.Typ.substr(0, 4);
  const int nt = a.N_t;
  // A modulated atom writes one kind of extra row at most, chosen by N_t, and then its
  // displacement waves. The return at the end of the block keeps it away from the rules for |Jbt|
  // = 10 below, where N_t = 3 writes both moments and betas.
  if (modulated) {
    if (nt == 4) form_factor_rows(a, 2);
    else if (nt == 2) betas();
    else if (nt != 0) magnetic();
    for (int n = 1; n <= waves; ++n) {
      // Each wave owns seven slots, starting at slot 19 for the first wave and at slot 26 for the
      // second (7 n + 12).
      const int first = 7 * n + 12;
      out(slot_row("depla: ", a.Atom_Par, first, 7, "(f10.5)") + format_line("(2i4)", a.Dep(n), a.Dvek(n)));
      out(slot_row("Codes: ", a.Atom_Code, first, 7, "(f10.2)"));
    }
    return;
  }
  if (nt == 1 || nt == 3) magnetic();
  if (nt == 2 || nt == 3 || nt == 5) betas();
  // N_t = 5 has written its betas just above and adds the form factor here, while N_t = 4 has the
  // form factor alone. The MULT type needs five rows for its 32 coefficients, the others two.
  if (nt == 4 || nt == 5) form_factor_rows(a, typ == "MULT" ? 5 : 2);
  if (typ == "SASH") sash_lines(a);
  orbital_lines(a);
}

// The layout of nuclear phases: position, B and occupancy, then either the betas or the form
// factor. N_t is taken without its sign, so 2 and -2 both list the betas of slots 13 to 18.
// Mult(k) is printed and must have been calculated before.
void nuclear_atom_lines(int k) {
  const cm::Atom_Type& a = cm::Atoms(k);
  out(format_line("(1x,a6,1x,a4,12x,5f10.5,7x,4i5)", a.Atom, a.Typ, a.Atom_Par(1), a.Atom_Par(2), a.Atom_Par(3),
                  a.Atom_Par(4), a.Atom_Par(5), a.In, a.Fin, a.Spc, Mult(k)));
  out(format_line("(17x,a,5f10.5)", "Codes: ", a.Atom_Code(1), a.Atom_Code(2), a.Atom_Code(3), a.Atom_Code(4),
                  a.Atom_Code(5)));
  const int nt = std::abs(a.N_t);
  if (nt == 2 || nt == 5) {
    out(format_line("(17x,a,6f10.5)", "Betas: ", a.Atom_Par(13), a.Atom_Par(14), a.Atom_Par(15), a.Atom_Par(16),
                    a.Atom_Par(17), a.Atom_Par(18)));
    out(format_line("(17x,a,6f10.5)", "Codes: ", a.Atom_Code(13), a.Atom_Code(14), a.Atom_Code(15), a.Atom_Code(16),
                    a.Atom_Code(17), a.Atom_Code(18)));
  } else if (nt == 4) {
    form_factor_rows(a, 2);
    if (a.Typ.substr(0, 4) == "SASH") sash_lines(a);
  }
}

// A moment given by its components (or by basis-function coefficients) is
// turned by the set of magnetic matrices (the representation) that the
// atom's Mag names, and belongs to the propagation vector its Vek names; a
// set or a vector the phase does not give leaves the moment out of every
// magnetic structure factor of a magnetic phase (|Jbt| 1; the flipping ratios
// of a nuclear and magnetic phase take the moments without the matrices),
// which the listing and the screen say. A Mag of 0 names no set: the moment
// is then the same for every operator, which the listing says; it names no
// representation either, and leaves a moment of basis functions out.
void missing_moment_set(int ph, int k) {
  const cm::Phase_Type& p = cm::Phases(ph);
  const cm::Atom_Type& a = cm::Atoms(k);
  const auto warn = [&](const std::string& what) {
    const std::string line = " => WARNING: atom " + lsu::trim(a.Atom) + what + ": its moment is not used";
    out(line);
    run_messages::Put_Message(line);
  };
  // This test and the one on Mag are independent, so an atom with a wrong Vek and a wrong Mag
  // gives two warnings. The test is skipped when the phase has no propagation vectors at all.
  if (p.Nvk > 0 && a.Vek > p.Nvk)
    warn(format_line("(a,i0,a,i0,a)", " has Vek = ", a.Vek, ", a propagation vector that the phase does not give (Nvk = ",
                     p.Nvk, ")"));
  // These two descriptions do not take their moments through numbered matrix sets, so Mag is not
  // checked against MagMat for them.
  if (p.Hel == 2 || p.Isy == 2) return;
  const bool basis = p.Isy == -2;
  // The number that Mag may reach depends on the description: the representations for basis
  // functions, else the matrix sets. With MagMat = 2, Mag = 3 gives a warning and Mag = 0 only a
  // remark in the listing; with basis functions Mag = 0 is a warning too.
  const int given = basis ? std::abs(p.Ireps) : p.MagMat;
  if (a.Mag > given || (basis && a.Mag < 1))
    warn(format_line("(a,i0,a,i0,a)", " has Mag = ", a.Mag,
                     basis ? ", a representation that the phase does not give (Ireps = "
                           : ", a set of magnetic matrices that the phase does not give (MagMat = ",
                     given, ")"));
  else if (a.Mag < 1)
    out(format_line("(a,i0,a)", " => Atom " + lsu::trim(a.Atom) + " has Mag = ", a.Mag,
                    ": no set of magnetic matrices turns its moment, which every operator takes as it is, with the"
                    " phases of set 1"));
}

// The eight parameters from slot first with their codes, and the seven after.
void long_atom_lines(int k, std::string_view head, std::string_view tag) {
  const cm::Atom_Type& a = cm::Atoms(k);
  std::string v, c, v2, c2;
  for (int s = 1; s <= 8; ++s) {
    v += format_line("(f10.5)", a.Atom_Par(s));
    c += format_line("(f10.2)", a.Atom_Code(s));
  }
  // Slot 12 is written last because the headings of the magnetic layout end with the magnetic
  // phase, which is kept in that slot. The codes follow the same order, so that each stands under
  // its value.
  for (int s : {9, 10, 11, 13, 14, 15, 12}) {
    v2 += format_line("(f10.5)", a.Atom_Par(s));
    c2 += format_line("(f10.5)", a.Atom_Code(s));
  }
  out(std::string(head) + v);
  out(std::string(17, ' ') + "Codes: " + c);
  out(std::string(16, ' ') + std::string(tag) + v2);
  out(std::string(17, ' ') + "Codes: " + c2);
}

// The polarisation vectors and amplitudes of a symmetry-mode phase, with the
// check that every vector names an atom of the phase.
void symmetry_modes(int ph) {
  const cm::Phase_Type& p = cm::Phases(ph);
  const int offset = cm::Atom_Offset(ph);
  // The number of vectors is cut to the size of the table, and is 0 when the table is not
  // allocated or has no column for this phase. The headings are then written with no rows below
  // them.
  const int nvec = cm::Vmode_Table.allocated() && ph <= cm::Vmode_Table.extent(2)
                       ? std::min(p.N_Vmodes, cm::Vmode_Table.extent(1)) : 0;
  const auto row = [](const cm::Vmode_Type& v) {
    std::string label(14, ' ');
    lsu::assign_text(label, v.Irrep);
    return format_line("(i8,8x,a6,8x,a14,2x,3f10.6)", v.Nm, v.Atm, label, v.Vx, v.Vy, v.Vz);
  };
  out("");
  out(" ==>  Polarisation Vectors of Symmetry Modes for each atom ");
  out(format_line("(a,i4)", "      Number of vector modes: ", p.N_Vmodes));
  out("");
  out(" NumMode    Atom_Label    Mode_label              Vx        Vy        Vz       Coeff");
  for (int c = 1; c <= nvec; ++c) {
    const cm::Vmode_Type& v = cm::Vmode_Table(c, ph);
    out(row(v) + format_line("(f12.6)", v.Coeff));
  }
  // A second pass, so that the warnings come after the complete table and do not break it up.
  // Labels are compared over their first six characters, and only with atoms of this phase, which
  // start after offset.
  for (int c = 1; c <= nvec; ++c) {
    const cm::Vmode_Type& v = cm::Vmode_Table(c, ph);
    bool found = false;
    for (int j = 1; j <= p.Nat && !found; ++j) found = cm::Atoms(offset + j).Atom.substr(0, 6) == v.Atm.substr(0, 6);
    if (found) continue;
    out("");
    out("  W A R N I N G! The following polarisation vector contribution not applied ");
    out(row(v));
    out("  The atom label " + v.Atm + " is not in the asymmetric unit! ");
    run_messages::Put_Message("  W A R N I N G! The atom label " + v.Atm + " is not in the asymmetric unit! ");
  }
  out("");
  out(" ==>   Amplitudes of Symmetry Modes  ");
  out(format_line("(a,i4)", "       Number of independent modes: ", p.N_Amodes));
  out("");
  out("   Amplitude_Name         Amplitude_value      Refinement_code     ");
  // The amplitudes are phase parameters that are read from the first pattern, whichever patterns
  // contain the phase. Amplitude j stands in slot 97 + j, so the first one is in slot 98.
  const cm::Phase_Pattern_Type& first = cm::Phase_Patterns(ph, 1);
  for (int j = 1; j <= std::min(p.N_Amodes, p.Furth_Name.extent(1)); ++j) {
    std::string name(14, ' ');
    lsu::assign_text(name, p.Furth_Name(j));
    out(format_line("(6x,a14,3x,f14.6,10x,f10.4)", name, first.Prof_Par(97 + j), first.Prof_Code(97 + j)));
  }
}

// The matrix and origin of a multiple cell (|Jdi| = 2).
void multiple_cell(int ph) {
  const cm::Phase_Type& p = cm::Phases(ph);
  out("");
  out(" => Transformation Matrix for Multiple Cell coordinate calculations: ");
  out(p.Jdi == 2 ? "    International Tables convention :   (a',b',c') = (a, b, c) . M "
                 : "    Transpose of International Tables convention :   (a',b',c')t = M . (a, b, c)t  ");
  for (int i = 1; i <= 3; ++i)
    out(format_line("(3f6.1,f8.5)", p.Cell_Transform(i, 1), p.Cell_Transform(i, 2), p.Cell_Transform(i, 3),
                    p.Origin_Shift[i - 1]));
}

// Writes the column titles that match the rows of the function chosen for the same layout in
// Phase_Data. The two have to be changed together, since nothing else ties the columns to their
// titles.
void atom_listing_heading(int ph, int layout) {
  const cm::Phase_Type& p = cm::Phases(ph);
  // of the magnetic types only +-1 and +-5 have a heading
  if (layout == 2 && std::abs(p.Jbt) != 1 && std::abs(p.Jbt) != 5) return;
  out("");
  // Basis functions need their own titles, because the slots that otherwise hold moment components
  // and betas then hold the coefficients C1 to C9.
  if (layout == 2 && p.Jbt == 1 && p.Isy == -2) {
    out(" => Initial parameters (Ci-> Coefficients of basis vectors) ==>");
    out(" Atom    Ntyp   R-Mag          x         y         z         B      occ.       C1        C2        C3 ");
    out("                              C4        C5        C6        C7        C8       C9     MagPhase");
    return;
  }
  out(" => Initial parameters ==>");
  switch (layout) {
    case 0:
      out(" Atom    Ntyp                  X         Y         Z         B         occ.         in  fin  Spc  Mult");
      out("                             B11       B22       B33       B12       B13       B23");
      break;
    case 1:
      out("");
      out(" => The meaning of the following list of 15 (Pi,i=1,15) atomic parameters");
      out("    is:=> x,y,z,Biso,occ, P6:indicator for RGB, Theta_RGB, Phi_RGB");
      out("    (r/xc/rho),(theta/yc/phi),(phi/zc/zeta), Xo_RGB,Yo_RGB,Zo_RGB, Chi_RGB, P16:indicator   OR");
      out("     dist,       Bond-Angle,  Torsion-angle, Xo_RGB,Yo_RGB,Zo_RGB, Chi_RGB, CONNECTIVITY");
      out("");
      out(" Atom    Ntyp                  P1        P2        P3        P4        P5        P6        P7        P8     Spc   Mult ");
      out("                               P9       P10       P11       P12       P13       P14       P15       P16");
      out("");
      break;
    case 2:
      if (std::abs(p.Jbt) == 5) {
        out(" Atom   Ntyp   R-Mag          x         y         z         B      occ.       Mom     Theta     Phase  ");
        out("                            THETA       PHI       P11       P13       P14       P15       P12");
      } else if (p.Jbt == 1) {
        out(" Atom    Ntyp   R-Mag          x         y         z         B      occ.      Mxr       Myr       Mzr");
        out("                             Mxi       Myi       Mzi       b11       b22      b33    Magnetic Phase");
      } else if (p.Hel == 2) {
        out(" Atom    Ntyp   R-Mag          x         y         z         B      occ.       Mr        Mi        Chi");
        out("                            Phi       Theta    unused       b11       b22      b33    Mag-Phase");
      } else {
        out(" Atom    Ntyp   R-Mag          x         y         z         B      occ.      Momr     Phir     Thetr");
        out("                             Moi       Phi       Thi       b11       b22      b33    Magnetic Phase");
      }
      break;
    case 3:
      out(" Atom    Ntyp  Imag  Ikv      x         y         z         B         occ.     Icod  Spc  Mult");
      break;
    default:
      out(" Atom    Ntyp  Imag  Ikv      x         y         z         B         occ.     Icod   Mult ");
  }
}

// The letters of an atom's element, as the structure readers take it: the
// label's of a form factor of its own (N_t 4, or a type that names an object,
// a density or multipole model: SASH, MULT), those after the M of a magnetic
// form factor (MFE3, of an atom that N_t 1 or 3 makes magnetic in a mixed or
// dependent-set phase), else the type's.
std::string chemical_letters(const cm::Atom_Type& a, int jbt) {
  // The type of such an atom names a form factor or an object and not an element, so the label is
  // the only source of the element.
  if (a.N_t == 4 || scattering_species::Keyword_Number(a.Typ) != 0) return a.Atom.substr(0, 2);
  const bool magnetic = (a.N_t == 1 || a.N_t == 3) && (std::abs(jbt) == 10 || std::abs(jbt) == 15);
  // An M is skipped only for an atom known to be magnetic, so a type such as MN of a nuclear atom
  // keeps its first letter. MFE3 gives FE. The test on the length keeps a type that is just M
  // whole.
  if (magnetic && a.Typ.size() > 1 && (a.Typ[0] == 'M' || a.Typ[0] == 'm')) return a.Typ.substr(1, 2);
  return a.Typ.substr(0, 2);
}

}  // namespace

namespace detail {

// Reports the job of a phase pattern by pattern and checks the combination of Jbt and Irf. It also
// changes state on the way: it can clear Str and No_Fixed_Scale_Phase and can fill the profile
// tables, so it is more than a report and cannot be left out when no listing is wanted.
void Phase_Jobs(int ph) {
  cm::Phase_Type& p = cm::Phases(ph);
  const cm::Job_Options_Type& jo = cm::Job_Options;
  out(" " + std::string(80, '-'));
  out(format_line("(a,i2)", " => Phase  No.", ph));
  out(format_line("(a,a70)", "      ", p.Phase_Name.substr(0, 70)));
  out(" " + std::string(80, '-'));
  if (p.More != 0) {
    if (p.Jvi == 1) both(phase_line(" => Schakal File (*.sch) is output for phase:", ph));
    if (p.Jvi == 2) both(phase_line(" => STRUPLO File (*.sch) is output for phase:", ph));
    if (std::abs(p.Jvi) == 11 || std::abs(p.Jvi) == 12)
      both(phase_line(" => Clusters of overlapped reflections is output for phase:", ph));
  }
  for (int ip = 1; ip <= rd::NUM_PATT; ++ip) {
    cm::Phase_Pattern_Type& pp = cm::Phase_Patterns(ph, ip);
    const cm::Pattern_Type& pat = cm::Patterns(ip);
    // Cont = 1 marks a pattern to which the phase contributes. The others are passed over without
    // a line and without the checks below.
    if (pp.Cont != 1) continue;
    both(format_line("(a,i3)", " =>-------> Pattern#", ip));
    if (pp.Jtyp != pat.Job) {
      both(phase_line(" => Different job for phase:", ph));
      if (pp.Jtyp == 0) both("    X-ray diffraction data");
      if (pp.Jtyp == 1) both("    Neutron diffraction data");
      if (pp.Jtyp == -1) both("    Neutron T.O.F. diffraction data");
      if (pp.Jtyp == 4) both("    Electron diffraction data");
    }
    if (std::abs(pp.Irf) == 4) {
      // Str belongs to the phase and not to the pattern, so one pattern with integrated
      // intensities clears it for the phase as a whole.
      p.Str = 0;
      both(phase_line(" => Integrated intensities or Flipping Ratios as observations for phase:", ph));
      if (pp.Irf == -4) both("    Partial Structure Factors, Fp=A+iB, read from file");
    }
    structural_model(ph);
    magnetic_domains(ph, ip);
    // The rest of the loop is about matching a measured profile, which a pattern of integrated
    // intensities does not have. The check of Irf for |Jbt| = 3 is therefore not made for it
    // either.
    if (pat.Int) continue;
    if (std::abs(p.Jbt) == 2) {
      out(" => Profile Matching (fixed scale)");
      sum(phase_line(" => Profile Matching (fixed scale) for phase:", ph));
      cm::Job_Options.No_Fixed_Scale_Phase = 0;
      out(p.Jbt == 2 ? " => Input data if irf=2: Integrated Intensities" : " => Input data if irf=2: F(H)^2");
    }
    if (std::abs(p.Jbt) == 3) {
      out(" => Profile Matching (variable scale)");
      sum(phase_line(" => Profile Matching (variable scale) for phase:", ph));
      out(p.Jbt == 3 ? " => Input data if irf=2: Integrated Intensities" : " => Input data if irf=2: F(H)^2");
      // With a variable scale the reflections have to come from a list, which Irf = 2 selects. Any
      // other value is explained on the screen and ends the run.
      if (pp.Irf != 2) {
        run_messages::Put_Message_Values("  Illegal JBT and IRF for phase:", ph, 0.0f, 1);
        run_messages::Put_Message("  If ABS(JBT)=3 then IRF must be = 2");
        stop(" Illegal JBT and IRF ");
      }
    }
    if (pp.Irf == 3) out(" => Reflection list & partial structure factors read from file");
    if (pp.Npr != pat.Npr && std::abs(pp.Irf) != 4 && jo.Cry != 4) {
      // This branch is reached only when the phase differs from its pattern in the profile
      // function. Profiles 7 and 12 need tables, and the flag Tables_Ready keeps a second phase
      // from filling them again.
      both(format_line("(a,i4,a,i2)", " => The ", pp.Npr, "th profile function was selected for phase no. ", ph));
      if ((pp.Npr == 7 || pp.Npr == 12) && !latx_powderprofiles_finger::Tables_Ready)
        latx_powderprofiles_finger::init_prof_val();
    }
    out(format_line("(a,3f8.4)", " => Preferred orientation vector: ", pp.PO_Axis(1, 1), pp.PO_Axis(2, 1),
                    pp.PO_Axis(3, 1)));
  }
}

// Sets the cell, writes the symmetry, lists the atoms and derives multiplicities, occupations,
// mass and density. The order matters: listing comes before the conversion of angles and layer
// coordinates, and the mass after it. These conversions are made in place, so the function has to
// run once on the values as they were read; a second run would convert them again.
void Phase_Data(int ph) {
  cm::Phase_Type& p = cm::Phases(ph);
  out("");
  out(format_line("(a,i2)", " =>-------> Data for PHASE:", ph));
  if (std::abs(p.Jbt) == 1 || std::abs(p.Jbt) == 5) {
    out(format_line("(a,i4)", " => Number of atoms: ", p.Nat));
    out(format_line("(a,i4)", " => Number   of   distance    constraints: ", p.Dis));
    out(format_line("(a,i4)", " => Number of magnetic moment constraints: ", p.Mom));
  } else {
    out(format_line("(a,i4)", " => Number of atoms: ", p.Nat));
    out(format_line("(a,i4)", " => Number of distance  constraints: ", p.Dis));
    out(format_line("(a,i4)", " => Number of angle     constraints: ", p.Ang));
  }
  // The cell is taken from the first pattern that contains the phase. The condition on
  // Phase_Cell_Set ends the loop after that and also keeps a cell that was set earlier.
  for (int ip = 1; ip <= rd::NUM_PATT && !cm::Cells.Phase_Cell_Set(ph); ++ip)
    if (cm::Phase_Patterns(ph, ip).Cont == 1) {
      const latx::barray1<float>& c = cm::Phase_Patterns(ph, ip).Cell_Par;
      latx_crystal_metrics::set_crystal_cell({c(1), c(2), c(3)}, {c(4), c(5), c(6)}, cm::Cells.Phase_Cell(ph), "A");
      cm::Cells.Phase_Cell_Set(ph) = true;
    }
  // This call does more than write: for Isy = 0 it also sets Laue and Cen of the phase, and it
  // ends the run for an unknown space group before any atom is treated.
  Write_Phase_Symmetry(ph, Listing_Unit);
  sym::write_spacegroup(p.Space_Group, Listing_Unit);
  const bool symmetry_file = cm::Job_Options.Sym == 1 && runtime_units::unit_opened(Symmetry_Unit);
  if (symmetry_file) {
    const auto put = [](std::string_view line) { put_on(Symmetry_Unit, line); };
    put("");
    put("            --------------------------------");
    put(format_line("(a,i2)", "            SYMMETRY INFORMATION ON PHASE:", ph));
    put("            --------------------------------");
    put("");
    Write_Phase_Symmetry(ph, Symmetry_Unit);
    const bool full = true;
    sym::write_spacegroup(p.Space_Group, Symmetry_Unit, &full);
    put("");
    put("       -------------------------------------------------");
    put(format_line("(a,i2)", "       INFORMATION ON SITE SYMMETRY OF ATOMS IN PHASE:", ph));
    put("       -------------------------------------------------");
    put("");
  }
  const int jbt = std::abs(p.Jbt);
  // Profile matching without atoms ends here. The return has to stay ahead of set_epsg, because
  // the default tolerance is restored only at the end of the function.
  if (jbt == 3 || (jbt == 2 && p.Nat == 0)) return;
  const int offset = cm::Atom_Offset(ph);
  // Atoms of all phases share one table of NATS entries. The count is cut so that offset + nat
  // stays inside it: with NATS = 100 and an offset of 95, no more than 5 atoms are treated.
  const int nat = std::min(p.Nat, rd::NATS - offset);
  if (p.Jbt == 0 || jbt == 4 || jbt == 10 || (jbt == 6 && (p.Jdi == 3 || p.Jdi == 4)))
    for (int j = 1; j <= nat; ++j) {
      const cm::Atom_Type& a = cm::Atoms(offset + j);
      const int nt = a.N_t;
      // For N_t 1, 4 and 5 the label is handed over instead of the type, since the type can then
      // name a magnetic or special form factor from which no element can be read.
      latx_atomic_tables::Get_Covalent_Radius(nt == 1 || nt == 4 || nt == 5 ? a.Atom.substr(0, 6) : a.Typ,
                                              Covalent_Radius(offset + j));
    }
  // A coarser or finer tolerance changes which atoms count as lying on a special position, and
  // with it the multiplicities and the mass. The value set here holds through Calc_Phase_Mass
  // below and is reset at the end.
  latx_math_general::set_epsg(0.001f);
  // the listing layout: 0 nuclear, 1 rigid body, 2 magnetic, 3 nuclear and magnetic, 4 modulated
  int layout = 4;
  // The order of the tests decides: Isy = 2 takes the nuclear layout whatever Jbt is, so it must
  // be tested before the magnetic and rigid-body types.
  if (p.Jbt == 0 || jbt == 2 || jbt == 6 || p.Isy == 2) layout = 0;
  else if (jbt == 4) layout = 1;
  else if (jbt != 10 && jbt != 15) layout = 2;
  else if (jbt == 10) layout = 3;
  atom_listing_heading(ph, layout);
  const int G = std::max(p.Space_Group.Multiplicity, 1);
  for (int j = 1; j <= nat; ++j) {
    const int k = offset + j;
    cm::Atom_Type& a = cm::Atoms(k);
    // what the cycle report reads of the atom: its displacement waves and its kind of internal coordinates
    cm::Lsq_Atoms(k).Wave_Count = std::clamp(a.Nki, 0, cm::Max_Mod_Waves);
    cm::Lsq_Atoms(k).Rb_Coord = jbt == 4 ? a.Mag : 0;
    // The magnetic layout has no multiplicity column and needs no site occupation, so both are
    // left untouched for it.
    if (layout != 2) {
      Mult(k) = sym::get_multip_pos(fractional_position(ph, a), p.Space_Group);
      cm::Lsq_Atoms(k).Site_Mult = Mult(k);  // the Mult column of the summary's atom table
      // The occupancy divided by Mult/G, the share of the general position: 0.25 on a site of
      // multiplicity 4 with G = 16 gives 0.25 / 0.25 = 1. This is a first value; for phases with a
      // mass, Calc_Phase_Mass writes it again on the scale of the fullest site. The array is
      // indexed by the atom's number in the phase, so the next phase overwrites it.
      Site_Occupation(j) = Mult(k) > 0 ? a.Atom_Par(5) / (float(Mult(k)) / float(G)) : 0.0f;
      if ((layout == 0 || layout == 3) && symmetry_file) site_symmetry(ph, k);
    }
    switch (layout) {
      case 0: nuclear_atom_lines(k); break;
      case 1: {
        // The row is written before the conversion below, so the listing shows the angles in
        // degrees as they were given.
        rigid_atom_lines(k);
        if (a.Vek >= 1) {
          // the orientation of a group's first atom and the angular internal
          // coordinates of every atom, by KIND, are held in radians during the run
          constexpr float to_radians = 0.017453292519943295f;
          if (control_reader::Field_Number_Is_One(a.Atom, 6))
            for (int s : {7, 8, 15}) a.Atom_Par(s) *= to_radians;
          // Mag tells the kind of internal coordinates. Kinds 0 and 3 have angles in slots 10 and
          // 11, kind 2 only in slot 10, where slot 11 is a length. Other kinds have none here, and
          // their values stay as they are.
          if (a.Mag == 0 || a.Mag == 3)
            for (int s : {10, 11}) a.Atom_Par(s) *= to_radians;
          else if (a.Mag == 2)
            a.Atom_Par(10) *= to_radians;
          // Tells the code that later reads or writes these parameters that they are no longer in
          // degrees. It is set for each atom of a group, including those of a kind without angles.
          a.Angles_In_Radians = true;
        }
        break;
      }
      case 2: {
        // Only an atom with a non-zero Mag marks its propagation vector as used. The range test
        // protects the table, as Vek may be 0 or name a vector that does not exist.
        if (a.Mag != 0 && a.Vek >= 1 && a.Vek <= rd::Max_Kvectors) p.Kvec_Used(a.Vek) = 1;
        const bool blank_tag = p.Isy == -2 || p.Hel == 2;
        long_atom_lines(k, format_line("(1x,a6,1x,a4,3x,i4,2x,i2)", a.Atom, a.Typ, a.Mag, a.Vek) + " ",
                        std::abs(p.Jbt) == 5 ? "P9-15->" : blank_tag ? "       " : " Imm-> ");
        if (jbt == 1) missing_moment_set(ph, k);
        break;
      }
      default: mixed_atom_lines(k, layout == 4);
    }
  }
  if (jbt == 6) symmetry_modes(ph);
  if (std::abs(p.Jdi) == 2) multiple_cell(ph);
  if (p.Jbt == 0 || jbt == 4 || jbt == 6 || jbt == 10) {
    // The factor of the occupancies, from the fullest site, and the mean
    // chemical occupancy of the atoms on its scale: the control file's
    // occupancy is m/M times the factor times it, whatever the order of the
    // atoms. A mean of 1 is every site full: every occupancy m/M times Q,
    // within the precision it is typed to.
    const latx_atoms::Occupancy_Factor factor = Phase_Occupancy_Factor(ph, G);
    // The multiplicities of all atoms must be known before the factor is calculated, which is why
    // this stands after the atom loop. Each phase type admitted here has a layout that fills them.
    const float Q = factor.Q;
    First_Site_Occupation(ph) = Q;
    float mean = 0.0f;
    // factor.chemical counts from 0 in the order of the atoms, while factor.site, read below,
    // holds atom numbers that count from 1. An atom without a multiplicity adds 0 to the sum but
    // still counts in the mean, which lowers it.
    for (int j = 1; j <= nat; ++j) mean += Mult(offset + j) > 0 ? factor.chemical[std::size_t(j - 1)] : 0.0f;
    mean = nat > 0 ? mean / float(nat) : 0.0f;
    std::string site;
    for (const int j : factor.site) site += (site.empty() ? "" : ", ") + lsu::trim(cm::Atoms(offset + j).Atom);
    out("");
    out(" => IT IS ASSUMED THAT THE FULLEST SITE IS FULLY OCCUPIED ");
    if (!site.empty()) out("    (THE ATOMS AT THE SAME POSITION SUMMED): THE SITE OF " + site);
    out("  (If this is not the case, the content of the unit cell, the density and the ATZ below are not correct)");
    // Sites are called partially occupied when the mean falls short of 1 by more than rounding. A
    // mean just under 1, or one that is not a number, passes neither test and gets no line.
    if (mean < 0.9999999f) out("    The phase contains sites partially occupied");
    else if (mean >= 1.0f && std::isfinite(Q))  // occupancies beyond a real are refused below
      out(format_line("(a,f8.4)", "    The given occupation factors have been obtained mutiplying m/M by ", Q));
    // From here on the layer coordinates are fractions. This comes after the atom listing, which
    // shows angstroms, and before Calc_Phase_Mass, which takes the positions as they are stored.
    if (p.Layer_Type >= 1 && p.Layer_Type <= 3 && cm::Cells.Phase_Cell_Set(ph)) {
      const float length = cm::Cells.Phase_Cell(ph).lengths[p.Layer_Type - 1];
      for (int j = 1; j <= nat && length > 0.0f; ++j) {
        cm::Atom_Type& a = cm::Atoms(offset + j);
        // In a rigid-body phase the origin of a group is held by its first atom, in slots 12 to
        // 14, so only that atom is divided: Layer_Type 3 changes slot 14. In other phases each
        // atom has its own coordinate in slots 1 to 3.
        if (jbt == 4 && !control_reader::Field_Number_Is_One(a.Atom, 6)) continue;
        a.Atom_Par(jbt == 4 ? 11 + p.Layer_Type : p.Layer_Type) /= length;
      }
    }
    float mass = 0.0f, atz = 0.0f;
    Calc_Phase_Mass(ph, mass, atz, true);
    // Occupancies that are finite themselves can still overflow here, since the factor enters
    // squared: a factor of 1e20 gives 1e40, beyond the range of a float. A phase without atoms has
    // atz = 0 and passes, so the search below can start from its first atom.
    if (!std::isfinite(atz)) {
      // the occupancies overflow every quantity calculated from them: name the largest
      int largest = offset + 1;
      for (int j = 2; j <= nat; ++j)
        if (std::abs(cm::Atoms(offset + j).Atom_Par(5)) > std::abs(cm::Atoms(largest).Atom_Par(5))) largest = offset + j;
      const std::string text = format_line("(a,i3,a,a,a,es12.4)", " => Phase", ph,
                                           ": the cell content is not a finite number; atom ",
                                           lsu::trim(cm::Atoms(largest).Atom), " has the occupancy ",
                                           cm::Atoms(largest).Atom_Par(5));
      out(text);
      run_messages::Put_Message(text);
      stop(" The occupancies of the phase give no finite cell content ");
    }
    // A given ATZ of 2 or more is kept and only compared with the calculated one in the listing. A
    // smaller one, such as 0 for a value not given, is replaced, and in sequential mode 1 the
    // calculated value is taken in either case.
    if (p.ATZ >= 2.0f && cm::Shell_Switches.Sequential_Mode != 1) {
      out(format_line("(a,f14.2,a,f14.2)", " => The given value of ATZ is", p.ATZ, " the program has calculated: ", atz));
      out("    The value of ATZ given in the input PCR file will be used for quantitative analysis");
    } else {
      p.ATZ = atz;
      out(format_line("(a,f10.2)", " => The suggested value of ATZ is", atz));
      out("    This value will be used for quantitative analysis and ouput to the PCR/NEW file");
    }
    // Joins one item per atom, ten to a line. The item function is told when it writes the last
    // atom, so that it can leave out the separator. With 20 atoms the test on j fires once at the
    // end, so no empty line follows.
    const auto ten_per_line = [&](std::string_view head, std::string_view indent, auto item) {
      out(head);
      std::string line(indent);
      for (int j = 1; j <= nat; ++j) {
        line += item(j, j == nat);
        if (j % 10 == 0 || j == nat) {
          out(line);
          line = indent;
        }
      }
    };
    ten_per_line(" => The chemical content of the unit cell is: ", "     ", [&](int j, bool last) {
      const cm::Atom_Type& a = cm::Atoms(offset + j);
      // Atoms of this kind in the cell: a multiplicity of 4 at an occupation of 0.5 gives 2. Both
      // values are those that Calc_Phase_Mass has just written, which is why the content is listed
      // after that call.
      return format_line("(f8.4,1x,a4)", float(Mult(offset + j)) * Site_Occupation(j), a.Typ) + (last ? "   " : " + ");
    });
    ten_per_line(" => The normalized site occupation numbers in % are: ", "", [&](int j, bool last) {
      const cm::Atom_Type& a = cm::Atoms(offset + j);
      return format_line("(5x,f8.4,1x,a6)", 100.0f * Site_Occupation(j), a.Atom) + (last ? "   " : " : ");
    });
    const float volume = cm::Cells.Phase_Cell_Set(ph) ? cm::Cells.Phase_Cell(ph).volume : 0.0f;
    // A mass of 240 in a volume of 160 gives 240 * 1.66058 / 160 = 2.491. Without a cell the
    // volume is 0, and the density is reported as 0 instead of dividing by it.
    const float density = volume > 0.0f ? mass * 1.66058f / volume : 0.0f;
    out(format_line("(a,f8.3,a)", " => The density (volumic mass) of the compound is: ", density, " g/cm3"));
    sum(format_line("(a,i2,a,f8.3,a)", " => The density (volumic mass) of phase", ph, " is: ", density, " g/cm3"));
  }
  latx_math_general::set_epsg_default();
}

}  // namespace detail

// Writes the symmetry of a phase to the given unit, in one of three forms chosen by Isy: from the
// space group, from a Shubnikov group, or from operators that were read. It can be called for more
// than one unit, as Phase_Data does, because the values it stores in the phase come out the same
// each time.
void Write_Phase_Symmetry(int ph, int u) {
  cm::Phase_Type& p = cm::Phases(ph);
  const auto put = [u](std::string_view line) { put_on(u, line); };
  std::string symbol(20, ' ');
  lsu::assign_text(symbol, p.SpG_Symbol);
  bool hexagonal = false;
  if (p.Isy == 0) {
    const sym::Space_Group_Type& g = p.Space_Group;
    // Laue and Cen are derived here because a phase given by its symbol has no such values of its
    // own. Cen is held at 1 or more, where 1 stands for a structure without a centre.
    p.Laue = sym::get_laue_num(g.Laue_Symb);
    p.Cen = std::max(g.Centre_Kind, 1);
    const std::string centre = g.Centre_Info.substr(0, 25);
    put("");
    put(" => Symmetry information on space group: " + symbol);
    // SG_Num = 0 means that the symbol was not recognised. The run ends before the operators are
    // listed.
    if (g.SG_Num == 0) stop(" Space Group Symbol " + lsu::trim(symbol) + " is illegal: reflections cannot be generated!");
    sym::latsym(symbol);
    put(format_line("(a,i4)", " -> The multiplicity of the general position is:", g.Multiplicity));
    put(" -> The space group is " + centre);
    put(" -> Lattice type" + g.Centring_Text);
    put(" -> Reduced set of symmetry operators:");
    put("");
    put("  No.  IT   Symmetry symbol    Rotation part     Associated Translation");
    hexagonal = g.Hexa_Axes;
    operator_list(ph, u, hexagonal);
    return;
  }
  // The lines of the file are repeated as they were read. For |Jbt| = 10 the magnetic group then
  // writes its own operators and the function is done; other types go on to the common operator
  // list.
  if (p.Isy == 2) {
    put("");
    put(" => Symmetry operators read from file as a Shubnikov group");
    put("");
    for (int i = 1; i <= std::min(p.N_Sym_Lines, cm::Max_Sym_Lines); ++i) put("      " + lsu::trim(p.Sym_Lines(i)));
    put("      ");
    if (std::abs(p.Jbt) == 10) {
      const bool full = true;
      latx_magnetic_groups::write_magnetic_space_group(cm::Phase_MGp(ph), u, &full);
      return;
    }
    hexagonal = p.Laue >= 8 && p.Laue <= 12;
  } else {
    put("");
    put(" => Symmetry operators read from file");
    put("");
    // the slot of the magnetic matrices counts the representations of a basis-function phase
    put(format_line("(a,i3,a,i3)", "  => NUMSPG:", p.Laue, " NMAGR:", p.Isy == -2 ? p.Ireps : p.MagMat));
    put("");
    // the operators given may leave out the centre and the centring: the group's own multiplicity
    put(format_line("(a,i4)", " -> The multiplicity of the general position is:", p.Space_Group.Multiplicity));
    put(std::string(" -> The structure is treated as") + (p.Cen == 1 ? " non-centrosymmetric" : " centrosymmetric"));
    put("");
    put("  No.  IT   Symmetry symbol    Rotation part     Associated Translation");
    // Operators that were read bring no space group setting to ask, so the Laue number decides on
    // the hexagonal names: 8 to 12 are the trigonal and hexagonal classes. The flag must agree
    // with the numbering of the rotation codes, or operator_list would pick wrong names.
    hexagonal = p.Laue >= 8 && p.Laue <= 12;
  }
  operator_list(ph, u, hexagonal);
}

latx_atoms::Occupancy_Factor Phase_Occupancy_Factor(int ph, int general, bool written) {
  // Collects position, occupancy and multiplicity of each atom and leaves the calculation to the
  // occupancy functions. It reads Mult and does not set it, so the caller has to fill it first.
  // Nothing in the phase is changed.
  const cm::Phase_Type& p = cm::Phases(ph);
  const int offset = cm::Atom_Offset(ph);
  const int nat = std::min(p.Nat, rd::NATS - offset);
  std::vector<latx_atoms::Site_Occupancy> sites;
  for (int j = 1; j <= nat; ++j) {
    const cm::Atom_Type& a = cm::Atoms(offset + j);
    sites.push_back({{a.Atom_Par(1), a.Atom_Par(2), a.Atom_Par(3)}, a.Atom_Par(5), Mult(offset + j)});
  }
  // the first three parameters of a rigid body's atoms are its internal coordinates, no positions
  const bool positions = std::abs(p.Jbt) != 4;
  // The flag written chooses between two ways to find the factor from the same sites; Phase_Data
  // and Calc_Phase_Mass leave it at its default. A general multiplicity below 1 is raised to 1, so
  // that it can serve as a divisor.
  return written ? latx_atoms::Written_Occupancy_Factor(sites, std::max(general, 1), positions)
                 : latx_atoms::Fullest_Site_Factor(sites, std::max(general, 1), positions);
}

// Adds up multiplicity times occupation times atomic mass, and scales the sum to ATZ. It also
// rewrites Mult, Site_Occupation and First_Site_Occupation, so these shared values belong to the
// phase it was last called for. The coordinates have to be fractions by now, in a layered phase
// too. With list set, one line per atom goes to the listing.
void Calc_Phase_Mass(int ph, float& mass, float& atz, bool list) {
  const cm::Phase_Type& p = cm::Phases(ph);
  const int offset = cm::Atom_Offset(ph);
  const int nat = std::min(p.Nat, rd::NATS - offset);
  const sym::Space_Group_Type& g = p.Space_Group;
  mass = 0.0f;
  atz = 0.0f;
  // Both results are already 0 at this point, so a phase without atoms returns defined values and
  // leaves the shared arrays alone.
  if (nat < 1) return;
  for (int j = 1; j <= nat; ++j) {
    const cm::Atom_Type& a = cm::Atoms(offset + j);
    Mult(offset + j) = sym::get_multip_pos({a.Atom_Par(1), a.Atom_Par(2), a.Atom_Par(3)}, g);
  }
  // The fullest site is full: the others on its scale.
  const latx_atoms::Occupancy_Factor factor = Phase_Occupancy_Factor(ph, g.Multiplicity);
  // Q enters the result squared: a cell mass of 240 with Q = 2 gives an ATZ of 960, and with Q = 1
  // the ATZ equals the mass.
  const float Q = factor.Q;
  First_Site_Occupation(ph) = Q;
  // the masses of the elements met so far, each looked up once
  std::vector<std::pair<std::string, float>> masses;
  masses.reserve(static_cast<std::size_t>(nat));
  for (int j = 1; j <= nat; ++j) {
    const int k = offset + j;
    const cm::Atom_Type& a = cm::Atoms(k);
    Site_Occupation(j) = Mult(k) > 0 ? factor.chemical[std::size_t(j - 1)] : 0.0f;
    // The mass table is asked with two capital letters. A single letter is filled up with a blank,
    // and a second character that is no letter is blanked: "O1" becomes "O ", while "FE" stays as
    // it is.
    std::string symbol = lsu::u_case(chemical_letters(a, p.Jbt));
    symbol.resize(2, ' ');
    if (symbol[1] < 'A' || symbol[1] > 'Z') symbol[1] = ' ';
    float e = 1.0f;
    // A form factor of the atom's own can stand for more than one atom, so slot 20 multiplies the
    // mass: 2 with an element of mass 12 counts as 24. A MULT atom is excepted, since that slot
    // holds one of its density coefficients.
    if (a.N_t == 4 && lsu::trim(a.Typ) != "MULT") e = a.Atom_Par(20);
    const auto known = std::find_if(masses.begin(), masses.end(), [&](const auto& m) { return m.first == symbol; });
    float w = 0.0f;
    if (known != masses.end()) {
      w = known->second;
    } else {
      latx_atomic_tables::Get_Atomic_Mass(symbol, w);
      // The mass is stored before it is multiplied by e. The next atom of the same element would
      // otherwise inherit the multiplier of this one.
      masses.emplace_back(symbol, w);
    }
    w *= e;
    mass += float(Mult(k)) * Site_Occupation(j) * w;
    if (list)
      out(format_line("(a,a4,a,a2,a,f10.4)", "      -> Atom: ", a.Typ, ",  Chemical element: ", symbol, "  Atomic Mass: ", w));
  }
  // ATZ = Z Mw f^2, f the factor of the occupancies that the scale factor takes with them
  atz = Q * Q * mass;
}

}  // namespace run_setup
