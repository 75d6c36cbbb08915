# Vell: `make run` builds and starts the interpreter; `make test` builds and runs every test.
# Both first make sure the Debian packages they need are installed (tools/packages.sh).
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
JOBS ?= $(shell nproc 2>/dev/null || echo 4)

PROGRAM_PACKAGES = g++ cmake ninja-build libncurses-dev
TEST_PACKAGES = $(PROGRAM_PACKAGES) libgtest-dev libbenchmark-dev python3 tmux
PROGRAMS = vell vell87 vell16

.PHONY: all run test build programs test-sanitize fuzz bench clean packages test-packages

all: build

packages:
	@sh tools/packages.sh $(PROGRAM_PACKAGES)

test-packages:
	@sh tools/packages.sh $(TEST_PACKAGES)

# The programs alone: neither GoogleTest nor Google Benchmark is needed for them.
programs: packages
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_CXX_COMPILER=g++
	cmake --build $(BUILD) -j $(JOBS) --target $(PROGRAMS)

run: programs
	./$(BUILD)/vell

# Everything: the programs, the tests and the benchmarks.
build: test-packages
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_CXX_COMPILER=g++ -DVELL_TESTS=ON -DVELL_BENCH=ON
	cmake --build $(BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-sanitize: test-packages
	cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_CXX_COMPILER=g++ -DVELL_SANITIZE=ON \
	      -DCMAKE_BUILD_TYPE=Debug -DVELL_TESTS=ON
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS)

# The random tests for longer from new seeds, against the sanitizer build: FUZZ_SECONDS of
# sentences, a fifth of that for the older level and a tenth for the readers; failing batches
# are written to the build directory.
FUZZ_SECONDS ?= 600
fuzz: test-packages
	cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_CXX_COMPILER=g++ -DVELL_SANITIZE=ON \
	      -DCMAKE_BUILD_TYPE=Debug -DVELL_TESTS=ON
	cmake --build $(SANITIZE_BUILD) -j $(JOBS) --target vell vell16 vell_fuzz
	./$(SANITIZE_BUILD)/vell_fuzz readers --seed 0 --seconds $$(( $(FUZZ_SECONDS) / 10 + 1 ))
	./$(SANITIZE_BUILD)/vell_fuzz sentences --programs $(SANITIZE_BUILD) --seed 0 \
	      --seconds $(FUZZ_SECONDS) --replay-dir $(SANITIZE_BUILD)
	./$(SANITIZE_BUILD)/vell_fuzz sentences --programs $(SANITIZE_BUILD) --program vell16 \
	      --seed 0 --seconds $$(( $(FUZZ_SECONDS) / 5 + 1 )) --replay-dir $(SANITIZE_BUILD)

bench: build
	./$(BUILD)/vell_bench

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD)
