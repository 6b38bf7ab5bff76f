# The two commands a newcomer needs: `make run` and `make test`. Both install what is
# missing first (scripts/setup.sh), so they work on a fresh Debian 12 machine.
SHELL := /bin/bash
BUILD_DIR ?= build
BUILD_TYPE ?= Release
JOBS ?= $(shell nproc)
ARTEFACTS = $(BUILD_DIR)/Corvane_artefacts/$(BUILD_TYPE)

# Paths inside the clone are hashed relative to it, so every clone on this machine (and every
# CI run) shares one compiler cache instead of compiling JUCE again.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1

.PHONY: setup configure build test run install-plugins package clean test-asan test-tsan screenshot take-picture bench bench-accuracy fuzz soak

setup:
	@scripts/setup.sh

configure: setup
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) --log-level=WARNING

build: configure
	@cmake --build $(BUILD_DIR) --parallel $(JOBS)

test: build
	@scripts/run-tests.sh $(BUILD_DIR)

# The whole suite under AddressSanitizer with UndefinedBehaviorSanitizer, or under
# ThreadSanitizer, each in a build tree of its own (the first build of each compiles JUCE).
test-asan: setup
	@cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANE_SANITIZE=address,undefined --log-level=WARNING
	@cmake --build build-asan --parallel $(JOBS)
	@scripts/run-tests.sh build-asan

test-tsan: setup
	@cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANE_SANITIZE=thread --log-level=WARNING
	@cmake --build build-tsan --parallel $(JOBS)
	@scripts/run-tests.sh build-tsan

# libFuzzer on the state restore, the analysis chain, the tool's command line and the Scala
# tuning reader, each for
# FUZZ_SECONDS, in a clang build tree of its own with AddressSanitizer and UBSan.
FUZZ_SECONDS ?= 120
fuzz: setup
	@cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
		-DCMAKE_CXX_COMPILER=clang++ -DCORVANE_SANITIZE=address,undefined -DCORVANE_FUZZ=ON --log-level=WARNING
	@cmake --build build-fuzz --parallel $(JOBS) --target corvane_fuzz_state corvane_fuzz_analysis corvane_fuzz_arguments corvane_fuzz_scala
	@scripts/run-fuzzers.sh build-fuzz $(FUZZ_SECONDS)

# An hour of audio through the real processor and analysis thread (CORVANE_SOAK_HOURS=n for
# another length); not part of make test.
soak: build
	@$(BUILD_DIR)/corvane_soak

install-plugins: build
	@scripts/install-plugins.sh $(ARTEFACTS)

run: install-plugins
	@scripts/run-standalone.sh $(ARTEFACTS)

# The Debian package $(BUILD_DIR)/corvane_<version>_amd64.deb, checked by lintian (see README,
# "Installing"); not needed for make run or make test.
package: build
	@scripts/make-package.sh $(BUILD_DIR)

# Benchmarks, side by side in one run (not part of make test); see BENCHMARKS.md.
bench: build
	@scripts/run-benchmarks.sh $(BUILD_DIR)

# The review's accuracy on takes with ground truth, scored beside Praat and aubio (not part of
# make test; installs praat, aubio-tools, fluidsynth and its General MIDI sounds); see BENCHMARKS.md.
bench-accuracy: build
	@scripts/run-accuracy-benchmark.sh $(BUILD_DIR)

# Regenerates the pictures shown in the README: the plug-in, the app's review of a take (and of
# the take judged against its melody), and the Big window, taken on a laptop's 1366 x 768 screen.
screenshot: build
	@scripts/screenshot.sh $(ARTEFACTS)/Standalone/Corvane docs/corvane.png docs/review.png docs/melody-review.png
	@CORVANE_SCREENSHOT_SCREEN=1366x768 CORVANE_WINDOW_SIZE=Big \
		scripts/screenshot.sh $(ARTEFACTS)/Standalone/Corvane docs/corvane-big.png

# Regenerates the README's example of reviewing a take: a picture and its summary rows.
take-picture: build
	@scripts/take-picture.sh $(CURDIR)/$(BUILD_DIR)/corvane-analyze $(CURDIR)/docs/take.png $(CURDIR)/docs/take-summary.csv \
		$(CURDIR)/docs/take-notes.csv

clean:
	rm -rf $(BUILD_DIR)
