// A magnetic space group from a designation: generators or a fixed operator
// list given as magnetic operator texts; the modes that name a group of the
// magnetic tables are refused, as the library holds no such table.
#include <string>
#include <vector>

#include "latx_crystallographic_symmetry.h"
#include "latx_magnetic_groups.h"
#include "latx_magnetic_groups_internal.h"
#include "latx_string_utilities.h"

namespace latx_magnetic_groups {

namespace lcs = latx_crystallographic_symmetry;
namespace lsu = latx_string_utilities;
using namespace detail;

namespace {

// Largest group the generators may produce.
constexpr int max_operators = 768;

// Reads the first count texts; false, with the symmetry error state set, at the first that does not read.
bool read_operators(int count, std::span<const std::string> texts, std::vector<magnetic_operator>& ops) {
  const int n = std::min(count, static_cast<int>(texts.size()));
  for (int k = 0; k < n; ++k) {
    magnetic_operator op;
    if (!read_magnetic_operator(texts[static_cast<std::size_t>(k)], op)) {
      lcs::set_err_symm(" Wrong magnetic operator: " + lsu::trim(texts[static_cast<std::size_t>(k)]));
      return false;
    }
    ops.push_back(op);
  }
  return true;
}

// Completes the group made of operators; a failure goes to the symmetry error state.
void build(const std::vector<magnetic_operator>& operators, Magnetic_Space_Group_Type& group) {
  store_operators(operators, group);
  complete_magnetic_group(group);
  if (!err_magnetic) return;
  lcs::set_err_symm(err_magnetic_mess);
  init_err_magnetic();
  Reset_Magnetic_Space_Group(group);
}

}  // namespace

void Magnetic_SpG_From_Symbol(std::string_view designation, std::string_view mode, Magnetic_Space_Group_Type& group,
                              std::optional<int> generator_count,
                              std::optional<std::span<const std::string>> generators) {
  static_cast<void>(designation);
  Reset_Magnetic_Space_Group(group);
  init_err_magnetic();
  const std::string word = lsu::trim(lsu::u_case(lsu::fit_width(mode, 8)));
  const bool given = generator_count.has_value() && generators.has_value();
  if (word == "NUMBER" || word == "BNSS" || word == "BNSN" || word == "OGS" || word == "OGN") {
    lcs::set_err_symm(" No table of magnetic space groups is available: give the group by GEN or FIX");
    return;
  }
  if (word != "GEN" && word != "FIX") {
    lcs::set_err_symm(" Problems in MSpG");
    return;
  }
  if (!given) {
    lcs::set_err_symm(word == "GEN" ? " Generators should be provided in GEN calling Set_SpaceGroup"
                                    : " Generators should be provided if FIX option is Used");
    return;
  }
  std::vector<magnetic_operator> listed;
  if (!read_operators(*generator_count, *generators, listed)) return;
  std::vector<magnetic_operator> closure;
  if (!magnetic_closure(listed, closure, max_operators)) {
    lcs::set_err_symm(" The generators give more than " + std::to_string(max_operators) + " operators");
    return;
  }
  if (word == "FIX" && closure.size() != listed.size()) {
    lcs::set_err_symm(" The operators given do not form a group, or one of them is repeated");
    return;
  }
  build(closure, group);
}

}  // namespace latx_magnetic_groups
