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
#include <string>
#include <vector>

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

}  // namespace refined_param_lists

#endif
