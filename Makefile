# Developer entry points. The two set-up commands of the README wrap these.
JOBS ?= $(shell nproc)
BUILD_TYPE ?= RelWithDebInfo

.PHONY: deps web configure-release tools build run install test test-build unit e2e fuzz bench format clean

deps:
	bash scripts/install-deps.sh test

node_modules/.package-lock.json: package-lock.json
	npm ci --no-audit --no-fund

# The pages are embedded into the program, so every native build needs a fresh web build.
web: node_modules/.package-lock.json
	npm run build
	npm run check-pages

configure-release:
	cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DVANTOREL_TESTS=OFF -DVANTOREL_AUTOMATION=OFF

# The tool archives built from Debian's programs (build/bin/libraries) and the installation
# settings that list their digests (build/bin/installation.json).
tools: configure-release
	cmake --build build -j$(JOBS) --target tools

# The runnable program with its resource folder beside it: build/bin/Vantorel.
build: web tools
	cmake --build build -j$(JOBS) --target Vantorel

run: build
	./build/bin/Vantorel

# Puts the program, its resources, the desktop entry and the file-manager actions in place.
install: build
	bash scripts/install.sh build/bin

# Test builds carry the automation switch that WebDriver needs; release builds never do.
build/test/build.ninja: CMakeLists.txt
	cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DVANTOREL_TESTS=ON -DVANTOREL_AUTOMATION=ON

test-build: web build/test/build.ninja
	cmake --build build/test -j$(JOBS)

unit: test-build
	ctest --test-dir build/test --output-on-failure -j$(JOBS)
	npm test
	npm run format:check

e2e: test-build
	bash tests/e2e/run.sh build/test/bin/Vantorel

# Each fuzz target for a bounded time (FUZZ_SECONDS); CI runs them briefly.
fuzz:
	bash scripts/fuzz.sh

test: unit e2e

bench: test-build
	bash bench/run.sh build/test

format:
	find native bench tests -name '*.cpp' -o -name '*.h' | xargs clang-format -i
	npx prettier --write .

clean:
	rm -rf build dist
