#!/usr/bin/env bash
# scripts/install-deps.sh while another install holds the package manager's
# locks (as the automatic updates of a freshly booted desktop do): it says
# that it waits, calls apt-get only once the lock is free, gives up after
# its bound, and tries again when another install took a lock between its
# look and apt-get's. The lock files lie under a root of the test's own
# (VESK_PACKAGE_ROOT), held with fcntl locks as apt and dpkg hold them;
# apt-get, dpkg-query and sudo are stand-ins that log what they were asked.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
holders=()
trap 'for p in "${holders[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/root/var/lib/dpkg" "$work/root/var/lib/apt/lists" "$work/root/var/cache/apt/archives"
for lock in var/lib/dpkg/lock-frontend var/lib/dpkg/lock var/lib/apt/lists/lock var/cache/apt/archives/lock; do
  : >"$work/root/$lock"
done
if ! command -v python3 >/dev/null; then
  echo "python3 (a package of the test suite) is needed to hold a lock"
  exit 1
fi

# Holds a lock file of the test's root until release() (or for the given
# seconds); the time it let go goes to $work/released. Returns once the lock
# is held.
hold() {  # lock file (under the root)[, seconds]
  rm -f "$work/held" "$work/release" "$work/released"
  python3 - "$work/root/$1" "${2:-600}" "$work" <<'PYTHON' &
import fcntl, os, sys, time
fd = os.open(sys.argv[1], os.O_RDWR)
fcntl.lockf(fd, fcntl.LOCK_EX)
open(sys.argv[3] + "/held", "w").close()
end = time.time() + float(sys.argv[2])
while time.time() < end and not os.path.exists(sys.argv[3] + "/release"):
    time.sleep(0.05)
with open(sys.argv[3] + "/released", "w") as f:
    f.write("%.3f\n" % time.time())
PYTHON
  holders+=($!)
  until [[ -e "$work/held" ]]; do sleep 0.05; done
}
release() {
  touch "$work/release"
  wait "${holders[-1]}" 2>/dev/null || true
}

# Every package missing; sudo runs its command; apt-get logs its time and
# arguments and succeeds, unless the test asks it to fail once for a lock
# that another install took just before it (held for five seconds).
cat >"$work/bin/dpkg-query" <<'EOF'
#!/usr/bin/env bash
exit 1
EOF
cat >"$work/bin/sudo" <<'EOF'
#!/usr/bin/env bash
exec "$@"
EOF
cat >"$work/bin/apt-get" <<EOF
#!/usr/bin/env bash
echo "\$(date +%s.%N) \$*" >>"$work/apt-get.log"
if [[ -e "$work/fail-once" ]]; then
  rm "$work/fail-once"
  python3 - "$work/root/var/lib/apt/lists/lock" "$work/held-late" <<'PYTHON' &
import fcntl, os, sys, time
fd = os.open(sys.argv[1], os.O_RDWR)
fcntl.lockf(fd, fcntl.LOCK_EX)
open(sys.argv[2], "w").close()
time.sleep(5)
PYTHON
  until [[ -e "$work/held-late" ]]; do sleep 0.05; done
  echo "E: Could not get lock $work/root/var/lib/apt/lists/lock" >&2
  exit 100
fi
exit 0
EOF
chmod +x "$work/bin/"*

status=0
fail() {
  echo "FAILED $1"
  echo "--- output:"; cat "$work/out"
  echo "--- apt-get calls:"; cat "$work/apt-get.log" 2>/dev/null || true
  status=1
}
run() {  # expected exit status, lock wait in seconds[, "release" once the wait is announced]
  rm -f "$work/apt-get.log" "$work/out"
  local code=0 pid
  PATH="$work/bin:$PATH" VESK_PACKAGE_ROOT="$work/root" VESK_LOCK_WAIT="$2" \
    bash "$root/scripts/install-deps.sh" >"$work/out" 2>&1 &
  pid=$!
  if [[ ${3:-} == release ]]; then
    # However slowly the script gets there (a loaded machine), the lock
    # goes only once it said that it waits.
    until grep -q '^Waiting for another install' "$work/out" 2>/dev/null || ! kill -0 $pid 2>/dev/null; do
      sleep 0.05
    done
    release
  fi
  wait $pid || code=$?
  if [[ $code -ne $1 ]]; then fail "exit status $code, expected $1"; fi
}
calls() { if [[ -e "$work/apt-get.log" ]]; then wc -l <"$work/apt-get.log"; else echo 0; fi; }
first_call() { head -n 1 "$work/apt-get.log" | cut -d' ' -f1; }

# Nothing held: apt-get at once, told how long it may wait for dpkg's lock.
run 0 600
if grep -q 'Waiting' "$work/out"; then fail "free locks: a wait was announced"; fi
if [[ $(calls) -ne 2 ]]; then fail "free locks: $(calls) apt-get calls, expected update and install"; fi
if ! grep -q -- '-o DPkg::Lock::Timeout=[0-9]* install -y' "$work/apt-get.log"; then
  fail "free locks: the install does not wait for dpkg's lock itself"
fi

# Each lock held: a line says why it waits, and apt-get runs only after the
# lock went.
for lock in var/lib/apt/lists/lock var/lib/dpkg/lock-frontend var/lib/dpkg/lock var/cache/apt/archives/lock; do
  hold "$lock"
  run 0 600 release
  if ! grep -q "^Waiting for another install to finish: $work/root/$lock is held by process [0-9]* (python" "$work/out"; then
    fail "$lock held: no line saying that it waits and for what"
  fi
  if [[ $(calls) -ne 2 ]]; then
    fail "$lock held: $(calls) apt-get calls, expected 2"
  elif ! awk -v a="$(first_call)" -v r="$(cat "$work/released")" 'BEGIN { exit !(a >= r) }'; then
    fail "$lock held: apt-get ran at $(first_call), before the lock went at $(cat "$work/released")"
  fi
done

# Held past the bound: no apt-get, an error that says what to do.
hold var/lib/dpkg/lock-frontend
run 1 3
if [[ $(calls) -ne 0 ]]; then fail "held past the bound: apt-get ran"; fi
if ! grep -q 'Run this again once it has finished' "$work/out"; then fail "held past the bound: no advice"; fi
release

# Another install takes the lists' lock just as apt-get starts: apt-get
# fails, the script waits for that install and runs apt-get again.
touch "$work/fail-once"
run 0 600
if [[ $(calls) -ne 3 ]]; then fail "lock taken meanwhile: $(calls) apt-get calls, expected the failed update, update and install"; fi
if ! grep -q '^Waiting for another install to finish' "$work/out"; then fail "lock taken meanwhile: no wait announced"; fi

exit $status
