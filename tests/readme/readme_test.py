#!/usr/bin/env python3
"""Every shell example of the README, run in order as a reader would run it.

The examples are the fenced blocks that start with `build/src/talo`, `make`,
`talo` (or `$ ` and one of those), or a prompt of a keyboard session. They run
in a scratch folder where build/src/talo, build/sim/talo-sim and examples/ are
this build's and the source's, with talo on PATH, against a talo-sim of the
test's own: the README's example manager (array-mgr.example.com) and its
loopback addresses are mapped to private ones, its example credentials to
the simulator's. A block marked `<!-- readme-test: skip: WHY -->` is not run
and is listed. A command fails the test when it exits non-zero or prints an
error, unless the README shows its output, which must then appear in what it
printed. Exit 0 when every example ran clean, 1 otherwise."""

import argparse
import os
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time

ADDRESSES = {"array-mgr.example.com": "127.1.0.61", "array-mgr": "127.1.0.61",
             "127.0.0.2": "127.1.0.62", "127.0.0.1": "127.1.0.63"}
CREDENTIALS = {"PASSWORD=secret": "PASSWORD=password", "TALO_PASSWORD=secret": "TALO_PASSWORD=password", "USERNAME=ops": "USERNAME=administrator",
               " ops s3cret": " administrator password"}
STARTS = ("build/src/talo", "build/sim/talo-sim", "talo", "make", "cp ", "mkdir ", "echo ")
PROMPT = re.compile(r"^[A-Za-z ]+> ")


def mapped(text):
    for old, new in list(CREDENTIALS.items()) + sorted(ADDRESSES.items(), key=lambda kv: -len(kv[0])):
        text = text.replace(old, new)
    return text


def blocks(readme):
    """(line number, skip reason or None, lines) of each fenced block."""
    lines = open(readme).read().split("\n")
    out, skip, i = [], None, 0
    while i < len(lines):
        marker = re.match(r"\s*<!-- readme-test: skip: (.*) -->", lines[i])
        if marker:
            skip = marker.group(1)
        elif lines[i].strip().startswith("```"):
            start, body = i + 1, []
            i += 1
            while i < len(lines) and not lines[i].strip().startswith("```"):
                body.append(lines[i])
                i += 1
            out.append((start, skip, body))
            skip = None
        elif lines[i].strip():
            skip = None if not lines[i].strip().startswith("<!--") else skip
        i += 1
    return out


def commands_of(body):
    """The block as steps: ("shell", command, shown output) or ("keyboard", lines)."""
    text = [l.strip() for l in body]
    text = [l for l in text if l]
    if not text:
        return []
    steps = []
    if text[0].startswith("$ "):
        i = 0
        while i < len(text):
            if not text[i].startswith("$ "):
                i += 1
                continue
            command = text[i][2:]
            while command.endswith("\\") and i + 1 < len(text):
                i += 1
                command = command[:-1] + " " + text[i]
            shown = []
            while i + 1 < len(text) and not text[i + 1].startswith("$ "):
                i += 1
                shown.append(text[i])
            steps.append(("shell", command, shown))
            i += 1
        return steps
    if PROMPT.match(text[0]) or (text[0] in ("build/src/talo", "talo") and len(text) > 1 and PROMPT.match(text[1])):
        typed = [PROMPT.sub("", l, count=1) for l in text if PROMPT.match(l)]
        return [("keyboard", typed)]
    if not text[0].startswith(STARTS):
        return []
    i = 0
    while i < len(text):
        command = text[i]
        while command.endswith("\\") and i + 1 < len(text):
            i += 1
            command = command[:-1] + " " + text[i]
        steps.append(("shell", command, []))
        i += 1
    return steps


