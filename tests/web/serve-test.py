#!/usr/bin/env python3
"""The page's server (scripts/web-serve.py) over real sockets on 127.0.0.1, on a small folder of
its own: what it serves and what it refuses, the precompressed copies, idle and slow clients,
a taken port.

    python3 tests/web/serve-test.py
"""
import gzip
import http.client
import os
import re
import resource
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SERVE = os.path.join(ROOT, "scripts", "web-serve.py")
PAGE_JS = b"'use strict';\n" + b"// the page\n" * 200
PAGE_JS_GZ = gzip.compress(PAGE_JS, mtime=0)


def start(folder, port=0, nofile=None):
    """The server on the folder; gives (process, port). nofile: its open-file limit (soft, hard)."""
    def limit():
        if nofile:
            resource.setrlimit(resource.RLIMIT_NOFILE, nofile)
    p = subprocess.Popen([sys.executable, SERVE, folder, "--port", str(port)], stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, preexec_fn=limit)
    line = p.stdout.readline().decode()
    m = re.search(r"http://127\.0\.0\.1:(\d+)/", line)
    if not m:
        p.kill()
        raise AssertionError("the server did not start: " + line + p.stderr.read().decode())
    return p, int(m.group(1))


def stop(p):
    p.kill()
    p.wait()
    p.stdout.close()
    p.stderr.close()


def get(port, path, headers=None, method="GET", timeout=5):
    c = http.client.HTTPConnection("127.0.0.1", port, timeout=timeout)
    c.request(method, path, headers=headers or {})
    r = c.getresponse()
    body = r.read()
    c.close()
    return r.status, {k.lower(): v for k, v in r.getheaders()}, body


class Fixture(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="zolbarix-serve-test-")
        # A build folder around the page's folder, as make web leaves it.
        with open(os.path.join(cls.work, "CMakeCache.txt"), "w") as f:
            f.write("CMAKE_HOME_DIRECTORY:INTERNAL=/home/builder/zolbarix\n")
        cls.site = os.path.join(cls.work, "site")
        os.mkdir(cls.site)
        files = {"index.html": b"<!DOCTYPE html><title>Zolbarix</title>", "page.js": PAGE_JS,
                 "page.js.gz": PAGE_JS_GZ, "page.js.br": b"(brotli bytes)",
                 "zolbarix-page.wasm": b"\0asm\1\0\0\0", ".hidden": b"secret"}
        for name, data in files.items():
            with open(os.path.join(cls.site, name), "wb") as f:
                f.write(data)
        os.mkdir(os.path.join(cls.site, "sub"))
        with open(os.path.join(cls.site, "sub", "inner.txt"), "w") as f:
            f.write("inner\n")
        os.symlink("/", os.path.join(cls.site, "root"))
        os.symlink("/etc/hostname", os.path.join(cls.site, "hostname"))
        os.symlink("index.html", os.path.join(cls.site, "again.html"))
        cls.server, cls.port = start(cls.site)

    @classmethod
    def tearDownClass(cls):
        stop(cls.server)
        shutil.rmtree(cls.work)


class WhatIsServed(Fixture):
    def test_the_page_and_its_files_with_their_types(self):
        cases = [("/", "text/html; charset=utf-8", b"<!DOCTYPE html>"),
                 ("/index.html?x=1", "text/html; charset=utf-8", b"<!DOCTYPE html>"),
                 ("/zolbarix-page.wasm", "application/wasm", b"\0asm")]
        for path, kind, start_of in cases:
            with self.subTest(path):
                status, headers, body = get(self.port, path)
                self.assertEqual(status, 200)
                self.assertEqual(headers["content-type"], kind)
                self.assertTrue(body.startswith(start_of))

    def test_nothing_beyond_the_folders_own_regular_files(self):
        for path in ["/sub/", "/sub/inner.txt", "/sub", "/root/etc/hostname", "/hostname", "/again.html",
                     "/.hidden", "/../CMakeCache.txt", "/%2e%2e/CMakeCache.txt", "/%2E%2E%2FCMakeCache.txt",
                     "/CMakeCache.txt", "//etc/hostname", "/sub%2finner.txt", "/nothing"]:
            with self.subTest(path):
                status, _, body = get(self.port, path)
                self.assertEqual(status, 404)
                self.assertNotIn(b"inner", body)
                self.assertNotIn(b"CMAKE", body)

    def test_other_methods_are_refused(self):
        self.assertEqual(get(self.port, "/", method="POST")[0], 405)

    def test_a_build_folder_or_one_without_the_page_is_not_served(self):
        for folder, said in [(self.work, "is a build folder"), (os.path.join(self.site, "sub"), "index.html is missing")]:
            with self.subTest(folder):
                p = subprocess.run([sys.executable, SERVE, folder, "--port", "0"], capture_output=True, timeout=20)
                self.assertEqual(p.returncode, 1)
                self.assertIn(said, p.stderr.decode())
                self.assertEqual(p.stdout, b"")


