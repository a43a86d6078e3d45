#!/usr/bin/env python3
"""Runs one shard of a GoogleTest program as one CTest test.

    run_gtest_shard.py --shard INDEX/COUNT --case-timeout SECONDS -- PROGRAM [ARGS...]

The program runs the cases of its shard (GoogleTest's own sharding: case i
belongs to shard i % COUNT) in one process, so the suite pays for one
process start per shard instead of one per case. The output goes through
unchanged. A case that runs longer than the case timeout is killed, and a
case that ends the process (a crash, a sanitizer report, exit()) is reported
by name; either way the program is started again on the cases of the shard
that have not run yet, so one broken case hides no other. At the end a
summary names every failed case ("vesk-test: FAILED Suite.Case ..."), and the
exit status is non-zero when a case failed or the program reported an error
after its last case (LeakSanitizer's leak report, for instance).

GTEST_FILTER in the environment narrows every shard as usual.

With --own-display, when the suite runs under X (DISPLAY set) and Xvfb is
installed, the shard gets a virtual display of its own (VESK_TEST_SCREEN,
1920x1200x24 unless set) with openbox on it when openbox is installed:
window tests of shards running side by side would otherwise stack their
windows over each other's and take each other's keyboard focus, and a case
that compares the screen's pixels or types into a cell would see another
program's window.
"""

import argparse
import os
import queue
import shutil
import re
import signal
import subprocess
import sys
import tempfile
import threading
import time

RUN = re.compile(r"^\[ RUN      \] (\S+)")
END = re.compile(r"^\[ +(OK|FAILED|SKIPPED) +\] ([^\s,]+)")

child = None
display_processes = []   # the shard's own X server and window manager


def stop_display():
    for process in reversed(display_processes):
        if process.poll() is None:
            process.kill()
            process.wait()
    display_processes.clear()


