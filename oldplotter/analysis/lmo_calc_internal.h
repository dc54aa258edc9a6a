#pragma once
// What the sources of the calculations share: the dialog that asks one real.
#include <string>

namespace lmo_calc {

// Asks one real in a dialog of a title and a label, its field holding value; false when the user
// cancelled, the text cannot be read or no dialog can be shown (a command-file run). An emptied
// field reads as `empty` when one is given.
bool ask_real(const std::string& title, const std::string& label, float& value, const char* empty = nullptr);

}  // namespace lmo_calc
