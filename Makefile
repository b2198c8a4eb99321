# The two front-door commands: `make run` and `make test`.
# Both install what is missing, configure and build first: `make run` only
# what running needs, `make test` the tests as well.

BUILD_DIR := build
ifeq ($(SANITIZE),1)
BUILD_DIR := build-sanitize
CMAKE_FLAGS += -DQUILLOMATIC_SANITIZE=ON
export LSAN_OPTIONS := suppressions=$(CURDIR)/tests/lsan.supp
endif
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)

.PHONY: all deps test-deps configure test-configure build run run-server test package fuzz format clean

all: build

deps:
	@./scripts/install-deps

test-deps:
	@./scripts/install-deps test

# A build folder made by `make run` has no tests; `make test` turns them on.
configure: deps
	@test -f $(BUILD_DIR)/build.ninja || \
	  cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DQUILLOMATIC_TESTS=OFF $(CMAKE_FLAGS)

test-configure: test-deps
	@grep -qs '^QUILLOMATIC_TESTS:BOOL=ON' $(BUILD_DIR)/CMakeCache.txt || \
	  cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DQUILLOMATIC_TESTS=ON $(CMAKE_FLAGS)

# The programs and what they read beside them; no tests, no developer tools.
build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target programs

run: build
	@echo "Quillomatic is starting. Its icon is in the notification area (the tray):"
	@echo "right-click it for the menu, double-click it for a new paper. On a desktop"
	@echo "without a tray a paper shows up instead; right-click its bar for the menu."
	@echo "A new paper from a shell: $(BUILD_DIR)/bin/quillomatic /n \"Buy milk\""
	$(BUILD_DIR)/bin/quillomatic $(ARGS)

# The sync server on 127.0.0.1:8642, keeping its data under the build folder;
# add an account first with: $(BUILD_DIR)/bin/quillomatic-server --data $(BUILD_DIR)/server-data --add-user NAME
run-server: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target quillomatic-server
	$(BUILD_DIR)/bin/quillomatic-server --data $(BUILD_DIR)/server-data $(ARGS)

test: test-configure
	cmake --build $(BUILD_DIR) -j $(JOBS)
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# A Debian package of what `cmake --install` installs, with the web view
# plugin, checked by lintian: $(BUILD_DIR)/quillomatic_*.deb
package: configure
	@./scripts/install-deps package
	cmake -S . -B $(BUILD_DIR) # finds Qt WebEngine, just installed
	cmake --build $(BUILD_DIR) -j $(JOBS) --target package
	lintian --fail-on error,warning $(BUILD_DIR)/quillomatic_*.deb
	@echo "lintian: no errors, no warnings"

# libFuzzer targets, built with clang into their own folder.
fuzz: deps
	@./scripts/install-deps fuzz
	cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_COMPILER=clang++ -DQUILLOMATIC_FUZZ=ON -DQUILLOMATIC_TESTS=OFF
	cmake --build build-fuzz --target fuzzers -j $(JOBS)

format:
	@./scripts/install-deps format
	find src tests tools fuzz -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf build build-sanitize build-fuzz
