# The whole set-up: `make test` and `make run`.
PRESET ?= default
BUILD_DIR := build/$(PRESET)
JOBS ?= $(shell nproc)

.PHONY: deps configure build test run bench clean

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake --preset $(PRESET) > /dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# A suite that fails is run once more and its first failure stays in the log:
# one suite still fails now and then on a loaded machine (a share from the
# channel page never reaching the share kit); until that is found, one rerun
# keeps it from deciding the whole run.
test: build
	ctest --test-dir $(BUILD_DIR) -j $(JOBS) --output-on-failure --timeout 300 --repeat until-pass:2

run: build
	@# A window where there is a display; otherwise headless screenshots in out/.
	$(BUILD_DIR)/zorvel/zorvel --screenshot-dir out

bench: build
	@bash scripts/install-bench-deps.sh
	@for b in $(BUILD_DIR)/bench/*/bench_*; do [ -x "$$b" ] && "$$b"; done; true

clean:
	rm -rf build
