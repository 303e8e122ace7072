#!/usr/bin/env bash
# make fuzz: builds every fuzz target (tests/fuzz/CMakeLists.txt) with clang, libFuzzer and the address
# and undefined-behaviour sanitizers into build/fuzz-clang, then runs each for a bounded time
# (QUILLARY_FUZZ_SECONDS, default 60; QUILLARY_FUZZ_TARGETS picks some of them). A crash, leak, hang
# or sanitizer report fails the run; the input that caused it is left in build/fuzz-clang/findings.
set -euo pipefail
cd "$(dirname "$0")/../.."

CLANG_VERSION=16 source scripts/fuzz/lib/clang.sh

out=build/fuzz-clang
seconds=${QUILLARY_FUZZ_SECONDS:-60}
targets=(${QUILLARY_FUZZ_TARGETS:-proxy bridge audience svg_validator})

# libstdc++ 12 offers std::expected only to compilers announcing C++20 concepts in full; clang 16
# implements what it needs (conditionally trivial special members) but still announces 201907.
cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLARY_LIBFUZZER=ON \
  -DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16 \
  -DCMAKE_CXX_FLAGS="-D__cpp_concepts=202002L -Wno-macro-redefined" >/dev/null
cmake --build "$out" --target "${targets[@]/%/_fuzz}"

declare -A corpus=(
  [proxy]=tests/fuzz/mcp/corpus-proxy [bridge]=tests/fuzz/mcp/corpus-bridge
  [audience]=tests/fuzz/show/corpus [svg_validator]=QuillaryQuickLook/fuzz/corpus)
declare -A dict=(
  [proxy]=tests/fuzz/mcp/mcp.dict [bridge]=tests/fuzz/mcp/mcp.dict [svg_validator]=QuillaryQuickLook/fuzz/svg.dict)

mkdir -p "$out/findings"
status=0
for target in "${targets[@]}"; do
  work="$out/corpus/$target"
  mkdir -p "$work"
  echo "fuzzing ${target} for ${seconds} s"
  args=("$work" "${corpus[$target]}" -max_total_time="$seconds" -max_len=16384 -timeout=30 -rss_limit_mb=2048
    -artifact_prefix="$out/findings/$target-" -print_final_stats=1)
  [ -n "${dict[$target]:-}" ] && args+=(-dict="${dict[$target]}")
  if ! "$out/fuzz/${target}_fuzz" "${args[@]}" >"$out/$target.log" 2>&1; then
    status=1
    echo "${target}: finding, see $out/$target.log and $out/findings"
  fi
  grep -E '^(stat::|Done |#[0-9]+ +DONE)' "$out/$target.log" || tail -n 20 "$out/$target.log"
done
exit "$status"
