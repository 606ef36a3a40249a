#!/usr/bin/env bash
# Finds seeds for the whole-game tests' plans (tests/reliability/game_driver.cpp) with stage-sim:
# every stage mode played holding Right, as the plans do. For each seed, prints whether the animal
# wins (the ending is shown) or dies, and in which mode. Run after a change to the stage moves them.
#   bash tests/reliability/find_plans.sh STAGE_SIM cow|chicken FIRST_SEED LAST_SEED
# Run it from a directory whose data/ holds the game's pictures (build/testrun).
set -euo pipefail
sim=$1 animal=$2 first=$3 last=$4
input=$(mktemp)
trap 'rm -f "$input"' EXIT
yes 0x4 | head -n 9000 >"$input"
for seed in $(seq "$first" "$last"); do
  # The last frame line: F frame mode x y vx vy hitPoints ... fade (15th field).
  "$sim" --seed "$seed" --character "$animal" --frames 9000 <"$input" | grep '^F ' | tail -n1 |
    awk -v seed="$seed" '{ print seed, ($15 == 0 ? "wins" : "dies in mode " $3), "hit points " $8, "frames " $2 }'
done
