"""A brain as a long-lived child process whose replies are timed.

A think is timed as the wall time from writing the command to reading the
reply line.  A think that runs past its limit gets the process killed; the
next ask starts a fresh one.
"""

from __future__ import annotations

import os
import select
import shlex
import subprocess
import time
from dataclasses import dataclass

START_S = 15.0
END_S = 2.0

OK, TIMEOUT, CRASH, ERROR = "ok", "timeout", "crash", "error"


@dataclass
class Answer:
    status: str        # OK, TIMEOUT, CRASH or ERROR (the reply began with ERROR)
    ms: float
    reply: str = ""

    def move(self) -> tuple[int, int] | None:
        """The reply as a cell, or None when it is not "x,y"."""
        parts = self.reply.split(",")
        if self.status != OK or len(parts) != 2:
            return None
        try:
            return int(parts[0]), int(parts[1])
        except ValueError:
            return None


class Brain:
    def __init__(self, command: str):
        self.argv = shlex.split(command)
        if not self.argv:
            raise ValueError("empty brain command")
        self.proc: subprocess.Popen | None = None
        self.buffer = b""
        self.spawned = 0

    def _spawn(self) -> None:
        self.proc = subprocess.Popen(self.argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, bufsize=0)
        self.buffer = b""
        self.spawned += 1
        answer = self._exchange(["START 20"], START_S)
        if answer.reply != "OK":
            self.kill()
            raise RuntimeError(f"{self.argv[0]}: {answer.status} {answer.reply!r} to START")

    def ask(self, lines: list[str], limit_s: float) -> Answer:
        """Send one command (its lines) and time the reply; starts the brain if needed."""
        if self.proc is None:
            self._spawn()
        return self._exchange(lines, limit_s)

    def _exchange(self, lines: list[str], limit_s: float) -> Answer:
        data = "".join(line + "\n" for line in lines).encode()
        started = time.perf_counter()
        deadline = started + limit_s
        try:
            self.proc.stdin.write(data)
        except OSError:
            return self._lost(CRASH, started)
        while True:
            line = self._read_line(deadline)
            if line is None:
                return self._lost(CRASH if self.proc and self.proc.poll() is not None
                                  else TIMEOUT, started)
            if not line.upper().startswith(("MESSAGE", "DEBUG")):
                break
        ms = (time.perf_counter() - started) * 1000
        if ms > limit_s * 1000:
            return self._lost(TIMEOUT, started)
        return Answer(ERROR if line.upper().startswith("ERROR") else OK, ms, line)

    def _read_line(self, deadline: float) -> str | None:
        fd = self.proc.stdout.fileno()
        while b"\n" not in self.buffer:
            left = deadline - time.perf_counter()
            if left <= 0 or not select.select([fd], [], [], left)[0]:
                return None
            chunk = os.read(fd, 65536)
            if not chunk:
                return None
            self.buffer += chunk
        line, self.buffer = self.buffer.split(b"\n", 1)
        return line.decode("utf-8", "replace").strip()

    def _lost(self, status: str, started: float) -> Answer:
        ms = (time.perf_counter() - started) * 1000
        self.kill()
        return Answer(status, ms)

    def kill(self) -> None:
        if self.proc is None:
            return
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait()
        self._close_pipes()

    def close(self) -> None:
        """END, then a kill if the brain does not exit in time."""
        if self.proc is None:
            return
        try:
            self.proc.stdin.write(b"END\n")
            self.proc.wait(END_S)
        except (OSError, subprocess.TimeoutExpired):
            self.proc.kill()
            self.proc.wait()
        self._close_pipes()

    def _close_pipes(self) -> None:
        for stream in (self.proc.stdin, self.proc.stdout):
            try:
                stream.close()
            except OSError:
                pass
        self.proc = None
