"""scripts/trace-timeline.py: what it reads of a trace and what it draws."""

import importlib.util
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(__file__), "..", "..", "scripts", "trace-timeline.py")
script_module = importlib.util.spec_from_file_location("trace_timeline", SCRIPT)
timeline = importlib.util.module_from_spec(script_module)
script_module.loader.exec_module(timeline)

# A trace as velk writes it: one event a line, metadata first.
EVENTS = [
    {"name": "process_name", "ph": "M", "pid": 1, "args": {"name": "velk"}},
    {"name": "balk", "cat": "tool", "ph": "X", "ts": 100, "dur": 40000, "pid": 1, "tid": 1,
     "args": {"tool": "balk", "source": "src\\first.c", "input": "src\\first.c", "status": 0}},
    {"name": "balk", "cat": "tool", "ph": "X", "ts": 200, "dur": 30000, "pid": 1, "tid": 2,
     "args": {"tool": "balk", "source": "bad.c", "input": "bad.c", "status": 1}},
    {"name": "tursk", "cat": "tool", "ph": "X", "ts": 40200, "dur": 5000, "pid": 1, "tid": 1,
     "args": {"tool": "tursk", "source": "src\\first.c", "input": "cc1.src", "status": 0}},
    {"name": "jorsk", "cat": "tool", "ph": "X", "ts": 46000, "dur": 9000, "pid": 1, "tid": 1,
     "args": {"tool": "jorsk", "source": None, "input": None, "status": 0}},
]


def velk_text(events):
    return "[\n" + ",\n".join(json.dumps(event) for event in events) + "\n]\n"


class TraceTimeline(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="velk-timeline-")

    def tearDown(self):
        shutil.rmtree(self.dir)

    def write(self, name, text):
        path = os.path.join(self.dir, name)
        with open(path, "w", encoding="utf-8") as stream:
            stream.write(text)
        return path

    def test_reads_the_array_the_object_and_an_array_cut_short(self):
        full = velk_text(EVENTS)
        forms = {
            "array": full,
            "object": json.dumps({"traceEvents": EVENTS, "displayTimeUnit": "ms"}),
            # a build killed while writing its fourth run
            "cut": full[: full.index('"jorsk"') + 20],
        }
        expected = {"array": 4, "object": 4, "cut": 3}
        for form, text in forms.items():
            runs = timeline.tool_runs(timeline.load_events(self.write(form + ".json", text)))
            self.assertEqual(len(runs), expected[form], form)
            self.assertEqual(runs[0], ((1, 1), 0.1, 40.1, "balk", "src\\first.c", 0))
        with self.assertRaises(ValueError):
            timeline.load_events(self.write("junk.json", "{not json"))

    def test_draws_a_bar_per_run_in_its_lane(self):
        svg = timeline.draw(timeline.tool_runs(EVENTS), "t", 1000)
        bars = re.findall(r'<rect x="([0-9.]+)" y="([0-9.]+)" width="([0-9.]+)" height="15" '
                          r'fill="(#[0-9a-f]+)"( stroke="#d00000")?', svg)
        self.assertEqual(len(bars), 4)
        lane_of = {float(y) for _, y, _, _, _ in bars}
        self.assertEqual(len(lane_of), 2)  # two lanes
        first, failed, assembler, link = bars
        self.assertEqual(first[1], assembler[1])  # the same lane
        self.assertLess(float(first[0]), float(assembler[0]))
        self.assertTrue(failed[4])  # the failed run is outlined
        self.assertFalse(first[4])
        self.assertEqual(first[3], timeline.TOOL_COLOURS["balk"])
        self.assertEqual(link[3], timeline.TOOL_COLOURS["jorsk"])
        self.assertIn(">first.c</text>", svg)  # the source's name, where it fits
        self.assertIn("4 tool runs in 2 lanes", svg)

    def test_draws_the_lanes_of_each_build_of_a_shared_trace(self):
        # A second build appended to the file, its lanes numbered from 1 too.
        second = [
            {"name": "process_name", "ph": "M", "pid": 7, "args": {"name": "velk other.c"}},
            {"name": "balk", "cat": "tool", "ph": "X", "ts": 300, "dur": 1000, "pid": 7, "tid": 1,
             "args": {"tool": "balk", "source": "other.c", "input": "other.c", "status": 0}},
        ]
        events = timeline.load_events(self.write("shared.json", velk_text(EVENTS + second)))
        svg = timeline.draw(timeline.tool_runs(events), "t", 1000, timeline.build_names(events))
        rows = re.findall(r'text-anchor="end">([^<]*)</text>', svg)
        self.assertEqual(rows, ["velk, lane 1", "velk, lane 2", "velk other.c, lane 1"])
        self.assertIn("5 tool runs in 3 lanes of 2 builds", svg)
        # One build alone keeps its plain lane names.
        self.assertNotIn(", lane", timeline.draw(timeline.tool_runs(EVENTS), "t", 1000))

    @unittest.skipIf(shutil.which("rsvg-convert") is None, "rsvg-convert is not installed")
    def test_writes_a_png_of_the_width_asked_for(self):
        trace = self.write("build.json", velk_text(EVENTS))
        picture = os.path.join(self.dir, "build.png")
        subprocess.run([sys.executable, SCRIPT, trace, picture, "--width", "640"], check=True)
        with open(picture, "rb") as stream:
            head = stream.read(24)
        self.assertEqual(head[:8], b"\x89PNG\r\n\x1a\n")
        width, height = struct.unpack(">II", head[16:24])
        self.assertEqual(width, 640)
        self.assertGreater(height, 60)


if __name__ == "__main__":
    unittest.main()
