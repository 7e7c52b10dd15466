#!/usr/bin/env python3
"""Writes data/art/lights/K01.svg ... K30.svg: each dashboard light of the instrument diagram
ULMETH1, alone and large on a dark tile, without words (a question may show it). The symbols
are taken from ULMETH1 itself, in its order, so both show the same light. Run from anywhere:
    python3 tools/art/lights.py
"""
import os
import re

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
SOURCE = os.path.join(ROOT, "data", "art", "ulmeth", "ULMETH1.svg")
OUT = os.path.join(ROOT, "data", "art", "lights")


def main():
    import sys
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import catalogue
    lines = open(SOURCE, encoding="utf-8").read().splitlines()
    icons = []
    for i, line in enumerate(lines):
        m = re.match(r'<g transform="translate\([0-9.]+,[0-9.]+\)">(.*)</g>$', line)
        if m:
            label = re.sub(r"<[^>]+>", "", lines[i + 1])
            icons.append((m.group(1), label))
    if len(icons) != len(catalogue.LIGHTS):
        raise SystemExit(f"ULMETH1 has {len(icons)} lights, the catalogue {len(catalogue.LIGHTS)}")
    for k, ((body, label), meaning) in enumerate(zip(icons, catalogue.LIGHTS)):
        if label[:3] not in meaning:
            raise SystemExit(f"K{k + 1:02d}: ULMETH1 says {label}, the catalogue {meaning}")
        with open(os.path.join(OUT, f"K{k + 1:02d}.svg"), "w", encoding="utf-8") as f:
            f.write('<svg xmlns="http://www.w3.org/2000/svg" width="480" height="320" viewBox="0 0 480 320">\n'
                    f'<!-- Dashboard light K{k + 1:02d}: {meaning}. -->\n'
                    '<rect width="480" height="320" fill="#f4f5f7"/>\n'
                    '<rect x="112" y="32" width="256" height="256" rx="44" fill="#3a3f47"/>\n'
                    '<rect x="124" y="44" width="232" height="232" rx="36" fill="#1b2027"/>\n'
                    f'<g transform="translate(240,160) scale(4.2)">{body}</g>\n</svg>\n')


if __name__ == "__main__":
    main()
