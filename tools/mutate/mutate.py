#!/usr/bin/env python3
"""A small mutation runner: does the test suite notice a single-point fault in the code?

For each named source file it makes single-point changes (mutants) on lines of code: a
comparison turned, a condition negated, && and || swapped, a returned or assigned boolean
flipped, a statement that calls or assigns deleted, an integer constant off by one. Each mutant
is built in its own build folder and judged by ctest there: a failing test (or a run past the
time limit) kills it; one that passes every judging test survives. A mutant that does not
compile is counted apart. The source files are put back whatever happens: at the end, on an
interrupt, and at the start of the next run if a run was killed outright.

    ./run mutate [--max N] [--seed S] [--timeout SECONDS] [--list] [FILE...]

FILE is a path (gate/LockDecision.cpp) or a bare name (LockDecision); without one the decision
core is mutated. See docs/proof.md for what judges each file and the last scores.
"""

import argparse
import json
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]

DEFAULT_FILES = [
    "gate/LockDecision.cpp",
    "gate/UnlockTimeStore.cpp",
    "gate/AppLockManager.cpp",
    "gate/SceneHooks.cpp",
    "shared/SettingsStore.cpp",
    "shared/CirclLockView.cpp",
    "shared/CirclLockViewController.cpp",
    "gate/ImageLockRules.cpp",
    "settings/QuestionTableViewController.cpp",
]

# Tests that never judge: a fresh random seed would make the verdict depend on luck, the window
# tests need a display and take minutes, and the two timing stress tests run for seconds on end
# whatever the code. Everything else that can reach the file judges it.
ALWAYS_EXCLUDED = [r"fresh_seed$", r"^window\.", r"^stress\.torn_reads$", r"^stress\.killed_saves$"]

# What can see a file of each deliverable. The launch gate (gate/) is in Quillmoor.so and the
# unit and bypass test binaries, never in the bundle's tests nor a Settings-only scenario; the
# bundle (settings/) is in QuillmoorBundle.so and its own test binary only, so only that, the
# scenarios that open the Settings app and the fuzz targets and model run of the Settings side
# judge it. shared/ is in both: everything judges.
#
# The GoogleTest binaries run first, each whole in one process (seconds, where ctest starts one
# process per case); then ctest runs the rest: scenario files, driver files, model runs with
# their kept seeds and fuzz corpora. A baseline judge of the unmutated tree must pass first.
# The gate's failure tests run it with allocations failing. The device window's live tests drive
# both hosts, so they see every file. The package tests
# never judge: they check what is shipped, not how it behaves, and build the packages each time.
GTEST_BINARIES = {
    "gate": [("quillmoor-unit-tests", "tests"), ("quillmoor-bypass-tests", "tests/stress"), ("quillmoor-gate-failure-tests", "tests"),
             ("quillmoor-live-tests", "tests")],
    "settings": [("quillmoor-bundle-tests", "tests"), ("quillmoor-live-tests", "tests")],
}
GTEST_BINARIES["shared"] = GTEST_BINARIES["gate"] + GTEST_BINARIES["settings"][:1]


def judges(path, build, scenarios_without, timeout, jobs):
    """The commands that judge a mutant of the file, in order, with their working folders."""
    area = path.split("/")[0]
    # A binary the build makes only with an optional library (the live tests: GTK 4) judges where it is.
    commands = [([str(build / "bin" / name)], build / folder) for name, folder in GTEST_BINARIES[area] if (build / "bin" / name).exists()]
    include = r"^(scenario|driver|model|fuzz)\."
    exclude = list(ALWAYS_EXCLUDED)
    if area == "gate":
        exclude += [r"^scenario\." + name + r"$" for name in scenarios_without["springboard"]]
    elif area == "settings":
        include = r"^(scenario\.|model\.settings_|fuzz\.bundle_settings_store$|fuzz\.settings_lines$)"
        exclude += [r"^scenario\." + name + r"$" for name in scenarios_without["settings"]]
    commands.append((["ctest", "--test-dir", str(build), "-j", str(jobs), "--stop-on-failure", "--no-tests=error",
                      "--timeout", str(timeout), "-R", include, "-E", "|".join("(%s)" % p for p in exclude)], ROOT))
    return commands


