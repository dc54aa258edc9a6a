// The atom-list listing with its anisotropic analysis, and the binary
// atom-list data: the count, then one 599-byte transfer per atom.
#include <cmath>
#include <cstdint>
#include <new>

#include "latx_atoms.h"
#include "latx_crystal_search_internal.h"
#include "runtime_format.h"
#include "runtime_io.h"
#include "runtime_iostat.h"
#include "runtime_units.h"

namespace latx_atoms {

namespace {

using latx_crystal_metrics::Cell_Type;
using latx_crystal_metrics::tensor6;
using latx_math_3d::mat3;
using latx_string_utilities::equal_text;
using runtime_io::write_formatted;
namespace search = latx_crystal_search_internal;

// Held in double, so expressions using it are worked out in double and narrowed to float only at
// the end.
constexpr double pi = 3.141592653589793;
// Made up of 75 bytes of text (20 + 2 + 4 + 4 + 5 + 40) and 131 four-byte numbers, 524 bytes. It
// must change with the item lists of Write_Bin_Atom_List and Read_Bin_Atom_List, since the check
// of the count rests on it.
constexpr std::int64_t atom_record_bytes = 599;  // one atom of the binary data

// A logical of the binary data: -1 for true, 0 for false; true when the lowest bit is set.
std::int32_t logical_word(bool b) { return b ? -1 : 0; }
bool logical_value(std::int32_t w) { return (w & 1) != 0; }

// The headings stand over the columns set by the formats in write_atom_line, so the two change
// together. A type other than 0 or 1 gets the title alone, and write_atom_line then writes no
// rows.
void write_header(int lun, int type) {
  write_formatted(lun, "(/,a)", "        Atoms information:");
  write_formatted(lun, "(a,/)", "        ------------------");
  if (type == 0) {
    write_formatted(lun, "(t5,a)", "Atom      Chem        x/a       y/b       z/c       Biso     Occ       Mult");
    write_formatted(lun, "(t5,a)", std::string(75, '='));
  } else if (type == 1) {
    write_formatted(lun, "(t5,a)",
                    "Atom      Chem        x/a       y/b       z/c       Biso      Occ     Moment    Charge   Active   Mult");
    write_formatted(lun, "(t5,a)", std::string(102, '='));
  }
}

// The line of the items by the format on the unit. A value too wide for its
// column (a B of 100000 A2) widens that column of the line, apart from the
// value before it, where it was a row of asterisks; a listing unit writes it
// in the form that its field holds.
template <class... Items>
void write_widened(int lun, std::string_view format, const Items&... items) {
  if (runtime_io::listing_units().contains(lun))
    write_formatted(lun, format, items...);
  else
    runtime_units::write_line(lun, runtime_format::format_line_apart(format, items...));
}

void write_atom_line(int lun, int type, const Atom_Record_Type& a) {
  // A blank info adds nothing to the line; otherwise two blanks set it apart from the
  // multiplicity. The default info of a record therefore shows as "  None".
  const std::string info = search::trim(a.info);
  const std::string tail_text = info.empty() ? info : "  " + info;
  // The position fills three of the real fields: 5f10.4 holds x, y, z, B and occupancy, and the
  // 7f10.4 of the long table adds moment and charge.
  if (type == 0)
    write_widened(lun, "(t5,a,t16,a,t21,5f10.4,i9,a)", a.label, a.chem_symbol, a.x, a.biso, a.occ, a.site_mult,
                  tail_text);
  else if (type == 1)
    write_widened(lun, "(t5,a,t16,a,t21,7f10.4,5x,a,i9,a)", a.label, a.chem_symbol, a.x, a.biso, a.occ, a.moment,
                  a.charge, a.active ? " " : "-", a.site_mult, tail_text);
}

// Column 16 puts the name under the kind of the value line, so the converted values line up with
// those they come from.
void write_converted(int lun, std::string_view name, const tensor6& values) {
  write_formatted(lun, "(t16,a,6f12.6)", name, values);
}

// The value line and conversions of one anisotropic atom; true with betas
// filled when the principal axes can follow.
bool write_anisotropic_values(int lun, const Atom_Record_Type& a, const std::optional<Cell_Type>& cell, tensor6& betas) {
  const tensor6& u = a.u;
  if (equal_text(a.u_kind, "beta")) {
    write_formatted(lun, "(t5,a,t16,a,6f12.6)", a.label, a.u_kind, u);
    // Betas convert to U or B only through the cell. Returning false here also keeps the caller
    // from using an absent cell for the principal axes.
    if (!cell) return false;
    write_converted(lun, "U_ij", latx_crystal_metrics::convert_betas_u(u, *cell));
    write_converted(lun, "B_ij", latx_crystal_metrics::convert_betas_b(u, *cell));
    betas = u;
    return true;
  }
  if (equal_text(a.u_kind, "u_ij")) {
    write_formatted(lun, "(t5,a,t16,a,6f12.6)", a.label, a.u_kind, u);
    // U and B convert into each other without a cell, so this line is written before the cell is
    // tested; only the betas need it.
    write_converted(lun, "B_ij", latx_crystal_metrics::convert_u_b(u));
    if (!cell) return false;
    betas = latx_crystal_metrics::convert_u_betas(u, *cell);
    write_converted(lun, "Beta", betas);
    return true;
  }
  if (equal_text(a.u_kind, "b_ij")) {
    write_formatted(lun, "(t5,a,t16,a,6f12.6)", a.label, a.u_kind, u);
    write_converted(lun, "U_ij", latx_crystal_metrics::convert_b_u(u));
    if (!cell) return false;
    betas = latx_crystal_metrics::convert_b_betas(u, *cell);
    write_converted(lun, "Beta", betas);
    return true;
  }
  // Any other kind, "none" included, writes nothing, and no axes follow.
  return false;
}

// Principal axes of the displacement ellipsoid of six betas.
void write_principal_axes(int lun, const tensor6& beta, const Cell_Type& cell) {
  // Row and column of the six components in their stored order 11, 22, 33, 12, 13, 23.
  constexpr int ri[6] = {1, 2, 3, 1, 1, 2}, ci[6] = {1, 2, 3, 2, 3, 3};
  mat3<float> x{};
  for (int k = 0; k < 6; ++k) {
    // Each component is divided by 2 pi squared and stored on both sides of the diagonal, as the
    // matrix must be symmetric. A beta of 0.0197392 becomes 0.001.
    const float half = beta[k] * 0.5f;
    x(ri[k], ci[k]) = x(ci[k], ri[k]) = static_cast<float>(half / pi / pi);
  }
  const mat3<float>& m = cell.Cr_Orth_cel;
  // Multiplying by the cell matrix on the left and its transpose on the right carries the tensor
  // to orthogonal axes and keeps it symmetric, so its eigenvalues are mean-square displacements in
  // square angstrom.
  const mat3<float> ucart = latx_math_3d::matmul(latx_math_3d::matmul(m, x), latx_math_3d::transpose(m));
  vec3<float> e{};
  mat3<float> vectors{};
  latx_math_3d::matrix_diageigen(ucart, e, vectors);
  write_formatted(lun, "(a)",
                  "               U-Eigen Value(A**2) ----       Eigen vector(Orth. syst.)     R.M.S (Angstroms)");
  for (int k = 1; k <= 3; ++k) {
    // Column k of vectors belongs to e[k - 1]: the matrix counts from 1, the vector from 0.
    const vec3<float> v = latx_math_3d::column(vectors, k);
    // A negative eigenvalue has no real root, so the line carries a warning in place of the R.M.S.
    // value. Zero takes the other branch, and 0.04 gives 0.2 angstrom.
    if (e[k - 1] < 0.0f)
      write_formatted(lun, "(t16,f10.5,a,3(1x,f10.5),a)", e[k - 1], "          --- ", v,
                      "   -> Matrix U non-positive definite!");
    else
      write_formatted(lun, "(t16,f10.5,a,3(1x,f10.5),a,f14.5)", e[k - 1], "          ---(", v, ")",
                      std::sqrt(e[k - 1]));
  }
  // The mean of the eigenvalues is a third of the trace of ucart. B is 8 pi squared times U, so a
  // U of 0.01 is listed with a B of 0.7896.
  const float ueq = (e[0] + e[1] + e[2]) / 3.0f;
  const float beq = static_cast<float>(ueq * 8.0f * (pi * pi));
  write_formatted(lun, "(a,f8.4)", "               Isotropic temperature factor Uequiv(A**2): ", ueq);
  write_formatted(lun, "(a,f8.4,/)", "               Isotropic temperature factor Bequiv(A**2): ", beq);
}

void write_anisotropic_part(int lun, const Atom_List_Type& A, const std::optional<Cell_Type>& cell) {
  write_formatted(lun, "(/,/,t5,a)",
                  "Atom       Type      T_11        T_22        T_33        T_12        T_13        T_23");
  write_formatted(lun, "(t5,a)", std::string(85, '='));
  for (int i = 1; i <= A.natoms; ++i) {
    const Atom_Record_Type& a = A.atoms(i);
    // The test is on thermal_kind, while the meaning of the six values comes from u_kind; an
    // "aniso" atom of kind "none" passes here but gets no line.
    if (!equal_text(a.thermal_kind, "aniso")) continue;
    tensor6 betas{};
    // The result is true only where a cell was found, which is what allows *cell to be used.
    if (write_anisotropic_values(lun, a, cell, betas)) write_principal_axes(lun, betas, *cell);
  }
}

// The fixed-width texts of a record.
std::string width(std::string_view text, std::size_t n) { return search::fit_width(text, n); }

}  // namespace

void Write_Atom_List(const Atom_List_Type& A, std::optional<int> Type, std::optional<int> Lun,
                     const std::optional<Cell_Type>& Cell) {
  // Without arguments the short table goes to unit 6.
  const int lun = Lun.value_or(6);
  const int type = Type.value_or(0);
  if (A.natoms == 0) {
    write_formatted(lun, "(/,a,/)", "  => No atoms provided!");
    return;
  }
  write_header(lun, type);
  // Gathered while the atoms are listed, so the anisotropic heading appears only when at least one
  // atom will be looked at under it.
  bool any_aniso = false;
  for (int i = 1; i <= A.natoms; ++i) {
    write_atom_line(lun, type, A.atoms(i));
    any_aniso = any_aniso || equal_text(A.atoms(i).thermal_kind, "aniso");
  }
  if (any_aniso) write_anisotropic_part(lun, A, Cell);
}

void Write_Bin_Atom_List(const Atom_List_Type& A, int Lun) {
  // The casts to 32 bits fix the size of the stored words, whatever the width of int.
  runtime_units::write_items(Lun, static_cast<std::int32_t>(A.natoms));
  for (int i = 1; i <= A.natoms; ++i) {
    const Atom_Record_Type& a = A.atoms(i);
    // Order and widths must agree with the list in Read_Bin_Atom_List, as nothing in the data
    // names the items. The texts are brought to fixed widths so that each atom takes the same
    // number of bytes. The Wyckoff letter is not stored.
    runtime_units::write_items(
        Lun, width(a.label, 20), width(a.chem_symbol, 2), width(a.scat_symbol, 4), logical_word(a.active),
        static_cast<std::int32_t>(a.species_number), static_cast<std::int32_t>(a.site_mult), a.x, a.x_std, a.x_mult,
        a.x_code, a.occ, a.occ_std, a.occ_mult, static_cast<std::int32_t>(a.occ_code), a.biso, a.biso_std,
        a.biso_mult, static_cast<std::int32_t>(a.biso_code), width(a.u_kind, 4), width(a.thermal_kind, 5), a.u,
        a.u_std, a.u_eq, a.u_mult, a.u_code, a.charge, a.moment, a.aux_index, static_cast<std::int32_t>(a.free_count),
        a.free_vars, a.free_mult, a.free_code, width(a.info, 40));
  }
}

void Read_Bin_Atom_List(Atom_List_Type& A, int Lun, bool& Ok) {
  Ok = true;
  std::int32_t count = 0;
  if (runtime_units::read_items(Lun, count) != runtime_iostat::iostat_ok) {
    Ok = false;
    return;
  }
  A.natoms = count;
  // An empty list is a valid result: Ok stays true and nothing is allocated.
  if (A.natoms == 0) return;
  // A count is believed only as far as the file can begin that many atoms:
  // more are an allocation that cannot be made.
  std::int64_t left = 0;
  // Only the start of the last atom is tested: a count of 3 is refused with 1198 bytes left (2 *
  // 599) and passes with 1199, a cut last atom being caught by its own read. The product is taken
  // in 64 bits because a large count would overflow 32. When the bytes left cannot be found, the
  // test is skipped.
  if (runtime_units::inquire_bytes_left(Lun, left) == runtime_iostat::iostat_ok &&
      (std::int64_t{count} - 1) * atom_record_bytes >= left) {
    A.natoms = 0;
    Ok = false;
    return;
  }
  bool failed = false;
  Allocate_Atom_List(A.natoms, A, &failed);
  // Allocate_Atom_List has already set natoms to 0 here.
  if (failed) {
    Ok = false;
    return;
  }
  for (int i = 1; i <= A.natoms; ++i) {
    // Starting from a default record leaves the Wyckoff letter, absent from the data, at ".".
    Atom_Record_Type a;
    // The texts take the widths that the writer gave them: 20, 2, 4, 4, 5 and 40.
    a.label.assign(20, ' ');
    a.chem_symbol.assign(2, ' ');
    a.scat_symbol.assign(4, ' ');
    a.u_kind.assign(4, ' ');
    a.thermal_kind.assign(5, ' ');
    a.info.assign(40, ' ');
    // These fields are stored as 32-bit words and read into such words first; active in particular
    // is a word to be tested by logical_value, not a bool.
    std::int32_t active = 0, species = 0, mult = 0, occ_code = 0, biso_code = 0, free_count = 0;
    const int status = runtime_units::read_items(
        Lun, a.label, a.chem_symbol, a.scat_symbol, active, species, mult, a.x, a.x_std, a.x_mult, a.x_code, a.occ,
        a.occ_std, a.occ_mult, occ_code, a.biso, a.biso_std, a.biso_mult, biso_code, a.u_kind, a.thermal_kind, a.u,
        a.u_std, a.u_eq, a.u_mult, a.u_code, a.charge, a.moment, a.aux_index, free_count, a.free_vars, a.free_mult,
        a.free_code, a.info);
    // After a failed read natoms keeps the full count: the atoms before i hold their values, while
    // atom i and those after it are still defaults.
    if (status != runtime_iostat::iostat_ok) {
      Ok = false;
      return;
    }
    a.active = logical_value(active);
    a.species_number = species;
    a.site_mult = mult;
    a.occ_code = occ_code;
    a.biso_code = biso_code;
    a.free_count = free_count;
    // Stored only after a complete read, so no half-filled atom enters the list.
    A.atoms(i) = a;
  }
}

}  // namespace latx_atoms
