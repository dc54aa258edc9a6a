// The set-up of the species lists: every atom of a phase gets its species in
// the list of a pattern, new species are filled from the library's X-ray,
// anomalous-dispersion, periodic and magnetic form-factor tables, and each one
// is listed in the run listing.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <string_view>

#include "control_model.h"
#include "latx_atomic_tables.h"
#include "latx_string_utilities.h"
#include "run_dimensions.h"
#include "run_messages.h"
#include "runtime_format.h"
#include "runtime_units.h"
#include "scattering_species.h"

namespace scattering_species {

namespace {

namespace cm = control_model;
namespace lat = latx_atomic_tables;
namespace lsu = latx_string_utilities;
using run_dimensions::NATS;

// The keyword number that magnetic_pass handles as a multipole form factor. A smaller number stops
// the run there, a larger one is passed over, and 9 alone goes on to the ion tables.
constexpr int Mpol_Key = 9;

// The cast matters: std::isdigit is undefined for a negative char, which a byte above 127 becomes
// where char is signed.
bool is_digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

void listing(std::string_view line) { runtime_units::write_line(Listing_Unit, line); }

// Characters 1-2 of a text followed by two blanks, a digit in the second place
// becoming a blank: "mfe3" and "Fe1" give "fe  " and "Fe  ", "mv3" gives "v   ".
std::string two_letter_key(std::string_view text) {
  // The text is padded to four characters before key[1] is looked at, so a text of one character
  // or none still has a second place.
  std::string key = lsu::fit_width(text.substr(0, std::min<std::size_t>(2, text.size())), 4);
  if (is_digit(key[1])) key[1] = ' ';
  return key;
}

[[noreturn]] void too_many_species() {
  run_messages::Stop_With_Reasons({" => Maximum number of chemical species: " + runtime_format::format_line("(i2)", N_SPE)},
                                  " Too many chemical species");
}

[[noreturn]] void not_found(std::string_view head, std::string_view symbol, std::string_view stop_text) {
  const std::string message = lsu::fit_width(std::string(head) + lsu::fit_width(symbol, 4) + " *", 80);
  listing(lsu::trim(message));
  run_messages::Put_Message(message);
  run_messages::Stop_Warning(stop_text, 1);
  // The function is marked noreturn, and coming back from it would be undefined behaviour. The
  // abort keeps that promise if Stop_Warning returns.
  std::abort();
}

[[noreturn]] void coefficients_not_found(std::string_view symbol) {
  not_found(" => Scattering coefficients NOT FOUND for * ", symbol, " Some scattering coefficients NOT FOUND");
}

// The species list of one pattern as the set-up grows it.
class Species_List {
 public:
  Species_List(int p, int n) : p_(p), n_(n) {}

  int count() const { return n_; }
  // Raises the count to nsc and never lowers it, so slots 1..nsc count as taken. With nsc = 3 an
  // empty list gives its first added species the number 4. The passes call it inside their atom
  // loops before find; repeating it changes nothing, and a phase without atoms leaves the count as
  // it was.
  void reserve_user(int nsc) { n_ = std::max(n_, nsc); }

  // The lowest species whose symbol is the key; 0 when none.
  int find(std::string_view key) const {
    // Symbols are stored four characters wide, so a shorter key is padded before the comparison.
    // The comparison is exact: "fe  " does not find "FE  ", and a caller must use the letter case
    // its pass stores.
    const std::string k = lsu::fit_width(key, 4);
    for (int s = 1; s <= n_; ++s)
      if (SPE_SYMB(s, p_) == k) return s;
    return 0;
  }

