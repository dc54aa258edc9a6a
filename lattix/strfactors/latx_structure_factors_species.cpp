// The scattering-species table of an atom list, the reader of additional
// scattering factors, and the listing of a reflection list with its
// structure factors.
#include <cmath>
#include <sstream>
#include <vector>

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

namespace {

// Assigning a fresh record drops the old arrays and counts, so stale species are gone before any
// step that may fail. A user record handed to Set_Scattering_Species must therefore be another
// object than the one it fills.
void release(Scattering_Species_Type& record) { record = Scattering_Species_Type{}; }

// The message in the caller's text: cut or blank-padded to its length.
void put_message(std::string& message, std::string_view text) { message = lsu::fit_width(text, message.size()); }

}  // namespace

// The code is cut to three characters and matched in all upper or all lower case only: "electrons"
// selects the electron title, while "Nuc" and "neutrons" fall through to the X-ray one.
void Write_Structure_Factors(int lun, const Reflection_List_Type& reflections, std::optional<std::string_view> code) {
  const std::string c = code ? lsu::fit_width(*code, 3) : "   ";
  std::string title;
  if (c == "NUC" || c == "nuc")
    title = "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(NEUTRONS)";
  else if (c == "ELE" || c == "ele")
    title = "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(ELECTRONS)";
  else
    title = "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)";
  ru::write_line(lun, "");
  ru::write_line(lun, "");
  ru::write_line(lun, title);
  ru::write_line(lun, "    " + std::string(title.size() - 4, '='));
  ru::write_line(lun, "");
  ru::write_line(lun, "   H   K   L   Mult    SinTh/Lda       dspc          |Fc|         Phase          F-Real        "
                      "F-Imag       |Fc|^2      Num");
  ru::write_line(lun, "");
  for (int n = 1; n <= reflections.nref; ++n) {
    const auto& r = reflections.Ref(n);
    // The reflection 0 0 0 has no finite spacing: it is listed as 0.
    const float d = r.s > 0.0f ? 0.5f / r.s : 0.0f;
    // By Bragg's law d = 1/(2s), so s = 0.25 lists 2.0. The values must stand in the order of the
    // headings, and |Fc|^2 is formed here from f_calc.
    ru::write_line(lun, rf::format_line("(3I4,I5,6F14.5,F14.3,I8)", r.h[0], r.h[1], r.h[2], r.mult, r.s, d, r.f_calc,
                                        r.phase, r.a, r.b, r.f_calc * r.f_calc, n));
  }
}

// Zeroes the numbers so that whatever no table or input line supplies later reads as 0. Symb gets
// six blanks, the width at which Set_Scattering_Species compares names.
void Allocate_Scattering_Species(int n, Scattering_Species_Type& record) {
  release(record);
  record.Num_Spec = n;
  for (auto* v : {&record.Br, &record.Bi, &record.Dfp, &record.Dfpp}) {
    v->allocate(latx::bounds{1, n});
    v->fill(0.0f);
  }
  record.Symb.allocate(latx::bounds{1, n});
  record.Symb.fill(std::string(6, ' '));
  record.Xcoef.allocate(latx::bounds{1, n});
  for (int k = 1; k <= n; ++k) record.Xcoef(k) = lat::Xray_FF_Type{};
}

