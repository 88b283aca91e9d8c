# Skyhop: `make play` plays the game, `make test` builds and runs every test.
# Both install the Debian packages the project needs first, when they are missing.

BUILD      ?= build
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_ARGS ?=
ifeq ($(CI),true)
CMAKE_ARGS += -DSKYHOP_WERROR=ON
endif

PACKAGES = build-essential cmake pkg-config libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev \
           libsdl2-image-dev libbox2d-dev librsvg2-bin fonts-dejavu-core googletest libgtest-dev libgmock-dev \
           libbenchmark-dev xvfb xdotool imagemagick xauth python3

# The browser build: Debian's emscripten, the libraries from Debian's source packages (built once
# into $(WEB)/deps), a headless Chromium for its test.
WEB          ?= build-web
PORT         ?= 8080
WEB_PACKAGES = emscripten chromium chromium-driver python3 dpkg-dev cmake make librsvg2-bin \
               fonts-dejavu-core imagemagick fonttools

# The fuzz targets need clang and its libFuzzer (Debian's clang 14); the main build stays gcc.
FUZZ_PACKAGES = clang-14 libclang-rt-14-dev
FUZZ_BUILD    ?= $(BUILD)-fuzz
FUZZ_TARGETS   = store driver replay
# How long `make fuzz` runs each target; `make test` runs each for a few seconds.
FUZZ_SECONDS  ?= 60

.PHONY: play test test-asan deps fuzz-deps build fuzz-build fuzz bench clean format format-check check-levels web web-deps \
        serve-web test-web

play: build
	@$(BUILD)/app/skyhop $(ARGS)

test: build fuzz-build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The whole suite again under AddressSanitizer (leaks included) and UndefinedBehaviorSanitizer.
test-asan: deps
	cmake -S . -B $(BUILD)-asan $(CMAKE_ARGS) -DSKYHOP_SANITIZE=ON >/dev/null
	cmake --build $(BUILD)-asan -j $(JOBS)
	cd $(BUILD)-asan && ctest --output-on-failure -j $(JOBS)

# The level fairness check: SEEDS levels of each rule set grown to height 2000, every gap the
# keyboard cannot cross listed (the player keeps still for 0.35 s from the start), and coins or
# power-ups inside a deadly box counted; the last line "N levels checked, M unclimbable, K coins ...".
SEEDS ?= 10000
check-levels: build
	$(BUILD)/tools/levelcheck/levelcheck --seeds $(SEEDS) --height 2000 --threads $(JOBS)

# Every benchmark, then one table of their figures (bench/report). The windowed run lasts
# WINDOW_SECONDS (600 for the full ten minutes).
WINDOW_SECONDS ?= 60
bench: build
	@: > $(BUILD)/bench/results.txt
	@for b in $(BUILD)/bench/bench_*; do \
	  [ -x "$$b" ] && WINDOW_SECONDS=$(WINDOW_SECONDS) "$$b" 2>&1 | tee -a $(BUILD)/bench/results.txt; \
	done; true
	@bench/report/report.sh $(BUILD)/bench/results.txt

build: deps
	cmake -S . -B $(BUILD) $(CMAKE_ARGS) -DSKYHOP_FUZZ_BUILD=$(abspath $(FUZZ_BUILD)) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

# The libFuzzer programs, built by clang with AddressSanitizer and UndefinedBehaviorSanitizer: every
# library is instrumented, only the fuzz targets are linked.
fuzz-build: deps fuzz-deps
	CC=clang-14 CXX=clang++-14 cmake -S . -B $(FUZZ_BUILD) $(CMAKE_ARGS) -DSKYHOP_FUZZ=ON -DSKYHOP_SANITIZE=ON \
	  -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link >/dev/null
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(addprefix fuzz_,$(FUZZ_TARGETS))

# Each target for FUZZ_SECONDS, growing its corpus in the fuzz build (the seeds in tests/fuzz/corpus stay).
fuzz: fuzz-build
	@for t in $(FUZZ_TARGETS); do \
	  tests/fuzz/run_fuzzer.sh $(FUZZ_BUILD)/tests/fuzz/fuzz_$$t $(FUZZ_SECONDS) tests/fuzz/corpus/$$t \
	    $(FUZZ_BUILD)/tests/fuzz/corpus-$$t || exit 1; \
	done

deps:
	@sh tools/install-deps.sh $(PACKAGES)

# The game for a phone's browser: $(WEB)/site/index.html and what it loads.
web: web-deps
	sh tools/web/build.sh $(WEB) $(JOBS) $(CMAKE_ARGS)

web-deps:
	@sh tools/install-deps.sh $(WEB_PACKAGES)

# Serves $(WEB)/site on 127.0.0.1:$(PORT) (PORT=0: any free port) with the headers it needs.
serve-web: web
	python3 tools/web/serve.py $(WEB)/site --port $(PORT)

# Headless Chromium at phone sizes, and the settings file across the two builds.
test-web: web build
	python3 tests/web/browser_test.py $(WEB)/site $(WEB)/test-web \
	  --store "$(WEB)/tests/web/store_roundtrip.js" "$(BUILD)/tests/web/store_roundtrip" tests/web/store_vectors.txt

fuzz-deps:
	@sh tools/install-deps.sh $(FUZZ_PACKAGES)

format:
	clang-format -i $$(git ls-files '*.h' '*.cpp')

# Fails, naming each file and line, where a tracked C++ file is off the project's format.
format-check:
	@sh tools/install-deps.sh clang-format
	clang-format --dry-run --Werror $$(git ls-files '*.h' '*.cpp')

clean:
	rm -rf $(BUILD) $(WEB)
