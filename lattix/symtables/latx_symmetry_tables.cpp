// Filling and freeing the space-group tables, and the generator lookup.
#include "latx_symmetry_tables.h"

#include "latx_string_utilities.h"
#include "latx_module_error.h"
#include "latx_symmetry_tables_data.h"
#include "latx_symmetry_tables_equiv_table.h"
#include "runtime_format.h"

namespace latx_symmetry_tables {

namespace {

using latx_string_utilities::set_text;

void set_err_symtab(std::string_view message) {
  latx::raise_error(err_symtab, err_symtab_mess, message);
}

}  // namespace

void init_err_symtab() {
  latx::clear_error(err_symtab, err_symtab_mess);
}

// Row i of the destination takes settings row i, both counted from 1. The widths 12, 16 and 5
// match the character arrays of data::Spgr_Row, so changing one means changing the other.
void write_spgr_rows(latx::barray1<Spgr_Setting_Type>& rows) {
  for (int i = 1; i <= num_spgr_settings; ++i) {
    const Spgr_Row_View src = spgr_row(i);
    Spgr_Setting_Type& row = rows(i);
    row.Spg_Num = src.Spg_Num;
    set_text(row.Spg_HM, src.Spg_HM, 12);
    set_text(row.Spg_Hall, src.Spg_Hall, 16);
    row.Laue_Num = src.Laue_Num;
    row.PG_Num = src.PG_Num;
    row.Asu_24 = src.Asu_24;
    set_text(row.Setting_Code, src.Setting_Code, 5);
  }
}

void set_spgr_info() { Spgr_Info.fill(); }

void remove_spgr_info() { Spgr_Info.remove(); }

void write_equiv_rows(latx::barray1<Setting_Equiv_Type>& rows) {
  for (int i = 1; i <= num_setting_equivs; ++i) {
    // The constant array counts from 0, the filled table from 1.
    const data::Equiv_Row& src = data::equiv_rows[i - 1];
    Setting_Equiv_Type& row = rows(i);
    set_text(row.sch_symbol, src.sch, 6);
    set_text(row.ml_transf, src.ml, 17);
    set_text(row.ko_transf, src.ko, 18);
    set_text(row.bc_transf, src.bc, 32);
    set_text(row.za_transf, src.za, 18);
  }
}

void set_system_equiv() { System_Equiv.fill(); }

void remove_system_equiv() { System_Equiv.remove(); }

void write_wyckoff_rows(latx::barray1<Wyckoff_Row_Type>& rows) {
  for (int i = 1; i <= num_wyckoff_rows; ++i) {
    Wyckoff_Row_Type& row = rows(i);
    set_text(row.symbol, wyckoff_symbol(i), 12);
    row.num_orbits = wyckoff_orbit_count(i);
    // A refill keeps the array that an earlier fill allocated and overwrites its texts.
    if (!row.orbit_texts.allocated()) row.orbit_texts.allocate(latx::bounds{1, 26});
    // All 26 slots are written, so no slot keeps an old text. The count guards the lookup: with 3
    // orbits, asking for text 4 would give the key of the next row in the packed block.
    for (int k = 1; k <= 26; ++k)
      set_text(row.orbit_texts(k), k <= row.num_orbits ? wyckoff_orbit_text(i, k) : std::string_view(), 15);
  }
}

void set_wyckoff_info() { Wyckoff_Info.fill(); }

void remove_wyckoff_info() { Wyckoff_Info.remove(); }

void set_it_gen() {
  if (!it_spg_gen.allocated()) it_spg_gen.allocate(latx::bounds{1, num_it_generators});
  for (int n = 1; n <= num_it_generators; ++n) set_text(it_spg_gen(n), it_gen_row(n), it_gen_width);
  it_gen_filled = true;
}

// The key is tried as a number first, then as a symbol without regard to case. A symbol that
// matches no row leaves Gen_Out as it was, with the error raised.
void get_generators(std::string_view Sg_Key, std::string& Gen_Out) {
  init_err_symtab();
  if (!it_gen_filled) set_it_gen();
  // Characters 0 to 9 of a row hold the symbol and the generators start at 11; substr throws on a
  // row shorter than that.
  auto generator_part = [](int n) { return it_spg_gen(n).substr(11, gen_out_width); };

  bool found = false;
  int n = 0;
  if (runtime_format::read_list(Sg_Key, n) == runtime_iostat::iostat_ok) {
    found = n >= 1 && n <= num_it_generators;
    // A number out of range, such as 0, still yields the generators of row 1, so callers must
    // check the error state and not Gen_Out.
    latx_string_utilities::set_text(Gen_Out, generator_part(found ? n : 1));
  } else {
    // A blank key names no group (it would otherwise equal every row cut to
    // its empty length).
    const std::string key = latx_string_utilities::u_case(latx_string_utilities::trim(Sg_Key));
    // The search ends at the first row that matches.
    for (int row = 1; row <= num_it_generators && !found && !key.empty(); ++row) {
      if (latx_string_utilities::u_case(latx_string_utilities::trim(it_spg_gen(row).substr(0, 10))) == key) {
        latx_string_utilities::set_text(Gen_Out, generator_part(row));
        found = true;
      }
    }
  }
  if (!found) set_err_symtab(" Error in the symbol or number of the space group");
}

}  // namespace latx_symmetry_tables
