// The listing of a magnetic phase: its magnetic symmetry, the atoms of the
// asymmetric unit with their Fourier coefficients or susceptibilities, every
// atom of the primitive cell with its Fourier coefficients or induced
// moment, and the magnetic S-domains.
#include <cmath>
#include <string>
#include <vector>

#include "latx_atoms.h"
#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_kvector_groups.h"
#include "latx_magnetic_groups.h"
#include "latx_magnetic_structures.h"
#include "latx_math_3d.h"
#include "latx_math_general.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_io.h"

namespace latx_magnetic_structures {

namespace lcs = latx_crystallographic_symmetry;
namespace lmg = latx_magnetic_groups;
namespace lsu = latx_string_utilities;
using latx_math_3d::cmpl_sp;
using latx_math_3d::mat3;
using lsu::trim;

namespace {

using atom_record = latx_atoms::mAtom_Record_Type;

void put(int unit, std::string_view layout, std::string_view text) { runtime_io::write_formatted(unit, layout, text); }

// Column k of a 3 x n table as a vector; k counts from 1, as in the arrays of the records.
vec3<float> column_of(const latx::barray2<float>& a, int k) { return {a(1, k), a(2, k), a(3, k)}; }

template <class M>
vec3<float> set_of(const M& m, int k) {
  return {m(1, k), m(2, k), m(3, k)};
}

// exp(-2 pi i phase) in single precision.
cmpl_sp phase_factor(float phase) {
  // The phase is in turns, so 0.25 gives the angle -pi/2 and the factor -i. The angle and its
  // cosine and sine are computed in double precision and narrowed at the end.
  const double theta = -6.283185307179586 * static_cast<double>(phase);
  return {static_cast<float>(std::cos(theta)), static_cast<float>(std::sin(theta))};
}

std::array<float, 3> real_parts(const vec3<cmpl_sp>& s) { return {s[0].real(), s[1].real(), s[2].real()}; }
std::array<float, 3> imaginary_parts(const vec3<cmpl_sp>& s) { return {s[0].imag(), s[1].imag(), s[2].imag()}; }

void write_symmetry(int unit, const Magnetic_Structure_Type& m, const mAtom_List_Type& am) {
  put(unit, "(/,a)", "===================================");
  put(unit, "(a)", "== Magnetic Symmetry Information ==");
  put(unit, "(a,/)", "===================================");
  put(unit, "(a)", " => Magnetic  model name: " + trim(m.model_name));
  put(unit, "(a)", " => Crystal lattice type: " + m.lattice_symbol);
  // Without irreducible representations the model rests on magnetic operators; otherwise it rests
  // on basis functions, and irrep_count makes the same choice in the atom sections further down.
  if (m.irrep_count == 0) {
    runtime_io::write_formatted(unit, "(a,i2)", " => Number of Magnetic operators/Crystallographic operator: ",
                                m.mag_ops_per_op);
  } else {
    runtime_io::write_formatted(unit, "(a,i2)", " => Number of Irreducible Representations: ", m.irrep_count);
    for (int i = 1; i <= std::min(m.irrep_count, 4); ++i) {
      // A negative count means that the basis functions also have imaginary parts, so its
      // magnitude is the number of functions. The printed count keeps the sign.
      const int n = std::min(std::abs(m.basis_counts(i)), 12);
      std::vector<int> indicators;
      for (int b = 1; b <= n; ++b) indicators.push_back(m.coef_indicators(b, i));
      runtime_io::write_formatted(unit, "(2(a,i3),a,12i2)",
                                  " => Number of basis functions of Irreducible Representation #", i, " :",
                                  m.basis_counts(i), "  Indicators for real(0)/imaginary(1): ", indicators);
    }
  }
  if (am.natoms >= 1) {
    put(unit, "(a)", m.centre_code == 2 ? " => The crystallographic structure is centric (-1 at origin) "
                                        : " => The crystallographic structure is acentric  ");
    // The tests run in order: a magnetic centre makes the structure centric, a crystallographic
    // centre without it makes it anti-centric, and acentric is left when neither is there.
    put(unit, "(a)", m.mag_centre_code == 2 ? " => The magnetic structure is centric "
                     : m.centre_code == 2   ? " => The magnetic structure is anti-centric  "
                                            : " => The magnetic structure is acentric  ");
  }
  runtime_io::write_formatted(unit, "(a,i2)", " => Number of propagation vectors: ", m.kvec_count);
  for (int i = 1; i <= std::min(m.kvec_count, 12); ++i)
    runtime_io::write_formatted(unit, "(a,i2,a,3f8.4,a)", " => Propagation vectors #", i, " = (",
                                column_of(m.kvectors, i), " )");
  // The count includes the origin, stored as translation 1, so the number printed is one less and
  // the listed vectors start at column 2.
  if (m.lattice_point_count > 1) {
    runtime_io::write_formatted(unit, "(a,i3)", " => Centring vectors:", m.lattice_point_count - 1);
    // Two lines of 100 columns, each with room for two entries of 50, hold the three vectors that
    // the loop can give at most.
    std::vector<std::string> lines(2, std::string(100, ' '));
    int line = 1;
    for (int c = 1; c <= std::min(m.lattice_point_count, 4) - 1; ++c) {
      std::string text(40, ' ');
      lsu::frac_trans_2dig(column_of(m.lattice_translations, c + 1), text);
      const std::string entry =
          lsu::fit_width(runtime_format::format_line("(a,i2,a,a)", " => Latt(", c, "): ", trim(text)), 50);
      lines[static_cast<std::size_t>(line - 1)].replace(c % 2 == 1 ? 0 : 50, 50, entry);
      if (c % 2 == 0) ++line;
    }
    for (int l = 1; l <= line; ++l) put(unit, "(a)", lines[static_cast<std::size_t>(l - 1)]);
  }
  if (m.reduced_op_count < 1) return;
  put(unit, "(/,a,/)", " => List of all Symmetry Operators and Symmetry Symbols");
  // Just the reduced operators are listed. For a centrosymmetric structure the reader stores the
  // inverses behind them in op_texts, beyond this count.
  const int ops = std::min(m.reduced_op_count, static_cast<int>(m.op_texts.size()));
  for (int i = 1; i <= ops; ++i) {
    std::string symbol(100, ' ');
    lcs::symmetry_symbol_xyz(m.op_texts(i), symbol);
    runtime_io::write_formatted(unit, "(a,i3,2a,t50,2a)", " => SYMM(", i, "): ", trim(m.op_texts(i)), "Symbol: ",
                                trim(symbol));
    if (m.irrep_count == 0) {
      // The table of magnetic operator texts may be unallocated, when the block has no "msym"
      // lines after its operators; the count is then 0 and no MSYMM line is written.
      const int per_op = m.mag_op_texts.allocated() ? std::min(m.mag_ops_per_op, m.mag_op_texts.extent(2)) : 0;
      for (int j = 1; j <= per_op; ++j)
        runtime_io::write_formatted(unit, "(a,2(i2,a))", "    MSYMM(", i, ",", j, "): " + trim(m.mag_op_texts(i, j)));
      continue;
    }
    // The limits of 4 representations, 48 operators and 12 functions are those the reader enforces
    // for basis functions; an operator past 48 is listed without any.
    for (int j = 1; j <= std::min(m.irrep_count, 4) && i <= 48; ++j) {
      const int n = std::min(std::abs(m.basis_counts(j)), 12);
      // The parts are laid out flat, three numbers per function, to match the repeated group 3f9.4
      // of the layout: two functions give six numbers in two groups.
      std::vector<float> re, im;
      for (int b = 1; b <= n; ++b) {
        const std::array<float, 3> r = real_parts(m.basis_functions(j, i, b));
        const std::array<float, 3> s = imaginary_parts(m.basis_functions(j, i, b));
        re.insert(re.end(), r.begin(), r.end());
        im.insert(im.end(), s.begin(), s.end());
      }
      runtime_io::write_formatted(unit, "(a,2(i2,a),12(3f9.4,2x))", "    BASR(", i, ",", j, "): ", re);
      // Imaginary parts are written when the count is negative, the same sign rule by which the
      // reader asks for BASI lines.
      if (m.basis_counts(j) < 0)
        runtime_io::write_formatted(unit, "(a,2(i2,a),12(3f9.4,2x))", "    BASI(", i, ",", j, "): ", im);
    }
  }
}

void write_atom_line(int unit, const atom_record& a) {
  runtime_io::write_formatted(unit, "(a,a,5f10.5)", "   Atom " + lsu::fit_width(a.label, 10), lsu::fit_width(a.scat_symbol, 4),
                              a.x, a.biso, a.occ);
}

// Takes one of three forms: susceptibility tensors for a field-induced structure, Fourier
// coefficients for magnetic operators, or basis-function coefficients for representations. The
// first two return early, so the code after them can rely on irrep_count being nonzero.
void write_asymmetric_unit(int unit, const Magnetic_Structure_Type& m, const mAtom_List_Type& am) {
  put(unit, "(/,a)", "====================================");
  put(unit, "(a)", "== Magnetic Structure Information ==");
  put(unit, "(a,/)", "====================================");
  put(unit, "(a)", " ");
  put(unit, "(a)", "== Magnetic Asymmetric Unit Data ==");
  put(unit, "(a,/)", " ");
  if (m.irrep_count == 0 && am.suscept) {
    runtime_io::write_formatted(unit, "(a,f8.3,a)",
                                "  The magnetic structure is induced by an applied magnetic field of ",
                                am.field_strength, " Tesla");
    runtime_io::write_formatted(unit, "(a,3f8.3,a)", "  The direction of the applied magnetic field is: [",
                                am.field_dir, " ] in crystal space");
    for (int i = 1; i <= am.natoms; ++i) {
      write_atom_line(unit, am.atoms(i));
      runtime_io::write_formatted(unit, "(a,6f10.5,a)", "     Chi-Tensor( Chi11,Chi22,Chi33,Chi12,Chi13,Chi23) =  (",
                                  am.atoms(i).chi, ")");
    }
    return;
  }
  if (m.irrep_count == 0) {
    put(unit, "(a)",
        "  The Fourier coefficients are of the form: Sk(j) = 1/2 { Rk(j) + i Ik(j) } exp {-2pi i Mphask(j)}");
    put(unit, "(a)",
        "  They are written for each atom j as Sk( j)= 1/2 {(Rx Ry Rz)+i( Ix Iy Iz)} exp{-2pi i Mphask} -> MagMatrix # "
        "imat");
    put(unit, "(a)", "  In case of k=2H (H reciprocal lattice vector) Sk(j)= (Rx Ry Rz)");
    for (int i = 1; i <= am.natoms; ++i) {
      const atom_record& a = am.atoms(i);
      write_atom_line(unit, a);
      for (int k = 1; k <= std::min(a.fourier_count, 12); ++k) {
        // The meaning of fourier_kvec depends on the model: here it is the number of a magnetic
        // operator matrix, while in the basis-function form below it is the number of a
        // representation.
        const int matrix = a.fourier_kvec[static_cast<std::size_t>(k - 1)];
        // When k and -k are equivalent the coefficient is written as a real vector, without the
        // factor 1/2, the imaginary part or the phase. Coefficient set k is paired with
        // propagation vector k.
        if (latx_kvector_groups::K_Equiv_Minus_K(column_of(m.kvectors, k), m.lattice_symbol))
          runtime_io::write_formatted(unit, "(a,i2,a,3f11.5,a,i4)", "     Sk(", k, ") =  (", set_of(a.fc_real, k),
                                      ")  -> MagMatrix #", matrix);
        else
          runtime_io::write_formatted(unit, "(a,i2,a,2(3f11.5,a),f9.5,a,i4)", "     Sk(", k, ") = 1/2 {(",
                                      set_of(a.fc_real, k), ") + i (", set_of(a.fc_imag, k), ")}  exp { -2pi i ",
                                      a.fc_phase[static_cast<std::size_t>(k - 1)], "}  -> MagMatrix #", matrix);
      }
    }
    return;
  }
  put(unit, "(a)",
      "  The Fourier coefficients are of the form: Sk(j) = 1/2 Sum(i){Ci* Basf(i,imat)} exp {-2pi i Mphask(j)}");
  put(unit, "(a)", "  Where Ci are coefficients given below, Basf are the basis functions given above -> Irrep# imat");
  for (int i = 1; i <= am.natoms; ++i) {
    const atom_record& a = am.atoms(i);
    write_atom_line(unit, a);
    for (int k = 1; k <= std::min(a.fourier_count, 12); ++k) {
      const int rep = a.fourier_kvec[static_cast<std::size_t>(k - 1)];
      // A representation number outside 1 to 4 gives no coefficients instead of an index past the
      // end of basis_counts.
      const int n = rep >= 1 && rep <= 4 ? std::min(std::abs(m.basis_counts(rep)), 12) : 0;
      std::vector<float> coefficients;
      for (int b = 1; b <= n; ++b) coefficients.push_back(a.basis_coef(b, k));
      std::string layout = "(a,i2,a,  f11.5,a,f9.5,a,i4)";
      // The two blanks at positions 8 and 9 of the layout take the repeat count: n = 3 turns "
      // f11.5" into " 3f11.5". With no coefficients the descriptor is dropped altogether, so that
      // the text and the phase after it still meet their own descriptors.
      if (n > 0)
        layout.replace(8, 2, runtime_format::format_line("(i2)", n));
      else
        layout = "(a,i2,a,a,f9.5,a,i4)";
      runtime_io::write_formatted(unit, layout, "  Coef_BasF(", k, ") = 1/2 {(", coefficients, ")}  exp { -2pi i ",
                                  a.fc_phase[static_cast<std::size_t>(k - 1)], "}  -> Irrep #", rep);
    }
  }
}

// The images of x0 under the operators, one per position modulo the lattice,
// with the numbers of the operators that gave them.
void images(const Magnetic_Structure_Type& m, const vec3<float>& x0, bool reduce, std::vector<vec3<float>>& kept,
            std::vector<int>& numbers) {
  // The lists are cleared first because the caller reuses them for one atom after another. They
  // stay parallel: numbers[p] is the operator that produced kept[p].
  kept.clear();
  numbers.clear();
  const int ops = std::min(m.reduced_op_count, static_cast<int>(m.ops.size()));
  for (int j = 1; j <= ops; ++j) {
    vec3<float> y = lcs::applyso(m.ops(j), x0);
    // The susceptibility listing asks for positions brought back into the cell; the Fourier
    // listing keeps them as the operator gives them.
    if (reduce) {
      const latx::barray1<float> r = latx_math_general::modulo_lat(y);
      y = {r(1), r(2), r(3)};
    }
    bool known = false;
    // Positions that differ by a lattice translation, centring included, count as one: an atom at
    // (0.5, 0, 0) and its image (-0.5, 0, 0) differ by a whole cell, so the second is dropped. The
    // first operator to reach a position is the one recorded.
    for (const vec3<float>& p : kept)
      known = known || lcs::lattice_trans({p[0] - y[0], p[1] - y[1], p[2] - y[2]}, m.lattice_symbol);
    if (known) continue;
    kept.push_back(y);
    numbers.push_back(j);
  }
}

void write_image_header(int unit, std::string_view layout, const atom_record& a, int j, const vec3<float>& y) {
  runtime_io::write_formatted(unit, layout, " =>  Atom " + lsu::fit_width(a.label, 10) + "(", j, ") :", y);
}

void write_primitive_cell(int unit, const Magnetic_Structure_Type& m, const mAtom_List_Type& am, const Cell_Type* cell) {
  put(unit, "(/,a)", " ");
  put(unit, "(a)", "== List of all atoms and Fourier coefficients in the primitive cell ==");
  put(unit, "(a,/)", " ");
  const bool basis = m.irrep_count >= 1;
  // The field can be scaled only with the metric of a cell. When none is given, a susceptibility
  // model goes through the Fourier branch below and its stored coefficients are listed.
  const bool induced = !basis && am.suscept && cell;
  std::vector<vec3<float>> kept;
  std::vector<int> numbers;
  vec3<float> h{};
  if (induced) {
    // Same scaling as in calc_induced_moments: h has crystal components and the magnitude
    // field_strength.
    const float length = latx_math_3d::veclength(cell->Cr_Orth_cel, am.field_dir);
    for (int c = 0; c < 3; ++c) h[c] = am.field_strength * am.field_dir[c] / length;
  }
  for (int i = 1; i <= am.natoms; ++i) {
    const atom_record& a = am.atoms(i);
    if (induced) {
      const latx::barray1<float> x0 = latx_math_general::modulo_lat(a.x);
      images(m, {x0(1), x0(2), x0(3)}, true, kept, numbers);
      mat3<float> chi{};
      chi(1, 1) = a.chi[0], chi(2, 2) = a.chi[1], chi(3, 3) = a.chi[2];
      chi(1, 2) = chi(2, 1) = a.chi[3];
      chi(1, 3) = chi(3, 1) = a.chi[4];
      chi(2, 3) = chi(3, 2) = a.chi[5];
      for (std::size_t p = 0; p < kept.size(); ++p) {
        // The integer rotation is copied to single precision to be multiplied with the tensor.
        mat3<float> r{};
        for (int e = 0; e < 9; ++e) r.e[e] = static_cast<float>(m.ops(numbers[p]).Rot_Mat.e[e]);
        // The tensor of the image is R chi R^T. A fourfold rotation about z, for instance, turns
        // the diagonal (1, 2, 3) into (2, 1, 3). The field h is not rotated, since it is the same
        // for every atom.
        const mat3<float> local = latx_math_3d::matmul(latx_math_3d::matmul(r, chi), latx_math_3d::transpose(r));
        const vec3<float> moment = latx_math_3d::matmul(local, h);
        // The number in brackets is that of the generating operator, not a running index, so gaps
        // appear where duplicate positions were dropped.
        runtime_io::write_formatted(unit, "(a,i2,2(a,3f11.5),a)", " =>  Atom " + lsu::fit_width(a.label, 10) + "(",
                                    numbers[p], ") :", kept[p], "   Induced moment: [", moment, " ]");
        put(unit, "(a)", "             Local Susceptibility Tensor: ");
        for (int row = 1; row <= 3; ++row)
          runtime_io::write_formatted(unit, "(a,3f14.5)", std::string(28, ' '), latx_math_3d::row(local, row));
      }
      continue;
    }
    images(m, a.x, false, kept, numbers);
    for (std::size_t p = 0; p < kept.size(); ++p) {
      const int j = numbers[p];
      write_image_header(unit, basis ? "(a,i2,a,3f9.5)" : "(a,i2,a,3f8.5)", a, j, kept[p]);
      for (int k = 1; k <= std::min(a.fourier_count, 12); ++k) {
        const int matrix = a.fourier_kvec[static_cast<std::size_t>(k - 1)];
        // The sum starts at zero and stays there when the matrix number or the operator lies
        // outside the tables, so such a coefficient is listed as zero.
        vec3<cmpl_sp> s{};
        if (basis) {
          const int n = matrix >= 1 && matrix <= 4 && j <= 48 ? std::min(std::abs(m.basis_counts(matrix)), 12) : 0;
          for (int b = 1; b <= n; ++b) {
            const int indicator = m.coef_indicators(b, matrix);
            // The indicator picks a real or an imaginary coefficient: 1.5 with indicator 0 is 1.5,
            // with indicator 1 it is 1.5i. That factor multiplies the whole complex basis function
            // of operator j.
            const cmpl_sp c = a.basis_coef(b, k) * cmpl_sp(static_cast<float>(1 - indicator), static_cast<float>(indicator));
            for (int e = 0; e < 3; ++e) s[e] += c * m.basis_functions(matrix, j, b)[e];
          }
        } else if (m.mag_ops.allocated() && matrix >= 1 && matrix <= m.mag_ops.extent(2) && j <= m.mag_ops.extent(1)) {
          vec3<cmpl_sp> coefficient{};
          for (int c = 1; c <= 3; ++c) coefficient[c - 1] = cmpl_sp(a.fc_real(c, k), a.fc_imag(c, k));
          // The coefficient of the asymmetric unit is carried to image j by magnetic operator (j,
          // matrix), so j has to be the operator number and not the position in the kept list.
          s = lmg::apply_magnetic_operator(m.mag_ops(j, matrix), coefficient);
        }
        const cmpl_sp factor = phase_factor(a.fc_phase[static_cast<std::size_t>(k - 1)]);
        // The atom's phase is multiplied into the values here, which is why the line below has no
        // exponential. The 1/2 stays a printed prefix and is not applied to the numbers.
        for (cmpl_sp& e : s) e *= factor;
        // Output stops when the items run out, so the trailing f9.5 and text descriptors of both
        // layouts write nothing.
        runtime_io::write_formatted(unit, basis ? "(a,i2,a,2(3f11.5,a),f9.5,a)" : "(a,i2,a,2(3f10.5,a),f9.5,a)",
                                    "     Sk(", k, ") = 1/2 {(", real_parts(s), ") + i (", imaginary_parts(s), ")}");
      }
    }
    put(unit, "(a)", "  ");
  }
}

void write_domains(int unit, const S_Domain_Set_Type& d) {
  put(unit, "(a)", " => Magnetic S-Domains are present");
  // With chirality each domain has two populations, in rows 1 and 2 of its column; without it row
  // 1 alone is used.
  if (d.chirality)
    put(unit, "(a)", "    Chirality domains are also present                     Chir-1      Chir-2");
  for (int k = 1; k <= std::min(d.domain_count, 24); ++k) {
    if (d.chirality)
      runtime_io::write_formatted(unit, "(a,i2,a,2f12.4)", "      Matrix of Magnetic Domain #:", k,
                                  " -> Populations: ", d.population(1, k), d.population(2, k));
    else
      runtime_io::write_formatted(unit, "(a,i2,a,f12.4)", "      Matrix of Magnetic Domain #:", k, " -> Population: ",
                                  d.population(1, k));
    for (int r = 1; r <= 3; ++r)
      runtime_io::write_formatted(unit, "(a,3i4)", std::string(20, ' '), latx_math_3d::row(d.domain_matrix(k), r));
  }
}

}  // namespace

// The symmetry section is written even for a phase without atoms, while the atom sections need at
// least one. A null mag_dom leaves out the domains, and a null cell leaves out the induced moments
// of the primitive cell.
void write_magnetic_phase(int unit, const Magnetic_Structure_Type& mgp, const mAtom_List_Type& am,
                          const S_Domain_Set_Type* mag_dom, const Cell_Type* cell) {
  write_symmetry(unit, mgp, am);
  if (am.natoms >= 1) {
    write_asymmetric_unit(unit, mgp, am);
    write_primitive_cell(unit, mgp, am, cell);
  }
  if (mag_dom) write_domains(unit, *mag_dom);
}

}  // namespace latx_magnetic_structures
