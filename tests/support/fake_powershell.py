#!/usr/bin/python3
"""Stands in for powershell.exe in the host's unit tests.

Records how it was started in $FAKE_POWERSHELL_DIR (arguments, standard input, the
decoded -EncodedCommand), then does what the files the test left there say: "hang" makes
it start a grandchild and never end; otherwise it waits the milliseconds in "delay" (if
any, noting "start PID" and "end PID" in "events"), writes "stderr", then "stdout", and
exits with the code in "exit" (0 when absent), after closing both streams and waiting the
milliseconds in "linger" if there are any. Several may run at once.
"""
import base64
import os
import subprocess
import sys
import time

folder = os.environ["FAKE_POWERSHELL_DIR"]


def path(name):
    return os.path.join(folder, name)


def record(name, data):
    part = "%s.%d.part" % (path(name), os.getpid())
    with open(part, "wb") as out:
        out.write(data)
    os.replace(part, path(name))


def note(event):
    # One short append each: lines of runs at once never mix.
    with open(path("events"), "a") as out:
        out.write("%s %d\n" % (event, os.getpid()))


def given(name):
    try:
        with open(path(name), "rb") as source:
            return source.read()
    except FileNotFoundError:
        return b""


args = sys.argv[1:]
record("argv", "\n".join(args).encode())
record("stdin", os.path.realpath("/proc/self/fd/0").encode())
if len(args) == 7 and args[5] == "-EncodedCommand":
    try:
        # Strict on both layers: bad padding or a lone surrogate is an error.
        script = base64.b64decode(args[6], validate=True).decode("utf-16-le")
    except ValueError as error:
        sys.stderr.write("bad encoded command: %s\n" % error)
        sys.exit(3)
    record("script", script.encode("utf-8"))

if os.path.exists(path("hang")):
    grandchild = subprocess.Popen(["/bin/sleep", "600"])
    record("pids", ("%d %d %d" % (os.getpid(), os.getpgrp(), grandchild.pid)).encode())
    while True:
        time.sleep(60)

delay = given("delay")
if delay:
    note("start")
    time.sleep(int(delay) / 1000)
    note("end")

sys.stderr.buffer.write(given("stderr"))
sys.stderr.flush()
sys.stdout.buffer.write(given("stdout"))
sys.stdout.flush()
code = given("exit")
code = int(code) if code else 0
linger = given("linger")
if linger:
    os.close(1)
    os.close(2)
    time.sleep(int(linger) / 1000)
    os._exit(code)
sys.exit(code)
