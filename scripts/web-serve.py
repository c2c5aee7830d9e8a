#!/usr/bin/env python3
"""Serves the page's folder on 127.0.0.1 and prints the address.

    scripts/web-serve.py [FOLDER] [--port N]     (default: build-web/site, port 8022; 0 picks a free one)

FOLDER is the folder `make web` makes of the page's files alone (build-web/site). Only its own
regular files are served, by their names: no folder listing, no file of a subfolder, no link
followed. A browser that accepts brotli or gzip gets the precompressed copy (FILE.br, FILE.gz)
where the folder has one, with the original's type. Nothing listens beyond this machine.

Every connection has its limits, so that idle or slow clients cannot hold the server: the
request's head must arrive whole within 10 s, a kept-alive connection waits 15 s for its next
request, and a client that reads what it is sent slower than 64 KB in 20 s is dropped. The
connections are coroutines of one thread, not threads; the open-file limit is raised to its
ceiling, and when the connections reach their cap the oldest one that has not sent a whole
request yet gives way to the new one.
"""
import argparse
import asyncio
import email.utils
import errno
import os
import re
import resource
import signal
import stat
import sys
import urllib.parse

HEAD_SECONDS = 10  # the request line and the headers, in all
IDLE_SECONDS = 15  # between two requests of a kept-alive connection
SEND_SECONDS = 20  # for each part of a response to be taken by the client
PART = 64 * 1024
MAX_LINE = 8 * 1024
MAX_HEADERS = 100
# Connections accepted at once (asyncio takes up to this many in one go); the cap on open
# connections leaves room for them and the server's own files under the open-file limit.
ACCEPTS = 128

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".wasm": "application/wasm",
    ".webmanifest": "application/manifest+json",
    ".json": "application/json",
    ".png": "image/png",
    ".wad": "application/octet-stream",
    ".ini": "text/plain; charset=iso-8859-1",
    ".txt": "text/plain; charset=utf-8",
    ".gz": "application/gzip",
    ".br": "application/x-brotli",
}
# A file's name: one name of the folder, never a path, never a hidden file.
NAME = re.compile(r"[A-Za-z0-9][A-Za-z0-9._-]{0,200}")
LOG = bool(os.environ.get("ZOLBARIX_SERVE_LOG"))


class Refused(Exception):
    def __init__(self, status, reason):
        super().__init__(reason)
        self.status = status
        self.reason = reason


def content_type(name):
    return TYPES.get(os.path.splitext(name)[1].lower(), "application/octet-stream")


def accepted_encodings(header):
    """The content codings the client takes, from its Accept-Encoding (q=0 refuses one)."""
    taken, refused, star = set(), set(), False
    for part in header.split(","):
        fields = [f.strip() for f in part.split(";")]
        coding = fields[0].lower()
        if not coding:
            continue
        q = 1.0
        for f in fields[1:]:
            if f.lower().startswith("q="):
                try:
                    q = float(f[2:])
                except ValueError:
                    q = 0.0
        if coding == "*":
            star = q > 0
        elif q > 0:
            taken.add(coding)
        else:
            refused.add(coding)
    if star:
        taken |= {"br", "gzip"} - refused
    return taken


class Site:
    """The folder's files, looked up at every request (a rebuild may replace the folder)."""

    def __init__(self, folder):
        self.folder = os.path.realpath(folder)

    def open(self, name):
        """The file's descriptor and status, or None: regular files of the folder only, no link."""
        if not NAME.fullmatch(name):
            return None
        try:
            fd = os.open(os.path.join(self.folder, name), os.O_RDONLY | os.O_NOFOLLOW | os.O_NONBLOCK)
        except OSError:
            return None
        st = os.fstat(fd)
        if not stat.S_ISREG(st.st_mode):
            os.close(fd)
            return None
        return fd, st

    def choose(self, name, accept):
        """The file to send for the name: (fd, status, coding or None), or None."""
        original = self.open(name)
        if original is None:
            return None
        taken = accepted_encodings(accept)
        for coding, suffix in (("br", ".br"), ("gzip", ".gz")):
            if coding in taken:
                variant = self.open(name + suffix)
                if variant is not None:
                    os.close(original[0])
                    return variant[0], variant[1], coding
        return original[0], original[1], None

    def compressible(self, name):
        return any(os.path.isfile(os.path.join(self.folder, name + s)) for s in (".br", ".gz"))


