#!/usr/bin/env python3
"""Uses quillomatic-server's pages in headless Chromium as a user would.

The account must hold four papers with the titles "Shopping" (Blue, its
text has "milk"), "Work" (its text "call Bob"), "Old", and one whose title
is "<script>document.title='owned'</script>". The run logs in, searches,
changes "Work" into "Work!" with the text "call Bob\\nand Alice" in Gray,
writes the new paper "From the browser" (text "written in Chromium\\nsecond
line", Green), deletes "Old", and logs out. On the way it checks that the
server's style sheet and script load under its policy, that no stored value
runs as a script, that the pages read
and search without a script, and that they fit a phone's width.

Exit status 0 when all went as it should, 1 with the reason when not, and
77 with the reason on standard error when there is no browser to drive.
"""

import argparse
import os
import shutil
import sys
import tempfile
import time
import traceback

SKIPPED = 77
TIMEOUT = 30
PHONE = {"width": 390, "height": 844, "deviceScaleFactor": 1, "mobile": True}


def start_browser(profile):
    """A headless Chromium driven through chromium-driver, or the reason why
    there is none."""
    try:
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
    except ImportError:
        return None, "Python's selenium is not installed (Debian: python3-selenium)"
    browser = shutil.which("chromium") or "/usr/bin/chromium"
    driver = shutil.which("chromedriver") or "/usr/bin/chromedriver"
    for path, package in ((browser, "chromium"), (driver, "chromium-driver")):
        if not os.access(path, os.X_OK):
            return None, f"{path} is missing (Debian: {package})"
    options = webdriver.ChromeOptions()
    options.binary_location = browser
    # Headless as root, and quiet: the browser asks no other host for anything.
    for flag in ("--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
                 "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync",
                 "--disable-dev-shm-usage", "--window-size=1280,900",
                 f"--user-data-dir={profile}"):
        options.add_argument(flag)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    return webdriver.Chrome(service=Service(executable_path=driver), options=options), None


