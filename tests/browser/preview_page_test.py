#!/usr/bin/python3
"""The preview page in a real browser (Debian's chromium through chromedriver): edits redraw,
errors mark their line, the time slider changes the selection, saving writes the file, a
change on disk reaches the page, a folder of pushes steps through its replay (its pushes and schedule
edited and saved from the page), a lone start push previews, a failed render says so, and the time
follows the chosen zone. Screenshots go to --artefacts."""

import argparse
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

ARGS = None


def read(path):
    with open(path) as f:
        return f.read()


def chromium_options(profile):
    options = webdriver.ChromeOptions()
    for flag in ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--window-size=1500,1250", "--user-data-dir=" + profile]:
        options.add_argument(flag)
    # Chromium's sandbox refuses to run as root; elsewhere it stays on.
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
    return options


class PreviewPage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="velmoria-browser-")
        cls.folder = os.path.join(cls.work, "race-and-quest")
        shutil.copytree(os.path.join(ARGS.examples, "race-and-quest"), cls.folder)
        cls.replayed = os.path.join(cls.work, "race-pushes-out-of-order")
        shutil.copytree(os.path.join(ARGS.examples, "race-pushes-out-of-order"), cls.replayed)
        cls.started = os.path.join(cls.work, "start-push")
        shutil.copytree(os.path.join(ARGS.fixtures, "start-push"), cls.started)
        # Its pushes and schedule are edited from the page.
        cls.edited = os.path.join(cls.work, "pushes-edited")
        shutil.copytree(os.path.join(ARGS.examples, "race-pushes-out-of-order"), cls.edited)
        cls.server = subprocess.Popen([ARGS.binary, "serve", cls.folder, cls.replayed, cls.started, cls.edited,
                                       "--port", "0"],
                                      stdout=subprocess.PIPE, text=True)
        cls.url = cls.server.stdout.readline().strip()
        assert cls.url.startswith("http://127.0.0.1:"), cls.url
        profile = os.path.join(cls.work, "profile")
        os.mkdir(profile)
        driver = shutil.which("chromedriver") or "/usr/bin/chromedriver"
        cls.browser = webdriver.Chrome(service=Service(driver), options=chromium_options(profile))
        cls.browser.get(cls.url)
        cls.wait = WebDriverWait(cls.browser, 20, poll_frequency=0.02)
        cls.wait.until(lambda b: b.execute_script(
            "return window.velmoriaPreview.lastRender !== null"))
        os.makedirs(ARGS.artefacts, exist_ok=True)

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        cls.server.send_signal(signal.SIGTERM)
        status = cls.server.wait(timeout=20)
        cls.server.stdout.close()
        shutil.rmtree(cls.work, ignore_errors=True)
        assert status == 0, f"serve exited with {status}"

    def shot(self, name):
        self.browser.save_screenshot(os.path.join(ARGS.artefacts, name + ".png"))

    def lock_src(self):
        # Read in one step: each render replaces the image element.
        return self.browser.execute_script(
            "const img = document.querySelector('#lockScreenBox img'); return img ? img.src : null;")

    def readout(self):
        return self.browser.find_element(By.ID, "accessibility").text

    def state_editor(self):
        return self.browser.find_element(By.ID, "text-state")

    def type_at(self, needle, backspaces, text, area=None):
        """Puts the caret after `needle` in an editor (the state's) and types there, as a user would."""
        area = area or self.state_editor()
        area.click()
        self.browser.execute_script(
            "const a = arguments[0]; const at = a.value.indexOf(arguments[1]) + arguments[1].length;"
            "a.setSelectionRange(at, at);", area, needle)
        area.send_keys(*([Keys.BACKSPACE] * backspaces), text)

    def test_0_a_near_limit_text_is_outlined_apart(self):
        # The minimal island's timer is 1.3 points short of its width at the stand-ins' widths, which is
        # within what the rounded design's widths are known to: a note, outlined apart over the timer,
        # and no warning outline anywhere on the card.
        note = self.browser.execute_script(
            "const o = document.querySelector('#minimalBox .outline.nearLimit');"
            "return o ? [getComputedStyle(o).borderTopStyle, o.title] : null;")
        self.assertIsNotNone(note)
        self.assertEqual(note[0], "dashed")
        self.assertIn("it may fit there", note[1])
        self.assertIsNone(self.browser.execute_script(
            "return document.querySelector('#lockScreenBox .outline');"))

    def test_1_an_edit_redraws_the_card(self):
        before = self.lock_src()
        self.assertIn("Levels cleared, 3/10", self.readout())
        self.type_at('"value": 3', 1, "5")
        self.wait.until(lambda b: self.lock_src() != before)
        self.wait.until(lambda b: "Levels cleared, 5/10" in self.readout())
        self.assertTrue(self.browser.find_element(
            By.CSS_SELECTOR, '.editor[data-file="state.json"] .dirty').is_displayed())
        timing = self.browser.execute_script("return window.velmoriaPreview.lastRender.ms")
        print(f"edit to image shown, after the debounce: {timing:.0f} ms", file=sys.stderr)
        with open(os.path.join(ARGS.artefacts, "timing.json"), "w") as out:
            json.dump({"editToShownAfterDebounceMs": timing}, out)
        self.shot("1-edited-count")

    def test_2_invalid_json_marks_its_line(self):
        self.type_at('"roundId": 5,', 0, ",")
        error = self.browser.find_element(By.CSS_SELECTOR, '.editor[data-file="state.json"] .error')
        self.wait.until(lambda b: error.is_displayed())
        # The stray comma sits on line 12 of the example's state.json.
        self.assertIn("line 12", error.text)
        self.assertIn("syntax error", error.text)
        marked = self.browser.find_element(By.CSS_SELECTOR, '.editor[data-file="state.json"] .gutter .bad')
        self.assertEqual(marked.get_attribute("data-line"), "12")
        self.shot("2-syntax-error")
        self.type_at('"roundId": 5,,', 1, "")
        self.wait.until(lambda b: not error.is_displayed())

    def test_3_the_slider_past_the_race_changes_the_selection(self):
        self.assertEqual(self.browser.find_element(By.ID, "selectionMain").text, "2:12")
        # The race ends at 10:05:09Z; one minute later the quest leads.
        self.browser.execute_script(
            "const s = document.getElementById('slider'); s.value = String(Date.parse('2026-12-18T10:06:09Z') / 1000);"
            "s.dispatchEvent(new Event('input'));")
        self.wait.until(lambda b: b.find_element(By.ID, "selectionMain").text == "3:5")
        self.assertIn("2026-12-18T10:06:09Z", self.browser.find_element(By.ID, "timeLabel").text)
        self.shot("3-after-the-race")
        self.browser.find_element(By.ID, "nowGiven").click()
        self.wait.until(lambda b: b.find_element(By.ID, "selectionMain").text == "2:12")

    def test_4_ctrl_s_saves_the_file(self):
        self.state_editor().send_keys(Keys.CONTROL, "s")
        path = os.path.join(self.folder, "state.json")
        self.wait.until(lambda b: '"value": 5' in read(path))
        json.loads(read(path))
        marker = self.browser.find_element(By.CSS_SELECTOR, '.editor[data-file="state.json"] .dirty')
        self.wait.until(lambda b: not marker.is_displayed())
        self.assertEqual([f for f in os.listdir(self.folder) if f.startswith(".")], [])
        self.shot("4-saved")

    def test_5_a_change_on_disk_reaches_the_page(self):
        path = os.path.join(self.folder, "state.json")
        text = read(path).replace('"value": 5', '"value": 7')
        with open(path + ".new", "w") as out:
            out.write(text)
        os.replace(path + ".new", path)
        saved = time.monotonic()
        self.wait.until(lambda b: '"value": 7' in self.state_editor().get_attribute("value"))
        self.wait.until(lambda b: "Levels cleared, 7/10" in self.readout())
        print(f"saved on disk to drawn on the page: {(time.monotonic() - saved) * 1000:.0f} ms",
              file=sys.stderr)
        self.shot("5-changed-on-disk")

    def test_5b_a_save_over_a_change_on_disk_shows_both(self):
        # Edited on the page, then changed on disk by another editor: saving shows both versions, and
        # nothing is saved over until the user chooses.
        self.type_at('"value": 7', 1, "8")
        path = os.path.join(self.folder, "state.json")
        theirs = read(path).replace('"value": 7', '"value": 9')
        with open(path + ".new", "w") as out:
            out.write(theirs)
        os.replace(path + ".new", path)
        self.state_editor().send_keys(Keys.CONTROL, "s")
        conflict = self.browser.find_element(By.CSS_SELECTOR, '.editor[data-file="state.json"] .conflict')
        self.wait.until(lambda b: conflict.is_displayed())
        self.assertIn('"value": 8', conflict.find_element(By.CSS_SELECTOR, ".version-mine").text)
        self.assertIn('"value": 9', conflict.find_element(By.CSS_SELECTOR, ".version-disk").text)
        self.assertEqual(read(path), theirs)
        self.shot("5b-both-versions")
        conflict.find_element(By.CSS_SELECTOR, ".keep-mine").click()
        self.wait.until(lambda b: '"value": 8' in read(path))
        self.wait.until(lambda b: not conflict.is_displayed())
        marker = self.browser.find_element(By.CSS_SELECTOR, '.editor[data-file="state.json"] .dirty')
        self.wait.until(lambda b: not marker.is_displayed())

    def test_6_the_replay_steps_through_the_pushes(self):
        self.browser.find_element(By.CSS_SELECTOR, '#activities button[data-id="race-pushes-out-of-order"]').click()
        replay = self.browser.find_element(By.ID, "replay")
        self.wait.until(lambda b: replay.is_displayed())
        label = self.browser.find_element(By.ID, "replayLabel")
        before = self.lock_src()
        self.browser.find_element(By.ID, "replayNext").click()
        self.browser.find_element(By.ID, "replayNext").click()
        self.browser.find_element(By.ID, "replayNext").click()
        # Frame 4: the update sent at 09:15 arrived after the one sent at 09:20 and was dropped.
        self.wait.until(lambda b: "frame 4 of 7" in label.text)
        self.assertIn("dropped", label.text)
        self.assertIn("not newer than the last applied push", self.browser.find_element(By.ID, "replayWarnings").text)
        self.wait.until(lambda b: self.lock_src() not in (None, before))
        self.wait.until(lambda b: "Levels cleared, 7/10" in self.readout())
        self.shot("6-replay-dropped-push")
        # Frame 6: the end push; the island no longer shows the activity.
        self.browser.find_element(By.ID, "replayNext").click()
        self.browser.find_element(By.ID, "replayNext").click()
        self.wait.until(lambda b: "frame 6 of 7" in label.text)
        self.wait.until(lambda b: "ended: not in the Dynamic Island" in b.find_element(By.ID, "minimalBox").text)
        self.shot("6-replay-ended")

    def replay_to(self, frame, activity="race-pushes-out-of-order"):
        if self.browser.execute_script("return window.velmoriaPreview.current") != activity:
            self.choose(activity)
            self.wait.until(lambda b: b.execute_script("return window.velmoriaPreview.replay !== null"))
        # Through the one time control: the replay on, the slider at the frame's time.
        self.browser.execute_script(
            "const on = document.getElementById('replayOn');"
            "if (!on.checked) { on.checked = true; on.dispatchEvent(new Event('change')); }"
            "const s = document.getElementById('slider');"
            "s.value = String(Date.parse(window.velmoriaPreview.replay.frames[arguments[0] - 1].at) / 1000);"
            "s.dispatchEvent(new Event('input'));", frame)
        label = self.browser.find_element(By.ID, "replayLabel")
        self.wait.until(lambda b: f"frame {frame} of 7" in label.text)

    def text_of(self, element_id):
        return self.browser.find_element(By.ID, element_id).text

    def test_6b_an_ended_then_dismissed_activity_shows_what_the_phone_shows(self):
        # The end push arrives at 10:30:01; the main item is 3:5 since 2:12 ended at 10:00 (1797588000).
        self.replay_to(6)
        self.wait.until(lambda b: "ended: not in the Dynamic Island" in self.text_of("expandedBox"))
        self.wait.until(lambda b: self.text_of("dynamicIslandURL") == "nothing shown")
        self.assertEqual(self.text_of("lockScreenURL"), "velmoria-live-activity://open/card/3")
        self.assertEqual(self.text_of("selectionMain"), "3:5")
        self.assertIn("lock screen", self.readout())
        for island in ["compact", "minimal", "expanded"]:
            self.assertNotIn(island, self.readout())
        # Dismissed at the end push's dismissal-date, 10:45 (1797590700): nothing is left to describe.
        self.replay_to(7)
        self.wait.until(lambda b: "dismissed: nothing shown" in self.text_of("lockScreenBox"))
        self.wait.until(lambda b: self.readout() == "nothing shown")
        for element_id in ["selectionMain", "selectionOthers", "lockScreenURL", "dynamicIslandURL"]:
            self.assertEqual(self.text_of(element_id), "nothing shown", element_id)
        self.shot("6b-replay-dismissed")

    def test_6c_a_pushs_alert_shows_beside_its_frame(self):
        announce = self.browser.find_element(By.ID, "replayAnnounce")
        for frame, alert, announced in [
                (2, "01-five.json: alert title “Skiing race”, body “5 of 10 gates”, sound none", True),
                (3, "02-seven.json: no alert", False),
                (1, "", False)]:
            self.replay_to(frame)
            self.assertEqual(self.text_of("replayAlert"), alert, frame)
            self.assertEqual(announce.is_displayed(), announced, frame)
            if announced:
                self.assertIn("expanded presentation", announce.text)

    def test_6d_the_editor_shows_the_push_of_the_frame_in_view(self):
        pushes = os.path.join(self.replayed, "pushes")
        # Frame 4's push (03-six-late.json) was dropped: the phone still shows 02-seven.json.
        for frame, name in [(2, "01-five.json"), (4, "02-seven.json"), (6, "04-end.json")]:
            self.replay_to(frame)
            area = self.browser.find_element(By.ID, "text-frame")
            self.wait.until(lambda b: json.loads(area.get_attribute("value") or "null") == json.loads(read(os.path.join(pushes, name))))
            self.assertIn(name, self.browser.find_element(By.CSS_SELECTOR, "#frameEditor h2").text)
            self.assertFalse(self.state_editor().is_displayed())
            self.assertIsNone(area.get_attribute("readonly"))
        # The start frame draws the starting state: state.json's own editor, named so.
        self.replay_to(1)
        self.assertTrue(self.state_editor().is_displayed())
        self.assertIn("state.json (frame 1: the starting state)", self.browser.find_element(
            By.CSS_SELECTOR, '.editor[data-file="state.json"] h2').text)
        self.browser.find_element(By.ID, "replayOn").click()
        self.wait.until(lambda b: self.state_editor().is_displayed())
        self.assertFalse(self.browser.find_element(By.ID, "frameEditor").is_displayed())

    def set_time(self, at):
        self.browser.execute_script(
            "const s = document.getElementById('slider'); s.value = String(Date.parse(arguments[0]) / 1000);"
            "s.dispatchEvent(new Event('input'));", at)

    def test_6e_the_replay_has_one_time_control(self):
        self.replay_to(1)
        self.assertEqual(self.browser.find_elements(By.CSS_SELECTOR, "#replay input[type=range]"), [])
        label = self.browser.find_element(By.ID, "replayLabel")
        # pushes/schedule.json: 02-seven.json arrives at 09:20:01, 03-six-late.json at 09:22:30, the end
        # at 10:30:01; the dismissal-date is 10:45:00.
        for at, frame in [("2026-12-18T09:22:29Z", 3), ("2026-12-18T09:22:30Z", 4), ("2026-12-18T10:30:00Z", 5),
                          ("2026-12-18T10:44:59Z", 6), ("2026-12-18T10:45:00Z", 7), ("2026-12-18T09:00:00Z", 1)]:
            self.set_time(at)
            self.wait.until(lambda b: label.text.startswith(f"frame {frame} of 7"), f"{at}: {label.text}")
        # The steps move the same slider to the next frame's time.
        self.browser.find_element(By.ID, "replayNext").click()
        self.wait.until(lambda b: label.text.startswith("frame 2 of 7"))
        self.assertEqual(self.text_of("timeLabel"), "2026-12-18T09:10:02Z")
        self.wait.until(lambda b: "Levels cleared, 5/10" in self.readout())

    def frame_area(self):
        return self.browser.find_element(By.ID, "text-frame")

    def frame_part(self, css):
        return self.browser.find_element(By.CSS_SELECTOR, "#frameEditor " + css)

    def shown_content(self):
        return self.browser.execute_script(
            "const p = window.velmoriaPreview; return p.replay.contents[p.replay.frames[p.frameIndex].contentIndex].state")

    def test_6f_editing_a_frames_push_redraws_the_frame_and_saves_the_file(self):
        self.replay_to(2, "pushes-edited")
        self.wait.until(lambda b: "Levels cleared, 5/10" in self.readout())
        self.type_at('"value": 5', 1, "6", self.frame_area())
        self.wait.until(lambda b: "Levels cleared, 6/10" in self.readout())
        self.assertTrue(self.frame_part(".dirty").is_displayed())
        self.frame_area().send_keys(Keys.CONTROL, "s")
        path = os.path.join(self.edited, "pushes", "01-five.json")
        self.wait.until(lambda b: '"value": 6' in read(path))
        self.assertEqual(json.loads(read(path))["aps"]["content-state"]["items"][0]["value"], 6)
        # Replayed from the saved file, on the same frame.
        self.wait.until(lambda b: '"value":6' in self.shown_content())
        self.assertTrue(self.text_of("replayLabel").startswith("frame 2 of 7: 2026-12-18T09:10:02Z applied"))
        self.wait.until(lambda b: not self.frame_part(".dirty").is_displayed())
        self.wait.until(lambda b: "Levels cleared, 6/10" in self.readout())
        self.assertEqual([f for f in os.listdir(os.path.join(self.edited, "pushes")) if f.startswith(".")], [])
        self.shot("6f-frame-push-saved")

    def test_6g_editing_the_schedule_moves_a_pushs_arrival(self):
        # 02-seven.json arrives at 09:20:01 (frame 3); the schedule moves it to 09:21:00.
        self.replay_to(3, "pushes-edited")
        area = self.browser.find_element(By.ID, "text-schedule")
        self.assertTrue(area.is_displayed())
        self.type_at('"2026-12-18T09:20:01', 8, "09:21:00", area)
        area.send_keys(Keys.CONTROL, "s")
        path = os.path.join(self.edited, "pushes", "schedule.json")
        self.wait.until(lambda b: "09:21:00Z" in read(path))
        self.assertEqual(json.loads(read(path))[1], {"file": "02-seven.json", "arrives": "2026-12-18T09:21:00Z"})
        label = self.browser.find_element(By.ID, "replayLabel")
        self.wait.until(lambda b: label.text.startswith("frame 3 of 7: 2026-12-18T09:21:00Z applied"))
        self.assertIn("02-seven.json", label.text)
        self.assertEqual(self.text_of("timeLabel"), "2026-12-18T09:21:00Z")
        self.assertIn("02-seven.json", " ".join(t for t in self.mark_titles("push") if t.startswith("2026-12-18T09:21:00Z")))

    def test_6h_a_save_over_a_push_changed_on_disk_gets_the_conflict(self):
        self.replay_to(3, "pushes-edited")
        self.type_at('"value": 7', 1, "8", self.frame_area())
        path = os.path.join(self.edited, "pushes", "02-seven.json")
        theirs = read(path).replace('"value": 7', '"value": 9')
        with open(path + ".new", "w") as out:
            out.write(theirs)
        os.replace(path + ".new", path)
        self.frame_area().send_keys(Keys.CONTROL, "s")
        conflict = self.frame_part(".conflict")
        self.wait.until(lambda b: conflict.is_displayed())
        self.assertIn("02-seven.json changed on disk", conflict.text)
        self.assertIn('"value": 8', conflict.find_element(By.CSS_SELECTOR, ".version-mine").text)
        self.assertIn('"value": 9', conflict.find_element(By.CSS_SELECTOR, ".version-disk").text)
        self.assertEqual(read(path), theirs)
        conflict.find_element(By.CSS_SELECTOR, ".take-disk").click()
        self.wait.until(lambda b: not conflict.is_displayed())
        self.wait.until(lambda b: "Levels cleared, 9/10" in self.readout())
        self.assertEqual(read(path), theirs)

    def test_6i_a_push_or_schedule_that_does_not_read_shows_its_line(self):
        self.replay_to(2, "pushes-edited")
        failed = "last render failed: 01-five.json line 4: syntax error"
        # A stray comma on line 4 of 01-five.json: marked as typed...
        self.type_at('"event": "update",', 0, ",", self.frame_area())
        error = self.frame_part(".error")
        self.wait.until(lambda b: self.status() == failed)
        self.assertIn("line 4, column", error.text)
        self.assertIn("syntax error", error.text)
        self.assertEqual(self.frame_part(".gutter .bad").get_attribute("data-line"), "4")
        # ...and saved: the replay drops it, and the frame still shows it to be mended.
        self.frame_area().send_keys(Keys.CONTROL, "s")
        label = self.browser.find_element(By.ID, "replayLabel")
        self.wait.until(lambda b: label.text.startswith("frame 2 of 7: 2026-12-18T09:10:02Z dropped"))
        self.wait.until(lambda b: self.status() == failed)
        self.assertIn("01-five.json", self.frame_part("h2").text)
        self.assertIn("line 4, column", error.text)
        self.type_at('"event": "update",,', 1, "", self.frame_area())
        self.frame_area().send_keys(Keys.CONTROL, "s")
        self.wait.until(lambda b: label.text.startswith("frame 2 of 7: 2026-12-18T09:10:02Z applied"))
        self.wait.until(lambda b: self.status().startswith("drawn in"))
        # The schedule with a stray comma on line 3: the replay cannot be read until it is mended.
        schedule = self.browser.find_element(By.ID, "text-schedule")
        self.type_at('"file": "01-five.json",', 0, ",", schedule)
        schedule.send_keys(Keys.CONTROL, "s")
        self.wait.until(lambda b: self.status() == "last render failed: schedule.json line 3: syntax error")
        box = self.browser.find_element(By.CSS_SELECTOR, "#scheduleEditor .error")
        self.assertIn("line 3, column", box.text)
        self.assertEqual(self.browser.find_element(
            By.CSS_SELECTOR, "#scheduleEditor .gutter .bad").get_attribute("data-line"), "3")
        self.shot("6i-schedule-error")
        self.type_at('"file": "01-five.json",,', 1, "", schedule)
        schedule.send_keys(Keys.CONTROL, "s")
        self.wait.until(lambda b: label.text.startswith("frame 2 of 7: 2026-12-18T09:10:02Z applied"))
        self.wait.until(lambda b: self.status().startswith("drawn in"))

    def choose(self, activity):
        self.browser.find_element(By.CSS_SELECTOR, f'#activities button[data-id="{activity}"]').click()
        self.wait.until(lambda b: b.execute_script("return window.velmoriaPreview.current") == activity)

    def status(self):
        return self.browser.find_element(By.ID, "status").text

    def set_zone(self, zone):
        self.browser.execute_script(
            "const z = document.getElementById('timeZone'); z.value = arguments[0];"
            "z.dispatchEvent(new Event('change'));", zone)

    def test_7_a_lone_start_push_previews(self):
        # No attributes.json: the start push carries the attributes, as for check and render.
        before = self.browser.execute_script("return window.velmoriaPreview.shown")
        self.choose("start-push")
        self.wait.until(lambda b: b.execute_script("return window.velmoriaPreview.shown") > before)
        self.wait.until(lambda b: self.status().startswith("drawn in"))
        self.assertFalse(self.browser.find_element(By.ID, "failure").is_displayed())
        self.assertIsNotNone(self.lock_src())
        self.assertEqual(self.browser.execute_script(
            "return [...document.querySelectorAll('.editor')].map((e) => e.dataset.file)"),
            ["push.json", "activity.json"])
        self.assertNotIn("failing", self.browser.find_element(
            By.CSS_SELECTOR, '#activities button[data-id="start-push"]').get_attribute("class"))
        self.shot("7-start-push")

    def test_8_a_failed_render_says_so_in_the_status(self):
        self.choose("race-and-quest")
        self.wait.until(lambda b: self.status().startswith("drawn in"))
        # A stray comma on line 12 of state.json: decoding fails.
        self.type_at('"roundId": 5,', 0, ",")
        self.wait.until(lambda b: self.status() == "last render failed: state.json line 12: syntax error")
        self.shot("8-failed-status")
        self.type_at('"roundId": 5,,', 1, "")
        self.wait.until(lambda b: self.status().startswith("drawn in"))
        # Refused by the server: the reason it gives.
        self.set_zone("Nowhere/Atlantis")
        self.wait.until(lambda b: self.status().startswith("last render failed: "))
        self.assertIn("Nowhere/Atlantis", self.status())
        self.set_zone("UTC")
        self.wait.until(lambda b: self.status().startswith("drawn in"))

    def test_9_the_time_label_follows_the_zone(self):
        self.browser.execute_script(
            "const s = document.getElementById('slider'); s.value = String(Date.parse('2026-12-18T10:06:09Z') / 1000);"
            "s.dispatchEvent(new Event('input'));")
        # On 18 December Berlin keeps CET (+1) and St. John's NST (-3:30).
        for zone, label in [("Europe/Berlin", "2026-12-18T11:06:09+01:00"),
                            ("America/St_Johns", "2026-12-18T06:36:09-03:30"),
                            ("Asia/Kathmandu", "2026-12-18T15:51:09+05:45"),
                            ("UTC", "2026-12-18T10:06:09Z")]:
            with self.subTest(zone=zone):
                self.set_zone(zone)
                self.wait.until(lambda b: b.find_element(By.ID, "timeLabel").text == label)
        self.browser.find_element(By.ID, "nowGiven").click()

    def test_9b_arrow_keys_step_the_slider_by_minutes(self):
        self.browser.find_element(By.ID, "nowGiven").click()
        label = self.browser.find_element(By.ID, "timeLabel")
        self.wait.until(lambda b: label.text == "2026-12-18T09:00:00Z")
        self.browser.execute_script("document.getElementById('slider').focus()")
        steps = [(None, Keys.ARROW_RIGHT, "2026-12-18T09:01:00Z"),
                 (Keys.SHIFT, Keys.ARROW_RIGHT, "2026-12-18T10:01:00Z"),
                 (Keys.ALT, Keys.ARROW_LEFT, "2026-12-18T10:00:59Z"),
                 (None, Keys.ARROW_DOWN, "2026-12-18T09:59:59Z"),
                 (Keys.SHIFT, Keys.ARROW_UP, "2026-12-18T10:59:59Z")]
        for modifier, key, expected in steps:
            with self.subTest(modifier=modifier, key=key):
                chain = ActionChains(self.browser)
                if modifier:
                    chain.key_down(modifier)
                chain.send_keys(key)
                if modifier:
                    chain.key_up(modifier)
                chain.perform()
                self.wait.until(lambda b: label.text == expected)
        self.assertEqual(self.browser.find_element(By.ID, "slider").get_attribute("aria-valuetext"),
                         "2026-12-18T10:59:59Z")
        self.browser.find_element(By.ID, "nowGiven").click()

    def mark_titles(self, kind):
        return self.browser.execute_script(
            "return [...document.querySelectorAll('#marks .mark.' + arguments[0])].map((m) => m.title)", kind)

    def test_9c_the_slider_marks_say_what_they_mark(self):
        # The race's end from state.json (1797588309), the quest's (1797598800).
        self.assertEqual(sorted(self.mark_titles("end")),
                         ["2026-12-18T10:05:09Z: 2:12 ends", "2026-12-18T13:00:00Z: 3:5 ends"])
        self.choose("race-pushes-out-of-order")
        # The pushes as scheduled, and the end push's dismissal date (1797590700).
        self.wait.until(lambda b: len(self.mark_titles("push")) == 4)
        pushes = sorted(self.mark_titles("push"))
        self.assertTrue(pushes[0].startswith("2026-12-18T09:10:02Z: push "), pushes[0])
        self.assertIn("01-five.json", pushes[0])
        self.assertTrue(pushes[3].startswith("2026-12-18T10:30:01Z: push "), pushes[3])
        self.assertIn("04-end.json", pushes[3])
        self.assertTrue(any(t.startswith("2026-12-18T10:45:00Z: dismiss") for t in self.mark_titles("dismissal")),
                        self.mark_titles("dismissal"))
        self.shot("9c-marks")

    def test_9d_line_numbers_stay_with_their_lines_scrolled_sideways(self):
        # A narrow editor scrolled sideways and down: the numbers stay in view, each beside its line.
        where = self.browser.execute_script(
            "const code = document.querySelector('.editor[data-file=\"state.json\"] .code');"
            "code.style.width = '140px'; code.style.maxHeight = '90px';"
            "code.scrollLeft = 120; code.scrollTop = 36;"
            "const gutter = code.querySelector('.gutter').getBoundingClientRect();"
            "const line = code.querySelectorAll('pre .line')[4].getBoundingClientRect();"
            "const box = code.getBoundingClientRect();"
            "return [code.scrollLeft, gutter.left - box.left, line.top, gutter.top + 6 + 4 * 18];")
        self.assertGreater(where[0], 0)
        self.assertAlmostEqual(where[1], 0, delta=1)
        self.assertAlmostEqual(where[2], where[3], delta=1)
        self.shot("9d-scrolled-sideways")
        self.browser.execute_script(
            "const code = document.querySelector('.editor[data-file=\"state.json\"] .code');"
            "code.style.width = ''; code.style.maxHeight = ''; code.scrollLeft = 0; code.scrollTop = 0;")


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--examples", required=True)
    parser.add_argument("--fixtures", required=True)
    parser.add_argument("--artefacts", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
