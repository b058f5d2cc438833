#!/usr/bin/env bash
# The README's recipe for its scene viewer picture works as written: scripts/viewer-picture
# makes the picture on a virtual display of its own, and the result is docs/scene_viewer.png
# (a few pixels may differ by a shade).
# Usage: viewer_picture.sh source-folder bin-folder scratch-picture.png
set -euo pipefail
src=$1
out=$3
OGL_BIN_DIR=$2 "$src/scripts/viewer-picture" "$out"
differing=$(compare -metric AE -fuzz 2% "$out" "$src/docs/scene_viewer.png" null: 2>&1 || true)
echo "viewer_picture: $differing of 512 x 512 pixels differ from docs/scene_viewer.png"
[[ $differing =~ ^[0-9]+$ && $differing -le 50 ]] || { echo "viewer_picture: docs/scene_viewer.png is not what the recipe makes"; exit 1; }
