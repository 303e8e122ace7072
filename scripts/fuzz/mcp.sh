#!/usr/bin/env bash
# Fuzzes the "--mcp" proxy's line handling and the bridge endpoint's request handling with
# libFuzzer for a bounded time each (QUILLARY_FUZZ_SECONDS, default 60; QUILLARY_FUZZ_TARGETS picks
# "proxy" and/or "bridge"). The code is built with clang 16 and the sanitizers into build/fuzz/mcp;
# clang and its fuzzer runtime are installed if missing.
set -euo pipefail
cd "$(dirname "$0")/../.."

CLANG_VERSION=16 source scripts/fuzz/lib/clang.sh

out=build/fuzz/mcp
mkdir -p "$out/objects"
# libstdc++ 12 offers std::expected only to compilers announcing C++20 concepts in full; clang 16
# implements what it needs (conditionally trivial special members) but still announces 201907.
flags=(-std=c++2b -D__cpp_concepts=202002L -Wno-macro-redefined -O1 -g -fsanitize=address,undefined
  -fno-sanitize-recover=undefined -DBOOST_ASIO_NO_DEPRECATED -DQUILLARY_VERSION='"fuzz"'
  -DQUILLARY_RELAY_HOST='"relay.invalid"' -Isrc $(pkg-config --cflags gio-2.0 librsvg-2.0 cairo-pdf))
libs=($(pkg-config --libs gio-2.0 librsvg-2.0 cairo-pdf) -lssl -lcrypto -lfmt -lpthread)
launcher=$(command -v ccache || true)

# The proxy needs its own few files; the bridge endpoint the whole core, its pages stubbed out.
proxy_sources=(src/mcp/{proxy,bridge_client,bridge_info,jsonrpc,tool_catalogue,tool_result}.cpp src/text/utf8.cpp
  src/files/{atomic_write,data_dir,no_replace}.cpp)
bridge_sources=(tests/fuzz/show/web_assets_stub.cpp)
for area in main text files settings export present lan_scene mcp net; do
  for f in src/$area/*.cpp; do [ -e "$f" ] && [ "$f" != src/main/main.cpp ] && bridge_sources+=("$f"); done
done

objects() {
  for f in "$@"; do echo "$out/objects/$(echo "$f" | tr / _).o"; done
}
compile() {
  printf '%s\n' "$@" | xargs -P 2 -I{} bash -c \
    'o="$1/objects/$(echo "$2" | tr / _).o"; [ "$o" -nt "$2" ] || $3 clang++-16 "${@:4}" -fsanitize=fuzzer-no-link -c "$2" -o "$o"' \
    _ "$out" {} "$launcher" "${flags[@]}"
}

for target in ${QUILLARY_FUZZ_TARGETS:-proxy bridge}; do
  declare -n sources="${target}_sources"
  compile "${sources[@]}"
  clang++-16 "${flags[@]}" -fsanitize=fuzzer "tests/fuzz/mcp/${target}_fuzz.cpp" $(objects "${sources[@]}") "${libs[@]}" \
    -o "$out/${target}_fuzz"
  mkdir -p "$out/corpus-$target"
  echo "fuzzing the ${target} for ${QUILLARY_FUZZ_SECONDS:-60} s"
  "$out/${target}_fuzz" "$out/corpus-$target" "tests/fuzz/mcp/corpus-$target" -dict=tests/fuzz/mcp/mcp.dict \
    -max_total_time="${QUILLARY_FUZZ_SECONDS:-60}" -max_len=16384 -timeout=60 -rss_limit_mb=2048 \
    -artifact_prefix="$out/$target-" -print_final_stats=1 2>&1 | tail -n 25
done
