#!/usr/bin/env python3
"""Fails naming every include that points against the layers, and every loop of files that
spans rooms. The layer of each file comes from the build (layers.txt, written by CMake).

Usage: check_layers.py BUILD/layers.txt SOURCE_DIR [--report]
"""
import os
import re
import sys

# Low to high: a file may include its own layer and the layers below it.
ORDER = ['common', 'core', 'logic', 'ui', 'pages', 'shell', 'app']
ALLOWED = {layer: set(ORDER[:i + 1]) for i, layer in enumerate(ORDER)}
ALLOWED['server'] = {'common', 'server'}  # wendrilhub: nothing of the trainer
ALLOWED['tool'] = {'common', 'core', 'logic', 'tool'}  # the bank compiler

# Within a layer the rooms point one way too: a room may include itself and these.
ROOMS = {
    'logic': {'media': set(), 'practice': {'media'}, 'exams': {'practice', 'media'},
              'study': {'practice', 'exams', 'media'}, 'school': set()},
    # The mock exam runs on the practice page.
    'pages': {'media': set(), 'practice': set(), 'exams': {'practice'}, 'study': set(),
              'school': set()},
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def read_layers(path, top):
    layer_of = {}
    with open(path, encoding='utf-8') as f:
        for line in f:
            line = line.rstrip('\n')
            if not line:
                continue
            layer, folder, sources = line.split('\t')
            for s in sources.split('|'):
                p = os.path.normpath(os.path.join(folder, s))
                if p.startswith(top + os.sep) and os.path.isfile(p):
                    layer_of[os.path.relpath(p, top)] = layer
    # Everything under hub/ is the server's, whichever target builds it (fuzz targets too).
    for folder, _, names in os.walk(os.path.join(top, 'hub')):
        for name in names:
            if name.endswith(('.cpp', '.h')):
                layer_of.setdefault(os.path.relpath(os.path.join(folder, name), top), 'server')
    return layer_of


def room(path):
    parts = path.split('/')
    return parts[1] if len(parts) > 2 and parts[0] in ('src', 'common') else parts[0]


def resolve(top, includer, text):
    for base in (os.path.dirname(includer), 'common', 'src'):
        p = os.path.normpath(os.path.join(base, text))
        if os.path.isfile(os.path.join(top, p)):
            return p
    return None


def unit(path):
    return os.path.splitext(path)[0]


def loops(edges):
    """Strongly connected components of more than one node (Tarjan)."""
    index, low, stack, on, out = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on.add(v)
        for w in edges.get(v, ()):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            part = []
            while True:
                w = stack.pop()
                on.discard(w)
                part.append(w)
                if w == v:
                    break
            if len(part) > 1:
                out.append(sorted(part))

    sys.setrecursionlimit(10000)
    for v in list(edges):
        if v not in index:
            visit(v)
    return out


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    top = os.path.realpath(sys.argv[2])
    layer_of = read_layers(sys.argv[1], top)
    wrong = []
    edges = {}
    for f in sorted(layer_of):
        with open(os.path.join(top, f), encoding='utf-8') as src:
            text = src.read()
        for inc in INCLUDE.findall(text):
            target = resolve(top, f, inc)
            if target is None or target not in layer_of:
                continue
            a, b = layer_of[f], layer_of[target]
            if unit(target) != unit(f):
                edges.setdefault(unit(f), set()).add(unit(target))
            if b not in ALLOWED[a]:
                wrong.append(f'{f}: "{inc}" ({a} must not include {b})')
            elif a == b and a in ROOMS and room(f) != room(target) and \
                    room(target) not in ROOMS[a].get(room(f), set()):
                wrong.append(f'{f}: "{inc}" ({a} of {room(f)} must not include {room(target)})')
    crossing = [part for part in loops(edges) if len({room(p) for p in part}) > 1]
    for line in wrong:
        print(line)
    for part in crossing:
        print('loop across rooms: ' + ' -> '.join(part))
    if '--report' in sys.argv or wrong or crossing:
        print(f'{len(layer_of)} files, {len(wrong)} includes against the direction, '
              f'{len(crossing)} loops across rooms')
    return 1 if wrong or crossing else 0


if __name__ == '__main__':
    sys.exit(main())
