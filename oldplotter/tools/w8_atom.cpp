// The atomic data of lumeo's molecular weights: the element symbols by
// atomic number (slot 103 written "Lw"), deuterium in slot 201, and the
// atomic weights of the program's own table.
#include "latx_string_utilities.h"
#include "lmo_tools.h"

namespace lmo_tools {

namespace {

// An element sits at its atomic number minus one: symbols[25] is "Fe", element 26, and weights[25]
// is 55.847. definition_data reads both tables with the same index, so an entry moved in one must
// move in the other.
constexpr const char* symbols[103] = {
    "H", "He", "Li", "Be", "B", "C", "N", "O", "F", "Ne", "Na", "Mg", "Al", "Si", "P", "S", "Cl", "Ar", "K",
    "Ca", "Sc", "Ti", "V", "Cr", "Mn", "Fe", "Co", "Ni", "Cu", "Zn", "Ga", "Ge", "As", "Se", "Br", "Kr", "Rb",
    "Sr", "Y", "Zr", "Nb", "Mo", "Tc", "Ru", "Rh", "Pd", "Ag", "Cd", "In", "Sn", "Sb", "Te", "I", "Xe", "Cs",
    "Ba", "La", "Ce", "Pr", "Nd", "Pm", "Sm", "Eu", "Gd", "Tb", "Dy", "Ho", "Er", "Tm", "Yb", "Lu", "Hf", "Ta",
    "W", "Re", "Os", "Ir", "Pt", "Au", "Hg", "Tl", "Pb", "Bi", "Po", "At", "Rn", "Fr", "Ra", "Ac", "Th", "Pa",
    "U", "Np", "Pu", "Am", "Cm", "Bk", "Cf", "Es", "Fm", "Md", "No", "Lw"};

// The atomic weights (g/mol) by atomic number.
constexpr float weights[103] = {
    1.0079f, 4.0026f, 6.941f, 9.01218f, 10.81f, 12.011f, 14.0067f, 15.9994f, 18.998404f, 20.179f, 22.98977f, 24.305f,
    26.98154f, 28.0855f, 30.97376f, 32.06f, 35.453f, 39.9484f, 39.0983f, 40.08f, 44.9559f, 47.905f, 50.9415f,
    51.996f, 54.938f, 55.847f, 58.9332f, 58.7f, 63.546f, 65.38f, 69.72f, 72.59f, 74.9216f, 78.96f, 79.904f, 83.8f,
    85.4678f, 87.62f, 88.9059f, 91.22f, 92.9064f, 95.94f, 98.0f, 101.07f, 102.9055f, 106.4f, 107.868f, 112.41f,
    114.82f, 118.69f, 121.75f, 127.6f, 126.9045f, 131.3f, 132.9024f, 137.33f, 138.9055f, 140.12f, 140.9077f, 144.24f,
    145.0f, 150.4f, 151.96f, 157.25f, 158.9254f, 162.5f, 164.9304f, 167.26f, 168.9342f, 173.04f, 174.967f, 178.49f,
    180.9479f, 183.85f, 186.207f, 190.2f, 192.22f, 195.09f, 196.9665f, 200.59f, 204.37f, 207.2f, 208.9804f, 209.0f,
    210.0f, 222.0f, 223.0f, 226.0f, 227.0278f, 232.0381f, 231.0359f, 238.029f, 237.0482f, 244.0f, 243.0f, 247.0f,
    247.0f, 251.0f, 252.0f, 257.0f, 258.0f, 259.0f, 260.0f};

// Kept outside weights because that table has one entry per atomic number, and hydrogen already
// takes number 1.
constexpr float deuterium_weight = 2.0158f;

}  // namespace

// Refills both shared arrays from the start, so a repeated call leaves the same contents.
// molecular_weight calls it before it looks up a label.
void definition_data() {
  // Blanks and zeros go in first, so slots 104 to 200, which the loop does not reach, hold no
  // symbol that a label could match.
  element_symbols.fill("  ");
  atomic_weights.fill(0.0f);
  for (int z = 1; z <= 103; ++z) {
    // Symbols are stored in upper case because molecular_weight compares them with labels it has
    // put in upper case: "Cl" is kept as "CL".
    element_symbols[std::size_t(z - 1)] = latx_string_utilities::u_case(symbols[z - 1]);
    // Pads one-letter symbols, "H" to "H ", and the lookup trims the blank off again.
    element_symbols[std::size_t(z - 1)].resize(2, ' ');
    atomic_weights[std::size_t(z - 1)] = weights[z - 1];
  }
  // Index 200 is slot 201, the last one the lookup in molecular_weight tries.
  element_symbols[200] = "D ";
  atomic_weights[200] = deuterium_weight;
}

}  // namespace lmo_tools
