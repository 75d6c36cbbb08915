# Vell: `make run` builds and starts the interpreter; `make test` builds and runs every test.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
JOBS ?= $(shell nproc 2>/dev/null || echo 4)

.PHONY: all run test build test-sanitize bench clean tools

all: build

tools:
	@command -v cmake >/dev/null || { echo "cmake is missing: install the Debian package cmake"; exit 1; }
	@command -v ninja >/dev/null || { echo "ninja is missing: install the Debian package ninja-build"; exit 1; }
	@command -v g++ >/dev/null || { echo "g++ is missing: install the Debian package g++"; exit 1; }

$(BUILD)/build.ninja: | tools
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_CXX_COMPILER=g++

build: $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/vell

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

$(SANITIZE_BUILD)/build.ninja: | tools
	cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_CXX_COMPILER=g++ -DVELL_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug

test-sanitize: $(SANITIZE_BUILD)/build.ninja
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS)

bench: build
	./$(BUILD)/vell_bench

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD)
