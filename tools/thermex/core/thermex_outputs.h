// The files and listings that show a Thermex result: observed against
// calculated structure factors with their R factor, the VESTA file that
// imports the run's CIF file, the 3-D viewer file rewritten at each better
// configuration, and the calculated-profile file of a powder-profile run.
#ifndef THERMEX_OUTPUTS_H
#define THERMEX_OUTPUTS_H

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "latx_reflections_utilities.h"
#include "thermex_observations.h"

namespace thermex_outputs {

// Single reflections: indices, multiplicity, sin(theta)/lambda, |Fobs|/scale,
// its sigma, |Fc|, the difference and its ratio to sigma, and R in percent.
void Write_Obs_Reflections(int unit, const latx_reflections_utilities::Reflection_List_Type& reflections,
                           std::optional<std::string_view> radiation = std::nullopt);
// Groups of reflections: members with |Fc|, the group's Gobs against their sum, and R.
void Write_Obs_Groups(int unit, const thermex_observations::Obs_Group_List_Type& groups,
                      const latx_reflections_utilities::Reflection_List_Type& reflections,
                      std::optional<std::string_view> radiation = std::nullopt);
// The VESTA file of the run (Run_Code + ".vesta"), with the drawing
// instructions of the viewer sub-commands.
void Write_Vesta();
// The fault of the numbers of the viewer sub-commands that the VESTA file
// takes (the six bounds of BOX, the two distances of CONN after its two
// species), empty when they are all finite numbers.
std::string Viewer_Command_Fault(std::string_view command);
// The 3-D viewer file named in text (up to ".tdw"), with the sub-commands that
// follow; the atoms first take the current parameter values, and an atom's
// note goes on a comment line after its ATOM line. A file that cannot be
// opened is skipped. vector and cost are not used.
void Write_TDW(std::string_view text, std::span<const float> vector, float cost);
// The observed and calculated profiles and the reflection positions in
// code + ".prf"; false when the file cannot be written.
bool Write_Prf_File(std::string_view code);
// The names of the files of these writers that could not be created since the
// last call, each once, in order; the list is emptied.
std::vector<std::string> Take_Files_Not_Created();

}  // namespace thermex_outputs

#endif
