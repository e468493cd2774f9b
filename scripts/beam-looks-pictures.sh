#!/usr/bin/env bash
# Photographs examples/beam_looks in a private window and writes the README's
# pictures of the looks: docs/beam_looks.png (the whole window) and one row of
# it per look in docs/looks/.
#
# Usage: scripts/beam-looks-pictures.sh [build-dir]   (default: build)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$here/build}/bin
shot="$here/docs/beam_looks.png"
"$here/tests/e2e/beam_looks_test.sh" "$bin" "$shot"
mkdir -p "$here/docs/looks"
# The window's rows, from the top: 66 pixels each from y = 7, the beams
# from x = 180 on.
names=(middle-column stretched tiled-scrolling tapered-faded joined-no-caps pixels set-tracers)
for row in "${!names[@]}"; do
	convert "$shot" -crop "450x66+185+$((7 + 66 * row))" +repage "$here/docs/looks/${names[$row]}.png"
done
echo "beam-looks-pictures: $shot and docs/looks/*.png written"
