// How the operators of G_k permute the atoms of a site: images, returning
// vectors, phases and the characters of the permutation, vector and product
// representations; the check of a site given by its sublattices.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "irreps_records.h"
#include "irreps_sites.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_math_general.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"

namespace irreps_sites {

namespace lcs = latx_crystallographic_symmetry;
namespace lsu = latx_string_utilities;
namespace rec = irreps_records;
using runtime_format::format_line;

namespace {

// Works out, for one site, how each operator of G_k moves the atoms, and what characters follow
// from that. Site_Calculations applies an operator to an atom, asks Find_Returning_Vector which
// atom the image falls on, and turns the lattice translation into a phase and a share of the
// character. The results go into the analysis record of irreps_records, indexed by operator and
// atom, and are overwritten for the next site. Check_Sublattice serves the input stage: it tests
// that the listed atoms are all images of the first one, and stops the run if not.
constexpr double two_pi = 6.283185307179586;

// The image R x + t is not brought back into the cell; whatever lies outside is what the returning
// vector has to make up.
vec3<float> image_of(int op, const vec3<float>& x) { return lcs::applyso({rec::Oper_Rot(op), rec::Oper_Trans(op)}, x); }

vec3<float> minus(const vec3<float>& a, const vec3<float>& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

// The lattice translation that L, accepted within the tolerance, stands for:
// coordinates given to a few decimals leave their rounding in L, and k.L
// would carry it into every phase.
vec3<float> exact_translation(const vec3<float>& L) {
  const lcs::Space_Group_Type& SpG = rec::SpG;
  // Without a table of centrings the bound is 0 and only the pure integer translation is tried;
  // otherwise the smaller of count and table size keeps the index inside the table.
  const int n_latt = SpG.Latt_trans.allocated() ? std::min(SpG.Num_Latt, SpG.Latt_trans.ubound(2)) : 0;
  for (int c = 0; c <= n_latt; ++c) {
    // Entries 0 and 1 both stand for no centring, so that case is tried even when the table is
    // missing; real centrings are read from column 2 on.
    const vec3<float> centring =
        c <= 1 ? vec3<float>{} : vec3<float>{SpG.Latt_trans(1, c), SpG.Latt_trans(2, c), SpG.Latt_trans(3, c)};
    const vec3<float> d = minus(L, centring);
    if (!latx_math_general::zbelongv(d)) continue;
    // Only the integer part is rounded, and the centring is added back exactly. L = (0.5003,
    // 0.4998, 1.0) with centring (0.5, 0.5, 0) leaves d = (0.0003, -0.0002, 1.0) and gives (0.5,
    // 0.5, 1).
    return {centring[0] + std::round(d[0]), centring[1] + std::round(d[1]), centring[2] + std::round(d[2])};
  }
  return L;
}

// The lines of one operator: atoms in groups of four, their images, phases
// and returning vectors.
void write_atom_groups(int op, int n) {
  // Dividing by slightly more than 4 keeps a full last group from opening an empty one: 4 atoms
  // give 0.99998, cut to 0, so one group; 5 atoms give 1.25, so two.
  const int groups = 1 + static_cast<int>(static_cast<double>(n) / 4.0001);
  for (int g = 0; g < groups; ++g) {
    const int first = 4 * g + 1;
    const int last = std::min(first + 3, n);
    // Both forms end the first number in column 24 (13 + 11 or 11 + 13), so the rows of later
    // groups line up under the first.
    std::string atoms = g == 0 ? "       Atoms:" + format_line("(i11)", rec::Image_Atom(op, first))
                               : std::string(11, ' ') + format_line("(i13)", rec::Image_Atom(op, first));
    std::string phases = "       Phase:";
    std::string vectors = "      Vector:";
    // Phase_Sign has no operator index and holds the signs of the operator just treated, so this
    // must be printed before the next operator is started.
    if (rec::K_Equiv_MinusK) phases += std::string(10, ' ') + rec::Phase_Sign(first);
    for (int j = first; j <= last; ++j) {
      if (j > first) {
        atoms += format_line("(i16)", rec::Image_Atom(op, j));
        if (rec::K_Equiv_MinusK) phases += std::string(15, ' ') + rec::Phase_Sign(j);
      }
      // each value in 16 columns, under its atom: the 3 blanks after it stand before the next one
      if (!rec::K_Equiv_MinusK)
        phases += (j > first ? std::string(3, ' ') : "") + format_line("(f13.4)", rec::Phase_kR(op, j));
      const vec3<float>& L = rec::Return_Vec(op, j);
      vectors += format_line("(4x,3f4.1)", L[0], L[1], L[2]);
    }
    rec::write_listing(atoms);
    rec::write_listing(phases);
    rec::write_listing(vectors);
  }
}

}  // namespace

void Find_Returning_Vector(int site, const vec3<float>& y, int& atom, vec3<float>& L) {
  const int n = rec::Site_Natoms(site);
  for (int k = 1; k <= n; ++k) {
    L = minus(rec::Site_Atom_Pos(k, site), y);
    atom = k;
    // The first atom that fits is taken. With an atom at (0.5, 0.5, 0) and an image at (-0.5, 0.5,
    // 1), L is (1, 0, -1).
    if (lcs::lattice_trans(L, rec::Lat_Symbol)) {
      L = exact_translation(L);
      return;
    }
  }
  // The run is not stopped here: the caller goes on with the last atom tried and its unrounded
  // difference, and the listing says so.
  const std::string warning =
      format_line("(a,3f8.4)", " => Warning! no returning vector found for atom at: ", y[0], y[1], y[2]);
  rec::write_console(warning);
  rec::write_listing(warning);
  rec::write_listing(" subsequent calculations are wrong!!!");
  rec::write_listing(" => Check the list of atoms in your input file!");
}

void Site_Calculations(int site) {
  const int n = rec::Site_Natoms(site);
  rec::write_listing("");
  rec::write_listing("");
  rec::write_listing(format_line("(a,i2)", "     CALCULATIONS FOR SITE :", site));
  rec::write_listing("");
  rec::write_listing(std::string(80, '='));
  rec::write_listing("       Sym.Op.     Atoms Numbers, phases and returning Vectors");
  rec::write_listing("      Vector Rep.    Character(V)    Character(Perm)(r,i)  ChM ");
  rec::write_listing(std::string(80, '='));
  if (rec::N_Oper < 1) return;

  for (int op = 1; op <= rec::N_Oper; ++op) {
    std::string kov;
    lcs::get_symkov(rec::Oper_Rot(op), kov);
    kov = lsu::fit_width(kov, 30);
    // An axial vector gets an extra sign from improper operators. For the inversion, R has trace
    // -3 and det -1, so the character is -3 for polar vectors and +3 for axial ones.
    const int s = rec::Polar_Vectors != 0 ? 1 : rec::Det_Rot(op);
    lcs::mat3<int>& V = rec::Vec_Rep(op);
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) V(i, j) = s * rec::Oper_Rot(op)(i, j);
    rec::Char_V(op) = static_cast<float>(V(1, 1) + V(2, 2) + V(3, 3));
    std::string vtext;
    lcs::decodmatmag(V, vtext);
    vtext = lsu::fit_width(vtext, 19);

    double p_re = 0.0, p_im = 0.0;
    for (int j = 1; j <= n; ++j) {
      const vec3<float> y = image_of(op, rec::Site_Atom_Pos(j, site));
      int atom = 0;
      vec3<float> L{};
      Find_Returning_Vector(site, y, atom, L);
      rec::Image_Atom(op, j) = atom;
      rec::Return_Vec(op, j) = L;
      const float kL = rec::Kvec[0] * L[0] + rec::Kvec[1] * L[1] + rec::Kvec[2] * L[2];
      rec::Phase_kR(op, j) = kL;
      if (rec::K_Equiv_MinusK) {
        // Here k.L is a multiple of 1/2, so the cosine is +1 or -1 up to rounding, which lround
        // removes: k.L = 0.5 gives -1 and k.L = 1 gives +1. The character then sums whole numbers.
        const long c = std::lround(std::cos(two_pi * static_cast<double>(kL)));
        rec::Phase_Sign(j) = c > 0 ? '+' : c < 0 ? '-' : rec::Phase_Sign(j);
        if (atom == j) p_re += static_cast<double>(c);
      } else if (atom == j) {
        // An atom sent onto another one adds nothing, as it is off the diagonal of the permutation
        // matrix. One that returns with k.L = 1/3 adds cos(-120 degrees) = -0.5 and sin(-120
        // degrees) = -0.866.
        p_re += std::cos(-two_pi * static_cast<double>(kL));
        p_im += std::sin(-two_pi * static_cast<double>(kL));
      }
    }
    rec::Char_P_Re(op) = static_cast<float>(p_re);
    rec::Char_P_Im(op) = static_cast<float>(p_im);
    // The character of a product representation is the product of the characters; Char_V is real,
    // so real and imaginary parts are scaled separately.
    const float chr_t = rec::Char_V(op) * rec::Char_P_Re(op);
    const float chi_t = rec::Char_V(op) * rec::Char_P_Im(op);

    rec::write_listing(" " + rec::Oper_Name(op) + ": " + lsu::fit_width(rec::Oper_Symbol(op), 30) + " : " +
                       lsu::trim(kov));
    write_atom_groups(op, n);
    rec::write_listing("      Vector Representation: " + vtext);
    if (rec::K_Equiv_MinusK)
      rec::write_listing(format_line("(a,f4.1,a,f4.1,a,f4.1)", "      Ch(V): ", rec::Char_V(op),
                                     "  Chr(P): ", rec::Char_P_Re(op), "  Chr(T): ", chr_t));
    else
      rec::write_listing(format_line("(a,f6.3,a,f6.3,a,f6.3,a,f6.3,a,f6.3)", "      Ch(V): ", rec::Char_V(op),
                                     " Chr(P): ", rec::Char_P_Re(op), " Chi(P): ", rec::Char_P_Im(op),
                                     " Chr(T): ", chr_t, " Chi(T): ", chi_t));
    rec::write_listing(std::string(80, '-'));
  }
}

void Check_Sublattice(int site) {
  const int n = rec::Site_Natoms(site);
  const vec3<float> x1 = rec::Site_Atom_Pos(1, site);
  // Sized n + 1 so that atoms can be indexed from 1, as in the records.
  std::vector<bool> matched(static_cast<std::size_t>(n) + 1, false);
  int count = 0;
  for (int op = 1; op <= rec::N_Oper && count < n; ++op) {
    const vec3<float> y = image_of(op, x1);
    for (int j = 1; j <= n; ++j) {
      // An atom keeps the first operator that reaches it, so its recorded symbol depends on the
      // order of the operators.
      if (matched[static_cast<std::size_t>(j)]) continue;
      const vec3<float> L = minus(rec::Site_Atom_Pos(j, site), y);
      if (!lcs::lattice_trans(L, rec::Lat_Symbol)) continue;
      matched[static_cast<std::size_t>(j)] = true;
      ++count;
      std::string shift, symbol;
      lsu::frac_trans_1dig(L, shift);
      lsu::assign_text(rec::Site_Atom_Oper(j, site),
                       "(" + lsu::trim(rec::Oper_Symbol(op)) + ")" + " + " + lsu::trim(shift));
      const vec3<float>& t = rec::Oper_Trans(op);
      // Adding L to the translation gives one operator that carries atom 1 straight onto atom j:
      // with t = (0, 0, 0.5) and L = (1, 0, -1) it becomes (1, 0, -0.5), with no separate shift
      // left to apply.
      lcs::get_symsymbi(rec::Oper_Rot(op), {t[0] + L[0], t[1] + L[1], t[2] + L[2]}, symbol);
      lsu::assign_text(rec::Site_Atom_Symb(j, site), lsu::pack_string(symbol));
      break;
    }
  }
  if (count == n) return;
  rec::write_listing("");
  rec::write_listing("");
  // The reason goes to the screen too, before the word that the run failed.
  rec::write_both(format_line("(a,i2)", " Fatal error: analysis for site ", site));
  // Every unmatched atom is named before the run stops, so the user can correct the whole list at
  // once.
  for (int j = 1; j <= n; ++j) {
    if (matched[static_cast<std::size_t>(j)]) continue;
    const vec3<float>& x = rec::Site_Atom_Pos(j, site);
    rec::write_both(format_line("(a,3f8.4,a,3f8.4,a)", " => The atom at (", x[0], x[1], x[2],
                                   ") does not belong to the same sublattice as that of (", x1[0], x1[1], x1[2], ")"));
  }
  rec::write_console(" => The program has finished with errors!");
  rec::stop_program();
}

}  // namespace irreps_sites
