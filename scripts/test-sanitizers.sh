#!/usr/bin/env bash
# Builds the processor tests (state and fuzz tests included) and the three-band tests in Debug
# with AddressSanitizer and UndefinedBehaviorSanitizer, JUCE's assertions live, and runs them.
# Usage: scripts/test-sanitizers.sh [build-directory]   (default: build-sanitizers)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build_dir="${1:-$root/build-sanitizers}"

"$root/scripts/install-dependencies.sh"

cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZORVAPLEX_SANITIZERS=ON
cmake --build "$build_dir" --target zorvaplex_processor_tests zorvaplex_multiband_tests

cd "$build_dir"
export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# The instrumented Debug build restores a state about seventy times slower than Release.
export ZORVAPLEX_FUZZ_BLOBS="${ZORVAPLEX_FUZZ_BLOBS:-5000}"
ctest --output-on-failure -j "$(nproc)"
