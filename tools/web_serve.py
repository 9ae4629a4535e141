"""The web build's page served on 127.0.0.1: only the files of one folder, with the MIME
types a browser insists on for WebAssembly. tools/web serves the page with it for a person;
the browser test (tests/web/) adds what the page posts back."""

import functools
import http.server


class PageHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(
        http.server.SimpleHTTPRequestHandler.extensions_map,
        **{
            ".wasm": "application/wasm",
            ".js": "text/javascript",
            ".data": "application/octet-stream",
            ".ogg": "audio/ogg",
            ".html": "text/html",
        },
    )

    def end_headers(self):
        # A rebuilt page is fetched anew, never a stale show.wasm from the cache.
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def log_message(self, format, *args):
        pass


def make_server(folder, port, handler=PageHandler):
    """A threading server on 127.0.0.1:port (0 picks a free port) serving `folder` alone."""
    return http.server.ThreadingHTTPServer(
        ("127.0.0.1", port), functools.partial(handler, directory=folder)
    )


def main():
    import argparse

    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("folder")
    parser.add_argument("--port", type=int, default=8000)
    args = parser.parse_args()
    server = make_server(args.folder, args.port)
    print("the show plays at http://127.0.0.1:%d/ (Ctrl-C stops the server)"
          % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
