#!/usr/bin/env python3
"""A local HTTPS server for the update-check tests.

Usage: update_server.py FOLDER. Makes a test CA, a second unrelated CA and a certificate for
localhost signed by the first with openssl, serves HTTPS on a free port of 127.0.0.1 and writes
FOLDER/port when ready. Every request is logged to FOLDER/requests as "path<TAB>user agent".
The first path part picks the answer (see ANSWERS); "stall" waits a minute.
"""
import http.server
import os
import ssl
import subprocess
import sys
import threading
import time

FOLDER = sys.argv[1]
ANSWERS = {
    "c221": (200, b"221|20240101"),
    "c1000": (200, b" 1000 "),
    "c220x": (200, b"220|x"),
    "cpoint": (200, b"2.21"),
    "c404": (404, b"221|x"),
    "cdigits": (200, b"12345678901234567890|20240101"),
    "cbig": (200, b"221|" + b"x" * 5000),
}


def openssl(*args):
    subprocess.run(["openssl", *args], cwd=FOLDER, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def make_certificates():
    for ca in ("ca", "other_ca"):
        openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", ca + ".key", "-out", ca + ".pem",
                "-days", "2", "-subj", "/CN=ORVANE Test " + ca)
    openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=localhost")
    with open(os.path.join(FOLDER, "server.ext"), "w") as ext:
        ext.write("subjectAltName=DNS:localhost\n")
    openssl("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
            "-out", "server.pem", "-days", "2", "-extfile", "server.ext")


class Handler(http.server.BaseHTTPRequestHandler):
    log_lock = threading.Lock()

    def log_message(self, *args):
        pass

    def do_GET(self):
        with Handler.log_lock, open(os.path.join(FOLDER, "requests"), "a") as log:
            log.write(self.path + "\t" + self.headers.get("User-Agent", "") + "\n")
        case = self.path.strip("/").split("/")[0]
        if case == "stall":
            time.sleep(60)
        if case == "slow":
            time.sleep(12)
            return self.answer(200, b"221|20240101")
        if case == "tohttp":
            return self.redirect("http://localhost:%d/c221/download/orvane_current_version_v2.txt" % self.server.server_port)
        if case == "tohttps":
            return self.redirect("https://localhost:%d/c221/download/orvane_current_version_v2.txt" % self.server.server_port)
        status, body = ANSWERS.get(case, (404, b"not found"))
        self.answer(status, body)

    def answer(self, status, body):
        self.send_response(status)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def redirect(self, location):
        self.send_response(302)
        self.send_header("Location", location)
        self.send_header("Content-Length", "0")
        self.end_headers()


def main():
    make_certificates()
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(FOLDER, "server.pem"), os.path.join(FOLDER, "server.key"))
    server.socket = context.wrap_socket(server.socket, server_side=True)
    with open(os.path.join(FOLDER, "port.tmp"), "w") as port:
        port.write(str(server.server_port))
    os.rename(os.path.join(FOLDER, "port.tmp"), os.path.join(FOLDER, "port"))
    server.serve_forever()


if __name__ == "__main__":
    main()
