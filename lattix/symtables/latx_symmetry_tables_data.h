// The constant rows behind the tables of latx_symmetry_tables, as the
// generated headers (latx_symmetry_tables_*_table.h) hold them: texts
// without their trailing blanks. The settings, equivalence and generator rows
// hold their texts in place, so that the rows are read-only data that the
// loader never writes; the Wyckoff rows, whose texts vary much in number, are
// read only while compiling, into packed tables of the same kind. Internal to
// the module.
#ifndef LATX_SYMMETRY_TABLES_DATA_H
#define LATX_SYMMETRY_TABLES_DATA_H

#include <cstdint>

#include "latx_symmetry_tables.h"

namespace latx_symmetry_tables::data {

struct Spgr_Row {
  std::int16_t num;
  char hm[12 + 1];
  char hall[16 + 1];
  std::int8_t laue;
  std::int8_t pg;
  std::int8_t asu[6];
  char code[5 + 1];
};

struct Equiv_Row {
  char sch[6 + 1];
  char ml[17 + 1];
  char ko[18 + 1];
  char bc[32 + 1];
  char za[18 + 1];
};

struct Wyckoff_Row {
  const char* key;
  int count;
  const char* texts[26];
};

}  // namespace latx_symmetry_tables::data

#endif  // LATX_SYMMETRY_TABLES_DATA_H
