#!/usr/bin/env python3
"""Folders depend one way: fails when two source folders reach each other.

    folder_cycles.py <source tree>

A folder depends on another when one of its files includes a file of the other
(`#include "..."` or `<...>` in sources, headers and resource scripts), or when
one of its CMake targets links a target made in the other or names the other as
an include directory. Every folder that holds files counts on its own: the
framework's core, wnd, doc and ole are four folders, a deliverable's tests are
a folder beside it. An include is found the way the compiler finds it for this
tree: first beside the including file, else the one file of the tree whose path
ends in the included name (the nearest to the including folder when several
do); a name no file of the tree has is the system's and is passed over.

Any two folders that reach each other fail the check, with one cycle named and
every include line and CMake command between the folders of that cycle, so that
the one to cut can be chosen. Status 0 and one line when there is no cycle.
"""
import os
import re
import sys
from collections import defaultdict

SOURCE_SUFFIXES = (".c", ".cc", ".cpp", ".h", ".hpp", ".inl", ".rc")
# Build output and tooling beside the sources are no part of the layering.
SKIPPED_DIRS = {"out", "build", "__pycache__"}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')


def _walk(root):
    """(folder, file name) of every file below root, folders relative with '/'."""
    for here, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if not d.startswith(".") and d not in SKIPPED_DIRS)
        folder = os.path.relpath(here, root).replace(os.sep, "/")
        for name in sorted(files):
            yield ("" if folder == "." else folder), name


def _join(folder, name):
    return f"{folder}/{name}" if folder else name


