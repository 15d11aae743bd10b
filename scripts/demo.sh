#!/usr/bin/env bash
# Sets up, builds and runs the main job on the built-in demo.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
./build/apps/varonel-cli status
