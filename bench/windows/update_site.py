"""The maker's update site on loopback, as the program's start-up check asks
it: "1" (no newer version) for /yz/0113.txt and a page address for
/yz/zxb.txt. It counts connections and requests, and can hold back every new
connection for a while after accepting it (a distant server's set-up cost),
so that a second connection shows in the time of the two requests."""
import http.server
import socketserver
import threading
import time

ANSWERS = {"/yz/0113.txt": b"1", "/yz/zxb.txt": b"http://127.0.0.1:8113/"}


class Visit:
    """What the site saw during one start of a program."""

    def __init__(self):
        self.lock = threading.Lock()
        self.connections = 0
        self.requests = []  # paths, in order
        self.first_accepted = None
        self.answered = []  # monotonic times, one per answer sent

    def accepted(self, when):
        with self.lock:
            self.connections += 1
            if self.first_accepted is None:
                self.first_accepted = when

    def answer_sent(self, path, when):
        with self.lock:
            self.requests.append(path)
            self.answered.append(when)

    def two_requests_ms(self):
        """From the first connection accepted to the second answer sent."""
        with self.lock:
            if self.first_accepted is None or len(self.answered) < 2:
                return None
            return (self.answered[1] - self.first_accepted) * 1000


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def setup(self):
        self.server.visit.accepted(time.monotonic())
        if self.server.connection_delay:
            time.sleep(self.server.connection_delay)
        super().setup()

    def do_GET(self):
        body = ANSWERS.get(self.path.split("?", 1)[0], b"")
        status = "200 OK" if self.path in ANSWERS else "404 Not Found"
        # Head and body in one write: written apart, the body would wait for
        # the client's delayed acknowledgement on a kept-alive connection.
        head = f"HTTP/1.1 {status}\r\nContent-Type: text/plain\r\nContent-Length: {len(body)}\r\n\r\n".encode()
        self.wfile.write(head + body)
        self.wfile.flush()
        self.server.visit.answer_sent(self.path, time.monotonic())

    def log_message(self, *args):
        pass


class UpdateSite(socketserver.ThreadingTCPServer):
    allow_reuse_address = True
    daemon_threads = True

    def __init__(self, host, port):
        super().__init__((host, port), Handler)
        self.visit = Visit()
        self.connection_delay = 0.0
        self.thread = threading.Thread(target=self.serve_forever, daemon=True)
        self.thread.start()

    def new_visit(self, connection_delay=0.0):
        """Starts counting afresh; every new connection is then held back by
        `connection_delay` seconds after it is accepted."""
        self.connection_delay = connection_delay
        self.visit = Visit()
        return self.visit

    def stop(self):
        self.shutdown()
        self.server_close()
