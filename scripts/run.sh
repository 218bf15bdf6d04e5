#!/usr/bin/env bash
# Installs what is missing, builds, creates the demo plant database on first use and opens the
# report window through the stand-in host. Without a display it writes the demo report as PDF.
# Arguments are handed to norva-host (for example --company 2 --language 3).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${NORVA_BUILD_DIR:-$root/build}
cd "$root"
./scripts/deps.sh
./scripts/build.sh "$build"

data=${XDG_DATA_HOME:-$HOME/.local/share}/norva
db=${NORVA_DB:-$data/demo.db}
if [ ! -f "$db" ]; then
  mkdir -p "$(dirname "$db")"
  echo "Creating the demo plant database (first use): $db"
  "$build/tools/norva-report" demo-db --out "$db"
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  pdf=$data/demo-report.pdf
  echo "No display (DISPLAY and WAYLAND_DISPLAY are empty): the report window cannot be shown."
  "$build/tools/norva-report" pdf --db "$db" --out "$pdf"
  echo "The demo report was written as PDF: $pdf"
  exit 0
fi

exec "$build/bin/norva-host" --db "$db" "$@"
