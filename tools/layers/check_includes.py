#!/usr/bin/env python3
"""The layers as the build has them: a target may include the headers of itself and of what it
links (and what those pass on), nothing else. Reads the build's layers.txt (tools/layers/layers.cmake)
and every include of the sources that names a file of the tree; exits 1 naming each include across
a missing edge, and on links that go round in a circle.

A header belongs to the target that lists it among its sources, else to the target that compiles
the .cpp of the same name, else to the one library of its folder. A header of no target (tests'
and benchmarks' helpers) counts as part of each target that includes it, unless its folder has
targets that this build leaves out (the browser build has no tools or tests of the desktop's).

Usage: check_includes.py LAYERS_TXT SOURCE_ROOT [--edges]
  --edges  prints each library, the libraries of ours it links and what those pass on; checks nothing.
"""
import collections
import functools
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)')
# The tree's floors, lowest first: a target may link its own floor and those below. Tests,
# benchmarks and tools stand above all of them.
FLOORS = ["engine", "game", "content", "app"]
LIBRARIES = {"STATIC_LIBRARY", "SHARED_LIBRARY", "OBJECT_LIBRARY", "INTERFACE_LIBRARY", "MODULE_LIBRARY"}


class Build:
    def __init__(self, layers, root):
        self.root = os.path.realpath(root)
        self.headers = None
        self.type, self.dir = {}, {}
        self.sources = collections.defaultdict(list)
        self.links = collections.defaultdict(list)
        self.usage = collections.defaultdict(list)
        with open(layers, encoding="utf-8") as f:
            for line in f:
                kind, target, *rest = line.rstrip("\n").split("\t")
                if kind == "target":
                    self.type[target], self.dir[target] = rest[0], self.rel(rest[1])
                elif kind == "source":
                    path = self.rel(rest[0])
                    if path is not None:
                        self.sources[target].append(path)
                elif kind == "link":
                    self.links[target].append(rest[0])
                elif kind == "usage":
                    self.usage[target].append(rest[0])
        self.dirs = set(self.dir.values())
        self.compiled_by = collections.defaultdict(set)
        for target, files in self.sources.items():
            for path in files:
                self.compiled_by[path].add(target)

    def rel(self, path):
        """The path inside the source tree, or None for a file outside it (generated ones)."""
        path = os.path.realpath(path)
        if os.path.commonpath([path, self.root]) != self.root:
            return None
        return os.path.relpath(path, self.root)

    def allowed(self, target):
        """The target, what it links, and what each of those passes on, transitively."""
        seen, todo = {target}, list(self.links[target]) + list(self.usage[target])
        while todo:
            lib = todo.pop()
            if lib in seen or lib not in self.type:
                continue
            seen.add(lib)
            todo.extend(self.usage[lib])
        return seen

    def folder_libraries(self, folder):
        libs = {t for t, d in self.dir.items() if d == folder and self.type[t] in LIBRARIES}
        libs |= {t for t, files in self.sources.items() if self.type[t] in LIBRARIES
                 for p in files if os.path.dirname(p) == folder}
        return libs

    @functools.cache
    def owners(self, path):
        """The targets a file belongs to; empty for a helper header of no target."""
        if path in self.compiled_by:
            return frozenset(self.compiled_by[path])
        stem = os.path.splitext(path)[0]
        for ext in (".cpp", ".c"):
            if stem + ext in self.compiled_by:
                return frozenset(self.compiled_by[stem + ext])
        libs = self.folder_libraries(os.path.dirname(path))
        return frozenset(libs) if len(libs) == 1 else frozenset()

    def unbuilt(self, path):
        """A header of a folder with targets of its own that this build does not configure."""
        folder = os.path.dirname(path)
        return (not self.owners(path) and os.path.isfile(os.path.join(self.root, folder, "CMakeLists.txt"))
                and folder not in self.dirs)

    def unclaimed(self, path):
        """For a header of a folder of several libraries that none of them claims: those libraries."""
        if self.owners(path):
            return []
        libs = self.folder_libraries(os.path.dirname(path))
        return sorted(libs) if len(libs) > 1 else []


def floor(build, target):
    top = build.dir[target].split(os.sep)[0] if build.dir[target] else ""
    return FLOORS.index(top) if top in FLOORS else len(FLOORS)


def links_upward(build):
    """(target, library) for each link from a floor to one above it: engine/ knows nothing of the game."""
    return [(t, lib) for t in sorted(build.type) for lib in sorted(set(build.links[t] + build.usage[t]))
            if lib in build.type and floor(build, lib) > floor(build, t)]


