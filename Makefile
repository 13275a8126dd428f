# Quick start: `make run` builds and starts navsim; `make test` builds and runs every test.
# Both install whatever is missing first.

BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
PREFIX     ?= /usr/local

FUZZ_BUILD ?= build-fuzz
FUZZ_TIME  ?= 60

.PHONY: all deps build asan test test-unit test-asan test-x test-x-asan run map bench soak install fuzz clean

all: build

deps:
	@bash scripts/setup.sh

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

test: test-unit test-asan test-x test-x-asan

test-unit: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# The programs and every test under AddressSanitizer and UndefinedBehaviorSanitizer
# (a Debug build; a fault stops the program). Leaks inside the system's own
# libraries are suppressed as scripts/lsan.supp says, and nothing else.
asan: deps
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DNAV_SANITIZE=ON -DNAV_WITH_QT=ON -DNAV_WITH_BENCH=OFF >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)

# The unit tests, the window tests and the programs' command lines once more, sanitized.
test-asan: asan
	cd $(ASAN_BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# navsim on a virtual X server, driven with the real pointer (skipped without Xvfb).
test-x: build
	@bash scripts/xcheck.sh $(BUILD)

# The same X check with the sanitized programs.
test-x-asan: asan
	@bash scripts/xcheck.sh $(ASAN_BUILD)

run: build
	@bash scripts/run.sh navsim

map: build
	@bash scripts/run.sh navmap

bench: build
	@bash scripts/bench.sh $(BUILD)

# A long window session stays flat: an hour of session time at the fastest
# speed on a virtual X server (SOAK_MINUTES=5 for a short try). `make bench`
# runs it too with SOAK=1.
soak: build
	@bash scripts/soak.sh $(BUILD)

# The programs, their manual pages and the sample files under $(PREFIX)
# (DESTDIR=... stages them elsewhere, as for a package).
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# Each fuzz target for FUZZ_TIME seconds (default 60) under libFuzzer, with
# AddressSanitizer and UndefinedBehaviorSanitizer, built by clang.
fuzz: deps
	@cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DNAV_FUZZ=ON -DNAV_WITH_QT=OFF -DNAV_WITH_BENCH=OFF >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets
	@bash scripts/fuzz.sh $(FUZZ_BUILD) $(FUZZ_TIME)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
