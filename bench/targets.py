# targets.py: the performance figures and their targets, read from the benchmarks' JSON
# results of one run; prints the table and exits 1 when a figure falls short of its target or
# was not measured (its program left no results, or the figure is not among them).
import json
import os
import sys


class Results:
    """The benchmarks of every program's JSON file in one folder, by program and name."""

    def __init__(self, folder):
        self.runs = {}
        for file in sorted(os.listdir(folder)):
            if not file.endswith(".json"):
                continue
            program = file[: -len(".json")]
            try:
                with open(os.path.join(folder, file)) as text:
                    self.runs[program] = json.load(text).get("benchmarks", [])
            except (OSError, ValueError) as error:
                self.runs[program] = [{"name": "", "error_occurred": True, "error_message": str(error)}]

    def find(self, program, name):
        for run in self.runs.get(program, []):
            full = run.get("name", "")
            if full == name or full.startswith(name + "/"):
                return run
        return None


class Missing(Exception):
    """A figure that could not be read from the results of `program`."""

    def __init__(self, why, program):
        super().__init__(why)
        self.program = program


def value(results, program, name, counter):
    """A counter of one benchmark; `real_time` reads as microseconds."""
    if program not in results.runs:
        raise Missing(f"{program} not run", program)
    run = results.find(program, name)
    if run is None:
        raise Missing(f"{program} {name}: not run", program)
    if run.get("error_occurred"):
        raise Missing(f"{program} {name}: {run.get('error_message', 'failed')}", program)
    if counter == "real_time":
        per_unit = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}
        return run["real_time"] * per_unit.get(run.get("time_unit", "ns"), 1e-3)
    if counter not in run:
        raise Missing(f"{program} {name}: no {counter}", program)
    return float(run[counter])


def frames(name, counter="p99_budget_%"):
    return lambda r: value(r, "bench_game_frames", name, counter)


def sdl_ratio(name):
    return lambda r: value(r, "bench_render", name, "ratio_to_sdl")


def worse_than_none(waiting):
    return lambda r: (value(r, "bench_reports", f"BM_FramesWithReportsWaiting/{waiting}", "worst_frame_ms")
                      - value(r, "bench_reports", "BM_FramesWithReportsWaiting/none", "worst_frame_ms"))


# The game's busy moments: benchmark, what the table calls it.
MOMENTS = [
    ("puzzle", "puzzle, 16 tiles, hint wiggle, feedback"),
    ("word", "a word found"),
    ("shuffle", "a shuffle"),
    ("story", "opening story typing"),
    ("pause", "pause panel opening over the puzzle"),
    ("levels", "level selection dragged"),
    ("quit", "quit panel, 10 cards, dragged"),
]


def moment_rows():
    rows = []
    for name, what in MOMENTS:
        rows += [
            (f"1  frame, {what} (logic), p99", frames(f"BM_Frame/{name}_logic"), "% frame", "<", 1),
            (f"1  frame, {what}, drawn 720x1280, p99", frames(f"BM_Frame/{name}_drawn"), "% frame", "<", 25),
            (f"1  frame, {what}, drawn, worst", frames(f"BM_Frame/{name}_drawn", "worst_budget_%"), "% frame", "<",
             100),
        ]
    return rows


