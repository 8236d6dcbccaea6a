#!/usr/bin/env python3
"""Update server for the tests, on 127.0.0.1: update_server.py DIR
Writes its port to DIR/port. GET /files/NAME answers DIR/files/NAME (404 when missing); GET /stall accepts
and never answers (the connection is held for at most 60 s). GET /redirect?to=ADDRESS answers 302 to the
address. GET /trickle/NAME?claim=N sends DIR/files/NAME one byte every 0.2 s, announcing a length of N
bytes when given. GET /halt/NAME?after=K announces the length of DIR/files/NAME, sends its first K bytes
and then nothing (the connection is held for at most 60 s). GET /unsized/NAME sends DIR/files/NAME
without a length and closes. GET /loop answers 302 to itself. GET /slowheaders sends a whole answer (status
line, headers, a 5-byte body) one byte every 5 s. Every request path is appended to DIR/requests.log."""
import http.server
import os
import sys
import time
import urllib.parse

folder = sys.argv[1]


class Handler(http.server.BaseHTTPRequestHandler):
    def served(self):
        name = os.path.basename(self.path.split('?')[0])
        with open(os.path.join(folder, 'files', name), 'rb') as f:
            return f.read()

    def trickle(self, data, pause):
        try:
            for i in range(len(data)):
                self.wfile.write(data[i:i + 1])
                self.wfile.flush()
                time.sleep(pause)
        except OSError:
            pass
        self.close_connection = True

    def do_GET(self):
        with open(os.path.join(folder, 'requests.log'), 'a') as log:
            log.write('%s %s\n' % (self.path, self.headers.get('User-Agent', '')))
        if self.path.startswith('/stall'):
            time.sleep(60)
            return
        query = urllib.parse.parse_qs(urllib.parse.urlsplit(self.path).query)
        if self.path.startswith('/redirect'):
            self.send_response(302)
            self.send_header('Location', query['to'][0])
            self.send_header('Content-Length', '0')
            self.end_headers()
            return
        if self.path.startswith('/loop'):
            self.send_response(302)
            self.send_header('Location', '/loop')
            self.send_header('Content-Length', '0')
            self.end_headers()
            return
        if self.path.startswith('/slowheaders'):
            answer = (b'HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 5\r\n'
                      b'Connection: close\r\n\r\nhello')
            self.trickle(answer, 5)
            return
        if self.path.startswith('/unsized/'):
            body = self.served()
            self.send_response(200)
            self.end_headers()
            self.wfile.write(body)
            self.close_connection = True
            return
        if self.path.startswith('/halt/'):
            body = self.served()
            self.send_response(200)
            self.send_header('Content-Length', str(len(body)))
            self.end_headers()
            self.wfile.write(body[:int(query['after'][0])])
            self.wfile.flush()
            time.sleep(60)
            return
        if self.path.startswith('/trickle/'):
            body = self.served()
            self.send_response(200)
            if 'claim' in query:
                self.send_header('Content-Length', query['claim'][0])
            self.end_headers()
            self.trickle(body[:300], 0.2)
            return
        name = os.path.basename(self.path.split('?')[0])
        path = os.path.join(folder, 'files', name)
        if not self.path.startswith('/files/') or not os.path.isfile(path):
            self.send_response(404)
            body = b'<html>not found</html>'
            self.send_header('Content-Length', str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        with open(path, 'rb') as f:
            body = f.read()
        self.send_response(200)
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
server.daemon_threads = True
os.makedirs(os.path.join(folder, 'files'), exist_ok=True)
with open(os.path.join(folder, 'port.new'), 'w') as f:
    f.write(str(server.server_address[1]))
os.replace(os.path.join(folder, 'port.new'), os.path.join(folder, 'port'))
server.serve_forever()
