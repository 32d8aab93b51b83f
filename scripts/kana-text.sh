#!/usr/bin/env bash
# A real Japanese text in kana for the cost measures, made here, never kept:
# a page of Debian's manpages-ja, its Japanese lines read into kana by MeCab
# with the IPA dictionary (mecab, mecab-ipadic-utf8; installed when missing).
# Kana and 、。ー are kept (not the few the kana table leaves out: ゔ ゎ ゕ ゖ
# ゐ ゑ), one line of kana a line, until there are KANA.
#   scripts/kana-text.sh PAGE KANA OUT     prints how many kana OUT holds
set -euo pipefail
page=$1
want=$2
out=$3
packages=(manpages-ja mecab mecab-ipadic-utf8)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -q >&2
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}" >&2
fi
read=$(mktemp)
trap 'rm -f "$read"' EXIT
# Text lines without roff requests and escapes, read as katakana.
zcat "$page" | grep -v "^[.']" | sed -E 's/\\f[BIRP]//g; s/\\-/-/g; s/\\\(..//g; s/\\.//g' |
  mecab -d /var/lib/mecab/dic/ipadic-utf8 -Oyomi >"$read"
# (The characters as code points: perl reads its code as bytes, the text as UTF-8.)
perl -CSD -ne "s/[^\x{3041}-\x{30FA}\x{30FC}\x{3001}\x{3002}]|[\x{3094}\x{308E}\x{3095}\x{3096}\x{3090}\x{3091}\x{30F4}\x{30EE}\x{30F5}\x{30F6}\x{30F0}\x{30F1}]//g; next unless length; print \"\$_\n\" if \$n < $want; \$n += tr/\x{3041}-\x{30FC}//" \
  "$read" >"$out"
perl -CSD -ne '$n += tr/\x{3041}-\x{30FC}//; END { print $n }' "$out"