# Figure, how it is read from the results, unit, comparison ("<", "<=", or None for the
# record), target. Frames are held at their 99th percentile and their worst, not their mean.
# Tightened toward what the hardware allows, each far under its old target (so that a real
# slowdown shows before it reaches a player): the engine's logic frame (measured about 0.1 %
# of the frame, was held under 1 %, now 0.25 %), building and queueing a report (about 4 us,
# was 50, now 15) and queueing a request (0.1 to 1.5 us as the machine is busy, was 50, now 5).
FIGURES = [
    ("1  frame, engine: 500 nodes, 200 actions (logic)",
     lambda r: value(r, "bench_frame", "BM_FrameOf500NodesWith200Actions", "budget_%"), "% frame", "<", 0.25),
    *moment_rows(),
    ("1  frame, every scene of the scene table (logic), p99", frames("BM_Scenes/logic"), "% frame", "<", 1),
    ("1  frame, every scene of the scene table, drawn, p99", frames("BM_Scenes/drawn"), "% frame", "<", 25),
    ("1  frame, every scene of the scene table, drawn, worst", frames("BM_Scenes/drawn", "worst_budget_%"),
     "% frame", "<", 100),
    ("1  frame, every story page turn (logic), p99", frames("BM_StoryPageTurns/logic"), "% frame", "<", 1),
    ("1  frame, every story page turn, drawn, p99", frames("BM_StoryPageTurns/ahead"), "% frame", "<", 25),
    ("1  frame, every story page turn, drawn, worst", frames("BM_StoryPageTurns/ahead", "worst_budget_%"),
     "% frame", "<", 100),
    ("1  frame, every story page turn, drawn, page decoded in the frame, worst",
     frames("BM_StoryPageTurns/inFrame", "worst_budget_%"), "% frame", None, None),
    ("1  frame, 500 sprites drawn 720x1280 (renderer), p99",
     lambda r: value(r, "bench_render", "BM_FrameOf500Sprites", "p99_budget_%"), "% frame", "<", 25),
    ("1  frame, 500 turned sprites drawn (worst case), p99",
     lambda r: value(r, "bench_render", "BM_FrameOf500TurnedSprites", "p99_budget_%"), "% frame", None, None),
    ("1  500 sprites drawn, our renderer / SDL's software renderer", sdl_ratio("BM_FrameOf500Sprites"), "x", "<=",
     1),
    ("1  500 turned sprites drawn, our renderer / SDL's software renderer", sdl_ratio("BM_FrameOf500TurnedSprites"),
     "x", "<=", 1),
    ("1  a full puzzle frame drawn, our renderer / SDL's software renderer", sdl_ratio("BM_PuzzleFrame"), "x", "<=",
     1),
    ("2  all levels, shipped database / one SELECT",
     lambda r: value(r, "bench_levels", "BM_LoadAllLevels/shipped", "ratio"), "x", "<=", 1.5),
    ("2  all levels, 20,000 levels / one SELECT",
     lambda r: value(r, "bench_levels", "BM_LoadAllLevels/levels20000", "ratio"), "x", "<=", 1.5),
    ("2  all levels, 20,000 levels",
     lambda r: value(r, "bench_levels", "BM_LoadAllLevels/levels20000", "store_ms"), "ms", None, None),
    ("3  cold start, runner process, exec to first drawn frame, existing data, mean",
     lambda r: value(r, "bench_startup", "BM_ProcessStarts", "existing_mean_ms"), "ms", "<", 100),
    ("3  cold start, runner process, exec to first drawn frame, existing data, median",
     lambda r: value(r, "bench_startup", "BM_ProcessStarts", "existing_median_ms"), "ms", None, None),
    ("3  cold start, runner process, exec to first drawn frame, fresh data, mean",
     lambda r: value(r, "bench_startup", "BM_ProcessStarts", "fresh_mean_ms"), "ms", None, None),
    ("3  cold start, runner process, exec to first drawn frame, fresh data, median",
     lambda r: value(r, "bench_startup", "BM_ProcessStarts", "fresh_median_ms"), "ms", None, None),
    ("3  copying the level database (synced), beside them, median",
     lambda r: value(r, "bench_startup", "BM_ProcessStarts", "copy_median_ms"), "ms", None, None),
    # Fresh, existing and copy taken in turn in every iteration; the median of the paired
    # differences, so that one start that met a stalled disk (a sync of tens of ms happens on
    # this machine's disk now and then) does not decide the figure, as it did with the means.
    ("3  cold start, median (fresh - existing) / median copy",
     lambda r: value(r, "bench_startup", "BM_ProcessStarts", "gap_copies"), "x", "<=", 3),
    ("3  start inside a process to the first panel, undrawn, existing data",
     lambda r: value(r, "bench_startup", "BM_ColdStart/existing", "mean_ms"), "ms", None, None),
    ("3  start inside a process to the first panel, undrawn, fresh data",
     lambda r: value(r, "bench_startup", "BM_ColdStart/fresh", "mean_ms"), "ms", None, None),
    ("4  setCoin + flush / SQLite commit, p50",
     lambda r: value(r, "bench_settings", "BM_SetCoinOnTheMainThread", "ratio_p50"), "x", "<=", 1.5),
    ("4  setCoin + flush / SQLite commit, p99",
     lambda r: value(r, "bench_settings", "BM_SetCoinOnTheMainThread", "ratio_p99"), "x", "<=", 1.5),
    ("4  setCoin + flush, p99",
     lambda r: value(r, "bench_settings", "BM_SetCoinOnTheMainThread", "p99_frame_%"), "% frame", "<", 1),
    ("4  store setInt + flush / SQLite commit, p50",
     lambda r: value(r, "bench_settings", "BM_SettingsSetIntAndFlush", "ratio_p50"), "x", "<=", 1.5),
    ("5  build and queue one report (sendUserAdStatus)",
     lambda r: value(r, "bench_reports", "BM_BuildAndQueueOneReport", "real_time"), "us", "<", 15),
    ("5  queue one GET, worker busy (HttpClient)",
     lambda r: value(r, "bench_http", "BM_QueueOneGet", "real_time"), "us", "<", 5),
    ("5  worst frame, 100 reports on a server that never answers - none waiting, 12 s on the wall clock",
     worse_than_none("silent"), "ms", "<=", 1),
    ("5  worst frame, 100 reports on a server that answers slowly - none waiting, 12 s on the wall clock",
     worse_than_none("slow"), "ms", "<=", 1),
    ("5  reports the slow server answered in those 12 s",
     lambda r: value(r, "bench_reports", "BM_FramesWithReportsWaiting/slow", "answered"), "", None, None),
    ("6  resident size after start-up, headless",
     lambda r: value(r, "bench_memory", "BM_ResidentSize/headless", "started_mb"), "MB", "<", 64),
    ("6  resident size after 200 autoplayed levels, headless",
     lambda r: value(r, "bench_memory", "BM_ResidentSize/headless", "after200_mb"), "MB", "<", 64),
    ("6  growth from 20 to 200 levels, headless",
     lambda r: value(r, "bench_memory", "BM_ResidentSize/headless", "growth_mb"), "MB", "<", 2),
    ("6  resident size at its peak, drawn 720x1280, story and 200 levels",
     lambda r: value(r, "bench_memory", "BM_ResidentSize/drawn", "peak_mb"), "MB", "<", 80),
    ("6  resident size after 200 autoplayed levels, drawn",
     lambda r: value(r, "bench_memory", "BM_ResidentSize/drawn", "after200_mb"), "MB", None, None),
    ("6  growth from 20 to 200 levels, drawn",
     lambda r: value(r, "bench_memory", "BM_ResidentSize/drawn", "growth_mb"), "MB", "<", 2),
    ("7  judging an invalid word (the level with the most other words)",
     lambda r: value(r, "bench_judge", "BM_JudgeWord/invalid", "real_time"), "us", None, None),
    ("7  judging a word found before",
     lambda r: value(r, "bench_judge", "BM_JudgeWord/foundBefore", "real_time"), "us", None, None),
    ("7  building one report's text and URL",
     lambda r: value(r, "bench_reports", "BM_BuildOneReportText", "real_time"), "us", None, None),
]


