// The constant records behind the tables of latx_bond_valence_tables, as the
// generated sources (latx_bond_valence_tables_*_table.cpp) hold them: keys
// without their trailing blanks, held in the rows (no pointers, so the tables
// need no relocation at start and stay in read-only pages until read).
// Internal to the module.
#ifndef LATX_BOND_VALENCE_TABLES_DATA_H
#define LATX_BOND_VALENCE_TABLES_DATA_H

namespace latx_bond_valence_tables::data {

struct Ionic_Species_Row {
  int z;
  char symb[5];
  int valence;
  int elem_valence;
  float mass;
  int principal_qn;
  int group;
  int elem_class;
  float radius;
  float softness;
};

struct BVEL_Row {
  char symb[6];
  float nc;
  float r0;
  float rcutoff;
  float d0;
  float rmin;
  float alpha;
  int ref_index;
};

struct BV_Row {
  char key[5];
  float d0[14];
  float b0[14];
  int source[14];
};

struct BV_Ext_Row {
  char key[5];
  float r0[14];
  float b0[14];
  float nc[14];
  float rcut[14];
  int source[14];
};

extern const Ionic_Species_Row ionic_species_rows[183];
extern const BVEL_Row bvel_rows[132];
extern const BV_Row bv_rows[247];
extern const BV_Ext_Row bv_ext_rows[168];

}  // namespace latx_bond_valence_tables::data

#endif  // LATX_BOND_VALENCE_TABLES_DATA_H
