#!/usr/bin/env python3
"""Serves the browser build: serve.py FOLDER PORT [HOST]. Loopback only unless HOST is given
(0.0.0.0 to open it from a phone on the same network).

Only the game's own files answer (GAME_FILES); anything else in the build folder (CMakeCache.txt,
compile_commands.json, the static libraries, the test screenshots), any folder and any other path
gets 404, and nothing is ever listed. A file goes out as its pre-compressed copy (FILE.br, else
FILE.gz, written by the build) when the browser accepts that encoding, with its own type
(application/wasm lets the browser compile the code while it downloads). Every answer carries an
ETag and says "ask again" (no-cache): a rebuilt game is taken at once, an unchanged one costs a
304; the page's offline cache keeps its own copy."""
import email.utils
import http.server
import os
import sys

# The files the page loads, and their types. "/" is the page.
GAME_FILES = {
    "index.html": "text/html; charset=utf-8",
    "skybus.js": "text/javascript",
    "skybus.wasm": "application/wasm",
    "skybus.data": "application/octet-stream",
    "skybus-rest.data": "application/octet-stream",
    "manifest.webmanifest": "application/manifest+json",
    "offline.js": "text/javascript",
    "icon.svg": "image/svg+xml",
}
# Best first: the browser's Accept-Encoding decides which copy it gets.
ENCODINGS = (("br", ".br"), ("gzip", ".gz"))


def accepted(header):
    """The encodings an Accept-Encoding header allows (q=0 refuses one)."""
    out = set()
    for part in (header or "").split(","):
        name, _, params = part.strip().partition(";")
        q = 1.0
        for p in params.split(";"):
            k, _, v = p.strip().partition("=")
            if k == "q":
                try:
                    q = float(v)
                except ValueError:
                    q = 0.0
        if name and q > 0:
            out.add(name.strip().lower())
    return out


class Handler(http.server.BaseHTTPRequestHandler):
    folder = "."
    protocol_version = "HTTP/1.1"

    def choose(self):
        """(path on disk, content type, encoding or None), or None for a path that is not the game's."""
        path = self.path.split("?", 1)[0].split("#", 1)[0]
        name = "index.html" if path == "/" else path[1:] if path.startswith("/") else None
        if name not in GAME_FILES:
            return None
        plain = os.path.join(self.folder, name)
        if not os.path.isfile(plain):
            return None
        allowed = accepted(self.headers.get("Accept-Encoding"))
        for encoding, suffix in ENCODINGS:
            packed = plain + suffix
            # A copy older than its file is from an earlier build: never send it.
            if encoding in allowed and os.path.isfile(packed) and os.path.getmtime(packed) >= os.path.getmtime(plain):
                return packed, GAME_FILES[name], encoding
        return plain, GAME_FILES[name], None

    def answer(self, body):
        found = self.choose()
        if found is None:
            self.send_response(404)
            self.send_header("Content-Type", "text/plain; charset=utf-8")
            text = b"not found\n"
            self.send_header("Content-Length", str(len(text)))
            self.common_headers()
            self.end_headers()
            if body:
                self.wfile.write(text)
            return
        file, ctype, encoding = found
        st = os.stat(file)
        etag = '"%x-%x%s"' % (st.st_mtime_ns, st.st_size, "-" + encoding if encoding else "")
        if etag in [t.strip() for t in (self.headers.get("If-None-Match") or "").split(",")]:
            self.send_response(304)
            self.send_header("ETag", etag)
            self.send_header("Content-Length", "0")
            self.common_headers()
            self.end_headers()
            return
        self.send_response(200)
        self.send_header("Content-Type", ctype)
        if encoding:
            self.send_header("Content-Encoding", encoding)
        self.send_header("Content-Length", str(st.st_size))
        self.send_header("ETag", etag)
        self.send_header("Last-Modified", email.utils.formatdate(st.st_mtime, usegmt=True))
        self.common_headers()
        self.end_headers()
        if body:
            with open(file, "rb") as f:
                while chunk := f.read(1 << 16):
                    self.wfile.write(chunk)

    def common_headers(self):
        self.send_header("Cache-Control", "no-cache")
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("X-Content-Type-Options", "nosniff")
        # A page of its own origin only: the browser then gives it its fine clock (microseconds
        # rather than a tenth of a millisecond), which the game's frame statistics read.
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")

    def handle(self):
        try:
            super().handle()
        except (ConnectionResetError, BrokenPipeError):
            pass  # the browser went away mid-answer (a closed or killed page)

    def do_GET(self):
        self.answer(True)

    def do_HEAD(self):
        self.answer(False)

    def log_message(self, *args):
        pass


def main():
    folder, port = sys.argv[1], int(sys.argv[2])
    host = sys.argv[3] if len(sys.argv) > 3 else "127.0.0.1"
    Handler.folder = os.path.abspath(folder)
    server = http.server.ThreadingHTTPServer((host, port), Handler)
    server.daemon_threads = True
    if host not in ("127.0.0.1", "localhost", "::1"):
        print(f"WARNING: the game is now reachable by anyone on the network at port {server.server_address[1]} "
              f"(every interface, {host}); stop this server when you are done", file=sys.stderr, flush=True)
    print(f"serving {folder} on http://{host}:{server.server_address[1]}/", flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
