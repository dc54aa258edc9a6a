#!/usr/bin/python3
"""Writes the reflection lists of tools/sgpick/core/tests/data/: for a made-up
structure in P 21/c, in P n m a and in F d -3 m, the unique reflections to
d = 0.8 A with intensities |F|^2 from Debian's python3-cctbx (structure
factors of the atoms below, X-ray form factors), the systematically absent
reflections kept with their zero intensity, as a measurement gives them, a weak
noise of fixed seed added to every intensity and sigma = sqrt(I) + 1;
written in the SHELX layout (3i4,2f8.2) and scaled to a largest intensity of
9999. Files: p21c.hkl, pnma.hkl, fd3m.hkl.
"""
import math
import os
import random
import sys

from cctbx import crystal, xray, miller
from cctbx.array_family import flex

STRUCTURES = {
    "p21c.hkl": ("P 1 21/c 1", (5.1, 7.3, 9.2, 90, 104.5, 90),
                 [("Fe1", (0.137, 0.211, 0.318)), ("O1", (0.412, 0.083, 0.129)), ("O2", (0.771, 0.359, 0.442))]),
    "pnma.hkl": ("P n m a", (7.2, 5.6, 9.1, 90, 90, 90),
                 [("Ca1", (0.113, 0.25, 0.361)), ("O1", (0.287, 0.25, 0.083)), ("O2", (0.391, 0.043, 0.302))]),
    "fd3m.hkl": ("F d -3 m :2", (8.08, 8.08, 8.08, 90, 90, 90),
                 [("Mg1", (0.125, 0.125, 0.125)), ("Al1", (0.5, 0.5, 0.5)), ("O1", (0.2624, 0.2624, 0.2624))]),
}


def write(name, symbol, cell, atoms, rng):
    symmetry = crystal.symmetry(unit_cell=cell, space_group_symbol=symbol)
    scatterers = flex.xray_scatterer([xray.scatterer(label=label, site=site, u=0.008) for label, site in atoms])
    structure = xray.structure(crystal_symmetry=symmetry, scatterers=scatterers)
    asu = symmetry.space_group_info().reciprocal_space_asu()
    unit_cell = symmetry.unit_cell()
    top = [int(x / 0.8) + 1 for x in unit_cell.parameters()[:3]]
    unique = [(h, k, l) for h in range(-top[0], top[0] + 1) for k in range(-top[1], top[1] + 1)
              for l in range(-top[2], top[2] + 1)
              if (h, k, l) != (0, 0, 0) and unit_cell.d((h, k, l)) >= 0.8 and asu.is_inside((h, k, l))]
    indices = miller.set(symmetry, flex.miller_index(unique), anomalous_flag=False)
    absent = indices.sys_absent_flags().data()
    allowed = structure.structure_factors(d_min=0.8, algorithm="direct").f_calc()
    f2 = dict(zip(allowed.indices(), [abs(x) ** 2 for x in allowed.data()]))
    values = [0.0 if a else f2[h] for h, a in zip(indices.indices(), absent)]
    scale = 9999.0 / max(values)
    lines = []
    for h, v in zip(indices.indices(), values):
        i = v * scale
        sigma = math.sqrt(i) + 1.0
        i += rng.gauss(0.0, 0.3 * sigma)
        lines.append("%4d%4d%4d%8.2f%8.2f" % (h[0], h[1], h[2], i, sigma))
    with open(name, "w") as out:
        out.write("\n".join(lines) + "\n")


def main():
    folder = os.path.join(os.path.dirname(__file__), "..", "tools", "sgpick", "core", "tests", "data")
    rng = random.Random(78)
    for name, (symbol, cell, atoms) in STRUCTURES.items():
        write(os.path.join(folder, name), symbol, cell, atoms, rng)
    return 0


if __name__ == "__main__":
    sys.exit(main())
