"""The pages' server (web/page_server.py) over real HTTP on 127.0.0.1: which
file and Content-Encoding each Accept-Encoding gets, that the compressed
bytes are the file's, and that nothing outside the pages' folder is served.
The folder is made here: a file with both compressed forms, one with none."""

import gzip
import http.client
import os
import sys
import tempfile
import threading
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "web"))
from page_server import make_server  # noqa: E402

WASM = bytes(range(256)) * 64
PAGE = b"<!DOCTYPE html><title>page</title>"
# Not brotli's real format: the server sends the file as it stands, and the
# test tells the two compressed forms apart by their bytes.
BROTLI_STAND_IN = b"brotli stand-in"


class PageServerTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        root = cls.folder.name
        cls.pages = os.path.join(root, "pages")
        os.mkdir(cls.pages)
        for name, body in (("demo.wasm", WASM), ("demo.wasm.gz", gzip.compress(WASM)),
                           ("demo.wasm.br", BROTLI_STAND_IN), ("index.html", PAGE)):
            with open(os.path.join(cls.pages, name), "wb") as file:
                file.write(body)
        with open(os.path.join(root, "secret.txt"), "wb") as file:
            file.write(b"outside the pages")
        cls.extra = os.path.join(root, "model.bin")
        with open(cls.extra, "wb") as file:
            file.write(b"model")
        cls.server = make_server(cls.pages, extra_files={"test-model.3ds": cls.extra})
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()
        cls.plain = make_server(cls.pages, precompressed=False)
        threading.Thread(target=cls.plain.serve_forever, daemon=True).start()

    @classmethod
    def tearDownClass(cls):
        for server in (cls.server, cls.plain):
            server.shutdown()
            server.server_close()
        cls.folder.cleanup()

    def get(self, path, accept=None, server=None, method="GET"):
        connection = http.client.HTTPConnection("127.0.0.1", (server or self.server).server_address[1], timeout=10)
        headers = {"Accept-Encoding": accept} if accept is not None else {}
        connection.request(method, path, headers=headers)
        reply = connection.getresponse()
        body = reply.read()
        connection.close()
        return reply, body

    def test_each_accept_encoding_gets_its_file(self):
        gzipped = gzip.compress(WASM)
        table = [
            ("nothing asked", None, None, WASM),
            ("identity", "identity", None, WASM),
            ("gzip", "gzip", "gzip", None),
            ("gzip and deflate", "gzip, deflate", "gzip", None),
            ("brotli preferred", "gzip, deflate, br", "br", BROTLI_STAND_IN),
            ("brotli refused by q=0", "br;q=0, gzip", "gzip", None),
            ("any coding", "*", "br", BROTLI_STAND_IN),
            ("unknown coding only", "zstd", None, WASM),
            ("upper case", "GZIP", "gzip", None),
        ]
        for name, accept, coding, body in table:
            with self.subTest(name):
                reply, sent = self.get("/demo.wasm", accept)
                self.assertEqual(reply.status, 200)
                self.assertEqual(reply.getheader("Content-Encoding"), coding)
                self.assertEqual(reply.getheader("Content-Type"), "application/wasm")
                self.assertEqual(reply.getheader("Vary"), "Accept-Encoding")
                self.assertEqual(int(reply.getheader("Content-Length")), len(sent))
                if coding == "gzip":
                    self.assertEqual(gzip.decompress(sent), WASM)
                    self.assertLessEqual(len(sent), len(gzipped) + 16)
                else:
                    self.assertEqual(sent, body)

    def test_a_file_without_compressed_forms_goes_as_it_is(self):
        reply, sent = self.get("/", "gzip, br")
        self.assertEqual((reply.status, reply.getheader("Content-Encoding"), sent), (200, None, PAGE))
        self.assertIsNone(reply.getheader("Vary"))
        self.assertTrue(reply.getheader("Content-Type").startswith("text/html"))

    def test_the_server_told_not_to_sends_no_compressed_file(self):
        reply, sent = self.get("/demo.wasm", "gzip, br", server=self.plain)
        self.assertEqual((reply.getheader("Content-Encoding"), sent), (None, WASM))

    def test_head_gives_the_headers_alone(self):
        reply, sent = self.get("/demo.wasm", "gzip", method="HEAD")
        self.assertEqual((reply.status, reply.getheader("Content-Encoding"), sent), (200, "gzip", b""))
        self.assertEqual(int(reply.getheader("Content-Length")), len(gzip.compress(WASM)))

    def test_only_the_pages_and_the_extra_files_are_served(self):
        table = [
            ("missing file", "/missing.js", 404, None),
            ("parent directory", "/../secret.txt", 404, None),
            ("encoded parent directory", "/%2e%2e%2fsecret.txt", 404, None),
            ("hidden file", "/.hidden", 404, None),
            ("extra file by its name", "/test-model.3ds?x=1", 200, b"model"),
            ("a folder's path, flattened", "/some/folder/index.html", 200, PAGE),
        ]
        for name, path, status, body in table:
            with self.subTest(name):
                reply, sent = self.get(path)
                self.assertEqual(reply.status, status)
                if body is not None:
                    self.assertEqual(sent, body)


if __name__ == "__main__":
    unittest.main()
