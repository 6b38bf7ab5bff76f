# The two commands a newcomer needs: `make run` and `make test`. Both install what is
# missing first (scripts/setup.sh), so they work on a fresh Debian 12 machine.
SHELL := /bin/bash
BUILD_DIR ?= build
BUILD_TYPE ?= Release
JOBS ?= $(shell nproc)
ARTEFACTS = $(BUILD_DIR)/Corvane_artefacts/$(BUILD_TYPE)

.PHONY: setup configure build test run install-plugins clean

setup:
	@scripts/setup.sh

configure: setup
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) --log-level=WARNING

build: configure
	@cmake --build $(BUILD_DIR) --parallel $(JOBS)

test: build
	@scripts/run-tests.sh $(BUILD_DIR)

install-plugins: build
	@scripts/install-plugins.sh $(ARTEFACTS)

run: install-plugins
	@scripts/run-standalone.sh $(ARTEFACTS)

clean:
	rm -rf $(BUILD_DIR)
