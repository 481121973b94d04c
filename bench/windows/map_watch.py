"""The moment a top-level window with a given title is mapped on the X
display, read from the X server's own MapNotify events on the root window
(libX11 through ctypes: no extra package). Without a window manager, as under
Xvfb, Wine's top-level windows are children of the root, mapped when the
program shows them."""
import ctypes
import ctypes.util
import select
import time

MAP_NOTIFY = 19
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
ANY_PROPERTY_TYPE = 0


class XMapEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("event", ctypes.c_ulong), ("window", ctypes.c_ulong),
                ("override_redirect", ctypes.c_int)]


class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xmap", XMapEvent), ("pad", ctypes.c_long * 24)]


ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)


def _load_xlib():
    xlib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XDefaultRootWindow.restype = ctypes.c_ulong
    xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    xlib.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XConnectionNumber.argtypes = [ctypes.c_void_p]
    xlib.XPending.argtypes = [ctypes.c_void_p]
    xlib.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(XEvent)]
    xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    xlib.XFree.argtypes = [ctypes.c_void_p]
    xlib.XGetWindowProperty.argtypes = [
        ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long, ctypes.c_int, ctypes.c_ulong,
        ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
        ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
    xlib.XSetErrorHandler.argtypes = [ERROR_HANDLER]
    xlib.XSetErrorHandler.restype = ctypes.c_void_p
    return xlib


class MapWatch:
    """Watches the display named by DISPLAY from construction on."""

    def __init__(self):
        self.xlib = _load_xlib()
        # A window may be gone before its name is read: the error is expected
        # and must not end this process, as Xlib's default handler would.
        self._ignore_errors = ERROR_HANDLER(lambda display, error: 0)
        self.xlib.XSetErrorHandler(self._ignore_errors)
        self.display = self.xlib.XOpenDisplay(None)
        if not self.display:
            raise RuntimeError("cannot open the X display")
        self.xlib.XSelectInput(self.display, self.xlib.XDefaultRootWindow(self.display), SUBSTRUCTURE_NOTIFY_MASK)
        self.net_wm_name = self.xlib.XInternAtom(self.display, b"_NET_WM_NAME", 0)
        self.wm_name = self.xlib.XInternAtom(self.display, b"WM_NAME", 0)
        self.xlib.XSync(self.display, 0)
        self.fd = self.xlib.XConnectionNumber(self.display)

    def close(self):
        self.xlib.XCloseDisplay(self.display)

    def forget_earlier_maps(self):
        self.xlib.XSync(self.display, 0)
        event = XEvent()
        while self.xlib.XPending(self.display):
            self.xlib.XNextEvent(self.display, ctypes.byref(event))

    def title_of(self, window):
        for atom in (self.net_wm_name, self.wm_name):
            text = self._text_property(window, atom)
            if text is not None:
                return text
        return None

    def _text_property(self, window, atom):
        kind, size, count, after = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong()
        data = ctypes.c_void_p()
        status = self.xlib.XGetWindowProperty(self.display, window, atom, 0, 4096, 0, ANY_PROPERTY_TYPE,
                                              ctypes.byref(kind), ctypes.byref(size), ctypes.byref(count),
                                              ctypes.byref(after), ctypes.byref(data))
        if status != 0 or not data.value:
            return None
        try:
            return ctypes.string_at(data.value, count.value).decode("utf-8", "replace") if size.value == 8 else None
        finally:
            self.xlib.XFree(data)

    def wait_for(self, title, timeout):
        """The monotonic time at which a window titled `title` was mapped, or
        None after `timeout` seconds. A window mapped before its title is set
        counts from its mapping once the title appears."""
        deadline = time.monotonic() + timeout
        untitled = {}
        event = XEvent()
        while time.monotonic() < deadline:
            while self.xlib.XPending(self.display):
                self.xlib.XNextEvent(self.display, ctypes.byref(event))
                if event.type == MAP_NOTIFY:
                    untitled[event.xmap.window] = time.monotonic()
            for window, mapped in list(untitled.items()):
                name = self.title_of(window)
                if name == title:
                    return mapped
                if name is not None:
                    del untitled[window]
            select.select([self.fd], [], [], 0.002 if untitled else min(0.05, max(0.0, deadline - time.monotonic())))
        return None
