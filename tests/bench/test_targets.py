# test_targets.py: the verdict of bench/targets.py on made-up results: a folder where every
# figure is read and meets its target passes; a missing program, a missing figure, a failed
# benchmark or a figure past its target fails, and only the programs asked for are expected.
import contextlib
import importlib.util
import io
import json
import os
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
spec = importlib.util.spec_from_file_location("targets", os.path.join(HERE, "..", "..", "bench", "targets.py"))
targets = importlib.util.module_from_spec(spec)
spec.loader.exec_module(targets)


def figures_read():
    """Every (program, benchmark, counter) the table reads, found by reading it once."""
    asked = []
    real_value = targets.value

    def record(results, program, name, counter):
        asked.append((program, name, counter))
        return 0.5

    targets.value = record
    try:
        for _, read, *_ in targets.FIGURES:
            read(None)
    finally:
        targets.value = real_value
    return asked


# 0.01 of every unit meets every target of the table (below 0.25 % of a frame, 1.5 x, 5 us, 64 MB...).
GOOD = 0.01


class Verdict(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.runs = {}
        for program, name, counter in figures_read():
            runs = self.runs.setdefault(program, {})
            run = runs.setdefault(name, {"name": name, "real_time": GOOD, "time_unit": "us"})
            run[counter] = GOOD

    def tearDown(self):
        self.folder.cleanup()

    def write(self, leave_out_program=None, leave_out_benchmark=None, change=None):
        for program, runs in self.runs.items():
            if program == leave_out_program:
                continue
            benchmarks = [dict(run) for name, run in runs.items() if name != leave_out_benchmark]
            for run in benchmarks:
                if change and run["name"] == change[0]:
                    run.update(change[1])
            with open(os.path.join(self.folder.name, program + ".json"), "w") as out:
                json.dump({"benchmarks": benchmarks}, out)

    def verdict(self, programs=None):
        printed = io.StringIO()
        with contextlib.redirect_stdout(printed):
            code = targets.main(self.folder.name, programs)
        return code, printed.getvalue()

    def test_every_figure_read_and_met_passes(self):
        self.write()
        code, printed = self.verdict()
        self.assertEqual(code, 0, printed)
        self.assertIn("every figure meets its target", printed)
        self.assertNotIn("NOT MEASURED", printed)

    def test_what_is_missing_failed_or_too_slow_falls_short(self):
        failed = {"error_occurred": True, "error_message": "crashed"}
        cases = [
            ("a program with no results", dict(leave_out_program="bench_memory"),
             "NOT MEASURED (bench_memory not run)"),
            ("a figure with no results", dict(leave_out_benchmark="BM_QueueOneGet"), "NOT MEASURED (bench_http"),
            ("a figure kept for the record", dict(leave_out_benchmark="BM_FrameOf500TurnedSprites"),
             "NOT MEASURED"),
            ("a failed benchmark", dict(change=("BM_ResidentSize/headless", failed)), "crashed"),
            ("a figure past its target", dict(change=("BM_ResidentSize/headless", {"started_mb": 80})), "SHORT"),
        ]
        for what, change, shown in cases:
            with self.subTest(what):
                for file in os.listdir(self.folder.name):
                    os.remove(os.path.join(self.folder.name, file))
                self.write(**change)
                code, printed = self.verdict()
                self.assertEqual(code, 1, printed)
                self.assertIn(shown, printed)
                self.assertNotIn("every figure meets its target", printed)

    def test_only_the_programs_asked_for_are_expected(self):
        self.write(leave_out_program="bench_memory")
        code, printed = self.verdict(["bench_http", "bench_reports"])
        self.assertEqual(code, 0, printed)
        self.assertNotIn("resident size", printed)
        self.assertIn("queue one GET", printed)
        code, printed = self.verdict(["bench_http", "bench_memory"])
        self.assertEqual(code, 1, printed)
        self.assertIn("NOT MEASURED (bench_memory not run)", printed)


if __name__ == "__main__":
    unittest.main()
