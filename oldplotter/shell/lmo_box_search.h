#pragma once
// The dialogs of lumeo that set the automatic searches on the current
// pattern: the thresholds of peaks, shoulders and background points, the
// kind of search (single peaks or the K-alpha doublets of a tube), the
// smoothing passes and the noisy-data choice.

#include "second_kit_dialogs.h"

#include <span>

namespace lmo_box {

// The kind of peak search: 1 single peaks; 2 to 5 the K-alpha1/K-alpha2 doublets of Cu, Mo, Co, Fe.
inline int peaks_search_type = 1;

// The thresholds, the kind of search, the smoothing and whether positions are written in the
// labels; ok when all were read. Returns 0.
int dialog_box_peak_thresholds();

// The background threshold and the smoothing; ok when both were read. Returns 0.
int dialog_box_background_threshold();

// The items of the two dialogs (0 peaks, 1 background), for their layout.
std::span<second_kit::DialogItem> search_items(int dialog);

}  // namespace lmo_box
