#!/usr/bin/env bash
# Builds the XML fuzz targets with clang and runs them: the XML reader for a minute and the
# typed XML reader for half a minute (override with XML_FUZZ_SECONDS / BINARYXML_FUZZ_SECONDS).
# Findings are written to build-fuzz/findings/; the script fails when a target found one.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${FUZZ_BUILD_DIR:-$root/build-fuzz}"
xml_seconds="${XML_FUZZ_SECONDS:-60}"
binary_seconds="${BINARYXML_FUZZ_SECONDS:-30}"

cmake -S "$root/fuzz" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DZUN_SANITIZE=ON >/dev/null
cmake --build "$build" --target xml_fuzz binaryxml_fuzz

work="$build/work"
findings="$build/findings"
rm -rf "$work" "$findings"
mkdir -p "$work/xml" "$work/binaryxml" "$findings"

# Seeds: small documents in the encodings and forms the reader knows.
printf '<?xml version="1.0"?>\n<root a="1" b=\x27x\x27>text &amp; &#x41;<child/><!-- c --></root>\n' >"$work/xml/plain.xml"
printf '<catalog><IF platform="WINDOWS"><w/></IF><IF platform="MAC"><m/></IF><e v=bare/></catalog>' >"$work/xml/platform.xml"
printf '<!DOCTYPE d>\n<d>\xe9\x80</d>' >"$work/xml/ansi.xml"
printf '\xff\xfe<\x00a\x00 \x00x\x00=\x00"\x00\xac\x20"\x00/\x00>\x00' >"$work/xml/utf16le.xml"
printf '\xfe\xff\x00<\x00b\x00/\x00>' >"$work/xml/utf16be.xml"
cat >"$work/xml.dict" <<'DICT'
"<?xml"
"?>"
"<!--"
"-->"
"</"
"/>"
"&amp;"
"&lt;"
"&gt;"
"&quot;"
"&apos;"
"&#x"
"<IF platform=\"WINDOWS\">"
"<IF platform=\"MAC\">"
"</IF>"
"version=\""
"encoding=\""
"standalone=\""
"\xff\xfe"
"\xfe\xff"
DICT
# A typed document "d" holding the element "e" with an integer, a text and a plain child.
printf '\x01\x00\x00\x00d\x00\x01\x00\x00\x00\x01\x00\x00\x00\x01\x00\x00\x00e\x00\x01\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00p\x00\x00\x00\x00\x00\x02\x00\x00\x00\x01\x00\x00\x00i\x00\x01\x00\x00\x00\x07\x00\x00\x00\x01\x00\x00\x00s\x00\x04\x00\x00\x00\x02\x00\x00\x00h\x00i\x00' \
  >"$work/binaryxml/seed.zqp"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
status=0
"$build/fuzz/xml_fuzz" -max_total_time="$xml_seconds" -max_len=1048576 -timeout=10 \
  -dict="$work/xml.dict" -artifact_prefix="$findings/xml-" -print_final_stats=1 "$work/xml" \
  >"$build/xml_fuzz.log" 2>&1 || status=1
"$build/fuzz/binaryxml_fuzz" -max_total_time="$binary_seconds" -max_len=1048576 -timeout=10 \
  -artifact_prefix="$findings/binaryxml-" -print_final_stats=1 "$work/binaryxml" \
  >"$build/binaryxml_fuzz.log" 2>&1 || status=1

if [ "$status" -ne 0 ] || ls "$findings"/* >/dev/null 2>&1; then
  echo "fuzzing found a problem: see $findings and $build/*_fuzz.log" >&2
  exit 1
fi
echo "no findings: XML reader ${xml_seconds}s, typed XML reader ${binary_seconds}s"
