# make play   installs what is missing, builds and runs the demo game in a window
# make test   installs what is missing, configures, builds and runs every test
# make bench  builds and runs the benchmarks
# make fuzz   builds the fuzzers with clang and runs each for FUZZ_SECONDS (60)
BUILD ?= build
FUZZ_BUILD ?= build-fuzz
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60

.PHONY: deps configure build play test bench fuzz fuzz-smoke clean

deps:
	@tools/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j$(JOBS)

play: build
	@$(BUILD)/player/ksplayer -w -r 1280x720 $(abspath $(BUILD))/demo/demo.kes

test: build
	@tools/run-tests.sh $(BUILD)

bench: build
	@tools/run-benchmarks.sh $(BUILD)

$(FUZZ_BUILD)/build.ninja:
	@cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DKS_BUILD_FUZZ=ON -DKS_BUILD_TESTS=OFF -DKS_BUILD_BENCH=OFF >/dev/null

fuzz: deps $(FUZZ_BUILD)/build.ninja
	@cmake --build $(FUZZ_BUILD) -j$(JOBS) --target fuzzers
	@tools/run-fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

fuzz-smoke:
	@$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=5

clean:
	rm -rf $(BUILD) $(FUZZ_BUILD)
