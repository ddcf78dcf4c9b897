#!/usr/bin/env python3
"""The folders of src/ form the stack the README's Layout section lists: a folder includes
only itself and folders listed before it, so the folder graph has no cycle. Prints every
include that breaks it and exits 1; exits 0 when the stack holds.
Usage: folder_stack.py SOURCE_DIR"""
import pathlib
import re
import sys

top = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
readme = (top / "README.md").read_text(encoding="utf-8")
layout = readme.split("## Layout", 1)[1].split("\n## ", 1)[0]
order = []
for name in re.findall(r"`src/([a-z_]+)/`", layout):
    if name not in order:
        order.append(name)

folders = sorted(p.name for p in (top / "src").iterdir() if p.is_dir())
problems = [f"src/{f}/ is not in the README's Layout section" for f in folders if f not in order]
problems += [f"the README lists src/{f}/, which does not exist" for f in order if f not in folders]
rank = {name: i for i, name in enumerate(order)}
include = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/', re.M)
for folder in folders:
    for source in sorted((top / "src" / folder).rglob("*")):
        if source.suffix not in (".h", ".cpp"):
            continue
        for target in include.findall(source.read_text(encoding="utf-8", errors="replace")):
            if target == folder or target not in rank or folder not in rank:
                continue
            if rank[target] > rank[folder]:
                problems.append(f"{source.relative_to(top)} includes {target}/, which sits above {folder}/")
for line in problems:
    print(line)
sys.exit(1 if problems else 0)
