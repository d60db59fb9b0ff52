#!/usr/bin/env python3
"""Checks that the libraries are layered as the README's layout table says.

Reads the CMakeLists.txt files of the source folders (every branch of their
if()s), so it needs no build. Fails when
  - a library links one of a folder at its own level or above (LAYERS),
  - the link graph has a cycle,
  - a file includes a header of a library that its own does not link,
    directly or through others (a header no library lists counts as its
    folder's),
  - headers include each other in a cycle,
  - a file outside ui/ includes a Qt Widgets header, or any file includes a
    Qt header of a module that its library does not link.

Usage: scripts/check-layers.py [SOURCE_ROOT]   (default: the parent of scripts/)
"""
import os
import re
import sys

# The level of each source folder: a library may link libraries of lower
# levels only (and of its own folder).
LAYERS = {
    "files": 0,
    "encoding": 1, "recent": 1, "shell": 1,
    "text": 2, "document": 2,
    "search": 3, "translation": 3, "memory": 3, "recovery": 3, "spelling": 3,
    "ui": 4, "tools": 4,
}
QT_MODULES = {"Qt6::Core": "QtCore", "Qt6::Gui": "QtGui", "Qt6::Widgets": "QtWidgets"}
QT_DEPENDS = {"QtCore": set(), "QtGui": {"QtCore"}, "QtWidgets": {"QtGui", "QtCore"}}
QT_INCLUDE_DIRS = ["/usr/include/x86_64-linux-gnu/qt6", "/usr/include/qt6"]
LINK_KEYWORDS = {"PUBLIC", "PRIVATE", "INTERFACE"}

root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                       os.path.join(os.path.dirname(__file__), ".."))
errors = []


def commands(text, name):
    """Yields the argument lists of every call of the CMake command name."""
    text = re.sub(r"#[^\n]*", "", text)
    for m in re.finditer(r"\b" + name + r"\s*\(([^)]*)\)", text):
        yield m.group(1).split()


# Targets: their folder, their sources and what they link.
target_folder, target_links, file_owner = {}, {}, {}
library_dir = {}  # the folder of each library's CMakeLists.txt
for folder in LAYERS:
    for dirpath, _, names in os.walk(os.path.join(root, folder)):
        if "CMakeLists.txt" not in names:
            continue
        text = open(os.path.join(dirpath, "CMakeLists.txt"), encoding="utf-8").read()
        rel = os.path.relpath(dirpath, root)
        for kind in ("add_library", "add_executable"):
            for args in commands(text, kind):
                target_folder[args[0]] = folder
                if kind == "add_library":
                    library_dir.setdefault(rel, []).append(args[0])
                target_links.setdefault(args[0], set())
                for src in args[1:]:
                    if re.fullmatch(r"[\w./-]+\.(h|cpp)", src):
                        file_owner[os.path.normpath(os.path.join(rel, src))] = args[0]
        for args in commands(text, "target_sources"):
            for src in args[1:]:
                if re.fullmatch(r"[\w./-]+\.(h|cpp)", src):
                    file_owner[os.path.normpath(os.path.join(rel, src))] = args[0]
        for args in commands(text, "target_link_libraries"):
            if args[0] in target_links:
                target_links[args[0]].update(a for a in args[1:] if a not in LINK_KEYWORDS)

# Links against the layers, and the closure of each target's links.
for target, links in sorted(target_links.items()):
    for dep in sorted(links):
        if dep in target_folder and target_folder[dep] != target_folder[target] \
                and LAYERS[target_folder[dep]] >= LAYERS[target_folder[target]]:
            errors.append(f"{target} ({target_folder[target]}/) links {dep} "
                          f"({target_folder[dep]}/), which is not below it")


def closure(target, seen=None):
    seen = set() if seen is None else seen
    for dep in target_links.get(target, ()):
        if dep not in seen:
            seen.add(dep)
            closure(dep, seen)
    return seen


reach = {t: closure(t) for t in target_links}
for target in sorted(target_links):
    if target in reach[target]:
        errors.append(f"{target} links itself through: "
                      + ", ".join(sorted(d for d in reach[target] if target in reach.get(d, ()))))

# Includes of every file a library or program lists.
qt_root = next((d for d in QT_INCLUDE_DIRS if os.path.isdir(d)), None)


def qt_module(header):
    for module in ("QtCore", "QtGui", "QtWidgets"):
        if os.path.exists(os.path.join(qt_root, module, header)):
            return module
    return None


def owner_of(path):
    if path in file_owner:
        return file_owner[path]
    # A header no target lists belongs to the one library of its folder.
    owners = library_dir.get(os.path.dirname(path), [])
    return owners[0] if len(owners) == 1 else None


header_includes = {}
for path, target in sorted(file_owner.items()):
    full = os.path.join(root, path)
    if not os.path.exists(full):
        errors.append(f"{path}: listed by {target} but missing")
        continue
    modules = {QT_MODULES[d] for d in reach[target] | {target} if d in QT_MODULES}
    for dep in list(modules):
        modules |= QT_DEPENDS[dep]
    own = []
    for line_no, line in enumerate(open(full, encoding="utf-8", errors="replace"), 1):
        m = re.match(r'\s*#\s*include\s*([<"])([^>"]+)[>"]', line)
        if not m:
            continue
        where = f"{path}:{line_no}"
        name = m.group(2)
        if m.group(1) == '"':
            if name.startswith("generated/"):
                if "quillet_layout" not in reach[target]:
                    errors.append(f"{where}: includes {name} without linking quillet_layout")
                continue
            included = os.path.normpath(name)
            if not os.path.exists(os.path.join(root, included)):
                continue  # a system or build-folder header
            own.append(included)
            dep = owner_of(included)
            if dep is None:
                errors.append(f"{where}: {name} belongs to no library")
            elif dep != target and dep not in reach[target]:
                errors.append(f"{where}: includes {name} of {dep}, which {target} does not link")
        elif qt_root and re.fullmatch(r"Q\w+", name):
            module = qt_module(name)
            if module == "QtWidgets" and target_folder[target] != "ui":
                errors.append(f"{where}: includes the widget header <{name}> outside ui/")
            elif module and module not in modules:
                errors.append(f"{where}: includes <{name}> of {module}, which {target} does not link")
    if path.endswith(".h"):
        header_includes[path] = own

# Header cycles.
state = {}


def visit(header, stack):
    state[header] = "open"
    stack.append(header)
    for inc in header_includes.get(header, ()):
        if state.get(inc) == "open":
            errors.append("include cycle: " + " -> ".join(stack[stack.index(inc):] + [inc]))
        elif inc not in state:
            visit(inc, stack)
    stack.pop()
    state[header] = "done"


for header in sorted(header_includes):
    if header not in state:
        visit(header, [])

for error in errors:
    print(error)
if errors:
    sys.exit(1)
print(f"layers hold: {len(target_links)} targets, {len(file_owner)} files checked")