// Works in passes: distinct chemical symbols with their Fermi lengths, anomalous terms if a
// wavelength is given, X-ray coefficients, the species number of each atom, user values on top,
// then the listing. A missing Fermi length returns with the record empty, a missing form factor
// with it partly filled, so ok must be read first.
void Set_Scattering_Species(Atom_List_Type& atoms, Scattering_Species_Type& record, bool& ok, std::string& message,
                            std::optional<float> lambda, std::optional<int> lun, const Scattering_Species_Type* user) {
  release(record);
  std::vector<std::string> symbols, scat_symbols;
  std::vector<float> lengths;
  std::vector<int32_t> atomic_number(static_cast<std::size_t>(std::max(atoms.natoms, 0)), 0);
  lat::Fill_Periodic_Table();
  ok = true;
  for (int j = 1; j <= atoms.natoms; ++j) {
    latx_atoms::Atom_Record_Type& atom = atoms.atoms(j);
    const std::string text = lsu::fit_width(lsu::u_case(atom.chem_symbol), 4);
    lat::Get_Chemical_Symbol(text, atom.chem_symbol, &atomic_number[static_cast<std::size_t>(j - 1)]);
    float b = 0.0f;
    lat::Get_Fermi_Length(text, b);
    // b starts at 0, so a length still near 0 after the lookup is taken as not found.
    if (std::abs(b) < 0.0001f) {
      ok = false;
      put_message(message, "The Fermi Length of Species " + text + " was not found");
      return;
    }
    const std::string key = lsu::fit_width(lsu::u_case(atom.chem_symbol), 4);
    bool seen = false;
    for (const std::string& s : symbols) seen = seen || s == key;
    // Atoms with one chemical symbol share one species, numbered by first appearance, and the
    // scat_symbol of the first such atom picks the X-ray row. The three vectors must grow
    // together, because index k - 1 is used across them.
    if (!seen) {
      symbols.push_back(key);
      lengths.push_back(b);
      scat_symbols.push_back(lsu::fit_width(atom.scat_symbol, 4));
    }
  }
  lat::Free_Periodic_Table();
  const int m = static_cast<int>(symbols.size());
  Allocate_Scattering_Species(m, record);
  for (int k = 1; k <= m; ++k) record.Br(k) = lengths[static_cast<std::size_t>(k - 1)];

  if (lambda) {
    lat::Fill_Anomalous_Table();
    // The strict comparison gives a tie to the earlier anode. If no wavelength is closer than
    // 1000, column stays 0, the next loop does not run and the terms stay 0.
    float best = 1000.0f;
    int column = 0;
    for (int k = 1; k <= lat::num_anomalous_columns; ++k) {
      const float d = std::abs(*lambda - lat::anode_wavelengths[k - 1]);
      if (d < best) {
        best = d;
        column = k;
      }
    }
    for (int k = 1; k <= m && column != 0; ++k) {
      const std::string key = lsu::trim(lsu::l_case(symbols[static_cast<std::size_t>(k - 1)]));
      for (int r = 1; r <= lat::num_anomalous_rows; ++r) {
        if (lsu::trim(lat::Anomalous_Table(r).Symbol) == key) {
          record.Dfp(k) = lat::Anomalous_Table(r).Delta_Fp(column);
          record.Dfpp(k) = lat::Anomalous_Table(r).Delta_Fpp(column);
          break;
        }
      }
    }
    lat::Free_Anomalous_Table();
  }

  lat::Fill_Xray_FF_Table();
  for (int k = 1; k <= m; ++k) {
    const std::string& scat = scat_symbols[static_cast<std::size_t>(k - 1)];
    std::string key = lsu::l_case(scat);
    // A name without a sign but longer than two characters is replaced by the chemical symbol:
    // "Fe3" of an iron atom looks up "fe". A signed name stays whole, so "Pb9+" fails instead of
    // falling back to "pb".
    if (scat.find_first_of("+-") == std::string::npos && lsu::len_trim(scat) > 2)
      key = lsu::l_case(symbols[static_cast<std::size_t>(k - 1)]);
    const int found = detail::xray_table_row(key);
    if (found == 0) {
      ok = false;
      put_message(message, "Error: X-ray scattering form factor coefficients not found for " + key);
      return;
    }
    record.Xcoef(k) = lat::Xray_FF_Table(found);
  }
  lat::Free_Xray_FF_Table();

  for (int j = 1; j <= atoms.natoms; ++j) {
    latx_atoms::Atom_Record_Type& atom = atoms.atoms(j);
    const std::string text = lsu::fit_width(lsu::u_case(atom.chem_symbol), 4);
    for (int k = 1; k <= m; ++k) {
      if (symbols[static_cast<std::size_t>(k - 1)] != text) continue;
      atom.species_number = k;
      // Z must be written after the whole Xcoef row was copied from the table, or the copy would
      // overwrite it.
      record.Xcoef(k).Z = atomic_number[static_cast<std::size_t>(j - 1)];
      record.Symb(k) = lsu::fit_width(atom.scat_symbol, 6);
      break;
    }
  }

  // User entries match on the six-character name, case included. A value near 0 counts as not
  // given, so separate entries for one name, one with Br and one with Dfp, merge into one species,
  // and a tabulated value cannot be set to 0 this way.
  if (user) {
    for (int u = 1; u <= user->Num_Spec; ++u) {
      for (int i = 1; i <= m; ++i) {
        if (record.Symb(i) != lsu::fit_width(user->Symb(u), 6)) continue;
        if (std::abs(user->Br(u)) > 0.00001f) record.Br(i) = user->Br(u);
        if (std::abs(user->Bi(u)) > 0.00001f) record.Bi(i) = user->Bi(u);
        if (std::abs(user->Dfp(u)) > 0.00001f) record.Dfp(i) = user->Dfp(u);
        if (std::abs(user->Dfpp(u)) > 0.00001f) record.Dfpp(i) = user->Dfpp(u);
        const lat::Xray_FF_Type& row = user->Xcoef(u);
        // The sum of the four a decides whether coefficients were given; then a, b and c are
        // replaced together, while Symb and Z stay.
        if (std::abs(row.a(1) + row.a(2) + row.a(3) + row.a(4)) > 0.00001f) {
          for (int k = 1; k <= 4; ++k) {
            record.Xcoef(i).a(k) = row.a(k);
            record.Xcoef(i).b(k) = row.b(k);
          }
          record.Xcoef(i).c = row.c;
        }
      }
    }
  }

  if (!lun) return;
  auto out = [&](std::string_view text) { ru::write_line(*lun, text); };
  out("");
  if (lambda)
    out(rf::format_line("(A,F10.6,A)", "  WAVELENGTH: ", *lambda, " Angstroms"));
  else
    out("  WAVELENGTH NOT PROVIDED! ");
  out("");
  out("  INFORMATION FROM TABULATED NEUTRON SCATTERING FACTORS");
  out("  " + std::string(51, '='));
  out("");
  out("  FERMI LENGTHS ");
  out(rf::format_line("(A,I3)", "   Number of chemically different species: ", m));
  out("");
  out("   Atom     Fermi Length (Br,Bi)[10^(-12) cm]      Atomic Number");
  for (int k = 1; k <= m; ++k)
    out(rf::format_line("(5X,A6,2F10.6,20X,I8)", record.Symb(k), record.Br(k), record.Bi(k), record.Xcoef(k).Z));
  out("");
  out("");
  out("");
  out("");
  out("  INFORMATION FROM TABULATED X-RAY SCATTERING FACTORS");
  out("  " + std::string(51, '='));
  out("");
  out("");
  out("   ATOMIC SCATTERING FACTOR COEFFICIENTS: {A(i),B(i),I=1,4},C  Dfp  Dfpp ");
  out("");
  out(rf::format_line("(A,I3)", "   Number of chemically different species: ", m));
  out("");
  out(" Atom(ScF)  Atom(ScFX)           a1       b1       a2       b2       a3       b3       a4       b4        c  "
      "    Dfp     Dfpp");
  for (int k = 1; k <= m; ++k) {
    const lat::Xray_FF_Type& row = record.Xcoef(k);
    const std::string text = "  " + lsu::fit_width(record.Symb(k), 6) + std::string(8, ' ') +
                             lsu::fit_width(row.Symb, 4) + std::string(8, ' ');
    out(rf::format_line("(A,11F9.5)", text, row.a(1), row.b(1), row.a(2), row.b(2), row.a(3), row.b(3), row.a(4),
                        row.b(4), row.c, record.Dfp(k), record.Dfpp(k)));
  }
  out("");
  out("");
  out("");
}

