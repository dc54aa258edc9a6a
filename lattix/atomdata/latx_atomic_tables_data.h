// The constant rows behind the tables of latx_atomic_tables, as the generated
// sources (latx_atomic_tables_*_table.cpp) hold them: texts without their
// trailing blanks. Internal to the module.
#ifndef LATX_ATOMIC_TABLES_DATA_H
#define LATX_ATOMIC_TABLES_DATA_H

namespace latx_atomic_tables::data {

struct Element_Row {
  const char* symbol;
  const char* name;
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
  const char* symbol;
  float fp[5];
  float fpp[5];
};

struct Magnetic_Row {
  const char* symb;
  float coeff[7];
};

struct Xray_Row {
  const char* symb;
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