def link_cycle(build):
    """A chain of links that comes back to where it started, or None: layers stack, they do not loop."""
    state, path = {}, []

    def visit(target):
        state[target] = "open"
        path.append(target)
        for lib in build.links[target] + build.usage[target]:
            if lib not in build.type:
                continue
            if state.get(lib) == "open":
                return path[path.index(lib):] + [lib]
            if lib not in state and (found := visit(lib)):
                return found
        state[target] = "done"
        path.pop()
        return None

    for target in sorted(build.type):
        if target not in state and (found := visit(target)):
            return found
    return None


def includes(build, path):
    """(line number, written name, file in the tree) for each include that names a file of ours."""
    found = []
    with open(os.path.join(build.root, path), encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            name = m.group(1) or m.group(2)
            # Quoted names are looked up beside the file first; both kinds from the root.
            for base in (os.path.dirname(path), "") if m.group(1) else ("",):
                candidate = os.path.normpath(os.path.join(base, name))
                if os.path.isfile(os.path.join(build.root, candidate)):
                    found.append((number, name, candidate))
                    break
    return found


def check_target(build, target, cache):
    """Walks the target's sources and headers, and the helper headers they reach."""
    allowed = build.allowed(target)
    roots = list(build.sources[target]) + [h for h in headers_of(build) if target in build.owners(h)]
    faults, seen, unclaimed = [], set(), set()
    while roots:
        path = roots.pop()
        if path in seen or not os.path.isfile(os.path.join(build.root, path)):
            continue
        seen.add(path)
        if path not in cache:
            cache[path] = includes(build, path)
        for number, name, included in cache[path]:
            owners = build.owners(included)
            if build.unclaimed(included):
                unclaimed.add(included)
            elif build.unbuilt(included):
                faults.append((path, number, name, target, ["the targets of " + os.path.dirname(included)
                                                            + ", which this build leaves out"]))
            elif not owners or target in owners:
                roots.append(included)
            elif not owners & allowed:
                faults.append((path, number, name, target, sorted(owners)))
    return faults, unclaimed


def headers_of(build):
    """Every header of the tree, build folders left out."""
    if build.headers is None:
        build.headers = []
        for folder, dirs, files in os.walk(build.root):
            rel = os.path.relpath(folder, build.root)
            if rel == ".":
                dirs[:] = [d for d in dirs if not d.startswith(("build", "."))]
            build.headers += [os.path.normpath(os.path.join(rel, f)) for f in files if f.endswith(".h")]
    return build.headers


def print_edges(build):
    """Each library: the libraries of ours it links, then all it may include through them."""
    for target in sorted(t for t in build.type if build.type[t] in LIBRARIES):
        direct = sorted({lib for lib in build.links[target] + build.usage[target] if lib in build.type})
        reach = sorted(build.allowed(target) - {target} - set(direct))
        line = f"{target} -> {' '.join(direct) if direct else '(nothing)'}"
        print(line + (f"  (and through them: {' '.join(reach)})" if reach else ""))


def main(argv):
    if len(argv) < 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    if not os.path.isfile(argv[1]):
        print(f"{argv[1]} is missing: configure the build first (tools/layers/layers.cmake writes it)",
              file=sys.stderr)
        return 2
    build = Build(argv[1], argv[2])
    if "--edges" in argv[3:]:
        print_edges(build)
        return 0
    if cycle := link_cycle(build):
        print(f"the links go round in a circle: {' -> '.join(cycle)}", file=sys.stderr)
        return 1
    if upward := links_upward(build):
        for target, lib in upward:
            print(f"{target} ({build.dir[target]}) links {lib} ({build.dir[lib]}), a floor above it: "
                  f"the floors go {', '.join(FLOORS)}", file=sys.stderr)
        return 1
    cache, faults = {}, []
    unclaimed = set()
    for target in sorted(build.type):
        found, lost = check_target(build, target, cache)
        faults += found
        unclaimed |= lost
    for header in sorted(unclaimed):
        print(f"{header}: belongs to none of {', '.join(build.unclaimed(header))} alone: "
              "list it among its library's sources", file=sys.stderr)
    for path, number, name, target, owners in sorted(set((p, n, i, t, tuple(o)) for p, n, i, t, o in faults)):
        print(f'{path}:{number}: #include "{name}" crosses a missing edge: {target} does not link '
              f'{" or ".join(owners)}', file=sys.stderr)
    if unclaimed:
        return 1
    if faults:
        print(f"{len(faults)} include(s) across a layer the build does not have: link the target, "
              "or move the header to a layer below", file=sys.stderr)
        return 1
    print(f"includes follow the links of {len(build.type)} targets")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
