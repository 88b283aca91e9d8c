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
           libbenchmark-dev xvfb xdotool imagemagick xauth

.PHONY: play test test-asan deps build bench clean format check-levels

play: build
	@$(BUILD)/app/skyhop $(or $(ARGS),--scene 1)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The whole suite again under AddressSanitizer (leaks included) and UndefinedBehaviorSanitizer.
test-asan: deps
	cmake -S . -B $(BUILD)-asan $(CMAKE_ARGS) -DSKYHOP_SANITIZE=ON >/dev/null
	cmake --build $(BUILD)-asan -j $(JOBS)
	cd $(BUILD)-asan && ctest --output-on-failure -j $(JOBS)

# The level fairness check: SEEDS levels of each rule set grown to height 2000, every gap the
# keyboard cannot cross listed, the last line "N levels checked, M unclimbable".
SEEDS ?= 10000
check-levels: build
	$(BUILD)/tools/levelcheck/levelcheck --seeds $(SEEDS) --height 2000 --threads $(JOBS)

bench: build
	@for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done

build: deps
	cmake -S . -B $(BUILD) $(CMAKE_ARGS) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

deps:
	@sh tools/install-deps.sh $(PACKAGES)

format:
	clang-format -i $$(git ls-files '*.h' '*.cpp')

clean:
	rm -rf $(BUILD)
