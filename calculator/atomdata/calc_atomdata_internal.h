// The constant columns of the atomic data table, by atomic number.
#ifndef CALC_ATOMDATA_INTERNAL_H
#define CALC_ATOMDATA_INTERNAL_H

namespace calc_atomdata::detail {

extern const char* const element_symbols[103];
extern const float element_weights[103];
extern const float element_densities[103];
extern const float element_radii[103];
extern const char* const element_configurations[110];

}  // namespace calc_atomdata::detail

#endif