def stop_child(*_):
    if child is not None and child.poll() is None:
        try:
            os.killpg(child.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    stop_display()
    sys.exit(1)


def start_display(env):
    """A virtual display (and window manager) for this shard alone; sets
    DISPLAY in env. Leaves env as it is when there is none to start."""
    xvfb = shutil.which("Xvfb")
    if not env.get("DISPLAY") or not xvfb:
        return
    read, write = os.pipe()
    # A desktop as wide as the engineers' own: the window tests lay the
    # main window out 1600 pixels wide, which a narrower screen's window
    # manager would not allow.
    screen = env.get("VESK_TEST_SCREEN", "1920x1200x24")
    # -noreset: the server would otherwise start over whenever its last
    # client leaves (the probe below before the window manager came, or the
    # test program between two runs), dropping the manager's connection.
    server = subprocess.Popen([xvfb, "-displayfd", str(write), "-screen", "0", screen, "-nolisten", "tcp",
                               "-noreset"],
                              pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    display_processes.append(server)
    number = b""
    with os.fdopen(read, "rb") as pipe:
        while not number.endswith(b"\n"):
            chunk = pipe.read(1)
            if not chunk:
                break
            number += chunk
    if not number.strip():
        stop_display()
        raise SystemExit("vesk-test: ERROR the shard's virtual display did not start")
    env["DISPLAY"] = ":" + number.decode().strip()
    openbox = shutil.which("openbox")
    if openbox:
        start_window_manager(openbox, env)


def start_window_manager(openbox, env):
    """Starts the window manager on the shard's display and waits until it
    runs. A manager that ends at its start is started again, twice at most."""
    xprop = shutil.which("xprop")
    for _ in range(3):
        # What the manager says goes to a file read only when it fails to start.
        manager_log = tempfile.TemporaryFile()
        manager = subprocess.Popen([openbox, "--sm-disable"], env=env, stdout=subprocess.DEVNULL, stderr=manager_log)
        display_processes.append(manager)
        if not xprop:
            time.sleep(0.5)
            return
        # Windows mapped before the manager runs are not framed by it. On a
        # busy machine (eight shards starting their displays at once on two
        # cores) the manager can take many seconds to start: the wait is by
        # the clock, not by a number of probes. A shard's cases that need the
        # manager fail without it: wait long (the cases' own timeouts start
        # after this), and say how long it took when that was long, so that a
        # slow start is seen in the log.
        began = time.monotonic()
        deadline = began + 300
        while time.monotonic() < deadline:
            probe = subprocess.run([xprop, "-root", "_NET_SUPPORTING_WM_CHECK"], env=env, stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL, text=True, check=False)
            if "window id" in probe.stdout:
                waited = time.monotonic() - began
                if waited > 10:
                    print("vesk-test: note: the shard's window manager took %.0f s to start" % waited, flush=True)
                return
            if manager.poll() is not None:
                break
            time.sleep(0.05)
        else:
            print("vesk-test: note: the shard's window manager did not start within 300 s", flush=True)
            return
        manager_log.seek(0)
        print("vesk-test: note: the shard's window manager ended at its start (exit %d): %s"
              % (manager.returncode, manager_log.read().decode(errors="replace").strip()), flush=True)
    print("vesk-test: note: the shard runs without a window manager", flush=True)


def list_cases(program, args, env, index, count):
    """The shard's cases in running order: GoogleTest lists the cases that
    match the filter, and case i of those that will run (not disabled) goes
    to shard i % count."""
    out = subprocess.run([program, *args, "--gtest_list_tests"], env=env, stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL, text=True, errors="replace", check=False).stdout
    cases, suite = [], None
    for line in out.splitlines():
        if not line.strip() or line.startswith("Running main()"):
            continue
        if not line.startswith(" "):
            suite = line.split("#")[0].strip()
        elif suite:
            case = line.split("#")[0].strip()
            disabled = (suite.startswith("DISABLED_") or "/DISABLED_" in suite
                        or case.startswith("DISABLED_"))
            if not disabled:
                cases.append(suite + case)
    return [case for i, case in enumerate(cases) if i % count == index]


def run_once(program, args, env, case_timeout, results):
    """Runs the program once. Returns (exit status, case cut short or None, why)."""
    global child
    child = subprocess.Popen([program, *args], env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                             stdin=subprocess.DEVNULL, start_new_session=True)
    lines = queue.Queue()

    def read():
        for raw in iter(child.stdout.readline, b""):
            lines.put(raw)
        lines.put(None)

    threading.Thread(target=read, daemon=True).start()
    current, started, failed, report_after_cases = None, None, 0, False
    while True:
        wait = None if current is None else max(0.0, started + case_timeout - time.monotonic())
        try:
            raw = lines.get(timeout=wait)
        except queue.Empty:
            os.killpg(child.pid, signal.SIGKILL)
            child.wait()
            return child.returncode, current, "timed out after %d s" % case_timeout
        if raw is None:
            break
        sys.stdout.buffer.write(raw)
        sys.stdout.buffer.flush()
        line = raw.decode("utf-8", "replace").rstrip("\r\n")
        match = RUN.match(line)
        if match:
            current, started = match.group(1), time.monotonic()
            continue
        match = END.match(line)
        if match and match.group(2) == current:
            results[current] = match.group(1)
            failed += match.group(1) == "FAILED"
            current = None
        elif current is None and "ERROR: " in line and "Sanitizer" in line:
            report_after_cases = True
    status = child.wait()
    if current is not None:
        why = "ended the program (exit status %d)" % status if status >= 0 else "killed by signal %d" % -status
        return status, current, why
    if report_after_cases:
        return status, None, "a sanitizer reported an error after the last case (see above)"
    if status != 0 and not failed:
        return status, None, "the program ended with exit status %d after its cases ran (see above)" % status
    return status, None, None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--shard", default="0/1")
    parser.add_argument("--case-timeout", type=float, default=300)
    parser.add_argument("--own-display", action="store_true")
    parser.add_argument("program")
    parser.add_argument("args", nargs=argparse.REMAINDER)
    options = parser.parse_args()
    signal.signal(signal.SIGTERM, stop_child)
    signal.signal(signal.SIGINT, stop_child)

    index, count = (int(part) for part in options.shard.split("/"))
    env = dict(os.environ)
    env.pop("GTEST_TOTAL_SHARDS", None)
    env.pop("GTEST_SHARD_INDEX", None)
    env.update(GTEST_COLOR="no", GTEST_BRIEF="0")  # the lines read here, plain
    if options.own_display:
        start_display(env)
    shard_env = dict(env)
    if count > 1:
        shard_env["GTEST_TOTAL_SHARDS"] = str(count)
        shard_env["GTEST_SHARD_INDEX"] = str(index)
    args = [arg for arg in options.args if arg != "--"]

    results = {}     # case -> OK, FAILED, SKIPPED or the reason it was cut short
    errors = []
    all_cases = None
    run_args, run_env = args, shard_env
    while True:
        status, case, why = run_once(options.program, run_args, run_env, options.case_timeout, results)
        if case is None:
            if why:
                errors.append(why)
            break
        results[case] = why
        print("\nvesk-test: %s %s; running the shard's remaining cases" % (case, why), flush=True)
        if all_cases is None:
            all_cases = list_cases(options.program, args, env, index, count)
        remaining = [name for name in all_cases if name not in results]
        if not remaining:
            break
        # The remaining cases by name, without sharding (which would split them again).
        run_env = env
        run_args = [arg for arg in args if not arg.startswith("--gtest_filter")]
        run_args.append("--gtest_filter=" + ":".join(remaining))

    # A case that skips itself checked nothing: it counts as failed.
    failed = [name for name, result in results.items() if result != "OK"]
    passed = sum(1 for result in results.values() if result == "OK")
    print("\nvesk-test: %s shard %d/%d: %d cases, %d passed, %d failed" %
          (os.path.basename(options.program), index, count, len(results), passed, len(failed)))
    for name in failed:
        reason = "" if results[name] == "FAILED" else " (%s)" % results[name]
        print("vesk-test: FAILED %s%s" % (name, reason))
    for error in errors:
        print("vesk-test: ERROR %s" % error)
    sys.stdout.flush()
    return 1 if failed or errors else 0


if __name__ == "__main__":
    try:
        status = main()
    finally:
        stop_display()
    sys.exit(status)
