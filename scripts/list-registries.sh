#!/usr/bin/env bash
# Prints what a program registers by static initialisation, before its main runs: each console
# variable, console command, file system device, game command and factory entry (the action
# classes' creators among them) made then, one "kind name object" a line (object: the symbol of
# the registering object), in the order of registration: where two objects register one name,
# the order decides which the registry keeps. It runs the program under gdb up to main (nothing
# of main runs), with a breakpoint on each registering constructor that reads the name argument
# from its register at entry; the program's symbol table names the constructors (no debug
# information needed).
#
#   bash scripts/list-registries.sh PROGRAM
#
# A constructor the compiler inlined into its caller is not seen: compare lists of one build
# configuration with each other (batches change what a unit can inline only for the registering
# classes' own sources), and scripts/registrar-links.sh for the objects linked.
set -euo pipefail
program="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# "address kind" of each registering constructor: the ones that take the name first.
nm -C --defined-only "$program" | awk '
  / [Tt] BLCVar::BLCVar\(char const\*/ { print "0x" $1, "cvar", "char"; next }
  / [Tt] BLConsoleCommand::BLConsoleCommand\(char const\*/ { print "0x" $1, "command", "char"; next }
  / [Tt] FSDevice::FSDevice\(char16_t const\*/ { print "0x" $1, "device", "char16"; next }
  / [Tt] ECommand::ECommand\(char const\*/ { print "0x" $1, "gamecommand", "char"; next }
  / [Tt] BLFactory::BLFactory\(char const\*/ { print "0x" $1, "factory", "char"; next }' |
  sort -u >"$scratch/points"

cat >"$scratch/list.py" <<'EOF'
import gdb

out = open(OUT_FILE, "w")

def read_text(address, width):
    inferior = gdb.selected_inferior()
    units = []
    while address != 0 and len(units) < 512:
        unit = int.from_bytes(inferior.read_memory(address, width).tobytes(), "little")
        if unit == 0:
            break
        units.append(unit)
        address += width
    return "".join(chr(u) for u in units)

class Registering(gdb.Breakpoint):
    def __init__(self, address, kind, width):
        super().__init__("*" + address, internal=True)
        self.kind = kind
        self.width = width

    def stop(self):
        # The first argument after `this` (System V: rsi).
        name = int(gdb.parse_and_eval("$rsi")) & 0xFFFFFFFFFFFFFFFF
        this = int(gdb.parse_and_eval("$rdi")) & 0xFFFFFFFFFFFFFFFF
        # The registering object by its symbol (a namespace-scope or static local object; a
        # member of a larger object shows as SYMBOL + OFFSET), so that two objects of one name
        # can be told apart.
        where = gdb.execute("info symbol 0x%x" % this, to_string=True).strip()
        where = where.split(" in section ")[0].replace(" ", "") if "No symbol" not in where else "-"
        out.write("%s %s %s\n" % (self.kind, read_text(name, self.width) if name else "(null)",
                                   where))
        return False

# Stopped at the program's first instruction: a position-independent program is loaded by now,
# and its offset is where main is against main's address in the symbol table.
gdb.execute("starti")
offset = (int(gdb.parse_and_eval("(long)&main")) & 0xFFFFFFFFFFFFFFFF) - MAIN_ADDRESS
seen = set()
for line in open(POINTS_FILE):
    address, kind, text = line.split()
    if address not in seen:
        seen.add(address)
        Registering("0x%x" % (int(address, 16) + offset), kind, 2 if text == "char16" else 1)
gdb.Breakpoint("*0x%x" % (MAIN_ADDRESS + offset), internal=True)
gdb.execute("continue")
out.write("reached main\n")
out.close()
gdb.execute("kill")
EOF
main_address="0x$(nm --defined-only "$program" | awk '$3 == "main" { print $1 }' | head -n 1)"
sed -i -e "s#OUT_FILE#'$scratch/names'#" -e "s#POINTS_FILE#'$scratch/points'#" \
  -e "s#MAIN_ADDRESS#$main_address#" "$scratch/list.py"
# The sanitizers' reports would stop the run; none is expected before main.
ASAN_OPTIONS="detect_leaks=0" gdb -nx -batch -ex "set pagination off" -ex "set confirm off" \
  -ex "set startup-with-shell off" -x "$scratch/list.py" --args "$program" \
  >"$scratch/gdb.log" 2>&1 || true
if ! grep -qx 'reached main' "$scratch/names" 2>/dev/null; then
  echo "list-registries: $program did not reach main under gdb:" >&2
  tail -n 20 "$scratch/gdb.log" >&2
  exit 1
fi
grep -vx 'reached main' "$scratch/names" || true
