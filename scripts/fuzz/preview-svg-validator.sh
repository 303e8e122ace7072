#!/usr/bin/env bash
# Bounded libFuzzer run of the preview's SVG validator (QUILLARY_FUZZ_SECONDS, default 60).
# Installs clang and its fuzzer runtime when missing; builds into build/fuzz/preview.
set -euo pipefail
cd "$(dirname "$0")/../.."

source scripts/fuzz/lib/clang.sh

src=QuillaryQuickLook
out=build/fuzz/preview
mkdir -p "$out/corpus"
# shellcheck disable=SC2046
clang++-14 -std=c++2b -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$src" $(pkg-config --cflags libxml-2.0 glib-2.0 gdk-pixbuf-2.0) \
  "$src/fuzz/svg_validator_fuzz.cpp" "$src/svg_validator.cpp" "$src/image_size.cpp" \
  $(pkg-config --libs libxml-2.0 glib-2.0 gdk-pixbuf-2.0) -o "$out/svg_validator_fuzz"

echo "Fuzzing the SVG validator for ${QUILLARY_FUZZ_SECONDS:-60} s"
"$out/svg_validator_fuzz" "$out/corpus" "$src/fuzz/corpus" -dict="$src/fuzz/svg.dict" \
  -max_total_time="${QUILLARY_FUZZ_SECONDS:-60}" -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$out/" -print_final_stats=1 2>&1 | tail -n 15
