// The simple-calculation template: a dialog that turns a crystal structure
// (imported by its buttons, or before it by a conversion of the main menu)
// into a one-phase, one-pattern model of a pattern calculation for X-rays,
// neutrons or time of flight, with the model's default instrument or that of
// a resolution file. OK sets the model, which the user then saves; the
// template writes no file. Cancel keeps what the import buttons put into the
// model.
#ifndef CALCULATION_TEMPLATE_H
#define CALCULATION_TEMPLATE_H

#include <optional>
#include <string>

namespace calculation_template {

inline constexpr int Dialog_Id = 213, Cell_Page = 252, Atoms_Page = 259;

// Runs the dialog to OK or Cancel; with a structure (any text naming its
// format) the pages show the phase already imported and OK keeps it.
void Simple_Calculation_Template(std::optional<std::string> structure = std::nullopt);

// Fills the cell, space-group and atoms pages from phase 1 of the model.
void Fill_Template_Panels();

}  // namespace calculation_template

#endif
