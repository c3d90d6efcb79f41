BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
STAGE ?= $(abspath $(BUILD))/stage
JOBS ?= $(shell nproc)

.PHONY: all deps configure build test sanitize run install clean

all: build

deps:
	bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The whole suite, end-to-end tests included, built with AddressSanitizer and
# UndefinedBehaviorSanitizer in its own folder. Any report fails the test that caused it.
SANITIZE_ENV = ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	LSAN_OPTIONS=suppressions=$(abspath tests/lsan.supp):print_suppressions=0

sanitize: deps
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGRIM_SANITIZE=ON -DGRIM_BUILD_BENCH=OFF
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	$(SANITIZE_ENV) ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS)

# Stages the installed files, writes "Path" only where none is set, and starts the saver.
run: build
	bash scripts/install.sh $(BUILD) $(STAGE) --if-missing
	bash scripts/run-saver.sh $(STAGE)

install: build
	bash scripts/install.sh $(BUILD) $(or $(PREFIX),$(HOME)/.local)

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD)
