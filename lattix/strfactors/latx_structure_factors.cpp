// The structure-factor tables: their set-up for a reflection list, an atom list
// and a group, the radiation fills (X-rays, electrons, neutrons), the
// per-species coefficient tables, and the separate fills of HR, HTR, DWT and
// the per-atom sums.
#include <cmath>
#include <new>
#include <vector>

#include "latx_module_error.h"
#include "latx_string_utilities.h"
#include "latx_structure_factors.h"
#include "latx_structure_factors_internal.h"
#include "runtime_format.h"
#include "runtime_units.h"

namespace latx_structure_factors {

namespace lat = latx_atomic_tables;
namespace lsu = latx_string_utilities;
namespace rf = runtime_format;
namespace ru = runtime_units;

// Each fill calls this on entry, so the flag and text tell only of the latest one. The text is
// kept as 150 blanks rather than emptied.
void init_err_sfac() {
  sf_error = false;
  sf_error_text.assign(150, ' ');
}

namespace detail {

void set_error(std::string_view message) { latx::raise_error(sf_error, sf_error_text, message); }

// Finds the row of a scattering symbol, or 0. The key is tried as given; failing that, a charge
// written digits first is turned round, so "fe3+" is looked up again as "fe+3". The comparison is
// case-sensitive and the form-factor table must be filled at the time, which is why callers fill
// it first and free it last.
int xray_table_row(std::string_view key) {
  // Both sides are four characters wide, so a short symbol matches only as a whole and never as
  // the beginning of a longer one.
  const auto row_of = [](const std::string& k) {
    for (int r = 1; r <= lat::num_xray_rows; ++r)
      if (lsu::fit_width(lat::Xray_FF_Table(r).Symb, 4) == k) return r;
    return 0;
  };
  const std::string given = lsu::fit_width(key, 4);
  if (const int row = row_of(given); row > 0) return row;
  // element letters, charge digits, one sign
  const std::string text = lsu::trim(given);
  const std::size_t digits = text.find_first_of("0123456789");
  // At least one letter, one digit and a sign are needed. "fe3" has its first digit at 2 but only
  // three characters, so it stops here, as does "fe+3", which already has the sign in front and
  // was covered by the first search.
  if (digits == 0 || digits == std::string::npos || text.size() < digits + 2) return 0;
  const char sign = text.back();
  const std::string charge = text.substr(digits, text.size() - digits - 1);
  if ((sign != '+' && sign != '-') || charge.find_first_not_of("0123456789") != std::string::npos) return 0;
  return row_of(lsu::fit_width(text.substr(0, digits) + sign + charge, 4));
}

// Only the first three letters count, in any case: "xrays" gives XRA and "neutron" gives NEU. No
// code at all means X-rays.
std::string radiation_code(std::optional<std::string_view> code) {
  if (!code) return "XRA";
  return lsu::u_case(lsu::fit_width(*code, 3));
}

}  // namespace detail

namespace {

using detail::set_error;

void line(std::optional<int> lun, std::string_view text) {
  if (lun) ru::write_line(*lun, text);
}

// Allocates a table and zeroes it; false with the message on failure.
template <class Array, class... B>
bool allocate_table(Array& table, std::string_view message, B... bounds) {
  // The old table is released first so that a set-up can be repeated with other sizes; its
  // contents are lost even if the new allocation fails. The zeroes matter later, because atoms
  // without an anomalous entry keep them as their correction.
  try {
    table.deallocate();
    table.allocate(latx::bounds{1, bounds}...);
    table.fill(typename Array::value_type{});
    return true;
  } catch (const std::bad_alloc&) {
    set_error(message);
    return false;
  }
}

// Row of the X-ray form-factor table of each atom (0 when none) and the
// species list (rows, first atom of each) in order of first appearance.
struct Species_Lookup {
  std::vector<int> row_of_atom;   // index j - 1
  std::vector<int> species_row;   // table rows of the species
  std::vector<int> first_atom;    // first atom of each species
  // Species number of each atom counted from 1, at index j - 1; 0 for an atom whose symbol has no
  // row.
  std::vector<int> species_of_atom;
  bool ok = true;
};

// Groups atoms by table row, not by label, so two spellings that lead to one row are one species.
// Atoms with rows 30, 12, 30 give species numbers 1, 2, 1 and first atoms 1, 2. An unknown symbol
// does not end the loop: the rest are still sorted, and the error names the first one missing.
Species_Lookup lookup_species(const Atom_List_Type& atoms) {
  Species_Lookup s;
  const int n = atoms.natoms;
  s.row_of_atom.assign(n, 0);
  s.species_of_atom.assign(n, 0);
  int missing = 0;
  for (int j = 1; j <= n; ++j) {
    // Lower case is needed because the row search compares exactly.
    const std::string key = lsu::l_case(lsu::fit_width(atoms.atoms(j).scat_symbol, 4));
    const int row = detail::xray_table_row(key);
    s.row_of_atom[j - 1] = row;
    if (row == 0) {
      if (missing == 0) missing = j;
      continue;
    }
    std::size_t k = 0;
    while (k < s.species_row.size() && s.species_row[k] != row) ++k;
    if (k == s.species_row.size()) {
      s.species_row.push_back(row);
      s.first_atom.push_back(j);
    }
    // k is the position found or the one just appended, counted from 0; species numbers start at
    // 1.
    s.species_of_atom[j - 1] = static_cast<int>(k) + 1;
  }
  if (missing != 0) {
    s.ok = false;
    set_error("The Species " + lsu::l_case(lsu::fit_width(atoms.atoms(missing).scat_symbol, 4)) + " was not found");
  }
  return s;
}

// The anomalous column of the tube wavelength nearest lambda, ties to the
// earlier one; 0 when every wavelength lies 1000 angstrom or more away.
int anomalous_column(float lambda) {
  float best = 1000.0f;
  int column = 0;
  for (int k = 1; k <= lat::num_anomalous_columns; ++k) {
    const float d = std::abs(lambda - lat::anode_wavelengths[k - 1]);
    if (d < best) {
      best = d;
      column = k;
    }
  }
  return column;
}

// AFP, AFPP of every atom from the anomalous table at the column of lambda.
void set_anomalous_terms(const Atom_List_Type& atoms, float lambda) {
  lat::Fill_Anomalous_Table();
  const int column = anomalous_column(lambda);
  if (column != 0) {
    for (int j = 1; j <= atoms.natoms; ++j) {
      const std::string symbol = lsu::trim(lsu::l_case(atoms.atoms(j).chem_symbol));
      for (int r = 1; r <= lat::num_anomalous_rows; ++r) {
        if (lsu::trim(lat::Anomalous_Table(r).Symbol) == symbol) {
          AFP(j) = lat::Anomalous_Table(r).Delta_Fp(column);
          AFPP(j) = lat::Anomalous_Table(r).Delta_Fpp(column);
          break;
        }
      }
    }
  }
  lat::Free_Anomalous_Table();
}

std::string atom_text(const Atom_List_Type& atoms, int j) {
  return "     " + lsu::fit_width(atoms.atoms(j).chem_symbol, 2);
}

void species_count_line(std::optional<int> lun, int count) {
  line(lun, rf::format_line("(A,I3)", "   Number of chemically different species: ", count));
}

void xray_title(std::optional<int> lun, bool with_lambda) {
  line(lun, "");
  line(lun, "  INFORMATION FROM TABULATED X-RAY SCATTERING FACTORS");
  line(lun, "  ===================================================");
  line(lun, "");
  if (!with_lambda) {
    line(lun, "  Missed lambda, anomalous dipersion corrections not applied   ");
    line(lun, "  The default wavelength is that of Cu-Kalpha1 spectral line  ");
  }
}

// Prints one row per species, with the anomalous terms of its first atom. It reads the form-factor
// table as well as AFP and AFPP, so it has to run after the anomalous fill and before the table is
// freed.
void xray_coefficients(std::optional<int> lun, const Atom_List_Type& atoms, const Species_Lookup& s) {
  if (!lun) return;
  line(lun, "");
  line(lun, "   ATOMIC SCATTERING FACTOR COEFFICIENTS: {A(i),B(i),I=1,4},C  Dfp  Dfpp ");
  line(lun, "");
  species_count_line(lun, static_cast<int>(s.species_row.size()));
  line(lun, "");
  line(lun, "   Atom     a1       b1       a2       b2       a3       b3       a4       b4        c      Dfp     Dfpp");
  for (std::size_t k = 0; k < s.species_row.size(); ++k) {
    const lat::Xray_FF_Type& row = lat::Xray_FF_Table(s.species_row[k]);
    const int j = s.first_atom[k];
    line(lun, rf::format_line("(A,11F9.5)", atom_text(atoms, j), row.a(1), row.b(1), row.a(2), row.b(2), row.a(3),
                              row.b(3), row.a(4), row.b(4), row.c, AFP(j), AFPP(j)));
  }
  line(lun, "");
  line(lun, "");
  line(lun, "");
}

void electron_listing(std::optional<int> lun, const Atom_List_Type& atoms, const Species_Lookup& s) {
  if (!lun) return;
  line(lun, "");
  line(lun, "   ATOMIC SCATTERING FACTOR COEFFICIENTS: {A(i),B(i),I=1,4},C  and Atomic Number ");
  line(lun, "");
  species_count_line(lun, static_cast<int>(s.species_row.size()));
  line(lun, "");
  line(lun, "   Atom     a1       b1       a2       b2       a3       b3       a4       b4        c       Z");
  for (std::size_t k = 0; k < s.species_row.size(); ++k) {
    const lat::Xray_FF_Type& row = lat::Xray_FF_Table(s.species_row[k]);
    line(lun, rf::format_line("(A,9F9.5,I7)", atom_text(atoms, s.first_atom[k]), row.a(1), row.b(1), row.a(2),
                              row.b(2), row.a(3), row.b(3), row.a(4), row.b(4), row.c, row.Z));
  }
  line(lun, "");
  line(lun, "");
  line(lun, "");
}

void electron_title(std::optional<int> lun) {
  line(lun, "");
  line(lun, "  INFORMATION FROM TABULATED X-RAY SCATTERING FACTORS (For Electron Diffraction)");
  line(lun, "  ==============================================================================");
  line(lun, "");
}

// Sum of four Gaussians in s squared plus a constant. At s2 = 0 the exponentials are 1 and the
// result is the sum of the four a plus c.
float f0_of_row(const lat::Xray_FF_Type& row, float s2) {
  float f = row.c;
  for (int k = 1; k <= 4; ++k) f += row.a(k) * std::exp(-row.b(k) * s2);
  return f;
}

// The centring factor of the amplitudes: 2 for a centre at the origin, times N_lat.
float centring_factor(const Space_Group_Type& group) {
  float factor = group.Centre_Kind == 2 ? 2.0f : 1.0f;
  if (group.Num_Latt > 1) factor *= static_cast<float>(group.Num_Latt);
  return factor;
}

}  // namespace

// ------------------------------------------------------------- set-up

void Setup_Structure_Factors(const Reflection_List_Type& reflections, const Atom_List_Type& atoms,
                             const Space_Group_Type& group, std::optional<std::string_view> code,
                             std::optional<float> lambda, std::optional<int> lun) {
  init_err_sfac();
  // The operator count must come from the same function that Fill_HR_HTR_Tables loops over, or
  // that loop would run past HR and HTR. Tables by atom or operator take the reflection as their
  // second index.
  const int nat = atoms.natoms, nref = reflections.nref, nop = detail::summed_operators(group);
  if (!allocate_table(AF0, "Error on memory for AF0", nat, nref)) return;
  if (!allocate_table(AFP, "Error on memory for AFP", nat)) return;
  if (!allocate_table(AFPP, "Error on memory for AFPP", nat)) return;
  if (!allocate_table(HR, "Error on memory for HR", nop, nref)) return;
  if (!allocate_table(HTR, "Error on memory for HTR", nop, nref)) return;
  if (!allocate_table(DWT, "Error on memory for DWT", nat, nref)) return;
  if (!allocate_table(Ajh, "Error in Memory for Aj(h)", nat, nref)) return;
  if (!allocate_table(Bjh, "Error in Memory for Bj(h)", nat, nref)) return;
  Fill_Reflection_Tables(reflections, atoms, group, code, lambda, lun);
  // The fills clear and set the error themselves, so the flag here tells whether the radiation
  // fill went through. Tables_Ready is raised only then.
  if (!sf_error) Tables_Ready = true;
}

void Setup_Structure_Factors_DW(const Reflection_List_Type& reflections, const Atom_List_Type& atoms,
                                const Space_Group_Type& group, std::optional<std::string_view> code,
                                std::optional<float> lambda, std::optional<int> lun) {
  Setup_Structure_Factors(reflections, atoms, group, code, lambda, lun);
  // The check is needed because a failed set-up may have left DWT without storage.
  if (!sf_error) Fill_DWT_Table(reflections, atoms);
}

void Fill_Reflection_Tables(const Reflection_List_Type& reflections, const Atom_List_Type& atoms,
                            const Space_Group_Type& group, std::optional<std::string_view> code,
                            std::optional<float> lambda, std::optional<int> lun) {
  Table_Mode = detail::radiation_code(code);
  Fill_HR_HTR_Tables(reflections, group);
  // The factor is put into the tables once, here, after the fill. For X-rays AF0 already contains
  // AFP, so scaling AF0 covers the real correction and only AFPP is scaled beside it.
  const float factor = centring_factor(group);
  if (Table_Mode == "XRA") {
    Fill_AF0_Xray(reflections, atoms, lambda, lun);
    for (float& v : AF0) v *= factor;
    for (float& v : AFPP) v *= factor;
  } else if (Table_Mode == "ELE") {
    Fill_AF0_Electron(reflections, atoms, lun);
    for (float& v : AF0) v *= factor;
    // Electron amplitudes are kept purely real.
    AFPP.fill(0.0f);
  } else if (Table_Mode == "NUC" || Table_Mode == "NEU") {
    // Neutron lengths do not vary with the reflection, so they stay in the per-atom AFP, which
    // takes the factor in place of AF0.
    Fill_AFP_Neutron(atoms, lun);
    for (float& v : AFP) v *= factor;
  }
}

// ------------------------------------------------- fills by radiation

void Fill_AF0_Xray(const Reflection_List_Type& reflections, const Atom_List_Type& atoms, std::optional<float> lambda,
                   std::optional<int> lun) {
  init_err_sfac();
  lat::Fill_Xray_FF_Table();
  const Species_Lookup s = lookup_species(atoms);
  xray_title(lun, lambda.has_value());
  // Has to come before the loop below, which adds AFP into AF0 for every reflection. Without a
  // wavelength AFP is added as it stands.
  if (lambda) set_anomalous_terms(atoms, *lambda);
  // With an unknown species some atom has row 0, which is no valid table row, so the amplitudes
  // are not computed. The listing and the release of the table still take place.
  if (s.ok) {
    for (int i = 1; i <= reflections.nref; ++i) {
      const float s2 = reflections.Ref(i).s * reflections.Ref(i).s;
      for (int j = 1; j <= atoms.natoms; ++j)
        AF0(j, i) = f0_of_row(lat::Xray_FF_Table(s.row_of_atom[j - 1]), s2) + AFP(j);
    }
  }
  xray_coefficients(lun, atoms, s);
  lat::Free_Xray_FF_Table();
}

void Fill_AF0_Electron(const Reflection_List_Type& reflections, const Atom_List_Type& atoms,
                       std::optional<int> lun) {
  init_err_sfac();
  lat::Fill_Xray_FF_Table();
  const Species_Lookup s = lookup_species(atoms);
  electron_title(lun);
  if (s.ok) {
    for (int i = 1; i <= reflections.nref; ++i) {
      const float s2 = reflections.Ref(i).s * reflections.Ref(i).s;
      for (int j = 1; j <= atoms.natoms; ++j) {
        const lat::Xray_FF_Type& row = lat::Xray_FF_Table(s.row_of_atom[j - 1]);
        // The sum leaves out the constant c, which is taken from Z separately in the amplitude.
        // What remains is Z minus the X-ray factor, divided by s2, hence the separate branch for
        // s2 = 0.
        float sum = 0.0f;
        for (int k = 1; k <= 4; ++k) sum += row.a(k) * std::exp(-row.b(k) * s2);
        // The reflection 0 0 0 has no finite Mott-Bethe amplitude: it is left 0.
        AF0(j, i) = s2 > 0.0f ? ((static_cast<float>(row.Z) - row.c) - sum - AFP(j)) * 0.023934f / s2 : 0.0f;
      }
    }
  }
  electron_listing(lun, atoms, s);
  lat::Free_Xray_FF_Table();
}

void Fill_AFP_Neutron(const Atom_List_Type& atoms, std::optional<int> lun) {
  init_err_sfac();
  lat::Fill_Periodic_Table();
  std::vector<std::string> symbols;
  std::vector<float> lengths;
  for (int j = 1; j <= atoms.natoms; ++j) {
    // The symbol is cut to two upper-case characters and then padded to four, the form used for
    // the lookup, the messages and the species list alike.
    const std::string symbol = lsu::fit_width(lsu::u_case(lsu::fit_width(atoms.atoms(j).chem_symbol, 2)), 4);
    float b = 0.0f;
    lat::Get_Fermi_Length(symbol, b);
    // A length this close to zero counts as not found, and b starts at 0 so that a lookup which
    // sets nothing is caught too. The absolute value is needed because real scattering lengths can
    // be negative, as for hydrogen.
    if (std::abs(b) < 0.0001f) {
      set_error("The Fermi Length of Species " + symbol + " was not found");
      return;
    }
    AFP(j) = b;
    bool seen = false;
    // The species list serves only the printout: each symbol is kept once, in order of first
    // appearance, together with its length.
    for (const std::string& known : symbols) seen = seen || known == symbol;
    if (!seen) {
      symbols.push_back(symbol);
      lengths.push_back(b);
    }
  }
  if (lun) {
    line(lun, "");
    line(lun, "  INFORMATION FROM TABULATED NEUTRON SCATTERING FACTORS");
    line(lun, "  ===================================================");
    line(lun, "");
    line(lun, "  FERMI LENGTHS ");
    species_count_line(lun, static_cast<int>(symbols.size()));
    line(lun, "");
    line(lun, "   Atom     Fermi Length [10^(-12) cm]");
    for (std::size_t k = 0; k < symbols.size(); ++k)
      line(lun, rf::format_line("(A,F15.6)", "     " + symbols[k], lengths[k]));
    line(lun, "");
    line(lun, "");
    line(lun, "");
  }
  lat::Free_Periodic_Table();
}

void Fill_Species_Coefficients(const Atom_List_Type& atoms, std::optional<float> lambda, bool electron,
                               std::optional<int> lun) {
  init_err_sfac();
  lat::Fill_Xray_FF_Table();
  Species_Of_Atom.deallocate();
  Species_Of_Atom.allocate(latx::bounds{1, atoms.natoms});
  const Species_Lookup s = lookup_species(atoms);
  // The check comes before the coefficient tables are touched, so on an unknown symbol they and
  // Num_Species keep their earlier state, while Species_Of_Atom has already been resized.
  if (!s.ok) {
    lat::Free_Xray_FF_Table();
    return;
  }
  for (int j = 1; j <= atoms.natoms; ++j) Species_Of_Atom(j) = s.species_of_atom[j - 1];
  Num_Species = static_cast<int>(s.species_row.size());
  // Coefficients are stored per species rather than per atom; Species_Of_Atom leads from an atom
  // to its column. For atoms Fe, O, Fe there are two columns and the map is 1, 2, 1.
  Species_A.allocate(latx::bounds{1, 4}, latx::bounds{1, Num_Species});
  Species_B.allocate(latx::bounds{1, 4}, latx::bounds{1, Num_Species});
  Species_C.allocate(latx::bounds{1, Num_Species});
  Species_Z.allocate(latx::bounds{1, Num_Species});
  for (int k = 1; k <= Num_Species; ++k) {
    const lat::Xray_FF_Type& row = lat::Xray_FF_Table(s.species_row[k - 1]);
    for (int m = 1; m <= 4; ++m) {
      Species_A(m, k) = row.a(m);
      Species_B(m, k) = row.b(m);
    }
    Species_C(k) = row.c;
    Species_Z(k) = static_cast<float>(row.Z);
  }
  if (electron) {
    if (lun) electron_title(lun);
    electron_listing(lun, atoms, s);
  } else {
    if (lun) xray_title(lun, lambda.has_value());
    // The anomalous terms go in before the listing, which prints them. AFP and AFPP are not
    // allocated here, so the caller must have done so, as Setup_Form_Factors does.
    if (lambda) set_anomalous_terms(atoms, *lambda);
    xray_coefficients(lun, atoms, s);
  }
  lat::Free_Xray_FF_Table();
}

void Setup_Form_Factors(const Atom_List_Type& atoms, std::optional<std::string_view> code,
                        std::optional<float> lambda, std::optional<int> lun) {
  Form_Mode = detail::radiation_code(code);
  init_err_sfac();
  // Unlike the full set-up this allocates nothing per reflection: only the two per-atom tables,
  // zeroed so that atoms without a correction contribute none.
  if (!allocate_table(AFP, "Error on memory for AFP", atoms.natoms)) return;
  if (!allocate_table(AFPP, "Error on memory for AFPP", atoms.natoms)) return;
  if (Form_Mode == "XRA")
    Fill_Species_Coefficients(atoms, lambda, false, lun);
  else if (Form_Mode == "ELE")
    Fill_Species_Coefficients(atoms, std::nullopt, true, lun);
  else if (Form_Mode == "NUC")
    Fill_AFP_Neutron(atoms, lun);
  if (!sf_error) Tables_Ready = true;
}

// ------------------------------------------------------ separate fills

void Fill_HR_HTR_Tables(const Reflection_List_Type& reflections, const Space_Group_Type& group) {
  for (int i = 1; i <= reflections.nref; ++i) {
    const vec3<int>& h = reflections.Ref(i).h;
    for (int q = 1; q <= detail::summed_operators(group); ++q) {
      const auto& op = group.SymOp(q);
      // HR holds the indices turned by the operator's rotation and HTR the product of the unturned
      // indices with its translation. For h = (1, 2, 3) and a translation (0, 1/2, 1/2), HTR is 1
      // + 1.5 = 2.5; it is in cycles, with no factor of 2 pi and no reduction to one cell.
      HR(q, i) = latx_reflections_utilities::hr_i(h, op.Rot_Mat);
      HTR(q, i) = op.Transl[0] * static_cast<float>(h[0]) + op.Transl[1] * static_cast<float>(h[1]) +
                  op.Transl[2] * static_cast<float>(h[2]);
    }
  }
}

void Fill_DWT_Table(const Reflection_List_Type& reflections, const Atom_List_Type& atoms) {
  for (int i = 1; i <= reflections.nref; ++i) {
    const float s2 = reflections.Ref(i).s * reflections.Ref(i).s;
    // The occupancy is folded into the thermal factor, so the table holds the full weight of the
    // atom: with biso 0 it is just occ. The values go stale when biso or occ changes, and the
    // table then has to be filled again.
    for (int j = 1; j <= atoms.natoms; ++j) DWT(j, i) = std::exp(-atoms.atoms(j).biso * s2) * atoms.atoms(j).occ;
  }
}

void Fill_AB_Tables(int n, const Atom_List_Type& atoms, const Space_Group_Type& group) {
  // Both tables are cleared for all reflections before the sums are formed, so nothing from an
  // earlier call is left in them.
  Ajh.fill(0.0f);
  Bjh.fill(0.0f);
  detail::accumulate_ab(n, atoms, group, nullptr, true);
}

}  // namespace latx_structure_factors
