# Writes the velmoria-live(1) man page and the bash completion from the program's own --help,
# so neither can drift from the options the program takes.
# cmake -DPROGRAM=... -DVERSION=... -DMAN=out.1 -DCOMPLETION=out.bash -P generate-docs.cmake
foreach(var PROGRAM VERSION MAN COMPLETION)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "generate-docs: ${var} not given")
  endif()
endforeach()

function(help_of out)
  execute_process(COMMAND "${PROGRAM}" ${ARGN} --help OUTPUT_VARIABLE text RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "generate-docs: '${PROGRAM} ${ARGN} --help' failed (${rc})")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# roff: backslashes escaped, minus signs as \-, a leading dot or quote guarded.
function(roff out text)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

help_of(top)
# The commands are the indented words under "commands:".
string(REGEX MATCH "commands:\n(  [a-z][^\n]*\n)+" block "${top}")
string(REGEX MATCHALL "\n  [a-z][a-z-]*" names "${block}")
set(commands "")
foreach(name IN LISTS names)
  string(STRIP "${name}" name)
  list(APPEND commands "${name}")
endforeach()
if(NOT commands)
  message(FATAL_ERROR "generate-docs: no commands in '${PROGRAM} --help'")
endif()

roff(top_roff "${top}")
set(man ".TH VELMORIA\\-LIVE 1 \"\" \"velmoria\\-live ${VERSION}\" \"User Commands\"\n")
string(APPEND man ".SH NAME\nvelmoria\\-live \\- the Velmoria Live Activity extension, off the phone\n")
string(APPEND man ".SH SYNOPSIS\n.B velmoria\\-live\n.I COMMAND\n.RI [ ARGS ]\n")
string(APPEND man ".SH DESCRIPTION\n.nf\n${top_roff}.fi\n.SH COMMANDS\n")

set(value_options "")
set(case_arms "")
foreach(command IN LISTS commands)
  help_of(text ${command})
  roff(text_roff "${text}")
  string(APPEND man ".SS ${command}\n.nf\n${text_roff}.fi\n")
  string(REGEX MATCHALL "--[a-z][a-z0-9-]*" options "${text}")
  list(REMOVE_DUPLICATES options)
  list(JOIN options " " options_text)
  # Options shown with a metavariable take a value.
  string(REGEX MATCHALL "--[a-z][a-z0-9-]*[ =][A-Z][A-Z_]*" valued "${text}")
  foreach(v IN LISTS valued)
    string(REGEX REPLACE "[ =].*" "" v "${v}")
    list(APPEND value_options "${v}")
  endforeach()
  # Fixed words after the command in its usage line: "velmoria-live schema a|b|c".
  set(words "")
  if(text MATCHES "velmoria-live ${command} ([a-z-]+(\\|[a-z-]+)+)")
    string(REPLACE "|" " " words "${CMAKE_MATCH_1}")
  endif()
  string(APPEND case_arms "        ${command}) options=\"${options_text}\"; words=\"${words}\" ;;\n")
endforeach()
list(REMOVE_DUPLICATES value_options)
list(JOIN value_options "|" value_pattern)
list(JOIN commands " " commands_text)

string(APPEND man ".SH SEE ALSO\nThe README of velmoria\\-live\\-activities.\n")
file(WRITE "${MAN}.tmp" "${man}")
file(RENAME "${MAN}.tmp" "${MAN}")

file(WRITE "${COMPLETION}.tmp" "# bash completion for velmoria-live, generated from its --help
_velmoria_live() {
    local cur=\"\${COMP_WORDS[COMP_CWORD]}\" prev=\"\${COMP_WORDS[COMP_CWORD-1]}\"
    if [ \"\$COMP_CWORD\" -eq 1 ]; then
        COMPREPLY=(\$(compgen -W \"${commands_text} --help\" -- \"\$cur\"))
        return
    fi
    local options=\"\" words=\"\"
    case \"\${COMP_WORDS[1]}\" in
${case_arms}    esac
    case \"\$prev\" in
        ${value_pattern})
            compopt -o filenames 2>/dev/null
            COMPREPLY=(\$(compgen -f -- \"\$cur\"))
            return ;;
    esac
    if [[ \"\$cur\" == -* ]]; then
        COMPREPLY=(\$(compgen -W \"\$options\" -- \"\$cur\"))
    elif [ -n \"\$words\" ] && [ \"\$COMP_CWORD\" -eq 2 ]; then
        COMPREPLY=(\$(compgen -W \"\$words\" -- \"\$cur\"))
    else
        compopt -o filenames 2>/dev/null
        COMPREPLY=(\$(compgen -f -- \"\$cur\"))
    fi
}
complete -F _velmoria_live velmoria-live
")
file(RENAME "${COMPLETION}.tmp" "${COMPLETION}")
