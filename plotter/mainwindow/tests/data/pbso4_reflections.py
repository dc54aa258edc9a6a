# Writes pbso4_reflections.txt: the reflections of PbSO4 (Pnma, the refined cell
# of the neutron pattern PBSO4.CWN) between 2theta 10 and 155.9 degrees at a
# wavelength of 1.909 A, as cctbx lists them (systematic absences left out),
# one line "h k l 2theta" sorted by 2theta. Run with the Debian python3 that
# has python3-cctbx installed.
import math
from cctbx import crystal, miller

wavelength = 1.909
symmetry = crystal.symmetry(unit_cell=(8.47797, 5.39736, 6.95828, 90, 90, 90), space_group_symbol="P n m a")
d_min = wavelength / (2 * math.sin(math.radians(155.9 / 2)))
d_max = wavelength / (2 * math.sin(math.radians(10.0 / 2)))
s = miller.build_set(symmetry, anomalous_flag=False, d_min=d_min * 0.999)
rows = []
for h, d in zip(s.indices(), s.d_spacings().data()):
    if d > d_max or d < d_min:
        continue
    rows.append((2 * math.degrees(math.asin(wavelength / (2 * d))), h))
rows.sort()
with open("pbso4_reflections.txt", "w") as out:
    for tth, h in rows:
        out.write("%d %d %d %.6f\n" % (h[0], h[1], h[2], tth))
