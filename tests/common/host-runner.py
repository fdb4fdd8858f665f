#!/usr/bin/python3
"""Runs programs of the build machine for the tests of the Windows build.

Under Wine a Windows program can start a Linux program but can neither wait for it nor read what it
prints, so the tests (tests/common/HostProcess) ask this runner instead, through a spool folder:

  ID.request  {"argv": [...], "background": false, "timeout": seconds}
              run to the end: ID.out (standard output), then ID.code (the exit status; -1 when it
              could not run or timed out)
  ID.request  {"argv": [...], "background": true}
              start it: ID.line holds the first line it prints; ID.stop (made by the test) closes
              its standard input and ends it: then ID.stopped

Usage: host-runner.py start SPOOL | stop SPOOL (the test scripts' fixture).
"""
import json
import os
import signal
import subprocess
import sys
import threading
import time


def write(path, data):
    with open(path + ".part", "wb") as f:
        f.write(data)
    os.rename(path + ".part", path)


def run(spool, rid, request):
    base = os.path.join(spool, rid)
    try:
        if request.get("background"):
            p = subprocess.Popen(request["argv"], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
            write(base + ".line", p.stdout.readline())
            while not os.path.exists(base + ".stop"):
                time.sleep(0.05)
            p.stdin.close()
            try:
                p.wait(10)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()
            write(base + ".stopped", b"")
        else:
            r = subprocess.run(request["argv"], stdin=subprocess.DEVNULL, capture_output=True,
                               timeout=request.get("timeout", 120))
            write(base + ".out", r.stdout)
            write(base + ".code", str(r.returncode).encode())
    except Exception as e:  # the test reads the failure, not the runner's log
        write(base + ".out", str(e).encode())
        write(base + ".code", b"-1")


def serve(spool):
    seen = set()
    while not os.path.exists(os.path.join(spool, "quit")):
        for name in os.listdir(spool):
            if name.endswith(".request") and name not in seen:
                seen.add(name)
                with open(os.path.join(spool, name), encoding="utf-8") as f:
                    request = json.load(f)
                threading.Thread(target=run, args=(spool, name[:-len(".request")], request), daemon=True).start()
        time.sleep(0.02)


def main():
    action, spool = sys.argv[1], sys.argv[2]
    pidfile = os.path.join(spool, "runner.pid")
    if action == "start":
        os.makedirs(spool, exist_ok=True)
        if os.fork() == 0:
            os.setsid()
            null = os.open(os.devnull, os.O_RDWR)
            for fd in (0, 1, 2):
                os.dup2(null, fd)
            write(pidfile, str(os.getpid()).encode())
            serve(spool)
            os._exit(0)
        for _ in range(100):
            if os.path.exists(pidfile):
                return
            time.sleep(0.05)
        sys.exit("the runner did not start")
    elif action == "stop":
        if os.path.exists(pidfile):
            with open(pidfile) as f:
                pid = int(f.read())
            try:
                os.kill(pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        subprocess.run(["rm", "-rf", spool])


if __name__ == "__main__":
    main()
