#!/usr/bin/env python3
"""Draws the timeline of a velk build from the file its -trace option wrote.

    scripts/trace-timeline.py TRACE OUTPUT.png [--title TEXT] [--width PIXELS]
    scripts/trace-timeline.py TRACE OUTPUT.svg ...

One row per lane, one bar per tool run, coloured by tool and labelled with
the source's file name where it fits; a run that failed (a status other than
0) has a red outline. A trace that several builds wrote (make -j with
VELKOPT=-trace build.json) has the lanes of each build, named after it.
Below the rows: the time axis, the tools' colours and a summary (runs,
lanes, builds, wall time, and the busy time of all lanes over the wall time:
how many tools ran at once on average).

The picture is made as SVG with the standard library only; a PNG is that SVG
drawn by rsvg-convert (Debian's librsvg2-bin, which scripts/install-deps.sh
installs). A trace that a killed build left without its closing bracket is
read as far as it goes.
"""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
from xml.sax.saxutils import escape

# The toolchain's tools in the order of a build, each with its colour.
TOOL_COLOURS = {
    "fenk": "#8e6bbf",
    "balk": "#4e79a7",
    "tursk": "#59a14f",
    "hovsk": "#edc948",
    "jorsk": "#f28e2b",
    "sarsk": "#b07aa1",
    "gamsk": "#9c755f",
    "wirk": "#e15759",
}
OTHER_COLOURS = ["#76b7b2", "#ff9da7", "#bab0ac", "#86bcb6", "#d4a6c8"]

FONT = "DejaVu Sans, Verdana, sans-serif"
CHAR_WIDTH = 6.2  # of the 10-pixel font, on average: enough to decide what fits
ROW_HEIGHT = 20
BAR_HEIGHT = 15
LEFT = 64  # room for the lane names
RIGHT = 16
TOP = 34  # room for the title


def read_cut_short(text, problem):
    """The events of an array cut short: velk writes one event a line, so
    the lines up to the last complete one are closed with a bracket."""
    if not text.lstrip().startswith("["):
        raise ValueError(str(problem))
    lines = text.rstrip().split("\n")
    while len(lines) > 1:
        body = re.sub(r",\s*$", "", "\n".join(lines))
        try:
            return json.loads(body + "\n]")
        except json.JSONDecodeError:
            lines.pop()
    raise ValueError(str(problem))


def load_events(path):
    """The trace's events: a JSON array, or an object with traceEvents."""
    with open(path, encoding="utf-8") as stream:
        text = stream.read()
    try:
        data = json.loads(text)
    except json.JSONDecodeError as problem:
        data = read_cut_short(text, problem)
    if isinstance(data, dict):
        data = data.get("traceEvents", [])
    if not isinstance(data, list):
        raise ValueError("not a trace: neither an array of events nor traceEvents")
    return data


def tool_runs(events):
    """The complete events, as (lane, start, end, tool, source, status), in ms;
    a lane is (pid, tid): the build and its lane."""
    runs = []
    for event in events:
        if not isinstance(event, dict) or event.get("ph") != "X":
            continue
        args = event.get("args") or {}
        start = float(event.get("ts", 0)) / 1000.0
        end = start + float(event.get("dur", 0)) / 1000.0
        lane = (int(event.get("pid", 0)), int(event.get("tid", 0)))
        runs.append((lane, start, end, str(event.get("name", "?")),
                     args.get("source") or args.get("input") or "", args.get("status", 0)))
    return runs


def build_names(events):
    """The builds' names by pid, from their process_name events."""
    names = {}
    for event in events:
        if isinstance(event, dict) and event.get("ph") == "M" and \
                event.get("name") == "process_name":
            names[int(event.get("pid", 0))] = str((event.get("args") or {}).get("name", ""))
    return names


def lane_labels(lanes, names):
    """A row's name: "lane N", with the build's name before it when the trace
    holds more than one build."""
    if len({pid for pid, _ in lanes}) <= 1:
        return {lane: f"lane {lane[1]}" for lane in lanes}
    return {lane: f"{names.get(lane[0]) or lane[0]}, lane {lane[1]}" for lane in lanes}


def colour_of(tool, others):
    if tool in TOOL_COLOURS:
        return TOOL_COLOURS[tool]
    if tool not in others:
        others[tool] = OTHER_COLOURS[len(others) % len(OTHER_COLOURS)]
    return others[tool]


def tick_step(span_ms, ticks_wanted=10):
    """A step of 1, 2 or 5 times a power of ten, giving about the ticks wanted."""
    raw = max(span_ms / ticks_wanted, 1e-3)
    power = 10 ** int(f"{raw:e}".split("e")[1])
    for factor in (1, 2, 5, 10):
        if raw <= factor * power:
            return factor * power
    return 10 * power


def tick_label(ms, step):
    if step >= 1000:
        return f"{ms / 1000:g} s"
    return f"{ms:g} ms"