// Each recognised line becomes a species of its own, even for a repeated symbol; other lines are
// passed over. The record is filled only after all lines were read, so an error leaves it empty.
// Without a recognised line it is empty too, but ok is true.
void Read_Additional_Scattering_Factors(const File_List_Type& lines, Scattering_Species_Type& record, bool& ok,
                                        std::string& message) {
  struct Entry {
    std::string symbol = std::string(4, ' ');
    float br = 0, bi = 0, fp = 0, fpp = 0;
    std::array<float, 9> x{};
  };
  release(record);
  ok = true;
  put_message(message, "");
  std::vector<Entry> entries;
  int m = 0;
  for (int n = 1; n <= lines.nlines; ++n) {
    // A prefix must begin in the first column. It is matched in upper case, but the symbol is cut
    // from L and keeps its case.
    const std::string L = lsu::fit_width(lines.line(n), 132);
    const std::string upper = lsu::u_case(L);
    int prefix = 0;
    const char* what = nullptr;
    int needed = 0;
    if (upper.compare(0, 2, "B_") == 0) {
      prefix = 2, needed = 2, what = "Error reading scattering length on line containing: ";
    } else if (upper.compare(0, 5, "DELT_") == 0) {
      prefix = 5, needed = 2, what = "Error reading anomalous scattering terms on line containing: ";
    } else if (upper.compare(0, 7, "XCOEFF_") == 0) {
      prefix = 7, needed = 9, what = "Error reading X-ray scattering coefficients on line containing: ";
    } else {
      continue;
    }
    ++m;
    const std::size_t blank = L.find(' ');
    Entry e;
    std::array<float, 9> v{};
    bool read_ok = blank != std::string::npos;
    if (read_ok) {
      // For "XCOEFF_Fe3+x" the blank is at 12 and the prefix is 7, so "Fe3+x" is taken and cut to
      // "Fe3+".
      e.symbol = lsu::fit_width(L.substr(static_cast<std::size_t>(prefix), blank - static_cast<std::size_t>(prefix)), 4);
      std::vector<std::string> words;
      std::string rest = L.substr(blank);
      for (char& ch : rest)
        if (ch == ',') ch = ' ';
      std::istringstream in(rest);
      for (std::string w; in >> w;) words.push_back(w);
      // Words beyond the needed number are ignored; a word that does not read as a number fails
      // the line.
      read_ok = static_cast<int>(words.size()) >= needed;
      for (int k = 0; read_ok && k < needed; ++k) read_ok = rf::read_list(words[static_cast<std::size_t>(k)], v[static_cast<std::size_t>(k)]) == 0;
    }
    if (!read_ok) {
      ok = false;
      put_message(message, std::string(what) + lsu::trim(L));
      return;
    }
    if (prefix == 2) e.br = v[0], e.bi = v[1];
    if (prefix == 5) e.fp = v[0], e.fpp = v[1];
    if (prefix == 7) e.x = v;
    // m counts on past 20 without storing, so the limit is reported once all lines are read, and a
    // bad line after the twentieth is reported first.
    if (m <= 20) entries.push_back(e);
  }
  if (m > 20) {
    ok = false;
    put_message(message, "The number of additional scattering factors is limited to " +
                             rf::format_line("(I3)", 20) + " !!!");
    return;
  }
  if (m == 0) return;
  Allocate_Scattering_Species(m, record);
  for (int k = 1; k <= m; ++k) {
    const Entry& e = entries[static_cast<std::size_t>(k - 1)];
    record.Symb(k) = lsu::fit_width(e.symbol, 6);
    record.Br(k) = e.br;
    record.Bi(k) = e.bi;
    record.Dfp(k) = e.fp;
    record.Dfpp(k) = e.fpp;
    lat::Xray_FF_Type& row = record.Xcoef(k);
    row.Symb = e.symbol;
    // The nine values are a1 to a4, b1 to b4 and c, so b(1) comes from index 4.
    for (int i = 1; i <= 4; ++i) {
      row.a(i) = e.x[static_cast<std::size_t>(i - 1)];
      row.b(i) = e.x[static_cast<std::size_t>(i + 3)];
    }
    row.c = e.x[8];
  }
}

// s is sin(theta)/lambda, not its square. At s = 0 each exponential is 1 and the result is the sum
// of the a plus c.
float Xray_Form_Factor(float s, std::span<const float, 4> a, std::span<const float, 4> b, float c) {
  const float s2 = s * s;
  return a[0] * std::exp(-b[0] * s2) + a[1] * std::exp(-b[1] * s2) + a[2] * std::exp(-b[2] * s2) +
         a[3] * std::exp(-b[3] * s2) + c;
}

}  // namespace latx_structure_factors