def judge(commands, timeout, log, env):
    """'passed', 'failed' or 'timeout': the first command that fails decides, within one time
    limit for them all."""
    deadline = time.time() + timeout
    with open(log, "w"):
        pass
    for command, folder in commands:
        left = deadline - time.time()
        if left <= 0:
            return "timeout"
        with open(log, "a") as out:
            out.write("$ " + " ".join(command) + "\n")
        status = run_group(command, left, log, env, folder, append=True)
        if status is None:
            return "timeout"
        if status != 0:
            return "failed"
    return "passed"


def scenarios_without_host():
    """Scenario names that never address a host, per host."""
    without = {"springboard": [], "settings": []}
    for qms in sorted((ROOT / "tests" / "scenarios").glob("*.qms")):
        lines = [line.strip() for line in qms.read_text(errors="replace").splitlines()]
        for host in without:
            if not any(line.startswith(host + " ") for line in lines):
                without[host].append(qms.stem)
    return without


# ---------------------------------------------------------------------------------------------
# Finding mutants

def mask_line(line, in_block_comment):
    """The line with comments and the insides of string and character literals blanked, so that
    operators are only found in code. Returns (masked, still_in_block_comment)."""
    out = []
    i = 0
    n = len(line)
    while i < n:
        if in_block_comment:
            end = line.find("*/", i)
            if end < 0:
                out.append(" " * (n - i))
                return "".join(out), True
            out.append(" " * (end + 2 - i))
            i = end + 2
            in_block_comment = False
            continue
        c = line[i]
        if line.startswith("//", i):
            out.append(" " * (n - i))
            break
        if line.startswith("/*", i):
            in_block_comment = True
            continue
        if c in "\"'":
            # A raw string or a plain literal: blank everything up to the closing quote.
            j = i + 1
            while j < n and line[j] != c:
                j += 2 if line[j] == "\\" else 1
            out.append(c + " " * (min(j, n) - i - 1) + (c if j < n else ""))
            i = j + 1
            continue
        out.append(c)
        i += 1
    return "".join(out), in_block_comment


def statement_start(masked_lines, index):
    """True when a statement starts on this line: the code before it ended one."""
    for k in range(index - 1, -1, -1):
        prev = masked_lines[k].strip()
        if not prev:
            continue
        return prev.endswith((";", "{", "}", ":")) and not prev.startswith("#")
    return True


DECLARATION = re.compile(r"^(auto|const|static|constexpr|bool|int|double|size_t|std::|unsigned|long|char|float|using|typedef|return|if|for|while|else|case|default|switch|namespace|class|struct|enum|template|throw|try|catch|break|continue|goto|#)\b")
ASSIGNMENT_OR_CALL = re.compile(r"^[A-Za-z_][\w:.\->\[\]()*&, <>]*(\(.*\)|\s[-+*/|&]?=\s.*|\+\+|--);$")


