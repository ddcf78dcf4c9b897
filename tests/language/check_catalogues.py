#!/usr/bin/env python3
"""The catalogues are whole: each po/<language>.po passes msgfmt --check; every text the
code marks (translate(), qtr(), N_()) is in both catalogues, the Chinese originals
translated into English and the English originals into Chinese; and no string literal with
a Chinese character in src/ or app/ goes unmarked (a line that holds data, not a text the
user reads, says so with the comment "not translated"). Prints what is missing, exits 1.
Usage: check_catalogues.py SOURCE_DIR"""
import pathlib
import re
import subprocess
import sys
import tempfile

top = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
problems = []
han = re.compile(r"[\u3400-\u9fff\uff00-\uffef\u3000-\u303f]")


def parse_po(path):
    """msgid -> msgstr of a .po file (singular entries; fuzzy ones count as missing)."""
    entries, msgid, msgstr, field, fuzzy = {}, None, None, None, False

    def unquote(s):
        return bytes(s[1:-1], "utf-8").decode("unicode_escape").encode("latin-1").decode("utf-8")

    def finish():
        if msgid is not None and msgstr is not None:
            entries[msgid] = "" if fuzzy else msgstr

    for line in path.read_text(encoding="utf-8").splitlines() + [""]:
        if line.startswith("#,") and "fuzzy" in line:
            fuzzy = True
        elif line.startswith("msgid "):
            finish()
            msgid, msgstr, field = unquote(line[6:]), None, "id"
        elif line.startswith("msgstr "):
            msgstr, field = unquote(line[7:]), "str"
        elif line.startswith('"'):
            if field == "id":
                msgid += unquote(line)
            elif field == "str":
                msgstr += unquote(line)
        elif not line.strip():
            finish()
            msgid, msgstr, field, fuzzy = None, None, None, False
    return entries


languages = (top / "po" / "LINGUAS").read_text().split()
catalogues = {}
for language in languages:
    po = top / "po" / f"{language}.po"
    check = subprocess.run(["msgfmt", "--check", "-o", "/dev/null", str(po)], capture_output=True, text=True)
    if check.returncode != 0:
        problems.append(f"msgfmt --check {po}:\n{check.stderr}")
    catalogues[language] = parse_po(po)

sources = sorted(p for folder in ("src", "app") for p in (top / folder).rglob("*") if p.suffix in (".cpp", ".h"))
with tempfile.TemporaryDirectory() as scratch:
    pot = pathlib.Path(scratch) / "zv350.pot"
    subprocess.run(["xgettext", "--language=C++", "--from-code=UTF-8", "--keyword=translate", "--keyword=qtr",
                    "--keyword=N_", "-o", str(pot)] + [str(s) for s in sources], check=True)
    marked = [m for m in parse_po(pot) if m] if pot.exists() else []
for original in marked:
    target = "en" if han.search(original) else "zh_CN"
    if not catalogues.get(target, {}).get(original):
        problems.append(f"no {target} translation: {original!r}")

literal = re.compile(r'"(?:[^"\\\n]|\\.)*"')
marker = re.compile(r"(?:\b(?:translate|qtr|N_)\s*\(\s*(?:\"(?:[^\"\\\n]|\\.)*\"\s*)*)$")
for source in sources:
    in_block = False
    for number, line in enumerate(source.read_text(encoding="utf-8").splitlines(), 1):
        code = line
        if in_block:
            if "*/" not in code:
                continue
            code, in_block = code.split("*/", 1)[1], False
        code = re.sub(r"/\*.*?\*/", "", code)
        if "/*" in code:
            code, in_block = code.split("/*", 1)[0], True
        if "not translated" in line:
            continue
        for m in literal.finditer(code):
            before = code[: m.start()]
            if "//" in before.replace("://", ""):
                break
            if han.search(m.group()) and not marker.search(before):
                problems.append(f"{source.relative_to(top)}:{number}: unmarked text {m.group()}")
for line in problems:
    print(line)
print(f"{len(marked)} marked texts; " + ", ".join(f"{lang}: {sum(1 for v in c.values() if v) - ('' in c)} translated"
                                                for lang, c in catalogues.items()))
sys.exit(1 if problems else 0)
