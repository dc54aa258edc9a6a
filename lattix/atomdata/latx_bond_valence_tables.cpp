// Filling and freeing the bond-valence tables, and their constant anion slots
// and source list.
#include "latx_bond_valence_tables.h"

#include <initializer_list>

#include "latx_bond_valence_tables_data.h"
#include "latx_string_utilities.h"

namespace latx_bond_valence_tables {

namespace {

using latx_string_utilities::set_text;

// Copies the 14 slot values into a bounded array 1..14, allocating it when unallocated.
template <class T>
void put_slots(latx::barray1<T>& field, const T* values) {
  // Each record owns its slot arrays, so this runs once per field of a record. On a refill the
  // arrays exist already and only their values are replaced.
  if (!field.allocated()) field.allocate(latx::bounds{1, num_anion_slots});
  // Slot s takes values[s - 1]. The source arrays in the data rows are declared with 14 elements,
  // so num_anion_slots must stay equal to that length.
  for (int s = 1; s <= num_anion_slots; ++s) field(s) = values[s - 1];
}

template <class Row>
void allocate_rows(latx::barray1<Row>& table, int n) {
  // A second fill reuses the rows, and with them the slot arrays inside each record.
  if (!table.allocated()) table.allocate(latx::bounds{1, n});
}

template <class Row>
void free_rows(latx::barray1<Row>& table) {
  // Freeing an unallocated table does nothing, so the Free functions can be called in any order
  // and repeatedly.
  if (table.allocated()) table.deallocate();
}

// A constant bounded array lo..lo+n-1 of the listed values.
template <class T>
latx::barray1<T> constant_list(int lo, std::initializer_list<T> values) {
  // The upper bound follows from the list: 14 values from lo = 1 give 1..14. An entry added to a
  // list therefore changes the bounds without any edit here.
  latx::barray1<T> out(latx::bounds{lo, lo + static_cast<int>(values.size()) - 1});
  int i = lo;
  for (const T& v : values) out(i++) = v;
  return out;
}

// Works like constant_list, but passes each text through set_text so that the entries share one
// width. With lo = 0 the 36 source texts get the bounds 0..35.
latx::barray1<std::string> padded_texts(int lo, int width, std::initializer_list<const char*> texts) {
  latx::barray1<std::string> out(latx::bounds{lo, lo + static_cast<int>(texts.size()) - 1});
  int i = lo;
  for (const char* t : texts) set_text(out(i++), t, width);
  return out;
}

}  // namespace

// The order of the keys defines the slot numbers, so it must agree with the columns of the arrays
// in BV_Row and BV_Ext_Row. "CL-1" is slot 3, and its parameters are element 2 of each source
// array. Keys are four characters wide, so a search text must be padded likewise.
const latx::barray1<std::string> BV_Anion_Keys =
    padded_texts(1, 4, {"O-2", "F-1", "CL-1", "BR-1", "I-1", "S-2", "SE-2", "TE-2", "N-3", "P-3",
                        "AS-3", "H-1", "O-1", "SE-1"});

// Parallel to BV_Anion_Keys: slot 3 is "CL-1" with 1.67. Moving a key without its radius would
// pair the wrong values.
const latx::barray1<float> BV_Anion_Radii = constant_list<float>(
    1, {1.40f, 1.19f, 1.67f, 1.95f, 2.16f, 1.84f, 1.98f, 2.21f, 1.71f, 2.12f, 2.22f, 2.08f, 1.35f, 1.80f});

// The position in this list is the number that the records hold in Source_No, with 0 for an
// unknown source. New entries belong at the end, since inserting one earlier would shift the
// meaning of the stored numbers.
const latx::barray1<std::string> BV_Sources = padded_texts(
    0, 80,
    {"Unknown",
     "Brown and Altermatt (1985) Acta Cryst. B41, 244-247 (empirical)",
     "Brese and O'Keeffe (1991) Acta Cryst. B47, 192-197 (extrapolated)",
     "Adams (2001) Acta Cryst. B57, 278-287 (includes second neighbours)",
     "Hu et al. (1995) Inorg. Chim. Acta 232, 161-165",
     "I. D. Brown, private communication",
     "Brown et al. (1984) Inorg. Chem. 23, 4506-4508",
     "Palenik (1997) Inorg. Chem. 36, 4888-4890",
     "Kanowitz and Palenik (1998) Inorg. Chem. 37, 2086-2088",
     "Wood and Palenik (1998) Inorg. Chem. 37, 4149-4151",
     "Liu and Thorp (1993) Inorg. Chem. 32, 4102-4105",
     "Palenik (1997) Inorg. Chem. 36, 3394-3397",
     "Shields, Raithby, Allen and Motherwell (1999) Acta Cryst. B56, 455-465",
     "Chen, Zhou and Hu (2002) Chinese Sci. Bul. 47, 978-980",
     "Kihlborg (1963) Ark. Kemi 21, 471; Schroeder (1975) Acta Cryst. B31, 2294",
     "Allmann (1975) Monatshefte Chem. 106, 779",
     "Zachariasen (1978) J. Less Common Metals 62, 1",
     "Krivovichev and Brown (2001) Z. Krist. 216, 245",
     "Burns, Ewing and Hawthorne (1997) Can. Miner. 35, 1551-1570",
     "Garcia-Rodriguez et al. (2000) Acta Cryst. B56, 565-569",
     "Mahapatra et al. (1996) J. Amer. Chem. Soc. 118, 11555",
     "Wood and Palenik (1999) Inorg. Chem. 38, 1031-1034",
     "Wood and Palenik (1999) Inorg. Chem. 38, 3926-3930",
     "Wood, Abboud, Palenik and Palenik (2000) Inorg. Chem. 39, 2065-2068",
     "Tytko, Mehmke and Kurad (1999) Structure and Bonding 93, 1-66",
     "Gundemann et al. (1999) J. Phys. Chem. A 103, 4752-4754",
     "Zocchi (2000) Solid State Sci. 2, 383-387",
     "Jensen, Palenik and Tiekink (2001) Polyhedron 20, 2137",
     "Roulhac and Palenik (2002) Inorg. Chem. 42, 118-121",
     "Holsa et al. (2002) J. Solid State Chem. 165, 48-55",
     "Trzesowska, Kruszynski and Bartczak (2004) Acta Cryst. B60, 174-178",
     "Locock and Burns (2004) Z. Krist. 219, 267-271",
     "Private communication",
     "Adams and Rao (2011) Phys. Status Solidi A 208, No. 8, 1746-1753",
     "Adams (2013) Structure and Bonding 158, 91-128",
     "Adams, Moretsky and Canadell (2004) Solid State Ionics 168, 281-290"});

void Fill_Ionic_Species_Table() {
  allocate_rows(Ionic_Species_Table, num_ionic_species);
  for (int i = 1; i <= num_ionic_species; ++i) {
    const data::Ionic_Species_Row& src = data::ionic_species_rows[i - 1];
    Ionic_Species_Type& rec = Ionic_Species_Table(i);
    rec.Z = src.z;
    // Four characters is the stored width, so "O-2" is held as "O-2 " and an exact comparison
    // needs the trailing blank.
    set_text(rec.Symb, src.symb, 4);
    rec.Valence = src.valence;
    rec.Elem_Valence = src.elem_valence;
    rec.Mass = src.mass;
    rec.Principal_Qn = src.principal_qn;
    rec.Group = src.group;
    rec.Elem_Class = src.elem_class;
    rec.Radius = src.radius;
    rec.Softness = src.softness;
  }
}

void Free_Ionic_Species_Table() { free_rows(Ionic_Species_Table); }

void Fill_BVEL_Table() {
  allocate_rows(BVEL_Table, num_bvel_records);
  for (int i = 1; i <= num_bvel_records; ++i) {
    const data::BVEL_Row& src = data::bvel_rows[i - 1];
    BVEL_Param_Type& rec = BVEL_Table(i);
    // Keys are five characters wide here, one more than in the other tables, which leaves room for
    // "NH4+1". A key taken from another table must be widened before it is compared.
    set_text(rec.Symb, src.symb, 5);
    rec.Nc = src.nc;
    rec.R0 = src.r0;
    rec.Rcutoff = src.rcutoff;
    rec.D0 = src.d0;
    rec.Rmin = src.rmin;
    rec.Alpha = src.alpha;
    rec.Ref_Index = src.ref_index;
  }
}

void Free_BVEL_Table() { free_rows(BVEL_Table); }

void Fill_BVS_Table() {
  allocate_rows(BV_Param_Table, num_bv_cations);
  for (int i = 1; i <= num_bv_cations; ++i) {
    const data::BV_Row& src = data::bv_rows[i - 1];
    BV_Cation_Params& rec = BV_Param_Table(i);
    set_text(rec.Cation_Key, src.key, 4);
    // The three arrays share the slot index: D0(s), B0(s) and Source_No(s) describe one cation and
    // anion pair. Since all 14 slots are copied, a refill also undoes changes made to a record.
    put_slots(rec.D0, src.d0);
    put_slots(rec.B0, src.b0);
    put_slots(rec.Source_No, src.source);
  }
}

void Free_BVS_Table() { free_rows(BV_Param_Table); }

void Fill_BVS_Table_Ext() {
  allocate_rows(BV_Ext_Param_Table, num_bv_ext_cations);
  for (int i = 1; i <= num_bv_ext_cations; ++i) {
    const data::BV_Ext_Row& src = data::bv_ext_rows[i - 1];
    BV_Ext_Cation_Params& rec = BV_Ext_Param_Table(i);
    set_text(rec.Cation_Key, src.key, 4);
    // Five parallel arrays here, again indexed by slot. The row order of BV_Ext_Row differs from
    // that of BV_Row, so a record number from one table has no meaning in the other.
    put_slots(rec.R0, src.r0);
    put_slots(rec.B0, src.b0);
    put_slots(rec.Nc, src.nc);
    put_slots(rec.Rcut, src.rcut);
    put_slots(rec.Source_No, src.source);
  }
}

void Free_BVS_Table_Ext() { free_rows(BV_Ext_Param_Table); }

}  // namespace latx_bond_valence_tables