class Session:
    def __init__(self, driver, url, shots):
        from selenium.webdriver.common.by import By
        from selenium.webdriver.common.keys import Keys
        from selenium.common.exceptions import StaleElementReferenceException
        from selenium.webdriver.support.ui import WebDriverWait
        self.driver, self.url, self.shots = driver, url, shots
        self.Stale = StaleElementReferenceException
        # The search filters as it is typed and pages load after a click: an
        # element found a moment ago may be gone; it is looked for again.
        self.By, self.Keys = By, Keys
        self.wait = WebDriverWait(driver, TIMEOUT, ignored_exceptions=(self.Stale,))

    def fresh(self, read):
        """What read() gives once the page stands still long enough to read it."""
        for _ in range(20):
            try:
                return read()
            except self.Stale:
                time.sleep(0.1)
        return read()

    # Finding and waiting.
    def one(self, css):
        return self.driver.find_element(self.By.CSS_SELECTOR, css)

    def all(self, css):
        return self.driver.find_elements(self.By.CSS_SELECTOR, css)

    def heading(self):
        return self.one("h1").text

    def until_heading(self, text):
        self.wait.until(lambda d: self.all("h1") and self.heading() == text,
                        f'no page with the heading "{text}"')

    def shown_cards(self):
        return self.fresh(lambda: [card.find_element(self.By.CSS_SELECTOR, "h2").text
                                   for card in self.all(".cards > li") if card.is_displayed()])

    def open_card(self, title):
        def card_link():
            for card in self.all(".cards > li a"):
                if card.find_element(self.By.CSS_SELECTOR, "h2").text == title:
                    return card
            return None

        def click():
            card = card_link()
            if card is None:
                raise AssertionError(f'no card "{title}" in {self.shown_cards()}')
            card.click()
        self.fresh(click)
        self.until_heading(title)

    def type_into(self, css, text):
        field = self.one(css)
        field.send_keys(self.Keys.CONTROL, "a")
        field.send_keys(self.Keys.DELETE)
        field.send_keys(text)

    def check(self, what, condition):
        if not condition:
            raise AssertionError(what)

    def clean(self, page):
        """Nothing ran that should not have, and nothing was refused or missing."""
        self.check(f"{page}: a stored value ran as a script",
                   "owned" not in self.driver.title)
        problems = [entry["message"] for entry in self.driver.get_log("browser")
                    if entry["level"] == "SEVERE"]
        self.check(f"{page}: the browser reports {problems}", not problems)

    def shot(self, name):
        if self.shots:
            self.driver.save_screenshot(os.path.join(self.shots, name + ".png"))

    # The user's steps.
    def log_in(self, user, password):
        self.driver.get(self.url + "/")
        self.until_heading("Log in")
        self.shot("login")
        self.one('input[name="data[User][username]"]').send_keys(user)
        self.one('input[name="data[User][password]"]').send_keys(password)
        self.one("form.account button").click()
        self.until_heading("Your papers")
        self.clean("the papers")

    def look_and_search(self):
        self.check("four cards", len(self.shown_cards()) == 4)
        self.check("the stored script shows as text",
                   "<script>document.title='owned'</script>" in self.shown_cards())
        shopping = self.one(".cards > li.blue")
        self.check("the style sheet colours the cards",
                   shopping.value_of_css_property("background-color") == "rgba(210, 254, 254, 1)")
        self.shot("papers-desktop")
        self.type_into("#search", "MILK")
        self.check("the search keeps Shopping", self.shown_cards() == ["Shopping"])
        self.type_into("#search", "no such words")
        self.check("no card, and a word saying so",
                   self.shown_cards() == [] and self.one("#none").is_displayed())
        self.type_into("#search", "")
        self.check("all cards again", len(self.shown_cards()) == 4)

    def edit_work(self):
        self.open_card("Work")
        self.check("the whole text", "call Bob" in self.one("article .text").text)
        self.one(".actions a.button").click()
        self.until_heading("Edit paper")
        self.type_into("#title", "Work!")
        self.type_into("#text", "call Bob\nand Alice")
        self.one("label.swatch.gray").click()
        self.shot("edit-desktop")
        self.one("form.paper button").click()
        self.until_heading("Work!")
        self.check("the changed text", self.one("article .text").text == "call Bob\nand Alice")
        self.check("Gray", "Gray" in self.one(".meta").text)
        self.shot("paper-desktop")

    def write_new(self):
        self.driver.find_element(self.By.LINK_TEXT, "New paper").click()
        self.until_heading("New paper")
        self.type_into("#title", "From the browser")
        self.type_into("#text", "written in Chromium\nsecond line")
        self.one("label.swatch.green").click()
        self.one("form.paper button").click()
        self.until_heading("From the browser")
        self.clean("the new paper")

    def delete(self, title):
        self.driver.get(self.url + "/")
        self.until_heading("Your papers")
        self.open_card(title)
        self.one("button.danger").click()
        self.until_heading("Your papers")
        self.check(f'"{title}" is gone', title not in self.shown_cards())

    def read_without_script(self):
        self.driver.execute_cdp_cmd("Emulation.setScriptExecutionDisabled", {"value": True})
        self.driver.get(self.url + "/")
        self.until_heading("Your papers")
        self.type_into("#search", "alice")
        self.one("#search").send_keys(self.Keys.ENTER)
        self.wait.until(lambda d: "match" in self.one(".count").text, "no search result")
        self.check("the server finds Work!", self.shown_cards() == ["Work!"])
        self.driver.execute_cdp_cmd("Emulation.setScriptExecutionDisabled", {"value": False})

    def on_a_phone(self):
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", PHONE)
        for page, name in (("/", "papers-phone"), ("/new", "new-phone")):
            self.driver.get(self.url + page)
            self.wait.until(lambda d: self.all("h1"), "no page")
            width = self.driver.execute_script("return document.documentElement.scrollWidth")
            self.check(f"{page} fits the phone ({width} px)", width <= PHONE["width"])
            self.shot(name)
        self.driver.get(self.url + "/")
        self.until_heading("Your papers")
        self.open_card("Work!")
        self.shot("paper-phone")
        self.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})

    def log_out(self):
        self.driver.get(self.url + "/")
        self.until_heading("Your papers")
        self.check("newest first", self.shown_cards()[0] == "From the browser")
        self.one("header.top button").click()
        self.until_heading("Log in")
        self.check("logged out", "Logged out." in self.one(".message").text)
        self.clean("the end")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--url", required=True, help="the server's base address")
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--screenshots", help="a folder for pictures of the pages")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as profile:
        driver, why_not = start_browser(profile)
        if not driver:
            print(f"no browser to test with: {why_not}", file=sys.stderr)
            return SKIPPED
        try:
            session = Session(driver, args.url.rstrip("/"), args.screenshots)
            session.log_in(args.user, args.password)
            session.look_and_search()
            session.edit_work()
            session.write_new()
            session.delete("Old")
            session.read_without_script()
            session.on_a_phone()
            session.log_out()
        except Exception as error:  # the reason, for the test's output
            where = traceback.extract_tb(error.__traceback__)[-1]
            print(f"browser test failed: {type(error).__name__}: {error}"
                  f" (line {where.lineno}: {where.line})", file=sys.stderr)
            return 1
        finally:
            driver.quit()
    return 0


if __name__ == "__main__":
    sys.exit(main())
