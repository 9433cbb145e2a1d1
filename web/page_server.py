"""Serves the browser build's pages from one folder on 127.0.0.1: for
tools/run-web and, with a test model beside them, for the page checks and
the frame-rate benchmark (harness/page_driver.py). A file the build wrote
precompressed (FILE.br, FILE.gz, web/finish_page.cmake) is sent as such, with
its Content-Encoding, to a browser whose Accept-Encoding takes it.

Usage: page_server.py PAGES_DIR [--port N]   (8000; Ctrl-C stops)
"""

import argparse
import functools
import http.server
import os
import sys
import urllib.parse

CONTENT_TYPES = {
    ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".css": "text/css",
    ".svg": "image/svg+xml", ".ico": "image/vnd.microsoft.icon", ".wasm": "application/wasm", ".png": "image/png",
}
# Preferred first: brotli's files are the smaller.
ENCODINGS = (("br", ".br"), ("gzip", ".gz"))


def accepted_encodings(header):
    """The codings an Accept-Encoding header takes (a q of 0 refuses one)."""
    taken = set()
    for item in (header or "").split(","):
        name, _, parameters = item.strip().partition(";")
        quality = 1.0
        for parameter in parameters.split(";"):
            key, _, value = parameter.strip().partition("=")
            if key == "q":
                try:
                    quality = float(value)
                except ValueError:
                    quality = 0.0
        if name and quality > 0:
            taken.add(name.strip().lower())
    return taken


def choose_file(path, accept_encoding):
    """(file to send, its Content-Encoding or None) for PATH, which exists."""
    taken = accepted_encodings(accept_encoding)
    for coding, suffix in ENCODINGS:
        if (coding in taken or "*" in taken) and os.path.isfile(path + suffix):
            return path + suffix, coding
    return path, None


class PageHandler(http.server.BaseHTTPRequestHandler):
    """Serves PAGES_DIR flat (a request's last path segment names the file,
    so nothing outside it is reached) and EXTRA_FILES, {name: path}, beside
    it; the precompressed files only while PRECOMPRESSED."""

    def __init__(self, *arguments, pages_dir, extra_files=None, precompressed=True, **named):
        self.pages_dir, self.extra_files, self.precompressed = pages_dir, extra_files or {}, precompressed
        super().__init__(*arguments, **named)

    def _resolve(self):
        name = os.path.basename(urllib.parse.unquote(urllib.parse.urlparse(self.path).path)) or "index.html"
        if name in self.extra_files:
            return self.extra_files[name]
        if name.startswith("."):
            return None
        path = os.path.join(self.pages_dir, name)
        return path if os.path.isfile(path) else None

    def _answer(self, with_body):
        path = self._resolve()
        if path is None:
            self.send_error(404)
            return
        sent, coding = choose_file(path, self.headers.get("Accept-Encoding") if self.precompressed else None)
        try:
            with open(sent, "rb") as source:
                body = source.read()
        except OSError:
            self.send_error(404)
            return
        self.send_response(200)
        self.send_header("Content-Type", CONTENT_TYPES.get(os.path.splitext(path)[1], "application/octet-stream"))
        if coding:
            self.send_header("Content-Encoding", coding)
        if any(os.path.isfile(path + suffix) for _, suffix in ENCODINGS):
            self.send_header("Vary", "Accept-Encoding")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-cache")
        self.end_headers()
        if with_body:
            self.wfile.write(body)

    def do_GET(self):
        self._answer(True)

    def do_HEAD(self):
        self._answer(False)

    def log_message(self, *arguments):
        pass


def make_server(pages_dir, port=0, extra_files=None, precompressed=True):
    """A threading server on 127.0.0.1:PORT (0: any free port), not yet serving."""
    handler = functools.partial(PageHandler, pages_dir=pages_dir, extra_files=extra_files,
                                precompressed=precompressed)
    return http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)


def main():
    parser = argparse.ArgumentParser(description="Serves the browser build's pages on 127.0.0.1.")
    parser.add_argument("pages_dir")
    parser.add_argument("--port", type=int, default=8000)
    options = parser.parse_args()
    if not os.path.isfile(os.path.join(options.pages_dir, "index.html")):
        print(f"page_server: no index.html in {options.pages_dir}: build the pages first (tools/run-web)",
              file=sys.stderr)
        return 1
    try:
        server = make_server(options.pages_dir, options.port)
    except OSError as error:
        print(f"page_server: cannot listen on 127.0.0.1:{options.port}: {error.strerror}", file=sys.stderr)
        return 1
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