def find_mutants(path):
    text = (ROOT / path).read_text()
    lines = text.split("\n")
    masked = []
    in_comment = False
    for line in lines:
        m, in_comment = mask_line(line, in_comment)
        masked.append(m)

    mutants = []

    def add(index, start, end, replacement, kind):
        original = lines[index]
        mutated = original[:start] + replacement + original[end:]
        if mutated != original:
            mutants.append({"file": path, "line": index + 1, "kind": kind, "original": original, "mutated": mutated})

    depth = 0
    for index, code in enumerate(masked):
        stripped = code.strip()
        body = depth > 0 and not stripped.startswith("#") and stripped
        depth += code.count("{") - code.count("}")
        if not body:
            continue

        for m in re.finditer(r" (==|!=|<=|>=|<|>) ", code):
            op = m.group(1)
            swap = {"==": "!=", "!=": "==", "<": "<=", "<=": "<", ">": ">=", ">=": ">"}[op]
            add(index, m.start(1), m.end(1), swap, "comparison " + op + " to " + swap)
        for m in re.finditer(r" (&&|\|\|) ", code):
            swap = "||" if m.group(1) == "&&" else "&&"
            add(index, m.start(1), m.end(1), swap, m.group(1) + " to " + swap)
        for m in re.finditer(r"(?<![!=<>])!(?!=)(?=[\w(*])", code):
            add(index, m.start(), m.end(), "", "negation removed")
        for m in re.finditer(r"\b(if|while) \(", code):
            # The condition up to its closing parenthesis on this line.
            level = 0
            for j in range(m.end() - 1, len(code)):
                level += {"(": 1, ")": -1}.get(code[j], 0)
                if level == 0:
                    condition = lines[index][m.end():j]
                    declares = re.match(r"\s*(auto|const)\b", condition)
                    if not condition.startswith("!") and "; " not in condition and not declares:
                        add(index, m.end(), j, "!(" + condition + ")", m.group(1) + " condition negated")
                    break
        for m in re.finditer(r"\b(true|false)\b", code):
            swap = "false" if m.group(1) == "true" else "true"
            add(index, m.start(), m.end(), swap, m.group(1) + " to " + swap)
        for m in re.finditer(r"(?<![\w.])(\d+)(?![\w.'])", code):
            value = int(m.group(1))
            add(index, m.start(), m.end(), str(value + 1), "constant %d to %d" % (value, value + 1))
            if value > 0:
                add(index, m.start(), m.end(), str(value - 1), "constant %d to %d" % (value, value - 1))
        # A whole statement that calls or assigns, on one line, deleted.
        declares = re.match(r"^[\w:<>]+\s+[\w*&]+\s*[={]", stripped)
        if statement_start(masked, index) and not DECLARATION.match(stripped) and not declares and ASSIGNMENT_OR_CALL.match(stripped) \
                and stripped.count("(") == stripped.count(")"):
            indent = lines[index][: len(lines[index]) - len(lines[index].lstrip())]
            mutants.append({"file": path, "line": index + 1, "kind": "statement deleted", "original": lines[index],
                            "mutated": indent + "{}"})
    return mutants


# ---------------------------------------------------------------------------------------------
# Covered lines

def covered_lines(coverage_dir, path):
    """Lines of the file that ran in a --coverage build's test run (gcov's JSON), or None."""
    objects = list(Path(coverage_dir).rglob(Path(path).name + ".gcda"))
    if not objects:
        return None
    lines = set()
    for gcda in objects:
        result = subprocess.run(["gcov", "--json-format", "--stdout", str(gcda)], cwd=gcda.parent, capture_output=True, text=True)
        for chunk in result.stdout.splitlines():
            try:
                data = json.loads(chunk)
            except ValueError:
                continue
            for entry in data.get("files", []):
                if entry["file"].endswith(path):
                    lines |= {line["line_number"] for line in entry["lines"] if line["count"] > 0}
    return lines


# ---------------------------------------------------------------------------------------------
# Keeping the sources whole

class Sources:
    """The original bytes of every file a mutant touches, written back on exit, on a signal and
    at the start of a run after one that was killed outright (from the backup folder)."""

    def __init__(self, backup):
        self.backup = Path(backup)
        self.saved = {}

    def recover(self):
        if not self.backup.is_dir():
            return
        for kept in self.backup.iterdir():
            target = ROOT / kept.name.replace("__", "/")
            shutil.copyfile(kept, target)
            print("restored %s from an interrupted run" % target.relative_to(ROOT))
            kept.unlink()

    def write(self, path, text):
        if path not in self.saved:
            self.saved[path] = (ROOT / path).read_bytes()
            self.backup.mkdir(parents=True, exist_ok=True)
            (self.backup / path.replace("/", "__")).write_bytes(self.saved[path])
        (ROOT / path).write_text(text)

    def restore(self):
        for path, original in self.saved.items():
            (ROOT / path).write_bytes(original)
            kept = self.backup / path.replace("/", "__")
            if kept.exists():
                kept.unlink()
        self.saved.clear()