class Server:
    def __init__(self, site, cap):
        self.site = site
        self.cap = cap
        self.connections = {}  # writer -> whether it is waiting for a request's head

    def make_room(self):
        if len(self.connections) < self.cap:
            return
        for writer, waiting in self.connections.items():  # oldest first
            if waiting:
                writer.transport.abort()
                self.connections.pop(writer, None)
                return

    async def connection(self, reader, writer):
        self.make_room()
        self.connections[writer] = True
        try:
            first = True
            while True:
                self.connections[writer] = True
                try:
                    request = await asyncio.wait_for(self.read_head(reader),
                                                     # a kept-alive connection first waits its idle time
                                                     HEAD_SECONDS if first else IDLE_SECONDS + HEAD_SECONDS)
                except asyncio.TimeoutError:
                    if not first:
                        break
                    await self.send_error(writer, 408, "Request Timeout")
                    break
                except Refused as r:
                    await self.send_error(writer, r.status, r.reason)
                    break
                if request is None:
                    break
                self.connections[writer] = False
                first = False
                keep = await self.respond(writer, *request)
                if not keep:
                    break
        except (ConnectionError, asyncio.TimeoutError, asyncio.IncompleteReadError):
            pass
        finally:
            self.connections.pop(writer, None)
            writer.close()
            try:
                await asyncio.wait_for(writer.wait_closed(), SEND_SECONDS)
            except (ConnectionError, asyncio.TimeoutError):
                writer.transport.abort()

    async def read_line(self, reader):
        try:
            line = await reader.readuntil(b"\n")
        except asyncio.LimitOverrunError:
            raise Refused(431, "Request Header Fields Too Large")
        except asyncio.IncompleteReadError as e:
            if e.partial:
                raise Refused(400, "Bad Request")
            return None
        if len(line) > MAX_LINE:
            raise Refused(431, "Request Header Fields Too Large")
        return line.decode("iso-8859-1").rstrip("\r\n")

    async def read_head(self, reader):
        line = await self.read_line(reader)
        if line is None:
            return None
        parts = line.split(" ")
        if len(parts) != 3 or not parts[2].startswith("HTTP/1."):
            raise Refused(400, "Bad Request")
        method, target, version = parts
        headers = {}
        for _ in range(MAX_HEADERS + 1):
            h = await self.read_line(reader)
            if h is None:
                raise Refused(400, "Bad Request")
            if h == "":
                break
            name, colon, value = h.partition(":")
            if not colon:
                raise Refused(400, "Bad Request")
            headers[name.strip().lower()] = value.strip()
        else:
            raise Refused(431, "Request Header Fields Too Large")
        return method, target, version, headers

    async def send(self, writer, data):
        writer.write(data)
        await asyncio.wait_for(writer.drain(), SEND_SECONDS)

    async def send_error(self, writer, status, reason):
        body = f"{status} {reason}\n".encode()
        head = (f"HTTP/1.1 {status} {reason}\r\nContent-Type: text/plain; charset=utf-8\r\n"
                f"Content-Length: {len(body)}\r\nConnection: close\r\n\r\n")
        try:
            await self.send(writer, head.encode() + body)
        except (ConnectionError, asyncio.TimeoutError):
            pass

    async def respond(self, writer, method, target, version, headers):
        keep = version == "HTTP/1.1" and headers.get("connection", "").lower() != "close"
        if method not in ("GET", "HEAD"):
            await self.send_error(writer, 405, "Method Not Allowed")
            return False
        path = urllib.parse.unquote(urllib.parse.urlsplit(target).path)
        name = "index.html" if path == "/" else path[1:] if path.startswith("/") else ""
        chosen = self.site.choose(name, headers.get("accept-encoding", ""))
        if chosen is None:
            self.log(method, target, 404)
            await self.send_error(writer, 404, "Not Found")
            return False
        fd, st, coding = chosen
        try:
            tag = f'"{st.st_size:x}-{st.st_mtime_ns:x}{"-" + coding if coding else ""}"'
            lines = [
                f"Content-Type: {content_type(name)}",
                "Cache-Control: no-cache",
                "X-Content-Type-Options: nosniff",
                f"ETag: {tag}",
                f"Last-Modified: {email.utils.formatdate(st.st_mtime, usegmt=True)}",
            ]
            if coding:
                lines.append(f"Content-Encoding: {coding}")
            if coding or self.site.compressible(name):
                lines.append("Vary: Accept-Encoding")
            if name == "sw.js":
                lines.append("Service-Worker-Allowed: /")
            if not keep:
                lines.append("Connection: close")
            if tag in [t.strip() for t in headers.get("if-none-match", "").split(",")]:
                self.log(method, target, 304)
                await self.send(writer, ("HTTP/1.1 304 Not Modified\r\n" + "\r\n".join(lines) + "\r\n\r\n").encode())
                return keep
            lines.append(f"Content-Length: {st.st_size}")
            self.log(method, target, 200, coding)
            await self.send(writer, ("HTTP/1.1 200 OK\r\n" + "\r\n".join(lines) + "\r\n\r\n").encode())
            if method == "GET":
                left = st.st_size
                while left > 0:
                    data = os.read(fd, min(PART, left))
                    if not data:
                        break
                    left -= len(data)
                    await self.send(writer, data)
                if left:
                    return False
        finally:
            os.close(fd)
        return keep

    def log(self, method, target, status, coding=None):
        if LOG:
            print(f"{method} {target} {status}{' ' + coding if coding else ''}", file=sys.stderr, flush=True)


