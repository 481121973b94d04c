"""A loopback web server that works at the level of bytes, for what an
ordinary server cannot be made to do: record each request exactly as it
arrived, accept and never answer, stall in the middle of a body, or trickle
it a byte at a time. Each path has a behaviour: a function of the
connection (a socket) that sends what it likes."""
import socket
import threading
import time


def response_head(length, status="200 OK", extra=b""):
    return (f"HTTP/1.1 {status}\r\nContent-Length: {length}\r\nContent-Type: text/plain\r\n".encode() + extra +
            b"Connection: close\r\n\r\n")


def answer(body):
    def send(site, connection):
        connection.sendall(response_head(len(body)) + body)
    return send


def never_answer(site, connection):
    site.hold()


def stall_after(part, promised):
    """Sends the head for a body of `promised` bytes, then `part` of it, and
    then nothing more."""
    def send(site, connection):
        connection.sendall(response_head(promised) + part)
        site.hold()
    return send


def trickle(body, interval):
    """Sends the body one byte at a time, `interval` seconds apart."""
    def send(site, connection):
        connection.sendall(response_head(len(body)))
        for byte in body:
            if site.stopped.wait(interval):
                return
            connection.sendall(bytes([byte]))
    return send


class RawSite:
    def __init__(self, host_port, routes):
        host, _, port = host_port.partition(":")
        self.routes = routes
        self.requests = []  # (raw bytes of the request head, arrival time)
        self.stopped = threading.Event()
        self.listener = socket.create_server((host, int(port or 80)))
        self.connections = []
        self.thread = threading.Thread(target=self._serve, daemon=True)

    def __enter__(self):
        self.thread.start()
        return self

    def __exit__(self, *exc):
        self.stopped.set()
        self.listener.shutdown(socket.SHUT_RDWR)  # wakes the accepting thread; close alone would not
        self.listener.close()
        self.thread.join(5)
        for connection in self.connections:
            connection.close()

    def hold(self):
        """Keeps a connection open, saying nothing, until the site stops."""
        self.stopped.wait()

    def paths(self):
        return [head.split(b" ")[1].decode() for head, _ in self.requests]

    def _serve(self):
        while not self.stopped.is_set():
            try:
                connection, _ = self.listener.accept()
            except OSError:
                return
            self.connections.append(connection)
            threading.Thread(target=self._answer, args=(connection,), daemon=True).start()

    def _answer(self, connection):
        head = b""
        try:
            while b"\r\n\r\n" not in head:
                chunk = connection.recv(4096)
                if not chunk:
                    return
                head += chunk
            self.requests.append((head, time.monotonic()))
            path = head.split(b" ")[1].decode()
            self.routes.get(path, answer(b"not found"))(self, connection)
        except OSError:
            pass
