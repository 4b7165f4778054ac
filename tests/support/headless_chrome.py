"""Headless Chromium for the browser tests (the game's page and the level editor): one
set of switches for both, a profile folder of the test's own, no sandbox when run as root."""
import os
import shutil

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

SWITCHES = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
            "--disable-background-networking", "--disable-component-update", "--disable-sync"]


def start(profile, extra=()):
    """A Chrome driver with its profile in `profile` and the switches `extra` besides."""
    options = webdriver.ChromeOptions()
    for arg in SWITCHES + list(extra) + ["--user-data-dir=" + profile]:
        options.add_argument(arg)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    return webdriver.Chrome(service=Service(shutil.which("chromedriver")), options=options)
