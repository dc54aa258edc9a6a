TITLE every keyword but the twin law
INPFIL data/run 7.col
OUTFIL every
CELL    10.000000   10.000000   10.000000     90.0000     90.0000    120.0000
SPGR P 63/m m c
WAVE      1.54056
HKL_T    4
TRANSF       1.0000      0.0000      0.0000      0.0000     -1.0000      0.0000      0.0000      0.0000     -1.0000
NFRDL 
SCALE   0.2500E-01
POWDER 
EPSIL       0.0200
KVEC       0.5000      0.0000      0.2500
DOMAIN 