def raise_file_limit():
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    want = hard if hard != resource.RLIM_INFINITY else 65536
    if soft != resource.RLIM_INFINITY and soft < want:
        try:
            resource.setrlimit(resource.RLIMIT_NOFILE, (want, hard))
            soft = want
        except (ValueError, OSError):
            pass
    return soft


def refuse(message):
    print(f"web-serve: {message}", file=sys.stderr)
    sys.exit(1)


async def serve(site, port, cap):
    server = Server(site, cap)
    try:
        listener = await asyncio.start_server(server.connection, "127.0.0.1", port, backlog=ACCEPTS,
                                              limit=MAX_LINE + 2)
    except OSError as e:
        if e.errno == errno.EADDRINUSE:
            refuse(f"port {port} on 127.0.0.1 is taken (is the game served already?); "
                   f"give another: make web-serve PORT=N, or --port 0 for any free one")
        refuse(f"cannot listen on 127.0.0.1 port {port}: {e.strerror}")
    bound = listener.sockets[0].getsockname()[1]
    print(f"Zolbarix in a browser: http://127.0.0.1:{bound}/ (Ctrl+C ends)", flush=True)
    stop = asyncio.get_running_loop().create_future()
    for s in (signal.SIGINT, signal.SIGTERM):
        asyncio.get_running_loop().add_signal_handler(s, lambda: stop.done() or stop.set_result(None))
    async with listener:
        await stop
        # The connections end with the server, quietly.
        listener.close()
        for writer in list(server.connections):
            writer.transport.abort()
        await asyncio.sleep(0.2)


def main():
    parser = argparse.ArgumentParser(description="Serve the page's folder on 127.0.0.1.")
    parser.add_argument("folder", nargs="?", default="build-web/site")
    parser.add_argument("--port", type=int, default=8022, help="the port (0 takes any free one)")
    options = parser.parse_args()
    folder = options.folder
    if not 0 <= options.port <= 65535:
        refuse(f"the port must be a number from 0 to 65535, not {options.port}")
    if os.path.isfile(os.path.join(folder, "CMakeCache.txt")):
        refuse(f"{folder} is a build folder; serve the page's folder that make web makes in it: {folder}/site")
    if not os.path.isfile(os.path.join(folder, "index.html")):
        refuse(f"{folder}/index.html is missing (make web makes the page's folder, build-web/site)")
    cap = max(64, raise_file_limit() - ACCEPTS - 64)
    asyncio.run(serve(Site(folder), options.port, cap))


if __name__ == "__main__":
    main()
