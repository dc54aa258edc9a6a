TITLE PbSO4 neutron intensities
INPFIL pbso4_all.hkl
OUTFIL pbso4
CELL     8.480000    5.398000    6.958000     90.0000     90.0000     90.0000
SPGR P n m a
WAVE      0.80000
HKL_T    0
SCALE    1.000    
