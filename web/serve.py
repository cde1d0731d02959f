#!/usr/bin/env python3
"""Serves the site on 127.0.0.1, as any static web server would, sending the
gzipped file made beside each original to a browser that accepts gzip.

    serve.py SITE [PORT]

PORT 0, the default, takes a free one; the address is printed.
"""
import functools
import http.server
import os
import sys
import threading


class SiteHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        '.html': 'text/html; charset=utf-8',
        '.css': 'text/css; charset=utf-8',
        '.js': 'text/javascript; charset=utf-8',
        '.wasm': 'application/wasm',
        '.svg': 'image/svg+xml',
        '.png': 'image/png',
        '.wav': 'audio/wav',
        '.txt': 'text/plain; charset=utf-8',
        '': 'application/octet-stream',
    }

    def send_head(self):
        path = self.translate_path(self.path)
        accepts = self.headers.get('Accept-Encoding', '')
        if os.path.isfile(path) and os.path.isfile(path + '.gz') and 'gzip' in accepts:
            with open(path + '.gz', 'rb') as packed:
                body = packed.read()
            self.send_response(200)
            self.send_header('Content-Type', self.guess_type(path))
            self.send_header('Content-Encoding', 'gzip')
            self.send_header('Content-Length', str(len(body)))
            self.send_header('Vary', 'Accept-Encoding')
            self.end_headers()
            return _Body(body)
        return super().send_head()

    def log_message(self, format, *args):
        pass


class _Body:
    def __init__(self, data):
        self.data = data

    def read(self, *_):
        data, self.data = self.data, b''
        return data

    def close(self):
        pass


def start(site, port=0):
    """A server of SITE on a thread of its own; its .url, and .shutdown()."""
    handler = functools.partial(SiteHandler, directory=site)
    server = http.server.ThreadingHTTPServer(('127.0.0.1', port), handler)
    server.daemon_threads = True
    server.url = 'http://127.0.0.1:%d/' % server.server_address[1]
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def main():
    site = sys.argv[1]
    port = int(sys.argv[2]) if len(sys.argv) > 2 else 0
    server = start(site, port)
    print('serving %s at %s (Ctrl-C ends it)' % (site, server.url), flush=True)
    try:
        threading.Event().wait()
    except KeyboardInterrupt:
        server.shutdown()


if __name__ == '__main__':
    main()
