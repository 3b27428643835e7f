# make play   installs what is missing, builds and runs the demo game in a window
# make test   installs what is missing, configures, builds and runs every test
# make bench  builds and runs the benchmarks
# make fuzz   builds the fuzzers with clang and runs each for FUZZ_SECONDS (60)
# make fuzz-smoke  runs each fuzz target's seeds and generated inputs from the
#             normal build (make test runs them too)
# make tsan   builds the sound engine's tests with ThreadSanitizer and runs
#             those that work the streaming thread
# make asan   builds the player's, script host's and sound engine's tests
#             (with the program tests and the player they start), and the
#             data store's, base library's and platform's, with
#             AddressSanitizer and UndefinedBehaviorSanitizer and runs them
BUILD ?= build
FUZZ_BUILD ?= build-fuzz
TSAN_BUILD ?= build-tsan
ASAN_BUILD ?= build-asan
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60

.PHONY: deps configure build play test bench fuzz fuzz-smoke tsan asan clean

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

# Not part of CI (the build and the run are slow). The program tests run the
# player of the same tree, so it is checked too: the sanitizers' options pass
# to it through the environment, and any report, its own or a test's, ends
# that process with SANITIZER_EXIT, which no test takes for a result of the
# player (0, 255, or 128 + a signal). Only reports inside the system's
# libraries are suppressed (tools/lsan-suppressions.txt says which and why).
# Tests that limit the address space or bound a peak of memory skip here
# (tests/testsupport/sanitized.h): the sanitizers' own memory is in both.
ASAN_FLAGS = -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer
ASAN_SUITES = ksplayer_tests kscommon_tests mmedialib_tests kstables_tests datastruct_tests baselib_tests \
  platform_tests
SANITIZER_EXIT = 86
# Mesa unloads its GL driver when the display closes, and its EGL library
# when SDL lets EGL go; what their globals held then looks leaked, from a
# library that is gone by the time LeakSanitizer reports (so no suppression
# can name it). Preloading both keeps them loaded to the end. The driver
# then comes before the sanitizers' run-time in the list of libraries,
# which the run-time allows when told (verify_asan_link_order=0).
MESA_PRELOAD = $(firstword $(wildcard /usr/lib/x86_64-linux-gnu/dri/swrast_dri.so /usr/lib64/dri/swrast_dri.so /usr/lib/dri/swrast_dri.so)) libEGL_mesa.so.0
CCACHE = $(if $(shell command -v ccache),-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
ASAN_ENV = ASAN_OPTIONS="exitcode=$(SANITIZER_EXIT) detect_leaks=1 check_initialization_order=1 verify_asan_link_order=0" \
  LSAN_OPTIONS="suppressions=$(CURDIR)/tools/lsan-suppressions.txt print_suppressions=0" \
  UBSAN_OPTIONS="print_stacktrace=1 halt_on_error=1 exitcode=$(SANITIZER_EXIT)"
asan: deps
	@cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKS_BUILD_BENCH=OFF $(CCACHE) \
	  "-DCMAKE_C_FLAGS=$(ASAN_FLAGS)" "-DCMAKE_CXX_FLAGS=$(ASAN_FLAGS)" \
	  "-DCMAKE_EXE_LINKER_FLAGS=$(ASAN_FLAGS)" "-DCMAKE_SHARED_LINKER_FLAGS=$(ASAN_FLAGS)" >/dev/null
	@$(ASAN_ENV) cmake --build $(ASAN_BUILD) -j$(JOBS) --target $(ASAN_SUITES)
	@$(ASAN_ENV) LIBGL_ALWAYS_SOFTWARE=1 ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy \
	  xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" env LD_PRELOAD="$(MESA_PRELOAD)" \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j$(JOBS) -L '^($(subst $() ,|,$(ASAN_SUITES)))$$'

clean:
	rm -rf $(BUILD) $(FUZZ_BUILD) $(TSAN_BUILD) $(ASAN_BUILD)
