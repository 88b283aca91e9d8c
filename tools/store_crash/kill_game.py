#!/usr/bin/env python3
"""Kills the real game with SIGKILL at random moments while it saves, ROUNDS times over one data
folder, and checks after each kill that the settings file is whole, holds one generation of the
keys, never goes back, and is what the next start reads. Prints the figures; exit 1 on any loss.

Usage: kill_game.py SKYHOP [ROUNDS] [SEED] [--copies 2]
  --copies 2: two copies of the game share the folder, each with keys of its own, both killed."""
import argparse
import os
import random
import re
import signal
import subprocess
import sys
import tempfile
import threading
import time


def parse(path):
    """The file's ints and floats by key, or None when there is no file; raises on damage."""
    try:
        with open(path, "rb") as f:
            text = f.read().decode("utf-8")
    except FileNotFoundError:
        return None
    lines = text.split("\n")
    if text and not text.endswith("\n") or not lines[-2].startswith("end "):
        raise ValueError("no end line")
    values = {}
    for line in lines[1:-2]:
        m = re.fullmatch(r'(int|float) "([^"]*)" (\S+)', line)
        if not m:
            raise ValueError(f"line {line!r}")
        values[m.group(2)] = float(m.group(3))
    return values


class Copy:
    """One game on the folder, fed set-int/set-float/frame commands as fast as it answers."""

    def __init__(self, exe, data, name):
        self.name = name
        self.proc = subprocess.Popen([exe, "--driver", "--data-dir", data], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, bufsize=1)
        self.ask("load 1")  # the run scene: the game plays while it saves
        self.start = self.ask(f'get-int "{name} gen"')
        self.thread = threading.Thread(target=self.feed, daemon=True)
        self.thread.start()

    def ask(self, line):
        self.proc.stdin.write(line + "\n")
        answer = self.proc.stdout.readline()
        m = re.search(r'"value":\s*(-?\d+)', answer)
        return int(m.group(1)) if m else 0

    def feed(self):
        g = self.start
        try:
            while True:
                g += 1
                self.proc.stdin.write(f'set-int "{self.name} gen" {g}\nset-float "{self.name} half" {g + 0.5}\n'
                                      "frame 16\n")
                for _ in range(3):
                    if not self.proc.stdout.readline():
                        return
        except (BrokenPipeError, OSError, ValueError):
            return

    def kill(self):
        self.proc.send_signal(signal.SIGKILL)
        self.proc.wait()
        for f in (self.proc.stdin, self.proc.stdout):
            try:
                f.close()
            except OSError:
                pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("exe")
    parser.add_argument("rounds", nargs="?", type=int, default=1000)
    parser.add_argument("seed", nargs="?", type=int, default=None)
    parser.add_argument("--copies", type=int, default=1, choices=(1, 2))
    args = parser.parse_args()
    seed = args.seed if args.seed is not None else random.randrange(1 << 30)
    rng = random.Random(seed)
    names = ["A", "B"][:args.copies]
    problems = []
    last = {n: 0 for n in names}
    damaged = lost = mixed = 0
    with tempfile.TemporaryDirectory(prefix="skyhop-kill-") as data:
        path = os.path.join(data, "settings.txt")
        for round_ in range(args.rounds):
            copies = [Copy(args.exe, data, n) for n in names]
            for c in copies:
                if c.start != last[c.name]:
                    lost += 1
                    problems.append(f"round {round_}: {c.name} started from {c.start}, the file held {last[c.name]}")
            time.sleep(rng.uniform(0.02, 0.4))
            for c in copies:
                c.kill()
            try:
                values = parse(path)
            except ValueError as e:
                damaged += 1
                problems.append(f"round {round_}: damaged file ({e})")
                continue
            for n in names:
                g = int(values.get(f"{n} gen", 0)) if values else 0
                if values and f"{n} gen" in values and values.get(f"{n} half") != g + 0.5:
                    mixed += 1
                    problems.append(f"round {round_}: {n}'s keys hold two generations")
                if g < last[n]:
                    lost += 1
                    problems.append(f"round {round_}: {n} went back from {last[n]} to {g}")
                last[n] = max(g, last[n])
        asides = [f for f in os.listdir(data) if ".damaged-" in f]
    print(f"{args.rounds} kills of {args.copies} cop{'y' if args.copies == 1 else 'ies'} of the game (seed {seed}): "
          f"{damaged} damaged, {lost} lost, {mixed} mixed, {len(asides)} moved aside; "
          f"generations reached {', '.join(f'{n} {last[n]}' for n in names)}")
    for p in problems[:10]:
        print("  " + p)
    return 1 if damaged or lost or mixed or asides else 0


if __name__ == "__main__":
    sys.exit(main())
