#!/usr/bin/env python3
"""Checks that every library of the tree declares exactly the libraries whose
headers it includes, that no two libraries depend on each other through a
cycle, and that no source or test reaches into another folder by a relative
include path. Prints each mismatch; exits 1 when there is one.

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
# The folders of the tree that hold libraries and programs.
TOPS = ('platform', 'lattix', 'refinement', 'tools', 'plotter', 'oldplotter', 'calculator', 'editor', 'viewers',
        'toolbar')


def sources(folder):
    return glob.glob(os.path.join(folder, '*.cpp')) + glob.glob(os.path.join(folder, '*.h'))


def cycles(graph):
    """The dependency cycles of the graph, one line each."""
    found, state = [], {}

    def visit(node, path):
        state[node] = 'open'
        for dep in sorted(graph.get(node, ())):
            if state.get(dep) == 'open':
                found.append('dependency cycle: ' + ' -> '.join(path[path.index(dep):] + [dep]))
            elif dep not in state:
                visit(dep, path + [dep])
        state[node] = 'done'

    for node in sorted(graph):
        if node not in state:
            visit(node, [node])
    return found


def main():
    os.chdir(ROOT)
    libraries = {}
    for cmake in sorted(sum((glob.glob(f'{top}/**/CMakeLists.txt', recursive=True) for top in TOPS), [])):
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
    faults += cycles({target: deps & set(libraries) for target, (_, deps) in libraries.items()})
    for path in sorted(sum((glob.glob(f'{top}/**/*.{ext}', recursive=True)
                            for top in TOPS for ext in ('cpp', 'h')), [])):
        for name in INCLUDE.findall(open(path, errors='replace').read()):
            if name.startswith('..'):
                faults.append(f'{path}: relative include "{name}"')
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
