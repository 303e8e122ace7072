#!/usr/bin/env bash
# Fuzzes the audience server's request handling and the scene journal with libFuzzer for a
# bounded time (QUILLARY_FUZZ_SECONDS, default 60). Installs clang's fuzzer runtime if missing.
set -euo pipefail
cd "$(dirname "$0")/../.."

source scripts/fuzz/lib/clang.sh

out=build/fuzz/show
mkdir -p "$out/corpus"
cp -n tests/fuzz/show/corpus/* "$out/corpus/" 2>/dev/null || true
clang++-14 -std=c++2b -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -DBOOST_ASIO_NO_DEPRECATED -Isrc \
  tests/fuzz/show/audience_fuzz.cpp tests/fuzz/show/web_assets_stub.cpp \
  src/present/audience_routes.cpp src/present/comments.cpp src/present/comment_text.cpp src/present/viewers.cpp \
  src/lan_scene/journal.cpp src/lan_scene/lan_scene.cpp src/lan_scene/publication.cpp \
  -o "$out/audience_fuzz" -lpthread
echo "fuzzing the audience server and the scene journal for ${QUILLARY_FUZZ_SECONDS:-60} s"
"$out/audience_fuzz" -max_total_time="${QUILLARY_FUZZ_SECONDS:-60}" -max_len=8192 -print_final_stats=1 \
  "$out/corpus" 2>&1 | tail -n 40
