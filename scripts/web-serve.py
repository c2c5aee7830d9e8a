#!/usr/bin/env python3
"""Serves the browser build on 127.0.0.1 and prints the address.

    scripts/web-serve.py [FOLDER] [--port N]     (default: build-web, port 8022; 0 picks a free one)

The page's files with their types (application/wasm among them, which the browser needs to
compile the program while it arrives); nothing listens beyond this machine.
"""
import argparse
import functools
import http.server
import os
import sys


class PageHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".html": "text/html",
        ".css": "text/css",
        ".WAD": "application/octet-stream",
        ".Ini": "text/plain",
    }

    def end_headers(self):
        # A rebuilt page is always the one loaded.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, format, *args):  # noqa: A002 (the base class's name)
        if os.environ.get("ZOLBARIX_SERVE_LOG"):
            super().log_message(format, *args)


def main():
    parser = argparse.ArgumentParser(description="Serve the browser build on 127.0.0.1.")
    parser.add_argument("folder", nargs="?", default="build-web")
    parser.add_argument("--port", type=int, default=8022)
    options = parser.parse_args()
    if not os.path.isfile(os.path.join(options.folder, "index.html")):
        sys.exit(f"web-serve: {options.folder}/index.html is missing (make web builds it)")
    handler = functools.partial(PageHandler, directory=options.folder)
    with http.server.ThreadingHTTPServer(("127.0.0.1", options.port), handler) as server:
        print(f"Zolbarix in a browser: http://127.0.0.1:{server.server_address[1]}/ (Ctrl+C ends)", flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == "__main__":
    main()
