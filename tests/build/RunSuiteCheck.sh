#!/usr/bin/env bash
# Checks the suites' runner (tests/build/RunSuite.cpp) over a stand-in
# program: only a crash of the leak checker's tracer earns a second run (never
# a leak report or a plain failure), and the second run's status stands; the
# tests' environment given as "env NAME=value ..." reaches the program, its
# standard error comes out with its output, and a signal's end is a failure.
#   RunSuiteCheck.sh <run-suite> <scratch folder>
set -u
wrapper=$1 work=$2
rm -rf "$work"; mkdir -p "$work"
passed='[  PASSED  ] 3 tests.'
failed='[  FAILED  ] Alpha.One'
tracer=$'Tracer caught signal 11: addr=0x2bf8 pc=0x1 sp=0x2\n==1==LeakSanitizer has encountered a fatal error.'
leaks='==1==ERROR: LeakSanitizer: detected memory leaks'
faults=0
# case: <name> <printed> <status of the first run> <status of later runs> <runs wanted> <status wanted>
check() {
  local name=$1 printed=$2 first=$3 later=$4 runs_wanted=$5 status_wanted=$6
  printf '%s\n' "$printed" > "$work/printed"
  rm -f "$work/runs"
  cat > "$work/program" <<PROGRAM
#!/usr/bin/env bash
echo run >> "$work/runs"
cat "$work/printed"
[ \$(wc -l < "$work/runs") -eq 1 ] && exit $first
exit $later
PROGRAM
  chmod +x "$work/program"
  "$wrapper" "$work/program" > "$work/out" 2>&1
  local status=$? runs
  runs=$(wc -l < "$work/runs")
  if [ "$runs" -ne "$runs_wanted" ] || [ "$status" -ne "$status_wanted" ]; then
    echo "FAILED $name: $runs runs ending $status, wanted $runs_wanted ending $status_wanted"
    faults=$((faults + 1))
  fi
}
check "a pass"                          "$passed"                    0 0 1 0
check "the tracer's crash, then a pass" "$passed"$'\n'"$tracer"      1 0 2 0
check "the tracer's crash twice"        "$passed"$'\n'"$tracer"      1 1 2 1
check "a game process's crash failing a test, then a pass" "$failed"$'\n'"$tracer" 1 0 2 0
check "a test failing again after the crash" "$failed"$'\n'"$tracer" 1 1 2 1
check "a leak report"                   "$passed"$'\n'"$leaks"       1 0 1 1
check "a leak report and the crash"     "$tracer"$'\n'"$leaks"       1 0 1 1
check "a failed test"                   "$failed"                    1 0 1 1
check "a plain failure"                 "$passed"                    1 0 1 1
# case: <name> <output wanted> <status wanted> <command...>
check_run() {
  local name=$1 wanted=$2 status_wanted=$3
  shift 3
  local said status
  said=$("$wrapper" "$@" 2>/dev/null)
  status=$?
  if [ "$said" != "$wanted" ] || [ "$status" -ne "$status_wanted" ]; then
    echo "FAILED $name: printed '$said' ending $status, wanted '$wanted' ending $status_wanted"
    faults=$((faults + 1))
  fi
}
check_run "the environment given" "seen here" 0 env RUN_SUITE_A=seen RUN_SUITE_B=here sh -c 'echo "$RUN_SUITE_A $RUN_SUITE_B"'
check_run "standard error joined" $'out\nerr' 3 sh -c 'echo out; echo err >&2; exit 3'
check_run "ended by a signal" "" 137 sh -c 'kill -9 $$'
check_run "a program that is not there" "run-suite: cannot start $work/missing: No such file or directory" 127 "$work/missing"
[ "$faults" -eq 0 ] && echo "run-suite: every case as wanted"
exit "$faults"
