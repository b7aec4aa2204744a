#!/bin/bash
# Sets up a fresh Debian 12 machine, builds everything and starts Quillo.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
exec build/bin/quillo
