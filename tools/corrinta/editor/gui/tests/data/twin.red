TITLE twinned
INPFIL tw.hkl
OUTFIL twin
CELL     5.000000    5.000000    7.000000     90.0000     90.0000     90.0000
SPGR P 4/m
WAVE      1.00000
HKL_T    1
SCALE    2.000    
TWIN 
TWIN_nam twofold along [110]
TWIN_typ    1
TWIN_trf       0.0000      1.0000      0.0000      1.0000      0.0000      0.0000      0.0000      0.0000      1.0000
TWIN_mat       1.0000      0.0000      0.0000      0.0000      1.0000      0.0000      0.0000      0.0000      1.0000
TWIN_mat       0.0000      1.0000      0.0000      1.0000      0.0000      0.0000      0.0000      0.0000     -1.0000
TWIN_ubm       0.1000      0.0000      0.0000      0.0000      0.1000      0.0000      0.0000      0.0000      0.2000
TWIN_mac D10
TWIN_spg I 4/m
TWIN_end 
