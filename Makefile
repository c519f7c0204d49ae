# Thin wrapper over CMake. `make run` builds the two programs, installs them for the user and
# starts them; `make test` sets up, builds everything and runs every test.

BUILD_DIR ?= build
PREFIX ?= $(HOME)/.local
JOBS ?= $(shell nproc)
# What `make run` and `make install` build: the two programs they install, nothing else.
PROGRAMS = zandrit zandrit-widget

.PHONY: all deps build programs test run install format clean

all: build

# Everything: the programs, the tests and the benchmarks.
build:
	./scripts/install-deps build
	cmake -S . -B $(BUILD_DIR) -G Ninja
	cmake --build $(BUILD_DIR) -j $(JOBS)

programs:
	./scripts/install-deps build
	cmake -S . -B $(BUILD_DIR) -G Ninja
	cmake --build $(BUILD_DIR) -j $(JOBS) --target $(PROGRAMS)

test:
	./scripts/install-deps test
	cmake -S . -B $(BUILD_DIR) -G Ninja
	cmake --build $(BUILD_DIR) -j $(JOBS)
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

install: programs
	./scripts/install-deps run
	./scripts/install-user $(BUILD_DIR) $(PREFIX)

run: install
	./scripts/start $(PREFIX)/bin/zandrit

format:
	find src tests bench -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD_DIR)
