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


def frames(moment, what):
    return lambda r: value(r, "bench_game_frames", f"BM_Frame/{moment}_{what}", "budget_%")


# Figure, how it is read from the results, unit, comparison ("<", "<=", or None for the
# record), target.
FIGURES = [
    ("1  frame, engine: 500 nodes, 200 actions (logic)",
     lambda r: value(r, "bench_frame", "BM_FrameOf500NodesWith200Actions", "budget_%"), "% frame", "<", 1),
    ("1  frame, puzzle: 16 tiles, hint wiggle, feedback (logic)", frames("puzzle", "logic"), "% frame", "<", 1),
    ("1  frame, opening story typing (logic)", frames("story", "logic"), "% frame", "<", 1),
    ("1  frame, scene of level 35 (logic)", frames("scene35", "logic"), "% frame", "<", 1),
    ("1  frame, level selection dragged (logic)", frames("levels", "logic"), "% frame", "<", 1),
    ("1  frame, quit panel, 10 cards, dragged (logic)", frames("quit", "logic"), "% frame", "<", 1),
    ("1  frame, puzzle, drawn 720x1280", frames("puzzle", "drawn"), "% frame", "<", 25),
    ("1  frame, opening story, drawn 720x1280", frames("story", "drawn"), "% frame", "<", 25),
    ("1  frame, scene of level 35, drawn 720x1280", frames("scene35", "drawn"), "% frame", "<", 25),
    ("1  frame, level selection, drawn 720x1280", frames("levels", "drawn"), "% frame", "<", 25),
    ("1  frame, quit panel, drawn 720x1280", frames("quit", "drawn"), "% frame", "<", 25),
    ("1  worst frame, story page turn drawn, next page decoded ahead (no frame dropped)",
     lambda r: value(r, "bench_game_frames", "BM_StoryPageTurn/ahead", "worst_budget_%"), "% frame", "<", 100),
    ("1  worst frame, story page turn drawn, decoded in the frame",
     lambda r: value(r, "bench_game_frames", "BM_StoryPageTurn/inFrame", "worst_budget_%"), "% frame", None, None),
    ("1  story page turn, decoded in the frame / decoded ahead",
     lambda r: value(r, "bench_game_frames", "BM_StoryPageTurn/inFrame", "budget_%")
     / value(r, "bench_game_frames", "BM_StoryPageTurn/ahead", "budget_%"), "x", None, None),
    ("1  frame, 500 sprites drawn 720x1280 (renderer)",
     lambda r: value(r, "bench_render", "BM_FrameOf500Sprites", "budget_%"), "% frame", "<", 25),
    ("1  frame, 500 turned sprites drawn (worst case)",
     lambda r: value(r, "bench_render", "BM_FrameOf500TurnedSprites", "budget_%"), "% frame", None, None),
    ("2  all levels, shipped database / one SELECT",
     lambda r: value(r, "bench_levels", "BM_LoadAllLevels/shipped", "ratio"), "x", "<=", 1.5),
    ("2  all levels, 20,000 levels / one SELECT",
     lambda r: value(r, "bench_levels", "BM_LoadAllLevels/levels20000", "ratio"), "x", "<=", 1.5),
    ("2  all levels, 20,000 levels",
     lambda r: value(r, "bench_levels", "BM_LoadAllLevels/levels20000", "store_ms"), "ms", None, None),
    ("3  cold start, existing data directory",
     lambda r: value(r, "bench_startup", "BM_ColdStart/existing", "mean_ms"), "ms", "<", 100),
    ("3  cold start, fresh data directory",
     lambda r: value(r, "bench_startup", "BM_ColdStart/fresh", "mean_ms"), "ms", None, None),
    ("3  copying the level database (synced), beside them",
     lambda r: value(r, "bench_startup", "BM_ColdStart/fresh", "copy_ms"), "ms", None, None),
    ("3  cold start, fresh / copying the database",
     lambda r: value(r, "bench_startup", "BM_ColdStart/fresh", "ratio_to_copy"), "x", "<=", 3),
    ("3  cold start, (fresh - existing) / copying the database",
     lambda r: (value(r, "bench_startup", "BM_ColdStart/fresh", "mean_ms")
                - value(r, "bench_startup", "BM_ColdStart/existing", "mean_ms"))
     / value(r, "bench_startup", "BM_ColdStart/fresh", "copy_ms"), "x", None, None),
    ("4  setCoin + flush / SQLite commit, p50",
     lambda r: value(r, "bench_settings", "BM_SetCoinOnTheMainThread", "ratio_p50"), "x", "<=", 1.5),
    ("4  setCoin + flush / SQLite commit, p99",
     lambda r: value(r, "bench_settings", "BM_SetCoinOnTheMainThread", "ratio_p99"), "x", "<=", 1.5),
    ("4  setCoin + flush, p99",
     lambda r: value(r, "bench_settings", "BM_SetCoinOnTheMainThread", "p99_frame_%"), "% frame", "<", 1),
    ("4  store setInt + flush / SQLite commit, p50",
     lambda r: value(r, "bench_settings", "BM_SettingsSetIntAndFlush", "ratio_p50"), "x", "<=", 1.5),
    ("5  build and queue one report (sendUserAdStatus)",
     lambda r: value(r, "bench_reports", "BM_BuildAndQueueOneReport", "real_time"), "us", "<", 50),
    ("5  queue one GET, worker busy (HttpClient)",
     lambda r: value(r, "bench_http", "BM_QueueOneGet", "real_time"), "us", "<", 50),
    ("5  worst frame, 100 reports waiting - none waiting",
     lambda r: value(r, "bench_reports", "BM_WorstFrameWithReportsWaiting/100", "worst_frame_ms")
     - value(r, "bench_reports", "BM_WorstFrameWithReportsWaiting/0", "worst_frame_ms"), "ms", "<=", 1),
    ("6  resident size after start-up",
     lambda r: value(r, "bench_memory", "BM_ResidentSize", "started_mb"), "MB", "<", 64),
    ("6  resident size after 20 autoplayed levels",
     lambda r: value(r, "bench_memory", "BM_ResidentSize", "after20_mb"), "MB", "<", 64),
    ("6  resident size after 200 autoplayed levels",
     lambda r: value(r, "bench_memory", "BM_ResidentSize", "after200_mb"), "MB", "<", 64),
    ("6  growth from 20 to 200 levels",
     lambda r: value(r, "bench_memory", "BM_ResidentSize", "growth_mb"), "MB", "<", 2),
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
