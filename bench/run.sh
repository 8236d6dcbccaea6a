#!/usr/bin/env bash
# Builds and runs every benchmark and prints its figures.
set -eu
cd "$(dirname "$0")/.."
bench/archive_listing.sh
bench/name_matching.sh