class Reader:
    def __init__(self, args, scratch):
        self.args, self.scratch = args, scratch
        self.servers, self.failures, self.ran, self.session = [], 0, 0, []
        self.env = dict(os.environ, HOME=scratch, PATH=os.path.join(scratch, "bin") + ":" + os.environ["PATH"],
                        TALO_HISTORY=os.path.join(scratch, ".talo_history"), LC_ALL="C")
        self.env.pop("TALO_CREDENTIALS", None)
        self.env.pop("TALO_PASSWORD", None)

    def fail(self, where, command, why, output):
        self.failures += 1
        print("FAILED  README.md:%d: %s\n  %s\n%s" % (where, command, why, "\n".join("  | " + l for l in output.split("\n")[-25:])))

    def serve(self, where, command):
        words = shlex.split(command, comments=True)
        program = os.path.join(self.scratch, words[0]) if "/" in words[0] else shutil.which(words[0], path=self.env["PATH"])
        log = open(os.path.join(self.scratch, ".sim-%d.log" % len(self.servers)), "w+")
        proc = subprocess.Popen([program] + words[1:], cwd=self.scratch, env=self.env, stdout=log, stderr=subprocess.STDOUT)
        self.servers.append(proc)
        deadline = time.time() + 10
        while time.time() < deadline:
            log.seek(0)
            if "ready" in log.read():
                return True
            if proc.poll() is not None:
                break
            time.sleep(0.05)
        log.seek(0)
        self.fail(where, command, "the simulator did not start", log.read())
        return False

    def run(self, where, step):
        self.ran += 1
        if step[0] == "keyboard":
            # A block of prompts goes on with the session of the block before.
            if step[1] and not step[1][0].upper().startswith("SELECT MANAGER"):
                typed = self.session + step[1]
            else:
                typed = step[1]
            self.session = typed
            # The reader ends the session with EXIT.
            command = os.path.join(self.scratch, "build/src/talo")
            stdin = "\n".join(mapped(l) for l in typed + ["EXIT"]) + "\n"
            shown = []
            proc = subprocess.run([command], input=stdin, cwd=self.scratch, env=self.env, capture_output=True,
                                  text=True, errors="replace", timeout=120)
            label = "(at the keyboard) " + " / ".join(step[1])
        else:
            command, shown = mapped(step[1]), step[2]
            exported = re.match(r"export (\w+)=(\S*)", command)
            if exported:
                # What a reader's later commands in the same shell would see.
                self.env[exported.group(1)] = exported.group(2)
                return
            if re.match(r"(build/sim/)?talo-sim\b", command):
                self.serve(where, command)
                return
            proc = subprocess.run(["bash", "-o", "pipefail", "-c", command], cwd=self.scratch, env=self.env,
                                  capture_output=True, text=True, errors="replace", timeout=300, stdin=subprocess.DEVNULL)
            label = step[1]
        output = proc.stdout + proc.stderr
        if shown:
            missing = [l for l in shown if mapped(l).strip() not in output]
            if missing:
                self.fail(where, label, "the README shows %r; it was not printed" % missing[0], output)
            return
        if proc.returncode != 0:
            self.fail(where, label, "exit status %d" % proc.returncode, output)
        elif re.search(r"^(Error|talo: )", output, re.M) or "Internal error" in output:
            self.fail(where, label, "an error was printed", output)

    def stop(self):
        for proc in self.servers:
            proc.send_signal(signal.SIGTERM)
            try:
                proc.wait(5)
            except subprocess.TimeoutExpired:
                proc.kill()


def main():
    parser = argparse.ArgumentParser()
    for name in ("readme", "source", "talo", "sim"):
        parser.add_argument("--" + name, required=True)
    args = parser.parse_args()
    scratch = tempfile.mkdtemp(prefix="talo-readme-")
    try:
        for folder in ("build/src", "build/sim", "bin"):
            os.makedirs(os.path.join(scratch, folder))
        for link, target in (("build/src/talo", args.talo), ("build/sim/talo-sim", args.sim),
                             ("bin/talo", args.talo), ("bin/talo-sim", args.sim),
                             ("examples", os.path.join(args.source, "examples"))):
            os.symlink(os.path.abspath(target), os.path.join(scratch, link))
        reader = Reader(args, scratch)
        if not reader.serve(0, "talo-sim --address %s" % ADDRESSES["array-mgr.example.com"]):
            return 1
        skipped = []
        for where, skip, body in blocks(args.readme):
            steps = commands_of(body)
            if not steps:
                continue
            if skip:
                skipped.append("README.md:%d: %s" % (where, skip))
                continue
            for step in steps:
                reader.run(where, step)
        reader.stop()
        for s in skipped:
            print("skipped " + s)
        print("%d passed, %d failed, %d skipped" % (reader.ran - reader.failures, reader.failures, len(skipped)))
        return 1 if reader.failures else 0
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
