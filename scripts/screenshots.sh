#!/usr/bin/env bash
# Pictures of every page (on a small sample declaration), of the first and
# the last page of each printed declaration, of the help (a box's F1 help,
# the guide searched) and of a few moments of use, into docs/, for the README.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh test
missing=()
for tool in xvfb-run pdftoppm; do command -v "$tool" >/dev/null || missing+=("$tool"); done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Falta: ${missing[*]} (paquetes xvfb y poppler-utils)" >&2
  exit 1
fi
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target pageshots
mkdir -p docs
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for report in GENERADOR.RPT OPERADOR.RPT TRANSPORTISTA.RPT; do
  xvfb-run -a -s "-screen 0 1024x768x24" build/tools/pageshots --sample --print "$report" "$tmp" Form1 >/dev/null
  pdftoppm -png -r 60 -f 1 -l 1 -singlefile "$tmp/$report.pdf" "docs/${report%.RPT}-impreso"
  last=$(pdfinfo "$tmp/$report.pdf" | awk '/^Pages:/ {print $2}')
  pdftoppm -png -r 60 -f "$last" -l "$last" -singlefile "$tmp/$report.pdf" "docs/${report%.RPT}-ultima"
done
# A draft: the operator's declaration without its documents, its first page.
xvfb-run -a -s "-screen 0 1024x768x24" build/tools/pageshots --sample --draft --print OPERADOR.RPT "$tmp" Form1 >/dev/null
pdftoppm -png -r 60 -f 1 -l 1 -singlefile "$tmp/OPERADOR.RPT.pdf" docs/OPERADOR-borrador
xvfb-run -a -s "-screen 0 1024x768x24" build/tools/pageshots --sample docs
xvfb-run -a -s "-screen 0 1024x768x24" build/tools/pageshots --sample --help-shots docs
xvfb-run -a -s "-screen 0 1024x768x24" build/tools/pageshots --sample --scenes docs
ls docs
