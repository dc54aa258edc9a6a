// Lists of the parameters refined in the model, by category, with their
// symbolic names, for the constraint and restraint dialogs: "gl" global
// parameters (pattern, then slot), "xl" atom parameters (phase, atom, slot),
// "pa" phase parameters of each pattern (pattern, phase, slot), "nv"
// components of the propagation vectors (phase, vector, component). A
// codeword counts as refined when it carries a parameter number: its
// magnitude rounded (halves away from zero) is 10 or more.
#ifndef REFINED_PARAM_LISTS_H
#define REFINED_PARAM_LISTS_H

#include <array>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "latx_bounded_array.h"

namespace refined_param_lists {

enum Category : int { Global_Params = 0, Atom_Params = 1, Profile_Params = 2, Kvector_Params = 3 };

// Per category: the number of refined parameters found by the last
// collection, and the list of their names (20 characters each), entry 0 the
// first; an empty list is one not allocated.
inline std::array<int, 4> Refined_Param_Count{};
inline std::array<std::vector<std::string>, 4> Refined_Param_Names{};

// Builds the list of the category named by the first two letters of the text
// ("glb", "xl", "par", "nvk", in any case); a text that names none does
// nothing. A category without refined parameters keeps the list it had.
void Collect_Refined_Params(const std::string& category);
// Releases the four lists; the counts stay.
void Free_Param_Lists();

// The names of the refined parameters as the control file gave them (those
// of its limit lines), held while a dialog names every parameter as the model
// does (parameter_names::Set_Param_Names) and given back when it ends: a
// dialog confirmed without a change leaves the limit lines as they were. A
// parameter that a limit line names now, not before, and that had no name
// keeps the one the dialog gave it.
class Kept_Param_Names {
 public:
  Kept_Param_Names();
  ~Kept_Param_Names();
  Kept_Param_Names(const Kept_Param_Names&) = delete;
  Kept_Param_Names& operator=(const Kept_Param_Names&) = delete;

 private:
  latx::barray1<std::string> names_;
  std::set<int> limited_;
};

// Carries out a change of the model's patterns or phases (a deletion) and
// renames the limited parameters whose names followed the model's before it:
// the phase and pattern numbers that their names carry follow the places
// that moved (the scale of phase 3 of 3, phase 2 deleted, becomes
// Scale_ph2_pat3), also when the change gives the parameter another number.
// A name the model did not give stays as it was.
void Follow_Limit_Names(const std::function<void()>& change);

}  // namespace refined_param_lists

#endif
