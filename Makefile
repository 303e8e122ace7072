# make run   — installs what is missing, builds, starts Quillary
# make test  — installs, builds, runs every suite; last line: "N passed, N failed"
# make bench — benchmarks (ratios measured side by side)
# make package — the Debian package in build/package (install it with apt install ./build/package/*.deb)
BUILD ?= build
.PHONY: all deps build run test bench package fuzz clean

all: build

deps:
	@bash scripts/install-deps

build: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD)

run: build
	$(BUILD)/sketchloom-desktop

test: build
	@node scripts/run-tests.mjs --build $(BUILD)

bench: build
	@node scripts/run-bench.mjs --build $(BUILD)

package: build
	@cd $(BUILD) && cpack --config CPackConfig.cmake -B package

clean:
	rm -rf $(BUILD)

# Bounded fuzzing runs of every fuzz target (clang + libFuzzer + sanitizers); QUILLARY_FUZZ_SECONDS each.
fuzz: deps
	@bash scripts/fuzz/run.sh
