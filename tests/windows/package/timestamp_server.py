"""An RFC 3161 time-stamp server on loopback, answering with openssl ts
under a time-stamping certificate of a throw-away authority."""
import http.server
import os
import subprocess
import tempfile
import threading

CONFIG = """[ tsa ]
default_tsa = here
[ here ]
serial = {folder}/serial
crypto_device = builtin
signer_cert = {folder}/tsa.pem
certs = {folder}/ca.pem
signer_key = {folder}/tsa.key
signer_digest = sha256
default_policy = 1.2.3.4.1
digests = sha256, sha384, sha512
accuracy = secs:1
ordering = no
tsa_name = no
ess_cert_id_chain = no
ess_cert_id_alg = sha256
"""


class TimeStampServer:
    """Serves at `url` until closed; `authority` is a ThrowawayCa."""

    def __init__(self, authority):
        folder = authority.folder
        authority.leaf("tsa", usage="critical,timeStamping")
        self.config = os.path.join(folder, "tsa.cnf")
        with open(self.config, "w") as f:
            f.write(CONFIG.format(folder=folder))
        with open(os.path.join(folder, "serial"), "w") as f:
            f.write("01\n")
        self.asked = 0
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_POST(self):
                query = self.rfile.read(int(self.headers.get("Content-Length", 0)))
                server.asked += 1
                with tempfile.TemporaryDirectory(dir=folder) as work:
                    with open(os.path.join(work, "q.tsq"), "wb") as f:
                        f.write(query)
                    subprocess.run(["openssl", "ts", "-reply", "-config", server.config, "-queryfile",
                                    os.path.join(work, "q.tsq"), "-out", os.path.join(work, "r.tsr")],
                                   check=True, capture_output=True)
                    with open(os.path.join(work, "r.tsr"), "rb") as f:
                        reply = f.read()
                self.send_response(200)
                self.send_header("Content-Type", "application/timestamp-reply")
                self.send_header("Content-Length", str(len(reply)))
                self.end_headers()
                self.wfile.write(reply)

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.url = f"http://127.0.0.1:{self.server.server_address[1]}/"
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()
