#!/usr/bin/env bash
# The generated bash completion, driven the way bash drives it: the words of
# a line (with "=" a word of its own, as bash splits them) and the word
# being completed; the offered words compared with what the parser takes.
set -u
source "$1" || exit 1
failed=0

# expect "LINE" "OFFERED..." — talo "LINE<Tab>: LINE is one argument, typed
# inside its quote as a command is; OFFERED are the words that would
# complete its last word (each reply is LINE up to that word, then the word,
# then a blank or, after "=", nothing). A LINE starting "-" is program
# options, words of their own.
expect() {
    local line=$1 want=$2
    if [[ $line == -* ]]; then
        read -ra COMP_WORDS <<<"$line"
        COMP_WORDS=(talo "${COMP_WORDS[@]}")
        [[ $line == *" " ]] && COMP_WORDS+=("")
    else
        COMP_WORDS=(talo "\"$line")
    fi
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _talo
    local before=${line%"${line##*[ =]}"} got= reply word
    # A single match comes with a twin one blank longer, which keeps the quote open.
    [[ ${#COMPREPLY[@]} -eq 2 && ${COMPREPLY[1]} == "${COMPREPLY[0]} " ]] && COMPREPLY=("${COMPREPLY[0]}")
    for reply in "${COMPREPLY[@]}"; do
        word=$reply
        if [[ $line != -* ]]; then
            [[ $word == "$before"* ]] || { echo "\"$line\": a reply that changes the line: \"$reply\""; failed=1; }
            word=${word#"$before"}
            [[ $word == *= || $word == *" " ]] || { echo "\"$line\": \"$reply\" ends in neither a blank nor ="; failed=1; }
            word=${word% }
        fi
        got+="${got:+ }$word"
    done
    if [[ $got != "$want" ]]; then
        echo "\"$line\": offered \"$got\", expected \"$want\""
        failed=1
    fi
}

# expect_bare WORD... "REPLIES" — talo WORD... <Tab>, unquoted: each word is a
# command of its own, the last a first word being typed; REPLIES exactly.
expect_bare() {
    local want=${*: -1}
    COMP_WORDS=(talo "${@:1:$#-1}")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _talo
    local got
    got=$(printf '[%s]' "${COMPREPLY[@]}")
    [[ ${#COMPREPLY[@]} -eq 0 ]] && got=
    if [[ $got != "$want" ]]; then
        echo "talo ${*:1:$#-1}<Tab>: replied \"$got\", expected \"$want\""
        failed=1
    fi
}

expect "" "ADD CAPTURE DELETE EMVERSION EXERCISE_DISK EXIT FILE HELP REDISCOVER RESTART SELECT SET SHOW SHUTDOWN"
expect "sh" "SHOW SHUTDOWN"
expect "sho v" "VDISK"
expect "sh v" ""                                   # SH is ambiguous: the parser refuses it
expect "DEB" ""
expect "DEBUG" "DEBUG"                             # hidden, typed in full
expect "DEBUG " ""
expect "SHOW VDISK " "FULL NOFULL"
expect "SHOW OPTIONS " ""
expect "SET OPTIONS DISPLAY_W" "DISPLAY_WIDTH="
expect "ADD VDISK v REDUNDANCY=" "VRAID0 VRAID1 VRAID5"
expect "ADD VDISK v SIZE=10 RED" "REDUNDANCY="
expect "ADD VDISK v SIZE=" ""                      # a number goes there
expect "ADD VDISK v WAIT" "WAIT_FOR_COMPLETION"
expect "-" "--check --diff --rehearse --output --help --version -h"
expect "--output " "json text"
expect "--rehearse --" "--manager --user --system --on"
# Whole replies: inside the quote the line so far is kept; a bare first word
# opens the quote; a bare later word is a command of its own, and "V" starts none.
expect_bare '"SHOW V' '[SHOW VDISK ][SHOW VDISK  ]'
expect_bare '"sel sys' '[sel SYSTEM ][sel SYSTEM  ]'
expect_bare 'SH' '["SHOW ]["SHUTDOWN ]'
expect_bare 'SHO' '["SHOW ]'
expect_bare 'SHOW' 'V' ''
expect_bare '"SHOW VDISK' '"SHOW V' '[SHOW VDISK ][SHOW VDISK  ]'
expect_bare "'SET OPTIONS RET" "[SET OPTIONS RETRIES=][SET OPTIONS RETRIES= ]"
exit $failed
