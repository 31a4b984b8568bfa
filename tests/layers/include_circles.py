#!/usr/bin/env python3
"""Fails when the files of one folder include each other in a circle.

A header and the .cpp file of the same name are one unit: the unit of a.h
and a.cpp depends on the unit of b.h when either of them includes b.h. Only
includes of files in the same folder count; includes between folders are the
layered build's to refuse. Each circle found is printed as a path of units.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
SOURCE_SUFFIXES = ('.h', '.cpp')


def folders(roots):
    for root in roots:
        for directory, _, names in os.walk(root):
            if any(name.endswith(SOURCE_SUFFIXES) for name in names):
                yield directory


def unit_graph(directory, include_roots):
    """Edges between the units of one folder."""
    real = os.path.realpath(directory)
    units = {}
    for name in sorted(os.listdir(directory)):
        stem, suffix = os.path.splitext(name)
        if suffix in SOURCE_SUFFIXES:
            units.setdefault(stem, []).append(os.path.join(directory, name))
    graph = {unit: set() for unit in units}
    for unit, paths in units.items():
        for path in paths:
            with open(path, encoding='utf-8', errors='replace') as source:
                text = source.read()
            for included in INCLUDE.findall(text):
                for base in [directory] + include_roots:
                    target = os.path.join(base, included)
                    if os.path.isfile(target):
                        break
                else:
                    continue
                if os.path.realpath(os.path.dirname(target)) != real:
                    continue
                stem = os.path.splitext(os.path.basename(target))[0]
                if stem != unit and stem in graph:
                    graph[unit].add(stem)
    return graph


def circles(graph):
    """One circle per strongly connected part with more than one unit."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []

    def visit(unit):
        index[unit] = low[unit] = len(index)
        stack.append(unit)
        on_stack.add(unit)
        for next_unit in sorted(graph[unit]):
            if next_unit not in index:
                visit(next_unit)
                low[unit] = min(low[unit], low[next_unit])
            elif next_unit in on_stack:
                low[unit] = min(low[unit], index[next_unit])
        if low[unit] == index[unit]:
            part = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                part.append(member)
                if member == unit:
                    break
            if len(part) > 1:
                found.append(one_circle(graph, set(part)))

    for unit in sorted(graph):
        if unit not in index:
            visit(unit)
    return found


def one_circle(graph, part):
    """A path through the part that comes back to where it started."""
    start = min(part)
    path, seen = [start], {start}
    unit = start
    while True:
        choices = sorted(graph[unit] & part)
        if start in choices and len(path) > 1:
            return path + [start]
        unseen = [c for c in choices if c not in seen]
        if not unseen:
            # Close the walk at the first unit it returns to.
            back = next(c for c in choices if c in seen)
            return path[path.index(back):] + [back]
        unit = unseen[0]
        path.append(unit)
        seen.add(unit)


def main(arguments):
    source_root = arguments[0] if arguments else os.path.join(os.path.dirname(__file__), '..')
    source_root = os.path.abspath(source_root)
    roots = [os.path.join(source_root, 'src'), os.path.join(source_root, 'tools', 'lib')]
    include_roots = [os.path.join(source_root, 'src'), os.path.join(source_root, 'tools')]
    failed = False
    for directory in folders(roots):
        for circle in circles(unit_graph(directory, include_roots)):
            failed = True
            print(f'{os.path.relpath(directory, source_root)}: ' + ' -> '.join(circle))
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
