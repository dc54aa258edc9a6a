#!/usr/bin/env python3
"""Checks that every library of the tree declares exactly the libraries whose
headers it includes, and that no source or test reaches into another folder
by a relative include path. Prints each mismatch; exits 1 when there is one.

Run from anywhere: python3 scripts/check_deps.py
"""
import glob
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LIBRARY = re.compile(r'suite_add_library\((\w+)(?:\s+DEPS\s+([^)]*))?\)')
INCLUDE = re.compile(r'#include\s+"([^"]+)"')
EXTERNAL = re.compile(r'^(Qt6::|GTest::)')


def sources(folder):
    return glob.glob(os.path.join(folder, '*.cpp')) + glob.glob(os.path.join(folder, '*.h'))


def main():
    os.chdir(ROOT)
    libraries = {}
    for cmake in sorted(glob.glob('lattix/**/CMakeLists.txt', recursive=True) +
                        glob.glob('platform/*/CMakeLists.txt') +
                        glob.glob('refinement/**/CMakeLists.txt', recursive=True)):
        match = LIBRARY.search(open(cmake).read())
        if match:
            deps = {d for d in (match.group(2) or '').split() if not EXTERNAL.match(d)}
            libraries[match.group(1)] = (os.path.dirname(cmake), deps)
    owner = {}
    for target, (folder, _) in libraries.items():
        for header in glob.glob(os.path.join(folder, '*.h')):
            owner[os.path.basename(header)] = target

    faults = []
    for target, (folder, deps) in sorted(libraries.items()):
        used = set()
        for path in sources(folder):
            for name in INCLUDE.findall(open(path, errors='replace').read()):
                if name in owner and owner[name] != target:
                    used.add(owner[name])
        for name in sorted(used - deps):
            faults.append(f'{target}: includes headers of {name} but does not declare it')
        for name in sorted(deps - used):
            faults.append(f'{target}: declares {name} but includes none of its headers')
    for path in sorted(sum((glob.glob(f'{top}/**/*.{ext}', recursive=True)
                            for top in ('lattix', 'platform', 'refinement') for ext in ('cpp', 'h')), [])):
        for name in INCLUDE.findall(open(path, errors='replace').read()):
            if name.startswith('..'):
                faults.append(f'{path}: relative include "{name}"')
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
