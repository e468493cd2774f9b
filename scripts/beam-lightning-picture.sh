#!/usr/bin/env bash
# Photographs examples/beam_lightning, still at the time its test uses, and
# writes the README's picture docs/beam_lightning.png, which that test then
# compares the example's window with.
#
# Usage: scripts/beam-lightning-picture.sh [build-dir]   (default: build)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$here/build}/bin
"$here/tests/e2e/beam_lightning_test.sh" "$bin" "$here/docs/beam_lightning.png"
echo "beam-lightning-picture: docs/beam_lightning.png written"