class Compressed(Fixture):
    def test_the_copy_the_browser_asks_for(self):
        # (Accept-Encoding, the coding sent or None, the bytes)
        cases = [("br", "br", b"(brotli bytes)"), ("gzip, deflate, br", "br", b"(brotli bytes)"),
                 ("gzip", "gzip", PAGE_JS_GZ), ("br;q=0, gzip", "gzip", PAGE_JS_GZ),
                 ("*", "br", b"(brotli bytes)"), ("*, br;q=0", "gzip", PAGE_JS_GZ),
                 ("", None, PAGE_JS), ("identity", None, PAGE_JS), ("gzip;q=0, br;q=0.0", None, PAGE_JS)]
        for accept, coding, data in cases:
            with self.subTest(accept):
                status, headers, body = get(self.port, "/page.js", {"Accept-Encoding": accept} if accept else {})
                self.assertEqual(status, 200)
                self.assertEqual(headers.get("content-encoding"), coding)
                self.assertEqual(headers["content-type"], "text/javascript; charset=utf-8")
                self.assertEqual(headers.get("vary"), "Accept-Encoding")
                self.assertEqual(body, data)
                self.assertEqual(int(headers["content-length"]), len(data))

    def test_head_and_a_second_visit(self):
        status, headers, body = get(self.port, "/page.js", {"Accept-Encoding": "gzip"}, method="HEAD")
        self.assertEqual((status, body), (200, b""))
        again = get(self.port, "/page.js", {"Accept-Encoding": "gzip", "If-None-Match": headers["etag"]})
        self.assertEqual((again[0], again[2]), (304, b""))
        # The tag is the coding's: the plain file is sent whole to who takes no gzip.
        self.assertEqual(get(self.port, "/page.js", {"If-None-Match": headers["etag"]})[0], 200)


def half_open(port, n):
    """n connections that sent part of a request line and then nothing."""
    socks = []
    for _ in range(n):
        s = socket.create_connection(("127.0.0.1", port))
        s.sendall(b"GET / HT")
        socks.append(s)
    return socks


class IdleAndSlow(Fixture):
    def test_half_open_connections_do_not_hold_the_others(self):
        resource.setrlimit(resource.RLIMIT_NOFILE, (4096, max(4096, resource.getrlimit(resource.RLIMIT_NOFILE)[1])))
        # The usual limit of 1,024 open files, raisable and not.
        for soft, hard in [(1024, 4096), (1100, 1100)]:
            with self.subTest(limit=(soft, hard)):
                p, port = start(self.site, nofile=(soft, hard))
                try:
                    socks = half_open(port, 1100)
                    began = time.monotonic()
                    status, _, _ = get(port, "/", timeout=5)
                    self.assertEqual(status, 200)
                    self.assertLess(time.monotonic() - began, 3)
                finally:
                    for s in socks:
                        s.close()
                    stop(p)

    def test_a_request_that_does_not_arrive_whole_is_cut_off(self):
        # One idle after its first bytes, one sending a byte every half second: both end with 408
        # within the head's 10 s, while the whole request goes on being answered.
        results = {}

        def slow(name, drip):
            s = socket.create_connection(("127.0.0.1", self.port))
            s.settimeout(30)
            began = time.monotonic()
            s.sendall(b"GET /")
            data = b""
            try:
                while True:
                    if drip:
                        s.sendall(b"a")
                    try:
                        s.settimeout(0.5 if drip else 30)
                        chunk = s.recv(4096)
                    except socket.timeout:
                        continue
                    if not chunk:
                        break
                    data += chunk
            except (BrokenPipeError, ConnectionResetError):
                pass
            results[name] = (time.monotonic() - began, data)
            s.close()

        threads = [threading.Thread(target=slow, args=(n, d)) for n, d in [("idle", False), ("drip", True)]]
        for t in threads:
            t.start()
        time.sleep(1)
        self.assertEqual(get(self.port, "/")[0], 200)
        for t in threads:
            t.join(40)
        for name in ("idle", "drip"):
            with self.subTest(name):
                took, data = results[name]
                self.assertTrue(8 < took < 20, f"{took:.1f} s")
                self.assertTrue(data.startswith(b"HTTP/1.1 408"), data[:40])


class Port(unittest.TestCase):
    def test_a_taken_port_is_one_line(self):
        work = tempfile.mkdtemp(prefix="zolbarix-serve-port-")
        try:
            with open(os.path.join(work, "index.html"), "w") as f:
                f.write("page")
            first, port = start(work)
            try:
                p = subprocess.run([sys.executable, SERVE, work, "--port", str(port)], capture_output=True, timeout=20)
                err = p.stderr.decode()
                self.assertEqual(p.returncode, 1)
                self.assertEqual(err.count("\n"), 1, err)
                self.assertIn(f"port {port} on 127.0.0.1 is taken", err)
                self.assertNotIn("Traceback", err)
            finally:
                stop(first)
        finally:
            shutil.rmtree(work)

    def test_make_web_serve_takes_the_port(self):
        out = subprocess.run(["make", "-n", "-C", ROOT, "web-serve", "PORT=18123"], capture_output=True, text=True)
        self.assertRegex(out.stdout, r"web-serve\.py \S*build-web/site --port 18123")


if __name__ == "__main__":
    unittest.main(verbosity=2)
