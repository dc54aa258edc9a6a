// The atomic data of lumeo's molecular weights: the element symbols by
// atomic number (slot 103 written "Lw"), deuterium in slot 201, and their
// weights from the library's periodic table.
#include "latx_atomic_tables.h"
#include "latx_string_utilities.h"
#include "lmo_tools.h"

namespace lmo_tools {

namespace {

constexpr const char* symbols[103] = {
    "H", "He", "Li", "Be", "B", "C", "N", "O", "F", "Ne", "Na", "Mg", "Al", "Si", "P", "S", "Cl", "Ar", "K",
    "Ca", "Sc", "Ti", "V", "Cr", "Mn", "Fe", "Co", "Ni", "Cu", "Zn", "Ga", "Ge", "As", "Se", "Br", "Kr", "Rb",
    "Sr", "Y", "Zr", "Nb", "Mo", "Tc", "Ru", "Rh", "Pd", "Ag", "Cd", "In", "Sn", "Sb", "Te", "I", "Xe", "Cs",
    "Ba", "La", "Ce", "Pr", "Nd", "Pm", "Sm", "Eu", "Gd", "Tb", "Dy", "Ho", "Er", "Tm", "Yb", "Lu", "Hf", "Ta",
    "W", "Re", "Os", "Ir", "Pt", "Au", "Hg", "Tl", "Pb", "Bi", "Po", "At", "Rn", "Fr", "Ra", "Ac", "Th", "Pa",
    "U", "Np", "Pu", "Am", "Cm", "Bk", "Cf", "Es", "Fm", "Md", "No", "Lw"};

// The atomic mass of deuterium (g/mol); the periodic table holds the elements only.
constexpr float deuterium_weight = 2.01410f;

}  // namespace

void definition_data() {
  namespace lat = latx_atomic_tables;
  lat::Fill_Periodic_Table();
  element_symbols.fill("  ");
  atomic_weights.fill(0.0f);
  for (int z = 1; z <= 103; ++z) {
    element_symbols[std::size_t(z - 1)] = latx_string_utilities::u_case(symbols[z - 1]);
    element_symbols[std::size_t(z - 1)].resize(2, ' ');
    for (int row = 1; row <= int(lat::Periodic_Table.size()); ++row)
      if (lat::Periodic_Table(row).Z == z) {
        atomic_weights[std::size_t(z - 1)] = lat::Periodic_Table(row).Atomic_Weight;
        break;
      }
  }
  element_symbols[200] = "D ";
  atomic_weights[200] = deuterium_weight;
}

}  // namespace lmo_tools
