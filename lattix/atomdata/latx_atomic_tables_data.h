// The constant rows behind the tables of latx_atomic_tables, as the generated
// sources (latx_atomic_tables_*_table.cpp) hold them: texts without their
// trailing blanks, held in the rows (no pointers, so the tables need no
// relocation at start and stay in read-only pages until read). Internal to
// the module.
#ifndef LATX_ATOMIC_TABLES_DATA_H
#define LATX_ATOMIC_TABLES_DATA_H

namespace latx_atomic_tables::data {

struct Element_Row {
  char symbol[3];
  char name[13];
  int z;
  float weight;
  float covalent;
  float waals;
  float volume;
  int states[5];
  float ionic[5];
  float fermi;
  float incoherent;
  float absorption;
};

struct Anomalous_Row {
  char symbol[3];
  float fp[5];
  float fpp[5];
};

struct Magnetic_Row {
  char symb[5];
  float coeff[7];
};

struct Xray_Row {
  char symb[5];
  int z;
  float a[4];
  float b[4];
  float c;
};

extern const Element_Row element_rows[108];
extern const Anomalous_Row anomalous_rows[98];
extern const Magnetic_Row magnetic_j0_rows[119];
extern const Magnetic_Row magnetic_j2_rows[97];
extern const Magnetic_Row magnetic_j4_rows[97];
extern const Magnetic_Row magnetic_j6_rows[39];
extern const Xray_Row xray_rows[214];

}  // namespace latx_atomic_tables::data

#endif  // LATX_ATOMIC_TABLES_DATA_H
