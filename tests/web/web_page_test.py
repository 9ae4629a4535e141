"""The show in a real browser: headless chromium opens the web build's page from a server on
127.0.0.1 in its shots run, and the frames it hands back are compared by PSNR with the native
program's --shots frames of the same times, size and frame grid. The page must report no GL
error, and its audio clock must run: after the shots the music plays and the show time on its
output clock must advance with the page's clock.

Chromium is started with --autoplay-policy=no-user-gesture-required, which stands in for the
click on the page's start button. Exit code 0 when everything holds."""

import argparse
import json
import os
import re
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import web_serve  # noqa: E402


def write_png(path, width, height, rgba_bottom_up):
    """RGBA8 rows bottom first, as the page reads them, written top first as an RGB PNG, as
    --shots writes its frames: the drawing area's alpha is never shown."""
    stride = width * 4
    rgb = bytearray(width * height * 3)
    for channel in range(3):
        rgb[channel::3] = rgba_bottom_up[channel::4]
    stride = width * 3
    rows = b"".join(
        b"\x00" + bytes(rgb[(height - 1 - y) * stride:(height - y) * stride])
        for y in range(height)
    )

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(rows, 6)))
        out.write(chunk(b"IEND", b""))


class Results:
    """What the page posts back: the shots by time and the final report."""

    def __init__(self):
        self.condition = threading.Condition()
        self.shots = {}
        self.report = None


def handler_for(results):
    class Handler(web_serve.PageHandler):
        def do_POST(self):
            length = int(self.headers.get("Content-Length", "0"))
            body = self.rfile.read(length)
            match = re.match(r"^/results/shot\?t=(\d+)&w=(\d+)&h=(\d+)$", self.path)
            with results.condition:
                if match:
                    t, w, h = (int(g) for g in match.groups())
                    results.shots[t] = (w, h, body)
                elif self.path == "/results/done":
                    results.report = json.loads(body)
                else:
                    self.send_error(404)
                    return
                results.condition.notify_all()
            self.send_response(204)
            self.end_headers()

    return Handler


def run_native(args, shots, out):
    os.makedirs(out, exist_ok=True)
    subprocess.run(
        [args.native, "--headless", "--size", args.size, "--fps", str(args.fps),
         "--shots", ",".join(str(t) for t in shots), "--out", out],
        check=True, stdout=subprocess.DEVNULL)


def run_page(args, shots, out, profile):
    results = Results()
    server = web_serve.make_server(args.site, 0, handler_for(results))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    port = server.server_address[1]
    url = ("http://127.0.0.1:%d/index.html?shots=%s&size=%s&fps=%d&report=/results"
           % (port, ",".join(str(t) for t in shots), args.size, args.fps))
    width, height = (int(v) for v in args.size.split("x"))
    browser = subprocess.Popen(
        [args.chromium, "--headless=new", "--no-sandbox", "--enable-unsafe-swiftshader",
         "--use-angle=swiftshader", "--autoplay-policy=no-user-gesture-required",
         "--no-first-run", "--disable-gpu-sandbox",
         "--user-data-dir=" + profile, "--window-size=%d,%d" % (width, height),
         "--enable-logging=stderr", "--v=0", url],
        stdout=subprocess.DEVNULL, stderr=open(os.path.join(out, "chromium.log"), "wb"),
        start_new_session=True)
    began = time.monotonic()
    try:
        with results.condition:
            done = results.condition.wait_for(
                lambda: (results.report is not None and
                         (len(results.shots) == len(shots) or "failed" in results.report))
                or browser.poll() is not None,
                timeout=args.timeout)
    finally:
        os.killpg(browser.pid, signal.SIGTERM)
        browser.wait()
        server.shutdown()
    seconds = time.monotonic() - began
    if not done or results.report is None:
        sys.exit("the page did not finish within %d s (%d of %d shots); see %s/chromium.log"
                 % (args.timeout, len(results.shots), len(shots), out))
    os.makedirs(out, exist_ok=True)
    for t, (w, h, rgba) in results.shots.items():
        write_png(os.path.join(out, "shot_%d.png" % t), w, h, rgba)
    return results.report, seconds


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--site", required=True)
    parser.add_argument("--native", required=True)
    parser.add_argument("--psnr", required=True)
    parser.add_argument("--timeline", required=True)
    parser.add_argument("--chromium", default="chromium")
    parser.add_argument("--size", default="640x360")
    parser.add_argument("--fps", type=int, default=20)
    parser.add_argument("--shots", required=True)
    parser.add_argument("--min", type=float, required=True)
    parser.add_argument("--mean", type=float, required=True)
    parser.add_argument("--timeout", type=int, default=600)
    parser.add_argument("--keep", help="folder to keep the frames in")
    args = parser.parse_args()
    shots = [int(t) for t in args.shots.split(",")]
    if not os.path.isfile(os.path.join(args.site, "show.wasm")):
        sys.exit("no web build in %s (tools/web --build-only)" % args.site)

    work = args.keep or tempfile.mkdtemp(prefix="brimsel-web-")
    native, page = os.path.join(work, "native"), os.path.join(work, "page")
    os.makedirs(page, exist_ok=True)
    run_native(args, shots, native)
    report, seconds = run_page(args, shots, page, os.path.join(work, "profile"))
    print("page report:", json.dumps(report))
    print("page took %.1f s in all" % seconds)

    failures = []
    if "failed" in report:
        failures.append("the page failed: " + report["failed"])
    if report.get("glErrors", 1) != 0:
        failures.append("the page reports %s GL errors, the first: %s"
                        % (report.get("glErrors"), report.get("firstGlError")))
    page_ms = report.get("audioPageMs", 0.0)
    heard = report.get("audioShowEnded", 0) - report.get("audioShowBegan", 0)
    # The show time on the music's output clock advances as the page's clock does; the
    # output clock moves in the audio device's steps, hence the margin.
    if not (page_ms > 0 and 0.6 * page_ms <= heard <= 1.4 * page_ms + 50):
        failures.append("the audio clock went %s ms in %s ms of the page's clock (%s)"
                        % (heard, page_ms, report.get("audioClock")))
    if report.get("audioEnded", 0) <= report.get("audioBegan", 0):
        failures.append("the AudioContext's currentTime did not advance")
    compare = subprocess.run(
        [args.psnr, "--timeline", args.timeline, "--fps", str(args.fps), "--min", str(args.min),
         "--mean", str(args.mean), native, page],
        stdout=subprocess.PIPE, text=True)
    print(compare.stdout)
    if compare.returncode != 0:
        failures.append("PSNR against the native frames is under %s dB for a frame or %s dB "
                        "for the whole set (exit %d)" % (args.min, args.mean, compare.returncode))
    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
