#!/usr/bin/env python3
"""Draws the cost per lookup against table size from kelbd48f_benchmark's
JSON output: the engine, SQLite preparing each text, SQLite reusing one
bound statement and the hash-map floor, one key and three keys side by side.

    kelbd48f_benchmark --benchmark_out=lookups.json --benchmark_out_format=json ...
    python3 bench/plot_lookups.py lookups.json bench/lookups.png

Needs matplotlib (Debian: python3-matplotlib). With repeated runs the
medians are drawn, else the single runs.
"""
import json
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import matplotlib.ticker  # noqa: E402

SERIES = [
    ("SqliteFresh", "SQLite, each text prepared", "#d62728", "s"),
    ("SqliteReused", "SQLite, one statement reused", "#ff7f0e", "^"),
    ("Engine", "engine, each text parsed", "#1f77b4", "o"),
    ("Map", "std::unordered_map (floor)", "#7f7f7f", "v"),
]
LOOKUPS = [("OneKey", "one key (CODE = ...)"), ("ThreeKeys", "three keys (... AND ... AND ...)")]
TICKS_US = [0.1, 0.2, 0.5, 1, 2, 5, 10, 20]
NS_PER_UNIT = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def lookup_times(runs):
    """{(series, lookup, rows): ns per lookup}, medians where there are some."""
    medians = any(run.get("aggregate_name") == "median" for run in runs)
    times = {}
    for run in runs:
        if medians and run.get("aggregate_name") != "median":
            continue
        if not medians and run.get("run_type", "iteration") != "iteration":
            continue
        parts = run["run_name"].split("/")
        if len(parts) != 3 or not parts[2].isdigit():
            continue
        times[(parts[0], parts[1], int(parts[2]))] = (
            run["real_time"] * NS_PER_UNIT[run["time_unit"]])
    return times


def main(source, target):
    with open(source) as file:
        results = json.load(file)
    times = lookup_times(results["benchmarks"])
    figure, axes = plt.subplots(1, 2, figsize=(9, 4.2), sharey=True, dpi=100)
    for axis, (lookup, title) in zip(axes, LOOKUPS):
        for series, label, colour, marker in SERIES:
            points = sorted((rows, ns) for (name, kind, rows), ns in times.items()
                            if name == series and kind == lookup)
            if not points:
                continue
            rows, ns = zip(*points)
            axis.plot(rows, [value / 1000 for value in ns], marker=marker, color=colour,
                      label=label, linewidth=2)
            for at in (0, -1):
                axis.annotate(f"{ns[at] / 1000:.2g}", (rows[at], ns[at] / 1000),
                              textcoords="offset points", xytext=(-24 if at == 0 else 6, -3),
                              fontsize=8, color=colour)
        axis.set_xscale("log")
        axis.set_yscale("log")
        axis.set_xticks([1000, 100000, 1000000])
        axis.set_xticklabels(["1,000", "100,000", "1,000,000"])
        axis.set_xlim(350, 2500000)
        axis.set_yticks(TICKS_US)
        axis.set_yticklabels([f"{tick:g}" for tick in TICKS_US])
        axis.yaxis.set_minor_formatter(matplotlib.ticker.NullFormatter())
        axis.set_title(title, fontsize=10)
        axis.set_xlabel("rows in the table")
        axis.grid(True, which="major", alpha=0.3)
    axes[0].set_ylabel("µs per lookup (log scale)")
    handles, labels = axes[0].get_legend_handles_labels()
    figure.legend(handles, labels, loc="lower center", ncol=4, fontsize=8, frameon=False)
    context = results.get("context", {})
    figure.suptitle(f"Cost per lookup, lower is better ({context.get('num_cpus', '?')} CPUs, "
                    f"{context.get('date', '')[:10]})", fontsize=11)
    figure.tight_layout(rect=(0, 0.06, 1, 1))
    figure.savefig(target)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: plot_lookups.py RESULTS.json PICTURE.png")
    main(sys.argv[1], sys.argv[2])
