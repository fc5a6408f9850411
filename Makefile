# The two commands of the README: `make run` and `make test`. Both install what is missing first.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
WERROR     ?= OFF
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=

.PHONY: all deps configure build run test test-unit test-sanitize fuzz bench screenshots deb format clean

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALONYX_WERROR=$(WERROR) $(CMAKE_ARGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The program only: the tests and benchmarks are built by `make test` and `make bench`.
run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target talonyx
	@bash scripts/run.sh $(BUILD)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300

# One group: make test-unit (or test-integration, test-ui, test-system)
test-%: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -L '^$*$$' --timeout 300

test-sanitize: deps
	@cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTALONYX_WERROR=$(WERROR) \
	    -DTALONYX_SANITIZE=ON -DTALONYX_BUILD_BENCH=OFF $(CMAKE_ARGS) >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	    ctest --output-on-failure -j $(JOBS) -L '^(unit|integration)$$' --timeout 600

# The fuzz targets of tests/fuzz, built with clang's libFuzzer and ASan/UBSan, each run FUZZ_SECONDS.
fuzz: deps
	@CXX=clang++-14 cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALONYX_FUZZ=ON \
	    -DTALONYX_BUILD_BENCH=OFF $(CMAKE_ARGS) >/dev/null
	@cmake --build $(FUZZ_BUILD) --target fuzz -j $(JOBS)
	@bash scripts/fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# A Debian package of the program in $(BUILD) (dependencies from its shared libraries; the udev rule
# is applied on install).
deb: configure
	@cmake --build $(BUILD) -j $(JOBS) --target talonyx
	@cd $(BUILD) && cpack -G DEB

bench: build
	@bash scripts/bench.sh $(BUILD)

# A PNG of every window, offscreen, for review.
screenshots: build
	@QT_QPA_PLATFORM=offscreen $(BUILD)/bin/talonyx --emulate all --screenshots $(BUILD)/screenshots

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
