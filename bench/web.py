#!/usr/bin/python3
"""bench/web.py [SITE] — the site in headless Chromium, served from 127.0.0.1
by web/serve.py (which sends the gzipped files made beside the originals):

- each program's page, transferred: every byte a first visit fetches, as the
  browser's resource timing counts it (compressed, with headers);
- its first paint: from the start of the navigation to the first frame the
  browser shows with the program's window drawn in it (its canvas no longer
  blank), the median of BENCH_RUNS fresh visits (5), each in a new profile;
- Reelora spinning: the page's main thread busy (Chromium's TaskDuration)
  over 10 s of spinning reels, as a share of the time.

SITE defaults to build-web/site (tools/web.sh makes it). Like bench/run it
reports, and never fails on a missed target."""

import os
import statistics
import sys
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(ROOT / "tests" / "web"))
sys.path.insert(0, str(ROOT / "tests" / "desktop"))
sys.path.insert(0, str(ROOT / "web"))

import serve  # noqa: E402
from browser import Browser  # noqa: E402
from services import wait_until  # noqa: E402
from table import Table, Target  # noqa: E402

PAGES = {"Scurrix": "scurrix.html", "Reelora": "reelora.html", "Tallyo": "tallyo.html"}
REELORA_START = (81, 120, 145, 25)

# Marks the first animation frame in which a Qt window's canvas has ink:
# installed before the page's own scripts run.
FIRST_PAINT = """
(() => {
    const look = () => {
        const screen = document.getElementById('screen');
        const root = screen && screen.firstElementChild && screen.firstElementChild.shadowRoot;
        const canvas = root && root.querySelector('.qt-window canvas');
        if (canvas && canvas.width > 0) {
            const context = canvas.getContext('2d');
            const pixels = context ? context.getImageData(0, 0, canvas.width, canvas.height).data : [];
            for (let i = 3; i < pixels.length; i += 4 * 97) {
                if (pixels[i] !== 0) { window.smallgamesFirstPaint = performance.now(); return; }
            }
        }
        requestAnimationFrame(look);
    };
    requestAnimationFrame(look);
})();
"""

TRANSFERRED = """
const entries = [...performance.getEntriesByType('navigation'), ...performance.getEntriesByType('resource')];
return entries.map((e) => [e.name, e.transferSize, e.decodedBodySize]);
"""


def visit(url, page):
    """One first visit: (first paint in s, bytes transferred, bytes decoded)."""
    with Browser() as browser:
        browser.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": FIRST_PAINT})
        browser.driver.execute_cdp_cmd("Network.enable", {})
        browser.driver.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": True})
        browser.open(url + page)
        painted = wait_until(lambda: browser.script("return window.smallgamesFirstPaint || 0;"), 60,
                             f"the first paint of {page}")
        # Everything the page fetched, the bell's sound included.
        time.sleep(0.5)
        entries = browser.script(TRANSFERRED)
        return painted / 1000, sum(e[1] for e in entries), sum(e[2] for e in entries)


def spin_share(url):
    with Browser() as browser:
        browser.open(url + PAGES["Reelora"])
        window = browser.window("Reelora")
        browser.driver.execute_cdp_cmd("Performance.enable", {})
        browser.click_in(window, REELORA_START)
        time.sleep(1)

        def busy():
            metrics = browser.driver.execute_cdp_cmd("Performance.getMetrics", {})["metrics"]
            return {m["name"]: m["value"] for m in metrics}
        before = busy()
        wall = time.monotonic()
        time.sleep(10)
        after = busy()
        seconds = time.monotonic() - wall
        return (after["TaskDuration"] - before["TaskDuration"]) / seconds, seconds


def main():
    site = Path(sys.argv[1] if len(sys.argv) > 1 else ROOT / "build-web" / "site")
    if not (site / "index.html").exists():
        sys.exit(f"bench/web.py: no site in {site}: run tools/web.sh first")
    runs = int(os.environ.get("BENCH_RUNS", "5"))
    server = serve.start(str(site))
    table = Table()
    try:
        for title, page in PAGES.items():
            visits = [visit(server.url, page) for _ in range(runs)]
            paints = sorted(v[0] for v in visits)
            transferred, decoded = visits[-1][1], visits[-1][2]
            table.check(f"{title}'s page, transferred", transferred / 1e6, f"{transferred / 1e6:.2f} MB",
                        Target("<=", "8", " MB"), f"gzipped; {decoded / 1e6:.2f} MB decoded")
            table.check(f"{title}'s first paint", statistics.median(paints),
                        f"{statistics.median(paints):.2f} s", Target("<=", "1.5", " s"),
                        f"median of {runs} first visits ({paints[0]:.2f}-{paints[-1]:.2f} s), from 127.0.0.1")
        share, seconds = spin_share(server.url)
        table.check("Reelora spinning, the page's main thread", share * 100, f"{share:.1%}",
                    Target("<=", "10", "%"),
                    f"Chromium's TaskDuration over {seconds:.1f} s of spinning reels")
    finally:
        server.shutdown()
    print(table.format())


if __name__ == "__main__":
    main()
