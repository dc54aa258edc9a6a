// Operators read from texts and the groups they generate, for the tests.
#ifndef SYMMETRY_TEST_GROUPS_H
#define SYMMETRY_TEST_GROUPS_H

#include <gtest/gtest.h>

#include <initializer_list>
#include <string_view>
#include <vector>

#include "latx_crystallographic_symmetry.h"

namespace symmetry_test {

namespace cs = latx_crystallographic_symmetry;

// The operator of a text, its translation reduced into [0, 1).
inline cs::Sym_Oper_Type op(std::string_view text) {
  cs::Sym_Oper_Type o;
  cs::read_xsym(text, 1, o.Rot_Mat, &o.Transl);
  EXPECT_FALSE(cs::err_symm) << text << ":" << cs::err_symm_mess;
  cs::Sym_Oper_Type identity;
  identity.Rot_Mat = {{1, 0, 0, 0, 1, 0, 0, 0, 1}};
  return cs::sym_prod(identity, o);
}

// True when o equals an operator of g up to an integer translation.
inline bool in_group(const cs::Sym_Oper_Type& o, const std::vector<cs::Sym_Oper_Type>& g) {
  for (const cs::Sym_Oper_Type& e : g)
    if (e.Rot_Mat == o.Rot_Mat && cs::equiv_symop(o, e, "P")) return true;
  return false;
}

// All operators, modulo integer translations, of the group the generators make.
inline std::vector<cs::Sym_Oper_Type> generate_group(std::initializer_list<std::string_view> generators) {
  std::vector<cs::Sym_Oper_Type> g{op("x,y,z")};
  for (std::string_view text : generators)
    if (const cs::Sym_Oper_Type o = op(text); !in_group(o, g)) g.push_back(o);
  for (std::size_t done = 0; done < g.size() && g.size() < 400;) {
    const std::size_t size = g.size();
    for (std::size_t i = 0; i < size; ++i)
      for (std::size_t j = (i < done ? done : 0); j < size; ++j)
        if (const cs::Sym_Oper_Type p = cs::sym_prod(g[i], g[j]); !in_group(p, g))
          g.push_back(p);
    done = size;
  }
  return g;
}

inline std::vector<cs::mat3<int>> rotations_of(const std::vector<cs::Sym_Oper_Type>& ops) {
  std::vector<cs::mat3<int>> r;
  for (const cs::Sym_Oper_Type& o : ops) r.push_back(o.Rot_Mat);
  return r;
}

inline std::vector<cs::vec3<float>> translations_of(const std::vector<cs::Sym_Oper_Type>& ops) {
  std::vector<cs::vec3<float>> t;
  for (const cs::Sym_Oper_Type& o : ops) t.push_back(o.Transl);
  return t;
}

}  // namespace symmetry_test

#endif
