# The two front-door commands: `make run` and `make test`.
# Both install what is missing, configure and build first.

BUILD_DIR := build
ifeq ($(SANITIZE),1)
BUILD_DIR := build-sanitize
CMAKE_FLAGS += -DQUILLOMATIC_SANITIZE=ON
endif
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)

.PHONY: all deps configure build run test package fuzz format clean

all: build

deps:
	@./scripts/install-deps

$(BUILD_DIR)/build.ninja: | deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS)

configure: deps $(BUILD_DIR)/build.ninja

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/bin/quillomatic $(ARGS)

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# A Debian package of what `cmake --install` installs: $(BUILD_DIR)/quillomatic_*.deb
package: build
	cmake --build $(BUILD_DIR) --target package

# libFuzzer targets, built with clang into their own folder.
fuzz: deps
	cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_COMPILER=clang++ -DQUILLOMATIC_FUZZ=ON -DQUILLOMATIC_TESTS=OFF
	cmake --build build-fuzz --target fuzzers -j $(JOBS)

format:
	find src tests tools fuzz -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf build build-sanitize build-fuzz
