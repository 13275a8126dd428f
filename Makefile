# Quick start: `make run` builds and starts navsim; `make test` builds and runs every test.
# Each first installs what it needs and is missing (scripts/setup.sh run, or test).

BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
PREFIX     ?= /usr/local

FUZZ_BUILD ?= build-fuzz
FUZZ_TIME  ?= 60

# The programs: what `make run`, `make map` and `make install` build.
PROGRAMS = navsim navmap navsim-case

.PHONY: all deps deps-run deps-test programs build asan test test-unit test-asan test-x test-x-asan run map \
        bench soak install fuzz clean

all: build

# What building and running the programs needs (deps-run), and what the
# tests, the benchmarks and the X check need besides (deps-test).
deps-run:
	@bash scripts/setup.sh run

deps-test deps:
	@bash scripts/setup.sh test

# The programs alone, in the Release tree.
programs: deps-run
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target $(PROGRAMS)

# The whole Release tree: the programs, the tests, the benchmarks and the
# fuzz targets (as plain programs replaying their inputs).
build: deps-test
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

test: test-unit test-asan test-x test-x-asan

test-unit: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# The programs and their tests under AddressSanitizer and UndefinedBehaviorSanitizer
# (a Debug build; a fault stops the program): the unit tests, the window tests
# and the programs' command lines, nothing else (neither benchmarks nor fuzz
# targets, which `make fuzz` runs sanitized). Leaks inside the system's own
# libraries are suppressed as scripts/lsan.supp says, and nothing else.
asan: deps-test
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DNAV_SANITIZE=ON -DNAV_WITH_QT=ON -DNAV_WITH_BENCH=OFF \
	  -DNAV_WITH_FUZZ_TARGETS=OFF >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)

test-asan: asan
	cd $(ASAN_BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# navsim on a virtual X server, driven with the real pointer: every scenario
# of scripts/x/ (XCHECK="NAME ..." for some of them).
test-x: build
	@bash scripts/xcheck.sh $(BUILD)

# The same X check with the sanitized programs.
test-x-asan: asan
	@bash scripts/xcheck.sh $(ASAN_BUILD)

run: programs
	@bash scripts/run.sh navsim

map: programs
	@bash scripts/run.sh navmap

bench: build
	@bash scripts/bench.sh $(BUILD)

# A long window session stays flat: an hour of session time at the fastest
# speed on a virtual X server (SOAK_MINUTES=5 for a short try). `make bench`
# runs it too with SOAK=1.
soak: deps-test programs
	@bash scripts/soak.sh $(BUILD)

# The programs, their manual pages and the sample files under $(PREFIX)
# (DESTDIR=... stages them elsewhere, as for a package).
install: programs
	cmake --install $(BUILD) --prefix $(PREFIX)

# Each fuzz target for FUZZ_TIME seconds (default 60) under libFuzzer, with
# AddressSanitizer and UndefinedBehaviorSanitizer, built by clang.
fuzz:
	@bash scripts/setup.sh fuzz
	@cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DNAV_FUZZ=ON -DNAV_WITH_QT=OFF -DNAV_WITH_BENCH=OFF >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets
	@bash scripts/fuzz.sh $(FUZZ_BUILD) $(FUZZ_TIME)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
