#!/usr/bin/python3
"""Writes the data store of examples/numors: the real neutron pattern of PbSO4
(examples/pbso4/PBSO4.CWN, the IUCr round robin's D1A data, 2919 counts from
10.00 deg 2-theta in steps of 0.05 deg) as two numors of the suite's J4Q
powder instrument, whose numors from 102577 on have a step of 0.1 deg: numor
102601 holds the counts of the points at 10.00, 10.10, 10.20 ... deg and
numor 102602 those at 10.05, 10.15 ... deg, each as a scan of 1459 cells
from 10.00 deg, monitor 10000. The cells of the two numors added are the
counts of the pattern binned in pairs.

Run from the top of the tree: /usr/bin/python3 scripts/gen_numfetch_example.py
"""
import os

root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
source = os.path.join(root, "examples", "pbso4", "PBSO4.CWN")
store = os.path.join(root, "examples", "numors", "data")


def read_counts(path):
    """The counts of a GSAS STD file: records of ten (I2, I6) pairs after the BANK line."""
    with open(path, newline="") as f:
        lines = f.read().split("\r\n")
    bank = next(i for i, l in enumerate(lines) if l.startswith("BANK"))
    npts = int(lines[bank].split()[2])
    counts = []
    for line in lines[bank + 1:]:
        for k in range(10):
            field = line[8 * k + 2:8 * k + 8]
            if field.strip():
                counts.append(int(field))
        if len(counts) >= npts:
            break
    return counts[:npts]


def records(values, per_line, width, form):
    out = []
    for i in range(0, len(values), per_line):
        out.append("".join(form.format(v).rjust(width) for v in values[i:i + per_line]))
    return out


def e16(v):
    """A real in the layout E16.8: 0.12345678E+03."""
    if v == 0:
        return "0.00000000E+00"
    exponent = 0
    m = abs(v)
    while m >= 1.0:
        m /= 10.0
        exponent += 1
    while m < 0.1:
        m *= 10.0
        exponent -= 1
    digits = round(m * 1e8)
    if digits >= 10 ** 8:
        digits //= 10
        exponent += 1
    return ("-" if v < 0 else "") + "0.%08dE%+03d" % (digits, exponent)


def numor(number, title, counts):
    lines = []

    def block(kind, header):
        header = list(header) + [0] * (10 - len(header))
        lines.append(kind * 80)
        lines.append("".join("%8d" % h for h in header))

    block("R", [number, 0, 0])
    a1 = "J4Q pbso4  08-Aug-89 12:00:00"
    block("A", [len(a1), 0])
    lines.append(a1)
    block("A", [len(title), 0])
    lines.append(title)
    block("S", [1, 0, 0, 0, 0, 0])
    ints = [0] * 31
    block("I", [31, 0])
    lines += records(ints, 10, 8, "{:d}")
    reals = [0.0] * 50
    reals[0] = 10000.0   # monitor
    reals[1] = 3600.0    # time, seconds
    reals[2] = 10.0      # first 2-theta, degrees
    reals[14] = 295.0    # temperatures: set point, regulation, sample
    reals[15] = 295.0
    reals[16] = 295.0
    reals[17] = 1.909    # wavelength, angstrom
    block("F", [50, 0])
    lines += ["".join(e16(v).rjust(16) for v in reals[i:i + 5]) for i in range(0, 50, 5)]
    block("F", [len(counts), 0])
    lines += ["".join(e16(float(v)).rjust(16) for v in counts[i:i + 5]) for i in range(0, len(counts), 5)]
    return "\n".join(lines) + "\n"


def main():
    counts = read_counts(source)
    assert len(counts) == 2919, len(counts)
    os.makedirs(store, exist_ok=True)
    even, odd = counts[0::2], counts[1::2]
    n = min(len(even), len(odd))  # 1459 cells; the last point, at 155.90 deg, is left out
    for number, part, where in ((102601, even[:n], "10.00"), (102602, odd[:n], "10.05")):
        title = "PbSO4 D1A from %s deg" % where
        with open(os.path.join(store, "%06d" % number), "w", newline="\n") as f:
            f.write(numor(number, title, part))


if __name__ == "__main__":
    main()
