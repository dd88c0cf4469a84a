# Two commands do everything on a fresh Debian 12 machine:
#   make run    installs what is missing, builds, and starts the program
#   make test   installs what is missing, builds, and runs every test
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all setup configure build run test format fuzz sanitize bench deb clean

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
# for FUZZ_TIME seconds on its seeds and the corpus it grows. Inputs may reach FUZZ_MAX_LEN
# bytes (a few KB would hide files of many records and ZIP files of several members); the
# XML and DTAUS readers get dictionaries of their formats. FUZZ_SEEDS_<target> names further
# seed folders, e.g. FUZZ_SEEDS_fuzz_access=../shared/data/mdb for real Access files.
FUZZ_BUILD ?= build-fuzz
FUZZ_TIME ?= 20
FUZZ_MAX_LEN ?= 65536
FUZZ_TARGETS ?= fuzz_dtaus fuzz_delimited fuzz_bundesbank fuzz_bankfile fuzz_returns fuzz_access fuzz_sqlitesource
FUZZ_DICT_fuzz_dtaus = fuzz/dicts/dtaus.dict
FUZZ_DICT_fuzz_returns = fuzz/dicts/xml.dict
FUZZ_MAX_LEN_fuzz_access = 300000

fuzz: setup
	@test -f $(FUZZ_BUILD)/build.ninja || CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja \
		-DZAHLORIX_FUZZ=ON -DBUILD_TESTING=OFF -DZAHLORIX_WERROR=OFF
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets
	@for t in $(FUZZ_TARGETS); do \
		mkdir -p $(FUZZ_BUILD)/corpus/$$t || exit 1; \
		echo "== $$t ($(FUZZ_TIME) s)"; \
		dict=""; case $$t in \
			fuzz_dtaus) dict="-dict=$(FUZZ_DICT_fuzz_dtaus)";; \
			fuzz_returns) dict="-dict=$(FUZZ_DICT_fuzz_returns)";; \
		esac; \
		len=$(FUZZ_MAX_LEN); extra=""; \
		[ $$t = fuzz_access ] && len=$(FUZZ_MAX_LEN_fuzz_access) && extra="$(FUZZ_SEEDS_fuzz_access)"; \
		$(FUZZ_BUILD)/fuzz/$$t -max_total_time=$(FUZZ_TIME) -timeout=10 -rss_limit_mb=4096 -max_len=$$len $$dict \
			-artifact_prefix=$(FUZZ_BUILD)/ $(FUZZ_BUILD)/corpus/$$t fuzz/seeds/$$t $$extra || exit 1; \
	done

# The core tests and the command-line tests built with the address and undefined-behaviour
# sanitizers (leaks included) in their own folder, and run there.
SANITIZE_BUILD ?= build-sanitize
SANITIZE_LABELS = ^(core|cli)$$

sanitize: setup
	@test -f $(SANITIZE_BUILD)/build.ninja || cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DBUILD_TESTING=ON \
		-DZAHLORIX_SANITIZE=ON
	@cd $(SANITIZE_BUILD) && cmake --build . -j $(JOBS) --target zahlorix-cli \
		$$(ctest -N -L '$(SANITIZE_LABELS)' | sed -n 's/^ *Test *#[0-9]*: *//p')
	@cd $(SANITIZE_BUILD) && QT_QPA_PLATFORM=offscreen \
		ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0 \
		UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp:print_suppressions=0 \
		ctest -L '$(SANITIZE_LABELS)' --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD)
