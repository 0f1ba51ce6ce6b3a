#!/usr/bin/env python3
"""Compiles each test folder's files as one unit, syntax only.

Test files are compiled a few to a unit (cmake/Zorvel.cmake), so names at file
scope must be unique in their folder. This shows every clash at once, whatever
unit a file lands in. Usage: scripts/check-test-units.py [build dir] [folder...]
"""
import concurrent.futures
import json
import os
import shlex
import subprocess
import sys
import tempfile

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build/default"))
wanted = sys.argv[2:]

# The folder's own files, as its binary compiles them (not the support files
# that another folder's binary borrows).
by_folder = {}


def sources(entry):
    """The test files behind an entry: a unit build's entry stands for the
    files its generated source includes."""
    if "/Unity/unity_" not in entry["file"]:
        return [entry["file"]]
    with open(entry["file"]) as unit:
        return [line.split('"')[1] for line in unit if line.startswith("#include \"")]


for listed in json.load(open(os.path.join(build, "compile_commands.json"))):
    for path in sources(listed):
        parts = os.path.relpath(path, root).split(os.sep)
        if len(parts) < 3 or parts[0] != "tests" or parts[1] == "support":
            continue
        if f"tests/{parts[1]}/CMakeFiles/" in listed["command"]:
            by_folder.setdefault(parts[1], []).append(dict(listed, file=path, unit=listed["file"]))


def check(folder, scratch):
    entries = sorted(by_folder[folder], key=lambda e: e["file"])
    unit = os.path.join(scratch, folder + ".cpp")
    with open(unit, "w") as out:
        out.writelines(f'#include "{e["file"]}"\n' for e in entries)
    command = []
    args = iter(shlex.split(entries[0]["command"]))
    for arg in args:
        if arg in ("-o", "-MF", "-MT"):
            next(args)
        elif arg not in ("-c", "-MD", entries[0]["unit"]):
            command.append(arg)
    run = subprocess.run(command + ["-fsyntax-only", unit], cwd=entries[0]["directory"],
                         capture_output=True, text=True)
    return folder, run.returncode, run.stderr


failed = False
with tempfile.TemporaryDirectory() as scratch, concurrent.futures.ThreadPoolExecutor(
        int(os.environ.get("JOBS", "2"))) as pool:
    folders = [f for f in sorted(by_folder) if not wanted or f in wanted]
    for folder, code, errors in pool.map(lambda f: check(f, scratch), folders):
        print(f"{folder}: {'ok' if code == 0 else 'CLASH'}")
        if code:
            failed = True
            print("\n".join(line for line in errors.splitlines() if "error:" in line))
sys.exit(1 if failed else 0)
