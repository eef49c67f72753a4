# Writes OUTPUT, a C++ source that holds the bytes of each file in FILES (a ;-list, paths under
# BASE) as the program's web assets. Run with cmake -P at build time.
string(REPLACE "," ";" FILES "${FILES}")
set(body "")
set(table "")
set(index 0)
foreach(file IN LISTS FILES)
  file(READ "${BASE}/${file}" hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
  string(APPEND body "const char k${index}[] = {${bytes} 0};\n")
  if(file MATCHES "\\.html$")
    set(type "text/html; charset=utf-8")
  elseif(file MATCHES "\\.css$")
    set(type "text/css; charset=utf-8")
  elseif(file MATCHES "\\.js$")
    set(type "text/javascript; charset=utf-8")
  elseif(file MATCHES "\\.svg$")
    set(type "image/svg+xml")
  else()
    set(type "application/octet-stream")
  endif()
  string(APPEND table "        {\"/${file}\", \"${type}\", std::string_view(k${index}, ${size})},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE "${OUTPUT}.tmp" "// Generated from src/app/serve/web at build time; do not edit.
#include \"app/serve/web_assets.hpp\"

namespace velmoria::app {

namespace {
${body}
}  // namespace

const std::vector<WebAsset>& webAssets() {
    static const std::vector<WebAsset> assets = {
${table}    };
    return assets;
}

}  // namespace velmoria::app
")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