def draw(runs, title, width, names=None):
    lanes = sorted({run[0] for run in runs}) or [(0, 1)]
    row_of = {lane: index for index, lane in enumerate(lanes)}
    labels = lane_labels(lanes, names or {})
    left = max(LEFT, 16 + int(max(len(label) for label in labels.values()) * CHAR_WIDTH))
    origin = min((run[1] for run in runs), default=0.0)
    finish = max((run[2] for run in runs), default=1.0)
    span = max(finish - origin, 1e-3)
    plot_width = width - left - RIGHT
    scale = plot_width / span

    others = {}
    used_tools = []
    for run in sorted(runs, key=lambda r: r[1]):
        if run[3] not in used_tools:
            used_tools.append(run[3])
    order = list(TOOL_COLOURS)
    used_tools.sort(key=lambda tool: order.index(tool) if tool in order else len(order))

    plot_height = len(lanes) * ROW_HEIGHT
    axis_y = TOP + plot_height
    legend_y = axis_y + 34
    height = legend_y + 40
    out = [
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
        f'viewBox="0 0 {width} {height}" font-family="{FONT}" font-size="10">',
        f'<rect width="{width}" height="{height}" fill="#ffffff"/>',
        f'<text x="{left}" y="20" font-size="13" font-weight="bold">{escape(title)}</text>',
    ]
    # Lanes: alternate shading and names.
    for lane, row in row_of.items():
        y = TOP + row * ROW_HEIGHT
        if row % 2 == 0:
            out.append(f'<rect x="{left}" y="{y}" width="{plot_width}" height="{ROW_HEIGHT}" '
                       f'fill="#f3f3f3"/>')
        out.append(f'<text x="{left - 8}" y="{y + ROW_HEIGHT / 2 + 3.5}" '
                   f'text-anchor="end">{escape(labels[lane])}</text>')
    # The time axis, with grid lines.
    step = tick_step(span)
    tick = 0.0
    while tick <= span + 1e-9:
        x = left + tick * scale
        out.append(f'<line x1="{x:.1f}" y1="{TOP}" x2="{x:.1f}" y2="{axis_y + 4}" '
                   f'stroke="#d0d0d0" stroke-width="0.6"/>')
        out.append(f'<text x="{x:.1f}" y="{axis_y + 15}" text-anchor="middle">'
                   f'{tick_label(tick, step)}</text>')
        tick += step
    out.append(f'<line x1="{left}" y1="{axis_y}" x2="{left + plot_width}" y2="{axis_y}" '
               f'stroke="#606060"/>')
    # The runs.
    for lane, start, end, tool, source, status in runs:
        x = left + (start - origin) * scale
        bar = max((end - start) * scale, 0.8)
        y = TOP + row_of[lane] * ROW_HEIGHT + (ROW_HEIGHT - BAR_HEIGHT) / 2
        failed = status not in (0, None)
        outline = ' stroke="#d00000" stroke-width="1.5"' if failed else \
            ' stroke="#ffffff" stroke-width="0.5"'
        tip = f"{tool} {source} {end - start:.1f} ms, status {status}"
        out.append(f'<rect x="{x:.2f}" y="{y:.1f}" width="{bar:.2f}" height="{BAR_HEIGHT}" '
                   f'fill="{colour_of(tool, others)}"{outline}><title>{escape(tip)}</title></rect>')
        label = os.path.basename(str(source).replace("\\", "/"))
        if label and len(label) * CHAR_WIDTH + 4 <= bar:
            out.append(f'<text x="{x + 2:.2f}" y="{y + BAR_HEIGHT - 4:.1f}" fill="#ffffff">'
                       f'{escape(label)}</text>')
    # The tools' colours.
    x = left
    for tool in used_tools:
        out.append(f'<rect x="{x}" y="{legend_y - 9}" width="12" height="10" '
                   f'fill="{colour_of(tool, others)}"/>')
        out.append(f'<text x="{x + 16}" y="{legend_y}">{escape(tool)}</text>')
        x += 24 + len(tool) * CHAR_WIDTH + 12
    busy = sum(run[2] - run[1] for run in runs)
    builds = len({pid for pid, _ in lanes})
    of_builds = f" of {builds} builds" if builds > 1 else ""
    summary = (f"{len(runs)} tool runs in {len(lanes)} lanes{of_builds}, {span:.0f} ms from "
               f"first start to last end; busy/wall {busy / span:.2f}")
    out.append(f'<text x="{left}" y="{legend_y + 20}" fill="#404040">{escape(summary)}</text>')
    out.append("</svg>")
    return "\n".join(out) + "\n"


def main():
    parser = argparse.ArgumentParser(description="Draws a velk -trace file as a timeline.")
    parser.add_argument("trace", help="the file velk -trace wrote")
    parser.add_argument("output", help="the picture: a name ending in .png or .svg")
    parser.add_argument("--title", default=None, help="the picture's title")
    parser.add_argument("--width", type=int, default=1000, help="the width in pixels")
    options = parser.parse_args()

    try:
        events = load_events(options.trace)
    except (OSError, ValueError) as problem:
        sys.exit(f"trace-timeline: {options.trace}: {problem}")
    svg = draw(tool_runs(events), options.title or os.path.basename(options.trace),
               max(options.width, 200), build_names(events))

    if options.output.endswith(".svg"):
        with open(options.output, "w", encoding="utf-8") as stream:
            stream.write(svg)
        return
    if not options.output.endswith(".png"):
        sys.exit("trace-timeline: the output's name must end in .png or .svg")
    if shutil.which("rsvg-convert") is None:
        sys.exit("trace-timeline: rsvg-convert is needed for a PNG "
                 "(bash scripts/install-deps.sh librsvg2-bin)")
    drawn = subprocess.run(["rsvg-convert", "--format", "png", "--output", options.output],
                           input=svg.encode("utf-8"), check=False)
    if drawn.returncode != 0:
        sys.exit("trace-timeline: rsvg-convert failed")


if __name__ == "__main__":
    main()
