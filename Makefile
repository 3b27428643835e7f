# make play   installs what is missing, builds and runs the demo game in a window
# make test   installs what is missing, configures, builds and runs every test
# make bench  builds and runs the benchmarks
# make fuzz   builds the fuzzers with clang and runs each for FUZZ_SECONDS (60)
# make fuzz-smoke  runs each fuzz target's seeds and generated inputs from the
#             normal build (make test runs them too)
# make tsan   builds the sound engine's tests with ThreadSanitizer and runs
#             those that work the streaming thread
BUILD ?= build
FUZZ_BUILD ?= build-fuzz
TSAN_BUILD ?= build-tsan
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60

.PHONY: deps configure build play test bench fuzz fuzz-smoke tsan clean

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

fuzz-smoke: build
	@ctest --test-dir $(BUILD) -L fuzz --output-on-failure -j$(JOBS)

# Only the sound tests: the streaming thread is the one thread of ours that
# shares data with the main thread.
tsan: deps
	@cmake -S . -B $(TSAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKS_BUILD_BENCH=OFF \
	  -DCMAKE_C_FLAGS=-fsanitize=thread -DCMAKE_CXX_FLAGS=-fsanitize=thread \
	  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread >/dev/null
	@cmake --build $(TSAN_BUILD) -j$(JOBS) --target mmedialib_tests
	@ALSOFT_DRIVERS=null TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$(CURDIR)/tools/tsan-suppressions.txt" \
	  $(TSAN_BUILD)/tests/mmedialib/mmedialib_tests --gtest_filter='SoundStress*:SoundEngineTest*:SoundFadeTest*'

clean:
	rm -rf $(BUILD) $(FUZZ_BUILD) $(TSAN_BUILD)