class Tree:
    """The tree's files and the dependencies between its folders."""

    def __init__(self, root):
        self.root = root
        self.files = []  # relative paths of every file
        self.by_name = defaultdict(list)  # base name -> relative paths
        for folder, name in _walk(root):
            path = _join(folder, name)
            self.files.append(path)
            self.by_name[name].append(path)
        # (from folder, to folder) -> ["file:line: text", ...]
        self.edges = defaultdict(list)
        self.built_on = {}  # folder -> the folders its CMake targets reach

    def resolve(self, including, name):
        """The tree's file an include of `name` in `including` reaches, or None."""
        name = os.path.normpath(name.replace("\\", "/")).replace(os.sep, "/")
        beside = os.path.normpath(_join(os.path.dirname(including), name)).replace(os.sep, "/")
        if os.path.isfile(os.path.join(self.root, beside)):
            return beside
        candidates = [path for path in self.by_name.get(os.path.basename(name), [])
                      if path == name or path.endswith("/" + name)]
        if not candidates:
            return None
        # Several files of that name: one in a folder the including folder's
        # targets are built on, else the one nearest the including folder (a
        # test folder's own deliverable before any other).
        folder = os.path.dirname(including)
        here = folder.split("/")
        reached = self.built_on.get(folder, set())

        def nearness(path):
            there = os.path.dirname(path).split("/")
            shared = 0
            while shared < min(len(here), len(there)) and here[shared] == there[shared]:
                shared += 1
            return (os.path.dirname(path) not in reached, -shared, len(there), path)

        return min(candidates, key=nearness)

    def read_includes(self):
        for path in self.files:
            if not path.endswith(SOURCE_SUFFIXES):
                continue
            folder = os.path.dirname(path)
            with open(os.path.join(self.root, path), encoding="latin-1") as source:
                for number, line in enumerate(source, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    target = self.resolve(path, match.group(2))
                    if target is not None and os.path.dirname(target) != folder:
                        self.edges[(folder, os.path.dirname(target))].append(
                            f"{path}:{number}: {line.strip()}")

    def read_builds(self):
        """What each folder's CMake targets are built on, directly or not."""
        graph = defaultdict(set)
        for a, b in self.edges:
            graph[a].add(b)
        for start in list(graph):
            seen, todo = set(), [start]
            while todo:
                for nxt in graph[todo.pop()] - seen:
                    seen.add(nxt)
                    todo.append(nxt)
            self.built_on[start] = seen

    def read_cmake(self):
        """Link and include-directory edges of the CMake targets."""
        made_in = {}  # target -> folder
        commands = []  # (folder, file, line, command, args)
        for path in self.files:
            if os.path.basename(path) != "CMakeLists.txt":
                continue
            folder = os.path.dirname(path)
            with open(os.path.join(self.root, path), encoding="latin-1") as script:
                text = script.read()
            variables = {}
            for line, command, args in _cmake_commands(text):
                if command == "set" and len(args) == 2:
                    variables[args[0]] = args[1]
                args = [_expand(arg, variables) for arg in args]
                if command in ("add_library", "add_executable", "suite_add_gtest") and args:
                    made_in.setdefault(args[0], folder)
                commands.append((folder, path, line, command, args))
        for folder, path, line, command, args in commands:
            if command == "target_link_libraries" or command == "suite_add_gtest":
                names = args[1:]
                if command == "suite_add_gtest":
                    names = _option_values(args, "LIBS")
                reached = [made_in[name] for name in names if name in made_in]
            elif command == "target_include_directories":
                reached = [self._source_folder(folder, arg) for arg in args[1:]]
            else:
                continue
            text = f"{command}({' '.join(args)})"
            for other in sorted({r for r in reached if r is not None and r != folder}):
                self.edges[(folder, other)].append(f"{path}:{line}: {text}")

    def _source_folder(self, folder, arg):
        for prefix, base in (("${CMAKE_CURRENT_SOURCE_DIR}", folder), ("${CMAKE_SOURCE_DIR}", "")):
            if arg.startswith(prefix):
                rest = arg[len(prefix):].strip("/")
                return "/".join(part for part in (base, rest) if part)
        return None


def _cmake_commands(text):
    """(line, command, arguments) of each command of a CMake script, comments
    left out and quotes taken off."""
    text = re.sub(r'#[^\n"]*', "", text)
    for match in re.finditer(r"\b([A-Za-z_][A-Za-z0-9_]*)\s*\(((?:[^()]|\([^()]*\))*)\)", text):
        line = text.count("\n", 0, match.start()) + 1
        args = [arg.strip('"') for arg in re.findall(r'"[^"]*"|[^\s]+', match.group(2))]
        yield line, match.group(1).lower(), args


def _expand(arg, variables):
    return re.sub(r"\$\{([A-Za-z0-9_]+)\}", lambda m: variables.get(m.group(1), m.group(0)), arg)


def _option_values(args, option):
    """The values after a keyword argument, up to the next upper-case keyword."""
    if option not in args:
        return []
    values = []
    for arg in args[args.index(option) + 1:]:
        if re.fullmatch(r"[A-Z][A-Z_]+", arg):
            break
        values.append(arg)
    return values


def strongly_connected(edges):
    """The groups of two or more folders that reach each other (Tarjan)."""
    graph = defaultdict(set)
    for a, b in edges:
        graph[a].add(b)
    index, low, stack, on_stack, groups = {}, {}, [], set(), []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for nxt in sorted(graph[node]):
            if nxt not in index:
                visit(nxt)
                low[node] = min(low[node], low[nxt])
            elif nxt in on_stack:
                low[node] = min(low[node], index[nxt])
        if low[node] == index[node]:
            group = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                group.append(member)
                if member == node:
                    break
            if len(group) > 1:
                groups.append(sorted(group))

    sys.setrecursionlimit(10000)
    for node in sorted(graph):
        if node not in index:
            visit(node)
    return sorted(groups), graph


def shortest_cycle(start, group, graph):
    """A shortest cycle from `start` through folders of its group, as a list of
    folders ending where it starts."""
    members = set(group)
    came_from = {start: None}
    frontier = [start]
    while frontier:
        following = []
        for node in frontier:
            for nxt in sorted(graph[node] & members):
                if nxt == start:
                    path = [node]
                    while came_from[path[-1]] is not None:
                        path.append(came_from[path[-1]])
                    return list(reversed(path)) + [start]
                if nxt not in came_from:
                    came_from[nxt] = node
                    following.append(nxt)
        frontier = following
    return [start]


def find_cycles(root):
    """The report of every cycle between the tree's folders (empty: none), and
    how many folders were read."""
    tree = Tree(root)
    tree.read_cmake()
    tree.read_builds()
    tree.read_includes()
    groups, graph = strongly_connected(tree.edges)
    report = []
    for group in groups:
        # Cycles named until every folder of the group is in one.
        named = set()
        for start in group:
            if start in named:
                continue
            cycle = shortest_cycle(start, group, graph)
            named.update(cycle)
            report.append("include cycle: " + " -> ".join(f or "(top)" for f in cycle))
            for a, b in zip(cycle, cycle[1:]):
                report.append(f"  {a or '(top)'} -> {b or '(top)'}:")
                report.extend("    " + where for where in tree.edges[(a, b)])
    folders = {os.path.dirname(path) for path in tree.files if path.endswith(SOURCE_SUFFIXES)}
    return report, len(folders)


def main(argv):
    if len(argv) != 2 or not os.path.isdir(argv[1]):
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    report, folders = find_cycles(argv[1])
    for line in report:
        print(line)
    if report:
        print("A lower folder may not include a higher one: move what both need below both.")
        return 1
    print(f"no include cycle between the {folders} source folders")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
