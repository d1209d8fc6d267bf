# Time limits of the shell harnesses on a busy machine (sourced). A harness states what a wait needs on a quiet
# machine; the limit is that times ZELMO_TEST_TIME_SCALE (default 3, as in support/test_time.h).

# The quiet machine's SECONDS scaled, in whole milliseconds.
scaled_ms() {
  awk -v s="$1" -v k="${ZELMO_TEST_TIME_SCALE:-}" 'BEGIN { if (k !~ /^[0-9]*\.?[0-9]+$/ || k + 0 <= 0) k = 3; printf "%d\n", s * k * 1000 + 0.5 }'
}

# wait_until SECONDS COMMAND [ARGS...]: runs COMMAND every tenth of a second until it succeeds (status 0) or the
# scaled SECONDS have passed (status 1).
wait_until() {
  local until=$(($(date +%s%3N) + $(scaled_ms "$1")))
  shift
  until "$@"; do
    [ "$(date +%s%3N)" -lt "$until" ] || return 1
    sleep 0.1
  done
}

# pause SECONDS: sleeps the scaled SECONDS, for a settling time that has no condition to wait for.
pause() {
  sleep "$(awk -v ms="$(scaled_ms "$1")" 'BEGIN { printf "%.3f\n", ms / 1000 }')"
}
