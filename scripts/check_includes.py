#!/usr/bin/env python3
"""Checks the include structure of the tree.

1. No engine folder (src/platform/*) includes another in a circle.
2. Inside src/platform/scene the parts listed in SCENE_PARTS include each other one way only:
   a part may include its own files and the parts listed before it, never one after it.
3. No file under src/ or server/ outside src/platform includes a third-party header, except
   the Redis client (hiredis) in server/, whose cluster directory talks to Redis; nothing under
   src/ includes it, the engine included.

Run from anywhere: scripts/check_includes.py [--quiet]. Exits 1 and prints each fault.
"""

import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)

# The scene folder's layers, lowest first. A file belongs to the first part whose list names
# its stem (name without .hpp/.cpp).
SCENE_PARTS = [
    # The vocabulary every component speaks: handles, field and method visitors.
    ("reflection", ["object", "fields", "field_values", "methods"]),
    # Game objects, components, transforms, the scene's object list, routines, the type registry.
    ("objects", ["trace", "routine", "routine_scheduler", "registry", "component", "transform",
                 "game_object", "scene", "object_factory"]),
    # What scene data means: JSON field visitors, events, named calls, scene and prefab files.
    ("data", ["json_fields", "data_file", "event", "method_call", "scene_file", "scene_variants", "scene_dump",
              "scene_walk"]),
    # The frame loop that owns a scene and loads files into it.
    ("runtime", ["engine", "scene_manager"]),
]

# C and C++ standard headers, and the POSIX ones the engine's platform code may use.
STANDARD = set("""
algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat charconv chrono
cinttypes climits clocale cmath codecvt compare complex concepts condition_variable coroutine csetjmp
csignal cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype deque exception
execution expected filesystem format forward_list fstream functional future initializer_list iomanip
ios iosfwd iostream istream iterator latch limits list locale map memory memory_resource mutex new
numbers numeric optional ostream queue random ranges ratio regex scoped_allocator semaphore set
shared_mutex source_location span sstream stack stdexcept stop_token streambuf string string_view
syncstream system_error thread tuple type_traits typeindex typeinfo unordered_map unordered_set
utility valarray variant vector version
assert.h errno.h fcntl.h float.h limits.h math.h signal.h stdint.h stdio.h stdlib.h string.h time.h
unistd.h sched.h sys/utsname.h sys/types.h sys/stat.h sys/wait.h sys/file.h poll.h
""".split())


def sources(folder):
    for path in sorted((ROOT / folder).rglob("*")):
        if path.suffix in (".hpp", ".cpp", ".h") and path.is_file():
            yield path


def includes(path):
    text = path.read_text(errors="replace")
    return [(kind, name) for kind, name in INCLUDE.findall(text)]


def engine_folder(path):
    rel = path.relative_to(ROOT / "src" / "platform")
    return rel.parts[0] if len(rel.parts) > 1 else None


def folder_graph():
    graph, why = {}, {}
    for path in sources("src/platform"):
        here = engine_folder(path)
        if here is None:
            continue
        graph.setdefault(here, set())
        for kind, name in includes(path):
            parts = name.split("/")
            if kind == '"' and len(parts) > 2 and parts[0] == "platform" and parts[1] != here:
                graph[here].add(parts[1])
                why.setdefault((here, parts[1]), f"{path.relative_to(ROOT)} includes {name}")
    return graph, why


def cycles(graph):
    """Strongly connected components with more than one member (Tarjan)."""
    index, low, stack, on, out, counter = {}, {}, [], set(), [], [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on.add(v)
        for w in sorted(graph.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on.discard(w)
                group.append(w)
                if w == v:
                    break
            if len(group) > 1:
                out.append(sorted(group))

    for v in sorted(graph):
        if v not in index:
            visit(v)
    return out


def check_folders():
    graph, why = folder_graph()
    faults = []
    for group in cycles(graph):
        lines = [why[(a, b)] for a in group for b in group if (a, b) in why]
        faults.append("engine folders in a circle: " + " <-> ".join(group) + "\n    " + "\n    ".join(lines))
    return faults, graph


def scene_part(stem):
    for rank, (name, stems) in enumerate(SCENE_PARTS):
        if stem in stems:
            return rank, name
    return None, None


def check_scene_parts():
    faults = []
    for path in sources("src/platform/scene"):
        rank, part = scene_part(path.stem)
        if rank is None:
            faults.append(f"{path.relative_to(ROOT)}: not in any part of the scene folder (add it to SCENE_PARTS)")
            continue
        for kind, name in includes(path):
            if kind != '"' or not name.startswith("platform/scene/"):
                continue
            other_rank, other = scene_part(Path(name).stem)
            if other_rank is not None and other_rank > rank:
                faults.append(f"{path.relative_to(ROOT)} ({part}) includes {name} ({other}), a later part")
    return faults


def check_third_party():
    faults = []
    for folder in ("src", "server"):
        for path in sources(folder):
            rel = path.relative_to(ROOT)
            for kind, name in includes(path):
                redis = kind == "<" and name.startswith("hiredis/")
                if redis and folder == "server":
                    continue
                if redis:
                    faults.append(f"{rel}: includes <{name}> (only the server talks to Redis)")
                elif rel.parts[:2] != ("src", "platform") and kind == "<" and name not in STANDARD:
                    faults.append(f"{rel}: includes third-party <{name}>")
    return faults


def main():
    quiet = "--quiet" in sys.argv
    folder_faults, graph = check_folders()
    faults = folder_faults + check_scene_parts() + check_third_party()
    if not quiet:
        print("engine folders and what they include:")
        for folder in sorted(graph):
            print(f"  {folder:10} -> {', '.join(sorted(graph[folder])) or '-'}")
    for fault in faults:
        print("FAULT:", fault)
    print(f"{len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
