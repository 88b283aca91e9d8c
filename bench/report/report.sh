#!/usr/bin/env bash
# The performance report: reads what the benchmarks printed (their "figure <key> <value>" lines)
# and prints one table, with the machine it ran on.
# Usage: report.sh RESULTS_FILE
set -uo pipefail
results=${1:?usage: report.sh RESULTS_FILE}

cores="$(nproc 2>/dev/null || echo "?") of $(nproc --all 2>/dev/null || echo "?")"
model=$(grep -m1 'model name' /proc/cpuinfo 2>/dev/null | cut -d: -f2- | sed 's/^ *//')
awk -v cores="$cores" -v model="${model:-unknown processor}" '
  $1 == "figure" { f[$2] = $3 }
  function has(k) { return k in f }
  # One row: label, value (with its unit), target, and whether the value meets it.
  function row(label, value, target, verdict) {
    printf "  %-52s %16s   %-14s %s\n", label, value, target, verdict
  }
  function at_least(k, min, label, unit, fmt) {
    if (!has(k)) { row(label, "not run", ">= " min unit, ""); return }
    row(label, sprintf(fmt, f[k]) unit, ">= " min unit, f[k] >= min ? "ok" : "MISSED")
  }
  function at_most(k, max, label, unit, fmt) {
    if (!has(k)) { row(label, "not run", "<= " max unit, ""); return }
    row(label, sprintf(fmt, f[k]) unit, "<= " max unit, f[k] <= max ? "ok" : "MISSED")
  }
  function below(k, max, label, unit, fmt) {
    if (!has(k)) { row(label, "not run", "< " max unit, ""); return }
    row(label, sprintf(fmt, f[k]) unit, "< " max unit, f[k] < max ? "ok" : "MISSED")
  }
  function shown(k, label, unit, fmt) {
    row(label, has(k) ? sprintf(fmt, f[k]) unit : "not run", "", "")
  }
  function share(n, of, label) {
    if (!has(n) || !has(of)) { row(label, "not run", "0", ""); return }
    row(label, sprintf("%d of %d", f[n], f[of]), "0", f[n] == 0 ? "ok" : "MISSED")
  }
  END {
    printf "\nPerformance report: ran on %s cores (%s)\n\n", cores, model
    printf "  %-52s %16s   %-14s %s\n", "figure", "measured", "target", ""
    at_least("run.speed", 3000, "headless run scene, game s per wall s", "x", "%.0f")
    at_least("run.speed_with_bot", 1500, "  the same, the bot thinking as well", "x", "%.0f")
    shown("run.bot_allocations_per_plan", "  heap allocations per bot plan after the first 10 s", "", "%.3f")
    at_most("physics.step", 1.15, "physics step, engine / raw Box2D (static sensors)", "", "%.3f")
    at_most("physics.step_no_floor", 1.15, "  the same without an empty engine frame", "", "%.3f")
    at_most("physics.step_kinematic", 1.0, "  engine / raw Box2D with kinematic sensors", "", "%.3f")
    at_most("enemies.ratio_100", 1.5, "100 walking enemies, per enemy, engine / raw", "", "%.3f")
    at_most("enemies.ratio_400", 1.5, "  400", "", "%.3f")
    at_most("enemies.ratio_1600", 1.5, "  1600", "", "%.3f")
    at_most("idle.coin_vs_raw", 1, "an idle coin per step / raw Box2D body", "", "%.3f")
    at_most("idle.platform_vs_raw", 1, "an idle platform per step / raw Box2D body", "", "%.3f")
    at_most("drawing.sprites", 1.05, "drawing 500 sprites, engine / raw SDL", "", "%.3f")
    at_most("drawing.scene", 1.05, "drawing sprites and texts, engine / raw SDL", "", "%.3f")
    below("startup.first_frame_ms", 200, "start-up to the first drawn frame (median)", " ms", "%.0f")
    shown("hour.rss_first_minute_mb", "resident memory after the first minute", " MB", "%.1f")
    at_most("hour.rss_spread_mb", 2, "resident memory spread after the first minute", " MB", "%.2f")
    shown("hour.rss_second_half_growth_mb", "resident memory growth over the second half", " MB", "%.2f")
    below("hour.peak_objects", 400, "peak live objects in the hour", "", "%d")
    share("hour.allocating_quiet_frames", "hour.quiet_frames", "frames without a spawn that allocated (hour)")
    shown("hour.allocations_per_quiet_frame", "heap allocations per such frame (hour)", "", "%.2f")
    shown("hour.speed", "the hour headless, game s per wall s", "x", "%.0f")
    shown("window.frame_p99_ms", "window frame time, 99th percentile", " ms", "%.2f")
    shown("window.frame_max_ms", "window frame time, longest", " ms", "%.2f")
    shown("window.seconds", "  over a windowed run (Xvfb) of", " s", "%.0f")
    shown("bot.a.median", "bot height over 200 runs, rule set A, median", "", "%.0f")
    shown("bot.a.p90", "  90th percentile", "", "%.0f")
    shown("bot.b.median", "bot height over 200 runs, rule set B, median", "", "%.0f")
    shown("bot.b.p90", "  90th percentile", "", "%.0f")
    printf "\n"
  }' "$results"
