#!/usr/bin/env bash
# Extracts every marked text of the programs (translate(), qtr(), N_()) into po/zv350.pot
# and merges it into each language's catalogue, keeping what is translated. Run it after
# adding or changing a text, then translate the new entries in po/<language>.po.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t sources < <(git ls-files 'src/*.cpp' 'src/*.h' 'app/*.cpp' 'app/*.h' | sort)
xgettext --language=C++ --from-code=UTF-8 --keyword=translate --keyword=qtr --keyword=N_ \
         --add-comments=TRANSLATORS: --sort-by-file --package-name=zv350 --package-version=1.0.0 \
         --msgid-bugs-address=maintainers@zv350.example.org -o po/zv350.pot "${sources[@]}"
while read -r language; do
  msgmerge --quiet --update --backup=none --no-fuzzy-matching "po/$language.po" po/zv350.pot
done < po/LINGUAS
