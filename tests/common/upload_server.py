#!/usr/bin/env python3
"""Crash-upload endpoint for the tests, on 127.0.0.1: upload_server.py DIR
Writes its port to DIR/port and one line per POST to DIR/requests.log: "<path> <body bytes> <content type>".
Paths starting with /fail answer 500, /stall never answers (the connection is held for at most 600 s),
every other path 200."""
import http.server
import os
import sys
import time

folder = sys.argv[1]


class Handler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        length = int(self.headers.get('Content-Length', '0'))
        body = self.rfile.read(length) if length > 0 else b''
        with open(os.path.join(folder, 'requests.log'), 'a') as log:
            log.write('%s %d %s\n' % (self.path, len(body), self.headers.get('Content-Type', '')))
        if self.path.startswith('/stall'):
            time.sleep(600)
            return
        self.send_response(500 if self.path.startswith('/fail') else 200)
        self.send_header('Content-Length', '0')
        self.end_headers()

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
server.daemon_threads = True
with open(os.path.join(folder, 'port.new'), 'w') as f:
    f.write(str(server.server_address[1]))
os.replace(os.path.join(folder, 'port.new'), os.path.join(folder, 'port'))
server.serve_forever()
