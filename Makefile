# Two commands do everything on a fresh Debian 12 machine:
#   make run    installs what is missing, builds, and starts the program
#   make test   installs what is missing, builds, and runs every test
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all setup configure build run test format fuzz bench deb clean

all: build

setup:
	@scripts/setup

configure: setup
	@test -f $(BUILD)/build.ninja || cmake -S . -B $(BUILD) -G Ninja -DBUILD_TESTING=ON

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/src/zahlorix

test: build
	@scripts/run-tests $(BUILD)

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

bench: build
	@for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done; true

# The Debian package zahlorix_<version>_<arch>.deb, built by CPack into $(BUILD)/package.
deb: build
	@cd $(BUILD) && cpack -G DEB -B package
	@ls $(BUILD)/package/*.deb

# The libFuzzer targets of the file readers, built with clang in their own folder, each run
# for FUZZ_TIME seconds on its seeds and the corpus it grows.
FUZZ_BUILD ?= build-fuzz
FUZZ_TIME ?= 20
FUZZ_TARGETS = fuzz_dtaus fuzz_delimited fuzz_bundesbank fuzz_bankfile fuzz_returns

fuzz: setup
	@test -f $(FUZZ_BUILD)/build.ninja || CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja \
		-DZAHLORIX_FUZZ=ON -DBUILD_TESTING=OFF -DZAHLORIX_WERROR=OFF
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets
	@for t in $(FUZZ_TARGETS); do \
		mkdir -p $(FUZZ_BUILD)/corpus/$$t || exit 1; \
		echo "== $$t ($(FUZZ_TIME) s)"; \
		$(FUZZ_BUILD)/fuzz/$$t -max_total_time=$(FUZZ_TIME) -timeout=10 -rss_limit_mb=4096 \
			-artifact_prefix=$(FUZZ_BUILD)/ $(FUZZ_BUILD)/corpus/$$t fuzz/seeds/$$t || exit 1; \
	done

clean:
	rm -rf $(BUILD)