def run_group(command, timeout, log, env=None, folder=ROOT, append=False):
    """Runs a command in its own process group; on the time limit the whole group goes.
    Returns the exit status, or None when it ran out of time."""
    with open(log, "a" if append else "w") as out:
        process = subprocess.Popen(command, cwd=folder, stdout=out, stderr=subprocess.STDOUT, start_new_session=True, env=env)
        try:
            return process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()
            return None
        except BaseException:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()
            raise


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("files", nargs="*", help="source files (paths or bare names)")
    parser.add_argument("--max", type=int, default=0, help="at most N mutants per file, drawn at random (0: all)")
    parser.add_argument("--seed", type=int, default=1, help="the draw of --max")
    parser.add_argument("--timeout", type=int, default=240, help="seconds for one mutant's build, and for its judging (past it: killed)")
    parser.add_argument("--build", default="build-mutate", help="the build folder of the mutants")
    parser.add_argument("--coverage", help="a --coverage build folder whose test run is done: only lines it ran are mutated")
    parser.add_argument("--jobs", type=int, default=2, help="ctest -j")
    parser.add_argument("--list", action="store_true", help="print the mutants and stop")
    args = parser.parse_args()

    files = []
    for name in args.files or DEFAULT_FILES:
        if (ROOT / name).is_file():
            files.append(name)
            continue
        found = [p for area in ("gate", "shared", "settings") for p in (ROOT / area).glob(Path(name).stem + ".cpp")]
        if len(found) != 1:
            sys.exit("no single source file %s" % name)
        files.append(str(found[0].relative_to(ROOT)))

    build = ROOT / args.build
    sources = Sources(build / "mutate-backup")
    sources.recover()

    rng = random.Random(args.seed)
    plan = []
    for path in files:
        mutants = find_mutants(path)
        if args.coverage:
            covered = covered_lines(args.coverage, path)
            if covered is None:
                sys.exit("no coverage data for %s under %s" % (path, args.coverage))
            mutants = [m for m in mutants if m["line"] in covered]
        if args.max and len(mutants) > args.max:
            mutants = sorted(rng.sample(mutants, args.max), key=lambda m: (m["line"], m["kind"]))
        plan.append((path, mutants))

    if args.list:
        for path, mutants in plan:
            for m in mutants:
                print("%s:%d: %s\n    %s\n    %s" % (path, m["line"], m["kind"], m["original"].strip(), m["mutated"].strip()))
        print(sum(len(m) for _, m in plan), "mutants")
        return 0

    # Ctrl-C, a hang-up and a plain kill all end in the finally below.
    def interrupted(signum, frame):
        raise KeyboardInterrupt
    for signum in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(signum, interrupted)

    env = dict(os.environ)
    # Paths relative to the tree and no build folder in the hash: build/'s objects serve here.
    env.setdefault("CCACHE_BASEDIR", str(ROOT))
    env.setdefault("CCACHE_NOHASHDIR", "1")
    logs = build / "mutate-logs"
    results = {}
    without = scenarios_without_host()
    baselines = {}
    try:
        if run_group(["cmake", "-S", ".", "-B", str(build), "-G", "Ninja", "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
                      "-DCMAKE_CXX_COMPILER_LAUNCHER=ccache", "-DCMAKE_C_COMPILER_LAUNCHER=ccache", "-DQUILLMOOR_BENCH=OFF"],
                     None, "/dev/null", env) != 0:
            sys.exit("cannot configure " + str(build))
        logs.mkdir(parents=True, exist_ok=True)
        print("building the unmutated tree in %s ..." % args.build, flush=True)
        if run_group(["cmake", "--build", str(build)], None, logs / "baseline-build.log", env) != 0:
            sys.exit("the unmutated tree does not build: see %s" % (logs / "baseline-build.log"))
        for path, mutants in plan:
            commands = judges(path, build, without, args.timeout, args.jobs)
            original = (ROOT / path).read_text()
            original_lines = original.split("\n")
            tally = results.setdefault(path, {"killed": 0, "survived": [], "stillborn": 0, "timeout": 0, "total": len(mutants)})
            print("\n== %s: %d mutants, judged by:" % (path, len(mutants)), flush=True)
            for command, _ in commands:
                print("   " + " ".join(command), flush=True)
            # The last mutant of the file before is put back in the source, not yet in the build.
            if run_group(["cmake", "--build", str(build)], None, logs / "baseline-build.log", env) != 0:
                sys.exit("the unmutated tree does not build: see %s" % (logs / "baseline-build.log"))
            key = repr(commands)
            if key not in baselines:
                baselines[key] = judge(commands, args.timeout, logs / (Path(path).stem + "-baseline-test.log"), env)
            baseline = baselines[key]
            if baseline != "passed":
                sys.exit("the unmutated tree does not pass its judges (%s): see %s" % (baseline, logs / (Path(path).stem + "-baseline-test.log")))
            for number, m in enumerate(mutants, 1):
                lines = list(original_lines)
                lines[m["line"] - 1] = m["mutated"]
                sources.write(path, "\n".join(lines))
                tag = "%s-%d" % (Path(path).stem, number)
                started = time.time()
                status = run_group(["cmake", "--build", str(build)], args.timeout, logs / (tag + "-build.log"), env)
                if status != 0:
                    verdict = "stillborn"
                    tally["stillborn"] += 1
                else:
                    outcome = judge(commands, args.timeout, logs / (tag + "-test.log"), env)
                    if outcome == "timeout":
                        verdict = "killed (time limit)"
                        tally["timeout"] += 1
                        tally["killed"] += 1
                    elif outcome == "failed":
                        verdict = "killed"
                        tally["killed"] += 1
                    else:
                        verdict = "SURVIVED"
                        tally["survived"].append(m)
                sources.restore()
                print("[%d/%d] %s:%d %s: %s (%.0f s)" % (number, len(mutants), path, m["line"], m["kind"], verdict, time.time() - started), flush=True)
                if verdict == "SURVIVED":
                    print("    - %s\n    + %s" % (m["original"].strip(), m["mutated"].strip()), flush=True)
    except KeyboardInterrupt:
        print("\ninterrupted: the sources are put back", file=sys.stderr)
    finally:
        sources.restore()
        report(results, build / "mutate-report.txt")
    return 0


def report(results, path):
    lines = ["", "file                                        mutants  killed  survived  stillborn  score"]
    killed_all = judged_all = 0
    for name, t in results.items():
        judged = t["killed"] + len(t["survived"])
        killed_all += t["killed"]
        judged_all += judged
        score = "%.0f%%" % (100.0 * t["killed"] / judged) if judged else "-"
        lines.append("%-43s %7d %7d %9d %10d  %5s" % (name, t["total"], t["killed"], len(t["survived"]), t["stillborn"], score))
    if judged_all:
        lines.append("%-43s %7s %7d %9d %10s  %4.0f%%" % ("all", "", killed_all, judged_all - killed_all, "", 100.0 * killed_all / judged_all))
    survivors = [(name, m) for name, t in results.items() for m in t["survived"]]
    if survivors:
        lines.append("\nsurvivors:")
        for name, m in survivors:
            lines.append("%s:%d: %s\n    - %s\n    + %s" % (name, m["line"], m["kind"], m["original"].strip(), m["mutated"].strip()))
    text = "\n".join(lines)
    print(text)
    try:
        Path(path).write_text(text + "\n")
    except OSError:
        pass


if __name__ == "__main__":
    sys.exit(main())
