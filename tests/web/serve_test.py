#!/usr/bin/env python3
"""serve.py serves the site's files and nothing else: no folder listings, no file a link leads to
outside the site, and an idle connection is closed instead of holding a thread for ever."""
import os
import socket
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request

SERVE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "web", "serve.py")


def status(url, gzip=False):
    request = urllib.request.Request(url, headers={"Accept-Encoding": "gzip"} if gzip else {})
    try:
        with urllib.request.urlopen(request, timeout=10) as answer:
            return answer.status
    except urllib.error.HTTPError as e:
        return e.code


def main():
    failures = []
    with tempfile.TemporaryDirectory() as root:
        site = os.path.join(root, "site")
        os.makedirs(os.path.join(site, "art"))
        os.makedirs(os.path.join(site, "empty"))
        with open(os.path.join(site, "index.html"), "w") as f:
            f.write("<p>game</p>")
        with open(os.path.join(site, "art", "a.png"), "w") as f:
            f.write("png")
        with open(os.path.join(root, "secret.txt"), "w") as f:
            f.write("not for the web")
        os.symlink(os.path.join(root, "secret.txt"), os.path.join(site, "out.txt"))
        os.symlink(root, os.path.join(site, "outdir"))
        os.symlink(os.path.join("art", "a.png"), os.path.join(site, "in.png"))
        server = subprocess.Popen([sys.executable, SERVE, site, "--port", "0", "--quiet", "--idle", "1"],
                                  stdout=subprocess.PIPE, text=True)
        try:
            base = server.stdout.readline().split()[-1]
            cases = [("", 200), ("index.html", 200), ("art/a.png", 200), ("in.png", 200),
                     ("art/", 404), ("empty/", 404), ("out.txt", 404), ("outdir/secret.txt", 404),
                     ("outdir/", 404), ("../secret.txt", 404)]
            for path, want in cases:
                for gzip in (False, True):
                    got = status(base + path, gzip)
                    if got != want:
                        failures.append(f"/{path} (gzip {gzip}): {got}, wanted {want}")
            host, port = base.split("//")[1].rstrip("/").split(":")
            idle = socket.create_connection((host, int(port)), timeout=10)
            start = time.monotonic()
            closed = idle.recv(1) == b""  # the server hangs up
            waited = time.monotonic() - start
            if not closed or waited > 5:
                failures.append(f"an idle connection was kept {waited:.1f} s")
            idle.close()
        finally:
            server.terminate()
            server.wait()
    for f in failures:
        print("FAIL:", f)
    print("serve.py: files only" if not failures else f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
