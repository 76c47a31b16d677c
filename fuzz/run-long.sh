#!/usr/bin/env bash
# The harnesses for longer, by hand: fuzz/run.sh with ten minutes each by
# default, four at once pinned to cores 4..7 (pick idle ones on a shared
# machine). The corpora grow in build-fuzz/fuzz/corpus/ from run to run.
#
#   fuzz/run-long.sh [SECONDS] [CPU...]
set -euo pipefail
seconds="${1:-600}"
shift || true
cpus="${*:-4 5 6 7}"
KV9_FUZZ_CPUS="$cpus" KV9_FUZZ_JOBS="${KV9_FUZZ_JOBS:-4}" exec "$(dirname "$0")/run.sh" "$seconds"
