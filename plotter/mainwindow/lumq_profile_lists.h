// The dialogs of the Profiles menu that work on the list of loaded profiles:
// deleting the ticked ones, sorting them by temperature or a typed key, and
// choosing which profiles and which curves of a refinement result are drawn.
#ifndef LUMQ_PROFILE_LISTS_H
#define LUMQ_PROFILE_LISTS_H

namespace lumq_profile_lists {

inline constexpr int Delete_Dialog = 138;  // "Delete profiles"
inline constexpr int Sort_Dialog = 142;    // "Sorting profiles"
inline constexpr int Show_Dialog = 119;    // "GRAPH SHOW"

inline int Deleted_Count = 0;  // profiles deleted by the last deletion

// Dialog 138: deletes the ticked profiles after a confirmation, the others keeping their order;
// with every profile ticked the store is reset and the graph mode becomes "none".
void Delete_Profiles();
// Dialog 142 until "Return": "Apply" reorders the profiles by the temperatures or the custom keys
// of the grid (as typed), ascending or descending, equal keys keeping their order.
void Sort_Profiles_Dialog();
// Dialog 119 until "Return": "Apply" sets which profiles the multi-profile graphs draw and, with
// a refinement result loaded, which of its curves and marks.
void ShowProfile_Config();

}  // namespace lumq_profile_lists

#endif
