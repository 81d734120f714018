# Thin front over CMake. 64-bit programs go to build/, 32-bit ones to build32/.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
PREFIX ?= /usr/local

.PHONY: all build build32 run test test64 test32 install clean help

all: build

help:
	@echo "make          build the 64-bit programs into build/"
	@echo "make build32  build the 32-bit programs into build32/"
	@echo "make run      start vexol at the console with the shipped book"
	@echo "make test     build both and run every test (installs missing tools when root)"
	@echo "make install  install vexol, its book and its manual page under PREFIX (now $(PREFIX))"
	@echo "make CMAKE_FLAGS=-DVEXOL_NATIVE=ON   tune the build for this machine's processor (not portable)"

build:
	@cmake -S . -B build -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS) >/dev/null
	@cmake --build build -j $(JOBS)

build32:
	@cmake -S . -B build32 -DCMAKE_BUILD_TYPE=Release -DVEXOL_M32=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build build32 -j $(JOBS)

# The engine reads book.txt from its working folder: the repository root.
run: build
	@./build/vexol

test:
	@sh tools/setup-toolchain.sh
	@$(MAKE) --no-print-directory test64
	@if sh tools/setup-toolchain.sh --check-m32; then \
	  $(MAKE) --no-print-directory test32; \
	else \
	  echo "32-bit suite skipped: install Debian's g++-multilib (apt-get install g++-multilib) to run it."; \
	  if [ -n "$$CI" ]; then echo "CI needs the 32-bit suite"; exit 1; fi; \
	fi
	@if ! command -v xboard >/dev/null 2>&1 && [ ! -x /usr/games/xboard ] || ! command -v xvfb-run >/dev/null 2>&1; then \
	  echo "xboard match test skipped: install Debian's xboard and xvfb (apt-get install xboard xvfb) to run it."; \
	fi
	@$(MAKE) --no-print-directory sanitize

test64: build
	@echo "== 64-bit suite (build/) =="
	@cd build && ctest --output-on-failure -j $(JOBS)

test32: build32
	@echo "== 32-bit suite (build32/) =="
	@cd build32 && ctest --output-on-failure -j $(JOBS)

# vexol into $(PREFIX)/bin, book.txt into $(PREFIX)/share/vexol, vexol.6 into
# $(PREFIX)/share/man/man6; DESTDIR stages the whole tree elsewhere.
install: build
	@DESTDIR="$(DESTDIR)" cmake --install build --prefix "$(PREFIX)"

clean:
	rm -rf build build32

# ---- Hardening: sanitizer suite, valgrind session, fuzzing, soak runs ----
# make sanitize  build-asan/ (AddressSanitizer + UndefinedBehaviorSanitizer,
#                _GLIBCXX_ASSERTIONS): the whole suite (its perft suite checking
#                the position after every make and undo), the scripted session
#                and end of input in every state; any report fails
# make memcheck  valgrind memcheck of the scripted session (build/vexol)
# make fuzz      build-fuzz/ (clang++, libFuzzer): every target for FUZZ_SECONDS,
#                FUZZ_JOBS (6: all) at a time; new inputs in build-fuzz/corpus/
# make soak      the soak runs over pipes (build/vexol); SOAK_ARGS="--games 500" and
#                the like for longer runs
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 6
SOAK_ARGS ?=
SANITIZER_LOGS = $(CURDIR)/build-asan/sanitizer-reports

.PHONY: sanitize memcheck fuzz fuzz-build soak

sanitize:
	@echo "== sanitizer suite (build-asan/) =="
	@cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Release -DVEXOL_SANITIZE=ON >/dev/null
	@cmake --build build-asan -j $(JOBS)
	@rm -rf $(SANITIZER_LOGS) && mkdir -p $(SANITIZER_LOGS)
	@export ASAN_OPTIONS=log_path=$(SANITIZER_LOGS)/asan:detect_leaks=1 \
	  UBSAN_OPTIONS=log_path=$(SANITIZER_LOGS)/ubsan:print_stacktrace=1; \
	  (cd build-asan && ctest --output-on-failure -j $(JOBS)) && \
	  build-asan/vexol-soak session eof; status=$$?; \
	  if ls $(SANITIZER_LOGS)/* >/dev/null 2>&1; then cat $(SANITIZER_LOGS)/*; echo "sanitizer reports above"; exit 1; fi; \
	  exit $$status

memcheck: build
	@sh tests/soak/memcheck.sh build/vexol

fuzz-build:
	@command -v clang++ >/dev/null 2>&1 || { echo "make fuzz needs clang: apt-get install clang libclang-rt-14-dev"; exit 1; }
	@cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DVEXOL_FUZZ=ON -DBUILD_TESTING=OFF \
	  -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target fuzz_targets

fuzz: fuzz-build
	@sh tests/fuzz/run.sh build-fuzz $(FUZZ_SECONDS) $(FUZZ_JOBS)

soak: build
	@./build/vexol-soak $(SOAK_ARGS)
