"""The page as a viewer uses it, driven through chromedriver in headless chromium: the start
button is clicked (no autoplay permission: the click is what lets the page play sound), the
show plays on the music's clock, Space pauses and plays on, Right jumps 5 s, Home goes back to
the start and M mutes. The page's status line says what the show does ("playing 0:12.345",
"paused ...", ", muted"), and the test reads it. Exit code 0 when everything holds."""

import argparse
import json
import os
import re
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import web_serve  # noqa: E402

# WebDriver's codes for the keys the show takes.
SPACE, RIGHT, HOME = " ", "\ue014", "\ue011"


class Driver:
    def __init__(self, url):
        self.url = url
        self.session = None

    def call(self, method, path, body=None):
        data = json.dumps(body).encode() if body is not None else None
        request = urllib.request.Request(self.url + path, data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        with urllib.request.urlopen(request, timeout=60) as response:
            return json.loads(response.read() or b"null")["value"]

    def start(self, chromium, profile):
        args = ["--headless=new", "--no-sandbox", "--enable-unsafe-swiftshader",
                "--use-angle=swiftshader", "--window-size=960,540",
                "--autoplay-policy=user-gesture-required", "--user-data-dir=" + profile]
        value = self.call("POST", "/session", {"capabilities": {"alwaysMatch": {
            "browserName": "chrome",
            "goog:chromeOptions": {"binary": chromium, "args": args}}}})
        self.session = "/session/" + value["sessionId"]

    def open(self, url):
        self.call("POST", self.session + "/url", {"url": url})

    def element(self, css):
        found = self.call("POST", self.session + "/element", {"using": "css selector",
                                                             "value": css})
        return "/element/" + next(iter(found.values()))

    def text(self, css):
        return self.call("GET", self.session + self.element(css) + "/text")

    def click(self, css):
        self.call("POST", self.session + self.element(css) + "/click", {})

    def press(self, key):
        self.call("POST", self.session + "/actions", {"actions": [{
            "type": "key", "id": "keyboard",
            "actions": [{"type": "keyDown", "value": key}, {"type": "keyUp", "value": key}]}]})

    def script(self, source):
        return self.call("POST", self.session + "/execute/sync", {"script": source, "args": []})

    def quit(self):
        if self.session is not None:
            self.call("DELETE", self.session)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def show_time(text):
    """Milliseconds from "playing 1:05.250" and the like; None when the text holds none."""
    match = re.search(r"(\d+):(\d\d)\.(\d\d\d)", text)
    if match is None:
        return None
    return (int(match.group(1)) * 60 + int(match.group(2))) * 1000 + int(match.group(3))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--site", required=True)
    parser.add_argument("--chromium", default="/usr/bin/chromium")
    parser.add_argument("--chromedriver", default="/usr/bin/chromedriver")
    parser.add_argument("--timeout", type=float, default=240)
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.site, "show.wasm")):
        sys.exit("no web build in %s (tools/web --build-only)" % args.site)

    server = web_serve.make_server(args.site, 0)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    page = "http://127.0.0.1:%d/index.html?size=640x360" % server.server_address[1]
    port = free_port()
    driver_process = subprocess.Popen([args.chromedriver, "--port=%d" % port],
                                      stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                      start_new_session=True)
    # chromedriver says when it has started; only then does it answer. What it says later is
    # read and dropped, so that it never waits on a full pipe.
    for line in driver_process.stdout:
        if b"started successfully" in line:
            break
    else:
        sys.exit("chromedriver did not start")
    threading.Thread(target=lambda: [None for _ in driver_process.stdout], daemon=True).start()
    driver = Driver("http://127.0.0.1:%d" % port)
    deadline = time.monotonic() + args.timeout
    failures = []

    def wait_for(what, condition):
        """Polls the status line until `condition(status)` holds; the status, or None."""
        status = ""
        while time.monotonic() < deadline:
            status = driver.text("#status")
            if condition(status):
                return status
        failures.append("%s: the status line stayed '%s'" % (what, status))
        return None

    def page_ms():
        return driver.script("return performance.now();")

    try:
        driver.start(args.chromium, tempfile.mkdtemp(prefix="brimsel-web-profile-"))
        driver.open(page)
        if wait_for("loading", lambda s: s == "ready") is None:
            return report(failures)
        # Nothing plays before the click, even where the browser would allow it.
        began = page_ms()
        while page_ms() - began < 500 and time.monotonic() < deadline:
            pass
        if driver.text("#status") != "ready":
            failures.append("the show started before the click: " + driver.text("#status"))
        if not driver.call("GET", driver.session + driver.element("#start") + "/displayed"):
            failures.append("no start button while the page waits")
            return report(failures)
        driver.click("#start")
        playing = wait_for("start", lambda s: s.startswith("playing")
                           and (show_time(s) or 0) >= 1000)
        if playing is None:
            return report(failures)
        # The clock follows the music: the show time grows with the context's time.
        first = (show_time(driver.text("#status")),
                 driver.script("return Module.brimselMusic.context.currentTime;"))
        wait_for("playing on", lambda s: (show_time(s) or 0) >= first[0] + 1500)
        second = (show_time(driver.text("#status")),
                  driver.script("return Module.brimselMusic.context.currentTime;"))
        shown, heard = second[0] - first[0], (second[1] - first[1]) * 1000
        if not 0.7 * heard - 100 <= shown <= 1.3 * heard + 100:
            failures.append("the show went %d ms while the music went %d ms" % (shown, heard))

        driver.press(SPACE)
        paused = wait_for("Space", lambda s: s.startswith("paused"))
        if paused is not None:
            at = show_time(paused)
            began = page_ms()
            while page_ms() - began < 700 and time.monotonic() < deadline:
                pass
            if show_time(driver.text("#status")) != at:
                failures.append("the paused show moved: %s, then %s"
                                % (paused, driver.text("#status")))
            driver.press(RIGHT)
            wait_for("Right while paused",
                     lambda s: s.startswith("paused") and show_time(s) == at + 5000)
            driver.press(HOME)
            wait_for("Home", lambda s: s.startswith("paused") and show_time(s) == 0)
            driver.press(SPACE)
            wait_for("Space again", lambda s: s.startswith("playing") and show_time(s) > 0)
        driver.press("m")
        if wait_for("M", lambda s: s.endswith(", muted")) is not None:
            gain = driver.script("return Module.brimselMusic.gain.gain.value;")
            if gain != 0:
                failures.append("muted, the music's gain is %s" % gain)
            driver.press("m")
            wait_for("M again", lambda s: s.startswith("playing") and "muted" not in s)
    finally:
        try:
            driver.quit()
        finally:
            os.killpg(driver_process.pid, signal.SIGTERM)
            driver_process.wait()
            server.shutdown()
    return report(failures)


def report(failures):
    for failure in failures:
        print("FAILED:", failure)
    if not failures:
        print("start button, clock, Space, Right, Home and M work")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
