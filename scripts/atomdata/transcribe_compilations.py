#!/usr/bin/python3
"""Writes element_compilation.tsv: the element data that the periodic table
takes from compilations Debian ships, where cctbx holds none.

  covalent radius, atomic volume, oxidation states, ionic radii
      the element table compiled into Debian's gperiodic 3.0.3 (GPL-2),
      read from the string table of /usr/bin/gperiodic
  van der Waals radius
      the Blue Obelisk Data Repository, Debian's bodr 10 (MIT),
      /usr/share/bodr/elements.xml
  neutron coherent length, incoherent and absorption cross sections
      the neutron scattering-factor table of Debian's python3-periodictable
      1.6.0 (public domain; NIST compilation after Sears 1992)

The ionic-radius texts of the periodic-table program are free text; they are
brought to "charge:radius" pairs here, by rule and, for the texts whose
digits stand apart, by the pairs in MENDED. Run once, by hand; the generator
reads only the file written here.
"""

import os
import re
import subprocess

import periodictable

HERE = os.path.dirname(os.path.abspath(__file__))
BINARY = "/usr/bin/gperiodic"

# Ionic-radius texts whose number is split by the charge: the pairs they mean.
MENDED = {
    "La": "+3:101.6", "Ce": "+4:92;+3:103.4", "Pr": "+4:90;+3:101.3", "Nd": "+3:99.5",
    "V": "+5:59", "Li": "+1:68", "Pm": "+3:97.9", "Pu": "+4:93;+3:108",
    "Au": "+1:137;+3:85", "Te": "+6:56;-2:211",
}


def element_rows():
    data = open(BINARY, "rb").read()
    relative = {}
    out = subprocess.run(["readelf", "-r", "-W", BINARY], capture_output=True, text=True).stdout
    for line in out.splitlines():
        f = line.split()
        if len(f) >= 4 and f[2] == "R_X86_64_RELATIVE":
            relative[int(f[0], 16)] = int(f[3], 16)
    sections = subprocess.run(["readelf", "-S", "-W", BINARY], capture_output=True, text=True).stdout
    data_addr = data_off = None
    for line in sections.splitlines():
        if " .data " in line:
            f = line.split("]")[1].split()
            data_addr, data_off = int(f[2], 16), int(f[3], 16)

    def text(addr):
        off = addr - data_addr + data_off if addr >= data_addr else addr
        return data[off:data.index(b"\0", off)].decode("utf-8")

    # the element records: 32 text pointers each, the first record being hydrogen's
    first = next(o for o in sorted(relative) if o >= data_addr and text(relative[o]) == "Hydrogen")
    rows = []
    rec = first
    while rec in relative:
        rows.append([text(relative[rec + 8 * k]) if rec + 8 * k in relative else "" for k in range(27)])
        rec += 0x100
    return rows


def first_number(s):
    m = re.search(r"\d+(\.\d+)?", s)
    return m.group(0) if m and "n/a" not in s else ""


def ionic_pairs(symbol, s):
    if symbol in MENDED:
        return MENDED[symbol]
    s = s.replace("\u2212", "-")
    pairs = []
    for m in re.finditer(r"\(([+-]\d+)e?\)\s*(\d+(?:\.\d+)?)|(\d+(?:\.\d+)?)\s*\(([+-]\d+)e?\)", s):
        charge, value = (m.group(1), m.group(2)) if m.group(1) else (m.group(4), m.group(3))
        pairs.append(f"{int(charge):+d}:{value}")
    return ";".join(pairs)


def vdw_radii():
    xml = open("/usr/share/bodr/elements.xml").read()
    out = {}
    for sym, block in re.findall(r'<atom id="(\w+)">(.*?)</atom>', xml, re.S):
        m = re.search(r'bo:radiusVDW"[^>]*>([^<]*)<', block)
        if m:
            out[sym] = m.group(1)
    return out


def main():
    vdw = vdw_radii()
    lines = ["# Element data from compilations (origin in SOURCES):",
             "# Z, symbol, covalent radius (pm), van der Waals radius (A), atomic volume",
             "# (cm3/mol), oxidation states, ionic radii (charge:pm), neutron coherent length",
             "# (fm), incoherent and absorption cross sections (barn); blank: not given"]
    for f in element_rows()[:105]:
        z, sym = int(f[2]), f[1]
        ox = ",".join(t.strip() for t in f[18].split(",") if re.fullmatch(r"-?\d+", t.strip()))
        n = getattr(periodictable, sym).neutron
        neutron = ["" if v is None else repr(v) for v in (n.b_c, n.incoherent, n.absorption)]
        lines.append("\t".join([str(z), sym, first_number(f[8]), vdw.get(sym, ""),
                                first_number(f[10]), ox, ionic_pairs(sym, f[9])] + neutron))
    with open(os.path.join(HERE, "element_compilation.tsv"), "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