def meets(measured, comparison, target):
    return measured < target if comparison == "<" else measured <= target


def main(folder, programs=None):
    """The table for the results in `folder`; with `programs`, only the figures of those."""
    results = Results(folder)
    rows, short = [], 0
    for figure, read, unit, comparison, target in FIGURES:
        try:
            measured = read(results)
            shown = f"{measured:.3g} {unit}" if abs(measured) < 1000 else f"{measured:.0f} {unit}"
            if comparison is None:
                verdict = "for the record"
            elif meets(measured, comparison, target):
                verdict = "ok"
            else:
                verdict = "SHORT"
                short += 1
        except Missing as why:
            if programs and why.program not in programs:
                continue
            shown, verdict = "-", f"NOT MEASURED ({why})"
            short += 1
        wanted = f"{comparison} {target:g} {unit}" if comparison else ""
        rows.append((figure, shown, wanted, verdict))
    widths = [max(len(row[i]) for row in rows + [("Figure", "Measured", "Target", "")]) for i in range(3)]
    line = "  ".join(["{:<%d}" % widths[0], "{:>%d}" % widths[1], "{:<%d}" % widths[2], "{}"])
    print(line.format("Figure", "Measured", "Target", ""))
    print("  ".join("-" * w for w in widths) + "  " + "-" * 14)
    for row in rows:
        print(line.format(*row))
    print()
    print(f"{short} figure(s) short of their target or not measured" if short else "every figure meets its target")
    return 1 if short else 0


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: targets.py RESULTS_FOLDER [PROGRAM...]   (default: every program of the table)")
    sys.exit(main(sys.argv[1], sys.argv[2:]))
