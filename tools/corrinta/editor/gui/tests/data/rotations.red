TITLE rotation twin
INPFIL pbso4_all.hkl
OUTFIL rotations
CELL 8.48 5.398 6.958 90 90 90
SPGR P n m a
WAVE 0.8
HKL_T 0
TWIN
TWIN_nam about [110]
TWIN_typ   4
TWIN_rot   1.0  1.0  0.0  180.0
TWIN_rot   0.0  0.0  1.0   90.0
TWIN_end
