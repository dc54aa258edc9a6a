/*
 * Lists the refined parameters of a category by name, and looks after the names in
 * work_arrays::NAMPAR while dialogs and deletions change the model. Collect_Refined_Params passes
 * over the codewords with walk twice, first to count and then to name them. The remaining code
 * concerns parameters that limit lines refer to through work_arrays::ILI: Follow_Limit_Names
 * renames them when phases or patterns move, and Kept_Param_Names puts saved names back at the end
 * of its scope.
 */
#include "refined_param_lists.h"

#include <cmath>
#include <functional>

#include "codewords.h"
#include "control_model.h"
#include "latx_string_utilities.h"
#include "parameter_names.h"
#include "run_dimensions.h"
#include "work_arrays.h"

namespace refined_param_lists {

namespace {

using namespace control_model;
namespace lsu = latx_string_utilities;
namespace pn = parameter_names;
namespace rd = run_dimensions;

// The integer division leaves the parameter number: 9.6 rounds to 10 and gives 1, while 9.4 rounds
// to 9 and gives 0. The sign plays no part.
bool refined(float code) { return std::lround(std::fabs(code)) / 10 != 0; }

// Calls take with the codeword and the name routine of every parameter of the category, in its order.
using Visit = std::function<void(float, const std::function<void(std::string&)>&)>;

void walk(int category, const Visit& take) {
  switch (category) {
    case Global_Params:
      for (int p = 1; p <= rd::NUM_PATT; ++p)
        for (int s = 1; s <= rd::Glb_Slots; ++s)
          take(Patterns(p).Glb_Code(s), [=](std::string& name) { pn::Global_Param_Name(s, p, name); });
      break;
    case Atom_Params:
      for (int k = 1; k <= Job_Options.Nph; ++k)
        for (int i = 1; i <= Phases(k).Nat; ++i) {
          // Position in the atom array shared by all phases, which the name routine expects
          // together with the phase number.
          const int atom = Atom_Offset(k) + i;
          for (int s = 1; s <= rd::Atom_Slots; ++s)
            take(Atoms(atom).Atom_Code(s), [=](std::string& name) { pn::Atom_Param_Name(atom, s, k, name); });
        }
      break;
    case Profile_Params:
      for (int p = 1; p <= rd::NUM_PATT; ++p)
        for (int k = 1; k <= Job_Options.Nph; ++k)
          for (int s = 1; s <= rd::Prof_Slots; ++s)
            take(Phase_Patterns(k, p).Prof_Code(s), [=](std::string& name) { pn::Profile_Param_Name(k, s, p, name); });
      break;
    case Kvector_Params:
      for (int k = 1; k <= Job_Options.Nph; ++k)
        for (int v = 1; v <= std::min(Phases(k).Nvk, rd::Max_Kvectors); ++v)
          for (int c = 1; c <= 3; ++c)
            take(Phases(k).PVK_Code(v, c), [=](std::string& name) { pn::Kvector_Param_Name(k, v, c, name); });
      break;
    default: break;
  }
}

int category_of(const std::string& text) {
  // The two added blanks guarantee two characters to compare, so an empty or one-letter text falls
  // through to -1.
  const std::string key = lsu::l_case((text + "  ").substr(0, 2));
  if (key == "gl") return Global_Params;
  if (key == "xl") return Atom_Params;
  if (key == "pa") return Profile_Params;
  if (key == "nv") return Kvector_Params;
  return -1;
}

}  // namespace

void Collect_Refined_Params(const std::string& category) {
  const int c = category_of(category);
  if (c < 0) return;
  int count = 0;
  walk(c, [&](float code, const auto&) { count += refined(code); });
  // The count is stored even when it is 0, while the list is then left alone; after such a call
  // the count and the length of the list can differ.
  Refined_Param_Count[static_cast<std::size_t>(c)] = count;
  if (count == 0) return;
  std::vector<std::string>& names = Refined_Param_Names[static_cast<std::size_t>(c)];
  names.clear();
  walk(c, [&](float code, const std::function<void(std::string&)>& name_of) {
    if (!refined(code)) return;
    std::string name(20, ' ');
    name_of(name);
    names.push_back(lsu::fit_width(name, 20));
  });
}

void Free_Param_Lists() {
  for (std::vector<std::string>& names : Refined_Param_Names) names = {};
}

namespace {

// The parameters that the limit lines of the model name.
std::set<int> limited_params() {
  // A set, so a parameter named by several limit lines appears once.
  std::set<int> limited;
  const auto& ili = work_arrays::ILI;
  if (!ili.allocated()) return limited;
  // Nre is capped by the length of ILI, so a larger count does not read past its end.
  for (int k = 1; k <= std::min(control_model::Job_Options.Nre, ili.ubound(1)); ++k) limited.insert(ili(k));
  return limited;
}

}  // namespace

namespace {

// The names that the model gives the limited parameters, the names held left as they were.
std::map<int, std::string> model_names_of_limits() {
  std::map<int, std::string> names;
  auto& held = work_arrays::NAMPAR;
  if (!held.allocated()) return names;
  // Set_Param_Names writes the model's names into this same array, so the held names are set aside
  // here and put back once the model's names have been read.
  const latx::barray1<std::string> kept = held;
  int largest = 0;
  codewords::Max_Code_Number(largest);
  pn::Set_Param_Names(largest);
  // A limit line may hold a number outside the bounds of the name array; such a number gets no
  // entry.
  for (const int n : limited_params())
    if (n >= held.lbound(1) && n <= held.ubound(1)) names[n] = lsu::trim(held(n));
  held = kept;
  return names;
}

}  // namespace

void Follow_Limit_Names(const std::function<void()>& change) {
  // The names of the limit lines that the model gave before the change. A
  // limit line's name moves with its parameter when the change numbers it
  // otherwise (a deletion closing up the numbers), so it is known by its name.
  auto& held = work_arrays::NAMPAR;
  std::set<std::string> followed;
  // A name counts as followed when the held text equals the model's own; one typed differently by
  // the user is not entered and so is not renamed later.
  for (const auto& [n, name] : model_names_of_limits())
    if (!name.empty() && lsu::trim(held(n)) == name) followed.insert(name);
  change();
  // After the change a limited parameter still holds its old name, perhaps under a new number. If
  // Scale_ph3_pat3 was followed and phase 3 became phase 2, the held text is found in the set and
  // replaced by Scale_ph2_pat3.
  for (const auto& [n, name] : model_names_of_limits())
    if (!name.empty() && followed.count(lsu::trim(held(n))) != 0) lsu::assign_text(held(n), name);
}

// Must be constructed before the dialog renames the parameters, since it copies the names and the
// limited numbers as they are at that moment.
Kept_Param_Names::Kept_Param_Names() : names_(work_arrays::NAMPAR), limited_(limited_params()) {}

Kept_Param_Names::~Kept_Param_Names() {
  auto& names = work_arrays::NAMPAR;
  // Saved names are matched by number, so they are given back only to an array that still has the
  // same bounds.
  if (!names.allocated() || !names_.allocated() || names.lbound(1) != names_.lbound(1) || names.ubound(1) != names_.ubound(1))
    return;
  const std::set<int> limited = limited_params();
  for (int n = names.lbound(1); n <= names.ubound(1); ++n) {
    const bool newly_limited = limited.count(n) != 0 && limited_.count(n) == 0;
    // The dialog's name survives in one case: the parameter became limited in the meantime and its
    // saved name is blank. Otherwise the saved name returns, even if it is blank.
    if (!newly_limited || !latx_string_utilities::is_blank(names_(n))) names(n) = names_(n);
  }
}

}  // namespace refined_param_lists
