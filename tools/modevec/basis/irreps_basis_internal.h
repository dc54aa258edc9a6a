// What the basis-function steps share between their sources.
#ifndef IRREPS_BASIS_INTERNAL_H
#define IRREPS_BASIS_INTERNAL_H

namespace irreps_basis {

// The symbolic Fourier coefficients of the atoms of the site and the
// control-file block of the irrep just processed.
void Write_Fourier_Coefficients(int site, int na);

}  // namespace irreps_basis

#endif
