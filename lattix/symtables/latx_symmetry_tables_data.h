// The constant rows behind the tables of latx_symmetry_tables, as the
// generated sources (latx_symmetry_tables_*_table.cpp) hold them: texts
// without their trailing blanks. Internal to the module.
#ifndef LATX_SYMMETRY_TABLES_DATA_H
#define LATX_SYMMETRY_TABLES_DATA_H

namespace latx_symmetry_tables::data {

struct Spgr_Row {
  int num;
  const char* hm;
  const char* hall;
  int laue;
  int pg;
  int asu[6];
  const char* code;
};

struct Equiv_Row {
  const char* sch;
  const char* ml;
  const char* ko;
  const char* bc;
  const char* za;
};

struct Wyckoff_Row {
  const char* key;
  int count;
  const char* texts[26];
};

extern const Spgr_Row spgr_rows[612];
extern const Equiv_Row equiv_rows[230];
extern const Wyckoff_Row wyckoff_rows[273];
extern const char* const it_gen_rows[230];

}  // namespace latx_symmetry_tables::data

#endif  // LATX_SYMMETRY_TABLES_DATA_H
