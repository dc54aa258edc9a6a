// The writers handed to the final output, the least-squares cycles and the
// annealing search, which call them through their service tables.
#include <string_view>

#include "final_output.h"
#include "lsq_cycles.h"
#include "search_common.h"
#include "structure_exports.h"

namespace structure_exports {

void Register_Structure_Exports() {
  auto& s = final_output::Service;
  s.Write_Mode_Structures = Write_Mode_Structures;
  s.Write_Domain_Viewer_Files = Write_Domain_Viewer_Files;
  s.Write_Viewer_File = Write_Viewer_File;
  s.Write_Sch_File = Write_Sch_File;
  s.Write_Atm_File = Write_Atm_File;
  s.Write_Mcif_File = Write_Mcif_File;
  s.Write_Cif_Report = Write_Cif_Report;
  s.Write_Cif_Instrument = Write_Profile_Cif;
  s.Write_Ins_File = Write_Ins_File;
  s.Write_Fourier_Template = Write_Fourier_Template;
  s.Write_Vesta_File = Write_Vesta_File;
  s.Write_Superflip_File = Write_Superflip_File;
  s.Write_Edma_File = Write_Edma_File;
  lsq_cycles::Shell.Write_Viewer_File = Write_Viewer_File;
  lsq_cycles::Shell.Adp_Eigen_Listing = Adp_Eigen_Listing;
  search_common::Services.Write_Viewer_File = Write_Viewer_File;
  search_common::Services.List_Fourier_Components = List_Fourier_Components;
}

}  // namespace structure_exports
