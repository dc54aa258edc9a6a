// The dialogs of the excluded regions of the loaded profiles: the tree of
// every profile's regions from which regions are deleted and inserted, and
// the insertion of one X range into the profiles the user ticks.
#ifndef LUMQ_EXCLUDED_REGIONS_H
#define LUMQ_EXCLUDED_REGIONS_H

#include <string>

namespace lumq_excluded_regions {

inline constexpr int Admin_Dialog = 110;   // "Admin. Excluded Regions"
inline constexpr int Insert_Dialog = 121;  // "Add exclude region"
inline constexpr int Regions_Tree = 1319;

// The tree items: profile k is item k * Item_Base, its region j item k * Item_Base + j, and its
// "No excluded regions" child item k * Item_Base + No_Region.
inline constexpr int Item_Base = 1000;
inline constexpr int No_Region = 999;

// Runs dialog 110 until "Return": deletes the selected region, all regions of the selected
// profile or of all profiles after a confirmation, and inserts new regions.
void Admin_Excluded_Regions();
// Rebuilds the tree of dialog 110, which must be loaded.
void Fill_Excluded_Regions_Tree();
// Dialog 121 proposing the range x1..x2 (in either order): appends the range confirmed to every
// profile ticked. status 0 when a valid range went to at least one ticked profile (a profile
// with no room left is reported at once and skipped); -1 with the reason in message
// ("Cancelled" when the user cancelled).
void Insert_Excluded_Region(float x1, float x2, int& status, std::string& message);

}  // namespace lumq_excluded_regions

#endif
