#!/usr/bin/env python3
"""Sums up a CTest run of the test programs from the results each batch wrote.

    python3 tools/test-summary.py <build folder>
        Prints "tests: N passed, S skipped, F failed", then each failed test with the batch that
        ran it, and each batch that failed with no failed test in its results (it crashed, ran
        out of time or a sanitizer spoke at its exit: its output, printed by CTest, says where).
        Exits 1 when anything failed.
    python3 tools/test-summary.py --costs <build folder>...
        Prints tests/test-costs.txt anew: each test that took SLOW seconds or more in any of the
        folders, with the most it took there, for CTest to start the dearest batches first.

The batches write <build>/test-results/<program>/<batch>.json (cmake/TestBatches.cmake).
"""
import json
import pathlib
import sys

SLOW = 2


def results(build):
    """Yields (program, batch, test name, result, seconds, failure texts) for each test run."""
    for path in sorted((pathlib.Path(build) / "test-results").glob("*/*.json")):
        try:
            data = json.loads(path.read_text(encoding="utf-8", errors="replace"))
        except ValueError:
            continue
        for suite in data.get("testsuites", []):
            for test in suite.get("testsuite", []):
                if test.get("status") != "RUN":
                    continue
                seconds = float(str(test.get("time", "0s")).rstrip("s") or 0)
                failures = [f.get("failure", "") for f in test.get("failures", [])]
                yield (path.parent.name, path.stem, f"{suite['name']}.{test['name']}",
                       test.get("result", "COMPLETED"), seconds, failures)


def failed_batches(build):
    """The CTest entries that failed in the folder's last run."""
    log = pathlib.Path(build) / "Testing" / "Temporary" / "LastTestsFailed.log"
    if not log.exists():
        return []
    return [line.split(":", 1)[1].strip() for line in log.read_text().splitlines() if ":" in line]


def summary(build):
    passed = skipped = 0
    failed = []
    batches_with_failures = set()
    for program, batch, name, result, _, failures in results(build):
        if failures:
            failed.append(f"{name} ({program}/{batch})")
            batches_with_failures.add((program, batch))
        elif result == "SKIPPED":
            skipped += 1
        else:
            passed += 1
    # A batch that failed with no failed test in its results: its process ended before its tests
    # did (a crash, a sanitizer report, the time limit), or after them (a leak found at exit).
    others = []
    for name in failed_batches(build):
        program, _, rest = name.partition("/")
        if (program, "".join(c if c.isalnum() else "_" for c in rest)) not in batches_with_failures:
            others.append(name)
    print(f"tests: {passed} passed, {skipped} skipped, {len(failed) + len(others)} failed")
    for line in failed:
        print(f"  failed: {line}")
    for name in others:
        print(f"  failed: the batch {name} (its output above says where)")
    return 1 if failed or others else 0


def costs(builds):
    most = {}
    for build in builds:
        for program, _, name, _, seconds, _ in results(build):
            key = (program, name)
            most[key] = max(most.get(key, 0.0), seconds)
    print("# Seconds the slow tests take, the most of either build, written by tools/test-summary.py --costs;")
    print("# the test batches are cut and ordered by them (cmake/TestBatches.cmake). Tests not named here")
    print(f"# took less than {SLOW} s.")
    for (program, name), seconds in sorted(most.items()):
        if seconds >= SLOW:
            print(f"{program} {name} {round(seconds)}")
    return 0


if __name__ == "__main__":
    if len(sys.argv) >= 3 and sys.argv[1] == "--costs":
        sys.exit(costs(sys.argv[2:]))
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    sys.exit(summary(sys.argv[1]))
