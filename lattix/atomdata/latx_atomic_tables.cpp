// Filling and freeing the atomic tables, and the element lookups.
#include "latx_atomic_tables.h"

#include <algorithm>

#include "latx_atomic_tables_data.h"
#include "latx_string_utilities.h"

namespace latx_atomic_tables {

namespace {

using latx_string_utilities::fit_width;
using latx_string_utilities::set_text;
using latx_string_utilities::u_case;

// Copies the values into the row's values 1..N.
template <class T, int N>
void put_values(Row_Values<T, N>& field, const T* values, int n) {
  static_assert(N >= 1);
  // The source counts from 0 and the field from 1, so values[0] lands in field(1). The smaller of
  // n and N bounds both the read and the write; with n below N, the values past n keep what they
  // held.
  for (int k = 1; k <= std::min(n, N); ++k) field(k) = values[k - 1];
}

template <class Row>
void allocate_rows(latx::barray1<Row>& table, int n) {
  // An allocated table is kept at the size it has, so a refill writes over the same rows and
  // pointers to them stay good. The count is not compared with the existing bounds.
  if (!table.allocated()) table.allocate(latx::bounds{1, n});
}

template <class Row>
void free_rows(latx::barray1<Row>& table) {
  // The check lets a table be freed twice, or before it was ever filled.
  if (table.allocated()) table.deallocate();
}

// The four magnetic tables share one row type, so one routine serves them all. The caller must
// pass the row count that belongs to the given array, as n alone bounds the read.
void fill_magnetic(latx::barray1<Magnetic_Form_Type>& table, const data::Magnetic_Row* rows, int n) {
  allocate_rows(table, n);
  for (int i = 1; i <= n; ++i) {
    set_text(table(i).Symb, rows[i - 1].symb, 4);
    put_values(table(i).Coeff, rows[i - 1].coeff, 7);
  }
}

// The plain key: the first two characters of the symbol, upper-cased.
std::string plain_key(std::string_view symbol) {
  // The key has the two-character width that Fill_Periodic_Table gives to Symbol, because
  // element_row compares whole strings, blanks included.
  return u_case(fit_width(symbol, 2));
}

// The letter key: the plain key with a second character that is not a
// capital letter blanked.
std::string letter_key(std::string_view symbol) {
  std::string key = plain_key(symbol);
  // For example "Fe3" keeps "FE", while "O-2" first gives "O-" and then "O ". With plain_key alone
  // the sign would stay in the key.
  if (key[1] < 'A' || key[1] > 'Z') key[1] = ' ';
  return key;
}

// The first row of the periodic table whose symbol is the key; nullptr when none.
const Element_Data_Type* element_row(const std::string& key) {
  // The first lookup fills the table by itself, and so does the next one after
  // Free_Periodic_Table. The returned pointer leads into the table's storage and must not be kept
  // across a free.
  if (!Periodic_Table.allocated()) Fill_Periodic_Table();
  for (int i = 1; i <= num_periodic_rows; ++i)
    if (Periodic_Table(i).Symbol == key) return &Periodic_Table(i);
  return nullptr;
}

// Sets value to the field of the row of key, or to the default when no row matches.
template <class Field>
void lookup(const std::string& key, Field field, float fallback, float& value) {
  // Writing the default first means the caller's variable is set on every path, whatever it held
  // before.
  value = fallback;
  if (const Element_Data_Type* row = element_row(key)) value = row->*field;
}

}  // namespace

void Fill_Periodic_Table() {
  allocate_rows(Periodic_Table, num_periodic_rows);
  for (int i = 1; i <= num_periodic_rows; ++i) {
    const data::Element_Row& src = data::element_rows[i - 1];
    Element_Data_Type& row = Periodic_Table(i);
    set_text(row.Symbol, src.symbol, 2);
    set_text(row.Name, src.name, 12);
    row.Z = src.z;
    row.Atomic_Weight = src.weight;
    row.Covalent_Radius = src.covalent;
    row.Waals_Radius = src.waals;
    row.Atomic_Volume = src.volume;
    // States and radii are parallel lists: position k of one belongs to position k of the other,
    // and Get_Ionic_Radius depends on that.
    put_values(row.Oxidation_States, src.states, 5);
    put_values(row.Ionic_Radii, src.ionic, 5);
    row.Fermi_Length = src.fermi;
    row.Incoherent_Xs = src.incoherent;
    row.Absorption_Xs = src.absorption;
  }
}

void Free_Periodic_Table() { free_rows(Periodic_Table); }

void Fill_Anomalous_Table() {
  allocate_rows(Anomalous_Table, num_anomalous_rows);
  for (int i = 1; i <= num_anomalous_rows; ++i) {
    const data::Anomalous_Row& src = data::anomalous_rows[i - 1];
    Anomalous_Data_Type& row = Anomalous_Table(i);
    set_text(row.Symbol, src.symbol, 2);
    // The source arrays hold five values each, so the column count must not exceed five unless
    // they grow with it.
    put_values(row.Delta_Fp, src.fp, num_anomalous_columns);
    put_values(row.Delta_Fpp, src.fpp, num_anomalous_columns);
  }
}

void Free_Anomalous_Table() { free_rows(Anomalous_Table); }

void Fill_Magnetic_FF_Tables() {
  fill_magnetic(Magnetic_j0, data::magnetic_j0_rows, num_j0_rows);
  fill_magnetic(Magnetic_j2, data::magnetic_j2_rows, num_j2_rows);
  fill_magnetic(Magnetic_j4, data::magnetic_j4_rows, num_j4_rows);
  fill_magnetic(Magnetic_j6, data::magnetic_j6_rows, num_j6_rows);
}

void Free_Magnetic_FF_Tables() {
  free_rows(Magnetic_j0);
  free_rows(Magnetic_j2);
  free_rows(Magnetic_j4);
  free_rows(Magnetic_j6);
}

void Fill_Xray_FF_Table() {
  allocate_rows(Xray_FF_Table, num_xray_rows);
  for (int i = 1; i <= num_xray_rows; ++i) {
    const data::Xray_Row& src = data::xray_rows[i - 1];
    Xray_FF_Type& row = Xray_FF_Table(i);
    set_text(row.Symb, src.symb, 4);
    row.Z = src.z;
    put_values(row.a, src.a, 4);
    put_values(row.b, src.b, 4);
    row.c = src.c;
  }
}

void Free_Xray_FF_Table() { free_rows(Xray_FF_Table); }

void Get_Atomic_Mass(std::string_view Symbol, float& Mass) {
  // The plain key keeps a digit or sign in second place, so "O-2" is looked up as "O-" and not as
  // "O ".
  lookup(plain_key(Symbol), &Element_Data_Type::Atomic_Weight, 0.0f, Mass);
}

void Get_Atomic_Volume(std::string_view Symbol, float& Volume) {
  lookup(plain_key(Symbol), &Element_Data_Type::Atomic_Volume, 0.0f, Volume);
}

void Get_Covalent_Radius(std::string_view Symbol, float& Radius) {
  // An unmatched symbol yields 1.4 here, where the other lookups yield 0.
  lookup(letter_key(Symbol), &Element_Data_Type::Covalent_Radius, 1.4f, Radius);
}

void Get_Fermi_Length(std::string_view Symbol, float& Length) {
  lookup(letter_key(Symbol), &Element_Data_Type::Fermi_Length, 0.0f, Length);
}

void Get_Incoherent_Xs(std::string_view Symbol, float& Xs) {
  lookup(letter_key(Symbol), &Element_Data_Type::Incoherent_Xs, 0.0f, Xs);
}

void Get_Absorption_Xs(std::string_view Symbol, float& Xs) {
  lookup(letter_key(Symbol), &Element_Data_Type::Absorption_Xs, 0.0f, Xs);
}

void Get_Ionic_Radius(std::string_view Symbol, int32_t Valence, float& Radius) {
  // Zero is the answer both for an unknown symbol and for a valence that the element's row does
  // not list.
  Radius = 0.0f;
  const Element_Data_Type* row = element_row(letter_key(Symbol));
  if (!row) return;
  for (int k = 1; k <= 5; ++k) {
    // The first state equal to Valence decides: a match at k = 2 returns the second radius, even
    // if a later state is equal too.
    if (row->Oxidation_States(k) == Valence) {
      Radius = row->Ionic_Radii(k);
      return;
    }
  }
}

void Get_Chemical_Symbol(std::string_view Label, std::string& Symbol, int32_t* Z) {
  std::string symbol = fit_width(latx_string_utilities::adjustl(Label), 2);
  // Only a digit, sign or point is blanked, so "O1" becomes "O " while the second letter of "Ow1"
  // stays.
  if (std::string_view("1234567890+-.").find(symbol[1]) != std::string_view::npos) symbol[1] = ' ';
  symbol = u_case(symbol);
  // The second character is lowered again after the whole text was raised, so "FE1" and "fe1" both
  // end as "Fe".
  symbol[1] = latx_string_utilities::l_case(symbol.substr(1, 1))[0];
  latx_string_utilities::set_text(Symbol, symbol, 2);
  if (!Z) return;
  // Symbol is now in mixed case, so it is raised again to match the table's keys. Without a
  // matching row *Z keeps the caller's value.
  if (const Element_Data_Type* row = element_row(u_case(fit_width(Symbol, 2)))) *Z = row->Z;
}

}  // namespace latx_atomic_tables
