"""What a run keeps of its thinks: every time, and the slowest positions with their boards.

The files of a run named NAME in its output directory:
  NAME.times          one think a line, its time in ms (a think that hit the
                      limit counts as the limit)
  NAME.slow.tsv       "ms<TAB>status<TAB>name<TAB>colour<TAB>stones", slowest first:
                      every think that did not end in a move, then the slowest others
  NAME.summary.json   the counts and percentiles that `figures` gives
"""

from __future__ import annotations

import heapq
import json
import math
import os
from array import array
from collections import Counter

from hard_brain import OK

THRESHOLDS_MS = (50, 1000, 10000)


def percentile(ordered, p: float) -> float:
    """Nearest-rank percentile of a sorted, non-empty sequence."""
    # Rounded first: 99.9 / 100 * 1000 is a hair above 999 in floating point.
    rank = math.ceil(round(p / 100 * len(ordered), 6))
    return ordered[max(0, rank - 1)]


def figures(times, statuses: Counter) -> dict:
    ordered = sorted(times)
    result = {"thinks": len(ordered), "statuses": dict(statuses)}
    if ordered:
        result.update({
            "median_ms": percentile(ordered, 50),
            "p99_ms": percentile(ordered, 99),
            "p99.9_ms": percentile(ordered, 99.9),
            "max_ms": ordered[-1],
        })
        for limit in THRESHOLDS_MS:
            result[f"over_{limit}ms"] = len(ordered) - _count_below(ordered, limit)
    return result


def _count_below(ordered, limit: float) -> int:
    low, high = 0, len(ordered)
    while low < high:
        mid = (low + high) // 2
        if ordered[mid] < limit:
            low = mid + 1
        else:
            high = mid
    return low


def figures_line(name: str, f: dict) -> str:
    if not f["thinks"]:
        return f"{name:<9} no thinks"
    statuses = ", ".join(f"{k} {v}" for k, v in sorted(f["statuses"].items()) if k != OK)
    over = "  ".join(f">{_ms(limit)}:{f[f'over_{limit}ms']}" for limit in THRESHOLDS_MS)
    return (f"{name:<9} {f['thinks']:>8} thinks  median {f['median_ms']:8.1f}  "
            f"p99 {f['p99_ms']:8.1f}  p99.9 {f['p99.9_ms']:8.1f}  max {f['max_ms']:8.1f} ms  "
            f"{over}" + (f"  ({statuses})" if statuses else ""))


def _ms(limit: int) -> str:
    return f"{limit // 1000}s" if limit >= 1000 else f"{limit}ms"


class Tally:
    """The times of one generator's thinks and its `keep` slowest positions."""

    def __init__(self, name: str, keep: int):
        self.name = name
        self.keep = keep
        self.times = array("d")
        self.statuses: Counter = Counter()
        self.slowest: list = []      # a heap of (ms, order, record)
        self.failed: list = []       # records of thinks that did not end in a move
        self.order = 0

    def add(self, times, records) -> None:
        """`times`: (ms, status) of every think; `records`: (ms, status, name, colour,
        stones text) of the positions worth keeping."""
        for ms, status in times:
            self.times.append(ms)
            self.statuses[status] += 1
        for record in records:
            if record[1] != OK:
                self.failed.append(record)
                continue
            self.order += 1
            item = (record[0], -self.order, record)
            if len(self.slowest) < self.keep:
                heapq.heappush(self.slowest, item)
            elif item > self.slowest[0]:
                heapq.heapreplace(self.slowest, item)

    def figures(self) -> dict:
        return figures(self.times, self.statuses)

    def write(self, out_dir: str, extra: dict) -> None:
        os.makedirs(out_dir, exist_ok=True)
        base = os.path.join(out_dir, self.name)
        kept = sorted(self.failed, reverse=True) + [
            r for _, _, r in sorted(self.slowest, reverse=True)]
        _replace(base + ".slow.tsv", "".join(
            f"{ms:.2f}\t{status}\t{name}\t{colour}\t{stones}\n"
            for ms, status, name, colour, stones in kept))
        _replace(base + ".times", "".join(f"{ms:.3f}\n" for ms in self.times))
        _replace(base + ".summary.json",
                 json.dumps({**extra, **self.figures()}, indent=1, sort_keys=True) + "\n")


def _replace(path: str, text: str) -> None:
    """Write the whole file under a new name first, so a reader never sees half of it."""
    with open(path + ".part", "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(path + ".part", path)


def read_slow(path: str) -> list[tuple[float, str, str, int, str]]:
    records = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            ms, status, name, colour, stones = line.rstrip("\n").split("\t")
            records.append((float(ms), status, name, int(colour), stones))
    return records


def read_summaries(run_dir: str) -> dict[str, dict]:
    summaries = {}
    for entry in sorted(os.listdir(run_dir)):
        if entry.endswith(".summary.json"):
            with open(os.path.join(run_dir, entry), encoding="utf-8") as f:
                summaries[entry[: -len(".summary.json")]] = json.load(f)
    return summaries
