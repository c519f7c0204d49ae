# Thin wrapper over CMake. `make run` sets up and starts Zandrit; `make test` sets up and runs
# every test.

BUILD_DIR ?= build
PREFIX ?= $(HOME)/.local
JOBS ?= $(shell nproc)

.PHONY: all deps build test run install format clean

all: build

build:
	./scripts/install-deps build
	cmake -S . -B $(BUILD_DIR) -G Ninja
	cmake --build $(BUILD_DIR) -j $(JOBS)

test:
	./scripts/install-deps test
	cmake -S . -B $(BUILD_DIR) -G Ninja
	cmake --build $(BUILD_DIR) -j $(JOBS)
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

install: build
	./scripts/install-deps run
	./scripts/install-user $(BUILD_DIR) $(PREFIX)

run: install
	./scripts/start $(PREFIX)/bin/zandrit

format:
	find src tests bench -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD_DIR)