  // A new species with an empty record.
  int add() {
    // The test comes before the increment, so a full list stops the run before a slot past N_SPE
    // is written.
    if (n_ + 1 > N_SPE) too_many_species();
    const int s = ++n_;
    // Phase 1 starts the count at zero again, so a slot may still hold the species of an earlier
    // set-up. Clearing it also leaves zeros in the coefficient slots that a shorter magnetic
    // record does not fill.
    for (int i = 1; i <= N_FORM; ++i) SPE_FF(i, s, p_) = 0.0f;
    SPE_SYMB(s, p_) = std::string(4, ' ');
    SPE_DFP(s, p_) = 0.0f;
    SPE_DFPP(s, p_) = 0.0f;
    SPE_NFF(s, p_) = 0;
    SPE_KIND(s, p_) = 0;
    return s;
  }

 private:
  int p_;
  int n_;
};

// ---------------------------------------------------------------- X-rays

// The row of the X-ray form-factor table whose key is the 4-character key; 0 when none.
int xray_row(std::string_view key) {
  for (int r = 1; r <= lat::num_xray_rows; ++r)
    if (lat::Xray_FF_Table(r).Symb == key) return r;
  return 0;
}

// Species s takes X-ray row r: coefficients, f(0), Z and the anomalous terms of the column.
void fill_xray_species(int s, int p, int r, int column) {
  const lat::Xray_FF_Type& row = lat::Xray_FF_Table(r);
  // At s = 0 the exponentials are 1, so f(0) is c plus the four a(i). With a = 1, 2, 3, 4 and c =
  // 0.5 it comes to 10.5. The a and b values alternate: i = 2 fills slots 3 and 4.
  float f0 = row.c;
  for (int i = 1; i <= 4; ++i) {
    SPE_FF(2 * i - 1, s, p) = row.a(i);
    SPE_FF(2 * i, s, p) = row.b(i);
    f0 += row.a(i);
  }
  SPE_FF(9, s, p) = row.c;
  SPE_FF(10, s, p) = f0;
  SPE_FF(11, s, p) = static_cast<float>(row.Z);
  SPE_SYMB(s, p) = row.Symb;
  // Both table indices are checked before Anomalous_Table is read. A column of 0, or a Z past the
  // last row, gives f' = f'' = 0 and no error.
  const bool tabulated = column >= 1 && column <= lat::num_anomalous_columns && row.Z >= 1 &&
                         row.Z <= lat::num_anomalous_rows;
  SPE_DFP(s, p) = tabulated ? lat::Anomalous_Table(row.Z).Delta_Fp(column) : 0.0f;
  SPE_DFPP(s, p) = tabulated ? lat::Anomalous_Table(row.Z).Delta_Fpp(column) : 0.0f;
}

void list_xray_species(std::string_view symbol, int s, int p) {
  latx::barray1<float> values(13);
  for (int i = 1; i <= 11; ++i) values(i) = SPE_FF(i, s, p);
  values(12) = SPE_DFP(s, p);
  values(13) = SPE_DFPP(s, p);
  listing(runtime_format::format_line("(1x,a4,1x,13f9.4)", lsu::u_case(lsu::fit_width(symbol, 4)), values));
}

void xray_pass(int p, int phase, int nat, int nsc, int column, int radiation, int offset, Species_List& list) {
  listing("");
  listing(" => X-ray scattering coeff. (A1, B1, A2,...C, f(0), Z, Dfp,Dfpp)");
  listing("");
  if (radiation == 4) {
    listing("    These coefficients are used together with the Mott-Bethe formula { fe(s) = 0.023934 * "
            "(Z-fx(s))/s^2 } ");
    listing("    for calculating Electron Diffraction Scattering Factors.");
    listing("    The coefficients {a(i), b(i)} below correspond to the calculation of fx(s)= "
            "Sum{a(i)exp(-b(i)*s^2)}+c  ");
    listing("");
  }
  // NSPEC is written even for a phase without atoms, because the next phase of the pattern takes
  // its starting count from it.
  if (nat < 1) {
    NSPEC(p) = list.count();
    return;
  }
  const int jbt = std::abs(cm::Phases(phase).Jbt);
  for (int i = 1; i <= nat; ++i) {
    list.reserve_user(nsc);
    const int g = offset + i;
    const cm::Atom_Type& atom = cm::Atoms(g);
    std::string key = lsu::l_case(atom.Typ);
    // A magnetic type carries a leading letter that is not part of the element, so it is dropped
    // before the first two characters are taken. The substr needs a type of at least one character
    // and throws on an empty one.
    if ((jbt == 10 || jbt == 15) && (atom.N_t == 1 || atom.N_t == 3)) key = two_letter_key(key.substr(1));
    // Species numbers start at 1, so 0 can serve as "not found" in this condition and in the table
    // look-ups below.
    if (const int s = list.find(key)) {
      ATOM_SPE(g, p) = s;
      continue;
    }
    if (const int r = xray_row(key)) {
      const int s = list.add();
      ATOM_SPE(g, p) = s;
      fill_xray_species(s, p, r, column);
      // species_amplitude adds SPE_DFP to the X-ray factor before the Mott-Bethe conversion, so a
      // tabulated f' left here would enter the electron factor. The zeroing precedes the listing,
      // which therefore shows the values in use.
      if (radiation == 4) SPE_DFP(s, p) = SPE_DFPP(s, p) = 0.0f;
      list_xray_species(key, s, p);
      continue;
    }
    // A type that is neither a known species nor a table row has to be an object keyword. The run
    // stops before add is called, so an unknown type takes no slot.
    if (Keyword_Number(atom.Typ, 8) == 0) coefficients_not_found(atom.Typ);
    const std::string chemical = lsu::l_case(two_letter_key(atom.Atom));
    const std::string object_line = " " + lsu::fit_width(atom.Typ, 4) + " " + "  Form-factor of an user-supplied object";
    int s = list.find(chemical);
    bool listed_species = s != 0;
    if (s == 0) {
      s = list.add();
      // This value stays only when the element has no row in the table; otherwise
      // fill_xray_species overwrites it. In the first case the symbol stays blank too, and
      // listed_species stays false, so no coefficients are printed.
      SPE_DFP(s, p) = 1.0f;
      if (const int r = xray_row(chemical)) {
        fill_xray_species(s, p, r, column);
        listed_species = true;
      }
    }
    // The minus sign marks the atom as an object, while the magnitude still names the species of
    // its element: species 4 is stored as -4. species_amplitude answers (1, 0) for such an index
    // without reading the species arrays.
    ATOM_SPE(g, p) = -s;
    listing(object_line);
    if (listed_species) {
      listing(" => X-ray chemical Species form-factor associated to the object:");
      list_xray_species(chemical, s, p);
    }
  }
  NSPEC(p) = list.count();
}

// --------------------------------------------------------------- neutrons

// The element of the periodic table whose symbol is the first two characters
// of the upper-cased key; 0 when none.
int element_row(std::string_view key) {
  const std::string symbol = lsu::u_case(lsu::fit_width(key, 2));
  for (int r = 1; r <= lat::num_periodic_rows; ++r)
    if (lat::Periodic_Table(r).Symbol == symbol) return r;
  return 0;
}

std::string value_field(float value) { return runtime_format::format_line("(f9.4)", value); }

// A species of this pass is described by one number, the Fermi length in SPE_DFP; its form-factor
// slots keep the zeros of add. The index of an atom is positive for an element and negative for an
// object, as in xray_pass.
void nuclear_pass(int p, int phase, int nat, int nsc, int offset, Species_List& list) {
  listing(" => Scattering lengths:");
  listing("");
  const int jbt = std::abs(cm::Phases(phase).Jbt);
  for (int i = 1; i <= nat; ++i) {
    list.reserve_user(nsc);
    const int g = offset + i;
    const cm::Atom_Type& atom = cm::Atoms(g);
    std::string key = atom.Typ;
    if ((jbt == 10 || jbt == 15) && (atom.N_t == 1 || atom.N_t == 3)) key = two_letter_key(key.substr(1));
    if (const int s = list.find(key)) {
      ATOM_SPE(g, p) = s;
      continue;
    }
    if (const int r = element_row(key)) {
      const int s = list.add();
      ATOM_SPE(g, p) = s;
      SPE_DFP(s, p) = lat::Periodic_Table(r).Fermi_Length;
      // The whole key is stored, not the two letters that found the element. "Fe2+" and "Fe3+"
      // therefore become two species with the same length, and a later atom of either type finds
      // its own.
      SPE_SYMB(s, p) = key;
      listing(runtime_format::format_line("(1x,a4,1x,f8.4)", key, SPE_DFP(s, p)));
      continue;
    }
    const std::string chemical = lsu::u_case(two_letter_key(atom.Atom));
    // The number is kept because it also picks the listing text: 1 to 8 are objects, higher ones
    // refinable magnetic form factors, and 0 stops the run.
    const int k = Keyword_Number(atom.Typ, 15);
    if (k == 0)
      not_found(" => Scattering length NOT FOUND for *", key, " Some scattering length NOT FOUND");
    int s = list.find(chemical);
    bool element_found = s != 0;
    if (s == 0) {
      s = list.add();
      if (const int r = element_row(chemical)) {
        SPE_DFP(s, p) = lat::Periodic_Table(r).Fermi_Length;
        // The symbol is padded to the same four characters as chemical, so the next object of this
        // element finds the species and adds no second one.
        SPE_SYMB(s, p) = lsu::fit_width(lat::Periodic_Table(r).Symbol, 4);
        element_found = true;
      }
    }
    ATOM_SPE(g, p) = -s;
    const bool object = k <= 8;
    listing(" " + lsu::fit_width(atom.Atom, 6) + "   " + lsu::fit_width(atom.Typ, 4) + " " +
            (object ? "  Form-factor of an user-supplied object" : "  User-supplied Refinable Magnetic Form-factor  "));
    if (element_found)
      listing((object ? " => Fermi length of the Chemical Species of the object: " : " => Associated Fermi length: ") +
              chemical + " " + value_field(SPE_DFP(s, p)));
  }
  NSPEC(p) = list.count();
}

// ---------------------------------------------------------------- magnetic

// The row of the <j0> table whose key is the 4-character key; 0 when none.
int j0_row(std::string_view key) {
  for (int r = 1; r <= lat::num_j0_rows; ++r)
    if (lat::Magnetic_j0(r).Symb == key) return r;
  return 0;
}

// The seven coefficients of a magnetic table row into slots first..first+6.
void put_group(int s, int p, int first, const lat::Magnetic_Form_Type& row) {
  // The passes use first = 1, 8, 15 and 22, so the four groups fill slots 1-7, 8-14, 15-21 and
  // 22-28. N_FORM must not be below 28.
  for (int i = 1; i <= 7; ++i) SPE_FF(first + i - 1, s, p) = row.Coeff(i);
}

std::string group_values(int s, int p, int first) {
  latx::barray1<float> values(7);
  for (int i = 1; i <= 7; ++i) values(i) = SPE_FF(first + i - 1, s, p);
  return runtime_format::format_line("(7f9.4)", values);
}

// The ion key of a label: "M" and its first three characters, or the first
// two and a blank when the second is a digit, upper-cased (Fe3a: MFE3, V3: MV3).
std::string ion_key(std::string_view label) {
  const std::string l = lsu::fit_width(label, 3);
  return lsu::u_case(is_digit(l[1]) ? "M" + l.substr(0, 2) + " " : "M" + l.substr(0, 3));
}

// Indices go to the second half of ATOM_SPE, at NATS + g, so the nuclear index that nuclear_pass
// stored at g for the same atom survives. Both passes extend one list, and their species share one
// numbering.
void magnetic_pass(int p, int nat, int nsc, int offset, Species_List& list) {
  listing("");
  listing(" => Magnetic form-factor coeff. (A,a,B,b,C,c,D)");
  listing("");
  for (int i = 1; i <= nat; ++i) {
    list.reserve_user(nsc);
    const int g = offset + i;
    const cm::Atom_Type& atom = cm::Atoms(g);
    const std::string key = atom.Typ;
    if (const int s = list.find(key)) {
      ATOM_SPE(NATS + g, p) = s;
      continue;
    }
    if (const int r = j0_row(key)) {
      const int s = list.add();
      ATOM_SPE(NATS + g, p) = s;
      put_group(s, p, 1, lat::Magnetic_j0(r));
      SPE_SYMB(s, p) = key;
      listing(" " + key + " " + group_values(s, p, 1));
      continue;
    }
    const std::string ion = ion_key(atom.Atom);
    const int k = Keyword_Number(atom.Typ, 15);
    if (k < Mpol_Key) coefficients_not_found(atom.Typ);
    // For a higher keyword the atom is left out: no species is added and ATOM_SPE(NATS + g, p)
    // keeps what it held. The order of the two tests matters: 0 to 8 stop the run, 10 and above
    // continue, 9 falls through.
    if (k > Mpol_Key) continue;
    if (const int s = list.find(ion)) {
      ATOM_SPE(NATS + g, p) = -s;
      listing(" => Spin component of the magnetic moment <j0> :");
      listing(" " + SPE_SYMB(s, p) + " " + group_values(s, p, 1));
      continue;
    }
    const int r = j0_row(ion);
    if (r == 0) coefficients_not_found(atom.Typ);
    const int s = list.add();
    ATOM_SPE(NATS + g, p) = -s;
    put_group(s, p, 1, lat::Magnetic_j0(r));
    int groups = 1;
    // The <j2> and <j4> tables share the row numbers of <j0> but end at num_j2_rows; later ions
    // have <j0> only. The <j6> table begins after j6_row_offset, so row offset + 1 of <j0> is row
    // 1 there. The counter groups limits the listing to what was filled.
    if (r <= lat::num_j2_rows) {
      put_group(s, p, 8, lat::Magnetic_j2(r));
      put_group(s, p, 15, lat::Magnetic_j4(r));
      groups = 3;
      if (r > lat::j6_row_offset) {
        put_group(s, p, 22, lat::Magnetic_j6(r - lat::j6_row_offset));
        groups = 4;
      }
    }
    SPE_SYMB(s, p) = ion;
    listing(" MPOL   Magnetic Form-factor of an user-supplied object");
    static constexpr const char* labels[] = {"<j0>: ", "<j2>: ", "<j4>: ", "<j6>: "};
    for (int group = 0; group < groups; ++group)
      listing(" " + ion + " " + labels[group] + group_values(s, p, 1 + 7 * group));
  }
  NSPEC(p) = list.count();
}

}  // namespace

// The phases of a pattern have to be set up in order from 1: phase 1 empties the list and a later
// phase continues from NSPEC. Radiations 1 and 3 take the nuclear and magnetic passes, others the
// X-ray pass. |Jbt| of 1 or 5 runs the magnetic pass alone, 10 or 15 both, and other values the
// nuclear pass alone.
void Set_Scattering_Factors(int pattern, int phase, int nat, int nsc, int anomalous_column, int radiation) {
  Species_List list(pattern, phase == 1 ? 0 : NSPEC(pattern));
  const int offset = cm::Atom_Offset(phase);
  listing(" => Scattering coefficients from internal table");
  listing("");
  if (radiation != 1 && radiation != 3) {
    xray_pass(pattern, phase, nat, nsc, anomalous_column, radiation, offset, list);
    return;
  }
  const int jbt = std::abs(cm::Phases(phase).Jbt);
  if (jbt != 1 && jbt != 5) {
    nuclear_pass(pattern, phase, nat, nsc, offset, list);
    if (jbt != 10 && jbt != 15) return;
  }
  magnetic_pass(pattern, nat, nsc, offset, list);
}

}  // namespace scattering_species
