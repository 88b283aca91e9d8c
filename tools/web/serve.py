#!/usr/bin/env python3
"""Serves the browser build on 127.0.0.1 only, with the headers the game's threads need
(cross-origin isolation), the wasm type, and gzip for the browsers that take it. Files only: no
folder listings, no link out of the site; idle connections are closed after 30 s (--idle).

Usage: serve.py SITE_DIR [--port N] [--quiet] [--idle SECONDS]   (port 0: any free one)
Prints the page's address on its first line, then serves until stopped."""
import argparse
import functools
import gzip
import http.server
import os
import sys

TYPES = {".wasm": "application/wasm", ".js": "text/javascript", ".data": "application/octet-stream",
         ".html": "text/html; charset=utf-8"}


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES}
    quiet = False
    packed = {}  # path -> (mtime, gzipped bytes)
    # An idle connection is closed after this many seconds instead of holding its thread for ever.
    timeout = 30

    def site_file(self):
        """The file the request names, when it is a regular file inside the site (no link leads
        out of it); None otherwise."""
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        site = os.path.realpath(self.directory)
        real = os.path.realpath(path)
        if not real.startswith(site + os.sep) or not os.path.isfile(real):
            return None
        return real

    def send_head(self):
        # Files only: no folder listings, nothing a link points to outside the site.
        if self.site_file() is None:
            self.send_error(404, "File not found")
            return None
        return super().send_head()

    def list_directory(self, path):
        self.send_error(404, "File not found")
        return None

    def end_headers(self):
        # SharedArrayBuffer, which the threads share memory through, needs an isolated page.
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        self.send_header("Cross-Origin-Resource-Policy", "same-origin")
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def do_GET(self):
        path = self.site_file()
        if "gzip" not in self.headers.get("Accept-Encoding", "") or path is None:
            return super().do_GET()
        body = self.gzipped(path)
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def gzipped(self, path):
        mtime = os.path.getmtime(path)
        cached = self.packed.get(path)
        if not cached or cached[0] != mtime:
            with open(path, "rb") as f:
                cached = (mtime, gzip.compress(f.read(), compresslevel=6, mtime=0))
            self.packed[path] = cached
        return cached[1]

    def log_message(self, fmt, *args):
        if not self.quiet:
            super().log_message(fmt, *args)


def main():
    parser = argparse.ArgumentParser(description="Serve the browser build on 127.0.0.1.")
    parser.add_argument("site", help="the folder with index.html")
    parser.add_argument("--port", type=int, default=8080)
    parser.add_argument("--quiet", action="store_true", help="no line per request")
    parser.add_argument("--idle", type=float, default=Handler.timeout, help="seconds an idle connection is kept")
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.site, "index.html")):
        sys.exit(f"serve.py: no index.html in {args.site}: run make web first")
    Handler.quiet = args.quiet
    Handler.timeout = args.idle
    handler = functools.partial(Handler, directory=args.site)
    try:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), handler)
    except OSError as e:
        sys.exit(f"serve.py: cannot listen on 127.0.0.1:{args.port} ({e.strerror}); try PORT=0 for any free port")
    print(f"Skyhop is served at http://127.0.0.1:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
